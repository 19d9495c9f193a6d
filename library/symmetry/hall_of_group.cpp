#include "vdl/symmetry/hall_of_group.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/closure.hpp"
#include "vdl/symmetry/hall_symbols.hpp"
#include "vdl/symmetry/internal.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

Rot3 Rows(std::array<std::array<int32_t, 3>, 3> r) {
  Rot3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
  return m;
}

}  // namespace

const std::array<Hall_Rotation, Hall_Rotation_Matrices + 1> Hall_Rotations = {{
    {Rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}), 2, 'x', ' '},
    {Rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), 2, 'y', ' '},
    {Rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), 2, 'z', ' '},
    {Rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}), 3, 'x', ' '},
    {Rows({{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}), 3, 'y', ' '},
    {Rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}), 3, 'z', ' '},
    {Rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}), 4, 'x', ' '},
    {Rows({{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}), 4, 'y', ' '},
    {Rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}), 4, 'z', ' '},
    {Rows({{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}), 6, 'x', ' '},
    {Rows({{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}), 6, 'y', ' '},
    {Rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}), 6, 'z', ' '},
    {Rows({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}), 2, '\'', 'x'},
    {Rows({{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}), 2, '\'', 'y'},
    {Rows({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}), 2, '\'', 'z'},
    {Rows({{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}), 2, '"', 'x'},
    {Rows({{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}), 2, '"', 'y'},
    {Rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}), 2, '"', 'z'},
    {Rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}), 3, '*', ' '},
    {Rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 1, ' ', ' '},
}};

const std::array<Hall_Translation, 8> Hall_Translations = {{{'n', {6, 6, 6}},
                                                            {'a', {6, 0, 0}},
                                                            {'b', {0, 6, 0}},
                                                            {'c', {0, 0, 6}},
                                                            {'d', {3, 3, 3}},
                                                            {'u', {3, 0, 0}},
                                                            {'v', {0, 3, 0}},
                                                            {'w', {0, 0, 3}}}};

namespace {

using T3 = std::array<int32_t, 3>;

struct Hall_Token {
  int32_t Order = 0;  // signed rotation kind; -1 the inversion
  char Axis = ' ';
  char Reference = ' ';
  std::string Translation;  // a screw digit or up to three letters
};

int32_t Sum(const T3& t) { return t[0] + t[1] + t[2]; }

T3 Reduced_By(const T3& t, const T3& c) {
  T3 r;
  for (int i = 0; i < 3; ++i) r[i] = Mod12(t[i] - c[i] + 48);
  return r;
}

// Replaces t by its reduction by a centring vector of the letter whenever
// that lowers the sum of its components.
void Centring_Reduction(char letter, T3& t) {
  std::vector<T3> vectors;
  switch (letter) {
    case 'A': vectors = {{0, 6, 6}}; break;
    case 'B': vectors = {{6, 0, 6}}; break;
    case 'C': vectors = {{6, 6, 0}}; break;
    case 'I': vectors = {{6, 6, 6}}; break;
    case 'R': vectors = {{8, 4, 4}, {4, 8, 8}}; break;
    case 'F': vectors = {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}}; break;
    default: return;
  }
  const T3 original = t;
  for (const auto& c : vectors) {
    const T3 r = Reduced_By(original, c);
    if (Sum(r) < Sum(t)) t = r;
  }
}

std::string Letters_Of(T3 t) {
  std::string letters;
  for (int pass = 0; pass < 3 && t != T3{}; ++pass)
    for (const auto& h : Hall_Translations) {
      const T3 r{t[0] - h.T[0], t[1] - h.T[1], t[2] - h.T[2]};
      if (r[0] >= 0 && r[1] >= 0 && r[2] >= 0) {
        t = r;
        letters += h.Letter;
        break;
      }
    }
  return letters;
}

int32_t Abs_Order(const Hall_Token& t) { return t.Order < 0 ? -t.Order : t.Order; }

void Order_Two(std::vector<Hall_Token>& k, std::size_t a) {
  if (Abs_Order(k[a + 1]) > Abs_Order(k[a]) ||
      (Abs_Order(k[a + 1]) == Abs_Order(k[a]) && k[a + 1].Axis == 'z'))
    std::swap(k[a], k[a + 1]);
}

