// The time-of-flight profile of a cycle: every derivative column of the
// point routine against central differences of the calculated profile, for
// each profile with resolution-file values in the sums; the positions of
// the profiles; the fixed negative width with its listing line; the pattern
// loops.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/profile_energy.hpp"
#include "qd/profile_tof/profile_tof.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace pt = qd::profile_tof;
namespace pcw = qd::profile_cw;
using qd::Arr;

namespace {

// A refined parameter: a phase slot or (pattern) a pattern slot, with the
// step of its difference (0: 5e-4 of its value, 0.01 at 0). Steps that move
// a peak do so by about 0.3 us, well above the rounding of a time of flight
// near 11500 us in single precision.
struct Param {
  const char* name;
  bool pattern;
  int slot;
  float step = 0.0f;
};

constexpr int Points = 41;

class Profile_TOF : public ::testing::Test {
 protected:
  std::string listing;

  void SetUp() override {
    qd::Fresh_Run_State();
    qd::Dim.MaxPOINT = Points;
    qd::Dim.MaxREFLX = 4;
    qd::Dim.MaxPARAM = 30;
    qd::Dim.MaxOVERL = 4;
    qd::Dim.NPATT = 1;
    qd::Allocate_Refinement_Arrays();
    qd::Dim.NPTS[0] = Points;
    qd::Pcr.NPHASE = 1;
    qd::Pcr.NREFPAR = 0;
    qd::Pcr_Pat(1).IXUNIT = 1;
    qd::Pcr_Pat(1).JOBTYP = 1;
    qd::Pcr_Pat(1).Pattern_Weight = 1.0f;
    qd::Phase(1).Jbt = 2;
    qd::Phase_Pat(1, 1).Contrib = 1;
    // A cubic cell of a = 4 A: (1 1 1) at d = 2.3094 A.
    for (int s = 6; s <= 8; ++s) qd::Phase_Value(1, s, 1) = 1.0f / 16.0f;
    qd::Phase_Value(1, 1, 1) = 2.0f;
    Arr.IREFS(1, 1) = (1 << 27) + (1 << 24) + 129 * 65536 + 129 * 256 + 129;
    Arr.FF(1, 1) = 50.0f;
    Arr.REFS(1, 3, 1) = 1.0f;
    Arr.SPEC_REF(1, 1) = false;
    Arr.IHKL(1, 1) = 0;
    Arr.GGI(1, 1) = Arr.CCI(1, 1) = Arr.ALFI(1, 1) = Arr.BETI(1, 1) = Arr.SL_I(1, 1) = 0.0f;
    qd::Pattern_Value(1, 1) = 3.0f;     // Zero
    qd::Pattern_Value(2, 1) = 5000.0f;  // Dtt1
    qd::Pattern_Value(3, 1) = -2.0f;    // Dtt2
    qd::Pattern_Value(9, 1) = 1.9074f;  // 2 sin(theta) of the bank
    qd::Irf(1).Zero_i = 1.5f;
    qd::Irf(1).Sigma = {0.0f, 0.0f, 10.0f};  // sig-2, sig-1, sig-0
    qd::Irf(1).Gamma = {0.0f, 0.0f, 1.0f};
    for (int i = 1; i <= Points; ++i) {
      Arr.Y(i, 1) = 100.0f;
      Arr.VAR(i, 1) = 1.0f;
      Arr.BK(i, 1) = 0.0f;
    }
    pcw::Cycle_Pattern(1) = pcw::Pattern_Cycle_State{};
    listing = fixture::Scratch_Dir() + "/profile_tof.out";
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(7, listing, o), records::Ok);
  }
  void TearDown() override {
    records::Close_All();
    qd::Deallocate_Refinement_Arrays();
  }

  float& Value(const Param& p) {
    return p.pattern ? qd::Pattern_Value(p.slot, 1) : qd::Phase_Value(1, p.slot, 1);
  }

  // The time of flight of point i around the peak.
  float T(int i) const { return center + span * (static_cast<float>(i - 1) / (Points - 1) - 0.5f); }

