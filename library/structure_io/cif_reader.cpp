#include "vdl/structure_io/cif_reader.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vdl/cell/displacement.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/cif_items.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::structure_io {

namespace {

constexpr float Eight_Pi2 = 78.95683f;
constexpr std::string_view Mess_Atoms = " Error reading atoms";
constexpr std::string_view Mess_No_Symmetry = " => No Space Group/No Symmetry information in this file ";

// One value of a CIF: a bare word, a quoted text or a text field.
struct Token {
  std::string text;
  int32_t line = 0;
  bool quoted = false;
};

// One loop_: its data names in lower case and its values in file order.
struct Loop {
  std::vector<std::string> names;
  std::vector<Token> values;
  int32_t end_line = 0;  // the line of the token that ended it, or after the range

  int32_t Column(std::string_view name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return static_cast<int32_t>(k);
    return -1;
  }
};

// The values of lines[first-1 .. last-1] as CIF reads them: blank-separated
// words; a quote opens a quoted value only at the start of a word and closes
// it only before a blank or the line end (so O25' is a word); "#" at the
// start of a word opens a comment; a line beginning with ";" opens a text
// field that runs to the next such line.
std::vector<Token> Tokens(Lines_View lines, int32_t first, int32_t last) {
  std::vector<Token> out;
  const int32_t hi = detail::Last_In(lines, last);
  for (int32_t i = std::max(first, 1); i <= hi; ++i) {
    std::string_view line = detail::Line_At(lines, i);
    if (!line.empty() && line[0] == ';') {
      Token t{std::string(vdl::Used(line.substr(1))), i, true};
      int32_t j = i + 1;
      while (j <= hi && (detail::Line_At(lines, j).empty() || detail::Line_At(lines, j)[0] != ';')) {
        if (t.text.empty()) t.text = std::string(vdl::Used(detail::Line_At(lines, j)));
        ++j;
      }
      out.push_back(std::move(t));
      if (j > hi) break;
      i = j;
      line = detail::Line_At(lines, j).substr(1);
    }
    std::size_t p = 0;
    while (p < line.size()) {
      while (p < line.size() && line[p] == ' ') ++p;
      if (p >= line.size() || line[p] == '#') break;
      const char c = line[p];
      if (c == '\'' || c == '"') {
        std::size_t q = p + 1;
        while (q < line.size() && !(line[q] == c && (q + 1 == line.size() || line[q + 1] == ' '))) ++q;
        out.push_back({std::string(line.substr(p + 1, q - p - 1)), i, true});
        p = q + 1;
      } else {
        const std::size_t q = std::min(line.find(' ', p), line.size());
        out.push_back({std::string(line.substr(p, q - p)), i, false});
        p = q;
      }
    }
  }
  return out;
}

// True for the unquoted word loop_, any case.
bool Is_Loop(const Token& t) {
  static constexpr std::string_view word = "loop_";
  if (t.quoted || t.text.size() != word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (static_cast<char>(t.text[k] >= 'A' && t.text[k] <= 'Z' ? t.text[k] + 32 : t.text[k]) != word[k])
      return false;
  return true;
}

bool Is_Reserved(const Token& t) {
  if (t.quoted || t.text.size() < 5) return false;
  const char c = static_cast<char>(t.text[0] | 0x20);
  if (c != 'l' && c != 'd' && c != 's' && c != 'g') return false;
  const std::string low = strings::Lower_Copy(t.text);
  for (const std::string_view w : {"loop_", "data_", "save_", "global_", "stop_"})
    if (low.compare(0, w.size(), w) == 0) return true;
  return false;
}

bool Is_Name(const Token& t) { return !t.quoted && !t.text.empty() && t.text[0] == '_'; }

std::vector<Loop> Loops(const std::vector<Token>& tokens, int32_t after_last) {
  std::vector<Loop> loops;
  for (std::size_t k = 0; k < tokens.size();) {
    if (!Is_Loop(tokens[k])) {
      ++k;
      continue;
    }
    Loop loop;
    ++k;
    while (k < tokens.size() && Is_Name(tokens[k]))
      loop.names.push_back(strings::Lower_Copy(tokens[k++].text));
    while (k < tokens.size() && !Is_Name(tokens[k]) && !Is_Reserved(tokens[k]))
      loop.values.push_back(tokens[k++]);
    loop.end_line = k < tokens.size() ? tokens[k].line : after_last;
    loops.push_back(std::move(loop));
  }
  return loops;
}

const Loop* Loop_With(const std::vector<Loop>& loops, std::string_view name) {
  for (const auto& l : loops)
    if (l.Column(name) >= 0 && !l.names.empty()) return &l;
  return nullptr;
}

void Value_Sigma(std::string_view word, float& value, float& sigma) {
  std::array<float, 1> v{}, s{};
  int32_t n = 0;
  strings::Get_Numbers_Sigmas(word, v, s, n);
  value = n >= 1 ? v[0] : 0.0f;
  sigma = n >= 1 ? s[0] : 0.0f;
}

// The atoms of the atom loop and the U_ij of the anisotropic loop. False
// when there is no loop with x, y and z.
bool Atoms_From_Loops(const std::vector<Loop>& loops, std::vector<atoms::Atom>& out, int32_t& end_line) {
  const Loop* loop = Loop_With(loops, "_atom_site_fract_x");
  if (!loop) return false;
  const int32_t cx = loop->Column("_atom_site_fract_x"), cy = loop->Column("_atom_site_fract_y"),
                cz = loop->Column("_atom_site_fract_z");
  if (cy < 0 || cz < 0) return false;
  const int32_t c_label = loop->Column("_atom_site_label"), c_type = loop->Column("_atom_site_type_symbol"),
                c_occ = loop->Column("_atom_site_occupancy"), c_u = loop->Column("_atom_site_u_iso_or_equiv"),
                c_b = loop->Column("_atom_site_b_iso_or_equiv");
  const std::size_t ncol = loop->names.size();
  const std::size_t nrec = loop->values.size() / ncol;
  end_line = loop->end_line;
  out.reserve(nrec);
  for (std::size_t r = 0; r < nrec; ++r) {
    auto word = [&](int32_t c) -> std::string_view {
      return c < 0 ? std::string_view()
                   : std::string_view(loop->values[r * ncol + static_cast<std::size_t>(c)].text);
    };
    atoms::Atom a;
    atoms::Init_Atom(a);
    a.Label = vdl::Fit(c_label >= 0 ? word(c_label) : word(c_type), atoms::Label_Length);
    if (c_type >= 0) {
      a.Scatt_Symbol = vdl::Fit(word(c_type), atoms::Scatt_Symbol_Length);
      a.Chem_Symbol = detail::Chem_Symbol_Of(word(c_type));
    } else {
      a.Chem_Symbol = detail::Chem_Symbol_Of(a.Label);
      a.Scatt_Symbol = a.Chem_Symbol;
    }
    for (std::size_t k = 0; k < 3; ++k)
      Value_Sigma(word(k == 0 ? cx : k == 1 ? cy : cz), a.Coords[k], a.Coords_Sigma[k]);
    if (c_occ >= 0) {
      Value_Sigma(word(c_occ), a.Occ, a.Occ_Sigma);
    } else {
      a.Occ = 1.0f;
    }
    float v = 0.0f, s = 0.0f;
    if (c_u >= 0) {
      Value_Sigma(word(c_u), v, s);
      a.U_Equiv = v;
      a.Biso = Eight_Pi2 * v;
      a.Biso_Sigma = Eight_Pi2 * s;
    } else if (c_b >= 0) {
      Value_Sigma(word(c_b), v, s);
      a.U_Equiv = v / Eight_Pi2;
      a.Biso = v;
      a.Biso_Sigma = s;
    }
    a.ADP_Kind = "u_ij";
    out.push_back(std::move(a));
  }

  const Loop* an = Loop_With(loops, "_atom_site_aniso_label");
  if (!an) return true;
  static constexpr std::array<std::string_view, 6> u_names = {
      "_atom_site_aniso_u_11", "_atom_site_aniso_u_22", "_atom_site_aniso_u_33",
      "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23"};
  std::array<int32_t, 6> cu{};
  for (std::size_t k = 0; k < 6; ++k)
    if ((cu[k] = an->Column(u_names[k])) < 0) return true;
  const int32_t cl = an->Column("_atom_site_aniso_label");
  const std::size_t nc = an->names.size();
  // The first atom of each label.
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = out.size(); i-- > 0;) index[out[i].Label] = i;
  for (std::size_t r = 0; r < an->values.size() / nc; ++r) {
    const std::string label = vdl::Fit(an->values[r * nc + static_cast<std::size_t>(cl)].text,
                                       atoms::Label_Length);
    const auto found = index.find(label);
    if (found == index.end()) continue;
    atoms::Atom* const it = &out[found->second];
    for (std::size_t k = 0; k < 6; ++k)
      Value_Sigma(an->values[r * nc + static_cast<std::size_t>(cu[k])].text, it->U[k], it->U_Sigma[k]);
    it->Thermal_Kind = "aniso";
    it->Biso = 0.0f;
    it->Biso_Sigma = 0.0f;
  }
  return true;
}

void Store_Atoms(std::vector<atoms::Atom>& read, atoms::Atom_List& list) {
  if (read.empty()) return;
  atoms::Allocate_Atom_List(static_cast<int32_t>(read.size()), list);
  if (list.Atoms.size() == read.size()) list.Atoms = std::move(read);
}

// The operator texts of the symmetry loop (or of a single item).
bool Operator_Texts(const std::vector<Loop>& loops, Lines_View lines, int32_t first, int32_t last,
                    std::vector<std::string>& ops) {
  const Loop* loop = Loop_With(loops, "_symmetry_equiv_pos_as_xyz");
  int32_t c = loop ? loop->Column("_symmetry_equiv_pos_as_xyz") : -1;
  if (!loop) {
    loop = Loop_With(loops, "_space_group_symop_operation_xyz");
    c = loop ? loop->Column("_space_group_symop_operation_xyz") : -1;
  }
  if (loop) {
    const std::size_t nc = loop->names.size();
    for (std::size_t r = 0; r < loop->values.size() / nc; ++r) {
      const std::string& t = loop->values[r * nc + static_cast<std::size_t>(c)].text;
      if (t == "?" || t == ".") continue;
      if (static_cast<int32_t>(ops.size()) == Max_Cif_Operators) return false;
      ops.push_back(vdl::Fit(t, 60));
    }
    return true;
  }
  std::vector<std::string> table(static_cast<std::size_t>(Max_Cif_Operators));
  int32_t n = 0;
  bool overflow = false;
  Read_Cif_Symm(lines, first, last, n, table, 60, &overflow);
  table.resize(static_cast<std::size_t>(n));
  ops = std::move(table);
  return !overflow;
}

bool Built(symmetry::Space_Group& group) {
  if (!symmetry::Err_Symmetry) return true;
  group = symmetry::Space_Group{};
  return false;
}

// True when the two groups have the same operators, as sets and with
// translations compared modulo lattice translations.
bool Same_Operators(const symmetry::Space_Group& a, const symmetry::Space_Group& b) {
  if (a.General_Multiplicity != b.General_Multiplicity || a.Operators.size() != b.Operators.size())
    return false;
  const auto same = [](const symmetry::Sym_Op& p, const symmetry::Sym_Op& q) {
    if (p.Rotation != q.Rotation) return false;
    for (int i = 0; i < 3; ++i) {
      const float d = p.Translation[i] - q.Translation[i];
      if (std::fabs(d - std::nearbyint(d)) > 1.0e-3f) return false;
    }
    return true;
  };
  for (const symmetry::Sym_Op& p : a.Operators)
    if (std::none_of(b.Operators.begin(), b.Operators.end(), [&](const auto& q) { return same(p, q); }))
      return false;
  return true;
}

// The operators of the list each with every centring translation added,
// each product once; empty when a text does not read or the list outgrows
// the file's bound.
std::vector<std::string> With_Centring(const std::vector<std::string>& ops,
                                       const std::vector<symmetry::Vec3R>& centring) {
  std::vector<std::string> out;
  for (const symmetry::Vec3R& c : centring)
    for (const std::string& text : ops) {
      symmetry::Init_Err_Symmetry();
      symmetry::Rot3 r{};
      symmetry::Vec3R t{};
      symmetry::Read_Op_String(text, 1, r, &t, false);
      if (symmetry::Err_Symmetry) return {};
      for (int i = 0; i < 3; ++i) {
        const float v = t[i] + c[static_cast<std::size_t>(i)];
        t[i] = v - std::floor(v);
      }
      std::string product = symmetry::Get_Op_Text(r, t);
      if (std::find(out.begin(), out.end(), product) != out.end()) continue;
      if (static_cast<int32_t>(out.size()) == Max_Cif_Operators) return {};
      out.push_back(std::move(product));
    }
  symmetry::Init_Err_Symmetry();
  return out;
}

}  // namespace

