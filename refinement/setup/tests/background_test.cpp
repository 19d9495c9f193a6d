// Backgrounds of every kind against numpy and scipy, the background file in
// both step kinds, additional profiles, and the Fourier-filter size check.
#include <cmath>
#include <functional>
#include <sstream>

#include "listing_capture.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/setup/setup.hpp"

using namespace qd::setup;
using namespace fixture;

namespace {

// Takes exactly one line from the stream, so calls must follow the order of the lines in the file.
// A wrong key fails the test but reading goes on, and the values end at the first word that is not
// a number.
std::vector<double> Numbers(std::istream& in, const std::string& key) {
  std::string line, word;
  std::getline(in, line);
  std::istringstream s(line);
  s >> word;
  EXPECT_EQ(word, key);
  std::vector<double> v;
  for (double x; s >> x;) v.push_back(x);
  return v;
}

// Grid gives the tests a pattern with known abscissae without reading a data file.
class Background_Test : public fixture::Run_Test {
 protected:
  // Pattern 1 on the abscissae txv.
  static void Grid(const std::vector<float>& txv, int32_t equal) {
    // The run's arrays count points from 1 and the vector from 0. Step is the mean spacing, so at
    // least two points are needed: 1 to 5 in five points gives (5 - 1) / 4 = 1. For variable steps
    // it is only an average.
    const int32_t n = static_cast<int32_t>(txv.size());
    qd::Dim.NPTS[0] = n;
    for (int32_t i = 1; i <= n; ++i) qd::Arr.TXV(i, 1) = txv[static_cast<std::size_t>(i - 1)];
    qd::Pattern(1).Thmin = txv.front();
    qd::Pattern(1).Thmax = txv.back();
    qd::Pattern(1).Step = (txv.back() - txv.front()) / static_cast<float>(n - 1);
    qd::Pattern(1).Equal_Step = equal;
  }
};

TEST_F(Background_Test, EveryComputedKindAsNumpyAndScipyComputeIt) {
  std::ifstream in(Data_Path("backgrounds.txt"));
  std::string line;
  // The first line of the file is not a case and is dropped.
  std::getline(in, line);
  int32_t cases = 0;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string word, name;
    int32_t nb = 0, sign = 0, ixunit = 0, equal = 0;
    float bkpos = 0.0f;
    head >> word >> name >> nb >> sign >> ixunit >> equal >> bkpos;
    SCOPED_TRACE(name);
    // The four vectors are initialised from left to right, which is the order of their lines in
    // the file. Reordering the declarations would break the reading.
    const std::vector<double> txv = Numbers(in, "txv"), b = Numbers(in, "b"), pos = Numbers(in, "pos"),
                              bk = Numbers(in, "bk");
    Make_Run(1, 100);
    std::vector<float> x(txv.begin(), txv.end());
    Grid(x, equal);
    qd::Pcr_Pat(1).NBCKGD = nb;
    qd::Pcr_Pat(1).Nba_Sign = sign;
    qd::Pcr_Pat(1).IXUNIT = ixunit;
    qd::Pattern(1).Bkpos = bkpos;
    qd::Pattern(1).Lambda1 = 1.54056f;  // the script's wavelength, for the Debye-like terms
    // The coefficients start at slot 14, so b[0] goes to 14 and b[3] to 17.
    for (std::size_t k = 0; k < b.size(); ++k)
      qd::Pattern_Value(14 + static_cast<int32_t>(k), 1) = static_cast<float>(b[k]);
    for (std::size_t k = 0; k < pos.size(); ++k) qd::Pattern(1).Bck_Pos[k] = static_cast<float>(pos[k]);
    // Taken after the coefficients are stored and before the computation, so that a later
    // difference can come only from Compute_Background. With nb = 6 this is slot 20.
    const float slot_after = qd::Pattern_Value(14 + nb, 1);
    Compute_Background(1);
    // The tolerance is relative to the largest value of the curve, not to each point, so points
    // near zero are not held to an impossible precision. A largest value of 500 allows a
    // difference of 0.01.
    double scale = 0.0;
    for (double v : bk) scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < bk.size(); ++i)
      ASSERT_NEAR(qd::Arr.BK(static_cast<int32_t>(i + 1), 1), bk[i], 2e-5 * scale) << "point " << i + 1;
    // The appended end point does not land in the pattern's parameters.
    EXPECT_EQ(qd::Pattern_Value(14 + nb, 1), slot_after);
    ++cases;
  }
  // Without this count a file that opened badly or ended early would pass with few cases or none.
  EXPECT_EQ(cases, 11);
}

