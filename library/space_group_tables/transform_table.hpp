#pragma once
// The setting-transformation table: for each of the 230 groups, how its
// International Tables setting is carried into the settings of four other
// table conventions ("ML", "KO", "BC", "ZA").
//
// Each row is one text of 91 characters (trailing blanks dropped): the
// Schoenflies label and the four coordinate-triplet texts in fixed columns
// (see the *_Field constants: 0-based start and width). The table is empty
// until Set_Transform_Table runs. Row n (group n) is Transform_Table[n - 1].
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vdl::space_group_tables {

inline constexpr std::int32_t Transform_Rows = 230;
inline constexpr std::size_t Transform_Row_Length = 91;

struct Transform_Field {
  std::size_t start;  // 0-based column
  std::size_t width;
};
inline constexpr Transform_Field Label_Field{0, 6};
inline constexpr Transform_Field ML_Field{6, 17};
inline constexpr Transform_Field KO_Field{23, 18};
inline constexpr Transform_Field BC_Field{41, 32};
inline constexpr Transform_Field ZA_Field{73, 18};

// Not allocated (empty) at program start.
inline std::vector<std::string> Transform_Table;

// Allocates 230 rows when not allocated, then writes every row anew.
void Set_Transform_Table();

// Releases the table; nothing when it is not allocated.
void Free_Transform_Table();

extern const char* const Transform_Data[Transform_Rows];

}  // namespace vdl::space_group_tables
