// Special positions derived from the operators of a group.
#include "orbicon/groups/wyckoff.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "orbicon/console/console.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/systems.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/multiplication.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace orbicon::groups {

namespace con = orbicon::console;
namespace sym = vdl::symmetry;
using sym::Vec3R;

namespace {

// One width for the texts written by Text_Of and for those requested in Append, so that candidates
// and listed orbits are compared in the same form.
constexpr std::size_t Text_Length = sym::Wyckoff_Text_Length;

// Brings a coordinate into the cell: -0.25 gives 9.75 - 9 = 0.75 and 1.25 gives 11.25 - 11 = 0.25.
// Adding 10 first also absorbs tiny negative rounding errors: -0.0000001 + 10 rounds to 10 in
// float and gives 0, where the bare fraction would come out next to 1 and look like another
// position.
float Reduced(float r) { return r + 10.0F - std::floor(r + 10.0F); }

Vec3R Reduced(const Vec3R& v) { return {Reduced(v[0]), Reduced(v[1]), Reduced(v[2])}; }

// The comparison does not wrap round the cell: 0.9999 and 0 count as different. Both vectors
// should be reduced beforehand.
bool Same_R(const Vec3R& a, const Vec3R& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 0.0002F) return false;
  return true;
}

std::string Text_Of(const Position_Form& p) {
  return vdl::Fit(sym::Get_Location_Text(p.x, p.v, p.ip, Text_Length), Text_Length);
}

// Counts the coordinates that vary, not the independent parameters: x,x,z gives 3 although it has
// two letters, and x,2x,1/4 gives 2. An entry of ip is 0 for a constant, otherwise 1, 2 or 3 for
// the letter x, y or z.
int Free_Count(const Position_Form& p) {
  int f = 0;
  for (int32_t i : p.ip)
    if (i != 0) ++f;
  return f;
}

// Looks through the whole orbit of each listed position, so a candidate is found whichever of its
// equivalent texts it happens to have.
bool Listed_Text(const sym::Wyckoff_Info& list, const std::string& text) {
  for (int32_t k = 0; k < list.Num_Positions; ++k) {
    const sym::Wyckoff_Position& w = list.Positions[static_cast<std::size_t>(k)];
    for (int32_t m = 0; m < w.Orbit_Count; ++m)
      if (vdl::Same_Text(w.Orbit_Texts[static_cast<std::size_t>(m)], text)) return true;
  }
  return false;
}

// Test 3 of the candidate: a listed orbit text with the same fixed part on
// the same free coordinates.
bool Listed_Form(const sym::Wyckoff_Info& list, const Position_Form& c) {
  const int f = Free_Count(c);
  // Fixed points and forms with three varying coordinates are left to the comparison of texts.
  if (f != 1 && f != 2) return false;
  bool same_letter = false;
  if (f == 2) {
    std::vector<int32_t> letters;
    for (int32_t i : c.ip)
      if (i != 0) letters.push_back(i);
    same_letter = letters[0] == letters[1];
  }
  // Chooses which test runs first. It is set for forms such as x,x,0, where the two varying
  // coordinates carry one letter.
  const bool second_first = f == 2 && same_letter;
  for (int32_t k = 0; k < list.Num_Positions; ++k) {
    const sym::Wyckoff_Position& w = list.Positions[static_cast<std::size_t>(k)];
    for (int32_t m = 0; m < w.Orbit_Count; ++m) {
      Position_Form o = Read_Position_Text(w.Orbit_Texts[static_cast<std::size_t>(m)]);
      // Compares the constants and which coordinates vary, but not their letters.
      auto test_two = [&]() {
        if (!Same_R(c.x, o.x)) return false;
        for (std::size_t i = 0; i < 3; ++i)
          if ((c.ip[i] != 0) != (o.ip[i] != 0)) return false;
        return true;
      };
      // Requires equal letters and then compares the constants with those on varying coordinates
      // cleared. It writes into o, which is why o is read anew for each orbit text.
      auto test_one = [&]() {
        if (c.ip != o.ip) return false;
        for (std::size_t i = 0; i < 3; ++i)
          if (c.ip[i] != 0) o.x[i] = 0.0F;
        return Same_R(c.x, o.x);
      };
      const bool hit = second_first ? (test_two() || test_one()) : (test_one() || test_two());
      if (hit) return true;
    }
  }
  return false;
}

