/*
 * Exercises the life of a refinement code: splitting into parameter number and multiplier,
 * decoding over the run state, numbering, constraints and packing back. The state is global, so
 * the tests of decoding and counting call Fresh_State before they fill slots, and again between
 * cases. They then run one step and read numbers, multipliers, first values in VALX and error
 * reports from that same state. Values, codes and numbers are parallel slots: decoding leaves the
 * multiplier where the code stood and puts the number beside it.
 */
#include "qd/codes/codes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "qd/codes/code_form.hpp"
#include "qd/codes/testing/state_fixture.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

using namespace qd;
using codes_test::Fresh_State;
using codes_test::Messages;
using qd::codes::Decode_Refinement_Codes;
using qd::codes::Reset_Unrefined_Codes;
using vdl::strings::FindFMT_Error;
using vdl::strings::FindFMT_Message;

// A code is ten times the number plus the multiplier, with the sign of the code on the multiplier:
// -21.5 is number 2 with -1.5, and 5009 is number 500 with 9.
TEST(CodeForm, SplitAndPack) {
  struct Case {
    float code;
    int32_t number;
    float multiplier;
  };
  const Case cases[] = {{11.0f, 1, 1.0f}, {-21.5f, 2, -1.5f}, {35.0f, 3, 5.0f}, {10.0f, 1, 0.0f},
                        {0.5f, 0, 0.5f},  {-10.0f, 1, -0.0f}, {-0.0f, 0, 0.0f}, {5009.0f, 500, 9.0f}};
  for (const Case& c : cases) {
    const qd::codes::Code_Parts p = qd::codes::Split_Code(c.code);
    EXPECT_EQ(p.Number, c.number) << c.code;
    EXPECT_FLOAT_EQ(p.Multiplier, c.multiplier) << c.code;
    // The float comparison takes -0 and 0 as equal, so the sign of a zero multiplier, as from -10,
    // needs its own check.
    EXPECT_EQ(std::signbit(p.Multiplier), std::signbit(c.multiplier)) << c.code;
  }
  // A code too large for the integer, or not a number, gives the highest integer instead of an
  // undefined conversion.
  EXPECT_EQ(qd::codes::Split_Code(1.0e30f).Number, INT32_MAX);
  EXPECT_EQ(qd::codes::Split_Code(NAN).Number, INT32_MAX);
  EXPECT_FLOAT_EQ(qd::codes::Pack_Code(2, -1.5f), -21.5f);
  // A multiplier of -0 has no sign left to give the number, so it packs to +10.
  EXPECT_FLOAT_EQ(qd::codes::Pack_Code(1, -0.0f), 10.0f);
}

TEST(DecodeCodes, DecodingThenPackingGivesTheCodesBack) {
  Fresh_State();
  Phase(1).Nat = 1;
  Atom_Code(1, 1) = 11.0f;
  Atom_Code(1, 2) = -21.5f;
  Atom_Code(1, 3) = 30.0f;
  Atom_Code(1, 4) = -10.0f;
  Decode_Refinement_Codes();
  EXPECT_TRUE(Pcr.Codes_Decoded);
  EXPECT_FLOAT_EQ(Atom_Code(1, 2), -1.5f);
  EXPECT_EQ(Atom_Param_No(1, 2), 2);
  EXPECT_TRUE(std::signbit(Atom_Code(1, 4)));
  Reset_Unrefined_Codes();
  EXPECT_FALSE(Pcr.Codes_Decoded);
  EXPECT_FLOAT_EQ(Atom_Code(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 2), -21.5f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 3), 30.0f);
  // The one code that does not come back as it was: -10 decodes to number 1 with -0, which packs
  // to +10.
  EXPECT_FLOAT_EQ(Atom_Code(1, 4), 10.0f);
  // Packing again without decoding multiplies the number in once more.
  Reset_Unrefined_Codes();
  // The number 1 is still in its slot, so the packed 11 is taken as a multiplier and becomes 10 +
  // 11 = 21.
  EXPECT_FLOAT_EQ(Atom_Code(1, 1), 21.0f);

  // A bare multiplier is kept only with automatic numbering.
  for (bool aut : {false, true}) {
    Fresh_State();
    Pcr.Aut = aut;
    Pattern_Code(5, 1) = 0.5f;
    Reset_Unrefined_Codes();
    EXPECT_FLOAT_EQ(Pattern_Code(5, 1), aut ? 0.5f : 0.0f);
  }
}

