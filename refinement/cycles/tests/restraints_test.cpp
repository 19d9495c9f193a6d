// Soft restraints in the normal equations: the rotation table of the codes,
// distances and angles with their Gauss-Newton terms against cctbx and
// numpy in oblique cells, linear and moment restraints, and the restraints
// that have no gradient.
#include "qd/cycles/restraints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace cy = qd::cycles;
namespace msg = vdl::messages;
using qd::Arr;

namespace {

// Runs the restraint code on small hand-made models held in the program's global run state. Each
// test sets atoms, parameter numbers and restraints, applies them once per check, and reads the
// right-hand side VX, the matrix RJAC and the statistics in Restraints. Since this state is
// shared, SetUp builds it anew and TearDown resets it. Expected values are those of a single
// application, so a test that applies restraints repeatedly clears VX and RJAC before it checks
// them again.
class Restraints_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Fresh_Run_State();
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    // The dimensions are set before the arrays are allocated. MaxPARAM of 40 covers the atom
    // parameters, which end at 33, parameter 35 of the linear test, and the loops to 40 in
    // Clear_Equations.
    qd::Dim.MaxPOINT = 4;
    qd::Dim.MaxREFLX = 4;
    qd::Dim.MaxOVERL = 2;
    qd::Dim.MaxPARAM = 40;
    qd::Allocate_Refinement_Arrays();
    qd::Pcr.NPHASE = 1;
    qd::Pcr.NREFPAR = 35;
    qd::Phase(1).Nat = 3;
    Clear_Equations();
  }
  void TearDown() override {
    // The message sink is global too, so the console sink is put back and later tests do not write
    // into the recording.
    msg::Set_Message_Sink(msg::Console_Sink);
    qd::Fresh_Run_State();
  }
  static void Clear_Equations() {
    for (int i = 1; i <= 40; ++i) {
      Arr.VX(i) = 0.0f;
      for (int j = 1; j <= 40; ++j) Arr.RJAC(i, j) = 0.0f;
    }
  }
  static void Set_Cell(const std::vector<double>& cell) {
    for (std::size_t i = 0; i < 6; ++i) qd::Phase_Pat(1, 1).Cell_Constants[i] = static_cast<float>(cell[i]);
  }
  // Atom a at x with its coordinates refined as parameters 10 a + 1..3 by
  // the multipliers code (1, -1 or 0.5).
  static void Set_Atom(int a, const std::vector<double>& x, float code) {
    for (int j = 1; j <= 3; ++j) {
      qd::Atom_Value(a, j) = static_cast<float>(x[static_cast<std::size_t>(j - 1)]);
      // Atom 1 gets parameters 11 to 13, atom 2 gets 21 to 23 and atom 3 gets 31 to 33. The blocks
      // never overlap, so a term in the wrong place shows up.
      qd::Atom_Param_No(a, j) = 10 * a + j;
      qd::Atom_Code(a, j) = code;
    }
  }
  // The terms w g C and w g g C C of a restraint of residual delta and
  // gradient g (three per atom in order), against VX and RJAC.
  static void Expect_Terms(const std::vector<double>& g, double w, double delta, float code, double tol) {
    // Six gradient values mean two atoms (a distance), nine mean three (an angle).
    const int na = static_cast<int>(g.size() / 3);
    double gmax = 0.0;
    // Tolerances scale with the largest gradient component, because a component near zero could
    // not meet a relative tolerance of its own.
    for (double v : g) gmax = std::max(gmax, std::fabs(v));
    for (int a = 1; a <= na; ++a)
      for (int j = 1; j <= 3; ++j) {
        const double gj = g[static_cast<std::size_t>(3 * (a - 1) + j - 1)] * code;
        EXPECT_NEAR(Arr.VX(10 * a + j), w * delta * gj, tol * w * std::fabs(delta) * gmax) << a << " " << j;
        for (int l = 1; l <= 3; ++l) {
          const double gl = g[static_cast<std::size_t>(3 * (a - 1) + l - 1)] * code;
          // All nine elements of an atom's block are compared, so the block must be filled on both
          // sides of the diagonal, unlike the linear restraints, which fill the upper triangle
          // only.
          EXPECT_NEAR(Arr.RJAC(10 * a + j, 10 * a + l), w * gj * gl, tol * w * gmax * gmax) << a << j << l;
        }
        // No terms couple two atoms.
        for (int b = 1; b <= na; ++b)
          if (b != a) {
            EXPECT_EQ(Arr.RJAC(10 * a + j, 10 * b + 1), 0.0f);
          }
      }
  }
};

