// The powder patterns of the template and of the SrTiO3 CIF against numpy
// sums of pseudo-Voigt peaks on cctbx structure factors
// (tools/simugram/pattern_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "simugram/model/model.hpp"
#include "template_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace simugram::model;

std::map<std::string, std::vector<double>> Reference() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/pattern_reference.txt");
  std::map<std::string, std::vector<double>> out;
  std::vector<double>* cur = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line.rfind("case ", 0) == 0) {
      std::string word, name;
      s >> word >> name;
      cur = &out[name];
      continue;
    }
    for (double v; s >> v;) cur->push_back(v);
  }
  return out;
}

void Expect_Close(const std::vector<float>& got, const std::vector<double>& want, double fraction,
                  const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  const double top = *std::max_element(want.begin(), want.end());
  ASSERT_GT(top, 0.0) << what;
  double worst = 0.0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i] - want[i]) / top > worst) worst = std::fabs(got[i] - want[i]) / top, at = i;
  EXPECT_LT(worst, fraction) << what << " at point " << at << " " << got[at] << " vs " << want[at] << " top "
                             << top << " ours " << *std::max_element(got.begin(), got.end());
}

TEST(PatternOracle, TemplateAndCifAgreeWithNumpyOnCctbx) {
  const auto ref = Reference();
  const template_run::Scratch_Folder scratch("simugram_oracle_");
  Simugram_State st;
  ASSERT_NO_FATAL_FAILURE(template_run::Calculate_Template(st));
  Expect_Close(st.pattern.y, ref.at("template_neutrons"), 1e-4, "template, neutrons");
  st.settings.kind = 0;
  Calc_Powder_Pattern_Job(st);
  ASSERT_EQ(st.run_state, 0) << st.message;
  // The anomalous terms of the nearest anode line are the library's own
  // table, not cctbx's Sasaki values at the wavelength.
  Expect_Close(st.pattern.y, ref.at("template_xrays"), 2e-2, "template, X-rays");

  fs::copy_file(std::string(QS_TEST_DATA) + "/SrTiO3_tausonite.cif", "tausonite.cif");
  Simugram_State c;
  Set_Default_Settings(c);
  c.file_name = "tausonite.cif", c.job_code = "tausonite";
  Read_Powder_Calc_File(c);
  ASSERT_EQ(c.run_state, 0) << c.message;
  Calc_Powder_Pattern_Job(c);
  ASSERT_EQ(c.run_state, 0) << c.message;
  Expect_Close(c.pattern.y, ref.at("cif_neutrons"), 1e-4, "CIF, neutrons");
}

}  // namespace
