// The atom and moment file: crystal phases expanded by the reduced set
// (copies of one site dropped modulo a lattice translation, the inversion
// and centring copies of a multiple cell, names past nine copies), and the
// MnO magnetic phase (k = 1/2 1/2 1/2, one operator and the inversion) in
// the full and the keyword layouts.
#include <sstream>
#include <vector>

#include "qd/final_output/final_output.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Atm_File_Test : public Run_Test {
 protected:
  // Phase 1 of job "job" in the group of symbol (or of the operators
  // given), with the cell of MnO.
  static qd::Phase_Control& Phase_Of(const std::string& symbol, const std::vector<std::string>& ops = {}) {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Spg_Symbol = symbol;
    if (ops.empty()) {
      vdl::symmetry::Set_SpaceGroup(symbol, pc.Spg);
      pc.Nsym = pc.Spg.Num_Reduced_Ops;
    } else {
      vdl::symmetry::Set_SpaceGroup(symbol, pc.Spg, std::span<const std::string>(ops),
                                    static_cast<int32_t>(ops.size()), "FIX");
      pc.Nsym = static_cast<int32_t>(ops.size());
    }
    pc.Cen = pc.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
    vdl::cell::Set_Crystal_Cell({4.445f, 4.445f, 4.445f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
    return pc;
  }

  static qd::Atom_Params& Atom_At(int32_t k, const std::string& label, const std::string& type, float x,
                                  float y, float z) {
    qd::Atom_Params& a = qd::Atom(k);
    a = {};
    a.Atom_Label = label;
    a.Atom_Type = type;
    a.Value[0] = x;
    a.Value[1] = y;
    a.Value[2] = z;
    a.Value[3] = 0.5f;
    return a;
  }
};

TEST_F(Atm_File_Test, CrystalPhaseOfAMultipleCell) {
  qd::Phase_Control& pc = Phase_Of("P -1");
  pc.Jdi = 2;
  pc.Nat = 2;
  Atom_At(1, "O1", "O", 0.1f, 0.2f, 0.3f);
  // On the inversion centre at (0, 0, 1/2) once reduced to the cell.
  Atom_At(2, "Pb", "PB", 0.99995f, 0.0f, 0.5f);
  ASSERT_TRUE(qd::final_output::Write_Atom_File(1, 0));
  EXPECT_EQ(Bytes("job1.atm"),
            "TITLE  Atom coordinates of phase no:  1\n"
            "CELL    4.445000   4.445000   4.445000  90.000000  90.000000  90.000000\n"
            "SPGR P -1                \n"
            "O1_1      0.10000 0.20000 0.30000\n"
            "O1_2      0.90000 0.80000 0.70000\n"
            "Pb_1      0.99995 0.00000 0.50000\n");
}

TEST_F(Atm_File_Test, CrystalPhaseOfTheReducedSet) {
  qd::Phase_Control& pc = Phase_Of("P m -3 m");
  pc.Jdi = 1;
  pc.Nat = 2;
  Atom_At(1, "ABCDEF", "C", 0.1f, 0.2f, 0.3f);
  Atom_At(2, "Mn", "MN", 0.0f, 0.0f, 0.0f);  // primitive: its copies are one
  ASSERT_TRUE(qd::final_output::Write_Atom_File(1, 0));
  const std::vector<std::string> lines = Lines(Bytes("job1.atm"));
  ASSERT_EQ(lines.size(), 3u + 24u + 1u);
  EXPECT_EQ(lines[3], "ABCDEF_1  0.10000 0.20000 0.30000");
  EXPECT_EQ(lines[3 + 9].substr(0, 10), "ABCDEF_10 ");
  EXPECT_EQ(lines[3 + 23].substr(0, 10), "ABCDEF_24 ");
  EXPECT_EQ(lines[27], "Mn_1      0.00000 0.00000 0.00000");
}

TEST_F(Atm_File_Test, MagneticPhase) {
  struct Case {
    int32_t jdi;
    std::string body;
  };
  const std::vector<Case> cases{
      {1,
       "Mn     MMN2  1  1  0.00000 0.00000 0.00000 0.50000 1.00000   2.500   2.500  -5.000\n"
       "                    0.00    0.00    0.00   31.00    0.00   71.00   71.00   81.00\n"
       "   0.000   0.000   0.000   0.000   0.000   0.000 0.00000\n"
       "    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
       "O      MO2   2 -1  0.25000 0.25000 0.25000 0.50000 1.00000  -0.000  -0.000  -1.000\n"
       "                    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
       "  -0.000  -0.000  -0.000   0.000   0.000   0.000 0.25000\n"
       "    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
       "O      MO2   2 -1  0.75000 0.75000 0.75000 0.50000 1.00000  -0.000  -0.000  -1.000\n"
       "                    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
       "  -0.000  -0.000  -0.000   0.000   0.000   0.000 0.25000\n"
       "    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"},
      {-1,
       "ATOM Mn       0.00000  0.00000  0.00000  0.50000  1.00000     MMN2\n"
       "MK_P   1     2.500    2.500   -5.000    0.000    0.000    0.000  0.00000\n"
       "ATOM O        0.25000  0.25000  0.25000  0.50000  1.00000     MO2 \n"
       "MK_P   1    -0.000   -0.000   -1.000   -0.000   -0.000   -0.000  0.25000\n"
       "ATOM O        0.75000  0.75000  0.75000  0.50000  1.00000     MO2 \n"
       "MK_P   1    -0.000   -0.000   -1.000   -0.000   -0.000   -0.000  0.25000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jdi);
    qd::Phase_Control& pc = Phase_Of("F -1", {"x,y,z"});
    pc.Jbt = 1;
    pc.Jdi = c.jdi;
    pc.Cen = 2;
    pc.Nvk = 1;
    pc.Prop_Vectors[0] = {0.5f, 0.5f, 0.5f};
    pc.Kvec_Mag_Flags[1] = 1;
    pc.Mag_Rot_Num[0][0] = 1;
    pc.Mag_Rot_Num[1][0] = -1;  // the second matrix reverses the moment
    pc.Nat = 2;
    qd::Atom_Params& mn = Atom_At(1, "Mn", "MMN2", 0.0f, 0.0f, 0.0f);
    mn.Mag = 1;
    mn.Vek = 1;
    mn.Value[5] = 2.5f;
    mn.Value[6] = 2.5f;
    mn.Value[7] = -5.0f;
    mn.Code[3] = 31.0f;
    mn.Code[5] = 71.0f;
    mn.Code[6] = 71.0f;
    mn.Code[7] = 81.0f;
    qd::Atom_Params& o = Atom_At(2, "O", "MO2", 0.25f, 0.25f, 0.25f);
    o.Mag = 2;
    o.Vek = -1;
    o.Value[7] = 1.0f;
    o.Value[11] = 0.25f;  // MagPh
    ASSERT_TRUE(qd::final_output::Write_Atom_File(1, 0));
    EXPECT_EQ(Bytes("job1.atm"),
              "TITLE  Atom coordinates of phase no:  1\n"
              "CELL    4.445000   4.445000   4.445000  90.000000  90.000000  90.000000\n"
              "SPGR F -1                \n"
              "JBTV   1\n"
              "VECK   1\n"
              "Vk_1   0.50000  0.50000  0.50000     MAG           \n" +
                  c.body);
  }
}

// A cone of the user model: its moment from modulus and cone angle in the
// frame of the first atom's angles, the axial part as a zero-vector
// component of its own when the first pattern asks for it, the phase
// taking the additional phase and k.r (0.5 here, as in the viewer block of
// the same atom); one operator only.
TEST_F(Atm_File_Test, UserModelCone) {
  for (const int32_t irf : {0, 1}) {
    SCOPED_TRACE(irf);
    qd::Phase_Control& pc = Phase_Of("P -1");
    pc.Jbt = 5;
    pc.Jdi = -1;
    pc.Nvk = 1;
    pc.Prop_Vectors[0] = {0.0f, 0.0f, 0.25f};
    qd::Phase_Pat(1, 1).Irf = irf;
    pc.Nat = 1;
    qd::Atom_Params& mn = Atom_At(1, "Mn", "MMN2", 0.0f, 0.0f, 0.5f);
    mn.Vek = 1;
    mn.Value[5] = 2.0f;    // modulus
    mn.Value[6] = 30.0f;   // cone angle
    mn.Value[7] = 0.125f;  // additional phase
    mn.Value[11] = 0.25f;  // MagPh
    ASSERT_TRUE(qd::final_output::Write_Atom_File(1, 0));
    const std::vector<std::string> lines = Lines(Bytes("job1.atm"));
    const std::vector<std::string> tail(lines.begin() + 3, lines.end());
    if (irf == 0)
      EXPECT_EQ(tail, (std::vector<std::string>{
                          "JBTV   1", "VECK   2", "Vk_1   0.00000  0.00000  0.00000",
                          "Vk_2   0.00000  0.00000  0.25000",
                          "ATOM Mn       0.00000  0.00000  0.50000  0.50000  1.00000     MMN2",
                          "MK_P   1     0.000    0.000    1.732    0.000    0.000    0.000  0.00000",
                          "MK_P   2     1.000   -0.000   -0.000    0.000    1.000   -0.000  0.50000"}));
    else
      EXPECT_EQ(tail, (std::vector<std::string>{
                          "JBTV   1", "VECK   1", "Vk_1   0.00000  0.00000  0.25000    MAG            ",
                          "ATOM Mn       0.00000  0.00000  0.50000  0.50000  1.00000     MMN2",
                          "MK_P   1     1.000   -0.000   -0.000    0.000    1.000   -0.000  0.50000"}));
  }
}

// A user model of a multiple cell writes its positions in the new cell:
// the matrix read as (a',b',c') = (a,b,c).M for Jdi = 2 and as its
// transpose for Jdi = -2, with the origin in the old cell; one
// transformation in its two layouts gives one position, and the phase still
// takes k.r of the position in the phase's cell. A singular matrix is
// reported and leaves the position as it is.
TEST_F(Atm_File_Test, UserModelPositionsInTheFrameOfTheMultipleCell) {
  struct Case {
    int32_t jdi;
    qd::Mat3R m;
    const char* position;  // x, y, z of the record
    const char* message;
  };
  // a' = a + b, b' = -a + b, c' = 2c, origin (0, 0, 1/4).
  const qd::Mat3R it{{{1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}};
  const qd::Mat3R transposed{{{1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}};
  const qd::Mat3R singular{{{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}};
  for (const Case& c :
       {Case{2, it, " 0.25000-0.25000 0.25000", ""}, Case{-2, transposed, " 0.25000-0.25000 0.25000", ""},
        Case{2, transposed, " 0.25000 0.25000 0.25000", ""},
        Case{2, singular, " 0.50000 0.00000 0.75000",
             " => The multiple-cell matrix of phase 1 is singular: the .atm positions stay in the "
             "cell of the phase"}}) {
    SCOPED_TRACE(c.jdi);
    qd::Phase_Control& pc = Phase_Of("P -1");
    pc.Jbt = 5;
    pc.Jdi = c.jdi;
    pc.Cell_Transf_Matrix = c.m;
    pc.Cell_Transf_Origin = {0.0f, 0.0f, 0.25f};
    pc.Nvk = 1;
    pc.Prop_Vectors[0] = {0.0f, 0.0f, 0.25f};
    qd::Phase_Pat(1, 1).Irf = 1;
    pc.Nat = 1;
    qd::Atom_Params& mn = Atom_At(1, "Mn", "MMN2", 0.5f, 0.0f, 0.75f);
    mn.Vek = 1;
    mn.Value[5] = 2.0f;
    mn.Value[6] = 90.0f;
    mn.Value[7] = 0.125f;
    mn.Value[11] = 0.25f;
    msg::Start_Recording();
    ASSERT_TRUE(qd::final_output::Write_Atom_File(1, 0));
    const std::string screen = msg::Recorded().screen;
    const std::vector<std::string> lines = Lines(Bytes("job1.atm"));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[6].substr(18, 24), c.position) << lines[6];
    // 0.25 + 0.125 + k.(0.5, 0, 0.75)
    EXPECT_EQ(lines[8].substr(48), " 0.56250") << lines[8];
    if (*c.message != '\0') {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    } else {
      EXPECT_EQ(screen.find("singular"), std::string::npos) << screen;
    }
  }
}

}  // namespace
