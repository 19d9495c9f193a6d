#include "refinement_codes/equal.hpp"

#include <string>

#include "refinement_codes/equal_relation.hpp"
#include "refinement_codes/internal.hpp"
#include "refinement_codes/removal.hpp"
#include "refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::atoms::Atom;
using vdl::atoms::Atom_List;

// The atom named after the first underscore (six characters, any case).
Atom* Find_Atom(const std::string& word, Atom_List& list) {
  const int32_t i = detail::Find_Atom_Index(word, list);
  return i == 0 ? nullptr : &list.Atoms[static_cast<std::size_t>(i - 1)];
}

using detail::Find_Code_Name;

using detail::Atom_Slot;

// The names of an atom list: code-name and label, the code-names 1 to 12
// (Bns_ ties the six betas, term by term).
struct Atom_Relation {
  static constexpr char Mark = '_';
  Atom_List& list;
  Atom* lead_atom = nullptr;
  int32_t lead = 0;
  Atom* dep_atom = nullptr;
  int32_t dep = 0;

  bool Lead(const std::string& first, const std::string& trimmed) {
    lead_atom = Find_Atom(first, list);
    if (!lead_atom) {
      Set_Err_Refinement_Codes(" Atom label not found for " + trimmed);
      return false;
    }
    lead = Find_Code_Name(first);
    if (lead == 0) {
      Set_Err_Refinement_Codes("Code-name not found for parameter name: " + first);
      return false;
    }
    if (lead >= 13) {
      Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + first);
      return false;
    }
    if (lead == 12 || *Atom_Slot(*lead_atom, lead).code == 0) {
      Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
      return false;
    }
    return true;
  }

  float Lead_Multiplier() const { return *Atom_Slot(*lead_atom, lead).mult; }

  bool Dependent(const std::string& word) {
    dep_atom = Find_Atom(word, list);
    if (!dep_atom) {
      Set_Err_Refinement_Codes(" Atom label not found for " + word);
      return false;
    }
    dep = Find_Code_Name(word);
    if (dep == 0) {
      Set_Err_Refinement_Codes("Code-name not found for " + word);
      return false;
    }
    if (dep >= 13) {
      Set_Err_Refinement_Codes("Incompatible Code-name for parameter name: " + word);
      return false;
    }
    return true;
  }

  void Tie(float factor) {
    const auto remove = [&](int32_t n) { Delete_Atom_Parameter(n, list); };
    const auto one = [&](int32_t l, int32_t d) {
      detail::Tie_Slot(Atom_Slot(*lead_atom, l), Atom_Slot(*dep_atom, d), factor, remove);
      ++Constraint_Relations.Count;
    };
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
