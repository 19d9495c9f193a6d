// The structure CIF reports (Rpa -1) of PbSO4 runs: the neutron example,
// the X-ray pattern, the X-ray pattern as a synchrotron job, the neutron
// example with an anisotropic atom, the time-of-flight example, and a
// hexagonal model refined on its own calculated pattern. Each
// report has the data names of its committed copy, which cctbx's iotbx.cif
// and PyCifRW parse strictly, cod-tools' cif_filter passes, and gemmi and
// cctbx read back (tools/final_output/run_cif_readback.py); the run writes
// the values read back, and they give back the refined cell and
// coordinates within their sigmas, the group of the operators, Uiso or
// Ueq, the anisotropic U of the betas and the radiation; the neutron
// run's observed F^2 and SHELX file besides. (Refined betas
// are still refused by the cycles: the anisotropic atom's are fixed.)
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream w(line);
  std::vector<std::string> t;
  for (std::string x; w >> x;) t.push_back(x);
  return t;
}

// A value(sigma) text: the value and the sigma in units of the value
// ("8.48200(16)" is 8.482 and 0.00016; no sigma is 0).
std::pair<double, double> Value_Sigma(const std::string& t) {
  const double v = std::stod(t.substr(0, t.find('(')));
  const std::size_t open = t.find('(');
  if (open == std::string::npos) return {v, 0.0};
  const std::size_t dot = t.find('.');
  const int decimals = dot == std::string::npos || dot > open ? 0 : static_cast<int>(open - dot - 1);
  return {v, std::stod(t.substr(open + 1)) * std::pow(10.0, -decimals)};
}

// The data names of a CIF in order.
std::vector<std::string> Names(const std::string& text) {
  std::vector<std::string> v;
  for (const std::string& l : Lines(text)) {
    const std::size_t b = l.find_first_not_of(' ');
    if (b != std::string::npos && l[b] == '_') v.push_back(l.substr(b, l.find(' ', b) - b));
  }
  return v;
}

// What the script read from the committed report of one run: each fixture
// line's words after the tag and the run's name, by tag.
std::multimap<std::string, std::vector<std::string>> Read_Back(const std::string& run) {
  std::multimap<std::string, std::vector<std::string>> m;
  for (const std::string& l : Lines(Bytes(fs::path(QS_TEST_DATA) / "pbso4_cif_readback.txt"))) {
    std::vector<std::string> t = Words(l);
    if (t.size() < 2 || t[0][0] == '#' || t[1] != run) continue;
    const std::string tag = t[0];
    t.erase(t.begin(), t.begin() + 2);
    m.emplace(tag, t);
  }
  return m;
}

const std::vector<std::string>& One(const std::multimap<std::string, std::vector<std::string>>& m,
                                    const std::string& tag) {
  static const std::vector<std::string> none;
  const auto it = m.find(tag);
  EXPECT_NE(it, m.end()) << tag;
  return it == m.end() ? none : it->second;
}

struct Cif_Run {
  const char* run;        // the name of the committed report and its fixture lines
  const char* data;       // the data file, from examples/
  const char* job;        // the job code
  const char* radiation;  // _diffrn_radiation_type and _diffrn_source, blanks as '_'
  const char* source;
  const char* group = "Pnma";
  int operators = 8, atoms = 5, cell_lengths = 3, coordinates = 11;  // refined, those two
};

class PbSO4_Cif_Reports : public ::testing::TestWithParam<Cif_Run> {};

