// Refinement against observed streaks: three rods of the faulted wurtzite
// model (fault 0.1), the kernel's own log intensities and the numpy twin's,
// refined from fault 0.2 by laminar, which joins the streaks for the fit and
// writes one profile file per streak, named with h and k whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "laminar/kernel/model.hpp"
#include "laminar/powder/powder.hpp"
#include "laminar/refine/refine.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "zns_model.hpp"

namespace {

namespace fs = std::filesystem;

struct Rod {
  int h, k;
};

// The rod's log intensity from l = 0.05 to 3 in steps of 0.05, as x, y, sigma.
std::string Observed_Streak(const Rod& r) {
  zns::Options o;
  o.fault = 0.1;
  o.broadening = "PSEUDO-VOIGT  0.02 -0.01 0.01 0.3 100000 100000";
  o.calculation = "SIMULATION\nSTREAK 1 " + std::to_string(r.h) + " " + std::to_string(r.k) + " 0.05 3 0.05";
  EXPECT_TRUE(zns::Prepare(o));
  bool ok = true;
  laminar::powder::Calc_Streak(ok);
  EXPECT_TRUE(ok);
  std::ostringstream out;
  out << "! rod " << r.h << " " << r.k << "\n";
  char line[80];
  for (int32_t i = 0; i < laminar::kernel::calculation.n_points; ++i) {
    std::snprintf(line, sizeof line, "%10.4f %14.6f %10.4f\n", 0.05 + 0.05 * i,
                  std::log10(laminar::powder::broadened_spectrum[i]) + 20.0, 0.01);
    out << line;
  }
  return out.str();
}

const std::vector<Rod> rods = {{1, 0}, {1, 1}, {-1, 2}};

// laminar refines the fault from 0.2 against the rods' observed files (one
// text per rod), with the calculation section's extra lines; the final
// fault of the least-squares report.
double Refined_Fault(const std::vector<std::string>& observed, const std::string& extra, double biso) {
  const fs::path dir = fs::temp_directory_path() / ("qs-laminar-streaks-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string experimental = "EXPSTREAK 3 1.0 0\n";
  for (std::size_t s = 0; s < rods.size(); ++s) {
    const std::string name = "rod" + std::to_string(s + 1) + ".xys";
    std::ofstream(dir / name) << observed[s];
    experimental += name + " " + std::to_string(rods[s].h) + " " + std::to_string(rods[s].k) + "\n";
  }
  zns::Options o;
  o.fault = 0.2;
  o.biso = biso;
  o.broadening = "PSEUDO-VOIGT  0.02 -0.01 0.01 0.3 100000 100000";
  o.calculation = "LMA\n" + extra +
                  "CORRMAX 50\nMAXFUN 30\nTOL 0.0001\nNPRINT 0\nREPLACE_FILES\nEXPERIMENTAL\n" +
                  experimental + "FFORMAT XYSIGMA";
  std::vector<std::string> lines = zns::Lines(o);
  const char* codes[4] = {" 21 0 0 0", " -21 0 0 0", " -21 0 0 0", " 21 0 0 0"};
  int lt = 0;
  {
    std::ofstream in(dir / "rods.lmnr");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool code_line = i > 0 && lines[i - 1].rfind("LT ", 0) == 0;
      in << (code_line ? codes[lt++] : lines[i]) << "\n";
    }
  }
  setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "rods.lmnr"}, screen), 0) << screen;
  EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;
  for (const char* name : {"rods_1_0_1.prf", "rods_1_1_2.prf", "rods_-1_2_3.prf"}) {
    EXPECT_NE(screen.find(std::string(" => Writing the streak PRF file: ") + name), std::string::npos)
        << screen;
    // The profile holds the streak's own 60 points.
    std::ifstream prf(dir / name);
    std::string title, counts;
    std::getline(prf, title);
    std::getline(prf, counts);
    EXPECT_EQ(counts.size() >= 10 ? std::stoi(counts.substr(3, 7)) : 0, 60) << name;
  }
  std::ifstream out(dir / "rods.out");
  double fault = 0.0;
  for (std::string l; std::getline(out, l);) {
    std::istringstream w(l);
    std::string number, name;
    int code = 0;
    if (w >> number >> name >> code && name == "alpha0101") w >> fault;
  }
  fs::remove_all(dir);
  return fault;
}

TEST(StreakFit, ThreeRodsRefineBackToTheFault) {
  std::vector<std::string> observed;
  for (const Rod& r : rods) observed.push_back(Observed_Streak(r));
  // The joined streaks share their boundary points in the broadening, so
  // the first point of each later streak differs a little from the rod
  // simulated alone; the fault comes back within 0.002 all the same.
  EXPECT_NEAR(Refined_Fault(observed, "", 0.0), 0.1, 0.002);
}

// The same rods, unbroadened and with B = 0.5, drawn by the numpy twin
// (tools/laminar/make_streak_fixture.py): the kernel's rods agree with the
// twin's to about 1e-5 in log10, and the fault comes back as the twin's.
TEST(StreakFit, ThreeTwinRodsRefineBackToTheFault) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/zns_streaks.txt");
  std::vector<std::string> observed;
  char text[80];
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    double l = 0.0, y = 0.0;
    if (line.rfind("rod ", 0) == 0) {
      observed.push_back("!" + line + "\n");
    } else if (!observed.empty() && w >> l >> y) {
      std::snprintf(text, sizeof text, "%10.4f %14.6f %10.4f\n", l, y, 0.01);
      observed.back() += text;
    }
  }
  ASSERT_EQ(observed.size(), rods.size());
  EXPECT_NEAR(Refined_Fault(observed, "UNBROADEN\n", 0.5), 0.1, 1e-4);
}

TEST(StreakFit, JoinAndSplitKeepEachStreaksPoints) {
  std::vector<vdl::patterns::Diffraction_Pattern> streaks(2);
  for (int s = 0; s < 2; ++s) {
    vdl::patterns::Allocate_Diffraction_Pattern(streaks[s], 3 + s);
    for (int i = 0; i < 3 + s; ++i)
      streaks[s].x[i] = 0.5f * i, streaks[s].y[i] = 10.0f * s + i, streaks[s].sigma[i] = 1.0f + s;
  }
  vdl::patterns::Diffraction_Pattern joined;
  std::vector<int32_t> start;
  std::vector<double> dl;
  laminar::refine::Join_Streak_Patterns(streaks, joined, start, dl);
  EXPECT_EQ(start, (std::vector<int32_t>{1, 4, 7}));
  EXPECT_EQ(dl, (std::vector<double>{0.5, 0.5}));
  ASSERT_EQ(joined.n_points, 7);
  EXPECT_EQ(joined.y[4], 11.0f);
  EXPECT_EQ(joined.sigma[3], 2.0f);
  for (int i = 0; i < 7; ++i) joined.y_calc[i] = 100.0f + i;
  const auto back = laminar::refine::Split_Streak_Patterns(joined, start, 2);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].n_points, 3);
  EXPECT_EQ(back[1].n_points, 4);
  EXPECT_EQ(back[1].x[3], 1.5f);
  EXPECT_EQ(back[1].y_calc[0], 103.0f);
}

}  // namespace
