#pragma once
// Chemical formulas of the CHEM_FORM lines: element symbols (one capital
// with an optional small letter) with decimal amounts, and parenthesised
// groups followed by a multiplier (Ca3(PO4)2). Parentheses do not nest:
// a multiplier applies to the entries of the latest symbol group.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nanopair::job {

inline constexpr std::size_t Max_Formula_Entries = 20;

struct Formula_Entries {
  std::vector<std::string> Symbols;  // two characters at most, in the order met
  std::vector<float> Amounts;
  int32_t Distinct = 0;  // distinct symbols, compared exactly
};

// The entries of formula, at most capacity of them. False, with message,
// for more groups or entries than capacity and for a multiplier or an
// amount that is not a number; entries is then empty.
bool Read_Chemical_Formula(std::string_view formula, Formula_Entries& entries, std::string& message,
                           std::size_t capacity = Max_Formula_Entries);

}  // namespace nanopair::job
