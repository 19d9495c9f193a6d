// Local frames from atoms, orthonormal frames, and the conversion of
// cell-parameter limits into limits of the reciprocal metric (against cctbx
// for every crystal system).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using Vec3 = vdl::math3d::Vec3<float>;
using Mat3 = vdl::math3d::Mat3<float>;

// The arrays are allocated for every test and released in TearDown. Two phases are set so that the
// conversion of limits has to pass over a phase without any.
class Frames_Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    setup_test::Small_Run(20);
    Pcr.NPHASE = 2;
  }
  void TearDown() override { Deallocate_Refinement_Arrays(); }
};

// Matrices are indexed by row and then column, so a frame axis, which is a column, has to be
// gathered from three rows.
Vec3 Col(const Mat3& r, int c) { return {r[0][c], r[1][c], r[2][c]}; }
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST_F(Frames_Limits, RotationFromAtoms) {
  // The phase owns the last four of the five atoms, so the search for a label must start at atom 2
  // and not at the beginning of the list.
  Phase(1).Nat = 4;
  // The monoclinic angle of 104 degrees makes fractional and Cartesian directions differ, so a
  // frame built without the cell matrix would fail the checks.
  vdl::cell::Set_Crystal_Cell({7.0f, 8.0f, 9.0f}, {90.0f, 104.0f, 90.0f}, Phase(1).Cell);
  for (std::size_t a = 0; a < 5; ++a) Atoms[a] = Atom_Params{};
  const char* labels[] = {"X", "O1", "O2", "O3", "O1"};  // atom 1 belongs to no phase here
  const float xyz[][3] = {
      {0.5f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}, {0.3f, 0.25f, 0.1f}, {0.0f, 0.6f, 0.2f}, {0.9f, 0.9f, 0.9f}};
  for (int a = 0; a < 5; ++a) {
    Atoms[static_cast<std::size_t>(a)].Atom_Label = labels[a];
    for (int i = 0; i < 3; ++i)
      Atoms[static_cast<std::size_t>(a)].Value[static_cast<std::size_t>(i)] = xyz[a][i];
  }
  // Gives the Cartesian vector between two atoms, counted from 0: the difference of the fractional
  // coordinates multiplied by the orthogonalising matrix of the cell.
  auto cart = [&](int from, int to) {
    Vec3 d{}, u{};
    for (int i = 0; i < 3; ++i) d[i] = xyz[to][i] - xyz[from][i];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) u[i] += Phase(1).Cell.Cr_Orth_cel[i][k] * d[k];
    return u;
  };
  const Vec3 u1 = cart(1, 2), u2 = cart(1, 3);
  struct Case {
    int i1, i2, i3;
    float handed;
  };
  // The axes i1 and i2 take the two directions, and i3 is the column left over for the normal. The
  // order 1, 3, 2 is an odd permutation, hence the handedness -1; 3, 1, 2 is cyclic and stays
  // right-handed.
  for (const Case c : {Case{1, 3, 2, -1.0f}, Case{1, 2, 3, 1.0f}, Case{3, 1, 2, 1.0f}}) {
    Mat3 r{};
    // The first O1 of the phase (atom 2) counts, not atom 5.
    const std::string line = std::to_string(c.i1) + " " + std::to_string(c.i2) + " O1 O2 O1 O3";
    const auto out = setup_test::Listing_Of([&] { setup::Rotation_From_Atoms(line, 1, 1, r); });
    EXPECT_TRUE(out.empty());
    const Vec3 a = Col(r, c.i1 - 1), b = Col(r, c.i2 - 1), n = Col(r, c.i3 - 1);
    // For a unit vector along u1 the product equals the length of u1; a smaller value would mean
    // that the axis is tilted.
    EXPECT_NEAR(Dot(a, u1), std::sqrt(Dot(u1, u1)), 1e-5f);  // along O1 -> O2
    EXPECT_NEAR(Dot(n, u1), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(n, u2), 0.0f, 1e-5f);
    EXPECT_GT(Dot(b, u2), 0.0f);  // O3 lies on the positive side of axis i2
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(Dot(Col(r, i), Col(r, j)), i == j ? 1.0f : 0.0f, 1e-6f);
    // The matrix may be left-handed, so orthonormal columns alone don't settle the result; the
    // sign of this triple product does.
    const Vec3 x = vdl::math3d::Cross_Product_sp(Col(r, 0), Col(r, 1));
    EXPECT_NEAR(Dot(x, Col(r, 2)), c.handed, 1e-6f) << line;
  }
  // Lines that give no frame: a warning and the unit matrix.
  for (const char* bad : {"2 2 O1 O2 O1 O3", "1 4 O1 O2 O1 O3", "a 2 O1 O2 O1 O3", "1 2 O1 O1 O1 O3",
                          "1 2 O1 O2 O1 O2", "1 2 O1 Zz O1 O3", "1 2 O1 O2"}) {
    // The matrix starts as zeros, so the unit matrix found afterwards must have been written by
    // the call. The lines fail through equal axes, an axis above 3, a letter for an axis, a vector
    // of length zero, two parallel vectors, an unknown label and missing atoms.
    Mat3 r{};
    const auto out = setup_test::Listing_Of([&] { setup::Rotation_From_Atoms(bad, 1, 1, r); });
    EXPECT_EQ(r, (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}})) << bad;
    ASSERT_EQ(out.size(), 4u) << bad;
    EXPECT_EQ(out[1],
              "  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
    EXPECT_EQ(out[2], std::string("     The input line is:") + bad +
                          " -> The rotation matrix is fixed to be the unit matrix");
  }
}

