// The structure-file readers on any text: a CIF block, a VDF phase with its
// job information, a SHELX file, a control-file phase, the molecules of a
// VDF phase, the phase locators, the VDF line readers (and the stand-alone
// CELL-line and atom-list readers) and the CIF item readers. Whatever
// the text, the readers end with a consistent atom list and an error state
// that explains a failure; a structure read without error has a group in
// which every atom has a multiplicity.

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "vdl/structure_io/cif_items.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/molecular_crystal.hpp"
#include "vdl/structure_io/pcr_reader.hpp"
#include "vdl/structure_io/phase_locators.hpp"
#include "vdl/structure_io/shelx_reader.hpp"
#include "vdl/structure_io/vdf_atom_list.hpp"
#include "vdl/structure_io/vdf_reader.hpp"

namespace {

using namespace vdl::structure_io;

void Check_Error_State() {
  FUZZ_CHECK(Err_Formats_Mess.size() <= 150);
  if (Err_Formats) FUZZ_CHECK(!Err_Formats_Mess.empty());
}

// strict: a reading without error has a group (a control-file phase
// without a space-group line keeps the initial group, as it should).
void Check_Structure(const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms,
                     bool strict) {
  Check_Error_State();
  FUZZ_CHECK(atoms.N_Atoms >= 0);
  FUZZ_CHECK(static_cast<std::size_t>(atoms.N_Atoms) == atoms.Atoms.size());
  for (const auto& a : atoms.Atoms) {
    FUZZ_CHECK(a.Label.size() <= 20 && a.Chem_Symbol.size() <= 2 && a.Scatt_Symbol.size() <= 4);
    FUZZ_CHECK(a.Thermal_Kind == "isotr" || a.Thermal_Kind == "aniso");
  }
  if (Err_Formats || atoms.N_Atoms == 0) return;
  if (strict) FUZZ_CHECK(group.General_Multiplicity >= 1);
  if (group.General_Multiplicity < 1) return;
  for (const auto& a : atoms.Atoms)
    if (std::isfinite(a.Coords[0]) && std::isfinite(a.Coords[1]) && std::isfinite(a.Coords[2]))
      FUZZ_CHECK(a.Multiplicity >= 1 && a.Multiplicity <= group.General_Multiplicity);
}

// A job is either still reset (the phase could not be chosen) or read.
void Check_Job(const Job_Info& job) {
  if (job.Pattern_Count == 0 && job.Pattern_Kind.empty()) return;
  FUZZ_CHECK(job.Pattern_Count >= 1 && job.Phase_Count >= 1);
  FUZZ_CHECK(job.Pattern_Kind.size() == static_cast<std::size_t>(job.Pattern_Count));
  FUZZ_CHECK(job.Sintl_Range.size() == static_cast<std::size_t>(job.Pattern_Count));
  FUZZ_CHECK(job.Phase_Name.size() == static_cast<std::size_t>(job.Phase_Count));
  FUZZ_CHECK(job.Command_Text.size() == static_cast<std::size_t>(job.Command_Count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const std::uint8_t mode = in.Byte();
  const int phase = 1 + in.Byte() % 4;
  const File_Lines f = Text_To_File_Lines(in.Rest());
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  Init_Err_Formats();
  switch (mode % 8) {
    case 0:
      if ((mode & 16) != 0)
        Read_Cif_Cell_Group(f.Lines, f.N_Lines, cell, group, nullptr, std::nullopt, phase);
      else
        Read_Cif_Structure(f.Lines, f.N_Lines, cell, group, atoms, std::nullopt, phase);
      break;
    case 1: {
      Job_Info job;
      Load_VDF_Structure(f.Lines, f.N_Lines, cell, group, atoms, std::nullopt, phase, &job);
      Check_Job(job);
      break;
    }
    case 2: {
      vdl::atoms::Atom a;
      for (const auto& line : f.Lines) {
        Parse_VDF_Atom_Line(line, a);
        Check_Error_State();
        Parse_VDF_Aniso_Line(line, a, "u_ij");
        Check_Error_State();
      }
      vdl::strings::Triplet_Matrix m{};
      std::array<float, 3> o{};
      Parse_VDF_Setting_Line(f.Lines, 1, f.N_Lines, m, o);
      Check_Error_State();
      // The stand-alone readers: every CELL line, and the ATOM lines of the
      // whole text into a list that grows as it must.
      for (const auto& line : f.Lines) {
        std::string text = line;
        std::array<float, 6> c{};
        Parse_Cell_Keyword_Line(text, c);
        Check_Error_State();
      }
      vdl::atoms::Atom_List list;
      Read_VDF_Atom_List(f.Lines, 1, f.N_Lines, list);
      Check_Error_State();
      FUZZ_CHECK(list.N_Atoms >= 0 && static_cast<std::size_t>(list.N_Atoms) <= list.Atoms.size());
      break;
    }
    case 4: Load_Shx_Structure(f.Lines, f.N_Lines, cell, group, atoms); break;
    case 5: Load_Pcr_Structure(f.Lines, f.N_Lines, cell, group, atoms, std::nullopt, phase); break;
    case 6: {
      vdl::molecules::Molecular_Crystal mc;
      vdl::cell::Set_Crystal_Cell({10.0f, 11.0f, 12.0f}, {90.0f, 95.0f, 90.0f}, mc.Cell, "A");
      Load_VDF_Molecular_Crystal(f.Lines, f.N_Lines, mc, phase);
      Check_Error_State();
      FUZZ_CHECK(mc.Mol_Count >= 0 && static_cast<std::size_t>(mc.Mol_Count) <= mc.Molecules.size());
      break;
    }
    case 7: {
      std::string text;
      for (const auto& l : f.Lines) text += l + "\n";
      const std::string path = std::string("qs_fuzz_phases") + ((mode & 16) ? ".cif" : ".pcr");
      if (std::FILE* out = std::fopen(path.c_str(), "w")) {
        std::fputs(text.c_str(), out);
        std::fclose(out);
      }
      int32_t n = 0;
      std::vector<std::string> names(6);
      std::vector<Line_Range> ranges(6);
      Locate_Phases(path, n, names, ranges);
      std::remove(path.c_str());
      Check_Error_State();
      FUZZ_CHECK(n >= 0 && n <= 6);
      if (!Err_Formats)
        for (int32_t k = 0; k < n; ++k) {
          const auto& r = ranges[static_cast<std::size_t>(k)];
          FUZZ_CHECK(r[0] >= 1 && r[0] <= r[1] && r[1] <= f.N_Lines + 1);
        }
      break;
    }
    default: {
      int32_t first = 1, n = 0;
      std::array<float, 6> c{}, s{};
      Read_Cif_Cell(f.Lines, first, f.N_Lines, c, &s);
      std::vector<std::string> texts(8);
      std::vector<float> counts(8);
      first = 1;
      Read_Cif_Symm(f.Lines, first, f.N_Lines, n, texts, 60);
      FUZZ_CHECK(n >= 0 && n <= 8);
      first = 1;
      Read_Cif_Formula(f.Lines, first, f.N_Lines, n, texts, counts);
      FUZZ_CHECK(n >= 0 && n <= 8);
      std::string text;
      first = 1;
      Read_Cif_HM(f.Lines, first, f.N_Lines, text);
      first = 1;
      Read_Cif_Title(f.Lines, first, f.N_Lines, text);
      FUZZ_CHECK(!Err_Formats);
      break;
    }
  }
  Check_Structure(group, atoms, mode % 8 != 5);
  return 0;
}