void Read_Cif_Atoms(Lines_View lines, int32_t& first, int32_t last, int32_t& n_atoms,
                    atoms::Atom_List& atoms) {
  atoms = atoms::Atom_List{};
  n_atoms = 0;
  const std::vector<Loop> loops = Loops(Tokens(lines, first, last), last + 1);
  std::vector<atoms::Atom> read;
  int32_t end_line = first;
  if (!Atoms_From_Loops(loops, read, end_line)) {
    Set_Err_Formats(Mess_Atoms);
    return;
  }
  first = end_line;
  Store_Atoms(read, atoms);
  n_atoms = atoms.N_Atoms;
}

namespace {

// The first n_lines of lines as all, the first line of block phase and the
// line after it (the next block's first, or the count of all); false with
// the error when the file holds too many blocks or phase is out of range.
bool Block_Lines(Lines_View lines, int32_t n_lines, std::optional<int32_t> phase, Lines_View& all,
                 int32_t& first, int32_t& last) {
  const int32_t n = std::clamp<int32_t>(n_lines, 0, static_cast<int32_t>(lines.size()));
  all = lines.first(static_cast<std::size_t>(n));
  // Blocks: entry k the first line of block k.
  std::vector<int32_t> starts;
  int32_t scan = 0;
  for (int32_t i = 1; i <= n && scan == 0; ++i) {
    const std::string_view l = all[static_cast<std::size_t>(i - 1)];
    if (detail::Begins_No_Case(l, "data_") && !detail::Begins_No_Case(l, "data_global")) scan = i;
  }
  if (scan == 0) {
    starts.push_back(1);
  } else {
    for (int32_t i = scan; i <= n; ++i) {
      if (!detail::Begins_No_Case(all[static_cast<std::size_t>(i - 1)], "data_")) continue;
      if (static_cast<int32_t>(starts.size()) == Max_Cif_Blocks) {
        Set_Err_Formats(" => Too many phases in this file ");
        return false;
      }
      starts.push_back(i);
    }
  }
  const int32_t p = phase.value_or(1);
  if (p < 1 || p > Max_Cif_Blocks) {
    Set_Err_Formats(" => Phase number out of range: " + std::to_string(p));
    return false;
  }
  const auto entry = [&](int32_t k) { return k <= static_cast<int32_t>(starts.size()) ? starts[k - 1] : n; };
  first = entry(p);
  last = entry(p + 1);
  return true;
}

void Block_Cell(Lines_View all, int32_t first, int32_t last, cell::Cell_Type& cell,
                std::optional<std::string_view> frame, std::array<bool, 6>* read) {
  std::array<float, 6> par{}, sig{};
  int32_t at = first;
  Read_Cif_Cell(all, at, last, par, &sig, read);
  cell::Set_Crystal_Cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, frame.value_or("A"),
                         cell::Vec3R{sig[0], sig[1], sig[2]}, cell::Vec3R{sig[3], sig[4], sig[5]});
  // A cell that is not finite or has no volume is no cell for any program.
  if (cell::Err_Cell) Set_Err_Formats(" =>" + std::string(vdl::Used(cell::Err_Cell_Mess)));
}

