// One cycle applied and listed: new = old + R c VX for atom, profile and
// pattern parameters, the records of the final listing, the frame of the
// listing and the summary, and the features refused before a cycle.
#include "qd/cycle_listing/cycle_listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "qd/agreement/testing/units.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace cl = qd::cycle_listing;
namespace msg = vdl::messages;

namespace {

// The text is one of the lines, trailing blanks aside.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (std::string l : lines) {
    l.erase(l.find_last_not_of(' ') + 1);
    if (l == text) return true;
  }
  return false;
}

class Cycle_Listing_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Fresh_Run_State();
    fixture::Small_Run(8);
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    qd::Pcr.NPHASE = 1;
    qd::Pcr.NREFPAR = 4;
    qd::Pcr.NCY = 1;
    qd::Pcr.R_at = 0.5f;
    qd::Pcr.R_pr = 1.0f;
    qd::Pcr.R_gl = 0.25f;
    qd::Phase(1).Nat = 1;
    qd::Phase(1).Phase_Name = "PbSO4";
    qd::Phase(1).Spg_Symbol = "P n m a";
    qd::Phase(1).Laue = 3;
    qd::Phase_Pat(1, 1).Contrib = 1;
    qd::Phase_Pat(1, 1).Npr = 5;
    qd::Atom(1).Atom_Label = "Pb";
    qd::Atom_Value(1, 1) = 0.1875f;
    qd::Atom_Param_No(1, 1) = 1;
    qd::Atom_Code(1, 1) = 1.0f;
    qd::Atom_Value(1, 4) = 1.5f;
    qd::Atom_Param_No(1, 4) = 2;
    qd::Atom_Code(1, 4) = -0.5f;
    // An orthorhombic cell of 8.5, 5.4, 7.0 angstrom, fixed.
    const float abc[3] = {8.5f, 5.4f, 7.0f};
    for (int i = 0; i < 3; ++i) qd::Phase_Value(1, 6 + i, 1) = 1.0f / (abc[i] * abc[i]);
    qd::Phase_Value(1, 1, 1) = 2.0f;
    qd::Phase_Param_No(1, 1, 1) = 3;
    qd::Phase_Code(1, 1, 1) = 1.0f;
    qd::Pattern_Value(1, 1) = -0.125f;
    qd::Pattern_Param_No(1, 1) = 4;
    qd::Pattern_Code(1, 1) = 1.0f;
    const float vx[4] = {0.0625f, 0.25f, 0.5f, 0.5f}, rj[4] = {1e-6f, 4e-4f, 1e-2f, 2.25f};
    for (int k = 1; k <= 4; ++k) {
      qd::Arr.VX(k) = vx[k - 1];
      qd::Arr.RJAC(k, k) = rj[k - 1];
    }
  }
  void TearDown() override {
    msg::Set_Message_Sink(msg::Console_Sink);
    qd::Deallocate_Refinement_Arrays();
  }
};

TEST_F(Cycle_Listing_Test, EveryQuantityMovesByItsRelaxedShiftAndIsRecorded) {
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 0);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.1875f + 0.5f * 1.0f * 0.0625f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 4), 1.5f + 0.5f * -0.5f * 0.25f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 1, 1), 2.5f);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(1, 1), -0.125f + 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(1), qd::Atom_Value(1, 1));
  EXPECT_FLOAT_EQ(qd::Arr.SVALX(1), 0.001f);
  // Parameter 2 is carried only with a negative multiplier: still recorded.
  EXPECT_FLOAT_EQ(qd::Arr.VALX(2), qd::Atom_Value(1, 4));
  EXPECT_FLOAT_EQ(qd::Arr.DVX(2), -0.0625f);
  EXPECT_FLOAT_EQ(qd::Arr.SVALX(4), 1.5f);  // pattern sigmas are not capped
  const std::vector<std::string> out = units.Lines(7), sum = units.Lines(8);
  EXPECT_TRUE(Has(out, " => CYCLE No.:    1"));
  EXPECT_TRUE(Has(out, " => Phase  1 Name: PbSO4"));
  EXPECT_TRUE(Has(out,
                  " Pb       0.21875 0.03125 0.00100  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  "
                  "1.43750-0.06250 0.01000  0.00000 0.00000 0.00000"));
  EXPECT_TRUE(Has(out, " => Zero-point:     0.0000    0.1250    1.5000"));
  EXPECT_TRUE(Has(sum, " ==> RESULTS OF REFINEMENT:"));
  EXPECT_TRUE(Has(sum, " Pb      0.21875( 100)  0.00000(   0)  0.00000(   0)  1.438( 10)  0.000(  0)    0"));
  EXPECT_TRUE(Has(sum, " => Phase No.  1 PbSO4                                   P n m a"));
  EXPECT_TRUE(units.Lines(2).empty());
}

