// Refinement directives of the other kinds of model read from arbitrary
// lines: a magnetic structure with domains, a molecular crystal of free atoms
// and two molecules, and a single molecule, beside the atom list. Afterwards
// the vector never passes its capacity, every code of the model lies in
// 1..Count or is 0, every parameter is held by some code of the model, owners
// are atoms or molecules of the model, a copy in mode "V" finds every code in
// range, and the listings run.
#include <set>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "refinement_codes_fixture.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/listing.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

namespace rc = vdl::refinement_codes;

constexpr int Out_Unit = 35;

// Callers write a listing only when the unit returned is above zero, so a scratch file that cannot
// be had skips the listing and leaves the other checks standing.
int Listing_Unit() { return fuzz::Scratch_Listing_Unit(Out_Unit); }

const vdl::symmetry::Space_Group& Group(std::uint32_t k) {
  static constexpr std::array<const char*, 3> symbols = {"P 1", "P -4 21 m", "P 4/m m m"};
  return fuzz::Group_Of(symbols, k);
}

// Refinable_Parameters is shared by the four models of a run, so each one calls this before its
// reading. Without it, codes numbered for the previous model would still count and the checks on
// Count and owners would fail.
void Reset(int32_t capacity) {
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
}

// Codes within 0..Count and every parameter held; the error state coherent.
void Check_Held(const std::set<int32_t>& held, bool in_range) {
  const auto& p = rc::Refinable_Parameters;
  FUZZ_CHECK(in_range);
  FUZZ_CHECK(p.Count >= 0 && p.Count <= p.Capacity);
  // With the codes known to lie within 0..Count, as many distinct positive codes as Count means
  // that no parameter number is missing. Codes 1 and 3 with a Count of 3 give a set of two and
  // fail; two atoms sharing code 1 count once.
  FUZZ_CHECK(static_cast<int32_t>(held.size()) == p.Count);
  FUZZ_CHECK(rc::Err_Refinement_Codes_Mess.size() <= 150);
  FUZZ_CHECK(rc::Err_Refinement_Codes == !rc::Err_Refinement_Codes_Mess.empty());
}

// Visitor handed each code with its multiplier. One code out of range keeps in_range false for
// good; a zero code is in range but holds no parameter, so it stays out of the set. The range is
// judged against the final Count, hence the visit comes after the reading.
struct Holders {
  std::set<int32_t> held;
  bool in_range = true;
  void operator()(int32_t& code, float&) {
    in_range = in_range && code >= 0 && code <= rc::Refinable_Parameters.Count;
    if (code > 0) held.insert(code);
  }
};

// Both bounds are inclusive and depend on the model. Only the first Count entries are looked at,
// so an empty vector passes.
void Check_Owners(int32_t low, int32_t high) {
  for (int32_t n = 0; n < rc::Refinable_Parameters.Count; ++n) {
    const int32_t owner = rc::Refinable_Parameters.Owner_Index[static_cast<std::size_t>(n)];
    FUZZ_CHECK(owner >= low && owner <= high);
  }
}

void Atom_List_Directives(const vdl::structure_io::File_Lines& lines, std::uint32_t group, int32_t capacity) {
  vdl::atoms::Atom_List atoms;
  vdl::atoms::Allocate_Atom_List(3, atoms);
  const char* labels[] = {"Cu1", "O1", "O2"};
  // In P -4 21 m the first site lies on the mirror x, x+1/2, z and the second on the axis 0, 1/2,
  // z, so symmetry ties or fixes some coordinates; the third is a general position.
  const vdl::atoms::Vec3R sites[] = {{0.3f, 0.8f, 0.1f}, {0.0f, 0.5f, 0.2f}, {0.13f, 0.27f, 0.41f}};
  for (std::size_t i = 0; i < 3; ++i) {
    atoms.Atoms[i].Label = labels[i];
    atoms.Atoms[i].Coords = sites[i];
  }
  Reset(capacity);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, Group(group));
  Holders h;
  for (auto& a : atoms.Atoms) rc::detail::For_Each_Atom_Code(a, h);
  Check_Held(h.held, h.in_range);
  Check_Owners(1, 3);
  rc::Vector_To_Atom_Parameters(atoms, "V");
  // Checked whether or not the reading failed, so the copy must end with a clear error state even
  // after a refused directive.
  FUZZ_CHECK(!rc::Err_Refinement_Codes);
}