  // YC at every point, and with derivatives DERIV at every point.
  std::vector<float> Profile(std::vector<std::vector<float>>* der = nullptr) {
    bool g = false, l = false;
    pcw::Cycle_Pattern(1).FIRST_REF = 1;
    pcw::Cycle_Pattern(1).LAST_REF = 1;
    const bool energy = qd::Pcr_Pat(1).IXUNIT == 2;
    (energy ? pt::Prepare_Refl_Energy : pt::Prepare_Refl_TOF)(1, 1, g, l);
    std::vector<float> y;
    for (int i = 1; i <= Points; ++i) {
      (energy ? pt::Calc_Yi_Energy : pt::Calc_Yi_TOF)(i, 1, T(i));
      y.push_back(Arr.YC(i, 1));
      if (der) {
        std::vector<float> d;
        for (int j = 1; j <= qd::Pcr.NREFPAR; ++j) d.push_back(Arr.DERIV(j));
        der->push_back(d);
      }
    }
    return y;
  }

  // The pattern loop on every point but the fifth, which has no work, gives
  // the profile of Profile().
  void Expect_Pattern_Loop(void (*loop)(int32_t, bool&, bool&)) {
    const std::vector<float> want = Profile();
    for (int i = 1; i <= Points; ++i) {
      pcw::KR(i, 1) = i == 5 ? qd::Dim.MaxREFLX : 1 + qd::Dim.MaxREFLX;
      Arr.TXV(i, 1) = T(i);
      Arr.YC(i, 1) = -1.0f;
    }
    pcw::Cycle_Pattern(1) = pcw::Pattern_Cycle_State{};
    bool g = false, l = false;
    loop(1, g, l);
    for (int i = 1; i <= Points; ++i) EXPECT_FLOAT_EQ(Arr.YC(i, 1), i == 5 ? -1.0f : want[i - 1]) << i;
    EXPECT_EQ(pcw::Cycle_Pattern(1).NPT_BRAGG, Points - 1);
    EXPECT_TRUE(pcw::Was_Prepared(pcw::Cycle_Pattern(1), 1));
    EXPECT_FALSE(g || l);
  }

  // Every parameter's column against central differences of YC.
  void Check_Columns(const std::vector<Param>& params) {
    qd::Pcr.NREFPAR = static_cast<int32_t>(params.size());
    Arr.NPAR_Varied = qd::Pcr.NREFPAR;
    for (std::size_t j = 0; j < params.size(); ++j)
      (params[j].pattern ? qd::Pattern_Param_No(params[j].slot, 1)
                         : qd::Phase_Param_No(1, params[j].slot, 1)) = static_cast<int32_t>(j + 1);
    std::vector<std::vector<float>> der;
    const std::vector<float> y0 = Profile(&der);
    float top = 0.0f;
    for (float v : y0) top = std::max(top, v);
    ASSERT_GT(top, 0.0f);
    for (std::size_t j = 0; j < params.size(); ++j) {
      float& v = Value(params[j]);
      const float v0 = v;
      const float h = params[j].step > 0.0f ? params[j].step : v0 != 0.0f ? std::fabs(v0) * 5.0e-4f : 1.0e-2f;
      v = v0 + h;
      const std::vector<float> yp = Profile();
      v = v0 - h;
      const std::vector<float> ym = Profile();
      v = v0;
      float scale = 0.0f;
      for (int i = 0; i < Points; ++i) scale = std::max(scale, std::fabs((yp[i] - ym[i]) / (2 * h)));
      ASSERT_GT(scale, 0.0f) << params[j].name << " has no effect";
      for (int i = 0; i < Points; ++i) {
        const float numeric = (yp[i] - ym[i]) / (2 * h);
        EXPECT_NEAR(der[static_cast<std::size_t>(i)][j], numeric, 5e-3f * scale)
            << params[j].name << " at t = " << T(i + 1);
      }
    }
  }

  float center = 0.0f, span = 0.0f;
};

}  // namespace

// Back-to-back exponentials: pulse, widths, positions and cell, with a
// Lorentzian part and the resolution-file additions to sigma^2 and gamma.
TEST_F(Profile_TOF, Profile9ColumnsMatchCentralDifferences) {
  qd::Phase_Pat(1, 1).Npr = 9;
  qd::Phase_Value(1, 14, 1) = 0.08f;  // alph0
  qd::Phase_Value(1, 35, 1) = 0.03f;  // beta0
  qd::Phase_Value(1, 5, 1) = 20.0f;   // Sig-0
  qd::Phase_Value(1, 48, 1) = 3.0f;   // Gam-0
  center = 3.0f + 1.5f + 5000.0f * 2.3094f - 2.0f * 2.3094f * 2.3094f + 20.0f;
  span = 300.0f;
  Check_Columns({{"Scale", false, 1},
                 {"Sig-2", false, 3},
                 {"Sig-1", false, 4},
                 {"Sig-0", false, 5},
                 {"Z1", false, 34},
                 {"Gam-2", false, 46},
                 {"Gam-1", false, 47},
                 {"Gam-0", false, 48},
                 {"LStr", false, 49},
                 {"alph0", false, 14},
                 {"beta0", false, 35},
                 {"alph1", false, 36},
                 {"beta1", false, 37},
                 {"Cell_A", false, 6, 1.0e-5f},
                 {"Cell_C", false, 8, 1.0e-5f},
                 {"Zero", true, 1, 0.3f},
                 {"Dtt1", true, 2, 0.13f},
                 {"Dtt2", true, 3, 0.06f}});
}

