// The layouts of the instruments and vendors: the round-robin counts in
// every layout against the fixtures of tools/profile_data/make_layouts.py
// (numpy, and xyconv where it reads the format), the cases at the edges of
// each layout's rules, and the files that must be refused.
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "run_fixture.hpp"

using namespace qd::profile_data;
using namespace fixture;

namespace {

// Patterns are counted from 1 throughout, while NPTS is indexed from 0; Arr.TXV, Arr.VAR and their
// like are given the pattern's number as it stands.
int32_t Npts(int32_t p) { return qd::Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

// b is the expected value and scales the tolerance, with a floor of 1. With rel = 1e-6, an
// expected 50000 allows a difference of 0.05, while an expected 0.02 allows 1e-6, so small and
// zero values are held to an absolute bound.
bool Near(double a, double b, double rel) { return std::abs(a - b) <= rel * std::max(1.0, std::abs(b)); }

// The twelve values of a run header: Thmin 10, Step 0.1, TSAMP 300.
std::string Run_Values() {
  return "            1        2    10.00    0.000    0.000    0.000    0.000    0.000    0.100    0.000    0.000"
         "  300.000 \n";
}

class Layouts_Test : public fixture::Run_Test {
 protected:
  // A data file d1 with the extension and INSTR of the layout.
  static void Use(int32_t instr, const std::string& ext, const std::string& text) {
    // Prepares the pattern and its file but reads nothing. The loops below call Make_Run first,
    // then this, then Read_Profile_Data; a setting that belongs to one case, such as IXUNIT, goes
    // in before the read.
    Use_Layout(1, instr);
    qd::Pcr_Pat(1).Data_Ext = ext;
    Write_File("d1" + ext, text);
  }
};

TEST_F(Layouts_Test, RoundRobinCountsInEveryLayoutReadAsTheFixturesSay) {
  const char* cases[] = {"neutron_1", "neutron_3", "neutron_4", "neutron_5", "neutron_6", "neutron_7",
                         "neutron_8", "neutron_11", "neutron_gsas_std", "xray_uxd", "xray_uxd_cps",
                         "xray_udf", "xray_xrdml", "xray_csv", "xray_jcp", "xray_gsas_esd", "psd_2",
                         "scans_m4", "multibank_14", "multibank_14_ralf", "gsas_alt_ralf", "gsas_alt_const",
                         // Values separated where the layout describes them so: JCP rows by
                         // blanks, UDF counts by commas in fields of any width.
                         "separated_jcp", "separated_udf_9", "separated_udf_10", "separated_udf_6"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    // The second argument bounds the number of points, the MaxPOINT of the refusals further down;
    // 8000 has to leave room for the longest of these scans.
    Make_Run(1, 8000);
    msg::Start_Recording();
    std::ifstream in(Data_Path(std::string("layouts/") + name + ".txt"));
    std::string line, ext;
    // The first line of the .txt is a heading and is thrown away. What follows is extracted in the
    // order of the file, so the order of the >> below must match the fixtures: the values of the
    // scan, then the two bounds of Data_Window, which are input to the read and not compared, then
    // four numbers a point.
    std::getline(in, line);
    int32_t instr = 0, n = 0, equal = 0;
    double thmin, step, thmax, cnorm, tsamp;
    in >> instr >> ext >> n >> thmin >> step >> thmax >> cnorm >> tsamp >> equal;
    in >> qd::Irf(1).Data_Window[0] >> qd::Irf(1).Data_Window[1];
    Use_Layout(1, instr);
    qd::Pcr_Pat(1).Data_Ext = ext;
    // The copy takes the name d1 that pattern 1 reads. A case that shares its extension with an
    // earlier one meets the file of that case, and without overwrite_existing copy_file would
    // report an error instead of replacing it.
    fs::copy_file(Data_Path(std::string("layouts/") + name + ext), "d1" + ext,
                  fs::copy_options::overwrite_existing);
    // A refused file reaches the test as a thrown msg::Recorded_Stop. Catching it here makes the
    // failure show the message written to the screen. FAIL and the ASSERT macros return from the
    // test, so the remaining names are then not tried.
    try {
      ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read) << msg::Recorded().screen;
    } catch (const msg::Recorded_Stop&) {
      FAIL() << msg::Recorded().screen;
    }
    ASSERT_EQ(Npts(1), n);
    EXPECT_TRUE(Near(qd::Pattern(1).Thmin, thmin, 1e-6));
    EXPECT_TRUE(Near(qd::Pattern(1).Step, step, 1e-6)) << qd::Pattern(1).Step << " " << step;
    EXPECT_TRUE(Near(qd::Pattern(1).Thmax, thmax, 1e-6)) << qd::Pattern(1).Thmax << " " << thmax;
    EXPECT_TRUE(Near(qd::Pattern(1).Cnorm, cnorm, 1e-5)) << qd::Pattern(1).Cnorm << " " << cnorm;
    EXPECT_TRUE(Near(qd::Pattern(1).TSAMP, tsamp, 1e-6));
    EXPECT_EQ(qd::Pattern(1).Equal_Step, equal);
    // The stream goes on where the heading values ended: each row gives x, y, the variance and the
    // integer of IWW. The first three are compared with the tolerance of Near, the last exactly.
    // ASSERT ends the test at the first wrong point, so one shifted value does not print a failure
    // for each point after it.
    for (int32_t i = 1; i <= n; ++i) {
      double x, y, v;
      int32_t w;
      in >> x >> y >> v >> w;
      ASSERT_TRUE(Near(qd::Arr.TXV(i, 1), x, 1e-6)) << "point " << i << ": " << qd::Arr.TXV(i, 1) << " " << x;
      ASSERT_TRUE(Near(qd::Arr.Y(i, 1), y, 1e-6)) << "point " << i << ": " << qd::Arr.Y(i, 1) << " " << y;
      ASSERT_TRUE(Near(qd::Arr.VAR(i, 1), v, 1e-6)) << "point " << i << ": " << qd::Arr.VAR(i, 1) << " " << v;
      ASSERT_EQ(qd::Arr.IWW(i, 1), w) << "point " << i;
    }
    // Checked before Close_All, which would hide the result: a successful read has to leave unit 4
    // disconnected by itself.
    EXPECT_FALSE(records::Is_Connected(4));
    records::Close_All();
  }
}

// The rows of counts of a layout of fixed columns, written as another
// program writes them, each value separated from the next by one blank:
// refused naming the first data line and the columns of the field, never
// read as numbers glued from their neighbours ("220 1" as 2201).
TEST_F(Layouts_Test, SeparatedCountsInFixedColumnsAreRefusedNamingTheLine) {
  std::ifstream in(Data_Path("layouts/refused.txt"));
  std::string line;
  std::getline(in, line);
  int cases = 0;
  std::string name, ext;
  int32_t instr = 0, at = 0;
  // Each row after the heading names a fixture, its layout number, its extension and the 1-based
  // line at which the refusal must fall.
  while (in >> name >> instr >> ext >> at) {
    SCOPED_TRACE(name);
    ++cases;
    Make_Run(1, 8000);
    msg::Start_Recording();
    qd::Pcr_Pat(1).INSTR = instr;
    qd::Pcr_Pat(1).Data_Ext = ext;
    fs::copy_file(Data_Path("layouts/" + name + ext), "d1" + ext, fs::copy_options::overwrite_existing);
    const std::string screen = Stopped([] { (void)Read_Profile_Data(1); });
    const std::string where = "d1" + ext + ", line " + std::to_string(at) + ": columns ";
    EXPECT_NE(screen.find(where), std::string::npos) << screen;
    EXPECT_NE(screen.find("are not a number as written"), std::string::npos) << screen;
    // The line is named twice in different forms, once in the sentence about the columns and once
    // as the file name, two blanks and 'line: '; both have to give the same number.
    EXPECT_NE(screen.find("d1" + ext + "  line: " + std::to_string(at)), std::string::npos) << screen;
    records::Close_All();
  }
  // A refused.txt that is missing or cut short would end the loop early and pass without testing.
  // The count of 3 catches that, and it has to be raised with each row added.
  EXPECT_EQ(cases, 3);
}

// A line of counts of a fixture of fixed columns changed as a file is
// mistyped: a fraction or digits written past the last field (dropped by
// the columns, "229.4" read as 229), a blank line before it (read as a row
// of zero counts), or the line given twice where the points have a count
// (every count after it shifted, the last line left over): refused naming
// the file and that line (both lines of the repeat). Layout 6 ends its rows
// at a marker, not a count, so nothing else tells its rows apart: a row
// given twice is refused at the repeat, as the plotter's reader refuses it.
TEST_F(Layouts_Test, CountLinesPastTheirFieldsBlankOrTwiceAreRefusedNamingTheLine) {
  struct Data_Line {
    const char* name;
    int at;        // a line of counts, 1-based
    bool at_once;  // a repeat is refused at the line itself
  };
  // The number after the name must point to a line of counts in the fixture, not to its heading,
  // as the three changes are made there. neutron_6 is the one entry refused at the repeat itself;
  // for the others the repeat comes to light later, and the message names both lines.
  const Data_Line files[] = {{"neutron_1", 2, false}, {"neutron_3", 6, false},        {"neutron_6", 5, true},
                             {"neutron_7", 2, false}, {"neutron_gsas_std", 4, false}, {"psd_2", 6, false},
                             {"scans_m4", 4, false}};
  enum class Change { Fraction, Blank, Twice };
  for (const Data_Line& f : files) {
    std::ifstream txt(Data_Path(std::string("layouts/") + f.name + ".txt"));
    std::string heading, ext;
    int32_t instr = 0;
    std::getline(txt, heading);
    txt >> instr >> ext;
    std::ifstream in(Data_Path(std::string("layouts/") + f.name + ext));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::size_t k = static_cast<std::size_t>(f.at - 1);
    for (const Change change : {Change::Fraction, Change::Blank, Change::Twice}) {
      SCOPED_TRACE(std::string(f.name) + (change == Change::Blank   ? " blank line"
                                          : change == Change::Twice ? " line given twice"
                                                                    : " fraction past the fields"));
      std::vector<std::string> changed = lines;
      if (change == Change::Blank) {
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(k), "");
      } else if (change == Change::Twice) {
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(k), lines[k]);
      } else {
        // Trailing blanks go first, so that the fraction joins the last digit: '  229  ' becomes '
        // 229.4'. With the blanks kept, '.4' would stand apart from the number and test something
        // else.
        changed[k] = changed[k].substr(0, changed[k].find_last_not_of(' ') + 1) + ".4";
      }
      std::string text;
      for (const std::string& l : changed) text += l + "\n";
      Make_Run(1, 8000);
      msg::Start_Recording();
      Use(instr, ext, text);
      const std::string screen = Stopped([] { (void)Read_Profile_Data(1); });
      const std::string at = std::to_string(f.at), next = std::to_string(f.at + 1);
      // Three forms of message are expected. The fraction and the blank line are named at f.at
      // itself. A repeat refused at once is named at its second copy, line f.at + 1, with f.at as
      // the line repeated. For a repeat found later, the part searched for gives the two lines
      // without the file name.
      const std::string named = change != Change::Twice
                                    ? "d1" + ext + ", line " + at + ": " +
                                          (change == Change::Blank ? "the line is blank" : "columns ")
                                : f.at_once
                                    ? "d1" + ext + ", line " + next + ": the row of counts repeats line " +
                                          at + " (a line given twice?)"
                                    : " => line " + next + " repeats line " + at + ": a line given twice?";
      EXPECT_NE(screen.find(named), std::string::npos) << screen;
      // A repeat is refused where the shifted lines stop fitting the layout.
      if (change != Change::Twice) {
        EXPECT_NE(screen.find("d1" + ext + "  line: " + at), std::string::npos) << screen;
      } else if (f.at_once) {
        EXPECT_NE(screen.find("d1" + ext + "  line: " + next), std::string::npos) << screen;
      }
      records::Close_All();
    }
  }
}

