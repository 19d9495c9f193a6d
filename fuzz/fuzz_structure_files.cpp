// The structure-file readers on any text: a CIF block, a VDF phase with its
// job information, a SHELX file, a control-file phase, the VDF line readers
// and the CIF item readers. Whatever
// the text, the readers end with a consistent atom list and an error state
// that explains a failure; a structure read without error has a group in
// which every atom has a multiplicity.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "structure_io/cif_items.hpp"
#include "structure_io/cif_reader.hpp"
#include "structure_io/file_lines.hpp"
#include "structure_io/pcr_reader.hpp"
#include "structure_io/shelx_reader.hpp"
#include "structure_io/vdf_reader.hpp"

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

void Check_Job(const Job_Info& job) {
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
  const File_Lines f = Text_To_File_Lines(in.Rest(), (mode & 8) != 0 ? 132 : File_Line_Length);
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  Init_Err_Formats();
  switch (mode % 6) {
    case 0: Read_Cif_Structure(f.Lines, f.N_Lines, cell, group, atoms, std::nullopt, phase); break;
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
      break;
    }
    case 4: Load_Shx_Structure(f.Lines, f.N_Lines, cell, group, atoms); break;
    case 5: Load_Pcr_Structure(f.Lines, f.N_Lines, cell, group, atoms, std::nullopt, phase); break;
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
  Check_Structure(group, atoms, mode % 6 != 5);
  return 0;
}
