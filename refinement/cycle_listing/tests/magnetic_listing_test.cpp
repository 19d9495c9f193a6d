// The magnetic section of the cycle listing: moduli, components and their
// deviations against cctbx and numpy, the ranges the magnetic parameters
// are kept in, and the lines of every representation against goldens.
#include "qd/cycle_listing/magnetic_listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/fixture_lines.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "qd/agreement/testing/units.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/restraint_summaries.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace cl = qd::cycle_listing;
namespace msg = vdl::messages;

namespace {

std::vector<std::string> Data_Lines(const std::string& name) {
  return fixture::Data_Lines_Of(std::string(QS_TEST_DATA) + "/" + name);
}

vdl::cell::Cell_Type Cell(std::istringstream& in) {
  qd::Vec3R l{}, a{};
  for (float& x : l) in >> x;
  for (float& x : a) in >> x;
  vdl::cell::Cell_Type c;
  vdl::cell::Set_Crystal_Cell(l, a, c);
  return c;
}

template <typename T>
void Read(std::istringstream& in, T& v) {
  for (auto& x : v) in >> x;
}

cl::Covariance Cov(std::istringstream& in) {
  cl::Covariance v{};
  for (auto& row : v) Read(in, row);
  return v;
}

// Moduli and spherical components on monoclinic, hexagonal and
// orthorhombic cells, with every propagated deviation.
TEST(MagneticMoments, ModuliAndComponentsAgainstCctbxAndNumpy) {
  const std::vector<std::string> lines = Data_Lines("magnetic_moments.txt");
  ASSERT_EQ(lines.size(), 16u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "M") continue;
    const vdl::cell::Cell_Type cell = Cell(in);
    if (kind == "C") {
      qd::Vec3R m{};
      Read(in, m);
      const cl::Covariance v = Cov(in);
      double want, want_s;
      in >> want >> want_s;
      const cl::Cell_Modulus got = cl::Modulus_On_Cell(cell, m, v);
      EXPECT_NEAR(got.Value, want, 2e-6 * want) << line;
      EXPECT_NEAR(got.Sigma, want_s, 1e-4 * want_s + 1e-7) << line;
      EXPECT_FALSE(got.Negative);
    } else {
      float m, phi, theta;
      in >> m >> phi >> theta;
      const cl::Covariance v = Cov(in);
      qd::Vec3R want{}, want_s{}, got{}, got_s{};
      Read(in, want);
      Read(in, want_s);
      cl::Spherical_On_Cell(cell, m, phi, theta, v, got, got_s);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], want[c], 2e-5 * (1 + std::fabs(want[c]))) << line;
        EXPECT_NEAR(got_s[c], want_s[c], 2e-4 * want_s[c] + 1e-6) << line;
      }
    }
  }
  // A zero moment has deviation 0, not a division by its length.
  std::istringstream in("6 7 8 90 90 90");
  const cl::Cell_Modulus zero = cl::Modulus_On_Cell(Cell(in), {0.0f, 0.0f, 0.0f},
                                                    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(zero.Value, 0.0f);
  EXPECT_EQ(zero.Sigma, 0.0f);
}

// Numbers of a listing line, with the brackets read as separators.
std::vector<double> Numbers(std::string line) {
  std::replace(line.begin(), line.end(), '(', ' ');
  std::replace(line.begin(), line.end(), ')', ' ');
  std::istringstream in(line);
  std::vector<double> v;
  for (std::string w; in >> w;) {
    std::istringstream n(w);
    double x;
    if (n >> x && n.eof()) v.push_back(x);
  }
  return v;
}

// The line that starts with text, or "".
std::string Line_Starting(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.rfind(text, 0) == 0) return l;
  return {};
}

