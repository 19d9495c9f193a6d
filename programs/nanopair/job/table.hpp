#pragma once
// The reader of plain numeric tables: a whole text file of columns, its
// header (text, marked lines: "_", ";", "!", "#" and an optional marker,
// and blank lines) passed over, then the rows up to a blank line or closing
// text after the last of them, marked lines among them passed over, read
// into a table of rows by columns. A value that is not a number, or a line
// among the rows that is none (a blank line too), stops the run naming the
// file, the line and the field.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nanopair::job {

inline constexpr int32_t Table_Line_Warning = 10000;

struct Numeric_Table {
  int32_t Rows = 0;
  int32_t Columns = 0;
  std::vector<float> Values;                     // row after row; a value that does not convert is 0
  std::vector<int32_t> Row_Lines;                // the line (1-based) of each row in its file
  float At(int32_t row, int32_t column) const {  // 0-based
    return Values[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                  static_cast<std::size_t>(column)];
  }
};

// Reads the file into table; true when every data line and every column was
// read. The column count is that of the first data line.
bool Read_Table_File(std::string_view file_name, Numeric_Table& table, char separator = ' ',
                     std::optional<char> marker = std::nullopt);

}  // namespace nanopair::job