// The moderator pulse: its rates through alph0, alph1 and beta0 (about
// the instrumental ALFI), the storage term through Kappa.
TEST_F(Profile_TOF, Profile13ColumnsMatchCentralDifferences) {
  qd::Phase_Pat(1, 1).Npr = 13;
  qd::Phase_Value(1, 14, 1) = 8.0f;   // alph0: alpha = 1/(alph0 + alph1 lambda)
  qd::Phase_Value(1, 35, 1) = 30.0f;  // beta0: beta = 1/beta0
  qd::Phase_Value(1, 37, 1) = 20.0f;  // Kappa
  qd::Phase_Value(1, 5, 1) = 20.0f;
  qd::Phase_Value(1, 48, 1) = 3.0f;
  Arr.ALFI(1, 1) = 0.01f;
  center = 3.0f + 1.5f + 5000.0f * 2.3094f - 2.0f * 2.3094f * 2.3094f + 30.0f;
  span = 400.0f;
  Check_Columns({{"Scale", false, 1},
                 {"Sig-0", false, 5},
                 {"Sig-1", false, 4},
                 {"Gam-0", false, 48},
                 {"alph0", false, 14},
                 {"beta0", false, 35},
                 {"alph1", false, 36},
                 {"Kappa", false, 37},
                 {"Zero", true, 1, 0.3f},
                 {"Dtt1", true, 2, 0.13f}});
}

// The thermal-epithermal blend: both sets of pulse constants, both
// conversions and the cross-over.
TEST_F(Profile_TOF, Profile10ColumnsMatchCentralDifferences) {
  qd::Phase_Pat(1, 1).Npr = 10;
  qd::Phase_Value(1, 14, 1) = 12.0f;  // alph0
  qd::Phase_Value(1, 35, 1) = 30.0f;  // beta0
  // The same constants on both sides, so that the cross-over moves the
  // position alone.
  qd::Phase_Value(1, 60, 1) = 12.0f;  // alph0t
  qd::Phase_Value(1, 61, 1) = 30.0f;  // beta0t
  qd::Phase_Value(1, 5, 1) = 20.0f;
  qd::Pattern_Value(4, 1) = 10.0f;    // Zerot
  qd::Pattern_Value(5, 1) = 4980.0f;  // Dtt1t
  qd::Pattern_Value(6, 1) = 3.0f;     // Dtt2t
  qd::Pattern_Value(7, 1) = 0.45f;    // x-cross near 1/d
  qd::Pattern_Value(8, 1) = 5.0f;     // Width
  center = 0.5f * (3.0f + 1.5f + 5000.0f * 2.3094f + 10.0f + 4980.0f * 2.3094f - 3.0f / 2.3094f) + 20.0f;
  span = 400.0f;
  Check_Columns({{"Scale", false, 1},
                 {"Sig-0", false, 5},
                 {"alph0", false, 14},
                 {"beta0", false, 35},
                 {"alph1", false, 36},
                 {"beta1", false, 37},
                 {"alph0t", false, 60},
                 {"beta0t", false, 61},
                 {"alph1t", false, 62},
                 {"beta1t", false, 63},
                 {"Zero", true, 1, 0.3f},
                 {"Zerot", true, 4, 0.3f},
                 {"Dtt1t", true, 5, 0.13f},
                 {"Dtt2t", true, 6, 0.6f},
                 {"x-cross", true, 7, 0.002f},
                 {"Width", true, 8, 0.05f}});
}