// With MaxPARAM 50 the highest code accepted lies just below 510: 509.99 is number 50, while 510
// is already number 51.
TEST(DecodeCodes, ParameterNumbersAreCheckedAgainstMaxParam) {
  Fresh_State(50);
  Phase(1).Nat = 2;
  Atom_Code(1, 1) = 509.99f;
  Atom_Code(1, 2) = 510.0f;  // bad: the rest of the phase's atoms is skipped
  Atom_Code(1, 3) = 21.0f;
  Atom_Code(2, 1) = 31.0f;
  Phase(1).Nvk = 1;
  Phase(1).Prop_Vector_Codes[0][0] = 41.0f;
  Pattern_Code(1, 1) = 11.0f;
  Pattern_Code(2, 1) = 600.0f;  // bad: decoding stops
  Pattern_Code(3, 1) = 21.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(Atom_Param_No(1, 1), 50);
  EXPECT_FLOAT_EQ(Atom_Code(1, 2), 510.0f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 3), 21.0f);
  EXPECT_FLOAT_EQ(Atom_Code(2, 1), 31.0f);
  // A bad atom code does not stop the propagation vectors of the same phase. As the bad pattern
  // code ends decoding, this number also shows that the phase was decoded before the patterns.
  EXPECT_EQ(Phase(1).Prop_Vector_Param_No[0][0], 4);
  EXPECT_EQ(Pattern_Param_No(1, 1), 1);
  EXPECT_FLOAT_EQ(Pattern_Code(2, 1), 600.0f);
  EXPECT_FLOAT_EQ(Pattern_Code(3, 1), 21.0f);
  // The mark is set even though decoding stopped at an error, with some slots still holding packed
  // codes.
  EXPECT_TRUE(Pcr.Codes_Decoded);
  EXPECT_EQ(FindFMT_Error, 100);
  ASSERT_EQ(FindFMT_Message.count, 2);
  // The report names the pattern code 600, not the atom code 510 that was refused as well.
  EXPECT_EQ(FindFMT_Message.lines[0], "                        Error in a code:       600.00");
  EXPECT_EQ(FindFMT_Message.lines[1], "    The maximum number of parameters is:   50");
}

// Slots sharing a number must agree on one starting value in VALX. Here the first slot of each
// number is unfit to give it, so 1.5 and 0.75 come from the later slots.
TEST(DecodeCodes, FirstValuesOfTheParameters) {
  Fresh_State();
  Phase(1).Nat = 1;
  Atom_Value(1, 1) = 0.25f;
  Atom_Code(1, 1) = 10.0f;  // multiplier 0: shares number 1 but never moves
  Atom_Value(1, 2) = 0.5f;
  Atom_Code(1, 2) = -21.0f;  // negative: no first value
  Atom_Value(1, 3) = 0.75f;
  Atom_Code(1, 3) = 21.0f;
  Atom_Value(1, 4) = 1.5f;
  Atom_Code(1, 4) = 11.0f;
  Decode_Refinement_Codes();
  EXPECT_FLOAT_EQ(Arr.VALX(1), 1.5f);
  EXPECT_FLOAT_EQ(Arr.VALX(2), 0.75f);
}

