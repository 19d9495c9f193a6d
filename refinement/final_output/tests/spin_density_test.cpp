// The spin-density grid: the synthesis of a P 1 21 1 phase against a direct
// sum over every image and Friedel mate of its reflections (numpy), the
// grid sizes, the refusal of an axis over 2^20 points, and the written file.
#include <cmath>
#include <filesystem>
#include <sstream>

#include "cell/metrics.hpp"
#include "common/text.hpp"
#include "final_output/final_output.hpp"
#include "profile_data/tests/run_fixture.hpp"
#include "symmetry/builder.hpp"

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

}  // namespace
