// Opening pattern, raw and buffer files into the profile list.
#include "plotter/files/patterns.hpp"
#include "plotter/files/gui/gui.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/openers.hpp"
#include "plotter/files/read_error.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter_window.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/patterns/state.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
using namespace plotter;

// The library's pattern fixtures.
const fs::path Patterns = fs::path(QS_FILES_DATA).parent_path().parent_path().parent_path().parent_path() /
                          "library/patterns/tests/data";
// Gives a string, since the openers and the library reader take their paths as text.
std::string Pattern(const std::string& name) { return (Patterns / name).string(); }

profiles::Plot_Profile_List& List() { return profiles::List(); }
// Slot numbers start at 1, as in the counts of the list; File(i) belongs to Profile(i).
const profiles::Plot_Profile& Profile(int i) { return List().profiles[static_cast<std::size_t>(i)]; }
const profiles::Plot_Profile_File& File(int i) { return List().files[static_cast<std::size_t>(i)]; }

// The points of a profile as far as it counts them.
std::vector<float> Head(const std::vector<float>& v, int n) {
  // If the vector is shorter than the count, all of it is returned, so a wrong count shows as a
  // failed comparison and not as a read past the end.
  return std::vector<float>(v.begin(),
                            v.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(v.size())));
}

// Tests build a selection from fixtures or written files, play the format dialog around the
// opener, and then look at the shared list, the recent files and the boxes. All three outlive a
// single call, which is why SetUp, Empty and TearDown put them back.
class Patterns_Test : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("plotter_patterns_" + std::to_string(getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    ASSERT_TRUE(plotter_window::Open_Plotter_Window(dir));
    engine::Config().recent_files.fill("-");
    List().uniform_profiles = false;
    // The format choice is shared state too, so it starts from a fixed value that a test can
    // compare with later.
    files::Data_Format_Choice() = 1;
  }
  void TearDown() override {
    sc::Stop();
    fs::remove_all(dir);
    engine::Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // when the path is returned. An existing file of that name is replaced.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  // The new name decides how the file is treated, since the opener goes by the extension.
  std::string Copy(const std::string& fixture, const std::string& name) {
    fs::copy_file(Pattern(fixture), dir / name, fs::copy_options::overwrite_existing);
    return (dir / name).string();
  }
  // Collects the texts since the last reset, oldest first. Empty resets the kit, so counts of
  // boxes apply to one case.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) texts.push_back(c.text);
    return texts;
  }
  // A fresh list and x-space between cases of one test.
  static void Empty() {
    // The plot state goes back to its defaults because a remembered x-space would refuse the next
    // file if that had another one. The kit is reset before the resources and the window are set
    // up again. The recent files are not filled here; tests that need them blank do it themselves.
    engine::Delete_All_Profiles();
    engine::State() = engine::Plot_State{};
    kit::headless::Reset();
    kit::Use_Resources(&engine::Resources());
    kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu);
  }
  // Plays the format dialog's answer (radio button, then OK) around a call.
  template <class F>
  static void With_Format(int button, F call) {
    // The script must be running before the call, as the dialog is shown and answered inside it. A
    // dialog that is not asked leaves these acts unplayed, which tests can see in the script.
    sc::Start({sc::Tick(button), sc::Press(1)});
    call();
    sc::Stop();
  }
};

