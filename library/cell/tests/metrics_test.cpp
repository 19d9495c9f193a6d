/*
 * Checks the numbers that Set_Crystal_Cell derives from six cell parameters, and the routines that
 * compute parts of them on their own. Reference cells fix the absolute values, while identities
 * between the matrices tie both Cartesian frames together. Other tests cover rejected parameters,
 * the standard deviation of the volume and the conversion of vectors. Failures are read from the
 * shared Err_Cell and Err_Cell_Mess, which each call of Set_Crystal_Cell sets afresh, so they must
 * be checked before the next call.
 */
#include "vdl/cell/metrics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cell_fixture.hpp"
#include "vdl/common/text.hpp"

namespace {

using namespace vdl::cell;

const Vec3R Right = {90.0f, 90.0f, 90.0f};
const Vec3R Tri_Lengths = {7.3f, 9.1f, 11.6f};
const Vec3R Tri_Angles = {78.5f, 101.2f, 112.7f};

// Gives the scale of a matrix, so that one tolerance factor suits small and large cells alike.
double Max_Abs(const Mat3R& m) {
  double r = 0.0;
  for (const auto& row : m)
    for (float x : row) r = std::max(r, std::fabs(static_cast<double>(x)));
  return r;
}

// Takes two matrix types because reference tables and computed matrices need not share one;
// elements are compared as doubles.
template <typename M1, typename M2>
void Expect_Matrix_Near(const M1& a, const M2& b, double tol, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(static_cast<double>(a[i][j]), static_cast<double>(b[i][j]), tol)
          << what << " (" << i << "," << j << ")";
}

// Sums in single precision, so comparisons against its result need room for rounding.
Mat3R Product(const Mat3R& a, const Mat3R& b) {
  Mat3R r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Mat3R Transposed(const Mat3R& m) {
  Mat3R t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

const Mat3R Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

double Length(const Vec3R& v) {
  return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}

// Computes the square root of v'Gv, the length of a vector from the metric alone. With GD it takes
// direct components and with GR reciprocal ones, and it needs no Cartesian frame, which makes it
// an independent check on the matrices.
double Metric_Length(const Mat3R& g, const Vec3R& v) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += double(v[i]) * g[i][j] * v[j];
  return std::sqrt(s);
}

TEST(CellMetrics, MatchesReferenceCellsInFrameA) {
  for (const auto& ref : cell_fixture::Cells) {
    Cell_Type cell;
    Set_Crystal_Cell(ref.lengths, ref.angles, cell, "A");
    ASSERT_FALSE(Err_Cell);
    const std::string what = "cell a=" + std::to_string(ref.lengths[0]);
    // Reciprocal quantities get a tolerance ten times wider than direct ones, 2e-5 against 2e-6 of
    // the largest element.
    const double gd_scale = Max_Abs(cell.GD), gr_scale = Max_Abs(cell.GR),
                 m_scale = Max_Abs(cell.Cr_Orth_cel);
    Expect_Matrix_Near(cell.GD, ref.gd, 2e-6 * gd_scale, what + " GD");
    Expect_Matrix_Near(cell.GR, ref.gr, 2e-5 * gr_scale, what + " GR");
    Expect_Matrix_Near(cell.Cr_Orth_cel, ref.orth_a, 2e-6 * m_scale, what + " Cr_Orth_cel");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(cell.Rec_Lengths[i], ref.rec_lengths[i], 2e-5 * ref.rec_lengths[i]) << what;
      // Angles are compared with an absolute tolerance in degrees, unlike the lengths, whose
      // tolerance is relative.
      EXPECT_NEAR(cell.Rec_Angles[i], ref.rec_angles[i], 2e-3) << what;
    }
    EXPECT_NEAR(cell.Direct_Volume, ref.volume, 2e-5 * ref.volume) << what;
    // Dividing the tolerance by the volume keeps it at the same relative 2e-5 as for the direct
    // volume.
    EXPECT_NEAR(cell.Rec_Volume, 1.0 / ref.volume, 2e-5 / ref.volume) << what;
  }
}

// Properties that tie the matrices of both frames together: the inverse,
// the direct metric from the Cartesian matrix and the reciprocal metric
// from the Busing-Levy matrix (explicit formula in frame A, transpose in C).
TEST(CellMetrics, FramesAreConsistent) {
  for (const auto& ref : cell_fixture::Cells) {
    for (const char* frame : {"A", "C"}) {
      Cell_Type cell;
      Set_Crystal_Cell(ref.lengths, ref.angles, cell, frame);
      ASSERT_FALSE(Err_Cell);
      const std::string what = std::string("frame ") + frame + " a=" + std::to_string(ref.lengths[0]);
      Expect_Matrix_Near(Product(cell.Orth_Cr_cel, cell.Cr_Orth_cel), Identity, 2e-6, what + " inverse");
      // The columns of Cr_Orth_cel are the cell axes in Cartesian components, so its transpose
      // times itself holds their scalar products, which is the direct metric.
      Expect_Matrix_Near(Product(Transposed(cell.Cr_Orth_cel), cell.Cr_Orth_cel), ref.gd,
                         4e-6 * Max_Abs(cell.GD), what + " GD");
      // The same holds for BL_M with the reciprocal axes, whose scalar products form GR.
      Expect_Matrix_Near(Product(Transposed(cell.BL_M), cell.BL_M), ref.gr, 2e-5 * Max_Abs(cell.GR),
                         what + " BL");
      Expect_Matrix_Near(Product(cell.BL_M, cell.BL_Minv), Identity, 2e-6, what + " BL inverse");
    }
    // With no frame argument the letter stored is 'C'. Since columns are cell axes, the zeros
    // below say that b has no x component and c neither x nor y; they are exact, not rounded.
    Cell_Type c;
    Set_Crystal_Cell(ref.lengths, ref.angles, c);
    EXPECT_EQ(c.Cart_Frame, 'C');
    // Frame C: c along z, b in the bc-plane.
    EXPECT_EQ(c.Cr_Orth_cel[0][1], 0.0f);
    EXPECT_EQ(c.Cr_Orth_cel[0][2], 0.0f);
    EXPECT_EQ(c.Cr_Orth_cel[1][2], 0.0f);
  }
}

TEST(CellMetrics, CubicCell) {
  for (const char* frame : {"A", "C"}) {
    Cell_Type cell;
    Set_Crystal_Cell({5, 5, 5}, Right, cell, frame);
    ASSERT_FALSE(Err_Cell);
    EXPECT_FLOAT_EQ(cell.Direct_Volume, 125.0f);
    EXPECT_FLOAT_EQ(cell.Rec_Volume, 0.008f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(cell.Rec_Lengths[i], 0.2f);
      EXPECT_FLOAT_EQ(cell.Rec_Angles[i], 90.0f);
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(cell.GD[i][j], i == j ? 25.0f : 0.0f, 1e-5);
        EXPECT_NEAR(cell.Cr_Orth_cel[i][j], i == j ? 5.0f : 0.0f, 1e-6);
        EXPECT_NEAR(cell.BL_M[i][j], i == j ? 0.2f : 0.0f, 1e-7);
      }
    }
  }
}

