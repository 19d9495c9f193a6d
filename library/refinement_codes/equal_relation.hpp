#pragma once
// The EQUAL grammar shared by the relation readers of every kind of model:
// "<lead> <dependent> [factor] <dependent> [factor] ...". The model decides
// what a name designates; this reader walks the words, reads the factors and
// makes the ties.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes::detail {

// A refinement code and its multiplier inside a model record.
struct Slot_Ref {
  int32_t* code = nullptr;
  float* mult = nullptr;
};

// Quantity 1 to 11 of an atom record (coordinates, Biso, occupancy, the six
// betas).
inline Slot_Ref Atom_Slot(vdl::atoms::Atom& a, int32_t index) {
  if (index <= 3) {
    const auto k = static_cast<std::size_t>(index - 1);
    return {&a.Coords_Code[k], &a.Coords_Multiplier[k]};
  }
  if (index == 4) return {&a.Biso_Code, &a.Biso_Multiplier};
  if (index == 5) return {&a.Occ_Code, &a.Occ_Multiplier};
  const auto k = static_cast<std::size_t>(index - 6);
  return {&a.U_Code[k], &a.U_Multiplier[k]};
}

// Ties dep to lead with the factor: a parameter of dep's own (other than the
// lead's) goes through remove(n) first, then dep takes the lead's number,
// read after that removal.
template <typename Remove>
void Tie_Slot(Slot_Ref lead, Slot_Ref dep, float factor, Remove&& remove) {
  const int32_t own = *dep.code;
  if (own != 0 && own != *lead.code) remove(own);
  *dep.mult = factor;
  *dep.code = *lead.code;
}

// The atom and code-name index of a name of an atom list or a magnetic atom
// list: the atom must exist (missing: the text its message names) and the
// code-name lie below first_incompatible. False with the message set.
template <typename List, typename Atom, typename Names>
bool Resolve_Atom_Name(const std::string& word, const std::string& missing, bool is_lead, List& list,
                       Names&& code_name_of, int32_t first_incompatible, Atom*& atom, int32_t& index) {
  const int32_t i = Find_Atom_Index(word, list);
  if (i == 0) {
    Set_Err_Refinement_Codes(" Atom label not found for " + missing);
    return false;
  }
  atom = &list.Atoms[static_cast<std::size_t>(i - 1)];
  index = code_name_of(word);
  if (index == 0) {
    Set_Err_Refinement_Codes(
        (is_lead ? "Code-name not found for parameter name: " : "Code-name not found for ") + word);
    return false;
  }
  if (index >= first_incompatible) {
    Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + word);
    return false;
  }
  return true;
}

// Reads an EQUAL text against a model, which provides:
//   char Mark                      a name without it is no name
//   bool Lead(first, trimmed)      resolves the first name; false with the
//                                  error state set when it cannot lead
//   float Lead_Multiplier()        the default factor of the dependents
//   bool Dependent(word)           resolves a later name; false with the
//                                  error state set when refused
//   void Tie(factor)               ties what Dependent resolved, counting
//                                  the relations
// Clears the error state first; an error ends the text, the ties made
// before it stay.
template <typename Model>
void Read_Equal_Relation(std::string_view text, Model& model) {
  Init_Err_Refinement_Codes();
  std::array<std::string, 31> words;
  int32_t n = 0;
  std::string trimmed;
  if (!Equal_Words(text, words, n, trimmed)) return;
  const std::string& first = words[0];
  if (first.find(Model::Mark) == std::string::npos) {
    Set_Err_Refinement_Codes("The name " + first + " does not fit any known code-name of Vardelo");
    return;
  }
  if (!model.Lead(first, trimmed)) return;
  const float lead_mult = model.Lead_Multiplier();
  for (int32_t w = 1; w < n; ++w) {
    const std::string& word = words[static_cast<std::size_t>(w)];
    if (word.find(Model::Mark) == std::string::npos) {
      Set_Err_Refinement_Codes("No Vardelo code-name was found for " + word);
      return;
    }
    if (!model.Dependent(word)) return;
    float factor = lead_mult;
    if (w + 1 < n) {
      float value = 0.0f;
      if (One_Number(words[static_cast<std::size_t>(w + 1)], value)) {
        factor = value;
        ++w;
      }
    }
    model.Tie(factor);
  }
}

}  // namespace vdl::refinement_codes::detail
