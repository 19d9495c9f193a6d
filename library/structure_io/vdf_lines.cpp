#include "vdl/structure_io/vdf_lines.hpp"

#include <array>
#include <cmath>

#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/internal.hpp"

namespace vdl::structure_io {

namespace {

constexpr std::string_view Mess_Bad_Cell = " Bad Cell Parameters...";
constexpr std::size_t Atom_Word_Length = 5;

// The charge written in a species text: a digit next to a sign (Fe3+, Fe+3,
// O2-, O-2); 0 for anything else.
float Charge_From_Species(std::string_view species) {
  auto at = [&](std::size_t pos) -> char {
    return pos >= 1 && pos <= species.size() ? species[pos - 1] : ' ';
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (const char sign : {'+', '-'}) {
    const std::size_t k = species.find(sign);
    if (k == std::string_view::npos) continue;
    const std::size_t pos = k + 1;
    char d = ' ';
    if (pos == 2 || pos == 4) {
      d = at(3);
    } else if (pos == 3) {
      d = digit(at(2)) ? at(2) : at(4);
    }
    const float q = digit(d) ? static_cast<float>(d - '0') : 0.0f;
    return sign == '+' ? q : -q;
  }
  return 0.0f;
}

}  // namespace

// The values an atom line takes after its label and species.
constexpr int32_t Atom_Values = 7;
constexpr std::array<std::string_view, Atom_Values> Atom_Fields = {"x",   "y",      "z",     "Biso",
                                                                   "Occ", "Moment", "Charge"};

void Parse_VDF_Atom_Line(std::string_view line, atoms::Atom& atom) {
  Init_Err_Formats();
  atoms::Init_Atom(atom);
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
    atom.Info = vdl::Fit(line.substr(hash + 1), atoms::Info_Length);

  std::string rest(line), word;
  strings::Cut_First_Word(rest, nullptr, &word, nullptr, 4);
  if (strings::Upper_Copy(word) != "ATOM") {
    Set_Err_Formats(" Error reading the ATOM keyword");
    return;
  }
  std::string label, species;
  strings::Cut_First_Word(rest, nullptr, &label, nullptr, Atom_Word_Length);
  strings::Cut_First_Word(rest, nullptr, &species, nullptr, Atom_Word_Length);
  atom.Label = label;
  atom.Chem_Symbol = detail::Chem_Symbol_Of(species);
  atom.Scatt_Symbol = vdl::Fit(species, atoms::Scatt_Symbol_Length);

  const std::vector<std::string> one{"atm " + std::string(vdl::Used(rest))};
  std::array<float, 10> v{}, s{};
  int32_t n = 0, first = 1;
  strings::Find_Key_Numbers_Sigmas(one, first, 1, "atm", v, s, n);
  const std::string words = rest.substr(0, std::min(strings::Comment_Start(rest), rest.size()));
  if (strings::Err_Strings && !strings::Failed_Word(words, n).empty()) {
    // The values stop at the first word that is not a number: that word is
    // the field read wrongly, never a value left at its default.
    const std::string bad = strings::Failed_Word(words, n);
    const std::string field = n < static_cast<int32_t>(Atom_Fields.size())
                                  ? std::string(Atom_Fields[static_cast<std::size_t>(n)])
                                  : "value " + std::to_string(n + 1);
    Set_Err_Formats("Error reading parameters of atom:" + atom.Label + ": the " + field + " '" + bad +
                    "' is not a number");
    return;
  }
  // Values written after a comment mark glued to one are not read: the line
  // says so rather than leave them at their defaults.
  if (n < Atom_Values && strings::Values_After_Glued_Comment(rest)) {
    Set_Err_Formats(
        std::string(n < 3 ? "Error reading Coordinates of atom:" : "Error reading parameters of atom:") +
        atom.Label + ": " + strings::Missing_Value(rest, Atom_Fields, n));
    return;
  }
  if (n < 3) {
    // The coordinates are the values the line cannot do without.
    Set_Err_Formats(
        std::string(n < 1 ? "Error reading parameters of atom:" : "Error reading Coordinates of atom:") +
        atom.Label + ": " + strings::Missing_Value(rest, Atom_Fields, n));
    return;
  }
  // x, y, z, Biso, occupancy, moment and charge: a further number is no
  // value of the atom (a decimal comma makes one), never passed over.
  if (n > Atom_Values) {
    Set_Err_Formats("Error reading parameters of atom:" + atom.Label + ": the line holds more than its " +
                    std::to_string(Atom_Values) +
                    " values (x, y, z, Biso, Occ, Moment, Charge; numbers are written with a decimal point)");
    return;
  }
  atom.Coords = {v[0], v[1], v[2]};
  atom.Coords_Sigma = {s[0], s[1], s[2]};
  if (n >= 4) {
    atom.Biso = v[3];
    atom.Biso_Sigma = s[3];
  }
  if (n >= 5) {
    atom.Occ = v[4];
    atom.Occ_Sigma = s[4];
  }
  if (n >= 6) atom.Moment = v[5];
  if (n >= 7) atom.Charge = v[6];
  if (std::fabs(atom.Charge) < 1.0e-5f) atom.Charge = Charge_From_Species(species);
}

void Parse_VDF_Aniso_Line(std::string_view line, atoms::Atom& atom, std::string_view adp_kind) {
  Init_Err_Formats();
  std::string rest(line);
  strings::Cut_First_Word(rest);
  const std::vector<std::string> one{"Uval " + rest};
  // One place more than the six values, so that a seventh is seen.
  std::array<float, 7> v{}, s{};
  int32_t n = 0, first = 1;
  strings::Find_Key_Numbers_Sigmas(one, first, 1, "Uval", v, s, n);
  if (n != 6 || strings::Err_Strings) {
    // The value that is no number, named as written, or the first one
    // missing.
    const std::string bad = strings::Err_Strings
                                ? strings::Failed_Word(
                                      rest.substr(0, std::min(strings::Comment_Start(rest), rest.size())), n)
                                : std::string();
    Set_Err_Formats("  Error reading the anisotropic thermal parameters of atom:" + atom.Label +
                    (!bad.empty() ? ": value " + std::to_string(n + 1) + ", '" + bad + "', is not a number"
                     : n < 6      ? ": " + strings::Missing_Value(rest, {}, n)
                                  : std::string()));
    return;
  }
  for (std::size_t k = 0; k < 6; ++k) {
    atom.U[k] = v[k];
    atom.U_Sigma[k] = s[k];
  }
  atom.ADP_Kind = std::string(adp_kind);
  atom.Thermal_Kind = "aniso";
}

void Parse_VDF_Cell_Values(Lines_View lines, int32_t first, int32_t last, std::array<float, 6>& cell) {
  Init_Err_Formats();
  std::array<float, 7> r{};
  std::array<int32_t, 7> iv{};
  int32_t n = 0;
  std::string text;
  strings::Find_Key_Numbers(lines, first, last, "cell", text, r, iv, n);
  if (n != 6) {
    Set_Err_Formats(Mess_Bad_Cell);
    return;
  }
  for (std::size_t k = 0; k < 6; ++k) cell[k] = r[k];
}

namespace {

constexpr std::array<std::string_view, 6> Cell_Fields = {"a", "b", "c", "alpha", "beta", "gamma"};

// What is wrong with the values of a CELL line that did not give six
// numbers (count read, the read failing at the next word when failed).
std::string Cell_Values_Fault(std::string_view values, int32_t count, bool failed) {
  const std::size_t comment = strings::Comment_Start(values);
  const std::string words(values.substr(0, std::min(comment, values.size())));
  if (failed)
    return strings::Value_Field(Cell_Fields, count) + ", '" + strings::Failed_Word(words, count) +
           "', is not a number";
  if (count > 6) return "the line holds more than the six values a b c alpha beta gamma";
  return strings::Missing_Value(values, Cell_Fields, count);
}

}  // namespace

void Parse_VDF_Cell_Line(Lines_View lines, int32_t first, int32_t last, cell::Cell_Type& cell,
                         std::optional<std::string_view> frame) {
  Init_Err_Formats();
  std::array<float, 7> v{}, s{};
  int32_t n = 0;
  const int32_t from = first;
  strings::Find_Key_Numbers_Sigmas(lines, first, last, "cell", v, s, n);
  // The CELL line, named in every refusal (or said missing). The search
  // leaves its first line where it was without a match.
  int32_t at = from;
  std::string values;
  strings::Find_Key_Text(lines, at, last, "cell", values);
  const std::string_view at_line = detail::Line_At(lines, at);
  const bool found = at != from || (strings::Lower_Copy(at_line).find("cell") != std::string::npos &&
                                    detail::Left_Adjust(at_line).rfind('!', 0) != 0);
  const std::string head = found ? " => Line " + std::to_string(at) + ": " +
                                       vdl::Trimmed(Mess_Bad_Cell, vdl::Trim::Leading)
                                 : std::string(Mess_Bad_Cell);
  if (n != 6 || strings::Err_Strings) {
    // A value that is not a number (a word, nan, a number beyond the reals)
    // is named as written, with its line; a line short of values (a comment
    // may begin at a mark glued to one) names the first value missing.
    Set_Err_Formats(head + " " +
                    (found ? Cell_Values_Fault(values, n, strings::Err_Strings) : "no CELL line"));
    return;
  }
  cell::Set_Crystal_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, frame.value_or("A"));
  // A cell that is not finite or has no volume is no cell for any program.
  if (cell::Err_Cell) {
    // The first value outside its kind's bounds is named (a length not above
    // 0 or past what a metric holds, an angle not between 0 and 180), or
    // the angles that make no cell together.
    const std::size_t comment = strings::Comment_Start(values);
    const std::string words(values.substr(0, std::min(comment, values.size())));
    std::array<std::string, 6> written;
    for (std::size_t k = 0; k < written.size(); ++k)
      written[k] = strings::Failed_Word(words, static_cast<int32_t>(k));
    const std::string fault = cell::Cell_Fault_Text({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, written);
    const std::string field = fault.empty() ? std::string() : ": " + fault;
    Set_Err_Formats(head + std::string(vdl::Used(cell::Err_Cell_Mess)) + field);
    return;
  }
  cell.Lengths_Sigma = {s[0], s[1], s[2]};
  cell.Angles_Sigma = {s[3], s[4], s[5]};
}

void Parse_VDF_Wave_Line(Lines_View lines, int32_t first, int32_t last, float& lambda1, float& lambda2,
                         float& ratio) {
  Init_Err_Formats();
  lambda1 = 1.54056f;
  ratio = 0.0f;
  std::array<float, 4> r{};
  std::array<int32_t, 4> iv{};
  int32_t n = 0;
  std::string text;
  strings::Find_Key_Numbers(lines, first, last, "wave", text, r, iv, n);
  switch (n) {
    case 0: lambda2 = lambda1; break;
    case 1:
      lambda1 = r[0];
      lambda2 = r[0];
      break;
    case 2:
      lambda1 = r[0];
      lambda2 = r[1];
      ratio = 0.5f;
      break;
    case 3:
      lambda1 = r[0];
      lambda2 = r[1];
      ratio = r[2];
      break;
    default: break;
  }
}

void Parse_VDF_Sintl_Range_Line(Lines_View lines, int32_t first, int32_t last, float& smin, float& smax) {
  Init_Err_Formats();
  std::array<float, 3> r{};
  std::array<int32_t, 3> iv{};
  int32_t n = 0;
  std::string text;
  strings::Find_Key_Numbers(lines, first, last, "rngsl", text, r, iv, n);
  switch (n) {
    case 0:
      smin = 0.0f;
      smax = 1.0f;
      break;
    case 1:
      smin = 0.0f;
      smax = r[0];
      break;
    case 2:
      smin = r[0];
      smax = r[1];
      break;
    default: break;
  }
}

void Parse_VDF_Group_Line(Lines_View lines, int32_t first, int32_t last, std::string& text, bool subgroup) {
  Init_Err_Formats();
  int32_t i = first;
  strings::Find_Key_Text(lines, i, last, subgroup ? "subg" : "spgr", text);
  if (text.empty()) {
    i = first;
    strings::Find_Key_Text(lines, i, last, "spaceg", text);
  }
  if (text.empty()) Set_Err_Formats(" Problems reading the Space Group symbol/number");
}

void Parse_VDF_Setting_Line(Lines_View lines, int32_t first, int32_t last, strings::Triplet_Matrix& matrix,
                            std::array<float, 3>& origin) {
  Init_Err_Formats();
  std::array<float, 13> r{};
  std::array<int32_t, 13> iv{};
  int32_t n = 0;
  std::string text;
  strings::Find_Key_Numbers_Text(lines, first, last, "trans", r, iv, n, '#', &text, 80);
  if (n == 12 && !strings::Err_Strings) {
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) matrix[i][j] = r[3 * i + j];
    origin = {r[9], r[10], r[11]};
    return;
  }
  if (text.empty()) {
    Set_Err_Formats(" Bad matrix/origin setting...");
    return;
  }
  strings::Setting_Text_To_Transform(text, matrix, origin);
  if (strings::Err_Strings)
    Set_Err_Formats(" Bad matrix/origin setting in string: " + text + " -> " +
                    std::string(vdl::Used(strings::Err_Strings_Mess)));
}

void Collect_VDF_Atom_Points(Lines_View lines, int32_t first, int32_t last, Labelled_Points& points) {
  points.Points.clear();
  atoms::Atom work;
  for (int32_t i = std::max(first, 1); i <= detail::Last_In(lines, last); ++i) {
    const std::string_view line = detail::Line_At(lines, i);
    if (strings::Upper_Copy(detail::Left_Adjust(line.substr(0, 4))) != "ATOM") continue;
    Parse_VDF_Atom_Line(detail::Left_Adjust(line), work);
    if (Err_Formats) continue;
    points.Points.push_back({vdl::Fit(work.Label, 12), 0, work.Coords});
  }
  points.N_Points = static_cast<int32_t>(points.Points.size());
}

}  // namespace vdl::structure_io
