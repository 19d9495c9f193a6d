// Profile-data input: the round-robin files in the free format, X, Y, sigma
// files against numpy and scipy, banks of one file in consecutive
// patterns, point thinning, and the files that do not fit their layout.
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "run_fixture.hpp"
#include "vdl/strings/findfmt.hpp"

using namespace qd::profile_data;
using namespace fixture;

namespace {

float From_Bits(const std::string& hex) {
  const uint32_t u = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

int32_t Npts(int32_t p) { return qd::Dim.NPTS[static_cast<std::size_t>(p - 1)]; }

class Profile_Data_Test : public fixture::Run_Test {
 protected:
  // The round-robin file against its fixture: every abscissa bit for bit,
  // every count, the variances, the row beyond the last point.
  void Check_Round_Robin(const std::string& name, int32_t expected_points) {
    fs::copy_file(std::string(QS_SOURCE_DIR) + "/examples/pbso4/" + name + ".dat", "d1.dat",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read);
    std::ifstream in(Data_Path("pbso4_" + name + ".txt"));
    std::string line, thmin, step, thmax;
    std::getline(in, line);
    int32_t n = 0;
    in >> n >> thmin >> step >> thmax;
    ASSERT_EQ(n, expected_points);
    ASSERT_EQ(Npts(1), n);
    EXPECT_EQ(qd::Pattern(1).Thmin, From_Bits(thmin));
    EXPECT_EQ(qd::Pattern(1).Step, From_Bits(step));
    EXPECT_EQ(qd::Pattern(1).Thmax, From_Bits(thmax));
    float ymax = 0.0f;
    for (int32_t i = 1; i <= n; ++i) {
      std::string bits;
      float y = 0.0f;
      in >> bits >> y;
      ASSERT_EQ(qd::Arr.TXV(i, 1), From_Bits(bits)) << "point " << i;
      ASSERT_EQ(qd::Arr.Y(i, 1), y) << "point " << i;
      ASSERT_EQ(qd::Arr.VAR(i, 1), y);
      ymax = std::max(ymax, y);
    }
    EXPECT_EQ(qd::Arr.TXV(n + 1, 1), 2.0f * qd::Arr.TXV(n, 1) - qd::Arr.TXV(n - 1, 1));
    EXPECT_EQ(qd::Pattern(1).Ymax_Obs, ymax);
    EXPECT_EQ(qd::Pattern(1).Equal_Step, 1);
    EXPECT_FALSE(records::Is_Connected(4));
    EXPECT_FALSE(Keep_Open);
  }
};

TEST_F(Profile_Data_Test, RoundRobinFilesReadAsNumpyAndXyconvSeeThem) {
  Check_Round_Robin("neutron", 2920);
  EXPECT_EQ(qd::Pattern(1).Thmin, 10.0f);
  EXPECT_EQ(qd::Pattern(1).Thmax, 155.95f);
  Make_Run(1, 8000);
  Check_Round_Robin("xray", 6001);
}

TEST_F(Profile_Data_Test, FreeFormatSkipsCommentsAndTextLinesAndTakesTsamp) {
  std::string text = "! one\n# two\n! three\nsome title line\n 1.0, 0.05 121.0  TSAMP 300.0\n";
  for (int32_t i = 0; i < 2401; ++i) text += std::to_string(i % 97) + (i % 10 == 9 ? "\n" : " ");
  Write_File("d1.dat", text + "\n");
  ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read);
  EXPECT_EQ(Npts(1), 2401);
  EXPECT_EQ(qd::Pattern(1).TSAMP, 300.0f);
  EXPECT_EQ(qd::Arr.Y(2401, 1), static_cast<float>(2400 % 97));
  EXPECT_EQ(qd::Arr.TXV(2401, 1), 1.0f + 2400.0f * 0.05f);
}

TEST_F(Profile_Data_Test, BanksOfOneFileGoToConsecutivePatternsAndThinningKeepsEveryIstepRow) {
  Make_Run(3, 100);
  for (int32_t p = 1; p <= 3; ++p) qd::Pcr.File_Names[static_cast<std::size_t>(p)] = "banks";
  qd::Pcr_Pat(1).Data_Ext = qd::Pcr_Pat(2).Data_Ext = qd::Pcr_Pat(3).Data_Ext = ".dat";
  qd::Pcr_Pat(2).ISTEP = 3;
  std::string text = "BANK 1 4" + std::string(34, ' ') + "     5.0 0.5\n1 2 3 4\n";
  text += "BANK 2 10" + std::string(33, ' ') + "     20.0 0.1\n0 1 2 3 4 5 6 7 8 9\n";
  Write_File("banks.dat", text);
  ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read);
  EXPECT_TRUE(Keep_Open);
  EXPECT_EQ(Npts(1), 4);
  EXPECT_EQ(qd::Pattern(1).Thmax, 6.5f);
  // Pattern 3 names the file too but is calculated: the file is not kept
  // open for it.
  qd::Pcr_Pat(3).JOBTYP = 2;
  ASSERT_EQ(Read_Profile_Data(2), Read_Status::Read);
  EXPECT_EQ(Bank_Number, 2);
  // Rows 1, 4 and 7 of ten, at three times the step.
  EXPECT_EQ(Npts(2), 3);
  EXPECT_FLOAT_EQ(qd::Pattern(2).Step, 0.3f);
  EXPECT_FLOAT_EQ(qd::Pattern(2).Thmax, 20.6f);
  EXPECT_EQ(qd::Arr.Y(2, 2), 3.0f);
  EXPECT_EQ(qd::Arr.Y(3, 2), 6.0f);
  EXPECT_FALSE(Keep_Open);
  EXPECT_FALSE(records::Is_Connected(4));
  // Nor for a next pattern of integrated intensities.
  Make_Run(2, 100);
  qd::Pcr.File_Names[2] = "d1";
  qd::Pcr_Pat(1).Data_Ext = qd::Pcr_Pat(2).Data_Ext = ".dat";
  qd::Pcr_Pat(2).Int_Pattern = true;
  Write_File("d1.dat", "1 1 3\n1 2 3\n");
  ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read);
  EXPECT_FALSE(Keep_Open);
}

