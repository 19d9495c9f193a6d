// Coset representatives, the k test, the choice of generators and the
// listing of the little group.
#include <algorithm>
#include <cmath>
#include <string>

#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace modalis::little_group {

namespace {

namespace sym = vdl::symmetry;

// A k - kR beyond this is no reciprocal-lattice vector the test can tell
// (a float has no fraction left there).
constexpr float Max_Reciprocal_Shift = 1.0e6f;

// The result of the write is dropped on purpose: trouble with the listing does not stop the
// calculation.
void Out(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(unit, format, items);
}

bool Refuse(Little_Group& lg, std::string_view message) {
  lg.error = true;
  lg.message = std::string(message);
  return false;
}

// Translations become whole twenty-fourths, so 1/4, 1/3 and 1/2 turn into 6, 8 and 12 and later
// products stay exact. The last row remains 0 0 0 1.
Seitz To_Seitz(const sym::Sym_Op& op) {
  Seitz m = Identity_Seitz();
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = op.Rotation[i][j];
    m[i][3] = static_cast<int32_t>(std::lround(24.0f * op.Translation[i]));
  }
  return m;
}

sym::Rot3 Rotation_Of(const Seitz& m) {
  sym::Rot3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = m[i][j];
  return r;
}

sym::Vec3R Translation_Of(const Seitz& m) {
  sym::Vec3R t{};
  for (std::size_t i = 0; i < 3; ++i) t[i] = static_cast<float>(m[i][3]) / 24.0f;
  return t;
}

std::string Seitz_Text(const Seitz& m, std::size_t length) {
  return sym::Get_Op_Text(Rotation_Of(m), Translation_Of(m), length);
}

// Together with the determinant the trace tells the kind of rotation: -1 with determinant 1 is a
// twofold axis, -3 with determinant -1 the inversion.
int32_t Trace(const Seitz& m) { return m[0][0] + m[1][1] + m[2][2]; }

int32_t Determinant(const Seitz& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The centring condition of the lattice on the integer shift m = kR - k.
bool Centring_Holds(std::string_view letters, const std::array<int64_t, 3>& m) {
  const char second = letters.size() > 1 ? letters[1] : ' ';
  if (second == 'A') return (m[1] + m[2]) % 2 == 0;
  if (second == 'B') return (m[0] + m[2]) % 2 == 0;
  if (second == 'C') return (m[0] + m[1]) % 2 == 0;
  if (vdl::Used(letters) == "HR") return (-m[0] + m[1] + m[2]) % 3 == 0;
  if (second == 'F') return (m[0] + m[1]) % 2 == 0 && (m[1] + m[2]) % 2 == 0;
  if (second == 'I') return (m[0] + m[1] + m[2]) % 2 == 0;
  // Any other letter sets no condition, so each integer shift is accepted.
  return true;
}

bool Get_Coset_Representatives(Little_Group& lg, int unit, std::string_view group_text, bool generators_given,
                               std::string_view standard_symbol) {
  std::vector<Seitz> gens;
  if (!Get_SpaceGroup_Generators(lg, unit, group_text, generators_given, standard_symbol, gens)) return false;
  lg.coset.fill(Seitz{});
  lg.coset[1] = Identity_Seitz();
  int32_t next = 2;
  for (const Seitz& g : gens) {
    // The call passes next twice: by value as the start of the new cosets and by reference as the
    // count to advance. A generator whose rotation is already present leaves next unchanged.
    if (!Extend_Group_Cyclic(g, lg.coset, next, next))
      return Refuse(lg, " => The space group " + std::string(vdl::Used(group_text)) +
                            " has more than 48 coset representatives");
  }
  lg.num_cosets = next - 1;
  lg.coset_texts.assign(static_cast<std::size_t>(lg.num_cosets), "");
  // Elements are counted from 1 in lg.coset but from 0 in the vector of texts.
  for (int32_t i = 1; i <= lg.num_cosets; ++i)
    lg.coset_texts[static_cast<std::size_t>(i - 1)] = Seitz_Text(lg.coset[static_cast<std::size_t>(i)], 30);
  Out(unit, "(/,a,a,/)", {"  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: ", std::string(group_text)});
  Out(unit, "(a)", {"  Num          Symmetry-Element                  Eqv. Positions "});
  Out(unit, "(a)", {" -------------------------------------------------------------- "});
  for (int32_t i = 1; i <= lg.num_cosets; ++i) {
    std::string symbol;
    if (static_cast<std::size_t>(i) <= lg.space_group.Operator_Texts.size())
      symbol = sym::Get_Symmetry_Symbol_Str(lg.space_group.Operator_Texts[static_cast<std::size_t>(i - 1)],
                                            40);
    Out(unit, "(a,i3,a,a40,a)",
        {" (", i, ")   ", vdl::Padded(symbol, 40),
         vdl::Used(lg.coset_texts[static_cast<std::size_t>(i - 1)])});
  }
  (void)records::Write_Record(unit, "");
  return true;
}

}  // namespace