TEST_F(Patterns_Test, EveryFixtureOpensAsTheLibraryReadsIt) {
  // Pairs each fixture with the library's name for its format and the radio button that selects
  // it. Button 0 marks files whose extension settles the format, so they are opened without a
  // script.
  struct Case {
    const char* file;
    const char* mode;
    int button;  // of the format dialog; 0: the extension chooses
  } cases[] = {
      {"neutron.dat", "FreeFormat", 1002},
      {"cime.dat", "FreeFormat", 1002},
      {"pwl.dat", "PWL", 1003},
      {"nls.dat", "NLS", 1004},
      {"pwk.dat", "PWK", 1006},
      {"pwk_old.dat", "PWKOLD", 1007},
      {"dmc.dat", "DMC", 1008},
      {"start_drive.uxd", "SOCABIM", 0},
      {"columns.dat", "XYSIGMA", 1010},
      {"xray.xy", "XYSIGMA", 0},
      {"cw_std.gsa", "GSAS", 1011},
      {"alt_ralf.gsa", "GSASTOF", 1599},
      {"export.csv", "PANALYTICAL", 0},
      {"scan.udf", "PANALYTICAL", 0},
      {"scan.jcp", "PANALYTICAL", 0},
      {"two_scans.xrdml", "PANALYTICAL", 0},
      {"times.dat", "TIMEVARIABLE", 1600},
  };
  for (const Case& c : cases) {
    Empty();
    vdl::patterns::Diffraction_Pattern expected;
    // The same file is read straight through the library with the format named, and the result is
    // the yardstick for the opener.
    vdl::patterns::Read_Diffraction_Pattern(Pattern(c.file), expected, c.mode);
    // The error flag is shared by the library's readers and is checked before the opener reads the
    // file again.
    ASSERT_FALSE(vdl::patterns::Err_Pattern) << c.file;
    if (c.button == 0)
      files::gui::Open_Pattern_Files(Pattern(c.file));
    else
      With_Format(c.button, [&] { files::gui::Open_Pattern_Files(Pattern(c.file)); });
    ASSERT_EQ(List().nperfiles, 1) << c.file << ": " << (Boxes().empty() ? "" : Boxes().back());
    const profiles::Plot_Profile& p = Profile(1);
    // Counts and points are compared exactly; a conversion on the way into the list would show
    // here.
    EXPECT_EQ(p.n_points, expected.n_points) << c.file;
    EXPECT_EQ(Head(p.x, p.n_points), Head(expected.x, expected.n_points)) << c.file;
    EXPECT_EQ(Head(p.y, p.n_points), Head(expected.y, expected.n_points)) << c.file;
    EXPECT_EQ(p.title, expected.title) << c.file;
    EXPECT_EQ(File(1).file_name, c.file);
    EXPECT_EQ(File(1).directory, Patterns.string());
    EXPECT_EQ(File(1).kind, "DATA") << c.file;
    EXPECT_EQ(File(1).format_name, c.mode);
    EXPECT_EQ(engine::Config().recent_files[0], Pattern(c.file));
    // Acts left over mean that the dialog never came up and the format was settled some other way,
    // even if the points agree.
    EXPECT_TRUE(sc::Script().empty()) << c.file << ": the format dialog was not asked";
  }
}

TEST_F(Patterns_Test, PatternFilesOfQd2kOpenAsNumpyParsesThem) {
  struct Case {
    const char* file;
    int button;  // of the format dialog; 0: the extension chooses
  } cases[] = {{"pbso4.sim", 0},
               {"pbso4.bac", 1002},
               {"pbso4_xy.bac", 1010},
               {"pbso41.sub", 1002},
               {"neu2.calc", 1002}};
  for (const Case& c : cases) {
    Empty();
    const std::string path = (fs::path(QS_FILES_DATA) / c.file).string();
    if (c.button == 0)
      files::gui::Open_Pattern_Files(path);
    else
      With_Format(c.button, [&] { files::gui::Open_Pattern_Files(path); });
    ASSERT_EQ(List().nperfiles, 1) << c.file << ": " << (Boxes().empty() ? "" : Boxes().back());
    std::vector<double> x, y;
    // The expected points lie beside each file in two columns, x and y, with blank lines and lines
    // starting with # skipped.
    std::ifstream in(fs::path(QS_FILES_DATA) / (std::string(c.file) + ".expect"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      double a = 0, b = 0;
      row >> a >> b;
      x.push_back(a);
      y.push_back(b);
    }
    const profiles::Plot_Profile& p = Profile(1);
    // The loop below indexes the profile by the number of expected points, so unequal counts end
    // the test first.
    ASSERT_EQ(static_cast<std::size_t>(p.n_points), x.size()) << c.file;
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_NEAR(p.x[i], x[i], 1e-4) << c.file << " " << i;
      // The tolerance for y is a thousandth of the value, but not less than 0.001: a count of 5000
      // may be off by 5, one of 0.2 by 0.001.
      ASSERT_NEAR(p.y[i], y[i], 1e-3 * std::max(1.0, std::fabs(y[i]))) << c.file << " " << i;
    }
  }
}

