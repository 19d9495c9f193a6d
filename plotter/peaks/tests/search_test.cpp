// The automatic search on synthetic patterns (peaks of known place over a
// sloping background) and on PbSO4's refinement profile, whose calculated
// reflection positions say where the peaks are.
#include "plotter/peaks/search.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter/files/prf_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace plotter::peaks;
using plotter::profiles::Plot_Profile;

// Runs the peak search on patterns whose answer is known and checks the returned positions,
// intensities and backgrounds as well as the text files the search writes. Pattern() builds the
// curves from Peak records. The fixture gives each test default search conditions and a scratch
// working directory, since the output files go to the current directory. The mode string selects
// peaks, background points or satellites, and one Search_Result is often reused to show that
// nothing is left over from an earlier search. The last test compares the search with a real
// refinement profile.
struct Peak {
  float x, height, fwhm;
};

// Gaussians over the background 100 + 0.5 x on a grid of step 0.05.
Plot_Profile Pattern(float x0, float x1, const std::vector<Peak>& peaks) {
  Plot_Profile p;
  p.file_name = "synthetic.dat";
  p.format_tag = "XYSIGMA";
  for (float x = x0; x <= x1 + 1e-4f; x += 0.05f) {
    double y = 100 + 0.5 * x;
    for (const Peak& k : peaks) {
      // Converts the full width at half maximum to a sigma: 0.3 / 2.35482 is about 0.127.
      const double s = k.fwhm / 2.35482;
      y += k.height * std::exp(-0.5 * (x - k.x) * (x - k.x) / (s * s));
    }
    p.x.push_back(x);
    p.y.push_back(static_cast<float>(y));
  }
  p.n_points = static_cast<std::int32_t>(p.x.size());
  // Only x and y are marked present, so a satellite search has no calculated or background curve
  // until a test adds them.
  p.alloc_x = p.alloc_y = true;
  return p;
}

// A file that cannot be opened gives an empty list, so the callers' size checks also catch a
// missing file.
std::vector<std::string> Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Search_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The conditions are shared by the whole process and one test changes the peak type, so they
    // are reset both before and after each test.
    Conditions() = Search_Conditions{};
    old_ = fs::current_path();
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("plotter_search_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The working directory is restored first, so that the scratch directory is no longer in use
    // when it is removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
    Conditions() = Search_Conditions{};
  }
  fs::path old_, dir_;
};

TEST_F(Search_Test, PeaksAreFoundAtTheirPlacesOverTheirBackground) {
  const std::vector<Peak> truth = {{22.0f, 900, 0.3f}, {30.0f, 400, 0.4f}, {41.5f, 2000, 0.25f}};
  const Plot_Profile p = Pattern(15, 50, truth);
  Search_Result r;
  std::string message;
  ASSERT_TRUE(Search_Peaks_Background(p, 10, 60, " ", r, message)) << message;
  ASSERT_EQ(r.count, 3);
  for (std::size_t k = 0; k < truth.size(); ++k) {
    EXPECT_NEAR(r.position[k], truth[k].x, 0.05) << k;
    // The intensity is the full height of the curve, background included: about 100 + 11 + 900 =
    // 1011 for the peak at 22.
    EXPECT_NEAR(r.intensity[k], 100 + 0.5 * truth[k].x + truth[k].height, 0.02 * truth[k].height) << k;
    EXPECT_NEAR(r.background[k], 100 + 0.5 * truth[k].x, 5) << k;
  }
  const std::vector<std::string> aps = Lines("peak.aps");
  // Three header lines and one line for each of the three peaks.
  ASSERT_EQ(aps.size(), 6u);
  EXPECT_EQ(aps[0], "! Data file: synthetic.dat");
  EXPECT_EQ(aps[1], "! Format:    XYSIGMA");
  EXPECT_EQ(aps[2], "! peak_position   peak_intensity   background");
  // Three columns of 15 characters, which is why the position is read from the first 15.
  EXPECT_EQ(aps[3].size(), 45u);
  EXPECT_NEAR(std::stof(aps[3].substr(0, 15)), r.position[0], 1e-5);

  // The background mode: points on the background line, written too.
  ASSERT_TRUE(Search_Peaks_Background(p, 10, 60, "background", r, message)) << message;
  EXPECT_GE(r.count, 2);
  // The result still held three backgrounds from the peak search, so this mode has to empty them.
  // The background value itself is returned as the intensity.
  EXPECT_TRUE(r.background.empty());
  for (int k = 0; k < r.count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_NEAR(r.intensity[i], 100 + 0.5 * r.position[i], 0.5) << r.position[i];
    if (k > 0) {
      EXPECT_GT(r.position[i], r.position[i - 1]);
    }
  }
  const std::vector<std::string> xy = Lines("background.xy");
  ASSERT_EQ(xy.size(), static_cast<std::size_t>(r.count) + 3);
  EXPECT_EQ(xy[2], "! position      background_value");
  EXPECT_EQ(xy[3].size(), 30u);
}

