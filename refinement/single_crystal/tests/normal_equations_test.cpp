// The single-crystal normal equations against numpy's central differences
// of the calculated observations: selectors 1, 7 and 22, a reflection seen
// only at half wavelength, groups measured together, an unobserved
// reflection, and the four weighting schemes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/tests/small_run.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;

// Replays a reference text file into phase 1 of pattern 1 of the global run state, runs the
// normal-equation routines on it and compares VX and RJAC with the sums the file lists under each
// scheme number. Load rebuilds that state and returns the expected sums, so a test that computes
// anything calls it first and then alters only the setting it is about. Because the sums, the
// reflection arrays and the message and stop handlers are shared globals, the tests clear the sums
// before a comparison and swap in their own handlers where a refusal is expected.
constexpr int32_t Npar = 7;

// Reference sums of one scheme, keyed by the same 1-based parameter numbers that index VX and
// RJAC.
struct Expected {
  std::map<int, double> vx;
  std::map<std::pair<int, int>, double> rjac;
};

// Gives each index one byte after an offset of 128, so it holds only for indices from -128 to 127;
// 1 2 3 packs to 129 * 65536 + 130 * 256 + 131 = 8487555.
int32_t Pack(int32_t h, int32_t k, int32_t l) { return (h + 128) * 65536 + (k + 128) * 256 + (l + 128); }

// Binds a phase column to parameter n with a multiplier of 1. With n = 0 the column keeps its
// value but belongs to no parameter, which is how the domain test releases columns 20 and 36.
void Set_Param(int32_t col, float value, int32_t n) {
  Phase_Value(1, col, 1) = value;
  Phase_Param_No(1, col, 1) = n;
  Phase_Code(1, col, 1) = 1.0f;
}

// Loads the data set into phase 1 of pattern 1; returns the expected sums
// of every scheme.
std::map<int, Expected> Load() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/normal_eq.txt");
  sxtal_test::Small_Run();
  Pcr.NREFPAR = Npar;
  Phase_Control& ph = Phase(1);
  Phase_Pattern& pp = Phase_Pat(1, 1);
  pp.iPow = 1;  // data of powder or twin origin: negative observations form groups
  intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
  d = intensities::Int_Phase_Data{};
  std::fill(PhP.Value.begin(), PhP.Value.end(), 0.0f);
  std::fill(PhP.Code.begin(), PhP.Code.end(), 0.0f);
  std::fill(PhP.Param_No.begin(), PhP.Param_No.end(), 0);
  std::map<int, Expected> out;
  std::string line;
  // Reflections fill the slots downwards from MaxREFLX: with 20 slots the first sits in 20 and the
  // tenth in 11.
  int32_t nat = 0, npar = 0, slot = Dim.MaxREFLX;
  std::array<float, 3> cell{};
  int scheme = -1;
  // Phase column of each "param" line in file order. The zeros at parameters 4 and 5 mark atom
  // parameters: their values are read and dropped here, and the atoms are bound to them after the
  // loop.
  const std::array<int32_t, Npar> columns = {1, 20, 36, 0, 0, 13, 35};
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "cell") {
      for (float& c : cell) is >> c;
      for (int32_t c = 0; c < 3; ++c)
        Phase_Value(1, 6 + c, 1) = 1.0f /
                                   (cell[static_cast<std::size_t>(c)] * cell[static_cast<std::size_t>(c)]);
    } else if (tag == "lambda") {
      is >> d.Lambda;
    } else if (tag == "weights") {
      is >> pp.RMua >> pp.RMub >> Pcr_Pat(1).Pattern_Weight >> d.MeanVariance;
      for (float& w : Arr.WGHT(1).Wght_Coeff) is >> w;
    } else if (tag == "atom") {
      // Each atom gets a species of its own with the atom's number, so its b is not shared with
      // another atom.
      Atom_Params& a = Atom(++nat);
      a = Atom_Params{};
      float b = 0.0f;
      is >> b;
      for (std::size_t k = 0; k < 5; ++k) is >> a.Value[k];
      Scatt(1, nat) = Scatt_Tables{};
      Scatt(1, nat).Scat_Table_Value[8] = b;
      Atom_Species(nat, 1, 1) = nat;
    } else if (tag == "param") {
      float v = 0.0f;
      is >> v;
      const auto c = columns[static_cast<std::size_t>(npar)];
      ++npar;
      if (c != 0) Set_Param(c, v, npar);
    } else if (tag == "refl") {
      int32_t h = 0, k = 0, l = 0;
      is >> h >> k >> l >> Arr.ICOD(slot, 1) >> Arr.IWW(slot, 1) >> Arr.FOBS(slot, 1) >> Arr.SIGM(slot, 1);
      Arr.IREFS(slot, 1) = Pack(h, k, l);
      Arr.IHKL(slot, 1) = 0;
      // This is (sin theta / lambda)^2 for a cell with right angles. It divides by the cell edges,
      // so the "cell" line has to come before the first "refl" line.
      const float s2 = 0.25f * (h * h / (cell[0] * cell[0]) + k * k / (cell[1] * cell[1]) +
                                l * l / (cell[2] * cell[2]));
      Arr.REFS(slot, 4, 1) = std::sqrt(s2);
      --slot;
      ++pp.Nrefl_Phase;
    } else if (tag == "scheme") {
      is >> scheme;
    } else if (tag == "vx") {
      int i = 0;
      is >> i;
      is >> out[scheme].vx[i];
    } else if (tag == "rjac") {
      int i = 0, j = 0;
      is >> i >> j;
      is >> out[scheme].rjac[{i, j}];
    }
  }
  ph.Nat = nat;
  // Atom 1's x and atom 2's B are refined.
  Atom(1).Param_No[0] = 4;
  Atom(1).Code[0] = 1.0f;
  Atom(2).Param_No[3] = 5;
  Atom(2).Code[3] = 1.0f;
  return out;
}

