// The SHELX instruction file of phase 1.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/final_output/shelx_ins.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace qd::final_output {

namespace {

constexpr int Ins_Unit = 21;

}  // namespace

int32_t Shelx_Lattice_Code(const std::string& symbol, int32_t cen) {
  const char letter = static_cast<char>(
      std::toupper(static_cast<unsigned char>(vdl::symmetry::Symbol_Lattice_Letter(symbol)[0])));
  int32_t code = 0;
  switch (letter) {
    case 'P': code = 1; break;
    case 'A': code = 5; break;
    case 'B': code = 6; break;
    case 'C': code = 7; break;
    case 'I': code = 2; break;
    case 'R': code = 3; break;
    case 'F': code = 4; break;
    default: code = 0;
  }
  return cen == 1 ? -code : code;
}

std::string Shelx_Element(const std::string& species) {
  std::string e;
  for (char c : species) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || e.size() == 2) break;
    e += c;
  }
  if (e.empty()) return vdl::Trimmed(species, vdl::Trim::Trailing);
  e[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(e[0])));
  if (e.size() > 1) e[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
  return e;
}

// A piece of a line that importa and SHELX read back (trailing blanks
// trimmed): a value too large for its field, or one filling it after a
// number, in another form of its columns; one no form holds gives the
// empty text and the first refusal (records.hpp).
std::string Readable(std::string_view format, std::initializer_list<records::Item> items,
                     std::string_view what, std::string& refusal) {
  std::vector<std::string> records;
  std::string why;
  if (records::Readable_Records(format, std::span<const records::Item>(items.begin(), items.size()), what,
                                records, why, true) != records::Ok ||
      records.empty()) {
    if (refusal.empty()) refusal = why.empty() ? std::string(what) + " cannot be written" : why;
    return {};
  }
  return vdl::Trimmed(records.front(), vdl::Trim::Trailing);
}

bool Write_Shelx_Ins(int32_t n) {
  console::Open_Job_Files_Con(17, 0, 0);
  if (Msg.Open_Error) {
    console::Open_Error_Message_Con(0);
    return false;
  }
  const std::string name = console::Open_File_Name;
  std::vector<std::string> out;
  std::string refusal;
  const Phase_Control& pc = Phase(1);
  std::string title = vdl::Fit(Pcr.Pcr_Title, 150);
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  out.push_back(vdl::Trimmed("TITL " + title, vdl::Trim::Trailing));
  // A pattern without one wavelength (time of flight, energy, Laue) keeps
  // the placeholder of its pattern, a number the instruction takes.
  const float lambda = detail::Radiation_Of(1, n).Wavelength.value_or(Pattern(n).Lambda1);
  const auto& cell = Phase_Pat(1, n).Cell_Constants;
  out.push_back(Readable("(a,f8.4,6f10.4)",
                         {"CELL ", lambda, cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]}, "the cell",
                         refusal));
  out.push_back(
      records::Formatted_Text("(a,i4,6f10.4)", {"ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f}));
  out.push_back(records::Formatted_Text("(a,i3)", {"LATT ", Shelx_Lattice_Code(pc.Spg_Symbol, pc.Cen)}));
  for (int32_t k = 2; k <= pc.Nsym && k <= static_cast<int32_t>(pc.Spg.Operator_Texts.size()); ++k)
    out.push_back("SYMM " + vdl::Padded(pc.Spg.Operator_Texts[static_cast<std::size_t>(k - 1)], 50));

  // Scattering types in order of first use, with their cell contents.
  const int32_t first = First_Atom(1);
  const detail::Cell_Content content = detail::Phase1_Cell_Content(n);
  const std::vector<int32_t>& order = content.Types;
  std::string sfac = "SFAC";
  for (const int32_t k : order)
    sfac = vdl::Trimmed(sfac, vdl::Trim::Trailing) + "  " + Shelx_Element(Scatt(n, k).Scat_Symbol);
  out.push_back(vdl::Trimmed(sfac, vdl::Trim::Trailing));
  // The cell contents to the nearest whole number: 4 x 0.24999 is one atom.
  std::string unit = "UNIT ";
  for (std::size_t j = 0; j < order.size(); ++j) {
    if (j > 0 && j % 16 == 0) {
      out.push_back(unit);
      unit = "UNIT ";
    }
    unit += Readable("(i4)", {static_cast<int32_t>(std::lround(content.Counts[j]))},
                     "a count of the UNIT line", refusal);
  }
  out.push_back(unit);
  for (const char* l : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                        "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    out.emplace_back(l);

  // Site occupation factors scaled so that the first atom's site is full;
  // without a first atom's multiplicity and occupancy the control-file
  // values are kept.
  float scale = 1.0f;
  if (pc.Nat > 0) {
    const float m1 = static_cast<float>(Site_Mult[static_cast<std::size_t>(first - 1)]);
    const float d = static_cast<float>(setup::Site_Group(1).General_Multiplicity) * Atom_Value(first, At_Occ);
    if (m1 > 0.0f && d != 0.0f) scale = m1 / d;
  }
  for (int32_t a = first; a < first + pc.Nat; ++a) {
    const Atom_Params& at = Atom(a);
    const std::string label = vdl::Padded(at.Atom_Label, 6).substr(0, 6);
    const int32_t sp = Atom_Species(a, 1, n);
    // The number of the type in the SFAC list.
    const auto pos = std::find(order.begin(), order.end(), std::abs(sp));
    const int32_t number = pos == order.end() ? 0 : static_cast<int32_t>(pos - order.begin()) + 1;
    const float sof = 10.0f + scale * Atom_Value(a, At_Occ);
    const std::string what = "atom " + std::string(vdl::Used(at.Atom_Label));
    if (at.N_t != 2 || std::abs(pc.Jbt) == Abs_Jbt_Rigid_Body) {
      out.push_back(Readable("(a,1x,i2,5f12.5)",
                             {label, number, Atom_Value(a, At_X), Atom_Value(a, At_Y), Atom_Value(a, At_Z),
                              sof, Atom_Value(a, At_Biso) / 78.95683f},
                             what, refusal));
      continue;
    }
    vdl::cell::Tensor6 b{};
    for (std::size_t k = 0; k < 6; ++k) b[k] = Atom_Value(a, 13 + static_cast<int32_t>(k));
    const auto u = vdl::cell::Convert_Betas_U(b, pc.Cell);
    // Two lines within 80 columns: U11 ends the first, the rest follow.
    out.push_back(
        Readable("(a,1x,i2,5f12.5)",
                 {label, number, Atom_Value(a, At_X), Atom_Value(a, At_Y), Atom_Value(a, At_Z), sof, u[0]},
                 what, refusal) +
        " =");
    out.push_back("    " + Readable("(5f12.5)", {u[1], u[2], u[5], u[4], u[3]}, what, refusal));
  }
  // The reflection-format instruction ends the atom list: what follows HKLF
  // is not read.
  out.emplace_back("HKLF 3");
  out.emplace_back("END  ");
  if (!refusal.empty()) records::Refuse_Output(Ins_Unit, refusal);
  return Write_Lines_Unit(Ins_Unit, name, out);
}

}  // namespace qd::final_output
