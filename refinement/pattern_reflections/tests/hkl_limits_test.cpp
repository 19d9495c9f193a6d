// The reflection list of a single-crystal simulation between the limits of
// pattern 1, against cctbx build_set, with the copies at the top of the
// arrays, the orientation factor, the satellites and the full lower half.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/pattern_reflections/hkl_limits.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "small_run.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::pattern_reflections;

std::array<int32_t, 3> Indices(int32_t n) {
  const int32_t c = std::abs(Arr.IREFS(n, 1));
  return {((c >> 16) % 256) - 128, ((c >> 8) % 256) - 128, (c % 256) - 128};
}

std::string Listing_Text() {
  records::Close(7);
  std::ifstream in(fixture::Scratch_Dir() + "/limits.out");
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class Limits_Test : public ::testing::Test {
 protected:
  void Prepare(int32_t reflx, const std::string& symbol, const std::array<float, 6>& cell, float lambda,
               float thmin, float thmax) {
    pr_test::Allocate_Small_Run(reflx, 10);
    Pcr = Pcr_Control{};
    Pcr.ICRYG = 4;
    Pcr.SX_Lambda = lambda;
    Pattern(1) = Pattern_Params{};
    Pattern(1).Thmin = thmin;
    Pattern(1).Thmax = thmax;
    Phase(1) = Phase_Control{};
    Phase(1).Spg_Symbol = symbol;
    vdl::symmetry::Set_SpaceGroup(symbol, Phase(1).Spg);
    vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, Phase(1).Cell);
    Phase_Pat(1, 1) = Phase_Pattern{};
    Phase_Pat(1, 1).Irf = 4;
    Sxtal_Phase_Values(1) = Sxtal_Values{};
    records::Close(7);
    records::Open(7, fixture::Scratch_Dir() + "/limits.out",
                  {records::Open_Status::Replace, records::Open_Action::Write});
  }
};

// The list of P 21/c between the limits of 6..48 degrees at 0.9 A is the
// cctbx set, each reflection once, with its multiplicity; the entries are
// in order of 2theta and copied in reverse order to the top.
TEST_F(Limits_Test, ListAgreesWithCctbx) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/hkl_limits_p21c.txt");
  std::string line;
  std::vector<std::array<int32_t, 4>> want;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::array<int32_t, 4> h{};
    is >> h[0] >> h[1] >> h[2] >> h[3];
    want.push_back(h);
  }
  ASSERT_FALSE(want.empty());
  Prepare(2000, "P 1 21/c 1", {5.1f, 7.3f, 9.2f, 90.0f, 101.0f, 90.0f}, 0.9f, 6.0f, 48.0f);
  Generate_Hkl_Limits(Dim.MaxREFLX, 1);
  const int32_t n = Phase_Pat(1, 1).Nrefl_Phase;
  ASSERT_EQ(n, static_cast<int32_t>(want.size()));
  std::vector<int> found(want.size(), 0);
  for (int32_t e = 1; e <= n; ++e) {
    const auto h = Indices(e);
    for (std::size_t w = 0; w < want.size(); ++w)
      if (vdl::reflections::Are_Hkl_Equivalent({h[0], h[1], h[2]}, {want[w][0], want[w][1], want[w][2]},
                                               Phase(1).Spg, true)) {
        ++found[w];
        EXPECT_EQ(Arr.MLT(e, 1), want[w][3]);
      }
    const float s = Arr.REFS(e, 4, 1);
    EXPECT_NEAR(Arr.REFS(e, 2, 1), 2.0f * std::asin(s * 0.9f) * 57.29578f, 2e-3f);
    if (e > 1) {
      EXPECT_LE(Arr.REFS(e - 1, 2, 1), Arr.REFS(e, 2, 1));
    }
    const int32_t top = Dim.MaxREFLX - e + 1;
    EXPECT_EQ(Arr.IREFS(top, 1), Arr.IREFS(e, 1));
    EXPECT_EQ(Arr.REFS(top, 4, 1), s);
    EXPECT_EQ(Arr.ICOD(top, 1), 1);
    EXPECT_FLOAT_EQ(Arr.SIGM(top, 1), 0.1f);
    EXPECT_FLOAT_EQ(Arr.GAM(e, 1), 1.0f);
  }
  for (std::size_t w = 0; w < want.size(); ++w)
    EXPECT_EQ(found[w], 1) << want[w][0] << want[w][1] << want[w][2];
  EXPECT_EQ(Sxtal_Phase_Values(1).Count_A, n);
  EXPECT_EQ(Sxtal_Phase_Values(1).Count_B, n);
  EXPECT_NE(Listing_Text().find(" => The final number of reflections is: "), std::string::npos);
}

