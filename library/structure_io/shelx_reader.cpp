#include "vdl/structure_io/shelx_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "vdl/cell/displacement.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::structure_io {

namespace {

constexpr float Eight_Pi2 = 78.95683f;
constexpr int32_t Max_Shx_Generators = 192;

// The line found for instruction name (its first word, any case) from first
// to last; 0 when none. text: the rest of the line as written.
int32_t Find_Instruction(Lines_View lines, int32_t first, int32_t last, std::string_view name,
                         std::string& text) {
  text.clear();
  for (int32_t i = std::max(first, 1); i <= detail::Last_In(lines, last); ++i) {
    std::string rest = detail::Left_Adjust(detail::Line_At(lines, i));
    if (rest.empty() || rest[0] == '!') continue;
    std::string word;
    strings::Cut_First_Word(rest, nullptr, &word, nullptr);
    if (strings::Upper_Copy(word) != name) continue;
    text = rest;
    return i;
  }
  return 0;
}

// The numbers after instruction name; count -1 when there is no line.
int32_t Instruction_Numbers(Lines_View lines, int32_t& first, int32_t last, std::string_view name,
                            std::span<float> values) {
  std::string text;
  const int32_t at = Find_Instruction(lines, first, last, name, text);
  if (at == 0) return -1;
  first = at;
  std::vector<int32_t> iv(values.size());
  int32_t n = 0;
  strings::GETNUM(text, values, iv, n);
  return n;
}

// A count or code read as a real, saturated to the 32-bit range.
int32_t To_Int(float x) {
  if (!(x == x)) return 0;
  return static_cast<int32_t>(std::clamp(x, -2.0e9f, 2.0e9f));
}

bool One_Number(std::string_view word, float& value) {
  std::array<float, 2> r{};
  std::array<int32_t, 2> iv{};
  int32_t n = 0;
  strings::GETNUM(word, r, iv, n);
  if (strings::Err_Strings || n != 1) return false;
  value = r[0];
  return true;
}

// Instructions of SHELX that may stand among the atoms; a line that begins
// with one of them is never an atom.
bool Is_Instruction(std::string_view word) {
  static constexpr std::array<std::string_view, 80> names = {
      "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BIND", "BLOC", "BOND", "BUMP", "CELL",
      "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "END",
      "EQIV", "EXTI", "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF",
      "HTAB", "ISOR", "LATT", "LAUE", "LIST", "L.S.", "MERG", "MORE", "MOVE", "MPLA", "NCSY", "NEUT",
      "OMIT", "PART", "PLAN", "PRIG", "REM",  "RESI", "RIGU", "RTAB", "SADI", "SAME", "SFAC", "SHEL",
      "SIMU", "SIZE", "SPEC", "STIR", "SUMP", "SWAT", "SYMM", "TEMP", "TITL", "TWIN", "TWST", "UNIT",
      "WGHT", "WIGL", "WPDB", "XNPD", "ZERR", "ABSC", "SHFT", "STOP"};
  // An instruction may name its residues after an underscore (SADI_RES).
  const std::string up = strings::Upper_Copy(word.substr(0, word.find('_')));
  return std::find(names.begin(), names.end(), up) != names.end();
}

// Whether the words of a line, neither an instruction nor a peak, are
// those of an atom: a label and at least four words, its SFAC index a
// number or its three coordinates numbers. Any other line is none of the
// structure's (an instruction of another program).
bool Atom_Shaped(std::span<const std::string> w, int32_t nw) {
  if (nw < 5) return false;
  float x = 0.0f;
  if (One_Number(w[1], x)) return true;
  for (std::size_t k = 2; k <= 4; ++k)
    if (!One_Number(w[k], x)) return false;
  return true;
}

// Why the words of an atom line do not give an atom ("" when they do):
// each word after the label (up to its sof and U values) a number, the
// SFAC index a whole number naming one of the count types, and 4 to 7
// values after the label (SFAC, x, y, z, sof, Uiso and a peak height) or
// 11 (with U11 ... U12). v receives the values, v[1] the SFAC index.
std::string Atom_Line_Refusal(std::span<const std::string> w, int32_t nw, std::size_t count,
                              std::array<float, 12>& v) {
  const std::string atom = "the atom " + w[0];
  const int32_t tested = std::min(nw, 12);  // words 2 .. tested are numbers
  for (int32_t k = 1; k < tested; ++k)
    if (!One_Number(w[static_cast<std::size_t>(k)], v[static_cast<std::size_t>(k)]))
      return strings::Not_A_Number(atom, static_cast<std::size_t>(k + 1), w[static_cast<std::size_t>(k)]);
  if (!(nw >= 5 && nw <= 8) && nw != 12)
    return atom + " has " + std::to_string(nw - 1) +
           " values after its label, where an atom has 4 to 7 (SFAC, x, y, z, sof, Uiso) or 11 (with U11 ... "
           "U12)";
  if (!(v[1] >= 1.0f && v[1] <= static_cast<float>(count)) || v[1] != std::trunc(v[1]))
    return "field 2 of " + atom + ", its SFAC index '" + w[1] + "', names none of the " +
           std::to_string(count) + " types of the SFAC line";
  return {};
}

// A difference-map peak of a .res file: Q followed by digits.
bool Is_Q_Peak(std::string_view label) {
  if (label.size() < 2 || (label[0] != 'Q' && label[0] != 'q')) return false;
  return std::all_of(label.begin() + 1, label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Is_Hydrogen(const atoms::Atom& a) { return a.Chem_Symbol == "H" || a.Chem_Symbol == "h"; }

// The value of a site occupation factor with the SHELX free-variable code.
float Shx_Occupancy(float sof, int32_t n_fvar, std::span<const float> fvar) {
  const float mag = std::fabs(sof);
  if (mag <= 10.0f) return sof;
  // Beyond the free variables any file can define, m stays just past them.
  const auto m = static_cast<int32_t>(std::min(std::floor(mag / 10.0f), 1.0e6f));
  const float p = mag - 10.0f * static_cast<float>(m);
  if (m >= 2 && m <= n_fvar && m <= static_cast<int32_t>(fvar.size())) {
    const float fv = fvar[static_cast<std::size_t>(m - 1)];
    return sof > 0.0f ? p * fv : p * (1.0f - fv);
  }
  // A fixed value (m = 1) or a free variable the file does not define.
  return sof > 0.0f ? sof - 10.0f : (m == 1 ? p : mag - 10.0f);
}

}  // namespace

void Read_Shx_Cell(Lines_View lines, int32_t& first, int32_t last, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas, float* wavelength, int32_t* z) {
  cell = {};
  if (sigmas) *sigmas = {};
  if (wavelength) *wavelength = 0.0f;
  if (z) *z = 0;
  std::array<float, 8> v{};
  if (Instruction_Numbers(lines, first, last, "CELL", v) == 7) {
    if (wavelength) *wavelength = v[0];
    std::copy(v.begin() + 1, v.begin() + 7, cell.begin());
  }
  if (Instruction_Numbers(lines, first, last, "ZERR", v) == 7) {
    if (z) *z = To_Int(v[0]);
    if (sigmas) std::copy(v.begin() + 1, v.begin() + 7, sigmas->begin());
  }
}

void Read_Shx_Cont(Lines_View lines, int32_t& first, int32_t last, int32_t& n_types,
                   std::span<std::string> types, std::span<float> contents) {
  n_types = 0;
  for (auto& t : types) t.clear();
  std::string text;
  if (const int32_t at = Find_Instruction(lines, first, last, "SFAC", text); at != 0) {
    first = at;
    strings::Split_Words(text, types, n_types, 2);
  }
  if (contents.empty()) return;
  std::fill(contents.begin(), contents.end(), 0.0f);
  std::array<float, 16> u{};
  const int32_t n = Instruction_Numbers(lines, first, last, "UNIT", u);
  for (int32_t k = 0;
       k < std::min<int32_t>(n, static_cast<int32_t>(std::min<std::size_t>(15, contents.size()))); ++k)
    contents[static_cast<std::size_t>(k)] = u[static_cast<std::size_t>(k)];
}

void Read_Shx_Fvar(Lines_View lines, int32_t& first, int32_t last, int32_t& n_fvar, std::span<float> fvar) {
  std::fill(fvar.begin(), fvar.end(), 1.0f);
  n_fvar = 1;
  std::array<float, 16> v{};
  const int32_t n = Instruction_Numbers(lines, first, last, "FVAR", v);
  if (n <= 0) return;
  n_fvar = n;
  for (std::size_t k = 0; k < std::min<std::size_t>(15, fvar.size()); ++k)
    fvar[k] = static_cast<int32_t>(k) < n ? v[k] : 0.0f;
}

void Read_Shx_Latt(Lines_View lines, int32_t& first, int32_t last, int32_t& latt) {
  latt = 1;
  std::array<float, 2> v{};
  if (Instruction_Numbers(lines, first, last, "LATT", v) == 1) latt = To_Int(std::nearbyint(v[0]));
}

void Read_Shx_Symm(Lines_View lines, int32_t& first, int32_t last, int32_t& n_ops, std::span<std::string> ops,
                   std::size_t text_length) {
  n_ops = 0;
  for (auto& o : ops) o.clear();
  for (int32_t at = first;;) {
    std::string text;
    const int32_t found = Find_Instruction(lines, at, last, "SYMM", text);
    if (found == 0 || text.empty() || static_cast<std::size_t>(n_ops) >= ops.size()) return;
    ops[static_cast<std::size_t>(n_ops++)] = vdl::Fit(text, text_length);
    at = found + 1;
    first = at;
  }
}

void Read_Shx_Titl(Lines_View lines, int32_t& first, int32_t last, std::string& title) {
  if (const int32_t at = Find_Instruction(lines, first, last, "TITL", title); at != 0) first = at;
}

void Parse_Shx_Atom_Lines(Lines_View lines, int32_t first, int32_t last, int32_t n_fvar,
                          std::span<const float> fvar, std::span<const std::string> types,
                          const cell::Cell_Type& cell, atoms::Atom_List& atoms) {
  atoms = atoms::Atom_List{};
  std::vector<atoms::Atom> read;
  const int32_t hi = detail::Last_In(lines, last);
  std::vector<std::string> w(16), more(16);
  for (int32_t i = std::max(first, 1); i <= hi; ++i) {
    const std::string line(detail::Line_At(lines, i));
    if (vdl::Used(line).empty()) continue;
    int32_t nw = 0;
    strings::Split_Words(line, w, nw, 30);
    if (strings::Err_Strings && nw == static_cast<int32_t>(w.size())) continue;
    const std::string head = strings::Upper_Copy(w[0]);
    if (head == "HKLF" || head == "END") break;
    const int32_t at = i;  // the atom's first line, which a refusal names
    // A line ending in "=" goes on on the next line; SHELXL splits an
    // anisotropic atom after U22 or after U33.
    if (nw > 1 && w[static_cast<std::size_t>(nw - 1)] == "=") {
      --nw;
      if (i + 1 > hi) continue;
      int32_t nc = 0;
      strings::Split_Words(detail::Line_At(lines, i + 1), more, nc, 30);
      ++i;
      for (int32_t k = 0; k < nc && nw < static_cast<int32_t>(w.size()); ++k)
        w[static_cast<std::size_t>(nw++)] = more[static_cast<std::size_t>(k)];
    }
    if (Is_Instruction(w[0]) || Is_Q_Peak(w[0]) || !Atom_Shaped(w, nw)) continue;
    std::array<float, 12> v{};
    if (const std::string why = Atom_Line_Refusal(w, nw, types.size(), v); !why.empty()) {
      Set_Err_Formats(" => Line " + std::to_string(at) + ": " + why);
      return;
    }
    const auto sfac = static_cast<int32_t>(v[1]);
    atoms::Atom a;
    atoms::Init_Atom(a);
    a.Label = vdl::Fit(w[0], 4);
    a.Chem_Symbol = detail::Chem_Symbol_Of(types[static_cast<std::size_t>(sfac - 1)]);
    a.Coords = {v[2], v[3], v[4]};
    a.ADP_Kind = "u_ij";
    if (nw >= 6) a.Occ = v[5];
    a.Thermal_Kind.clear();  // no displacement parameters on the line
    if (nw == 7 || nw == 8) {
      a.U_Equiv = v[6];
      a.Thermal_Kind = "isotr";
    } else if (nw == 12) {
      // SHELX order U11 U22 U33 U23 U13 U12.
      a.U = {v[6], v[7], v[8], v[11], v[10], v[9]};
      a.Thermal_Kind = "aniso";
    }
    read.push_back(std::move(a));
  }
  if (read.empty()) return;

  for (std::size_t k = 0; k < read.size(); ++k) {
    atoms::Atom& a = read[k];
    for (auto& x : a.Coords)
      if (x >= 10.0f) x -= 10.0f;
    a.Occ = Shx_Occupancy(a.Occ, n_fvar, fvar);
    if (a.Thermal_Kind == "aniso") {
      a.U_Equiv = cell::Get_U_Equiv(cell, a.U);
      a.Biso = Eight_Pi2 * a.U_Equiv;
    } else if (a.U_Equiv < 0.0f && -a.U_Equiv >= 0.5f && -a.U_Equiv <= 5.0f && k > 0) {
      // A riding parameter: that many times the Ueq of the last atom before
      // it that is not a hydrogen.
      for (std::size_t j = k; j-- > 0;) {
        if (Is_Hydrogen(read[j])) continue;
        const float pivot = read[j].Thermal_Kind == "aniso" ? cell::Get_U_Equiv(cell, read[j].U)
                                                            : read[j].U_Equiv;
        a.U_Equiv = -a.U_Equiv * pivot;
        a.Biso = Eight_Pi2 * a.U_Equiv;
        break;
      }
    }
  }
  atoms::Allocate_Atom_List(static_cast<int32_t>(read.size()), atoms);
  if (atoms.Atoms.size() == read.size()) atoms.Atoms = std::move(read);
}

void Load_Shx_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame) {
  atoms = atoms::Atom_List{};
  group = symmetry::Space_Group{};
  const int32_t last = std::clamp<int32_t>(n_lines, 0, static_cast<int32_t>(lines.size()));
  int32_t at = 1;
  std::array<float, 6> par{}, sig{};
  Read_Shx_Cell(lines, at, last, par, &sig);
  cell::Set_Crystal_Cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, frame.value_or("A"),
                         cell::Vec3R{sig[0], sig[1], sig[2]}, cell::Vec3R{sig[3], sig[4], sig[5]});
  if (cell::Err_Cell) {
    Set_Err_Formats(" =>" + std::string(vdl::Used(cell::Err_Cell_Mess)));
    return;
  }
  int32_t latt = 1;
  Read_Shx_Latt(lines, at, last, latt);

