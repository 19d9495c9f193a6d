// Unfaulted stackings against their periodic crystals: the integrated rods
// of one layer against cctbx structure factors, and the point group found
// from the intensities against spglib's Laue group
// (tools/laminar/make_crystal_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "laminar/kernel/kernel.hpp"

namespace lk = laminar::kernel;

namespace {

std::vector<std::string> Fixture(const std::string& key) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/periodic_crystals.txt");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) out.push_back(line.substr(key.size() + 1));
  return out;
}

std::string Set_Up() {
  testing::internal::CaptureStdout();
  bool ok = lk::Check_Model_Capacities() && lk::GET_G();
  lk::Set_Reciprocal_Metric();
  lk::Init_Phase_Damping();
  if (ok) lk::OPTIMZ(ok);
  lk::Scale_Layer_Atoms();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok) << said;
  return said;
}

TEST(PeriodicCrystal, TheIntegralOverAPeriodOfARowIsTheStructureFactor) {
  lk::Reset_Model();
  auto& L = lk::layer;
  L.n_layers = L.n_unique_layers = 1;
  L.layer_equiv[0] = 1;
  L.cell_a = 4.0, L.cell_b = 5.0, L.cell_c = 6.0;
  L.cell_gamma = lk::constants.pi / 2.0;
  L.n_atom_types = 2;
  L.neutron_length[0] = 0.945;
  L.neutron_length[1] = 0.5803;
  std::istringstream atoms(Fixture("layer").at(0));
  std::string el;
  for (int j = 0; atoms >> el; ++j) {
    auto& p = L.atom_pos[0][j];
    atoms >> p[0] >> p[1] >> p[2] >> L.Biso[0][j];
    L.atom_type[0][j] = el == "Fe" ? 1 : 2;
    L.Occ[0][j] = 1.0;
    L.atom_name[0][j] = el;
    L.layer_n_atoms[0] = j + 1;
  }
  lk::diffraction.radiation_type = lk::NEUTRON;
  lk::diffraction.lambda = 1.5;
  lk::diffraction.point_group_no = 1;
  lk::stacking.recursive = lk::stacking.infinite_stack = true;
  lk::stacking.alpha[0][0] = 1.0;
  lk::stacking.R_ij[0][0] = {0.0, 0.0, 1.0};
  Set_Up();
  const auto reflections = Fixture("bragg");
  double mean = 0.0;
  for (const auto& line : reflections) mean += std::stod(line.substr(line.rfind(' '))) / reflections.size();
  int checked = 0;
  for (const auto& line : reflections) {
    std::istringstream w(line);
    int32_t h = 0, k = 0, l = 0;
    double f2 = 0.0;
    w >> h >> k >> l >> f2;
    lk::Prepare_Row(h, k);
    bool ok = true;
    // The Bragg position gets a panel of its own: a peak that lies between
    // the nodes of a wide panel is below the bisection's absolute floor for
    // so weak a scatterer.
    const double value = lk::AGLQ16(h, k, l - 0.3, l - 0.02, ok) + lk::AGLQ16(h, k, l - 0.02, l + 0.02, ok) +
                         lk::AGLQ16(h, k, l + 0.02, l + 0.7, ok);
    ASSERT_TRUE(ok);
    // The damping of 0.999 per layer spreads each peak into a Lorentzian
    // whose tails, a few thousandths of the whole, fall in the neighbouring
    // periods: the weakest reflections carry that share of their neighbours.
    EXPECT_NEAR(value, f2, 0.005 * f2 + 0.002 * mean) << h << " " << k << " " << l;
    ++checked;
  }
  EXPECT_EQ(checked, 53);
}

TEST(PeriodicCrystal, PointGroupOfUnfaultedStackingsIsTheLaueGroupThatKeepsTheAxis) {
  const auto cases = Fixture("laue");
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& line : cases) {
    std::istringstream w(line);
    std::string name, expected;
    double gamma = 0.0;
    int32_t n = 0;
    lk::Reset_Model();
    auto& L = lk::layer;
    w >> name >> L.cell_a >> L.cell_b >> L.cell_c >> gamma >> n;
    L.cell_gamma = gamma * lk::constants.deg2rad;
    std::vector<std::array<double, 2>> offsets(n);
    for (auto& o : offsets) w >> o[0] >> o[1];
    w >> expected;
    L.n_layers = n;
    L.n_unique_layers = 1;
    L.layer_n_atoms[0] = 1;
    L.atom_type[0][0] = 1;
    L.Occ[0][0] = 1.0;
    L.Biso[0][0] = 0.5;
    L.n_atom_types = 1;
    L.xray_coeffs[0] = {2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156};
    for (int32_t i = 0; i < n; ++i) {
      L.layer_equiv[i] = 1;
      const int32_t j = (i + 1) % n;
      lk::stacking.alpha[i][j] = 1.0;
      lk::stacking.R_ij[i][j] = {offsets[j][0] - offsets[i][0], offsets[j][1] - offsets[i][1], 1.0};
    }
    lk::diffraction.radiation_type = lk::X_RAY;
    lk::diffraction.lambda = 1.5406;
    lk::diffraction.point_group_no = -1;
    lk::diffraction.tolerance = 0.01;
    lk::stacking.recursive = lk::stacking.infinite_stack = true;
    const std::string said = Set_Up();
    EXPECT_EQ(lk::diffraction.point_group, expected) << name << "\n" << said;
  }
}

}  // namespace

namespace {

// The first set-up runs before the positions are scaled by 2 pi (the
// listing shows the fractions): its point group is still that of the
// structure, and the fractions are given back.
TEST(PeriodicCrystal, TheFirstSetUpSeesTheStructureOfTheFractions) {
  lk::Reset_Model();
  auto& L = lk::layer;
  L.n_layers = 2;
  L.n_unique_layers = 1;
  L.layer_equiv = {1, 1};
  L.layer_n_atoms[0] = 2;
  L.n_atom_types = 1;
  L.xray_coeffs[0] = {2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156};
  for (int j = 0; j < 2; ++j) {
    L.atom_type[0][j] = 1;
    L.Occ[0][j] = 1.0;
    L.Biso[0][j] = 0.5;
    L.atom_name[0][j] = "C";
  }
  L.atom_pos[0][1] = {1.0 / 3.0, 2.0 / 3.0, 0.0};
  L.cell_a = L.cell_b = 2.46;
  L.cell_c = 3.35;
  L.cell_gamma = 120.0 * lk::constants.deg2rad;
  auto& S = lk::stacking;
  S.recursive = S.infinite_stack = true;
  S.alpha[0] = {0.1, 0.9};
  S.alpha[1] = {0.9, 0.1};
  S.R_ij[0][0] = S.R_ij[1][1] = {0.0, 0.0, 1.0};
  S.R_ij[0][1] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
  S.R_ij[1][0] = {2.0 / 3.0, 1.0 / 3.0, 1.0};
  lk::diffraction.lambda = 1.5406;
  lk::diffraction.point_group_no = -1;
  testing::internal::CaptureStdout();
  bool ok = lk::GET_G();
  lk::Set_Reciprocal_Metric();
  lk::Init_Phase_Damping();
  lk::OPTIMZ(ok);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok);
  EXPECT_EQ(lk::diffraction.point_group, "6/MMM");
  EXPECT_EQ(L.atom_pos[0][1][0], 1.0 / 3.0);
  EXPECT_FALSE(lk::setup.atoms_scaled);
  lk::Scale_Layer_Atoms();
  lk::Scale_Layer_Atoms();
  EXPECT_EQ(L.atom_pos[0][1][0], lk::constants.pi2 / 3.0);
}

}  // namespace
