// The codeword listing of a phase: the powder block with the strain codes
// of a generalized-strain phase shown as zeros and its S_HKL block, the
// time-of-flight block, the
// domain fractions of single-crystal data, and the clamping of limited
// mode amplitudes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "phase_block_fixture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

using setup_test::Has;
using setup_test::Listed;

// Adds nothing to the shared fixture but gives these tests their own suite name.
class Codewords_Test : public setup_test::Phase_Block_Test {};

TEST_F(Codewords_Test, AGeneralizedStrainPhaseShowsZeroStrainCodesAndItsShklBlock) {
  qd::Phase(1).Str = 1;
  qd::Phase(1).Strain_Model = 14;
  // Slot 18 is the first S_HKL parameter of this model. Its value and code must turn up in the
  // S_HKL block, while the ordinary strain line shows only zeros.
  qd::Phase_Code(1, 18, 1) = 321.0f;  // S_400
  qd::Phase_Value(1, 18, 1) = 0.25f;
  qd::Phase_Code(1, 1, 1) = 11.0f;
  const auto out = Listed([] { qd::setup::Write_Codewords(1, 1); });
  EXPECT_TRUE(Has(out, " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1"));
  EXPECT_TRUE(Has(out, " => Overall scale factor:   11.000"));
  EXPECT_TRUE(Has(out, " => Strain parameters        :    0.000   0.000   0.000"));
  EXPECT_TRUE(Has(out, " => Generalized S_HKL Strain parameters and codes for Laue Class  m3m"));
  EXPECT_TRUE(Has(out, "        S_400         S_220"));
  EXPECT_TRUE(Has(out, "      0.250000      0.000000"));
  EXPECT_TRUE(Has(out, "    321.000000      0.000000"));
  // Not contributing: nothing.
  qd::Phase_Pat(1, 1).Contrib = 0;
  EXPECT_TRUE(Listed([] { qd::setup::Write_Codewords(1, 1); }).empty());
}

// A time-of-flight phase lists its codes under the labels of its own
// parameters, with the thermal pulse constants of profile 10.
TEST_F(Codewords_Test, ATimeOfFlightPhaseListsItsOwnParameters) {
  // IXUNIT = 1 selects the time-of-flight labels.
  qd::Pcr_Pat(1).IXUNIT = 1;
  qd::Phase_Pat(1, 1).Npr = 10;
  // Every code set here is different, so a parameter listed in the wrong place shows up. Slot 4
  // must appear as the second variance, slot 48 as the third Lorentzian term, slot 6 as the first
  // cell parameter and slot 62 as the third thermal constant.
  qd::Phase_Code(1, 4, 1) = 201.0f;   // Sig-1
  qd::Phase_Code(1, 48, 1) = 371.0f;  // Gam-0
  qd::Phase_Code(1, 6, 1) = 211.0f;   // a
  qd::Phase_Code(1, 62, 1) = 401.0f;  // alpha1t
  const auto out = Listed([] { qd::setup::Write_Codewords(1, 1); });
  EXPECT_TRUE(Has(out, " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1"));
  EXPECT_TRUE(Has(out,
                  " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0:      0.00000   201.00000"
                  "     0.00000"));
  EXPECT_TRUE(Has(out,
                  " => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0:      0.00000     0.00000"
                  "   371.00000"));
  EXPECT_TRUE(Has(out,
                  " => Codewords - Direct cell parameters:  211.0000   0.0000   0.0000   0.0000   0.0000"
                  "   0.0000"));
  EXPECT_TRUE(Has(out,
                  " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal-thermal cross-over)"
                  "    0.0000    0.0000  401.0000    0.0000"));
  // The block must replace the one with U, V, W, not be added to it, and no notice of missing
  // support may appear.
  EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](const std::string& l) {
    return l.find("Halfwidth U,V,W") != std::string::npos || l.find("not yet supported") != std::string::npos;
  }));
}

TEST_F(Codewords_Test, DomainFractionsOfSingleCrystalDataComeInLinesOfSix) {
  // Irf = 4 makes the phase single-crystal data, which brings the domain fractions and the
  // extinction line.
  qd::Phase_Pat(1, 1).Irf = 4;
  qd::Phase(1).N_Domains = 8;
  // The fractions are not stored side by side: k = 2 to 5 use slots 2 to 5, k = 6 uses slot 12,
  // and k = 7 and 8 use slots 20 and 21. The code 10k + 1 names its k, so 71 belongs to k = 7.
  for (int32_t k = 2; k <= 8; ++k)
    qd::Phase_Code(1, k <= 5 ? k : (k == 6 ? 12 : k + 13), 1) = 10.0f * k + 1.0f;
  const auto out = Listed([] { qd::setup::Write_Codewords(1, 1); });
  // Eight domains give seven codes, as the loop starts at 2. Six fill the first line and 81 goes
  // on to the second.
  EXPECT_TRUE(Has(out, " => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000  61.000  71.000"));
  EXPECT_TRUE(Has(out, "                     ( 7:12):   81.000"));
  EXPECT_TRUE(
      Has(out, " => Extinction parameters:    0.000   0.000   0.000   0.000   0.000   0.000   0.000"));
  // With a single domain the heading changes to the range 1 to 5, even though the codes set above
  // are still there.
  qd::Phase(1).N_Domains = 1;
  const auto one = Listed([] { qd::setup::Write_Codewords(1, 1); });
  EXPECT_TRUE(Has(one, " => Domain Fractions ( 1: 5):"));
}

TEST_F(Codewords_Test, LimitedModeAmplitudesAreClampedToTheirInterval) {
  qd::Phase(1).Jbt = 6;
  qd::Phase(1).Furth = 3;
  qd::Phase(1).N_amplitudes = 3;
  qd::Phase(1).Max_Amplitude_Given = true;
  qd::Phase(1).Max_Amplitude = 0.5f;
  // The three amplitudes are in slots 98 to 100: one above the limit, one below its negative and
  // one inside.
  qd::Phase_Value(1, 98, 1) = 0.7f;
  qd::Phase_Value(1, 99, 1) = -0.9f;
  qd::Phase_Value(1, 100, 1) = 0.25f;
  // Writing the listing changes the stored values as well: 0.7 becomes 0.5 and -0.9 becomes -0.5,
  // while 0.25 stays. Code that uses the amplitudes afterwards sees the clamped ones.
  const auto out = Listed([] { qd::setup::Write_Codewords(1, 1); });
  EXPECT_TRUE(Has(out, " => Amplitudes of symmetry modes limited to interval: ( -0.5000  0.5000 )"));
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 98, 1), 0.5f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 99, 1), -0.5f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 100, 1), 0.25f);
}

}  // namespace
