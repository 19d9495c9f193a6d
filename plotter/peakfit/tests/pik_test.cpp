// The peak-fit input file: both variants written from a parameter list and
// read back, the names of the written files, and the files refused.
#include "plotter/peakfit/pik.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/setup.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;
using namespace plotter::peakfit;

// Relative names resolve against the working directory, which the fixture moves into a scratch
// folder. An existing file is truncated, so a test can write one name again with changed lines.
// The stream closes on return, so the text is on disk before a read opens it.
void Write(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name);
  for (const std::string& l : lines) out << l << "\n";
}

// The plot state, the fit conditions and the least-squares state are reached through global
// accessors, so values left by one test would show up in the next. SetUp therefore resets all
// three and gives each test its own empty working directory.
class Pik_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    en::State() = en::Plot_State{};
    Conditions() = vdl::least_squares::LSQ_Conditions{};
    State() = vdl::least_squares::LSQ_State{};
    // The old directory has to be saved before the move below, as TearDown goes back to it.
    old_ = fs::current_path();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("plotter_pik_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before deleting it; otherwise the process would be left with a working
    // directory that no longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
    en::State() = en::Plot_State{};
  }
  // A constant-wavelength set-up of three peaks, the second out of the fit.
  static void Cw_Setup() {
    en::Profile_Fit_State& f = en::State().fit;
    f.line1.x = 10, f.line2.x = 120.5f;
    f.lambda = {1.5406f, 1.5444f};
    f.ka_ratio = 0.5f, f.ka_ratio_flag = 1;
    f.asym = {0.02f, 0.01f};
    f.glob = {0.01f, -0.02f, 0.03f, 0, 0.4f, 0.001f};
    f.glob_flag = {1, 1, 1, 0, 1, 0};
    // The first and last points sit on the two ends of the range, 10 and 120.5. Their number,
    // three, also enters the parameter count, one level for each point.
    en::State().background_points = {{10, 100}, {60, 120}, {120.5f, 140}};
    f.bac_flag[1] = 1;
    f.npeaks = 3;
    // Positions are 20, 50 and 80. Height, width and the fourth flag change with k, so a peak read
    // back into the wrong record would show.
    for (int k = 0; k < 3; ++k) {
      en::Fit_Peak& p = f.peaks[static_cast<std::size_t>(k)];
      p.position = 20 + 30 * static_cast<float>(k);
      p.height = 1000 + static_cast<float>(k);
      p.shf_width = 0.01f * static_cast<float>(k);
      p.shf_eta = -0.1f;
      p.in_use = k == 1 ? 0 : 1;
      p.flags = {1, 1, 0, k, 0, 0};
    }
    // The half in 12.5 is deliberate input for the rounding check: the file holds a whole
    // percentage.
    Conditions().max_calls = 30, Conditions().corrmax = 70, Conditions().box_percent = 12.5f;
  }
  fs::path old_, dir_;
};

