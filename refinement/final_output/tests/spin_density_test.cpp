// The spin-density grid: the synthesis of a P 1 21 1 phase against a direct
// sum over every image and Friedel mate of its reflections (numpy), the
// grid sizes, the refusal of an axis over 2^20 points, the written file,
// and the grid of a phase's own atoms from their structure factors.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/spin_density.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;

namespace {

class Spin_Density_Test : public Run_Test {
 protected:
  static qd::Phase_Control& Monoclinic() {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Spg_Symbol = "P 1 21 1";
    vdl::symmetry::Set_SpaceGroup("P 1 21 1", pc.Spg);
    vdl::cell::Set_Crystal_Cell({1.55f, 1.75f, 2.05f}, {90.0f, 100.0f, 90.0f}, pc.Cell);
    return pc;
  }
};

TEST_F(Spin_Density_Test, SynthesisOverTheImagesOfTheList) {
  Monoclinic();
  std::istringstream in(Bytes(Data_Path("spin_density_synthesis.txt")));
  std::string header;
  std::getline(in, header);
  std::size_t count = 0;
  in >> count;
  std::vector<qd::final_output::Spin_Coefficient> list(count);
  for (auto& c : list) {
    float re = 0.0f, im = 0.0f;
    in >> c.H[0] >> c.H[1] >> c.H[2] >> re >> im;
    c.F = {re, im};
  }
  std::array<int32_t, 3> n{};
  std::vector<float> rho;
  ASSERT_TRUE(qd::final_output::Spin_Density_Grid(1, list, n, rho));
  EXPECT_EQ(n, (std::array<int32_t, 3>{8, 16, 16}));
  in >> count;
  ASSERT_EQ(count, 8u);
  for (std::size_t p = 0; p < count; ++p) {
    std::size_t i = 0, j = 0, k = 0;
    float expected = 0.0f;
    in >> i >> j >> k >> expected;
    EXPECT_NEAR(rho[i + 8 * (j + 16 * k)], expected, 2.0e-5f * (1.0f + std::fabs(expected)))
        << i << " " << j << " " << k;
  }
  EXPECT_TRUE(qd::final_output::Write_Spin_Density_Grid(1, list));
  EXPECT_GT(std::filesystem::file_size("job_dens.pgrid"), 8u * 16u * 16u * 4u);
}

TEST_F(Spin_Density_Test, GridSizes) {
  qd::Phase_Control& pc = Monoclinic();
  vdl::cell::Set_Crystal_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
  std::array<int32_t, 3> n{};
  // 50 steps of 0.2 A, raised to 64; an index of 40 needs 81, hence 128;
  // a short axis keeps 8.
  std::vector<qd::final_output::Spin_Coefficient> list{{{1, 40, 0}, {}}};
  ASSERT_TRUE(qd::final_output::Spin_Density_Sizes(1, list, n));
  EXPECT_EQ(n, (std::array<int32_t, 3>{64, 128, 64}));
  // NN_GRID sets the step (10 A / 100 = 0.1 A), not the sizes.
  pc.NN_Grid = {100, 20, 0};
  ASSERT_TRUE(qd::final_output::Spin_Density_Sizes(1, {}, n));
  EXPECT_EQ(n, (std::array<int32_t, 3>{128, 128, 128}));
  vdl::cell::Set_Crystal_Cell({1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
  pc.NN_Grid = {};
  ASSERT_TRUE(qd::final_output::Spin_Density_Sizes(1, {}, n));
  EXPECT_EQ(n, (std::array<int32_t, 3>{8, 8, 8}));
  // An index that needs more than 2^20 points is refused, and no file is
  // written.
  list = {{{0, 0, 600000}, {1.0f, 0.0f}}};
  EXPECT_FALSE(qd::final_output::Spin_Density_Sizes(1, list, n));
  EXPECT_FALSE(qd::final_output::Write_Spin_Density_Grid(1, list));
  EXPECT_FALSE(std::filesystem::exists("job_dens.pgrid"));
}

// One MPOL atom of a P 1 21 1 phase at a grid point: the density peaks at
// the atom and at its image, equally, with the height of the direct sum of
// the structure factors of every reflection of the sphere (the weak ones at
// high angle with their phases: as 0 or pi the peak came out 0.4 % high);
// the mean is 0 (F(000) is not in the list).
TEST_F(Spin_Density_Test, GridOfThePhaseAtomsPeaksAtTheAtoms) {
  qd::Phase_Control& pc = Monoclinic();
  vdl::cell::Set_Crystal_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, pc.Cell);
  pc.Nsym = pc.Spg.Num_Reduced_Ops;
  pc.Cen = 1;
  pc.Nat = 2;
  qd::Dim.MaxREFLX = 5000;
  qd::Scatt_Tables& t = qd::Scatt(1, 1);
  t = {};
  const std::array<float, 7> j0 = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  std::copy(j0.begin(), j0.end(), t.Scat_Table_Value.begin());
  // Atom 1 has a positive species and no part in the density.
  for (int32_t i : {1, 2}) {
    qd::Atom(i) = {};
    qd::Atom(i).Atom_Type = "MPOL";
    qd::Atom_Value(i, 5) = 0.9f;
    qd::Atom_Value(i, 4) = 0.3f;
    qd::structure_factors::Ff_Param(i, 1) = 1.0f;
    qd::Atom_Species(i, 1, 1) = i == 1 ? 1 : -1;
    qd::Atom_Species(i, 2, 1) = -1;
  }
  qd::Atom_Value(2, 1) = 0.25f;
  qd::Atom_Value(2, 2) = 0.3125f;
  qd::Atom_Value(2, 3) = 0.3125f;
  std::vector<qd::final_output::Spin_Coefficient> list;
  ASSERT_TRUE(qd::final_output::Spin_Density_Coefficients(1, 1, 0, 2, list));
  ASSERT_GT(list.size(), 1000u);
  std::array<int32_t, 3> n{};
  std::vector<float> rho;
  ASSERT_TRUE(qd::final_output::Spin_Density_Grid(1, list, n, rho));
  ASSERT_EQ(n, (std::array<int32_t, 3>{32, 32, 64}));
  const auto at = [&](std::size_t i, std::size_t j, std::size_t k) { return rho[i + 32 * (j + 32 * k)]; };
  const float peak = *std::max_element(rho.begin(), rho.end());
  EXPECT_FLOAT_EQ(at(8, 10, 20), peak);
  EXPECT_NEAR(at(24, 26, 44), peak, 1.0e-4f * peak);
  EXPECT_LT(at(8, 26, 20), 0.05f * peak);
  double sum = 0.0;
  for (float r : rho) sum += static_cast<double>(r);
  EXPECT_LT(std::fabs(sum) / static_cast<double>(rho.size()), 1.0e-5 * peak);
  double direct = 0.0;
  for (int32_t h = -10; h <= 10; ++h)
    for (int32_t k = -12; k <= 12; ++k)
      for (int32_t l = -14; l <= 14; ++l) {
        const float s = vdl::reflections::Get_Hkl_S_R({float(h), float(k), float(l)}, pc.Cell);
        if ((h == 0 && k == 0 && l == 0) || s > 1.0f) continue;
        std::array<float, 2> f{}, ab{};
        qd::structure_factors::Calc_Spin_Density_Point(1, 1, pc.Nsym, 2, 0, pc.Cen,
                                                       {float(h), float(k), float(l)}, s * s, f, &ab);
        const double x = -2.0 * 3.141592653589793 * (h * 0.25 + k * 0.3125 + l * 0.3125);
        direct += ab[0] * std::cos(x) - ab[1] * std::sin(x);
      }
  direct /= static_cast<double>(pc.Cell.Direct_Volume);
  EXPECT_NEAR(peak, direct, 2.0e-5 * direct);
  EXPECT_TRUE(qd::final_output::Write_Spin_Density(1, 1, 0, 2));
  EXPECT_TRUE(std::filesystem::exists("job_dens.pgrid"));
}

}  // namespace
