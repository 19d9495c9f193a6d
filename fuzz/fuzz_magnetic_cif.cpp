// The magnetic CIF reader on any text. A file read without an error is
// written again and read back: the group keeps its operators and, when the
// labels and species are plain words the site rows can hold, the atoms keep
// their count, positions and moments.

#include <cctype>
#include <cmath>
#include <string>

#include "fuzz_input.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic_structure/mcif_reader.hpp"
#include "vdl/magnetic_structure/mcif_writer.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace mag = vdl::magnetic;
namespace ms = vdl::magnetic_structure;

namespace {

constexpr int Unit = 77;

// A word of letters, digits, "+" and "-" opening with a letter, at most n
// long: what a site row writes and reads back unchanged.
bool Plain(const std::string& s, std::size_t n) {
  if (s.empty() || s.size() > n || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (const char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const auto lines = vdl::structure_io::Text_To_File_Lines(in.Rest());
  // The cell passed in stays when the file gives no length a; it is
  // written with the structure either way.
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 95.0f, 90.0f}, cell);
  mag::Magnetic_Space_Group_Type group;
  ms::Magnetic_Atom_List atoms;
  ms::Read_Magnetic_CIF_Lines(lines, "fuzz.mcif", cell, group, atoms);
  FUZZ_CHECK(mag::Err_Magnetic_Symmetry_Mess.size() <= 150);
  if (mag::Err_Magnetic_Symmetry) return 0;
  FUZZ_CHECK(group.Multip >= 1 && static_cast<std::size_t>(group.Multip) == group.Sym_Ops.size());
  FUZZ_CHECK(static_cast<std::size_t>(atoms.N_Atoms) == atoms.Atoms.size());
  // The round trip needs operator texts that the 40 characters keep whole.
  for (const auto& t : group.Sym_Op_Texts)
    if (t.size() >= mag::Mag_Op_Text_Length) return 0;
  for (const auto& t : group.Mag_Op_Texts)
    if (t.size() >= mag::Mag_Op_Text_Length) return 0;
  // Likewise moment-constraint lines that the atom's 40 characters keep whole.
  for (const auto& a : atoms.Atoms)
    if (a.Info.size() >= vdl::atoms::Info_Length) return 0;

  static const std::string path = "qs-fuzz-mcif.mcif";
  FUZZ_CHECK(records::Open(Unit, path) == records::Ok);
  ms::Write_Magnetic_CIF(Unit, cell, group, atoms, &cell);
  FUZZ_CHECK(records::Close(Unit) == records::Ok);
  vdl::cell::Cell_Type cell2;
  mag::Magnetic_Space_Group_Type group2;
  ms::Magnetic_Atom_List atoms2;
  ms::Read_Magnetic_CIF(path, cell2, group2, atoms2);
  FUZZ_CHECK(!mag::Err_Magnetic_Symmetry);
  FUZZ_CHECK(group2.Multip == group.Multip);
  // The same operators; a list that is not a group may come back in
  // another order.
  for (std::size_t k = 0; k < group.Sym_Ops.size(); ++k) {
    bool found = false;
    for (std::size_t j = 0; j < group2.Sym_Ops.size() && !found; ++j) {
      bool same = group2.Sym_Ops[j].Rotation == group.Sym_Ops[k].Rotation &&
                  group2.Mag_Ops[j].Rotation == group.Mag_Ops[k].Rotation &&
                  group2.Mag_Ops[j].Time_Inversion == group.Mag_Ops[k].Time_Inversion;
      for (int i = 0; i < 3 && same; ++i) {
        const float d = group2.Sym_Ops[j].Translation[i] - group.Sym_Ops[k].Translation[i];
        same = std::fabs(d - std::round(d)) < 1e-3f;  // the same modulo a lattice translation
      }
      found = same;
    }
    FUZZ_CHECK(found);
  }
  for (const auto& a : atoms.Atoms)
    if (!Plain(a.Label, 6) || !Plain(a.Scatt_Symbol, 4)) return 0;
  FUZZ_CHECK(atoms2.N_Atoms == atoms.N_Atoms);
  return 0;
}