Seitz Identity_Seitz() {
  Seitz m{};
  for (std::size_t i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

// The fourth column carries the translation, R_a t_b + t_a. It is not reduced to one cell, because
// at a general k a whole lattice translation still contributes a phase.
Seitz Multiply(const Seitz& a, const Seitz& b) {
  Seitz c{};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t u = 0; u < 4; ++u) c[i][j] += a[i][u] * b[u][j];
  return c;
}

// Needs a determinant of 1 or -1, for which the integer division leaves no remainder; a zero
// determinant would divide by zero.
Seitz Invert(const Seitz& a) {
  // Cofactors over the determinant (exact for crystallographic rotations).
  const int32_t det = Determinant(a);
  Seitz r = Identity_Seitz();
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      // Cyclic indices supply the signs of the cofactors, and swapping i and j transposes them, as
      // the inverse requires.
      const std::size_t j1 = (j + 1) % 3, j2 = (j + 2) % 3, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      r[i][j] = (a[j1][i1] * a[j2][i2] - a[j1][i2] * a[j2][i1]) / det;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    int32_t s = 0;
    // The inverse translation is -R^-1 t. A screw (-x, -y, z + 12) gives -12 along z, left
    // negative so that g times its inverse is exactly the identity.
    for (std::size_t j = 0; j < 3; ++j) s += r[i][j] * a[j][3];
    r[i][3] = -s;
  }
  return r;
}

// Translations are ignored on purpose: elements that differ only in their translation count as the
// same member of the group, and Get_Translation_Phase accounts for the difference.
bool Same_Rotation(const Seitz& a, const Seitz& b) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (a[i][j] != b[i][j]) return false;
  return true;
}

// Slots 1 to m - 1 must hold a group. The cosets of g, g^2 and so on are appended from slot n
// until a power falls back on a rotation already present. On success n is the first slot after the
// last complete coset; after a failure both n and the list may be partly advanced.
bool Extend_Group_Cyclic(const Seitz& g, Seitz_List& group, int32_t& n, int32_t m) {
  const int32_t h = m - 1;
  const int32_t n_in = n;
  // The copy keeps the generator intact even if g refers to an element of the list being written.
  const Seitz gen = g;
  int32_t i = n_in;
  // Slot 49 may still be written: a list of 48 elements needs one place more to form the power
  // that shows the group is closed.
  if (i > 49) return false;
  group[static_cast<std::size_t>(i)] = gen;
  for (;;) {
    // The next power is g times the head of the previous coset. With h = 2 and a fourfold g whose
    // square is in slot 2, slots 3 and 4 are filled. Slot 5 then repeats slot 2 and the call ends
    // with n = 5.
    if (i != n_in) group[static_cast<std::size_t>(i)] = Multiply(gen, group[static_cast<std::size_t>(i - h)]);
    for (int32_t j = 1; j < i; ++j)
      if (Same_Rotation(group[static_cast<std::size_t>(i)], group[static_cast<std::size_t>(j)])) return true;
    // The whole coset must fit, so the last slot it would take is checked before any of its other
    // elements is written.
    if (i + h - 1 > Max_Elements) return false;
    for (int32_t e = 2; e <= h; ++e)
      group[static_cast<std::size_t>(i + e - 1)] = Multiply(group[static_cast<std::size_t>(i)],
                                                            group[static_cast<std::size_t>(e)]);
    i += h;
    n = i;
    if (i > 49) return false;
  }
}

