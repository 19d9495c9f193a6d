#pragma once
// The generator table of the 230 groups in their standard settings and its
// lookup by short H-M symbol or number.
//
// Row n (group n, IT_Generators_Table[n - 1]) is one text of 120 characters
// (trailing blanks dropped): the symbol in columns 1-10 in the mixed case of
// International Tables ("P 21/c"), ":" in column 11, then from column 12 a
// blank and the generators separated by "; ".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/space_group_tables/state.hpp"

namespace vdl::space_group_tables {

inline constexpr std::int32_t IT_Generators_Rows = 230;
inline constexpr std::size_t IT_Generators_Row_Length = 120;
inline constexpr std::size_t IT_Symbol_Length = 10;

// Fixed array, never released; rewritten by every lookup.
inline std::array<std::string, IT_Generators_Rows> IT_Generators_Table;

// Writes all 230 rows. Touches no error state.
void Set_IT_Generators_Table();

// Finds the row of symbol, which holds a group number (first free-format
// item) or a short H-M symbol in any letter case, and stores its
// generator text (columns 12-120, starting with a blank) into generators,
// cut to generators_length characters. Clears Err_Symmetry_Tables first;
// on failure sets it with " Error in the symbol or number of the space
// group": a number outside 1-230 then leaves the text of group 1
// (" x,y,z") in generators, an unknown symbol leaves generators unchanged.
void Get_IT_Generators(std::string_view symbol, std::string& generators, std::size_t generators_length);

extern const char* const IT_Generators_Data[IT_Generators_Rows];

}  // namespace vdl::space_group_tables
