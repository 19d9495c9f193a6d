// The inputs of the map programs prepared from phase 1: the control file
// of the Fourier synthesis, and the keyword files of charge flipping and of
// the density analysis that follows it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/map_inputs.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/final_output/shelx_ins.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::final_output {

namespace {

// Each of the three writers below passes its own unit to Write_Lines_Unit, paired with the option
// number it gives to Open_By_Option.
constexpr int Template_Unit = 21;
constexpr int Superflip_Unit = 31;
constexpr int Edma_Unit = 32;

// A result file through the job-file opener; false, with its message, when
// it cannot be opened.
bool Open_By_Option(int32_t option, int32_t n) {
  // The opener reports through shared state: the error flag is read here, and the writers then
  // take the file name from console::Open_File_Name. Open_By_Option must therefore run before the
  // lines are written.
  console::Open_Job_Files_Con(option, n, 0);
  if (!Msg.Open_Error) return true;
  console::Open_Error_Message_Con(0);
  return false;
}

// The cell of phase 1 in pattern n.
std::string Cell_Values(const char* head, int32_t n) {
  // The cell constants are kept per pattern, so n matters although the phase is fixed. The keyword
  // in head must bring its own trailing blanks.
  const auto& c = Phase_Pat(1, n).Cell_Constants;
  return records::Formatted_Text("(a,6f10.4)", {head, c[0], c[1], c[2], c[3], c[4], c[5]});
}

}  // namespace

std::string Fourier_File_Name(int32_t n) {
  const std::string job = vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing);
  return Dim.NPATT > 1 ? job + "_" + std::to_string(n) + ".fou" : job + ".fou";
}

// Turns the stored occupancies, which include the site multiplicity, into fractions of a full
// site, and then scales them so that the first site is full. An occupancy of 0.25 on a site of
// multiplicity 4 in a group of 8 gives 0.25 / (4/8) = 0.5. The result has one entry per atom, in
// atom order.
std::vector<float> Template_Occupancies() {
  const Phase_Control& pc = Phase(1);
  const int32_t first = First_Atom(1);
  const auto general = static_cast<float>(setup::Site_Group(1).General_Multiplicity);
  std::vector<float> c;
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    const auto m = static_cast<float>(Site_Mult[static_cast<std::size_t>(a - 1)]);
    // Without a site multiplicity or a general one the occupancy stays.
    c.push_back(m > 0.0f && general > 0.0f ? Atom_Value(a, At_Occ) / (m / general) : Atom_Value(a, At_Occ));
  }
  // Without atoms there is no first site to scale by, and c[0] below must not be read.
  if (c.empty()) return c;
  float r = c[0];
  // Two atoms sharing the first position share the site, so their sum is the reference: 0.3 and
  // 0.2 give 0.5 and end as 0.6 and 0.4. Only the second atom is compared with the first.
  if (c.size() >= 2) {
    float d = 0.0f;
    for (int32_t k = 1; k <= 3; ++k) d += std::fabs(Atom_Value(first, k) - Atom_Value(first + 1, k));
    if (d < 0.001f) r = c[0] + c[1];
  }
  // The first site full; a first site without occupancy scales nothing.
  if (r != 0.0f && std::isfinite(r))
    for (float& v : c) v /= r;
  return c;
}

std::vector<std::string> Fourier_Template_Lines(int32_t n) {
  const Phase_Control& pc = Phase(1);
  // JFOU carries two choices: its sign selects a difference synthesis and its size the columns of
  // the reflection file.
  const int32_t fou = Pcr_Pat(n).JFOU;
  std::vector<std::string> out = {"  ! Template file to be used with the program Densyn",
                                  "  ! Title of the job",
                                  "Titl  " + Title_Without_Keyword(),
                                  "",
                                  "  ! Cell parameters",
                                  Cell_Values("Cell  ", n),
                                  ""};
  if (pc.Nat > 0) {
    out.emplace_back("  ! Atoms in the asymmetric unit ");
    const std::vector<float> c = Template_Occupancies();
    const int32_t first = First_Atom(1);
    // The occupancies are indexed from zero relative to the first atom of the phase, so this loop
    // must run over the same atoms as Template_Occupancies. Labels are padded or cut to six
    // characters to keep the columns in place.
    for (int32_t a = first; a < first + pc.Nat; ++a)
      out.push_back(records::Formatted_Text(
          "(a,a,4f10.5)",
          {"Atom  ", vdl::Padded(Atom(a).Atom_Label, 6).substr(0, 6), Atom_Value(a, At_X),
           Atom_Value(a, At_Y), Atom_Value(a, At_Z), c[static_cast<std::size_t>(a - first)]}));
  }
  out.emplace_back("");
  out.emplace_back("  ! Space group symbol");
  out.push_back("Spgr " + vdl::Padded(pc.Spg_Symbol, 20).substr(0, 20));
  out.emplace_back("");
  out.emplace_back("  ! Type of Fourier synthesis ");
  const int32_t jbt = std::abs(pc.Jbt);
  // The two scale-type phases are tested first and get a Patterson map whatever the sign of JFOU.
  // For other phases -4 gives a difference map, and 4 a map of the observed values.
  out.emplace_back(jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale ? "Fourier Patt FOSQ"
                   : fou < 0                                                   ? "Fourier Diff "
                                                                               : "Fourier Fobs ");
  out.emplace_back("");
  out.emplace_back("  ! Name of the Fourier-reflection file");
  out.push_back("File  fou " + Fourier_File_Name(n));
  out.emplace_back("");
  out.emplace_back("  ! Format of the Fourier-reflection file");
  // Only the sizes 3 and 4 write a Form line. Both signs share it, so -4 and 4 both give "fo fc
  // phase".
  if (std::abs(fou) == 3 || std::abs(fou) == 4) {
    out.emplace_back(std::abs(fou) == 3 ? "Form    h k l   A  B  fo " : "Form    h k l fo fc phase");
    out.emplace_back("");
  }
  for (const char* l : {"  ! List distances", "List   dist  0.6  2.6", "", "  ! Standard output binary file",
                        "File   bin", "", "  ! Peak search "})
    out.emplace_back(l);
  // At least five peaks are asked for: 3 atoms give 5, and 12 atoms give 12.
  out.push_back(records::Formatted_Text("(a,i3)", {"Scan ", std::max(pc.Nat, 5)}));
  out.emplace_back("");
  out.emplace_back("  ! End of file");
  out.emplace_back("End ");
  return out;
}