TEST_F(Cycle_Listing_Test, AnOutOfRangeSigmaPrintsWiderAndTheLimitsAreListed) {
  qd::Pcr.NRELL = 1;
  qd::Arr.NUMPAR(1) = 1;
  qd::Arr.VLIM1(1) = 0.0f;
  qd::Arr.VLIM2(1) = 0.2f;
  qd::Arr.RJAC(1, 1) = 0.25f;  // sigma 0.5: 50000 does not fit I4
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 123);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.2f);
  const std::vector<std::string> out = units.Lines(7), sum = units.Lines(8);
  EXPECT_TRUE(Has(out, " =>  Convergence reached at this CYCLE !!!!"));
  EXPECT_TRUE(Has(out, "  -> Parameter no.:   1 Fixed to:     0.2000"));
  // The sigma's digits too many for their columns go out wider after a
  // blank, never as asterisks.
  EXPECT_TRUE(
      Has(sum, " Pb      0.20000( 50000)  0.00000(   0)  0.00000(   0)  1.438( 10)  0.000(  0)    0"));
}

TEST_F(Cycle_Listing_Test, AMicroabsorptionOutOfRangeGoesBackWithItsMultiplierHalved) {
  qd::Pattern(1).MORE = 1;
  qd::Pattern_Value(10, 1) = -0.125f;  // P0 below 0 before the cycle, above 1 after it
  qd::Pattern_Param_No(10, 1) = 4;
  qd::Pattern_Code(10, 1) = 1.0f;
  qd::Pattern_Param_No(1, 1) = 0;
  qd::Arr.VX(4) = 5.0f;              // shift R_gl c VX = 1.25
  qd::Pattern_Value(11, 1) = -0.5f;  // Cp and Tau below 0: only the first is put back
  qd::Pattern_Value(12, 1) = -0.5f;
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 0);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(10, 1), -0.125f);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(10, 1), 0.25f);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(11, 1), 0.0f);
  const std::vector<std::string> out = units.Lines(7);
  EXPECT_TRUE(Has(out, " ----> Warning! Microabsorption parameter P0 >1 !"));
  EXPECT_TRUE(Has(out, " ----> Warning! Some microabsorption parameter is negative!"));
  EXPECT_TRUE(Has(out, " => Microabsorption parameters ==>"));
}

TEST_F(Cycle_Listing_Test, ARefinedWavelengthKeepsTheRatioOfTheTwoComponents) {
  qd::Pattern(1).Lambda1 = 1.5406f;
  qd::Pattern(1).Lambda2 = 1.5444f;
  qd::Pattern_Value(9, 1) = 1.5406f;
  qd::Pattern_Param_No(9, 1) = 4;
  qd::Pattern_Code(9, 1) = 1.0f;
  qd::Pattern_Param_No(1, 1) = 0;
  qd::Arr.VX(4) = 0.004f;  // shift R_gl c VX = 0.001
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 0);
  EXPECT_FLOAT_EQ(qd::Pattern(1).Lambda1, 1.5416f);
  EXPECT_FLOAT_EQ(qd::Pattern(1).Lambda2, 1.5444f / 1.5406f * 1.5416f);
  EXPECT_TRUE(Has(units.Lines(7), " => Refined wavelength:   1.541600  0.001000  1.500000"));
}