class Magnetic_Listing_Test : public ::testing::Test {
 protected:
  int32_t n_out = 0;
  cl::Stored_Marks marks;
  void SetUp() override {
    qd::Fresh_Run_State();
    fixture::Small_Run(12);
    qd::Pcr.NPHASE = 1;
    qd::Pcr.NREFPAR = 12;
    qd::Pcr.JCIL = 1;
    qd::Phase_Pat(1, 1).Contrib = 1;
    cl::Restraints = cl::Restraint_Results{};
    qd::Magnetic_Modes.assign(1, {});
    qd::Vector_Modes.assign(1, {});
    qd::console::Start_Console(msg::Recording_Sink);
    msg::Start_Recording();
    marks = cl::New_Stored_Marks();
    Set_Cell({5.1f, 6.3f, 7.2f}, {90.0f, 104.5f, 90.0f});
  }
  void TearDown() override {
    msg::Set_Message_Sink(msg::Console_Sink);
    qd::Deallocate_Refinement_Arrays();
  }
  static void Set_Cell(qd::Vec3R l, qd::Vec3R a) {
    vdl::cell::Set_Crystal_Cell(l, a, qd::Phase(1).Cell);
    for (int i = 0; i < 3; ++i) qd::Phase_Pat(1, 1).Cell_Constants[static_cast<std::size_t>(3 + i)] = a[i];
  }
  // Position j of atom a: value, refined as parameter k (0: fixed) with
  // coefficient 1, increment vx and variance rjac.
  static void Param(int32_t a, int32_t j, float value, int32_t k = 0, float vx = 0.0f, float rjac = 0.0f) {
    qd::Atom_Value(a, j) = value;
    qd::Atom_Param_No(a, j) = k;
    qd::Atom_Code(a, j) = k != 0 ? 1.0f : 0.0f;
    if (k != 0) {
      qd::Arr.VX(k) = vx;
      qd::Arr.RJAC(k, k) = rjac;
    }
  }
  static void Atom(int32_t a, const char* label, int32_t nt) {
    qd::Atom(a).Atom_Label = label;
    qd::Atom(a).N_t = nt;
    qd::Atom_Value(a, 5) = 1.0f;
  }
  void Run(int32_t nat, bool spherical, bool final) {
    cl::Write_Magnetic_Cycle_Parameters(nat, 1, 0, n_out, spherical, true, final, marks);
  }
};

// The magnetisation per cell of two atoms under four moment operators
// against numpy.
TEST_F(Magnetic_Listing_Test, MagnetisationPerCellAgainstNumpy) {
  const std::vector<std::string> lines = Data_Lines("magnetic_moments.txt");
  std::istringstream in(lines.back());
  std::string kind;
  in >> kind;
  ASSERT_EQ(kind, "M");
  qd::Phase(1).Cell = Cell(in);
  int32_t nop = 0;
  in >> nop;
  qd::Phase(1).Jbt = 1;
  qd::Phase(1).Shubnikov_Phase = true;
  qd::Phase(1).Mag_Spg.Multip = nop;
  qd::Phase(1).Mag_Spg.Mag_Ops.resize(static_cast<std::size_t>(nop));
  for (auto& op : qd::Phase(1).Mag_Spg.Mag_Ops)
    for (auto& row : op.Rotation) Read(in, row);
  int32_t nat = 0;
  in >> nat;
  for (int32_t a = 1; a <= nat; ++a) {
    Atom(a, a == 1 ? "Mn1" : "Mn2", 1);
    float occ;
    qd::Vec3R m{}, s{};
    in >> occ;
    Read(in, m);
    Read(in, s);
    qd::Atom_Value(a, 5) = occ;
    for (int32_t c = 0; c < 3; ++c) Param(a, 6 + c, m[c], 3 * a + c, 0.0f, s[c] * s[c]);
  }
  std::vector<double> want(8);
  Read(in, want);
  fixture::Scratch_Units units{2, 7, 8};
  Run(nat, false, true);
  for (int unit : {7, 8}) {
    const std::vector<std::string> out = units.Lines(unit);
    const std::vector<double> v = Numbers(Line_Starting(out, " => Vector Magnetization per unit cell:"));
    ASSERT_EQ(v.size(), 6u);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(v[2 * c], want[c], 6e-4);
      EXPECT_NEAR(v[2 * c + 1], want[3 + c], 6e-4);
    }
    const std::vector<double> mod = Numbers(Line_Starting(out, " => Module of Magnetization per unit cell:"));
    ASSERT_EQ(mod.size(), 2u);
    EXPECT_NEAR(mod[0], want[6], 6e-4);
    EXPECT_NEAR(mod[1], want[7], 6e-4);
  }
  // The exports read the components of both atoms.
  ASSERT_EQ(cl::Mag_Mom[0].size(), 2u);
  EXPECT_FLOAT_EQ(cl::Mag_Mom[0][1][2], qd::Atom_Value(2, 8));
}

