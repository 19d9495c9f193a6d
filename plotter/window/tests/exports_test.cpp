// The files the main menu writes from a pattern of large counts (numpy's,
// tools/plotter/make_menu_export_fixtures.py), read back by the plotter
// itself with every digit a real holds; and the sigma of a sum, an average
// and a difference made through the menu, against numpy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace hl = kit::headless;
namespace en = plotter::engine;
using namespace plotter;

bool Menu(int command) { return window::Handle_Root(kit::Message{kit::Menu_Select, command, 0, 0, 0, 0, 0}); }

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The numbers of a line (free format), as floats.
std::vector<float> Numbers(const std::string& line) {
  std::vector<float> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(std::stof(w));
  return v;
}

// As read back, a value keeps the six digits a float holds.
void Expect_Digits(float back, float value, const std::string& what) {
  EXPECT_NEAR(back, value, 5e-6 * std::fabs(value)) << what;
}

class Menu_Exports_Test : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() / ("plotter_menu_exports_" + std::to_string(getpid()));
  fs::path was = fs::current_path();
  // The main window on copies of the fixtures, the first named on the
  // command line; the others opened through the menu.
  void Open(const std::vector<std::string>& names) {
    fs::create_directories(home);
    for (const std::string& n : names)
      fs::copy_file(fs::path(QS_TEST_DATA) / n, home / n, fs::copy_options::overwrite_existing);
    setenv("HOME", home.c_str(), 1);
    unsetenv("QUANDREL");
    hl::Reset();
    sc::Start({});
    ASSERT_TRUE(window::Start_Up({(home / names[0]).string(), "800", "500"}));
    fs::current_path(home);
    for (std::size_t k = 1; k < names.size(); ++k) {
      sc::Start({sc::Answer_File(names[k])});
      ASSERT_TRUE(Menu(en::Cmd_Open_Pattern));
    }
    ASSERT_EQ(profiles::List().nperfiles, static_cast<int>(names.size()));
  }
  void TearDown() override {
    en::cases::Close_Window_Session();
    fs::current_path(was);
    fs::remove_all(home);
  }
  static profiles::Plot_Profile& P(int i) { return profiles::List().profiles[static_cast<std::size_t>(i)]; }
  // Multiply Y of profile 1 by factor (the grid's row ticked, Apply, Exit).
  static void Multiply(const char* factor) {
    sc::Start({sc::Tick_Cell(en::Multiply_Grid, 2, 1), sc::Type_Cell(en::Multiply_Grid, 4, 1, factor),
               sc::Press(1532), sc::Press(1533)});
    ASSERT_TRUE(Menu(40162));
  }
  // The file opened again through the menu in its format (a button of the
  // format dialog, or none for an extension that names it): the profile
  // read.
  static const profiles::Plot_Profile& Reopen(const std::string& name, int format_button) {
    const int before = profiles::List().nperfiles;
    std::vector<sc::Act> acts = {sc::Answer_File(name)};
    if (format_button) acts.insert(acts.end(), {sc::Tick(format_button), sc::Press(1)});
    sc::Start(acts);
    EXPECT_TRUE(Menu(en::Cmd_Open_Pattern));
    EXPECT_EQ(profiles::List().nperfiles, before + 1) << name;
    return P(profiles::List().nperfiles);
  }
  // The boxes shown, less the questions whether to run a program on a file.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const hl::Call& c : hl::Calls())
      if (c.kind == hl::Call_Kind::Message_Box && c.text.rfind("Do you want to run", 0) != 0)
        texts.push_back(c.text);
    return texts;
  }
};

// No field of asterisks (TREOR's closing "END*" is a mark of its own).
void Expect_No_Asterisks(const fs::path& file) {
  ASSERT_TRUE(fs::exists(file)) << file;
  for (const std::string& l : Lines(file)) EXPECT_EQ(l.find("**"), std::string::npos) << file << ": " << l;
}