// Multi-axial March-Dollase: a diverging ratio or fraction goes back with
// its multiplier halved, the last axis takes the rest of the whole, and an
// inconsistent set is reset to equal shares.
TEST_F(Cycle_Listing_Test, MultiAxialPreferredOrientationKeepsItsRatiosAndFractions) {
  struct Case {
    const char* name;
    int naxes;
    float r1, vx_r1, f1, vx_f1, f2;
    float want_r1, want_f1, want_f2, want_last;
    const char* warning;
  };
  const Case cases[] = {
      {"within range", 2, 1.2f, 0.5f, 0.6f, 0.2f, 0.0f, 1.7f, 0.8f, 0.0f, 0.2f, nullptr},
      {"ratio diverging", 2, 1.2f, 2.0f, 0.6f, 0.2f, 0.0f, 1.2f, 0.8f, 0.0f, 0.2f,
       " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2"},
      {"fraction diverging", 2, 1.2f, 0.0f, 0.6f, 0.5f, 0.0f, 1.2f, 0.6f, 0.0f, 0.4f,
       " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2"},
      {"inconsistent fractions", 3, 1.2f, 0.0f, 0.6f, 0.0f, 0.6f, 1.2f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f,
       " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    qd::Pcr_Pat(1).NORI = 3;
    qd::Phase_Pat(1, 1).naxes = c.naxes;
    qd::Phase_Pat(1, 1).N_Int_steps = 7;
    qd::Phase_Pat(1, 1).PO_Directions[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    qd::Phase_Value(1, 85, 1) = c.r1;
    qd::Phase_Param_No(1, 85, 1) = 3;  // with the scale: a ratio is moved by its own parameter below
    qd::Phase_Param_No(1, 1, 1) = 0;
    qd::Phase_Code(1, 85, 1) = 1.0f;
    qd::Arr.VX(3) = c.vx_r1;
    qd::Phase_Value(1, 86, 1) = c.f1;
    qd::Phase_Param_No(1, 86, 1) = 4;
    qd::Phase_Code(1, 86, 1) = 1.0f;
    qd::Pattern_Param_No(1, 1) = 0;
    qd::Arr.VX(4) = c.vx_f1;
    qd::Phase_Value(1, 88, 1) = c.f2;
    fixture::Scratch_Units units{2, 7, 8};
    cl::Write_Cycle_Parameters(1, 0);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, 85, 1), c.want_r1);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, 86, 1), c.want_f1);
    if (c.naxes == 3) {
      EXPECT_FLOAT_EQ(qd::Phase_Value(1, 88, 1), c.want_f2);
    }
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, 84 + 2 * c.naxes, 1), c.want_last);
    const bool ratio_back = c.want_r1 == c.r1 && c.vx_r1 != 0.0f;
    EXPECT_FLOAT_EQ(qd::Phase_Code(1, 85, 1), ratio_back ? 0.5f : 1.0f);
    const std::vector<std::string> out = units.Lines(7);
    if (c.warning != nullptr) {
      EXPECT_TRUE(Has(out, c.warning));
    }
    EXPECT_TRUE(Has(out, " =>  March-Dollase multi-axial model for preferred orientation"));
    EXPECT_TRUE(Has(out, "     Number of Steps for Integration of cones around (hkl):     7"));
    char axis[80];
    std::snprintf(axis, sizeof axis, "  0.00  0.00  1.00%12.4f%9.4f%12.4f%9.4f",
                  static_cast<double>(c.want_r1), 0.1, static_cast<double>(c.want_f1), 1.5);
    EXPECT_TRUE(Has(out, axis)) << axis;
  }
}

