// The powder patterns of the template and of the SrTiO3 CIF against numpy
// sums of pseudo-Voigt peaks on cctbx structure factors
// (tools/simugram/pattern_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The neutron pattern of a CIF of the test data, copied in as name, with
// the default settings; a failure is the test's.
void Calculate_Cif(Simugram_State& c, const std::string& data_file, const std::string& code) {
  fs::copy_file(std::string(QS_TEST_DATA) + "/" + data_file, code + ".cif");
  Set_Default_Settings(c);
  c.file_name = code + ".cif", c.job_code = code;
  Read_Powder_Calc_File(c);
  ASSERT_EQ(c.run_state, 0) << c.message;
  ASSERT_EQ(c.settings.kind, 1);
  Calc_Powder_Pattern_Job(c);
  ASSERT_EQ(c.run_state, 0) << c.message;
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

  Simugram_State c;
  ASSERT_NO_FATAL_FAILURE(Calculate_Cif(c, "SrTiO3_tausonite.cif", "tausonite"));
  Expect_Close(c.pattern.y, ref.at("cif_neutrons"), 1e-4, "CIF, neutrons");
}

// One structure gives one pattern: the template's atoms written as a CIF by
// gemmi (occupancy 1, U = B / 8 pi^2) give the template's pattern.
TEST(PatternOracle, TheTemplateAndItsAtomsAsAGemmiCifGiveOnePattern) {
  const template_run::Scratch_Folder scratch("simugram_one_");
  Simugram_State st;
  ASSERT_NO_FATAL_FAILURE(template_run::Calculate_Template(st));
  Simugram_State c;
  ASSERT_NO_FATAL_FAILURE(Calculate_Cif(c, "srtio3_template_gemmi.cif", "gemmi"));
  ASSERT_EQ(c.pattern.y.size(), st.pattern.y.size());
  Expect_Close(c.pattern.y, std::vector<double>(st.pattern.y.begin(), st.pattern.y.end()), 1e-5,
               "gemmi's CIF against the template");
}

}  // namespace

namespace {

// cctbx's neutron |F|^2 by file: the full sphere of indices to its d.
struct Aniso_Reference {
  double d_min = 0.0;
  std::map<std::array<int, 3>, double> f2;
};

std::map<std::string, Aniso_Reference> Aniso_References() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/aniso_reference.txt");
  std::map<std::string, Aniso_Reference> out;
  Aniso_Reference* cur = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line.rfind("file ", 0) == 0) {
      std::string word, name;
      int count = 0;
      s >> word >> name >> count;
      cur = &out[name];
      s >> cur->d_min;
      continue;
    }
    std::array<int, 3> h{};
    double v = 0.0;
    s >> h[0] >> h[1] >> h[2] >> v;
    cur->f2[h] = v;
  }
  return out;
}

// The |F|^2 of the calculation's reflections against cctbx's of the cell,
// the indices of a supercell of n cells divided by n (the others, and the
// systematic absences, must be nothing), F scaled by the cells' count.
void Expect_Cctbx_F2(const Simugram_State& c, const Aniso_Reference& r, const std::array<int32_t, 3>& n) {
  double top = 0.0;
  for (const auto& [h, v] : r.f2) top = std::max(top, v);
  const double cells = static_cast<double>(n[0]) * n[1] * n[2];
  ASSERT_GT(c.reflections.Num_Refl, 0);
  int32_t compared = 0;
  for (int32_t k = 0; k < c.reflections.Num_Refl; ++k) {
    const auto& x = c.reflections.Refl[static_cast<std::size_t>(k)];
    const double f2 = static_cast<double>(x.Fcalc) * x.Fcalc / (cells * cells);
    if (x.Hkl[0] % n[0] != 0 || x.Hkl[1] % n[1] != 0 || x.Hkl[2] % n[2] != 0) {
      EXPECT_LT(f2, 1e-6 * top) << x.Hkl[0] << " " << x.Hkl[1] << " " << x.Hkl[2];
      continue;
    }
    const std::array<int, 3> h{x.Hkl[0] / n[0], x.Hkl[1] / n[1], x.Hkl[2] / n[2]};
    // cctbx lists no systematic absence of the group; in P 1 they are there.
    const auto found = r.f2.find(h);
    const double want = found == r.f2.end() ? 0.0 : found->second;
    EXPECT_NEAR(f2, want, 2e-4 * top + 1e-4 * want) << h[0] << " " << h[1] << " " << h[2];
    if (found != r.f2.end()) ++compared;
  }
  EXPECT_GE(compared, 5);
}

// Anisotropic atoms on sites of every kind of tensor constraint, in every
// crystal family (two files from the field, the others written by the
// oracle's script): the structure factors of the calculation are cctbx's,
// of the cell and of supercells of it, and of the calculation file saved.
TEST(PatternOracle, AnisotropicAtomsOfCifsGiveCctbxStructureFactors) {
  const auto ref = Aniso_References();
  ASSERT_EQ(ref.size(), 8u);
  const template_run::Scratch_Folder scratch("simugram_aniso_");
  for (const auto& [name, r] : ref) {
    SCOPED_TRACE(name);
    fs::copy_file(std::string(QS_TEST_DATA) + "/" + name, name);
    Simugram_State c;
    Set_Default_Settings(c);
    c.file_name = name, c.job_code = name.substr(0, name.find('.'));
    Read_Powder_Calc_File(c);
    ASSERT_EQ(c.run_state, 0) << c.message;
    c.settings.kind = 1;
    c.settings.stlmax = static_cast<float>(0.4999 / r.d_min);
    // As read, and as a supercell of the cell alone or of 2 x 1 x 2 cells
    // without distortion, whose indices (2h, k, 2l) are (h k l) of the cell
    // with four times its F.
    for (const std::array<int32_t, 3> n : {std::array<int32_t, 3>{0, 0, 0}, {1, 1, 1}, {2, 1, 2}}) {
      SCOPED_TRACE(n[0] == 0 ? std::string("as read") : "supercell " + std::to_string(n[0] * n[1] * n[2]));
      c.supercell = n[0] > 0;
      c.N1 = n[0], c.N2 = n[1], c.N3 = n[2];
      c.box = 0.0f;
      c.seed = std::pair<int32_t, int32_t>{1, 2};
      c.settings.stlmax = static_cast<float>(0.4999 / r.d_min);
      Calc_Powder_Pattern_Job(c);
      ASSERT_EQ(c.run_state, 0) << c.message;
      Expect_Cctbx_F2(c, r, n[0] == 0 ? std::array<int32_t, 3>{1, 1, 1} : n);
    }
    // Saved as a calculation file and read back, the atoms keep their betas.
    c.supercell = false;
    Write_Powder_Calc_File(c);
    ASSERT_EQ(c.run_state, 0) << c.message;
    Simugram_State saved;
    Set_Default_Settings(saved);
    saved.file_name = c.job_code + ".vdf";
    Read_Powder_Calc_File(saved);
    ASSERT_EQ(saved.run_state, 0) << saved.message;
    saved.settings.stlmax = c.settings.stlmax;
    Calc_Powder_Pattern_Job(saved);
    ASSERT_EQ(saved.run_state, 0) << saved.message;
    SCOPED_TRACE("saved and read back");
    Expect_Cctbx_F2(saved, r, {1, 1, 1});
  }
}

}  // namespace
