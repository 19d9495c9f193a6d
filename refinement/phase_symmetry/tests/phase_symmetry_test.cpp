/*
 * Runs Set_Phase_Symmetry on small hand-made phases and compares the codes, values, messages and
 * counter it leaves with results worked out by hand. Input and output both live in the global
 * state behind Phase, Atom_Code, Phase_Code and Pcr, so a test calls Fresh_State first, fills the
 * state, makes one pass and reads the same slots back. Codes have the form 10 n + m: 1 is a bare
 * code waiting for a number, 51 is parameter 5 with multiplier 1. Several tests plant a numbered
 * code in Pattern_Code(1, 1) so that fresh numbers start above it.
 */
#include "qd/phase_symmetry/phase_symmetry.hpp"

#include <gtest/gtest.h>

#include <string>

#include "qd/codes/codes.hpp"
#include "qd/codes/testing/state_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using codes_test::Fresh_State;
using codes_test::Messages;
using qd::phase_symmetry::Set_Phase_Symmetry;

void Set_Group(int32_t j, const char* symbol) { vdl::symmetry::Set_SpaceGroup(symbol, Phase(j).Spg); }

// Leaves the codes and slot 4 (the isotropic B) alone; a test that needs them sets them after this
// call.
void Set_Atom(int32_t a, const char* label, const char* type, float x, float y, float z, int32_t n_t = 0) {
  Atom(a).Atom_Label = label;
  Atom(a).Atom_Type = type;
  Atom(a).N_t = n_t;
  Atom_Value(a, 1) = x;
  Atom_Value(a, 2) = y;
  Atom_Value(a, 3) = z;
}

// PbSO4 in Pnma with automatic numbering and bare codes on everything.
TEST(PhaseSymmetry, LeadSulphateWithBareCodes) {
  Fresh_State(100);
  Pcr.Aut = true;
  Phase(1).Nat = 5;
  Phase(1).Laue = 3;
  Set_Group(1, "P n m a");
  Set_Atom(1, "Pb", "PB", 0.1879f, 0.25f, 0.1673f, 2);
  Set_Atom(2, "S", "S", 0.0654f, 0.25f, 0.6843f);
  Set_Atom(3, "O1", "O", 0.9082f, 0.25f, 0.5954f);
  Set_Atom(4, "O2", "O", 0.1935f, 0.25f, 0.5432f);
  Set_Atom(5, "O3", "O", 0.0811f, 0.0272f, 0.8086f);
  for (int32_t a = 1; a <= 5; ++a) {
    for (int32_t k = 1; k <= 3; ++k) Atom_Code(a, k) = 1.0f;
    // Atom 1 has N_t = 2 and carries betas in slots 13 to 18, so its B in slot 4 gets no code.
    if (a > 1) Atom_Code(a, 4) = 1.0f;
  }
  // Slot order is beta11, beta22, beta33, beta12, beta13, beta23, which puts beta12 in slot 16,
  // beta13 in 17 and beta23 in 18.
  const float betas[] = {0.004f, 0.005f, 0.006f, 0.001f, 0.002f, 0.003f};
  for (int32_t k = 0; k < 6; ++k) {
    Atom_Value(1, 13 + k) = betas[k];
    Atom_Code(1, 13 + k) = 1.0f;
  }
  Phase_Code(1, 1, 1) = 1.0f;  // scale
  for (int32_t k = 6; k <= 11; ++k) Phase_Code(1, k, 1) = 1.0f;

  Set_Phase_Symmetry();
  EXPECT_FLOAT_EQ(vdl::numerics::Numerics_Tolerance, 1.0e-5f);
  // Atoms 1 to 4 sit on the mirror at y = 1/4, which fixes y. A code above 10 shows that a
  // parameter number was given, without tying the test to a particular one; O3 is off the mirror
  // and keeps y free.
  for (int32_t a = 1; a <= 4; ++a) {
    EXPECT_FLOAT_EQ(Atom_Code(a, 2), 0.0f) << Atom(a).Atom_Label;
    EXPECT_GT(Atom_Code(a, 1), 10.0f);
    EXPECT_GT(Atom_Code(a, 3), 10.0f);
  }
  EXPECT_GT(Atom_Code(5, 2), 10.0f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 16), 0.0f);  // beta12
  EXPECT_FLOAT_EQ(Atom_Code(1, 18), 0.0f);  // beta23
  EXPECT_FLOAT_EQ(Atom_Value(1, 16), 0.0f);
  EXPECT_FLOAT_EQ(Atom_Value(1, 18), 0.0f);
  EXPECT_GT(Atom_Code(1, 17), 10.0f);  // beta13 free on the mirror
  // Slots 9 to 11 are the cell angles, fixed in an orthorhombic cell although they came in with
  // bare codes.
  for (int32_t k = 9; k <= 11; ++k) EXPECT_FLOAT_EQ(Phase_Code(1, k, 1), 0.0f);

  codes::Decode_Refinement_Codes();
  // By hand: Pb x z and four betas; S, O1, O2 x z B; O3 x y z B; scale;
  // a, b, c.
  EXPECT_EQ(Pcr.NREFPAR, 6 + 3 * 3 + 4 + 1 + 3);
  // The numbers in use are 1..NREFPAR, each once here.
  std::vector<int> uses(static_cast<std::size_t>(Pcr.NREFPAR) + 1, 0);
  // Zero marks a slot that is not refined. The upper check keeps a number beyond NREFPAR from
  // writing outside the vector.
  auto count = [&uses](int32_t n) {
    if (n > 0 && n < static_cast<int32_t>(uses.size())) ++uses[static_cast<std::size_t>(n)];
  };
  for (int32_t a = 1; a <= 5; ++a)
    for (int32_t k = 1; k <= Atom_Slots; ++k) count(Atom_Param_No(a, k));
  for (int32_t k = 1; k <= Phase_Slots; ++k) count(Phase_Param_No(1, k, 1));
  // A gap in the numbering would count 0 here, and two quantities tied by mistake would count 2.
  for (int32_t n = 1; n <= Pcr.NREFPAR; ++n) EXPECT_EQ(uses[static_cast<std::size_t>(n)], 1) << n;
}