// Why a group built from a list of n operators is not the list's group:
// empty when it is.
std::string Not_Whole(symmetry::Space_Group& listed, std::size_t n) {
  if (!Built(listed)) {
    const std::string m = vdl::Trimmed(std::string(vdl::Used(symmetry::Err_Symmetry_Mess)), vdl::Trim::Both);
    symmetry::Init_Err_Symmetry();
    return m.empty() ? std::string("they build no space group") : m;
  }
  if (static_cast<std::size_t>(listed.General_Multiplicity) == n) return {};
  return "they close to a group of " + std::to_string(listed.General_Multiplicity) + " operators";
}

// The name of the block that opens at line first (1-based), or its line.
std::string Block_Name(Lines_View all, int32_t first) {
  if (first >= 1 && static_cast<std::size_t>(first) <= all.size()) {
    const std::string l = vdl::Trimmed(std::string(all[static_cast<std::size_t>(first - 1)]),
                                       vdl::Trim::Both);
    if (detail::Begins_No_Case(l, "data_")) return l;
  }
  return "at line " + std::to_string(first);
}

std::string No_Group_Message(std::size_t n, Lines_View all, int32_t first, std::string_view file_name,
                             const std::string& why) {
  return " => The " + std::to_string(n) + " symmetry operators of block " + Block_Name(all, first) +
         (file_name.empty() ? "" : " of " + std::string(file_name)) + " are no group: " + why;
}