void Complex_To_Modulus_Phase(std::complex<float> z, float& modulus, float& phase) {
  // The sign of the imaginary part decides the half turn at every size, so
  // small values keep their phase.
  modulus = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  // Zero has no direction, so its phase is set to 0 to have one fixed form.
  if (modulus == 0.0f) {
    phase = 0.0f;
    return;
  }
  // atan2 covers half a turn to each side, that is -12 to 12 in these units, and the next step
  // lifts negative values: -i gives -6, then 18.
  float q = static_cast<float>(std::atan2(static_cast<double>(z.imag()), static_cast<double>(z.real()))) /
            Phase_Unit;
  if (q < 0.0f) q += 24.0f;
  // A phase just below a full turn is stored as 0, so that rounding does not make equal values
  // look 24 apart.
  if (24.0f - q < 1.0e-4f || q >= 24.0f) q = 0.0f;
  phase = q;
}

// The product of k with a translation in twenty-fourths is already a phase in twenty-fourths of a
// turn. For k = (0.25, 0, 0) and a difference of -24 along x it is -6, returned as 18.
float Get_Translation_Phase(const Vec3& k, const Seitz& a, const Seitz& b) {
  float s = 0.0f;
  for (std::size_t j = 0; j < 3; ++j) s += k[j] * static_cast<float>(a[j][3] - b[j][3]);
  // trunc removes whole turns but keeps the sign, so a negative rest needs one more turn added.
  float r = s - 24.0f * std::trunc(s / 24.0f);
  if (r < 0.0f) r += 24.0f;
  if (24.0f - r < 1.0e-4f) return 0.0f;
  return r;
}

// Leaves the group in the output argument and returns whether it was built. The error state of the
// symmetry library is reset on entry, so an earlier failure cannot affect the result.
bool Build_Symbol_Group(std::string_view symbol, sym::Space_Group& group) {
  sym::Init_Err_Symmetry();
  group = sym::Space_Group{};
  const std::string_view text = vdl::Used(symbol);
  std::string generators;
  // The call serves as a test of whether the table knows the symbol: the generator text it fills
  // is not used, only the error flag it leaves.
  vdl::space_group_tables::Get_IT_Generators(text, generators, 120);
  if (!vdl::space_group_tables::Err_Symmetry_Tables) {
    sym::Set_SpaceGroup(text, group, std::nullopt, std::nullopt, "ITC");
  } else {
    // Any other symbol: the reader recognises its kind (Hall, or
    // Hermann-Mauguin in a full form or another setting) and builds a
    // symbol of the table through its Hall symbol.
    sym::Init_Err_Symmetry();
    sym::Set_SpaceGroup(text, group, std::nullopt, std::nullopt, std::nullopt, true);
  }
  return !sym::Err_Symmetry && !group.Operators.empty();
}

