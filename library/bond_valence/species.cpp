/*
 * Turns a structure's atoms into a sorted list of ionic species with radii. Set_Species_List works
 * in passes over the atoms: it normalises occupancies, collects the distinct element-and-charge
 * symbols, sorts them and gives each a radius, and finally writes each atom's species index back
 * into the atom. Allocate_Atom_Species_List has to come first, because it resets the counts and
 * the tolerance; the atoms are filled in between.
 */
#include "vdl/bond_valence/species.hpp"

#include <algorithm>
#include <cmath>

#include "vdl/bond_valence/tables.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::bond_valence {

namespace {

// Radius of a species in BV_Ion_Table; 1.0 when it is missing or has none.
float Ion_Table_Radius(const std::string& species) {
  // The first matching row decides. An empty table gives 1.0 for every species, so
  // Set_BV_Ion_Table has to run before this.
  for (const BV_Ion& row : BV_Ion_Table)
    if (species == row.Symb) return row.Radius < 0.01f ? 1.0f : row.Radius;
  return 1.0f;
}

// Element and signed charge of a species symbol: the text before the sign,
// and the sign with its digit.
void Split_Species(const std::string& species, std::string& element, int32_t& charge) {
  // "FE+3" splits into "FE" and 3, "O-2" into "O" and -2. A symbol without a sign, or with nothing
  // after it, has charge 0.
  std::size_t p = species.find('+');
  if (p == std::string::npos) p = species.find('-');
  if (p == std::string::npos) {
    element = species;
    charge = 0;
    return;
  }
  element = species.substr(0, p);
  const int digit = p + 1 < species.size() ? species[p + 1] - '0' : 0;
  charge = species[p] == '-' ? -digit : digit;
}

}  // namespace

// Species are built and later matched to atoms through this one rounding, so the two passes agree:
// 2.6 counts as 3, and -0.4 as 0, which Set_Species_List refuses.
int32_t Species_Charge(float charge) { return static_cast<int32_t>(std::lround(charge)); }

void Allocate_Atom_Species_List(int32_t n, Atom_Species_List& list) {
  list.Num_Atoms = n;
  list.Num_Species = list.Num_Anions = list.Num_Cations = 0;
  list.N_Atoms_UCell = 0.0f;
  list.Tolerance = 20.0f;
  // A vector that already holds atoms keeps its size; its atoms are only initialised again, up to
  // n of them.
  if (list.Atoms.empty()) list.Atoms.resize(static_cast<std::size_t>(std::max(n, 0)));
  const int32_t m = std::min<int32_t>(n, static_cast<int32_t>(list.Atoms.size()));
  for (int32_t i = 0; i < m; ++i) atoms::Init_Atom(list.Atoms[i]);
}

void Deallocate_Atom_Species_List(Atom_Species_List& list) {
  // Swapping with a temporary gives the memory back, which clear() need not do, and leaves the
  // vector empty so that the next allocation sizes it anew.
  std::vector<atoms::Atom>().swap(list.Atoms);
  list.Num_Atoms = list.Num_Species = list.Num_Anions = list.Num_Cations = 0;
}