TEST_F(Patterns_Test, MultiBankFilesGiveOneProfileABankAndNeverPassTheLimit) {
  std::vector<vdl::patterns::Diffraction_Pattern> banks(7);
  // The count works both ways: it goes in as the room for seven banks and comes back as the number
  // found, two.
  std::int32_t n = 7;
  vdl::patterns::Read_Multi_Pattern(Pattern("isis.dat"), banks, n, "ISIS");
  ASSERT_EQ(n, 2);
  With_Format(1602, [&] { files::gui::Open_Pattern_Files(Pattern("isis.dat")); });
  ASSERT_EQ(List().nperfiles, 2);
  for (int k = 1; k <= 2; ++k) {
    // Banks are numbered from 0 in the vector and slots from 1 in the list, hence k - 1.
    EXPECT_EQ(Head(Profile(k).x, Profile(k).n_points), Head(banks[k - 1].x, banks[k - 1].n_points));
    EXPECT_EQ(Head(Profile(k).y, Profile(k).n_points), Head(banks[k - 1].y, banks[k - 1].n_points));
    EXPECT_EQ(File(k).file_name, "isis.dat");
    EXPECT_EQ(File(k).format_name, "ISIS");
  }
  // Two profiles came from one file, so there is one recent entry and the second place is still
  // unused.
  EXPECT_EQ(engine::Config().recent_files[1], "-");
  EXPECT_TRUE(List().uniform_profiles);

  // One slot left: the two banks are refused together.
  Empty();
  // The count alone is raised to one below the limit. Two banks would need one slot more than
  // there is, and loading just the first would leave half a file in the list.
  List().nperfiles = profiles::Max_Profiles - 1;
  With_Format(1602, [&] { files::gui::Open_Pattern_Files(Pattern("isis.dat")); });
  EXPECT_EQ(List().nperfiles, profiles::Max_Profiles - 1);
  EXPECT_EQ(Boxes().back(), "The maximum number of profiles has been attained!");
  // A full list reads nothing.
  List().nperfiles = profiles::Max_Profiles;
  files::gui::Open_Pattern_Files(Pattern("xray.xy"));
  EXPECT_EQ(List().nperfiles, profiles::Max_Profiles);
  // One box from the refused banks and one from the full list. The second file has an extension
  // that needs no dialog, so no script is required.
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(Patterns_Test, EachFileOfASelectionIsReadByItsOwnExtension) {
  // Two files need the dialog and one does not, which shows that a single answer serves both .dat
  // files while c.xy keeps the format of its extension.
  Copy("xray.dat", "a.dat");
  Copy("neutron.dat", "b.dat");
  Copy("xray.xy", "c.xy");
  const std::string selection = dir.string() + '\0' + "a.dat" + '\0' + "b.dat" + '\0' + "c.xy" + '\0' + '\0';
  With_Format(1002, [&] { files::gui::Open_Pattern_Files(selection); });
  ASSERT_EQ(List().nperfiles, 3) << (Boxes().empty() ? "" : Boxes().back());
  // The selection is read from its end, so the last name, c.xy, takes the first slot.
  EXPECT_EQ(File(1).file_name, "c.xy");
  EXPECT_EQ(File(1).format_name, "XYSIGMA");
  EXPECT_EQ(File(2).file_name, "b.dat");
  EXPECT_EQ(File(2).format_name, "FreeFormat");
  EXPECT_EQ(File(3).file_name, "a.dat");
  EXPECT_EQ(File(3).format_name, "FreeFormat");
  // The one tick and the one OK were used up; nothing was left over and no second dialog waited
  // for an answer.
  EXPECT_TRUE(sc::Script().empty());
  EXPECT_TRUE(List().uniform_profiles);
  // The format picked in the dialog does not become the stored choice.
  EXPECT_EQ(files::Data_Format_Choice(), 1);

  // Cancelling the dialog loads nothing, not even the file whose extension
  // chose its format.
  Empty();
  // Needed after the first half of the test, which put its three files into the recent list.
  engine::Config().recent_files.fill("-");
  sc::Start({sc::Press(2)});
  files::gui::Open_Pattern_Files(selection);
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 0);
  EXPECT_EQ(engine::Config().recent_files[0], "-");
}