// The source is chosen in a fixed order: an explicit list of generators, then a standard symbol if
// one is given, then the group text. A failure to build also sets group_unbuilt, which separates
// it from refusals in later steps.
bool Get_SpaceGroup_Generators(Little_Group& lg, int unit, std::string_view group_text, bool generators_given,
                               std::string_view standard_symbol, std::vector<Seitz>& generators) {
  generators.clear();
  sym::Init_Err_Symmetry();
  lg.group_unbuilt = false;
  lg.space_group = sym::Space_Group{};
  if (generators_given) {
    const std::string text(vdl::Used(group_text));
    lg.generator_texts.clear();
    std::size_t start = 0;
    for (;;) {
      // The text is cut at each semicolon and every piece is fitted to 30 characters, so n
      // semicolons give n + 1 texts.
      const std::size_t semi = text.find(';', start);
      lg.generator_texts.push_back(
          vdl::Fit(text.substr(start, semi == std::string::npos ? semi : semi - start), 30));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    if (static_cast<int32_t>(lg.generator_texts.size()) > Max_Generator_Texts) {
      lg.group_unbuilt = true;
      return Refuse(lg, " => Too many generators in GEN: " + std::to_string(lg.generator_texts.size()) +
                            " given, at most 8 are allowed");
    }
    sym::Set_SpaceGroup("  ", lg.space_group, std::span<const std::string>(lg.generator_texts),
                        static_cast<int32_t>(lg.generator_texts.size()), "gen");
  } else if (!vdl::Used(standard_symbol).empty()) {
    sym::Set_SpaceGroup(vdl::Used(standard_symbol), lg.space_group, std::nullopt, std::nullopt, "ITC");
  } else {
    (void)Build_Symbol_Group(group_text, lg.space_group);
  }
  // Checked for all three sources together, which is why the result of Build_Symbol_Group can be
  // ignored above.
  if (sym::Err_Symmetry || lg.space_group.Operators.empty()) {
    lg.group_unbuilt = true;
    return Refuse(lg, " => The space group '" + std::string(vdl::Used(group_text)) + "' cannot be built: " +
                          std::string(vdl::Trimmed(sym::Err_Symmetry_Mess, vdl::Trim::Both)));
  }
  sym::Write_SpaceGroup(lg.space_group, unit, true);
  const sym::Space_Group& g = lg.space_group;
  // The operators that generate the group: the first ones of the record,
  // or, for a group read from a symbol with no generators of its own,
  // each reduced operator whose rotation those before do not make.
  std::vector<std::size_t> chosen;
  for (int32_t j = 1; j <= g.Num_Generators && static_cast<std::size_t>(j) < g.Operators.size(); ++j)
    chosen.push_back(static_cast<std::size_t>(j));
  if (g.Num_Generators < 1) {
    // Holds the rotations the chosen operators make so far, starting from that of the first
    // operator.
    std::vector<sym::Rot3> made{g.Operators.empty() ? sym::Rot3{} : g.Operators[0].Rotation};
    const std::size_t reduced = std::min(static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0)),
                                         g.Operators.size());
    for (std::size_t j = 1; j < reduced; ++j) {
      if (std::find(made.begin(), made.end(), g.Operators[j].Rotation) != made.end()) continue;
      chosen.push_back(j);
      made.push_back(g.Operators[j].Rotation);
      // The list grows while the loops run and both read its size afresh, so new products are
      // multiplied in their turn. Each p is finished before it is appended, so growth of the
      // vector cannot disturb the factors.
      for (std::size_t a = 0; a < made.size(); ++a)
        for (std::size_t b = 0; b < made.size(); ++b) {
          sym::Rot3 p{};
          for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
              for (std::size_t m = 0; m < 3; ++m) p[r][c] += made[a][r][m] * made[b][m][c];
          if (std::find(made.begin(), made.end(), p) == made.end()) made.push_back(p);
        }
    }
  }
  const int32_t ng = static_cast<int32_t>(chosen.size());
  for (const std::size_t j : chosen) generators.push_back(To_Seitz(g.Operators[j]));
  std::string centre_text;
  // Code 1 adds nothing. Any other code adds a generator with rotation -1, placed at the origin
  // unless the code is 0. Then it takes the translation of the first operator after the reduced
  // ones.
  if (g.Centrosymmetry_Code != 1) {
    Seitz inv{};
    for (std::size_t i = 0; i < 3; ++i) inv[i][i] = -1;
    inv[3][3] = 1;
    if (g.Centrosymmetry_Code == 0) {
      const std::size_t first = static_cast<std::size_t>(g.Num_Reduced_Ops);
      if (first < g.Operators.size()) {
        const Seitz op = To_Seitz(g.Operators[first]);
        for (std::size_t i = 0; i < 3; ++i) inv[i][3] = op[i][3];
      }
    }
    generators.push_back(inv);
    centre_text = Seitz_Text(inv, sym::Operator_Text_Length);
  }
  Out(unit, "(/,a,i3,/)",
      {" => Number of generators of space group: ", static_cast<int32_t>(generators.size())});
  // ng was counted before the inversion was added, so the inversion is listed separately as number
  // ng + 1.
  for (int32_t j = 1; j <= ng; ++j) {
    const std::size_t op = chosen[static_cast<std::size_t>(j - 1)];
    if (op < g.Operator_Texts.size()) Out(unit, "(a,i1,a,a)", {" GEN(", j, "): ", g.Operator_Texts[op]});
  }
  if (g.Centrosymmetry_Code != 1) Out(unit, "(a,i1,a,a)", {" GEN(", ng + 1, "): ", centre_text});
  return true;
}

