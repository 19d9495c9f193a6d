#pragma once
// The error state of a library module: one flag and one message of
// 150-character lines, false and blank at program start. A routine that fails sets both
// and returns; the caller tests the flag right after the call.
//
// VDL_MODULE_ERROR_STATE(Numerics), inside the module's namespace, declares
//   bool Err_Numerics;                      the flag
//   std::string Err_Numerics_Mess;          the message (at most 150 characters a
//                                           line, trailing blanks dropped)
//   void Init_Err_Numerics();               clears both
//   void Set_Err_Numerics(std::string_view) sets the flag and the message
#include <string>
#include <string_view>

#include "vdl/common/text.hpp"

#define VDL_MODULE_ERROR_STATE(Module)                     \
  inline bool Err_##Module = false;                        \
  inline std::string Err_##Module##_Mess;                  \
  inline void Init_Err_##Module() {                        \
    Err_##Module = false;                                  \
    Err_##Module##_Mess.clear();                           \
  }                                                        \
  inline void Set_Err_##Module(std::string_view message) { \
    Err_##Module = true;                                   \
    ::vdl::Set_Message(Err_##Module##_Mess, message);      \
  }
