// What a refinement ends with: the model it writes and the agreement
// factors of that model.
//
// A time-of-flight bank of PbSO4 whose data end on the rising edge of a
// strong reflection (tools/qd2k/settling_patterns.py, cctbx's structure
// factors, 3000-9930 microseconds, the (1 2 2) peak at 9926), cut at 9900
// to 9930: the peak reaches into every cut, and is listed from the start,
// so each cut refines to the truth within three standard deviations (or
// says that it has not converged), at the Chi2 of the counts; the control
// file it rewrites holds the Chi2 it listed last, and one cycle of that
// file starts from the run's reflections and Chi2.
//
// Every converged example, and a neutron pattern of PbSO4 cut to 60-100
// degrees (the same script; its background polynomial about 70 degrees
// takes a last shift that moved the Chi2 from 1.20 to 1.08), run once more
// for one cycle from the control file it wrote: the agreement factors of
// that cycle, of the model as written, are those the run listed last, to
// their printed digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "example_runs.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;

TEST(Settling, CutsAcrossAStrongPeakReachTheModel) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-settling-");
  const std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "pbso4_tof_cut.pcr");
  const std::vector<std::string> data = qd2k_job::Lines(Bytes(fs::path(QS_TEST_DATA) / "pbso4_tof_cut.dat"));
  for (const int cut : {9900, 9910, 9915, 9920, 9925, 9930}) {
    SCOPED_TRACE(cut);
    const std::string job = "cut" + std::to_string(cut);
    {
      std::ofstream points(dir / (job + ".dat"), std::ios::binary);
      for (const std::string& line : data)
        if (line.empty() || line[0] == '!' || std::stod(line) <= cut + 1e-3) points << line << "\n";
    }
    std::string control = pcr;
    qd2k_job::Replace(control, "\npbso4_tof_cut.dat\n", "\n" + job + ".dat\n");
    qd2k_job::Replace(control, "  3000.0000   5.000000  9930.0000",
                      "  3000.0000   5.000000 " + std::to_string(cut) + ".0000");
    std::ofstream(dir / (job + ".pcr"), std::ios::binary) << control;
    ASSERT_EQ(qd2k_job::Run(dir, job), 0) << Bytes(dir / "qd2k.screen");
    const std::string screen = Bytes(dir / "qd2k.screen");
    if (screen.find("Refinement not converged") != std::string::npos) continue;
    const std::size_t chi2_at = screen.rfind("Global user-weigthed Chi2 (Bragg contrib.):");
    ASSERT_NE(chi2_at, std::string::npos);
    const double chi2 = std::stod(screen.substr(chi2_at + 44));
    EXPECT_LT(chi2, 1.1);
    const std::string written = Bytes(dir / (job + ".pcr"));
    const std::size_t at = written.find("! Current global Chi2 (Bragg contrib.) =");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(written.substr(at + 41)), chi2, 5e-4);  // written to three decimals
    const auto refined = qd2k_job::Final_Parameters(dir / (job + ".out"));
    const std::pair<const char*, double> truth[] = {{"Zero_pat1", 5.0},
                                                    {"Scale_ph1_pat1", 190.0},
                                                    {"Cell_A_ph1_pat1", 8.482},
                                                    {"Cell_B_ph1_pat1", 5.398},
                                                    {"Cell_C_ph1_pat1", 6.959}};
    for (const auto& [name, value] : truth) {
      ASSERT_TRUE(refined.count(name)) << name;
      EXPECT_LE(std::abs(refined.at(name).value - value), 3.0 * refined.at(name).sigma) << name;
    }
    // One cycle of the written file lists the reflections and the Chi2 the
    // run ended with.
    const auto last_count = [&] {
      const std::string out = Bytes(dir / (job + ".out"));
      const std::string generated = "The number of reflections generated is:";
      const std::size_t n = out.rfind(generated);
      return n == std::string::npos ? -1 : std::stoi(out.substr(n + generated.size(), 12));
    };
    const int reflections = last_count();
    ASSERT_GT(reflections, 0);
    std::ofstream(dir / (job + ".pcr"), std::ios::binary)
        << std::regex_replace(written, std::regex(R"((\n!NCY[^\n]*\n) *[0-9]+ )"), "$1   1 ");
    ASSERT_EQ(qd2k_job::Run(dir, job), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(last_count(), reflections);
    const std::string again = Bytes(dir / "qd2k.screen");
    const std::size_t first_chi2 = again.find("Global user-weigthed Chi2 (Bragg contrib.):");
    ASSERT_NE(first_chi2, std::string::npos) << again;
    EXPECT_NEAR(std::stod(again.substr(first_chi2 + 44)), chi2, 1e-3 * chi2);
  }
  if (!HasFailure()) fs::remove_all(dir);
}