// With Nvk_Sign 'Y' the two vectors become four: entry 2 is the negative of entry 0, codes
// included, so a refined shift moves the pair in opposite directions.
TEST(PhaseSymmetry, OppositePropagationVectors) {
  for (bool aut : {true, false}) {
    Fresh_State();
    Pcr.Aut = aut;
    Pcr.ICRYG = 3;  // only the vectors and the limits
    Phase(1).Nvk = 2;
    Phase(1).Nvk_Sign = 'Y';
    Phase(1).Prop_Vectors[0] = {0.5f, 0.0f, 0.25f};
    Phase(1).Prop_Vector_Codes[0] = {1.0f, 0.0f, 11.0f};
    Pattern_Code(1, 1) = 51.0f;  // highest number in use: 5
    Set_Phase_Symmetry();
    EXPECT_EQ(Phase(1).Nvk, 4);
    // With Aut set, the bare code takes the next number, 6, and becomes 10 * 6 + 1 = 61. Without
    // it the code stays 1 and the counter stays 5, but the opposite vectors are still made.
    const float first = aut ? 61.0f : 1.0f;
    EXPECT_FLOAT_EQ(Phase(1).Prop_Vector_Codes[0][0], first);
    EXPECT_FLOAT_EQ(Phase(1).Prop_Vector_Codes[2][0], -first);
    EXPECT_FLOAT_EQ(Phase(1).Prop_Vector_Codes[2][2], -11.0f);
    EXPECT_FLOAT_EQ(Phase(1).Prop_Vectors[2][2], -0.25f);
    EXPECT_EQ(codes::Maximum_Lcode, aut ? 6 : 5);
  }
}