// Returns false without writing anything when the file cannot be opened; otherwise the result is
// that of the writing itself.
bool Write_Fourier_Template(int32_t n) {
  if (!Open_By_Option(17, n)) return false;
  return Write_Lines_Unit(Template_Unit, console::Open_File_Name, Fourier_Template_Lines(n));
}

// Works on text of a fixed length: the string is padded or cut to length on entry and after each
// replacement, so whatever a longer replacement pushes past the end is lost. The caller gets the
// padded text back.
void Replace_All_Text(std::string& text, std::size_t length, std::string_view search,
                      std::string_view replacement) {
  // Trailing blanks of the search text do not count. If nothing else is left, the text is only
  // brought to its length, which also avoids an endless search for an empty key.
  std::string_view key = search;
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  text = vdl::Padded(text, length).substr(0, length);
  if (key.empty()) return;
  std::size_t from = 0;
  for (;;) {
    // The used length is measured again on each round because a replacement can change it.
    const std::size_t used = vdl::Trimmed(text, vdl::Trim::Trailing).size();
    const std::size_t at = text.find(key, from);
    if (at == std::string::npos || at >= used) return;
    text.replace(at, key.size(), replacement);
    text = vdl::Padded(text, length).substr(0, length);
    // The search goes on behind the inserted text, so a replacement that contains the key is not
    // replaced again. In "x,y,z" with two blanks for each comma, the first match is at 1 and the
    // search resumes at 3.
    from = at + replacement.size();
  }
}

namespace detail {

// Adds up the atoms in the cell by species, in the order in which the species first appear. Types
// and Counts run in parallel and must grow together.
Cell_Content Phase1_Cell_Content(int32_t n) {
  const Phase_Control& pc = Phase(1);
  const int32_t first = First_Atom(1);
  // The operators of the whole group: for a phase given by its operators,
  // with its centre and lattice translations.
  const auto per_cell = static_cast<float>(setup::Site_Group(1).General_Multiplicity);
  Cell_Content c;
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    // The sign of the species number is dropped, and atoms whose number falls outside the species
    // table are left out of the count.
    const int32_t k = std::abs(Atom_Species(a, 1, n));
    if (k < 1 || k > Max_Scatt_Species) continue;
    const auto at = std::find(c.Types.begin(), c.Types.end(), k);
    // The position is taken before the arrays grow. For a new species it equals the old size,
    // which is the index of the entry added just below.
    const auto j = static_cast<std::size_t>(at - c.Types.begin());
    if (at == c.Types.end()) {
      c.Types.push_back(k);
      c.Counts.push_back(0.0f);
    }
    // The stored occupancy includes the site multiplicity, so the general multiplicity turns it
    // into atoms per cell: a full site of 4 in a group of 8 has 0.5, and 8 x 0.5 = 4.
    c.Counts[j] += per_cell * Atom_Value(a, At_Occ);
  }
  return c;
}

}  // namespace detail

