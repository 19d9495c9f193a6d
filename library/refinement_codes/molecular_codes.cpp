/*
 * Applies fix and vary requests to the atoms of molecules and to the centres and orientation
 * angles of the molecules, either in a crystal or for one molecule alone. Option 0 picks one
 * quantity by index: 1 to 3 coordinates, 4 Biso, 5 occupancy, 6 to 12 betas, 13 to 15 centre, 16
 * to 18 angles. Options 1 to 7 pick groups: coordinates, occupancy, Biso, betas, all, centres,
 * angles. The atom part runs before the molecule part, and changes to molecules run inside
 * Undone_When_Full. In the molecule records the fields ending in Refs or Ref hold parameter
 * numbers, those ending in Codes or Code the multipliers.
 */
#include "vdl/refinement_codes/molecular_codes.hpp"

#include <algorithm>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/removal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

using vdl::molecules::Molecular_Crystal;
using vdl::molecules::Molecule;

// Takes the index from 1; 0 would wrap to a huge subscript, so callers rule it out first.
std::string_view Code_Name(int32_t index) { return Code_Name_Table[static_cast<std::size_t>(index - 1)]; }

// The limits, step and condition of one request, carried together so that they reach each new
// parameter unchanged.
struct Bounds {
  float lower, upper, step;
  int32_t condition;
};

// A new parameter for an unconstrained quantity; false when the vectors are
// full (the error state is then set).
bool Vary(int32_t& code, float& mult, float value, std::string_view code_name, std::string_view label,
          const Bounds& b, int32_t owner) {
  // A quantity that already holds a number counts as success and keeps its number, multiplier and
  // bounds.
  if (code != 0) return true;
  const int32_t n = Add_Refinable_Parameter(value, code_name, label, {b.lower, b.upper, b.step}, b.condition,
                                            owner);
  // Code and multiplier are still untouched at this point, so a failed call leaves no half-made
  // slot.
  if (n == 0) return false;
  code = n;
  mult = 1.0f;
  return true;
}

// The code is taken by value, because the removal may rewrite the very slot it was read from. The
// two overloads let Atom_Of_Molecule renumber either a whole crystal or a single molecule through
// the same call.
void Fix(int32_t code, Molecular_Crystal& crystal) {
  if (code != 0) Delete_Molecular_Crystal_Parameter(code, crystal);
}

void Fix(int32_t code, Molecule& molecule) {
  if (code != 0) Delete_Molecule_Parameter(code, molecule);
}

// The molecule and the atom in it (0-based) of crystal atom number atom,
// beyond the free atoms; none when no molecule holds it.
bool Find_Molecule_Atom(const Molecular_Crystal& crystal, int32_t atom, std::size_t& m, std::size_t& k) {
  // The remainder r counts from 1 within the molecules not yet passed. With 4 free atoms and
  // molecules of 10 and 6 atoms, atom 17 gives r = 13, then 3 after the first molecule, so m = 1
  // and k = 2.
  int64_t r = static_cast<int64_t>(atom) - std::max(crystal.Free_Count, 0);
  for (std::size_t i = 0; i < detail::Molecules_In(crystal); ++i) {
    const Molecule& mol = crystal.Molecules[i];
    // The smaller of the two counts is used and a negative Atom_Count becomes 0, so k stays within
    // the atoms in use and an empty molecule is passed over.
    const auto n = static_cast<int64_t>(
        std::min(vdl::molecules::Atoms_In_Use(mol), static_cast<std::size_t>(std::max(mol.Atom_Count, 0))));
    if (r <= n) {
      m = i;
      k = static_cast<std::size_t>(r - 1);
      return true;
    }
    r -= n;
  }
  return false;
}

// The atom-level items of a request: coordinates (bit 0-2), occupancy,
// Biso; the betas go by the atom path only.
struct Atom_Items {
  bool coord[3] = {false, false, false};
  bool occ = false;
  bool biso = false;
};

// The index matters for option 0 only: index 2 sets coord[1] alone, while option 1 sets all three.
// Options 4, 6 and 7 select nothing, so the atom step then does no work.
Atom_Items Items_Of(int32_t option, int32_t index) {
  Atom_Items it;
  if (option == 1 || option == 5 || (option == 0 && index >= 1 && index <= 3)) {
    for (int c = 0; c < 3; ++c) it.coord[c] = option != 0 || index == c + 1;
  }
  it.occ = option == 2 || option == 5 || (option == 0 && index == 5);
  it.biso = option == 3 || option == 5 || (option == 0 && index == 4);
  return it;
}