// Takes the next n numbers from the stream, so the calls must follow the field order of the data
// file. Values that cannot be read stay zero.
std::vector<double> Read(std::istream& in, int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) in >> x;
  return v;
}

}  // namespace

TEST_F(Restraints_Test, DistancesAndAnglesWithTheirTermsAgreeWithCctbxAndNumpy) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/restraint_terms.txt");
  // Peeking before getline drops the leading # lines without consuming the first line of numbers.
  for (std::string s; in.peek() == '#' && std::getline(in, s);) {
  }
  for (std::size_t m = 0; m < 36; ++m)
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        int v = 0;
        in >> v;
        EXPECT_EQ(vdl::symmetry::Model_Rotations[m][i][j], v) << m + 1;
      }
  int ndist = 0, nang = 0;
  // One slot of each kind is reused for all records; Dis and Ang, set to 1 or 0 per record, choose
  // which kind is applied.
  qd::Phase(1).Dist_Restraints.resize(1);
  qd::Phase(1).Ang_Restraints.resize(1);
  for (std::string kind; in >> kind;) {
    Clear_Equations();
    const std::vector<double> cell = Read(in, 6);
    Set_Cell(cell);
    // The multiplier cycles with the record number: -1 for record 0, 1 for record 1, 0.5 for
    // record 2, then again. Both the sign and the size of the code thus reach the terms, once in
    // VX and squared on the diagonal of RJAC.
    const float code = (ndist + nang) % 3 == 0 ? -1.0f : ((ndist + nang) % 3 == 1 ? 1.0f : 0.5f);
    const float c = 2.5f;
    if (kind == "dist") {
      qd::Phase(1).Dis = 1;
      qd::Phase(1).Ang = 0;
      qd::Dist_Restraint& dr = qd::Phase(1).Dist_Restraints[0];
      in >> dr.ITnum;
      const std::vector<double> t = Read(in, 3);
      for (std::size_t i = 0; i < 3; ++i) dr.T[i] = static_cast<float>(t[i]);
      Set_Atom(1, Read(in, 3), code);
      Set_Atom(2, Read(in, 3), code);
      const std::vector<double> d = Read(in, 1), g = Read(in, 6);
      dr.N1 = 1;
      dr.N2 = 2;
      // The target is set 0.05 off the true distance, since a zero residual would leave VX at zero
      // and test nothing there.
      dr.Dist = static_cast<float>(d[0] + 0.05);
      dr.Sigma = 0.01f;
      cy::Apply_Restraints(c);
      SCOPED_TRACE("distance " + std::to_string(ndist));
      ASSERT_EQ(cy::Restraints.Dist_Current[0].size(), 1u);
      EXPECT_NEAR(cy::Restraints.Dist_Current[0][0], d[0], 2e-6 * d[0] + 1e-6);
      // The weight is 2.5 / 0.0001 = 25000. Delta is taken from the computed distance, so its
      // rounding does not count as an error of the terms. With one restraint the rms deviation is
      // |delta|, and the weighted mean square is about 25000 * 0.0025 = 62.5.
      const double w = c / (0.01 * 0.01), delta = dr.Dist - cy::Restraints.Dist_Current[0][0];
      Expect_Terms(g, w, delta, code, 2e-4);
      EXPECT_EQ(cy::Restraints.Dist[0].Count, 1);
      EXPECT_NEAR(cy::Restraints.Dist[0].Rms_Dev, std::fabs(delta), 1e-6);
      EXPECT_NEAR(cy::Restraints.Dist[0].Mean_W_Dev2, w * delta * delta, 1e-4 * w * delta * delta);
      ++ndist;
    } else {
      // An unknown kind ends the test here, as the number of fields to read would not be known.
      ASSERT_EQ(kind, "ang");
      qd::Phase(1).Dis = 0;
      qd::Phase(1).Ang = 1;
      qd::Ang_Restraint& ar = qd::Phase(1).Ang_Restraints[0];
      in >> ar.ITnum[0] >> ar.ITnum[1];
      for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<double> t = Read(in, 3);
        for (std::size_t i = 0; i < 3; ++i) ar.T[k][i] = static_cast<float>(t[i]);
      }
      for (int a = 1; a <= 3; ++a) Set_Atom(a, Read(in, 3), code);
      const std::vector<double> phi = Read(in, 1), g = Read(in, 9);
      ar.N = {1, 2, 3};
      ar.Angle = static_cast<float>(phi[0] + 1.5);
      ar.Sigma = 0.5f;
      cy::Apply_Restraints(c);
      SCOPED_TRACE("angle " + std::to_string(nang));
      EXPECT_NEAR(cy::Restraints.Ang_Current[0][0], phi[0], 2e-3);
      // Here the weight is 2.5 / 0.5^2 = 10 and the residual about 1.5.
      const double w = c / 0.25, delta = ar.Angle - cy::Restraints.Ang_Current[0][0];
      Expect_Terms(g, w, delta, code, 2e-3);
      ++nang;
    }
  }
  // The record loop ends quietly when the input runs out, so the counts catch a data file that is
  // cut short.
  EXPECT_EQ(ndist, 24);
  EXPECT_EQ(nang, 24);
}