// Angles of zero, below zero or very near it count as not given. The stored angles are replaced by
// 90 as well, so the volume is 4 * 5 * 6 = 120.
TEST(CellMetrics, SmallAnglesBecomeRight) {
  Cell_Type cell;
  Set_Crystal_Cell({4, 5, 6}, {0.0f, -5.0f, 5.0e-6f}, cell);
  ASSERT_FALSE(Err_Cell);
  EXPECT_EQ(cell.Cell_Angles, Right);
  EXPECT_NEAR(cell.Direct_Volume, 120.0f, 1e-4);
}

TEST(CellMetrics, SigmasOnlyWithBothTriples) {
  Cell_Type cell;
  const Vec3R ls = {0.01f, 0.02f, 0.03f}, as = {0.1f, 0.2f, 0.3f};
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, std::nullopt, ls, as);
  EXPECT_EQ(cell.Lengths_Sigma, ls);
  EXPECT_EQ(cell.Angles_Sigma, as);
  // The same cell is used again on purpose: with one triple missing, both stored triples must go
  // back to zero and not keep the values of the call before.
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, std::nullopt, ls);
  EXPECT_EQ(cell.Lengths_Sigma, Vec3R{});
  EXPECT_EQ(cell.Angles_Sigma, Vec3R{});
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, std::nullopt, std::nullopt, as);
  EXPECT_EQ(cell.Angles_Sigma, Vec3R{});
}

