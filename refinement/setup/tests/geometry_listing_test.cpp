// The geometric block of a phase: the local frames of its form-factor atoms
// (from four atoms or from an angle and an axis) and the listings of its
// distance, angle and moment constraints on the listing and the summary.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "phase_block_fixture.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/metrics.hpp"

namespace {

using setup_test::Listed;

// Reads a whole file as lines with the trailing blanks cut, so the expected texts need no padding.
// A file that cannot be opened gives an empty list, which then shows up as a failed comparison.
std::vector<std::string> Lines_Of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // For a line of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole line is erased and compares equal to "".
    l.erase(l.find_last_not_of(' ') + 1);
    lines.push_back(l);
  }
  return lines;
}

// The listing (unit 7) and the summary (unit 8) a step writes.
std::pair<std::vector<std::string>, std::vector<std::string>> Both_Of(const std::function<void()>& step) {
  const std::string out = fixture::Scratch_Dir() + "/geometry.out";
  const std::string sum = fixture::Scratch_Dir() + "/geometry.sum";
  // Both units are released first so that they can be bound to the scratch files, and closed again
  // after the step, before the files are read back.
  records::Close(7);
  records::Close(8);
  records::Open(7, out);
  records::Open(8, sum);
  step();
  records::Close(7);
  records::Close(8);
  return {Lines_Of(out), Lines_Of(sum)};
}

// Phase 1 has a cubic cell of edge 5 with right angles, so fractional and Cartesian directions
// coincide and the expected matrices can be read off the atom positions. Atoms and frames are
// appended in call order, which fixes their numbers.
class Geometry_Listing_Test : public setup_test::Phase_Block_Test {
 protected:
  void SetUp() override {
    Phase_Block_Test::SetUp();
    qd::Pcr.NPHASE = 1;
    vdl::cell::Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, qd::Phase(1).Cell);
  }
  // The run state is global and outlives the fixture object, so it is renewed for the test that
  // follows.
  void TearDown() override { qd::Fresh_Run_State(); }
  void Add_Atom(const char* label, const char* type, float x, float y, float z) {
    qd::Phase_Control& ph = qd::Phase(1);
    // Nat is raised before use because atoms are numbered from 1: the first call fills Atom(1) and
    // leaves Nat at 1.
    qd::Atom_Params& a = qd::Atom(++ph.Nat);
    a.Atom_Label = label;
    a.Atom_Type = type;
    a.Value[0] = x;
    a.Value[1] = y;
    a.Value[2] = z;
  }
  void Add_Frame(const char* label, const char* type, const qd::Ff_Object& f) {
    Add_Atom(label, type, 0.0f, 0.0f, 0.0f);
    qd::Ff_Objects.push_back(f);
    // Spc holds the one-based place of the frame in Ff_Objects: Ni1 gets Spc 1 and its frame is
    // Ff_Objects[0]. The checks below rely on this shift by one.
    qd::Atom(qd::Phase(1).Nat).Spc = static_cast<int32_t>(qd::Ff_Objects.size());
  }
};

// The text holds two axis numbers and then two pairs of atom labels, each pair giving a direction
// from its first atom to its second.
qd::Ff_Object By_Atoms(const char* text) {
  qd::Ff_Object f;
  f.Local_Frame_By_Atoms = true;
  f.Local_Frame_Text = text;
  return f;
}