void Move_To_End(std::vector<Hall_Token>& k, std::size_t from, std::size_t end) {
  const Hall_Token t = k[from];
  for (std::size_t i = from; i + 1 < end; ++i) k[i] = k[i + 1];
  k[end - 1] = t;
}

using Op_Set = std::set<std::pair<Rot3, T3>>;

// Every operator of the group of a reduced set, translations in twelfths.
Op_Set Whole_Group(std::span<const Sym_Op> reduced, int32_t code, const Vec3R& centre,
                   std::span<const Vec3R> centring) {
  Op_Set ops;
  const auto c2 = Twelfths({2.0f * centre[0], 2.0f * centre[1], 2.0f * centre[2]});
  std::vector<T3> lattice{T3{}};
  for (const auto& v : centring) lattice.push_back(Twelfths(v));
  for (const auto& op : reduced) {
    const Seitz_Op w = To_Seitz(op.Rotation, op.Translation);
    std::vector<Seitz_Op> both{w};
    if (code != 1) {
      Seitz_Op m{Negated(w.R), {}};
      for (int i = 0; i < 3; ++i) m.T[i] = Mod12((code == 0 ? c2[i] : 0) - w.T[i]);
      both.push_back(m);
    }
    for (const auto& l : lattice)
      for (const auto& b : both)
        ops.insert({b.R, {Mod12(b.T[0] + l[0]), Mod12(b.T[1] + l[1]), Mod12(b.T[2] + l[2])}});
  }
  return ops;
}

}  // namespace

int32_t Find_Settings_Row_Of_Group(std::span<const Sym_Op> reduced, int32_t centro_code,
                                   const Vec3R& inversion_centre, std::span<const Vec3R> centring,
                                   int32_t number) {
  namespace sgt = vdl::space_group_tables;
  const Op_Set wanted = Whole_Group(reduced, centro_code, inversion_centre, centring);
  const detail::Scoped_Lattice_And_Error keep;  // the trial symbols below change both
  int32_t found = 0;
  std::vector<Rot3> rot(24);
  std::vector<Vec3R> tr(24);
  for (std::size_t k = 0; k < sgt::Settings_Table.size() && found == 0; ++k) {
    const auto& row = sgt::Settings_Table[k];
    if (number != 0 && row.Number != number) continue;
    int32_t system = 0, code = 0, lattice = 0, n = 0, gens = 0;
    std::string symbol;
    Vec3R centre{};
    Interpret_Hall_Symbol(system, code, lattice, n, rot, tr, symbol, centre, gens, row.Hall_Symbol);
    if (Err_Symmetry) continue;
    std::vector<Sym_Op> ops;
    for (int32_t i = 0; i < n; ++i) ops.push_back(Sym_Op{rot[i], tr[i]});
    const std::span<const Vec3R> lattice_vectors(
        Current_Centring_Vectors.data() + 1,
        static_cast<std::size_t>(std::clamp(Current_Num_Centring - 1, 0, Max_Centring_Vectors - 1)));
    if (Whole_Group(ops, code, centre, lattice_vectors) == wanted) found = static_cast<int32_t>(k) + 1;
  }
  return found;
}

