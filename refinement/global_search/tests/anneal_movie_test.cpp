// The movie frames of magnetic phases: the operator header once per phase,
// then per frame every magnetic atom's distinct images in the cell with the
// Fourier components of their moments and their phases. The expected lines
// are worked by hand from the models below (see the comments). Also the
// magnetic form factors the search's tables hold for a magnetic phase.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/global_search/anneal_files.hpp"
#include "qd/global_search/anneal_tables.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/magnetic_sxtal.hpp"
#include "vdl/cell/metrics.hpp"

namespace gs = qd::global_search;
using fixture::Bytes;

namespace {

struct Moment_Atom {
  const char* label;
  int32_t vek;
  std::array<float, 3> x, re, im;
  float magph;
};

// The records of a frame: ATOM (A,A,1X,3F12.5,5X,A) and Sk_n
// (A,5X,6F12.5,F9.5).
std::string Atom_Line(const char* label, float x, float y, float z) {
  char b[128];
  std::snprintf(b, sizeof b, "ATOM %-6s %12.5f%12.5f%12.5f     MMN2\n", label, x, y, z);
  return b;
}
std::string Sk(int n, const std::array<float, 6>& v, float phase) {
  char b[160];
  std::snprintf(b, sizeof b, "Sk_%d      %12.5f%12.5f%12.5f%12.5f%12.5f%12.5f%9.5f\n", n, v[0], v[1], v[2],
                v[3], v[4], v[5], phase);
  return b;
}

class Anneal_Movie : public fixture::Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    qd::Pcr.NPHASE = 1;
    qd::Pcr.Pcr_Title = "Moment search";
    qd::Pcr.NumTemps = 2;
    qd::Pcr.NCyclM = 3;
    qd::Pcr_Pat(1).LST2 = 6;
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Phase_Name = "MnX";
    pc.Spg.Lattice_Letter = "P";
    Cell(5.0f, 6.0f, 7.0f, 90.0f);
  }

  static void Cell(float a, float b, float c, float beta) {
    vdl::cell::Set_Crystal_Cell({a, b, c}, {90.0f, beta, 90.0f}, qd::Phase(1).Cell);
    qd::Phase_Pat(1, 1).Cell_Constants = {a, b, c, 90.0f, beta, 90.0f};
  }

  static void Atoms(const std::vector<Moment_Atom>& atoms) {
    qd::Phase(1).Nat = static_cast<int32_t>(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      qd::Atom_Params& a = qd::Atom(static_cast<int32_t>(i + 1));
      a = {};
      a.Atom_Label = atoms[i].label;
      a.Atom_Type = "MMN2";
      a.N_t = 1;
      a.Mag = 1;
      a.Vek = atoms[i].vek;
      for (std::size_t c = 0; c < 3; ++c) {
        a.Value[c] = atoms[i].x[c];
        a.Value[5 + c] = atoms[i].re[c];
        a.Value[8 + c] = atoms[i].im[c];
      }
      a.Value[11] = atoms[i].magph;
    }
  }

  // The header and the given number of frames through the driver's calls.
  static std::string Movie(int frames) {
    gs::Open_SA_Files(1);
    gs::Write_SA_Phase_Headers(1, 1, 0);
    for (int f = 0; f < frames; ++f) gs::Write_SA_Cycle(1, 1, 0, 1, 20.0f, 10.0f, {});
    gs::Close_SA_Files();
    return Bytes("job.snl");
  }
};

