#include "vdl/space_group_tables/wyckoff_table.hpp"

#include <cstring>
#include <string_view>

#include "vdl/space_group_tables/intact.hpp"

namespace vdl::space_group_tables {

namespace {

using detail::Same;

// The lengths of the constant texts of a row, measured once (0 for an
// absent entry), kept compact so that a comparison reads little beside the
// table itself.
struct Row_Lengths {
  std::uint8_t symbol;
  std::array<std::uint8_t, Max_Orbits> orbits;
};

const std::vector<Row_Lengths>& Constant_Lengths() {
  static const std::vector<Row_Lengths> lengths = [] {
    std::vector<Row_Lengths> t(static_cast<std::size_t>(Wyckoff_Rows));
    for (std::int32_t i = 0; i < Wyckoff_Rows; ++i) {
      Row_Lengths& r = t[static_cast<std::size_t>(i)];
      r.symbol = static_cast<std::uint8_t>(std::strlen(Wyckoff_Rows_Data[i].symbol));
      for (std::int32_t k = 0; k < Max_Orbits; ++k) {
        const char* text = Wyckoff_Rows_Data[i].orbits[k];
        r.orbits[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(text ? std::strlen(text) : 0);
      }
    }
    return t;
  }();
  return lengths;
}

// An absent entry is the empty text (never a view without an address).
std::string_view Text(const char* text, std::uint8_t length) {
  return text ? std::string_view(text, length) : std::string_view("", 0);
}

bool Intact(const Wyckoff_Row& row, const Wyckoff_Data& d, const Row_Lengths& t) {
  if (row.Num_Orbits != d.count || !Same(row.Symbol, Text(d.symbol, t.symbol))) return false;
  for (std::size_t k = 0; k < static_cast<std::size_t>(Max_Orbits); ++k)
    if (!Same(row.Orbits[k], Text(d.orbits[k], t.orbits[k]))) return false;
  return true;
}

}  // namespace

void Set_Wyckoff_Table() {
  // Allocated means holding the full row count; a table that a caller cut
  // or grew is brought back to it, so the writes below stay in bounds.
  if (Wyckoff_Table.size() != static_cast<std::size_t>(Wyckoff_Rows)) Wyckoff_Table.resize(Wyckoff_Rows);
  // Every row ends equal to its constant: a row still equal to it is left
  // as it is, any other is written whole, blank entries included.
  const std::vector<Row_Lengths>& lengths = Constant_Lengths();
  for (std::int32_t i = 0; i < Wyckoff_Rows; ++i) {
    const Wyckoff_Data& d = Wyckoff_Rows_Data[i];
    const Row_Lengths& t = lengths[static_cast<std::size_t>(i)];
    Wyckoff_Row& row = Wyckoff_Table[i];
    if (Intact(row, d, t)) continue;
    row.Symbol = Text(d.symbol, t.symbol);
    row.Num_Orbits = d.count;
    for (std::size_t k = 0; k < static_cast<std::size_t>(Max_Orbits); ++k)
      row.Orbits[k] = Text(d.orbits[k], t.orbits[k]);
  }
}

void Free_Wyckoff_Table() { std::vector<Wyckoff_Row>().swap(Wyckoff_Table); }

}  // namespace vdl::space_group_tables