// One pattern read from the text in a layout; returns the screen when it
// stops, empty otherwise.
struct Edge_Case {
  const char* what;
  int32_t instr;
  const char* ext;
  std::string text;
  // Runs after a successful read and looks at what it left for pattern 1. The lambdas capture y, v
  // and w by reference, so these must outlive the table of cases, as they do by standing before it
  // in the same test.
  std::function<void()> check;
};

TEST_F(Layouts_Test, EdgesOfTheLayoutRules) {
  auto y = [](int32_t i) { return qd::Arr.Y(i, 1); };
  auto v = [](int32_t i) { return qd::Arr.VAR(i, 1); };
  auto w = [](int32_t i) { return qd::Arr.IWW(i, 1); };
  const Edge_Case cases[] = {
      {"layout 1: no counter and no count, two counters", 1, ".dat",
       "1.0 1.0 3.0\n 0     0 2   500 1   100\n",
       [&] {
         // A counter of 0 is taken as 1 and a count of 0 as 1, so the variance is 1 / 1. Point 2
         // has 500 from 2 counters: 500 / 2 = 250.
         EXPECT_EQ(w(1), 1);
         EXPECT_EQ(y(1), 1.0f);
         EXPECT_EQ(v(1), 1.0f);
         EXPECT_EQ(v(2), 250.0f);
       }},
      {"layout 3: a negative counter count counts as one", 3, ".dat",
       "    1\n t\n 0 99\n" + Run_Values() + "   2 text\n-3     100 2     300\n         7\n",
       [&] {
         // The -3 becomes 1, so the variance of point 1 is 100 / 1; for point 2 it is 300 / 2 =
         // 150. The 7 on the line after the counts ends up in Bank_Number.
         EXPECT_EQ(w(1), 1);
         EXPECT_EQ(v(1), 100.0f);
         EXPECT_EQ(v(2), 150.0f);
         EXPECT_EQ(qd::Pattern(1).Numor, 99);
         EXPECT_EQ(qd::Pattern(1).TSAMP, 300.0f);
         EXPECT_EQ(Bank_Number, 7);
       }},
      {"layout 6: a zero second monitor", 6, ".dat",
       "title\n                   0.100\n  10.000\n   5000.      0.\n" +
           std::string(" 1   100 1   200 1   300 1   400 1   500 1   600 1   700 1   800 1   900 1  1000\n") +
           " 1    50 1    50 1    50 1    50 1    50 1    50 1    50 1    50 1    50 1    50\n" +
           " 1 -1000\n",
       [&] {
         // The line before the end line does not count.
         EXPECT_EQ(Npts(1), 10);
         // A second monitor of 0 gives a Cnorm of 1 and no division. The ten points kept run from
         // 10 by 0.1, so Thmax is 10 + 9 * 0.1 = 10.9, not the 11.9 that twenty points would give.
         EXPECT_EQ(qd::Pattern(1).Cnorm, 1.0f);
         EXPECT_EQ(v(2), 200.0f);
         EXPECT_FLOAT_EQ(qd::Pattern(1).Thmax, 10.9f);
       }},
      {"layout 11: times 10, 20, 30", 11, ".dat",
       "h1\nh2\nh3\nh4\n1.0 1.0 3.0\n   10.      100.   20.      100.   30.      300.\n",
       [&] {
         // Counts are scaled to a time of 20, which is both the mean and the middle of the three:
         // 100 * 20 / 10 = 200, 100 * 20 / 20 = 100 and 300 * 20 / 30 = 200.
         EXPECT_EQ(y(1), 200.0f);
         EXPECT_EQ(y(2), 100.0f);
         EXPECT_EQ(y(3), 200.0f);
         EXPECT_EQ(v(3), 200.0f);
         EXPECT_EQ(qd::Arr.BK(1, 1), 0.0f);
       }},
      {"layout 4: a zero deviation and a zero count at point 5", 4, ".dat",
       "! c\n1 1 6\n     10.     20.     30.     40.      0.     60.\n     1.0     2.0     3.0     4.0     0.0     6.0\n",
       [&] {
         // The zero count takes the 40 of point 4, and its zero deviation gives a variance of 1.
         // At point 4 the variance is the deviation squared, 4 * 4 = 16; by that rule alone point
         // 5 would have a variance of 0.
         EXPECT_EQ(y(5), 40.0f);
         EXPECT_EQ(v(5), 1.0f);
         EXPECT_EQ(v(4), 16.0f);
       }},
      {"layout 4: a zero first count is not divided by", 4, ".dat",
       "1 1 2\n      0.      5.\n     1.0     2.0\n",
       [&] { EXPECT_TRUE(std::isfinite(qd::Pattern(1).Cnorm)); }},
      {"layout 5: monitors and no deviations", 5, ".dat",
       "t1\nt2\nt3\n3 10.0 11.0 0 2.0e6 1.0e6\n1 1 3\n5 6 7\n",
       [&] {
         // Cnorm is the first monitor over the second, 2.0e6 / 1.0e6 = 2, and without deviations
         // the variance is the count times it: 7 * 2 = 14.
         EXPECT_EQ(qd::Pattern(1).Cnorm, 2.0f);
         EXPECT_EQ(v(3), 14.0f);
       }},
      {"layout 5: a zero count with deviations", 5, ".dat",
       "t1\nt2\nt3\n2 10.0 11.0 1 0 0\n1 1 2\n0 4\n1 2\n",
       [&] {
         // A zero count is lifted to 1.0e-4 here, unlike the 1 of layout 1. The deviations are
         // squared: 2 * 2 = 4.
         EXPECT_EQ(y(1), 1.0e-4f);
         EXPECT_EQ(v(2), 4.0f);
       }},
      {"layout 8 without deviations takes the counts", 8, ".dat",
       "t\nt2\n1 1 20\n" +
           std::string("      1.      2.      3.      4.      5.      6.      7.      8.      9.     10.\n") +
           "     11.     12.     13.     14.     15.     16.     17.     18.     19.     20.\n",
       [&] {
         // The file ends exactly where rows of deviations would begin. That is accepted, and the
         // variance of point 7 is then its count, 7. A file that ends after some deviations is
         // refused instead, as a case of the hostile files shows.
         EXPECT_EQ(Npts(1), 20);
         EXPECT_EQ(v(7), 7.0f);
       }},
      {"UXD: one column, two numbers separated by a comma", 9, ".uxd",
       "_STEPSIZE=0.5\n_START=10\n_COUNTS\n5,6\n7,8\n",
       [&] {
         // Each line holds two counts, not an angle and a count, because the block is _COUNTS:
         // four points from 10 by 0.5, the last at 10 + 3 * 0.5 = 11.5.
         EXPECT_EQ(Npts(1), 4);
         EXPECT_EQ(y(4), 8.0f);
         EXPECT_EQ(qd::Arr.TXV(4, 1), 11.5f);
       }},
      {"UXD: 2THETA= does not set Thmin, a keyword line with = skips a line", 9, ".uxd",
       "_START=20\n2THETA=5\n_STEPSIZE=1\n_COUNTS=3\nskipped\n1 2 3\n",
       [&] {
         // Thmin stays at the 20 of _START. The '=' on the keyword line makes the reader pass over
         // one line, so the word 'skipped' is not taken for counts.
         EXPECT_EQ(qd::Pattern(1).Thmin, 20.0f);
         EXPECT_EQ(Npts(1), 3);
       }},
      {"GSAS STD: a zero intensity and no counter", 12, ".gsa",
       "BANK 1 3 1 CONST 1000.0 5.0 0 0 STD\n 0     0 2   400 1     9\n",
       [&] {
         // CONST gives start and step in hundredths of a degree: 1000.0 and 5.0 are 10 and 0.05,
         // so three points end at 10.1. Point 2 has 400 from 2 counters, a variance of 200.
         EXPECT_EQ(y(1), 1.0f);
         EXPECT_EQ(v(1), 1.0f);
         EXPECT_EQ(v(2), 200.0f);
         EXPECT_FLOAT_EQ(qd::Pattern(1).Thmax, 10.1f);
       }},
      {"JCP: ten points in two records are all kept", 13, ".jcp",
       "## FIRSTX= 10\n## LASTX= 10.9\n## DELTAX= 0.1\n## NPOINTS= 10\n## XYDATA= X++<Y..Y>\n"
       "   10.000       1.000      2.000      3.000      4.000      5.000\n"
       "   10.500       6.000      7.000      8.000      9.000     10.000\n## END=\n",
       [&] {
         // A row gives the x of its first point and then five values, so the second row begins at
         // 10 + 5 * 0.1 = 10.5 and its last value stands at 10.9.
         EXPECT_EQ(Npts(1), 10);
         EXPECT_EQ(y(10), 10.0f);
         EXPECT_FLOAT_EQ(qd::Arr.TXV(10, 1), 10.9f);
       }},
      {"CSV: a missing last point row", 13, ".csv",
       "Data angle range,10,11\nNo. of points,3\n[Scan points]\nAngle,Counts\n10,5\n10.5,6\n",
       [&] {
         EXPECT_EQ(Npts(1), 2);
         EXPECT_EQ(y(2), 6.0f);
       }},
      // The separators a UXD point line may hold, each line its own.
      {"UXD: blanks, a tab, a comma or a semicolon between the values", 9, ".uxd",
       "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n  10   5\n11\t6\n12 \t 7\n13, 8\n14;9\n15,10,\n",
       [&] {
         EXPECT_EQ(Npts(1), 6);
         // Line i holds the count i + 4, from 5 to 10, so one rule checks each separator. The
         // comma that ends the last line adds no empty value.
         for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(y(i), static_cast<float>(i + 4)) << i;
         EXPECT_EQ(qd::Arr.TXV(6, 1), 15.0f);
       }},
      {"CSV: tabs for the blanks of a keyword", 13, ".csv",
       "Data\tangle range,10,12\nNo.\tof points,3\n[Scan points]\nAngle,Counts\n10,5\n11,6\n12,7\n",
       [&] {
         EXPECT_EQ(Npts(1), 3);
         EXPECT_EQ(qd::Pattern(1).Thmax, 12.0f);
         EXPECT_EQ(y(3), 7.0f);
       }},
      {"XRDML: tabs between the attributes and the counts", 13, ".xrdml",
       "<positions\taxis=\"2Theta\"\tunit=\"deg\">\n<startPosition>1</startPosition>\n"
       "<endPosition>3</endPosition>\n<intensities\tunit=\"counts\">5\t6\t7</intensities>\n",
       [&] {
         EXPECT_EQ(Npts(1), 3);
         EXPECT_EQ(y(3), 7.0f);
       }},
      {"Multi-bank: a blank line of the heading holds no comment", 14, ".dat",
       "title\n\nfac_y 2\nBANK 1\n100 1 0.1\n110 3 0.1\n",
       [&] {
         // fac_y multiplies the values: 3 * 2 = 6. The blank second line neither ends the heading
         // nor hides the fac_y after it.
         EXPECT_EQ(Npts(1), 2);
         EXPECT_EQ(y(2), 6.0f);
       }},
      {"UDF: 20 points read 8, 8 and 4", 13, ".udf",
       "DataAngleRange,1.0,20.0,/\nScanStepSize,1.0,/\nRawScan\n"
       "       1,       2,       3,       4,       5,       6,       7,       8\n"
       "       9,      10,      11,      12,      13,      14,      15,      16\n"
       "      17,      18,      19,      20,/\n",
       [&] {
         EXPECT_EQ(Npts(1), 20);
         EXPECT_EQ(y(20), 20.0f);
         EXPECT_EQ(qd::Pattern(1).Thmax, 20.0f);
       }},
  };
  for (const Edge_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make_Run(1, 100);
    msg::Start_Recording();
    Use(c.instr, c.ext, c.text);
    ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read) << msg::Recorded().screen;
    c.check();
    records::Close_All();
  }
}