TEST_F(Search_Test, RangesAndCurvesWithoutPeaksFail) {
  Search_Result r;
  // An arbitrary count that a failed search must leave untouched.
  r.count = 7;
  std::string message;
  const Plot_Profile p = Pattern(15, 50, {{30, 500, 0.3f}});
  // Four points shown (15.00 ... 15.15).
  EXPECT_FALSE(Search_Peaks_Background(p, 10, 15.16f, " ", r, message));
  EXPECT_EQ(message, Too_Few_Background);
  EXPECT_EQ(r.count, 7);
  // A rising step: flat ends, no maximum.
  Plot_Profile step = p;
  // The curve climbs from about 100 to 300 around x = 30 without ever falling, so no point stands
  // above both its sides.
  for (std::size_t i = 0; i < step.x.size(); ++i)
    step.y[i] = static_cast<float>(200 + 100 * std::tanh((step.x[i] - 30) / 3));
  EXPECT_FALSE(Search_Peaks_Background(step, 10, 60, " ", r, message));
  EXPECT_EQ(message, No_Peak);
  // Satellites need the calculated and background curves.
  EXPECT_FALSE(Search_Peaks_Background(p, 10, 60, "satellites", r, message));
  // None of the three failed searches may leave an output file behind.
  EXPECT_FALSE(fs::exists("peak.aps"));
  // A second search is judged on its own.
  EXPECT_TRUE(Search_Peaks_Background(p, 10, 60, " ", r, message));
  EXPECT_EQ(r.count, 1);
}

TEST_F(Search_Test, SatellitesAreTheResidualsPeaks) {
  Plot_Profile p = Pattern(15, 50, {{25, 800, 0.3f}, {33, 60, 0.3f}});
  const Plot_Profile model = Pattern(15, 50, {{25, 800, 0.3f}});
  // The calculated curve contains the line at 25 but not the weak one at 33, so only the latter
  // remains in the difference.
  p.y_calc = model.y;
  p.background.assign(p.y.size(), 0.0f);
  for (std::size_t i = 0; i < p.y.size(); ++i) p.background[i] = 100 + 0.5f * p.x[i];
  p.alloc_ycalc = p.alloc_bgr = true;
  Search_Result r;
  std::string message;
  ASSERT_TRUE(Search_Peaks_Background(p, 10, 60, "satellites", r, message)) << message;
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.position[0], 33, 0.05);
}

TEST_F(Search_Test, DoubletTypesDropTheKalpha2Member) {
  // Cu K-alpha2 of the 120 degree line: sin(theta2) = 1.0025 sin(60).
  const float x2 = static_cast<float>(2 * std::asin(1.0025 * std::sin(60 * M_PI / 180)) * 180 / M_PI);
  // x2 comes to about 120.5, more than three peak widths from 120, so the two lines are resolved.
  const Plot_Profile p = Pattern(110, 130, {{120, 1000, 0.15f}, {x2, 500, 0.15f}});
  Search_Result r;
  std::string message;
  ASSERT_TRUE(Search_Peaks_Background(p, 110, 130, " ", r, message)) << message;
  // The default peak type reports both members.
  EXPECT_EQ(r.count, 2);
  Conditions().peak_type = 2;
  ASSERT_TRUE(Search_Peaks_Background(p, 110, 130, " ", r, message)) << message;
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.position[0], 120, 0.05);
  // A second line as strong as the first is no K-alpha2.
  const Plot_Profile equal = Pattern(110, 130, {{120, 1000, 0.15f}, {x2, 1000, 0.15f}});
  // Peak type 2 is still set here, so it is the intensity ratio alone that keeps the second line.
  ASSERT_TRUE(Search_Peaks_Background(equal, 110, 130, " ", r, message));
  EXPECT_EQ(r.count, 2);
}

TEST_F(Search_Test, PbSO4sStrongIsolatedReflectionsGiveOnePeakEach) {
  Plot_Profile p;
  plotter::profiles::Plot_Profile_File f;
  std::string message;
  ASSERT_TRUE(plotter::files::Read_Prf_File(std::string(QS_SOURCE_DIR) + "/examples/plotter/pbso4.prf", p, f,
                                            message))
      << message;
  Search_Result r;
  ASSERT_TRUE(Search_Peaks_Background(p, p.x_min, p.x_max, " ", r, message)) << message;
  // The reader's positions carry the zero shift, as the peaks do.
  const std::vector<float>& positions = f.refl_pos;
  // One step stands for the whole grid, so the index arithmetic below relies on evenly spaced
  // abscissae.
  const float step = p.x[1] - p.x[0];
  int checked = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const float pos = positions[i];
    bool isolated = true;
    // Two reflections at the same position rule each other out too, since only the index is
    // compared to skip the reflection itself.
    for (std::size_t j = 0; j < positions.size(); ++j)
      if (j != i && std::abs(positions[j] - pos) < 1.0f) isolated = false;
    const auto k = static_cast<std::size_t>(std::lround((pos - p.x[0]) / step));
    // A position before the first point gives a negative index, which becomes a huge unsigned
    // value and is dropped by the size check before any array is read. The last condition keeps
    // reflections that rise at least twice the background above it.
    if (!isolated || k >= p.y.size() || p.y_calc[k] - p.background[k] < 2 * p.background[k]) continue;
    int near = 0;
    for (int m = 0; m < r.count; ++m)
      if (std::abs(r.position[static_cast<std::size_t>(m)] - pos) <= 2 * step) ++near;
    // Exactly one is required: zero would be a missed reflection, two a peak split by noise.
    EXPECT_EQ(near, 1) << "reflection at " << pos;
    ++checked;
  }
  // Without this the test would pass even if the filters above rejected every reflection.
  EXPECT_GE(checked, 5);
  // Background points lie under the curve.
  ASSERT_TRUE(Search_Peaks_Background(p, p.x_min, p.x_max, "background", r, message)) << message;
  for (int m = 0; m < r.count; ++m) {
    const auto k = static_cast<std::size_t>(
        std::lround((r.position[static_cast<std::size_t>(m)] - p.x[0]) / step));
    // Allows three standard deviations of counting noise: where the calculated curve is 400, the
    // limit is 460.
    EXPECT_LT(r.intensity[static_cast<std::size_t>(m)], p.y_calc[k] + 3 * std::sqrt(p.y_calc[k])) << p.x[k];
  }
}

}  // namespace
