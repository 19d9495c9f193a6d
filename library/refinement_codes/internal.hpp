#pragma once
// Helpers shared by the directive readers of the module: numbers and labels
// of words, code-names, and the atoms of a list.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "atoms/records.hpp"
#include "refinement_codes/state.hpp"
#include "strings/numbers.hpp"
#include "strings/state.hpp"
#include "strings/text.hpp"

namespace vdl::refinement_codes::detail {

// True when GETNUM finds exactly one number in the word; value receives it.
// The strings error state is left clear.
inline bool One_Number(std::string_view word, float& value) {
  std::array<float, 1> v{};
  std::array<int32_t, 1> i{};
  int32_t count = 0;
  vdl::strings::GETNUM(word, v, i, count);
  const bool ok = !vdl::strings::Err_Strings && count == 1;
  vdl::strings::Init_Err_Strings();
  value = v[0];
  return ok;
}

// Atoms 1 to N_Atoms of an atom list or a magnetic atom list, as far as
// the storage reaches.
template <typename List>
std::size_t Atoms_In(const List& list) {
  return std::min(list.Atoms.size(), static_cast<std::size_t>(std::max(list.N_Atoms, 0)));
}

// The atom (1-based, 0 when none) named by the six characters after the
// first underscore of the word, or by its first six characters when it has
// none; labels compared in upper case.
template <typename List>
int32_t Find_Atom_Index(std::string_view word, const List& list) {
  const auto u = word.find('_');
  std::string label = vdl::strings::Upper_Copy(word.substr(u == std::string_view::npos ? 0 : u + 1));
  if (label.size() > 6) label.resize(6);
  for (std::size_t i = 0; i < Atoms_In(list); ++i)
    if (vdl::strings::Upper_Copy(list.Atoms[i].Label) == label) return static_cast<int32_t>(i + 1);
  return 0;
}

// The code-name index (1 to 21) of the part of the word up to and including
// its first underscore, 0 when none matches.
inline int32_t Find_Code_Name(std::string_view word) {
  const std::string head = vdl::strings::Upper_Copy(word.substr(0, word.find('_') + 1));
  for (std::size_t i = 0; i < Code_Name_Table.size(); ++i)
    if (vdl::strings::Upper_Copy(Code_Name_Table[i]) == head) return static_cast<int32_t>(i + 1);
  return 0;
}

// The words of an EQUAL text (its first 132 characters, words of 20
// characters) into words, with their count and the trimmed text. False, with
// the error state set, for more than 30 words or fewer than two.
template <std::size_t N>
bool Equal_Words(std::string_view text, std::array<std::string, N>& words, int32_t& n, std::string& trimmed) {
  static_assert(N > 30, "room for one word beyond the thirty allowed");
  std::string line(text.substr(0, std::min<std::size_t>(text.size(), 132)));
  n = 0;
  vdl::strings::Split_Words(line, words, n, 20);
  vdl::strings::Init_Err_Strings();
  trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
  if (n > 30) {
    Set_Err_Refinement_Codes("More than 30 words in the EQUAL directive: " + trimmed);
    return false;
  }
  if (n < 2) {
    Set_Err_Refinement_Codes("EQUAL keyword needs two labels: " + trimmed);
    return false;
  }
  return true;
}

}  // namespace vdl::refinement_codes::detail