// The imaginary part of a helical moment is made perpendicular to the real
// one in the metric of the cell with unit axes; a denominator of zero and a
// cosine beyond one leave defined values.
TEST_F(Magnetic_Listing_Test, HelicalPartsAreMadePerpendicular) {
  qd::Phase(1).Hel = 1;
  qd::Phase(1).Atom_Level = 2;
  qd::Phase(1).Nat = 1;
  Atom(1, "Ho1", 1);
  qd::Phase(1).Jbt = 1;
  Param(1, 6, 1.0f);
  Param(1, 7, 0.5f);
  Param(1, 8, 2.0f, 1, 0.0f, 1.0e-4f);
  Param(1, 9, 0.3f);
  Param(1, 10, 1.0f);
  Param(1, 11, 5.0f);
  {
    fixture::Scratch_Units units{2, 7, 8};
    Run(1, false, false);
  }
  const float angles[3] = {90.0f, 104.5f, 90.0f};
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      g[i][j] = i == j ? 1.0 : std::cos(angles[3 - i - j] * 3.14159265358979323846 / 180.0);
  double dot = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dot += qd::Atom_Value(1, 6 + i) * g[i][j] * qd::Atom_Value(1, 9 + j);
  EXPECT_NEAR(dot, 0.0, 1e-5);
  EXPECT_NE(qd::Atom_Value(1, 11), 5.0f);
  // Real part along the a* direction of an orthogonal cell: no z to fix.
  Set_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  Param(1, 6, 0.0f);
  Param(1, 7, 0.0f);
  Param(1, 8, 0.0f, 1, 0.0f, 1.0e-4f);
  Param(1, 11, 5.0f);
  {
    fixture::Scratch_Units units{2, 7, 8};
    Run(1, false, false);
  }
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 11), 5.0f);
  // Spherical helices: -cot(10) cot(20) is below -1, the azimuth turns by 180.
  qd::Phase(1).Jbt = -1;
  Param(1, 6, 2.0f);
  Param(1, 7, 30.0f, 1, 0.0f, 1.0e-4f);
  Param(1, 8, 10.0f);
  Param(1, 9, 2.0f);
  Param(1, 10, 0.0f);
  Param(1, 11, 20.0f);
  {
    fixture::Scratch_Units units{2, 7, 8};
    Run(1, true, false);
  }
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 10), 210.0f);
}