TEST_F(Layouts_Test, RalfBinningHoldsForItsOwnFileOnly) {
  Make_Run(2, 100);
  qd::Pcr_Pat(1).INSTR = qd::Pcr_Pat(2).INSTR = 14;
  qd::Pcr_Pat(1).Data_Ext = qd::Pcr_Pat(2).Data_Ext = ".dat";
  Write_File("d1.dat", "title\nBANK 1 RALF\n100 1 0.1\n110 1 0.1\n130 1 0.1\n");
  Write_File("d2.dat", "title\nBANK 1\n100 1 0.1\n110 1 0.1\n130 1 0.1\n");
  // The file with RALF has to be read first: binning that stayed on after it would turn the three
  // points of the second file into two bins, which the count of 3 below would show.
  ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read);
  EXPECT_EQ(Npts(1), 2);
  // Under RALF the times are bin edges, so 100, 110 and 130 make two bins, and the first value is
  // divided by its width, 110 - 100 = 10. The 1000 is the factor used where no fac_y stands, as
  // the plain file shows by giving 1000 for a value of 1.
  EXPECT_FLOAT_EQ(qd::Arr.Y(1, 1), 1000.0f / 10.0f);
  ASSERT_EQ(Read_Profile_Data(2), Read_Status::Read);
  EXPECT_EQ(Npts(2), 3);
  EXPECT_EQ(qd::Arr.Y(1, 2), 1000.0f);
}

