// Nevrix on a synthetic time-of-flight pattern (back-to-back exponentials
// convolved with a Gaussian, Poisson noise) against scipy's fit of the same
// model (tools/plotter/make_peakfit_fixtures.py), and on the PbSO4
// time-of-flight example against the positions qd2k writes in its profile
// file.
#include "plotter/peakfit/nevrix.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_in.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/setup.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;
using namespace plotter;

// The test runs in one line of steps: read the fixture, load the pattern as profile 1, fill the
// shared fit state by hand as the set-up dialog would, build the parameter list, run the fit, then
// compare the state, the profile's reflections and the written files. The order matters, because
// the parameter list is made from the fit state and the run starts from that list.
TEST(Nevrix, RefinesAsScipyDoesAndFindsTheTruth) {
  const en::cases::Window_Session window;
  ASSERT_TRUE(window.opened);
  const en::cases::Work_Folder folder("plotter_nevrix");

  // Each row of the fixture's head is kept under its first word; the row "points" ends the head,
  // and the x y pairs follow it.
  std::map<std::string, std::vector<double>> rows;
  std::vector<float> xs, ys;
  std::ifstream in(std::string(QS_TEST_DATA) + "/tof_synthetic.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "points") break;
    for (double v; s >> v;) rows[key].push_back(v);
  }
  for (float x, y; in >> x >> y;) xs.push_back(x), ys.push_back(y);
  profiles::Plot_Profile_List& list = profiles::List();
  // The counts are passed a second time as the variances, which is what Poisson noise gives.
  profiles::Plot_Profile& p = en::cases::Load_Profile_1(xs, ys, ys, "TOF", "tof.dat");
  en::Profile_Fit_State& f = en::State().fit;
  const std::vector<double>& s = rows["start"];
  f.d_to_tof = static_cast<float>(rows["d2tof"][0]);
  f.line1.x = static_cast<float>(rows["range"][0]), f.line2.x = static_cast<float>(rows["range"][1]);
  // The start row holds only the free values, so the held globals are written as 0 between them:
  // s[0], s[1] and s[2] go to slots 0, 1 and 3, the slots flagged 1 on the next line. The three
  // background heights follow from s[3], the peaks from s[6].
  f.glob = {static_cast<float>(s[0]), static_cast<float>(s[1]), 0, static_cast<float>(s[2]), 0, 0};
  f.glob_flag = {1, 1, 0, 1, 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    en::State().background_points.push_back(
        en::Point{static_cast<float>(rows["background"][i]), static_cast<float>(s[3 + i])});
    f.bac_flag[i] = 1;
  }
  f.npeaks = 3;
  for (std::size_t k = 0; k < 3; ++k) {
    en::Fit_Peak& pk = f.peaks[k];
    // Position and height alternate in the start row: the third peak (k = 2) takes s[10] and
    // s[11].
    pk.position = static_cast<float>(s[6 + 2 * k]);
    pk.height = static_cast<float>(s[7 + 2 * k]);
    pk.flags = {1, 1, 0, 0, 0, 0};
  }
  f.cycles = 300;
  peakfit::Options().save_calc = true;
  // The builder returns the number of peaks, and it has to run after the last change to the fit
  // state.
  ASSERT_EQ(peakfit::Build_TOF_Parameters(), 3);
  ASSERT_EQ(peakfit::Run_Nevrix("tof.dat", p), 0);
  peakfit::Options().save_calc = false;
  EXPECT_TRUE(peakfit::Conditions().converged);
  // State indices of the 12 free values, in the order of the fixture's rows. Six globals stand
  // first (0 to 5), then three background heights (6 to 8), then six values for each peak from 9
  // on. Peak k has its position at 9 + 6k and its intensity one further, so the third peak is at
  // 21 and 22.
  const std::vector<std::size_t> index = {0, 1, 3, 6, 7, 8, 9, 10, 15, 16, 21, 22};
  const vdl::least_squares::LSQ_State& st = peakfit::State();
  for (std::size_t q = 0; q < index.size(); ++q) {
    const std::size_t k = index[q];
    // One deviation is allowed from scipy's result, as both fit the same noisy data; three from
    // the true values, as the noise itself moves the minimum away from them.
    EXPECT_NEAR(st.values[k], rows["fitted"][q], rows["sigma"][q]) << st.names[k];
    EXPECT_NEAR(st.values[k], rows["truth"][q], 3 * rows["sigma"][q]) << st.names[k];
    EXPECT_NEAR(st.sigmas[k], rows["sigma"][q], 0.1 * rows["sigma"][q]) << st.names[k];
  }
  EXPECT_EQ(list.files[1].nrefl, 3);
  // The fit writes its result back into the set-up, so the third peak there must equal state index
  // 21 exactly.
  EXPECT_EQ(f.peaks[2].position, st.values[21]);
  EXPECT_TRUE(fs::exists("tof.pik"));
  // The listing's head: Nevrix's own banner and the fields of its values.
  std::vector<std::string> listing;
  std::ifstream out("tof_pf.out");
  for (std::string line; std::getline(out, line);) listing.push_back(line);
  ASSERT_GT(listing.size(), 30u);
  // The indices count from 0, while the failure message prints line + 1. Expected numbers go
  // through the same record formatter, so widths and blanks must match as well as the values.
  const std::vector<std::pair<std::size_t, std::string>> head = {
      {2, "                  --- PROGRAM: Nevrix ---"},
      {3, "                 (version 4.0 June - 2015) "},
      {8, " => TOF range, peaks and cycles read "},
      {9, " => TOF(init)       : " + records::Formatted_Text("(F14.3)", {f.line1.x})},
      {12, " => Number of background points :     3"},
      {15, " => Global parameters          Flag"},
      {21, " => Global-Eta  " + records::Formatted_Text("(F14.6,I3)", {0.0f, 0})},
      {29,
       "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags"}};
  for (const auto& [line, text] : head) EXPECT_EQ(listing[line], text) << "line " << line + 1;
  // A peak's line: F14.6 for its position and its six codes in 6I2.
  EXPECT_EQ(listing[31].substr(0, 14), records::Formatted_Text("(F14.6)", {static_cast<float>(s[6])}));
  // Six codes of two characters make the last 12 characters of the line: position and intensity
  // free, the four shifts held.
  EXPECT_EQ(listing[31].substr(listing[31].size() - 12), " 1 1 0 0 0 0");
  EXPECT_TRUE(fs::exists("nevrix_obscalc.xyy"));  // "Save Calculated Pattern"
}

