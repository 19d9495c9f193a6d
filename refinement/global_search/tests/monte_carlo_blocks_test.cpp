// The atom blocks of the configuration files on atoms filled by hand: the
// layout chosen by phase kind, label and coordinate kind, the codes packed
// into the lines only, zero codes where the layouts write them.
#include "qd/global_search/monte_carlo_blocks.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

struct Slot_Value {
  int32_t slot;
  float value;
  int32_t number = 0;
  float multiplier = 0.0f;
};

void Set_Atom(int32_t a, const char* label, const char* type, int32_t nt,
              std::initializer_list<Slot_Value> slots, int32_t mag = 0, int32_t vek = 0) {
  qd::Atom_Params& at = qd::Atom(a);
  at = qd::Atom_Params{};
  at.Atom_Label = label;
  at.Atom_Type = type;
  at.N_t = nt;
  at.Mag = mag;
  at.Vek = vek;
  for (const Slot_Value& s : slots) {
    qd::Atom_Value(a, s.slot) = s.value;
    qd::Atom_Param_No(a, s.slot) = s.number;
    qd::Atom_Code(a, s.slot) = s.multiplier;
  }
}

void Set_Phase(int32_t jbt, int32_t nat, int32_t isy = 0, int32_t level = 0) {
  qd::Phase_Control& ph = qd::Phase(1);
  ph = qd::Phase_Control{};
  ph.Jbt = jbt;
  ph.Nat = nat;
  ph.Isy = isy;
  ph.Atom_Level = level;
  qd::Pcr.Codes_Decoded = true;
}

std::vector<std::string> Block() {
  return fixture::Capture([](int unit) { EXPECT_EQ(qd::global_search::Write_MC_Atom_Block(unit, 1, 0), 0); });
}

}  // namespace

