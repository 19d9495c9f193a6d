/*
 * Moves a space group into another setting by conjugating its operators with a change of basis and
 * rebuilding the lattice, the centring and the inversion data. There are two routes.
 * Change_Table_Setting takes its transformation from a table and works in exact integers on a grid
 * of 1/24, rewriting the group in place. Setting_Change_NonConv takes a free real matrix and
 * origin, works in floats with tolerances and fills a separate NonConv_Space_Group. Both rely on
 * one operator order: the reduced operators with the identity first, then their inversion images,
 * then copies of that whole block for each further centring vector. Errors are reported through
 * the shared symmetry error state, which both clear on entry.
 */
#include "vdl/symmetry/setting_changes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/space_group_tables/transform_table.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/generalized_hall.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {

namespace sgt = vdl::space_group_tables;

namespace {

// ---------------------------------------------------------------------------
// Exact augmented 4x4 transformations: the matrix M / d, M's last row
// (0, 0, 0, d). Translations of operators are taken on the grid of 1/24.

using I64 = int64_t;
// The fourth column holds the translation over the same denominator d as the rotation, so products
// and inverses stay exact. A default Aug is all zeros and is no valid transformation until m[3][3]
// equals d.
struct Aug {
  std::array<std::array<I64, 4>, 4> m{};
  I64 d = 1;
};

// Divides out the common factor and makes d positive; d must not be zero. The remainder tests in
// To_Grid and Aug_Text work on these reduced values. Example: d = 24, rotation entries 24 and a
// translation of 12 have the common factor 12 and become d = 2, entries 2 and translation 1.
void Normalize(Aug& a) {
  I64 g = a.d < 0 ? -a.d : a.d;
  for (const auto& row : a.m)
    for (I64 e : row) g = std::gcd(g, e < 0 ? -e : e);
  if (g > 1) {
    for (auto& row : a.m)
      for (I64& e : row) e /= g;
    a.d /= g;
  }
  // A negative d arises in Inverse, where the determinant becomes the denominator. Flipping every
  // sign leaves the quotient unchanged.
  if (a.d < 0) {
    for (auto& row : a.m)
      for (I64& e : row) e = -e;
    a.d = -a.d;
  }
}

Aug Identity_Aug() {
  Aug a;
  for (int i = 0; i < 4; ++i) a.m[i][i] = 1;
  return a;
}

I64 Grid(float t) { return static_cast<I64>(std::lround(24.0 * static_cast<double>(t))); }

// Scales the integer rotation by 24 so that it shares a denominator with the grid translation,
// then reduces the result.
Aug From_Op(const Rot3& r, const Vec3R& t) {
  Aug a;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a.m[i][j] = 24 * I64{r[i][j]};
    a.m[i][3] = Grid(t[i]);
  }
  a.m[3][3] = 24;
  a.d = 24;
  Normalize(a);
  return a;
}

// The product a b, with b applied first. Normalising after each product keeps the numerators from
// growing along a chain such as P W Q.
Aug Mul(const Aug& a, const Aug& b) {
  Aug c;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      I64 s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      c.m[i][j] = s;
    }
  c.d = a.d * b.d;
  Normalize(c);
  return c;
}