namespace {

// The reduced operators of a group as Find_Hall_Symbol works on them: the
// first n (at most 24) rotations and translations.
struct Reduced_Ops {
  std::vector<Rot3> rot;
  std::vector<Vec3R> tr;
};

// The token of an inversion centre off the origin (centrosymmetry code 0);
// and, in a centric group, each improper operator replaced by its product
// with the inversion, a proper one, so that the tokens are all rotations.
void Take_Out_Inversion(const Space_Group& group, char letter, Reduced_Ops& ops,
                        std::vector<Hall_Token>& tokens) {
  const Rot3 inv = Negated(Identity_Rotation());
  T3 inversion_t{};
  if (group.Centrosymmetry_Code == 0) {
    for (int i = 0; i < 3; ++i) {
      const double v = 24.0 * static_cast<double>(group.Inversion_Centre[i]);
      inversion_t[i] = std::fabs(v) < 1.0e6 ? static_cast<int32_t>(std::lround(v)) : 0;
    }
    T3 t = inversion_t;
    Centring_Reduction(letter, t);
    tokens.push_back(Hall_Token{-1, 'z', ' ', Letters_Of(t)});
  }
  if (group.Centrosymmetry_Code != 1)
    for (std::size_t k = 0; k < ops.rot.size(); ++k)
      if (vdl::math3d::Determinant_I3(ops.rot[k]) < 0 && ops.rot[k] != inv) {
        ops.rot[k] = Negated(ops.rot[k]);
        for (int i = 0; i < 3; ++i)
          ops.tr[k][i] = static_cast<float>(Mod12(inversion_t[i])) / 12.0f - ops.tr[k][i];
      }
}

// Candidates: operators whose rotation (or its negative) is a Hall matrix,
// other than the identity and the inversion, moved to the front by falling
// order (6 first). Returns their number; counts[k] is the number of
// candidates of order k, with the threefolds not counted beside a sixfold.
int32_t Order_Candidates(Reduced_Ops& ops, std::array<int32_t, 7>& counts) {
  const Rot3 ident = Identity_Rotation();
  const Rot3 inv = Negated(ident);
  const int32_t n = static_cast<int32_t>(ops.rot.size());
  std::vector<char> dropped(ops.rot.size(), 0);
  for (int32_t k = 0; k < n; ++k) {
    bool known = false;
    for (int h = 0; h < Hall_Rotation_Matrices; ++h)
      known = known || ops.rot[k] == Hall_Rotations[h].R || Negated(ops.rot[k]) == Hall_Rotations[h].R;
    dropped[k] = !known || ops.rot[k] == ident || ops.rot[k] == inv;
  }
  auto abs_kind = [&](int32_t k) { return std::abs(Get_Rotation_Kind(ops.rot[k])); };
  counts.fill(0);
  for (int32_t k = 0; k < n; ++k)
    if (!dropped[k]) ++counts[abs_kind(k)];
  int32_t front = 0;
  for (int kind = 6; kind >= 1; --kind) {
    if (counts[kind] == 0) continue;
    for (int32_t k = 0; k < n; ++k)
      if (!dropped[k] && abs_kind(k) == kind) {
        std::swap(ops.rot[k], ops.rot[front]);
        std::swap(ops.tr[k], ops.tr[front]);
        std::swap(dropped[k], dropped[front]);
        ++front;
      }
  }
  counts.fill(0);
  for (int32_t k = 0; k < front; ++k) ++counts[abs_kind(k)];
  if (counts[6] > 0) counts[3] = 0;
  return front;
}

// The token of one candidate: its order, its axis symbol and its
// translation, a screw along its own axis written as a digit.
Hall_Token Token_Of(const Rot3& rot, const Vec3R& tr, char letter) {
  const int32_t kind = Get_Rotation_Kind(rot);
  const int32_t ak = std::abs(kind);
  Hall_Token tok;
  tok.Order = kind;
  const Rot3 proper = kind < 0 ? Negated(rot) : rot;
  for (int h = 0; h < Hall_Rotation_Matrices; ++h)
    if (Hall_Rotations[h].Kind == ak && Hall_Rotations[h].R == proper) {
      tok.Axis = Hall_Rotations[h].Axis;
      tok.Reference = Hall_Rotations[h].Reference;
      break;
    }
  T3 t;
  const auto tw = Twelfths(tr);
  for (int i = 0; i < 3; ++i) t[i] = Mod12(tw[i]);
  Centring_Reduction(letter, t);
  if ((ak == 3 || ak == 6) && tok.Axis >= 'x' && tok.Axis <= 'z') {
    const int along = tok.Axis - 'x';
    bool across_zero = true;
    for (int i = 0; i < 3; ++i)
      if (i != along && t[i] != 0) across_zero = false;
    if (across_zero) {
      const int v = t[along];
      std::string digit;
      if (ak == 3) digit = v == 4 ? "1" : (v == 8 ? "2" : "");
      if (ak == 6) digit = v == 2 ? "1" : v == 4 ? "2" : v == 8 ? "4" : v == 10 ? "5" : "";
      if (!digit.empty()) {
        tok.Translation = digit;
        t[along] = 0;
      }
    }
  }
  tok.Translation += Letters_Of(t);
  return tok;
}

// Whether a candidate's token is one of the generators of the symbol, from
// the orders present in the group.
bool Is_Generator(const Hall_Token& tok, const std::array<int32_t, 7>& counts, int32_t candidates) {
  if (candidates == 1) return true;
  const int32_t ak = Abs_Order(tok);
  const char ax = tok.Axis;
  const bool primed = ax == '\'' || ax == '"';
  if (counts[6] > 0 && ((ak == 6 && ax == 'z') || (ak == 2 && primed && tok.Reference == 'z'))) return true;
  if (counts[4] > 0 && ((ak == 4 && ax == 'z') || (ak == 3 && ax == '*') || (ak == 2 && ax == 'x')))
    return true;
  if (counts[3] > 0 && counts[4] == 0 &&
      ((ak == 3 && (ax == 'z' || ax == '*')) || (ak == 2 && (ax == 'z' || ax == 'x' || primed))))
    return true;
  return counts[2] > 0 && counts[3] == 0 && counts[4] == 0 && counts[6] == 0 && ak == 2 &&
         (ax == 'z' || ax == 'x');
}

// Keeps one twofold of each face-diagonal kind and one of a prime and a
// double prime, then puts the tokens in the order of the symbol.
void Prune_And_Order(std::vector<Hall_Token>& tokens) {
  // On rhombohedral axes the three face-diagonal twofolds are all primed:
  // one of each kind stays, the one referred to z when there is one.
  for (const char primed : {'\'', '"'}) {
    int keep = -1;
    for (int k = 0; k < static_cast<int>(tokens.size()); ++k)
      if (tokens[k].Axis == primed &&
          (keep < 0 || (tokens[keep].Reference != 'z' && tokens[k].Reference == 'z')))
        keep = k;
    for (int k = static_cast<int>(tokens.size()) - 1; k >= 0; --k)
      if (tokens[k].Axis == primed && k != keep) tokens.erase(tokens.begin() + k);
  }
  // One of a prime and a double-prime axis goes.
  if (tokens.size() > 1) {
    int prime = -1, dprime = -1;
    for (int k = 0; k < static_cast<int>(tokens.size()); ++k) {
      if (tokens[k].Axis == '\'') prime = k;
      if (tokens[k].Axis == '"') dprime = k;
    }
    if (prime >= 0 && dprime >= 0)
      tokens.erase(tokens.begin() + (tokens[prime].Reference == 'z' ? dprime : prime));
  }
  const std::size_t nt = tokens.size();
  auto order = [&](std::size_t k) { return Abs_Order(tokens[k]); };
  if (nt == 2) {
    Order_Two(tokens, 0);
  } else if (nt == 3) {
    if (order(0) == 1 || order(0) == 3) Move_To_End(tokens, 0, 3);
    if (order(1) == 1 || order(1) == 3) std::swap(tokens[1], tokens[2]);
    Order_Two(tokens, 0);
  } else if (nt == 4) {
    if (order(0) == 1) Move_To_End(tokens, 0, 4);
    if (order(1) == 1) Move_To_End(tokens, 1, 4);
    if (order(2) == 1) std::swap(tokens[2], tokens[3]);
    if (order(0) == 3) Move_To_End(tokens, 0, 3);
    if (order(1) == 3) std::swap(tokens[1], tokens[2]);
    Order_Two(tokens, 0);
  }
}

// The tokens written after the lattice part, each axis symbol left out
// where the position in the symbol implies it.
void Append_Tokens(const std::vector<Hall_Token>& tokens, std::string& text) {
  auto order = [&](std::size_t k) { return Abs_Order(tokens[k]); };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Hall_Token& t = tokens[k];
    text += ' ';
    text += std::to_string(t.Order);
    bool write_axis = true;
    if (k == 0) {
      write_axis = t.Axis != 'z';
    } else if (k == 1) {
      const int32_t first = order(0);
      if (order(1) == 2) {
        if (first == 2 || first == 4)
          write_axis = t.Axis != 'x';
        else if (first == 3 || first == 6)
          write_axis = t.Axis != '\'';
        else
          write_axis = false;
      } else if (order(1) == 1) {
        write_axis = false;
      }
    } else if (k == 2) {
      write_axis = !(order(2) == 1 || order(2) == 3);
    } else {
      write_axis = false;
    }
    if (write_axis) text += t.Axis;
    text += t.Translation;
  }
}