// The atom part of a request on atom k (0-based) of molecule mol, whose codes
// the model renumbers: a crystal holding it, or the molecule itself.
template <typename Model>
bool Atom_Of_Molecule(bool fix, const Atom_Items& it, Molecule& mol, std::size_t k, int32_t owner,
                      const Bounds& b, const vdl::symmetry::Space_Group& group, Model& model) {
  if (fix) {
    // Each code is read when its turn comes: removals renumber the rest.
    for (std::size_t c = 0; c < 3; ++c)
      if (it.coord[c]) Fix(mol.Atom_Coord_Refs[k][c], model);
    if (it.occ) Fix(mol.Atom_Occ_Ref[k], model);
    if (it.biso) Fix(mol.Atom_Biso_Ref[k], model);
    return true;
  }
  // Fractional coordinates go through the helper that takes the space group, and it receives the
  // whole rows of the atom plus the component c. Other coordinate kinds are varied one component
  // at a time without regard to symmetry.
  const bool fractional = vdl::Same_Text(mol.Coord_Kind, "F");
  const std::string& label = mol.Atom_Label[k];
  for (std::size_t c = 0; c < 3; ++c) {
    if (!it.coord[c]) continue;
    const bool ok = fractional
                        ? detail::Vary_Constrained_Coordinate(mol.Atom_Coord[k], mol.Atom_Coord_Refs[k],
                                                              mol.Atom_Coord_Codes[k], label, c, b.lower,
                                                              b.upper, b.step, b.condition, owner, group)
                        : Vary(mol.Atom_Coord_Refs[k][c], mol.Atom_Coord_Codes[k][c], mol.Atom_Coord[k][c],
                               Code_Name(static_cast<int32_t>(c + 1)), label, b, owner);
    // False means that the vectors are full. Parameters made earlier in this call are still in
    // place then, and the caller's Undone_When_Full takes them back.
    if (!ok) return false;
  }
  if (it.occ &&
      !Vary(mol.Atom_Occ_Ref[k], mol.Atom_Occ_Code[k], mol.Atom_Occ[k], Code_Name(5), label, b, owner))
    return false;
  if (it.biso &&
      !Vary(mol.Atom_Biso_Ref[k], mol.Atom_Biso_Code[k], mol.Atom_Biso[k], Code_Name(4), label, b, owner))
    return false;
  return true;
}

bool Molecule_Atom_Codes(bool fix, int32_t option, int32_t index, int32_t atom, const Bounds& b,
                         Molecular_Crystal& crystal) {
  std::size_t m = 0;
  std::size_t k = 0;
  // An atom number beyond all molecules returns true, so the request ends without an error and
  // without a change.
  if (!Find_Molecule_Atom(crystal, atom, m, k)) return true;
  // The molecule is passed as the target and the crystal as the model, so that a removal renumbers
  // the codes of the whole crystal and not just those of this molecule.
  return Atom_Of_Molecule(fix, Items_Of(option, index), crystal.Molecules[m], k, atom, b, crystal.Spg,
                          crystal);
}

// Runs part; when the vectors run full, the molecules and the vectors go back
// to how they were before it, the message kept.
template <typename Records, typename Part>
void Undone_When_Full(Records& records, Part&& part) {
  // A full copy is taken because a part may write to several molecules before it fails. Fix parts
  // return true and are therefore not undone.
  const Records saved = records;
  const int32_t old_count = Refinable_Parameters.Count;
  if (part()) return;
  const std::string message = Err_Refinement_Codes_Mess;
  // The records go back first, so no slot refers to the new numbers when they are deleted. For an
  // old count of 20 with three parameters added, 23, 22 and 21 are removed in that order and the
  // older numbers do not move.
  records = saved;
  while (Refinable_Parameters.Count > old_count) Delete_Refinable_Parameter(Refinable_Parameters.Count);
  Set_Err_Refinement_Codes(message);
}