// The numbers of the agreement lines of a screen from the line holding
// from on, up to the first line holding one of the ends.
std::vector<std::string> Agreement_Numbers(const std::string& screen, const std::string& from,
                                           const std::vector<std::string>& ends) {
  // The factors the calculation of a cycle forms, before its shifts (the
  // Bragg and structure-factor R-factors of a cycle's listing take its
  // shifted scales and intensities). The Durbin-Watson statistics of the
  // R-Factors and Expected lines are no agreement factors: they follow the
  // rounding of the written values.
  static const char* const heads[] = {"R-Factors:", "Expected :", "Rp:", "Global user-weigthed"};
  std::vector<std::string> v;
  const std::size_t at = screen.find(from);
  if (at == std::string::npos) return v;
  std::istringstream in(screen.substr(at));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (std::any_of(ends.begin(), ends.end(),
                    [&](const std::string& e) { return line.find(e) != std::string::npos; }))
      break;
    if (std::none_of(std::begin(heads), std::end(heads),
                     [&](const char* h) { return line.find(h) != std::string::npos; }))
      continue;
    std::string figures = line;
    if (const std::size_t dw = figures.find("DW-Stat."); dw != std::string::npos) figures.erase(dw);
    if (line.find("Expected :") != std::string::npos) figures = qd2k_job::Words(line).at(3);
    for (const std::string& w : qd2k_job::Words(figures))
      if (std::regex_match(w, std::regex(R"([-+]?[0-9]*\.[0-9]+([eE][-+]?[0-9]+)?)"))) v.push_back(w);
  }
  return v;
}

// The two figures as printed agree to one unit of their last digit: the
// second run starts from the values the control file holds, rounded to its
// columns.
bool Same_Printed(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::size_t dot = a.find('.'), e = a.find_first_of("Ee");
  const std::size_t digits = (e == std::string::npos ? a.size() : e) - dot - 1;
  const double scale = e == std::string::npos ? 1.0 : std::pow(10.0, std::stoi(a.substr(e + 1)));
  return std::abs(std::stod(a) - std::stod(b)) <=
         1.0001 * std::pow(10.0, -static_cast<double>(digits)) * scale;
}

struct Converged_Run {
  const char* name;
  const char* folder;  // of the control file and its data, from the source root
  const char* code;
  // The example's pattern with Poisson noise in place of its exact one (an
  // exact pattern's residuals are those of the rounding of the written
  // values), or none.
  const char* noisy = nullptr;
  const char* exact = nullptr;
};

void PrintTo(const Converged_Run& c, std::ostream* os) { *os << c.name; }

class Converged : public ::testing::TestWithParam<Converged_Run> {};