// The group of the block: the H-M symbol, else the Hall symbol (built as a
// Hall symbol, though "P 2" reads as an H-M symbol too), else the
// operators; a symbol the builder refuses gives way to the next form.
// False with the error when none gives a group.
bool Block_Group(const std::vector<Loop>& loops, Lines_View all, int32_t first, int32_t last,
                 std::string_view file_name, symmetry::Space_Group& group) {
  std::string hm, hall, refused;
  int32_t at = first;
  Read_Cif_HM(all, at, last, hm);
  at = first;
  Read_Cif_Hall(all, at, last, hall);
  bool built = false;
  for (const bool is_hall : {false, true}) {
    const std::string symbol = vdl::Fit(is_hall ? hall : hm, 20);
    if (symbol.empty() || built) continue;
    if (is_hall)
      symmetry::Set_SpaceGroup(symbol, group, std::nullopt, std::nullopt, "HAL");
    else
      symmetry::Set_SpaceGroup(symbol, group);
    built = Built(group);
    if (!built) refused = std::string(vdl::Used(symmetry::Err_Symmetry_Mess));
  }
  std::vector<std::string> ops;
  if (!Operator_Texts(loops, all, first, last, ops)) {
    Set_Err_Formats(" => Too many symmetry operators in this file (more than 192)");
    return false;
  }
  // The file's own list of operators decides: a symbol read otherwise than
  // its writer meant (a compact symbol such as Pm-3m, or an H-M symbol
  // without the origin choice or the rhombohedral axes of the list) gives
  // other operators, and the group is then the one of the list (named by
  // its setting in the table when it is one).
  // The list is the whole group, or one operator per coset of the
  // centring translations of the symbol when the writer left those out.
  // A list that is neither stops the reading: the symbol is not put in its
  // place.
  if (built && !ops.empty()) {
    symmetry::Space_Group listed;
    symmetry::Set_SpaceGroup("", listed, ops, static_cast<int32_t>(ops.size()), "GEN");
    std::string why = Not_Whole(listed, ops.size());
    if (!why.empty() && group.Centring_Vectors.size() > 1) {
      const std::vector<std::string> centred = With_Centring(ops, group.Centring_Vectors);
      if (!centred.empty()) {
        symmetry::Space_Group with_centring;
        symmetry::Set_SpaceGroup("", with_centring, centred, static_cast<int32_t>(centred.size()), "GEN");
        if (Not_Whole(with_centring, centred.size()).empty()) {
          why.clear();
          listed = std::move(with_centring);
        }
      }
    }
    if (!why.empty()) {
      group = symmetry::Space_Group{};
      Set_Err_Formats(No_Group_Message(ops.size(), all, first, file_name, why));
      return false;
    }
    if (!Same_Operators(group, listed)) group = std::move(listed);
  }
  if (built) return true;
  if (ops.empty()) {
    Set_Err_Formats(refused.empty() ? std::string(Mess_No_Symmetry)
                                    : " => Space group not built: " + refused);
    return false;
  }
  symmetry::Set_SpaceGroup("", group, ops, static_cast<int32_t>(ops.size()), "GEN");
  if (!Built(group)) {
    Set_Err_Formats(No_Group_Message(ops.size(), all, first, file_name, Not_Whole(group, ops.size())));
    return false;
  }
  return true;
}

}  // namespace

