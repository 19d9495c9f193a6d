// laminar refines the counts that the numpy twin of the faulted wurtzite
// model drew (fault 0.1, tools/laminar/make_refine_fixture.py) from fault
// 0.2 with the scale and the widths off: the fault comes back within
// 2 sigma and the scale within 1.5%, Chi2 near 1, and every value within 1 sigma of
// python3-scipy's least_squares fit of the twin to the same counts. (The
// cell stays fixed: the steps of a row go whole to the point in which they
// start, so peaks move by whole points as the cell changes.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/records/testing/spawn_program.hpp"
#include "zns_model.hpp"

namespace {

namespace fs = std::filesystem;

struct Value {
  double value = 0.0, sigma = 0.0;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(TwinFit, FaultScaleAndWidthsComeBackAsScipyFindsThem) {
  std::map<std::string, double> truth, start;
  std::map<std::string, Value> scipy;
  {
    std::ifstream in(std::string(QS_TEST_DATA) + "/zns_counts_fit.txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string tag, name;
      w >> tag >> name;
      if (tag == "true") w >> truth[name];
      if (tag == "start") w >> start[name];
      if (tag == "fit") w >> scipy[name].value >> scipy[name].sigma;
    }
  }
  ASSERT_EQ(scipy.size(), 4u);

  const fs::path dir = fs::temp_directory_path() / ("qs-laminar-twin-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(QS_TEST_DATA) + "/zns_counts.xys", dir / "zns_counts.xys");
  zns::Options o;
  o.fault = start.at("alpha0101");
  o.biso = 0.5;
  char broadening[120];
  std::snprintf(broadening, sizeof broadening, "PSEUDO-VOIGT  %.6g -0.01 %.6g 0.3 100000 100000",
                start.at("U"), start.at("W"));
  o.broadening = broadening;
  char file[120];
  std::snprintf(file, sizeof file, "FILE zns_counts.xys %.8g 11", start.at("Scale_Factor"));
  o.calculation =
      "LMA\nCORRMAX 50\nMAXFUN 100\nTOL 0.00001\nNPRINT 0\nREPLACE_FILES\nPOWDER 20 60 0.05\n"
      "EXPERIMENTAL\n" +
      std::string(file) + "\nFFORMAT XYSIGMA\nBGRCHEB 1\n20\n0";
  std::string text;
  for (const std::string& l : zns::Lines(o)) text += l + "\n";
  text = Replaced(text, std::string(broadening) + "\n 0 0 0 0 0 0",
                  std::string(broadening) + "\n 31 0 41 0 0 0");
  // The fault: p and 1 - p under parameter 2.
  for (const char* code : {" 21 0 0 0", " -21 0 0 0", " -21 0 0 0", " 21 0 0 0"}) {
    const std::size_t lt = text.find("\n 0 0 0 0\n", text.find("LT "));
    ASSERT_NE(lt, std::string::npos);
    text.replace(lt + 1, 8, code);
  }
  std::ofstream(dir / "twin.lmnr") << text;

  setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "twin.lmnr"}, screen), 0) << screen;
  std::map<std::string, Value> ours;
  double chi2 = 0.0;
  std::ifstream out(dir / "twin.out");
  for (std::string line; std::getline(out, line);) {
    std::istringstream w(line);
    std::string number, name, rest;
    int code = 0;
    Value v;
    if (w >> number >> name >> code >> v.value >> v.sigma && scipy.count(name)) ours[name] = v;
    if (line.find("Final value of Chi2:") != std::string::npos)
      chi2 = std::stod(line.substr(line.find(':') + 1));
  }
  ASSERT_EQ(ours.size(), 4u) << screen;
  EXPECT_GT(chi2, 0.8);
  EXPECT_LT(chi2, 1.25);
  EXPECT_NEAR(ours["alpha0101"].value, truth.at("alpha0101"), 2.0 * ours["alpha0101"].sigma);
  // Weights of the observed counts pull the scale low, scipy's as much.
  EXPECT_NEAR(ours["Scale_Factor"].value, truth.at("Scale_Factor"), 0.015 * truth.at("Scale_Factor"));
  for (const auto& [name, v] : ours) EXPECT_NEAR(v.value, scipy[name].value, v.sigma) << name;
  fs::remove_all(dir);
}

}  // namespace