// Determinant of the numerators alone; the true determinant is this value divided by d cubed.
I64 Det3(const Aug& a) {
  const auto& m = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// False for a singular rotation.
bool Inverse(const Aug& a, Aug& inv) {
  // With M = A / d and translation t / d, the inverse rotation is d adj(A) / det and the inverse
  // translation -adj(A) t / det. This is why a.d multiplies the rotation entries below but not the
  // translation.
  const I64 det = Det3(a);
  if (det == 0) return false;
  const auto& m = a.m;
  I64 adj[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices give the cofactors their signs without a separate factor. The row indices
      // come from j and the column indices from i, which transposes the cofactor matrix into the
      // adjugate.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      adj[i][j] = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
    }
  inv = Aug{};
  for (int i = 0; i < 3; ++i) {
    I64 s = 0;
    for (int j = 0; j < 3; ++j) {
      inv.m[i][j] = a.d * adj[i][j];
      s += adj[i][j] * m[j][3];
    }
    inv.m[i][3] = -s;
  }
  inv.m[3][3] = det;
  inv.d = det;
  Normalize(inv);
  return true;
}

// A rational value n / d on the grid of 1/24, reduced into 0..23; false
// when it is off the grid.
bool To_Grid(I64 n, I64 d, I64& g) {
  // Needs d greater than zero. 1/5 fails, as 24 % 5 is 4.
  if ((24 * n) % d != 0) return false;
  // The second modulo lifts negative remainders into range: -1/4 gives -6, then 18.
  g = ((24 * n / d) % 24 + 24) % 24;
  return true;
}

using Grid_Vector = std::array<I64, 3>;

// The image of a lattice vector (grid units) under the rotation part.
bool Image(const Aug& p, const Grid_Vector& v, Grid_Vector& out) {
  // The vector is in 24ths and the matrix over p.d, hence the denominator 24 * p.d. The
  // translation of p is left out because a lattice vector is a difference of points. On failure
  // out may be partly written, so callers must drop it.
  for (int i = 0; i < 3; ++i) {
    I64 s = 0;
    for (int j = 0; j < 3; ++j) s += p.m[i][j] * v[j];
    if (!To_Grid(s, 24 * p.d, out[i])) return false;
  }
  return true;
}

Vec3R From_Grid(const Grid_Vector& g) {
  return {static_cast<float>(g[0]) / 24.0f, static_cast<float>(g[1]) / 24.0f,
          static_cast<float>(g[2]) / 24.0f};
}

// Equality is exact, so both sides must already be reduced to 0..23; otherwise 0 and 24 would
// count as different vectors.
void Add_Unique(std::vector<Grid_Vector>& set, const Grid_Vector& v) {
  if (std::find(set.begin(), set.end(), v) == set.end()) set.push_back(v);
}

// Closes the set (null vector first) under addition modulo 1; false when it
// outgrows the capacity of the centring arrays.
bool Close(std::vector<Grid_Vector>& set) {
  // The set grows while it is scanned, so new sums are themselves combined with all earlier
  // vectors; j = i covers doubling. Example: {0, (8,16,16)} gains (16,8,8) from the doubling, and
  // all further sums are already listed, so it closes with three vectors.
  for (std::size_t i = 0; i < set.size(); ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      Grid_Vector s{};
      for (int k = 0; k < 3; ++k) s[k] = (set[i][k] + set[j][k]) % 24;
      Add_Unique(set, s);
      if (set.size() > static_cast<std::size_t>(Max_Centring_Vectors)) return false;
    }
  return true;
}

// The table text of a convention for the group number.
std::string Table_Text(int32_t number, std::string_view code) {
  // The number must lie in 1..230; the caller checks this, as the index is not tested here. A code
  // other than ML, KO or BC selects the ZA field.
  const std::string& row = sgt::Transform_Table[static_cast<std::size_t>(number - 1)];
  const sgt::Transform_Field f = code == "ML"   ? sgt::ML_Field
                                 : code == "KO" ? sgt::KO_Field
                                 : code == "BC" ? sgt::BC_Field
                                                : sgt::ZA_Field;
  // Rows may be shorter than the field's start, where substr would throw; they give an empty text.
  if (row.size() <= f.start) return {};
  return vdl::Trimmed(std::string_view(row).substr(f.start, f.width), vdl::Trim::Both);
}

// Reads a table text; checks that its rotation inverts.
bool Read_Table(const std::string& text, Aug& t, Aug& t_inv) {
  Rot3 r{};
  Vec3R v{};
  Read_Op_String(text, 1, r, &v, false);
  Rot3 ri{};
  Vec3R vi{};
  // ri and vi are not used further: this call serves for its error flag, while the inverse handed
  // back comes from the exact Inverse below.
  Invert_Transformation(r, v, ri, vi);
  if (Err_Symmetry) return false;
  t = From_Op(r, v);
  return Inverse(t, t_inv);
}

std::string Aug_Text(const Aug& a) {
  Mat3R m{};
  Vec3R t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      m[i][j] = static_cast<float>(static_cast<double>(a.m[i][j]) / static_cast<double>(a.d));
    t[i] = static_cast<float>(static_cast<double>(a.m[i][3]) / static_cast<double>(a.d));
  }
  // d is shared with the translation, so d != 1 does not mean a fractional rotation. With d = 2,
  // rotation entries of 2 and a translation numerator of 1, the rotation is still whole and the
  // integer form is written; a rotation entry of 1 would select the real form.
  bool integral = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) integral = integral && a.m[i][j] % a.d == 0;
  if (!integral) return Get_Real_Op_Text(m, t, 35);
  Rot3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<int32_t>(a.m[i][j] / a.d);
  return Get_Op_Text(r, t, 35);
}

constexpr std::string_view Incompatible = " Transformation not compatible with the lattice of the group";