TEST_F(Profile_Data_Test, XYSigmaFilesAsNumpyAndScipyReadThem) {
  for (const char* name : {"plain", "window", "inter1", "inter2", "sigma0"}) {
    SCOPED_TRACE(name);
    Make_Run(1, 8000);
    qd::Pcr_Pat(1).INSTR = 10;
    fs::copy_file(Data_Path(std::string("xy_") + name + ".dat"), "d1.dat",
                  fs::copy_options::overwrite_existing);
    std::ifstream in(Data_Path(std::string("xy_") + name + ".txt"));
    std::string line, word;
    std::getline(in, line);
    in >> word >> qd::Irf(1).Data_Window[0] >> qd::Irf(1).Data_Window[1];
    int32_t n = 0, equal = 0;
    double thmin, step, thmax, cnorm, tsamp;
    in >> n >> thmin >> step >> thmax >> cnorm >> tsamp >> equal;
    ASSERT_EQ(Read_Profile_Data(1), Read_Status::Read) << msg::Recorded().screen;
    // The end of the file does not stay behind as an error code.
    EXPECT_EQ(vdl::strings::FindFMT_Error, 0);
    ASSERT_EQ(Npts(1), n);
    EXPECT_EQ(qd::Pattern(1).Thmin, static_cast<float>(thmin));
    EXPECT_EQ(qd::Pattern(1).Thmax, static_cast<float>(thmax));
    EXPECT_EQ(qd::Pattern(1).Step, static_cast<float>(step));
    EXPECT_EQ(qd::Pattern(1).Cnorm, static_cast<float>(cnorm));
    EXPECT_EQ(qd::Pattern(1).TSAMP, static_cast<float>(tsamp));
    EXPECT_EQ(qd::Pattern(1).Equal_Step, equal);
    for (int32_t i = 1; i <= n; ++i) {
      double x, y, v;
      in >> x >> y >> v;
      ASSERT_EQ(qd::Arr.TXV(i, 1), static_cast<float>(x)) << "point " << i;
      // Splines in single precision against scipy's in double.
      ASSERT_NEAR(qd::Arr.Y(i, 1), y, 2e-5 * std::max(1.0, std::abs(y))) << "point " << i;
      ASSERT_NEAR(qd::Arr.VAR(i, 1), v, 2e-5 * std::max(1.0, std::abs(v))) << "point " << i;
    }
    // The scratch columns of the interpolation are left clear.
    EXPECT_EQ(qd::Arr.BK(1, 1), 0.0f);
    EXPECT_EQ(qd::Arr.YC(1, 1), 0.0f);
  }
}

// The points of X, Y, sigma files of the examples and fixtures with their
// last point written twice: the abscissae of a pattern increase, and the
// repeat is refused naming both lines, never read as one more point.
TEST_F(Profile_Data_Test, XYSigmaPointGivenTwiceIsRefusedNamingBothLines) {
  // Each file and the abscissa of its pattern (1: times of flight).
  const std::pair<std::string, int32_t> files[] = {
      {std::string(QS_SOURCE_DIR) + "/examples/c60_tof/c60.dat", 1},
      {std::string(QS_SOURCE_DIR) + "/examples/mno_magnetic/mno.dat", 0},
      {Data_Path("xy_plain.dat"), 0},
      {Data_Path("xy_inter1.dat"), 0},
      {Data_Path("xy_inter2.dat"), 0}};
  for (const auto& [file, unit] : files) {
    SCOPED_TRACE(file);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    lines.push_back(lines.back());
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Make_Run(1, 8000);
    msg::Start_Recording();
    Write_File("d1.dat", text);
    qd::Pcr_Pat(1).INSTR = 10;
    qd::Pcr_Pat(1).IXUNIT = unit;
    const std::string screen = Stopped([] { (void)Read_Profile_Data(1); });
    const std::string twice = std::to_string(lines.size()), first = std::to_string(lines.size() - 1);
    // Both lines named, the x's field and the two x's as read.
    const std::size_t said = screen.find("d1.dat, line " + twice + ": the x of the point (field 1), ");
    ASSERT_NE(said, std::string::npos) << screen;
    const std::string rest = screen.substr(said, screen.find('\n', said) - said);
    EXPECT_NE(rest.find(", does not increase past the x of the point of line " + first + ", "),
              std::string::npos)
        << rest;
    EXPECT_NE(rest.find(" (a line given twice?)"), std::string::npos) << rest;
    EXPECT_NE(screen.find("d1.dat  line: " + twice), std::string::npos) << screen;
    records::Close_All();
  }
}