// Centres (part 0) and orientations (part 1) of the molecules chosen:
// components chosen by the mask.
bool Molecule_Codes(bool fix, int part, const bool (&mask)[3], bool short_centre_name,
                    const std::vector<std::size_t>& chosen, const Bounds& b, Molecular_Crystal& crystal) {
  // Works through the chosen molecules one component at a time, and the code is read when its turn
  // comes, since a removal for one molecule may have shifted the numbers of the next.
  for (std::size_t m : chosen) {
    Molecule& mol = crystal.Molecules[m];
    const auto number = static_cast<int32_t>(m + 1);
    for (std::size_t c = 0; c < 3; ++c) {
      if (!mask[c]) continue;
      int32_t& code = part == 0 ? mol.Centre_Refs[c] : mol.Angles_Refs[c];
      float& mult = part == 0 ? mol.Centre_Codes[c] : mol.Angles_Codes[c];
      if (fix) {
        Fix(code, crystal);
        continue;
      }
      // The centre names start at index 13 and the angle names at 16, so the second angle is 1 +
      // 16 = 17.
      const int32_t name_index = static_cast<int32_t>(c) + (part == 0 ? 13 : 16);
      const std::string name = Molecule_Parameter_Name(
          Code_Name(name_index), part == 0 ? (short_centre_name ? "Mol" : "entre_Mol") : "Orient_Mol",
          number);
      // The owner is the negative molecule number, -2 for the second molecule, which keeps it
      // apart from the positive atom numbers used as owners. The code-name goes in empty because
      // name already contains it.
      if (!Vary(code, mult, part == 0 ? mol.Centre[c] : mol.Angles[c], "", name, b, -number)) return false;
    }
  }
  return true;
}

}  // namespace

std::string Molecule_Parameter_Name(std::string_view code_name, std::string_view middle, int32_t m) {
  // The number takes at most two characters, so molecule 7 gives "7" and molecule 100 gives "**".
  // Trailing blanks of the code-name are cut before the parts are joined.
  std::string number = m >= 0 && m <= 99 ? std::to_string(m) : "**";
  return std::string(code_name.substr(0, code_name.find_last_not_of(' ') + 1)) + std::string(middle) + number;
}

void Set_Molecular_Crystal_Codes(int32_t option, std::string_view kind, int32_t atom, int32_t index,
                                 float lower, float upper, float step, int32_t condition,
                                 Molecular_Crystal& crystal, int32_t selector) {
  Init_Err_Refinement_Codes();
  // The atom number has to be at least 1 even when the request concerns centres or angles only.
  if (atom < 1) {
    Set_Err_Refinement_Codes("Number of atom no defined");
    return;
  }
  const bool fix = vdl::Same_Text(kind, "fix");
  const bool var = vdl::Same_Text(kind, "var");
  if (!fix && !var) return;
  // Values outside the known options and indices are ignored silently, whereas option 0 with index
  // 0 is refused with a message.
  if (option < 0 || option > 7 || (option == 0 && (index < 0 || index > 18))) return;
  if (option == 0 && index == 0) {
    Set_Err_Refinement_Codes("Option Not defined");
    return;
  }
  const bool free_atom = static_cast<std::size_t>(atom) <= detail::Free_Atoms_In(crystal);
  // Betas are accepted for free atoms alone, because the molecule path has no item for them.
  const bool betas = option == 4 || (option == 0 && index >= 6 && index <= 12);
  if (betas && !free_atom) {
    Set_Err_Refinement_Codes("Option Not defined");
    return;
  }
  const Bounds b{lower, upper, step, condition};

  // The atom part.
  const bool atom_part = option <= 5 && !(option == 0 && index >= 13);
  if (atom_part) {
    if (free_atom) {
      detail::Set_Free_Atom_Codes(option, fix ? "fix" : "var", atom, index, lower, upper, step, condition,
                                  crystal);
      // An error in the atom part ends the request, so under option 5 the centres and angles are
      // not touched after it.
      if (Err_Refinement_Codes) return;
    } else {
      Undone_When_Full(crystal.Molecules,
                       [&] { return Molecule_Atom_Codes(fix, option, index, atom, b, crystal); });
      if (Err_Refinement_Codes) return;
    }
  }

  // The molecule part.
  const bool centres = option == 5 || option == 6 || (option == 0 && index >= 13 && index <= 15);
  const bool angles = option == 5 || option == 7 || (option == 0 && index >= 16 && index <= 18);
  // A request for atom quantities ends here, before the selector is looked at, so the selector
  // does not matter for it.
  if (!centres && !angles) return;
  const auto n_mol = static_cast<int32_t>(detail::Molecules_In(crystal));
  if (selector == -1 || selector > n_mol) {
    Set_Err_Refinement_Codes("Option Not defined");
    return;
  }
  std::vector<std::size_t> chosen;
  // Selector 0 takes all molecules and a positive one takes that molecule, counted from 1. A
  // selector below -1 leaves the list empty, and nothing happens.
  if (selector == 0)
    for (int32_t m = 0; m < n_mol; ++m) chosen.push_back(static_cast<std::size_t>(m));
  else if (selector >= 1)
    chosen.push_back(static_cast<std::size_t>(selector - 1));
  // One mask serves both parts, since option 0 addresses a single index: 17 matches 16 + 1 and
  // leaves {false, true, false}, while the group options keep all three components.
  bool mask[3] = {true, true, true};
  if (option == 0)
    for (int c = 0; c < 3; ++c) mask[c] = index == 13 + c || index == 16 + c;
  Undone_When_Full(crystal.Molecules, [&] {
    // The last flag changes the parameter name only: a single centre component varied over all
    // molecules is named with "Mol", otherwise with "entre_Mol".
    if (centres && !Molecule_Codes(fix, 0, mask, option == 0 && selector == 0, chosen, b, crystal))
      return false;
    return !angles || Molecule_Codes(fix, 1, mask, false, chosen, b, crystal);
  });
}

