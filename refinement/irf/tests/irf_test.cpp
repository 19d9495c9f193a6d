#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/page_keywords.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/irf/irf.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/defaults.hpp"
#include "qd/run_state/run_state.hpp"

using namespace qd;
using namespace qd::irf;

namespace {

std::string Write_File(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::path(fixture::Scratch_Dir()) / ("qs_irf_" + name);
  std::ofstream(path) << text;
  return path.string();
}

// A run of np patterns with the resolution kind, unit and file of each.
void Set_Run(int32_t np, int32_t reso, int32_t unit, const std::vector<std::string>& files) {
  (void)records::Close(Irf_Unit);
  Irf_Shared = false;
  Init_Pcr_Defaults();
  Deallocate_Refinement_Arrays();
  Dim.MaxPOINT = 10;
  Dim.MaxREFLX = 5;
  Dim.MaxPARAM = 5;
  Dim.MaxOVERL = 5;
  Dim.NPATT = np;
  Dim.NPTS = {};
  Allocate_Refinement_Arrays();
  for (int32_t p = 1; p <= np; ++p) {
    Pcr_Pat(p).IRESO = reso;
    Pcr_Pat(p).IXUNIT = unit;
    Pcr_Pat(p).Irf_File_Names = files[static_cast<std::size_t>(p - 1)];
    Irf_Pat(p) = Irf_Pattern{};
  }
}

const std::string Tof_Text =
    "Two banks\n"
    "! bank 1\n"
    "JOBT TOF\n"
    "TOFRG 1000.0 5.0 20000.0\n"
    "D2TOF 7000.5 -1.5\n"
    "TWOTH 145.0\n"
    "SIGMA 10.0 20.0 30.0\n"
    "ALFBE 0.1 0.02 0.3 0.04\n"
    "LIST_SIG_GAM_ALF_BET_SHIFT 3\n"
    " 1.0  4.0 0.1 0.5 0.05 1.0\n"
    " 2.0  8.0 0.3 0.7 0.07 2.0\n"
    " 3.0 16.0 0.5 0.9 0.09 4.0\n"
    "END\n"
    "D2TOF 6000.0 -2.0 3.5\n"
    "LISTALFBET 2\n"
    "0.5 1.0 2.0\n"
    "1.5 3.0 4.0\n"
    "END\n";

// The lines of the report of pattern 1, written to a scratch listing.
std::vector<std::string> Report_Lines() {
  const std::string out = Write_File("report.out", "");
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  EXPECT_EQ(records::Open(7, out, o), records::Ok);
  Write_IRF_Report(1);
  records::Close(7);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

}  // namespace

TEST(Irf, TimeOfFlightSectionsShareOneFile) {
  const std::string f = Write_File("tof.irf", Tof_Text);
  Set_Run(2, 5, 1, {f, f});
  ASSERT_EQ(Read_IRF_File(1), 1) << Msg.Text;
  EXPECT_EQ(Irf_Pat(1).Title, "Two banks");
  EXPECT_EQ(Pcr_Pat(1).JOBTYP, -1);
  EXPECT_FLOAT_EQ(Irf(1).Dtt1_i, 7000.5f);
  EXPECT_FLOAT_EQ(Irf(1).Dtt2_i, -1.5f);
  EXPECT_FLOAT_EQ(Irf(1).Zero_i, 0.0f);  // two items: no zero
  EXPECT_FLOAT_EQ(Pattern(1).Thmax, 20000.0f);
  EXPECT_TRUE(Irf_Pat(1).Given.Range);
  EXPECT_TRUE(Irf_Pat(1).Given.Sig_Gam && Irf_Pat(1).Given.Alf_Bet && Irf_Pat(1).Given.Shift);
  EXPECT_TRUE(Irf_Shared);
  ASSERT_EQ(Read_IRF_File(2), 0) << Msg.Text;  // no JOBT in this section
  EXPECT_EQ(Irf_Pat(2).Title, "");
  EXPECT_FLOAT_EQ(Irf(2).Zero_i, 3.5f);  // three items: the zero too
  EXPECT_TRUE(Irf_Pat(2).Given.Alf_Bet);
  EXPECT_FALSE(Irf_Pat(2).Given.Sig_Gam);
  EXPECT_FALSE(Irf_Shared);
  EXPECT_FALSE(records::Is_Connected(Irf_Unit));
  // Each pattern keeps its own d column and count.
  EXPECT_EQ(Irf_Pat(1).Alf_Bet.N, 3);
  EXPECT_EQ(Irf_Pat(2).Alf_Bet.N, 2);

  struct Case {
    float d, sig2, gam, alf, shift;
  };
  for (const Case& c : {Case{0.5f, 4.0f, 0.1f, 0.5f, 1.0f}, Case{1.5f, 6.0f, 0.2f, 0.6f, 1.5f},
                        Case{2.0f, 8.0f, 0.3f, 0.7f, 2.0f}, Case{2.5f, 12.0f, 0.4f, 0.8f, 3.0f},
                        Case{3.0f, 16.0f, 0.5f, 0.9f, 4.0f}, Case{9.0f, 16.0f, 0.5f, 0.9f, 4.0f}}) {
    Interp_IRF_Table(1, 1, c.d);
    EXPECT_FLOAT_EQ(Arr.GGI(1, 1), c.sig2) << c.d;
    EXPECT_FLOAT_EQ(Arr.CCI(1, 1), c.gam) << c.d;
    EXPECT_FLOAT_EQ(Arr.ALFI(1, 1), c.alf) << c.d;
    EXPECT_FLOAT_EQ(Arr.SL_I(1, 1), c.shift) << c.d;
  }
  Interp_IRF_Table(2, 1, 1.0f);
  EXPECT_FLOAT_EQ(Arr.ALFI(1, 2), 2.0f);
  EXPECT_FLOAT_EQ(Arr.BETI(1, 2), 3.0f);
}

TEST(Irf, FileStaysOpenOnlyForANextPatternThatReadsIt) {
  const std::string f = Write_File("tof1.irf", Tof_Text);
  Set_Run(2, 5, 1, {f, f});
  Pcr_Pat(2).IRESO = 0;
  ASSERT_EQ(Read_IRF_File(1), 1);
  EXPECT_FALSE(Irf_Shared);
  EXPECT_FALSE(records::Is_Connected(Irf_Unit));
}

TEST(Irf, ConstantWavelengthKeywordsAndWidths) {
  const std::string f = Write_File("cw.irf",
                                   "D2B resolution\n"
                                   "JOBT neut\n"
                                   "WAVE 1.594 1.594 0.0\n"
                                   "CTHM 0.8\n"
                                   "GEOM sync 0.85\n"
                                   "ASYM 0.02 0.03\n"
                                   "# widths\n"
                                   "0.1 -0.2 0.3 0.04 0.05 0.006\n"
                                   "not numbers\n");
  Set_Run(1, 1, 0, {f});
  ASSERT_EQ(Read_IRF_File(1), 1) << Msg.Text;
  EXPECT_EQ(Pcr_Pat(1).JOBTYP, 1);
  EXPECT_FLOAT_EQ(Pattern(1).Lambda1, 1.594f);
  EXPECT_FLOAT_EQ(Pattern(1).Cthm, 0.0f);  // neutrons
  EXPECT_EQ(Pcr_Pat(1).ILOR, 3);
  EXPECT_FLOAT_EQ(Pattern(1).Rpolarz, 0.85f);
  EXPECT_TRUE(Irf_Pat(1).Given.Wave && Irf_Pat(1).Given.Cthm && Irf_Pat(1).Given.Polar);
  EXPECT_FLOAT_EQ(Irf(1).W[1], 0.3f);  // the unreadable second line repeats the first
  // At theta 45 degrees: HG^2 = U + V + W, HL = X + Y sqrt(2) + Z.
  Get_IRF_Widths(1, 1, 2, 90.0f, 1.0f, 1.0f, std::sqrt(0.5f));
  EXPECT_NEAR(Arr.GGI(2, 1), 0.2f, 1e-6f);
  EXPECT_NEAR(Arr.CCI(2, 1), 0.04f + 0.05f * std::sqrt(2.0f) + 0.006f, 1e-6f);
  EXPECT_FLOAT_EQ(Arr.SL_I(2, 1), 0.02f);
  EXPECT_FLOAT_EQ(Arr.DL_I(2, 1), 0.03f);
}

TEST(Irf, TableWithAsymmetry) {
  const std::string f = Write_File("t8.irf",
                                   "table\nWAVE 1.54 1.54 0.5\n3\n10 0.1 0.01 0.001 0.002\n"
                                   "20 0.2 0.02 0.003 0.004 30 0.4 0.04\n0.005 0.006\n");
  Set_Run(1, 8, 0, {f});
  ASSERT_EQ(Read_IRF_File(1), 0) << Msg.Text;
  EXPECT_EQ(Irf_Pat(1).Widths.N, 3);
  Get_IRF_Widths(1, 1, 1, 25.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(Arr.GGI(1, 1), 0.3f * 0.3f);
  EXPECT_FLOAT_EQ(Arr.CCI(1, 1), 0.03f);
  EXPECT_FLOAT_EQ(Arr.SL_I(1, 1), 0.004f);
  EXPECT_FLOAT_EQ(Arr.DL_I(1, 1), 0.005f);
  Get_IRF_Widths(1, 1, 1, 5.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(Arr.GGI(1, 1), 0.01f);
}

TEST(Irf, BadFilesAreRefusedNamingTheFile) {
  std::string many = "big\nLISTSIGGAM 401\n";
  struct Case {
    std::string name, text;
    int32_t reso, unit;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"many.irf", many, 5, 1, "has 401 points"},
      {"desc.irf", "t\nLIST_SIG_GAM_ALF_BET 2\n2 1 1 1 1\n1 1 1 1 1\nEND\n", 5, 1,
       "not ascending at point 2"},
      {"short.irf", "t\nLIST_SIG_GAM_ALF_BET 3\n1 1 1 1 1\n", 5, 1,
       "d-spacing, sigma^2, gamma, alpha & beta"},
      {"cwbad.irf", "t\nWAVE 1 1 0\n0.1 0.2 x\n", 1, 0, "resolution line (U,V,W,X,Y,Z)"},
      {"t4desc.irf", "t\n2\n20 0.1 0.1 10 0.2 0.2\n", 4, 0, "not ascending"},
      {"cut.irf", "t\nLISTALFBET 3\n1.0 0.5 0.05 2.0 0.7\n", 5, 1,
       "ends before the 3 points of the alpha-beta table"},
      {"uncounted.irf", "t\nLIST_SHIFT\n1.0 1.0 2.0 2.0\n", 5, 1, "number of points of the shift table"},
      // Gaussian widths of no number at some angle: W at the edge of the
      // reals under a negative V, V and W the other way round, U below zero,
      // the second line's.
      {"w_tiny.irf", "t\n0.15 -0.4 1e-38 0 0.05 0\n", 1, 0,
       "line 2: U, V and W (fields 1 to 3), '0.15 -0.4 1e-38', give HG^2 = U x^2 + V x + W at or below zero "
       "(at x = 1.3333, x the tan(theta), 2theta or energy of the pattern)"},
      {"vw_swapped.irf", "t\n0.15 0.35 -0.4 0 0.05 0\n", 1, 0, "(as x comes to 0, x the tan(theta)"},
      {"u_negative.irf", "t\n-0.1 0.2 0.3 0 0.05 0\n", 1, 0, "'-0.1 0.2 0.3', give HG^2"},
      {"second.irf", "t\n0.15 -0.4 0.35 0 0.05 0\n0.15 -0.4 0.02 0 0.05 0\n", 1, 0, "line 3: U, V and W"},
  };
  for (const Case& c : cases) {
    const std::string f = Write_File(c.name, c.text);
    Set_Run(1, c.reso, c.unit, {f});
    EXPECT_EQ(Read_IRF_File(1), -1) << c.name;
    EXPECT_TRUE(Msg.Open_Error) << c.name;
    EXPECT_NE(Msg.Text.find(c.expect), std::string::npos) << c.name << ": " << Msg.Text;
    if (c.name != "short.irf" && c.name != "cwbad.irf") {
      EXPECT_NE(Msg.Text.find(f), std::string::npos) << Msg.Text;
    }
    EXPECT_FALSE(records::Is_Connected(Irf_Unit));
  }
  Set_Run(1, 1, 0, {"/nonexistent/none.irf"});
  EXPECT_EQ(Read_IRF_File(1), -1);
  EXPECT_EQ(Msg.Text, "Error opening Instrumental Resolution File: /nonexistent/none.irf");
}

TEST(Irf, CountSeparatedWords) {
  EXPECT_EQ(Count_Separated_Words("1.0  2.0   3.0"), 3);
  EXPECT_EQ(Count_Separated_Words("   "), 0);
  EXPECT_EQ(Count_Separated_Words("  a"), 1);
  EXPECT_EQ(Count_Separated_Words("a,b,,c", ','), 3);
}

// The report of a time-of-flight file with lookup tables lists them and
// zeroes the coefficients they replace.
TEST(Irf, TimeOfFlightReportListsTheTables) {
  const std::string f = Write_File("rep.irf", Tof_Text);
  Set_Run(1, 5, 1, {f});
  Pcr_Pat(1).NPROF = 9;
  ASSERT_EQ(Read_IRF_File(1), 1) << Msg.Text;
  const std::vector<std::string> lines = Report_Lines();
  auto has = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has(" => Instrumental Resolution read from file: " + f));
  EXPECT_TRUE(has(" => Title of data: Two banks"));
  EXPECT_TRUE(has(" => The resolution function is IRESOL:   5 for profile function #   9"));
  EXPECT_TRUE(has(
      "            2.00000        8.000000        0.300000        0.700000        0.070000        2.000000"));
  EXPECT_TRUE(has("  => Time of flight limited to the range: [     1000.00,     20000.00] microseconds"));
  EXPECT_TRUE(
      has("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! "));
  EXPECT_EQ(Irf(1).Sigma[1], 0.0f);
  EXPECT_EQ(Irf(1).Alfbe[0], 0.0f);
}

// The widths of the formula kinds against numpy
// (tools/irf/irf_widths_fixture.py), through files read as a user gives
// them: 2theta and energy positions, and the Voigt widths of kind -1.
TEST(Irf, FormulaKindsGiveTheWidthsOfNumpy) {
  std::ifstream in(QS_TEST_DATA "/irf_widths.txt");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    int32_t kind = 0;
    std::string c[6];
    float s = 0, t2 = 0, t = 0, c0 = 0;
    double ggi = 0, cci = 0;
    w >> kind >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5] >> s >> t2 >> t >> c0 >> ggi >> cci;
    ASSERT_TRUE(w) << line;
    const std::string f = Write_File("kind.irf", "widths\n" + c[0] + " " + c[1] + " " + c[2] + " " + c[3] +
                                                     " " + c[4] + " " + c[5] + "\n");
    Set_Run(1, kind, 0, {f});
    ASSERT_EQ(Read_IRF_File(1), 0) << Msg.Text;
    const Irf_Widths r = Calc_IRF_Widths(1, 1, s, t2, t, c0);
    ASSERT_TRUE(r.Given);
    EXPECT_NEAR(r.GGI, ggi, 2e-6 * std::fabs(ggi) + 1e-9) << line;
    EXPECT_NEAR(r.CCI, cci, 2e-6 * std::fabs(cci) + 1e-9) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 14);
}

