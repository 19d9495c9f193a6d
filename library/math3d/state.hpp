#pragma once
// Error state of the Math3D module: one flag and one 150-character message,
// false and blank at program start. A routine that fails sets both and
// returns; the caller tests the flag.
#include <string>
#include <string_view>
namespace vdl::math3d {

inline bool Err_Math3D = false;
inline std::string Err_Math3D_Mess;  // at most 150 characters, no trailing blanks

// Clears the error flag and the message.
void Init_Err_Math3D();

// Sets the flag and stores the message (cut to 150 characters).
void Set_Err_Math3D(std::string_view message);

// Tolerance of the coordinate conversions and the small linear-system
// solvers; 1.0e-5 at program start.
inline float Math3D_Tolerance = 1.0e-5f;
}  // namespace vdl::math3d