// DLIM groups are read from the phase name and, in the third case, from a command line with
// leading blanks. One line may hold several groups. A group that cannot be read or names pattern
// 81 gives a warning and leaves the limits at 0.
TEST(PhaseSymmetry, DlimGroups) {
  struct Case {
    const char* name;
    const char* command;
    std::vector<std::string> messages;
    float dlim2, dlim3;
  };
  const Case cases[] = {
      {"Phase DLIM 2 1.25 DLIM 3 0.9",
       "",
       {" Values of n_pat and dlim:   2   1.250", " Values of n_pat and dlim:   3   0.900"},
       1.25f,
       0.9f},
      {"Phase DLIM two",
       "",
       {" Values of n_pat and dlim:   0   0.000", " => W A R N I N G: Dlim not applied!"},
       0.0f,
       0.0f},
      {"Phase", "  DLIM 3 0.7", {" Values of n_pat and dlim:   3   0.700"}, 0.0f, 0.7f},
      {"Phase DLIM 81 1.0",
       "",
       {" Values of n_pat and dlim:  81   1.000",
        " => W A R N I N G: Dlim not applied! (pattern number outside 1..80)"},
       0.0f,
       0.0f},
  };
  for (const Case& c : cases) {
    Fresh_State();
    Pcr.Aut = true;
    Phase(1).Jbt = 2;
    Phase(1).Phase_Name = c.name;
    if (*c.command) {
      Phase(1).N_Commands = 1;
      Phase(1).Command_Lines[0] = c.command;
    }
    Set_Phase_Symmetry();
    // The whole list is compared, so an extra message or a changed order fails as well.
    EXPECT_EQ(Messages, c.messages) << c.name;
    EXPECT_FLOAT_EQ(Phase_Pat(1, 2).Dlim, c.dlim2) << c.name;
    EXPECT_FLOAT_EQ(Phase_Pat(1, 3).Dlim, c.dlim3) << c.name;
  }
}

// One atom on a general position of P 1 with the phase's keywords.
struct Keyword_Case {
  // Stored as the phase name, which may itself carry keywords after its first word.
  const char* name;
  std::vector<const char*> commands;
  std::array<float, 4> codes;     // x, y, z, B as read
  std::array<float, 4> expected;  // after the pass (Maximum_Lcode starts at 3)
  std::array<float, 6> cell_codes;
};