void Read_Cif_Cell_Group(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                         symmetry::Space_Group& group, std::array<bool, 6>* cell_read,
                         std::optional<std::string_view> frame, std::optional<int32_t> phase,
                         std::string_view file_name) {
  group = symmetry::Space_Group{};
  Lines_View all;
  int32_t first = 1, last = 1;
  if (!Block_Lines(lines, n_lines, phase, all, first, last)) return;
  Block_Cell(all, first, last, cell, frame, cell_read);
  if (Err_Formats) return;
  Block_Group(Loops(Tokens(all, first, last), last + 1), all, first, last, file_name, group);
}

void Read_Cif_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int32_t> phase,
                        std::string_view file_name) {
  atoms = atoms::Atom_List{};
  group = symmetry::Space_Group{};
  Lines_View all;
  int32_t first = 1, last = 1;
  if (!Block_Lines(lines, n_lines, phase, all, first, last) || Err_Formats) return;
  Block_Cell(all, first, last, cell, frame, nullptr);
  if (Err_Formats) return;

  const std::vector<Loop> loops = Loops(Tokens(all, first, last), last + 1);
  std::vector<atoms::Atom> read;
  int32_t end_line = first;
  if (!Atoms_From_Loops(loops, read, end_line)) {
    Set_Err_Formats(Mess_Atoms);
    return;
  }
  Store_Atoms(read, atoms);
  if (!Block_Group(loops, all, first, last, file_name, group)) return;

  const float general = static_cast<float>(std::max<int32_t>(group.General_Multiplicity, 1));
  for (auto& a : atoms.Atoms) {
    a.Multiplicity = symmetry::Get_Site_Multiplicity(a.Coords, group);
    a.Occ = a.Occ * static_cast<float>(a.Multiplicity) / general;
    if (a.Occ < 1.0e-5f) a.Occ = static_cast<float>(a.Multiplicity) / general;
    if (a.Thermal_Kind != "aniso") {
      a.Biso = Eight_Pi2 * a.U_Equiv;
      a.Thermal_Kind = "isotr";
    } else {
      // The standard deviations go with their values, so that a writer
      // converting the betas back gives the file's own.
      a.U = cell::Convert_U_Betas(a.U, cell);
      a.U_Sigma = cell::Convert_U_Betas(a.U_Sigma, cell);
      a.ADP_Kind = "beta";
    }
  }
}

}  // namespace vdl::structure_io
