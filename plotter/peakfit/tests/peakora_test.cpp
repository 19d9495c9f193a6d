// Peakora on a synthetic constant-wavelength pattern (pseudo-Voigt K-alpha
// doublets with Caglioti widths and Poisson noise) against scipy's fit of
// the same model (tools/plotter/make_peakfit_fixtures.py), on the PbSO4
// neutron pattern against cctbx's positions
// (tools/plotter/make_neutron_positions.py), the files it writes, and its
// refusals.
#include "plotter/peakfit/peakora.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/pik.hpp"
#include "plotter/peakfit/setup.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;
namespace sc = kit::scripted;
using namespace plotter;

// The synthetic pattern as read: the head's rows under their first word ("start", "fitted",
// "sigma", "truth" and so on), and the points. The tests use it both to fill the set-up and to
// judge the result.
struct Fixture {
  std::map<std::string, std::vector<double>> rows;
  std::vector<float> x, y;
};

// Reads in two stages: line by line up to the row "points", then number by number to the end of
// the file. The getline that finds "points" has already consumed its line, so the next read begins
// at the first x.
Fixture Read_Fixture() {
  Fixture f;
  std::ifstream in(std::string(QS_TEST_DATA) + "/cw_synthetic.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "points") break;
    for (double v; s >> v;) f.rows[key].push_back(v);
  }
  for (float x, y; in >> x >> y;) f.x.push_back(x), f.y.push_back(y);
  return f;
}

// Gives each test a window session and a work folder, and brings the fit's shared objects back to
// their defaults. The set-up in the engine's state is not reset here: a test calls Load or assigns
// a new Profile_Fit_State itself.
class Peakora_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.opened);
    // These accessors return objects that outlive a test, so the conditions, values or options of
    // one fit would otherwise carry over into the next.
    peakfit::Conditions() = vdl::least_squares::LSQ_Conditions{};
    peakfit::State() = vdl::least_squares::LSQ_State{};
    peakfit::Options() = peakfit::Fit_Options{};
  }
  en::cases::Window_Session window_;
  en::cases::Work_Folder folder_{"plotter_peakora"};
  // Profile 1 and the set-up of the fixture's start.
  static Fixture Load() {
    // Returned to the caller as well, which needs the fitted, sigma and truth rows for its
    // comparisons.
    Fixture fx = Read_Fixture();
    profiles::Plot_Profile_List& list = profiles::List();
    // Profiles and files are counted from 1. Setting the count to 1 also drops the peak curves
    // that an earlier run in the same test may have added.
    list.nperfiles = 1;
    profiles::Plot_Profile& p = list.profiles[1];
    p.title = "synthetic doublets";
    p.x_variable = "2theta";
    p.x = fx.x;
    p.y = fx.y;
    p.sigma = fx.y;  // variances
    p.alloc_x = p.alloc_y = p.alloc_sigma = true;
    p.n_points = static_cast<std::int32_t>(p.x.size());
    p.x_min = p.x.front(), p.x_max = p.x.back();
    list.files[1].file_name = "synthetic.dat";
    en::Profile_Fit_State& f = en::State().fit;
    // The start row holds the 16 free values: five globals (s[0] to s[4]), three background
    // heights (s[5] to s[7]), then position and height in turn for four peaks from s[8].
    const std::vector<double>& s = fx.rows["start"];
    f.lambda = {static_cast<float>(fx.rows["lambda"][0]), static_cast<float>(fx.rows["lambda"][1])};
    f.ka_ratio = static_cast<float>(fx.rows["lambda"][2]);
    f.wave_mode = 1;
    // The ratio is kept in the options apart from the two wavelengths, so it must be set again
    // whenever they change.
    peakfit::Options().lambda_ratio = f.lambda[1] / f.lambda[0];
    f.line1.x = static_cast<float>(fx.rows["range"][0]);
    f.line2.x = static_cast<float>(fx.rows["range"][1]);
    // Slot 3 has no value in the start row: it is set to 0 and held by its flag, which is why s[3]
    // and s[4] land in slots 4 and 5.
    f.glob = {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]), 0,
              static_cast<float>(s[3]), static_cast<float>(s[4])};
    f.glob_flag = {1, 1, 1, 0, 1, 1};
    en::State().background_points.clear();
    for (std::size_t i = 0; i < 3; ++i) {
      en::State().background_points.push_back(
          en::Point{static_cast<float>(fx.rows["background"][i]), static_cast<float>(s[5 + i])});
      f.bac_flag[i] = 1;
    }
    f.npeaks = 4;
    for (std::size_t k = 0; k < 4; ++k) {
      en::Fit_Peak& pk = f.peaks[k];
      // For the last peak, k = 3, these are s[14] and s[15], the end of the row.
      pk.position = static_cast<float>(s[8 + 2 * k]);
      pk.height = static_cast<float>(s[9 + 2 * k]);
      pk.in_use = 1;
      pk.flags = {1, 1, 0, 0, 0, 0};
    }
    f.cycles = 300;
    return fx;
  }
};