TEST(CellMetrics, FrameLetterIsKeptAsGiven) {
  Cell_Type a, lower_a, c, x;
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, a, "A");
  // Only the first character counts. It is stored unchanged, while the choice of the frame ignores
  // its case.
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, lower_a, "abc");
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, c, "C");
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, x, "X");
  EXPECT_EQ(lower_a.Cart_Frame, 'a');
  EXPECT_EQ(lower_a.Cr_Orth_cel, a.Cr_Orth_cel);
  EXPECT_EQ(lower_a.BL_M, a.BL_M);
  // An unknown letter is stored too, but the Cartesian matrix is then the one of frame C.
  EXPECT_EQ(x.Cart_Frame, 'X');
  EXPECT_EQ(x.Cr_Orth_cel, c.Cr_Orth_cel);
  // Not exactly 'C': the explicit Busing-Levy formula, equal to the
  // transpose of Orth_Cr_cel to rounding.
  Expect_Matrix_Near(x.BL_M, c.BL_M, 1e-7, "BL_M of X");
  // A tolerance of zero demands equality, because in frame C the matrix is the transpose itself.
  Expect_Matrix_Near(c.BL_M, Transposed(c.Orth_Cr_cel), 0.0, "BL_M of C");
}

TEST(CellMetrics, BadCells) {
  struct Case {
    Vec3R lengths, angles;
    std::string_view message;
    int bad_value;  // the value a message names, -1 for angles that make no cell together
  };
  // The index counts a, b, c, alpha, beta, gamma from 0, so an alpha of 200 gives 3 and a zero c
  // gives 2. In the third row no single angle is out of range, but 150 exceeds 60 + 60, hence -1.
  const Case cases[] = {
      {{0, 5, 6}, Right, Bad_Cell_Message, 0},
      {{4, 5, 0}, {70, 80, 100}, Bad_Cell_Message, 2},
      {{4, 5, 6}, {60, 60, 150}, Impossible_Angles_Message, -1},  // gamma above alpha + beta
      {{4, 5, 6}, {60, 70, 140}, Impossible_Angles_Message, -1},
      {{4, 5, 6}, {150, 150, 150}, Impossible_Angles_Message, -1},  // sum above 360
      {{4, 5, 6}, {200, 90, 90}, Impossible_Angles_Message, 3},
      // Flat angles make the determinant vanish: a singular Cartesian matrix.
      {{4, 5, 6}, {60, 60, 120}, Bad_Cell_Message, -1},  // gamma = alpha + beta
      {{4, 5, 6}, {90, 90, 180}, Bad_Cell_Message, 5},
      {{4, 5, 6}, {120, 120, 120}, Bad_Cell_Message, -1},  // sum of 360
      {{4, 5, 6}, {30, 50, 80}, Bad_Cell_Message, -1},
      {{4, 5, 6}, {NAN, 90, 90}, Impossible_Angles_Message, 3},
      // Lengths that are not positive or not finite.
      {{-5, 5, 5}, Right, Bad_Cell_Message, 0},
      {{5, 5, -5}, {70, 80, 100}, Bad_Cell_Message, 2},
      {{5, INFINITY, 5}, Right, Bad_Cell_Message, 1},
      // A length whose inverse's square passes the reals.
      {{5, 5, 1e-38f}, Right, Bad_Cell_Message, 2},
  };
  for (const Case& k : cases) {
    for (const char* frame : {"A", "C"}) {
      Cell_Type cell;
      Set_Crystal_Cell({5, 5, 5}, Right, cell);  // a previous good cell
      const Cell_Type before = cell;
      Set_Crystal_Cell(k.lengths, k.angles, cell, frame);
      const std::string what = std::string(frame) + " gamma " + std::to_string(k.angles[2]);
      EXPECT_TRUE(Err_Cell) << what;
      EXPECT_EQ(Err_Cell_Mess, vdl::Used(k.message)) << what;
      EXPECT_EQ(Bad_Cell_Value(k.lengths, k.angles), k.bad_value) << what;
      // The parameters and the frame letter are stored even when the cell is rejected, so after an
      // error they no longer match the matrices.
      EXPECT_EQ(cell.Cell_Lengths, k.lengths);
      EXPECT_EQ(cell.Cart_Frame, frame[0]);
      // The matrices after the Cartesian one are the previous cell's, never NaN.
      EXPECT_EQ(cell.GD, before.GD);
      EXPECT_EQ(cell.Orth_Cr_cel, before.Orth_Cr_cel);
      EXPECT_EQ(cell.BL_M, before.BL_M);
      // Impossible angles are found before the Cartesian matrix is written, so the old one stays.
      // For the other message it has already been replaced, and must equal what
      // Get_Cryst_Orth_Matrix gives for the rejected values.
      if (k.message == Impossible_Angles_Message) {
        EXPECT_EQ(cell.Cr_Orth_cel, before.Cr_Orth_cel) << what;
      } else {
        Mat3R m{};
        Get_Cryst_Orth_Matrix(k.lengths, k.angles, m, frame);
        EXPECT_EQ(cell.Cr_Orth_cel, m) << what;
      }
    }
  }
  // Lengths whose metric or volume overflow a real: the Cartesian matrices
  // are regular, the metric is not. An angle so small that the volume rounds to zero is no cell either.
  // A length whose own square, or its inverse's, passes the reals is the
  // value named; a volume the lengths make together names none.
  const struct {
    Vec3R lengths, angles;
    int bad_value;
  } overflows[] = {{{1e20f, 5, 5}, Right, 0},
                   {{1e15f, 1e15f, 1e15f}, Right, -1},
                   {{5, 1e-20f, 5}, Right, 1},
                   {{4, 5, 6}, {0.008f, 90, 90}, -1}};
  for (const auto& k : overflows) {
    Cell_Type cell;
    Set_Crystal_Cell(k.lengths, k.angles, cell);
    EXPECT_TRUE(Err_Cell) << k.lengths[0] << " " << k.angles[0];
    EXPECT_EQ(Err_Cell_Mess, vdl::Used(Bad_Cell_Message));
    EXPECT_EQ(Bad_Cell_Value(k.lengths, k.angles), k.bad_value) << k.lengths[0] << " " << k.lengths[1];
  }
  Cell_Type cell;
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell);
  // A valid cell clears both the flag and the message left by the failures above, without a call
  // of Init_Err_Cell.
  EXPECT_FALSE(Err_Cell);
  EXPECT_TRUE(Err_Cell_Mess.empty());
}

