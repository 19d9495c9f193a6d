// The layouts of a phase contribution file on points that no reflection
// reaches: rounded counts ten to a line, the background with Ipr 3, and
// the abscissa corrections of a varying step by kind of abscissa. (That
// the files add up to the calculated profile is a qd2k test.)
#include <cmath>

#include "qd/final_output/final_output.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;

namespace {

class Phase_Yi_File_Test : public Run_Test {
 protected:
  // Pattern 1 of n points from 10 in steps of 0.5 with the background b(i).
  static void Points(int32_t n, int32_t ipr, float (*b)(int32_t)) {
    qd::Dim.NPTS[0] = n;
    qd::Pcr.NPHASE = 1;
    qd::Phase(1) = {};
    qd::Phase(1).Phase_Name = "Anglesite";
    qd::Pcr_Pat(1).IOT = ipr;
    qd::Pattern(1).Thmin = 10.0f;
    qd::Pattern(1).Step = 0.5f;
    qd::Pattern(1).Thmax = 10.0f + 0.5f * static_cast<float>(n - 1);
    for (int32_t i = 1; i <= n; ++i) {
      qd::Arr.TXV(i, 1) = 10.0f + 0.5f * static_cast<float>(i - 1);
      qd::Arr.BK(i, 1) = b(i);
      qd::profile_cw::KR(i, 1) = i % 2 == 0 ? 0 : qd::Dim.MaxREFLX;  // no reflection, or excluded
    }
  }
};

TEST_F(Phase_Yi_File_Test, ConstantStepCounts) {
  Points(25, 3, [](int32_t i) { return i == 1 ? 2.5f : i == 2 ? -2.5f : 0.49f * static_cast<float>(i); });
  qd::Pattern(1).Equal_Step = 1;
  qd::Pattern_Value(1, 1) = 0.25f;
  ASSERT_TRUE(qd::final_output::Write_Phase_Yi_File(1, 1, 0));
  EXPECT_EQ(Bytes("job1.sub"),
            "    9.7500  0.500000   21.7500   ! Phase No:   1 Anglesite                     \n"
            "       3      -3       1       2       2       3       3       4       4       5\n"
            "       5       6       6       7       7       8       8       9       9      10\n"
            "      10      11      11      12      12\n");
  EXPECT_NE(msg::Recorded().screen.find(" =>  Contribution to Yi for phase:       1\n"), std::string::npos)
      << msg::Recorded().screen;
  // Ipr 2: the phase alone, nothing where no peak reaches.
  qd::Pcr_Pat(1).IOT = 2;
  ASSERT_TRUE(qd::final_output::Write_Phase_Yi_File(1, 1, 0));
  std::string ten;
  for (int k = 0; k < 10; ++k) ten += "       0";
  EXPECT_EQ(Bytes("job1.sub"),
            "    9.7500  0.500000   21.7500   ! Phase No:   1 Anglesite                     \n" + ten + "\n" +
                ten + "\n" + ten.substr(0, 40) + "\n");
}

TEST_F(Phase_Yi_File_Test, VaryingStepAbscissae) {
  Points(2, 3, [](int32_t i) { return 100.0f * static_cast<float>(i); });
  qd::Pattern(1).Equal_Step = 0;
  qd::Pattern_Value(1, 1) = 0.1f;  // Zero
  struct Case {
    int32_t unit;
    float sycos, sysin;
    const char* body;
  };
  // 2theta: x - (Zero + SyCos cos(x/2) + SySin sin(x/2)); TOF and energy: x - Zero.
  auto corrected = [](float x, float c, float s) {
    const float half = x / 2.0f / 57.29578f;
    return x - (0.1f + c * std::cos(half) + s * std::sin(half));
  };
  char two_theta[200];
  std::snprintf(two_theta, sizeof two_theta, "%14.6f%14.4f\n%14.6f%14.4f\n", corrected(10.0f, 0.0f, 0.3f),
                100.0, corrected(10.5f, 0.0f, 0.3f), 200.0);
  const std::vector<Case> cases = {
      {0, 0.0f, 0.0f, "      9.900000      100.0000\n     10.400000      200.0000\n"},
      {0, 0.0f, 0.3f, two_theta},
      {1, 0.5f, 0.3f, "      9.900000      100.0000\n     10.400000      200.0000\n"},
      {2, 0.5f, 0.3f, "      9.900000      100.0000\n     10.400000      200.0000\n"},
  };
  for (const Case& c : cases) {
    qd::Pcr_Pat(1).IXUNIT = c.unit;
    qd::Pattern_Value(2, 1) = c.sycos;
    qd::Pattern_Value(3, 1) = c.sysin;
    ASSERT_TRUE(qd::final_output::Write_Phase_Yi_File(1, 1, 0));
    EXPECT_EQ(Bytes("job1.sub"), std::string("! Phase No:   1 Anglesite                     \n") + c.body)
        << "unit " << c.unit << " SySin " << c.sysin;
  }
}

}  // namespace