// A centric magnetic phase described by its operators (Jbt 1): the
// identity and the two-fold axis -x+1/2,-y,z+1/2 combined with time
// reversal (magnetic code -2: moments become (u, v, -w), magnetic phase
// 1/4), each followed by its inversion image with the same magnetic part,
// so MULT counts four operators and two SYMM lines. Two propagation
// vectors, k1 = (0, 0, 1/2) and k2 = (1/2, 0, 0).
//
// Mn1 (0.1, 0.2, 0.3), k1, R (1, 2, 3), I (0, 0, 0.5), MagPh 0.1:
//   x,y,z        (0.1, 0.2, 0.3)  L (0, 0, 0)  phase 0.1
//   -x,-y,-z     (0.9, 0.8, 0.7)  L (1, 1, 1)  0.1 + k1.L = 0.6
//   2-fold       (0.4, 0.8, 0.8)  L (0, 1, 0)  0.1 + 1/4 = 0.35, R (1, 2, -3), I (0, 0, -0.5)
//   its inverse  (0.6, 0.2, 0.2)  L (1, 0, 1)  0.1 + 1/4 + 1/2 = 0.85, R (1, 2, -3)
// Mn1b at the same site carries the second vector: Sk_2 lines alone, the
// phases with k2.L (0, 1/2, 1/4, 3/4).
// Mn3 (0.5, 0.5, 0.5001) sits on the centre: its inversion image
// (0.5, 0.5, 0.4999) is within 0.0003 of it and is left out; the two-fold
// image (0, 0.5, 0.0001) has L (0, 1, -1), phase 1/4 - 1/2 = -0.25, and
// its inversion image (0, 0.5, 0.9999) differs from it by a lattice
// translation only: it is written, with L (0, 0, 2) and phase 1/4 + 1.
TEST_F(Anneal_Movie, OperatorPhaseFramesWithInversionImagesAndTwoVectors) {
  qd::Phase_Control& pc = qd::Phase(1);
  pc.Jbt = 1;
  pc.Nsym = 2;
  pc.Cen = 2;
  pc.MagMat = 1;
  pc.Rot_Num[0] = 1;
  pc.Rot_Num[1] = 2;
  pc.Op_Trans[1] = {0.5f, 0.0f, 0.5f};
  pc.Mag_Rot_Num[0][0] = 1;
  pc.Mag_Rot_Num[0][1] = -2;
  pc.Mag_Phase[0][1] = 0.25f;
  pc.Nvk = 2;
  pc.Nvk_Sign = 'N';
  pc.Prop_Vectors[0] = {0.0f, 0.0f, 0.5f};
  pc.Prop_Vectors[1] = {0.5f, 0.0f, 0.0f};
  Atoms({{"Mn1", 1, {0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.5f}, 0.1f},
         {"Mn1b", 2, {0.1f, 0.2f, 0.3f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
         {"Mn3", 0, {0.5f, 0.5f, 0.5001f}, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, 0.0f}});
  qd::Atom(2).N_t = 3;  // with anisotropic displacements: still magnetic
  qd::Atom_Params oxygen{};
  oxygen.Atom_Label = "O1";
  oxygen.N_t = 0;  // not magnetic: no lines
  qd::Atom(4) = oxygen;
  pc.Nat = 4;

  gs::Open_SA_Files(1);
  gs::Write_SA_Phase_Headers(1, 1, 0);
  gs::Write_SA_Cycle(1, 1, 0, 1, 20.0f, 10.0f, {});
  qd::Atom(1).Value[5] = -1.0f;  // the next frame shows the moved moment
  gs::Write_SA_Cycle(1, 1, 0, 1, 20.0f, 10.0f, {});
  gs::Close_SA_Files();

  const std::string symm = "SYMM x,y,z" + std::string(45, ' ') + "\nSYMM -x+1/2,-y,z+1/2" +
                           std::string(35, ' ');
  auto frame = [](float r1) {
    return "     4\n" + Atom_Line("Mn1", 0.1f, 0.2f, 0.3f) + Sk(1, {r1, 2, 3, 0, 0, 0.5f}, 0.1f) +
           Atom_Line("Mn1", 0.9f, 0.8f, 0.7f) + Sk(1, {r1, 2, 3, 0, 0, 0.5f}, 0.6f) +
           Atom_Line("Mn1", 0.4f, 0.8f, 0.8f) + Sk(1, {r1, 2, -3, 0, 0, -0.5f}, 0.35f) +
           Atom_Line("Mn1", 0.6f, 0.2f, 0.2f) + Sk(1, {r1, 2, -3, 0, 0, -0.5f}, 0.85f) +
           Sk(2, {0, 1, 1, 0, 0, 0}, 0.0f) + Sk(2, {0, 1, 1, 0, 0, 0}, 0.5f) +
           Sk(2, {0, 1, -1, 0, 0, 0}, 0.25f) + Sk(2, {0, 1, -1, 0, 0, 0}, 0.75f) +
           Atom_Line("Mn3", 0.5f, 0.5f, 0.5001f) + Sk(1, {0, 0, 2, 0, 0, 0}, 0.0f) +
           Atom_Line("Mn3", 0.0f, 0.5f, 0.0001f) + Sk(1, {0, 0, -2, 0, 0, 0}, -0.25f) +
           Atom_Line("Mn3", 0.0f, 0.5f, 0.9999f) + Sk(1, {0, 0, -2, 0, 0, 0}, 1.25f);
  };
  EXPECT_EQ(Bytes("job.snl"),
            "   Quandrel Simulated Annealing for: Moment search\n"
            "NFRAMES    6\n"
            "CELL    5.0000000   6.0000000   7.0000000  90.0000000  90.0000000  90.0000000\n"
            "LATT P\n"
            "Magnetic Structure \n"
            "VECK   2\n"
            "Vk_1   0.00000  0.00000  0.50000\n"
            "Vk_2   0.50000  0.00000  0.00000\n"
            "MULT   4  2\n" +
                symm + "\n" + frame(1.0f) + frame(-1.0f));
}

// Magnetic phases of crystal and magnetic kind (Jbt 10 and -10) at the site
// (0.1, 0.2, 0.3) with the moment (0, 0, 4) (spherical: modulus 4, phi 0,
// theta 0), P-1 with the inversion at the origin: the image (0.9, 0.8, 0.7)
// keeps the moment in a magnetic group whose inversion is not combined
// with time reversal (Isy 2, its operators from the magnetic group), and
// reverses it when the phase gives the inversion a time reversal (-1': the
// magnetic code of the inversion image stored after the reduced set).
TEST_F(Anneal_Movie, CrystalAndMagneticPhasesInvertedImages) {
  struct Case {
    const char* what;
    int32_t jbt, isy;
    int32_t image_code;  // magnetic code stored for the inversion image (Isy 0)
    float image_mz;
  };
  const Case cases[] = {
      {"magnetic group, Cartesian", 10, 2, 0, 4.0f},
      {"magnetic group, spherical", -10, 2, 0, 4.0f},
      {"time-reversed inversion", 10, 0, -1, -4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qd::Phase_Control& pc = qd::Phase(1);
    pc.Jbt = c.jbt;
    pc.Isy = c.isy;
    pc.Cen = 2;
    pc.Nvk = 0;
    pc.Nsym = 1;
    pc.MagMat = 1;
    pc.Rot_Num[0] = 1;
    pc.Mag_Rot_Num[0][0] = c.isy == 2 ? 0 : 1;  // the magnetic group's matrices are its own
    pc.Mag_Rot_Num[0][1] = c.image_code;
    pc.Mag_Spg = {};
    if (c.isy == 2) {
      vdl::symmetry::Sym_Op e{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}};
      pc.Mag_Spg.Num_Reduced_Ops = 1;
      pc.Mag_Spg.Multip = 2;
      pc.Mag_Spg.Centred = 2;
      pc.Mag_Spg.Sym_Ops = {e, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {}}};
      pc.Mag_Spg.Mag_Ops = {{e.Rotation, 1.0f}, {e.Rotation, 1.0f}};
      pc.Rot_Num[0] = 0;  // not used for a magnetic group
    }
    const bool spherical = c.jbt < 0;
    const std::array<float, 3> moment = spherical ? std::array<float, 3>{4, 0, 0}
                                                  : std::array<float, 3>{0, 0, 4};
    Atoms({{"Fe1", 0, {0.1f, 0.2f, 0.3f}, moment, {0.0f, 0.0f, 0.0f}, 0.0f}});
    const std::string movie = Movie(1);
    const std::string frames = movie.substr(movie.find("MULT"));
    EXPECT_EQ(frames, "MULT   2  1\nSYMM x,y,z" + std::string(45, ' ') + "\n     2\n" +
                          Atom_Line("Fe1", 0.1f, 0.2f, 0.3f) + Sk(1, {0, 0, 4, 0, 0, 0}, 0.0f) +
                          Atom_Line("Fe1", 0.9f, 0.8f, 0.7f) + Sk(1, {0, 0, c.image_mz, 0, 0, 0}, 0.0f));
  }
}

std::array<float, 3> Numbers(const std::string& line, std::size_t first, std::size_t count = 3) {
  std::istringstream in(line.substr(5));
  std::array<float, 3> v{};
  float x = 0.0f;
  for (std::size_t i = 0; i < first + count && (in >> x); ++i)
    if (i >= first) v[i - first] = x;
  return v;
}

// A conical user model (Jbt 5), every atom of the cell listed: the
// identity alone (MULT 1 with the phase's one operator listed). The cone
// axis of the first atom, phi 0 and theta 90, lies along a; modulus 2 and
// half-angle 30 give the axial moment 2 cos 30 = 1.73205 along a and the
// rotating pair 2 sin 30 = 1 along -c (u1 = (cos phi cos theta,
// sin phi cos theta, -sin theta)) and b (u2 = (-sin phi, cos phi, 0)). The
// cone turns with k.x, k = (1/2, 0, 0): the phase of the rotating part is
// the atom's phase plus k.x, 0.25 + 0.05 = 0.3 and 0.75 + 0.3 = 1.05, as
// in the model's structure factor. Fundamentals generated
// (Irf 0): the axial part comes first as an Sk_0 line of its own.
TEST_F(Anneal_Movie, UserModelConeWithAndWithoutItsAxialPart) {
  qd::Phase_Control& pc = qd::Phase(1);
  pc.Jbt = 5;
  pc.Nsym = 1;
  pc.Cen = 1;
  pc.Rot_Num[0] = 1;
  pc.Nvk = 1;
  pc.Nvk_Sign = 'N';
  pc.Prop_Vectors[0] = {0.5f, 0.0f, 0.0f};
  Atoms({{"Mn1", 1, {0.1f, 0.2f, 0.3f}, {2.0f, 30.0f, 0.25f}, {0.0f, 90.0f, 0.0f}, 0.0f},
         {"Mn2", 1, {0.6f, 0.2f, 0.3f}, {2.0f, 30.0f, 0.75f}, {0.0f, 0.0f, 0.0f}, 0.0f}});
  // Components that vanish print with the sign of their rounding (cos 90
  // degrees is -4.4e-8 in single precision, the cell's matrix has such
  // terms off its diagonal).
  const std::string axial = Sk(0, {1.73205f, -0.0f, -0.0f, 0, 0, 0}, 0.0f);
  const std::string mn1 = Atom_Line("Mn1", 0.1f, 0.2f, 0.3f), mn2 = Atom_Line("Mn2", 0.6f, 0.2f, 0.3f);
  const std::string rot1 = Sk(1, {-0.0f, 0, -1, 0, 1, -0.0f}, 0.3f),
                    rot2 = Sk(1, {-0.0f, 0, -1, 0, 1, -0.0f}, 1.05f);
  qd::Phase_Pat(1, 1).Irf = 0;
  std::string movie = Movie(1);
  EXPECT_EQ(movie.substr(movie.find("MULT")), "MULT   1  1\nSYMM x,y,z" + std::string(45, ' ') +
                                                  "\n     1\n" + mn1 + axial + rot1 + mn2 + axial + rot2);
  qd::Phase_Pat(1, 1).Irf = -1;  // satellites only: the rotating part alone
  movie = Movie(1);
  EXPECT_EQ(movie.substr(movie.find("     1\n")), "     1\n" + mn1 + rot1 + mn2 + rot2);

  // In a monoclinic cell (a 5, b 6, c 7, beta 100) the components are
  // along the unit vectors of the axes: summed over those vectors they give
  // back the Cartesian moments of the cone.
  Cell(5.0f, 6.0f, 7.0f, 100.0f);
  qd::Phase_Pat(1, 1).Irf = 0;
  movie = Movie(1);
  std::vector<std::string> lines;
  std::istringstream in(movie);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  const auto& to_cart = pc.Cell.Cr_Orth_cel;
  const auto& len = pc.Cell.Cell_Lengths;
  auto cartesian = [&](const std::array<float, 3>& v) {
    std::array<double, 3> w{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) w[i] += to_cart[i][j] * v[j] / len[j];
    return w;
  };
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind("Sk_0", 0) != 0) ++at;
  ASSERT_LT(at + 1, lines.size());
  const std::array<double, 3> axis = cartesian(Numbers(lines[at], 0));
  const std::array<double, 3> re = cartesian(Numbers(lines[at + 1], 0));
  const std::array<double, 3> im = cartesian(Numbers(lines[at + 1], 3));
  const double expected[3][3] = {{std::sqrt(3.0), 0, 0}, {0, 0, -1}, {0, 1, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(axis[i], expected[0][i], 2e-5) << i;
    EXPECT_NEAR(re[i], expected[1][i], 2e-5) << i;
    EXPECT_NEAR(im[i], expected[2][i], 2e-5) << i;
  }
}

// The tables of the search of a magnetic phase hold the magnetic form
// factor of each atom for each reflection, at the s2 of the reflection list
// the cost evaluates it with: <j0> of Mn2+ (A a B b C c D = 0.4220 17.684
// 0.5948 6.005 0.0043 -0.609 -0.0219) at sin(theta)/lambda 0.1 and 0.3 is
// 0.89616 and 0.41503 (the seven-coefficient expression worked in double).
TEST_F(Anneal_Movie, TablesOfAMagneticPhaseHoldItsFormFactors) {
  qd::Phase_Control& pc = qd::Phase(1);
  pc.Jbt = 1;
  pc.Nsym = 1;
  pc.Cen = 1;
  pc.MagMat = 1;
  pc.Rot_Num[0] = 1;
  pc.Mag_Rot_Num[0][0] = 1;
  Atoms({{"Mn1", 0, {0.1f, 0.2f, 0.3f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f}});
  qd::Atom_Species(1, 2, 1) = 1;
  qd::Scatt(1, 1).Scat_Table_Value = {};
  const float j0[7] = {0.4220f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f};
  for (std::size_t i = 0; i < 7; ++i) qd::Scatt(1, 1).Scat_Table_Value[i] = j0[i];
  const int32_t top = qd::Dim.MaxREFLX;
  qd::Phase_Pat(1, 1).Nrefl_Phase = 2;
  qd::Arr.REFS(top, 4, 1) = 0.1f;
  qd::Arr.REFS(top - 1, 4, 1) = 0.3f;
  gs::Prepare_SA_Tables(1, 1, 0, top - 1, top);
  const double expected[2] = {0.89616, 0.41503};
  for (int32_t i = 0; i < 2; ++i) {
    const float stl = qd::Arr.REFS(top - i, 4, 1);
    const auto ff = qd::structure_factors::Magnetic_Sxtal_Form_Factors(1, top, top - i, 1, 1, stl * stl);
    ASSERT_EQ(ff.size(), 1u) << i;
    EXPECT_NEAR(ff[0], expected[i], 2e-5) << i;
    EXPECT_EQ(ff[0], qd::structure_factors::Magnetic_Form_Factor(1, 1, stl * stl)) << i;
  }
}

}  // namespace