// The state's indices of the fixture's free values.
const std::vector<std::size_t> Free_Index = {3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 16, 17, 20, 21, 24, 25};

TEST_F(Peakora_Test, RefinesAsScipyDoesAndFindsTheTruth) {
  const Fixture fx = Load();
  // Turns the set-up made by Load into the parameter list and returns the number of peaks; the run
  // below starts from that list.
  ASSERT_EQ(peakfit::Build_CW_Parameters(), 4);
  ASSERT_EQ(peakfit::Run_Peakora("synthetic.dat", profiles::List().profiles[1]), 0);
  const vdl::least_squares::LSQ_State& st = peakfit::State();
  EXPECT_TRUE(peakfit::Conditions().converged);
  // Five globals, three background heights, and position and intensity of four peaks: 5 + 3 + 8 =
  // 16, the length of Free_Index.
  EXPECT_EQ(peakfit::Conditions().free_params, 16);
  const std::vector<double>& fitted = fx.rows.at("fitted");
  const std::vector<double>& sigma = fx.rows.at("sigma");
  const std::vector<double>& truth = fx.rows.at("truth");
  // q walks the fixture's rows, which hold free values only; k is the same value's place in the
  // full state. The globals stand at 3 to 8 with the held one at 6, the background at 9 to 11, and
  // peak n starts at 12 + 4n. For q = 12 that is k = 20, the third peak's position.
  for (std::size_t q = 0; q < Free_Index.size(); ++q) {
    const std::size_t k = Free_Index[q];
    EXPECT_NEAR(st.values[k], fitted[q], sigma[q]) << st.names[k];
    EXPECT_NEAR(st.values[k], truth[q], 3 * sigma[q]) << st.names[k];
    EXPECT_NEAR(st.sigmas[k], sigma[q], 0.1 * sigma[q]) << st.names[k];
  }
  // The profile's calculated curve over the range, its observed values
  // outside, the peaks as reflections, the set-up updated.
  const profiles::Plot_Profile& p = profiles::List().profiles[1];
  EXPECT_EQ(p.y_calc.front(), p.y.front());  // 20.0 is not fitted
  // Point 265 lies inside the fitted range, so its calculated value comes from the model and not
  // from the observed count.
  EXPECT_NE(p.y_calc[265], p.y[265]);
  EXPECT_EQ(profiles::List().files[1].nrefl, 4);
  EXPECT_EQ(profiles::List().files[1].refl_label[3], "Peak #   4");
  // Entry 12 of the fitted row is the third peak's position, after five globals, three background
  // heights and two peaks of two values.
  EXPECT_NEAR(profiles::List().files[1].refl_pos[2], fitted[12], 0.01);
  EXPECT_EQ(en::State().fit.peaks[2].position, st.values[20]);
  EXPECT_EQ(en::State().background_points[1].y, st.values[10]);
  EXPECT_TRUE(en::State().fit.done);
  EXPECT_TRUE(peakfit::Options().fit_done);
  EXPECT_TRUE(fs::exists("synthetic_pf.out"));
  ASSERT_TRUE(fs::exists("synthetic-0200-0600.pik"));
  // The written file reads back the fit.
  std::string message;
  const float position = en::State().fit.peaks[3].position;
  // Cleared first, so that the check below can pass only if the file really supplies the position.
  en::State().fit.peaks[3].position = 0;
  ASSERT_TRUE(peakfit::Read_Pik_File("synthetic-0200-0600.pik", message)) << message;
  EXPECT_NEAR(en::State().fit.peaks[3].position, position, 1e-5);
}