// The free-format and XY exports of counts up to 3.2e6, then times 1e4 and
// times -1e9, read back by the plotter: every count to six digits, never
// 1.3E+06 for 1253638.3.
TEST_F(Menu_Exports_Test, PatternsOfLargeCountsReadBackWithTheirDigits) {
  struct Step {
    const char* factor;  // Multiply Y before the exports, nullptr: none
    const char* name;
  };
  for (const Step& step : {Step{nullptr, "counts"}, Step{"1e4", "times_1e4"}, Step{"-1e9", "times_-1e9"}}) {
    SCOPED_TRACE(step.name);
    en::Delete_All_Profiles();
    Open({"large_counts.xy"});
    std::vector<float> y = P(1).y, v = P(1).sigma;
    ASSERT_EQ(y.size(), 40u);
    EXPECT_FLOAT_EQ(*std::min_element(y.begin(), y.end()), 150044.8f);
    EXPECT_FLOAT_EQ(*std::max_element(y.begin(), y.end()), 3.2e6f);
    if (step.factor) {
      Multiply(step.factor);
      const float f = std::stof(step.factor);
      for (std::size_t i = 0; i < y.size(); ++i) y[i] *= f, v[i] *= f * f;
      ASSERT_EQ(P(1).y, y);
    }
    const std::string dat = std::string(step.name) + ".dat", xys = std::string(step.name) + ".xys";
    sc::Start({sc::Answer_File(dat)});
    ASSERT_TRUE(Menu(en::Cmd_Save_Dat));
    sc::Start({sc::Press(1), sc::Answer_File(xys)});
    ASSERT_TRUE(Menu(en::Cmd_Save_Xys));
    Expect_No_Asterisks(dat);
    Expect_No_Asterisks(xys);
    const profiles::Plot_Profile& free = Reopen(dat, en::Data_Format_Buttons[0]);
    ASSERT_EQ(free.y.size(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
      Expect_Digits(free.y[i], y[i], dat + " point " + std::to_string(i));
    const profiles::Plot_Profile& xy = Reopen(xys, 0);
    ASSERT_EQ(xy.y.size(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      Expect_Digits(xy.y[i], y[i], xys + " point " + std::to_string(i));
      EXPECT_NEAR(xy.sigma[i], v[i], 1e-5 * v[i]) << xys << " variance " << i;
    }
    const std::vector<std::string> boxes = Boxes();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
}

// The peak lists and background files of a pattern of counts up to 3.2e10:
// the search's peak.aps and background.xy, the free list, Treor, Wavefind,
// Dicvol and Ito files, and the background points saved as a .bac, which
// the plotter opens again.
TEST_F(Menu_Exports_Test, PeakListsAndBackgroundFilesOfLargeCountsReadBack) {
  Open({"large_peaks.xy"});
  Multiply("1e4");
  const en::Plot_State& s = en::State();
  ASSERT_TRUE(Menu(en::Cmd_Peaks_Enable));
  sc::Start({sc::Press(1)});
  ASSERT_TRUE(Menu(en::Cmd_Detect_Peaks));
  ASSERT_GE(s.peaks.size(), 2u) << (Boxes().empty() ? std::string() : Boxes().back());
  EXPECT_GT(std::max_element(
                s.peaks.begin(), s.peaks.end(),
                [](const en::Detected_Peak& a, const en::Detected_Peak& b) { return a.height < b.height; })
                ->height,
            3e10f);
  struct Export {
    int command;
    std::vector<sc::Act> acts;
    const char* file;
    std::size_t first;  // the line of the first peak
  };
  const std::vector<Export> exports = {
      {en::Cmd_Save_Peaks_Free, {sc::Answer_File("free.aps")}, "free.aps", 3},
      {en::Cmd_Save_Peaks_Treor,
       {sc::Press(1), sc::Answer_File("treor.inp"), sc::Answer_Box(kit::Button::No)},
       "treor.inp",
       4},
      {en::Cmd_Save_Peaks_Dicvol,
       {sc::Press(1), sc::Answer_File("dicvol.dic"), sc::Answer_Box(kit::Button::No)},
       "dicvol.dic",
       10},
      {en::Cmd_Save_Peaks_Wavefind,
       {sc::Press(1), sc::Answer_File("wavefind.sat"), sc::Answer_Box(kit::Button::No)},
       "wavefind.sat",
       0},
  };
  std::vector<std::pair<std::string, std::size_t>> lists = {{"peak.aps", 3}};
  for (const Export& e : exports) {
    sc::Start(e.acts);
    ASSERT_TRUE(Menu(e.command)) << e.file;
    lists.emplace_back(e.file, e.first);
  }
  for (auto& [file, first] : lists) {
    SCOPED_TRACE(file);
    Expect_No_Asterisks(file);
    const std::vector<std::string> lines = Lines(file);
    if (file == "wavefind.sat")  // after its list keyword
      first = static_cast<std::size_t>(
                  std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("2THETA_LIST", 0) == 0; }) -
                  lines.begin()) +
              1;
    ASSERT_GE(lines.size(), first + s.peaks.size());
    for (std::size_t k = 0; k < s.peaks.size(); ++k) {
      const std::vector<float> n = Numbers(lines[first + k]);
      ASSERT_EQ(n.size(), 3u) << lines[first + k];
      Expect_Digits(n[0], s.peaks[k].x, "position " + std::to_string(k));
      Expect_Digits(n[1], s.peaks[k].height, "intensity " + std::to_string(k));
      Expect_Digits(n[2], s.peaks[k].third, "background " + std::to_string(k));
    }
  }

  // The background points: detected (background.xy), saved as a .bac and
  // opened again as an XY file.
  ASSERT_TRUE(Menu(en::Cmd_Background_Enable));
  sc::Start({sc::Press(1)});
  ASSERT_TRUE(Menu(en::Cmd_Detect_Background));
  const std::vector<en::Point> points = s.background_points;
  ASSERT_GE(points.size(), 2u);
  EXPECT_GT(points.front().y, 1e9f);
  Expect_No_Asterisks("background.xy");
  sc::Start({sc::Answer_File("points.bac")});
  ASSERT_TRUE(Menu(en::Cmd_Save_Background));
  Expect_No_Asterisks("points.bac");
  const profiles::Plot_Profile& back = Reopen("points.bac", en::Data_Format_Buttons[8]);
  ASSERT_EQ(back.y.size(), points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    Expect_Digits(back.x[k], points[k].x, "point x " + std::to_string(k));
    Expect_Digits(back.y[k], points[k].y, "point y " + std::to_string(k));
  }
  const std::vector<std::string> boxes = Boxes();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

std::map<std::string, std::vector<float>> Pair_Expected() {
  std::map<std::string, std::vector<float>> rows;
  for (const std::string& l : Lines(fs::path(QS_TEST_DATA) / "pair_expected.txt")) {
    if (l.empty() || l[0] == '#') continue;
    const std::size_t blank = l.find(' ');
    rows[l.substr(0, blank)] = Numbers(l.substr(blank));
  }
  return rows;
}

// Sum, Average and Difference give the new profile the propagated sigma:
// the square root of the summed variances (half of it for the average of
// two), never the first profile's sigma.
TEST_F(Menu_Exports_Test, SumAverageAndDifferencePropagateTheSigma) {
  Open({"pair_a.xy", "pair_b.xy"});
  const std::map<std::string, std::vector<float>> want = Pair_Expected();
  struct Operation {
    int command;
    std::vector<sc::Act> acts;
    const char* name;
  };
  const Operation operations[] = {
      {40100, {sc::Tick_Cell(en::Sum_Grid, 4, 1), sc::Tick_Cell(en::Sum_Grid, 4, 2), sc::Press(1)}, "sum"},
      {40123,
       {sc::Tick_Cell(en::Sum_Grid, 4, 1), sc::Tick_Cell(en::Sum_Grid, 4, 2), sc::Press(1)},
       "average"},
      {40101, {sc::Choose(1226, 1), sc::Choose(1227, 2), sc::Press(1)}, "difference"},
  };
  for (const Operation& o : operations) {
    SCOPED_TRACE(o.name);
    const int before = profiles::List().nperfiles;
    sc::Start(o.acts);
    ASSERT_TRUE(Menu(o.command));
    ASSERT_EQ(profiles::List().nperfiles, before + 1);
    const profiles::Plot_Profile& made = P(before + 1);
    const std::vector<float>& y = want.at(std::string(o.name) + "_y");
    const std::vector<float>& sigma = want.at(std::string(o.name) + "_sigma");
    const std::vector<float>& first = want.at("first_sigma");
    ASSERT_EQ(made.y.size(), y.size());
    ASSERT_EQ(made.sigma.size(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      EXPECT_NEAR(made.y[i], y[i], 2e-6 * std::fabs(y[i]) + 1e-4) << i;
      EXPECT_NEAR(std::sqrt(made.sigma[i]), sigma[i], 2e-6 * sigma[i]) << i;
      EXPECT_GT(std::fabs(std::sqrt(made.sigma[i]) - first[i]), 1e-3 * first[i]) << i;
    }
  }
}

}  // namespace
