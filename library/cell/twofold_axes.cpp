#include "vdl/cell/twofold_axes.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/internal.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/numerics/tolerance.hpp"

namespace vdl::cell {

namespace {

float Dot(const Vec3R& a, const Vec3R& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Norm(const Vec3R& a) { return std::sqrt(Dot(a, a)); }

Vec3R Combination(const Vec3I& n, const Vec3R& a, const Vec3R& b, const Vec3R& c) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(n[0]) * a[i] + static_cast<float>(n[1]) * b[i] +
           static_cast<float>(n[2]) * c[i];
  return r;
}

bool Coprime(const Vec3I& v, int32_t limit) { return numerics::Are_Coprime(v, limit); }

Vec3I Sum(const Vec3I& a, const Vec3I& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3I Neg(const Vec3I& a) { return {-a[0], -a[1], -a[2]}; }

// The work of one conventional-cell search.
struct Search {
  const Twofold_Axes_List& ax;
  float tol;
  float length_tol;
  Vec3R cart(const Vec3I& n) const { return Combination(n, ax.Cart_A, ax.Cart_B, ax.Cart_C); }
  float cosine(const Vec3I& x, const Vec3I& y) const {
    const Vec3R a = cart(x), b = cart(y);
    return Dot(a, b) / (Norm(a) * Norm(b));
  }
  float angle(const Vec3I& x, const Vec3I& y) const { return numerics::Acosd_sp(cosine(x, y)); }
  bool near(const Vec3I& x, const Vec3I& y, float target) const {
    return std::fabs(angle(x, y) - target) <= tol;
  }
  bool perpendicular(const Vec3I& x, const Vec3I& y) const {
    return std::fabs(cosine(x, y)) < numerics::Cosd_sp(90.0f - tol);
  }
  float length(const Vec3I& x) const { return Norm(cart(x)); }
};

int32_t Det(const Mat3I& t) { return math3d::Determinant_I3(t); }

// The centring of the rows of tr, tested in the order A, I, C, B (B only
// when asked); empty when none.
std::string Centring(const Mat3I& tr, bool test_b) {
  const Vec3I &a = tr[0], &b = tr[1], &c = tr[2];
  if (!Coprime(Sum(b, c), 3)) return "A";
  if (!Coprime(Sum(Sum(a, b), c), 3)) return "I";
  if (!Coprime(Sum(a, b), 3)) return "C";
  if (test_b && !Coprime(Sum(a, c), 3)) return "B";
  return "";
}

// The first row [i j k] (i, j from -3 to 3, k from 0 to 3) perpendicular to
// both rows.
bool Row_Perpendicular_To(const Search& s, const Vec3I& x, const Vec3I& y, Vec3I& row) {
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const Vec3I r{i, j, k};
        if (Coprime(r, 3) && s.perpendicular(r, x) && s.perpendicular(r, y)) {
          row = r;
          return true;
        }
      }
  return false;
}

}  // namespace

void Get_Twofold_Axes(const Cell_Type& cell, float tol, Twofold_Axes_List& axes) {
  axes = Twofold_Axes_List{};
  axes.Angle_Tol = tol;
  for (int i = 0; i < 3; ++i) {
    axes.Cart_A[i] = cell.Cr_Orth_cel[i][0];
    axes.Cart_B[i] = cell.Cr_Orth_cel[i][1];
    axes.Cart_C[i] = cell.Cr_Orth_cel[i][2];
  }
  const float v = cell.Direct_Volume;
  auto scaled = [v](const Vec3R& x) { return Vec3R{x[0] / v, x[1] / v, x[2] / v}; };
  const Vec3R as = scaled(math3d::Cross_Product_sp(axes.Cart_B, axes.Cart_C));
  const Vec3R bs = scaled(math3d::Cross_Product_sp(axes.Cart_C, axes.Cart_A));
  const Vec3R cs = scaled(math3d::Cross_Product_sp(axes.Cart_A, axes.Cart_B));
  int32_t n = 0;
  for (int u = 2; u >= 0 && n < Max_Twofold_Axes; --u)
    for (int v2 = 2; v2 >= -2 && n < Max_Twofold_Axes; --v2)
      for (int w = 2; w >= -2 && n < Max_Twofold_Axes; --w) {
        const Vec3I row{u, v2, w};
        if (!Coprime(row, 2)) continue;
        for (int h = 2; h >= 0 && n < Max_Twofold_Axes; --h)
          for (int k = 2; k >= -2 && n < Max_Twofold_Axes; --k)
            for (int l = 2; l >= -2 && n < Max_Twofold_Axes; --l) {
              const Vec3I hkl{h, k, l};
              if (!Coprime(hkl, 2)) continue;
              const int32_t dot = std::abs(u * h + v2 * k + w * l);
              if (dot != 1 && dot != 2) continue;
              const Vec3R t = Combination(row, axes.Cart_A, axes.Cart_B, axes.Cart_C);
              const Vec3R s = Combination(hkl, as, bs, cs);
              const float angle = numerics::Atand_sp(Norm(math3d::Cross_Product_sp(t, s)) /
                                                     static_cast<float>(dot));
              if (!(angle <= tol)) continue;
              bool parallel = false;
              for (int32_t m = 0; m < n && !parallel; ++m) {
                const Vec3I x = math3d::Cross_Product_I(row, axes.Direct_Axes[static_cast<std::size_t>(m)]);
                parallel = 17 * x[0] + 41 * x[1] + 71 * x[2] == 0;
              }
              if (parallel) continue;
              const auto e = static_cast<std::size_t>(n++);
              axes.Cart_Axes[e] = t;
              axes.Direct_Axes[e] = row;
              axes.Recip_Axes[e] = hkl;
              axes.Axis_Dot[e] = dot;
              axes.Axis_Angle[e] = angle;
              axes.Axis_Length[e] = Norm(t);
            }
      }
  std::array<int32_t, Max_Twofold_Axes> order{};
  numerics::SORT_R(axes.Axis_Length, n, order);
  const Twofold_Axes_List copy = axes;
  for (int32_t i = 0; i < n; ++i) {
    const auto to = static_cast<std::size_t>(i), from = static_cast<std::size_t>(order[to] - 1);
    axes.Cart_Axes[to] = copy.Cart_Axes[from];
    axes.Direct_Axes[to] = copy.Direct_Axes[from];
    axes.Recip_Axes[to] = copy.Recip_Axes[from];
    axes.Axis_Dot[to] = copy.Axis_Dot[from];
    axes.Axis_Angle[to] = copy.Axis_Angle[from];
    axes.Axis_Length[to] = copy.Axis_Length[from];
  }
  axes.N_Axes = n;
}

namespace {

// How the search of a conventional cell ended: a cell found, none, or a
// cell found whose rows do not make a lattice of the kind.
enum class Outcome { Found, Failed, Flawed };

Outcome Failure(std::string& message, std::string_view text) {
  message = std::string(text);
  return Outcome::Failed;
}

// The rows of tr made right-handed by turning row.
void Make_Positive(Mat3I& tr, int row) {
  if (Det(tr) < 0) tr[static_cast<std::size_t>(row)] = Neg(tr[static_cast<std::size_t>(row)]);
}

// The rows tr of the cell of one two-fold axis: monoclinic, the axis as b and
// the two shortest rows perpendicular to it as a and c.
Outcome Monoclinic_Cell(const Search& s, const Twofold_Axes_List& axes, Mat3I& tr, std::string& message) {
  const auto& d = axes.Direct_Axes;
  tr[1] = d[0];
  std::vector<Vec3I> rows;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const Vec3I r{i, j, k};
        if (!Coprime(r, 3) || !s.perpendicular(r, d[0])) continue;
        bool known = false;
        for (const Vec3I& q : rows) known = known || numerics::Are_Proportional_I(r, q, 3);
        if (!known) rows.push_back(r);
      }
  if (rows.size() < 2) return Failure(message, "Error in monoclinic cell");
  std::size_t ia = 0;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (s.length(rows[i]) < s.length(rows[ia])) ia = i;
  std::size_t ic = ia == 0 ? 1 : 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i != ia && s.length(rows[i]) < s.length(rows[ic])) ic = i;
  tr[0] = rows[ia];
  tr[2] = rows[ic];
  Make_Positive(tr, 1);
  if (s.cosine(tr[0], tr[2]) > 0.0f) {
    tr[1] = Neg(tr[1]);
    tr[2] = Neg(tr[2]);
  }
  const int32_t det = Det(tr);
  if (det == 1) {
    message = "Monoclinic, primitive cell";
  } else if (det == 2) {
    const std::string c = Centring(tr, false);
    if (!c.empty()) message = "Monoclinic, " + c + "-centred cell";
  } else {
    message = "Error in monoclinic cell";
    return Outcome::Flawed;
  }
  return Outcome::Found;
}