TEST_F(Pik_Test, ConstantWavelengthFileReadsBackTheFit) {
  Cw_Setup();
  ASSERT_EQ(Build_CW_Parameters(), 2);
  // Nine parameters come first, then one for each of the three background points, then four for
  // each of the two peaks in the fit. The first peak therefore starts at index 9 + 3 = 12 and the
  // next at 12 + 4 = 16.
  EXPECT_EQ(State().param_count, 9 + 3 + 8);
  EXPECT_EQ(State().names[12], "Bragg_Pos_1");
  // The number in a name counts the fitted peaks, not the table records: the second record is out
  // of the fit, so Bragg_Pos_2 belongs to the third.
  EXPECT_EQ(State().names[16], "Bragg_Pos_2");
  // The table still holds 80 for this peak. Reading back 80.25 shows that the writer takes fitted
  // peaks from the parameter list.
  State().values[16] = 80.25f;  // the refined position of the third peak
  const std::string name = Write_Pik_File_CW(1.25f, "pbso4.dat", "PbSO4 fit");
  // The ends of the range are written in tenths and padded to four digits: 10 gives 0100 and 120.5
  // gives 1205.
  EXPECT_EQ(name, "pbso4-0100-1205.pik");
  const std::vector<std::string> lines = Pik_Lines_CW(1.25f, "PbSO4 fit");
  // Twelve values: the range, the counts of background points and peaks, the cycle limit, four
  // zeros, the correlation limit, the box flag and the box percentage. The peak count is 3, not 2,
  // because a peak out of the fit is still written. The percentage 12.5 appears as 13.
  EXPECT_EQ(lines[2], "   10.0000  120.5000     3     3    30     0     0     0     0    70     0    13");
  EXPECT_EQ(lines[3], "    1.540600    1.544400  <=  Lambda1 & Lambda2");
  EXPECT_EQ(lines[5], "      0.500000     1      <= Kalph2/Kalph1 ratio  &  Flag");
  EXPECT_EQ(lines.back(), "!  Chi2 =       1.250000");

  // Clearing the state here means that the values checked below come from the file and not from
  // the set-up.
  en::State() = en::Plot_State{};
  Conditions() = vdl::least_squares::LSQ_Conditions{};
  std::string message;
  ASSERT_TRUE(Read_Pik_File(name, message)) << message;
  const en::Profile_Fit_State& f = en::State().fit;
  EXPECT_EQ(f.title, "PbSO4 fit");
  EXPECT_EQ(f.nbac, 3);
  EXPECT_EQ(f.npeaks, 3);
  // Exact comparison holds because the six decimals written, 1.544400, parse to the same float as
  // the literal.
  EXPECT_EQ(f.lambda[1], 1.5444f);
  EXPECT_EQ(f.glob[4], 0.4f);
  EXPECT_EQ(f.glob_flag, (std::array<std::int32_t, 6>{1, 1, 1, 0, 1, 0}));
  EXPECT_EQ(en::State().background_points[1].y, 120);
  EXPECT_EQ(f.bac_flag[1], 1);
  EXPECT_EQ(f.bac_flag[0], 0);
  EXPECT_EQ(f.peaks[2].position, 80.25f);
  EXPECT_EQ(f.peaks[2].flags[3], 2);
  EXPECT_EQ(f.peaks[1].position, 50);  // out of the fit: from the table
  EXPECT_EQ(f.peaks[1].in_use, 0);
  EXPECT_EQ(f.peaks[0].in_use, 1);
  EXPECT_EQ(en::State().peaks.size(), 3u);
  EXPECT_TRUE(f.pik_read);
  EXPECT_EQ(Conditions().max_calls, 30);
  // The rounded 13 comes back, so a write and a read do not preserve a fractional percentage.
  EXPECT_EQ(Conditions().box_percent, 13);
  EXPECT_FALSE(Conditions().box_constraints);
}

