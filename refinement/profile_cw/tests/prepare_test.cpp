// The preparation of one reflection: Bragg angle and position, widths, the
// fixed negative width with its listing line, and the reflection that lies
// beyond 180 degrees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/records/records.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace pc = qd::profile_cw;
using qd::Arr;

namespace {

class Prepare_Test : public ::testing::Test {
 protected:
  std::string listing;

  void SetUp() override {
    qd::Fresh_Run_State();
    qd::Dim.MaxPOINT = 10;
    qd::Dim.MaxREFLX = 10;
    qd::Dim.MaxPARAM = 4;
    qd::Dim.MaxOVERL = 4;
    qd::Allocate_Refinement_Arrays();
    qd::Pcr.NPHASE = 1;
    qd::Pcr.NREFPAR = 0;
    qd::Pattern(1).Lambda1 = 1.5406f;
    qd::Pattern(1).AsyLim = 90.0f;
    qd::Phase(1).Jbt = 2;
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Npr = 5;
    for (int s = 6; s <= 8; ++s) qd::Phase_Value(1, s, 1) = 1.0f / 16.0f;     // cubic, a = 4
    qd::Phase_Value(1, 5, 1) = 0.01f;                                         // W
    Arr.IREFS(1, 1) = (1 << 27) + (1 << 24) + 129 * 65536 + 129 * 256 + 129;  // (1 1 1), first wavelength
    Arr.FF(1, 1) = 50.0f;
    Arr.GGI(1, 1) = 0.0f;
    Arr.SPEC_REF(1, 1) = false;
    Arr.IHKL(1, 1) = 0;
    pc::Cycle_Pattern(1) = pc::Pattern_Cycle_State{};
    listing = ::testing::TempDir() + std::to_string(::getpid()) + "_prepare.out";
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    ASSERT_EQ(records::Open(7, listing, o), records::Ok);
  }
  void TearDown() override {
    records::Close_All();
    std::remove(listing.c_str());
    qd::Deallocate_Refinement_Arrays();
  }
};

}  // namespace

TEST_F(Prepare_Test, BraggAngleWidthAndTheFixedNegativeWidth) {
  bool g = false, l = false;
  pc::Prepare_Refl_CW(1, 1, g, l);
  ASSERT_EQ(pc::Cycle_Pattern(1).Prepared[0], 1);
  EXPECT_NEAR(Arr.REFS(1, 2, 1), 38.969f, 1e-3);
  EXPECT_NEAR(Arr.REFS(1, 4, 1), 2.3094f, 1e-4);
  EXPECT_NEAR(std::pow(std::sin(Arr.REFS(1, 2, 1) / 2 / 57.29578f), 2.0f), 0.1112554f, 1e-6);
  EXPECT_NEAR(Arr.REFS(1, 1, 1), 0.1f, 1e-6);  // HG^2 = W
  EXPECT_FLOAT_EQ(Arr.FF(1, 1), 50.0f);        // profile matching keeps its intensity
  EXPECT_FALSE(g);
  // A negative squared width is fixed, flagged and listed.
  qd::Phase_Value(1, 5, 1) = -0.01f;
  pc::Prepare_Refl_CW(1, 1, g, l);
  EXPECT_TRUE(g);
  EXPECT_FLOAT_EQ(Arr.HALFG(1, 1), 1.0e-10f);
  records::Close(7);
  std::ifstream in(listing);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, " => Square of FWHM(G) < 0 at 2theta:   38.969 for phase no.    1 -> Fixing to HG=1.0e-10");
}

TEST_F(Prepare_Test, BeyondOneHundredAndEightyDegreesNothingIsStored) {
  qd::Pattern(1).Lambda1 = 7.0f;  // sin^2(theta) = 49 * 0.1875 / 4 > 1
  Arr.REFS(1, 2, 1) = -5.0f;
  bool g = false, l = false;
  pc::Prepare_Refl_CW(1, 1, g, l);
  EXPECT_EQ(pc::Cycle_Pattern(1).Prepared[0], 0);
  EXPECT_EQ(Arr.REFS(1, 2, 1), -5.0f);
  // A phase outside the pattern likewise.
  qd::Pattern(1).Lambda1 = 1.5406f;
  qd::Phase_Pat(1, 1).Contrib = 0;
  pc::Prepare_Refl_CW(1, 1, g, l);
  EXPECT_EQ(pc::Cycle_Pattern(1).Prepared[0], 0);
}

// Profile 7 splits the strain term by the Lorentzian strain fraction and adds
// the size term to the Lorentzian width, with the size derivative through
// 1/cos(theta).
TEST_F(Prepare_Test, StrainAndSizeModelsWidenProfileSeven) {
  qd::Phase_Pat(1, 1).Npr = 7;
  qd::Phase(1).Str = 1;
  qd::Phase(1).Strain_Model = 14;    // m3m quartic form
  qd::Phase(1).Size_Model = 25;      // isotropic
  qd::Phase_Value(1, 18, 1) = 0.5f;  // S_400
  qd::Phase_Value(1, 33, 1) = 0.25f;
  qd::Phase_Value(1, 51, 1) = 2.0f;
  Arr.CCI(1, 1) = 0.0f;
  qd::Pcr.NREFPAR = 2;
  for (int s = 1; s <= qd::Phase_Slots; ++s) qd::Phase_Param_No(1, s, 1) = 0;
  qd::Phase_Param_No(1, 51, 1) = 1;
  qd::Phase_Param_No(1, 18, 1) = 2;
  bool g = false, l = false;
  pc::Prepare_Refl_CW(1, 1, g, l);
  const double q = 3.0 / 16.0, sin2 = 1.5406 * 1.5406 * q / 4.0;
  const double tan_t = std::sqrt(sin2 / (1.0 - sin2)), cos_t = std::sqrt(1.0 - sin2);
  const double strain = 1.8203743e-4 * 0.5 * 3.0 / (q * q), size = 1.5406 * 0.036475625 * 2.0;
  EXPECT_NEAR(Arr.HALFG(1, 1), std::sqrt(0.01 + 0.75 * 0.75 * strain * tan_t * tan_t), 1e-6);
  EXPECT_NEAR(Arr.HALFL(1, 1), 0.25 * std::sqrt(strain) * tan_t + size / cos_t, 1e-6);
  EXPECT_NEAR(Arr.HSS(2), std::sqrt(strain), 1e-7);
  EXPECT_NEAR(Arr.DERIV(1), 1.5406 * 0.036475625 * 50.0 / cos_t, 1e-4);
  EXPECT_NEAR(Arr.DERIV(2), 0.5 * 50.0 * tan_t * strain / 0.5, 1e-4);
}