// The values a reader names when its line's six make no cell: the first
// outside its bounds, else the angles that close none (two in the other
// order, one near zero), nothing for a cell.
TEST(CellMetrics, TheFaultOfSixValuesNamesTheValue) {
  // These stand for the words as the reader found them; the message quotes them next to a position
  // counted from 1.
  const std::vector<std::string> written = {"w1", "w2", "w3", "w4", "w5", "w6"};
  const struct {
    Vec3R lengths, angles;
    const char* text;
  } cases[] = {
      {{1e-38f, 5, 5}, Right, "value 1 (a), 'w1', is no length of a cell"},
      {{5, 5, 5}, {90, 200, 90}, "value 5 (beta), 'w5', is no angle between 0 and 180"},
      {{5, 5, 90}, {6.898f, 90, 120}, "values 4-6 (alpha, beta, gamma), 'w4 w5 w6', close no cell"},
      {{4, 5, 6}, {0.008f, 90, 90}, "values 4-6 (alpha, beta, gamma), 'w4 w5 w6', close no cell"},
      {{4, 5, 6}, {120, 120, 120}, "values 4-6 (alpha, beta, gamma), 'w4 w5 w6', close no cell"},
      {{4, 5, 6}, {1e-38f, 90, 90}, ""},  // an angle below 1e-5 is taken as 90
      {Tri_Lengths, Tri_Angles, ""},
  };
  for (const auto& k : cases) {
    const std::string text = Cell_Fault_Text(k.lengths, k.angles, written);
    // Only the beginning is compared, so the message may go on after the expected text.
    EXPECT_EQ(text.substr(0, std::string(k.text).size()), k.text) << k.angles[0];
    // An empty expected text is a prefix of anything, so this second check is what proves that a
    // valid cell yields no message.
    EXPECT_EQ(text.empty(), *k.text == '\0') << text;
  }
}