// The example's control file made into the run's job, with Rpa -1.
std::string Control_Of(const std::string& run, const fs::path& dir) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples";
  std::string pcr;
  if (run == "tof") {
    for (const char* f : {"tof.dat", "pbso4_tof.irf"}) fs::copy_file(example / "pbso4_tof" / f, dir / f);
    pcr = Bytes(example / "pbso4_tof/pbso4_tof.pcr");
  } else {
    pcr = Bytes(example / "pbso4/pbso4.pcr");
    // The ten cycles of the committed readings of the neutron jobs; the
    // X-ray ones keep fifteen.
    if (run != "xray" && run != "synchrotron") Replace(pcr, "\n 15  0.10", "\n 10  0.10");
  }
  Replace(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
          "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0");
  // Hkl 1: the observed and calculated intensities of the reflections;
  // Fou 2: the SHELX instruction file.
  if (run == "neutron")
    Replace(pcr, "   0   0   1   0   0   0   3   0   0   0   0",
            "   0   0   1   0   0   0   3   0   1   2   0");
  if (run == "xray" || run == "synchrotron") {
    fs::copy_file(example / "pbso4/xray.dat", dir / "xray.dat");
    pcr = qd2k_job::Xray_Control(pcr, 0);
  }
  // Ilo 3: the Lorentz-polarisation of a synchrotron pattern.
  if (run == "synchrotron")
    Replace(pcr, "\n   0   7   0   0   0   0   0   0   0", "\n   0   7   0   0   0   0   0   3   0");
  if (run == "hexagonal") {
    // Three atoms of P 63/m m c on special positions, their coordinates fixed;
    // a and b one parameter. The pattern is the model's, calculated by qd2k
    // with a = 5.4, c = 9.0; the refinement starts 0.01 A off.
    const std::size_t from = pcr.find("\nPb     PB"), to = pcr.find("\n!-------> Profile");
    pcr.replace(from, to - from,
                "\nPb     PB      0.33333  0.66667  0.25000  1.00000   0.08333   0   0   0    0"
                "\n                  0.00     0.00     0.00    81.00      0.00"
                "\nS      S       0.00000  0.00000  0.00000  0.50000   0.08333   0   0   0    0"
                "\n                  0.00     0.00     0.00     0.00      0.00"
                "\nO      O       0.33333  0.66667  0.75000  1.20000   0.08333   0   0   0    0"
                "\n                  0.00     0.00     0.00     0.00      0.00");
    Replace(pcr, "\n   5   0   0   0   0   0   0          0.0000   0   0",
            "\n   3   0   0   0   0   0   0          0.0000   0   0");
    Replace(pcr, "P n m a                  <--", "P 63/m m c               <--");
    Replace(pcr, "   241.00000   251.000", "    91.00000   101.000");
    Replace(pcr, "    261.000    271.000    281.000", "    111.000    121.000    131.000");
    Replace(pcr, "  291.00000  301.00000  311.00000", "  141.00000  141.00000  151.00000");
    Replace(pcr, "      31    !Number", "      15    !Number");
    std::string calc = pcr;
    Replace(calc, "\n   1   5   0   0", "\n   3   5   0   0");
    Replace(calc, "   8.482000   5.398000   6.959000  90.000000  90.000000  90.000000",
            "   5.400000   5.400000   9.000000  90.000000  90.000000 120.000000");
    std::ofstream(dir / "calc.pcr", std::ios::binary) << calc;
    EXPECT_EQ(qd2k_job::Run(dir, "calc neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    std::ofstream data(dir / "hex.dat");
    data << "10.000 0.050 155.95 hexagonal model\n";
    int n = 0;
    for (double y : qd2k_job::Calculated_Column(Bytes(dir / "calc.prf")))
      data << ' ' << y << (++n % 10 == 0 ? "\n" : "");
    data << "\n";
    Replace(pcr, "\nneutron.dat\n", "\nhex.dat\n");
    Replace(pcr, "   8.482000   5.398000   6.959000  90.000000  90.000000  90.000000",
            "   5.410000   5.410000   9.010000  90.000000  90.000000 120.000000");
  }
  if (run == "aniso") {
    // O3 (a general position) with six fixed betas.
    Replace(
        pcr,
        "1.20000   1.00000   0   0   0    0\n                201.00   211.00   221.00   231.00      0.00\n",
        "1.20000   1.00000   0   0   2    0\n                201.00   211.00   221.00   231.00      0.00\n"
        "  0.00420  0.01030  0.00620  0.00050 -0.00030  0.00080\n"
        "      0.00     0.00     0.00     0.00     0.00     0.00\n");
  }
  return pcr;
}

TEST_P(PbSO4_Cif_Reports, ReportReadsBackToTheRefinedModel) {
  const Cif_Run& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder(std::string("qs-qd2k-cif-") + c.run + "-");
  if (std::string(c.data) == "neutron.dat" || std::string(c.data) == "hex.dat")
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  const std::string job = c.job;
  std::ofstream(dir / (job + ".pcr"), std::ios::binary) << Control_Of(c.run, dir);
  ASSERT_EQ(qd2k_job::Run(dir, job + " " + c.data), 0) << Bytes(dir / "qd2k.screen");

  const std::string written = Bytes(dir / (job + ".cif"));
  const fs::path committed = fs::path(QS_TEST_DATA) / (std::string("pbso4_") + c.run + "_structure.cif");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr) std::ofstream(committed, std::ios::binary) << written;
  EXPECT_EQ(Names(written), Names(Bytes(committed)));

  const auto back = Read_Back(c.run);
  // One data block, the phase's, opened by the report's own items.
  EXPECT_EQ(One(back, "file"), (std::vector<std::string>{"PbSO4"}));
  EXPECT_EQ(One(back, "cif_filter"), (std::vector<std::string>{"0", "0", "0"}));
  const std::vector<std::string>& rw = One(back, "pycifrw");
  EXPECT_EQ(rw, (std::vector<std::string>{"1", One(back, "cell").at(0), std::to_string(c.atoms)}));
  EXPECT_EQ(One(back, "group"), (std::vector<std::string>{c.group, std::to_string(c.operators)}));
  EXPECT_EQ(One(back, "radiation"), (std::vector<std::string>{c.radiation, c.source}));
  // The scene imports this report; the profile report is named from the data file.
  EXPECT_EQ(Lines(Bytes(dir / (job + ".vesta"))).at(8), job + ".cif");
  const std::string data = c.data;
  EXPECT_TRUE(fs::exists(dir / (data.substr(0, data.find('.')) + "_prof.cif")));

  // The run wrote what was read back: the cell and the atom-site rows.
  std::map<std::string, std::vector<std::string>> run_rows;
  for (const std::string& l : Lines(written)) {
    const std::vector<std::string> t = Words(l);
    if (t.size() == 2 && (t[0].rfind("_cell_length_", 0) == 0 || t[0].rfind("_cell_angle_", 0) == 0))
      run_rows["cell"].push_back(t[1]);
    if (t.size() >= 7 && (t[0] == "Pb" || t[0] == "S" || t[0].rfind("O", 0) == 0) &&
        (t[6] == "Uiso" || t[6] == "Uani"))
      run_rows[t[0]] = std::vector<std::string>(t.begin() + 1, t.begin() + 6);
    if (t.size() == 8 && t[0] == "O3" && t[7] == "O") run_rows["aniso"] = {t.begin() + 1, t.begin() + 7};
  }
  EXPECT_EQ(run_rows["cell"], One(back, "cell"));

  // Cell and coordinates against the refined values of the listing, within
  // the written sigmas; the betas of O3 as U of the refined cell.
  const auto refined = qd2k_job::Final_Parameters(dir / (job + ".out"));
  auto expect_refined = [&](const std::string& name, const std::string& text) {
    const auto it = refined.find(name);
    if (it == refined.end()) return false;
    const auto [v, s] = Value_Sigma(text);
    EXPECT_GT(s, 0.0) << name << " " << text;
    EXPECT_LE(std::abs(v - it->second.value), s + 1e-6) << name << " " << text;
    return true;
  };
  const std::vector<std::string>& cell = One(back, "cell");
  int checked = 0;
  for (std::size_t k = 0; k < 3 && k < cell.size(); ++k)
    checked += expect_refined(std::string("Cell_") + "ABC"[k] + "_ph1_pat1", cell[k]);
  EXPECT_EQ(checked, c.cell_lengths) << "cell lengths";
  int atoms = 0, coordinates = 0;
  for (auto it = back.lower_bound("atom"); it != back.upper_bound("atom"); ++it, ++atoms) {
    const std::vector<std::string>& a = it->second;
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(run_rows[a[0]], std::vector<std::string>(a.begin() + 1, a.end())) << a[0];
    for (std::size_t k = 0; k < 3; ++k)
      coordinates += expect_refined(std::string(1, "XYZ"[k]) + "_" + a[0] + "_ph1", a[1 + k]);
    EXPECT_NEAR(Value_Sigma(a[5]).first, 1.0, 1e-4) << a[0];
  }
  EXPECT_EQ(atoms, c.atoms);
  EXPECT_EQ(coordinates, c.coordinates);  // those not fixed by symmetry

  if (std::string(c.run) == "neutron") {
    // The profile report's observed F^2 over the calculated one is the
    // observed over the calculated intensity of the reflection file.
    std::map<std::string, std::pair<double, double>> ratio;  // hkl -> F^2 ratio, its tolerance
    const std::vector<std::string> prof = Lines(Bytes(dir / "neutron_prof.cif"));
    bool rows = false;
    for (const std::string& l : prof) {
      const std::vector<std::string> t = Words(l);
      if (t.size() == 1 && t[0] == "_refln_d_spacing") rows = true;
      if (!rows || t.size() != 10) continue;
      const double meas = std::stod(t[6]), calc = std::stod(t[7]);
      if (calc > 1.0) ratio[t[0] + " " + t[1] + " " + t[2]] = {meas / calc, 1e-4 / calc * 2.0};
    }
    std::size_t compared = 0;
    for (const std::string& l : Lines(Bytes(dir / "pbso4.hkl"))) {
      const std::vector<std::string> t = Words(l);
      if (t.size() != 11 || t[0] != "1" || !std::isdigit(static_cast<unsigned char>(t[8].back()))) continue;
      const auto it = ratio.find(t[1] + " " + t[2] + " " + t[3]);
      const double obs = std::stod(t[8]), cal = std::stod(t[9]);
      if (it == ratio.end() || cal < 100.0) continue;
      EXPECT_NEAR(it->second.first, obs / cal, it->second.second + 0.1 / cal + 1e-4) << l;
      ++compared;
    }
    EXPECT_GT(compared, 50u);  // the reflections of some intensity

    // cctbx's reading of the run's SHELX file gives the report's cell,
    // group and atoms.
    const fs::path ins = fs::path(QS_TEST_DATA) / "pbso4_neutron.ins";
    if (std::getenv("QS_WRITE_FIXTURES") != nullptr)
      fs::copy_file(dir / "pbso4.ins", ins, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Bytes(dir / "pbso4.ins"), Bytes(ins));
    const std::vector<std::string>& shelx = One(back, "shelx");
    ASSERT_EQ(shelx.size(), 9u);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(std::stod(shelx[k]), Value_Sigma(cell[k]).first, 1e-4) << k;
    EXPECT_EQ(shelx[6], "8");
    EXPECT_EQ(shelx[7], "Pnma");
    EXPECT_EQ(shelx[8], "5");
    for (auto it = back.lower_bound("shelx_atom"); it != back.upper_bound("shelx_atom"); ++it) {
      const std::vector<std::string>& a = it->second;
      ASSERT_EQ(a.size(), 6u);
      // SHELX labels are upper case: PB is the report's Pb.
      std::string label = a[0];
      if (label == "PB") label = "Pb";
      ASSERT_TRUE(run_rows.count(label)) << a[0];
      const std::vector<std::string>& row = run_rows[label];  // x y z U occupancy
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(std::stod(a[1 + k]), Value_Sigma(row[k]).first, 1e-4) << label;
      EXPECT_NEAR(std::stod(a[5]), Value_Sigma(row[3]).first, 1.5e-4) << label;
    }
    EXPECT_EQ(back.count("shelx_atom"), 5u);
  }

  const bool aniso = std::string(c.run) == "aniso";
  EXPECT_EQ(back.count("aniso"), aniso ? 1u : 0u);
  if (!aniso) {
    if (!HasFailure()) fs::remove_all(dir);
    return;
  }
  const std::vector<std::string>& u = One(back, "aniso");
  ASSERT_EQ(u.size(), 7u);
  EXPECT_EQ(run_rows["aniso"], std::vector<std::string>(u.begin() + 1, u.end()));
  const double l[3] = {Value_Sigma(cell[0]).first, Value_Sigma(cell[1]).first, Value_Sigma(cell[2]).first};
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  const double betas[6] = {0.0042, 0.0103, 0.0062, 0.0005, -0.0003, 0.0008};
  for (std::size_t k = 0; k < 6; ++k) {
    const double expected = betas[k] * l[ij[k][0]] * l[ij[k][1]] / (2.0 * M_PI * M_PI);
    EXPECT_NEAR(std::stod(u[1 + k]), expected, 1e-5) << k;
  }
  // Ueq of the atom-site loop is cctbx's of the anisotropic loop.
  const std::vector<std::string>& ueq = One(back, "ueq");
  ASSERT_EQ(ueq.size(), 2u);
  EXPECT_NEAR(Value_Sigma(run_rows["O3"][3]).first, std::stod(ueq[1]), 1e-5);
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PbSO4_Cif_Reports,
    ::testing::Values(Cif_Run{"neutron", "neutron.dat", "pbso4", "Constant_Wavelength_Neutron_Diffraction",
                              "nuclear_reactor"},
                      Cif_Run{"xray", "xray.dat", "pbso4", "X-ray", "?"},
                      Cif_Run{"synchrotron", "xray.dat", "pbso4", "X-ray", "Synchrotron"},
                      Cif_Run{"aniso", "neutron.dat", "pbso4", "Constant_Wavelength_Neutron_Diffraction",
                              "nuclear_reactor"},
                      Cif_Run{"tof", "tof.dat", "pbso4_tof", "TOF_Neutron_Diffraction", "spallation_source"},
                      Cif_Run{"hexagonal", "hex.dat", "pbso4", "Constant_Wavelength_Neutron_Diffraction",
                              "nuclear_reactor", "P63/mmc", 24, 3, 2, 0}),
    [](const ::testing::TestParamInfo<Cif_Run>& i) { return std::string(i.param.run); });

}  // namespace

