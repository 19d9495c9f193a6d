#include "refinement_codes/equal.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "refinement_codes/internal.hpp"
#include "refinement_codes/removal.hpp"
#include "refinement_codes/state.hpp"
#include "strings/numbers.hpp"
#include "strings/state.hpp"
#include "strings/text.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom;
using vdl::atoms::Atom_List;

constexpr std::size_t Max_Words = 30;

// The atom named after the first underscore (six characters, any case).
Atom* Find_Atom(const std::string& word, Atom_List& list) {
  const int32_t i = detail::Find_Atom_Index(word, list);
  return i == 0 ? nullptr : &list.Atoms[static_cast<std::size_t>(i - 1)];
}

using detail::Find_Code_Name;

// The code and multiplier of parameter index (1 to 11) of an atom.
std::pair<int32_t*, float*> Slot(Atom& a, int32_t index) {
  if (index <= 3) {
    const auto k = static_cast<std::size_t>(index - 1);
    return {&a.Coords_Code[k], &a.Coords_Multiplier[k]};
  }
  if (index == 4) return {&a.Biso_Code, &a.Biso_Multiplier};
  if (index == 5) return {&a.Occ_Code, &a.Occ_Multiplier};
  const auto k = static_cast<std::size_t>(index - 6);
  return {&a.U_Code[k], &a.U_Multiplier[k]};
}

// Ties slot dep of atom d to slot lead of atom l; the dependent's own
// parameter goes first.
void Tie(Atom& l, int32_t lead, Atom& d, int32_t dep, float factor, Atom_List& list) {
  const int32_t own = *Slot(d, dep).first;
  if (own != 0 && own != *Slot(l, lead).first) Delete_Atom_Parameter(own, list);
  *Slot(d, dep).second = factor;
  *Slot(d, dep).first = *Slot(l, lead).first;
  ++Constraint_Relations.Count;
}

}  // namespace

void Read_Atom_Equal(std::string_view text, Atom_List& atoms) {
  Init_Err_Refinement_Codes();
  std::array<std::string, Max_Words + 1> words;
  int32_t n = 0;
  std::string trimmed;
  if (!detail::Equal_Words(text, words, n, trimmed)) return;
  const std::string& first = words[0];
  if (first.find('_') == std::string::npos) {
    Set_Err_Refinement_Codes("The name " + first + " does not fit any known code-name of Vardelo");
    return;
  }
  Atom* lead_atom = Find_Atom(first, atoms);
  if (!lead_atom) {
    Set_Err_Refinement_Codes(" Atom label not found for " + trimmed);
    return;
  }
  const int32_t lead = Find_Code_Name(first);
  if (lead == 0) {
    Set_Err_Refinement_Codes("Code-name not found for parameter name: " + first);
    return;
  }
  if (lead >= 13) {
    Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + first);
    return;
  }
  if (lead == 12 || *Slot(*lead_atom, lead).first == 0) {
    Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
    return;
  }
  const float lead_mult = *Slot(*lead_atom, lead).second;

  for (int32_t w = 1; w < n; ++w) {
    const std::string& word = words[static_cast<std::size_t>(w)];
    if (word.find('_') == std::string::npos) {
      Set_Err_Refinement_Codes("No Vardelo code-name was found for " + word);
      return;
    }
    Atom* dep_atom = Find_Atom(word, atoms);
    if (!dep_atom) {
      Set_Err_Refinement_Codes(" Atom label not found for " + word);
      return;
    }
    const int32_t dep = Find_Code_Name(word);
    if (dep == 0) {
      Set_Err_Refinement_Codes("Code-name not found for " + word);
      return;
    }
    if (dep >= 13) {
      Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + word);
      return;
    }
    float factor = lead_mult;
    if (w + 1 < n) {
      float value = 0.0f;
      if (detail::One_Number(words[static_cast<std::size_t>(w + 1)], value)) {
        factor = value;
        ++w;
      }
    }
    if (dep == 12) {
      for (int32_t k = 6; k <= 11; ++k) Tie(*lead_atom, k, *dep_atom, k, factor, atoms);
    } else {
      Tie(*lead_atom, lead, *dep_atom, dep, factor, atoms);
    }
  }
}

}  // namespace vdl::refinement_codes