// The symmetric pseudo-Voigt, placed like profile 9.
TEST_F(Profile_TOF, Profile7ColumnsMatchCentralDifferences) {
  qd::Phase_Pat(1, 1).Npr = 7;
  qd::Phase_Value(1, 5, 1) = 60.0f;
  qd::Phase_Value(1, 48, 1) = 8.0f;
  center = 3.0f + 1.5f + 5000.0f * 2.3094f - 2.0f * 2.3094f * 2.3094f;
  span = 200.0f;
  Check_Columns({{"Scale", false, 1},
                 {"Sig-0", false, 5},
                 {"Sig-1", false, 4},
                 {"Gam-0", false, 48},
                 {"Gam-1", false, 47},
                 {"Cell_A", false, 6, 1.0e-5f},
                 {"Zero", true, 1, 0.3f},
                 {"Dtt1", true, 2, 0.13f},
                 {"Dtt2", true, 3, 0.06f}});
}

// The micro-structure models of a cubic phase (the quartic strain form of
// m3m, an isotropic Lorentzian size, the shift forms of m3m) on profile 9:
// their columns, the mixing xi splitting the strain between sigma^2 and
// gamma; without mixing the strain refines from zero.
void Cubic_Models() {
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Str = 1;
  ph.Strain_Model = 14;
  ph.Size_Model = 23;
  ph.ModS = 114;
  ph.Sol = 1;
  qd::Pattern(1).Dtt1_Eff = 5000.0f;  // the scale of the models
}

TEST_F(Profile_TOF, MicroStructureColumnsMatchCentralDifferences) {
  qd::Phase_Pat(1, 1).Npr = 9;
  Cubic_Models();
  qd::Phase_Value(1, 14, 1) = 0.08f;
  qd::Phase_Value(1, 35, 1) = 0.03f;
  qd::Phase_Value(1, 5, 1) = 20.0f;
  qd::Phase_Value(1, 48, 1) = 3.0f;
  center = 3.0f + 1.5f + 5000.0f * 2.3094f - 2.0f * 2.3094f * 2.3094f + 20.0f;
  span = 300.0f;
  const std::vector<Param> params = {{"Scale", false, 1},
                                     {"S_400", false, 18, 2.0e-3f},
                                     {"S_220", false, 19, 2.0e-3f},
                                     {"Size", false, 51, 0.05f},
                                     {"D2_200", false, 64, 5.0e-4f},
                                     {"D4_400", false, 70, 2.0e-4f},
                                     {"D4_220", false, 71, 2.0e-4f},
                                     {"Zero", true, 1, 0.3f}};
  {
    SCOPED_TRACE("strain shared by xi = 0.4");
    qd::Phase_Value(1, 18, 1) = 0.1f;
    qd::Phase_Value(1, 19, 1) = 0.05f;
    qd::Phase_Value(1, 33, 1) = 0.4f;
    qd::Phase_Value(1, 51, 1) = 1.0f;
    std::vector<Param> with_xi = params;
    with_xi.push_back({"xi", false, 33, 0.01f});
    Check_Columns(with_xi);
  }
  for (int s = 1; s <= qd::Phase_Slots; ++s) qd::Phase_Param_No(1, s, 1) = 0;
  for (int s = 1; s <= qd::Pattern_Slots; ++s) qd::Pattern_Param_No(s, 1) = 0;
  {
    SCOPED_TRACE("Gaussian strain from zero");
    qd::Phase_Value(1, 18, 1) = qd::Phase_Value(1, 19, 1) = qd::Phase_Value(1, 33, 1) = 0.0f;
    Check_Columns(params);
  }
}

// Profiles 7 and 9 stand at Zero + the resolution-file zero + Dtt1 d +
// Dtt2 d^2, where the shape of profile 7 peaks; a negative sigma^2 is
// fixed, flagged and listed.
TEST_F(Profile_TOF, PositionAndTheFixedNegativeVariance) {
  qd::Phase_Pat(1, 1).Npr = 7;
  qd::Phase_Value(1, 5, 1) = 60.0f;
  const float d = 2.309401f;
  const float peak = 3.0f + 1.5f + 5000.0f * d - 2.0f * d * d;
  bool g = false, l = false;
  pt::Prepare_Refl_TOF(1, 1, g, l);
  EXPECT_NEAR(Arr.REFS(1, 2, 1), 5000.0f * d, 0.02f);  // without the zero and Dtt2 terms
  EXPECT_NEAR(Arr.REFS(1, 4, 1), d, 1e-5f);
  EXPECT_NEAR(Arr.HALFG(1, 1), 70.0f, 1e-4f);  // Sig-0 + the instrumental sig-0
  EXPECT_GT(pt::Peak_Shape_TOF(1, 1, peak), pt::Peak_Shape_TOF(1, 1, peak + 1.0f));
  EXPECT_GT(pt::Peak_Shape_TOF(1, 1, peak), pt::Peak_Shape_TOF(1, 1, peak - 1.0f));
  EXPECT_FALSE(g);
  qd::Phase_Value(1, 5, 1) = -80.0f;
  pt::Prepare_Refl_TOF(1, 1, g, l);
  EXPECT_TRUE(g);
  EXPECT_FALSE(l);
  EXPECT_FLOAT_EQ(Arr.HALFG(1, 1), 1.0e-10f);
  records::Close(7);
  std::ifstream in(listing);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(
      line,
      " => Square of Gaussian-FWHM <0 : -70.000 for phase no.    1 at TOF:    11547.0049 Fixing to HG=1.0e-10");
}

