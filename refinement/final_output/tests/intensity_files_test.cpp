// The intensity table of the listing by the number of points, and the
// calculated pattern file with a constant and a varying step.
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;
using qd::Arr;

namespace {

class Intensity_Files_Test : public Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    for (int32_t i = 1; i <= 400; ++i) {
      Arr.TXV(i, 1) = 10.0f + 0.02f * static_cast<float>(i - 1);
      Arr.Y(i, 1) = static_cast<float>(i);
      Arr.YC(i, 1) = static_cast<float>(i) + 0.25f;
      Arr.VAR(i, 1) = 2.0f;
    }
  }
  static std::vector<std::string> Table(int32_t n) {
    qd::Dim.NPTS[0] = n;
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(7, "job.out", o), 0);
    qd::final_output::Write_XY_Columns(1);
    EXPECT_EQ(records::Close(7), 0);
    return Lines(Bytes("job.out"));
  }
  static std::size_t Groups(const std::string& line) { return line.size() / 32; }
};

TEST_F(Intensity_Files_Test, TableByNumberOfPoints) {
  const std::string h = "2THETA   YOBS    YCALC VARIANCE ";
  const std::string head = "1 " + h + h + h + h;
  // 100 points: the empty first page, then 40 lines of two groups and 20 of one.
  std::vector<std::string> t = Table(100);
  ASSERT_EQ(t.size(), 64u);
  EXPECT_EQ(t[0], head);
  EXPECT_EQ(t[1], "");
  EXPECT_EQ(t[2], "");
  EXPECT_EQ(t[3], head);
  EXPECT_EQ(t[4], "  10.000      1.      1.      2.  11.200     61.     61.      2.");
  EXPECT_EQ(Groups(t[43]), 2u);
  EXPECT_EQ(Groups(t[44]), 1u);
  EXPECT_EQ(t[63].substr(0, 8), "  11.180");  // point 60
  // 240 points: one page of 60 full lines and no remainder.
  t = Table(240);
  ASSERT_EQ(t.size(), 62u);
  EXPECT_EQ(Groups(t[60]), 4u);
  EXPECT_EQ(t[61], "");
  // 250: the page, then points 241-250 one to a line and 50 empty lines.
  t = Table(250);
  ASSERT_EQ(t.size(), 62u + 2 + 60);
  EXPECT_EQ(t[64].substr(0, 8), "  14.800");
  EXPECT_EQ(t[74], "");
  // 360: the remainder lines hold 241-300 beside 301-360; an energy
  // pattern says so in every header.
  qd::Pcr_Pat(1).IXUNIT = 2;
  t = Table(360);
  EXPECT_EQ(Groups(t[64]), 2u);
  EXPECT_EQ(t[63], "1 " + std::string("Energy   YOBS    YCALC VARIANCE ") +
                       "Energy   YOBS    YCALC VARIANCE " + "Energy   YOBS    YCALC VARIANCE " +
                       "Energy   YOBS    YCALC VARIANCE ");
  EXPECT_EQ(t[0].substr(0, 8), "1 Energy");
}

TEST_F(Intensity_Files_Test, CalculatedPatternFile) {
  using qd::final_output::Write_Calc_File;
  qd::Dim.NPTS[0] = 400;
  qd::Pcr.Pcr_Title = "A title";
  qd::Pcr.File_Names[0] = "job";
  qd::Pcr.File_Names[1] = "series/run_0001";  // the file goes to the working directory
  qd::Pattern(1).Equal_Step = 1;
  qd::Pattern(1).Thmin = 10.0f;
  qd::Pattern(1).Step = 0.02f;
  qd::Pattern(1).TSAMP = 295.0f;
  qd::Pattern(1).Plot_Range = {10.0f, 10.1f};
  ASSERT_TRUE(Write_Calc_File(1, 5000.0f));
  std::vector<std::string> t = Lines(Bytes("run_0001.calc"));
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], "! Calculated Pattern for run_0001");
  EXPECT_EQ(t[1], "! TITLE: A title");
  EXPECT_EQ(t[2], "      10.000000       0.020000      10.100000   TSAMP    295.000");
  EXPECT_EQ(t[3], "   1.25    2.25    3.25    4.25    5.25    6.25");
  // A range beyond the points stops at the last one; a large ymax takes
  // no decimals.
  qd::Pattern(1).Plot_Range = {17.9f, 40.0f};
  ASSERT_TRUE(Write_Calc_File(1, 200000.0f));
  t = Lines(Bytes("run_0001.calc"));
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[3], "     396.      397.      398.      399.      400.");
  // A varying step: the pairs from the first point when the range starts
  // below it.
  qd::Pattern(1).Equal_Step = 0;
  qd::Pattern(1).Plot_Range = {0.0f, 10.05f};
  ASSERT_TRUE(Write_Calc_File(1, 5000.0f));
  t = Lines(Bytes("run_0001.calc"));
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0], "XYDATA");
  EXPECT_EQ(t[2], "! Calculated pattern using PCR file: job");
  EXPECT_EQ(t[5], "TEMP     295.000");
  EXPECT_EQ(t[6], "       10.0000        1.2500");
  EXPECT_EQ(t[8], "       10.0400        3.2500");
}

}  // namespace
