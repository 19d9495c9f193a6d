/*
 * Tests the moment constraints, stabilizers and orbits of magnetic groups, first on small groups
 * with results worked out by hand and then on the whole database. Group_Of builds the small groups
 * from pairs of a rotation and a moment matrix. The database test takes its expected answer from
 * the tabulated moment matrices instead: Columns and Rank turn each into a space of permitted
 * moments, with which the computed moment and codes are compared.
 */
#include "vdl/magnetic/magnetic_constraints.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "platform/records/testing/listing_capture.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_database.hpp"

namespace mag = vdl::magnetic;
using mag::Rot3;
using mag::Vec3R;

namespace {

// A group of the given operators (rotation, translation, moment matrix);
// operator 1 is the identity.
mag::Magnetic_Space_Group_Type Group_Of(const std::vector<std::pair<Rot3, Rot3>>& ops) {
  // The operator, moment and text lists run in parallel and must keep equal lengths. Translations
  // start at zero; a test that needs one sets it afterwards. The time-inversion sign is derived
  // from the two matrices rather than passed in.
  mag::Magnetic_Space_Group_Type g;
  for (const auto& [r, m] : ops) {
    g.Sym_Ops.push_back({r, {}});
    g.Mag_Ops.push_back({m, static_cast<float>(mag::detail::Time_Inversion_Of(r, m))});
    g.Sym_Op_Texts.push_back("op");
    g.Mag_Op_Texts.push_back("mop");
  }
  g.Multip = static_cast<int32_t>(ops.size());
  return g;
}

constexpr Rot3 I3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Rot3 C2z{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
// The moment matrix of a primed operator is the rotation times its determinant times -1; for this
// two-fold axis, of determinant 1, it is C2z with its signs reversed.
constexpr Rot3 C2z_Primed{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
// Takes (x, y, z) to (z, x, y); the next matrix is its square and gives (y, z, x), so with the
// identity they form a closed group.
constexpr Rot3 C3xyz{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
constexpr Rot3 C3xyz2{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
constexpr Rot3 Minus_I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// A code packs a parameter number and a multiplier: 11 is parameter 1 with factor 1, 31 is
// parameter 3 with factor 1, and 0 is a fixed component. numpar_out is the parameter count after
// the call, which starts from 0.
struct Constraint_Case {
  const char* name;
  std::vector<std::pair<Rot3, Rot3>> ops;
  std::array<float, 3> codes_in;
  std::array<float, 3> codes_out;
  Vec3R mom_out;
  int32_t numpar_out;
};

TEST(Moment_Constraints, PatternsOfTheSiteSymmetry) {
  // Parameters are numbered before the symmetry removes components: the two-fold along c leaves 31
  // and a count of 3 although one component is free. A zero input code takes no number, so 1, 0, 1
  // gives a count of 2. Codes that already carry numbers, such as 71, leave the count at 0.
  const Constraint_Case cases[] = {
      {"identity alone: free, codes renumbered", {{I3, I3}}, {1, 1, 1}, {11, 21, 31}, {0.3f, 0.5f, 0.7f}, 3},
      {"two-fold along c", {{I3, I3}, {C2z, C2z}}, {1, 1, 1}, {0, 0, 31}, {0, 0, 0.7f}, 3},
      {"two-fold along c with time inversion",
       {{I3, I3}, {C2z, C2z_Primed}},
       {1, 1, 1},
       {11, 21, 0},
       {0.3f, 0.5f, 0},
       3},
      {"three-fold along [111]",
       {{I3, I3}, {C3xyz, C3xyz}, {C3xyz2, C3xyz2}},
       {1, 1, 1},
       {11, 11, 11},
       {0.3f, 0.3f, 0.3f},
       3},
      {"a code 0 stays 0, the value is still tied",
       {{I3, I3}, {C3xyz, C3xyz}, {C3xyz2, C3xyz2}},
       {1, 0, 1},
       {11, 0, 11},
       {0.3f, 0.3f, 0.3f},
       2},
      {"numbered codes keep their numbers",
       {{I3, I3}, {C2z, C2z}},
       {51, 61, 71},
       {0, 0, 71},
       {0, 0, 0.7f},
       0},
      {"inversion with time inversion: all zero",
       {{I3, I3}, {Minus_I, Minus_I}},
       {1, 1, 1},
       {0, 0, 0},
       {0, 0, 0},
       3},
  };
  for (const Constraint_Case& c : cases) {
    const auto g = Group_Of(c.ops);
    // Three different values show which component a tie follows: the three-fold axis sets all
    // three to 0.3, the first one. The call overwrites moment and codes, so both are made anew for
    // every case.
    Vec3R mom{0.3f, 0.5f, 0.7f};
    std::array<float, 3> codes = c.codes_in;
    int32_t numpar = 0;
    mag::Get_Magnetic_Moment_Constraints({0, 0, 0}, mom, g, numpar, codes);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(codes[i], c.codes_out[i]) << c.name << " component " << i + 1;
      EXPECT_FLOAT_EQ(mom[i], c.mom_out[i]) << c.name << " component " << i + 1;
    }
    EXPECT_EQ(numpar, c.numpar_out) << c.name;
  }
  // Codes all below 0.01: nothing changes.
  const auto g = Group_Of({{I3, I3}, {C2z, C2z}});
  Vec3R mom{0.3f, 0.5f, 0.7f};
  std::array<float, 3> codes{0, 0, 0};
  // A starting count of 4 would reveal a reset as well as an increase.
  int32_t numpar = 4;
  mag::Get_Magnetic_Moment_Constraints({0, 0, 0}, mom, g, numpar, codes);
  EXPECT_EQ(mom, (Vec3R{0.3f, 0.5f, 0.7f}));
  EXPECT_EQ(numpar, 4);
}

TEST(Moment_Constraints, ListingAndAStabilizerOfMoreThan48) {
  // m-3m1' with its primed operators listed: all 96 leave the origin
  // invariant, and a grey group allows no moment.
  std::vector<std::pair<Rot3, Rot3>> ops{{I3, I3}};
  // Six permutations with eight sign choices give the 48 signed permutation matrices. Without the
  // identity 47 remain, and the list becomes 1 + 47 unprimed + 47 primed + 1 pure time inversion =
  // 96.
  const std::array<std::array<std::size_t, 3>, 6> perms{
      {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}}};
  std::vector<Rot3> rotations;
  for (const auto& p : perms)
    for (int signs = 0; signs < 8; ++signs) {
      // Row i has its single entry in column p[i], negative when bit i of signs is set; signs = 0
      // with the first permutation is the identity, which already heads the list.
      Rot3 r{};
      for (std::size_t i = 0; i < 3; ++i) r[i][p[i]] = (signs >> i) & 1 ? -1 : 1;
      if (r != I3) rotations.push_back(r);
    }
  // A moment is an axial vector, so its matrix is the rotation times the determinant; the primed
  // copy on the next line has the opposite sign.
  for (const Rot3& r : rotations) ops.push_back({r, mag::detail::Scaled(r, mag::detail::Det(r))});
  for (const Rot3& r : rotations) ops.push_back({r, mag::detail::Scaled(r, -mag::detail::Det(r))});
  ops.push_back({I3, Minus_I});
  const auto g = Group_Of(ops);
  mag::Magnetic_Stabilizer stab;
  mag::Get_Magnetic_Stabilizer({0, 0, 0}, g, stab);
  EXPECT_EQ(stab.Order, 96);
  Vec3R mom{0.3f, 0.5f, 0.7f};
  std::array<float, 3> codes{1, 1, 1};
  int32_t numpar = 0;
  const auto lines = fixture::Capture([&](int u) {
    mag::Get_Magnetic_Moment_Constraints({0, 0, 0}, mom, g, numpar, codes, nullptr, u);
  });
  EXPECT_EQ(mom, (Vec3R{0, 0, 0}));
  // One heading, a line for each of the 95 operators other than the identity, and three closing
  // lines.
  ASSERT_EQ(lines.size(), 1u + 95 + 3);
  EXPECT_EQ(lines[0], " => Magnetic stabilizer without identity, order: 96");
  // Operator 2 is the first matrix generated, diag(-1, 1, 1). Its determinant is -1, so its moment
  // matrix is diag(1, -1, -1), which takes (17, 7, 5) to the printed 17, -7, -5.
  EXPECT_EQ(lines[1], "     Operator  2:  op                                 mop    17.0    -7.0    -5.0");
  EXPECT_EQ(lines[lines.size() - 3], "     Codes on Moments     :     0.0000    0.0000    0.0000");
  EXPECT_EQ(lines[lines.size() - 2], "     Codes and multipliers: 0 0 0   0.000  0.000  0.000");
  EXPECT_EQ(lines[lines.size() - 1], "     Moment_TOT vector    :       0.0000      0.0000      0.0000");
}

// The accidental equality of the test vector's projection: a two-fold
// along [110] with time inversion allows (a, -a, c), which the projection
// (10, -10, 10) alone would read as (a, -a, a).
TEST(Moment_Constraints, TwoFoldAlong110WithTimeInversion) {
  // The rotation takes (x, y, z) to (y, x, -z) and leaves the site (0.2, 0.2, 0) in place. Its
  // moment matrix takes (a, b, c) to (-b, -a, c), so b = -a while c is free: -11 ties y to
  // parameter 1 with factor -1, and c keeps parameter 3.
  const Rot3 C2xy{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  const auto g = Group_Of({{I3, I3}, {C2xy, mag::detail::Scaled(C2xy, -1)}});
  Vec3R mom{0.3f, 0.5f, 0.7f};
  std::array<float, 3> codes{1, 1, 1};
  int32_t numpar = 0;
  mag::Get_Magnetic_Moment_Constraints({0.2f, 0.2f, 0}, mom, g, numpar, codes);
  EXPECT_EQ(codes, (std::array<float, 3>{11, -11, 31}));
  EXPECT_EQ(mom, (Vec3R{0.3f, -0.3f, 0.7f}));
}

TEST(Magnetic_Orbits, PositionsAndMoments) {
  // P2' like: (2y|0,0,0)' with the moment matrix of a primed two-fold.
  const Rot3 C2y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const Rot3 C2y_Primed{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  auto g = Group_Of({{I3, I3}, {C2y, C2y_Primed}, {I3, Minus_I}});
  // Set after Group_Of, which leaves translations at zero. Paired with the moment matrix -1 it
  // moves a site by half a cell along a and reverses its moment.
  g.Sym_Ops[2].Translation = {0.5f, 0, 0};  // an anti-translation
  int32_t n = 0;
  std::vector<Vec3R> orb, morb;
  std::vector<int32_t> ptr;
  // The two-fold gives (0.25, 0.1, -0.2), reduced to z = 0.8, and the third operator gives (0.25,
  // 0.1, 0.2). The two differ in z, so three positions remain, and ptr names the operator that
  // made each.
  mag::Get_Magnetic_Orbit({-0.25f, 0.1f, 0.2f}, {1, 2, 3}, g, n, orb, morb, &ptr);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(orb[0], (Vec3R{-0.25f, 0.1f, 0.2f}));  // kept as given
  EXPECT_NEAR(orb[1][0], 0.25f, 1e-6f);
  EXPECT_NEAR(orb[1][2], 0.8f, 1e-6f);
  EXPECT_EQ(morb[1], (Vec3R{1, -2, 3}));
  EXPECT_EQ(morb[2], (Vec3R{-1, -2, -3}));
  EXPECT_EQ(ptr, (std::vector<int32_t>{1, 2, 3}));
  mag::Get_Magnetic_Position_Orbit({0, 0.1f, 0}, g, n, orb);
  EXPECT_EQ(n, 2);  // (0,0.1,0) and (0.5,0.1,0): the two-fold repeats the first
}

// Rank of a 3 x k real matrix given by its columns.
int Rank(std::vector<std::array<double, 3>> cols) {
  int rank = 0;
  // Gaussian elimination on the rows of the transposed matrix.
  std::vector<std::array<double, 3>> rows = std::move(cols);
  for (int c = 0; c < 3 && rank < static_cast<int>(rows.size()); ++c) {
    int pivot = -1;
    // Entries up to 1e-6 count as zero, so rounding left over from the inverse matrix does not
    // raise the rank.
    double best = 1e-6;
    for (int r = rank; r < static_cast<int>(rows.size()); ++r)
      if (std::fabs(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) > best) {
        best = std::fabs(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        pivot = r;
      }
    // A column without a pivot adds nothing to the rank, and the same row is tried with the next
    // column.
    if (pivot < 0) continue;
    std::swap(rows[static_cast<std::size_t>(rank)], rows[static_cast<std::size_t>(pivot)]);
    const auto& p = rows[static_cast<std::size_t>(rank)];
    // The pivot row is skipped because p refers to it; subtracting it from itself would clear it
    // while the other rows still need it.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == static_cast<std::size_t>(rank)) continue;
      const double f = rows[r][static_cast<std::size_t>(c)] / p[static_cast<std::size_t>(c)];
      for (std::size_t k = 0; k < 3; ++k) rows[r][k] -= f * p[k];
    }
    ++rank;
  }
  return rank;
}

// The moment matrix multiplies the free parameters of a site, so its columns span the moments the
// site permits.
std::vector<std::array<double, 3>> Columns(const Rot3& m) {
  std::vector<std::array<double, 3>> cols;
  for (std::size_t j = 0; j < 3; ++j) cols.push_back({double(m[0][j]), double(m[1][j]), double(m[2][j])});
  return cols;
}

// At a generic point of every site of the database, in the BNS setting and,
// for type-4 groups, the OG sites taken to the BNS cell, the constrained
// moment lies in the space the site's moment matrix spans and has as many
// free parameters as that space has dimensions.
TEST(Moment_Constraints, EverySiteOfTheDatabase) {
  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
  mag::Read_Magnetic_Database();
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  // Coordinates without simple relations keep the point off symmetry elements other than those the
  // site's own matrix places it on.
  const std::array<float, 3> generic{0.1234f, 0.3817f, 0.6151f};
  int32_t checked = 0;
  for (int32_t g = 1; g <= mag::Num_Magnetic_Groups; ++g) {
    mag::Magnetic_Space_Group_Type group;
    mag::detail::Magnetic_Group_From_Store(g, "", std::nullopt, false, group);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << g;
    const auto& e = mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
    // The second pass, over the OG sites, is made for type 4 alone; the constraints are still
    // computed with the one group built above.
    for (int og = 0; og <= (e.Mag_Group_Type == 4 ? 1 : 0); ++og) {
      const auto& xyz = og ? e.OG_Wyck_XYZ_Mat : e.BNS_Wyck_XYZ_Mat;
      const auto& mom = og ? e.OG_Wyck_Mom_Mat : e.BNS_Wyck_Mom_Mat;
      const auto& num = og ? e.OG_Wyck_Trans_Num : e.BNS_Wyck_Trans_Num;
      const auto& den = og ? e.OG_Wyck_Trans_Den : e.BNS_Wyck_Trans_Den;
      // OG to BNS: x_BNS = P^-1 (x_OG - p), moments m_BNS = P^-1 m_OG, with
      // P the columns of the BNS basis vectors in the OG basis.
      std::array<std::array<double, 3>, 3> Pinv{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      std::array<double, 3> p{};
      if (og) {
        const auto& P = e.OG_BNS_Mat;
        const double d = double(P[0][0]) * (P[1][1] * P[2][2] - P[1][2] * P[2][1]) -
                         double(P[0][1]) * (P[1][0] * P[2][2] - P[1][2] * P[2][0]) +
                         double(P[0][2]) * (P[1][0] * P[2][1] - P[1][1] * P[2][0]);
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            // Inverse by cofactors: the indices for element (i, j) come from row j and column i of
            // P, which is the transposition. Taking them cyclically supplies the signs, so no
            // factor of -1 appears.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            Pinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                (double(P[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j1)]) *
                     P[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j2)] -
                 double(P[static_cast<std::size_t>(i1)][static_cast<std::size_t>(j2)]) *
                     P[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j1)]) /
                d;
          }
        for (std::size_t i = 0; i < 3; ++i) p[i] = double(e.OG_BNS_Orig_Num[i]) / e.OG_BNS_Orig_Den;
      }
      for (std::size_t s = 0; s < xyz.size(); ++s) {
        std::array<double, 3> x{}, xb{};
        for (std::size_t i = 0; i < 3; ++i) {
          // Index 0 is the first position of the site. Its coordinates are the translation num /
          // den plus the matrix times the generic point, minus the origin shift.
          x[i] = double(num[s][0][i]) / den[s][0];
          for (std::size_t j = 0; j < 3; ++j) x[i] += xyz[s][0][i][j] * double(generic[j]);
          x[i] -= p[i];
        }
        std::vector<std::array<double, 3>> allowed;
        // Moments are vectors, so they take the inverse matrix but not the origin shift that the
        // position needs.
        for (const auto& c : Columns(mom[s][0])) {
          std::array<double, 3> cb{};
          for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) cb[i] += Pinv[i][j] * c[j];
          allowed.push_back(cb);
        }
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) xb[i] += Pinv[i][j] * x[j];
        const Vec3R site{static_cast<float>(xb[0]), static_cast<float>(xb[1]), static_cast<float>(xb[2])};
        Vec3R m{0.31f, 0.57f, 0.83f};
        std::array<float, 3> codes{1, 2, 3};
        int32_t numpar = 0;
        mag::Get_Magnetic_Moment_Constraints(site, m, group, numpar, codes);
        // Tied components share a parameter number and count once: 11, -11 and 31 give the set {1,
        // 3}. Zero codes are left out, since they belong to no free parameter.
        std::set<int32_t> params;
        for (float c : codes)
          if (std::fabs(c) >= 0.01f) params.insert(static_cast<int32_t>(std::fabs(c) / 10.0f));
        const int rank = Rank(allowed);
        EXPECT_EQ(static_cast<int>(params.size()), rank)
            << e.BNS_Symbol_Text << (og ? " OG" : "") << " site " << e.Wyck_Mult[s] << e.Wyck_Letter[s];
        // Adding the computed moment to the spanning columns must leave the rank unchanged, which
        // holds exactly when it lies in their space. A zero moment would pass this too, so the
        // parameter count above is needed as well.
        auto with = allowed;
        with.push_back({m[0], m[1], m[2]});
        EXPECT_EQ(Rank(with), rank) << e.BNS_Symbol_Text << (og ? " OG" : "") << " site " << e.Wyck_Mult[s]
                                    << e.Wyck_Letter[s] << ": moment " << m[0] << " " << m[1] << " " << m[2];
        ++checked;
      }
    }
  }
  // The fixed total makes the test fail if sites are skipped, which the checks inside the loops
  // would not notice.
  EXPECT_EQ(checked, 19007);
  mag::Deallocate_Magnetic_Database();
  ::unsetenv("QUANDREL");
}

}  // namespace