TEST_F(Restraints_Test, LinearRestraintsFillTheUpperTriangle) {
  qd::Pcr.NLIN = 2;
  qd::Pcr.Lin_Restraints.resize(2);
  // B(1) - B(2) = 0 with parameters 3 and 5; a term on an unrefined
  // parameter (35) counts in the value only.
  qd::Lin_Restraint& r1 = qd::Pcr.Lin_Restraints[0];
  r1.Restr_Ncoef = 3;
  r1.Restr_Coef = {1.0f, -1.0f, 2.0f};
  // The parameters are listed in descending order, 5 before 3, so the cross term reaches the upper
  // triangle only if the indices are put in order.
  r1.Restr_Par = {5, 3, 35};
  r1.Restr_Value = 0.0f;
  r1.Restr_Sigma = 0.5f;
  // A restraint met exactly adds to the matrix only.
  qd::Lin_Restraint& r2 = qd::Pcr.Lin_Restraints[1];
  r2.Restr_Ncoef = 1;
  r2.Restr_Coef = {2.0f};
  r2.Restr_Par = {7};
  r2.Restr_Value = 3.0f;
  r2.Restr_Sigma = 1.0f;
  Arr.VALX(3) = 0.4f;
  Arr.VALX(5) = 0.7f;
  Arr.VALX(35) = 0.05f;
  Arr.VALX(7) = 1.5f;
  for (float c : {1.0f, 2.0f}) {
    Clear_Equations();
    cy::Apply_Linear_Restraints(c);
    // The current value is 0.7 - 0.4 + 2 * 0.05 = 0.4, so d1 = -0.4. For c = 1 the weight is 4,
    // giving VX(5) = -1.6, VX(3) = 1.6 and Chi2_Lin = 0.64; c = 2 doubles all three.
    const float w1 = c / 0.25f, d1 = 0.0f - (0.7f - 0.4f + 0.1f);
    EXPECT_FLOAT_EQ(r1.Restr_Current, 0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.VX(5)), w1 * d1);
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.VX(3)), -w1 * d1);
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.RJAC(3, 5)), -w1);
    EXPECT_EQ(Arr.RJAC(5, 3), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.RJAC(3, 3)), w1);
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.RJAC(5, 5)), w1);
    EXPECT_EQ(Arr.VX(7), 0.0f);
    // The second restraint gives 2 * 1.5 = 3, its target, so VX(7) stays zero while the matrix
    // gets c * 2 * 2 / 1^2. It also adds nothing to Chi2_Lin, which is therefore the first
    // restraint's alone.
    EXPECT_FLOAT_EQ(static_cast<float>(Arr.RJAC(7, 7)), 4.0f * c);
    EXPECT_FLOAT_EQ(cy::Restraints.Chi2_Lin, w1 * d1 * d1);
  }
}

