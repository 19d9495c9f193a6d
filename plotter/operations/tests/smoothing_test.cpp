// The smoothing filters against numpy (tools/plotter/make_smoothing_fixture.py)
// and their dialog, scripted.
#include "plotter/operations/smoothing.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/tests/dialog_fixture.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace sc = kit::scripted;
namespace en = plotter::engine;
namespace fs = std::filesystem;
using namespace plotter;

// Checks the smoothing filters in two ways: directly against reference values from smoothing.txt,
// and through their dialogs, driven by scripted acts. Read_Cases feeds both: the numeric test runs
// through the cases it returns, while the dialog fixture loads one of them into two profiles. The
// dialog tests work on the global profile list and engine state, which SetUp prepares again for
// each test. A script must be started with sc::Start before the smoothing command it drives is
// called.
struct Fixture_Case {
  std::string kind;
  float p = 0;
  std::vector<float> in;
  std::vector<double> out;
};

// A "five" or "window" line opens a case and the "in" and "out" lines after it append to that
// latest case, so a heading has to come first. A file that does not open gives an empty list, not
// an error.
std::vector<Fixture_Case> Read_Cases() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/smoothing.txt");
  std::vector<Fixture_Case> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "five" || word == "window") {
      cases.push_back({word, 0, {}, {}});
      // n is read only to get past it to p; the length used is that of the "in" values.
      int n = 0;
      s >> n >> cases.back().p;
    } else if (word == "in") {
      for (float v; s >> v;) cases.back().in.push_back(v);
    } else if (word == "out") {
      for (double v; s >> v;) cases.back().out.push_back(v);
    }
  }
  return cases;
}

TEST(Smoothing, FivePointsAndTheFourierWindowEqualNumpy) {
  const std::vector<Fixture_Case> cases = Read_Cases();
  // Without this count a missing data file would pass, as the loop would have nothing to compare.
  ASSERT_EQ(cases.size(), 10u);
  for (const Fixture_Case& c : cases) {
    std::vector<float> y = c.in;
    if (c.kind == "five")
      operations::Smooth_Five_Points(y);
    else
      operations::Smooth_FFT_Window(y, static_cast<int>(y.size()), c.p);
    ASSERT_EQ(y.size(), c.out.size());
    // The tolerance follows the largest reference value but never drops below that for 1: a peak
    // of 5000 allows 0.1, a curve below 1 allows 2e-5.
    double scale = 1;
    for (double v : c.out) scale = std::max(scale, std::fabs(v));
    for (std::size_t k = 0; k < y.size(); ++k)
      EXPECT_NEAR(y[k], c.out[k], 2e-5 * scale)
          << c.kind << " " << c.in.size() << " p " << c.p << " at " << k;
  }
}

class Smoothing_Dialog : public operations::cases::Folder_Dialog_Test {
 protected:
  void SetUp() override {
    Folder_Dialog_Test::SetUp();
    // The refusal test ticks 1021 for all profiles, a choice that the single mode does not offer.
    en::Set_Mode_Multi();
    // Profile 1 the noisy peak of the fixture; 2 a refinement profile.
    const std::vector<Fixture_Case> cases = Read_Cases();
    auto& list = profiles::List();
    list.nperfiles = 2;
    for (int i = 1; i <= 2; ++i) {
      profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
      // Both profiles get the same curve, so one saved copy serves as the baseline for either. The
      // data file must hold at least five cases.
      p.y = cases[4].in;
      p.n_points = static_cast<int>(p.y.size());
      // The zero abscissas are what the 0.00000 in the first efficiency line comes from.
      p.x.assign(p.y.size(), 0.0f);
      list.files[static_cast<std::size_t>(i)].file_name = i == 1 ? "noisy.dat" : "pbso4.prf";
      list.files[static_cast<std::size_t>(i)].kind = i == 1 ? "DATA" : "PRF";
    }
  }
  static const profiles::Plot_Profile& P(int i) {
    return profiles::List().profiles[static_cast<std::size_t>(i)];
  }
};

