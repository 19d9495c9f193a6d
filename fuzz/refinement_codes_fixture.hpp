#pragma once
// What the refinement-code drivers share: a scratch unit for the listings
// and the space groups their models stand in.
#include <array>
#include <cstdint>

#include "platform/records/records.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/state.hpp"

namespace fuzz {

// The unit (opened once as a scratch file, rewound on every call), -1 when
// it cannot be opened.
inline int Scratch_Listing_Unit(int unit) {
  static const bool opened = [unit] {
    records::Open_Options o;
    o.status = records::Open_Status::Scratch;
    o.action = records::Open_Action::Write;
    return records::Open(unit, "", o) == records::Ok;
  }();
  if (opened) records::Rewind(unit);
  return opened ? unit : -1;
}

// Group k (modulo N) of the symbols, built once from the first symbols given.
template <std::size_t N>
const vdl::symmetry::Space_Group& Group_Of(const std::array<const char*, N>& symbols, std::uint32_t k) {
  static const auto groups = [&] {
    std::array<vdl::symmetry::Space_Group, N> g;
    for (std::size_t i = 0; i < N; ++i) vdl::symmetry::Set_SpaceGroup(symbols[i], g[i]);
    vdl::symmetry::Init_Err_Symmetry();
    return g;
  }();
  return groups[k % N];
}

}  // namespace fuzz
