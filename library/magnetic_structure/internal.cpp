#include "vdl/magnetic_structure/internal.hpp"

#include "platform/records/records.hpp"

namespace vdl::magnetic_structure::detail {

std::string Int_Text(int32_t value, int width) {
  const auto r = records::Write_Formatted("(I" + std::to_string(width) + ")", {value});
  return r.empty() ? std::string() : vdl::Padded(r[0], static_cast<std::size_t>(width));
}

}  // namespace vdl::magnetic_structure::detail