// Fresh numbers go to the cell first, then B, then the coordinates. In the first case B takes 4
// (41) and x and z take 5 and 6 with multiplier 0.5, giving 50.5 and 60.5, while y keeps its own
// 21. In "VARY xyz_Ob1 cell" the a axis takes 4, B 5 and x, y, z 6 to 8. A FIX on the same
// quantity wins over VARY.
TEST(PhaseSymmetry, Keywords) {
  const Keyword_Case cases[] = {
      // VARY xyz 0.5 and b on the name line; cell after FIX is a FIX keyword.
      // Bare codes take fresh numbers from 4 on.
      {"ph VARY xyz 0.5 b FIX cell", {}, {0, 21, 0, 0}, {50.5f, 21, 60.5f, 41}, {0, 0, 0, 0, 0, 0}},
      // FIX before VARY: no VARY keyword; FIX keywords from FIX on.
      {"ph FIX b VARY xyz", {}, {0, 0, 0, 31}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      // x_ Ob1: the label's b also sets VARY b.
      {"ph", {"VARY x_Ob1"}, {0, 0, 0, 0}, {51, 0, 0, 41}, {0, 0, 0, 0, 0, 0}},
      {"ph", {"VARY xyz_Ob1 cell"}, {0, 0, 0, 0}, {61, 71, 81, 51}, {41, 1, 1, 0, 0, 0}},
      {"ph", {"FIX xyz_Ob1", "VARY xyz"}, {0, 0, 0, 31}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"ph", {"VARY  xyz 2.5"}, {0, 11, 0, 0}, {42.5f, 11, 52.5f, 0}, {0, 0, 0, 0, 0, 0}},
      {"ph", {"FIX_ALL O Fe"}, {11, 21, 31, 31}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"ph", {"FIX_ALL Fe"}, {11, 21, 31, 31}, {11, 21, 31, 31}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Keyword_Case& c : cases) {
    Fresh_State();
    Pcr.Aut = true;
    Phase(1).Nat = 1;
    Phase(1).Laue = 3;
    Phase(1).Phase_Name = c.name;
    Phase(1).N_Commands = static_cast<int32_t>(c.commands.size());
    for (std::size_t i = 0; i < c.commands.size(); ++i) Phase(1).Command_Lines[i] = c.commands[i];
    Set_Group(1, "P 1");
    Set_Atom(1, "Ob1", "O", 0.1f, 0.2f, 0.3f);
    // Makes 3 the highest number in use, so the first fresh one is 4.
    Pattern_Code(1, 1) = 31.0f;
    for (int32_t k = 1; k <= 4; ++k) Atom_Code(1, k) = c.codes[static_cast<std::size_t>(k - 1)];
    Set_Phase_Symmetry();
    for (int32_t k = 1; k <= 4; ++k)
      EXPECT_FLOAT_EQ(Atom_Code(1, k), c.expected[static_cast<std::size_t>(k - 1)])
          << c.name << " " << (c.commands.empty() ? "" : c.commands[0]) << " slot " << k;
    for (int32_t k = 6; k <= 11; ++k)
      EXPECT_FLOAT_EQ(Phase_Code(1, k, 1), c.cell_codes[static_cast<std::size_t>(k - 6)])
          << c.name << " cell " << k;
  }
}

// The negative number after Fe changes its B from 1 to 0.5 and comes back in the command line
// without its sign, in the same width. The positive 0.3 leaves the B of O1 at 1.
TEST(PhaseSymmetry, SameLinesTieTheBOfEachType) {
  Fresh_State();
  Pcr.Aut = true;
  Phase(1).Nat = 3;
  Phase(1).N_Commands = 1;
  Phase(1).Command_Lines[0] = "SAME     Fe -0.5 O 0.3";
  Set_Group(1, "P 1");
  Set_Atom(1, "Fe1", "Fe", 0.1f, 0.2f, 0.3f);
  Set_Atom(2, "O1", "O", 0.4f, 0.2f, 0.3f);
  Set_Atom(3, "O2", "O", 0.6f, 0.2f, 0.3f);
  for (int32_t a = 1; a <= 3; ++a) Atom_Value(a, 4) = 1.0f;
  // Number 7 is taken, so Fe gets 8 and the two O atoms share 9, which is also the final counter.
  Pattern_Code(1, 1) = 71.0f;
  Set_Phase_Symmetry();
  EXPECT_FLOAT_EQ(Atom_Code(1, 4), 81.0f);
  EXPECT_FLOAT_EQ(Atom_Value(1, 4), 0.5f);
  EXPECT_FLOAT_EQ(Atom_Code(2, 4), 91.0f);
  EXPECT_FLOAT_EQ(Atom_Code(3, 4), 91.0f);
  EXPECT_FLOAT_EQ(Atom_Value(2, 4), 1.0f);
  EXPECT_EQ(Phase(1).Command_Lines[0], "SAME     Fe  0.5 O 0.3");
  EXPECT_EQ(codes::Maximum_Lcode, 9);
}

// An isotropic B of 4 in a cubic cell of edge 5 becomes diagonal betas of (4/4) / 25 = 0.04. The
// code 11 moves from B to beta11, and the m-3m site ties beta22 and beta33 to it and fixes the
// off-diagonal terms.
TEST(PhaseSymmetry, AtomsOnOneSiteAndIsotropicB) {
  Fresh_State();
  Pcr.Aut = true;
  Phase(1).Nat = 2;
  Phase(1).Laue = 14;
  Set_Group(1, "F m -3 m");
  vdl::cell::Set_Crystal_Cell({5, 5, 5}, {90, 90, 90}, Phase(1).Cell, "A");
  // N_t = -2 asks for the conversion from B to betas; the pass turns it into 2 and clears the B
  // and its code.
  Set_Atom(1, "Fe", "FE", 0.0f, 0.0f, 0.0f, -2);
  Atom_Value(1, 4) = 4.0f;
  Atom_Code(1, 4) = 11.0f;
  // An offset of 0.0005 in x is small enough to count as the same site as atom 1.
  Set_Atom(2, "Co", "CO", 0.0005f, 0.0f, 0.0f, 2);
  Atom_Code(2, 1) = 21.0f;
  Set_Phase_Symmetry();
  EXPECT_EQ(Atom(1).N_t, 2);
  EXPECT_FLOAT_EQ(Atom_Value(1, 4), 0.0f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 4), 0.0f);
  EXPECT_FLOAT_EQ(Atom_Value(1, 13), 0.04f);
  EXPECT_FLOAT_EQ(Atom_Value(1, 15), 0.04f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 13), 11.0f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 14), 11.0f);
  EXPECT_FLOAT_EQ(Atom_Code(1, 16), 0.0f);
  // The second atom shares the first one's site: its coordinates, their
  // codes and the beta codes come from it.
  EXPECT_FLOAT_EQ(Atom_Value(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(Atom_Code(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(Atom_Code(2, 15), 11.0f);
}

// The atom lies on the mirror of P 1 m 1, so y goes from 21 to 0 where the constraints are
// applied. An unchanged 21 shows that Jbt = 2, ICRYG = 3 or Aut = false held them back.
TEST(PhaseSymmetry, GatesAndMoments) {
  struct Case {
    int32_t jbt, icryg;
    bool aut, shubnikov;
    float y_code;
    std::size_t messages;
  };
  const Case cases[] = {
      {0, 0, true, false, 0.0f, 0},   {2, 0, true, false, 21.0f, 0}, {0, 3, true, false, 21.0f, 0},
      {0, 0, false, false, 21.0f, 0}, {-6, 0, true, false, 0.0f, 0}, {0, 0, true, true, 0.0f, 0},
  };
  for (const Case& c : cases) {
    Fresh_State();
    Pcr.Aut = c.aut;
    Pcr.ICRYG = c.icryg;
    Phase(1).Nat = 1;
    Phase(1).Jbt = c.jbt;
    Phase(1).Shubnikov_Phase = c.shubnikov;
    Set_Group(1, "P 1 m 1");
    Set_Atom(1, "Fe", "FE", 0.1f, 0.0f, 0.3f, c.shubnikov ? 1 : 0);
    Atom_Code(1, 2) = 21.0f;
    Set_Phase_Symmetry();
    EXPECT_FLOAT_EQ(Atom_Code(1, 2), c.y_code) << c.jbt << " " << c.icryg;
    EXPECT_EQ(Messages.size(), c.messages) << c.jbt;
  }
}

}  // namespace

namespace {

// Three lines of 20 labels name A1 to A60. The first 48 are kept, so the other 12 give one warning
// apiece, starting with A49, and atom A49 stays unrefined.
TEST(PhaseSymmetry, LabelListsHoldAtMost48Labels) {
  Fresh_State();
  Pcr.Aut = true;
  Phase(1).Nat = 2;
  Set_Group(1, "P 1");
  Phase(1).N_Commands = 3;
  for (int line = 0; line < 3; ++line) {
    std::string t = "VARY";
    for (int i = 1; i <= 20; ++i) t += " x_A" + std::to_string(20 * line + i);
    Phase(1).Command_Lines[static_cast<std::size_t>(line)] = t;
  }
  Set_Atom(1, "A48", "O", 0.1f, 0.2f, 0.3f);
  Set_Atom(2, "A49", "O", 0.4f, 0.2f, 0.3f);
  Set_Phase_Symmetry();
  EXPECT_EQ(Messages.size(), 12u);
  EXPECT_EQ(Messages.at(0), " => W A R N I N G: more than 48 labels of one kind, x_A49 not taken!");
  EXPECT_FLOAT_EQ(Atom_Code(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(Atom_Code(2, 1), 0.0f);
}

}  // namespace