TEST_F(Patterns_Test, RefusedFilesAreGivenUpByTheirRule) {
  const std::string good = "10 1\n11 2\n12 3\n";
  Write("first.xy", good);
  Write("falling.xy", "12 1\n11 2\n10 3\n");
  Write("third.xy", good);
  // These abscissae, from 1000 to 3000, are taken as time of flight, while those from 10 to 12
  // count as 2theta. That gives one good file in an x-space the list does not accept.
  Write("tof.xy", "1000 1\n2000 2\n3000 3\n");
  struct Case {
    std::vector<std::string> names;  // in the order read, the last first
    int loaded;
    std::string box;
    bool uniform;
  } cases[] = {
      // Falling abscissae end the command: the third is not read.
      {{"third.xy", "falling.xy", "first.xy"},
       1,
       "ERROR in file: falling.xy\r => falling.xy, line 3: the point's x, 10, is below the x of line 2",
       false},
      // An unreadable file ends it too.
      {{"first.xy", "missing.xy"}, 1, "ERROR in file: missing.xy\r", false},
      // Another x-space gives up that file only.
      {{"third.xy", "tof.xy", "first.xy"}, 2, "Present space: 2theta, file in TOF", true},
  };
  for (const Case& c : cases) {
    Empty();
    std::string selection = dir.string() + '\0';
    // The names are put in backwards because the opener reads a selection from its end. For third,
    // falling, first the selection lists first, falling, third, and third.xy is read first.
    for (auto it = c.names.rbegin(); it != c.names.rend(); ++it) selection += *it + '\0';
    files::gui::Open_Pattern_Files(selection);
    EXPECT_EQ(List().nperfiles, c.loaded) << c.box;
    // Whatever fails later, the file read first stays in slot 1.
    EXPECT_EQ(File(1).file_name, c.names.front());
    ASSERT_EQ(Boxes().size(), 1u) << c.box;
    // Just the start of the text is compared, since the box may go on with details the case does
    // not spell out.
    EXPECT_EQ(Boxes().front().substr(0, c.box.size()), c.box);
    EXPECT_EQ(List().uniform_profiles, c.uniform) << c.box;
  }
  // The refused x-space file is not a recent file.
  EXPECT_EQ(engine::Config().recent_files[0], (dir / "first.xy").string());
  EXPECT_EQ(engine::Config().recent_files[1], (dir / "third.xy").string());
  EXPECT_EQ(engine::Config().recent_files[2], "-");
  // A second load into a list that holds one is not uniform.
  Empty();
  files::gui::Open_Pattern_Files((dir / "first.xy").string());
  files::gui::Open_Pattern_Files(dir.string() + '\0' + "first.xy" + '\0' + "third.xy" + '\0');
  EXPECT_EQ(List().nperfiles, 3);
  EXPECT_FALSE(List().uniform_profiles);
}

