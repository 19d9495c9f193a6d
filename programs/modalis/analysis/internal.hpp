#pragma once
// Helpers shared by the files of the analysis.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "modalis/analysis/analysis.hpp"
#include "platform/records/records.hpp"

namespace modalis::analysis::detail {

inline std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

inline void Out(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(unit, format, items);
}

// The atoms of every site: label, position and the operator text.
void Write_Atom_List(const Run& run, int unit);
void Write_Site_Atoms(const Run& run, int unit, int32_t s);

}  // namespace modalis::analysis::detail