// Tries the comparisons from the cheapest to the widest: the text as it stands, then, for each
// centring vector, the shifted form, the negated form and the comparison by form. The shift is
// needed because stored orbits leave out the copies made by centring.
bool Already_Listed(const sym::Wyckoff_Info& list, const Position_Form& p, const std::string& text,
                    const sym::Space_Group& group) {
  if (list.Num_Positions == 0) return false;
  if (Listed_Text(list, text)) return true;
  for (int32_t m = 0; m < group.Num_Centring_Vectors; ++m) {
    const Vec3R& l = group.Centring_Vectors[static_cast<std::size_t>(m)];
    Position_Form shifted{Reduced(Vec3R{p.x[0] + l[0], p.x[1] + l[1], p.x[2] + l[2]}), p.v, p.ip};
    Standard_Position_Form(shifted);
    if (Listed_Text(list, Text_Of(shifted))) return true;
    // A form with a varying coordinate is also tried negated, once as it is and once in standard
    // form. The second text can differ from the first, since the standard form replaces negative
    // coefficients by 1.
    if (Free_Count(p) > 0) {
      Position_Form minus{
          Reduced(Vec3R{l[0] - p.x[0], l[1] - p.x[1], l[2] - p.x[2]}), {-p.v[0], -p.v[1], -p.v[2]}, p.ip};
      if (Listed_Text(list, Text_Of(minus))) return true;
      Standard_Position_Form(minus);
      if (Listed_Text(list, Text_Of(minus))) return true;
    }
    if (Listed_Form(list, shifted)) return true;
  }
  return false;
}

// Stores the position with its whole orbit, which the searches for duplicates rely on. When the
// list is full the call does nothing and the caller is not told.
void Append(sym::Wyckoff_Info& list, const sym::Space_Group& group, const std::string& text) {
  if (list.Num_Positions >= sym::Max_Wyckoff_Positions) return;
  sym::Wyckoff_Position& w = list.Positions[static_cast<std::size_t>(list.Num_Positions++)];
  int32_t count = 0;
  std::array<std::string, sym::Max_Orbit_Texts> texts;
  sym::Get_Orbit_Texts(group, text, count, texts, Text_Length);
  w.Orbit_Count = count;
  for (int32_t m = 0; m < count; ++m)
    w.Orbit_Texts[static_cast<std::size_t>(m)] = texts[static_cast<std::size_t>(m)];
  // The orbit is counted without the centring copies, so the number of vectors multiplies it: 4
  // texts in a lattice with 2 centring vectors give multiplicity 8.
  w.Multiplicity = group.Num_Centring_Vectors * count;
}

void Title(std::string_view rule) {
  con::Clear_Screen();
  con::Lines({" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "             Wyckoff Information ", rule,
              " ", " "});
}

// The derivation from site symmetries. A special position is a class of
// site-symmetry groups conjugate in the group. Every special position of a
// space group whose translations are twenty-fourths has its constants on
// the grid of twenty-fourths and passes through points of that grid whose
// site symmetry is that of the position itself, so the grid is searched
// exhaustively: grid points of the same site symmetry (the same affine
// operators, lattice shifts included) form one class, and classes joined by
// an operator of the group form one position.

constexpr int32_t Grid = 24;

using Vec3I = vdl::math3d::Vec3<int32_t>;

// The remainder in C++ takes the sign of the dividend, hence the second step: -5 % 24 is -5, and
// (-5 + 24) % 24 is 19.
int32_t Wrapped(int32_t a) { return ((a % Grid) + Grid) % Grid; }

