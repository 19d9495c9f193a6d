// The SHELX instruction-file writer.
#include "vdl/structure_io/shelx_writer.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/writer_files.hpp"

namespace vdl::structure_io {

namespace {

int32_t Lattice_Magnitude(const std::string& letter) {
  static const char* const letters[] = {"P", "I", "R", "F", "A", "B", "C"};
  for (int32_t i = 0; i < 7; ++i)
    if (letter == letters[i]) return i + 1;
  return 1;
}

// The element of an atom for SFAC: its chemical symbol, else the letters
// that open its scattering symbol.
std::string Element_Of(const atoms::Atom& a) {
  std::string s(Used(a.Chem_Symbol));
  if (!s.empty()) return s;
  for (const char c : a.Scatt_Symbol) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || s.size() == 2) break;
    s += c;
  }
  return s.empty() ? std::string("X") : s;
}

// A count of atoms in the cell: a whole number when it is one.
std::string Count_Text(double n) {
  if (std::fabs(n - std::round(n)) < 0.005 && std::fabs(n) < 1.0e9)
    return std::to_string(static_cast<long long>(std::llround(n)));
  std::string t = records::Formatted_Text("(f14.2)", {static_cast<float>(n)});
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// Numeric fields as the file's free-format readers take them: a number
// too wide for its columns goes out wider after a blank. A value no form
// holds (not finite) is written as the format writes it, for the unit to
// refuse naming the file and the field.
std::string Field(std::string_view format, std::initializer_list<records::Item> items) {
  std::string refusal;
  const std::string f = records::Readable_Line(format, items, "a value of the instruction file", refusal);
  return refusal.empty() ? f : records::Formatted_Text(format, items);
}

// Fixed-width numeric fields put side by side. A number that fills its
// whole field (an angle of 100 degrees and more in 7 columns) would run into
// the one before it, so it gets one blank in front.
std::string Fields(std::initializer_list<std::pair<std::string_view, records::Item>> fields) {
  std::string s;
  for (const auto& [format, item] : fields) {
    const std::string f = Field(format, {item});
    if (!s.empty() && !f.empty() && f.front() != ' ') s += ' ';
    s += f;
  }
  return s;
}

}  // namespace

void Write_Shx_Template(std::string_view file_name, int32_t job, std::string_view title, float wavelength,
                        int32_t formula_units, const cell::Cell_Type& cell,
                        const symmetry::Space_Group& group, const atoms::Atom_List& atoms) {
  std::vector<std::string> out;
  out.push_back("TITL " + std::string(Used(title)));
  const auto& l = cell.Cell_Lengths;
  const auto& g = cell.Cell_Angles;
  out.push_back("CELL " + Fields({{"(f8.5)", wavelength},
                                  {"(f9.4)", l[0]},
                                  {"(f9.4)", l[1]},
                                  {"(f9.4)", l[2]},
                                  {"(f7.3)", g[0]},
                                  {"(f7.3)", g[1]},
                                  {"(f7.3)", g[2]}}));
  const auto& sl = cell.Lengths_Sigma;
  const auto& sg = cell.Angles_Sigma;
  out.push_back("ZERR " + Field("(i3)", {formula_units}) + "     " +
                Fields({{"(f8.4)", sl[0]},
                        {"(f8.4)", sl[1]},
                        {"(f8.4)", sl[2]},
                        {"(f7.3)", sg[0]},
                        {"(f7.3)", sg[1]},
                        {"(f7.3)", sg[2]}}));

  int32_t sign = 1;
  if (group.Centrosymmetry_Code == 1) sign = -1;
  if (group.Centrosymmetry_Code == 0) {
    out.emplace_back(" ERROR: Origin not at -1 ");
    detail::Write_Rewritten_File(file_name, Shx_Writer_Unit, out);
    return;
  }
  out.push_back(records::Formatted_Text("(a,i2)", {"LATT ", sign * Lattice_Magnitude(group.Lattice_Letter)}));
  const std::size_t n_ops = std::min(static_cast<std::size_t>(std::max(group.Num_Reduced_Ops, 0)),
                                     group.Operator_Texts.size());
  for (std::size_t i = 1; i < n_ops; ++i)
    out.push_back("SYMM " + Padded(strings::Upper_Copy(group.Operator_Texts[i]), 50));

  // The distinct atomic numbers in order of first appearance, each with its
  // element and its number of atoms in the cell.
  const std::size_t n = std::min(atoms.Atoms.size(), static_cast<std::size_t>(std::max(atoms.N_Atoms, 0)));
  std::vector<int32_t> types;
  std::vector<std::string> elements;
  std::vector<double> counts;
  std::vector<int32_t> type_of(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = atoms.Atoms[i];
    auto it = std::find(types.begin(), types.end(), a.Atomic_Number);
    if (it == types.end()) {
      types.push_back(a.Atomic_Number);
      elements.push_back(Element_Of(a));
      counts.push_back(0.0);
      it = types.end() - 1;
    }
    const auto t = static_cast<std::size_t>(it - types.begin());
    type_of[i] = static_cast<int32_t>(t + 1);
    counts[t] += static_cast<double>(a.Occ) * static_cast<double>(std::max(group.General_Multiplicity, 1));
  }
  std::string sfac = "SFAC ", unit = "UNIT ";
  for (std::size_t t = 0; t < types.size(); ++t) {
    sfac += (t ? " " : "") + elements[t];
    unit += (t ? " " : "") + Count_Text(counts[t]);
  }
  out.push_back(sfac);
  out.push_back(unit);

  switch (job) {
    case 0: out.emplace_back("PATT "); break;
    case 1: out.emplace_back("TREF "); break;
    case 2:
      for (const auto* s : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) out.emplace_back(s);
      for (std::size_t i = 0; i < n; ++i) {
        const auto& a = atoms.Atoms[i];
        out.push_back(Padded(a.Label, 4) + Field("(i3,4f11.5)", {type_of[i], a.Coords[0], a.Coords[1],
                                                                 a.Coords[2], a.Occ + 10.0f}));
      }
      break;
    default: break;
  }
  out.emplace_back("HKLF 4");
  out.emplace_back("END ");
  detail::Write_Rewritten_File(file_name, Shx_Writer_Unit, out);
}

}  // namespace vdl::structure_io