// Numbers 1, 2 and 5 are taken. The bare code gets 3, then 5 moves down to 4, so the four
// parameters are numbered without a gap.
TEST(DecodeCodes, AutomaticNumberingFillsTheGapsAndCompacts) {
  Fresh_State();
  Pcr.Aut = true;
  Phase(1).Nat = 1;
  Pattern_Code(1, 1) = 11.0f;
  Pattern_Code(2, 1) = 21.0f;
  Pattern_Code(3, 1) = 51.0f;
  Pattern_Value(3, 1) = 7.0f;
  Atom_Code(1, 1) = 2.0f;  // bare: multiplier 1 and the first free number
  Atom_Value(1, 1) = 0.3f;
  Decode_Refinement_Codes();
  EXPECT_EQ(Atom_Param_No(1, 1), 3);
  EXPECT_FLOAT_EQ(Atom_Code(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(Arr.VALX(3), 0.3f);
  EXPECT_EQ(Pattern_Param_No(3, 1), 4);
  // The first value moves with its parameter from place 5 to 4; left behind, it would start the
  // wrong parameter.
  EXPECT_FLOAT_EQ(Arr.VALX(4), 7.0f);
  EXPECT_EQ(Pcr.NREFPAR, 4);

  // No gaps: bare codes take numbers after the highest.
  Fresh_State();
  Pcr.Aut = true;
  Pattern_Code(1, 1) = 11.0f;
  Pattern_Code(2, 1) = -0.5f;
  Pattern_Code(3, 1) = 1.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(Pattern_Param_No(2, 1), 2);
  // A bare -0.5 keeps its multiplier, unlike the bare 2 above, which became 1.
  EXPECT_FLOAT_EQ(Pattern_Code(2, 1), -0.5f);
  EXPECT_EQ(Pattern_Param_No(3, 1), 3);
  EXPECT_EQ(Pcr.NREFPAR, 3);
}

// An error number left by an earlier read is neither taken for a failure of the decoding nor
// cleared by it.
TEST(DecodeCodes, AStaleReaderErrorDoesNotStopTheNumbering) {
  Fresh_State();
  Pcr.Aut = true;
  FindFMT_Error = 3;
  Pattern_Code(1, 1) = 1.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(Pattern_Param_No(1, 1), 1);
  EXPECT_EQ(Pcr.NREFPAR, 1);
  EXPECT_EQ(FindFMT_Error, 3);
}

TEST(DecodeCodes, ExcludedPatternsAndPhasesOff) {
  Fresh_State();
  Dim.NPATT = 2;
  Pcr.NPHASE = 2;
  // Flag 0 excludes pattern 2, so the codes 21 and 51 set for it below must come back as zero.
  Pcr_Pat(2).Pattern_Flag = 0;
  Phase_Pat(2, 2).Contrib = 1;  // phase 2 only in the excluded pattern
  Phase(2).Nat = 1;
  Phase(2).Nvk = 1;
  Phase(2).Prop_Vector_Codes[0][0] = 31.0f;
  Phase(2).Dom_Set = 1;
  MagDom(1).N_Dom = 3;
  MagDom(1).Dom_Pop_Code[0][0] = 61.0f;
  MagDom(1).Dom_Pop_Code[1][0] = 71.0f;
  MagDom(1).Dom_Pop_Code[2][0] = 81.0f;
  // Phase 1 has no atoms here, so atom 1 belongs to phase 2 and loses its code with that phase.
  Atom_Code(1, 1) = 41.0f;
  Phase_Code(1, 1, 1) = 11.0f;
  Phase_Code(1, 1, 2) = 21.0f;
  Pattern_Code(1, 2) = 51.0f;
  Decode_Refinement_Codes();
  // Quiet entry: numbering done, but NREFPAR and Aut come back cleared.
  EXPECT_FALSE(Pcr.Aut);
  EXPECT_EQ(Pcr.NREFPAR, 0);
  EXPECT_FALSE(Phase(1).Phase_Off);
  EXPECT_TRUE(Phase(2).Phase_Off);
  EXPECT_EQ(Atom_Param_No(1, 1), 0);
  EXPECT_FLOAT_EQ(Atom_Code(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(Phase(2).Prop_Vector_Codes[0][0], 0.0f);
  EXPECT_FLOAT_EQ(Phase_Code(1, 1, 2), 0.0f);
  EXPECT_FLOAT_EQ(Pattern_Code(1, 2), 0.0f);
  // Gaps closed from the top down: 1 stays, 7 takes the free 2 and 6 the
  // free 3; the last domain's population is never refined by itself.
  EXPECT_EQ(Phase_Param_No(1, 1, 1), 1);
  // Domain populations are numbered although their phase is off, unlike its vectors and atoms.
  EXPECT_EQ(MagDom(1).Dom_Pop_Param[0][0], 3);
  EXPECT_EQ(MagDom(1).Dom_Pop_Param[1][0], 2);
  EXPECT_EQ(MagDom(1).Dom_Pop_Param[2][0], 0);
  EXPECT_FLOAT_EQ(MagDom(1).Dom_Pop_Code[2][0], 0.0f);

  // No pattern: every phase is off.
  Fresh_State();
  Dim.NPATT = 0;
  Decode_Refinement_Codes();
  EXPECT_TRUE(Phase(1).Phase_Off);
}

TEST(DecodeCodes, FlagsAtTheIntegerLimits) {
  // Flags and contributions are integers of the file: at the limits of 32
  // bits they neither wrap nor switch a phase on.
  Fresh_State();
  Dim.NPATT = 2;
  Pcr_Pat(1).Pattern_Flag = 2147483647;
  Pcr_Pat(2).Pattern_Flag = 2147483647;
  // The two contributions are equal and opposite under equal flags, and the phase must end up off.
  Phase_Pat(1, 1).Contrib = 2147483647;
  Phase_Pat(1, 2).Contrib = -2147483647;
  Decode_Refinement_Codes();
  EXPECT_FALSE(Pcr.Aut);
  EXPECT_TRUE(Phase(1).Phase_Off);
  EXPECT_EQ(FindFMT_Error, 0);
}

// Three bare codes need the numbers 1 to 3, but VALX has room for parameters 1 and 2 only, so the
// run must report an error.
TEST(DecodeCodes, NumberingPastMaxParamIsRefused) {
  // Bare codes numbered past the room of the run.
  Fresh_State(2);
  Pcr.Aut = true;
  Pcr.NREFPAR = 3;
  for (int32_t k = 1; k <= 3; ++k) Pattern_Code(k, 1) = 1.0f;
  Decode_Refinement_Codes();
  EXPECT_EQ(FindFMT_Error, 100);
  EXPECT_EQ(FindFMT_Message.lines[0], " The codes number 3 refined parameters, more than MaxPARAM (2)");
}

TEST(DecodeCodes, AtomLevel) {
  struct Case {
    int32_t jbt, n_t;
    float v9;
    int32_t level;
  };
  // The level depends on N_t, on value slot 9 and on the sign of Jbt: with 0.5 in slot 9, kind 4
  // gives 1 and kind -4 gives 2.
  const Case cases[] = {{0, 0, 0.0f, 0}, {0, 2, 0.0f, 1},  {0, 5, 0.0f, 3}, {1, 0, 0.5f, 2},
                        {4, 0, 0.5f, 1}, {-4, 0, 0.5f, 2}, {2, 5, 0.5f, 7}};
  for (const Case& c : cases) {
    Fresh_State();
    Phase(1).Nat = 1;
    Phase(1).Jbt = c.jbt;
    // A preset that no computed case expects, so the last case, kind 2, shows that its level is
    // left alone.
    Phase(1).Atom_Level = 7;
    Atom(1).N_t = c.n_t;
    Atom_Value(1, 9) = c.v9;
    Decode_Refinement_Codes();
    EXPECT_EQ(Phase(1).Atom_Level, c.level) << c.jbt << " " << c.n_t;
  }
}

TEST(DecodeCodes, HelixConstraints) {
  // Cartesian components in a cell with gamma 120: the imaginary z makes
  // the two parts perpendicular.
  Fresh_State();
  Phase(1).Nat = 1;
  Phase(1).Jbt = 1;
  Phase(1).Hel = 1;
  Phase_Pat(1, 1).Cell_Constants = {5, 5, 7, 90, 90, 120};
  const float v[] = {1.0f, 0.5f, 2.0f, 0.3f, 0.4f, 9.0f};
  // Slots 6 to 8 are the real part and 9 to 11 the imaginary one. The 9 in slot 11 is a
  // placeholder that the constraint must replace, here by about -0.1125: 0.5 - 0.275 + 2z = 0.
  for (int k = 0; k < 6; ++k) Atom_Value(1, 6 + k) = v[k];
  Atom_Code(1, 8) = 11.0f;
  Atom_Code(1, 11) = 21.0f;
  Decode_Refinement_Codes();
  const float c3 = std::cos(120.0f * 3.14159265f / 180.0f);
  // The scalar product in oblique axes: only gamma differs from 90, so the x-y cross terms are the
  // only ones added.
  const float dot = v[0] * v[3] + v[1] * v[4] + Atom_Value(1, 8) * Atom_Value(1, 11) +
                    c3 * (v[0] * v[4] + v[1] * v[3]);
  EXPECT_NEAR(dot, 0.0f, 1e-5f);
  // The imaginary z now follows from the other components, so it must give up its number and code,
  // or it would be refined as well.
  EXPECT_EQ(Atom_Param_No(1, 11), 0);
  EXPECT_FLOAT_EQ(Atom_Code(1, 11), 0.0f);

  // A zero divisor skips the constraint with a warning.
  Fresh_State();
  Phase(1).Nat = 1;
  Phase(1).Jbt = 1;
  Phase(1).Hel = 1;
  Phase_Pat(1, 1).Cell_Constants = {5, 5, 5, 90, 90, 90};
  Atom(1).Atom_Label = "Fe1";
  Atom_Code(1, 8) = 11.0f;
  Atom_Code(1, 11) = 21.0f;
  Atom_Value(1, 11) = 3.0f;
  Decode_Refinement_Codes();
  // The real z is zero here and cannot be divided by, so value and number stay as they were and
  // the component remains free.
  EXPECT_FLOAT_EQ(Atom_Value(1, 11), 3.0f);
  EXPECT_EQ(Atom_Param_No(1, 11), 2);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "W A R N I N G: helix constraint not applied to atom Fe1: zero divisor");

  // Spherical components.
  struct Spherical {
    // Perpendicular parts need cos(phi_i - phi) = -cot(theta) cot(theta_i). For 30 and 150 no
    // angle does, so theta_i is drawn in to 30 + 90 = 120, where the cosine is 1 and phi_i equals
    // phi. For 60 and 60 the cosine is -1/3, which puts phi_i about 109.47 degrees past phi.
    float phi, theta, theta_i, phi_i_expected, theta_i_expected;
    bool applied;
  };
  const Spherical cases[] = {
      {10.0f, 30.0f, 150.0f, 10.0f, 120.0f, true},  // |theta - theta_i| > 90
      {10.0f, 60.0f, 60.0f, 10.0f + std::acos(-1.0f / 3.0f) * 180.0f / 3.14159265f, 60.0f, true},
      {10.0f, 30.0f, 30.0f, 0.0f, 30.0f, false},  // -cot^2 30 = -3: no arccos
      {10.0f, 0.0f, 45.0f, 0.0f, 45.0f, false},   // cot 0
  };
  for (const Spherical& c : cases) {
    Fresh_State();
    Phase(1).Nat = 1;
    Phase(1).Jbt = -1;
    Phase(1).Hel = 1;
    Atom_Code(1, 7) = 11.0f;
    Atom_Code(1, 10) = 21.0f;
    Atom_Value(1, 7) = c.phi;
    Atom_Value(1, 8) = c.theta;
    Atom_Value(1, 11) = c.theta_i;
    Decode_Refinement_Codes();
    EXPECT_NEAR(Atom_Value(1, 10), c.phi_i_expected, 2e-4f) << c.theta << " " << c.theta_i;
    EXPECT_FLOAT_EQ(Atom_Value(1, 11), c.theta_i_expected);
    // When the constraint applies, phi_i loses its number; when it is skipped, phi_i keeps number
    // 2 and one warning is recorded.
    EXPECT_EQ(Atom_Param_No(1, 10), c.applied ? 0 : 2);
    EXPECT_EQ(Messages.size(), c.applied ? 0u : 1u);
  }
}

TEST(CountCodes, AtomsFixedAndHighestNumber) {
  Fresh_State();
  Pcr.NPHASE = 3;
  Phase(1).Nat = 1;
  Phase(1).Jbt = 1;
  Phase(1).Nvk = 1;
  // Parameter numbers are set directly, without decoding, because the count reads nothing else
  // from the slots.
  Phase(1).Prop_Vector_Param_No[0][0] = 3;  // vectors refined, atoms not
  Phase(2).Nat = 1;
  Phase(2).Jbt = -4;
  Phase(2).Furth = 2;
  // Furth 2 brings slots 98 and 99 into the count, so this last one keeps the atoms of phase 2
  // from being marked fixed.
  Phase_Param_No(2, 99, 1) = 4;
  Phase(3).Nat = 1;
  // Phases 1 and 2 have one atom each, so the atom of phase 3 is number 3 in the common list.
  Atom_Param_No(3, 5) = 1;
  Pcr.Codes_Decoded = true;
  qd::codes::Count_Atom_Codes();
  EXPECT_TRUE(Phase(1).Atoms_Fixed);
  EXPECT_FALSE(Phase(2).Atoms_Fixed);
  EXPECT_FALSE(Phase(3).Atoms_Fixed);

  // Starts at -1 so that the 0 expected without any slots shows that the result was written.
  int32_t nmax = -1;
  Fresh_State();
  Pcr.NPHASE = 0;
  Dim.NPATT = 0;
  qd::codes::Get_Max_Code_Number(nmax);
  EXPECT_EQ(nmax, 0);
  Fresh_State(50);
  Phase(1).Nat = 1;
  Atom_Code(1, 3) = 5009.0f;
  Pattern_Code(1, 1) = -31.0f;
  qd::codes::Get_Max_Code_Number(nmax);
  // The highest number is not held to MaxPARAM: 5009 gives 500 although the state has room for 50.
  EXPECT_EQ(nmax, 500);
}

}  // namespace

namespace {

TEST(DecodeCodes, VariantsWithoutNumbering) {
  Fresh_State();
  Pcr.Aut = true;
  Pcr.NREFPAR = 9;
  Phase(1).Nat = 2;
  Atom_Code(1, 1) = 31.0f;
  Atom_Code(2, 1) = 0.5f;  // bare: no numbering here
  Phase(1).Dom_Set = 1;
  MagDom(1).N_Dom = 2;
  MagDom(1).Dom_Chiral = true;
  MagDom(1).Dom_Pop_Code[0] = {41.0f, 51.0f};
  MagDom(1).Dom_Pop_Code[1] = {61.0f, 71.0f};
  int32_t nmax = -1;
  qd::codes::Decode_All_Codes(nmax);
  // The highest number is 6, from code 61; the 71 of the last domain's chirality is dropped and
  // does not count.
  EXPECT_EQ(nmax, 6);
  EXPECT_FALSE(Pcr.Codes_Decoded);
  EXPECT_EQ(Pcr.NREFPAR, 9);
  EXPECT_EQ(Atom_Param_No(2, 1), 0);
  EXPECT_FLOAT_EQ(Atom_Code(2, 1), 0.5f);
  // With chirality the last domain keeps its population, not its chirality.
  EXPECT_EQ(MagDom(1).Dom_Pop_Param[0][1], 5);
  EXPECT_EQ(MagDom(1).Dom_Pop_Param[1][0], 6);
  EXPECT_EQ(MagDom(1).Dom_Pop_Param[1][1], 0);

  // One phase's atoms, codes cleared first.
  Fresh_State();
  Phase(1).Nat = 1;
  Phase(2).Nat = 1;
  Atom_Code(1, 1) = 31.0f;
  Atom_Code(2, 1) = 41.0f;
  Atom(2).N_t = 2;
  // Starts above the phase's own highest number, 4, and must stay at 7: the call may raise the
  // maximum but not lower it.
  nmax = 7;
  qd::codes::Decode_Phase_Atom_Codes(2, 1, 1, nmax, false);
  EXPECT_EQ(nmax, 7);
  EXPECT_EQ(Atom_Param_No(2, 1), 4);
  EXPECT_EQ(Atom_Param_No(1, 1), 0);
  EXPECT_EQ(Phase(2).Atom_Level, 1);
  // The last argument clears the codes before decoding, so the 31 of atom 1 leaves neither a
  // number nor a multiplier.
  qd::codes::Decode_Phase_Atom_Codes(1, 1, 0, nmax, true);
  EXPECT_EQ(Atom_Param_No(1, 1), 0);
  EXPECT_FLOAT_EQ(Atom_Code(1, 1), 0.0f);
}

}  // namespace