// False when t is no multiple of 1/24.
bool On_Grid(const Vec3R& t, Vec3I& g) {
  for (std::size_t i = 0; i < 3; ++i) {
    // The tolerance admits rounded thirds: 0.3333 gives 7.9992 and is taken as 8, while 0.2 gives
    // 4.8 and is refused. On refusal g is only partly filled and must not be used.
    const float scaled = t[i] * static_cast<float>(Grid);
    g[i] = static_cast<int32_t>(std::lround(scaled));
    if (std::fabs(scaled - static_cast<float>(g[i])) > 0.005F) return false;
  }
  return true;
}

// The translation is kept as it was summed, not reduced to one cell, since the lattice shifts in
// Site_Key are measured from it.
struct Grid_Op {
  sym::Rot3 r{};
  Vec3I t{};  // in twenty-fourths
};

// Combines the operators with the centring vectors into one full list in whole numbers. An empty
// result tells the caller that a translation does not fit the grid.
std::vector<Grid_Op> Grid_Operators(const sym::Space_Group& group) {
  const std::size_t lat = static_cast<std::size_t>(std::max(group.Num_Centring_Vectors, 1));
  // The operator list may hold the centred copies already. With 192 operators, multiplicity 192
  // and 4 vectors, 192 * 4 differs from 192, so the block is cut to 48 and the loops rebuild 192.
  // This relies on the operators without centring standing first. A list of 48 is used whole.
  std::size_t block = group.Operators.size();
  if (group.General_Multiplicity > 0 && block * lat != static_cast<std::size_t>(group.General_Multiplicity))
    block = std::min(block, static_cast<std::size_t>(group.General_Multiplicity) / lat);
  std::vector<Grid_Op> ops;
  for (std::size_t k = 0; k < block; ++k)
    for (std::size_t m = 0; m < lat; ++m) {
      const Vec3R c = m < group.Centring_Vectors.size() ? group.Centring_Vectors[m] : Vec3R{};
      Vec3I t{};
      Vec3I l{};
      if (!On_Grid(group.Operators[k].Translation, t) || !On_Grid(c, l)) return {};
      ops.push_back({group.Operators[k].Rotation, {t[0] + l[0], t[1] + l[1], t[2] + l[2]}});
    }
  return ops;
}

// The image is left outside the cell where it falls, because the distance from p in whole cells is
// part of the site symmetry.
Vec3I Unreduced_Image(const Grid_Op& op, const Vec3I& p) {
  Vec3I q{};
  for (std::size_t i = 0; i < 3; ++i)
    q[i] = op.r[i][0] * p[0] + op.r[i][1] * p[1] + op.r[i][2] * p[2] + op.t[i];
  return q;
}

// Numbers the points of one cell from 0 to 13823, wrapping p first. The point 1,2,3 has index (1 *
// 24 + 2) * 24 + 3 = 627, and Point_Of turns 627 back into 1,2,3.
int32_t Index_Of(const Vec3I& p) { return (Wrapped(p[0]) * Grid + Wrapped(p[1])) * Grid + Wrapped(p[2]); }

Vec3I Point_Of(int32_t index) { return {index / (Grid * Grid), (index / Grid) % Grid, index % Grid}; }

// An operator fixes a point when the image differs from it by whole cells only.
bool Fixes(const Grid_Op& op, const Vec3I& p) {
  const Vec3I q = Unreduced_Image(op, p);
  return Wrapped(q[0] - p[0]) == 0 && Wrapped(q[1] - p[1]) == 0 && Wrapped(q[2] - p[2]) == 0;
}

// The site symmetry of p: per fixing operator its number and lattice shift.
std::vector<int32_t> Site_Key(const std::vector<Grid_Op>& ops, const Vec3I& p) {
  // Operators are visited in list order, so two points have equal keys exactly when the same
  // operators fix them with the same shifts. The shifts keep parallel elements apart: the
  // inversion at the origin leaves 0,0,0 with shift 0 but takes 12,0,0 to -12,0,0, shift -1, so
  // these centres fall into different classes.
  std::vector<int32_t> key;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    if (!Fixes(ops[k], p)) continue;
    const Vec3I q = Unreduced_Image(ops[k], p);
    key.push_back(static_cast<int32_t>(k));
    // The division is exact, since Fixes has established that the difference is a multiple of 24.
    for (std::size_t i = 0; i < 3; ++i) key.push_back((q[i] - p[i]) / Grid);
  }
  return key;
}