// Isolated reflections of examples/pbso4_tof (their neighbours over 240 us
// away), each fitted alone over +-100 us with the example's instrument:
// alpha = 0.05 + 0.2 / d, beta = 0.03 + 0.01 / d^4, Gaussian variance
// 2 + 36 d^2 (d = TOF / 4800). The fitted position lies within a tenth of
// the peak's full width at half maximum of qd2k's.
TEST(Nevrix, FitsTheTimeOfFlightExampleWhereQd2kPutsItsReflections) {
  const en::cases::Window_Session window;
  ASSERT_TRUE(window.opened);
  const en::cases::Work_Folder folder("plotter_nevrix_tof");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_tof";
  for (const char* name : {"pbso4_tof.pcr", "tof.dat"}) fs::copy_file(example / name, folder.dir / name);
  // A single empty line is the keyboard input handed to the spawned program.
  std::ofstream(folder.dir / "keyboard.txt") << "\n";
  ASSERT_EQ(fixture::Spawn_In(folder.dir, {QS_QD2K, "pbso4_tof", "tof.dat"}, "keyboard.txt", "screen.txt"),
            0);
  // The reflection records of the profile file: position first, then the
  // indices in brackets.
  std::vector<double> reflections;
  // Reflection lines are known by their bracket, and the "T.O.F" heading is left out. stod reads
  // the leading number and stops there; it would throw on a bracketed line that does not begin
  // with one.
  std::ifstream prf(folder.dir / "pbso4_tof.prf");
  for (std::string line; std::getline(prf, line);)
    if (line.find('(') != std::string::npos && line.find("T.O.F") == std::string::npos)
      reflections.push_back(std::stod(line));
  // This also guarantees that the search for the closest reflection below has something to find.
  ASSERT_GT(reflections.size(), 1000u);
  std::vector<float> xs, ys, vs;
  std::ifstream data(folder.dir / "tof.dat");
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '!') continue;
    // The file gives deviations, the profile takes variances, hence e * e.
    float x = 0, y = 0, e = 0;
    std::istringstream(line) >> x >> y >> e;
    xs.push_back(x), ys.push_back(y), vs.push_back(e * e);
  }

  // The listed values only pick the reflections; the position compared against is the closest one
  // in qd2k's own output.
  for (const double near : {9472.8, 11308.3, 13264.8, 14426.8}) {
    const auto closest = *std::min_element(reflections.begin(), reflections.end(), [&](double a, double b) {
      return std::abs(a - near) < std::abs(b - near);
    });
    SCOPED_TRACE(closest);
    profiles::Plot_Profile& p = en::cases::Load_Profile_1(xs, ys, vs, "TOF", "tof.dat");
    // The background points live outside the fit state, so resetting that state would leave the
    // points of the previous reflection in place.
    en::State().background_points.clear();
    en::Profile_Fit_State& f = en::State().fit;
    f = en::Profile_Fit_State{};
    const float lo = static_cast<float>(closest - 100), hi = static_cast<float>(closest + 100);
    f.d_to_tof = 4800;
    f.line1.x = lo, f.line2.x = hi;
    const float d = static_cast<float>(closest) / 4800;
    // For the first reflection d = 9472.8 / 4800 = 1.97, so alpha is about 0.151 and beta about
    // 0.031. The variance terms stay as coefficients: 36 for d^2 and 2 for the constant.
    f.glob = {0.05f + 0.2f / d, 0.03f + 0.01f / (d * d * d * d), 0, 36, 2, 0};
    // The peak's top and its width at half height over the background.
    float top = 0, at = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
      if (xs[i] > lo && xs[i] < hi && ys[i] > top) top = ys[i], at = xs[i];
    // The lower of the counts at the two ends of the window. The binary search needs xs ascending
    // and a point at or beyond hi.
    const float background = std::min(
        ys[static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), lo) - xs.begin())],
        ys[static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), hi) - xs.begin())]);
    int above = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
      above += xs[i] > lo && xs[i] < hi && ys[i] - background > (top - background) / 2;
    // Each point above half height counts for 5 units of x: 8 such points give a width of 40, and
    // a tolerance of 4 in the final check.
    const double fwhm = 5.0 * above;
    for (const float x : {lo, hi}) {
      en::State().background_points.push_back(en::Point{x, background});
      f.bac_flag[en::State().background_points.size() - 1] = 1;
    }
    f.npeaks = 1;
    f.peaks[0].position = at;
    // The value fitted is an intensity, so the start is height times width: 500 counts over the
    // background and a width of 40 give 20000.
    f.peaks[0].height = (top - background) * static_cast<float>(fwhm);
    f.peaks[0].flags = {1, 1, 0, 0, 0, 0};
    f.cycles = 100;
    ASSERT_EQ(peakfit::Build_TOF_Parameters(), 1);
    ASSERT_EQ(peakfit::Run_Nevrix("tof.dat", p), 0);
    // Six globals and two background heights come first, so the only peak's position is at index
    // 8.
    EXPECT_NEAR(peakfit::State().values[6 + 2], closest, 0.1 * fwhm) << "width " << fwhm;
  }
}

}  // namespace