// Hall_Symbol from the derived text, and the row's data when the settings
// table holds the text or, failing that, a row of the same group.
void Fill_From_Settings_Row(Space_Group& group, std::string& text, int32_t n) {
  namespace sgt = vdl::space_group_tables;
  const sgt::Space_Group_Setting* row = nullptr;
  const std::string key = vdl::Fit(text, 16);
  for (const auto& r : sgt::Settings_Table)
    if (vdl::Same_Text(r.Hall_Symbol, key)) {
      row = &r;
      break;
    }
  if (text.empty() || text[0] != '-') text = vdl::Fit(" " + text, 20);
  group.Hall_Symbol = vdl::Fit(text, Hall_Symbol_Length);
  if (!row) {
    const std::size_t nc = group.Centring_Vectors.size();
    const int32_t k = Find_Settings_Row_Of_Group(
        std::span<const Sym_Op>(group.Operators.data(), static_cast<std::size_t>(n)),
        group.Centrosymmetry_Code, group.Inversion_Centre,
        nc > 1 ? std::span<const Vec3R>(group.Centring_Vectors.data() + 1, nc - 1)
               : std::span<const Vec3R>());
    if (k > 0) {
      row = &sgt::Settings_Table[static_cast<std::size_t>(k - 1)];
      group.Hall_Symbol = vdl::Fit(row->Hall_Symbol, Hall_Symbol_Length);
    }
  }
  if (row) {
    group.Group_Number = row->Number;
    group.HM_Symbol = row->HM_Symbol;
    Get_Laue_Name(row->Laue_Index, group.Laue_Class);
    Get_Point_Group_Name(row->PG_Index, group.Point_Group);
    group.Setting_Choice = row->Setting_Code;
    for (int i = 0; i < 3; ++i) {
      group.Asym_Unit[i][0] = static_cast<float>(row->Asym_Box[i]) / 24.0f;
      group.Asym_Unit[i][1] = static_cast<float>(row->Asym_Box[3 + i]) / 24.0f;
    }
  } else {
    group.HM_Symbol = "Unknown";
    group.Setting_Choice = vdl::Fit("User-provided generators ", Class_Name_Length);
  }
}

}  // namespace