void Set_Species_List(Atom_Species_List& list, std::optional<int32_t> Gen_Mult,
                      std::optional<float> Tol_Percent, bool Covalent_Radii, bool Table_Radii) {
  const int32_t n = std::min<int32_t>(list.Num_Atoms, static_cast<int32_t>(list.Atoms.size()));
  if (n <= 0) return;
  std::vector<std::string> cations, anions;
  if (Tol_Percent) list.Tolerance = *Tol_Percent;

  // Normalised occupancies: with the general multiplicity, each site's
  // chemical occupancy relative to that of atom 1.
  float n_cell = 0.0f;
  if (Gen_Mult) {
    const float m = static_cast<float>(*Gen_Mult);
    const atoms::Atom& a1 = list.Atoms[0];
    // x is the chemical occupancy of atom 1, and therefore needs a non-zero occupancy and
    // multiplicity. With m = 8, atom 1 at Occ 0.5 and multiplicity 4 has x = 1; its own factor is
    // 2, giving 1.0, while an atom with Occ 0.5 and multiplicity 8 gets 0.5.
    const float x = a1.Occ * m / static_cast<float>(a1.Multiplicity);
    const float f1 = 1.0f / x;
    for (int32_t i = 0; i < n; ++i) {
      atoms::Atom& a = list.Atoms[i];
      const float f = (m / static_cast<float>(a.Multiplicity)) * f1;
      a.Free_Values[0] = a.Occ * f;
      a.Free_Values[1] = a.Occ_Sigma * f;
      n_cell += a.Free_Values[0] * static_cast<float>(a.Multiplicity);
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      atoms::Atom& a = list.Atoms[i];
      // Without the general multiplicity, Occ is taken as the chemical occupancy itself.
      a.Free_Values[0] = a.Occ;
      a.Free_Values[1] = a.Occ_Sigma;
      n_cell += a.Occ * static_cast<float>(a.Multiplicity);
    }
  }
  list.N_Atoms_UCell = n_cell;

  if (Table_Radii && BV_Ion_Table.empty()) Set_BV_Ion_Table();

  for (int32_t i = 0; i < n; ++i) {
    const atoms::Atom& a = list.Atoms[i];
    const std::string symbol = strings::Upper_Copy(vdl::Fit(a.Chem_Symbol, 2));
    const int32_t q = Species_Charge(a.Charge);
    if (q == 0 || q > 9 || q < -9) {
      // A species symbol holds the sign and one digit only.
      Set_Err_Bond_Valence(" The Atom " + vdl::Padded(a.Label, atoms::Label_Length) +
                           (q == 0 ? "has not charge" : "has a charge of more than one digit"));
      // Leaves before the counts and Species are stored, so they stay as they were before the
      // call.
      return;
    }
    // A blank inside a one-letter symbol, as in "O -2", would keep it from equalling the table key
    // "O-2".
    const std::string species = strings::Remove_Blanks(symbol + (q > 0 ? "+" : "-") +
                                                       std::to_string(std::abs(q)));
    std::vector<std::string>& group = q > 0 ? cations : anions;
    if (std::find(group.begin(), group.end(), species) == group.end()) {
      group.push_back(species);
      if (cations.size() + anions.size() == static_cast<std::size_t>(Max_Species)) break;
    }
  }

  list.Num_Cations = static_cast<int32_t>(cations.size());
  list.Num_Anions = static_cast<int32_t>(anions.size());
  list.Num_Species = list.Num_Cations + list.Num_Anions;
  // Each group is sorted before the two are joined: indices then do not depend on atom order, and
  // cations fill 1 to Num_Cations, as the pair tables require.
  numerics::Sort_Strings(cations);
  numerics::Sort_Strings(anions);
  list.Species = cations;
  list.Species.insert(list.Species.end(), anions.begin(), anions.end());
  list.Radii.assign(static_cast<std::size_t>(list.Num_Species), 0.0f);

  // Table_Radii without Covalent_Radii changes no radius.
  const bool ion_table = Covalent_Radii && Table_Radii;
  for (int32_t k = 0; k < list.Num_Cations; ++k) {
    std::string element;
    int32_t charge = 0;
    Split_Species(list.Species[k], element, charge);
    float r = 0.0f;
    if (ion_table)
      r = Ion_Table_Radius(list.Species[k]);
    else if (Covalent_Radii)
      scattering_tables::Get_Covalent_Radius(element, r);
    else
      scattering_tables::Get_Chem_Ionic_Radius(element, charge, r);
    list.Radii[k] = r < 0.01f ? 0.8f : r;
  }
  for (int32_t k = list.Num_Cations; k < list.Num_Species; ++k) {
    // The anion's column also selects its radius: S-2 is column 6, hence 1.84. An unknown anion
    // keeps the radius 0 assigned above.
    const int32_t j = BV_Anion_Index(list.Species[k]);
    if (j == 0) continue;  // not a known anion: the pair tables refuse it
    float r = 0.0f;
    if (ion_table)
      r = Ion_Table_Radius(list.Species[k]);
    else if (Covalent_Radii)
      scattering_tables::Get_Covalent_Radius(list.Species[k], r);
    else
      r = BV_Anion_Radii[j - 1];
    list.Radii[k] = r;
  }

  // A separate pass, because indices are final only after sorting. Element and charge must both
  // agree, so FE+2 and FE+3 stay apart.
  for (int32_t i = 0; i < n; ++i) {
    atoms::Atom& a = list.Atoms[i];
    const std::string symbol = strings::Upper_Copy(vdl::Fit(a.Chem_Symbol, 2));
    const int32_t q = Species_Charge(a.Charge);
    for (int32_t k = 0; k < list.Num_Species; ++k) {
      std::string element;
      int32_t charge = 0;
      Split_Species(list.Species[k], element, charge);
      if (vdl::Same_Text(symbol, element) && q == charge) {
        a.Aux_Index[0] = k + 1;
        break;
      }
    }
  }
}

}  // namespace vdl::bond_valence