// The rows tr of the cell of three two-fold axes: orthorhombic when they are
// perpendicular, else trigonal or rhombohedral from two of them at 120 (or
// 60) degrees.
Outcome Three_Axes_Cell(const Search& s, const Twofold_Axes_List& axes, Mat3I& tr, std::string& message) {
  const auto& d = axes.Direct_Axes;
  const auto& len = axes.Axis_Length;
  int lo = 0, mid = 1, hi = 2;
  int longest = len[2] > len[0] && len[2] > len[1] ? 2 : (len[1] > len[0] ? 1 : 0);
  int shortest = len[0] < len[1] && len[0] < len[2] ? 0 : (len[1] < len[2] ? 1 : 2);
  if (longest != shortest) {
    lo = shortest;
    hi = longest;
    mid = 3 - lo - hi;
  }
  const Vec3I &xs = d[static_cast<std::size_t>(lo)], &xm = d[static_cast<std::size_t>(mid)],
              &xl = d[static_cast<std::size_t>(hi)];
  if (s.perpendicular(xs, xm) && s.perpendicular(xs, xl) && s.perpendicular(xm, xl)) {
    tr = {xs, xm, xl};
    Make_Positive(tr, 2);
    const int32_t det = Det(tr);
    if (det == 1) {
      message = "Orthorhombic, Primitive cell";
    } else if (det == 2) {
      const std::string c = Centring(tr, true);
      if (!c.empty()) message = "Orthorhombic, " + c + "-centred cell";
    } else {
      message = "Orthorhombic, F-centred cell";
    }
    return Outcome::Found;
  }
  const std::array<std::array<const Vec3I*, 2>, 3> pairs = {{{&xm, &xl}, {&xl, &xs}, {&xs, &xm}}};
  int which = -1;
  int sign = 1;
  for (int p = 0; p < 3 && which < 0; ++p)
    if (s.near(*pairs[static_cast<std::size_t>(p)][0], *pairs[static_cast<std::size_t>(p)][1], 120.0f))
      which = p;
  if (which < 0) {
    sign = -1;
    for (int p = 0; p < 3 && which < 0; ++p)
      if (s.near(*pairs[static_cast<std::size_t>(p)][0], *pairs[static_cast<std::size_t>(p)][1], 60.0f))
        which = p;
  }
  constexpr std::string_view trigonal_failed =
      "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  if (which < 0) return Failure(message, trigonal_failed);
  const Vec3I a = which == 0 ? xm : xs;
  const Vec3I b0 = which == 2 ? xm : xl;
  const Vec3I b = sign > 0 ? b0 : Neg(b0);
  Vec3I c{};
  if (!Row_Perpendicular_To(s, a, b, c)) return Failure(message, trigonal_failed);
  tr = {a, b, c};
  Make_Positive(tr, 2);
  const int32_t det = Det(tr);
  if (det == 1) {
    message = "Primitive hexagonal cell";
  } else if (det == 3) {
    const Vec3I r = Sum(Sum(Sum(tr[0], tr[0]), tr[1]), tr[2]);
    message = Coprime(r, 3) ? "Rhombohedral, reverse setting cell" : "Rhombohedral, obverse setting cell";
  }
  return Outcome::Found;
}