// The report of a file of each layout other than time of flight: the
// pseudo-Voigt kind at 2theta, the energy-dispersive formula kind with its
// calibration, and a table with asymmetry.
TEST(Irf, ReportsOfTheLayoutsMatchTheirSnapshot) {
  struct Case {
    int32_t kind, unit;
    const char* text;
  };
  const Case cases[] = {
      {-1, 0, "pseudo-Voigt widths\nWAVE 1.54056 1.54439 0.5\n0.015 -0.012 0.021 0.25 0.002 0.0\n"},
      {1, 2,
       "energy-dispersive detector\nS2ENRG 60.1 0.02 0.05\n0.00002 0.002 0.01 0.001 0.02 0.0\n"
       "0.00003 0.003 0.02 0.002 0.03 0.0\n"},
      {8, 0,
       "table\nWAVE 1.54 1.54 0.5\n3\n10 0.1 0.01 0.001 0.002\n20 0.2 0.02 0.003 0.004\n"
       "30 0.4 0.04 0.005 0.006\n"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    const std::string f = Write_File("layout.irf", c.text);
    Set_Run(1, c.kind, c.unit, {f});
    Pcr_Pat(1).NPROF = 7;
    ASSERT_GE(Read_IRF_File(1), 0) << Msg.Text;
    // The file's folder differs from run to run.
    for (std::string s : Report_Lines()) {
      if (const std::size_t at = s.find(f); at != std::string::npos) s.replace(at, f.size(), "layout.irf");
      lines.push_back(s);
    }
  }
  fixture::Expect_Golden_Listing(lines, QS_TEST_DATA "/irf_reports.lst");
}

namespace {

// What the reader gave pattern 1: its tables and flags, and every value of
// the run it sets.
struct Read_Now {
  Irf_Pattern pattern;
  std::vector<float> values;
  friend bool operator==(const Read_Now&, const Read_Now&) = default;
};

Read_Now Now() {
  const Pcr_Pattern& c = Pcr_Pat(1);
  const Pattern_Params& p = Pattern(1);
  const Irf_Values& v = Irf(1);
  Read_Now now{Irf_Pat(1),
               {static_cast<float>(c.JOBTYP),
                static_cast<float>(c.NPROF),
                static_cast<float>(c.ILOR),
                p.Lambda1,
                p.Lambda2,
                p.Ratio[0],
                p.Ratio[1],
                p.Cthm,
                p.Rpolarz,
                p.PSD,
                p.Thmin,
                p.Step,
                p.Thmax,
                v.TOFRG_Min,
                v.TOFRG_Max,
                static_cast<float>(v.Irf_List_Sig_Gam),
                static_cast<float>(v.Irf_List_Alf_Bet),
                v.Zero_i,
                v.Dtt1_i,
                v.Dtt2_i,
                v.TwoThetaBank,
                v.Zerot_i,
                v.Dtt1t_i,
                v.Dtt2t_i,
                v.xcross_i,
                v.wcross_i}};
  for (const std::array<float, 2>& a : {v.Data_Window, v.U, v.V, v.W, v.X, v.Y, v.Z})
    now.values.insert(now.values.end(), a.begin(), a.end());
  for (const std::array<float, 3>& a : {v.Sigma, v.Gamma})
    now.values.insert(now.values.end(), a.begin(), a.end());
  for (const std::array<float, 4>& a : {v.Alfbe, v.Alfbt})
    now.values.insert(now.values.end(), a.begin(), a.end());
  return now;
}

// A layout of the file: the heading of its table on qd2k's page, the
// resolution kind and unit that choose it, one group of lines for each
// keyword (its line, then the lines of its table) and the lines that end
// the keywords (the resolution line, the table).
struct Layout_Case {
  Irf_Layout layout;
  const char* heading;
  int32_t reso, unit;
  std::vector<std::vector<std::string>> keywords;
  std::vector<std::string> after;
  std::string misspelt;
};

const std::vector<Layout_Case>& Layout_Cases() {
  static const std::vector<Layout_Case> cases = {
      {Irf_Layout::Formula,
       "### Constant wavelength and energy",
       1,
       0,
       {{"JOBT NEUT"},
        {"WAVE 1.594 1.594 0.0"},
        {"THRG 10.0 0.05 150.0"},
        {"ENRG 5.0 0.01 60.0"},
        {"S2ENRG 60.1 0.02 0.05"},
        {"TWOTH 145.0"},
        {"CTHM 0.8"},
        {"RKK 0.5"},
        {"GEOM SYNC 0.85"},
        {"PROF 5 0.5 0.01 0.02"},
        {"ASYM 0.02 0.03"}},
       {"0.1 -0.2 0.3 0.04 0.05 0.006"},
       "WAVW 1.594 1.594 0.0"},
      {Irf_Layout::Time_Of_Flight,
       "### Time of flight",
       5,
       1,
       {{"JOBT TOF"},
        {"NPROF 9"},
        {"PROF 10"},
        {"ZD2TOF 1.5 7000.0 -1.0"},
        {"D2TOF 7000.5 -1.5 2.0"},
        {"TOFRG 1000.0 5.0 20000.0"},
        {"D2TOT 1.5 2.0 3.25 0.004"},
        {"ZD2TOT 0.5 1.5 2.0 3.25 0.004"},
        {"TWOTH 145.0"},
        {"SIGMA 10.0 20.0 30.0"},
        {"GAMMA 0.1 0.2 0.3"},
        {"ALFBE 0.1 0.02 0.3 0.04"},
        {"ALFBT 0.1 0.2 0.3 0.4"},
        {"LIST_SIG_GAM_ALF_BET_SHIFT 2", "1.0 4.0 0.1 0.5 0.05 1.0", "2.0 8.0 0.3 0.7 0.07 2.0"},
        {"LIST_SIG_GAM_ALF_BET 2", "1.0 4.0 0.1 0.5 0.05", "2.0 8.0 0.3 0.7 0.07"},
        {"LISTALFBET 2", "1.0 0.5 0.05 2.0 0.7 0.07"},
        {"LIST_SHIFT 2", "1.0 1.0 2.0 2.0"},
        {"LISTSIGGAM 2", "1.0 4.0 0.1 2.0 8.0 0.3"},
        {"END", "SIGMA 1.0 2.0 3.0"}},
       {},
       "SIGMS 10.0 20.0 30.0"},
      {Irf_Layout::Table,
       "### Tables",
       4,
       0,
       {{"WAVE 1.54 1.54 0.5"}, {"S2ENRG 60.1 0.02 0.05"}},
       {"2", "10 0.1 0.01 20 0.2 0.02"},
       "WAVW 1.54 1.54 0.5"},
  };
  return cases;
}

// The file of a title, the groups and the lines after them, read as
// pattern 1 of the case's layout.
bool Read_Lines(const Layout_Case& c, const std::vector<std::vector<std::string>>& groups) {
  std::string text = "keywords\n";
  for (const std::vector<std::string>& g : groups)
    for (const std::string& l : g) text += l + "\n";
  for (const std::string& l : c.after) text += l + "\n";
  const std::string f = Write_File("keywords.irf", text);
  Set_Run(1, c.reso, c.unit, {f});
  return Read_IRF_File(1) >= 0;
}

}  // namespace

// The keywords of each layout's table are those of its fixture and those
// qd2k's page shows, both ways; each keyword's line alone changes what the
// reader gives (END by leaving the lines after it unread), a keyword given
// twice is refused naming both lines, and a word one letter away from a
// keyword is refused naming its line.
TEST(Irf, EachKeywordOfTheTablesIsReadAndShown) {
  const std::filesystem::path page = std::filesystem::path(QS_SOURCE_DIR) / "docs/qd2k.md";
  for (const Layout_Case& c : Layout_Cases()) {
    SCOPED_TRACE(c.heading);
    fixture::Expect_Page_Shows_Keywords(page, c.heading, Irf_Keywords(c.layout));
    std::set<std::string> in_fixture, taken;
    for (const std::vector<std::string>& g : c.keywords) in_fixture.insert(g[0].substr(0, g[0].find(' ')));
    for (const std::string_view k : Irf_Keywords(c.layout)) taken.insert(std::string(k));
    EXPECT_EQ(in_fixture, taken);

    // Every keyword together, but the second form of one (ENRG of THRG,
    // PROF of NPROF, D2TOF of ZD2TOF, ZD2TOT of D2TOT): the two forms of one
    // keyword, as a keyword written twice, are refused naming both lines.
    std::vector<std::vector<std::string>> once;
    for (const std::vector<std::string>& g : c.keywords) {
      const std::string k = g[0].substr(0, g[0].find(' '));
      const bool second = k == "ENRG" || k == "D2TOF" || k == "ZD2TOT" ||
                          (k == "PROF" && c.layout == Irf_Layout::Time_Of_Flight);
      if (!second) {
        once.push_back(g);
        continue;
      }
      std::vector<std::vector<std::string>> both = {once.back(), g};
      EXPECT_FALSE(Read_Lines(c, both)) << k;
      EXPECT_NE(Msg.Text.find("line 3: "), std::string::npos) << Msg.Text;
      EXPECT_NE(Msg.Text.find("(line 2 gives it already)"), std::string::npos) << Msg.Text;
    }
    ASSERT_TRUE(Read_Lines(c, once)) << Msg.Text;
    for (const std::vector<std::string>& g : once) {
      std::vector<std::vector<std::string>> twice = {g, g};
      if (g[0] == "END") continue;
      EXPECT_FALSE(Read_Lines(c, twice)) << g[0];
      EXPECT_NE(Msg.Text.find("stands twice"), std::string::npos) << Msg.Text;
    }
    ASSERT_TRUE(Read_Lines(c, {})) << Msg.Text;
    const Read_Now none = Now();
    for (const std::vector<std::string>& g : c.keywords) {
      ASSERT_TRUE(Read_Lines(c, {g})) << g[0] << ": " << Msg.Text;
      if (g[0] == "END")
        EXPECT_TRUE(Now() == none) << "a line after END is read";
      else
        EXPECT_FALSE(Now() == none) << g[0] << " is not read";
    }
    EXPECT_FALSE(Read_Lines(c, {{c.misspelt}}));
    EXPECT_NE(Msg.Text.find("line 2"), std::string::npos) << Msg.Text;
    EXPECT_NE(Msg.Text.find(c.misspelt.substr(0, c.misspelt.find(' '))), std::string::npos) << Msg.Text;
  }
}