bool Is_Table_Code(std::string_view c) { return c == "ML" || c == "KO" || c == "BC" || c == "ZA"; }

}  // namespace

// Collects non-null lattice vectors of the new cell, reduced to it, at most Max_Centring_Vectors
// of them. q maps old coordinates to new ones. Sources in order: the old centring vectors, the old
// basis vectors (the columns of q), then integer points of the old lattice when the new cell is n
// times larger.
void Lattice_Candidates(const Mat3R& q, const Space_Group& g, int32_t n, std::vector<Vec3R>& cand) {
  const auto cap = static_cast<std::size_t>(Max_Centring_Vectors);
  cand.clear();
  auto reduce = [](const Vec3R& v) {
    const std::vector<float> m = vdl::numerics::Reduce_Mod1(v);
    return Vec3R{m[0], m[1], m[2]};
  };
  auto apply = [&](const Vec3R& v) { return reduce(vdl::math3d::Mat_Vec(q, v)); };
  // Summing without absolute values works because the components have been reduced modulo 1 and
  // cannot cancel.
  auto counts = [](const Vec3R& v) { return v[0] + v[1] + v[2] >= 2.0e-4f; };
  const auto ncent = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Centring_Vectors, 0)),
                                           g.Centring_Vectors.size());
  // Starts at 1 because entry 0 is the null vector.
  for (std::size_t k = 1; k < ncent && cand.size() < cap; ++k)
    if (const Vec3R v = apply(g.Centring_Vectors[k]); counts(v)) cand.push_back(v);
  for (int j = 0; j < 3 && cand.size() < cap; ++j)
    if (const Vec3R v = reduce({q[0][j], q[1][j], q[2][j]}); counts(v)) cand.push_back(v);
  if (n < 2) return;
  // A cell of n times the volume holds n lattice points, one of them the origin, so at most n - 1
  // more vectors are sought. The scan may end below this target, since null and already listed
  // images are skipped.
  const std::size_t target = std::min(cand.size() + static_cast<std::size_t>(n - 1), cap);
  for (int32_t a = 0; a < n && cand.size() < target; ++a)
    for (int32_t b = 0; b < n && cand.size() < target; ++b)
      for (int32_t c = 0; c < n && cand.size() < target; ++c) {
        if (a == 0 && b == 0 && c == 0) continue;
        const Vec3R v = apply({static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)});
        if (!counts(v)) continue;
        bool listed = false;
        for (const auto& u : cand)
          listed = listed ||
                   std::fabs(u[0] - v[0]) + std::fabs(u[1] - v[1]) + std::fabs(u[2] - v[2]) < 2.0e-4f;
        if (!listed) cand.push_back(v);
      }
}

// An absent kind gives false, and so does mixed case such as "It". Get_Transform_Text and
// Setting_Change_NonConv both branch on this test, with opposite transpositions, so they must keep
// using the same one.
bool Is_IT_Matrix_Kind(std::optional<std::string_view> kind) {
  return kind && kind->size() >= 2 && (kind->substr(0, 2) == "IT" || kind->substr(0, 2) == "it");
}

// Inverts x' = R x + t. The inverse rotation is rounded to integers, so it can be exact only when
// the determinant is 1 or -1; the translation is formed from the unrounded entries. A singular
// matrix sets the error and leaves both outputs zero.
void Invert_Transformation(const Rot3& rotation, const Vec3R& translation, Rot3& inverse_rotation,
                           Vec3R& inverse_translation) {
  Init_Err_Symmetry();
  // The outputs are cleared before the inputs are read, so they must not be the same objects as
  // rotation and translation.
  inverse_rotation = Rot3{};
  inverse_translation = Vec3R{};
  Mat3R a{}, inv{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = static_cast<float>(rotation[i][j]);
  int32_t flag = 0;
  vdl::math3d::Invert_3x3_Checked(a, inv, flag);
  if (flag != 0) {
    Set_Err_Symmetry("Inversion Matrix Failed");
    return;
  }
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) {
      const float e = inv[i][j];
      // The bound keeps the value within 32 bits before the cast; a NaN also fails the comparison
      // and gives 0.
      inverse_rotation[i][j] = std::fabs(e) < 2.0e9f ? static_cast<int32_t>(std::lround(e)) : 0;
      s += e * translation[j];
    }
    inverse_translation[i] = -s;
  }
}