// Needed before each run whose sums are compared, or the sums of the previous scheme would be
// added in; the check that RJAC(2, 1) is 0 relies on it too.
void Clear_Sums() {
  for (int32_t i = 1; i <= Npar; ++i) {
    Arr.VX(i) = 0.0f;
    for (int32_t j = 1; j <= Npar; ++j) Arr.RJAC(i, j) = 0.0f;
  }
}

TEST(Sxtal_Normal_Eq, SumsAgreeWithNumpyForEveryWeightingScheme) {
  const std::map<int, Expected> expected = Load();
  ASSERT_EQ(expected.size(), 5u);
  ASSERT_EQ(Phase_Pat(1, 1).Nrefl_Phase, 10);
  for (const auto& [scheme, e] : expected) {
    // Numbers from 100 up belong to the domain routine: 102 is weighting scheme 2 with domains,
    // leaving four schemes of the five to be run here.
    if (scheme >= 100) continue;
    SCOPED_TRACE("scheme " + std::to_string(scheme));
    Pcr_Pat(1).IWGT = scheme;
    Clear_Sums();
    sc::Calc_Sxtal_Normal_Eq(1, Npar);
    // The absolute part of the tolerance covers expected sums at or near zero; for a sum of 50 the
    // allowance is 0.1 + 0.0001.
    for (const auto& [i, v] : e.vx) EXPECT_NEAR(Arr.VX(i), v, 2e-3 * std::abs(v) + 1e-4) << "VX " << i;
    for (const auto& [ij, v] : e.rjac)
      EXPECT_NEAR(Arr.RJAC(ij.first, ij.second), v, 2e-3 * std::abs(v) + 1e-4)
          << "RJAC " << ij.first << " " << ij.second;
    // Only the upper triangle is accumulated.
    EXPECT_EQ(Arr.RJAC(2, 1), 0.0f);
  }
  // The companions of the reflections with a half-wavelength selector lie
  // below the ten reflections; the reflection seen only at half wavelength
  // keeps FF 0 and CORR 1.
  EXPECT_GT(Arr.FF(9, 1), 0.0f);
  // Slot 15 holds the sixth reflection, as 20 - 15 + 1 = 6.
  EXPECT_EQ(Arr.FF(15, 1), 0.0f);
  EXPECT_EQ(Arr.CORR(15, 1), 1.0f);
}