// A modulated phase: every wave of an atom takes its shifts with R_at and
// lists its real line and its imaginary-and-phase line; an atom without
// waves gets none.
TEST_F(Cycle_Listing_Test, ModulationWavesMoveByTheirShiftsAndAreListed) {
  qd::Phase(1).Jbt = 15;
  qd::Phase(1).Nat = 2;
  qd::Atom(2) = qd::Atom_Params{};
  qd::Atom(2).Atom_Label = "O1";
  qd::Atom(1).Nki = 2;
  for (int k = 19; k <= 32; ++k) qd::Atom_Value(1, k) = 0.01f * static_cast<float>(k - 18);
  qd::Pcr.NREFPAR = 5;
  qd::Arr.VX(5) = 0.02f;
  qd::Arr.RJAC(5, 5) = 1.0e-4f;
  qd::Atom_Param_No(1, 19) = 5;  // Dx of wave 1
  qd::Atom_Code(1, 19) = 1.0f;
  qd::Atom_Param_No(1, 32) = 5;  // the phase of wave 2, tied with the opposite sign
  qd::Atom_Code(1, 32) = -2.0f;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 123);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 19), 0.01f + 0.5f * 0.02f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 32), 0.14f - 0.5f * 2.0f * 0.02f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 20), 0.02f);
  EXPECT_FLOAT_EQ(qd::Arr.VALX(5), qd::Atom_Value(1, 19));
  const std::vector<std::string> out = units.Lines(7), sum = units.Lines(8);
  EXPECT_TRUE(Has(out, " => Atomic Displacement parameters, shifts, and standard deviations"));
  EXPECT_TRUE(
      Has(out, " Pb       0.02000 0.01000 0.01000  0.02000 0.00000 0.00000  0.03000 0.00000 0.00000"));
  EXPECT_TRUE(Has(out,
                  "        0.04000 0.00000 0.00000  0.05000 0.00000 0.00000  0.06000 0.00000 0.00000  "
                  "0.07000 0.00000 0.00000   <-- imaginary component+phase"));
  EXPECT_TRUE(Has(out,
                  "          0.11000 0.00000 0.00000  0.12000 0.00000 0.00000  0.13000 0.00000 0.00000  "
                  "0.12000-0.02000 0.02000   <-- imaginary component+phase"));
  EXPECT_TRUE(Has(sum, " ==> Atomic Displacement parameters:"));
  EXPECT_TRUE(Has(sum, " Pb       0.02000(1000)  0.02000(   0)  0.03000(   0)"));
  EXPECT_TRUE(Has(sum, " Pb       0.08000(   0)  0.09000(   0)  0.10000(   0)"));
  EXPECT_TRUE(Has(
      sum, "        0.11000(   0)  0.12000(   0)  0.13000(   0)  0.12000(2000)  <-- imaginary components"));
  int wave_lines = 0;
  for (const std::string& l : out) wave_lines += l.find("<-- imaginary component+phase") != std::string::npos;
  EXPECT_EQ(wave_lines, 2);
}

// Mode amplitudes given a limit stay within it after their shifts, the
// structural ones by the structural limit, the magnetic ones by theirs.
TEST_F(Cycle_Listing_Test, ModeAmplitudesAreHeldWithinTheirLimits) {
  qd::Phase(1).Jbt = -6;
  qd::Phase(1).Furth = 3;
  qd::Phase(1).N_amplitudes = 2;
  qd::Phase(1).Max_Amplitude_Given = true;
  qd::Phase(1).Max_Amplitude = 0.3f;
  qd::Phase(1).Max_Mag_Amplitude_Given = true;
  qd::Phase(1).Max_Mag_Amplitude = 2.0f;
  const float start[3] = {0.25f, -0.25f, 1.5f}, code[3] = {1.0f, 2.0f, 4.0f};
  for (int e = 1; e <= 3; ++e) {
    qd::Phase(1).Further_Labels[static_cast<std::size_t>(96 + e)] = "GM" + std::to_string(e);
    qd::Phase_Value(1, 97 + e, 1) = start[e - 1];
    qd::Phase_Param_No(1, 97 + e, 1) = 3;  // VX 0.5, R_pr 1
    qd::Phase_Code(1, 97 + e, 1) = code[e - 1];
  }
  qd::Phase_Param_No(1, 1, 1) = 0;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 0);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 98, 1), 0.3f);   // 0.75 held at the limit
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 99, 1), 0.3f);   // 0.75 as well
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 100, 1), 2.0f);  // 3.5 held at the magnetic limit
  const std::vector<std::string> out = units.Lines(7);
  EXPECT_TRUE(Has(out, " => Amplitudes of magnetic symmetry modes ==>"));
}