// A refused value's box carries the reader's whole message: the file, the
// line, and the line as written with a caret under the field.
TEST_F(Patterns_Test, TheBoxOfARefusedValueShowsItsLineAndField) {
  // Each case swaps one number of a good fixture for "1,5" at a known line, so the box must name
  // exactly that line and show the altered text.
  struct Case {
    const char* file;
    int button;  // of the format dialog; 0: the extension chooses
    int line;    // 1-based
    const char* was;
    const char* written;
  } cases[] = {
      {"cime.dat", 1002, 1, "8.01", "1,5"},        {"scan.udf", 0, 5, "0.50000", "1,5"},
      {"counts_137.uxd", 0, 4, "0.020000", "1,5"}, {"scan.jcp", 0, 2, "1.5406", "1,5"},
      {"two_scans.xrdml", 0, 17, "1471", "1,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Empty();
    std::ifstream in(Pattern(c.file));
    std::string text, changed;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      if (++n == c.line) {
        const std::size_t at = line.find(c.was);
        // If the fixture no longer holds the old value on that line, nothing would be spoiled and
        // the test would prove nothing.
        ASSERT_NE(at, std::string::npos);
        line.replace(at, std::string_view(c.was).size(), c.written);
        // A carriage return at the end of the line is cut from the copy used for comparing. The
        // line written to the file keeps it.
        changed = line.substr(0, line.find('\r'));
      }
      text += line + "\n";
    }
    // The altered file keeps its fixture's name, since the extension picks the format and the box
    // quotes the name.
    const std::string path = Write(c.file, text);
    if (c.button == 0)
      files::gui::Open_Pattern_Files(path);
    else
      With_Format(c.button, [&] { files::gui::Open_Pattern_Files(path); });
    EXPECT_EQ(List().nperfiles, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string box = Boxes().front();
    EXPECT_NE(box.find(std::string(c.file) + ", line " + std::to_string(c.line) + ":"), std::string::npos)
        << box;
    // The line as written (its start, for a line too long to quote whole),
    // then the caret line below it.
    const std::size_t quoted = box.find(vdl::Trimmed(changed, vdl::Trim::Both).substr(0, 100));
    ASSERT_NE(quoted, std::string::npos) << box;
    // The search for the caret starts at the quoted line, so one that stands earlier in the text
    // would not count.
    EXPECT_NE(box.find('^', quoted), std::string::npos) << box;
  }
}

// The loaders show nothing: each failure comes back with its file, and the
// opener shows it in its box (a notice in the information box).
TEST_F(Patterns_Test, LoadersGiveTheirFailuresBackForTheOpenerToShow) {
  Write("first.xy", "10 1\n11 2\n12 3\n");
  Write("falling.xy", "12 1\n11 2\n10 3\n");
  files::Read_Errors errors;
  // The loader takes the folder, the name, the number of the format and a list to which it adds
  // its failures. It returns false for a failure and leaves the list of profiles at its old count.
  EXPECT_TRUE(files::detail::Load_Pattern(dir.string(), "first.xy", 9, errors));
  EXPECT_FALSE(files::detail::Load_Pattern(dir.string(), "falling.xy", 9, errors));
  EXPECT_FALSE(files::detail::Load_Pattern(dir.string(), "missing.xy", 9, errors));
  EXPECT_EQ(List().nperfiles, 1);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(errors.size(), 2u);
  // Searching backwards from position 0 can match just at the start, so this asks whether the
  // message begins with the given text.
  EXPECT_EQ(errors[0].message.rfind("ERROR in file: falling.xy\r => falling.xy, line 3:", 0), 0u);
  // The range of a profile is its points': a last x written "156.090866",
  // which the free format reads a rounding below the last point's x, and
  // the same written with an exponent give one range.
  for (const char* last : {"156.090866", "1.56090866E+02"}) {
    std::string counts;
    // Writes 2920 counts of 5, ten to a line. From 10.140864 in steps of 0.05 the last point lies
    // at 10.140864 + 2919 * 0.05 = 156.090864, a little below the 156.090866 in the header.
    for (int k = 0; k < 2920; ++k) counts += k % 10 == 9 ? " 5\n" : " 5";
    Write("range.dat", std::string("10.140864 0.050000 ") + last + " range\n" + counts + "\n");
    ASSERT_TRUE(files::detail::Load_Pattern(dir.string(), "range.dat", 1, errors)) << last;
    // A new profile goes to the end, so the count is also its slot.
    const profiles::Plot_Profile& p = Profile(List().nperfiles);
    // Exact equality is meant: the maximum must be the last point itself and not the figure from
    // the header.
    EXPECT_EQ(p.x_max, p.x[static_cast<std::size_t>(p.n_points) - 1]) << last;
  }
  EXPECT_EQ(errors[0].file, (dir / "falling.xy").string());
  EXPECT_EQ(errors[1].file, (dir / "missing.xy").string());
  // The last field marks the entry as a notice, which is why the third box below has the
  // information title.
  errors.push_back({"Just so", "", 0, true});
  // Copied first, because showing the errors empties the list they are in.
  const std::string errors_shown = errors[0].message;
  files::gui::Show_Read_Errors(errors);
  EXPECT_TRUE(errors.empty());
  std::vector<std::string> titles;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Error Message", "Error Message", "Information Message"}));
  EXPECT_EQ(Boxes()[0], errors_shown);
}

// A raw file of three detectors: efficiencies 2, 0 (taken as 1) and 4,
// shifts 0, 0.5 and 1.
std::string Raw_File(const std::string& line2 = " lambda : 1.5940",
                     const std::string& line5 = " 0.0 0.5 1.0") {
  return std::string("ORX raw run 17\n") + line2 + "\n unused\n 2.0 0.0 4.0\n" + line5 +
         "\n div\n mon\n omega\n temp\n owner\n x\n descr\n"
         "10.0 100 200 400 295.5\n\n10.1 120 220 440 295.6\n10.2 140 240 480 295.7\n";
}

// Changes the first occurrence. The text to replace must be there: otherwise the position is past
// the end and replace throws, so a misspelt case cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST_F(Patterns_Test, RawFilesGiveOneProfileADetector) {
  const std::string raw = Write("run17.md20", Raw_File());
  // Pretends that two profiles are loaded, so the three detectors must go to slots 3 to 5 and
  // leave the first two alone.
  List().nperfiles = 2;
  List().profiles[1].x_variable = List().profiles[2].x_variable = "2theta";
  std::string message;
  ASSERT_TRUE(files::Read_Raw_ORX_File(raw, 3, List(), message)) << message;
  ASSERT_EQ(List().nperfiles, 5);
  EXPECT_EQ(Profile(3).title, "Detector No.      1 of run17.md20");
  EXPECT_EQ(Profile(5).title, "Detector No.      3 of run17.md20");
  // The shift is subtracted from the angle. The expected values are written as float subtractions,
  // so that they round the same way and can be compared exactly.
  EXPECT_EQ(Profile(4).x, (std::vector<float>{10.0f - 0.5f, 10.1f - 0.5f, 10.2f - 0.5f}));
  EXPECT_EQ(Profile(5).y, (std::vector<float>{400, 440, 480}));  // no correction chosen
  EXPECT_FLOAT_EQ(Profile(3).instr_const[0], 1.594f);
  EXPECT_EQ(Profile(3).n_points, 3);
  // The range is that of the shifted points: 10.0 less 0.5 for the second detector.
  EXPECT_FLOAT_EQ(Profile(4).x_min, 9.5f);
  EXPECT_FLOAT_EQ(Profile(5).y_max, 480);
  EXPECT_EQ(File(4).kind, "RAW");
  EXPECT_EQ(File(4).directory, dir.string());

  List().raw_efficiency_correction = true;
  ASSERT_TRUE(files::Read_Raw_ORX_File(raw, 3, List(), message));
  // Counts are divided by the efficiency of their detector: 100 / 2 gives 50, and 400 / 4 gives
  // 100 for the third. The same file is added again behind the first three profiles, in slots 6 to
  // 8.
  EXPECT_EQ(Profile(6).y, (std::vector<float>{50, 60, 70}));
  EXPECT_EQ(Profile(7).y, (std::vector<float>{200, 220, 240}));  // efficiency 0 counts as 1
  EXPECT_EQ(Profile(8).y, (std::vector<float>{100, 110, 120}));
  // A line 4 of words gives every detector the efficiency 1.
  ASSERT_TRUE(files::Read_Raw_ORX_File(
      Write("words.md20", Replaced(Raw_File(), " 2.0 0.0 4.0", " efficiencies")), 3, List(), message))
      << message;
  EXPECT_EQ(Profile(9).y, (std::vector<float>{100, 120, 140}));

  struct Case {
    std::string text;
    std::string message;
  } refused[] = {
      {Raw_File(" no wavelength here"), "ERROR: Reading line #2: wavelength"},
      {Raw_File(" lambda : x"), "ERROR: Reading line #2: wavelength"},
      {Raw_File(" lambda : 1.5940", " 0.0 zero"), "ERROR: Reading line #5: detectors shift"},
      {"one\n lambda : 1.5\n three\n 1 1 1\n 0 0 0\n six\n seven\n", "ERROR: Reading line #8: omega"},
      // A number that is not one, or a decimal comma, in the header or in a
      // step: refused with its line, never read as its first digits.
      {Raw_File(" lambda : 1,5940"), "ERROR: Reading line #2: wavelength"},
      {Raw_File(" lambda : 1.5940", " 0,0 0,5 1,0"), "ERROR: Reading line #5: detectors shift"},
      {Replaced(Raw_File(), " 2.0 0.0 4.0", " 2.0 abc 4.0"),
       "ERROR: Reading line #4: field 2 of the efficiencies, 'abc', is not a number"},
      {Replaced(Raw_File(), " 2.0 0.0 4.0", " 2,0 0.0 4.0"),
       "ERROR: Reading line #4: the efficiencies written with a decimal comma"},
      {Replaced(Raw_File(), "10.1 120 220", "10.1 120 abc"),
       "ERROR: Reading line #15 of bad.md20: field 3 of the angle, counts and temperature, 'abc', is not a "
       "number"},
      {Replaced(Raw_File(), "10.2 140 240 480 295.7", "10.2 140 240 480 295,7"),
       "ERROR: Reading line #16 of bad.md20: the angle, counts and temperature written with a decimal comma"},
  };
  for (const Case& c : refused) {
    const int before = List().nperfiles;
    EXPECT_FALSE(files::Read_Raw_ORX_File(Write("bad.md20", c.text), 3, List(), message));
    EXPECT_EQ(message, c.message);
    // Some of these files fail only at their last step, after good ones were read. The count must
    // stay as it was, with no detector half loaded.
    EXPECT_EQ(List().nperfiles, before);
  }
  EXPECT_FALSE(files::Read_Raw_ORX_File((dir / "none.md20").string(), 3, List(), message));
  EXPECT_EQ(message, "ERROR 00: File not found: " + (dir / "none.md20").string());
  // Two slots are free and the file has three detectors, so it is refused as a whole and the first
  // two do not go in.
  List().nperfiles = profiles::Max_Profiles - 2;
  EXPECT_FALSE(files::Read_Raw_ORX_File(raw, 3, List(), message));
  EXPECT_EQ(List().nperfiles, profiles::Max_Profiles - 2);
}

