// The viewer files of the magnetic domains of a phase: one file per domain
// of its MAGDOM set, the moments turned by the domain's rotation.
#include <algorithm>
#include <string>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace qd::final_output {

// Builds the file names and contents from the phase's domain set, which supplies a rotation and,
// if given, a translation for each domain. These travel in a Block_Style to the shared writers of
// cell, vectors, symmetry and atoms, which fill the block between the braces. A file that cannot
// be opened or closed does not stop the others; it only turns the result false.
std::string Domain_Qst_Name(int32_t ph, int32_t domain) {
  return std::string(vdl::Used(Pcr.File_Names[0])) + "_ph" + std::to_string(ph) + "_dom" +
         std::to_string(domain) + ".qst";
}

bool Write_Domain_Qst_Files(int32_t ph, int32_t offset) {
  const Phase_Control& pc = Phase(ph);
  // Set numbers start at 1. A phase without a valid set has nothing to write, which counts as
  // success.
  if (pc.Dom_Set < 1 || pc.Dom_Set > Max_Dom_Sets) return true;
  const Magnetic_Domain_Set& set = MagDom(pc.Dom_Set);
  if (set.Dom_Twin || set.N_Dom <= 0) return true;
  bool ok = true;
  // The upper bound keeps d - 1 inside the stored rotations even if N_Dom is larger.
  for (int32_t d = 1; d <= std::min(set.N_Dom, Max_Domains); ++d) {
    const std::string name = Domain_Qst_Name(ph, d);
    const int unit = vdl::strings::Get_Free_Unit();
    if (!detail::Open_Output(unit, name)) {
      ok = false;
      continue;
    }
    Mat3R rotation{};
    const Mat3I& dr = set.Dom_Rot[static_cast<std::size_t>(d - 1)];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) rotation[i][j] = static_cast<float>(dr[i][j]);
    const Vec3R& translation = set.Dom_Trans[static_cast<std::size_t>(d - 1)];
    records::Write_Formatted(unit, "(a,i2)", {"!   FILE for QD_Studio: Magnetic Domain #", d});
    records::Write_Record(unit, "!Title: " + vdl::Padded(pc.Phase_Name, Phase_Name_Length));
    records::Write_Record(unit, "SPACEG " + detail::File_Group_Symbol(pc.Spg_Symbol, pc.Shubnikov_Phase));
    Cell_Box_Lines(pc, unit, false);
    records::Write_Record(unit, " ");
    records::Write_Record(unit, "{");
    records::Write_Record(unit, "LATTICE " + vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol));
    Vector_Lines(pc, unit);
    Symmetry_Lines(pc, unit, false);
    Block_Style style;
    style.Same_Site = false;
    style.Group_Persists = false;
    style.Abs_Vek = true;
    style.Expanded_Set_One = true;
    // The style keeps the address of a local of this pass of the loop, so it must not outlive it.
    style.Rotation = &rotation;
    if (set.Dom_Trans_Given) style.Translation = &translation;
    if (pc.Isy == -2)
      Expanded_Atoms(ph, offset, unit, style);
    else
      Plain_Atoms(ph, offset, unit, style, false);
    records::Write_Record(unit, "}");
    // Closing comes before "&& ok", so the unit is released even after an earlier failure.
    ok = detail::Close_Output(unit, name, true) && ok;
  }
  return ok;
}

}  // namespace qd::final_output