TEST_F(Smoothing_Dialog, AFourierCopyWritesTheEfficiencyThatGivesItBack) {
  const std::vector<Fixture_Case> cases = Read_Cases();
  sc::Start({sc::Type(1282, "8"), sc::Tick(1330), sc::Tick(1647), sc::Press(1)});
  operations::Smooth_Fourier();
  ASSERT_EQ(profiles::List().nperfiles, 3);
  EXPECT_EQ(profiles::List().files[3].file_name, "<smoothing>");
  EXPECT_EQ(profiles::List().files[3].kind, "SMOO      ");
  EXPECT_EQ(P(3).title, "Smoothing Fourier of noisy.dat");
  for (std::size_t k = 0; k < P(3).y.size(); ++k) EXPECT_NEAR(P(3).y[k], cases[4].out[k], 0.05) << k;
  EXPECT_EQ(P(1).y, cases[4].in);  // the first profile stays as it was
  // The efficiency file: raw / smoothed a line; raw divided by it is the
  // smoothed copy.
  std::ifstream eff(operations::Efficiency_File);
  std::vector<std::string> lines;
  for (std::string l; std::getline(eff, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), P(1).y.size());
  // The point number takes 5 characters and the abscissa 14, so the ratio starts at offset 19 and
  // fills the remaining 14.
  EXPECT_EQ(lines[0].size(), 33u);
  EXPECT_EQ(lines[0].substr(0, 19), "    1       0.00000");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double r = std::stod(lines[k].substr(19));
    // The ratio was rounded when written, hence a relative tolerance with a small floor: a
    // smoothed value of 100 may be off by 0.011.
    EXPECT_NEAR(P(1).y[k] / r, P(3).y[k], 1e-4 * std::fabs(P(3).y[k]) + 1e-3) << k;
  }
  EXPECT_FALSE(fs::exists(std::string(operations::Efficiency_File) + ".tmp"));

  // An efficiency file that cannot be written (a folder of its name) is
  // said in a box naming it and why, and the session ends 1.
  fs::remove(operations::Efficiency_File);
  fs::create_directory(operations::Efficiency_File);
  kit::headless::Reset();
  // Cleared first, so that a true flag afterwards can only come from this run.
  engine::State().unwritten = false;
  sc::Start(
      {sc::Type(1282, "8"), sc::Tick(1330), sc::Tick(1647), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  operations::Smooth_Fourier();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "The efficiency file spectrel-2006.eff could not be written: is a directory");
  EXPECT_TRUE(engine::State().unwritten);
  // The folder and the flag outlive the test, so both are undone for whatever runs next.
  fs::remove(operations::Efficiency_File);
  engine::State().unwritten = false;
}

TEST_F(Smoothing_Dialog, TheCommandsRefuseWhatTheyCannotSmooth) {
  // One run per row, with the exact list of boxes expected, so an extra box fails as well as a
  // missing one. The window of 251 is refused here and 250 accepted further down, which pins the
  // upper limit.
  struct Case {
    bool fourier;
    std::vector<sc::Act> acts;
    std::vector<std::string> boxes;
    bool first_changed, second_changed;
  } cases[] = {
      {true, {sc::Type(1282, "251"), sc::Press(1)}, {"Incorrect value of parameter"}, false, false},
      {true, {sc::Type(1282, "0"), sc::Press(1)}, {"Incorrect value of parameter"}, false, false},
      {true,
       {sc::Tick(1021), sc::Press(1)},
       {"Profile pbso4.prf\ris not of DATA type. It will be ignored"},
       true,
       false},
      {false,
       {sc::Tick(1021), sc::Press(1)},
       {"Profile pbso4.prf\ris of PRF type. It will be ignored"},
       true,
       false},
      {false, {sc::Press(2)}, {}, false, false},
  };
  const std::vector<float> original = P(1).y;
  for (const Case& c : cases) {
    // An earlier row may have smoothed a profile, so both start from the same data again.
    profiles::List().profiles[1].y = original;
    profiles::List().profiles[2].y = original;
    kit::headless::Reset();
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, en::Main_Menu));
    sc::Start(c.acts);
    if (c.fourier)
      operations::Smooth_Fourier();
    else
      operations::Smooth_Polynomial();
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(P(1).y != original, c.first_changed);
    EXPECT_EQ(P(2).y != original, c.second_changed);
    EXPECT_EQ(profiles::List().nperfiles, 2);
  }
  // A "MONO" first profile is refused by both; a 250-point window and the
  // polynomial filter take a "RAW" one.
  profiles::List().files[1].kind = "MONO";
  for (bool fourier : {true, false}) {
    sc::Start({sc::Press(1)});
    fourier ? operations::Smooth_Fourier() : operations::Smooth_Polynomial();
    EXPECT_EQ(Boxes().back(), "Operation not permitted over this profile type");
  }
  profiles::List().files[1].kind = "RAW";
  sc::Start({sc::Press(1)});
  operations::Smooth_Polynomial();
  // Profile 1 still holds the original here, because the last row of the table and both refused
  // runs left it alone; a difference therefore proves that this run smoothed it.
  EXPECT_NE(P(1).y, original);
  profiles::List().files[1].kind = "DATA";
  sc::Start({sc::Type(1282, "250"), sc::Press(1)});
  // Boxes are not reset before this run, so the count before and after is compared instead of
  // expecting none.
  const std::size_t boxes = Boxes().size();
  operations::Smooth_Fourier();
  EXPECT_EQ(Boxes().size(), boxes);
  // In the single mode "All profiles" cannot be chosen: the first alone.
  en::Set_Mode_Single();
  profiles::List().profiles[1].y = original;
  // With profile 2 now of an accepted kind, only the single mode can explain why it stays
  // unchanged.
  profiles::List().files[2].kind = "DATA";
  sc::Start({sc::Tick(1021), sc::Press(1)});
  operations::Smooth_Polynomial();
  EXPECT_NE(P(1).y, original);
  EXPECT_EQ(P(2).y, original);
}

}  // namespace