TEST_F(Background_Test, BackgroundFileOfConstantAndVariableStep) {
  Grid({1, 2, 3, 4, 5}, 1);
  qd::Pcr_Pat(1).NBCKGD = 1;
  qd::Pcr_Pat(1).Nba_Sign = 1;
  qd::Pcr_Pat(1).Bkg_File_Flag = true;
  // With a constant step the values run on over the lines, separated by blanks or a comma: two on
  // the first line and three on the second make the five points.
  Write_File("d1.bac", "title\n10 20\n30, 40 50\n");
  Compute_Background(1);
  EXPECT_EQ(qd::Arr.BK(5, 1), 50.0f);
  // Unit 12 must be free again once the background has been read.
  EXPECT_FALSE(records::Is_Connected(12));
  // Variable step: comments skipped (after blanks too), fewer values than
  // points leave the rest as it was.
  qd::Pattern(1).Equal_Step = 0;
  // With a variable step only the first number of a line counts, so the x after 7 is ignored. The
  // file gives two values for five points.
  Write_File("d1.bac", "title\n7 x\n  ! comment\n8\n");
  Compute_Background(1);
  EXPECT_EQ(qd::Arr.BK(1, 1), 7.0f);
  EXPECT_EQ(qd::Arr.BK(2, 1), 8.0f);
  // This 30 is left from the constant-step reading above, so the two halves of the test depend on
  // their order.
  EXPECT_EQ(qd::Arr.BK(3, 1), 30.0f);
}

TEST_F(Background_Test, AdditionalProfilesAreAddedWithTheirCoefficients) {
  Grid({1, 2, 3}, 1);
  qd::Pcr_Pat(1).NBCKGD = 0;
  // With NBCKGD = 0 the value in slot 14 alone gives a flat background of 5.
  qd::Pattern_Value(14, 1) = 5.0f;
  qd::Pattern(1).MORE = 2;
  qd::Pattern(1).N_Bck_Prof = 2;
  qd::Pattern(1).Bck_Prof_Files[0] = "prof";
  // Slots 291 and 292 hold the factors of the first and second profile.
  qd::Pattern_Value(291, 1) = 2.0f;
  qd::Pattern_Value(292, 1) = -1.0f;
  Write_File("prof.bac", "header\n1 2\n3\n");
  // The second profile was given no file name, so it is looked for as d1_2.bac.
  Write_File("d1_2.bac", "header\n10 10 10\n");
  Read_Additional_Backgrounds(1);
  Compute_Background(1);
  // The second profile is 10 everywhere and its factor is -1, hence the - 10. Point 1 gives 5 + 2
  // - 10 = -3 and point 3 gives 5 + 6 - 10 = 1.
  EXPECT_EQ(qd::Arr.BK(1, 1), 5.0f + 2.0f * 1.0f - 10.0f);
  EXPECT_EQ(qd::Arr.BK(3, 1), 5.0f + 2.0f * 3.0f - 10.0f);
  // X, Y, sigma data: six header lines, then a point a line.
  qd::Pcr_Pat(1).INSTR = 10;
  Write_File("prof.bac", "1\n2\n3\n4\n5\n6\n1 4\n2 5\n3 6\n");
  Write_File("d1_2.bac", "1\n2\n3\n4\n5\n6\n1 10\n2 10\n3 10\n");
  Read_Additional_Backgrounds(1);
  // The second column of the second point. The earlier reading had left 2 here, so the value also
  // shows that a new reading replaces the old one.
  EXPECT_EQ(qd::Add_Background(2, 1, 1), 5.0f);
}

