// The simulation of integrated-intensity patterns on a small P1 data set:
// the flipping-ratio routine gives every slot and half-wavelength companion
// the values of the normal equations and the ratio of the observed to the
// calculated sums; the intensity routine applies no scale, leaves the
// observations alone and stores 0 for kinds without a kernel; flipping
// ratios of crystal and magnetic phases replace the observations.
#include "qd/single_crystal/simulation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/tests/small_run.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;

int32_t Pack(int32_t h, int32_t k, int32_t l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

struct Row {
  int32_t h, k, l, icod, iww;
  float fobs, sigma;
};

// Two atoms in P1 (a 4.1 x 5.3 x 6.2 cell), scales 1.7 (selector 1) and 0.9
// (selector 7), a half-wavelength fraction of 0.05, and the rows from the
// top slot down.
void Load(const std::vector<Row>& rows) {
  sxtal_test::Small_Run();
  Phase_Control& ph = Phase(1);
  ph.Nat = 2;
  Phase_Pattern& pp = Phase_Pat(1, 1);
  pp.RMua = 1.0f;
  pp.RMub = 3.0f;
  intensities::Int_Data(1, 1) = intensities::Int_Phase_Data{};
  intensities::Int_Data(1, 1).Lambda = 0.9f;
  std::fill(PhP.Value.begin(), PhP.Value.end(), 0.0f);
  std::fill(PhP.Code.begin(), PhP.Code.end(), 0.0f);
  std::fill(PhP.Param_No.begin(), PhP.Param_No.end(), 0);
  const std::array<float, 3> cell = {4.1f, 5.3f, 6.2f};
  for (int32_t c = 0; c < 3; ++c)
    Phase_Value(1, 6 + c, 1) = 1.0f / (cell[static_cast<std::size_t>(c)] * cell[static_cast<std::size_t>(c)]);
  Phase_Value(1, 1, 1) = 1.7f;
  Phase_Value(1, 20, 1) = 0.9f;
  Phase_Value(1, 35, 1) = 0.05f;
  Phase_Value(1, 13, 1) = 0.1f;
  const std::array<std::array<float, 6>, 2> atoms = {
      {{0.9405f, 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}, {0.5803f, 0.35f, 0.6f, 0.8f, 1.0f, 1.0f}}};
  for (int32_t a = 1; a <= 2; ++a) {
    const auto& v = atoms[static_cast<std::size_t>(a - 1)];
    Atom(a) = Atom_Params{};
    for (std::size_t k = 0; k < 5; ++k) Atom(a).Value[k] = v[k + 1];
    Scatt(1, a) = Scatt_Tables{};
    Scatt(1, a).Scat_Table_Value[8] = v[0];
    Atom_Species(a, 1, 1) = a;
  }
  int32_t slot = Dim.MaxREFLX;
  for (const Row& r : rows) {
    Arr.IREFS(slot, 1) = Pack(r.h, r.k, r.l);
    Arr.IHKL(slot, 1) = 0;
    Arr.ICOD(slot, 1) = r.icod;
    Arr.IWW(slot, 1) = r.iww;
    Arr.FOBS(slot, 1) = r.fobs;
    Arr.SIGM(slot, 1) = r.sigma;
    const float s2 = 0.25f * (static_cast<float>(r.h * r.h) / (cell[0] * cell[0]) +
                              static_cast<float>(r.k * r.k) / (cell[1] * cell[1]) +
                              static_cast<float>(r.l * r.l) / (cell[2] * cell[2]));
    Arr.REFS(slot, 4, 1) = std::sqrt(s2);
    --slot;
  }
  pp.Nrefl_Phase = static_cast<int32_t>(rows.size());
}

// A single observation, a pair measured together, an unobserved reflection
// and one seen only at half wavelength.
const std::vector<Row> Rows = {
    {1, 0, 0, 1, 1, 4.0f, 0.3f}, {0, 1, 1, 7, 0, -1.0f, 0.2f}, {1, 1, 0, 7, 7, 6.0f, 0.4f},
    {1, 2, 1, 1, 0, 0.1f, 0.5f}, {0, 0, 1, 0, 7, 2.0f, 0.1f},  {2, 0, 1, 1, 1, 5.5f, 0.3f},
};

TEST(Sxtal_Simulation, FlippingRatioRoutineGivesTheNormalEquationsValuesAndTheRatioOfSums) {
  Load(Rows);
  intensities::Int_Data(1, 1).iPow = 1;  // rows of powder origin: negative ones are group members
  sc::Calc_Sxtal_Normal_Eq(1, 0);
  std::vector<float> ff, corr;
  for (int32_t k = 1; k <= Dim.MaxREFLX; ++k) {
    ff.push_back(Arr.FF(k, 1));
    corr.push_back(Arr.CORR(k, 1));
    Arr.FF(k, 1) = Arr.CORR(k, 1) = -3.0f;
  }
  std::vector<float> ratio = {0.0f, -5.0f};
  sc::Simulate_Flipping_Ratios(1, ratio);
  // The six reflections (slots 20 to 15) and their four companions (13 to
  // 10, below the slot after the reflections).
  for (int32_t k = Dim.MaxREFLX - 10; k <= Dim.MaxREFLX; ++k) {
    if (k == Dim.MaxREFLX - 6) continue;
    const auto i = static_cast<std::size_t>(k - 1);
    EXPECT_FLOAT_EQ(Arr.FF(k, 1), ff[i]) << k;
    EXPECT_FLOAT_EQ(Arr.CORR(k, 1), corr[i]) << k;
  }
  EXPECT_GT(Arr.FF(Dim.MaxREFLX - 7, 1), 0.0f);  // a companion
  EXPECT_EQ(Arr.FF(Dim.MaxREFLX - 4, 1), 0.0f);  // seen only at half wavelength
  EXPECT_EQ(Arr.FOBS(Dim.MaxREFLX - 1, 1), -1.0f);
  // Observations: reflection 1; reflections 2 and 3 together; reflection 5
  // with nothing of its own; reflection 6. Companions are not summed.
  auto y = [&](int32_t row, float scale) {
    const auto i = static_cast<std::size_t>(Dim.MaxREFLX - 1 - row);
    return static_cast<double>(scale) * ff[i] * corr[i];
  };
  const double calc = y(0, 1.7f) + y(1, 0.9f) + y(2, 0.9f) + y(5, 1.7f);
  const double obs = 4.0 + 6.0 + 2.0 + 5.5;
  EXPECT_NEAR(ratio[0], obs / calc, 1e-5 * obs / calc);
  EXPECT_EQ(ratio[1], -5.0f);  // no second phase
  // Nothing observed: the ratio cannot be formed.
  for (int32_t k = 1; k <= Dim.MaxREFLX; ++k) Arr.FOBS(k, 1) = 0.0f;
  sc::Simulate_Flipping_Ratios(1, ratio);
  EXPECT_EQ(ratio[0], 0.0f);
}

TEST(Sxtal_Simulation, IntensitiesWithoutScaleAndKindsWithoutKernelStoreZero) {
  Load(Rows);
  Pcr.ICRYG = 4;
  sc::Calc_Sxtal_Normal_Eq(1, 0);
  std::vector<float> ff;
  for (int32_t k = 1; k <= Dim.MaxREFLX; ++k) ff.push_back(Arr.FF(k, 1));
  // The normal equations leave reflection 5 (selector 0) at 0; the
  // simulation calculates every slot.
  for (int32_t k = 1; k <= Dim.MaxREFLX; ++k) Arr.FF(k, 1) = -3.0f;
  sc::Simulate_Sxtal_Intensities(1);
  for (int32_t k = Dim.MaxREFLX - 5; k <= Dim.MaxREFLX; ++k) {
    if (k == Dim.MaxREFLX - 4) {
      EXPECT_GT(Arr.FF(k, 1), 0.0f);
      continue;
    }
    EXPECT_NEAR(Arr.FF(k, 1), ff[static_cast<std::size_t>(k - 1)],
                2e-5f * std::max(1.0f, ff[static_cast<std::size_t>(k - 1)]))
        << k;
  }
  EXPECT_EQ(Arr.FF(Dim.MaxREFLX - 7, 1), -3.0f) << "no half-wavelength companion";
  EXPECT_EQ(Arr.FOBS(Dim.MaxREFLX, 1), 4.0f);
  // Profile matching and modulated phases have no simulation kernel.
  for (const int32_t jbt : {2, 15, -4}) {
    Phase(1).Jbt = jbt;
    sc::Simulate_Sxtal_Intensities(1);
    for (int32_t k = Dim.MaxREFLX - 5; k <= Dim.MaxREFLX; ++k) EXPECT_EQ(Arr.FF(k, 1), 0.0f) << jbt;
  }
  Pcr.ICRYG = 0;
}

// Flipping ratios of a crystal and magnetic phase without magnetic atoms:
// every ratio is 1, the simulation puts it in place of the observation and
// the ratio of the sums is 1.
TEST(Sxtal_Simulation, FlippingRatiosOfCrystalAndMagneticPhasesReplaceTheObservations) {
  Load({{1, 0, 0, 1, 0, 4.0f, 0.3f}, {0, 1, 1, 2, 0, 1.3f, 0.2f}, {1, 1, 0, 1, 0, 0.6f, 0.1f}});
  Phase(1).Jbt = 10;
  intensities::Int_Data(1, 1).Itypdata = 2;
  Pcr.ICRYG = 4;
  std::vector<float> ratio(1);
  sc::Simulate_Flipping_Ratios(1, ratio);
  EXPECT_EQ(ratio[0], 1.0f);
  for (int32_t k = Dim.MaxREFLX - 2; k <= Dim.MaxREFLX; ++k) {
    EXPECT_EQ(Arr.FF(k, 1), 1.0f);
    EXPECT_EQ(Arr.FOBS(k, 1), 1.0f);
    EXPECT_EQ(Arr.CORR(k, 1), 1.0f);
    Arr.FF(k, 1) = Arr.CORR(k, 1) = -3.0f;
  }
  sc::Simulate_Sxtal_Intensities(1);
  for (int32_t k = Dim.MaxREFLX - 2; k <= Dim.MaxREFLX; ++k) {
    EXPECT_EQ(Arr.FF(k, 1), 1.0f);
    EXPECT_EQ(Arr.CORR(k, 1), 1.0f);
  }
  Pcr.ICRYG = 0;
}

}  // namespace