TEST_F(Layouts_Test, BanksOfOneMultiBankFileGoToConsecutivePatterns) {
  Make_Run(2, 100);
  for (int32_t p = 1; p <= 2; ++p) {
    // Both patterns name one file. File_Names is indexed by p itself, unlike NPTS, which takes p -
    // 1.
    qd::Pcr.File_Names[static_cast<std::size_t>(p)] = "banks";
    // The minus sign makes pattern 2 go on with the next bank of the file that pattern 1 read, so
    // the patterns have to be read in the order 1, 2.
    Use_Layout(p, p == 1 ? 14 : -14);
    qd::Pcr_Pat(p).Data_Ext = ".dat";
  }
  Write_File("banks.dat",
             "t\nfac_y 1\nBANK 1\n1000 5 0.5\n1010 6 0.5\nBANK 2\n2000 7 0.5\n2020 8 0.5\n2040 9 0.5\n");
  ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read);
  EXPECT_EQ(Npts(1), 2);
  ASSERT_EQ(Read_Profile_Data(2), Read_Status::Read);
  EXPECT_EQ(Npts(2), 3);
  EXPECT_EQ(qd::Arr.Y(3, 2), 9.0f);
  // The step comes from the times of bank 2 itself, 2020 - 2000 = 20; a 10 would be that of bank
  // 1.
  EXPECT_EQ(qd::Pattern(2).Step, 20.0f);
}