TEST_P(Converged, OneCycleMoreListsTheFactorsItEndedWith) {
  const Converged_Run& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-converged-");
  const fs::path source = fs::path(QS_SOURCE_DIR) / c.folder;
  const std::string code = c.code;
  if (std::string(c.folder).find("tests/data") != std::string::npos) {
    for (const char* kind : {".pcr", ".dat"}) fs::copy_file(source / (code + kind), dir / (code + kind));
  } else {
    for (const auto& f : fs::directory_iterator(source)) fs::copy_file(f.path(), dir / f.path().filename());
  }
  if (c.noisy != nullptr)
    fs::copy_file(source / c.noisy, dir / c.exact, fs::copy_options::overwrite_existing);
  const std::string args = code + example_runs::Data_Argument(Bytes(dir / (code + ".pcr")));
  ASSERT_EQ(qd2k_job::Run(dir, args), 0) << Bytes(dir / "qd2k.screen");
  const std::string first = Bytes(dir / "qd2k.screen");
  ASSERT_NE(first.find("Convergence reached at this CYCLE"), std::string::npos) << first;
  const auto ended = Agreement_Numbers(first, "Convergence reached at this CYCLE",
                                       {"Pattern#", "Normal end"});
  ASSERT_FALSE(ended.empty()) << first;

  // One cycle of the written file.
  const std::string written = Bytes(dir / (code + ".pcr"));
  const std::string pcr = std::regex_replace(written, std::regex(R"((\n!NCY[^\n]*\n) *[0-9]+ )"), "$1   1 ");
  ASSERT_NE(pcr, written);
  std::ofstream(dir / (code + ".pcr"), std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, args), 0) << Bytes(dir / "qd2k.screen");
  const std::string again = Bytes(dir / "qd2k.screen");
  const auto listed = Agreement_Numbers(again, "Writing results for cycle       1",
                                        {"Pattern#", "Calculation"});
  ASSERT_EQ(listed.size(), ended.size()) << again;
  for (std::size_t k = 0; k < ended.size(); ++k)
    EXPECT_TRUE(Same_Printed(ended[k], listed[k]))
        << "figure " << k + 1 << ": " << ended[k] << " then " << listed[k];
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Converged,
    ::testing::Values(
        Converged_Run{"NeutronCut", "programs/qd2k/tests/data", "pbso4_cw_cut"},
        Converged_Run{"PbSO4", "examples/pbso4", "pbso4"},
        Converged_Run{"Resolution", "examples/pbso4_resolution", "pbso4"},
        Converged_Run{"TimeOfFlight", "examples/pbso4_tof", "pbso4_tof", "tof_noisy.dat", "tof.dat"},
        Converged_Run{"C60Shells", "examples/c60_tof", "c60", "c60_noisy.dat", "c60.dat"},
        Converged_Run{"EnergyProfile7", "examples/pbso4_energy", "pbso4_energy7", "energy7_noisy.dat",
                      "energy7.dat"},
        Converged_Run{"SingleCrystal", "examples/pbso4_sxtal", "pbso4_sxtal", "pbso4_sxtal_noisy.int",
                      "pbso4_sxtal.int"},
        Converged_Run{"AfmDomains", "examples/afm_domains_sxtal", "afm_domains"},
        Converged_Run{"IronFlipping", "examples/fe_flipping", "fe_flipping"},
        Converged_Run{"CopperFlipping", "examples/cu_quad_flipping", "cu_quad_flipping"},
        Converged_Run{"Laue", "examples/pbso4_laue", "pbso4_laue"},
        Converged_Run{"LaueHistogram", "examples/pbso4_laue", "pbso4_laue_hist"},
        Converged_Run{"MnOMagnetic", "examples/mno_magnetic", "mno", "mno_noisy.dat", "mno.dat"},
        Converged_Run{"Modulated", "examples/modulated_third", "modulated", "modulated_noisy.dat",
                      "modulated.dat"},
        Converged_Run{"PerovskiteModes", "examples/perovskite_modes", "perovskite", "perovskite_noisy.dat",
                      "perovskite.dat"},
        Converged_Run{"RigidTls", "examples/rigid_body", "tls_so4", "tls_so4_noisy.dat", "tls_so4.dat"},
        Converged_Run{"RigidMolecule", "examples/rigid_body", "cimetidine", "cimetidine_noisy.dat",
                      "cimetidine.dat"}),
    [](const ::testing::TestParamInfo<Converged_Run>& p) { return std::string(p.param.name); });

}  // namespace