// The result is not negative, and it is 0 when both arguments are 0.
int32_t Gcd(int32_t a, int32_t b) {
  a = std::abs(a);
  b = std::abs(b);
  while (b != 0) {
    const int32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Eliminates column by column with the largest remaining entry as pivot, and counts the pivots.
// The matrix is passed by value because the elimination overwrites it.
int32_t Rank(std::array<std::array<double, 3>, 3> m) {
  int32_t rank = 0;
  for (std::size_t c = 0; c < 3 && rank < 3; ++c) {
    const auto row = static_cast<std::size_t>(rank);
    std::size_t best = row;
    for (std::size_t r = row; r < 3; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[best][c])) best = r;
    if (std::fabs(m[best][c]) < 1e-9) continue;
    std::swap(m[row], m[best]);
    for (std::size_t r = 0; r < 3; ++r)
      if (r != row) {
        const double f = m[r][c] / m[row][c];
        for (std::size_t j = 0; j < 3; ++j) m[r][j] -= f * m[row][j];
      }
    ++rank;
  }
  return rank;
}

// Divides out the common factor, so 4,-2,0 becomes 2,-1,0. The zero vector has divisor 0 and
// passes unchanged, which avoids a division by zero.
Vec3I Reduced_Direction(Vec3I d) {
  const int32_t g = Gcd(Gcd(d[0], d[1]), d[2]);
  if (g > 1)
    for (int32_t& c : d) c /= g;
  return d;
}

// The position text of the point, line or plane through p (in
// twenty-fourths) left fixed by the rotations summed in m.
std::string Site_Text(const Vec3I& p, const sym::Rot3& m) {
  std::array<std::array<double, 3>, 3> real{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) real[i][j] = m[i][j];
  // The sum of the rotations of a site symmetry maps space onto what they all leave fixed, so its
  // rank is the dimension of the position and its columns span it. For a twofold axis along z the
  // sum is diag(0,0,2), rank 1, a line. At rank 0 neither branch applies and the constants alone
  // are written.
  const int32_t dim = Rank(real);
  Position_Form f;
  for (std::size_t i = 0; i < 3; ++i) f.x[i] = static_cast<float>(p[i]) / static_cast<float>(Grid);
  if (dim == 1) {
    Vec3I d{};
    // At rank 1 the non-zero columns are parallel, so the first of them gives the direction.
    for (std::size_t j = 0; j < 3 && d == Vec3I{}; ++j) d = {m[0][j], m[1][j], m[2][j]};
    d = Reduced_Direction(d);
    // The parameter is the coordinate of the smallest non-zero component.
    std::size_t q = 3;
    // Taking the smallest component keeps the coefficients whole: the direction 1,2,0 is written
    // x,2x and not with y and a half. On equal size the first coordinate wins.
    for (std::size_t i = 0; i < 3; ++i)
      if (d[i] != 0 && (q == 3 || std::abs(d[i]) < std::abs(d[q]))) q = i;
    // Makes the coefficient of the parameter itself +1; a line has no preferred sense, so
    // reversing the direction does not change it.
    if (d[q] < 0) d = {-d[0], -d[1], -d[2]};
    const int32_t scale = std::abs(d[q]);
    for (std::size_t i = 0; i < 3; ++i)
      if (d[i] != 0) {
        f.ip[i] = static_cast<int32_t>(q + 1);
        f.v[i] = static_cast<float>(d[i]) / static_cast<float>(scale);
      }
    // Moves the start of the parameter so that the chosen coordinate has no constant. Through
    // 1/4,1/2,0 along 1,2,0, s is 0.25 and y becomes 0.5 - 2 * 0.25 = 0, which gives x,2x,0. The
    // value is saved first because the loop changes f.x[q] as well.
    const float s = f.x[q];
    for (std::size_t i = 0; i < 3; ++i)
      if (d[i] != 0) f.x[i] = Reduced(f.x[i] - f.v[i] * s);
    f.x[q] = 0.0F;
  } else if (dim == 2) {
    // The normal n of the plane, n.r = n.p; the coordinate written through
    // the others is one that depends on at most one of them.
    std::vector<Vec3I> cols;
    for (std::size_t j = 0; j < 3; ++j) {
      const Vec3I c{m[0][j], m[1][j], m[2][j]};
      if (c != Vec3I{}) cols.push_back(c);
    }
    Vec3I n{};
    // The cross product of two columns is the normal; parallel pairs give zero and are passed over
    // until an independent pair is found.
    for (std::size_t a = 0; a < cols.size() && n == Vec3I{}; ++a)
      for (std::size_t b = a + 1; b < cols.size() && n == Vec3I{}; ++b)
        n = {cols[a][1] * cols[b][2] - cols[a][2] * cols[b][1],
             cols[a][2] * cols[b][0] - cols[a][0] * cols[b][2],
             cols[a][0] * cols[b][1] - cols[a][1] * cols[b][0]};
    n = Reduced_Direction(n);
    // The written coordinate takes whole coefficients of the other.
    std::size_t dep = 3;
    // Tries z first, then y, then x. With the normal 1,-2,0, z does not occur in the equation and
    // y would need the coefficient 1/2, so x is chosen and the plane reads 2y,y,z.
    for (std::size_t c = 3; c-- > 0 && dep == 3;) {
      if (n[c] == 0) continue;
      int others = 0;
      bool whole = true;
      for (std::size_t i = 0; i < 3; ++i)
        if (i != c && n[i] != 0) {
          ++others;
          whole = whole && n[i] % n[c] == 0;
        }
      if (others <= 1 && whole) dep = c;
    }
    if (dep == 3) return std::string();
    // The two coordinates not chosen become free parameters under their own letters.
    for (std::size_t i = 0; i < 3; ++i)
      if (i != dep) {
        f.ip[i] = static_cast<int32_t>(i + 1);
        f.v[i] = 1.0F;
        f.x[i] = 0.0F;
      }
    float rhs = 0.0F;
    for (std::size_t i = 0; i < 3; ++i) rhs += static_cast<float>(n[i] * p[i]);
    // Solves the plane equation for the constant of the dependent coordinate. For the normal
    // 1,-1,0 through 0,12,0 the right side is -12, and -12 / (-1 * 24) = 0.5 gives x,x+1/2,z.
    f.x[dep] = Reduced(rhs / static_cast<float>(n[dep] * Grid));
    // At most one other coordinate occurs in the equation, as the choice of dep ensured, so the
    // letter is set at most once.
    for (std::size_t i = 0; i < 3; ++i)
      if (i != dep && n[i] != 0) {
        f.ip[dep] = static_cast<int32_t>(i + 1);
        f.v[dep] = -static_cast<float>(n[i]) / static_cast<float>(n[dep]);
      }
  }
  return Text_Of(f);
}

// Empty when a translation of the group is off the grid.
sym::Wyckoff_Info Site_Symmetry_Wyckoff_Positions(const std::vector<Grid_Op>& ops,
                                                  const sym::Space_Group& group) {
  sym::Wyckoff_Info list;
  // A group with the identity alone has no special position.
  if (ops.size() < 2) return list;
  constexpr int32_t points = Grid * Grid * Grid;
  // Classes of grid points of one site symmetry.
  std::map<std::vector<int32_t>, int32_t> class_of_key;
  std::vector<int32_t> class_of(points);
  std::vector<int32_t> first_point;
  std::vector<int32_t> order;
  for (int32_t g = 0; g < points; ++g) {
    // The number offered is the count of classes so far. It is used only when the key is new;
    // otherwise the point takes the number of the class already there.
    const auto [it, added] = class_of_key.try_emplace(Site_Key(ops, Point_Of(g)),
                                                      static_cast<int32_t>(first_point.size()));
    if (added) {
      first_point.push_back(g);
      // A key has four numbers for each fixing operator, so a quarter of its length is the order
      // of the site symmetry.
      order.push_back(static_cast<int32_t>(it->first.size() / 4));
    }
    class_of[static_cast<std::size_t>(g)] = it->second;
  }
  // Classes joined by the operators.
  std::vector<int32_t> parent(first_point.size());
  // Each class starts as its own root. Following the parents leads to the root of a joined set,
  // and the walk shortens the path as it goes.
  for (std::size_t c = 0; c < parent.size(); ++c) parent[c] = static_cast<int32_t>(c);
  auto root = [&](int32_t c) {
    while (parent[static_cast<std::size_t>(c)] != c)
      c = parent[static_cast<std::size_t>(c)] =
          parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(c)])];
    return c;
  };
  // One point per class is enough here, because an operator carries points of equal site symmetry
  // to points of equal site symmetry.
  for (std::size_t c = 0; c < first_point.size(); ++c) {
    const Vec3I p = Point_Of(first_point[c]);
    for (const Grid_Op& op : ops) {
      const int32_t a = root(static_cast<int32_t>(c));
      const int32_t b = root(class_of[static_cast<std::size_t>(Index_Of(Unreduced_Image(op, p)))]);
      // The smaller number becomes the root, so a joined set is represented by the class met first
      // on the grid, whatever the order of the joins.
      if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
  }
  // One position per joined set, the largest multiplicity first.
  std::vector<int32_t> roots;
  // Only roots are kept, one for each joined set. Order 1 means that nothing but the identity
  // fixes the point, which is the general position and is not listed.
  for (std::size_t c = 0; c < first_point.size(); ++c)
    if (root(static_cast<int32_t>(c)) == static_cast<int32_t>(c) && order[c] > 1)
      roots.push_back(static_cast<int32_t>(c));
  // Multiplicity is the number of operators divided by the order of the site symmetry, so rising
  // order means falling multiplicity: with 192 operators, order 2 gives 96 and order 48 gives 4.
  // The stable sort leaves equal orders in the sequence of the grid.
  std::stable_sort(roots.begin(), roots.end(), [&](int32_t a, int32_t b) {
    return order[static_cast<std::size_t>(a)] < order[static_cast<std::size_t>(b)];
  });
  for (int32_t c : roots) {
    const Vec3I p = Point_Of(first_point[static_cast<std::size_t>(c)]);
    sym::Rot3 sum{};
    for (const Grid_Op& op : ops) {
      if (!Fixes(op, p)) continue;
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) sum[i][j] += op.r[i][j];
    }
    if (list.Num_Positions >= sym::Max_Wyckoff_Positions) break;
    Append(list, group, Site_Text(p, sum));
  }
  return list;
}

}  // namespace