namespace {

// The elements of the coset representatives of lg that leave k unchanged
// (to a reciprocal lattice vector the centring allows), with their classes;
// their count returned.
int32_t Little_Co_Group(Little_Group& lg, const Vec3& k) {
  // Starts at 1 for the identity, which leaves any k unchanged and is not tested.
  int32_t L = 1;
  lg.inversion = 0;
  for (int32_t i = 2; i <= lg.num_cosets; ++i) {
    const Seitz& r = lg.coset[static_cast<std::size_t>(i)];
    bool pass = true;
    std::array<int64_t, 3> m{};
    for (std::size_t j = 0; j < 3; ++j) {
      // This is component j of the row vector kR less k, so the sum runs over the rows of R.
      const float d = k[0] * static_cast<float>(r[0][j]) + k[1] * static_cast<float>(r[1][j]) +
                      k[2] * static_cast<float>(r[2][j]) - k[j];
      // Written as a negation so that a value that is not a number is turned away too. It also
      // keeps llround within its range.
      if (!(std::fabs(d) < Max_Reciprocal_Shift)) {
        pass = false;
        break;
      }
      // For k = (0.5, 0, 0) the inversion gives the shift (-1, 0, 0), which a primitive lattice
      // accepts and a body-centred one does not.
      m[j] = std::llround(d);
      if (std::fabs(d - static_cast<float>(m[j])) >= 1.0e-4f) pass = false;
    }
    if (!pass || !Centring_Holds(lg.lattice_letters, m)) continue;
    ++L;
    lg.little[static_cast<std::size_t>(L)] = r;
    auto& f = lg.flags[static_cast<std::size_t>(L)];
    // Flags 0 to 2 mark diagonal rotations, those of trace 0 and twofold axes. Flag 3 means not
    // yet generated and flag 4 proper. Choose_Generators uses the first four as its classes, so
    // the last class takes whatever is left.
    f[0] = r[0][1] == 0 && r[0][2] == 0 && r[1][0] == 0 && r[1][2] == 0 && r[2][0] == 0 && r[2][1] == 0;
    f[1] = Trace(r) == 0;
    f[2] = Trace(r) == -1 && Determinant(r) == 1;
    f[3] = true;
    f[4] = Determinant(r) >= 1;
    // The slot is remembered because the inversion is the preferred improper generator; 0 means
    // there is none.
    if (Trace(r) == -3 && Determinant(r) == -1) lg.inversion = L;
  }
  lg.little_order = L;
  lg.little_order = L;
  return L;
}

// The generators of the little co-group of L elements: proper elements
// class by class, then one improper; false, refused, when they do not give
// the group. chosen: their count.
bool Choose_Generators(Little_Group& lg, int32_t L, int32_t& chosen) {
  // Both start at 2, the first slot after the identity that must already be in lg.gk.
  int32_t next = 2, start = 2;
  chosen = 0;
  // The order of the classes keeps each step at index 2 or 3, as the induction demands. For 432
  // the orders run 2, 4, 12, 24. In a fourfold group the diagonal twofold axis comes first, so the
  // fourfold one adds index 2 instead of 4.
  for (std::size_t cls = 0; cls < 4; ++cls) {
    for (int32_t s = 2; s <= L; ++s) {
      const auto& f = lg.flags[static_cast<std::size_t>(s)];
      if (!(f[cls] && f[3] && f[4])) continue;
      if (chosen >= 6 || !Extend_Group_Cyclic(lg.little[static_cast<std::size_t>(s)], lg.gk, next, start))
        return Refuse(lg, " => The little group needs more generators than its list holds");
      // Elements found in the cosets just added are struck off and cannot be chosen again. Earlier
      // slots need no second look.
      for (int32_t e = 2; e <= L; ++e)
        for (int32_t a = start; a < next; ++a)
          if (Same_Rotation(lg.little[static_cast<std::size_t>(e)], lg.gk[static_cast<std::size_t>(a)]))
            lg.flags[static_cast<std::size_t>(e)][3] = false;
      ++chosen;
      // Extend_Group_Cyclic put the generator in slot start, so this number gives both its place
      // and, less one, the order of the group before it.
      lg.generator_slots[static_cast<std::size_t>(chosen)] = start;
      start = next;
    }
  }
  // The proper elements are exhausted here, so anything still absent is improper. One such element
  // is enough, since the proper elements form a subgroup of index 2.
  if (next - 1 != L) {
    int32_t pick = lg.inversion;
    for (std::size_t cls = 0; cls < 4 && pick == 0; ++cls)
      for (int32_t s = 2; s <= L && pick == 0; ++s) {
        const auto& f = lg.flags[static_cast<std::size_t>(s)];
        if (f[cls] && f[3]) pick = s;
      }
    if (pick != 0) {
      if (!Extend_Group_Cyclic(lg.little[static_cast<std::size_t>(pick)], lg.gk, next, start))
        return Refuse(lg, " => The little group needs more generators than its list holds");
      ++chosen;
      lg.generator_slots[static_cast<std::size_t>(chosen)] = start;
    }
  }
  // The count must match before the induction runs, because L is passed to it as the order reached
  // by the last generator.
  if (next - 1 != L)
    return Refuse(lg, " => The generators chosen give " + std::to_string(next - 1) +
                          " elements of the little co-group instead of " + std::to_string(L));
  return true;
}

// The operators of the little group and its irreducible representations
// (dimension, characters, moduli and phases of the matrices) from the
// build store.
void Keep_Irreps(Little_Group& lg) {
  // Appends to lg.operators and lg.irreps, so the caller must have emptied them. Element i of
  // lg.gk becomes entry i - 1 in each list.
  const Irrep_Build_Store& st = *lg.store;
  const int32_t b = st.current;
  for (int32_t i = 1; i <= lg.order; ++i) {
    const Seitz& m = lg.gk[static_cast<std::size_t>(i)];
    lg.operators.push_back(sym::Sym_Op{Rotation_Of(m), Translation_Of(m)});
  }
  for (int32_t r = 0; r < st.count[static_cast<std::size_t>(b)]; ++r) {
    Built_Irrep ir;
    ir.dim = st.dims[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)];
    const std::size_t d = static_cast<std::size_t>(ir.dim);
    for (int32_t i = 1; i <= lg.order; ++i) {
      std::vector<float> mod(d * d), ph(d * d);
      for (std::size_t a = 0; a < d; ++a)
        for (std::size_t c = 0; c < d; ++c) {
          // The matrices are flattened row by row: entry (a, c) goes to a * d + c.
          mod[a * d + c] = st.modulus[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)]
                                     [static_cast<std::size_t>(i)][a][c];
          // The phases leave in fractions of a turn, so a stored 6 becomes 0.25, whereas the
          // characters below are turned into complex numbers.
          ph[a * d + c] = st.phase[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)]
                                  [static_cast<std::size_t>(i)][a][c] /
                          24.0f;
        }
      ir.character.push_back(
          std::polar(st.char_modulus[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)]
                                    [static_cast<std::size_t>(i)],
                     st.char_phase[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)]
                                  [static_cast<std::size_t>(i)] *
                         Phase_Unit));
      ir.modulus.push_back(std::move(mod));
      ir.phase.push_back(std::move(ph));
    }
    lg.irreps.push_back(std::move(ir));
  }
}

}  // namespace

