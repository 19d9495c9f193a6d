#pragma once
// Error state of the Random module: one flag and one 150-character message,
// false and blank at program start. A routine that fails sets both and
// returns; the caller tests the flag.
#include <string>
#include <string_view>
namespace vdl::random {

inline bool Err_Random = false;
inline std::string Err_Random_Mess;  // at most 150 characters, no trailing blanks

// Clears the error flag and the message.
void Init_Err_Random();

// Sets the flag and stores the message (cut to 150 characters).
void Set_Err_Random(std::string_view message);

}  // namespace vdl::random
