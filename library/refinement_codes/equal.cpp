/*
 * Supplies the shared equality reader with a model that turns names into an atom and a quantity
 * number, then ties the dependent's slot to the leading one.
 */
#include "vdl/refinement_codes/equal.hpp"

#include <string>

#include "vdl/refinement_codes/equal_relation.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom;
using vdl::atoms::Atom_List;

using detail::Find_Code_Name;

using detail::Atom_Slot;

// The names of an atom list: code-name and label, the code-names 1 to 12
// (Bns_ ties the six betas, term by term).
struct Atom_Relation {
  static constexpr char Mark = '_';
  Atom_List& list;
  // Points into list.Atoms for the whole text, so no tie may resize or reorder that container.
  Atom* lead_atom = nullptr;
  int32_t lead = 0;
  Atom* dep_atom = nullptr;
  int32_t dep = 0;

  bool Lead(const std::string& first, const std::string& trimmed) {
    if (!detail::Resolve_Atom_Name(first, trimmed, true, list, Find_Code_Name, 13, lead_atom, lead))
      return false;
    // Index 12 must be caught first: Atom_Slot would turn it into U_Code[6], past the six betas at
    // 0 to 5.
    if (lead == 12 || *Atom_Slot(*lead_atom, lead).code == 0) {
      Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
      return false;
    }
    return true;
  }

  float Lead_Multiplier() const { return *Atom_Slot(*lead_atom, lead).mult; }

  bool Dependent(const std::string& word) {
    return detail::Resolve_Atom_Name(word, word, false, list, Find_Code_Name, 13, dep_atom, dep);
  }

  void Tie(float factor) {
    const auto remove = [&](int32_t n) { Delete_Atom_Parameter(n, list); };
    const auto one = [&](int32_t l, int32_t d) {
      detail::Tie_Slot(Atom_Slot(*lead_atom, l), Atom_Slot(*dep_atom, d), factor, remove);
      ++Constraint_Relations.Count;
    };
    // The lead's own index is ignored here: "X_Cu1 Bns_Fe 0.5" ties Fe's betas to Cu1's betas,
    // each with 0.5, and adds six relations.
    if (dep == 12) {
      for (int32_t k = 6; k <= 11; ++k) one(k, k);
    } else {
      one(lead, dep);
    }
  }
};

}  // namespace

void Read_Atom_Equal(std::string_view text, Atom_List& atoms) {
  Atom_Relation model{atoms};
  detail::Read_Equal_Relation(text, model);
}

}  // namespace vdl::refinement_codes
