// Wurtzite ZnS with sphalerite-like faults (probability 0.05 and 0.2)
// against the numpy recursion integrated by scipy
// (tools/laminar/make_fault_fixtures.py): the cumulative powder pattern, and
// the 00l and 10l streaks before and after their pseudo-Voigt broadening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/powder/powder.hpp"
#include "vdl/threads/pool.hpp"
#include "zns_model.hpp"

namespace {

namespace lk = laminar::kernel;
namespace lp = laminar::powder;

// The maps keyed by a double are searched by exact value, so the probability read from the file
// must give the same double as the literal 0.05 or 0.2 in the tests.
struct Fixture {
  std::map<std::string, std::vector<double>> raw, broad;  // "p h k"
  std::map<double, std::vector<std::array<double, 2>>> cumulative;
};

// Each line begins with a tag, and the probability and key read from a heading line stay in force
// for the value lines after it, so the order of lines matters. If the file cannot be opened the
// maps stay empty, and the tests' at() calls throw.
Fixture Read() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/faulted_wurtzite.txt");
  Fixture f;
  std::string line, key;
  double p = 0.0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "streak") {
      int h, k;
      s >> p >> h >> k;
      // std::to_string writes six decimals, so 0.05 with h = 1 and k = 0 becomes "0.050000 1 0".
      // The streak test builds its key the same way, and both must change together.
      key = std::to_string(p) + " " + std::to_string(h) + " " + std::to_string(k);
    } else if (tag == "raw" || tag == "broad") {
      auto& v = tag == "raw" ? f.raw[key] : f.broad[key];
      // Values are appended, so a curve may run over several lines of the same tag.
      for (double x; s >> x;) v.push_back(x);
    } else if (tag == "powder") {
      s >> p;
    } else if (tag == "cumulative") {
      double t, v;
      s >> t >> v;
      f.cumulative[p].push_back({t, v});
    }
  }
  return f;
}

zns::Options Faulted(double p) {
  zns::Options o;
  o.fault = p;
  o.biso = 0.5;
  o.broadening = "PSEUDO-VOIGT  0.01 -0.005 0.005 0.01 2000 3000";
  // The powder test repeats the start 20 and the step 0.02 when it turns an index into an angle; a
  // change here must be made there too.
  o.calculation = "SIMULATION\nPOWDER  20 80 0.02";
  return o;
}

TEST(FaultedWurtzite, PowderPatternIsTheRecursionIntegratedOverRows) {
  const Fixture f = Read();
  for (const double p : {0.05, 0.2}) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(zns::Prepare(Faulted(p)));
    ASSERT_TRUE(lp::GETSPC(lk::AGLQ16));
    const auto& checks = f.cumulative.at(p);
    ASSERT_EQ(checks.size(), 20u);
    // The last entry is taken as the total, which needs the file's entries in ascending angle.
    const double total = checks.back()[1];
    for (const auto& [tth, value] : checks) {
      double sum = 0.0;
      for (int32_t i = 0; i < lk::calculation.n_points; ++i)
        if (20.0 + 0.02 * i < tth - 1e-9) sum += lp::spectrum[i];
      // The tolerance is 1% of the value but never less than 0.01% of the total: with a total of
      // 1000 and a value of 2 it is 0.1, not 0.02.
      EXPECT_NEAR(sum, value, 0.01 * std::max(value, 0.01 * total)) << "up to " << tth;
    }
  }
}