TEST(CellMetrics, BareParameterRoutinesAgreeWithTheRecord) {
  Cell_Type cell;
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, "A");
  Vec3R rl{}, ra{};
  float v = 0, rv = 0;
  Get_Reciprocal_Cell(Tri_Lengths, Tri_Angles, rl, ra, v, rv);
  // Equality is exact here: the separate routines have to round just as Set_Crystal_Cell does, so
  // a change to the arithmetic of one must be made in the other.
  EXPECT_EQ(rl, cell.Rec_Lengths);
  EXPECT_EQ(ra, cell.Rec_Angles);
  EXPECT_EQ(v, cell.Direct_Volume);
  EXPECT_EQ(rv, cell.Rec_Volume);
  EXPECT_EQ(Get_Metric_From_Cell(Tri_Lengths, Tri_Angles), cell.GD);
  Mat3R m{};
  Get_Cryst_Orth_Matrix(Tri_Lengths, Tri_Angles, m, "a");
  EXPECT_EQ(m, cell.Cr_Orth_cel);
  // Leaving out the letter selects frame C, as it does for a whole cell.
  Get_Cryst_Orth_Matrix(Tri_Lengths, Tri_Angles, m);
  Cell_Type c;
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, c);
  EXPECT_EQ(m, c.Cr_Orth_cel);
}

// Volume in double and its sigma by numerical derivatives.
double Volume_dp(const std::array<double, 6>& p) {
  const double r = 0.017453292519943295;
  // Angles come in degrees. The root is real only for angles that can close a cell.
  const double ca = std::cos(p[3] * r), cb = std::cos(p[4] * r), cg = std::cos(p[5] * r);
  return p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

TEST(CellMetrics, VolumeSigma) {
  const Vec3R ls = {0.002f, 0.003f, 0.004f}, as = {0.05f, 0.03f, 0.08f};
  std::array<double, 6> p = {Tri_Lengths[0], Tri_Lengths[1], Tri_Lengths[2],
                             Tri_Angles[0],  Tri_Angles[1],  Tri_Angles[2]};
  const double sig[6] = {ls[0], ls[1], ls[2], as[0], as[1], as[2]};
  double var = 0.0;
  // Adds up the variance as the sum of (dV/dp * sigma)^2 over six independent parameters. The
  // slopes for angles are per degree, matching sigmas in degrees, so no conversion is needed.
  for (int i = 0; i < 6; ++i) {
    auto hi = p, lo = p;
    hi[i] += 1e-5;
    lo[i] -= 1e-5;
    const double dv = (Volume_dp(hi) - Volume_dp(lo)) / 2e-5;
    var += dv * dv * sig[i] * sig[i];
  }
  float v = 0, sv = 0;
  Get_Volume_With_Sigma(Tri_Lengths, Tri_Angles, ls, as, v, sv);
  EXPECT_FALSE(Err_Cell);
  EXPECT_NEAR(v, Volume_dp(p), 1e-5 * v);
  EXPECT_NEAR(sv, std::sqrt(var), 1e-4 * sv);

  Cell_Type cell;
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, std::nullopt, ls, as);
  EXPECT_NEAR(Get_Cell_Volume_Sigma(cell), sv, 1e-4 * sv);

  // Lengths sigmas alone: the relative form keeps only the length terms.
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, std::nullopt, ls, Vec3R{});
  Get_Volume_With_Sigma(Tri_Lengths, Tri_Angles, ls, Vec3R{}, v, sv);
  EXPECT_NEAR(Get_Cell_Volume_Sigma(cell), sv, 1e-4 * sv);

  // Setting the cell without sigmas clears the earlier ones, and the volume then has none either.
  Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell);
  EXPECT_EQ(Get_Cell_Volume_Sigma(cell), 0.0f);
  // A sigma of 5e-6 on alpha alone is small enough to be treated as zero, so the result is exactly
  // zero.
  Get_Volume_With_Sigma(Tri_Lengths, Tri_Angles, Vec3R{}, Vec3R{5e-6f, 0, 0}, v, sv);
  EXPECT_EQ(sv, 0.0f);

  Get_Volume_With_Sigma(Tri_Lengths, {60, 60, 150}, ls, as, v, sv);
  EXPECT_TRUE(Err_Cell);
  // On impossible angles both outputs are set to zero and do not keep the values of the previous
  // call.
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(sv, 0.0f);
}