struct Failure_Case {
  const char* what;
  int32_t instr;
  int32_t maxpoint;
  const char* file;    // contents of d1.dat (none when null)
  const char* screen;  // expected in the screen
  const char* where;   // the file and line named
};

TEST_F(Profile_Data_Test, FilesThatDoNotFitTheirLayoutStopNamingFileAndLine) {
  const Failure_Case cases[] = {
      {"eight text lines before the range", 0, 100, "a\nb\nc\nd\ne\nf\ng\nh\n1 1 3\n1 2 3\n",
       " Error on Intensity file, check your instr parameter!", "d1.dat  line: 8"},
      // The range line's field at fault is named, with a caret under it.
      {"step 0", 0, 100, "! c\n10.0 0.0 20.0\n1 2\n",
       "the step, field 2, '0.0', is not above zero\n =>  '10.0 0.0 20.0'\n =>  ------^", "d1.dat  line: 2"},
      {"range backwards", 0, 100, "20.0 0.1 10.0\n1 2\n",
       "the end, field 3, '10.0', is not past the start, '20.0'", "d1.dat  line: 1"},
      {"a start below what a real resolves", 0, 100, "1e-38 0.5 1.0\n1 2 3\n",
       "the start, field 1, '1e-38', is too small a number to give results", "d1.dat  line: 1"},
      {"too many points", 0, 100, "1.0 0.01 2.0\n1 2\n", " Too many points",
       "=> Program can handle   99 points,   101 points were input"},
      {"intensities short", 0, 100, "1 1 5\n1 2 3\n4\n", " Error on Intensity file", "d1.dat  line: 4"},
      {"intensity not a number", 0, 100, "1 1 5\n1 2\n3 x 5\n", " Error on Intensity file",
       "d1.dat  line: 3"},
      {"no header", 0, 100, "! only\n", " End of file *.DAT", "d1.dat  line: 2"},
      {"one point", 0, 100, "1 1 1.2\n5\n", " Fewer than two data points", "d1.dat"},
      {"missing file", 0, 100, nullptr,
       " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=d1", ""},
      {"INSTR 15", 15, 100, "1 1 3\n1 2 3\n", " Invalid INSTR parameter", ""},
      {"INSTR -1", -1, 100, "1 1 3\n1 2 3\n", " Invalid INSTR parameter", ""},
      {"X, Y, sigma: a bad field", 10, 100, "XYDATA\na\nb\nc\nd\ne\n1 2 3\n1.5 2 x\n",
       " Error reading a profile DATA file:", "d1.dat  line: 8"},
      {"X, Y, sigma: too many points", 10, 4,
       "1 2 3\n2 2 3\n3 2 3\n4 2 3\n5 2 3\n6 2 3\n7 2 3\n8 2 3\n9 2 3\n10 2 3\n", " Too many points",
       "can handle    3 points,     4 points"},
      // The count of numbers holds whether a line is read the plain way or,
      // with its tabs, the long way.
      {"X, Y, sigma: a short point after full ones", 10, 100, "a\nb\nc\nd\ne\nf\n1\t2\t3\n2 2 3\n3 2\n",
       " Incomplete point: 2 of the 3 numbers", "d1.dat  line: 9"},
      {"X, Y, sigma: one point", 10, 100, "a\nb\nc\nd\ne\nf\n1 2 3\n", " Fewer than two data points",
       "d1.dat"},
      {"X, Y, sigma: INTER without its step", 10, 100, "XYDATA\nINTER 1.0 1.0 0\nb\nc\nd\ne\n1 2 3\n2 2 3\n",
       "field 4 (the step) is missing", "d1.dat  line: 2"},
      {"X, Y, sigma: INTER alone", 10, 100, "XYDATA\nINTER\nb\nc\nd\ne\n1 2 3\n2 2 3\n",
       "field 1 (the X factor) is missing", "d1.dat  line: 2"},
      {"X, Y, sigma: interpolated grid too long", 10, 100,
       "XYDATA\nINTER 1.0 1.0 1 0.001\nb\nc\nd\ne\n1 2 3\n2 2 3\n", " Too many points",
       "can handle   99 points,  1001 points"},
  };
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make_Run(1, c.maxpoint);
    msg::Start_Recording();
    fs::remove("d1.dat");
    if (c.file) Write_File("d1.dat", c.file);
    qd::Pcr_Pat(1).INSTR = c.instr;
    const std::string screen = Stopped([] { (void)Read_Profile_Data(1); });
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.where), std::string::npos) << screen;
    records::Close_All();
  }
}

}  // namespace
