#pragma once
// Error state of the Cell module: one flag and one 150-character message,
// false and blank at program start. A routine that fails sets both and
// returns; the caller tests the flag.
#include <string>
#include <string_view>
namespace vdl::cell {

inline bool Err_Cell = false;
inline std::string Err_Cell_Mess;  // at most 150 characters, no trailing blanks

// Clears the error flag and the message.
void Init_Err_Cell();

// Sets the flag and stores the message (cut to 150 characters).
void Set_Err_Cell(std::string_view message);
}  // namespace vdl::cell
