// The profile at a point: every derivative the point routine forms against
// central differences of YC + BK, for the pseudo-Voigt and the two axial
// divergence profiles; the background models; the normal equations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace pc = qd::profile_cw;
using qd::Arr;

namespace {

// The points run from 20 to 26 degrees by 0.02, so 300 steps give 301 points. SetUp's Thmin, Step
// and Thmax and its loop over TXV must change together with this count.
constexpr int Np = 301;
constexpr int Nr = 3;
constexpr int Npar = 11;
// The product that each reflection's intensity and correction, 100 and 1.1 in SetUp, bring into
// the profile. Prepare scales its stored factors by it, so changing FF or CORR there without this
// constant breaks every reflection derivative.
constexpr float K = 110.0f;  // FF * CORR

// Position and Gaussian and Lorentzian widths, in degrees. The Lorentzian width counts only for
// profile 7; profiles 5 and 12 take their whole width from h2, which starts as the square of hg.
struct Refl {
  float pos, hg, hl;
};
const std::array<Refl, Nr> Refls{Refl{21.5f, 0.12f, 0.05f}, Refl{22.3f, 0.13f, 0.06f},
                                 Refl{24.0f, 0.14f, 0.04f}};
// d(2theta)/d(Cell_A) of each reflection, arbitrary for the test.
const std::array<float, Nr> Cell_Slope{0.7f, 1.1f, -0.4f};

// Stands in for the real preparation, so that the point routine is tested alone. Prepare writes
// the per-reflection and per-slot arrays from h2, hg2 and pos, Profile runs the background and all
// the points, and Change moves one parameter. The parameter numbers 1 to 11 must agree in SetUp,
// in the order of dersto, in Change and in the steps of Check_Derivatives.
class Point_Profile_Test : public ::testing::Test {
 protected:
  // The profile that Prepare stores for. Each test must set Phase_Pat(1, 1).Npr to the same
  // number, since the point routine picks its shape from that one and would otherwise read widths
  // meant for another profile.
  int npr = 5;
  std::array<float, Nr> h2{}, hg2{}, pos{};

  void SetUp() override {
    qd::Dim = qd::Run_Dimensions{};
    qd::Dim.MaxPOINT = 400;
    qd::Dim.MaxREFLX = 10;
    qd::Dim.MaxPARAM = 12;  // parameter 11 is GauSiz
    qd::Dim.MaxOVERL = 8;
    qd::Dim.NPATT = 1;
    qd::Dim.NPTS[0] = Np;
    qd::Allocate_Refinement_Arrays();
    qd::Pcr.NREFPAR = Npar;
    qd::Pcr_Pat(1) = qd::Pcr_Pattern{};
    qd::Pcr_Pat(1).JOBTYP = 0;
    qd::Pcr_Pat(1).NBCKGD = 0;
    qd::Pcr_Pat(1).Nba_Sign = 1;
    qd::Pattern_Params& pat = qd::Pattern(1);
    pat = qd::Pattern_Params{};
    pat.Thmin = 20.0f;
    pat.Step = 0.02f;
    pat.Thmax = 26.0f;
    pat.Equal_Step = 1;
    pat.Wdt = 40.0f;
    pat.AsyLim = 90.0f;
    pat.Bkpos = 23.0f;
    pat.Lambda1 = 1.54f;
    pat.Value[13] = 50.0f;  // Bck_0
    pat.Value[14] = 3.0f;   // Bck_1
    for (int i = 1; i <= Np; ++i) {
      Arr.TXV(i, 1) = 20.0f + 0.02f * static_cast<float>(i - 1);
      Arr.Y(i, 1) = 80.0f + static_cast<float>(i % 7);
      // With the variance equal to the intensity the weight of a point is 1/Y.
      Arr.VAR(i, 1) = Arr.Y(i, 1);
    }
    // Every slot is cleared first, so that only the values and parameter numbers set below take
    // part and nothing is left over from an earlier test.
    for (int j = 1; j <= qd::Phase_Slots; ++j) {
      qd::Phase_Value(1, j, 1) = 0.0f;
      qd::Phase_Param_No(1, j, 1) = 0;
    }
    for (int j = 1; j <= qd::Pattern_Slots; ++j) qd::Pattern_Param_No(j, 1) = 0;
    qd::Phase_Value(1, 1, 1) = 2.0f;    // Scale
    qd::Phase_Value(1, 14, 1) = 0.05f;  // Asy1
    qd::Phase_Value(1, 17, 1) = 0.4f;   // Shape1
    qd::Phase_Value(1, 41, 1) = 0.02f;  // S_L
    qd::Phase_Value(1, 42, 1) = 0.01f;  // D_L
    // From here each refined slot gets its parameter number. Slot 6, for instance, is parameter 8,
    // which Change moves through the peak positions and dersto fills from Cell_Slope.
    qd::Pattern_Param_No(1, 1) = 1;
    qd::Phase_Param_No(1, 1, 1) = 2;
    qd::Phase_Param_No(1, 17, 1) = 3;
    qd::Phase_Param_No(1, 3, 1) = 4;
    qd::Phase_Param_No(1, 14, 1) = 5;
    qd::Pattern_Param_No(14, 1) = 6;
    qd::Pattern_Param_No(15, 1) = 7;
    qd::Phase_Param_No(1, 6, 1) = 8;
    qd::Phase_Param_No(1, 41, 1) = 9;
    qd::Phase_Param_No(1, 42, 1) = 10;
    qd::Phase_Param_No(1, 34, 1) = 11;
    for (int k = 1; k <= Nr; ++k) {
      const Refl& r = Refls[static_cast<std::size_t>(k - 1)];
      pos[static_cast<std::size_t>(k - 1)] = r.pos;
      hg2[static_cast<std::size_t>(k - 1)] = r.hg * r.hg;
      h2[static_cast<std::size_t>(k - 1)] = r.hg * r.hg;
      Arr.IREFS(k, 1) = 1 << 27;
      Arr.SPEC_REF(k, 1) = false;
      Arr.FF(k, 1) = 100.0f;
      Arr.CORR(k, 1) = 1.1f;
      Arr.REFS(k, 3, 1) = 1.0f;
      Arr.SL_I(k, 1) = 0.0f;
      Arr.DL_I(k, 1) = 0.0f;
    }
    pc::Cycle_Pattern(1) = pc::Pattern_Cycle_State{};
    // The real preparation sets these marks when it succeeds. It is not run here, so they are set
    // by hand; without them the point routine would leave the reflections out.
    pc::Cycle_Pattern(1).Prepared.assign(Nr, 1);
    pc::Set_Background_Flags(1);
  }
  void TearDown() override { qd::Deallocate_Refinement_Arrays(); }