// Builds p, the map from old to new coordinates, and its inverse q, turns each operator W into p W
// q and expands the result again over the new lattice. text1 receives the table text used, text2
// the text of its inverse. With equal codes only Setting_Type changes and both texts stay empty.
void Change_Table_Setting(std::string_view from_code, std::string_view to_code, Space_Group& g,
                          std::string& text1, std::string& text2) {
  Init_Err_Symmetry();
  sgt::Set_Transform_Table();
  const std::string from = vdl::Padded(vdl::strings::Upper_Copy(from_code), 2);
  const std::string to = vdl::Padded(vdl::strings::Upper_Copy(to_code), 2);
  text1.clear();
  text2.clear();
  if (vdl::Used(from).empty() || vdl::Used(to).empty()) {
    Set_Err_Symmetry(" Blank Option");
    return;
  }
  if (g.Group_Number < 1 || g.Group_Number > 230) {
    Set_Err_Symmetry(" Space Group Not Defined...");
    return;
  }
  g.Setting_Type = "Changed from " + from + " to " + to;
  if (from == to) return;

  // In every branch below q must be the exact inverse of p; t_last keeps the table transformation
  // whose inverse goes into text2.
  Aug p = Identity_Aug(), q = Identity_Aug(), t_last = Identity_Aug();
  if (from == "IT" && Is_Table_Code(to)) {
    text1 = Table_Text(g.Group_Number, to);
    Aug t, ti;
    if (!Read_Table(text1, t, ti)) return;
    p = t;
    q = ti;
    t_last = t;
  } else if (Is_Table_Code(from) && to == "IT") {
    text1 = Table_Text(g.Group_Number, from);
    Aug t, ti;
    if (!Read_Table(text1, t, ti)) return;
    // The table describes the step from IT to the code, so the way back uses its inverse as p.
    p = ti;
    q = t;
    t_last = t;
  } else if (Is_Table_Code(from) && Is_Table_Code(to)) {
    Aug tx, txi, ty, tyi;
    if (!Read_Table(Table_Text(g.Group_Number, from), tx, txi)) return;
    text1 = Table_Text(g.Group_Number, to);
    if (!Read_Table(text1, ty, tyi)) return;
    // Goes through IT: undo the first convention, then apply the second. q is the inverse of this
    // product, with the factors inverted and in reverse order.
    p = Mul(ty, txi);
    q = Mul(tx, tyi);
    t_last = ty;
  }
  text1 = vdl::Fit(text1, 35);
  Aug t_inv;
  if (Inverse(t_last, t_inv)) text2 = Aug_Text(t_inv);

  // The lattice in the new cell: images of the old basis and centring
  // vectors, closed under addition.
  const int32_t n_old = std::clamp<int32_t>(
      g.Num_Centring_Vectors, 1, std::max<int32_t>(static_cast<int32_t>(g.Centring_Vectors.size()), 1));
  // The null vector must stay first: the loop that expands the operators relies on copy 0 being
  // the unshifted block.
  std::vector<Grid_Vector> centring{{0, 0, 0}};
  bool ok = true;
  for (int32_t k = 1; k < n_old && ok; ++k) {
    const Vec3R& c = g.Centring_Vectors[static_cast<std::size_t>(k)];
    Grid_Vector v{};
    ok = Image(p, {Grid(c[0]), Grid(c[1]), Grid(c[2])}, v);
    Add_Unique(centring, v);
  }
  // A value of 24 is one whole old translation. If the new a axis is twice the old one, its image
  // is 12, so (1/2,0,0) becomes a centring vector; images that are whole translations reduce to
  // null and are dropped as duplicates.
  for (int j = 0; j < 3 && ok; ++j) {
    Grid_Vector e{0, 0, 0}, v{};
    e[j] = 24;
    ok = Image(p, e, v);
    Add_Unique(centring, v);
  }
  ok = ok && Close(centring);

  // Takes the reduced operators, plus their inversion images unless the code is 1. The centring
  // copies are left out, as they are regenerated from the new centring vectors.
  const int32_t block_size = g.Centrosymmetry_Code == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
  const auto m = static_cast<std::size_t>(
      std::clamp<int32_t>(block_size, 0, static_cast<int32_t>(g.Operators.size())));
  std::vector<Sym_Op> block(m);
  for (std::size_t k = 0; k < m && ok; ++k) {
    const Sym_Op& op = g.Operators[k];
    const Aug w = Mul(Mul(p, From_Op(op.Rotation, op.Translation)), q);
    for (int i = 0; i < 3 && ok; ++i) {
      for (int j = 0; j < 3 && ok; ++j) {
        // A symmetry of the new lattice has whole rotation entries in its basis; a fraction means
        // that the transformation does not fit this group.
        ok = w.m[i][j] % w.d == 0;
        if (ok) block[k].Rotation[i][j] = static_cast<int32_t>(w.m[i][j] / w.d);
      }
      I64 gt = 0;
      ok = ok && To_Grid(w.m[i][3], w.d, gt);
      block[k].Translation[i] = static_cast<float>(gt) / 24.0f;
    }
  }
  // Up to here only Setting_Type of g has been changed, so a failure leaves its operators and
  // lattice as they were. Keep all further writes to g below this point.
  if (!ok) {
    Set_Err_Symmetry(Incompatible);
    return;
  }

  const std::size_t n_new = centring.size();
  g.Num_Centring_Vectors = static_cast<int32_t>(n_new);
  g.Centring_Vectors.clear();
  for (const auto& v : centring) g.Centring_Vectors.push_back(From_Grid(v));
  g.Operators.assign(m * n_new, Sym_Op{});
  for (std::size_t j = 0; j < n_new; ++j)
    for (std::size_t k = 0; k < m; ++k) {
      Sym_Op op = block[k];
      for (int i = 0; i < 3; ++i) {
        // Adding in grid units wraps exactly: 18/24 + 12/24 gives 30, then 6, which is 1/4.
        const I64 s = (Grid(op.Translation[i]) + centring[j][i]) % 24;
        op.Translation[i] = static_cast<float>(s) / 24.0f;
      }
      // Copy j of the block starts at j * m, so the inversion stays at index Num_Reduced_Ops,
      // where it is looked up below.
      g.Operators[j * m + k] = op;
    }
  g.General_Multiplicity = static_cast<int32_t>(g.Operators.size());
  g.Operator_Texts.assign(g.Operators.size(), std::string());
  for (std::size_t k = 0; k < g.Operators.size(); ++k)
    g.Operator_Texts[k] = Get_Op_Text(g.Operators[k].Rotation, g.Operators[k].Translation,
                                      Operator_Text_Length);

  std::string letter = "P";
  // The letter is derived from the non-null vectors alone; a lattice with just the null vector is
  // P.
  if (n_new > 1) {
    std::vector<Vec3R> nonnull(g.Centring_Vectors.begin() + 1, g.Centring_Vectors.end());
    Get_Centring_Letter(static_cast<int32_t>(nonnull.size()), nonnull, letter);
    letter = vdl::Fit(letter, 1);
  }
  const std::size_t number = Lattice_Letters.find(letter.empty() ? 'Z' : letter[0]);
  g.Lattice_Letter = letter;
  // Keeps the first character of the symbol and replaces the rest by the new letter: "mP" with
  // letter C becomes "mC".
  g.Lattice_Symbol = (g.Lattice_Symbol.empty() ? std::string(" ") : g.Lattice_Symbol.substr(0, 1)) + letter;
  if (number != std::string_view::npos) g.Centring_Text = std::string(Centring_Texts[number]);

  // The first operator after the reduced ones is the inversion image of the identity, -x + t. If t
  // is a lattice vector, a centre lies at the origin (code 2). Otherwise the centre is the fixed
  // point t / 2 (code 0): t = (1/2,1/2,0) gives (1/4,1/4,0).
  if (g.Centrosymmetry_Code != 1 && static_cast<std::size_t>(g.Num_Reduced_Ops) < m) {
    const auto inv = static_cast<std::size_t>(g.Num_Reduced_Ops);
    const Vec3R t = g.Operators[inv].Translation;
    if (Is_Lattice_Vector_In(t, "Z", g.Centring_Vectors)) {
      g.Centrosymmetry_Code = 2;
      g.Inversion_Centre = Vec3R{};
      g.Centrosymmetry_Text = std::string(Centrosymmetry_Texts[2]);
    } else {
      g.Centrosymmetry_Code = 0;
      g.Inversion_Centre = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
      g.Centrosymmetry_Text = vdl::Fit(
          std::string(Centrosymmetry_Texts[0]) + "  Gen(-1):" + g.Operator_Texts[inv],
          Centrosymmetry_Text_Length);
    }
  }
}