// The rows tr of the cell of five two-fold axes: tetragonal, a and b the
// shorter of the pairs at 45 degrees, c the axis in no pair.
Outcome Tetragonal_Cell(const Search& s, const Twofold_Axes_List& axes, Mat3I& tr, std::string& message) {
  const auto& d = axes.Direct_Axes;
  const auto& len = axes.Axis_Length;
  std::array<bool, 5> marked{};
  int ia = -1, ib = -1;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) {
      const Vec3I &x = d[static_cast<std::size_t>(i)], &y = d[static_cast<std::size_t>(j)];
      if (!s.near(x, y, 45.0f) && !s.near(x, y, 135.0f)) continue;
      marked[static_cast<std::size_t>(i)] = marked[static_cast<std::size_t>(j)] = true;
      const int shorter = len[static_cast<std::size_t>(j)] < len[static_cast<std::size_t>(i)] ? j : i;
      (ia < 0 ? ia : ib) = shorter;
    }
  int ic = -1;
  for (int i = 0; i < 5 && ic < 0; ++i)
    if (!marked[static_cast<std::size_t>(i)]) ic = i;
  if (ia < 0 || ib < 0) return Failure(message, "Basis vectors a-b not found!");
  if (ic < 0) return Failure(message, "Error in tetragonal cell");
  tr = {d[static_cast<std::size_t>(ia)], d[static_cast<std::size_t>(ib)], d[static_cast<std::size_t>(ic)]};
  Make_Positive(tr, 2);
  const int32_t det = Det(tr);
  if (det == 1)
    message = "Tetragonal, Primitive cell";
  else if (det == 2)
    message = "Tetragonal, I-centred cell";
  else
    return Failure(message, "Error in tetragonal cell");
  return Outcome::Found;
}