TEST(Sxtal_Normal_Eq, DomainPopulationsAgreeWithNumpy) {
  // Selectors 1, 7 and 22 read as domains 1, 2 and 3: the scale in column
  // 1, populations 0.5 and 0.3 in columns 2 and 3, the third 0.2.
  const std::map<int, Expected> expected = Load();
  // Selectors -1 and 0 pass through unchanged. Any other selector in the file makes at() throw
  // instead of being taken for a domain.
  const std::map<int32_t, int32_t> domain = {{1, 1}, {7, 2}, {22, 3}, {-1, -1}, {0, 0}};
  for (int32_t k = 11; k <= 20; ++k) {
    Arr.ICOD(k, 1) = domain.at(Arr.ICOD(k, 1));
    Arr.IWW(k, 1) = domain.at(Arr.IWW(k, 1));
  }
  Set_Param(20, 0.0f, 0);
  Set_Param(36, 0.0f, 0);
  Set_Param(2, 0.5f, 2);
  Set_Param(3, 0.3f, 3);
  Phase(1).N_Domains = 3;
  Pcr_Pat(1).IWGT = 2;
  Clear_Sums();
  sc::Calc_Sxtal_Normal_Eq_Domains(1, Npar);
  const Expected& e = expected.at(102);
  for (const auto& [i, v] : e.vx) EXPECT_NEAR(Arr.VX(i), v, 2e-3 * std::abs(v) + 1e-4) << "VX " << i;
  for (const auto& [ij, v] : e.rjac)
    EXPECT_NEAR(Arr.RJAC(ij.first, ij.second), v, 2e-3 * std::abs(v) + 1e-4)
        << "RJAC " << ij.first << " " << ij.second;
  // A domain beyond the phase's three is refused.
  Phase(1).N_Domains = 2;
  // The handlers are globals, so the originals are kept and put back for the tests that follow.
  // The replacement stop throws, which carries control out of the routine and back here.
  const Message_Routine print = Print_Message;
  const Stop_Routine stop = Stop_Run;
  Print_Message = [](std::string_view) {};
  Stop_Run = [](int) { throw std::runtime_error("stop"); };
  EXPECT_THROW(sc::Calc_Sxtal_Normal_Eq_Domains(1, Npar), std::runtime_error);
  Print_Message = print;
  Stop_Run = stop;
}

TEST(Sxtal_Normal_Eq, PreviousChi2ScalesVariancesOnlyOnceKnown) {
  const std::map<int, Expected> expected = Load();
  Pcr_Pat(1).IWGT = 0;
  Phase_Pat(1, 1).RMuc = 1.0f;
  // Before the first agreement pass there is no Chi2: the weights stay.
  intensities::Int_Data(1, 1).VarCorr = 0.0f;
  Clear_Sums();
  sc::Calc_Sxtal_Normal_Eq(1, Npar);
  const float v1 = Arr.VX(1);
  EXPECT_NEAR(v1, expected.at(0).vx.at(1), 2e-3 * std::abs(expected.at(0).vx.at(1)));
  // Variances four times as large make the weights, and with them VX(1), a quarter of the first
  // run's.
  intensities::Int_Data(1, 1).VarCorr = 4.0f;
  Clear_Sums();
  sc::Calc_Sxtal_Normal_Eq(1, Npar);
  EXPECT_NEAR(Arr.VX(1), v1 / 4.0f, 1e-4f * std::abs(v1));
}

// A type of its own, so that EXPECT_THROW cannot mistake another exception for the stop.
struct Stopped {};
// At namespace scope because the lambda that fills it captures nothing.
std::vector<std::string> Messages;

TEST(Sxtal_Normal_Eq, SelectorsBeyondTheScaleFactorsAndCompanionsBeyondTheSlotsAreRefused) {
  const Message_Routine print = Print_Message;
  const Stop_Routine stop = Stop_Run;
  Print_Message = [](std::string_view t) { Messages.emplace_back(t); };
  Stop_Run = [](int) { throw Stopped{}; };
  Load();
  // Slot 18 is the third reflection counted from slot 20, hence "Reflection 3" in the message.
  Arr.ICOD(18, 1) = 25;
  Messages.clear();
  EXPECT_THROW(sc::Calc_Sxtal_Normal_Eq(1, Npar), Stopped);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            " Reflection 3 of phase 1 in pattern 1: selector 25 above the number of scale factors (24)");
  // Seven companions fit below ten reflections in twenty slots (9 .. 3), not below
  // fourteen.
  Load();
  // Slots 10 to 7 become reflections 11 to 14. Zero selectors keep them from asking for
  // companions, so the number stays at seven while only 20 - 14 = 6 slots remain.
  for (int32_t k = 7; k <= 10; ++k) Arr.ICOD(k, 1) = Arr.IWW(k, 1) = 0;
  Phase_Pat(1, 1).Nrefl_Phase = 14;
  Messages.clear();
  EXPECT_THROW(sc::Calc_Sxtal_Normal_Eq(1, Npar), Stopped);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(
      Messages[0],
      " Half-wavelength reflections of pattern 1: 7 do not fit below its 14 reflections (MaxREFLX = 20)");
  Print_Message = print;
  Stop_Run = stop;
}

TEST(Sxtal_Normal_Eq, ScaleColumns) {
  // The offset between selector and column changes at 6, 7 and 22: 5 gives 5, 6 gives 12, 7 gives
  // 20, 21 gives 34 but 22 gives 36. Load's columns 20 and 36 for selectors 7 and 22 follow this
  // mapping.
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 1},  {1, 1},   {5, 5},   {6, 12},
                                                          {7, 20}, {21, 34}, {22, 36}, {24, 38}};
  for (const auto& [n, c] : cases) EXPECT_EQ(sc::Scale_Column(n), c) << n;
}

}  // namespace
