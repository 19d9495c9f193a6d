// Refinement directives read from arbitrary lines: the fix, vary, equal and
// restraint reader on an atom list at special and general sites, and the
// gfix/gvary reader on a list of non-atomic parameters. Afterwards the
// vector never passes its capacity, its parameters are numbered densely and
// each one is held by some code, names carry their owner's label, restraints
// stay within their lists and name atoms of the list, a copy in mode "V"
// finds every code in range, and the listings run.
#include <cmath>
#include <set>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "refinement_codes_fixture.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/refinement_codes/directives.hpp"
#include "vdl/refinement_codes/listing.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/refinement_codes/state_vector.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

namespace rc = vdl::refinement_codes;

constexpr int Out_Unit = 34;

// Atom_Directives writes its listings only when this gives a unit above zero; otherwise it skips
// them.
int Listing_Unit() { return fuzz::Scratch_Listing_Unit(Out_Unit); }

const vdl::symmetry::Space_Group& Group(std::uint32_t k) {
  static constexpr std::array<const char*, 3> symbols = {"P 42/m n m", "P -4 21 m", "P -6 m 2"};
  return fuzz::Group_Of(symbols, k);
}

// Built afresh for each input, so codes set by one run cannot reach the next. The labels and sites
// are parallel arrays of five, the count given to the allocation and to the loop; a new atom needs
// all of them changed together.
vdl::atoms::Atom_List Atoms() {
  vdl::atoms::Atom_List list;
  vdl::atoms::Allocate_Atom_List(5, list);
  const char* labels[] = {"Cu1", "O1", "O2", "S1", "Oxygen12"};
  // The coordinates are related on purpose to meet symmetry constraints: x = y in the first, y = x
  // + 1/2 in the second (0.17 and 0.67), x + y = 1 in the third, then the origin and a general
  // position.
  const vdl::atoms::Vec3R sites[] = {{0.3f, 0.3f, 0.0f},
                                     {0.17f, 0.67f, 0.3f},
                                     {0.2f, 0.8f, 0.0f},
                                     {0.0f, 0.0f, 0.0f},
                                     {0.13f, 0.27f, 0.41f}};
  for (std::size_t i = 0; i < 5; ++i) {
    auto& a = list.Atoms[i];
    a.Label = labels[i];
    a.Coords = sites[i];
    a.Occ = 0.5f;
    a.Biso = 0.4f;
    a.U = {0.01f, 0.01f, 0.02f, 0.0f, 0.0f, 0.0f};
  }
  return list;
}

// Gathers every code field the atom check looks at, zeros included. A field left out here would
// make a parameter held only by it look unheld, and Check_Vector would fail.
std::vector<int32_t> Codes(const vdl::atoms::Atom& a) {
  std::vector<int32_t> c{a.Coords_Code[0], a.Coords_Code[1], a.Coords_Code[2], a.Biso_Code, a.Occ_Code};
  c.insert(c.end(), a.U_Code.begin(), a.U_Code.end());
  return c;
}

// The callers have already checked that each code in the set lies in 1 to Count, so equal sizes
// prove that no number is skipped. With Count 3 and codes 1, 3 and 3 the set has two members and
// the check fails. Codes shared by several fields count once.
void Check_Vector(const std::set<int32_t>& held) {
  const auto& p = rc::Refinable_Parameters;
  FUZZ_CHECK(p.Count >= 0 && p.Count <= p.Capacity);
  FUZZ_CHECK(static_cast<int32_t>(held.size()) == p.Count);
  FUZZ_CHECK(rc::Err_Refinement_Codes_Mess.size() <= 150);
  // The flag and the text must agree both ways: an error has a message, and no message is left
  // without an error.
  FUZZ_CHECK(rc::Err_Refinement_Codes == !rc::Err_Refinement_Codes_Mess.empty());
}

template <typename Record>
void Check_Restraints(const rc::Restraint_List<Record>& list, int32_t n_atoms) {
  FUZZ_CHECK(list.Count >= 0 && static_cast<std::size_t>(list.Count) <= list.Items.size());
  // Atom numbers in a restraint start at 1, so zero is out of range too.
  for (int32_t i = 0; i < list.Count; ++i)
    for (const int32_t n : list.Items[static_cast<std::size_t>(i)].Atoms) FUZZ_CHECK(n >= 1 && n <= n_atoms);
}