void Magnetic_Directives(const vdl::structure_io::File_Lines& lines, std::uint32_t which, int32_t capacity) {
  vdl::atoms::Magnetic_Atom_List atoms;
  vdl::atoms::Allocate_Magnetic_Atom_List(3, atoms);
  for (std::size_t i = 0; i < 3; ++i) {
    atoms.Atoms[i].Label = "Fe" + std::to_string(i + 1);
    // Gives 1 to 3 propagation vectors. The shift keeps all higher bits: which = 6 gives 6 % 3 + 1
    // = 1 for the first atom, 1 % 3 + 1 = 2 for the second and 0 + 1 = 1 for the third.
    atoms.Atoms[i].N_Kvec = static_cast<int32_t>((which >> (2 * i)) % 3) + 1;
  }
  vdl::magnetic::Magnetic_Domain d;
  d.n_domains = 2;
  d.chirality = (which & 64) != 0;
  d.domain_label[0] = {"dom1", "dom1c"};
  d.domain_label[1] = {"dom2", "dom2c"};
  vdl::magnetic::Magnetic_Symmetry symmetry;
  symmetry.Moment_Frame = (which & 128) ? "Spherical_Frame" : "Crystal_Frame";
  Reset(capacity);
  rc::Read_Magnetic_Refinement_Codes(lines, 1, lines.N_Lines, atoms, d, symmetry.Moment_Frame);
  Holders h;
  for (auto& a : atoms.Atoms) {
    for (std::size_t k = 0; k < vdl::atoms::Max_Kvectors; ++k) {
      const bool used = static_cast<int32_t>(k) < a.N_Kvec;
      for (std::size_t c = 0; c < 3; ++c) {
        // Vectors past N_Kvec must carry no moment codes. Their codes still go to the visitor
        // below, so a stray phase or coefficient code there is at least held to the range.
        FUZZ_CHECK(used || (a.Rk_Code[k][c] == 0 && a.Ik_Code[k][c] == 0));
        h(a.Rk_Code[k][c], a.Rk_Multiplier[k][c]);
        h(a.Ik_Code[k][c], a.Ik_Multiplier[k][c]);
      }
      h(a.Mphask_Code[k], a.Mphask_Multiplier[k]);
      for (std::size_t c = 0; c < 12; ++c) h(a.Basis_Coef_Code[k][c], a.Basis_Coef_Multiplier[k][c]);
    }
  }
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t j = 0; j < 2; ++j) {
      // The second population of a domain may be refined only when the domains are chiral.
      FUZZ_CHECK(d.chirality || j == 0 || d.population_code[i][j] == 0);
      h(d.population_code[i][j], d.population_multiplier[i][j]);
    }
  Check_Held(h.held, h.in_range);
  // Owner 0 is accepted beside atoms 1 to 3, as this model also has domain populations.
  Check_Owners(0, 3);
  rc::Vector_To_Magnetic_Parameters(atoms, "V", symmetry, &d);
  FUZZ_CHECK(!rc::Err_Refinement_Codes);
  const int u = Listing_Unit();
  if (u > 0) rc::Write_Refinement_Codes(atoms, d, symmetry, u);
}

// Builds molecule m, counted from 1, with two atoms. The labels run on from one molecule to the
// next, C1 and C2 for m = 1 and C3 and C4 for m = 2, so a label names one atom in the whole
// crystal. The atom arrays must be allocated before they are filled.
vdl::molecules::Molecule Molecule(int m, const char* kind) {
  vdl::molecules::Molecule mol;
  vdl::molecules::Allocate_Molecule_Atoms(mol, 2);
  mol.Coord_Kind = kind;
  mol.Centre = {0.1f * static_cast<float>(m), 0.2f, 0.3f};
  mol.Angles = {10.0f, 20.0f, 30.0f};
  for (std::size_t k = 0; k < 2; ++k) {
    mol.Atom_Label[k] = "C" + std::to_string(2 * (m - 1) + static_cast<int>(k) + 1);
    mol.Atom_Coord[k] = {0.0f, 0.5f, 0.2f + 0.1f * static_cast<float>(k)};
    mol.Atom_Occ[k] = 1.0f;
  }
  return mol;
}

void Crystal_Directives(const vdl::structure_io::File_Lines& lines, std::uint32_t which, int32_t capacity) {
  vdl::molecules::Molecular_Crystal c;
  vdl::molecules::Init_Molecular_Crystal(c, 2, 2);
  c.Spg = Group(which);
  c.Free_Atoms[0].Label = "O1";
  c.Free_Atoms[0].Coords = {0.3f, 0.8f, 0.1f};
  c.Free_Atoms[1].Label = "O2";
  c.Free_Atoms[1].Coords = {0.1f, 0.2f, 0.3f};
  c.Molecules[0] = Molecule(1, (which & 8) ? "C" : "F");
  c.Molecules[1] = Molecule(2, "F");
  Reset(capacity);
  rc::Read_Molecular_Crystal_Codes(lines, 1, lines.N_Lines, c);
  Holders h;
  rc::detail::For_Each_Crystal_Code(c, h);
  Check_Held(h.held, h.in_range);
  // Two free atoms and two molecules of two atoms give owners up to 2 + 2 * 2 = 6; the negative
  // end leaves room for the two molecules.
  Check_Owners(-2, 6);
  rc::Vector_To_MolCrystal_Parameters(c, "V");
  FUZZ_CHECK(!rc::Err_Refinement_Codes);
  const int u = Listing_Unit();
  if (u > 0) rc::Write_Refinement_Codes(c, u);
}

void Molecule_Directives(const vdl::structure_io::File_Lines& lines, std::uint32_t which, int32_t capacity) {
  auto mol = Molecule(1, (which & 16) ? "C" : "F");
  Reset(capacity);
  rc::Read_Molecule_Refinement_Codes(lines, 1, lines.N_Lines, mol, Group(which >> 2));
  Holders h;
  rc::detail::For_Each_Molecule_Code(mol, h);
  Check_Held(h.held, h.in_range);
  Check_Owners(0, 2);
  rc::Vector_To_Molecule_Parameters(mol, "V");
  FUZZ_CHECK(!rc::Err_Refinement_Codes);
  const int u = Listing_Unit();
  if (u > 0) rc::Write_Refinement_Codes(mol, u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint32_t which = in.Byte();
  // A capacity of 0 to 47 lets the same directives meet a vector with no room, one that fills part
  // way and one that is ample. All four models read the same lines with the same capacity.
  const int32_t capacity = static_cast<int32_t>(in.Byte() % 48);
  const auto lines = vdl::structure_io::Text_To_File_Lines(in.Rest());
  Atom_List_Directives(lines, which, capacity);
  Magnetic_Directives(lines, which, capacity);
  Crystal_Directives(lines, which, capacity);
  Molecule_Directives(lines, which, capacity);
  return 0;
}
