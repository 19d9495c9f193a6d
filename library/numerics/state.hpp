#pragma once
// Error state of the Numerics module: one flag and one 150-character message,
// false and blank at program start. A routine that fails sets both and
// returns; the caller tests the flag.
#include <string>
#include <string_view>
namespace vdl::numerics {

inline bool Err_Numerics = false;
inline std::string Err_Numerics_Mess;  // at most 150 characters, no trailing blanks

// Clears the error flag and the message.
void Init_Err_Numerics();

// Sets the flag and stores the message (cut to 150 characters).
void Set_Err_Numerics(std::string_view message);

// Absolute tolerance of the negligibility, integer, proportionality and
// equality tests; 1.0e-5 at program start.
inline float Numerics_Tolerance = 1.0e-5f;

// Stores tol unchecked (zero and negative values too).
void Set_Numerics_Tolerance(float tol);
// Stores 1.0e-5.
void Reset_Numerics_Tolerance();
}  // namespace vdl::numerics
