// Molecule blocks and free-atom blocks read from arbitrary file bytes, by
// the file reader and by the reader of lines held in memory. Every read ends
// with the error state telling success or failure; a molecule read is fully
// sized, of a known coordinate kind, with the references of a Z-matrix
// pointing backwards, and both readers give the same molecule (but for the
// torsions that only the file reader brings into range). Each molecule is
// listed and turned into an atom list.

#include <fstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "platform/records/text_line.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/atom_list.hpp"
#include "vdl/molecules/listings.hpp"
#include "vdl/molecules/readers.hpp"

namespace {

namespace mo = vdl::molecules;

constexpr int In_Unit = 32;
constexpr int Out_Unit = 33;

const std::string& Path() {
  static const std::string path = "qs-fuzz-molecules.txt";
  return path;
}

bool Open_Input() {
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  return records::Open(In_Unit, Path(), o) == records::Ok;
}

int Listing_Unit() {
  static const bool opened = [] {
    records::Open_Options o;
    o.status = records::Open_Status::Scratch;
    o.action = records::Open_Action::Write;
    return records::Open(Out_Unit, "", o) == records::Ok;
  }();
  if (opened) records::Rewind(Out_Unit);
  return opened ? Out_Unit : -1;
}

void Check(const mo::Molecule& m) {
  FUZZ_CHECK(m.Atom_Count >= 1 && m.Atom_Count <= mo::Max_Block_Atoms);
  FUZZ_CHECK(mo::Is_Sized(m));
  FUZZ_CHECK(m.Coord_Kind == "C" || m.Coord_Kind == "F" || m.Coord_Kind == "S" || m.Coord_Kind == "Z");
  if (m.Coord_Kind != "Z") return;
  for (std::size_t i = 0; i < m.Atom_Links.size(); ++i)
    for (const int32_t r : m.Atom_Links[i]) FUZZ_CHECK(r < static_cast<int32_t>(i + 1));
}

bool Same_But_Torsions(const mo::Molecule& a, mo::Molecule b) {
  if (a.Coord_Kind == "Z" && a.Atom_Coord.size() == b.Atom_Coord.size())
    for (std::size_t i = 0; i < a.Atom_Coord.size(); ++i) b.Atom_Coord[i][2] = a.Atom_Coord[i][2];
  bool same = a.Mol_Name == b.Mol_Name && a.Atom_Count == b.Atom_Count && a.Atom_Label == b.Atom_Label &&
              a.Atom_Species == b.Atom_Species && a.Atom_Links == b.Atom_Links && a.Centre == b.Centre &&
              a.Tensor_Flags == b.Tensor_Flags && a.Links_Valid == b.Links_Valid;
  for (std::size_t i = 0; same && i < a.Atom_Coord.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const float x = a.Atom_Coord[i][static_cast<std::size_t>(k)],
                  y = b.Atom_Coord[i][static_cast<std::size_t>(k)];
      same = same && (x == y || (x != x && y != y));
    }
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  // The lines as the unit reads them: a line ends at a line feed, a
  // carriage return and line feed, or a carriage return alone.
  std::vector<std::string> lines;
  for (std::string_view l : records::Text_Lines(text)) lines.emplace_back(l);
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({7.1f, 8.2f, 9.3f}, {81.0f, 97.0f, 103.0f}, cell);

  if (!Open_Input()) return 0;
  int32_t current = 1;
  const auto last = static_cast<int32_t>(lines.size());
  for (int k = 0; k < 10; ++k) {
    mo::Molecule from_unit, from_lines;
    mo::Read_Molecule_From_Unit(In_Unit, from_unit);
    const bool unit_failed = mo::Err_Molecule;
    mo::Read_Molecule_From_Lines(lines, current, last, from_lines);
    FUZZ_CHECK(current >= 0 && current <= last + 1);
    if (unit_failed || mo::Err_Molecule) break;
    Check(from_unit);
    Check(from_lines);
    // Lines longer than 150 characters are cut at another place by the two
    // readers; otherwise they read the same.
    bool short_lines = true;
    for (const std::string& l : lines) short_lines = short_lines && l.size() <= 150;
    if (short_lines) FUZZ_CHECK(Same_But_Torsions(from_unit, from_lines));
    if (const int u = Listing_Unit(); u >= 0) mo::Write_Molecule_Info(from_unit, u);
    vdl::atoms::Atom_List atoms;
    mo::Init_Err_Molecule();
    mo::Molecule_to_Atom_List(from_unit, atoms, "C", &cell);
    FUZZ_CHECK(atoms.N_Atoms == 0 || atoms.N_Atoms == from_unit.Atom_Count);
    ++current;
  }
  records::Close(In_Unit);

  if (!Open_Input()) return 0;
  std::vector<vdl::atoms::Atom> free_atoms(8);
  int32_t n = 0;
  mo::Read_Free_Atom_Lines(In_Unit, free_atoms, n);
  FUZZ_CHECK(n <= 8);
  FUZZ_CHECK(mo::Err_Molecule || n < 1 || free_atoms[static_cast<std::size_t>(n - 1)].Label.size() <= 6);
  if (!mo::Err_Molecule && n > 0)
    if (const int u = Listing_Unit(); u >= 0) mo::Write_Free_Atoms_Info(free_atoms, n, u);
  records::Close(In_Unit);
  return 0;
}