TEST_F(Pik_Test, TimeOfFlightFileTakesAFreeName) {
  en::Profile_Fit_State& f = en::State().fit;
  f.line1.x = 5000, f.line2.x = 9000, f.d_to_tof = 6000;
  f.glob = {0.7f, 0.3f, 0, 20, 0, 0.1f};
  en::State().background_points = {{5000, 10}, {9000, 12}};
  f.npeaks = 1;
  f.peaks[0] = en::Fit_Peak{};
  f.peaks[0].position = 7000, f.peaks[0].height = 50, f.peaks[0].in_use = 1;
  f.peaks[0].flags = {1, 1, 0, 0, 0, 1};
  ASSERT_EQ(Build_TOF_Parameters(), 1);
  // Time of flight has six parameters ahead of the background, so with two background points the
  // first peak starts at index 6 + 2 = 8.
  EXPECT_EQ(State().names[8], "TOF___Pos_1");
  // With run.pik and run_01.pik taken, the writer has to go on to run_02.pik instead of
  // overwriting either. The range plays no part in this name, unlike the constant-wavelength one.
  Write("run.pik", {"x"});
  Write("run_01.pik", {"x"});
  const std::string name = Write_Pik_File_TOF(2.5f, "run.dat", "TOF run");
  EXPECT_EQ(name, "run_02.pik");
  en::State() = en::Plot_State{};
  std::string message;
  ASSERT_TRUE(Read_Pik_File(name, message)) << message;
  EXPECT_EQ(en::State().fit.d_to_tof, 6000);
  EXPECT_EQ(en::State().fit.glob[3], 20);
  EXPECT_EQ(en::State().fit.peaks[0].flags, (std::array<std::int32_t, 6>{1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(en::State().fit.peaks[0].position, 7000);
}

TEST_F(Pik_Test, NamesTakeTheBaseAndTheScaledRange) {
  struct Case {
    std::string file;
    float low, high, last_background;
    std::string name;
  };
  // Only the last extension is dropped, and a leading dot does not start one. A range ending at
  // 150 is written in tenths, 5 to 150 giving 0050-1500, while those ending at 1200 and 12050 are
  // written unscaled. Four digits is a minimum width, so 12050 keeps its five.
  for (const Case& c : std::vector<Case>{{"a.b.dat", 5, 150, 150, "a.b-0050-1500.pik"},
                                         {"dist", 100, 1200, 1200, "dist-0100-1200.pik"},
                                         {".hidden", 12.5f, 80, 80, ".hidden-0125-0800.pik"},
                                         {"x.dat", 200, 12050, 12050, "x-0200-12050.pik"}}) {
    en::State().fit.line1.x = c.low, en::State().fit.line2.x = c.high;
    // The last background point equals the upper end of the range in each of these cases.
    en::State().background_points = {{c.low, 0}, {c.last_background, 0}};
    EXPECT_EQ(Pik_Name_CW(c.file), c.name);
  }
}

// The background points bound the fit's range and are joined in order:
// their x rise, and a file whose every peak lies outside them gives no
// peak to fit. Both are refused naming the file, the line and the value.
TEST_F(Pik_Test, BackgroundPointsRiseAndHoldAPeak) {
  std::vector<std::string> lines = {"Title", "! TOF", " 1000.0 2000.0 2 1 20 0 0 0 0 0 1 5",
                                    " 6000.0  <= d2tof"};
  for (int k = 0; k < 6; ++k) lines.push_back(" 0.5 1");
  lines.insert(lines.end(), {" 1000 5 0", " 2000 5 0", " 1500 10 0 0 0 0 1 1 0 0 0 0"});
  std::string message;
  Write("bg.pik", lines);
  // The unchanged lines must read first; only then can a refusal below be put down to the one line
  // replaced.
  ASSERT_TRUE(Read_Pik_File("bg.pik", message)) << message;
  const struct {
    std::size_t line;
    const char* text;
    const char* message;
  } cases[] = {
      {11, " 1e-38 5 0",
       " => bg.pik, line 12: the background point's x, 1e-38, is not above the x of line 11, 1000"},
      {11, " 1000 5 0", "line 12: the background point's x, 1000, is not above the x of line 11, 1000"},
      {12, " 1e-38 10 0 0 0 0 1 1 0 0 0 0",
       " => bg.pik, line 13: the peak's position, 1e-38, lies outside 1000. to 2000., the range of the background "
       "points"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> bad = lines;
    bad[c.line] = c.text;
    Write("bg.pik", bad);
    EXPECT_FALSE(Read_Pik_File("bg.pik", message)) << c.text;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(Pik_Test, ReadsOfCommentsConditionsAndRefusals) {
  // Comments may stand before the title and between the later parts. The third line has "ang_init"
  // in lower case, which does not select the constant-wavelength layout, so the line after the
  // value line is read as d2tof.
  const std::vector<std::string> head = {"! a comment",
                                         "Title",
                                         "! ang_init   is not the CW header",
                                         "! more",
                                         " 1000.0 2000.0 0 1 20 0 0 0 0 0 1 5",
                                         " 6000.0  <= d2tof"};
  std::vector<std::string> globals;
  // Text after a line's values is ignored, including the & and the quote.
  for (int k = 0; k < 6; ++k) globals.push_back(" 0.5 1 <= & ' text");
  std::vector<std::string> lines = head;
  lines.insert(lines.end(), globals.begin(), globals.end());
  lines.push_back("! peaks");
  lines.push_back(" 1500 10 0 0 0 0 1 1 0 0 0 0");
  Write("t.pik", lines);
  std::string message;
  ASSERT_TRUE(Read_Pik_File("t.pik", message)) << message;
  EXPECT_EQ(en::State().fit.d_to_tof, 6000);  // no "Ang_init": time of flight
  // The tenth field of the value line is 0 here, and the limit ends as 50; the file below gives 80
  // and gets 80.
  EXPECT_EQ(Conditions().corrmax, 50);
  EXPECT_TRUE(Conditions().box_constraints);
  // The eleventh field, the box flag, is now 0. The conditions are not reset between these two
  // reads, so the flag set by the first file is still on after the second.
  lines[4] = " 1000.0 2000.0 0 1 20 0 0 0 0 80 0 5";
  Write("t.pik", lines);
  ASSERT_TRUE(Read_Pik_File("t.pik", message)) << message;
  EXPECT_TRUE(Conditions().box_constraints);  // never cleared by a file
  EXPECT_EQ(Conditions().corrmax, 80);

  struct Refusal {
    // Index into the lines, one less than the line number in the message.
    std::size_t line;
    std::string text, message;
  };
  // Each case changes one line of a file that reads. The counts go one past their limits, 121
  // against 120 and 301 against 300, and one below zero. The others are a short value line, a
  // blank d2tof line, a word in the third global and a short peak line. The quoted line loses its
  // leading blanks, and the dashes lead to the field at fault.
  const std::vector<Refusal> refusals = {
      {4, " 1000.0 2000.0 121 1 20 0 0 0 0 0 1 5",
       " => Error: too many background parameters ! \n => bad.pik, line 5: field 3, '121', the count of "
       "background points (Nbac), is more than the 120 the fits take\n '1000.0 2000.0 121 1 20 0 0 0 0 0 1 5'\n"
       " ---------------^"},
      {4, " 1000.0 2000.0 0 301 20 0 0 0 0 0 1 5",
       " => Error: the counts of background points and peaks (at most 300) are out of range (file bad.pik, "
       "line 5)\n => bad.pik, line 5: field 4, '301', the count of peaks (Npeak), is outside 0..300\n '1000.0 "
       "2000.0 0 301 20 0 0 0 0 0 1 5'\n -----------------^"},
      {4, " 1000.0 2000.0 -1 2 20 0 0 0 0 0 1 5",
       " => Error: the counts of background points and peaks (at most 300) are out of range (file bad.pik, "
       "line 5)\n => bad.pik, line 5: field 3, '-1', the count of background points (Nbac), is below 0\n "
       "'1000.0 2000.0 -1 2 20 0 0 0 0 0 1 5'\n ---------------^"},
      {4, " 1000.0 2000.0",
       " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! \n => bad.pik, line 5: the value "
       "line takes 12 values and the line holds fewer\n '1000.0 2000.0'"},
      {5, "",
       " => Error at reading: Lambda1,Lambda2 or d2tof ! \n => bad.pik, line 6: the line is blank where d2tof "
       "stands\n ' '"},
      {8, " x 1",
       " => Error at reading global parameter: x 1\n => bad.pik, line 9: field 1 of the global parameter, 'x', "
       "is not a number\n 'x 1'\n  ^----"},
      {13, " 1500 10 0 0",
       " => Error at reading peak parameter: 1500 10 0 0\n => bad.pik, line 14: the peak parameter takes 12 "
       "values and the line holds fewer\n '1500 10 0 0'"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> bad = lines;
    bad[r.line] = r.text;
    Write("bad.pik", bad);
    EXPECT_FALSE(Read_Pik_File("bad.pik", message)) << r.text;
    // The whole text is compared, and one string serves all the cases, so a refusal must replace
    // the previous message and not add to it.
    EXPECT_EQ(message, r.message);
  }
  // A blank line among the peaks is named as one, with its file and line;
  // a peak line after the count of the value line is refused, never passed
  // over with its peak; blank and comment lines after the peaks are kept.
  lines[4] = " 1000.0 2000.0 0 2 20 0 0 0 0 0 1 5";
  std::vector<std::string> blank = lines;
  blank.insert(blank.end() - 1, "");
  blank.push_back(" 1600 10 0 0 0 0 1 1 0 0 0 0");
  Write("blank.pik", blank);
  EXPECT_FALSE(Read_Pik_File("blank.pik", message));
  EXPECT_NE(message.find(" => blank.pik, line 14: the line is blank where the peak parameter stands"),
            std::string::npos)
      << message;
  std::vector<std::string> twice = lines;
  twice.push_back(twice.back());
  twice.push_back(twice.back());
  twice.insert(twice.end(), {"", "! end"});
  Write("twice.pik", twice);
  EXPECT_FALSE(Read_Pik_File("twice.pik", message));
  EXPECT_EQ(
      message,
      " => twice.pik, line 16: a line after the 2 peaks that line 5 counts (Npeak): '1500 10 0 0 0 0 1 1 0 0 0 0'");
  // Removing "! end" first leaves the blank line last and the third peak just before it, which is
  // the element erased next. What remains is two peaks and a trailing blank, and it reads although
  // both peaks share one position.
  twice.pop_back();
  twice.erase(twice.end() - 2);
  Write("twice.pik", twice);
  EXPECT_TRUE(Read_Pik_File("twice.pik", message)) << message;
  EXPECT_FALSE(Read_Pik_File("none.pik", message));
  EXPECT_EQ(message, "ERROR opening the file: none.pik: no such file or directory");
  // Comment lines are skipped in the search for the title, so this file ends before one is found.
  Write("empty.pik", {"! only comments"});
  EXPECT_FALSE(Read_Pik_File("empty.pik", message));
  EXPECT_EQ(message, "  => Error in pik input file at reading TITLE !");
}

// The peak-fit state a read gives, to compare two reads.
struct Pik_Read {
  en::Profile_Fit_State fit;
  std::vector<en::Point> background;
  vdl::least_squares::LSQ_Conditions conditions;
};

// Returns copies, because the next read resets the global state that they come from.
Pik_Read Last_Read() { return {en::State().fit, en::State().background_points, Conditions()}; }

// Floats are compared exactly: a different spelling of a number must give the very same value.
// Peak records past npeaks are left out.
bool Same(const Pik_Read& a, const Pik_Read& b) {
  bool same = a.fit.title == b.fit.title && a.fit.nbac == b.fit.nbac && a.fit.npeaks == b.fit.npeaks &&
              a.fit.line1.x == b.fit.line1.x && a.fit.line2.x == b.fit.line2.x &&
              a.fit.lambda == b.fit.lambda && a.fit.d_to_tof == b.fit.d_to_tof &&
              a.fit.ka_ratio == b.fit.ka_ratio && a.fit.ka_ratio_flag == b.fit.ka_ratio_flag &&
              a.fit.asym == b.fit.asym && a.fit.asym_flag == b.fit.asym_flag && a.fit.glob == b.fit.glob &&
              a.fit.glob_flag == b.fit.glob_flag && a.fit.bac_flag == b.fit.bac_flag &&
              a.fit.wave_mode == b.fit.wave_mode && a.background.size() == b.background.size() &&
              a.conditions.max_calls == b.conditions.max_calls &&
              a.conditions.weighting == b.conditions.weighting &&
              a.conditions.corrmax == b.conditions.corrmax &&
              a.conditions.box_percent == b.conditions.box_percent &&
              a.conditions.box_constraints == b.conditions.box_constraints;
  // Both loops rely on the sizes having been found equal above: "same" is tested before each index
  // is used, so neither list is read past its end. The cast of npeaks needs a count that is not
  // negative, and a read refuses those below 0.
  for (std::size_t i = 0; same && i < a.background.size(); ++i)
    same = a.background[i].x == b.background[i].x && a.background[i].y == b.background[i].y;
  for (std::size_t k = 0; same && k < static_cast<std::size_t>(a.fit.npeaks); ++k) {
    const en::Fit_Peak &p = a.fit.peaks[k], &q = b.fit.peaks[k];
    same = p.position == q.position && p.height == q.height && p.shf_width == q.shf_width &&
           p.half_width.x == q.half_width.x && p.half_width.y == q.half_width.y && p.shf_eta == q.shf_eta &&
           p.flags == q.flags && p.in_use == q.in_use;
  }
  return same;
}

// Each number of both variants as a user may edit it: a decimal comma, a
// word, "?", nan and infinity are refused naming the line and the field; a plus
// sign reads as the clean number; the file saved on Windows (a byte-order
// mark, CR LF) reads as the plain one.
TEST_F(Pik_Test, EveryNumberIsReadAsWritten) {
  Cw_Setup();
  ASSERT_EQ(Build_CW_Parameters(), 2);
  // These lines must be taken before the state is changed for time of flight, since building that
  // list replaces the parameters they are written from. Both lists are also finished before the
  // first read, which clears the state.
  const std::vector<std::string> cw = Pik_Lines_CW(1.25f, "PbSO4 fit");
  en::State().fit.npeaks = 1;
  en::State().fit.peaks[0].flags = {1, 1, 0, 0, 0, 1};
  ASSERT_EQ(Build_TOF_Parameters(), 1);
  const std::vector<std::string> tof = Pik_Lines_TOF(2.5f, "TOF run");
  int made = 0;
  const auto read = [&](const std::vector<std::string>& lines, std::string& message,
                        const std::string& ends = "\n", const std::string& start = "") {
    // Each call writes a new file, so no read can meet the text of an earlier one.
    const std::string name = "f" + std::to_string(++made) + ".pik";
    std::string text = start;
    for (const std::string& l : lines) text += l + ends;
    // Binary mode writes the CR LF endings unchanged on any platform. The unnamed stream is
    // destroyed at the end of this statement, so the file is complete before it is read.
    std::ofstream(name, std::ios::binary) << text;
    // Without this reset, a value that the read failed to set would keep the earlier result and
    // still compare equal.
    en::State() = en::Plot_State{};
    Conditions() = vdl::least_squares::LSQ_Conditions{};
    return Read_Pik_File(name, message);
  };
  for (const std::vector<std::string>* lines : {&cw, &tof}) {
    SCOPED_TRACE((*lines)[0]);
    std::string message;
    ASSERT_TRUE(read(*lines, message)) << message;
    const Pik_Read clean = Last_Read();
    // The title and the header comment under it hold no numbers to change, so the walk starts at
    // the value line.
    for (std::size_t i = 2; i < lines->size(); ++i) {
      const std::string& l = (*lines)[i];
      // The blank test comes first: on an empty line the position would be npos and could not be
      // used as an index.
      if (l.find_first_not_of(' ') == std::string::npos || l[l.find_first_not_of(' ')] == '!') continue;
      const std::string number = "line " + std::to_string(i + 1) + ": field ";
      // Walks the words up to the "<=" that opens the label. In "    1.540600    1.544400  <=
      // Lambda1 & Lambda2" the words start at 4 and 16, and the walk stops at 26. The test for
      // npos must come before compare, which throws on a position past the end.
      for (std::size_t at = l.find_first_not_of(' '); at != std::string::npos && l.compare(at, 2, "<=") != 0;
           at = l.find_first_not_of(' ', at)) {
        // The last word of a line has no blank after it; find then gives npos, and min turns that
        // into the line's length.
        const std::size_t end = std::min(l.find(' ', at), l.size());
        const std::string word = l.substr(at, end - at);
        // After the values and flags of a peak, its in-use mark: a word there
        // is a mark written wrongly, as a value is.
        for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
          SCOPED_TRACE("line " + std::to_string(i + 1) + " " + word + " written " + bad);
          std::vector<std::string> changed = *lines;
          changed[i].replace(at, end - at, bad);
          EXPECT_FALSE(read(changed, message));
          // For the decimal comma the message need only name the line; for the other words it must
          // name a field as well.
          EXPECT_NE(message.find(bad == "1,5" ? "line " + std::to_string(i + 1) + ": " : number),
                    std::string::npos)
              << message;
          EXPECT_NE(message.find("'" + bad + "'"), std::string::npos) << message;
        }
        // A plus in front of a minus is not a sign the file should accept, so negative words are
        // passed over.
        if (word[0] != '-') {
          SCOPED_TRACE("line " + std::to_string(i + 1) + " +" + word);
          std::vector<std::string> plus = *lines;
          // The insertion shifts the rest of the line by one column, so this also shows that
          // values are found by their blanks and not by fixed columns.
          plus[i].insert(at, "+");
          ASSERT_TRUE(read(plus, message)) << message;
          EXPECT_TRUE(Same(Last_Read(), clean));
        }
        // Positions refer to the unchanged line; the edits above were made in copies, so the walk
        // can go on from here.
        at = end;
      }
    }
    // The title is part of the comparison, so a byte-order mark left before it or a CR left after
    // it would make the two reads differ.
    ASSERT_TRUE(read(*lines, message, "\r\n", "\xEF\xBB\xBF")) << message;
    EXPECT_TRUE(Same(Last_Read(), clean));
  }
}

}  // namespace
