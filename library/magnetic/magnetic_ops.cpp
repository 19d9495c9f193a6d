/*
 * Works out the structure of a magnetic group from a flat list of its operators. The list is put
 * into a fixed order, its pure translations and inversion centres are picked out, and operators
 * that follow from others are marked. What remains is the reduced set, from which the whole list
 * is generated again and written back. Two count checks guard the result; when one fails the error
 * is set and the operator lists stay as they were, though some descriptive fields are already
 * changed.
 */
#include "vdl/magnetic/magnetic_ops.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/numerics/state.hpp"

namespace vdl::magnetic {

namespace {

// A translation whose Key lies below this counts as zero.
constexpr float Zero_Key = 1.0e-4f;

bool Is_Integer(const Vec3R& v) {
  for (float x : v)
    if (std::fabs(std::nearbyint(x) - x) > vdl::numerics::Numerics_Tolerance) return false;
  return true;
}

// Size of a translation as the sum of its absolute components. It is not reduced to the cell, so
// (1,0,0) has the key 1 and is not taken as the origin.
float Key(const Sym_Op& op) {
  return std::fabs(op.Translation[0]) + std::fabs(op.Translation[1]) + std::fabs(op.Translation[2]);
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Keeps the parts of one operator together, so that sorting and swapping can't separate a matrix
// from its moment part or its texts.
struct Entry {
  Sym_Op op;
  Mag_Sym_Op mag;
  std::string op_text;
  std::string mag_text;
};

int32_t Theta(const Entry& x) { return detail::Nint(x.mag.Time_Inversion); }

// Sorts the operators by increasing translation, equal ones in a fixed
// order (operators without time inversion first, then by rotation and
// translation), so that the result does not depend on the order the
// operators came in; then puts the identity first and a time-inverted
// inversion at the origin second. False (reported) without an identity.
bool Order_Operators(std::vector<Entry>& e) {
  const std::size_t n = e.size();
  const auto theta = Theta;
  std::stable_sort(e.begin(), e.end(), [&](const Entry& a, const Entry& b) {
    const float ka = Key(a.op), kb = Key(b.op);
    // Keys are compared exactly on purpose: with a tolerance "equal" would not carry over from one
    // pair to the next, and the sort needs a consistent order.
    if (ka != kb) return ka < kb;
    if (theta(a) != theta(b)) return theta(a) > theta(b);
    if (a.op.Rotation != b.op.Rotation) return a.op.Rotation < b.op.Rotation;
    return a.op.Translation < b.op.Translation;
  });

  // The identity first.
  const Entry identity{{detail::Identity_Rot, {}}, {detail::Identity_Rot, 1.0f}, "x,y,z", "mx,my,mz"};
  // The test for an empty list comes first, so e[0] is not read; the search then fails and the
  // missing identity is reported.
  if (n == 0 || !(e[0].op.Rotation == detail::Identity_Rot && Key(e[0].op) < Zero_Key)) {
    std::size_t L = 1;
    while (L < n && !(e[L].op.Rotation == detail::Identity_Rot && Key(e[L].op) < Zero_Key)) ++L;
    if (L >= n) {
      Set_Err_Magnetic_Symmetry("The identity operator is not provided in the mCIF file");
      return false;
    }
    // The operator in front takes the identity's old place, and the slot it leaves gets an exact
    // identity, free of rounding in the translation.
    e[L] = e[0];
  }
  e[0] = identity;

  // A time-inverted inversion at the origin second.
  for (std::size_t L = 1; L < n; ++L) {
    if (e[L].op.Rotation != detail::Inversion_Rot || !(Key(e[L].op) < Zero_Key)) continue;
    if (e[L].mag.Time_Inversion < 0.0f) {
      if (n > 1) {
        e[L] = e[1];
        e[1] = {{detail::Inversion_Rot, {}}, {detail::Inversion_Rot, -1.0f}, "-x,-y,-z", "-mx,-my,-mz"};
      }
    }
    // The first inversion at the origin settles the matter. For equal keys one without time
    // inversion sorts earlier, and it then stays where it is.
    break;
  }
  return true;
}

// The whole list from the reduced operators: with the inversion at the
// origin (R == 2) their inverted copies, then every one shifted by each
// anti-translation (with time inversion) and each centring translation.
void Expand_Reduced_Operators(std::vector<Entry>& out, int32_t R, const std::vector<Vec3R>& centring,
                              const std::vector<Vec3R>& anti) {
  // The size is taken before the loop, because out grows while it is being read.
  const auto m = static_cast<int32_t>(out.size());
  if (R == 2)
    for (int32_t d = 0; d < m; ++d) {
      const Entry& src = out[static_cast<std::size_t>(d)];
      Vec3R t{};
      for (std::size_t c = 0; c < 3; ++c) t[c] = -src.op.Translation[c];
      // Inverting the operator negates rotation and translation but leaves the moment part as it
      // is, since a moment does not change under inversion. The new entry is complete before the
      // vector can move its storage, so src must not be used after this call.
      out.push_back({{detail::Scaled(src.op.Rotation, -1), detail::Reduce_Mod1(t)}, src.mag, {}, {}});
    }
  // Both shifts below start from these Q entries only. Shifting the anti-translated copies by the
  // centrings as well would repeat operators, as the list of anti-translations already holds those
  // combinations.
  const std::size_t Q = out.size();
  auto shifted = [](const Entry& src, const Vec3R& v) {
    Vec3R t{};
    for (std::size_t c = 0; c < 3; ++c) t[c] = src.op.Translation[c] + v[c];
    return Sym_Op{src.op.Rotation, detail::Reduce_Mod1(t)};
  };
  for (const Vec3R& a : anti)
    for (std::size_t d = 0; d < Q; ++d)
      out.push_back({shifted(out[d], a),
                     {detail::Scaled(out[d].mag.Rotation, -1), -out[d].mag.Time_Inversion},
                     {},
                     {}});
  for (const Vec3R& c : centring)
    for (std::size_t d = 0; d < Q; ++d) out.push_back({shifted(out[d], c), out[d].mag, {}, {}});
}

}  // namespace

// Lattice vectors are equal up to whole cells: (1.5,0,0) matches (0.5,0,0) because they differ by
// an integer vector. index is the 1-based place in the list, or 0 both for an integer vector and
// for no match, so the return value tells these apart.
bool Is_Listed_Lattice_Vector(const Vec3R& v, std::span<const Vec3R> list, int32_t& index) {
  index = 0;
  if (Is_Integer(v)) return true;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Is_Integer(Minus(list[i], v))) {
      index = static_cast<int32_t>(i + 1);
      return true;
    }
  return false;
}

void Set_Magnetic_Space_Group_Ops(Magnetic_Space_Group_Type& g) {
  // Limits the work to operators that have both a matrix and a moment part.
  const auto n = std::min(
      {static_cast<std::size_t>(std::max(g.Multip, 0)), g.Sym_Ops.size(), g.Mag_Ops.size()});
  g.Magnetic_Type = 1;
  std::vector<Entry> e(n);
  for (std::size_t i = 0; i < n; ++i)
    e[i] = {g.Sym_Ops[i], g.Mag_Ops[i], i < g.Sym_Op_Texts.size() ? g.Sym_Op_Texts[i] : std::string(),
            i < g.Mag_Op_Texts.size() ? g.Mag_Op_Texts[i] : std::string()};

  auto theta = Theta;
  if (!Order_Operators(e)) return;

  // Pure translations.
  std::vector<bool> marked(n, false);
  std::vector<Vec3R> centring, anti;
  for (std::size_t L = 1; L < n; ++L) {
    const int32_t t = theta(e[L]);
    // Provisional: any time-inverted operator makes type 3, and an anti-translation found in the
    // list changes it to 2 or 4 below.
    if (t < 0) g.Magnetic_Type = 3;
    if (e[L].op.Rotation == detail::Identity_Rot) {
      (t == 1 ? centring : anti).push_back(e[L].op.Translation);
      marked[L] = true;
    }
  }
  // One more than the list found, for the zero vector that is put in front.
  g.Num_Centring = static_cast<int32_t>(centring.size()) + 1;
  g.Centring_Vectors.assign(1, Vec3R{});
  g.Centring_Vectors.insert(g.Centring_Vectors.end(), centring.begin(), centring.end());
  g.Num_Anti_Centring = static_cast<int32_t>(anti.size());
  g.Anti_Centring_Vectors = anti;
  if (!anti.empty()) {
    // Time inversion alone (the zero anti-translation) makes a grey group.
    const bool grey = std::any_of(anti.begin(), anti.end(), [](const Vec3R& a) { return Is_Integer(a); });
    g.Magnetic_Type = grey ? 2 : 4;
  }

  // The inversion centre.
  int32_t R = 1;
  std::size_t b = 0;
  bool have_b = false;
  std::vector<std::size_t> A, B;
  // A collects the centres without time inversion, B those with it.
  for (std::size_t L = 1; L < n; ++L)
    if (e[L].op.Rotation == detail::Inversion_Rot) (theta(e[L]) == 1 ? A : B).push_back(L);
  // A centre at the origin is preferred and sets R to 2. It is marked because the expansion
  // creates it again from the identity; otherwise the first centre in A is kept for its
  // coordinates.
  for (std::size_t a : A)
    if (Key(e[a].op) < Zero_Key) {
      marked[a] = true;
      R = 2;
      b = a;
      have_b = true;
      break;
    }
  if (!have_b && !A.empty()) {
    b = A[0];
    have_b = true;
  }
  int32_t index = 0;
  // Also true for an integer vector when the list is empty, which is how exact duplicates are
  // recognised. The index it stores is not used here.
  auto listed = [&](const Vec3R& v, const std::vector<Vec3R>& list) {
    return Is_Listed_Lattice_Vector(v, list, index);
  };
  for (std::size_t x : B)
    if (!(Key(e[x].op) < Zero_Key) &&
        (listed(e[x].op.Translation, centring) || listed(e[x].op.Translation, anti)))
      marked[x] = true;

  // Operators that follow from an earlier one by a translation or the
  // centre.
  for (std::size_t p = 1; p + 1 < n; ++p)
    for (std::size_t q = p + 1; q < n; ++q) {
      if (marked[q]) continue;
      if (e[p].op.Rotation == e[q].op.Rotation) {
        const Vec3R d = Minus(e[q].op.Translation, e[p].op.Translation);
        if (listed(d, centring) || listed(d, anti)) marked[q] = true;
      } else if (R == 2 && e[q].op.Rotation == detail::Scaled(e[p].op.Rotation, -1)) {
        // Combining p with the centre b gives the translation b - p, so q is a repeat when b - q -
        // p is a lattice vector. With b at the origin and both translations (1/2,0,0) the
        // difference is (-1,0,0), an integer vector.
        const Vec3R d = Minus(Minus(e[b].op.Translation, e[q].op.Translation), e[p].op.Translation);
        if (theta(e[p]) == theta(e[q]) ? listed(d, centring) : listed(d, anti)) marked[q] = true;
      }
    }

  std::vector<Entry> out;
  // The identity at place 0 can't be marked, as the loops above mark from place 1 on; it therefore
  // leads the reduced set.
  for (std::size_t i = 0; i < n; ++i)
    if (!marked[i]) out.push_back(e[i]);
  const auto m = static_cast<int32_t>(out.size());
  // Order of the group that the reduced set stands for: 4 operators with R = 2, one centring
  // vector and no anti-translation give 2 * 2 * 4 = 16.
  const int32_t product = R *
                          (static_cast<int32_t>(centring.size()) + static_cast<int32_t>(anti.size()) + 1) * m;
  if (g.Multip != product) {
    const std::vector<std::string> text = records::Write_Formatted(
        "(2(a,i4))", {" Warning! Multip=", g.Multip, " Calculated Multip: ", product});
    Set_Err_Magnetic_Symmetry(text.empty() ? std::string() : text[0]);
    return;
  }
  g.Num_Reduced_Ops = m;

  if (R == 2) {
    g.Centred = 2;
    g.Centrosymmetry = "Centric (-1 at origin)";
  } else if (have_b) {
    g.Centred = 0;
    g.Centrosymmetry = "Centric (-1 not at origin)";
    // An inversion with translation t maps x to t - x, and its fixed point is t / 2: (1/2,0,0)
    // puts the centre at (1/4,0,0).
    for (std::size_t c = 0; c < 3; ++c) g.Centre_Coords[c] = e[b].op.Translation[c] / 2.0f;
  } else {
    g.Centred = 1;
    g.Centrosymmetry = "Acentric";
  }
  // Appends to out, so the first Num_Reduced_Ops entries of the final list are the reduced set.
  Expand_Reduced_Operators(out, R, centring, anti);
  // Compares with the number of operators read, which can be below Multip when the lists were
  // short; the write-back below relies on this equality.
  if (out.size() != n) {
    const std::vector<std::string> text = records::Write_Formatted(
        "(2(a,i3))", {" => Problem! the multiplicity ", g.Multip,
                      " has not been recovered, value of ng=", static_cast<int32_t>(out.size())});
    Set_Err_Magnetic_Symmetry(text.empty() ? std::string() : text[0]);
    return;
  }
  g.Sym_Ops.resize(n);
  g.Mag_Ops.resize(n);
  g.Sym_Op_Texts.resize(n);
  g.Mag_Op_Texts.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    g.Sym_Ops[i] = out[i].op;
    g.Mag_Ops[i] = out[i].mag;
    // The texts are made again from the numbers, because the order has changed and generated
    // entries have none.
    detail::Operator_Texts(g.Sym_Ops[i], g.Mag_Ops[i], true, g.Sym_Op_Texts[i], g.Mag_Op_Texts[i]);
  }
}

}  // namespace vdl::magnetic