// The reason and the place are searched for separately in one text, so both must be found but
// their order is free. The cases on too many points use the last field for another part of the
// message, such as the 9 points that a maxpoint of 10 can handle.
struct Hostile_Case {
  const char* what;
  int32_t instr;
  const char* ext;
  int32_t maxpoint;
  std::string text;
  const char* screen;  // in the screen
  const char* where;   // the file and line named
};

TEST_F(Layouts_Test, HostileFilesAreRefusedNamingFileAndLine) {
  // Far beyond the 132 characters that a UXD line may have, so the refusal must come from the
  // length, though each character is a valid digit. The XRDML case goes just one past its own
  // limit of 256000.
  const std::string long_line(300000, '1');
  const Hostile_Case cases[] = {
      {"layout 1 truncated", 1, ".dat", 100, "1 1 30\n 1   100\n", " Error on Intensity file",
       "d1.dat  line: 3"},
      {"layout 1 bad field", 1, ".dat", 100, "1 1 3\n 1   1x0\n", " Error on Intensity file",
       "d1.dat  line: 2"},
      {"layout 1 step 0", 1, ".dat", 100, "1 0 3\n", "the step, field 2, '0', is not above zero",
       "d1.dat  line: 1"},
      {"layout 1 start below what a real resolves", 1, ".dat", 100, "1e-38 1 3\n",
       "the start, field 1, '1e-38', is too small a number to give results", "d1.dat  line: 1"},
      {"layout 3 a heading line given twice", 3, ".dat", 100,
       "    1\n t\n 0 1\n" + Run_Values() + Run_Values(),
       "line 5: the line repeats line 4, a line of the heading", "d1.dat  line: 5"},
      {"layout 3 a value of the run line missing", 3, ".dat", 100, "    1\n t\n 04711\n",
       "takes 2 values and the line holds 1: value 2 is missing", "d1.dat  line: 3"},
      {"layout 3 no count of points", 3, ".dat", 100, "    1\n t\n 0 1\n" + Run_Values() + "\n",
       "count of points (columns 1-4)", "d1.dat  line: 5"},
      // A number wider than its field, running on into the text after it.
      {"layout 3 a count past its columns", 3, ".dat", 100,
       "    1\n t\n 0 1\n" + Run_Values() + "99999999999 counts\n", "columns 1-11", "d1.dat  line: 5"},
      {"layout 7 a count past its columns", 7, ".dat", 100, " 99999999999   300 title\n", "columns 1-12",
       "d1.dat  line: 1"},
      {"layout 6 its monitors line given twice", 6, ".dat", 100,
       "t\n                   0.050\n  10.000\n 1000000 1000000\n 1000000 1000000\n",
       "line 5: the line repeats line 4, a line of the heading", "d1.dat  line: 5"},
      {"layout 6 a word after TSAMP", 6, ".dat", 100, "t TSAMP abc\n",
       "field 1 of TSAMP, 'abc', is not a number", "d1.dat  line: 1"},
      {"layout 6 a heading line given twice", 6, ".dat", 100,
       "t\n                   0.050\n  10.000\n  10.000\n", "line 4: the line repeats line 3",
       "d1.dat  line: 4"},
      {"layout 1 past MaxPOINT", 1, ".dat", 10, "1 1 30\n", " Too many points",
       "can handle    9 points,    30"},
      {"layout 3 past MaxPOINT", 3, ".dat", 10, "    1\n t\n 0 1\n" + Run_Values() + "  30 x\n",
       " Too many points", "30 points"},
      {"layout 4 end of file in the comments", 4, ".dat", 100, "! a\n! b\n", " Error on Intensity file",
       "d1.dat  line: 3"},
      {"layout 5 end of file in the comments", 5, ".dat", 100, "a\nb\nc\n! d\n", " Error on Intensity file",
       "d1.dat  line: 5"},
      {"layout -4 monitor equal to its offset", -4, ".dat", 100,
       "OCT85 t\n       1    100.         0\n     1.0     1.0     2.0     1.0   100.0     0.0\n" +
           std::string(24, ' ') + "    10.    100.\n",
       "monitor of a point equals the monitor offset", "d1.dat  line: 4"},
      {"layout -4 count rate past the dead time", -4, ".dat", 100,
       "OCT85 t\n       1    100.         0\n     1.0     1.0     2.0 1.0e-06     0.0     0.0\n" +
           std::string(24, ' ') + "  9999.    100.\n",
       "beyond the dead-time correction", "d1.dat  line: 4"},
      {"layout -4 unknown date", -4, ".dat", 100, "JAN99 t\n", "Unknown date code", "d1.dat  line: 1"},
      {"layout 6 step 0", 6, ".dat", 100, "t\n                   0.000\n  10.000\n", "Step <= 0",
       "d1.dat  line: 2"},
      {"layout 8 fewer than 20 points", 8, ".dat", 100, "t\nt\n1 1 18\n", " Error on Intensity file",
       "d1.dat  line: 3"},
      {"layout 8 ends inside the deviations", 8, ".dat", 100,
       "t\nt\n1 1 20\n" + std::string(80, '1') + "\n" + std::string(80, '1') + "\n     1.0\n",
       " Error on Intensity file", "d1.dat  line: 7"},
      {"layout 11 zero time", 11, ".dat", 100, "a\nb\nc\nd\n1 1 2\n    0.      100.    1.      100.\n",
       " Zero time in *.DAT", "d1.dat  line: 6"},
      {"layout 11 unreadable TSAMP", 11, ".dat", 100, "a TSAMP xx\n", " Error on Intensity file",
       "d1.dat  line: 1"},
      {"layout 14 no BANK line", 14, ".dat", 100, "title\nfac_y 2\n", "No BANK line", "d1.dat  line: 3"},
      {"layout 14 unreadable fac_y", 14, ".dat", 100, "title\nfac_y x\nBANK 1\n", "heading of the multi-bank",
       "d1.dat  line: 2"},
      {"layout 14 unreadable TEMP2", 14, ".dat", 100, "title\nTEMP2 x\nBANK 1\n", "heading of the multi-bank",
       "d1.dat  line: 2"},
      {"layout 14 a bad field", 14, ".dat", 100, "title\nBANK 1\n1 2 3\n1 2 z\n",
       " Error reading a profile DATA", "d1.dat  line: 4"},
      {"layout 14 RALF bin of no width", 14, ".dat", 100, "title\nBANK 1 RALF\n10 1 1\n10 1 1\n20 1 1\n",
       "line 4: the time of flight 10 (field 1) is not past the 10 of line 3", "d1.dat  line: 4"},
      {"UXD past MaxPOINT", 9, ".uxd", 10, "_STEPCOUNT=30\n", " Too many points", "30 points"},
      {"UXD a 300,000-character line", 9, ".uxd", 100, "_STEPSIZE=1\n_COUNTS\n" + long_line + "\n",
       "longer than 132 characters", "d1.uxd  line: 3"},
      {"UXD no data block", 9, ".uxd", 100, "_STEPSIZE=1\n", " Error on Socabim UXD", "d1.uxd  line: 2"},
      {"UXD step 0", 9, ".uxd", 100, "_STEPSIZE=0\n_COUNTS\n1 2\n", "Step <= 0", "d1.uxd"},
      {"UXD a start given twice", 9, ".uxd", 100, "_START=10\n_STEPSIZE=1\n_START=12\n_COUNTS\n1 2\n",
       "stands twice", "d1.uxd  line: 3"},
      {"UXD a point line given twice", 9, ".uxd", 100,
       "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n10 5\n11 6\n11 6\n12 7\n",
       "is not above the 11.0000000 of line 5", "d1.uxd  line: 6"},
      // Values of a range that make no grid, named with their lines.
      {"UXD a step the reals do not tell from nothing", 9, ".uxd", 100,
       "_START=10\n_STEPSIZE=1e-38\n_COUNTS\n1 2\n",
       "line 2: field 1 of _STEPSIZE, '1e-38', is too small a step", "d1.uxd  line: 2"},
      {"UXD counts per second over a step time below the reals", 9, ".uxd", 100,
       "_STEPTIME=1e-38\n_START=10\n_STEPSIZE=1\n_2THETACPS\n10 5\n", "field 1 of _STEPTIME, '1e-38'",
       "d1.uxd  line: 1"},
      {"CSV bounds in the other order", 13, ".csv", 100,
       "Data angle range,11,10\nScan step size,0.5\nNo. of points,3\n[Scan points]\n",
       "line 1: field 2 of Data angle range, '10', is not above field 1 of Data angle range, '11'",
       "d1.csv  line: 1"},
      {"CSV a step the reals do not tell from nothing", 13, ".csv", 100,
       "Data angle range,10,11\nScan step size,1e-38\nNo. of points,3\n[Scan points]\n",
       "field 1 of Scan step size, '1e-38', is too small a step", "d1.csv  line: 2"},
      // Lines of a scan given twice, blank or out of their place.
      {"UXD a heading line given twice", 9, ".uxd", 100, "_FILEVERSION=1\n_FILEVERSION=1\n_COUNTS\n1 2\n",
       "line 2: the line repeats line 1", "d1.uxd  line: 2"},
      {"UXD a blank line among the points", 9, ".uxd", 100, "_START=10\n_STEPSIZE=1\n_COUNTS\n1 2\n\n3 4\n",
       "line 5: the line is blank among the point lines (they go on at line 6)", "d1.uxd  line: 5"},
      {"UXD an angle without its counts", 9, ".uxd", 100, "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n10 5\n11\n",
       "line 5: a point line holds its angle and its counts", "d1.uxd  line: 5"},
      {"UXD a decimal comma among blanks", 9, ".uxd", 100, "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n1,5 179\n",
       "field 1 of the data line, '1,5', is written with a decimal comma", "d1.uxd  line: 4"},
      {"UXD nothing between two commas", 9, ".uxd", 100, "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n10,,5\n",
       "field 2 of the data line is empty", "d1.uxd  line: 4"},
      {"CSV a keyword given twice", 13, ".csv", 100, "Scan step size,1\nScan step size,2\n[Scan points]\n",
       "line 2: Scan step size stands twice (line 1 gives it already)", "d1.csv  line: 2"},
      {"CSV a no-break space in a keyword", 13, ".csv", 100, "Scan\xc2\xa0step size,1\n[Scan points]\n",
       "the keyword holds U+00A0 (a no-break space)", "d1.csv  line: 1"},
      {"CSV a point line given twice", 13, ".csv", 100,
       "No. of points,3\n[Scan points]\nAngle,Counts\n10,5\n10,5\n11,6\n",
       "line 5: the angle of the point, 10.0000000, is not above the 10.0000000 of line 4",
       "d1.csv  line: 5"},
      {"CSV a blank line among the points", 13, ".csv", 100,
       "No. of points,3\n[Scan points]\nAngle,Counts\n10,5\n\n11,6\n12,7\n",
       "line 5: the line is blank where point 2 of the 3", "d1.csv  line: 5"},
      {"XRDML the intensities of a scan given twice", 13, ".xrdml", 100,
       "<scan>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>1</startPosition>\n"
       "<endPosition>2</endPosition>\n<intensities unit=\"counts\">5 6</intensities>\n"
       "<intensities unit=\"counts\">5 6</intensities>\n</scan>\n",
       "line 6: a second line of intensities in the scan of line 1 (line 5 gives its intensities already)",
       "d1.xrdml  line: 6"},
      {"XRDML a count with a decimal comma", 13, ".xrdml", 100,
       "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>1</startPosition>\n<endPosition>3</endPosition>\n"
       "<intensities unit=\"counts\">5 1,5 7</intensities>\n",
       "line 4: field 2 of the intensities, '1,5', is written with a decimal comma", "d1.xrdml  line: 4"},
      {"GSAS no BANK", 12, ".gsa", 100, "a\nb\nc\nd\ne\nf\ng\nBANK 1 2 1 CONST 0 1\n", "BANK not found!",
       "d1.gsa  line: 7"},
      {"GSAS BANK without BINTYP", 12, ".gsa", 100, "BANK 1 20 2\n", "lacks NCHAN or BINTYP",
       "d1.gsa  line: 1"},
      {"GSAS unknown DATTYP", 12, ".gsa", 100, "BANK 1 2 1 CONST 0 1 0 0 FXYE\n1 1\n", "Unknown DATTYP",
       "d1.gsa  line: 1"},
      {"GSAS truncated", 12, ".gsa", 100, "BANK 1 20 2 CONST 0 1 0 0 STD\n 1   100\n", " Error on Intensity",
       "d1.gsa  line: 3"},
      {"GSAS ESD with RALF", 12, ".gsa", 100, "BANK 1 2 1 RALF 0 1 0 0 ESD\n",
       "Only BINTYP=CONST is allowed for ESD", "d1.gsa  line: 1"},
      {"XRDML no scan", 13, ".xrdml", 100, "<xrdMeasurement>\n</xrdMeasurement>\n", "string not found!",
       "d1.xrdml"},
      {"XRDML one point", 13, ".xrdml", 100,
       "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
       "<intensities unit=\"counts\">5</intensities>\n",
       "fewer than two intensities", "d1.xrdml  line: 4"},
      {"XRDML a line past 256,000 characters", 13, ".xrdml", 100,
       "<positions axis=\"2Theta\" unit=\"deg\">\n" + std::string(256001, ' ') + "\n",
       "longer than 256000 characters", "d1.xrdml  line: 2"},
      {"XRDML bad intensities", 13, ".xrdml", 100,
       "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
       "<intensities unit=\"counts\">5 x 7</intensities>\n",
       "error reading the intensities", "d1.xrdml  line: 4"},
      {"CSV end of file in the heading", 13, ".csv", 100, "Title 1,x\n", "CSV-DATA file: end of file!",
       "d1.csv  line: 2"},
      {"CSV no column titles", 13, ".csv", 100, "No. of points,3\n[Scan points]\n", "no column titles",
       "d1.csv  line: 3"},
      {"UDF end of file in the heading", 13, ".udf", 100, "SampleIdent,x,/\n", "UDF-DATA file: end of file!",
       "d1.udf  line: 2"},
      {"JCP end of file", 13, ".jcp", 100, "## TITLE= x\n", "JCP-DATA file: end of file!", "d1.jcp  line: 2"},
      {"PANalytical spelling not listed", 13, ".cSV", 100, "x\n", "names no PANalytical format", "d1.cSV"},
      // A range's values named where they stand, and the count of points it
      // gives where the file holds another.
      {"layout 0 a range in the other order", 0, ".dat", 100, "3 1 1\n1 2 3\n",
       "d1.dat, line 1: the end, field 3, '1', is not past the start, '3'", "d1.dat  line: 1"},
      {"layout 0 ends before the points of its range", 0, ".dat", 100, "1 1 4\n1 2\n",
       "d1.dat, line 1: the range 1 to 4 by the step 1 holds 4 points", "d1.dat  line: 3"},
      {"UDF a keyword given twice", 13, ".udf", 100,
       "LabdaAlpha1,1.5,/\nLabdaAlpha1,1.5,/\nDataAngleRange,1,3,/\nScanStepSize,1,/\nRawScan\n1,2,3/\n",
       "d1.udf, line 2: LabdaAlpha1 stands twice (line 1 gives it already)", "d1.udf  line: 2"},
      {"UDF a range in the other order", 13, ".udf", 100,
       "DataAngleRange,3,1,/\nScanStepSize,1,/\nRawScan\n1,2,3/\n",
       "d1.udf, line 1: the range 3 to 1 by the step 1 (line 2) makes no grid: its end 1 is not past its start 3",
       "d1.udf  line: 1"},
      {"UDF a step below what a real resolves", 13, ".udf", 100,
       "DataAngleRange,10,20,/\nScanStepSize,1e-38,/\nRawScan\n1,2/\n",
       "its step 1E-38 is below what a real resolves at 20", "d1.udf  line: 2"},
      {"UDF a count written with a decimal comma", 13, ".udf", 100,
       "DataAngleRange,1,9,/\nScanStepSize,1,/\nRawScan\n   1,   2,   3,\n   4,  5,5,   6,\n   7,   8,   9/\n",
       "d1.udf, line 5: the line holds 4 counts where the lines of the scan hold 3", "d1.udf  line: 5"},
      {"UDF no counts after RawScan", 13, ".udf", 100, "DataAngleRange,1,4,/\nScanStepSize,1,/\nRawScan\n",
       "d1.udf, line 4: the file ends after RawScan", "d1.udf  line: 4"},
      {"UDF a scan short of its range", 13, ".udf", 100,
       "DataAngleRange,1,4,/\nScanStepSize,1,/\nRawScan\n1,2,3/\n",
       "the scan holds 3 counts where the range 1 to 4 (DataAngleRange, line 1) by the step 1 (ScanStepSize, "
       "line 2) gives 4",
       "d1.udf  line: 4"},
      {"JCP a label given twice", 13, ".jcp", 100, "## FIRSTX= 1\n## FIRSTX= 2\n",
       "d1.jcp, line 2: ## FIRSTX stands twice (line 1 gives it already)", "d1.jcp  line: 2"},
      {"JCP a row given twice", 13, ".jcp", 100,
       "## FIRSTX= 1\n## LASTX= 4\n## DELTAX= 1\n## NPOINTS= 4\n## XYDATA= X++<Y..Y>\n1 5 6\n1 5 6\n3 7 8\n## END=\n",
       "the row begins at x 1 where its first point stands at 3 (a step past the row of line 6): the row given "
       "twice?",
       "d1.jcp  line: 7"},
      {"JCP a first row elsewhere than FIRSTX", 13, ".jcp", 100,
       "## FIRSTX= 1e-38\n## LASTX= 2\n## DELTAX= 1\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n1 5 6\n## END=\n",
       "the row begins at x 1 where its first point stands at 1E-38 (FIRSTX, line 1)", "d1.jcp  line: 6"},
      {"JCP a row after the points", 13, ".jcp", 100,
       "## FIRSTX= 1\n## LASTX= 2\n## DELTAX= 1\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n1 5 6\n3 7 8\n## END=\n",
       "d1.jcp, line 7: a row after the 2 points of NPOINTS", "d1.jcp  line: 7"},
      {"layout 14 a point given twice", 14, ".dat", 100, "title\nBANK 1\n100 1 0.1\n100 1 0.1\n130 1 0.1\n",
       "d1.dat, line 4: the time of flight 100 (field 1) is not past the 100 of line 3", "d1.dat  line: 4"},
      {"layout 14 a time of flight of 0", 14, ".dat", 100, "title\nBANK 1\n0 1 0.1\n110 1 0.1\n",
       "d1.dat, line 3: the time of flight 0 (field 1) is not above 0", "d1.dat  line: 3"},
      {"layout 14 fac_y given twice", 14, ".dat", 100, "title\nfac_y 2\nfac_y 3\nBANK 1\n",
       "d1.dat, line 3: fac_y stands twice (line 2 gives it already)", "d1.dat  line: 3"},
      {"layout 14 a comment line given twice", 14, ".dat", 100, "title\n# c\n# c\nBANK 1\n",
       "line 3: the line repeats line 2", "d1.dat  line: 3"},
  };
  for (const Hostile_Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A maxpoint of 10 goes with the cases on too many points, where the reader takes at most 9
    // and the heading asks for 30. Those files hold no counts at all, so the refusal has to come
    // from the heading, before a point is read.
    Make_Run(1, c.maxpoint);
    msg::Start_Recording();
    Use(c.instr, c.ext, c.text);
    const std::string screen = Stopped([] { (void)Read_Profile_Data(1); });
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.where), std::string::npos) << screen;
    // The stop leaves the read by an exception, so units it had open can still be connected.
    // Closing them here keeps them from reaching into the next case, which may use the same file
    // name.
    records::Close_All();
  }
}