TEST_F(Patterns_Test, TheRawCommandChoosesDetectorsAndKeepsTheCorrection) {
  // The number after .md gives the count of detectors, in either case of letters. Another
  // extension gives 50.
  EXPECT_EQ(files::Raw_Detectors("/d/run.md70"), 70);
  EXPECT_EQ(files::Raw_Detectors("/d/RUN.MD20"), 20);
  EXPECT_EQ(files::Raw_Detectors("/d/run.raw"), 50);
  // Builds a file for twenty detectors, each with efficiency 2 and shift 0.1. Seven filler lines
  // bring the header to twelve lines, and two steps follow with counts of 100 and 200.
  std::string twenty = "run\n lambda : 1.5\n -\n";
  for (int d = 0; d < 20; ++d) twenty += " 2";
  twenty += "\n";
  for (int d = 0; d < 20; ++d) twenty += " 0.1";
  twenty += "\n -\n -\n -\n -\n -\n -\n -\n10.0";
  for (int d = 0; d < 20; ++d) twenty += " 100";
  twenty += " 290\n10.1";
  for (int d = 0; d < 20; ++d) twenty += " 200";
  twenty += " 290\n";
  const std::string raw = Write("run.md20", twenty);
  sc::Start({sc::Tick(1525), sc::Press(1)});
  files::gui::Open_Raw_ORX_File(raw);
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 20);
  EXPECT_TRUE(List().raw_efficiency_correction);
  sc::Start({sc::Tick(1526), sc::Press(1)});
  files::gui::Open_Raw_ORX_File(raw);
  sc::Stop();
  // The second load adds its twenty profiles behind the first twenty; the command does not start a
  // new list.
  EXPECT_EQ(List().nperfiles, 40);
  EXPECT_TRUE(List().raw_efficiency_correction);
  // Slot 21 is the first detector of the second load. Its count is 100 / 2 = 50, so the correction
  // was still in force, and its second angle is 10.1 - 0.1 = 10.0.
  EXPECT_FLOAT_EQ(Profile(21).y[0], 50);
  EXPECT_FLOAT_EQ(Profile(21).x[1], 10.0f);
  engine::Delete_All_Profiles();
  // Emptying the list also switches the correction off, so it does not carry over to the next set
  // of files.
  EXPECT_FALSE(List().raw_efficiency_correction);

  files::gui::Open_Raw_ORX_File(raw + '\0' + raw + '\0');
  EXPECT_EQ(Boxes().back(), "Trying to select more than one file!");
  EXPECT_EQ(List().nperfiles, 0);
}

