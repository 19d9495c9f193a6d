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

inline std::size_t Atoms_In(const vdl::atoms::Atom_List& list) {
  return std::min(list.Atoms.size(), static_cast<std::size_t>(std::max(list.N_Atoms, 0)));
}

// The atom (1-based, 0 when none) named by the six characters after the
// first underscore of the word, or by its first six characters when it has
// none; labels compared in upper case.
inline int32_t Find_Atom_Index(std::string_view word, const vdl::atoms::Atom_List& list) {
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

}  // namespace vdl::refinement_codes::detail