void Atom_Directives(const vdl::structure_io::File_Lines& lines, std::uint32_t group, int32_t capacity) {
  const auto& g = Group(group);
  auto atoms = Atoms();
  // The parameter vector is global and outlives one input, so its count is cleared before the
  // allocation.
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
  rc::Allocate_Restraints(lines);
  rc::Read_Refinement_Codes(lines, 1, lines.N_Lines, atoms, g);
  std::set<int32_t> held;
  for (const auto& a : atoms.Atoms)
    for (const int32_t c : Codes(a)) {
      FUZZ_CHECK(c >= 0 && c <= rc::Refinable_Parameters.Count);
      if (c > 0) held.insert(c);
    }
  Check_Vector(held);
  for (int32_t n = 0; n < rc::Refinable_Parameters.Count; ++n) {
    // Parameter n + 1 is kept at index n, while the owner it stores is itself counted from 1.
    const int32_t owner = rc::Refinable_Parameters.Owner_Index[static_cast<std::size_t>(n)];
    FUZZ_CHECK(owner >= 1 && owner <= atoms.N_Atoms);
    const std::string& name = rc::Refinable_Parameters.Name[static_cast<std::size_t>(n)];
    const std::string label = atoms.Atoms[static_cast<std::size_t>(owner - 1)].Label.substr(0, 20);
    // A name of exactly 20 characters passes without the suffix test, as its label may have been
    // cut. A shorter one must end in the label with something before it: for O1, the bare name O1
    // fails.
    FUZZ_CHECK(name.size() == 20 || (name.size() > label.size() &&
                                     name.compare(name.size() - label.size(), label.size(), label) == 0));
  }
  Check_Restraints(rc::Distance_Restraints, atoms.N_Atoms);
  Check_Restraints(rc::Angle_Restraints, atoms.N_Atoms);
  Check_Restraints(rc::Torsion_Restraints, atoms.N_Atoms);
  // Reading may have ended in an error, which Check_Vector accepts, yet the flag must be clear
  // after this copy.
  rc::Vector_To_Atom_Parameters(atoms, "V");
  FUZZ_CHECK(!rc::Err_Refinement_Codes);
  const int u = Listing_Unit();
  if (u > 0) {
    rc::Write_Refinement_Codes(atoms, g, u);
    rc::Write_Restraints_ObsCalc(atoms, u);
  }
}

void NonAtomic_Directives(const vdl::structure_io::File_Lines& lines, std::uint32_t which, int32_t capacity) {
  rc::NonAtomic_List list;
  const char* names[] = {"Scalef", "Cell-a", "Cell-b", "Cell-c",  "C-alpha", "C-beta", "C-gamma",
                         "Size1",  "Gsize",  "Strain", "Extinct", "BCExt1",  "Bkg_1",  "Up"};
  for (const char* n : names) list.NonAtomic_Params.push_back({1.0f, 0.0f, 0, 0.0f, n});
  // One byte sets several things. The remainder by 15 gives 0 to 14 records in use, never more
  // than the 14 pushed; bit 16 picks the call with a crystal system, and the top three bits pick
  // which. For 85 that is 10 records and system 2, Orthorhombic.
  list.Num_NonAtomic = static_cast<int32_t>(which % 15);
  const char* systems[] = {"Triclinic", "Monoclinic b", "Orthorhombic", "Tetragonal", "Hexagonal", "Cubic",
                           ""};
  // The atom directives ran first and left their own parameters in the shared vector; counted
  // here, they would be held by no code of this list.
  rc::Refinable_Parameters.Count = 0;
  rc::Allocate_Refinable_Vectors(capacity);
  if (which & 16)
    rc::Read_NonAtomic_Codes(lines, 1, lines.N_Lines, list, systems[(which >> 5) % 7]);
  else
    rc::Read_NonAtomic_Codes(lines, 1, lines.N_Lines, list, std::nullopt, (which & 32) ? 1 : 0);
  std::set<int32_t> held;
  for (std::size_t i = 0; i < rc::Records_In(list); ++i) {
    const int32_t c = list.NonAtomic_Params[i].Par_Code;
    FUZZ_CHECK(c >= 0 && c <= rc::Refinable_Parameters.Count);
    if (c > 0) held.insert(c);
  }
  Check_Vector(held);
  rc::Vector_To_NonAtomic_Parameters(list, "V");
  FUZZ_CHECK(!rc::Err_Refinement_Codes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint32_t group = in.Byte();
  // Capacity runs from 0 to 63, so a vector with no room and one that fills up early are both
  // tried.
  const int32_t capacity = static_cast<int32_t>(in.Byte() % 64);
  const std::uint32_t which = in.Byte();
  const auto lines = vdl::structure_io::Text_To_File_Lines(in.Rest());
  // Both readers get the same lines, and each one resets the count for itself.
  Atom_Directives(lines, group, capacity);
  NonAtomic_Directives(lines, which, capacity);
  return 0;
}
