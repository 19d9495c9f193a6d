#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/equal.hpp"
#include "vdl/refinement_codes/equal_relation.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::refinement_codes {

namespace {

using detail::Find_Code_Name;
using detail::Slot_Ref;
using vdl::atoms::Atom;
using vdl::molecules::Molecular_Crystal;
using vdl::molecules::Molecule;

// The six characters after the first underscore, upper case.
std::string Label_Part(const std::string& word) {
  std::string label = vdl::strings::Upper_Copy(word.substr(word.find('_') + 1));
  if (label.size() > 6) label.resize(6);
  return label;
}

// Coordinate k (1 to 3), Biso (4) or occupancy (5) of molecule atom i.
Slot_Ref Molecule_Atom_Slot(Molecule& m, std::size_t i, int32_t index) {
  if (index <= 3) {
    const auto k = static_cast<std::size_t>(index - 1);
    return {&m.Atom_Coord_Refs[i][k], &m.Atom_Coord_Codes[i][k]};
  }
  if (index == 4) return {&m.Atom_Biso_Ref[i], &m.Atom_Biso_Code[i]};
  return {&m.Atom_Occ_Ref[i], &m.Atom_Occ_Code[i]};
}

// Centre component (13 to 15) or orientation angle (16 to 18).
Slot_Ref Molecule_Slot(Molecule& m, int32_t index) {
  if (index <= 15) {
    const auto k = static_cast<std::size_t>(index - 13);
    return {&m.Centre_Refs[k], &m.Centre_Codes[k]};
  }
  const auto k = static_cast<std::size_t>(index - 16);
  return {&m.Angles_Refs[k], &m.Angles_Codes[k]};
}

// The names of one molecule: code-name and atom label for an atom
// quantity, the code-names of the centre and the orientation alone.
struct Molecule_Relation {
  static constexpr char Mark = '_';
  Molecule& molecule;
  Slot_Ref lead{};
  Slot_Ref dep{};

  // The quantity a name designates; false, with the message set, when none.
  bool Resolve(const std::string& word, bool is_lead, Slot_Ref& slot) {
    const auto atom = detail::Find_Molecule_Atom_Index(word, molecule);
    const int32_t index = Find_Code_Name(word);
    if (index == 0) {
      Set_Err_Refinement_Codes(
          (is_lead ? "Code-name not found for parameter name: " : "Code-name not found for ") + word);
      return false;
    }
    if (index <= 5) {
      if (atom == 0) {
        Set_Err_Refinement_Codes("Incompatible relation: " + word);
        return false;
      }
      slot = Molecule_Atom_Slot(molecule, static_cast<std::size_t>(atom - 1), index);
      return true;
    }
    if (index <= 12) {
      Set_Err_Refinement_Codes(
          (is_lead ? "Incompatible Code-name for parameter name: " : "Incompatible Code-name for ") + word);
      return false;
    }
    slot = Molecule_Slot(molecule, index);
    return true;
  }

  bool Lead(const std::string& first, const std::string&) {
    if (!Resolve(first, true, lead)) return false;
    if (*lead.code == 0) {
      Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
      return false;
    }
    return true;
  }

  float Lead_Multiplier() const { return *lead.mult; }

  bool Dependent(const std::string& word) { return Resolve(word, false, dep); }

  void Tie(float factor) {
    detail::Tie_Slot(lead, dep, factor, [&](int32_t n) { Delete_Molecule_Parameter(n, molecule); });
    ++Constraint_Relations.Count;
  }
};

// What a name of a molecular crystal designates.
struct Crystal_Name {
  int32_t index = 0;                  // code-name
  Atom* free_atom = nullptr;          // an atom quantity of a free atom,
  Molecule* atom_molecule = nullptr;  // or of atom atom_in of this molecule
  std::size_t atom_in = 0;
  std::vector<Molecule*> molecules;  // a quantity of these molecules
  bool every = false;                // MOL without number: every molecule
};

// The names of a molecular crystal: free atoms, molecule atoms and the
// centres and orientations of molecules (Xc_MOL2; Xc_MOL every molecule).
struct Crystal_Relation {
  static constexpr char Mark = '_';
  Molecular_Crystal& crystal;
  Crystal_Name lead{};
  Crystal_Name dep{};