// Codes are written sign(m) (10 p + |m|) from the state's number and
// multiplier, which the write leaves as they were, a multiplier of 10 or
// more included.
TEST(MonteCarloBlocks, NuclearAtomsCarryPackedCodesAndZeroExtraCodes) {
  Set_Phase(0, 2, 0, 1);
  Set_Atom(1, "Pb", "PB", 2,
           {{1, 0.1879f, 12, 1.0f},
            {2, 0.25f},
            {3, 0.1667f, 5, -0.5f},
            {4, 0.5f},
            {5, 0.5f, 3, 12.0f},
            {13, 0.0055f, 7, 1.0f},
            {18, -0.0008f}});
  Set_Atom(2, "O3", "O", 4, {{1, 0.0811f}, {19, 1.5f}, {26, -2.0f}, {32, 0.25f}});
  const std::vector<std::string> lines = Block();
  const std::vector<std::string> expected = {
      "!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes",
      "!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes",
      "Pb     PB      0.18790  0.25000  0.16670  0.50000  0.50000   0   0   2",
      "                121.00     0.00   -50.50     0.00    42.00",
      "      0.00550  0.00000  0.00000  0.00000  0.00000 -0.00080",
      "         0.00     0.00     0.00     0.00     0.00     0.00",
      "O3     O       0.08110  0.00000  0.00000  0.00000  0.00000   0   0   4",
      "                  0.00     0.00     0.00     0.00     0.00",
      "! Form-factor refinable parameters",
      "      1.50000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00",
      "     -2.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.25000",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(qd::Atom_Param_No(1, 5), 3);
  EXPECT_EQ(qd::Atom_Code(1, 5), 12.0f);
  EXPECT_EQ(qd::Atom_Code(1, 3), -0.5f);
}

// Labels choose the rigid-body layout: C1 the group description, C12 a
// member with its connectivity rounded, CA a free atom; one VAL6 rounding
// to 4 in absolute value switches the whole phase to the Z-matrix header;
// a first atom with angles and a coordinate kind without a layout writes
// nothing.
TEST(MonteCarloBlocks, RigidBodyLayoutsFollowLabelsAndCoordinateKinds) {
  struct Case {
    const char* what;
    float val6_of_c12;
    int32_t kind_of_c1, deg_of_c1;
    std::vector<std::string> expected;
  };
  const std::string head =
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc";
  const std::string polar =
      "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND";
  const std::string zmat =
      "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND";
  // An empty note still gets the two blanks before it.
  const std::string c12 =
      "C12    C       0.10000  0.20000  0.30000  1.00000  1.00000           1   3   2         0  ";
  const std::vector<std::string> c12_rest = {"                  0.00     0.00     0.00     0.00     0.00",
                                             "      1.40000  0.00000  0.00000",
                                             "         0.00     0.00     0.00"};
  const std::vector<std::string> ca = {
      "CA     C       0.50000  0.50000  0.50000  1.00000  1.00000                      0  0  0  0  ",
      "                  0.00     0.00     0.00     0.00     0.00"};
  std::vector<std::string> group_plain = {
      "C1     C       0.00000  0.00000  0.00000  1.00000  1.00000  1.00000  0.00000  0.00000  0  ",
      "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
      "      0.00000  0.00000  0.00000  0.10000  0.20000  0.30000  0.00000  0.00000     0     0",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00"};
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<Case> cases = {
      {"plain group", 1.2f, 0, 0, join({{head, polar}, group_plain, {c12}, c12_rest, ca})},
      {"-4.2 switches the header", -4.2f, 0, 0,
       join({{head, zmat},
             group_plain,
             {"C12    C       0.10000  0.20000  0.30000  1.00000  1.00000          -4   "
              "3   2         0  "},
             c12_rest,
             ca})},
      {"kind 4 with angles writes no group lines", 1.2f, 4, 1, join({{head, polar}, {c12}, c12_rest, ca})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set_Phase(4, 3);
    Set_Atom(1, "C1", "C", 0, {{4, 1.0f}, {5, 1.0f}, {6, 1.0f}, {12, 0.1f}, {13, 0.2f}, {14, 0.3f}},
             c.kind_of_c1, c.deg_of_c1);
    Set_Atom(2, "C12", "C", 0,
             {{1, 0.1f},
              {2, 0.2f},
              {3, 0.3f},
              {4, 1.0f},
              {5, 1.0f},
              {6, c.val6_of_c12},
              {7, 3.0f},
              {8, 2.0f},
              {9, 1.4f}});
    Set_Atom(3, "CA", "C", 0, {{1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {4, 1.0f}, {5, 1.0f}});
    // Group codes are written as zeros whatever the state holds.
    qd::Atom_Param_No(1, 12) = 4;
    qd::Atom_Code(1, 12) = 1.0f;
    EXPECT_EQ(Block(), c.expected);
  }
}

// The nuclear and magnetic layout writes the real codes of its moment and
// beta lines: N_t 3 both pairs, moments first; N_t -1 neither.
TEST(MonteCarloBlocks, NuclearMagneticPairsFollowTheAtomKind) {
  Set_Phase(10, 2);
  Set_Atom(1, "Mn", "MMN2", 3, {{1, 0.5f, 1, 1.0f}, {6, 2.5f, 4, -1.0f}, {12, 0.25f}, {13, 0.01f, 6, 1.0f}},
           1, 1);
  Set_Atom(2, "O", "O", -1, {{1, 0.25f}}, 0, 0);
  const std::vector<std::string> lines = Block();
  const std::vector<std::string> expected = {
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type",
      "!Line below:Codes",
      "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh",
      "!Line below:Codes or...",
      "!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes",
      "Mn     MMN2      1  1    0.50000   0.00000   0.00000   0.00000   0.00000    3",
      "                           11.00      0.00      0.00      0.00      0.00",
      "   2.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.25000 <-MagPar",
      "    -41.00      0.00      0.00      0.00      0.00      0.00      0.00",
      "   0.01000   0.00000   0.00000   0.00000   0.00000   0.00000 <-Betas",
      "     61.00      0.00      0.00      0.00      0.00      0.00",
      "O      O         0  0    0.25000   0.00000   0.00000   0.00000   0.00000   -1",
      "                            0.00      0.00      0.00      0.00      0.00",
  };
  EXPECT_EQ(lines, expected);
}

// The magnetic layout: four lines per atom with the moment phase (slot 12)
// last on the third and fourth; a phase without atoms leaves one empty line.
TEST(MonteCarloBlocks, MagneticAtomsEndWithTheMomentPhase) {
  Set_Phase(-1, 1);
  Set_Atom(1, "Fe", "MFE3", 0, {{1, 0.125f}, {6, 4.0f, 2, 1.0f}, {9, 1.5f}, {12, 0.75f, 3, 1.0f}, {13, 0.1f}},
           1, 1);
  std::vector<std::string> expected = {
      "!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Rm      Rphi  Rtheta",
      "!       Im   Iphi   Itheta  beta11  beta22  beta33   MagPh",
      "Fe     MFE3  1  1  0.12500 0.00000 0.00000 0.00000 0.00000   4.000   0.000   0.000",
      "                      0.00    0.00    0.00    0.00    0.00   21.00    0.00    0.00",
      "     1.500   0.000   0.000   0.100   0.000   0.000 0.75000",
      "      0.00    0.00    0.00    0.00    0.00    0.00   31.00",
  };
  EXPECT_EQ(Block(), expected);
  Set_Phase(2, 0);
  expected = {"!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Mom     Phic   Phase",
              "!     Phi & Theta  of Cone-axis + unused params", ""};
  EXPECT_EQ(Block(), expected);
}
