#include "vdl/space_group_tables/generators.hpp"

#include <optional>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::space_group_tables {

namespace {

constexpr std::string_view Lookup_Error = " Error in the symbol or number of the space group";

// The first free-format item of text read as an integer: blanks skipped, an
// optional sign, digits up to a blank, comma, slash or the end. No value for
// a blank text, an empty item, any other character or a value beyond 32 bits.
std::optional<std::int32_t> Read_First_Integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = i;
  while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '/') ++end;
  std::string_view item = text.substr(i, end - i);
  bool negative = false;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  if (item.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Columns 12-120 of a row, cut to the caller's length.
std::string Generator_Part(const std::string& row, std::size_t length) {
  std::string_view part = std::string_view(row).substr(IT_Symbol_Length + 1);
  return vdl::Fit(part, length);
}

}  // namespace

void Set_IT_Generators_Table() {
  for (std::int32_t i = 0; i < IT_Generators_Rows; ++i) IT_Generators_Table[i] = IT_Generators_Data[i];
}

void Get_IT_Generators(std::string_view symbol, std::string& generators, std::size_t generators_length) {
  Err_Symmetry_Tables = false;
  Set_IT_Generators_Table();

  if (std::optional<std::int32_t> n = Read_First_Integer(symbol)) {
    if (*n >= 1 && *n <= IT_Generators_Rows) {
      generators = Generator_Part(IT_Generators_Table[*n - 1], generators_length);
      return;
    }
    generators = Generator_Part(IT_Generators_Table[0], generators_length);
    Set_Err_Symmetry_Tables(Lookup_Error);
    return;
  }

  const std::string wanted = strings::Upper_Copy(symbol);
  for (const std::string& row : IT_Generators_Table) {
    std::string_view name = std::string_view(row).substr(0, IT_Symbol_Length);
    if (vdl::Same_Text(wanted, strings::Upper_Copy(name))) {
      generators = Generator_Part(row, generators_length);
      return;
    }
  }
  Set_Err_Symmetry_Tables(Lookup_Error);
}

}  // namespace vdl::space_group_tables