// Every representation in a final cycle (and a spherical phase in a cycle
// that is not): the listing, summary and record lines of each against its
// golden, with the ranges the parameters are kept in.
TEST_F(Magnetic_Listing_Test, EveryRepresentationListsItsLines) {
  struct Case {
    const char* name;
    bool spherical, final;
    void (*setup)();
  };
  const Case cases[] = {
      {"cartesian", false, true,
       [] {
         // Three domains, the third taking what the two refined ones leave.
         qd::Phase(1).Jbt = 10;
         qd::Phase(1).Isy = 2;
         qd::Phase(1).Dom_Set = 1;
         qd::MagDom(1).N_Dom = 3;
         qd::MagDom(1).Dom_Pop[0][0] = 0.45f;
         qd::MagDom(1).Dom_Pop[1][0] = 0.3f;
         qd::MagDom(1).Dom_Pop[2][0] = 0.9f;
         qd::MagDom(1).Dom_Pop_Param[0][0] = 11;
         qd::MagDom(1).Dom_Pop_Code[0][0] = -1.0f;  // its sigma stays positive
         qd::Arr.VX(11) = -0.05f;
         qd::Arr.RJAC(11, 11) = 1.0e-4f;
         // Two moment operators: the identity and a primed two-fold axis along b.
         qd::Phase(1).Nsym = 2;
         qd::Phase(1).Mag_Rot_Num[0][0] = 1;
         qd::Phase(1).Mag_Rot_Num[0][1] = -4;
         qd::Phase(1).Atom_Level = 2;
         qd::Phase(1).Mom = 1;
         cl::Restraints.Weight_Chi2 = 2.0f;
         cl::Restraints.Mom[0] = {2, 0.5f, 0.125f};
         Atom(1, "Fe1", 1);
         Param(1, 6, 2.0f, 1, 0.5f, 1.6641e-4f);  // sigma 0.0129: 12 in the summary
         Param(1, 7, -1.0f, 2, 0.0f, 0.01f);
         Param(1, 8, 0.5f);
         Param(1, 9, 0.1f, 3, 0.0f, 1.0e-4f);
         Param(1, 12, 1.0f, 4, 0.25f, 1.0e-6f);  // MPhas 1.25 keeps 0.25
         Atom(2, "O1", 2);
         Param(2, 6, 1.0f, 5, 1.0f, 1.0f);  // skipped: not moved
         Atom(3, "Fe2", 1);
         qd::Atom(3).Vek = 1;  // a vector equivalent to its opposite: no imaginary part
         qd::setup::Kvec_Equiv_Minus[0][0] = 1;
         Param(3, 6, 0.0f);
         Param(3, 7, 0.0f, 6, 0.0f, 0.9025f);  // a zero moment: deviation 0
         qd::Atom_Value(3, 5) = 0.5f;
       }},
      {"spherical", true, true,
       [] {
         qd::Phase(1).Jbt = -1;
         qd::Phase(1).Atom_Level = 2;
         qd::Phase(1).Hel = 1;
         Atom(1, "Co1", 1);
         Param(1, 6, 0.0015f, 1, -0.001f, 1.0e-4f);  // held at 0.001
         Param(1, 7, 350.0f, 2, 20.0f, 4.0f);        // 370 lists 10
         Param(1, 8, 10.0f, 3, -40.0f, 1.0f);        // -30 stays -30
         Param(1, 9, 1.5f);
         Param(1, 10, 0.0f);
         Param(1, 11, 60.0f);
         Param(1, 12, -0.25f, 4, 0.0f, 1.0e-6f);
         Atom(2, "Co2", 3);
         Param(2, 6, 3.0f, 5, 0.0f, 0.0025f);
         Param(2, 7, 45.0f);
         Param(2, 8, 90.0f);
       }},
      {"spherical_not_final", true, false,
       [] {
         qd::Phase(1).Jbt = -1;
         Atom(1, "Co1", 1);
         Param(1, 6, 3.0f, 1, 0.1f, 1.0e-4f);
         Param(1, 7, 45.0f);
         Param(1, 8, 90.0f);
       }},
      {"helix", true, true,
       [] {
         qd::Phase(1).Jbt = -1;
         qd::Phase(1).Hel = 2;
         Atom(1, "Ho1", 1);
         Param(1, 6, 0.0f, 1, 1.0e-5f, 1.0e-4f);  // held at 1e-4
         Param(1, 7, 2.0f);
         Param(1, 8, 400.0f, 2, 0.0f, 1.0f);  // 40
         Param(1, 9, 45.0f);
         Param(1, 10, 90.0f);
         Param(1, 12, 0.125f);
       }},
      {"basis", false, true,
       [] {
         qd::Phase(1).Jbt = 1;
         qd::Phase(1).Isy = -2;
         qd::Phase(1).N_Bas = 3;
         qd::Phase(1).Ri_Indicator[1] = 1;
         Atom(1, "Mn1", 1);
         Param(1, 6, 1.5f, 1, 0.0f, 1.20409e-5f);  // sigma 0.00347: 35
         Param(1, 7, -0.5f);
         Param(1, 13, 0.75f, 2, 0.0f, 1.0e-6f);
         Param(1, 12, 0.5f);
       }},
      {"user", false, true,
       [] {
         qd::Phase(1).Jbt = 5;
         Atom(1, "U1", 1);
         Param(1, 7, 370.0f, 1, 0.0f, 1.0e-4f);
         Param(1, 8, 370.0f, 2, 0.0f, 1.0e-4f);  // not an angle of this model
         Param(1, 15, 1.5f, 3, 0.0f, 1.0e-4f);
       }},
      {"modes", false, true,
       [] {
         qd::Phase(1).Jbt = -6;
         Atom(1, "Mn1", 1);
         Param(1, 6, 0.5f);
         Atom(2, "Mn2", 1);  // no mode of its own
         Param(2, 8, 1.0f);
         qd::Phase_Value(1, 97, 1) = 0.5f;  // amplitude of mode 1, refined
         qd::Phase_Param_No(1, 97, 1) = 1;
         qd::Phase_Code(1, 97, 1) = 1.0f;
         qd::Arr.RJAC(1, 1) = 0.01f;
         qd::Polarisation_Vector pv;
         pv.Nm = 1;
         pv.Atm = "Mn1";
         pv.Coeff = 2.0f;
         pv.V = {0.1f, 0.0f, 0.05f};
         qd::Magnetic_Modes[0].push_back(pv);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh run for each case
    SetUp();
    c.setup();
    int32_t nat = 0;
    for (int32_t a = 1; a <= 3; ++a) nat += qd::Atom(a).Atom_Label.empty() ? 0 : 1;
    qd::Phase(1).Nat = nat;
    fixture::Scratch_Units units{2, 7, 8};
    Run(nat, c.spherical, c.final);
    std::vector<std::string> all;
    for (int unit : {7, 8, 2}) {
      all.push_back("=== unit " + std::to_string(unit));
      for (const std::string& l : units.Lines(unit)) all.push_back(l);
    }
    fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/magnetic_" + c.name + ".txt");
    if (std::string(c.name) == "cartesian") {
      EXPECT_FLOAT_EQ(qd::MagDom(1).Dom_Pop[2][0], 1.0f - 0.5f - 0.3f);
      EXPECT_FLOAT_EQ(qd::Atom_Value(1, 12), 0.25f);
      EXPECT_FLOAT_EQ(qd::Atom_Value(2, 6), 1.0f);
    }
    if (std::string(c.name) == "spherical") {
      EXPECT_FLOAT_EQ(qd::Atom_Value(1, 6), 0.001f);
      EXPECT_FLOAT_EQ(qd::Atom_Value(1, 7), 10.0f);
      EXPECT_FLOAT_EQ(qd::Atom_Value(1, 8), -30.0f);
    }
  }
}

}  // namespace