void Fill_Molecule_Codes(int32_t option, std::string_view kind, int32_t atom, int32_t index, float lower,
                         float upper, float step, int32_t condition, Molecule& molecule,
                         const vdl::symmetry::Space_Group& group) {
  Init_Err_Refinement_Codes();
  // The smaller count limits the atom number, so k indexes an atom that is in use.
  const std::size_t held = std::min(vdl::molecules::Atoms_In_Use(molecule),
                                    static_cast<std::size_t>(std::max(molecule.Atom_Count, 0)));
  if (atom < 1 || static_cast<std::size_t>(atom) > held) {
    Set_Err_Refinement_Codes("Number of atom no defined");
    return;
  }
  const bool fix = vdl::Same_Text(kind, "fix");
  const bool var = vdl::Same_Text(kind, "var");
  if (!fix && !var) return;
  // Betas and index 0 are refused with a message before the silent range test below, so the order
  // of the two tests decides whether the user is told.
  if (option == 4 || (option == 0 && (index == 0 || (index >= 6 && index <= 12)))) {
    Set_Err_Refinement_Codes("Option not defined");
    return;
  }
  if (option < 0 || option > 7 || (option == 0 && (index < 1 || index > 18))) return;
  const Bounds b{lower, upper, step, condition};
  const auto k = static_cast<std::size_t>(atom - 1);
  const bool centres = option == 5 || option == 6 || (option == 0 && index >= 13 && index <= 15);
  const bool angles = option == 5 || option == 7 || (option == 0 && index >= 16 && index <= 18);
  // One undo covers the atom and the molecule's own slots together: if the last angle finds the
  // vectors full, the coordinates varied before it are released too.
  Undone_When_Full(molecule, [&] {
    // The molecule is both the target and the model to renumber, as no crystal is around it here.
    if (!Atom_Of_Molecule(fix, Items_Of(option, index), molecule, k, atom, b, group, molecule)) return false;
    for (int part = 0; part < 2; ++part) {
      if (!(part == 0 ? centres : angles)) continue;
      // Through "all" the names say which quantity; the angles take no
      // boundary condition unless asked for by their own option word.
      const Bounds bp{lower, upper, step, part == 1 && option != 7 ? 0 : condition};
      for (std::size_t c = 0; c < 3; ++c) {
        // For option 0 only the matching component passes: index 17 needs part 1 and c = 1, since
        // 1 + 16 = 17. Other options take all three.
        if (option == 0 && index != static_cast<int32_t>(c) + (part == 0 ? 13 : 16)) continue;
        int32_t& code = part == 0 ? molecule.Centre_Refs[c] : molecule.Angles_Refs[c];
        if (fix) {
          Fix(code, molecule);
          continue;
        }
        // No molecule number is added to the name, and the owner below is 0, because a molecule on
        // its own has no position in a crystal.
        const std::string name = std::string(Code_Name(static_cast<int32_t>(c) + (part == 0 ? 13 : 16))) +
                                 (option == 5 ? (part == 0 ? "entre_Mol" : "Orient_Mol") : "Mol");
        float& mult = part == 0 ? molecule.Centre_Codes[c] : molecule.Angles_Codes[c];
        if (!Vary(code, mult, part == 0 ? molecule.Centre[c] : molecule.Angles[c], "", name, bp, 0))
          return false;
      }
    }
    return true;
  });
}

}  // namespace vdl::refinement_codes
