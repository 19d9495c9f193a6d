#pragma once
// Error states of the magnetic-symmetry module (see
// library/common/error_state.hpp) and of the magnetic-group database, whose
// message holds up to 256 characters.
#include <cstddef>
#include <string>
#include <string_view>

#include "vdl/common/error_state.hpp"

namespace vdl::magnetic {

VDL_MODULE_ERROR_STATE(Magnetic_Symmetry)

inline constexpr std::size_t Database_Message_Length = 256;
inline bool Err_Magnetic_Database = false;
inline std::string Err_Magnetic_Database_Mess;
inline void Set_Err_Magnetic_Database(std::string_view message) {
  Err_Magnetic_Database = true;
  Err_Magnetic_Database_Mess = ::vdl::Fit(message, Database_Message_Length);
}

}  // namespace vdl::magnetic
