// Nevrix on a synthetic time-of-flight pattern (back-to-back exponentials
// convolved with a Gaussian, Poisson noise) against scipy's fit of the same
// model (tools/plotter/make_peakfit_fixtures.py).
#include "plotter/peakfit/nevrix.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(Nevrix, RefinesAsScipyDoesAndFindsTheTruth) {
  const en::cases::Window_Session window;
  ASSERT_TRUE(window.opened);
  const en::cases::Work_Folder folder("plotter_nevrix");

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
  list.nperfiles = 1;
  profiles::Plot_Profile& p = list.profiles[1];
  p.x = xs, p.y = ys, p.sigma = ys;
  p.alloc_x = p.alloc_y = p.alloc_sigma = true;
  p.n_points = static_cast<std::int32_t>(xs.size());
  p.x_variable = "TOF";
  list.files[1].file_name = "tof.dat";
  en::Profile_Fit_State& f = en::State().fit;
  const std::vector<double>& s = rows["start"];
  f.d_to_tof = static_cast<float>(rows["d2tof"][0]);
  f.line1.x = static_cast<float>(rows["range"][0]), f.line2.x = static_cast<float>(rows["range"][1]);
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
    pk.position = static_cast<float>(s[6 + 2 * k]);
    pk.height = static_cast<float>(s[7 + 2 * k]);
    pk.flags = {1, 1, 0, 0, 0, 0};
  }
  f.cycles = 300;
  ASSERT_EQ(peakfit::Build_TOF_Parameters(), 3);
  ASSERT_EQ(peakfit::Run_Nevrix("tof.dat", p), 0);
  EXPECT_TRUE(peakfit::Conditions().converged);
  const std::vector<std::size_t> index = {0, 1, 3, 6, 7, 8, 9, 10, 15, 16, 21, 22};
  const vdl::least_squares::LSQ_State& st = peakfit::State();
  for (std::size_t q = 0; q < index.size(); ++q) {
    const std::size_t k = index[q];
    EXPECT_NEAR(st.values[k], rows["fitted"][q], rows["sigma"][q]) << st.names[k];
    EXPECT_NEAR(st.values[k], rows["truth"][q], 3 * rows["sigma"][q]) << st.names[k];
    EXPECT_NEAR(st.sigmas[k], rows["sigma"][q], 0.1 * rows["sigma"][q]) << st.names[k];
  }
  EXPECT_EQ(list.files[1].nrefl, 3);
  EXPECT_EQ(f.peaks[2].position, st.values[21]);
  EXPECT_TRUE(fs::exists("tof.pik"));
  EXPECT_TRUE(fs::exists("tof_pf.out"));
}

}  // namespace