TEST_F(Geometry_Listing_Test, LocalFramesFromAtomsAndFromAnAxis) {
  Add_Atom("O1", "O", 0.0f, 0.0f, 0.0f);
  Add_Atom("O2", "O", 0.2f, 0.0f, 0.0f);
  Add_Atom("O3", "O", 0.0f, 0.3f, 0.0f);
  // Axis 1 along O1->O2, axis 2 normal to O1->O2 and O1->O3, axis 3 = 2 x 1.
  Add_Frame("Ni1", "MULT", By_Atoms("1 3 O1 O2 O1 O3"));
  // This frame comes from an angle in degrees and an axis: 30 degrees about z, hence cos 30 =
  // 0.8660 and sin 30 = 0.5000 in its block.
  qd::Ff_Object axis;
  axis.Local_Frame_Angle = 30.0f;
  axis.Local_Frame_Axis = {0.0f, 0.0f, 1.0f};
  Add_Frame("Ni2", "DIPO", axis);
  // Axis 2 is named twice. The two directions are the ones that work for Ni1, so the repeated
  // number is what makes this frame unusable.
  Add_Frame("Ni3", "QUAD", By_Atoms("2 2 O1 O2 O1 O3"));
  Add_Frame("Ni4", "HXAP", By_Atoms("1 2 O1 O2 O1 O2"));  // parallel directions
  Add_Frame("Ni5", "DISP", By_Atoms("1 2 O1 Zz O1 O3"));  // no atom Zz
  Add_Frame("Ni6", "SASH", By_Atoms("1 3 O1 O2 O1 O3"));  // no local frame of its own
  // With the last argument true the frames are built: they are stored in Ff_Objects as well as
  // listed, and both results are checked.
  const auto out = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, true); });
  std::size_t at = 0;
  while (at < out.size() && out[at].find("for atom: Ni1") == std::string::npos) ++at;
  // If the heading is not found, at equals out.size() and the assertion ends the test before the
  // range below is taken.
  ASSERT_LT(at + 12, out.size());
  // A frame takes six lines: a blank, the heading, three rows and a blank. Starting one line
  // before the heading of Ni1, twelve lines cover Ni1 and Ni2.
  const std::vector<std::string> frames(out.begin() + static_cast<std::ptrdiff_t>(at) - 1,
                                        out.begin() + static_cast<std::ptrdiff_t>(at) + 11);
  EXPECT_EQ(frames, (std::vector<std::string>{
                        "", " => Rotation matrix to local cartesian axis for atom: Ni1     MULT",
                        "      1.0000      0.0000      0.0000",
                        // The cell matrix carries rounding of cos 90: signed zeros.
                        "     -0.0000     -0.0000      1.0000", "     -0.0000      1.0000      0.0000", "",
                        "", " => Rotation matrix to local cartesian axis for atom: Ni2     DIPO",
                        "      0.8660     -0.5000      0.0000", "      0.5000      0.8660      0.0000",
                        "      0.0000      0.0000      1.0000", ""}));
  // Rotation by minus the angle: x goes to (cos 30, -sin 30, 0).
  const qd::Mat3R& m = qd::Ff_Objects[1].Local_Frame_Matrix;
  // The first index of the stored matrix is the printed column: m[1][0] is the -0.5000 in row 1,
  // column 2, and m[0][1] the 0.5000 in row 2, column 1.
  EXPECT_NEAR(m[1][0], -0.5f, 1e-6f);
  EXPECT_NEAR(m[0][1], 0.5f, 1e-6f);
  // A refused frame echoes its own input text, so a count of exactly 1 ties each message to one
  // atom.
  for (const char* text : {"2 2 O1 O2 O1 O3", "1 2 O1 O2 O1 O2", "1 2 O1 Zz O1 O3"}) {
    const std::string line = std::string("     The input line is:") + text +
                             " -> The rotation matrix is fixed to be the unit matrix";
    EXPECT_EQ(std::count(out.begin(), out.end(), line), 1) << text;
  }
  EXPECT_EQ(std::count(out.begin(), out.end(),
                       "  => WARNING! The given atom information cannot be used for calculating the rotation "
                       "matrix"),
            3);
  // Indices 2, 3 and 4 are Ni3, Ni4 and Ni5. Besides the warning, the stored matrix itself has to
  // be the unit matrix.
  for (std::size_t k : {2u, 3u, 4u}) {
    const qd::Mat3R& u = qd::Ff_Objects[k].Local_Frame_Matrix;
    EXPECT_EQ(u, (qd::Mat3R{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}})) << k;
  }
  // Ni6 has the same text as Ni1, yet its matrix stays as constructed, without a warning: the atom
  // type decides whether a frame is built at all.
  EXPECT_EQ(qd::Ff_Objects[5].Local_Frame_Matrix, qd::Mat3R{});
  // Later passes leave the frames alone.
  const auto later = Listed([] { qd::setup::List_Shifts_And_Cell(1, 1, false); });
  EXPECT_EQ(
      std::count_if(later.begin(), later.end(),
                    [](const std::string& l) { return l.find("Rotation matrix") != std::string::npos; }),
      0);
}