  // What the preparation stores for the current widths and positions.
  void Prepare() {
    for (int k = 1; k <= Nr; ++k) {
      const std::size_t r = static_cast<std::size_t>(k - 1);
      Arr.REFS(k, 2, 1) = pos[r];
      const float th = pos[r] * 0.5f / 57.29578f;
      const float t = std::tan(th);
      // The same slot rule as the point routine uses: with MaxOVERL at 8, reflections 1, 2 and 3
      // go to slots 2, 3 and 4. A different rule here would hand a peak the factors of another
      // one.
      const int o = (k % qd::Dim.MaxOVERL) + 1;
      Arr.TANN(o) = t;
      Arr.TANN2(o) = std::tan(2.0f * th);
      Arr.HSS(o) = 0.0f;
      // Profile 7 composes its total width and its mixing from the two separate widths, and the
      // point routine reads both back from REFS and GAM. The other profiles take the root of h2 as
      // the width and their mixing from Shape1.
      if (npr == 7) {
        const float hg = std::sqrt(hg2[r]), hl = Refls[r].hl;
        float h, eta;
        qd::peak_shapes::Calc_FWHM_Eta(hg, hl, h, eta);
        Arr.HALFG(k, 1) = hg;
        Arr.HALFL(k, 1) = hl;
        Arr.GAM(k, 1) = eta;
        Arr.REFS(k, 1, 1) = h;
      } else {
        Arr.REFS(k, 1, 1) = std::sqrt(h2[r]);
      }
      // Each entry is K times the derivative of the quantity its parameter acts through. The scale
      // entry is 110 / 2 = 55, and the cell entry is twice the position slope, as the real
      // preparation stores it. Shape1 has no effect on profile 7, so its entry is zero there; the
      // two background entries are zero because no reflection carries them.
      const float dersto[Npar] = {K,
                                  K / qd::Phase_Value(1, 1, 1),
                                  npr == 7 ? 0.0f : K,
                                  K * t * t,
                                  -K / t,
                                  0.0f,
                                  0.0f,
                                  2.0f * Cell_Slope[r] * K,
                                  K,
                                  K,
                                  K * (1.0f + t * t)};
      for (int j = 1; j <= Npar; ++j) Arr.DERSTO(o, j) = dersto[j - 1];
    }
  }
  // YC + BK at every point, and the derivatives at each point.
  std::vector<double> Profile(std::vector<std::array<float, Npar>>* deriv = nullptr) {
    Prepare();
    pc::Calc_Background(1);
    std::vector<double> y(Np);
    // The range takes in all the reflections at every point, so no ordering of contributing
    // reflections is needed first.
    pc::Cycle_Pattern(1).FIRST_REF = 1;
    pc::Cycle_Pattern(1).LAST_REF = Nr;
    for (int i = 1; i <= Np; ++i) {
      pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
      y[static_cast<std::size_t>(i - 1)] = static_cast<double>(Arr.YC(i, 1)) + Arr.BK(i, 1);
      // DERIV has room for one point only, so its values are copied out before the next call
      // replaces them.
      if (deriv != nullptr) {
        std::array<float, Npar> d{};
        for (int j = 1; j <= Npar; ++j) d[static_cast<std::size_t>(j - 1)] = Arr.DERIV(j);
        deriv->push_back(d);
      }
    }
    return y;
  }
  void Change(int j, float e) {
    // Parameters that act inside the point routine or the background are changed in their slots.
    // Those that act through the preparation (4, 8 and 11) are changed in h2, hg2 and pos, which
    // the next Prepare turns into stored values.
    switch (j) {
      case 1: qd::Pattern_Value(1, 1) += e; break;
      case 2: qd::Phase_Value(1, 1, 1) += e; break;
      case 3: qd::Phase_Value(1, 17, 1) += e; break;
      case 4:
        for (int k = 0; k < Nr; ++k) {
          const float t = std::tan(pos[static_cast<std::size_t>(k)] * 0.5f / 57.29578f);
          // The parameter multiplies tan^2 in the squared width, so the square is moved and not
          // the width. Both squares move, because profile 7 reads hg2 and the others read h2.
          h2[static_cast<std::size_t>(k)] += e * t * t;
          hg2[static_cast<std::size_t>(k)] += e * t * t;
        }
        break;
      case 5: qd::Phase_Value(1, 14, 1) += e; break;
      case 6: qd::Pattern_Value(14, 1) += e; break;
      case 7: qd::Pattern_Value(15, 1) += e; break;
      case 8:
        // Only the positions move. The squared widths stay as they are, so the difference measures
        // the shift of the peak and not a width that follows the angle.
        for (int k = 0; k < Nr; ++k)
          pos[static_cast<std::size_t>(k)] += e * Cell_Slope[static_cast<std::size_t>(k)];
        break;
      case 9: qd::Phase_Value(1, 41, 1) += e; break;
      case 10: qd::Phase_Value(1, 42, 1) += e; break;
      case 11:
        for (int k = 0; k < Nr; ++k) {
          const float t = std::tan(pos[static_cast<std::size_t>(k)] * 0.5f / 57.29578f);
          h2[static_cast<std::size_t>(k)] += e * (1.0f + t * t);  // GauSiz / cos^2
          hg2[static_cast<std::size_t>(k)] += e * (1.0f + t * t);
        }
        break;
      default: break;
    }
  }
  void Check_Derivatives() {
    std::vector<std::array<float, Npar>> deriv;
    // The analytic derivatives are taken once, at the starting values, before any parameter is
    // moved.
    Profile(&deriv);
    // Steps are fitted to the size of what they move: 2e-5 for the squared widths, which start at
    // 0.0144 to 0.0196, and 2e-4 for S_L and D_L, which are 0.02 and 0.01. D_L thus stays well
    // above the 1e-5 at which profile 7 changes its treatment.
    const float steps[Npar] = {1e-3f, 1e-3f, 1e-3f, 2e-5f, 1e-3f, 1e-2f, 1e-2f, 1e-3f, 2e-4f, 2e-4f, 2e-5f};
    for (int j = 1; j <= Npar; ++j) {
      // S_L and D_L do not enter profile 5, while Prepare still stores factors for them, so there
      // is nothing to compare.
      if ((npr == 5) && (j == 9 || j == 10)) continue;
      const float e = steps[j - 1];
      // Plus e, minus 2e, plus e: the two profiles lie on either side of the starting value, and
      // the last change brings it back, to rounding, for the next parameter.
      Change(j, e);
      const std::vector<double> up = Profile();
      Change(j, -2.0f * e);
      const std::vector<double> dn = Profile();
      Change(j, e);
      double range = 0.0;
      std::vector<double> fd(Np);
      for (int i = 0; i < Np; ++i) {
        fd[static_cast<std::size_t>(i)] =
            (up[static_cast<std::size_t>(i)] - dn[static_cast<std::size_t>(i)]) / (2.0 * e);
        // The tolerance is a share of the largest difference over the pattern, since a relative
        // test would fail in the tails. With a range of 50 and a share of 0.01 it is 0.501. The
        // added 1e-3 leaves room where the derivative is zero everywhere, as for Shape1 in profile
        // 7.
        range = std::max(range, std::fabs(fd[static_cast<std::size_t>(i)]));
      }
      // The axial derivatives carry the accuracy of the quadrature, least
      // for S_L and D_L, whose integrand is the more singular.
      const double share = (npr == 5 || j == 2 || j == 6 || j == 7) ? 0.01 : (j >= 9 ? 0.08 : 0.02);
      for (int i = 0; i < Np; i += 3)
        EXPECT_NEAR(deriv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j - 1)],
                    fd[static_cast<std::size_t>(i)], share * range + 1e-3)
            << "profile " << npr << " parameter " << j << " point " << i + 1;
    }
  }
};

}  // namespace