std::string Composition_Text(int32_t n) {
  const detail::Cell_Content c = detail::Phase1_Cell_Content(n);
  std::string comp;
  for (std::size_t j = 0; j < c.Types.size(); ++j) {
    // Counts to the nearest whole atom: 4 x 0.24999 is one. The element of
    // the species (O for O-2, Fe for FE+3): a charge after the letters would
    // be read as part of the count.
    const double v = c.Counts[j];
    // The limits keep the number within the four columns of the i4 format, sign included.
    const auto whole = static_cast<int32_t>(std::clamp(std::round(v), -999.0, 9999.0));
    std::string t = records::Formatted_Text("(i4)", {whole});
    // The blanks of the fixed format are removed so that the count follows the element directly.
    t.erase(0, t.find_first_not_of(' '));
    comp = vdl::Trimmed(comp, vdl::Trim::Trailing) + "  " +
           Shelx_Element(vdl::Padded(Scatt(n, c.Types[j]).Scat_Symbol, 4).substr(0, 4)) + t;
  }
  // When no species was counted, the line written starts with "#" and is thus a comment in the
  // keyword file.
  return vdl::Trimmed(comp, vdl::Trim::Trailing).empty()
             ? "#composition C62 H46 N14 (cell content !)"
             : "composition " + vdl::Trimmed(comp, vdl::Trim::Trailing);
}

std::vector<std::string> Operator_Lines() {
  const vdl::symmetry::Space_Group& g = Phase(1).Spg;
  std::vector<std::string> out;
  // The multiplicity and the list of texts are separate, so the loop stops at the smaller one.
  for (int32_t k = 0; k < g.General_Multiplicity && k < static_cast<int32_t>(g.Operator_Texts.size()); ++k) {
    std::string t = vdl::Trimmed(g.Operator_Texts[static_cast<std::size_t>(k)], vdl::Trim::Trailing);
    // Commas become two blanks, so "x,y,z" is written as "x  y  z". The line is also padded to 48
    // characters, which is the most an operator can take.
    Replace_All_Text(t, 48, ",", "  ");
    out.push_back(t);
  }
  return out;
}

// Builds the charge-flipping input in the order data, algorithm, reflections. The map name
// superflip.xplor must agree with the inputfile line of Edma_Lines, which reads that map
// afterwards.
std::vector<std::string> Superflip_Lines(int32_t n) {
  const std::string symbol = vdl::Trimmed(Phase(1).Spg_Symbol, vdl::Trim::Trailing);
  std::vector<std::string> out = {"# Superflip input file from Quandrel",
                                  "",
                                  "title " + Title_Without_Keyword(),
                                  "perform CF",
                                  "terminal yes",
                                  "# keywords describing the file output",
                                  "",
                                  "outputfile superflip.xplor",
                                  "outputformat xplor",
                                  "",
                                  "# keywords describing crystallographic data",
                                  "",
                                  "dimension 3",
                                  "realdimension 3",
                                  "voxel  AUTO",
                                  Cell_Values("cell ", n),
                                  "",
                                  "# Space group  " + symbol,
                                  "",
                                  "symmetry"};
  for (const std::string& l : Operator_Lines()) out.push_back(l);
  for (const char* l : {"endsymmetry", "", "# keywords influencing the algorithm", "", "derivesymmetry yes",
                        "searchsymmetry average", "delta AUTO", "weakratio   0.00", "biso        2.500",
                        "randomseed  AUTO", "maxcycles 10000", "normalize no"})
    out.emplace_back(l);
  // Edma_Lines calls the same function, so both programs are given the same cell content for a
  // pattern.
  out.push_back(Composition_Text(n));
  for (const char* l : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                        "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)",
                        "", "dataformat shelx"})
    out.emplace_back(l);
  // The reflection file of this pattern.
  out.push_back("fbegin  " + Fourier_File_Name(n));
  out.emplace_back("endf");
  return out;
}

// Repeats the cell, operators and composition of the charge-flipping input, so that the map is
// analysed on the basis on which it was made.
std::vector<std::string> Edma_Lines(int32_t n) {
  std::vector<std::string> out = {"# EDMA input file from Quandrel",
                                  "",
                                  "title " + Title_Without_Keyword(),
                                  "# keywords describing the file output",
                                  "",
                                  "inputfile superflip.xplor",
                                  "outputbase superflip",
                                  "export edma.ins",
                                  "centerofcharge yes",
                                  Composition_Text(n),
                                  "numberofatoms composition",
                                  "plimit 1.5 sigma",
                                  "",
                                  "# keywords describing crystallographic data",
                                  Cell_Values("cell ", n),
                                  "",
                                  "# Space group  " + vdl::Trimmed(Phase(1).Spg_Symbol, vdl::Trim::Trailing),
                                  "",
                                  "symmetry"};
  for (const std::string& l : Operator_Lines()) out.push_back(l);
  out.emplace_back("endsymmetry");
  return out;
}

// The lines are built after the file has opened, so a failed open costs no work and returns false.
bool Write_Superflip_Input(int32_t n) {
  if (!Open_By_Option(25, n)) return false;
  return Write_Lines_Unit(Superflip_Unit, console::Open_File_Name, Superflip_Lines(n));
}

bool Write_Edma_Input(int32_t n) {
  if (!Open_By_Option(26, n)) return false;
  return Write_Lines_Unit(Edma_Unit, console::Open_File_Name, Edma_Lines(n));
}

}  // namespace qd::final_output