// The orientation factor with the identity matrix: 0 along c*, 1 in the
// a*b* plane; a full lower half is reported with the count left out.
TEST_F(Limits_Test, OrientationAndFullHalf) {
  Prepare(2000, "P m m m", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, 1.0f, 5.0f, 60.0f);
  vdl::math3d::Mat3<float> identity{};
  for (std::size_t i = 0; i < 3; ++i) identity[i][i] = 1.0f;
  Generate_Hkl_Limits(Dim.MaxREFLX, 1, identity);
  const int32_t all = Phase_Pat(1, 1).Nrefl_Phase;
  int checked = 0;
  for (int32_t e = 1; e <= all; ++e) {
    const auto h = Indices(e);
    if (h[0] == 0 && h[1] == 0) {
      EXPECT_FLOAT_EQ(Arr.GAM(e, 1), 0.0f);
      ++checked;
    }
    if (h[1] == 0 && h[2] == 0) {
      EXPECT_FLOAT_EQ(Arr.GAM(e, 1), 1.0f);
      ++checked;
    }
  }
  EXPECT_GT(checked, 2);
  EXPECT_EQ(Listing_Text().find("lower half"), std::string::npos);

  Prepare(20, "P m m m", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, 1.0f, 5.0f, 60.0f);
  Generate_Hkl_Limits(Dim.MaxREFLX, 1);
  EXPECT_EQ(Phase_Pat(1, 1).Nrefl_Phase, 9);  // MaxREFLX/2 - 1
  std::ostringstream want;
  want << "The lower half of the reflection arrays is full: " << std::setw(8) << (all - 9);
  EXPECT_NE(Listing_Text().find(want.str()), std::string::npos);
}

// Satellites: the vector itself once (multiplicity 2 without -k in the
// list), H + k for every record and -H + k only for records with a zero
// index (the generated records of P m m m have no negative index).
TEST_F(Limits_Test, Satellites) {
  Prepare(4000, "P m m m", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, 1.5f, 5.0f, 70.0f);
  Phase(1).Nvk = 1;
  Phase(1).Nvk_Sign = 'N';
  Phase(1).Prop_Vectors[0] = {0.3f, 0.1f, 0.2f};
  Generate_Hkl_Limits(Dim.MaxREFLX, 1);
  int origin = 0, minus = 0;
  for (int32_t e = 1; e <= Phase_Pat(1, 1).Nrefl_Phase; ++e) {
    const auto h = Indices(e);
    if (Arr.IHKL(e, 1) == 0) continue;
    if (h == std::array<int32_t, 3>{0, 0, 0}) {
      ++origin;
      EXPECT_EQ(Arr.MLT(e, 1), 2);
    }
    if (h[0] < 0 || h[1] < 0 || h[2] < 0) {
      ++minus;
      EXPECT_TRUE(h[0] == 0 || h[1] == 0 || h[2] == 0) << h[0] << " " << h[1] << " " << h[2];
    }
  }
  EXPECT_EQ(origin, 1);
  EXPECT_GT(minus, 0);
}

}  // namespace