TEST(FaultedWurtzite, StreaksBeforeAndAfterBroadening) {
  const Fixture f = Read();
  for (const double p : {0.05, 0.2})
    for (const auto& [h, k] : {std::pair{0, 0}, std::pair{1, 0}}) {
      const std::string key = std::to_string(p) + " " + std::to_string(h) + " " + std::to_string(k);
      SCOPED_TRACE(key);
      ASSERT_TRUE(zns::Prepare(Faulted(p)));
      auto& s = lp::streaks;
      s = {};
      s.n_streaks = 1;
      s.h = {h}, s.k = {k}, s.l0 = {0.0f}, s.l1 = {3.0f}, s.dl = {0.02};
      s.start = {1, 151};
      s.adapt_quad = 1;
      // Steps of 0.02 from l = 0 to 3 make 150 intervals, hence 151 points, the length the stored
      // curves must have.
      lk::calculation.n_points = 151;
      bool ok = true;
      lp::Calc_Streak(ok);
      ASSERT_TRUE(ok);
      const auto& raw = f.raw.at(key);
      const auto& broad = f.broad.at(key);
      ASSERT_EQ(raw.size(), 151u);
      double top = 0.0;
      for (double v : broad) top = std::max(top, v);
      for (std::size_t j = 0; j < raw.size(); ++j) {
        // The raw curve is held to 1% at each step, the broadened one to 1% of its highest point,
        // so its weak tails are judged more loosely.
        EXPECT_NEAR(lp::spectrum[j], raw[j], 0.01 * raw[j]) << "step " << j;
        EXPECT_NEAR(lp::broadened_spectrum[j], broad[j], 0.01 * top) << "step " << j;
      }
    }
}

TEST(FaultedWurtzite, StreakScanIsTheSameOnOneThreadAndOnEight) {
  // 2001 points in several chunks; a descending streak fails at its first
  // step, which must be said once and leave the points as they were.
  struct Scan {
    std::vector<double> spectrum;
    std::vector<float> two_theta;
    bool ok;
    std::string said;
  };
  for (const float l1 : {4.0f, -4.0f}) {
    SCOPED_TRACE(l1);
    std::vector<Scan> scans;
    for (const int32_t threads : {1, 8}) {
      ASSERT_TRUE(zns::Prepare(Faulted(0.2)));
      vdl::threads::Set_Thread_Count(threads);
      auto& s = lp::streaks;
      s = {};
      s.n_streaks = 1;
      s.h = {1}, s.k = {0}, s.l0 = {0.0f}, s.l1 = {l1}, s.dl = {0.002};
      s.start = {1, 2002};
      // The marker -1 overwrites what an earlier scan left in the shared array, so points a scan
      // does not write cannot pass as its results.
      std::fill_n(lp::spectrum.begin(), 2001, -1.0);
      bool ok = true;
      testing::internal::CaptureStdout();
      lp::Scan_Streaks(lk::GLQ16, ok);
      const std::string said = testing::internal::GetCapturedStdout();
      // The results are copied out because the next pass overwrites the same global arrays.
      scans.push_back({{lp::spectrum.begin(), lp::spectrum.begin() + 2001},
                       {lp::streak_two_theta.begin(), lp::streak_two_theta.begin() + 2001},
                       ok,
                       said});
    }
    vdl::threads::Set_Thread_Count(0);
    EXPECT_EQ(scans[0].ok, l1 > 0.0f);
    EXPECT_EQ(scans[1].ok, scans[0].ok);
    EXPECT_EQ(scans[1].said, scans[0].said);
    // Equality is exact, without a tolerance: the split into chunks may not change even the last
    // bit of a sum.
    EXPECT_EQ(scans[1].spectrum, scans[0].spectrum);
    EXPECT_EQ(scans[1].two_theta, scans[0].two_theta);
    if (l1 > 0.0f)
      EXPECT_GT(*std::max_element(scans[0].spectrum.begin(), scans[0].spectrum.end()), 0.0);
    else
      EXPECT_NE(scans[0].said.find("Illegal integration interval"), std::string::npos) << scans[0].said;
  }
}

