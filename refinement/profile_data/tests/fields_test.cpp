// The numbers of the data files as their authors may write them, in each
// layout the run reads: a field written "1,5", "abc", "?", nan or infinity
// stops the run naming the file and the line, a "+" before it reads as
// without, and the file saved with a byte-order mark and Windows line ends
// reads as the plain one.
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/testing/field_table.hpp"
#include "run_fixture.hpp"

using namespace qd::profile_data;
using namespace fixture;

namespace {

std::string Exactly(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

class Fields_Test : public fixture::Run_Test {
 protected:
  // What the run made of the data file d1 with the extension in the
  // layout: its range and points, or "" with the screen in message when it
  // stopped.
  static std::string Read(int32_t instr, const std::string& ext, const std::string& text,
                          std::string& message) {
    Make_Run(1, 200);
    msg::Start_Recording();
    Use_Layout(1, instr);
    qd::Pcr_Pat(1).Data_Ext = ext;
    Write_File("d1" + ext, text);
    message.clear();
    try {
      if (Read_Profile_Data(1) != Read_Status::Read) {
        message = msg::Recorded().screen;
        records::Close_All();
        return std::string();
      }
    } catch (const msg::Recorded_Stop&) {
      message = msg::Recorded().screen;
      records::Close_All();
      return std::string();
    }
    records::Close_All();
    const qd::Pattern_Params& pat = qd::Pattern(1);
    const int32_t n = qd::Dim.NPTS[0];
    std::string d = std::to_string(n) + " " + Exactly(pat.Thmin) + " " + Exactly(pat.Step) + " " +
                    Exactly(pat.Thmax) + " " + Exactly(pat.TSAMP) + "\n";
    for (int32_t i = 1; i <= n; ++i)
      d += Exactly(qd::Arr.TXV(i, 1)) + " " + Exactly(qd::Arr.Y(i, 1)) + " " + Exactly(qd::Arr.VAR(i, 1)) +
           "\n";
    return d;
  }

  static void Expect_Fields(int32_t instr, const std::string& ext, const std::string& text,
                            const std::vector<std::pair<int, int>>& fields) {
    SCOPED_TRACE("layout " + std::to_string(instr) + " " + ext);
    fixture::Expect_Read_Fields(text, fields, [&](const std::string& t, std::string& message) {
      return Read(instr, ext, t, message);
    });
  }
  static void Expect_Columns(
      int32_t instr, const std::string& ext, const std::string& text,
      const std::vector<fixture::Column_Text>& columns,
      const std::vector<std::string>& not_numbers = fixture::field_table::Not_Numbers) {
    SCOPED_TRACE("layout " + std::to_string(instr) + " " + ext);
    fixture::Expect_Read_Columns(
        text, columns,
        [&](const std::string& t, std::string& message) { return Read(instr, ext, t, message); },
        not_numbers);
  }
};

std::string Repeated(const std::string& text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

TEST_F(Fields_Test, FreeFormat) {
  Expect_Fields(0, ".dat",
                "! TSAMP 295\n10.0 0.5 15.0 a title\n  12   14  16  18\n  20   22  24  26\n  28   30  32\n",
                {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 2}, {5, 3}});
  Expect_Fields(
      0, ".dat",
      "BANK 1 12 2 CONS" + std::string(30, ' ') + "1000.0 2.0 0 0 STD\n1 2 3 4 5 6\n7 8 9 10 11 12\n",
      {{1, 2}, {1, 3}, {1, 6}, {1, 7}, {2, 4}, {3, 6}});
}

// The temperature after TSAMP is read as every value is (words may follow
// it): a word, a decimal comma or nan in its place stops the run naming
// its line.
TEST_F(Fields_Test, TemperaturesThatAreNoNumbersAreRefused) {
  for (const auto& [temp, refused] :
       {std::pair{"abc", true}, {"295,5", true}, {"nan", true}, {"", true}, {"295.5 K", false}}) {
    SCOPED_TRACE(temp);
    std::string message;
    const std::string got = Read(
        0, ".dat", std::string("10.0 0.5 15.0 title TSAMP ") + temp + "\n" + Repeated(" 5", 11) + "\n",
        message);
    EXPECT_EQ(got.empty(), refused) << message;
    EXPECT_EQ(fixture::field_table::Names_Line(message, 1), refused) << message;
    if (!refused) {
      // The first line of what was read: points, Thmin, Step, Thmax, TSAMP.
      std::istringstream first(got);
      std::string points, thmin, step, thmax, tsamp;
      first >> points >> thmin >> step >> thmax >> tsamp;
      EXPECT_EQ(tsamp, Exactly(295.5f)) << got;
    }
  }
}

TEST_F(Fields_Test, XYSigma) {
  Expect_Fields(10, ".dat",
                "XYDATA\nTITLE columns\nCOND: none\nFILE: xy.dat\nTEMP 295.5\n"
                "INTER 1.0 2.0 0 0.0\n10.0 100.0 10.0\n10.5 120.0 11.0\n11.0 90.0 9.5\n",
                {{5, 2}, {6, 2}, {6, 3}, {7, 3}, {8, 1}, {8, 2}, {9, 3}});
  // The first line that opens with two numbers is the first point: one
  // that does not is the heading's.
  Expect_Fields(10, ".dat", "plain\n2\n3\n4\n5\n6\n10.0 100.0\n10.5 120.0\n11.0 90.0\n",
                {{8, 1}, {8, 2}, {9, 2}});
  // A plain heading of fewer than six lines ends at its first point, which
  // is read as a point, never taken for a comment (nor is it written
  // wrongly).
  const std::string short_heading = "plain\n! x y sigma\n10.0 100.0 10.0\n10.5 120.0 11.0\n11.0 90.0 9.5\n";
  Expect_Fields(10, ".dat", short_heading, {{3, 1}, {3, 2}, {3, 3}, {4, 2}, {5, 3}});
  std::string message;
  std::istringstream first(Read(10, ".dat", short_heading, message));
  std::string points, thmin;
  first >> points >> thmin;
  EXPECT_EQ(points, "3") << message;
  EXPECT_EQ(thmin, Exactly(10.0f));
}

// A tab between the values of an X, Y, sigma line separates them as a
// blank does: blanks and a tab before a value, two tabs, a tab opening or
// ending the line, read as the line of blanks (a value never lost as 0).
TEST_F(Fields_Test, TabsSeparateTheValuesOfXYSigmaLines) {
  const std::string head =
      "XYDATA\nTITLE columns\nCOND: none\nFILE: xy.dat\nTEMP 295.5\nINTER 1.0 1.0 0 0.0\n";
  std::string message;
  const std::string plain = Read(10, ".dat", head + "10.0 100.0 10.0\n10.5 120.0 11.0\n11.0 90.0 9.5\n",
                                 message);
  ASSERT_FALSE(plain.empty()) << message;
  for (const char* second : {"10.5     \t120.0     11.0", "10.5\t\t120.0\t11.0", "\t10.5\t 120.0 \t 11.0\t",
                             "10.5 120.0\t\t\t11.0"}) {
    SCOPED_TRACE(second);
    EXPECT_EQ(Read(10, ".dat", head + "10.0 100.0 10.0\n" + second + "\n11.0 90.0 9.5\n", message), plain)
        << message;
  }
}

TEST_F(Fields_Test, SocabimUXD) {
  Expect_Fields(9, ".uxd",
                "; uxd\n_STEPTIME = 1.0\n_STEPSIZE = 0.05\n_START = 10.000\n_2THETACOUNTS\n"
                "10.00 179\n10.05 147\n10.10 165\n10.15 172\n; end\n",
                {{2, 3}, {3, 3}, {4, 3}, {6, 2}, {7, 1}, {7, 2}, {9, 2}});
  Expect_Fields(9, ".uxd", "_STEPSIZE = 0.05\n_START = 10.000\n_COUNTS\n  10  12  14  16\n  18  20  22  24\n",
                {{4, 1}, {4, 4}, {5, 2}});
}

TEST_F(Fields_Test, GsasBanks) {
  const std::string head =
      "PbSO4 GSAS\nInstrument parameter file: none\nBANK 1 12 2 CONST 1000.00 5.00 0 0 STD\n";
  Expect_Fields(12, ".gsa", head + Repeated(" 1   220", 9) + " 1   229\n" + " 1   202 1   215\n",
                {{3, 2}, {3, 3}, {3, 6}, {3, 7}});
  Expect_Columns(12, ".gsa", head + Repeated(" 1   220", 9) + " 1   229\n" + " 1   202 1   215\n",
                 {{4, "220"}, {4, "229"}, {5, "215"}});
}

const std::string Csv_File =
    "[Measurement conditions]\nK-Alpha1 wavelength,  1.54060\nData angle range,   10.00,   10.08\n"
    "Scan step size,  0.020\nNo. of points,   5\n[Scan points]\nAngle,Intensity\n"
    "   10.00,  3819.0\n   10.02,  3855.0\n   10.04,   941.0\n   10.06,   630.0\n   10.08,   601.0\n";
const std::string Jcp_File =
    "## TITLE= JCAMP fields\n##$WAVELENGTH ALPHA1=  1.5406\n## FIRSTX=  30.0\n## LASTX=   30.12\n"
    "## DELTAX=  0.02\n## NPOINTS=   7\n## XYDATA= X++<Y..Y>\n"
    "   30.000    6593.000   7732.000   3611.000   6355.000   3922.000\n"
    "   30.100    6806.000   3472.000\n## END=\n";
const std::string Udf_File =
    "SampleIdent,Sample5 ,/\nLabdaAlpha1,   1.54060,/\nDataAngleRange,  10.0000,  10.1800,/\n"
    "ScanStepSize,  0.020,/\nRawScan\n"
    "    6749,    2415,    5753,    8693,    4801,    8645,    6770,    2018,\n    1212,     793/\n";
const std::string Xrdml_File =
    "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>  20.000</startPosition>\n"
    "<endPosition>  20.080</endPosition>\n"
    "<intensities unit=\"counts\">  6112  1471  7501  5842  4300</intensities>\n";

// The text with its line (1-based) written as given.
std::string With_Line(const std::string& text, int line, const std::string& written) {
  std::vector<std::string> lines = fixture::field_table::Lines_Of(text);
  lines.at(static_cast<std::size_t>(line - 1)) = written;
  return fixture::field_table::Joined(lines);
}

TEST_F(Fields_Test, LaboratoryExports) {
  Expect_Columns(13, ".csv", Csv_File,
                 {{2, "1.54060"},
                  {3, "10.00"},
                  {3, "10.08"},
                  {4, "0.020"},
                  {5, "5"},
                  {8, "10.00"},
                  {8, "3819.0"},
                  {12, "601.0"}});
  Expect_Columns(
      13, ".jcp", Jcp_File,
      {{2, "1.5406"}, {3, "30.0"}, {5, "0.02"}, {6, "7"}, {8, "30.000"}, {8, "3922.000"}, {9, "3472.000"}});
  Expect_Columns(13, ".udf", Udf_File, {{2, "1.54060"}, {3, "10.0000"}, {3, "10.1800"}, {4, "0.020"}});
  // The counts of the scan are separated by commas: a decimal comma there
  // is a value too many, refused naming its line where the commas of the
  // scan's columns show it, else at the scan's end.
  std::vector<std::string> in_scan = fixture::field_table::Not_Numbers;
  in_scan.erase(in_scan.begin());
  Expect_Columns(13, ".udf", Udf_File, {{6, "6749"}, {6, "2018"}, {7, "793"}}, in_scan);
  std::string comma = Udf_File, message;
  comma.replace(comma.find("2415"), 4, "24,5");
  EXPECT_EQ(Read(13, ".udf", comma, message), "");
  EXPECT_NE(
      message.find("d1.udf, line 6: the scan holds 11 counts where the range 10 to 10.18 (DataAngleRange, "
                   "line 3) by the step 0.02 (ScanStepSize, line 4) gives 10"),
      std::string::npos)
      << message;
  Expect_Columns(13, ".xrdml", Xrdml_File,
                 {{2, "20.000"}, {3, "20.080"}, {4, "6112"}, {4, "7501"}, {4, "4300"}});
}

// A refused value is shown with the caret under it, also where its text
// stands earlier in the line (in the keyword, or as the value before it).
TEST_F(Fields_Test, TheCaretStandsUnderTheRefusedValue) {
  struct Case {
    int32_t instr;
    const char* ext;
    std::string text;
    int line;
    const char* at;  // the line from the caret on
  };
  const std::string banks =
      "TOF banks T=295.5K\nInstrument: HRPD\nBANK 1 STD\n2000.0 1.9 0.13\n2008.0 1.2 0.11\n";
  const std::vector<Case> cases = {
      {13, ".udf", With_Line(Udf_File, 2, "LabdaAlpha1,a,/"), 2, "a,/"},
      {13, ".udf", With_Line(Udf_File, 3, "DataAngleRange,10.0,e,/"), 3, "e,/"},
      {13, ".udf", With_Line(Udf_File, 3, "DataAngleRange,5,5,5,/"), 3, ",5,/"},
      {13, ".csv", With_Line(Csv_File, 4, "Scan step size,a"), 4, "a"},
      {13, ".csv", With_Line(Csv_File, 9, "5,5,5"), 9, ",5"},
      {13, ".jcp", With_Line(Jcp_File, 3, "## FIRSTX=S"), 3, "S"},
      {13, ".xrdml", With_Line(Xrdml_File, 2, "<startPosition>s</startPosition>"), 2, "s</startPosition>"},
      {14, ".dat", With_Line(banks, 1, "TOF banks T=29,5K"), 1, ",5K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " line " + std::to_string(c.line) + ": " +
                 fixture::field_table::Lines_Of(c.text)[static_cast<std::size_t>(c.line - 1)]);
    std::string message;
    EXPECT_EQ(Read(c.instr, c.ext, c.text, message), "");
    EXPECT_TRUE(fixture::field_table::Names_Line(message, c.line)) << message;
    // The quoted line, then the caret line below it.
    const std::vector<std::string> lines = fixture::field_table::Lines_Of(message);
    std::string from_caret;
    for (std::size_t k = 1; k < lines.size() && from_caret.empty(); ++k) {
      const std::size_t caret = lines[k].find('^');
      if (caret != std::string::npos && caret < lines[k - 1].size()) from_caret = lines[k - 1].substr(caret);
    }
    EXPECT_EQ(from_caret, std::string(c.at) + "'") << message;
  }
}

TEST_F(Fields_Test, MultiBankAndCountingTimes) {
  Expect_Fields(
      14, ".dat",
      "TOF banks T=295.5K\nInstrument: HRPD\nRun number : HRPD 31415\nfac_y 2.5\nBANK 1 STD\n# a comment\n"
      "2000.000 1.904462 0.138002\n2008.040 1.211251 0.110057\n2016.160 1.022462 0.101117\n",
      {{3, 5}, {4, 2}, {7, 1}, {7, 2}, {7, 3}, {9, 3}});
  const std::string times = "variable time TSAMP 77.0\nline 2\nline 3\nline 4\n10.000 0.050 10.2\n" +
                            Repeated("    10       220", 4) + "    12       214\n";
  Expect_Fields(11, ".dat", times, {{1, 4}, {5, 1}, {5, 2}, {5, 3}});
  Expect_Columns(11, ".dat", times, {{6, "220"}, {6, "12"}, {6, "214"}});
}

TEST_F(Fields_Test, InstrumentLayouts) {
  const std::string one = "10.000 0.050 10.45\n" + Repeated(" 1   220", 9) + " 1   229\n";
  Expect_Fields(1, ".dat", one, {{1, 1}, {1, 2}, {1, 3}});
  Expect_Columns(1, ".dat", one, {{2, "220"}, {2, "229"}});
  Expect_Fields(5, ".dat",
                "PbSO4\nround robin\ncounts with monitor\n! a comment\n12 300.0 295.0 0 1000000 1000000\n"
                "10.000 0.050 10.55\n 220 214 219 224 198 229\n 224 216 202 229 202 215\n",
                {{5, 2}, {5, 3}, {5, 5}, {6, 1}, {6, 2}, {6, 3}, {7, 1}, {8, 6}});
  const std::string six = "monitor ratio TSAMP 4.2\n                   0.050\n  10.000\n 1000000 1000000\n" +
                          Repeated(" 1   220", 9) + " 1   229\n" + Repeated(" 1   230", 9) + " 1   239\n" +
                          Repeated(" 1   240", 10) + "\n 1-1000\n";
  Expect_Columns(6, ".dat", six, {{2, "0.050"}, {3, "10.000"}, {5, "220"}, {6, "239"}});
  const std::string eight = "synchrotron\nblocks\n10 1 29\n" + Repeated("     100", 10) + "\n" +
                            Repeated("     200", 9) + "     207\n" +
                            Repeated(Repeated("      10", 10) + "\n", 2);
  const std::string four = "! deviation blocks\n10.000 0.050 10.45\n" + Repeated("     220", 9) +
                           "     229\n" + Repeated("    14.8", 9) + "    15.1\n";
  Expect_Fields(4, ".dat", four, {{2, 1}, {2, 2}, {2, 3}});
  Expect_Columns(4, ".dat", four, {{3, "220"}, {3, "229"}, {4, "15.1"}});
  const std::string seven =
      "    5   300 synchrotron triplets\n"
      "  10.00    220.0  21.0  10.05    214.0  20.7  10.10    219.0  20.9  10.15    224.0  21.2"
      "  10.20    198.0  19.9\n";
  Expect_Columns(7, ".dat", seven, {{1, "5"}, {1, "300"}, {2, "10.00"}, {2, "214.0"}, {2, "19.9"}});
  Expect_Fields(8, ".dat", eight, {{3, 1}, {3, 2}, {3, 3}});
  Expect_Columns(8, ".dat", eight, {{4, "100"}, {5, "207"}, {7, "10", 2}});
}

}  // namespace
