/*
 * Carries a magnetic space group into another cell and origin: the setting text becomes P and p, P
 * is inverted to Q, and Q transforms first the centring translations and then the operators. A
 * larger cell holds old lattice points that become extra translations, and the operators are
 * multiplied by these to reach the new multiplicity. Matrices stay real in Work_Op until the
 * integrality and count tests have passed; Store_Operators then fills the integer lists, from
 * which the centre and the texts are worked out last.
 */
#include "vdl/magnetic/magnetic_settings.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/lattice.hpp"

namespace vdl::magnetic {

namespace {

using detail::Mat3R;
using detail::Reduce_Mod1;

constexpr float Centring_Tolerance = 0.0002f;

// The components are summed with their signs, so the argument must have none below zero:
// (1/2,-1/2,0) would count as null. The callers here pass vectors that went through Reduce_Mod1.
bool Is_Zero(const Vec3R& t) { return t[0] + t[1] + t[2] < Centring_Tolerance; }

// Within Numerics_Tolerance component by component.
bool Same_Mat(const Mat3R& a, const Mat3R& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(a[i][j] - b[i][j]) > vdl::numerics::Numerics_Tolerance) return false;
  return true;
}
bool Same_Vec(const Vec3R& a, const Vec3R& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > vdl::numerics::Numerics_Tolerance) return false;
  return true;
}

// R stays real because Q R P can have fractions when the cell does not suit the group. S is the
// time inversion as an integer, so that it compares exactly.
struct Work_Op {
  Mat3R R;
  Vec3R T;
  int32_t S;
};

// Appends the candidate unless it repeats an entry (searched from the last).
void Add_Unless_Repeat(std::vector<Work_Op>& ops, const Work_Op& c) {
  // Time inversion takes part in the comparison, so two operators that differ in it alone both
  // stay in the list.
  for (auto k = ops.rbegin(); k != ops.rend(); ++k)
    if (Same_Mat(c.R, k->R) && Same_Vec(c.T, k->T) && c.S == k->S) return;
  ops.push_back(c);
}

}  // namespace

namespace {

// The centring translations of the new cell (Q: the inverse of the change
// of basis, of determinant d): the images of the old ones, of the old
// basis vectors and, for a larger cell, of the points of the grid of old
// lattice vectors that fall inside it.
std::vector<Vec3R> New_Centring_Translations(const Magnetic_Space_Group_Type& group_in, const Mat3R& Q,
                                             float d) {
  std::vector<Vec3R> L;
  for (std::size_t c = 1;
       c < group_in.Centring_Vectors.size() && static_cast<int32_t>(c) < group_in.Num_Centring; ++c) {
    const Vec3R t = Reduce_Mod1(vdl::math3d::Mat_Vec(Q, group_in.Centring_Vectors[c]));
    if (!Is_Zero(t)) L.push_back(t);
  }
  // Column i of Q is the old basis vector i seen in the new cell. Doubling a gives (1/2,0,0), a
  // new centring translation; an unchanged axis gives an integer vector, which reduces to zero.
  for (int i = 0; i < 3; ++i) {
    const Vec3R t = Reduce_Mod1(Vec3R{Q[0][i], Q[1][i], Q[2][i]});
    if (!Is_Zero(t)) L.push_back(t);
  }
  if (d > 1.0f) {
    // N is the number of old cells in the new one, so the grid can add at most N - 1 translations.
    // Indices 0 to N - 1 are enough when P is integral, because N times an old lattice vector then
    // belongs to the new lattice.
    const int32_t N = detail::Nint(d);
    const std::size_t target = L.size() + static_cast<std::size_t>(N) - 1;
    for (int32_t i = 0; i < N && L.size() < target; ++i)
      for (int32_t j = 0; j < N && L.size() < target; ++j)
        for (int32_t k = 0; k < N && L.size() < target; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const Vec3R t = Reduce_Mod1(vdl::math3d::Mat_Vec(
              Q, Vec3R{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}));
          if (Is_Zero(t)) continue;
          // Different grid points can give one translation: with "a,b,2c" both (0,0,1) and (0,1,1)
          // reduce to (0,0,1/2), which the basis vector c has already supplied.
          bool repeat = false;
          for (const Vec3R& m : L)
            if (std::fabs(t[0] - m[0]) + std::fabs(t[1] - m[1]) + std::fabs(t[2] - m[2]) <
                Centring_Tolerance) {
              repeat = true;
              break;
            }
          if (!repeat) L.push_back(t);
        }
  }
  return L;
}

// The operators of the new setting stored in the group with their moment
// parts, and the anti-centring translations among them.
void Store_Operators(const std::vector<Work_Op>& ops, Magnetic_Space_Group_Type& group_out) {
  const auto n = ops.size();
  group_out.Sym_Ops.resize(n);
  group_out.Mag_Ops.resize(n);
  group_out.Sym_Op_Texts.resize(n);
  group_out.Mag_Op_Texts.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    Rot3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = static_cast<int32_t>(ops[k].R[i][j]);
    group_out.Sym_Ops[k] = {r, ops[k].T};
    // The factor det(R) S makes the matrix act on an axial vector. A mirror without time inversion
    // has det -1 and S 1, so its moment matrix is -R; with time inversion it is R.
    const auto w = static_cast<int32_t>(vdl::math3d::Determinant_R3(ops[k].R) * static_cast<float>(ops[k].S));
    Rot3 m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<int32_t>(static_cast<float>(w) * ops[k].R[i][j]);
    group_out.Mag_Ops[k] = {m, static_cast<float>(ops[k].S)};
  }
  // The identity rotation with S = -1 is a pure anti-translation. Vectors are appended, so the
  // list must be empty on entry, as the caller's reset leaves it.
  for (std::size_t k = 0; k < n; ++k)
    if (group_out.Sym_Ops[k].Rotation == detail::Identity_Rot && ops[k].S == -1)
      group_out.Anti_Centring_Vectors.push_back(group_out.Sym_Ops[k].Translation);
  group_out.Num_Anti_Centring = static_cast<int32_t>(group_out.Anti_Centring_Vectors.size());
}

}  // namespace

