/*
 * Ties magnetic quantities to a leading one by making them share its parameter, as an EQUAL text
 * asks. Two small models, one for domain populations and one for magnetic atoms, give
 * detail::Read_Equal_Relation the same set of operations, so the reading of names and factors is
 * not repeated here. Lead must succeed before Lead_Multiplier or Tie is used, and Dependent before
 * each Tie, because they pass the resolved slots on through the model's fields. A model lives for
 * one text.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/equal_relation.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/magnetic_codes.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Magnetic_Atom;
using vdl::atoms::Magnetic_Atom_List;

// The code and multiplier of code-name index 1 to 22 in set k (0-based).
detail::Slot_Ref Slot(Magnetic_Atom& a, std::size_t k, int32_t index) {
  // Indices 7 to 12 fold onto the slots of 1 to 6, so Rm_ and Rx_ of one atom address the same
  // code. No value is needed, since a tie changes codes and multipliers only.
  if (index <= 12) {
    const bool real = index <= 3 || (index >= 7 && index <= 9);
    const auto c = static_cast<std::size_t>((index - 1) % 3);
    return real ? detail::Slot_Ref{&a.Rk_Code[k][c], &a.Rk_Multiplier[k][c]}
                : detail::Slot_Ref{&a.Ik_Code[k][c], &a.Ik_Multiplier[k][c]};
  }
  if (index == 13) return {&a.Mphask_Code[k], &a.Mphask_Multiplier[k]};
  const auto c = static_cast<std::size_t>(index - 14);
  return {&a.Basis_Coef_Code[k][c], &a.Basis_Coef_Multiplier[k][c]};
}

// The population (domain, chirality; 0-based) a name labels, or none.
std::optional<std::pair<std::size_t, std::size_t>> Find_Population(const std::string& name,
                                                                   const vdl::magnetic::Magnetic_Domain& d) {
  const auto p = name.find('d');
  // For "domain_12x" p is 0 and the first nine characters, "domain_12", are compared.
  const std::string label = vdl::strings::Upper_Copy(name.substr(0, std::min(name.size(), p + 9)));
  const auto count = static_cast<std::size_t>(
      std::clamp(d.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains));
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < (d.chirality ? 2u : 1u); ++j)
      if (vdl::Same_Text(vdl::strings::Upper_Copy(d.domain_label[i][j]), label)) {
        // The break leaves the inner loop only, so the search goes on and a match in a later
        // domain replaces this one.
        found = std::pair{i, j};
        break;
      }
  return found;
}

// Domain populations named by their labels.
struct Domain_Relation {
  static constexpr char Mark = 'd';
  vdl::magnetic::Magnetic_Domain& domains;
  Magnetic_Atom_List* atoms;
  // The lead stays for the whole text, while dep is replaced by each later name.
  std::optional<std::pair<std::size_t, std::size_t>> lead, dep;
  int32_t none = 0;  // the lead's code when no population leads
  float none_mult = 0.0f;

  detail::Slot_Ref At(const std::optional<std::pair<std::size_t, std::size_t>>& p) {
    if (!p) return {&none, &none_mult};
    return {&domains.population_code[p->first][p->second],
            &domains.population_multiplier[p->first][p->second]};
  }

  bool Lead(const std::string& first, const std::string&) {
    lead = Find_Population(first, domains);
    return true;
  }

  float Lead_Multiplier() { return *At(lead).mult; }

  bool Dependent(const std::string& word) {
    dep = Find_Population(word, domains);
    if (!dep) {
      Set_Err_Refinement_Codes(" Domain label not found for " + word);
      return false;
    }
    return true;
  }

  void Tie(float factor) {
    // Both slots are pointers into the domains, so when deleting the dependent's old parameter
    // renumbers the codes, the lead's code is seen with its new number. The atoms go along because
    // they share the numbering.
    detail::Tie_Slot(At(lead), At(dep), factor,
                     [&](int32_t n) { Delete_Domain_Parameter(n, domains, atoms); });
    ++Constraint_Relations.Count;
  }
};

// Magnetic atoms named by magnetic code-name and label; every slot lies in
// the leading atom's last set.
struct Magnetic_Atom_Relation {
  static constexpr char Mark = '_';
  Magnetic_Atom_List& list;
  vdl::magnetic::Magnetic_Domain* domains;
  Magnetic_Atom* lead_atom = nullptr;
  int32_t lead = 0;
  std::string lead_name{};
  std::size_t k = 0;
  Magnetic_Atom* dep_atom = nullptr;
  int32_t dep = 0;

  bool Lead(const std::string& first, const std::string& trimmed) {
    if (!detail::Resolve_Atom_Name(first, trimmed, true, list, Find_Magnetic_Code_Name, 23, lead_atom, lead))
      return false;
    // Checked before k is formed, since N_Kvec = 0 would give an index far outside the sets.
    if (lead_atom->N_Kvec < 1 || lead_atom->N_Kvec > vdl::atoms::Max_Kvectors) {
      Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
      return false;
    }
    k = static_cast<std::size_t>(lead_atom->N_Kvec - 1);
    // Unlike a population, a leading atom quantity must already hold a parameter; code 0 ends the
    // text with an error.
    if (*Slot(*lead_atom, k, lead).code == 0) {
      Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
      return false;
    }
    lead_name = first;
    return true;
  }

  // Valid only after Lead has returned true, because lead_atom is null until then.
  float Lead_Multiplier() { return *Slot(*lead_atom, k, lead).mult; }

  bool Dependent(const std::string& word) {
    if (!detail::Resolve_Atom_Name(word, word, false, list, Find_Magnetic_Code_Name, 23, dep_atom, dep))
      return false;
    // A slot beyond the atom's own sets is one no removal would renumber.
    if (dep_atom->N_Kvec < lead_atom->N_Kvec) {
      Set_Err_Refinement_Codes("The atom of " + word + " has fewer propagation vectors than the atom of " +
                               lead_name);
      return false;
    }
    return true;
  }

  void Tie(float factor) {
    // The slots are looked up anew for each tie from the atom pointers, which requires that the
    // list is not resized while the text is read.
    detail::Tie_Slot(Slot(*lead_atom, k, lead), Slot(*dep_atom, k, dep), factor,
                     [&](int32_t n) { Delete_Magnetic_Atom_Parameter(n, list, domains); });
    ++Constraint_Relations.Count;
  }
};

}  // namespace

void Read_Domain_Equal(std::string_view text, vdl::magnetic::Magnetic_Domain& domains,
                       Magnetic_Atom_List* atoms) {
  // The two empty braces leave lead and dep without a population until the first names are read.
  Domain_Relation model{domains, atoms, {}, {}};
  detail::Read_Equal_Relation(text, model);
}

void Read_Magnetic_Atom_Equal(std::string_view text, Magnetic_Atom_List& atoms,
                              vdl::magnetic::Magnetic_Domain* domains) {
  Magnetic_Atom_Relation model{atoms, domains};
  detail::Read_Equal_Relation(text, model);
}

}  // namespace vdl::refinement_codes