// Reads a position as if it were an operator: the row of the matrix gives letter and coefficient,
// the translation the constant. "x,2x,1/4" gives letters 1,1,0, coefficients 1,2,0 and the
// constant 1/4 on the third coordinate.
Position_Form Read_Position_Text(std::string_view text) {
  sym::Rot3 r{};
  Vec3R t{};
  sym::Read_Op_String(text, 1, r, &t, false);
  Position_Form p;
  p.x = t;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (r[i][j] != 0) {
        p.ip[i] = static_cast<int32_t>(j + 1);
        p.v[i] = static_cast<float>(r[i][j]);
      }
  return p;
}

// Reduces the form to a shape in which texts can be compared: varying coordinates lose their
// constant and take coefficient 1. A single varying coordinate also takes the letter of its own
// place, so 0,0,-x+1/2 becomes 0,0,z.
void Standard_Position_Form(Position_Form& p) {
  for (std::size_t i = 0; i < 3; ++i)
    if (p.ip[i] != 0) {
      p.x[i] = 0.0F;
      p.v[i] = 1.0F;
    }
  if (Free_Count(p) == 1)
    for (std::size_t i = 0; i < 3; ++i)
      if (p.ip[i] != 0) p.ip[i] = static_cast<int32_t>(i + 1);
}