// Clears old results, builds the space group and its cosets, and keeps the elements that fix k. It
// then chooses generators, induces the irreps and copies them out. The order is binding, as each
// step reads what the one before left in lg; the first failure ends the call with lg.message set.
bool Set_Little_Group_Irreps(Little_Group& lg, int unit, const Vec3& k, std::string_view point_label,
                             std::string_view group_text, bool generators_given,
                             std::string_view standard_symbol) {
  lg.error = false;
  lg.group_unbuilt = false;
  lg.message.clear();
  lg.operators.clear();
  lg.irreps.clear();
  // A fresh store comes zeroed. It holds the working tables only until the results are copied.
  lg.store = std::make_unique<Irrep_Build_Store>();
  lg.store->modulus[0][0][1][0][0] = 1.0f;
  lg.gk.fill(Seitz{});
  lg.gk[1] = Identity_Seitz();
  const std::string label2 = vdl::Fit(point_label, 2);

  (void)records::Write_Record(unit, " ");
  (void)records::Write_Record(unit, "  ");
  if (!Get_Coset_Representatives(lg, unit, group_text, generators_given, standard_symbol)) return false;
  // Padding to two characters fits what Centring_Holds expects. The symbol is listed as the
  // library spells it and only then put in upper case for the comparison.
  lg.lattice_letters = vdl::Padded(lg.space_group.Lattice_Symbol, 2);
  (void)records::Write_Record(unit, "  ");
  Out(unit, "(2a)", {" => The lattice symbol is ", lg.lattice_letters});
  lg.lattice_letters = vdl::strings::Upper_Copy(lg.lattice_letters);
  (void)records::Write_Record(unit, "  ");
  (void)records::Write_Record(unit, "  ");
  (void)records::Write_Record(unit, " The conventional k-vector is");
  Out(unit, "(3(a,f9.5))", {"   ", k[0], "   ", k[1], "   ", k[2]});
  (void)records::Write_Record(unit, "  ");

  lg.generator_slots.fill(0);
  // Slot 0 stands for the identity, which Conjugate_Irreps tests together with the real
  // generators.
  lg.generator_slots[0] = 1;
  for (auto& f : lg.flags) f.fill(false);
  lg.flags[1][0] = true;
  lg.flags[1][4] = true;
  Out(unit, "(2a,/)", {" THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", label2});

  const int32_t L = Little_Co_Group(lg, k);
  int32_t chosen = 0;
  if (!Choose_Generators(lg, L, chosen)) return false;
  lg.num_generators = chosen;
  int32_t passed = chosen;
  // Without generators the group is the identity alone. It is named as the one generator for the
  // listing, while num_generators stays 0 and makes the induction return at once.
  if (chosen == 0) {
    lg.generator_slots[1] = 1;
    passed = 1;
  }
  if (passed >= 2)
    Out(unit, "(2a,i1,a,/)",
        {" The little group can ", "be generated from the following ", passed, " elements:-"});
  else
    Out(unit, "(2a,/)", {" The little group can be ", "generated from the following elements: "});
  for (int32_t j = 1; j <= passed; ++j)
    Out(unit, "(a,i1,a,a)",
        {"  => GENk(", j, "): ",
         vdl::Used(Seitz_Text(
             lg.gk[static_cast<std::size_t>(lg.generator_slots[static_cast<std::size_t>(j)])], 40))});

  // On success this also sets lg.order, which the listing and Keep_Irreps below use as their
  // limit.
  if (!Build_Little_Group_Irreps(lg, k, passed, L)) return false;

  Out(unit, "(/,2a,/)", {" REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT ", label2});
  for (int32_t i = 1; i <= lg.order; ++i)
    Out(unit, "(a,i2,a,a)",
        {"  Operator of Gk Number(", i,
         "): ", vdl::Used(Seitz_Text(lg.gk[static_cast<std::size_t>(i)], 40))});

  // Must run before the store is released, since it reads the matrices and characters from there.
  Keep_Irreps(lg);
  lg.store.reset();
  return true;
}

}  // namespace modalis::little_group