  std::vector<std::string> gens(static_cast<std::size_t>(Max_Shx_Generators) + 1);
  int32_t n = 0;
  Read_Shx_Symm(lines, at, last, n, gens, 60);
  std::vector<std::string_view> added;
  if (latt > 0) added.push_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: added.push_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3: added.insert(added.end(), {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"}); break;
    case 4: added.insert(added.end(), {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"}); break;
    case 5: added.push_back("X,Y+1/2,Z+1/2"); break;
    case 6: added.push_back("X+1/2,Y,Z+1/2"); break;
    case 7: added.push_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  if (n + static_cast<int32_t>(added.size()) > Max_Shx_Generators) {
    Set_Err_Formats(" => Too many SYMM lines in this file (more than 185)");
    return;
  }
  gens.resize(static_cast<std::size_t>(n));
  for (const auto g : added) gens.emplace_back(g);
  symmetry::Set_SpaceGroup("", group, gens, static_cast<int32_t>(gens.size()), "gen");
  if (symmetry::Err_Symmetry) {
    // Atoms placed in a group that was not built would get no multiplicity.
    Set_Err_Formats(" => Space group not built: " + std::string(vdl::Used(symmetry::Err_Symmetry_Mess)));
    group = symmetry::Space_Group{};
    return;
  }

  std::vector<std::string> types(static_cast<std::size_t>(Max_Shx_Types) + 1);
  int32_t n_types = 0;
  Read_Shx_Cont(lines, at, last, n_types, types);
  if (n_types > Max_Shx_Types) {
    Set_Err_Formats(" => Too many SFAC types in this file (more than 15)");
    return;
  }
  types.resize(static_cast<std::size_t>(n_types));
  std::vector<float> fvar(static_cast<std::size_t>(Max_Shx_Free_Variables) + 1);
  int32_t n_fvar = 1;
  Read_Shx_Fvar(lines, at, last, n_fvar, fvar);
  if (n_fvar > Max_Shx_Free_Variables) {
    Set_Err_Formats(" => Too many free variables on the FVAR line (more than 10)");
    return;
  }
  fvar.resize(static_cast<std::size_t>(Max_Shx_Free_Variables));
  Parse_Shx_Atom_Lines(lines, at, last, n_fvar, fvar, types, cell, atoms);
  if (atoms.N_Atoms == 0 || Err_Formats) return;

  for (auto& a : atoms.Atoms) {
    a.Multiplicity = symmetry::Get_Site_Multiplicity(a.Coords, group);
    if (a.Thermal_Kind == "isotr") {
      a.Biso = Eight_Pi2 * a.U_Equiv;
    } else if (a.Thermal_Kind == "aniso") {
      a.U_Equiv = cell::Get_U_Equiv(cell, a.U);
      a.Biso = Eight_Pi2 * a.U_Equiv;
      if (a.ADP_Kind == "u_ij") a.U = cell::Convert_U_Betas(a.U, cell);
      if (a.ADP_Kind == "b_ij") a.U = cell::Convert_B_Betas(a.U, cell);
      a.ADP_Kind = "beta";
    } else {
      a.U_Equiv = 0.05f;
      a.Biso = 3.9478416f;
      a.Thermal_Kind = "isotr";
    }
  }
}

}  // namespace vdl::structure_io