TEST_F(Background_Test, BackgroundInputThatCannotBeUsedStops) {
  // Each case holds its name, what to prepare, the step that must stop, and a piece of the text
  // expected on the screen.
  const Stop_Case cases[] = {
      {"no .bac file", [] {}, [] { Read_Background_File(1); },
       " => Error opening a BAC-file: job.bac   - or - d1.bac"},
      {"empty .bac file", [] { Write_File("d1.bac", ""); }, [] { Read_Background_File(1); },
       " End of file *.BAC"},
      {"short .bac file", [] { Write_File("d1.bac", "t\n1 2\n"); }, [] { Read_Background_File(1); },
       " End of file *.BAC"},
      {"variable step beyond the column",
       [] {
         qd::Pattern(1).Equal_Step = 0;
         std::string t = "t\n";
         for (int i = 0; i < 120; ++i) t += "1\n";
         Write_File("d1.bac", t);
       },
       [] { Read_Background_File(1); }, "d1.bac  line: 102"},
      {"missing additional profile",
       [] {
         qd::Pattern(1).MORE = 3;
         qd::Pattern(1).N_Bck_Prof = 1;
       },
       [] { Read_Additional_Backgrounds(1); }, " Error opening additional background file: d1_1.bac"},
      // A value that does not read is named with its line and field, never
      // the end of the values, nor a point of 0.
      {"a word among the values", [] { Write_File("d1.bac", "t\n1 2 3\n4 x\n"); },
       [] { Read_Background_File(1); },
       " => d1.bac, line 3: field 2 of the background, 'x', is not a number"},
      // A value a point: a line given twice shifts the values after it.
      {"a line given twice", [] { Write_File("d1.bac", "t\n1 2\n1 2\n3 4\n5\n"); },
       [] { Read_Background_File(1); },
       " => d1.bac, line 5: a value after the 5 of the background, one a point of the pattern"},
      {"a point of variable step written wrongly",
       [] {
         // The decimal comma must be refused here, although a comma between values is accepted
         // with a constant step.
         qd::Pattern(1).Equal_Step = 0;
         Write_File("d1.bac", "t\n1\n2,5\n3\n");
       },
       [] { Read_Background_File(1); }, " => d1.bac, line 3: the point holds a decimal comma"},
      {"a blank line before more points",
       [] {
         qd::Pattern(1).Equal_Step = 0;
         Write_File("d1.bac", "t\n1\n\n3\n");
       },
       [] { Read_Background_File(1); }, " => d1.bac, line 3: a blank line stands before the point of line 4"},
      {"a point of the X, Y layout written wrongly",
       [] {
         qd::Pcr_Pat(1).INSTR = 10;
         qd::Pattern(1).MORE = 3;
         qd::Pattern(1).N_Bck_Prof = 1;
         Write_File("d1_1.bac", "1\n2\n3\n4\n5\n6\n1 4\n2 x\n3 6\n4 6\n5 6\n");
       },
       [] { Read_Additional_Backgrounds(1); },
       " => d1_1.bac, line 8: field 2 of the background point, 'x', is not a number"},
      {"unreadable additional profile",
       [] {
         qd::Pattern(1).MORE = 3;
         qd::Pattern(1).N_Bck_Prof = 1;
         Write_File("d1_1.bac", "h\n1 x 3\n");
       },
       [] { Read_Additional_Backgrounds(1); }, " Error reading background profile in the file: d1_1.bac"},
      {"Fourier filter beyond MaxPOINT",
       [] {
         // Five points and a window of 60.4 need a transform of 256, more than the 100 points the
         // run was made for.
         qd::Pcr_Pat(1).NBCKGD = 2;
         qd::Pcr_Pat(1).Nba_Sign = -1;
         qd::Pattern(1).Bck_Window = 60.4f;
       },
       [] { Check_Fourier_Filter(1); }, "M(2^k)=     256"},
  };
  for (const Stop_Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same run and grid, and prepare comes after them because several
    // cases overwrite Equal_Step, which Grid sets.
    Make_Run(1, 100);
    Grid({1, 2, 3, 4, 5}, 1);
    msg::Start_Recording();
    // Files of an earlier case or test would otherwise be found by the cases that expect a missing
    // one.
    for (const char* f : {"d1.bac", "d1_1.bac"}) fs::remove(f);
    c.prepare();
    const std::string screen = Stopped(c.step);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    // A step that stops halfway may leave its file connected, which would disturb the next case.
    records::Close_All();
  }
  // A transform of exactly MaxPOINT passes: NPTS + W = 50 gives 128.
  Make_Run(1, 128);
  // Only the number of points matters here, so all 30 abscissae may be equal.
  Grid(std::vector<float>(30, 1.0f), 1);
  qd::Pcr_Pat(1).NBCKGD = 2;
  qd::Pcr_Pat(1).Nba_Sign = -1;
  qd::Pattern(1).Bck_Window = 20.0f;
  // Called without Stopped, since returning normally is the whole check.
  Check_Fourier_Filter(1);
}

}  // namespace

namespace {

// The 12-term polynomial (Nba -3) lists its first six coefficients as the
// 6-term one does, then coefficients 7 to 12 with their codes.
TEST_F(Background_Test, TwelveTermPolynomialListsAllItsCoefficients) {
  qd::Pcr_Pat(1).NBCKGD = 3;
  qd::Pcr_Pat(1).Nba_Sign = -1;
  // Slots 14 to 25 receive the values 1 to 12, so each printed number tells which coefficient it
  // is. Only coefficient 9, in slot 22, has a code.
  for (int32_t k = 1; k <= 12; ++k) {
    qd::Pattern_Value(13 + k, 1) = static_cast<float>(k);
    qd::Pattern_Code(13 + k, 1) = k == 9 ? 31.0f : 0.0f;
  }
  const std::vector<std::string> lines = setup_test::Listing_Of([] { Write_Background_Parameters(1); });
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " => Background parameters and codes ==>");
  EXPECT_EQ(lines[2], " 0.10000E+01 0.20000E+01 0.30000E+01 0.40000E+01 0.50000E+01 0.60000E+01");
  EXPECT_EQ(lines[4],
            "   0.700000E+01   0.800000E+01   0.900000E+01   0.100000E+02   0.110000E+02   0.120000E+02");
  EXPECT_EQ(lines[5], "        0.00        0.00       31.00        0.00        0.00        0.00");
}

}  // namespace