// group_in and group_out must be different objects, since the output is reset before the input is
// read. After an error group_out holds whatever was filled in up to that point, so the error state
// has to be checked before it is used.
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& group_in,
                              Magnetic_Space_Group_Type& group_out) {
  Init_Err_Magnetic_Symmetry();
  group_out = Magnetic_Space_Group_Type{};
  if (vdl::Used(setting).find_first_not_of(' ') == std::string_view::npos) {
    Set_Err_Magnetic_Symmetry(" => The string containing the setting change is empty!");
    return;
  }
  vdl::strings::Triplet_Matrix rows{};
  Vec3R p{};
  vdl::strings::Setting_Text_To_Transform(setting, rows, p);
  const Mat3R P = vdl::math3d::Transpose(rows);  // columns: the new basis vectors
  const float d = vdl::math3d::Determinant_R3(P);
  // The negated comparison also turns away a NaN determinant.
  if (!(d >= 1.0f)) {
    Set_Err_Magnetic_Symmetry(" => The transformation matrix should have a positive determinant!");
    return;
  }
  Mat3R Q{};
  int32_t fail = 0;
  vdl::math3d::Invert_3x3_Checked(P, Q, fail);
  if (fail != 0) {
    Set_Err_Magnetic_Symmetry(" => Wrong setting! Inversion Matrix Failed in Set_Magnetic_Space_Group!");
    return;
  }

  // The change back to the old setting.
  const std::string matrix_part = vdl::strings::Matrix_To_Triplet_Text(vdl::math3d::Transpose(Q), "abc");
  // From x' = Q (x - p) follows x = P (x' + Q p), so the shift of the way back is -Q p. For
  // "a,b,2c;0,0,1/4" Q p is (0,0,1/8) and the shift (0,0,-1/8).
  Vec3R qp = vdl::math3d::Mat_Vec(Q, p);
  for (float& v : qp) v = -v;
  const std::string origin = vdl::strings::Vector_To_Fractions(qp);
  const std::string origin_part = origin.size() >= 2 ? origin.substr(1, origin.size() - 2) : std::string();
  group_out.Transform_To_Standard = vdl::Fit(
      std::string(vdl::Used(matrix_part)) + ";" + std::string(vdl::Used(origin_part)), Transform_Text_Length);
  const std::vector<std::string> det_text = records::Write_Formatted("(f6.2)", {d});
  const std::string trimmed(vdl::Used(setting));
  group_out.Transform_From_Standard = vdl::Fit(
      trimmed + "   -> det: " + (det_text.empty() ? std::string() : vdl::Padded(det_text[0], 6)),
      Transform_Text_Length);

  // Centring translations of the new cell.
  const std::vector<Vec3R> L = New_Centring_Translations(group_in, Q, d);
  group_out.Multip = detail::Nint(d * static_cast<float>(group_in.Multip));

  std::vector<Vec3R> closed(std::max<std::size_t>(L.size(), vdl::symmetry::Max_Centring_Vectors));
  std::copy(L.begin(), L.end(), closed.begin());
  auto count = static_cast<int32_t>(L.size());
  std::string letter;
  vdl::symmetry::Get_Lattice_Type(count, closed, letter);
  if (L.size() < vdl::symmetry::Max_Centring_Vectors)
    vdl::symmetry::Get_Centring_Vectors(letter, std::span<const Vec3R>(L));
  group_out.Lattice_Type = vdl::Fit(letter, Lattice_Type_Length);
  group_out.Lattice_Symbol = vdl::Fit(letter, Lattice_Symbol_Length);
  group_out.Num_Centring = static_cast<int32_t>(L.size()) + 1;
  group_out.Centring_Vectors.assign(1, Vec3R{});
  group_out.Centring_Vectors.insert(group_out.Centring_Vectors.end(), L.begin(), L.end());

  // The operators in the new cell, then their products with the new
  // centring translations.
  const auto n_in = std::min<std::size_t>(static_cast<std::size_t>(std::max(group_in.Multip, 0)),
                                          std::min(group_in.Sym_Ops.size(), group_in.Mag_Ops.size()));
  std::vector<Work_Op> ops;
  // The first operator goes over untransformed, which is right for the identity: Q I P = I, and
  // its null translation does not depend on the origin. The input list therefore has to start with
  // it.
  if (n_in >= 1)
    ops.push_back({vdl::symmetry::Real_Rotation(group_in.Sym_Ops[0].Rotation),
                   group_in.Sym_Ops[0].Translation, detail::Nint(group_in.Mag_Ops[0].Time_Inversion)});
  for (std::size_t b = 1; b < n_in; ++b) {
    const Mat3R R = vdl::symmetry::Real_Rotation(group_in.Sym_Ops[b].Rotation);
    const Vec3R& t = group_in.Sym_Ops[b].Translation;
    const Mat3R Rn = vdl::math3d::Mat_Mul(vdl::math3d::Mat_Mul(Q, R), P);
    // v is t - (I - R) p, the translation about the new origin still in old axes. For an inversion
    // with t = 0 and p = (1/4,0,0) it is (-1/2,0,0), which modulo 1 is (1/2,0,0) if the cell stays
    // the same.
    Vec3R v{};
    for (int i = 0; i < 3; ++i) v[i] = t[i] - (p[i] - (R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2]));
    Add_Unless_Repeat(
        ops, {Rn, Reduce_Mod1(vdl::math3d::Mat_Vec(Q, v)), detail::Nint(group_in.Mag_Ops[b].Time_Inversion)});
  }
  const auto first_new = static_cast<std::size_t>(std::max(group_in.Num_Centring, 1) - 1);
  if (L.size() >= static_cast<std::size_t>(std::max(group_in.Num_Centring, 0))) {
    // The size is taken before anything is appended, so that products are formed from the
    // transformed operators and not from other products. Eight operators of a P cell with c
    // doubled gain eight more through (0,0,1/2), matching Multip = 2 x 8 = 16.
    const std::size_t base = ops.size();
    for (std::size_t m = first_new; m < L.size(); ++m)
      for (std::size_t c = 0; c < std::min(base, n_in); ++c) {
        Vec3R t{};
        for (int i = 0; i < 3; ++i) t[i] = ops[c].T[i] + L[m][i];
        const Work_Op cand{ops[c].R, Reduce_Mod1(t), ops[c].S};
        Add_Unless_Repeat(ops, cand);
        if (ops.size() > static_cast<std::size_t>(std::max(group_out.Multip, 0))) break;
      }
  }
  // A cell that does not suit the group's symmetry (a rotation without a
  // diagonal axis given a doubled axis) turns rotations into non-integral
  // matrices, which no operator of the group can hold.
  for (const Work_Op& op : ops)
    for (const auto& row : op.R)
      for (float v : row)
        if (std::fabs(v - std::round(v)) > 0.001f) {
          // A fourfold rotation about c with a alone doubled gets the entries -1/2 and 2. The test
          // has to precede Store_Operators, whose conversion to integers would drop the fraction.
          Set_Err_Magnetic_Symmetry(
              " => The setting change does not suit the group: its rotations are not integral");
          return;
        }
  if (static_cast<int32_t>(ops.size()) != group_out.Multip) {
    Set_Err_Magnetic_Symmetry(" => Error! The total multiplicity has not been recovered");
    return;
  }

  Store_Operators(ops, group_out);
  group_out.Shubnikov_Number = group_in.Shubnikov_Number;
  group_out.BNS_Number = group_in.BNS_Number;
  group_out.OG_Number = group_in.OG_Number;
  group_out.BNS_Symbol = group_in.BNS_Symbol;
  group_out.OG_Symbol = group_in.OG_Symbol;
  group_out.Magnetic_Type = group_in.Magnetic_Type;
  group_out.Parent_Number = group_in.Parent_Number;
  group_out.Parent_Symbol = group_in.Parent_Symbol;
  group_out.Mcif_Op_Texts = group_in.Mcif_Op_Texts;
  group_out.Crystal_System = group_in.Crystal_System;
  group_out.Standard_Setting = false;

  // Has to follow Store_Operators and precede the division below, which reads Centred to decide on
  // the halving.
  detail::Classify_Centre(group_out, group_out.Multip);
  group_out.Num_Reduced_Ops = group_out.Multip / std::max(group_out.Num_Centring, 1);
  if (group_out.Centred == 2) group_out.Num_Reduced_Ops /= 2;
  for (std::size_t k = 0; k < ops.size(); ++k)
    detail::Operator_Texts(group_out.Sym_Ops[k], group_out.Mag_Ops[k], group_out.Mcif_Op_Texts,
                           group_out.Sym_Op_Texts[k], group_out.Mag_Op_Texts[k]);
}

}  // namespace vdl::magnetic