TEST_F(Restraints_Test, MomentsAndRestraintsWithoutAGradient) {
  Set_Cell({5.0, 5.0, 5.0, 90.0, 90.0, 120.0});
  qd::Phase_Control& pc = qd::Phase(1);
  pc.Jbt = 1;
  // Moment restraints name atoms by label, so the shared label makes one restraint act on atoms 1
  // and 2.
  qd::Atom(1).Atom_Label = "Fe1";
  qd::Atom(2).Atom_Label = "Fe1";
  qd::Atom(3).Atom_Label = "O1";
  for (int a = 1; a <= 3; ++a) {
    qd::Atom(a).N_t = 1;
    for (int j = 6; j <= 8; ++j) {
      // The moment components in slots 6 to 8 take parameters 11 to 13 for atom 1, and likewise
      // from 21 and 31 for atoms 2 and 3.
      qd::Atom_Param_No(a, j) = 10 * a + j - 5;
      qd::Atom_Code(a, j) = 1.0f;
    }
  }
  // Fe1 twice: (3, 0, 0) and a zero moment; O1 has no restraint.
  qd::Atom_Value(1, 6) = 3.0f;
  pc.Mom = 2;
  // No atom is labelled Mn1, so the second restraint finds nothing to act on.
  pc.Mom_Restraints = {{"Fe1", 4.0f, 0.5f}, {"Mn1", 1.0f, 0.5f}};
  // Distance of an atom to itself, an angle with a zero side, one naming atom 0.
  pc.Dis = 2;
  pc.Dist_Restraints.resize(2);
  pc.Dist_Restraints[0].N1 = pc.Dist_Restraints[0].N2 = 3;
  pc.Dist_Restraints[0].Dist = 1.0f;
  pc.Dist_Restraints[0].Sigma = 0.1f;
  pc.Dist_Restraints[1].N1 = 0;
  pc.Ang = 1;
  pc.Ang_Restraints.resize(1);
  pc.Ang_Restraints[0].N = {3, 3, 2};
  pc.Ang_Restraints[0].Angle = 100.0f;
  pc.Ang_Restraints[0].Sigma = 1.0f;
  cy::Apply_Restraints(4.0f);
  // Fe1 with (3, 0, 0): |M| = 3, gradient (1, cos gamma, 0).
  const float w = 16.0f;
  EXPECT_FLOAT_EQ(static_cast<float>(Arr.VX(11)), w * 1.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(Arr.VX(12)), w * -0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(Arr.RJAC(11, 12)), -w * 0.5f);
  EXPECT_EQ(cy::Restraints.Mom[0].Count, 2);
  // The zero moment has no gradient but still counts, with a deviation of 4 beside the 1 of the
  // first atom.
  EXPECT_FLOAT_EQ(cy::Restraints.Mom[0].Rms_Dev, std::sqrt((1.0f + 16.0f) / 2.0f));
  // Atoms 2 and 3 own these parameters; a division by a zero size or length would show here as a
  // value that is not zero.
  for (int i = 21; i <= 40; ++i) EXPECT_EQ(Arr.VX(i), 0.0f) << i;
  // The restraint naming atom 0 is left out of the count, while the one at zero distance stays in
  // with its full deviation of 1 - 0.
  EXPECT_EQ(cy::Restraints.Dist[0].Count, 1);
  EXPECT_FLOAT_EQ(cy::Restraints.Dist[0].Rms_Dev, 1.0f);
  EXPECT_EQ(cy::Restraints.Ang[0].Count, 1);
  EXPECT_TRUE(std::isfinite(cy::Restraints.Ang[0].Mean_W_Dev2));
  const std::string& screen = msg::Recorded().screen;
  // Messages number restraints from 1, so 2 is the entry at index 1.
  EXPECT_NE(screen.find(" => Warning distance constraint:   2 not applied!"), std::string::npos);
  EXPECT_NE(screen.find(" => Warning distance constraint:   1 at zero distance: no gradient!"),
            std::string::npos);
  EXPECT_NE(screen.find(" => Warning angle constraint:   1 straight or with a zero side: no gradient!"),
            std::string::npos);
  EXPECT_NE(screen.find(" => Warning moment constraint:   1 of zero size: no gradient!"), std::string::npos);
  // A kind whose every restraint is skipped reports zeros.
  pc.Dis = 1;
  pc.Dist_Restraints[0].N1 = 0;
  cy::Apply_Restraints(4.0f);
  EXPECT_EQ(cy::Restraints.Dist[0].Count, 0);
  EXPECT_EQ(cy::Restraints.Dist[0].Mean_W_Dev2, 0.0f);
  EXPECT_EQ(cy::Restraints.Dist[0].Rms_Dev, 0.0f);
}