TEST_F(Point_Profile_Test, DerivativesOfThePseudoVoigtAgainstCentralDifferences) {
  npr = 5;
  qd::Phase_Pat(1, 1).Npr = 5;
  Check_Derivatives();
}

TEST_F(Point_Profile_Test, DerivativesOfTheAxialProfilesAgainstCentralDifferences) {
  // Both profiles run on one fixture, which works because Check_Derivatives puts back every
  // parameter it moves.
  for (int p : {12, 7}) {
    npr = p;
    qd::Phase_Pat(1, 1).Npr = p;
    Check_Derivatives();
  }
}

TEST_F(Point_Profile_Test, PointContributesToTheNormalEquations) {
  qd::Phase_Pat(1, 1).Npr = 5;
  Prepare();
  pc::Calc_Background(1);
  // Cleared so that after a single call the sums hold the share of this one point and can be
  // compared with it directly.
  for (int j = 1; j <= Npar; ++j) {
    Arr.VX(j) = 0.0f;
    for (int l = 1; l <= Npar; ++l) Arr.RJAC(j, l) = 0.0f;
  }
  pc::Cycle_Pattern(1).FIRST_REF = 1;
  pc::Cycle_Pattern(1).LAST_REF = Nr;
  // Point 80 lies at 21.58 degrees, 0.08 above the first reflection, so that peak gives a clear
  // part of YC. Its intensity is 80 + 80 % 7 = 83.
  const int i = 80;
  pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
  const float w = 1.0f / Arr.VAR(i, 1);
  const float r = Arr.Y(i, 1) - Arr.YC(i, 1) - Arr.BK(i, 1);
  for (int j = 1; j <= Npar; ++j) {
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.VX(j)), r * w * Arr.DERIV(j));
    for (int l = 1; l <= Npar; ++l) {
      if (l >= j) {
        EXPECT_FLOAT_EQ(static_cast<float>(Arr.RJAC(j, l)), Arr.DERIV(l) * Arr.DERIV(j) * w);
      } else {
        EXPECT_EQ(Arr.RJAC(j, l), 0.0f);  // the lower triangle is not touched
      }
    }
  }
  // A calculation job fills YC and leaves the equations alone; a reflection
  // the preparation skipped adds nothing.
  qd::Pcr_Pat(1).JOBTYP = 2;
  // Kept to show that the next call adds exactly nothing; the comparison has no tolerance.
  const double vx1 = Arr.VX(1);
  pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
  EXPECT_EQ(Arr.VX(1), vx1);
  const float all = Arr.YC(i, 1);
  // Prepared counts from zero, so entry 0 is reflection 1, the one nearest to this point.
  pc::Cycle_Pattern(1).Prepared[0] = 0;
  pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
  EXPECT_LT(Arr.YC(i, 1), all);
  pc::Cycle_Pattern(1).Prepared.assign(Nr, 0);
  pc::Calc_Yi_CW(i, 1, Arr.TXV(i, 1));
  // YC is formed afresh at each call and holds the peaks alone. With no prepared reflection it is
  // exactly zero, although BK is not part of the test.
  EXPECT_EQ(Arr.YC(i, 1), 0.0f);
}