namespace {

// The same reflection on an energy scale: E = Zero + Dtt1/d + Dtt2/d^2,
// widths H^2 = W + V E0 + U E0^2 (E0 = Dtt1/d) about 0.2 keV.
class Profile_Energy : public Profile_TOF {
 protected:
  static constexpr float D = 2.309401f;
  void SetUp() override {
    Profile_TOF::SetUp();
    qd::Pcr_Pat(1).IXUNIT = 2;
    qd::Irf(1) = qd::Irf_Values{};
    qd::Pattern(1).Wdt = 8.0f;
    qd::Pattern_Value(1, 1) = 0.05f;  // Zero
    qd::Pattern_Value(2, 1) = 60.0f;  // Dtt1
    qd::Pattern_Value(3, 1) = 0.5f;   // Dtt2
    qd::Pattern_Value(9, 1) = 0.0f;
    qd::Phase_Value(1, 3, 1) = 2.0e-5f;  // U
    qd::Phase_Value(1, 4, 1) = 4.0e-4f;  // V
    qd::Phase_Value(1, 5, 1) = 0.02f;    // W
    qd::Phase_Value(1, 34, 1) = 0.005f;  // GauSiz
    center = 0.05f + 60.0f / D + 0.5f / (D * D);
    span = 2.5f;
  }
};

const Param Energy_Steps[] = {{"Zero", true, 1, 0.004f},
                              {"Dtt1", true, 2, 0.01f},
                              {"Dtt2", true, 3, 0.02f},
                              {"Cell_A", false, 6, 2.0e-5f},
                              {"Cell_C", false, 8, 2.0e-5f}};

}  // namespace