void Find_Hall_Symbol(Space_Group& group, std::string* hall_text) {
  const char letter = group.Lattice_Letter.empty() ? 'P' : group.Lattice_Letter[0];
  const int32_t n = std::min<int32_t>(std::min<int32_t>(group.Num_Reduced_Ops, 24),
                                      static_cast<int32_t>(group.Operators.size()));
  Reduced_Ops ops;
  for (int32_t k = 0; k < n; ++k) {
    ops.rot.push_back(group.Operators[k].Rotation);
    ops.tr.push_back(group.Operators[k].Translation);
  }
  std::vector<Hall_Token> tokens;
  std::string text = group.Centrosymmetry_Code == 2 ? std::string("-") + letter : std::string(1, letter);
  Take_Out_Inversion(group, letter, ops, tokens);

  std::array<int32_t, 7> counts{};
  const int32_t candidates = Order_Candidates(ops, counts);
  if (candidates == 0) tokens.push_back(Hall_Token{1, 'z', ' ', ""});
  for (int32_t c = 0; c < candidates; ++c) {
    if (counts[std::abs(Get_Rotation_Kind(ops.rot[c]))] == 0) continue;
    const Hall_Token tok = Token_Of(ops.rot[c], ops.tr[c], letter);
    if (!Is_Generator(tok, counts, candidates)) continue;
    if (tokens.size() >= 4) {
      Set_Err_Symmetry(" Error in generators");
      return;
    }
    tokens.push_back(tok);
  }
  Prune_And_Order(tokens);
  Append_Tokens(tokens, text);
  // Every token is a proper rotation in a centric group, so a second "-"
  // only ever belongs to an acentric group's improper generators ("P -2 -2")
  // and is kept.
  text = vdl::Fit(text, 20);
  Fill_From_Settings_Row(group, text, n);
  if (hall_text) *hall_text = text;
}

}  // namespace vdl::symmetry