// Chooses between two methods by the group number. The search by operators first lists the
// elements that fix points, then looks for points of higher symmetry on the lines among them.
sym::Wyckoff_Info Derived_Wyckoff_Positions(const sym::Space_Group& group) {
  // The operator-by-operator search below holds for groups 1 to 92 only.
  // Above them its tests fail: coefficients reset to 1 turn the lines and
  // planes x,2x,z and x,-x,0 of trigonal and hexagonal groups into other
  // sets; a line such as x,x,0 lying in a listed plane x,y,0 passes for that
  // plane, since only the free coordinates and the fixed part are compared;
  // and an image written with permuted letters (x,y,x of x,x,z) is not
  // recognised as listed. Those groups, and settings of no known number,
  // take their positions from the classes of site symmetries.
  if (group.Group_Number < 1 || group.Group_Number > 92) {
    const std::vector<Grid_Op> ops = Grid_Operators(group);
    // When the grid does not fit, the operator search below is used for these groups as well.
    if (!ops.empty()) return Site_Symmetry_Wyckoff_Positions(ops, group);
  }
  sym::Wyckoff_Info list;
  const auto n = static_cast<int32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(std::max(group.General_Multiplicity, 0)), group.Operators.size()));
  // Starts at the second operator, taking the first to be the identity, which fixes every point
  // and defines no special position.
  for (int32_t k = 2; k <= n; ++k) {
    const sym::Sym_Op& op = group.Operators[static_cast<std::size_t>(k - 1)];
    const std::string symbol = vdl::Trimmed(sym::Get_Symmetry_Symbol_Op(op), vdl::Trim::Both);
    // Translations and glide planes leave no point fixed, nor do operators whose symbol carries a
    // component in brackets, so they are left out before solving.
    if (symbol.empty() || std::string_view("tabcdng").find(symbol[0]) != std::string_view::npos ||
        symbol.find('(') != std::string::npos)
      continue;
    // A fixed point satisfies Rx + t + shift = x, that is (R - 1)x = -(t + shift). The shifts 0
    // and 1 along each axis find the elements repeated within the cell: for an inversion at the
    // origin the equation is -2x = -shift, and the eight shifts give the eight centres with
    // coordinates 0 or 1/2.
    sym::Rot3 a = op.Rotation;
    for (std::size_t i = 0; i < 3; ++i) a[i][i] -= 1;
    for (int i = 0; i <= 1; ++i)
      for (int j = 0; j <= 1; ++j)
        for (int l = 0; l <= 1; ++l) {
          const Vec3R b{-(op.Translation[0] + static_cast<float>(i)),
                        -(op.Translation[1] + static_cast<float>(j)),
                        -(op.Translation[2] + static_cast<float>(l))};
          Position_Form p;
          vdl::math3d::Solve_System3(a, b, p.x, p.v, p.ip);
          p.x = Reduced(p.x);
          bool half = false;
          for (float c : p.v)
            if (std::fabs(c) > 0.0F && std::fabs(c) < 1.0F) half = true;
          if (half) p.v = {2.0F * p.v[0], 2.0F * p.v[1], 2.0F * p.v[2]};
          Standard_Position_Form(p);
          const std::string text = Text_Of(p);
          if (Already_Listed(list, p, text, group)) continue;
          Append(list, group, text);
        }
  }
  // Special points on the lines found above.
  const int32_t lines = list.Num_Positions;
  for (int32_t h = 0; h < lines; ++h) {
    const sym::Wyckoff_Position line = list.Positions[static_cast<std::size_t>(h)];
    // A multiplicity of 1 cannot be lowered, so such a position holds no more special point.
    if (line.Multiplicity == 1) continue;
    Position_Form p = Read_Position_Text(line.Orbit_Texts[0]);
    if (Free_Count(p) != 1) continue;
    std::size_t q = 0;
    for (std::size_t i = 0; i < 3; ++i)
      if (p.ip[i] != 0) q = i;
    // Tries the eighths of the cell along the line, from 0 to 0.875.
    for (int e = 0; e <= 7; ++e) {
      Vec3R point = p.x;
      point[q] = static_cast<float>(e) * 0.125F;
      int32_t s = 0;
      for (int32_t k = 0; k < n; ++k)
        if (Same_R(Reduced(sym::Apply_Op(group.Operators[static_cast<std::size_t>(k)], point)), point)) ++s;
      // n / s is the multiplicity of the point, and it has to be below that of the line for the
      // point to be a position of its own. In Pmmm, n = 8 and the line x,0,0 has multiplicity 2:
      // at 0,0,0 all 8 operators fix the point and 8 / 8 = 1 is kept, while at 1/8,0,0 only 4 do
      // and 8 / 4 = 2 is passed over.
      if (s == 0 || n / s >= line.Multiplicity) continue;
      const Position_Form fixed{point, {}, {}};
      const std::string text = Text_Of(fixed);
      bool listed = Listed_Text(list, text);
      // Points that differ by a centring vector belong to one position, so the copies are looked
      // up too before the point is added.
      for (int32_t m = 0; m < group.Num_Centring_Vectors && !listed; ++m) {
        const Vec3R& l = group.Centring_Vectors[static_cast<std::size_t>(m)];
        listed = Listed_Text(
            list, Text_Of({Reduced(Vec3R{point[0] + l[0], point[1] + l[1], point[2] + l[2]}), {}, {}}));
      }
      if (!listed) Append(list, group, text);
    }
  }
  return list;
}