// Writes one new basis vector per row, so an IT matrix, which holds them in columns, is transposed
// first.
std::string Get_Transform_Text(const Mat3R& matrix, const Vec3R& origin, std::optional<std::string_view> kind,
                               std::size_t length) {
  const Mat3R w = Is_IT_Matrix_Kind(kind) ? vdl::math3d::Transpose(matrix) : matrix;
  std::string text = Get_Real_Op_Text(w, Vec3R{});
  // The labels are inserted at the first and the last comma, and the coordinate letters are
  // renamed afterwards: "x,y,z" becomes "a'=x, b'=y, c'=z" and then "a'=a, b'=b, c'=c". The labels
  // contain no x, y or z, so the renaming leaves them alone.
  const std::size_t f = text.find(',');
  if (f != std::string::npos) text = "a'=" + text.substr(0, f + 1) + " b'=" + text.substr(f + 1);
  const std::size_t l = text.rfind(',');
  if (l != std::string::npos) text = text.substr(0, l + 1) + " c'=" + text.substr(l + 1);
  for (char& c : text) c = c == 'x' ? 'a' : c == 'y' ? 'b' : c == 'z' ? 'c' : c;
  const std::string o = vdl::Fit(vdl::strings::Vector_To_Fractions(origin), 22);
  return vdl::Fit(std::string(vdl::Used(text)) + "  -> Origin: " + o, length);
}

