// The columns of a reflection file: the names of its fields, the last
// column a layout reads and the check of a reflection against it.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "maps/map_files/control.hpp"

namespace maps::map_files {

namespace {
// A reflection line is measured against the highest column its layout reads, and a shortfall is
// worded with the field names. Names is indexed by the same field number as the column array, so
// its order must stay that of Form_Column. First_Reflection_Of yields the line and count that
// Reflection_Width_Fault takes.
constexpr std::array<std::string_view, 9> Names = {"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};
}  // namespace

std::string_view Form_Name(std::size_t field) { return field < Names.size() ? Names[field] : ""; }

int32_t Form_Width(const std::array<int32_t, 9>& cols) { return *std::max_element(cols.begin(), cols.end()); }

std::string Reflection_Width_Fault(std::string_view file, int32_t line, int32_t numbers,
                                   const std::array<int32_t, 9>& cols) {
  const int32_t width = Form_Width(cols);
  if (numbers >= width) return {};
  std::string past;
  // An absent field has column 0 and so is not listed. With 5 numbers and columns {1, 2, 3, 4, 5,
  // 0, 6, 0, 0}, this gives "ph from number 6".
  for (std::size_t f = 0; f < cols.size(); ++f)
    if (cols[f] > numbers)
      past += (past.empty() ? "" : ", ") + std::string(Names[f]) + " from number " + std::to_string(cols[f]);
  std::string layout;
  // Walking by position lists the fields in file order, not Form_Column order; unused positions
  // leave no trace.
  for (int32_t pos = 1; pos <= width; ++pos)
    for (std::size_t f = 0; f < cols.size(); ++f)
      if (cols[f] == pos) layout += " " + std::string(Names[f]);
  return std::string(file) + ", line " + std::to_string(line) + ": the reflection holds " +
         std::to_string(numbers) + " numbers, and the columns of the reflections (Form" + layout + ") read " +
         past;
}

First_Reflection First_Reflection_Of(std::span<const std::string> lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    const Leading_Numbers v = Read_Numbers(line);
    if (v.n >= 5 && v.bad.empty()) return {static_cast<int32_t>(k + 1), v.n};
  }
  return {};
}

}  // namespace maps::map_files