TEST_F(Geometry_Listing_Test, DistanceAngleAndMomentConstraints) {
  qd::Phase_Control& ph = qd::Phase(1);
  // Dis, Ang and Mom give the number of entries in the restraint lists set beside them, so count
  // and list have to be changed together.
  ph.Dis = 1;
  // Operator code -2 is listed as number 26: a negative code in this table counts on from 24, so
  // 24 + 2 = 26.
  ph.Dist_Restraints = {{"O1", "O2", -2, {0.5f, 0.0f, 0.0f}, 2.1f, 0.01f, 1, 2}};
  ph.Ang = 2;
  // Codes 25 and -25 belong to the hexagonal table, which has its own numbering and wider columns:
  // 25 is listed as 25 - 24 = 1, and -25 as 1 + 12 = 13.
  qd::Ang_Restraint hex{
      {"O1", "Ni", "O2"}, {25, -25}, {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, -0.25f}}}, 90.0f, 0.5f, {}};
  // The two ends of the cubic table: code 24 keeps its number, and -1 becomes 24 + 1 = 25, the
  // inversion.
  qd::Ang_Restraint cubic{
      {"O2", "Ni", "O1"}, {24, -1}, {{{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}}, 120.0f, 1.0f, {}};
  // The listing keeps this order under a single heading but repeats the operator lines for each
  // angle.
  ph.Ang_Restraints = {hex, cubic};
  ph.Mom = 1;
  ph.Mom_Restraints = {{"Mn", 4.5f, 0.1f}};
  const auto [out, sum] = Both_Of([] { qd::setup::List_Phase_Geometry(1); });
  EXPECT_EQ(out, (std::vector<std::string>{
                     "",
                     " => Constraints on distances for phase  1",
                     "",
                     "    Distance between O1 and O2 is   2.10000 with standard error:   0.01000",
                     " -> The following operation will be applied to the second atom:",
                     "    ITnum  Rotation part       Associated Translation",
                     "     (26)     ( x, y,-z) + {  0.5000  0.0000  0.0000}",
                     "",
                     " => Constraints on angles for phase  1",
                     "",
                     "    Angle between atoms O1, Ni and O2 is  90.00000 with standard error:   0.50000",
                     " -> The following operation will be applied to the second and third atoms:",
                     "    ITnum  Rotation part       Associated Translation",
                     "     ( 1) ( x  ,   y, z) + {  0.0000  0.0000  0.0000}",
                     "     (13) (-x  ,  -y,-z) + {  0.0000  0.5000 -0.2500}",
                     "    Angle between atoms O2, Ni and O1 is 120.00000 with standard error:   1.00000",
                     " -> The following operation will be applied to the second and third atoms:",
                     "    ITnum  Rotation part       Associated Translation",
                     "     (24)     (-z,-y,-x) + {  1.0000  0.0000  0.0000}",
                     "     (25)     (-x,-y,-z) + {  0.0000  0.0000  0.0000}",
                     "",
                     " => Constraints on magnetic moments for phase  1",
                     "",
                     "    Moment of Mn is    4.500 with standard error:  0.10000",
                     ""}));
  // The summary has the same values without the operators and refers to the output file for them.
  // Moments involve no operator, so that reference is absent there.
  EXPECT_EQ(sum,
            (std::vector<std::string>{
                " => Constraints on distances for phase  1",
                "    Distance between O1 and O2 is   2.10000 with standard error:   0.01000",
                "    (See output file *.OUT for symmetry details)", " => Constraints on angles for phase  1",
                "    Angle between atoms O1, Ni and O2 is  90.00000 with standard error:   0.50000",
                "    Angle between atoms O2, Ni and O1 is 120.00000 with standard error:   1.00000",
                "    (See output file *.OUT for symmetry details)",
                " => Constraints on magnetic moments for phase  1",
                "    Moment of Mn is    4.500 with standard error:  0.10000", ""}));
}

}  // namespace