// A CIF of the report's name that the run did not write (the CIF the job
// was imported from) is kept as its backup, and the screen says so: as
// <name>.bak, or, where the user's own backup has that name, as the next
// free name (a backup replaces no file); a later run replaces its own
// report, and the kept CIF stays.
TEST(PbSO4_Cif_Report, AUsersCifOfItsNameIsKeptAside) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-cif-kept-");
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << Control_Of("neutron", dir);
  const std::string users = Bytes(fs::path(QS_SOURCE_DIR) / "examples/importa/TiO2_rutile.cif");
  for (const char* backup : {"pbso4.cif.bak", "pbso4.cif.bak2"}) {
    SCOPED_TRACE(backup);
    std::ofstream(dir / "pbso4.cif", std::ios::binary) << users;
    const std::string kept = std::string(" => pbso4.cif is no report of Quandrel: it is kept as ") + backup +
                             "\n";
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_NE(Bytes(dir / "qd2k.screen").find(kept), std::string::npos) << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(Bytes(dir / backup), users);
    EXPECT_NE(Bytes(dir / "pbso4.cif").find("Quandrel-generated CIF output file"), std::string::npos);
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(Bytes(dir / "qd2k.screen").find("is no report of Quandrel"), std::string::npos);
    EXPECT_EQ(Bytes(dir / backup), users);
    // The user's own backup of that name, the next time.
    std::ofstream(dir / "pbso4.cif.bak", std::ios::binary) << "my backup\n";
  }
  EXPECT_EQ(Bytes(dir / "pbso4.cif.bak"), "my backup\n");
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
