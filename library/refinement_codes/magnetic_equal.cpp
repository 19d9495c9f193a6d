#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "refinement_codes/internal.hpp"
#include "refinement_codes/magnetic_codes.hpp"
#include "refinement_codes/removal.hpp"
#include "refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Magnetic_Atom;
using vdl::atoms::Magnetic_Atom_List;

// The code and multiplier of code-name index 1 to 22 in set k (0-based).
std::pair<int32_t*, float*> Slot(Magnetic_Atom& a, std::size_t k, int32_t index) {
  if (index <= 12) {
    const bool real = index <= 3 || (index >= 7 && index <= 9);
    const auto c = static_cast<std::size_t>((index - 1) % 3);
    return real ? std::pair{&a.Rk_Code[k][c], &a.Rk_Multiplier[k][c]}
                : std::pair{&a.Ik_Code[k][c], &a.Ik_Multiplier[k][c]};
  }
  if (index == 13) return {&a.Mphask_Code[k], &a.Mphask_Multiplier[k]};
  const auto c = static_cast<std::size_t>(index - 14);
  return {&a.Basis_Coef_Code[k][c], &a.Basis_Coef_Multiplier[k][c]};
}

Magnetic_Atom* Find_Atom(const std::string& word, Magnetic_Atom_List& list) {
  const int32_t i = detail::Find_Atom_Index(word, list);
  return i == 0 ? nullptr : &list.Atoms[static_cast<std::size_t>(i - 1)];
}

// The population (domain, chirality; 0-based) a name labels, or none.
std::optional<std::pair<std::size_t, std::size_t>> Find_Population(const std::string& name,
                                                                   const vdl::magnetic::Magnetic_Domain& d) {
  const auto p = name.find('d');
  const std::string label = vdl::strings::Upper_Copy(name.substr(0, std::min(name.size(), p + 9)));
  const auto count = static_cast<std::size_t>(
      std::clamp(d.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains));
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < (d.chirality ? 2u : 1u); ++j)
      if (vdl::Same_Text(vdl::strings::Upper_Copy(d.domain_label[i][j]), label)) {
        found = std::pair{i, j};
        break;
      }
  return found;
}

}  // namespace

void Read_Domain_Equal(std::string_view text, vdl::magnetic::Magnetic_Domain& domains,
                       Magnetic_Atom_List* atoms) {
  Init_Err_Refinement_Codes();
  std::array<std::string, 31> words;
  int32_t n = 0;
  std::string trimmed;
  if (!detail::Equal_Words(text, words, n, trimmed)) return;
  const std::string& first = words[0];
  if (first.find('d') == std::string::npos) {
    Set_Err_Refinement_Codes("The name " + first + " does not fit any known code-name of Vardelo");
    return;
  }
  const auto ref = Find_Population(first, domains);
  const auto reference = [&] { return ref ? domains.population_code[ref->first][ref->second] : 0; };
  const float m = ref ? domains.population_multiplier[ref->first][ref->second] : 0.0f;
  for (int32_t w = 1; w < n; ++w) {
    const std::string& word = words[static_cast<std::size_t>(w)];
    if (word.find('d') == std::string::npos) {
      Set_Err_Refinement_Codes("No Vardelo code-name was found for " + word);
      return;
    }
    const auto tied = Find_Population(word, domains);
    if (!tied) {
      Set_Err_Refinement_Codes(" Domain label not found for " + word);
      return;
    }
    float factor = m;
    if (w + 1 < n) {
      float value = 0.0f;
      if (detail::One_Number(words[static_cast<std::size_t>(w + 1)], value)) {
        factor = value;
        ++w;
      }
    }
    const int32_t own = domains.population_code[tied->first][tied->second];
    if (own != 0 && own != reference()) Delete_Domain_Parameter(own, domains, atoms);
    // Read again: the removal may have lowered the reference's number.
    domains.population_code[tied->first][tied->second] = reference();
    domains.population_multiplier[tied->first][tied->second] = factor;
    ++Constraint_Relations.Count;
  }
}

void Read_Magnetic_Atom_Equal(std::string_view text, Magnetic_Atom_List& atoms,
                              vdl::magnetic::Magnetic_Domain* domains) {
  Init_Err_Refinement_Codes();
  std::array<std::string, 31> words;
  int32_t n = 0;
  std::string trimmed;
  if (!detail::Equal_Words(text, words, n, trimmed)) return;
  const std::string& first = words[0];
  if (first.find('_') == std::string::npos) {
    Set_Err_Refinement_Codes("The name " + first + " does not fit any known code-name of Vardelo");
    return;
  }
  Magnetic_Atom* lead_atom = Find_Atom(first, atoms);
  if (!lead_atom) {
    Set_Err_Refinement_Codes(" Atom label not found for " + trimmed);
    return;
  }
  const int32_t lead = Find_Magnetic_Code_Name(first);
  if (lead == 0) {
    Set_Err_Refinement_Codes("Code-name not found for parameter name: " + first);
    return;
  }
  if (lead >= 23) {
    Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + first);
    return;
  }
  if (lead_atom->N_Kvec < 1 || lead_atom->N_Kvec > vdl::atoms::Max_Kvectors) {
    Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
    return;
  }
  const auto k = static_cast<std::size_t>(lead_atom->N_Kvec - 1);
  if (*Slot(*lead_atom, k, lead).first == 0) {
    Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
    return;
  }
  const float lead_mult = *Slot(*lead_atom, k, lead).second;

  for (int32_t w = 1; w < n; ++w) {
    const std::string& word = words[static_cast<std::size_t>(w)];
    if (word.find('_') == std::string::npos) {
      Set_Err_Refinement_Codes("No Vardelo code-name was found for " + word);
      return;
    }
    Magnetic_Atom* dep_atom = Find_Atom(word, atoms);
    if (!dep_atom) {
      Set_Err_Refinement_Codes(" Atom label not found for " + word);
      return;
    }
    const int32_t dep = Find_Magnetic_Code_Name(word);
    if (dep == 0) {
      Set_Err_Refinement_Codes("Code-name not found for " + word);
      return;
    }
    if (dep >= 23) {
      Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + word);
      return;
    }
    // A slot beyond the atom's own sets is one no removal would renumber.
    if (dep_atom->N_Kvec < lead_atom->N_Kvec) {
      Set_Err_Refinement_Codes("The atom of " + word + " has fewer propagation vectors than the atom of " +
                               first);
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
    const int32_t own = *Slot(*dep_atom, k, dep).first;
    if (own != 0 && own != *Slot(*lead_atom, k, lead).first)
      Delete_Magnetic_Atom_Parameter(own, atoms, domains);
    *Slot(*dep_atom, k, dep).second = factor;
    *Slot(*dep_atom, k, dep).first = *Slot(*lead_atom, k, lead).first;
    ++Constraint_Relations.Count;
  }
}

}  // namespace vdl::refinement_codes