namespace {

Vec3R Reduced_Mod1(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return Vec3R{r[0], r[1], r[2]};
}

// Operator op in the new setting: P^-1 R P, and the translation of the
// operator about the new origin, in the new basis.
void Transform_Op(const Sym_Op& op, const Mat3R& p, const Mat3R& pinv, const Vec3R& origin,
                  Real_Sym_Op& out) {
  // Forms R P first, then P^-1 (R P).
  Mat3R r{}, rp{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(op.Rotation[i][j]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += r[i][k] * p[k][j];
      rp[i][j] = s;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += pinv[i][k] * rp[k][j];
      out.Rotation[i][j] = s;
    }
  Vec3R t{};
  for (int i = 0; i < 3; ++i) {
    // R o + t - o is the translation seen from the new origin o, still in the old basis; P^-1 then
    // converts it. Example: an inversion with t = 0 and o = (1/4,0,0) gives -1/2, which reduces to
    // 1/2 when P is the identity.
    float s = op.Translation[i];
    for (int k = 0; k < 3; ++k) s += r[i][k] * origin[k];
    t[i] = s - origin[i];
  }
  out.Translation = Reduced_Mod1(vdl::math3d::Mat_Vec(pinv, t));
}

// The whole list from the nred reduced operators of ng: their images by
// the inversion centre, then the copies by the centring translations.
void Expand_Operators(const NonConv_Space_Group& ng, std::size_t nred, std::size_t ncur,
                      std::vector<Real_Sym_Op>& ops) {
  // ops must hold exactly the nred reduced operators on entry. Following x -> R x + t by the
  // inversion through c gives -R and 2c - t.
  if (ng.Centrosymmetry_Code != 1)
    for (std::size_t k = 0; k < nred; ++k) {
      Real_Sym_Op op;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op.Rotation[i][j] = -ops[k].Rotation[i][j];
        op.Translation[i] = 2.0f * ng.Inversion_Centre[i] - ops[k].Translation[i];
      }
      op.Translation = Reduced_Mod1(op.Translation);
      ops.push_back(op);
    }
  // The block size is fixed before copying, so the appended copies are not copied again. Vector 0
  // is the null vector, already represented by the block itself.
  const std::size_t block = ops.size();
  for (std::size_t j = 1; j < ncur; ++j)
    for (std::size_t k = 0; k < block; ++k) {
      Real_Sym_Op op = ops[k];
      for (int i = 0; i < 3; ++i) op.Translation[i] += ng.Centring_Vectors[j][i];
      op.Translation = Reduced_Mod1(op.Translation);
      ops.push_back(op);
    }
}

// The generalised Hall symbol of ng (lattice letter, nred reduced
// operators) from its lattice, its inversion and up to two operators.
void Set_Generalized_Hall(const std::string& letter, std::size_t nred, NonConv_Space_Group& ng) {
  std::vector<std::string> gens;
  // An inversion away from the origin (code 0) is passed as an explicit operator text, found at
  // index nred because the inversion images follow the reduced operators. One at the origin (code
  // 2) is expressed by a minus sign before the letter, as in "-P".
  if (ng.Centrosymmetry_Code == 0) {
    gens.push_back(letter);
    if (nred < ng.Operator_Texts.size()) gens.push_back(ng.Operator_Texts[nred]);
  } else if (ng.Centrosymmetry_Code == 1) {
    gens.push_back(letter);
  } else {
    gens.push_back("-" + letter);
  }
  if (nred >= 1 && ng.Operator_Texts.size() > 1) gens.push_back(ng.Operator_Texts[1]);
  // Text 2 is added only when there are at least four reduced operators.
  if (nred >= 4 && ng.Operator_Texts.size() > 2) gens.push_back(ng.Operator_Texts[2]);
  ng.Generalized_Hall_Symbol = vdl::Fit(Get_Generalized_Hall_Symbol(gens, static_cast<int32_t>(gens.size())),
                                        Generalized_Hall_Length);
}

}  // namespace