// Each profile's widths, shape, cell and conversion columns against central
// differences of YC: the pseudo-Voigt with its mixing Shape1 + X E0, the
// Pearson VII, and profile 7 with its Lorentzian width X E0 + Y.
TEST_F(Profile_Energy, ColumnsMatchCentralDifferences) {
  struct Case {
    int npr;
    std::vector<Param> own;
  };
  const Case cases[] = {
      {5, {{"Shape1", false, 17}, {"X", false, 15}}},
      {6, {}},
      {7, {{"X", false, 15, 2.0e-4f}, {"Y", false, 16, 5.0e-3f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.npr));
    qd::Phase_Pat(1, 1).Npr = c.npr;
    qd::Phase_Value(1, 17, 1) = c.npr == 6 ? 2.5f : 0.3f;  // eta, or the Pearson VII exponent
    // The position factors of Dtt1 and the cell leave out the widths' own
    // change with E0 (about 1 % of the column with X E0 in the Lorentzian
    // width), so X stays 0 on profile 7, where only its column is checked.
    qd::Phase_Value(1, 15, 1) = c.npr == 7 ? 0.0f : 0.01f;
    qd::Phase_Value(1, 16, 1) = c.npr == 7 ? 0.1f : 0.0f;
    std::vector<Param> params = {{"Scale", false, 1},
                                 {"U", false, 3},
                                 {"V", false, 4},
                                 {"W", false, 5},
                                 {"GauSiz", false, 34, 2.0e-3f}};
    params.insert(params.end(), std::begin(Energy_Steps), std::end(Energy_Steps));
    params.insert(params.end(), c.own.begin(), c.own.end());
    for (int s = 1; s <= qd::Phase_Slots; ++s) qd::Phase_Param_No(1, s, 1) = 0;
    for (int s = 1; s <= qd::Pattern_Slots; ++s) qd::Pattern_Param_No(s, 1) = 0;
    Check_Columns(params);
  }
}

// The micro-structure models on an energy scale: the strain in H^2 (times
// E0^2, split by xi on profile 7), the size in H^2 or in the Lorentzian
// width of profile 7, the shift in the position.
TEST_F(Profile_Energy, MicroStructureColumnsMatchCentralDifferences) {
  Cubic_Models();
  qd::Pattern(1).Dtt1_Eff = 60.0f;
  for (const int npr : {5, 7}) {
    SCOPED_TRACE("profile " + std::to_string(npr));
    qd::Phase_Pat(1, 1).Npr = npr;
    qd::Phase_Value(1, 17, 1) = 0.3f;
    qd::Phase_Value(1, 16, 1) = npr == 7 ? 0.1f : 0.0f;
    qd::Phase_Value(1, 18, 1) = 0.1f;
    qd::Phase_Value(1, 19, 1) = 0.05f;
    qd::Phase_Value(1, 33, 1) = npr == 7 ? 0.4f : 0.0f;
    qd::Phase_Value(1, 51, 1) = 0.5f;
    std::vector<Param> params = {
        {"Scale", false, 1},        {"S_400", false, 18, 2.0e-3f},  {"S_220", false, 19, 2.0e-3f},
        {"Size", false, 51, 0.02f}, {"D2_200", false, 64, 2.0e-4f}, {"D4_400", false, 70, 2.0e-4f},
        {"Zero", true, 1, 0.004f}};
    if (npr == 7) params.push_back({"xi", false, 33, 0.01f});
    for (int s = 1; s <= qd::Phase_Slots; ++s) qd::Phase_Param_No(1, s, 1) = 0;
    for (int s = 1; s <= qd::Pattern_Slots; ++s) qd::Pattern_Param_No(s, 1) = 0;
    Check_Columns(params);
  }
}

// The stored position leaves out the zero and Dtt2/d^2, and the mixing of
// profile 5 follows it; a negative H^2 is fixed, flagged and listed, and
// then is the width of a profile other than 7.
TEST_F(Profile_Energy, PositionMixingAndTheFixedNegativeWidth) {
  qd::Phase_Pat(1, 1).Npr = 5;
  qd::Phase_Value(1, 17, 1) = 0.3f;
  qd::Phase_Value(1, 15, 1) = 0.01f;
  bool g = false, l = false;
  pt::Prepare_Refl_Energy(1, 1, g, l);
  EXPECT_NEAR(Arr.REFS(1, 2, 1), 60.0f / D, 1e-4f);
  EXPECT_NEAR(Arr.REFS(1, 4, 1), D, 1e-5f);
  EXPECT_NEAR(pt::Peak_Position_Energy(1, 1), center, 1e-4f);
  pcw::Cycle_Pattern(1).FIRST_REF = pcw::Cycle_Pattern(1).LAST_REF = 1;
  pt::Calc_Yi_Energy(1, 1, center);
  EXPECT_NEAR(qd::peak_shapes::Shape(1, 1).SHAPE_PH, 0.3f + 0.01f * 60.0f / D, 1e-5f);
  EXPECT_FALSE(g);
  qd::Phase_Value(1, 4, 1) = -0.01f;
  pt::Prepare_Refl_Energy(1, 1, g, l);
  EXPECT_TRUE(g);
  EXPECT_FALSE(l);
  EXPECT_FLOAT_EQ(Arr.HALFG(1, 1), 1.0e-10f);
  EXPECT_FLOAT_EQ(Arr.REFS(1, 1, 1), 1.0e-10f);
  records::Close(7);
  std::ifstream in(listing);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, " => Square of FWHM(G) < 0 at 2theta:   25.981 for phase no.    1 -> Fixing to HG=1.0e-10");
}

// The pattern loops give the profile of the point routine at every point
// with work, prepare the reflection once and count the points; a point
// without work is left alone.
TEST_F(Profile_TOF, PatternLoopGivesThePointRoutinesProfile) {
  qd::Phase_Pat(1, 1).Npr = 9;
  Expect_Pattern_Loop(pt::Calc_Pattern_TOF);
}

TEST_F(Profile_Energy, PatternLoopGivesThePointRoutinesProfile) {
  qd::Phase_Pat(1, 1).Npr = 7;
  Expect_Pattern_Loop(pt::Calc_Pattern_Energy);
}