TEST(CellMetrics, CartesianVectors) {
  for (const char* frame : {"A", "C"}) {
    Cell_Type cell;
    Set_Crystal_Cell(Tri_Lengths, Tri_Angles, cell, frame);
    const Vec3R v = {0.3f, -1.2f, 2.0f};
    // Lengths taken from the metrics do not depend on the frame, so they serve as the reference
    // for each conversion mode.
    const double direct = Metric_Length(cell.GD, v), recip = Metric_Length(cell.GR, v);
    // A mode may be all upper or all lower case and may end in blanks. Mixed case such as "Bl"
    // counts as unknown and gives the zero vector.
    for (const char* m : {"D", "d", "BLD", "bld  "})
      EXPECT_NEAR(Length(Get_Cart_Vector(m, v, cell)), direct, 1e-5 * direct) << m;
    for (const char* m : {"R", "r", "BL", "bl"})
      EXPECT_NEAR(Length(Get_Cart_Vector(m, v, cell)), recip, 1e-5 * recip) << m;
    for (const char* m : {"Bl", "x", "", "DL"}) EXPECT_EQ(Get_Cart_Vector(m, v, cell), Vec3R{}) << m;
    // Direct and Busing-Levy frames differ by a rotation: the scalar product
    // of a direct and a reciprocal vector is h.x in both.
    const Vec3R h = {1.0f, 2.0f, -1.0f};
    const double dot_dr = [&] {
      const Vec3R x = Get_Cart_Vector("D", v, cell), q = Get_Cart_Vector("R", h, cell);
      return double(x[0]) * q[0] + double(x[1]) * q[1] + double(x[2]) * q[2];
    }();
    const double dot_bl = [&] {
      const Vec3R x = Get_Cart_Vector("BLD", v, cell), q = Get_Cart_Vector("BL", h, cell);
      return double(x[0]) * q[0] + double(x[1]) * q[1] + double(x[2]) * q[2];
    }();
    // The expected product comes straight from the components: 0.3 * 1 - 1.2 * 2 + 2.0 * (-1) =
    // -4.1.
    const double hx = 0.3 * 1 - 1.2 * 2 - 2.0;
    EXPECT_NEAR(dot_dr, hx, 1e-5);
    EXPECT_NEAR(dot_bl, hx, 1e-5);
    EXPECT_NEAR(Length(Get_Cart_Unit_Vector("R", v, cell)), 1.0, 1e-6);
    // A zero vector has no direction, so it comes back as zero and not as the result of a division
    // by its length.
    EXPECT_EQ(Get_Cart_Unit_Vector("D", Vec3R{}, cell), Vec3R{});
  }
}

}  // namespace
