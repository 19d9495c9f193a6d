#pragma once
// Helpers shared by the files of the analysis.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "modalis/analysis/analysis.hpp"
#include "platform/records/records.hpp"

namespace modalis::analysis::detail {

inline std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

inline void Out(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(unit, format, items);
}

// x under Fw.d, or where those columns cannot hold it (a character of a
// large orbit, 144.0 under F4.1), after a blank in the fewest columns that
// do: a listing never shows asterisks.
inline std::string Fixed_Or_Wider(float x, int32_t w, int32_t d) {
  const std::string fewest = records::Formatted_Text("(f0." + std::to_string(d) + ")", {x});
  if (fewest.size() <= static_cast<std::size_t>(w))
    return records::Formatted_Text("(f" + std::to_string(w) + "." + std::to_string(d) + ")", {x});
  return " " + fewest;
}

// The atoms of every site: label, position and the operator text.
void Write_Atom_List(const Run& run, int unit);
void Write_Site_Atoms(const Run& run, int unit, int32_t s);

}  // namespace modalis::analysis::detail