// A crystal and magnetic phase whose moments are given by operators of its
// own: the atom lines hold x, y, z, B and occupancy of every atom, the
// moments of the atoms that carry one go to the magnetic section, each
// refined moment position moving once (the magnetic phase within the cell
// too), and an oxygen without moment has no moment line.
TEST_F(Cycle_Listing_Test, CrystalAndMagneticPhaseListsAtomsThenMoments) {
  qd::Phase(1).Phase_Name = "MnO";
  qd::Phase(1).Spg_Symbol = "F -1";
  qd::Phase(1).Jbt = 10;
  qd::Phase(1).Isy = -1;
  qd::Phase(1).Nat = 2;
  vdl::cell::Set_Crystal_Cell({4.445f, 4.445f, 4.445f}, {90.0f, 90.0f, 90.0f}, qd::Phase(1).Cell);
  qd::Atom(1).Atom_Label = "Mn";
  qd::Atom(1).N_t = 1;
  qd::Atom(1).Mag = 1;
  qd::Atom_Value(1, 5) = 1.0f;
  // Rx = Ry = p and Rz = -2p, one parameter; MagPh refined past 1.
  const float m[3] = {1.5f, 1.5f, -3.0f}, c[3] = {1.0f, 1.0f, -2.0f};
  for (int j = 0; j < 3; ++j) {
    qd::Atom_Value(1, 6 + j) = m[j];
    qd::Atom_Param_No(1, 6 + j) = 5;
    qd::Atom_Code(1, 6 + j) = c[j];
  }
  qd::Atom_Value(1, 12) = 0.875f;
  qd::Atom_Param_No(1, 12) = 6;
  qd::Atom_Code(1, 12) = 1.0f;
  qd::Atom(2) = qd::Atom_Params{};
  qd::Atom(2).Atom_Label = "O";
  qd::Atom_Value(2, 1) = 0.5f;
  qd::Atom_Value(2, 5) = 1.0f;
  qd::Pcr.NREFPAR = 6;
  qd::Arr.VX(5) = 0.25f;
  qd::Arr.RJAC(5, 5) = 1e-4f;
  qd::Arr.VX(6) = 0.5f;
  qd::Arr.RJAC(6, 6) = 4e-4f;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  {
    fixture::Scratch_Units units{2, 7, 8};
    cl::Write_Cycle_Parameters(1, 123);
    // R_at 0.5: p moves by 0.125 (Rz by -0.25), MagPh to 1.125, kept as 0.125.
    EXPECT_FLOAT_EQ(qd::Atom_Value(1, 6), 1.625f);
    EXPECT_FLOAT_EQ(qd::Atom_Value(1, 7), 1.625f);
    EXPECT_FLOAT_EQ(qd::Atom_Value(1, 8), -3.25f);
    EXPECT_FLOAT_EQ(qd::Atom_Value(1, 12), 0.125f);
    EXPECT_FLOAT_EQ(qd::Arr.VALX(5), 1.625f);
    const std::vector<std::string> out = units.Lines(7), sum = units.Lines(8);
    const std::vector<std::string> want_out = {
        " O        0.50000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  "
        "0.00000 0.00000 0.00000  1.00000 0.00000 0.00000",
        " => Magnetic moment parameters, shifts, and standard deviations",
        " Mn        1.625  0.125  0.010   1.625  0.125  0.010  -3.250 -0.250  0.020   3.9804   0.0245 "
        " 0.1250 0.2500 0.0200"};
    for (const std::string& l : want_out) EXPECT_TRUE(Has(out, l)) << l;
    const std::vector<std::string> want_sum = {
        " O       0.50000(   0)  0.00000(   0)  0.00000(   0)  0.000(  0)  1.000(  0)    0",
        " ==> MAGNETIC MOMENT PARAMETERS:",
        " Mn       1.625( 10)   1.625( 10)  -3.250( 20)    3.9804( 244)    0.1250( 200)"};
    for (const std::string& l : want_sum) EXPECT_TRUE(Has(sum, l)) << l;
    // One moment block: the oxygen has no moment line.
    EXPECT_EQ(
        std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind(" O ", 0) == 0; }),
        1);
  }
  // Form-factor atoms alone list as a crystal phase.
  qd::Atom(1).N_t = 4;
  qd::Phase(1).Isy = 0;
  fixture::Scratch_Units again{2, 7, 8};
  cl::Write_Cycle_Parameters(1, 123);
  EXPECT_FALSE(Has(again.Lines(7), " => Magnetic moment parameters, shifts, and standard deviations"));
}