// Fills ng for a free change of basis and origin, leaving g unchanged. ng is reset first, so after
// a singular matrix it holds just its defaults and the error state is set. The sections below
// depend on their order: lattice, reduced operators, inversion, expansion, texts and finally the
// generalised Hall symbol.
void Setting_Change_NonConv(const Mat3R& matrix, const Vec3R& origin, const Space_Group& g,
                            NonConv_Space_Group& ng, std::optional<std::string_view> kind) {
  ng = NonConv_Space_Group{};
  Init_Err_Symmetry();
  std::string transform = vdl::Fit(Get_Transform_Text(matrix, origin, kind, 180), 180);
  const float det = vdl::math3d::Determinant_R3(matrix);
  const auto det_text = records::Write_Formatted("(f6.2)", {det});
  transform = vdl::Fit(transform + " det: " + (det_text.empty() ? std::string() : det_text[0]), 180);
  const std::string symbol = vdl::Fit(vdl::strings::Remove_Blanks(g.HM_Symbol), 80);

  // From here on p has the new basis vectors as columns. An IT matrix already has this form;
  // otherwise they are its rows.
  const Mat3R p = Is_IT_Matrix_Kind(kind) ? matrix : vdl::math3d::Transpose(matrix);
  bool identity = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      identity = identity && std::fabs(p[i][j] - (i == j ? 1.0f : 0.0f)) <= vdl::numerics::Numerics_Tolerance;
  Mat3R pinv{};
  int32_t flag = 0;
  vdl::math3d::Invert_3x3_Checked(p, pinv, flag);
  if (flag != 0) {
    Set_Err_Symmetry("Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }
  // Candidate centring vectors.
  std::vector<Vec3R> cand;
  // The determinant is the ratio of the new to the old cell volume. Above 1 the cell may hold
  // extra lattice points: 2 asks for one more vector. At 1 or below, the value 0 skips the
  // integer-point scan in Lattice_Candidates. The upper limit bounds the value before rounding and
  // casting.
  const int32_t n_points = det > 1.0f ? (det < 1.0e6f ? static_cast<int32_t>(std::lround(det)) : 1000000) : 0;
  Lattice_Candidates(pinv, g, n_points, cand);
  // The count must be read before the resize, which pads the list to its full capacity.
  auto count = static_cast<int32_t>(cand.size());
  cand.resize(Max_Centring_Vectors);
  std::string letter;
  Get_Lattice_Type(count, cand, letter);
  letter = vdl::Fit(letter, 1);
  // Nothing is returned here: the centring count and vectors are read further down from
  // Current_Num_Centring and Current_Centring_Vectors, so another lattice call placed in between
  // could replace them.
  Get_Centring_Vectors(letter,
                       std::span<const Vec3R>(cand.data(), static_cast<std::size_t>(std::max(count, 0))));
  ng.Lattice_Letter = letter;
  ng.Lattice_Symbol = (g.Lattice_Symbol.empty() ? std::string(" ") : g.Lattice_Symbol.substr(0, 1)) + letter;

  // Reduced operators.
  auto transform_op = [&](const Sym_Op& op, Real_Sym_Op& out) { Transform_Op(op, p, pinv, origin, out); };
  auto same = [](const Mat3R& a, const Mat3R& b) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (std::fabs(a[i][j] - b[i][j]) > vdl::numerics::Numerics_Tolerance) return false;
    return true;
  };
  std::vector<Real_Sym_Op> ops;
  const auto nred_old = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0)),
                                              g.Operators.size());
  // Operator 0 must be the identity. It is copied without transformation, since a change of basis
  // or origin leaves the identity as it is.
  if (nred_old > 0) {
    Real_Sym_Op first;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) first.Rotation[i][j] = static_cast<float>(g.Operators[0].Rotation[i][j]);
      first.Translation[i] = g.Operators[0].Translation[i];
    }
    ops.push_back(first);
  }
  for (std::size_t k = 1; k < nred_old; ++k) {
    Real_Sym_Op op;
    transform_op(g.Operators[k], op);
    bool dropped = false;
    // Compares rotations only, not translations; of several operators with the same rotation the
    // first one is kept.
    for (std::size_t j = ops.size(); j-- > 0 && !dropped;) dropped = same(op.Rotation, ops[j].Rotation);
    if (!dropped) ops.push_back(op);
  }
  const std::size_t nred = ops.size();

  ng.Centrosymmetry_Code = g.Centrosymmetry_Code;
  ng.Inversion_Centre = g.Inversion_Centre;
  int32_t f = 1;
  if (g.Centrosymmetry_Code != 1) {
    f = 2;
    // The operator at index nred_old is the inversion. When the list ends before it, the code and
    // centre copied from g stand.
    if (nred_old < g.Operators.size()) {
      Real_Sym_Op inv;
      transform_op(g.Operators[nred_old], inv);
      const Vec3R& tc = inv.Translation;
      // The translation is already reduced modulo 1, so a sum near zero means that the centre lies
      // at the new origin. With the inversion formerly at the origin, the same axes and a new
      // origin at (1/4,0,0), it is (1/2,0,0) and the centre becomes (1/4,0,0).
      if (std::fabs(tc[0]) + std::fabs(tc[1]) + std::fabs(tc[2]) > 0.0006f) {
        ng.Centrosymmetry_Code = 0;
        ng.Inversion_Centre = {0.5f * tc[0], 0.5f * tc[1], 0.5f * tc[2]};
      } else {
        // The centre has moved to the new origin.
        ng.Centrosymmetry_Code = 2;
        ng.Inversion_Centre = Vec3R{};
      }
    }
  }
  const auto ncur = static_cast<std::size_t>(std::max(Current_Num_Centring, 1));
  // Must equal the length of the list made by Expand_Operators: 4 reduced operators with an
  // inversion and 2 centring vectors give 2 * 4 * 2 = 16.
  ng.General_Multiplicity = f * static_cast<int32_t>(nred * ncur);
  ng.Num_Reduced_Ops = static_cast<int32_t>(nred);
  ng.Num_Centring_Vectors = static_cast<int32_t>(ncur);
  ng.Centring_Vectors.assign(Current_Centring_Vectors.begin(),
                             Current_Centring_Vectors.begin() + static_cast<std::ptrdiff_t>(ncur));
  // The lattice number is 1-based; outside 1..8 the centring text stays at its default.
  if (Current_Lattice_Number >= 1 && Current_Lattice_Number <= 8)
    ng.Centring_Text = std::string(Centring_Texts[static_cast<std::size_t>(Current_Lattice_Number - 1)]);
  ng.Crystal_System = g.Crystal_System;
  ng.Laue_Class = g.Laue_Class;
  ng.Point_Group = g.Point_Group;
  ng.Group_Number = g.Group_Number;
  ng.Num_Generators = g.Num_Generators;
  ng.Setting_Type = vdl::Fit(transform, Setting_Type_Length);
  if (ng.Centrosymmetry_Code == 0 || ng.Centrosymmetry_Code == 2)
    ng.Centrosymmetry_Text = "Centric, -1 at " +
                             vdl::Fit(vdl::strings::Vector_To_Fractions(ng.Inversion_Centre), 40);
  else
    ng.Centrosymmetry_Text = "Acentric";

  // Reads the centrosymmetry code, inversion centre and centring vectors of ng, so it has to
  // follow their assignment.
  Expand_Operators(ng, nred, ncur, ops);
  ng.Operators = ops;
  ng.Operator_Texts.clear();
  for (const auto& op : ops)
    ng.Operator_Texts.push_back(Get_Real_Op_Text(op.Rotation, op.Translation, Operator_Text_Length));

  ng.Hall_Symbol = vdl::Fit("From:" + std::string(vdl::Used(g.Hall_Symbol)), Hall_Symbol_Length);
  ng.HM_Symbol = vdl::Fit("From:" + std::string(vdl::Used(g.HM_Symbol)), HM_Symbol_Length);
  // An unchanged basis keeps the plain symbol without blanks, even if the origin has moved.
  // Otherwise the symbol is marked "From:", with its blanks removed when the group number is 0.
  if (identity)
    ng.HM_Symbol = vdl::Fit(symbol, HM_Symbol_Length);
  else if (g.Group_Number == 0)
    ng.HM_Symbol = vdl::Fit("From:" + symbol, HM_Symbol_Length);

  // Has to come last, as it takes its generators from the operator texts filled above.
  Set_Generalized_Hall(letter, nred, ng);
}

}  // namespace vdl::symmetry