// A point's x out of the reach of the points before it, in each layout
// whose points give their x: a step more than 1000 times the widest step
// before it, or an angle past 180 degrees in a 2theta pattern, is refused
// naming the line and the field; a gap below the bound, steps that grow as
// those of a time of flight, and energies past 180 keV are read.
TEST_F(Layouts_Test, PointsOutOfTheReachOfThePointsBeforeAreRefused) {
  // The bound is 1000 times the widest step so far. With steps of 0.02 it is 20: 135.56 lies
  // 119.52 past 16.04 and is refused, while 28.04 lies 18 past 10.04, which is 900 steps, and is
  // read. With times 10 apart it is 10000, well below the 88980 of the last time.
  const struct {
    const char* what;
    int32_t instr;
    const char* ext;
    int32_t unit;  // the abscissa: 0 2theta, 1 time of flight, 2 energy
    std::string text;
    const char* screen;  // in the screen; empty: read, with points points
    int32_t points;
  } cases[] = {
      {"X, Y, sigma: the last point's energy and count swapped", 10, ".dat", 2,
       "t\n16.00 300 17\n16.02 301 17\n16.04 302 17\n135.56 16.06 11\n",
       "d1.dat, line 5: the x of the point (field 1), 135.56, lies 119.5 past line 4, over 1000 times the widest "
       "step before it (0.02): its numbers swapped?",
       0},
      {"X, Y, sigma: an angle past 180 degrees", 10, ".dat", 0,
       "t\n59.96 478 22\n59.98 537 23\n552.6 60.0 23\n",
       "d1.dat, line 4: the x of the point (field 1), 552.6, is past 180 degrees, which no 2theta reaches",
       0},
      {"UXD: an angle past 180 degrees", 9, ".uxd", 0,
       "_START=10\n_STEPSIZE=1\n_2THETACOUNTS\n10 5\n11 6\n400 12\n",
       "d1.uxd, line 6: the x of the point (field 1), 400, is past 180 degrees", 0},
      {"CSV: a step far past the steps before it", 13, ".csv", 0,
       "No. of points,4\n[Scan points]\nAngle,Counts\n10,5\n10.02,5\n10.04,6\n99,7\n",
       "d1.csv, line 7: the x of the point (field 1), 99, lies 88.96 past line 6, over 1000 times", 0},
      {"multi-bank: a time far past the times before it", 14, ".dat", 1,
       "t\nBANK 1\n1000 5 0.5\n1010 6 0.5\n1020 6 0.5\n90000 7 0.5\n",
       "d1.dat, line 6: the x of the point (field 1), 90000, lies 88980 past line 5", 0},
      {"X, Y, sigma: a gap of 900 steps", 10, ".dat", 0,
       "t\n10 5 1\n10.02 5 1\n10.04 5 1\n28.04 5 1\n28.06 5 1\n", "", 5},
      {"X, Y, sigma: 180 degrees", 10, ".dat", 0, "t\n179.96 5 1\n179.98 5 1\n180 5 1\n", "", 3},
      {"X, Y, sigma: energies past 180 keV", 10, ".dat", 2, "t\n170 5 1\n180 5 1\n190 5 1\n", "", 3},
      {"multi-bank: growing steps, and the zeros that end the bank", 14, ".dat", 1,
       "t\nBANK 1\n1000 5 0.5\n1010 6 0.5\n1030 6 0.5\n1070 7 0.5\n1150 7 0.5\n0 0 0\n", "", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make_Run(1, 100);
    msg::Start_Recording();
    Use(c.instr, c.ext, c.text);
    // Has to be set before the read, since the limit of 180 holds for unit 0: there exactly 180 is
    // read and 400 is refused, while in unit 2 an energy of 190 passes.
    qd::Pcr_Pat(1).IXUNIT = c.unit;
    // An empty screen text marks a file that has to be read; in the refused cases points is 0 and
    // is not looked at. The bank that ends in a row of zeros gives 5 points from 6 rows.
    if (*c.screen == '\0') {
      ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read) << msg::Recorded().screen;
      EXPECT_EQ(Npts(1), c.points);
    } else {
      const std::string screen = Stopped([] { (void)Read_Profile_Data(1); });
      EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    }
    records::Close_All();
  }
}

TEST_F(Layouts_Test, CrLfLinesReadAsLf) {
  // Ten points a row make fields of 8 characters, so point 20 is the last field of the last line,
  // with the carriage return right after it in column 81. No deviations follow, so the variance is
  // the count.
  Use(8, ".dat", "t\r\nt\r\n1 1 20\r\n" + std::string(80, '2') + "\r\n" + std::string(80, '3') + "\r\n");
  ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read) << msg::Recorded().screen;
  EXPECT_EQ(qd::Arr.Y(20, 1), 33333333.0f);
  EXPECT_EQ(qd::Arr.VAR(20, 1), 33333333.0f);
}

}  // namespace