TEST_F(Cycle_Listing_Test, FeaturesNotYetAppliedAreNamed) {
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  // A nuclear and magnetic phase given by its own operators lists its
  // moment positions (one whose atoms carry none, as form-factor atoms of
  // flipping ratios, lists as a crystal phase), and so does a magnetic
  // phase; the betas of a nuclear and magnetic phase are no moment
  // positions, whatever its Isy.
  qd::Phase(1).Jbt = 10;
  qd::Phase(1).Isy = -1;
  const int32_t nt = qd::Atom(1).N_t;
  qd::Atom(1).N_t = 4;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Atom(1).N_t = 1;
  qd::Atom_Param_No(1, 12) = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Phase(1).Isy = -2;
  qd::Atom_Param_No(1, 13) = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "betas and form factors");
  // By basis functions too, for an atom with moment and betas (N_t 3).
  qd::Atom(1).N_t = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Atom(1).N_t = 1;
  // The betas of a magnetic space-group phase have the anisotropic
  // section when an atom carries moment and betas (N_t 3) or the phase
  // anisotropic atoms (parameter level 1).
  qd::Phase(1).Isy = 2;
  qd::Atom_Param_No(1, 12) = 0;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "betas and form factors");
  qd::Atom(1).N_t = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Atom(1).N_t = 0;
  qd::Phase(1).Atom_Level = 1;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  // So have those of a modulated magnetic phase given by operators with
  // their time reversal.
  qd::Phase(1).Jbt = 15;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Phase(1).Jbt = 10;
  qd::Phase(1).Atom_Level = 0;
  qd::Atom_Param_No(1, 12) = qd::Atom_Param_No(1, 13) = 0;
  qd::Phase(1).Isy = 0;
  qd::Atom(1).N_t = nt;
  qd::Phase(1).Jbt = 1;
  qd::Atom_Param_No(1, 9) = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  // The three betas on the atom lines of a magnetic phase have the
  // anisotropic section, by components or in spherical form; a phase of
  // nuclear and magnetic modes has it for its anisotropic atoms (N_t 2, 3).
  qd::Atom_Param_No(1, 13) = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Phase(1).Jbt = -1;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Phase(1).Jbt = -6;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "betas and form factors");
  qd::Atom(1).N_t = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Atom(1).N_t = nt;
  qd::Phase(1).Jbt = 1;
  qd::Atom_Param_No(1, 13) = 0;
  qd::Phase(1).Jbt = 0;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "betas and form factors");
  // Form-factor coefficients of a form-factor phase have their section.
  qd::Atom_Param_No(1, 9) = 0;
  qd::Atom_Param_No(1, 20) = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "betas and form factors");
  qd::Phase(1).Atom_Level = 3;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Atom_Param_No(1, 20) = 0;
  // A crystal phase given by its operators refines as one given by its
  // symbol.
  qd::Phase(1).Isy = 1;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
  qd::Phase(1).Isy = 0;
  qd::Pcr_Pat(1).IXUNIT = 10;
  EXPECT_EQ(cl::Unsupported_Cycle_Feature(), "");
}

}  // namespace
