#pragma once
// The Wyckoff-position table: the special positions of 273 settings (the 230
// groups in their standard settings, the other monoclinic cell choices,
// origin choice 1 and rhombohedral axes), one representative triplet per
// position in Wyckoff-letter order (entry 1 is position a).
//
// The table is allocated on demand: empty until Set_Wyckoff_Table runs,
// released by Free_Wyckoff_Table. A setting's row is the first row whose
// Symbol equals the first 12 characters of the setting's H-M symbol exactly
// (case and blanks count); no equal row means no special positions.
//
// Rows are numbered 1-273 for users; inside C++ row n is Wyckoff_Table[n - 1],
// and entry k of a row is Orbits[k - 1].
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vdl::space_group_tables {

inline constexpr std::int32_t Wyckoff_Rows = 273;
inline constexpr std::int32_t Max_Orbits = 26;
// Declared widths of the text fields of a row.
inline constexpr std::size_t Wyckoff_Symbol_Length = 12;
inline constexpr std::size_t Orbit_Text_Length = 15;

struct Wyckoff_Row {
  std::string Symbol;           // 12 characters: the setting's H-M symbol ("P 21/C", "R 3:R")
  std::int32_t Num_Orbits = 0;  // special positions, 0-26
  // Entries 1..Num_Orbits: one coordinate triplet each ("x,x+1/4,7/8");
  // the others are blank (empty).
  std::array<std::string, Max_Orbits> Orbits;
};

// Not allocated (empty) at program start.
inline std::vector<Wyckoff_Row> Wyckoff_Table;

// Allocates the table with 273 rows when it is not allocated, then makes
// every row equal to its constant: a row that a caller changed is written
// anew, the others are left as they are. No error state.
void Set_Wyckoff_Table();

// Releases the table; nothing when it is not allocated.
void Free_Wyckoff_Table();

// The constant rows the builder copies (generated data).
struct Wyckoff_Data {
  const char* symbol;
  std::int32_t count;
  const char* orbits[Max_Orbits];
};
extern const Wyckoff_Data Wyckoff_Rows_Data[Wyckoff_Rows];

}  // namespace vdl::space_group_tables