TEST_F(Peakora_Test, IndividualPeaksResolutionLinesAndRefusals) {
  Load();
  peakfit::Options().plot_peaks = true;
  peakfit::Options().create_irf = true;
  // Three cycles are too few to converge from this start, which brings up the question that the
  // scripted answer below replies to.
  en::State().fit.cycles = 3;  // stops short: the question is asked, No ends it
  peakfit::Build_CW_Parameters();
  // The answer has to be queued before the run, because the box opens while the run is under way.
  sc::Start({sc::Answer_Box(kit::Button::No)});
  ASSERT_EQ(peakfit::Run_Peakora("synthetic.dat", profiles::List().profiles[1]), 0);
  sc::Stop();
  EXPECT_FALSE(peakfit::Conditions().converged);
  bool asked = false;
  // The transcript shows that the box did appear; without this check a run that never asked would
  // pass too.
  for (const std::string& t : sc::Transcript()) asked = asked || t.find("box") != std::string::npos;
  EXPECT_TRUE(asked);
  // The pattern itself and one curve for each of the four peaks. The curves follow the pattern, so
  // file 3 belongs to peak 2.
  EXPECT_EQ(profiles::List().nperfiles, 5);
  EXPECT_EQ(profiles::List().files[3].file_name, "Peak_number:  2");
  std::ifstream irf("synthetic_pf.irf");
  std::vector<std::string> lines;
  for (std::string l; std::getline(irf, l);) lines.push_back(l);
  // Two lines of head, the second giving the number of points, and one line for each of the four
  // peaks.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "       4    <<<< Include number of points in the following list");
  EXPECT_EQ(lines[2].size(), 62u);
  // The table is expected here although the test sets plot_peaks and not save_calc.
  EXPECT_TRUE(fs::exists("peakora_obscalc.xyy"));

  // Fewer points than refined parameters: refused before the fit.
  Load();
  // The window is cut to a tenth of a degree while all 16 parameters stay free. Load has restored
  // the rest of the set-up, which the short fit above had changed.
  en::State().fit.line1.x = 40, en::State().fit.line2.x = 40.1f;
  peakfit::Build_CW_Parameters();
  EXPECT_EQ(peakfit::Run_Peakora("synthetic.dat", profiles::List().profiles[1]), 1);
}

// "Save Calculated Pattern" writes the table of x, observed and calculated
// counts without the peaks' curves; "Create .IPC File" the peaks'
// positions and intensities with their deviations.
TEST_F(Peakora_Test, SavedPatternAndIntegratedIntensities) {
  Load();
  peakfit::Options().save_calc = true;
  peakfit::Options().create_ipc = true;
  ASSERT_EQ(peakfit::Build_CW_Parameters(), 4);
  ASSERT_EQ(peakfit::Run_Peakora("synthetic.dat", profiles::List().profiles[1]), 0);
  const profiles::Plot_Profile& p = profiles::List().profiles[1];
  std::ifstream table("peakora_obscalc.xyy");
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line);) rows.push_back(line);
  // One row for each point of the whole profile, also for those outside the fitted range.
  ASSERT_EQ(rows.size(), p.x.size());
  // The x column and two columns of counts, 12 characters each, make 36. The format has room for
  // 17 counts, but output ends with the last value given.
  EXPECT_EQ(rows[265].size(), 36u);  // three columns
  EXPECT_EQ(rows[265], records::Formatted_Text("(F12.4,17F12.2)", {p.x[265], p.y[265], p.y_calc[265]}));
  std::ifstream ipc("synthetic_pf.ipc");
  std::vector<std::array<double, 4>> peaks;
  for (std::string line; std::getline(ipc, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::array<double, 4> v{};
    std::istringstream(line) >> v[0] >> v[1] >> v[2] >> v[3];
    peaks.push_back(v);
  }
  const vdl::least_squares::LSQ_State& st = peakfit::State();
  ASSERT_EQ(peaks.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    // Peak k starts at 12 + 4k, after the background: the last peak has its position at 24 and its
    // intensity at 25. The file sets each value beside its deviation.
    const std::size_t j = 12 + 4 * k;
    EXPECT_NEAR(peaks[k][0], st.values[j], 1e-5);
    EXPECT_NEAR(peaks[k][1], st.sigmas[j], 1e-5);
    EXPECT_NEAR(peaks[k][2], st.values[j + 1], 1e-3);
    EXPECT_NEAR(peaks[k][3], st.sigmas[j + 1], 1e-3);
  }
}

