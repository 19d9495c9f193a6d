// absentia's keyword file, readers and space-group selection, against the
// surviving settings and absence counts that cctbx gives for the same lists.
#include "absentia/model/model.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace {

namespace m = absentia::model;
namespace fs = std::filesystem;
// The fixture changes the working directory before a test body runs, so QS_SOURCE_DIR must expand
// to an absolute path: a relative one would be looked up inside the scratch folder. It must also
// be a string literal, because it is joined to the next literal at compile time.
const std::string Data = QS_SOURCE_DIR "/programs/absentia/model/tests/data/";

// Runs in the test's own folder, where the reports are written.
class Absentia_Model : public ::testing::Test {
 protected:
  // Settings, Messages and Ranked are globals of the process, so what one test leaves there would
  // reach the next one. The reset comes first, and tests that run several cases call
  // Init_Run_Settings again between them.
  void SetUp() override {
    m::Init_Run_Settings();
    // The change holds for the whole process, and the bare file names used by the tests and by the
    // reports depend on it. A failure here is fatal, so the test body does not run and nothing is
    // written into the caller's folder.
    ASSERT_EQ(::chdir(fixture::Scratch_Dir().c_str()), 0);
  }
  // The stream is a temporary: it is closed and flushed at the end of the statement, so the model
  // can read the file on the next line. An existing file of that name is replaced, which lets
  // loops reuse one name.
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  // A missing file gives an empty string and no error, so a report that was not written shows up
  // as a failed search in the caller.
  static std::string Read(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Holds both what a run is fed (system, centred, the powder settings) and what it must give back
// (good, tested, counts, positions), so that one data file describes a complete case.
struct Expected {
  char system = ' ';
  bool centred = true;
  int good = 0, tested = 0;
  std::map<int32_t, int32_t> counts;  // row -> absence count
  // Powder lists: the settings of the run, and row -> reflection positions.
  bool powder = false;
  float lambda = 0, max_angle = 0, n_fwhm = 0;
  float cell[6] = {};
  // Filled only for rows with a fourth number; the powder test looks rows up here with at(), which
  // throws for a row that is absent.
  std::map<int32_t, int32_t> positions;
};

// The first line is skipped. The second is read as pairs of a label and a value, with the labels
// ignored whatever they say: "a M b Y c 120 d 14" would give system M, centred true, good 120 and
// tested 14. The rest are table rows. A file that cannot be opened gives the defaults.
Expected Read_Expected(const std::string& name) {
  Expected e;
  std::ifstream in(Data + name + ".expected");
  std::string line, word, c;
  std::getline(in, line);  // header
  std::getline(in, line);
  std::istringstream first(line);
  first >> word >> e.system >> word >> c >> word >> e.good >> word >> e.tested;
  e.centred = c == "Y";
  // A single-crystal line ends after the tested count, so this extraction fails and the powder
  // fields keep their defaults. With the word powder, nine more numbers follow: wavelength,
  // largest angle, width factor and six cell values.
  if (first >> word && word == "powder") {
    e.powder = true;
    first >> e.lambda >> e.max_angle >> e.n_fwhm;
    for (float& x : e.cell) first >> x;
  }
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int32_t r = 0, number = 0, count = 0, p = 0;
    // Lines that do not begin with three integers, such as blank ones or text, are passed over.
    // The second integer is read just to reach the count and is then dropped.
    if (!(row >> r >> number >> count)) continue;
    e.counts[r] = count;
    if (row >> p) e.positions[r] = p;
  }
  return e;
}

// Runs the list name of the data folder (file, when given, holds it) under
// the settings of its expected file.
int32_t Run_Expected(const std::string& name, const Expected& e, const std::string& file) {
  // Callers run many lists in one test, so the settings of the list before, its powder flag and
  // cell among them, must go before the new ones are set.
  m::Init_Run_Settings();
  // Overwriting is needed within a single test: pnma and pnma_p both copy pnma.hkl, and without
  // the option the second copy would throw.
  fs::copy_file(Data + file, file, fs::copy_options::overwrite_existing);
  // The job code is the name of the case and not of the data file, so pnma and pnma_p write
  // separate reports from the same reflections.
  m::Settings.Code = name;
  m::Settings.Hkl_File = file;
  m::Settings.System = e.system;
  m::Settings.Centred_Test = e.centred;
  if (e.powder) {
    m::Settings.Powder = true;
    m::Settings.Lambda = e.lambda;
    m::Settings.Max_Angle = e.max_angle;
    m::Settings.N_Fwhm = e.n_fwhm;
    std::copy(e.cell, e.cell + 6, m::Settings.Cell);
  }
  return m::Select_Space_Groups();
}

// Must follow Run_Expected for the same name, since it opens the report that run left in the
// working directory.
void Expect_Report_Counts(const std::string& name, const Expected& e) {
  std::ifstream in(name + ".spg");
  std::stringstream s;
  s << in.rdbuf();
  const std::string report = s.str();
  char counts[120];
  // Width and line end are part of the comparison. A count of 294 is searched as two blanks, 294
  // and a newline, so 29 cannot match inside 294, and a change of the column width fails too.
  std::snprintf(counts, sizeof counts, " => Number of good reflections  : %5d\n", e.good);
  EXPECT_NE(report.find(counts), std::string::npos);
  std::snprintf(counts, sizeof counts, "    Number of Space Group tested: %3d\n", e.tested);
  EXPECT_NE(report.find(counts), std::string::npos);
}

TEST_F(Absentia_Model, SurvivingSettingsAndCountsEqualTheOracles) {
  for (const char* name : {"thpp",  "cu3182", "p21c",   "c2c",    "pc",   "pnma", "pnma_p", "fddd",
                           "pca21", "ibam",   "p41212", "i41amd", "p4nc", "r3c",  "p31",    "p63mmc",
                           "p61",   "p6cc",   "ia3d",   "fd3m",   "pa3",  "p213", "p4232"}) {
    SCOPED_TRACE(name);
    const Expected e = Read_Expected(name);
    // pnma_p has no reflection file of its own: it repeats pnma's list under the settings of its
    // own expected file.
    const std::string file = std::string(name) == "pnma_p" ? "pnma.hkl" : std::string(name) + ".hkl";
    const int32_t total = Run_Expected(name, e, file);
    // An assertion that fails here leaves the test, so the lists after it are not run. The message
    // is read only after the check for emptiness, because indexing an empty Messages is undefined.
    ASSERT_EQ(total, static_cast<int32_t>(e.counts.size()))
        << (m::Messages.empty() ? "" : m::Messages[0].text);
    // Collected by row so that the comparison does not depend on how settings with equal counts
    // are ordered; the order itself is checked apart, below.
    std::map<int32_t, int32_t> got;
    for (const auto& r : m::Ranked) got[r.row] = r.absences;
    EXPECT_EQ(got, e.counts);
    // Largest count first.
    for (std::size_t i = 1; i < m::Ranked.size(); ++i)
      EXPECT_GE(m::Ranked[i - 1].absences, m::Ranked[i].absences);
    Expect_Report_Counts(name, e);
  }
}

// Powder lists of integrated intensities, overlapped reflections sharing
// theirs: the good test drops the overlaps, the surviving settings and
// their counts are cctbx's, and each merit is the most positions of a
// survivor over its own, cctbx's positions again.
TEST_F(Absentia_Model, PowderListsEqualTheOracles) {
  for (const char* name : {"pw_p42nbc", "pw_p63mcm", "pw_pbca", "pw_c2c", "pw_r3c"}) {
    SCOPED_TRACE(name);
    const Expected e = Read_Expected(name);
    // Without the powder line the list would be run as single-crystal data and there would be no
    // positions to check the merits against, so the test stops here.
    ASSERT_TRUE(e.powder);
    const int32_t total = Run_Expected(name, e, std::string(name) + ".hkl");
    ASSERT_EQ(total, static_cast<int32_t>(e.counts.size()))
        << (m::Messages.empty() ? "" : m::Messages[0].text);
    // The numerator shared by the merits is the largest position count among the expected
    // survivors. With counts of 20 and 30, the merits must be 30/20 = 1.5 and 30/30 = 1.
    int32_t most = 0;
    for (const auto& [row, p] : e.positions) most = std::max(most, p);
    std::map<int32_t, int32_t> got;
    for (const auto& r : m::Ranked) {
      got[r.row] = r.absences;
      // at() throws when the run accepts a row the expected file lacks, which ends the test before
      // the maps are compared. The equal totals asserted above do not rule that out, since they
      // say nothing of which rows were accepted.
      EXPECT_FLOAT_EQ(r.merit, static_cast<float>(most) / static_cast<float>(e.positions.at(r.row))) << r.row;
    }
    EXPECT_EQ(got, e.counts);
    for (std::size_t i = 1; i < m::Ranked.size(); ++i) EXPECT_GE(m::Ranked[i - 1].merit, m::Ranked[i].merit);
    Expect_Report_Counts(name, e);
  }
}

TEST_F(Absentia_Model, RealDataKeepTheirGroups) {
  namespace sgt = vdl::space_group_tables;
  // Rows count from 1 and the table from 0, so row 1 is element 0; a row of 0 would wrap to a huge
  // index.
  auto symbol = [](int32_t row) { return sgt::Settings_Table[static_cast<std::size_t>(row - 1)].HM_Symbol; };
  // The order matters: Ranked keeps only the last run, and the checks after the loop are about
  // cu3182.
  for (auto [name, system] : {std::pair{"thpp", 'M'}, std::pair{"cu3182", 'O'}}) {
    m::Init_Run_Settings();
    fs::copy_file(Data + name + ".hkl", std::string(name) + ".hkl", fs::copy_options::overwrite_existing);
    m::Settings.Code = name;
    m::Settings.Hkl_File = name;  // ".hkl" is added
    m::Settings.System = system;
    ASSERT_GT(m::Select_Space_Groups(), 0);
  }
  // cu3182's list holds observed reflections only: no absence tells
  // P 21 21 21 from P 2 2 2, and every count is 0.
  EXPECT_NE(std::find_if(m::Ranked.begin(), m::Ranked.end(),
                         [&](const m::Ranked_Group& g) { return symbol(g.row) == "P 21 21 21"; }),
            m::Ranked.end());
  for (const auto& g : m::Ranked) EXPECT_EQ(g.absences, 0);
  // The window and the report show the ranked row of thpp's group.
  m::Init_Run_Settings();
  // Relies on the loop above having copied thpp.hkl into the folder, and on the initial crystal
  // system, M, as none is set here. The file name now carries its extension, so both ways of
  // writing it are covered.
  m::Settings.Code = "thpp";
  m::Settings.Hkl_File = "thpp.hkl";
  ASSERT_GT(m::Select_Space_Groups(), 0);
  // The table spells the symbol with a capital N, while the printed row below has a small one; the
  // two checks are not interchangeable.
  EXPECT_EQ(symbol(m::Ranked.front().row), "P 1 21/N 1");
  const std::string row = "        14                   P 1 21/n 1          -P 2yn              294";
  // The newline anchors the end of the row in the report, so a longer absence count cannot match.
  // Lines in Screen carry no line end, hence the bare row in the next check.
  EXPECT_NE(Read("thpp.spg").find(row + "\n"), std::string::npos);
  EXPECT_NE(std::find(m::Screen.begin(), m::Screen.end(), row), m::Screen.end());
  EXPECT_EQ(m::Screen.front(), "    ");
}

TEST_F(Absentia_Model, KeywordFileFillsTheSettings) {
  Write("abc.vdf",
        "title   A test title\nFILE  data/x.hkl\nSYST  o\nCENT n\nTHRE 5.5\nNSIG 2\nHKL_ 1\nWAVE 1.54\n"
        "CELL 5 6 7 90 95 90\nPOWD\nANGM 60\nDFWH 2.5\n! a comment\n");
  // Has to come before Read_Input_Data, because it supplies the input-file name: "abc" becomes
  // "abc.vdf", and with no slash in the argument the folder part is empty.
  EXPECT_EQ(m::Take_Command_Argument("abc"), "");
  EXPECT_EQ(m::Settings.Input_File, "abc.vdf");
  m::Read_Input_Data();
  const auto& s = m::Settings;
  EXPECT_EQ(s.Error, 0);
  EXPECT_EQ(s.Title, "A test title");
  EXPECT_EQ(s.Hkl_File, "x.hkl");  // the folder is dropped
  EXPECT_EQ(s.System, 'O');
  EXPECT_EQ(s.Centring, 'N');
  // The one CENT keyword sets two fields: the letter kept for printing and the flag for the test.
  EXPECT_FALSE(s.Centred_Test);
  EXPECT_FLOAT_EQ(s.Threshold, 5.5f);
  EXPECT_FLOAT_EQ(s.N_Sigma, 2.0f);
  EXPECT_EQ(s.Layout, 1);
  EXPECT_FLOAT_EQ(s.Lambda, 1.54f);
  EXPECT_FLOAT_EQ(s.Cell[4], 95.0f);
  EXPECT_TRUE(s.Powder);
  EXPECT_FLOAT_EQ(s.Max_Angle, 60.0f);
  EXPECT_FLOAT_EQ(s.N_Fwhm, 2.5f);

  // A value that is no number, a decimal comma and a misspelt keyword stop
  // the reading with their line, never a setting kept or cut.
  const struct {
    const char* line;
    // The start of the expected message; some entries stop before the echo of the line. In the
    // first one the caret stands under the x: a blank, a quote and the five columns of "NSIG "
    // come before it, matched by a blank and six dashes.
    const char* message;
  } refused[] = {
      {"NSIG x", " => bad.vdf, line 2: field 1 of NSIG, 'x', is not a number\n 'NSIG x'\n ------^"},
      {"CELL 5 6 7 90 95,5 90",
       " => bad.vdf, line 2: CELL takes 6 values and the line holds more (numbers are written with a decimal "
       "point, not a comma)"},
      {"CELL 5 6 7 90 nan 90", " => bad.vdf, line 2: field 5 of CELL, 'nan', is not a number"},
      {"CELL 5 6 7 90 95 99999999999",
       " => bad.vdf, line 2: CELL value 6 '99999999999' is no cell angle (from 0 to below 180 degrees)"},
      {"CELL 5 -6 7 90 95 90", " => bad.vdf, line 2: CELL value 2 '-6' is no cell length (0 or above)"},
      {"CELL 5 5 5*935", " => bad.vdf, line 2: CELL value 4 is no cell angle (from 0 to below 180 degrees)"},
      {"CEL 5 6 7 90 95 90", " => bad.vdf, line 2: unknown keyword CEL"},
      {"FILE\u00a0thpp.hkl",
       " => bad.vdf, line 2: unknown keyword FILE followed by U+00A0 (a no-break space), where a blank must stand"},
      {"THRES 3.0", " => bad.vdf, line 2: field 1 of THRE, 'S', is not a number"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.line);
    // Error and Messages from the previous refusal must be cleared, or the count of exactly one
    // message would fail from the second case on.
    m::Init_Run_Settings();
    // A valid SYST line goes first, so a missing crystal system cannot be the reason for the
    // error.
    Write("bad.vdf", std::string("SYST o\n") + r.line + "\n");
    EXPECT_EQ(m::Take_Command_Argument("bad"), "");
    m::Read_Input_Data();
    EXPECT_EQ(m::Settings.Error, 1);
    ASSERT_EQ(m::Messages.size(), 1u);
    // rfind with position 0 tries only the start of the text, so this is a test for a prefix.
    EXPECT_EQ(m::Messages[0].text.rfind(r.message, 0), 0u) << m::Messages[0].text;
  }
  m::Init_Run_Settings();

  // A byte-order mark at the start is no part of the title.
  Write("mark.vdf", "\xEF\xBB\xBFtitle   A test title\nCELL 5 6 7 90 95 90\n");
  EXPECT_EQ(m::Take_Command_Argument("mark"), "");
  m::Read_Input_Data();
  EXPECT_EQ(m::Settings.Title, "A test title");
  EXPECT_FLOAT_EQ(m::Settings.Cell[0], 5.0f);

  // Argument forms.
  EXPECT_EQ(m::Take_Command_Argument("/tmp/dir/abc"), "/tmp/dir/");
  EXPECT_EQ(m::Settings.Code, "abc");
  EXPECT_EQ(m::Take_Command_Argument("abc.x.vdf"), "");
  // Only the final .vdf is taken off; the earlier dot stays in the job code.
  EXPECT_EQ(m::Settings.Code, "abc.x");
  EXPECT_EQ(m::Settings.Input_File, "abc.x.vdf");

  // HKL_ with its digit in column 5 is no value; CENT q becomes Y.
  m::Init_Run_Settings();
  // Column 5 separates the keyword from its value. The returned message is dropped here, as the
  // check is that Layout stays at 0.
  m::Take_Keyword_Line("HKL_2");
  EXPECT_EQ(m::Settings.Layout, 0);
  m::Take_Keyword_Line("HKL_ 2");
  EXPECT_EQ(m::Settings.Layout, 2);
}

TEST_F(Absentia_Model, InputFileFailures) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* message;
  };
  for (const Case& c : {Case{nullptr, "Error opening the file: none.vdf"},
                        Case{"TITL x\n", "Crystallographic system was undefined!"},
                        Case{"SYST q\n", "Illegal crystal system: Q"}}) {
    m::Init_Run_Settings();
    m::Settings.Input_File = "none.vdf";
    std::error_code ignored;
    // The three cases share one file name, so a file left from before must go, or the first case
    // would find something to open. The overload with an error code does not throw.
    fs::remove("none.vdf", ignored);
    if (c.text) Write("none.vdf", c.text);
    // The initial system is M, which would hide a file without a SYST line; blanking it makes the
    // second case fail as intended.
    m::Settings.System = ' ';
    m::Read_Input_Data();
    EXPECT_EQ(m::Settings.Error, 1);
    ASSERT_EQ(m::Messages.size(), 1u);
    EXPECT_EQ(m::Messages[0].text, c.message);
  }
}