TEST_F(Patterns_Test, BufferFilesRoundTrip) {
  Copy("xray.xy", "one.xy");
  Copy("xray.xy", "two.xy");
  files::gui::Open_Pattern_Files(dir.string() + '\0' + "one.xy" + '\0' + "two.xy" + '\0');
  std::string message;
  // Adds three raw profiles to the two patterns. They must not turn up in the buffer, which is to
  // hold two lines for five profiles.
  ASSERT_TRUE(files::Read_Raw_ORX_File(Write("r.md20", Raw_File()), 3, List(), message));
  ASSERT_EQ(List().nperfiles, 5);
  // An older, longer buffer is replaced whole.
  const std::string buffer = Write("set.buf", "old1\nold2\nold3\nold4\nold5\nold6\n");
  // The file dialog gets the name of the existing buffer, and the box that asks about replacing it
  // is answered with Yes.
  sc::Start({sc::Answer_File(buffer), sc::Answer_Box(kit::Button::Yes)});
  files::gui::Write_Buffer_File();
  sc::Stop();
  std::vector<std::string> lines;
  {
    std::ifstream in(buffer);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // Lines follow the slots. The selection was read from its end, so two.xy stands first.
  EXPECT_EQ(lines, (std::vector<std::string>{(dir / "two.xy").string(), (dir / "one.xy").string()}));

  engine::Delete_All_Profiles();
  // The x-space is set back to its mark for none, so the files from the buffer are not measured
  // against the earlier ones.
  engine::State().xspace = "----";
  With_Format(1010, [&] { files::gui::Load_Buffer_File(buffer); });
  ASSERT_EQ(List().nperfiles, 2);
  // A buffer is read from the top, unlike a selection, so writing and loading keep the order of
  // the slots.
  EXPECT_EQ(File(1).file_name, "two.xy");
  EXPECT_EQ(File(2).directory, dir.string());
  EXPECT_EQ(File(2).kind, "DATA");
  EXPECT_TRUE(List().uniform_profiles);
  // The buffer itself becomes the newest recent file and not the last pattern it names.
  EXPECT_EQ(engine::Config().recent_files[0], buffer);

  // Names without a folder are found beside the buffer; a title line sets
  // the graph's title; a mixed-case Comment is a name.
  engine::Delete_All_Profiles();
  engine::State().xspace = "----";
  // The line starting with ! is passed over, and the blank line ends the list, so three.xy is not
  // looked for. It does not exist, and trying to read it would fail the load.
  const std::string relative = Write("rel.buf",
                                     "! scans\nTITLE Temperature series\none.xy\n/two.xy\n\nthree.xy\n");
  With_Format(1010, [&] { files::gui::Load_Buffer_File(relative); });
  ASSERT_EQ(List().nperfiles, 2);
  EXPECT_EQ(File(1).directory, "");
  EXPECT_EQ(engine::Preferences().graph2d.multi_title, "Temperature series");
  // The length is checked as well, so blanks kept behind the title would be noticed.
  EXPECT_EQ(engine::Preferences().graph2d.multi_title.size(), 18u);
  sc::Start({sc::Answer_File(buffer), sc::Answer_Box(kit::Button::Yes)});
  files::gui::Write_Buffer_File();
  sc::Stop();
  std::ifstream in(buffer);
  std::string first;
  std::getline(in, first);
  // Folder, slash and name are joined even when the folder is empty, which gives a leading slash.
  // The "/two.xy" read above shows that such a line is found beside the buffer again.
  EXPECT_EQ(first, "/one.xy");
}

TEST_F(Patterns_Test, AFailedBufferLineGivesUpOnlyThisLoad) {
  Copy("xray.xy", "one.xy");
  files::gui::Open_Pattern_Files((dir / "one.xy").string());
  ASSERT_EQ(List().nperfiles, 1);
  // The first line would load and the second fails. The profile loaded from the first line must be
  // taken back, while the one from before this buffer stays.
  const std::string buffer = Write("bad.buf", "one.xy\nmissing.xy\none.xy\n");
  With_Format(1010, [&] { files::gui::Load_Buffer_File(buffer); });
  EXPECT_EQ(List().nperfiles, 1);
  EXPECT_EQ(Boxes().back().substr(0, 31), "ERROR Opening file: missing.xy\r");
  EXPECT_FALSE(List().uniform_profiles);

  // Cancelling the format leaves the buffer a recent file and loads nothing.
  sc::Start({sc::Press(2)});
  files::gui::Load_Buffer_File(Write("ok.buf", "one.xy\n"));
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 1);
  EXPECT_EQ(engine::Config().recent_files[0], (dir / "ok.buf").string());
  // A buffer that is not there, confirmed, says it cannot be read.
  kit::headless::Queue_Answer(kit::Button::OK);
  With_Format(1010, [&] { files::gui::Load_Buffer_File((dir / "none.buf").string()); });
  EXPECT_EQ(Boxes().back().substr(0, 26), "Unable to read buffer file");
}

}  // namespace