TEST(FaultedWurtzite, PowderSpectrumIsTheSameOnOneThreadAndOnEight) {
  // Rows of many steps cut into several chunks, of layers of infinite and
  // of finite width; a radiation of no known type fails every step, which
  // must be said once.
  struct Case {
    const char* width;
    bool finite;
    int32_t radiation;
  };
  struct Sum {
    std::vector<double> spectrum;
    std::vector<std::array<float, 4>> reflections;
    bool ok;
    std::string said;
  };
  for (const Case& c : {Case{"LWIDTH INFINITE", false, lk::X_RAY}, Case{"LWIDTH 150 250", true, lk::X_RAY},
                        Case{"LWIDTH INFINITE", false, 7}}) {
    SCOPED_TRACE(std::string(c.width) + " " + std::to_string(c.radiation));
    std::vector<Sum> sums;
    for (const int32_t threads : {1, 8}) {
      std::vector<std::string> lines = zns::Lines(Faulted(0.2));
      // The whole line must match; the assertion below stops the test if the model's text changes,
      // before the end iterator is written through.
      const auto width = std::find(lines.begin(), lines.end(), std::string("LWIDTH INFINITE"));
      ASSERT_NE(width, lines.end());
      *width = c.width;
      // The insertion may move the vector's storage, so the iterator is not used after it.
      if (c.finite) lines.insert(width + 1, " 0 0");
      lk::Reset_Model();
      lk::sfc_name = std::string(QS_SOURCE_DIR) + "/data/data.sfc";
      ASSERT_TRUE(laminar::input::Read_Lmnr_Lines(lines));
      bool prepared = false;
      ASSERT_TRUE(laminar::run::Set_Up_Kernel("zns.lmnr", -1, prepared) && prepared);
      // Set only after the set-up has succeeded with the file's own radiation, so that the type 7
      // is first met in the spectrum calculation.
      lk::diffraction.radiation_type = c.radiation;
      vdl::threads::Set_Thread_Count(threads);
      testing::internal::CaptureStdout();
      const bool ok = lp::GETSPC(lk::AGLQ16);
      Sum s{{lp::spectrum.begin(), lp::spectrum.begin() + lk::calculation.n_points},
            {},
            ok,
            testing::internal::GetCapturedStdout()};
      // Plain arrays of floats compare with ==, so the reflections must agree in order as well as
      // in value.
      for (const lp::Reflection& r : lp::reflections)
        s.reflections.push_back(
            {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l), r.two_theta});
      sums.push_back(s);
    }
    vdl::threads::Set_Thread_Count(0);
    EXPECT_EQ(sums[0].ok, c.radiation == lk::X_RAY);
    EXPECT_EQ(sums[1].ok, sums[0].ok);
    EXPECT_EQ(sums[1].said, sums[0].said);
    EXPECT_EQ(sums[1].spectrum, sums[0].spectrum);
    EXPECT_EQ(sums[1].reflections, sums[0].reflections);
    if (sums[0].ok) {
      EXPECT_GT(*std::max_element(sums[0].spectrum.begin(), sums[0].spectrum.end()), 0.0);
      EXPECT_GT(sums[0].reflections.size(), 10u);
    } else {
      const std::string message = "Radiation type is undefined in GETSPC";
      const std::size_t at = sums[0].said.find(message);
      EXPECT_NE(at, std::string::npos) << sums[0].said;
      // The second search starts one character past the first hit, so a repeated message is found.
      EXPECT_EQ(sums[0].said.find(message, at + 1), std::string::npos) << sums[0].said;
    }
  }
}

TEST(FaultedWurtzite, SymmetryCheckIsTheSameOnOneThreadAndOnEight) {
  // The trials of the group's check: what is said and the largest deviation.
  std::vector<std::string> said;
  std::vector<double> deviation;
  for (const int32_t threads : {1, 8}) {
    // Here the count is set before the preparation, because the symmetry check under test runs
    // inside it.
    vdl::threads::Set_Thread_Count(threads);
    testing::internal::CaptureStdout();
    const bool prepared = zns::Prepare(Faulted(0.2));
    said.push_back(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(prepared);
    deviation.push_back(lk::setup.max_deviation);
  }
  vdl::threads::Set_Thread_Count(0);
  EXPECT_NE(said[0].find("fits the point group symmetry '6/MMM'"), std::string::npos) << said[0];
  EXPECT_EQ(said[1], said[0]);
  EXPECT_EQ(deviation[1], deviation[0]);
  // Two deviations of zero would also be equal, so this makes sure that the trials measured
  // something.
  EXPECT_GT(deviation[0], 0.0);
}

}  // namespace