TEST_F(Absentia_Model, RunsRefusedWithAMessage) {
  Write("few.hkl", "   1   0   0  100.00    1.00\n   0   2   0    0.50    1.00\n");
  Write("p.hkl", "Pattern\n5\n1 0 0 0 100 1 10 0.1\n");
  Write("p4.hkl", "Pattern\n4\n1 0 0 0 100 1 10 0.1\n");
  struct Case {
    const char* code;
    const char* file;
    bool powder;
    float lambda;
    const char* message_start;
  };
  for (const Case& c :
       {Case{"../up", "few.hkl", false, 0, "The job code"}, Case{"a/b", "few.hkl", false, 0, "The job code"},
        Case{"ok", "missing", false, 0, "Sorry, not found the reflection file missing.hkl"},
        Case{"ok", "few.hkl", false, 0, "Too few GOOD reflections! \r\nHumm..., re-measure"},
        Case{"ok", "p.hkl", true, 0, "The powder merit needs"},
        Case{"ok", "p.hkl", true, 1.5f,
             "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=   1.5000"},
        Case{"ok", "p4.hkl", true, 1.5f, "The number of reflections read  4 is too low!"}}) {
    SCOPED_TRACE(c.code + std::string(" ") + c.file);
    m::Init_Run_Settings();
    m::Settings.Code = c.code;
    m::Settings.Hkl_File = c.file;
    m::Settings.Powder = c.powder;
    m::Settings.Lambda = c.lambda;
    if (c.powder) {
      // A usable cell is given to the powder cases, so that the one with wavelength 0 is refused
      // for its wavelength and not for a blank cell.
      const float cell[6] = {5, 5, 5, 90, 90, 90};
      std::copy(cell, cell + 6, m::Settings.Cell);
    }
    // -1 means stopped with a message; a run that finishes without accepting a group returns 0, as
    // the blank system shows in the powder merit test.
    EXPECT_EQ(m::Select_Space_Groups(), -1);
    ASSERT_EQ(m::Messages.size(), 1u);
    EXPECT_EQ(m::Messages[0].text.rfind(c.message_start, 0), 0u) << m::Messages[0].text;
  }
  // A refused job code must leave no report behind, neither at the path it names nor under its
  // last part in the working folder.
  EXPECT_FALSE(fs::exists("up.spg"));
  EXPECT_FALSE(fs::exists("../up.spg"));
}

}  // namespace