TEST_F(Frames_Limits, OrthonormalFrame) {
  Vec3 a{3, 0, 0}, b{1, 2, 0}, c{};
  int32_t ierr = -1;
  // The first vector is only normalised. The second loses its part along the first, (1, 2, 0) to
  // (0, 2, 0), and is then normalised; the third is their cross product. The starting value -1 of
  // the error flag shows that success is written too.
  setup::Orthonormal_Frame(a, b, c, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(a, (Vec3{1, 0, 0}));
  EXPECT_EQ(b, (Vec3{0, 1, 0}));
  EXPECT_EQ(c, (Vec3{0, 0, 1}));
  a = {0, 0, 0};
  b = {1, 2, 3};
  c = {7, 7, 7};
  // A first vector of zero length gives the error before the other two are touched.
  setup::Orthonormal_Frame(a, b, c, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(b, (Vec3{1, 2, 3}));
  EXPECT_EQ(c, (Vec3{7, 7, 7}));
  a = {0, 2, 0};
  b = {0, -1, 0};
  setup::Orthonormal_Frame(a, b, c, ierr);
  EXPECT_EQ(ierr, 1);
  // Here the error is found later, for the second vector is parallel to the first. The first has
  // already been normalised in place, so a caller can't count on its inputs being unchanged after
  // an error.
  EXPECT_EQ(a, (Vec3{0, 1, 0}));
}

// Each case: the limit cells of phase 2 (phase 1 has none and is skipped),
// each refined cell slot its own parameter; the converted limits are the
// coefficients of the two cells, low to high.
TEST_F(Frames_Limits, CellLimitsMatchCctbx) {
  std::ifstream in(QS_TEST_DATA "/cell_limits_cctbx.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream r(line);
    std::string name, mask;
    float low[6], high[6];
    double g_low[6], g_high[6];
    r >> name;
    for (float& v : low) r >> v;
    for (float& v : high) r >> v;
    r >> mask;
    for (double& v : g_low) r >> v;
    for (double& v : g_high) r >> v;
    // Called by hand so that each line of the reference file starts from a fresh run state.
    SetUp();
    vdl::cell::Set_Crystal_Cell({low[0], low[1], low[2]}, {low[3], low[4], low[5]}, Phase(2).Cell);
    Pcr.NRELL = 0;
    for (int i = 0; i < 6; ++i) {
      // The mask marks the refined slots. A fixed slot must have the same value in both cells,
      // because the reference coefficients were computed from complete cells.
      if (mask[static_cast<std::size_t>(i)] != '1') {
        ASSERT_EQ(high[i], low[i]) << name;
        continue;
      }
      const int32_t n = i + 1;
      // Cell slots are numbered 6 to 11: three lengths, then three angles. Each refined one gets
      // its own parameter number, which is also entered in the list of limited parameters.
      Phase_Param_No(2, 6 + i, 1) = n;
      Arr.ILI(++Pcr.NRELL) = n;
      // Given high to low for the angles: taken in order all the same.
      Arr.VLIM1(n) = i < 3 ? low[i] : high[i];
      Arr.VLIM2(n) = i < 3 ? high[i] : low[i];
    }
    EXPECT_TRUE(setup::Convert_Cell_Limits()) << name;
    for (int i = 0; i < 6; ++i) {
      if (mask[static_cast<std::size_t>(i)] != '1') continue;
      const int32_t n = i + 1;
      // Converting can reverse the order, since a longer axis has a smaller reciprocal
      // coefficient. The smaller of the two is therefore expected as the lower limit.
      const double lo = std::min(g_low[i], g_high[i]), hi = std::max(g_low[i], g_high[i]);
      // The absolute part of the tolerance serves coefficients that are zero or nearly so, where a
      // relative one would allow nothing.
      EXPECT_NEAR(Arr.VLIM1(n), lo, 2e-6 * std::abs(lo) + 1e-9) << name << " slot " << 6 + i;
      EXPECT_NEAR(Arr.VLIM2(n), hi, 2e-6 * std::abs(hi) + 1e-9) << name << " slot " << 6 + i;
      // The limits as given, in lengths and degrees and put in order, are kept with the phase,
      // while the limit arrays now hold the converted values.
      EXPECT_EQ(Phase(2).Cell_Limits[static_cast<std::size_t>(i)][0], std::min(low[i], high[i]));
      EXPECT_EQ(Phase(2).Cell_Limits[static_cast<std::size_t>(i)][1], std::max(low[i], high[i]));
    }
    ++cases;
  }
  // Guards against a reference file that is read only in part, as the loop would pass without
  // comparing anything.
  EXPECT_EQ(cases, 7);
}

// Tied slots share one parameter: a = b = c of a cubic cell, and the listing
// of the set-up shows the converted limits.
TEST_F(Frames_Limits, TiedCellLimitsAndListing) {
  vdl::cell::Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, Phase(1).Cell);
  // Three slots point to parameter 4, yet its limits must be converted once: a second pass would
  // take the reciprocal values for lengths.
  for (int32_t k = 6; k <= 8; ++k) Phase_Param_No(1, k, 1) = 4;
  Pcr.NRELL = 1;
  Arr.ILI(1) = 4;
  Arr.VLIM1(4) = 5.0f;
  Arr.VLIM2(4) = 5.2f;
  const auto out = setup_test::Listing_Of(setup::List_Limits_And_Search);
  // The upper length gives the lower limit: 1 / 27.04 = 0.03698, and 1 / 25 = 0.04 is the upper
  // one. The listing then repeats this pair for each of the three tied slots.
  EXPECT_FLOAT_EQ(Arr.VLIM1(4), 1.0f / (5.2f * 5.2f));
  EXPECT_FLOAT_EQ(Arr.VLIM2(4), 1.0f / 25.0f);
  ASSERT_EQ(out.size(), 7u);
  for (int i = 4; i < 7; ++i)
    EXPECT_EQ(out[static_cast<std::size_t>(i)],
              "  -> Modified internal limit for cell parameter no.:    4 Limits:      0.03698     0.04000");
  // No limit entries: nothing changes.
  Pcr.NRELL = 0;
  // The return value tells whether anything was converted, so it is false when the list of limits
  // is empty.
  EXPECT_FALSE(setup::Convert_Cell_Limits());
}

TEST_F(Frames_Limits, ImpossibleLimitCellStops) {
  vdl::cell::Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, Phase(2).Cell);
  // Slot 9 is the first angle. Its upper limit of 190 degrees can't belong to a cell, so the
  // conversion has to stop instead of storing a meaningless coefficient.
  Phase_Param_No(2, 9, 1) = 1;
  Pcr.NRELL = 1;
  Arr.ILI(1) = 1;
  Arr.VLIM1(1) = 90.0f;
  Arr.VLIM2(1) = 190.0f;
  // Recording turns the stop into an exception that the test can catch, and keeps the screen text
  // for the check after it.
  vdl::messages::Start_Recording();
  EXPECT_THROW(setup::Convert_Cell_Limits(), vdl::messages::Recorded_Stop);
  EXPECT_NE(vdl::messages::Recorded().screen.find("The cell limits of phase 2 give no cell"),
            std::string::npos)
      << vdl::messages::Recorded().screen;
}

}  // namespace
