// The pattern file and the report of a calculation.
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "simugram/model/internal.hpp"
#include "simugram/model/model.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/structure_factors/listings.hpp"
#include "vdl/symmetry/listings.hpp"

namespace simugram::model {

namespace {

// Writes the two text results of a finished calculation, the pattern's points and the report, from
// values already held in the state. Each writer clears the run state, opens its file, puts out its
// records in order and closes the unit; a failed open ends it early with the reason left in the
// state. Both use this one unit number, so one file has to be closed before the other is opened.
constexpr int kUnit = 62;

}  // namespace

void Write_Pattern_File(Simugram_State& st) {
  st.run_state = 0;
  // Trailing blanks of the name field are dropped, so they do not become part of the file name.
  const std::string name = vdl::Trimmed(st.pattern_file, vdl::Trim::Trailing);
  if (!Open_For_Writing(st, kUnit, name)) return;
  const auto& p = st.pattern;
  const auto& s = st.settings;
  // The title line starts with "!", the mark of a comment, and the range follows on the second
  // line.
  records::Write_Record(kUnit, "!" + vdl::Trimmed(p.title, vdl::Trim::Trailing));
  // Read back in free format: a value too wide for its columns goes out
  // wider with its digits, never as asterisks.
  records::Write_Readable(kUnit, "(3F10.4)", {s.thmin, s.step, s.thmax}, "the range of the points", true);
  std::vector<records::Item> ys;
  ys.reserve(static_cast<std::size_t>(p.n_points));
  // The stored profile is without the background, which is added here: a point with no peak near
  // it and a background of 20 is written as 20.0000.
  for (int32_t i = 0; i < p.n_points; ++i) ys.emplace_back(p.y[i] + s.bkg);
  // All points go out in one call, so the format wraps them eight to a line: 2781 points give 347
  // full lines and one of 5.
  records::Write_Readable(kUnit, "(8F16.4)", ys, "an intensity", true);
  Close_Written(st, kUnit, name);
}

void Write_Powder_Report(Simugram_State& st) {
  st.run_state = 0;
  const std::string name = vdl::Trimmed(st.job_code, vdl::Trim::Trailing) + ".powder";
  if (!Open_For_Writing(st, kUnit, name)) return;
  const auto& s = st.settings;
  const auto w = [](std::string_view f, std::initializer_list<records::Item> items) {
    records::Write_Formatted(kUnit, f, items);
  };
  // The two leading slashes give two empty lines, so the program line is the third of the report.
  w("(/,/,6(A,/))", {"              ------ PROGRAM: POWDER PATTERN CALCULATION  ------",
                     "                     ---- Version 0.1 April-2009----",
                     "    ***********************************************************************",
                     "    * Calculates powder diffraction patterns from a *.VDF or a *.CIF file *",
                     "    ***********************************************************************", ""});
  vdl::cell::Write_Crystal_Cell(st.cell, kUnit);
  vdl::symmetry::Write_SpaceGroup(st.group, kUnit);
  if (st.supercell) {
    w("(/,A)", {" -- SUPERCELL Calculations, atoms randomly generated around ideal positions"});
    w("(A)", {" -- The Effective Space Group after atom ramdomization is 'P 1' "});
    w("(A,F8.4)", {" -- Box side for atom generation in angstroms: ", st.box});
    w("(A,I3,2(A,I3))", {"    Replicon : ", st.N1, " x ", st.N2, " x ", st.N3});
    // Half the box side over each length of the input cell, not of the supercell: a box of 0.5 on
    // an axis of 3.9 gives 0.25 / 3.9 = 0.0641.
    w("(A,3F9.5)",
      {"    Fractional (Subcell) Box Values for atom generation: ", 0.5f * st.box / st.cell.Cell_Lengths[0],
       0.5f * st.box / st.cell.Cell_Lengths[1], 0.5f * st.box / st.cell.Cell_Lengths[2]});
    vdl::cell::Write_Crystal_Cell(st.super_cell, kUnit);
    w("(/,A)", {"    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... "});
  }
  // These are the atoms the calculation used, which for a supercell are the generated ones and not
  // those of the input file.
  vdl::atoms::Write_Atom_List(st.calc_atoms, std::nullopt, kUnit);
  w("(A)", {" "});
  w("(A)", {" "});
  w("(/,A)", {s.kind == 0 ? " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN "
                          : " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"});
  w("(A,4F10.5)", {" => Resolution parameters UVWX: ", s.U, s.V, s.W, s.X});
  w("(A,F10.5)", {" => Lambda: ", s.lambda});
  w("(A,F10.5,A)", {" => Background level: ", s.bkg, " counts"});
  w("(A,2F10.2)", {" => Lorentzian and Gaussian sizes: ", s.Ls, s.Gs});
  w("(A,3F10.5)", {" => 2Theta range and step: ", s.thmin, s.step, s.thmax});
  w("(A,F10.5)", {" => Maximum sin(Theta)/Lambda (for generating reflections): ", s.stlmax});
  if (st.refl_list)
    vdl::structure_factors::Write_Structure_Factor_List(kUnit, st.reflections, s.kind == 1 ? "NUC" : "XRA");
  // The report counts as written after this call, which can still set run state 1.
  Close_Written(st, kUnit, name);
}

}  // namespace simugram::model
