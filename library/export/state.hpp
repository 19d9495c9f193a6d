#pragma once
// Error state of the export module: set when a file cannot be opened. Its
// message holds 132 characters. No routine of the module clears it: a
// caller that tests it clears it first (Init_Err_Export).
#include <string>
#include <string_view>

#include "vdl/common/text.hpp"

namespace vdl::exports {

inline constexpr std::size_t Export_Message_Length = 132;
inline bool Err_Export = false;
inline std::string Err_Export_Mess;

inline void Init_Err_Export() {
  Err_Export = false;
  Err_Export_Mess.clear();
}

inline void Set_Err_Export(std::string_view message) {
  Err_Export = true;
  Err_Export_Mess = vdl::Fit(message, Export_Message_Length);
}

}  // namespace vdl::exports
