// A fault probability refined to its bound: laminar refines the counts the
// numpy twin of the faulted wurtzite model drew for ZnS stacked without
// faults (tools/laminar/make_bound_fixtures.py), perfect wurtzite (p = 0)
// from p = 0.2 and the cubic stacking (p = 1) from 0.8. The probabilities
// stay within [0, 1], the fault comes back near its truth with a deviation
// of its own (the fit beyond a bound is not a level it stays on), and the
// refined job laminar writes is one it runs again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/records/testing/spawn_program.hpp"
#include "zns_model.hpp"

namespace {

namespace fs = std::filesystem;

struct Bound_Case {
  const char* data;
  double start;
};

// The truth a fixture's comment lines name.
double Truth(const fs::path& file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string mark, tag, named;
    double value = 0.0;
    if (w >> mark >> tag >> named >> value && mark == "!" && tag == "truth" && named == name) return value;
  }
  ADD_FAILURE() << "no truth of " << name << " in " << file;
  return 0.0;
}

TEST(BoundFit, AFaultRefinedToItsBoundStaysThereAndItsJobRunsAgain) {
  setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  for (const Bound_Case& c : {Bound_Case{"zns_bound_p0.xys", 0.2}, Bound_Case{"zns_bound_p1.xys", 0.8}}) {
    SCOPED_TRACE(c.data);
    const fs::path dir = fs::temp_directory_path() / ("qs-laminar-bound-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(QS_TEST_DATA) / c.data, dir / c.data);
    const double truth = Truth(dir / c.data, "alpha0101");
    const double scale = Truth(dir / c.data, "Scale_Factor");
    zns::Options o;
    o.fault = c.start;
    o.biso = 0.5;
    o.broadening = "PSEUDO-VOIGT  0.02 -0.01 0.01 0.3 100000 100000";
    o.calculation =
        "LMA\nCORRMAX 50\nMAXFUN 100\nTOL 0.00001\nNPRINT 0\nREPLACE_FILES\nPOWDER 20 40 0.05\n"
        "EXPERIMENTAL\nFILE " +
        std::string(c.data) + " " + std::to_string(0.8 * scale) + " 11\nFFORMAT XYSIGMA\nBGRCHEB 1\n20\n0";
    std::string text;
    for (const std::string& l : zns::Lines(o)) text += l + "\n";
    // The fault: p and 1 - p under parameter 2.
    std::size_t at = 0;
    for (const char* code : {" 21 0 0 0", " -21 0 0 0", " -21 0 0 0", " 21 0 0 0"}) {
      at = text.find("\n 0 0 0 0\n", text.find("LT ", at));
      ASSERT_NE(at, std::string::npos);
      text.replace(at + 1, 8, code);
    }
    std::ofstream(dir / "bound.lmnr") << text;

    std::string screen;
    ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "bound.lmnr"}, screen), 0) << screen;
    double value = -1.0, sigma = -1.0;
    std::ifstream out(dir / "bound.out");
    for (std::string line; std::getline(out, line);) {
      std::istringstream w(line);
      std::string number, name;
      int code = 0;
      if (w >> number >> name >> code && name == "alpha0101") w >> value >> sigma;
    }
    EXPECT_GE(value, 0.0);
    EXPECT_LE(value, 1.0);
    EXPECT_GT(sigma, 0.0);
    EXPECT_LT(sigma, 0.01);
    EXPECT_NEAR(value, truth, 3.0 * sigma + 1e-5);
    // Every probability the refined job holds lies within [0, 1].
    std::ifstream written(dir / "bound_new.lmnr");
    int probabilities = 0;
    for (std::string line; std::getline(written, line);) {
      std::istringstream w(line);
      std::string key;
      double alpha = 0.0;
      if (!(w >> key >> alpha) || key != "LT") continue;
      ++probabilities;
      EXPECT_GE(alpha, 0.0) << line;
      EXPECT_LE(alpha, 1.0) << line;
    }
    EXPECT_EQ(probabilities, 4);
    ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "bound_new.lmnr"}, screen), 0) << screen;
    EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;
    EXPECT_NE(screen.find("LAMINAR ended normally"), std::string::npos) << screen;
    fs::remove_all(dir);
  }
}

}  // namespace