namespace {

TEST_F(Absentia_Model, PowderMeritsFavourFewPositions) {
  // Cubic a = 5 A, CuKa: seven well separated even-index peaks.
  std::string text = "Pattern of a test powder\n8\n";
  const int hkl[8][3] = {{2, 0, 0}, {2, 2, 0}, {2, 2, 2}, {4, 0, 0},
                         {4, 2, 0}, {4, 2, 2}, {4, 4, 0}, {6, 0, 0}};
  for (int j = 0; j < 8; ++j) {
    // For a cubic cell d = a / sqrt(h² + k² + l²): 2 0 0 gives 5 / 2 = 2.5 A.
    const double d = 5.0 / std::sqrt(hkl[j][0] * hkl[j][0] + hkl[j][1] * hkl[j][1] + hkl[j][2] * hkl[j][2]);
    // Bragg's law, in degrees. For 2 0 0 the sine is 1.5406 / 5 = 0.308, so 2theta is about 35.9.
    // The last two peaks, 4 4 0 and 6 0 0, come out near 121 and 135, above the Max_Angle of 120
    // set below. Indices with a sum of squares above 42 would push the sine past 1 and give NaN.
    const double tt = 2.0 * std::asin(1.5406 / (2.0 * d)) * 180.0 / M_PI;
    // The columns are h, k, l, a 0, intensity, sigma, 2theta and width. Intensities rise from 100
    // to 170, and the widths of 0.1 degree are tiny beside the gaps between peaks, so none
    // overlap.
    text += std::to_string(hkl[j][0]) + " " + std::to_string(hkl[j][1]) + " " + std::to_string(hkl[j][2]) +
            " 0 " + std::to_string(100 + 10 * j) + " 1.0 " + std::to_string(tt) + " 0.1\n";
  }
  Write("pw.hkl", text);
  m::Settings.Code = "pw";
  m::Settings.Hkl_File = "pw.hkl";
  m::Settings.System = 'C';
  m::Settings.Powder = true;
  m::Settings.Lambda = 1.5406f;
  m::Settings.Max_Angle = 120.0f;
  const float cell[6] = {5, 5, 5, 90, 90, 90};
  std::copy(cell, cell + 6, m::Settings.Cell);
  const int32_t total = m::Select_Space_Groups();
  ASSERT_GT(total, 1) << (m::Messages.empty() ? "" : m::Messages[0].text);
  EXPECT_EQ(m::Settings.Title, "Pattern of a test powder");
  for (std::size_t i = 1; i < m::Ranked.size(); ++i) EXPECT_GE(m::Ranked[i - 1].merit, m::Ranked[i].merit);
  // The merit is the most positions of a survivor over its own, so the survivor with the most gets
  // exactly 1 and, ranked by merit, stands last.
  EXPECT_FLOAT_EQ(m::Ranked.back().merit, 1.0f);
  // Above 1 only if at least two survivors differ in their number of positions; a list that told
  // none apart would give 1 throughout.
  EXPECT_GT(m::Ranked.front().merit, 1.0f);
  EXPECT_NE(Read("pw.spg").find("Hall Symbol         Merit \n"), std::string::npos);
  // The blank system tests nothing.
  m::Init_Run_Settings();
  // Puts the settings back to the defaults written in the struct; the call before it is what
  // clears Messages and Screen.
  m::Settings = {};
  m::Settings.Code = "pw";
  m::Settings.Hkl_File = "pw.hkl";
  m::Settings.System = ' ';
  m::Settings.Powder = true;
  m::Settings.Lambda = 1.5406f;
  std::copy(cell, cell + 6, m::Settings.Cell);
  m::Settings.Max_Angle = 120.0f;
  EXPECT_EQ(m::Select_Space_Groups(), 0);
}

// The reflection loop of a CIF is read by its data names wherever the file
// puts them (indented by blanks or a tab, other columns among them, a row
// over two lines) up to a row 0 0 0; a loop that does not read, a value
// that is no number of its kind and a loop without the reflections' names
// are refused naming the file and the line.
TEST_F(Absentia_Model, CifProbesAndReflectionLoop) {
  const std::vector<std::string> cif = {"data_x",
                                        "_symmetry_cell_setting 'monoclinic'",
                                        "_diffrn_radiation_wavelength ?",
                                        "_diffrn_radiation_wavelength_id",
                                        " 0.71073 a",
                                        "loop_",
                                        "  _refln_index_h",
                                        "\t_refln_index_k",
                                        "  _refln_index_l",
                                        "  _refln_F_squared_meas",
                                        "  _refln_F_squared_sigma",
                                        "  _refln_nonius_diffracted_cos_cstar",
                                        "   1    0    0 100.00000  1.00000",
                                        "  0.5",
                                        "   0 2 0 50 2.0(1) -0.3",
                                        "   0    0    0  0.00000  0.00000 0",
                                        "   5    5    5  9.00000  1.00000 0"};
  // The key is given in capitals and still matches, and the quotes are taken off the value.
  EXPECT_EQ(m::Get_Cif_Value(cif, "SYMMETRY"), "monoclinic");
  // The plain wavelength item holds only a question mark, which counts as no value, so the number
  // comes from the line below the longer name.
  EXPECT_EQ(m::Get_Cif_Value(cif, "wave"), "0.71073");
  EXPECT_EQ(m::Get_Cif_Value(cif, "other"), "");
  m::Settings.Layout = 2;
  m::Settings.Hkl_File = "x.cif";
  m::Reflections r;
  ASSERT_TRUE(m::Read_Reflections(cif, r)) << (m::Messages.empty() ? "" : m::Messages.back().text);
  // The row split over two lines and the 0 2 0 row; 0 0 0 ends the list and is left out, so 5 5 5
  // after it is not taken.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r.hkl[1], (std::array<int32_t, 3>{0, 2, 0}));
  // The file gives 2.0(1): the uncertainty in brackets is dropped.
  EXPECT_FLOAT_EQ(r.sigma[1], 2.0f);
  EXPECT_FLOAT_EQ(r.Imax, 100.0f);
  const auto with = [&](std::size_t line, const std::string& text) {
    std::vector<std::string> c = cif;
    c[line] = text;
    return c;
  };
  const struct {
    std::vector<std::string> lines;
    // Compared whole, unlike the prefixes elsewhere. The loop holds four rows of six values, 24,
    // with those after 0 0 0 included; taking one sigma away leaves the 23 of the first message,
    // which no longer divides by six.
    std::string message;
  } refused[] = {
      {with(12, "   1    0    0 100.00000"),
       " => x.cif, line 6: Wrong number of values in the loop of _refln_index_h: 23 values for 6 data names, on "
       "lines 13-17 (the file may be cut)"},
      {with(14, "   0 2.5 0 50 2.0 -0.3"), " => x.cif, line 15: _refln_index_k '2.5' is no whole number"},
      {with(14, "   0 2 0 abc 2.0 -0.3"), " => x.cif, line 15: _refln_F_squared_meas 'abc' is no number"},
      {with(9, "  _refln_F_squared_calc"),
       " => x.cif, line 6: the loop of the reflections has no _refln_F_squared_meas"},
      {std::vector<std::string>(cif.begin(), cif.begin() + 5),
       " => x.cif: no loop of the reflections (_refln_F_squared_sigma)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    m::Messages.clear();
    EXPECT_FALSE(m::Read_Reflections(c.lines, r));
    ASSERT_FALSE(m::Messages.empty());
    EXPECT_EQ(m::Messages.back().text, c.message);
  }
  std::string value = "kept";
  // Starts as true so that the check below proves the call sets it to false and does not merely
  // leave it alone.
  bool found = true;
  m::Find_Cif_Value(cif, "_cell_length_a", value, found);
  EXPECT_EQ(value, "kept");
  EXPECT_FALSE(found);
  for (const char* line : {"_cell_length_a ''", "_cell_length_a ?", "_cell_length_a"}) {
    m::Find_Cif_Value({line}, "_cell_length_a", value, found);
    EXPECT_FALSE(found) << line;
  }
  // The SHELX layout keeps the closing 0 0 0 line.
  m::Settings.Layout = 0;
  ASSERT_TRUE(m::Read_Reflections({"   1   0   0  100.00    1.00", "   0   0   0    0.00    0.00", "#"}, r));
  // r was used by the reads above, so a size of 2 also shows that no earlier reflections remain in
  // it.
  EXPECT_EQ(r.size(), 2u);
}

// A reflection that does not read, in any layout, is refused naming its
// line when reflections follow it, never taken for the end of the list; a
// decimal comma always (a free-format read makes two values of it). Text
// after the last reflection still ends the list.
TEST_F(Absentia_Model, AReflectionThatDoesNotReadIsNoEndOfTheList) {
  m::Settings.Hkl_File = "x.hkl";
  const std::vector<std::string> powder_head = {"title", "6"};
  const std::vector<std::string> five = {"1 0 0 0 100 1 10 0.1", "0 2 0 0 50 2 20 0.1", "0 0 2 0 30 3 30 0.1",
                                         "1 1 0 0 20 1 40 0.1", "1 0 1 0 10 1 50 0.1"};
  const struct {
    bool powder;
    int32_t layout;
    // For powder cases, just the lines that follow the five good rows. In the fixed layout h, k
    // and l take four columns and the intensity eight, so in "   0,  0,  0," columns 5-8 hold ",
    // 0" and field 2 is the one refused.
    std::vector<std::string> lines;
    std::string message;  // "" when the list reads
    std::size_t count;
  } cases[] = {
      {false,
       1,
       {"1 0 0 100 1", "0 2 0 1,5 2", "0 0 2 30 3"},
       " => x.hkl, line 2: the reflection holds a decimal comma",
       0},
      {false,
       1,
       {"1 0 0 100 1", "0 2 0 abc 2", "0 0 2 30 3"},
       " => x.hkl, line 2: field 4 of the reflection, 'abc', is not a number",
       0},
      {false,
       1,
       {"1 0 0 100 1", "0 2 0 nan 2", "0 0 2 30 3"},
       " => x.hkl, line 2: field 4 of the reflection, 'nan', is not a number",
       0},
      {false, 1, {"1 0 0 100 1", "0 0 2 +30 3", "end of the list"}, "", 2},
      {false,
       0,
       {"   1   0   0  100.00    1.00", "   0   2   0     ?      2.00", "   0   0   0    0.00    0.00"},
       " => x.hkl, line 2: columns 13-20 (field 4 of the reflection), '?', are not a number",
       0},
      {false,
       0,
       {"   1   0   0  100.00    1.00", "   0   2   0     1,5    2.00", "   0   0   0    0.00    0.00"},
       " => x.hkl, line 2: the reflection holds a decimal comma",
       0},
      // The last line written with commas: in fixed columns a reflection
      // refused, never text after the list; in free format commas separate.
      {false,
       0,
       {"   1   0   0  100.00    1.00", "   0,  0,  0,   0.00,   0.00"},
       " => x.hkl, line 2: columns 5-8 (field 2 of the reflection)",
       0},
      {false, 1, {"1 0 0 100 1", "0, 0, 2, 30, 3"}, "", 2},
      {true, 0, {}, " => x.hkl, line 5: field 5 of the reflection, 'abc', is not a number", 0},
      {true, 0, {"end"}, "", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.empty() ? "read" : c.message);
    m::Messages.clear();
    m::Settings.Powder = c.powder;
    m::Settings.Layout = c.layout;
    // The powder rows reach 50 degrees, above the initial limit of 40; the raised limit keeps the
    // angle from affecting the count of five.
    m::Settings.Max_Angle = 180;
    std::vector<std::string> lines = c.lines;
    if (c.powder) {
      lines = powder_head;
      lines.insert(lines.end(), five.begin(), five.end());
      if (!c.message.empty()) lines[4].replace(lines[4].find("30"), 2, "abc");
      lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    }
    m::Reflections r;
    // Reading must succeed exactly when no message is expected; the assertion also stops the
    // checks below from running on the wrong kind of result.
    ASSERT_EQ(m::Read_Reflections(lines, r), c.message.empty());
    if (c.message.empty()) {
      EXPECT_EQ(r.size(), c.count);
      EXPECT_TRUE(m::Messages.empty());
    } else {
      ASSERT_EQ(m::Messages.size(), 1u);
      EXPECT_EQ(m::Messages[0].text.rfind(c.message, 0), 0u) << m::Messages[0].text;
    }
  }
  m::Settings.Powder = false;
}

}  // namespace