// The rows tr of the cell of seven two-fold axes: hexagonal, a and b of equal
// length at 120 degrees and c perpendicular to both.
Outcome Hexagonal_Cell(const Search& s, const Twofold_Axes_List& axes, Mat3I& tr, std::string& message) {
  const auto& d = axes.Direct_Axes;
  const auto& len = axes.Axis_Length;
  int ia = -1, ib = -1;
  for (int i = 0; i < 6 && ia < 0; ++i)
    for (int j = i + 1; j < 7 && ia < 0; ++j)
      if (s.near(d[static_cast<std::size_t>(i)], d[static_cast<std::size_t>(j)], 120.0f) &&
          std::fabs(len[static_cast<std::size_t>(i)] - len[static_cast<std::size_t>(j)]) < s.length_tol) {
        ia = i;
        ib = j;
      }
  if (ia < 0) return Outcome::Failed;
  const Vec3I &a = d[static_cast<std::size_t>(ia)], &b = d[static_cast<std::size_t>(ib)];
  int ic = -1;
  for (int i = 0; i < 7 && ic < 0; ++i)
    if (s.near(d[static_cast<std::size_t>(i)], a, 90.0f) && s.near(d[static_cast<std::size_t>(i)], b, 90.0f))
      ic = i;
  if (ic < 0) return Failure(message, "The c-axis of a hexagonal cell was not found!");
  tr = {a, b, d[static_cast<std::size_t>(ic)]};
  Make_Positive(tr, 2);
  message = Det(tr) == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
  return Outcome::Found;
}

// The rows tr of the cell of nine two-fold axes: cubic, three perpendicular
// axes of equal length.
Outcome Cubic_Cell(const Search& s, const Twofold_Axes_List& axes, Mat3I& tr, std::string& message) {
  const auto& d = axes.Direct_Axes;
  const auto& len = axes.Axis_Length;
  bool found = false;
  for (int i = 0; i < 9 && !found; ++i)
    for (int j = i + 1; j < 9 && !found; ++j)
      for (int k = j + 1; k < 9 && !found; ++k) {
        const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j),
                   K = static_cast<std::size_t>(k);
        if (s.near(d[I], d[J], 90.0f) && s.near(d[I], d[K], 90.0f) && s.near(d[J], d[K], 90.0f) &&
            std::fabs(len[I] - len[J]) < s.length_tol && std::fabs(len[I] - len[K]) < s.length_tol &&
            std::fabs(len[J] - len[K]) < s.length_tol) {
          tr = {d[I], d[J], d[K]};
          found = true;
        }
      }
  if (found) Make_Positive(tr, 2);
  const int32_t det = found ? Det(tr) : 0;
  if (det == 0) return Failure(message, "Pseudo-cubic but tolerance too small ...");
  if (det == 1) {
    message = "Cubic, Primitive cell";
  } else if (det == 2) {
    const std::string c = Centring(tr, true);
    if (!c.empty()) message = "Cubic, " + c + "-centred cell";
  } else {
    message = "Cubic, F-centred cell";
  }
  return Outcome::Found;
}

}  // namespace

void Get_Conventional_Cell(const Twofold_Axes_List& axes, Cell_Type& cell, Mat3I& tr, std::string& message,
                           bool& ok, std::optional<float> length_tol) {
  ok = true;
  tr = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Search s{axes, axes.Angle_Tol, length_tol.value_or(0.2f)};
  Outcome outcome = Outcome::Failed;
  switch (axes.N_Axes) {
    case 1: outcome = Monoclinic_Cell(s, axes, tr, message); break;
    case 3: outcome = Three_Axes_Cell(s, axes, tr, message); break;
    case 5: outcome = Tetragonal_Cell(s, axes, tr, message); break;
    case 7: outcome = Hexagonal_Cell(s, axes, tr, message); break;
    case 9: outcome = Cubic_Cell(s, axes, tr, message); break;
    default: {
      const auto r = records::Write_Formatted("(a,i3)", {"Wrong number of two-fold axes! ", axes.N_Axes});
      outcome = Failure(message, r.empty() ? "Wrong number of two-fold axes!" : r[0]);
    }
  }
  if (outcome == Outcome::Failed) {
    ok = false;
    return;
  }
  // The cell of the three chosen rows.
  Vec3R l{}, ang{};
  for (int i = 0; i < 3; ++i) l[i] = s.length(tr[static_cast<std::size_t>(i)]);
  ang = {s.angle(tr[1], tr[2]), s.angle(tr[2], tr[0]), s.angle(tr[0], tr[1])};
  Set_Crystal_Cell(l, ang, cell);
  ok = outcome == Outcome::Found;
}

}  // namespace vdl::cell
