#pragma once
// Error state of the space-group tables module: one flag and one
// 150-character message, false and blank at program start. Only the
// generator lookup reports through it.
#include <string>
#include <string_view>

namespace vdl::space_group_tables {

inline bool Err_Symmetry_Tables = false;
inline std::string Err_Symmetry_Tables_Mess;  // at most 150 characters, no trailing blanks

// Clears the error flag and the message.
void Init_Err_Symmetry_Tables();

// Sets the flag and stores the message (cut to 150 characters).
void Set_Err_Symmetry_Tables(std::string_view message);

}  // namespace vdl::space_group_tables
