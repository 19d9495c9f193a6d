// The cycle listing of the PbSO4 example: the chi-square falls, every
// listed value of an atom, profile and pattern parameter is the value of
// the cycle before plus the listed shift, and the final list of refined
// parameters holds the values and sigmas of the last cycle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Listed {
  double value, shift, sigma;
};

// Field i (0-based) of width w after a prefix of p characters.
double Field(const std::string& line, std::size_t p, std::size_t w, std::size_t i) {
  return std::stod(line.substr(p + i * w, w));
}

TEST(PbSO4_Cycles, ChiSquareFallsAndEveryValueMovesByItsListedShift) {
  const fs::path dir = fs::temp_directory_path() / ("qs-qd2k-cycles-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  // The example's fifteen cycles run to convergence: the Lorentz factors
  // of the X-ray start cell are formed again on the refined cell at the
  // ninth.
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr", dir / "pbso4.pcr");
  const std::string cmd = "cd '" + dir.string() + "' && '" + QS_PROGRAM_PATH +
                          "' pbso4 neutron.dat >/dev/null 2>&1 </dev/null";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

  std::vector<double> chi2;
  // Per listed cycle: Pb x and B, the scale and the zero point.
  std::vector<Listed> x, b, scale, zero;
  // The final list: name -> value, sigma.
  std::map<std::string, std::pair<double, double>> final_list;
  std::ifstream in(dir / "pbso4.out");
  auto triple = [](const std::string& line, std::size_t p, std::size_t w) {
    return Listed{Field(line, p, w, 0), Field(line, p, w, 1), Field(line, p, w, 2)};
  };
  // Whether the run kept the model before the last shifts, which raised
  // the Chi2.
  bool kept_before = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" => The last shifts raise the Chi2", 0) == 0) kept_before = true;
    if (line.rfind(" => Global user-weigthed Chi2 (Bragg contrib.): ", 0) == 0)
      chi2.push_back(std::stod(line.substr(49)));
    else if (line.rfind(" Pb    ", 0) == 0 && line.size() > 120) {
      x.push_back(triple(line, 9, 8));
      b.push_back(triple(line, 84, 8));
    } else if (line.rfind(" => Overall scale factor: ", 0) == 0 && line.size() >= 74)
      scale.push_back(triple(line, 26, 16));
    else if (line.rfind(" => Zero-point: ", 0) == 0 && line.size() >= 46)
      zero.push_back(triple(line, 16, 10));
    else if (line.rfind("      ->  Parameter number ", 0) == 0 && line.find("( +/-") != std::string::npos) {
      std::istringstream w(line.substr(line.find(':') + 1));
      std::string name;
      double value = 0.0;
      w >> name >> value;  // the value may touch the "( +/-" after it
      final_list[name] = {value, std::stod(line.substr(line.find("+/-") + 3))};
    }
  }
  ASSERT_GE(chi2.size(), 3u);
  EXPECT_LT(chi2.back(), chi2.front() / 10.0);
  EXPECT_NEAR(chi2.back(), chi2[chi2.size() - 2], 1e-3 * chi2.back());  // steady over the last cycles
  EXPECT_LT(chi2.back(), 1.0);
  ASSERT_EQ(x.size(), chi2.size());
  ASSERT_EQ(scale.size(), chi2.size());
  ASSERT_EQ(zero.size(), chi2.size());
  // Initial values of the control file.
  struct Series {
    const char* name;
    const std::vector<Listed>& listed;
    double start, tolerance;
  };
  struct Final {
    const char* name;
    const std::vector<Listed>& listed;
    double tolerance;  // half a unit of the last listed digit
  };
  for (const Final& f : {Final{"X_Pb_ph1", x, 5.1e-6}, Final{"Biso_Pb_ph1", b, 5.1e-6},
                         Final{"Scale_ph1_pat1", scale, 5.1e-10}, Final{"Zero_pat1", zero, 5.1e-5}}) {
    ASSERT_EQ(final_list.count(f.name), 1u) << f.name;
    EXPECT_NEAR(final_list[f.name].first, f.listed.back().value, f.tolerance + 1e-7 * f.listed.back().value)
        << f.name;
    EXPECT_NEAR(final_list[f.name].second, f.listed.back().sigma, f.tolerance + 1e-7 * f.listed.back().sigma)
        << f.name;
  }
  EXPECT_EQ(final_list.size(), 31u);
  for (const Series& s : {Series{"x(Pb)", x, 0.188, 1.5e-5}, Series{"B(Pb)", b, 1.4, 1.5e-5},
                          Series{"Scale", scale, 1.5, 1e-6}, Series{"Zero", zero, 0.0, 1.5e-4}}) {
    double before = s.start, earlier = s.start;
    for (std::size_t k = 0; k < s.listed.size(); ++k) {
      // The shifts of the converged cycle that raise the Chi2 are undone:
      // its listing again holds the values before them.
      if (kept_before && k + 1 == s.listed.size()) before = earlier;
      EXPECT_NEAR(s.listed[k].value, before + s.listed[k].shift, s.tolerance) << s.name << " cycle " << k + 1;
      earlier = before;
      before = s.listed[k].value;
    }
    // The converged cycle lists zero shifts.
    EXPECT_EQ(s.listed.back().shift, 0.0) << s.name;
  }
  fs::remove_all(dir);
}

}  // namespace