  // -1 without MOL, 0 for MOL alone, else the number after it; false (with
  // the message set) for a number that is no integer.
  static bool Molecule_Number(const std::string& word, int32_t& number) {
    const std::string upper = vdl::strings::Upper_Copy(word);
    const auto p = upper.find("MOL");
    number = -1;
    if (p == std::string::npos) return true;
    const std::string rest = vdl::Padded(upper.substr(p + 3, 5), 5);
    if (rest.compare(0, 2, "  ") == 0) {
      number = 0;
      return true;
    }
    const std::string digits(vdl::Used(rest));
    const bool integer = !digits.empty() &&
                         std::all_of(digits.begin() + (digits[0] == '-' || digits[0] == '+' ? 1 : 0),
                                     digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                         digits.find_first_of("0123456789") != std::string::npos;
    if (!integer) {
      Set_Err_Refinement_Codes("The molecule number of " + word + " is not an integer");
      return false;
    }
    number = std::stoi(digits);
    return true;
  }

  bool Resolve(const std::string& word, bool is_lead, Crystal_Name& name) {
    name = Crystal_Name{};
    int32_t mol = -1;
    // The MOL number matters to molecule-level names only: an atom label
    // may hold "MOL" itself.
    const int32_t index = Find_Code_Name(word);
    if (index == 0) {
      Set_Err_Refinement_Codes(
          (is_lead ? "Code-name not found for parameter name: " : "Code-name not found for ") + word);
      return false;
    }
    name.index = index;
    if (index <= 12) {
      const std::string label = Label_Part(word);
      for (std::size_t i = 0; i < detail::Free_Atoms_In(crystal) && !name.free_atom; ++i)
        if (vdl::strings::Upper_Copy(vdl::Used(crystal.Free_Atoms[i].Label)) == label)
          name.free_atom = &crystal.Free_Atoms[i];
      if (!name.free_atom)
        for (std::size_t m = 0; m < detail::Molecules_In(crystal); ++m)
          if (const int32_t k = detail::Find_Molecule_Atom_Index(word, crystal.Molecules[m])) {
            name.atom_molecule = &crystal.Molecules[m];
            name.atom_in = static_cast<std::size_t>(k - 1);
          }
      if (!name.free_atom && !name.atom_molecule) {
        Set_Err_Refinement_Codes("Incompatible option for parameter name: " + word);
        return false;
      }
      if (name.atom_molecule && index >= 6) {
        Set_Err_Refinement_Codes("Option no valid");
        return false;
      }
      return true;
    }
    if (index > 18) return true;  // never matched: the table's tensor names carry two underscores
    if (!Molecule_Number(word, mol)) return false;
    if (mol == -1) {
      Set_Err_Refinement_Codes("Option no valid");
      return false;
    }
    const auto n_mol = static_cast<int32_t>(detail::Molecules_In(crystal));
    if (mol > n_mol || (mol == 0 && n_mol == 0)) {
      Set_Err_Refinement_Codes("The crystal holds no molecule " + std::to_string(std::max(mol, 1)) + " for " +
                               word);
      return false;
    }
    if (mol >= 1) {
      name.molecules.push_back(&crystal.Molecules[static_cast<std::size_t>(mol - 1)]);
    } else if (mol == 0) {
      // A father of every molecule is molecule 1's quantity.
      if (is_lead)
        name.molecules.push_back(&crystal.Molecules[0]);
      else
        for (int32_t m = 0; m < n_mol; ++m)
          name.molecules.push_back(&crystal.Molecules[static_cast<std::size_t>(m)]);
      name.every = !is_lead;
    }
    return true;
  }

  Slot_Ref Lead_Slot() {
    if (lead.index <= 12)
      return lead.free_atom ? detail::Atom_Slot(*lead.free_atom, lead.index)
                            : Molecule_Atom_Slot(*lead.atom_molecule, lead.atom_in, lead.index);
    return Molecule_Slot(*lead.molecules[0], lead.index);
  }

  bool Lead(const std::string& first, const std::string&) {
    if (!Resolve(first, true, lead)) return false;
    const bool none = lead.index == 12 || (lead.index >= 13 && lead.molecules.empty());
    if (none || *Lead_Slot().code == 0) {
      Set_Err_Refinement_Codes("No refinable parameter was selected for " + first);
      return false;
    }
    return true;
  }

  float Lead_Multiplier() { return *Lead_Slot().mult; }

  bool Dependent(const std::string& word) {
    if (!Resolve(word, false, dep)) return false;
    if (dep.index == 12 && !lead.free_atom) {
      Set_Err_Refinement_Codes("The father of " + word + " is no free atom with anisotropic terms");
      return false;
    }
    return true;
  }

  void Tie(float factor) {
    const auto remove = [&](int32_t n) { Delete_Molecular_Crystal_Parameter(n, crystal); };
    int32_t relations = 1;
    if (dep.index == 12) {
      // Each term follows the same term of the father's atom.
      for (int32_t k = 6; k <= 11; ++k)
        detail::Tie_Slot(detail::Atom_Slot(*lead.free_atom, k), detail::Atom_Slot(*dep.free_atom, k), factor,
                         remove);
      relations += 5;
    } else if (dep.index <= 11) {
      detail::Tie_Slot(Lead_Slot(),
                       dep.free_atom ? detail::Atom_Slot(*dep.free_atom, dep.index)
                                     : Molecule_Atom_Slot(*dep.atom_molecule, dep.atom_in, dep.index),
                       factor, remove);
    } else if (dep.index <= 18) {
      for (Molecule* m : dep.molecules)
        detail::Tie_Slot(Lead_Slot(), Molecule_Slot(*m, dep.index), factor, remove);
      if (dep.every) relations += static_cast<int32_t>(dep.molecules.size());
    }
    Constraint_Relations.Count += relations;
  }
};

}  // namespace

void Read_Molecule_Equal(std::string_view text, Molecule& molecule) {
  Molecule_Relation model{molecule};
  detail::Read_Equal_Relation(text, model);
}

void Read_Molcrys_Equal_Line(std::string_view text, Molecular_Crystal& crystal) {
  Crystal_Relation model{crystal};
  detail::Read_Equal_Relation(text, model);
}

}  // namespace vdl::refinement_codes