void Derive_Wyckoff_Positions(const sym::Space_Group& group) {
  // Differs from the unit on which Wyckoff_Information_File keeps its input open while it calls
  // this.
  constexpr int unit = 2;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, "Wyckoff_Positions.inf", o) != records::Ok) {
    con::Line(" => The file Wyckoff_Positions.inf cannot be written: " + records::Open_Failure_Reason());
    return;
  }
  const sym::Wyckoff_Info derived = Derived_Wyckoff_Positions(group);
  // Only the numbers of positions are compared. When they differ, the table stored with the group
  // is written first and the derived one after it; when they agree, nothing is written.
  if (derived.Num_Positions != group.Wyckoff_Positions.Num_Positions) {
    sym::Write_Wyckoff(group.Wyckoff_Positions, group.HM_Symbol, unit);
    sym::Write_Wyckoff(derived, group.HM_Symbol, unit);
  }
  (void)records::Close(unit);
}

// Handles one group and returns; a rejected answer asks again.
void Wyckoff_Information() {
  vdl::space_group_tables::Set_Settings_Table();
  for (;;) {
    Title("        ===========================");
    sym::Space_Group group;
    const con::Group_Answer got = con::Ask_Space_Group(con::Group_Prompt, group, 40);
    if (got == con::Group_Answer::Empty) return;
    if (got == con::Group_Answer::Rejected) continue;
    Derive_Wyckoff_Positions(group);
    con::Line(" ");
    con::Pause();
    return;
  }
}

void Wyckoff_Information_File() {
  vdl::space_group_tables::Set_Settings_Table();
  Title("         ===========================");
  // A missing file is reported; nothing is created in its place.
  constexpr int unit = 3;
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  if (records::Open(unit, "itgen.spg", o) != records::Ok) {
    con::Lines({" ", " The file ITGEN.SPG is not present or some problems are present", " "});
    return;
  }
  std::string line;
  while (records::Read_Record(unit, line) == records::Ok) {
    // Only records that begin with SPGR name a group. The symbol starts at the twelfth character,
    // and a record too short to hold one gives an empty symbol.
    if (line.rfind("SPGR", 0) != 0) continue;
    const std::string symbol = line.size() > 11 ? line.substr(11) : std::string();
    con::Line(" Grupo Espacial: " + vdl::Padded(symbol, 40));
    sym::Space_Group group;
    sym::Set_SpaceGroup(vdl::Trimmed(symbol, vdl::Trim::Both), group);
    Derive_Wyckoff_Positions(group);
  }
  (void)records::Close(unit);
  con::Line(" ");
  con::Pause();
}

}  // namespace orbicon::groups