// Isolated strong reflections of examples/pbso4/neutron.dat above 60
// degrees, each fitted alone over +-1 width with the widths and mixing qd2k
// refines: each position within 0.02 degrees of cctbx's plus qd2k's zero.
TEST_F(Peakora_Test, NeutronReflectionsStandAtCctbxPositionsPlusTheZero) {
  std::map<std::string, std::vector<double>> head;
  std::vector<std::array<double, 2>> reflections;  // 2theta, width
  std::ifstream in(std::string(QS_TEST_DATA) + "/neutron_positions.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    // A line that begins with a digit is a reflection: 2theta, three indices and the width. The
    // indices are read only to reach the width.
    if (std::isdigit(static_cast<unsigned char>(line[0]))) {
      double t = 0, h = 0, k = 0, l = 0, w = 0;
      s >> t >> h >> k >> l >> w;
      reflections.push_back({t, w});
      continue;
    }
    std::string key;
    s >> key;
    // Of a head line's words, those ending in a digit are taken as numbers and the others, such as
    // a unit, are dropped. A word that ends in a digit must also begin as a number, or stod
    // throws.
    for (std::string word; s >> word;)
      if (std::isdigit(static_cast<unsigned char>(word.back()))) head[key].push_back(std::stod(word));
  }
  ASSERT_GE(reflections.size(), 4u);
  std::ifstream data(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat");
  std::string title;
  float start = 0, step = 0;
  // The first line holds the start, the step and then text; getline takes the rest of it so that
  // the counts begin on the next line.
  data >> start >> step;
  std::getline(data, title);
  std::vector<float> xs, ys;
  // The file has no x column. The position is computed before the push, so the first count gets
  // start itself, and multiplying the step by the index keeps rounding errors from adding up.
  for (float c; data >> c;) xs.push_back(start + step * static_cast<float>(xs.size())), ys.push_back(c);
  ASSERT_EQ(xs.size(), 2920u);
  const double zero = head["zero"][0];
  const std::vector<double>& uvw = head["uvw"];

  for (const auto& [two_theta, width] : reflections) {
    SCOPED_TRACE(two_theta);
    // The variances: the counts.
    profiles::Plot_Profile& p = en::cases::Load_Profile_1(xs, ys, ys, "2theta", "neutron.dat");
    en::Profile_Fit_State& f = en::State().fit;
    // A new state for each reflection, so no flag, peak or result of the previous fit stays
    // behind.
    f = en::Profile_Fit_State{};
    // Both wavelengths are the same and wave_mode is 0, in contrast to the doublets of the
    // synthetic pattern.
    f.lambda = {static_cast<float>(head["lambda"][0]), static_cast<float>(head["lambda"][0])};
    f.wave_mode = 0;
    const auto centre = static_cast<float>(two_theta + zero);
    f.line1.x = centre - static_cast<float>(width), f.line2.x = centre + static_cast<float>(width);
    // The first three values of the row fill slots 0 to 2 and the fourth goes to slot 4. The
    // globals' flags are not touched here and keep what the new state gave them.
    f.glob = {static_cast<float>(uvw[0]), static_cast<float>(uvw[1]),
              static_cast<float>(uvw[2]), 0,
              static_cast<float>(uvw[3]), 0};
    // low starts far above the counts, so the first point in the window replaces it; top starts at
    // 0 and at follows the highest point.
    float top = 0, at = 0, low = 1e9f;
    for (std::size_t i = 0; i < xs.size(); ++i)
      if (xs[i] > f.line1.x && xs[i] < f.line2.x) {
        if (ys[i] > top) top = ys[i], at = xs[i];
        low = std::min(low, ys[i]);
      }
    // Two points of equal height at the ends of the window start the background as a level line;
    // both heights are free.
    en::State().background_points = {en::Point{f.line1.x, low}, en::Point{f.line2.x, low}};
    f.bac_flag[0] = f.bac_flag[1] = 1;
    f.npeaks = 1;
    f.peaks[0].position = at;
    // The starting intensity is the height over the background times the width: 200 counts and a
    // width of 0.4 give 80.
    f.peaks[0].height = (top - low) * static_cast<float>(width);
    f.peaks[0].in_use = 1;
    f.peaks[0].flags = {1, 1, 0, 0, 0, 0};
    f.cycles = 100;
    ASSERT_EQ(peakfit::Build_CW_Parameters(), 1);
    ASSERT_EQ(peakfit::Run_Peakora("neutron.dat", p), 0);
    // The background begins at index 9 and has two points here, so the peak's position is at 11,
    // not at 12 as with three points.
    EXPECT_NEAR(peakfit::State().values[9 + 2], two_theta + zero, 0.02);
  }
}

TEST(Brent, FindsTheZeroOfABracketedFunction) {
  bool bracketed = false;
  // The function is -2 at 0 and 2 at 2, so the interval holds a change of sign.
  const float r = peakfit::Find_Root_Brent([](float x) { return x * x - 2; }, 0, 2, 1e-6f, bracketed);
  EXPECT_TRUE(bracketed);
  EXPECT_NEAR(r, std::sqrt(2.0f), 1e-6);
  // Here the ends give 1 and 5, with no change of sign: only the flag is checked, not the returned
  // value.
  peakfit::Find_Root_Brent([](float x) { return x * x + 1; }, 0, 2, 1e-6f, bracketed);
  EXPECT_FALSE(bracketed);
}

}  // namespace
