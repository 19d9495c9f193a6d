// The rigid-body set-up and structure factor: the SO4 group of PbSO4 placed
// at the literature coordinates with the squared structure factors of
// python3-cctbx, TLS displacements and Uij conversions against cctbx, the
// refusals of bad groups, and every derivative against central differences.
#include "qd/structure_factors/rigid_body_kernel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "qd/rigid_body/rigid_body.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "sf_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
namespace rb = qd::rigid_body;
using sf_test::Structure;
using V3 = vdl::math3d::Vec3<float>;

const std::vector<Structure>& Structures() {
  static const std::vector<Structure> s = sf_test::Read_Structures(QS_TEST_DATA "/sf_cctbx.txt");
  return s;
}

const Structure& Named(const std::string& name) {
  for (const Structure& s : Structures())
    if (s.name == name) return s;
  throw std::runtime_error(name);
}

// The records of the rigid-body fixture by their first word.
std::multimap<std::string, std::vector<double>> Fixture() {
  std::multimap<std::string, std::vector<double>> out;
  std::ifstream in(QS_TEST_DATA "/rigid_body_cctbx.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string tag, w;
    is >> tag;
    std::vector<double> v;
    while (is >> w)
      if (w != "|") {
        try {
          v.push_back(std::stod(w));
        } catch (const std::exception&) {
          v.push_back(0.0);  // a label
        }
      }
    out.emplace(tag, v);
  }
  return out;
}

struct Stopped : std::runtime_error {
  using std::runtime_error::runtime_error;
};
std::vector<std::string> Messages;
void Record_Message(std::string_view t) { Messages.emplace_back(t); }
void Throw_Stop(int) { throw Stopped("stop"); }

class Rigid_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::messages::Start_Recording();
    Print_Message = Record_Message;
    Stop_Run = Throw_Stop;
    Messages.clear();
  }
  void TearDown() override {
    Print_Message = Print_Message_Run;
    Stop_Run = Stop_Process;
  }
};

void Set_Cell(const std::array<float, 6>& c) {
  vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, Phase(1).Cell);
}

// Atom a as a rigid-body atom: label, slots from position 6 on, kind.
void Rigid(int32_t a, const std::string& label, std::map<int32_t, float> slots, int32_t kind = 0) {
  Atom_Params& at = Atom(a);
  at.Atom_Label = label;
  at.Mag = kind;
  at.N_t = 0;
  for (int32_t k = 6; k <= 64; ++k) at.Value[static_cast<std::size_t>(k - 1)] = 0.0f;
  for (const auto& [k, v] : slots) at.Value[static_cast<std::size_t>(k - 1)] = v;
}

float Rigid_F2(const V3& h, float s2, int32_t r = 1) {
  const Phase_Control& ph = Phase(1);
  float f2 = 0.0f;
  structure_factors::Calc_StrFac_Rigid_Body(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  return f2;
}

// PbSO4 with SO4 as a group: S at the origin, O1-O3 in spherical internal
// coordinates (O3 is left a free atom where it has betas). kind 1 places them by the fixture's angles; kind 3
// generates the group from the literature positions; a satellite puts O3 in a group of its own placed at S.
void Load_Sulphate(const Structure& s, int32_t jtyp, int32_t kind) {
  sf_test::Load(s, jtyp);
  Set_Cell({8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f});
  Phase(1).Jbt = 4;
  const auto fx = Fixture();
  const std::vector<double>& g = fx.find("group")->second;
  std::vector<std::vector<double>> in;
  for (auto it = fx.lower_bound("internal"); it != fx.upper_bound("internal"); ++it) in.push_back(it->second);
  const float th = static_cast<float>(g[0]), ph = static_cast<float>(g[1]), chi = static_cast<float>(g[2]);
  const V3 xs = {0.063f, 0.25f, 0.684f};
  if (kind == 3) {
    // The frame of S, O1 and O2 (own position, 9-11, 12-14).
    Rigid(2, "S1",
          {{6, 3.0f}, {9, 0.908f}, {10, 0.25f}, {11, 0.595f}, {12, 0.194f}, {13, 0.25f}, {14, 0.543f}});
    Rigid(3, "S2", {});
    Rigid(4, "S3", {});
    if (Atom(5).Value[12] != 0.0f)
      Atom(5).Atom_Label = "Ox";
    else
      Rigid(5, "S4", {});
    return;
  }
  Rigid(2, "S1", {{6, 1.0f}, {7, th}, {8, ph}, {12, xs[0]}, {13, xs[1]}, {14, xs[2]}, {15, chi}});
  for (int32_t i = 0; i < 3; ++i) {
    const auto& v = in[static_cast<std::size_t>(i)];
    std::map<int32_t, float> q = {
        {9, static_cast<float>(v[1])}, {10, static_cast<float>(v[2])}, {11, static_cast<float>(v[3])}};
    if (i == 2 && Atom(5).Value[12] != 0.0f) {
      // O3 with betas (X-rays) stays a free atom.
      Atom(5).Atom_Label = "Ox";
    } else if (kind == 2 && i == 2) {
      // A satellite of group 1 at atom 2 (S), with the angles of its group.
      q.insert({{6, 2.01f}, {15, chi}, {16, 2.0f}});
      Rigid(5, "T1", q);
    } else {
      Rigid(3 + i, "S" + std::to_string(i + 2), q);
    }
  }
}

TEST_F(Rigid_Test, SulphateGroupGivesTheLiteratureCoordinatesAndStructureFactors) {
  const std::vector<V3> literature = {{0.188f, 0.25f, 0.167f},
                                      {0.063f, 0.25f, 0.684f},
                                      {0.908f, 0.25f, 0.595f},
                                      {0.194f, 0.25f, 0.543f},
                                      {0.081f, 0.027f, 0.809f}};
  for (const char* name : {"pbso4_neutron", "pbso4_xray"})
    for (int32_t kind : {1, 2, 3}) {
      const Structure& s = Named(name);
      Load_Sulphate(s, s.radiation == "neutron" ? 1 : 0, kind);
      if (kind == 3)
        for (int32_t a = 3; a <= 5; ++a)
          for (int32_t k = 0; k < 3; ++k)
            Atom(a).Value[static_cast<std::size_t>(k)] = literature[static_cast<std::size_t>(a - 1)][k];
      rb::Model_Changed();
      double top = 0.0;
      for (const auto& r : s.refls) top = std::max(top, r.f2);
      for (int pass = 0; pass < 2; ++pass) {  // the second set-up sees a kind-3 group as kind 1
        for (const auto& r : s.refls) {
          const double f2 = Rigid_F2(r.h, r.s2);
          EXPECT_NEAR(f2, r.f2, 2e-5 * r.f2 + 2e-6 * top)
              << name << " kind " << kind << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
        }
        for (int32_t a = 1; a <= 5; ++a)
          for (int32_t k = 0; k < 3; ++k) {
            const float x = Atom(a).Value[static_cast<std::size_t>(k)];
            const float d = x - literature[static_cast<std::size_t>(a - 1)][k];
            EXPECT_NEAR(d - std::round(d), 0.0f, 1e-5f) << name << " kind " << kind << " atom " << a;
          }
        rb::Model_Changed();
      }
      if (kind == 3) {
        EXPECT_EQ(Atom(2).Value[5], 1.0f);
      }
    }
}

// On a triclinic cell a standard group and a satellite of it put their
// atoms at the Cartesian distances of their internal coordinates from
// their origins, and scatter as the crystal kernel scatters the placed
// atoms (X-rays with f' and f'').
TEST_F(Rigid_Test, GroupsOnATriclinicCellScatterAsTheirPlacedAtoms) {
  Structure s;
  s.name = "triclinic";
  s.radiation = "xray";
  s.symbol = "P -1";
  for (const char* type : {"SE", "O", "O", "FE", "O"}) s.atoms.push_back({"X", type, {}, {}});
  const std::array<float, 6> cell = {5.3f, 6.1f, 7.9f, 78.0f, 101.0f, 113.0f};
  sf_test::Load(s, 0);
  Set_Cell(cell);
  Phase(1).Jbt = 4;
  Rigid(1, "A1", {{6, 1.0f}, {7, 0.7f}, {8, -1.1f}, {12, 0.21f}, {13, 0.33f}, {14, 0.12f}, {15, 0.3f}});
  Rigid(2, "A2", {{9, 1.45f}, {10, 2.2f}, {11, -1.9f}});
  Rigid(3, "A3", {{9, 1.48f}, {10, 1.1f}, {11, 0.5f}});
  Rigid(4, "B1", {{6, 2.01f}, {9, 2.1f}, {10, 0.8f}, {11, 2.6f}, {15, -0.4f}, {16, 2.0f}});
  Rigid(5, "B2", {{9, 1.6f}, {10, 2.5f}, {11, 1.2f}});
  for (int32_t a = 1; a <= 5; ++a) {
    Atom(a).Value[3] = 0.3f + 0.2f * static_cast<float>(a);
    Atom(a).Value[4] = 1.0f;
  }
  Pcr.NREFPAR = 0;
  const std::vector<V3> hkl = {{1, 0, 0}, {0, 2, 1}, {3, -1, 2}, {-2, 3, 4}, {5, 2, -1}};
  const auto s2_of = [&](const V3& h) {
    const V3 q = vdl::math3d::Mat_Vec(vdl::math3d::Transpose(Phase(1).Cell.Orth_Cr_cel), h);
    return 0.25f * (q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  };
  rb::Model_Changed();
  std::vector<float> rigid;
  for (const V3& h : hkl) rigid.push_back(Rigid_F2(h, s2_of(h)));
  const auto length = [&](int32_t a, int32_t b) {
    V3 d{};
    for (std::size_t k = 0; k < 3; ++k) d[k] = Atom(a).Value[k] - Atom(b).Value[k];
    return vdl::math3d::Cartesian_Length(Phase(1).Cell.Cr_Orth_cel, d);
  };
  EXPECT_NEAR(length(2, 1), 1.45f, 1e-5f);
  EXPECT_NEAR(length(3, 1), 1.48f, 1e-5f);
  EXPECT_NEAR(length(4, 2), 2.1f, 1e-5f);  // the satellite's origin is atom 2
  EXPECT_NEAR(length(5, 2), 1.6f, 1e-5f);
  // The placed atoms as free atoms of a crystal phase (without the group
  // parameters, which it would read as betas).
  Phase(1).Jbt = 0;
  for (int32_t a = 1; a <= 5; ++a)
    for (std::size_t k = 5; k < 64; ++k) Atom(a).Value[k] = 0.0f;
  for (std::size_t i = 0; i < hkl.size(); ++i)
    EXPECT_NEAR(sf_test::F2(hkl[i], s2_of(hkl[i])), rigid[i], 2e-5f * rigid[i] + 1e-4f) << i;
}

// U of the TLS formula against mmtbx (L in deg^2, S in deg A in row order).
TEST_F(Rigid_Test, TlsDisplacementEqualsTheReference) {
  const auto fx = Fixture();
  const std::vector<double>& t = fx.find("tls")->second;
  constexpr double rad = std::numbers::pi / 180.0;
  std::array<float, 6> T{}, L{};
  for (std::size_t i = 0; i < 6; ++i) {
    T[i] = static_cast<float>(t[i]);
    L[i] = static_cast<float>(t[6 + i] * rad * rad);
  }
  const auto s = [&](int i) { return static_cast<float>(t[12 + static_cast<std::size_t>(i)] * rad); };
  const std::array<float, 9> S = {s(0), s(4), s(8), s(1), s(2), s(5), s(3), s(6), s(7)};
  int n = 0;
  for (auto it = fx.lower_bound("tlspoint"); it != fx.upper_bound("tlspoint"); ++it, ++n) {
    const std::vector<double>& p = it->second;
    const std::array<double, 6> u = rb::TLS_U(
        T, L, S, {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(u[k], p[3 + k], 1e-8) << n << " " << k;
  }
  EXPECT_EQ(n, 4);
}

// A TLS group scatters as free atoms with the betas that cctbx gives the
// same tensors; its orientation file holds those betas.
TEST_F(Rigid_Test, TlsGroupScattersAsAtomsWithTheReferenceBetas) {
  const auto fx = Fixture();
  const std::vector<double>& t = fx.find("tls")->second;
  std::vector<std::vector<double>> pts;
  for (auto it = fx.lower_bound("tlspoint"); it != fx.upper_bound("tlspoint"); ++it)
    pts.push_back(it->second);
  Structure s;
  s.name = "tls";
  s.radiation = "xray";
  s.symbol = "P n m a";
  const V3 origin = {0.31f, 0.17f, 0.09f};
  for (std::size_t i = 0; i < pts.size(); ++i) s.atoms.push_back({"A" + std::to_string(i + 1), "O", {}, {}});
  const std::array<float, 6> cell = {8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f};
  // The free-atom model: positions origin + N p, the reference betas.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k)
      s.atoms[i].xyzbo[k] = origin[k] + static_cast<float>(pts[i][k]) / cell[k];
    s.atoms[i].xyzbo[3] = 0.3f;
    s.atoms[i].xyzbo[4] = 1.0f;
    for (std::size_t k = 0; k < 6; ++k) s.atoms[i].betas[k] = static_cast<float>(pts[i][9 + k]);
  }
  sf_test::Load(s, 0);
  std::vector<float> crystal;
  const std::vector<V3> hkl = {{1, 0, 0}, {0, 2, 1}, {3, 1, 2}, {2, 3, 4}, {5, 2, 1}, {6, 4, 7}};
  const auto s2_of = [&](const V3& h) {
    return 0.25f * (h[0] * h[0] / (cell[0] * cell[0]) + h[1] * h[1] / (cell[1] * cell[1]) +
                    h[2] * h[2] / (cell[2] * cell[2]));
  };
  for (const V3& h : hkl) crystal.push_back(sf_test::F2(h, s2_of(h)));

  Set_Cell(cell);
  Phase(1).Jbt = 4;
  constexpr double rad = std::numbers::pi / 180.0;
  for (int32_t k = 0; k < 6; ++k) {
    Phase_Value(1, 98 + k, 1) = static_cast<float>(t[static_cast<std::size_t>(k)]);
    Phase_Value(1, 104 + k, 1) = static_cast<float>(t[6 + static_cast<std::size_t>(k)] * rad * rad);
  }
  const std::array<int, 9> row = {0, 4, 8, 1, 2, 5, 3, 6, 7};  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  for (int32_t k = 0; k < 9; ++k)
    Phase_Value(1, 110 + k, 1) = static_cast<float>(
        t[12 + static_cast<std::size_t>(row[static_cast<std::size_t>(k)])] * rad);
  for (int32_t a = 1; a <= 4; ++a) {
    const auto& p = pts[static_cast<std::size_t>(a - 1)];
    std::map<int32_t, float> q = {
        {9, static_cast<float>(p[0])}, {10, static_cast<float>(p[1])}, {11, static_cast<float>(p[2])}};
    if (a == 1) q.insert({{6, 5.0f}, {12, origin[0]}, {13, origin[1]}, {14, origin[2]}});
    Rigid(a, "A" + std::to_string(a), q, 1);
  }
  rb::Model_Changed();
  for (std::size_t i = 0; i < hkl.size(); ++i)
    EXPECT_NEAR(Rigid_F2(hkl[i], s2_of(hkl[i])), crystal[i], 2e-5 * crystal[i] + 1e-4) << i;
}

// The TLS tensors of a group whose centre of mass is formed (P6 = 5.01)
// act about that centre: the group scatters as the same atoms in a group
// placed at the centre without one (P6 = 5.00).
TEST_F(Rigid_Test, TlsActsAboutTheCentreOfMass) {
  Structure s;
  s.name = "tls";
  s.radiation = "xray";
  s.symbol = "P 21 21 21";
  for (const char* type : {"SE", "O", "O", "O"}) s.atoms.push_back({"A", type, {}, {}});
  const std::array<float, 6> cell = {5.1f, 6.3f, 7.4f, 90.0f, 90.0f, 90.0f};
  sf_test::Load(s, 0);
  Set_Cell(cell);
  Phase(1).Jbt = 4;
  Pcr.NREFPAR = 0;
  const std::array<float, 21> tls = {0.012f,  0.018f,  0.009f,  0.002f,   -0.001f, 0.0015f, 0.0012f,
                                     0.0008f, 0.0018f, 0.0002f, -0.0003f, 0.0001f, 0.004f,  0.0f,
                                     -0.01f,  0.003f,  -0.002f, 0.005f,   0.001f,  -0.004f, 0.002f};
  const std::vector<V3> v = {
      {0.2f, -0.1f, 0.3f}, {1.3f, 0.4f, -0.6f}, {-0.7f, 1.2f, 0.5f}, {0.4f, -0.9f, 1.1f}};
  const std::array<float, 4> mass = {78.96f, 16.0f, 16.0f, 16.0f};
  V3 com{};
  float total = 0.0f;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t k = 0; k < 3; ++k) com[k] += mass[i] * v[i][k];
    total += mass[i];
  }
  for (float& c : com) c /= total;
  const V3 origin = {0.31f, 0.17f, 0.09f};
  const std::vector<V3> hkl = {{1, 0, 0}, {0, 2, 1}, {3, 1, 2}, {2, 3, 4}, {5, 2, 1}};
  const auto s2_of = [&](const V3& h) {
    return 0.25f * (h[0] * h[0] / (cell[0] * cell[0]) + h[1] * h[1] / (cell[1] * cell[1]) +
                    h[2] * h[2] / (cell[2] * cell[2]));
  };
  // Cartesian internal coordinates about an origin, with or without the
  // centre of mass.
  const auto model = [&](float p6, const V3& o, const V3& shift) {
    for (int32_t k = 0; k < 21; ++k) Phase_Value(1, 98 + k, 1) = tls[static_cast<std::size_t>(k)];
    for (int32_t a = 1; a <= 4; ++a) {
      const V3& p = v[static_cast<std::size_t>(a - 1)];
      std::map<int32_t, float> q = {{9, p[0] - shift[0]}, {10, p[1] - shift[1]}, {11, p[2] - shift[2]}};
      if (a == 1) q.insert({{6, p6}, {12, o[0]}, {13, o[1]}, {14, o[2]}});
      Rigid(a, "A" + std::to_string(a), q, 1);
      Atom(a).Value[3] = 0.2f;
      Atom(a).Value[4] = 1.0f;
    }
    rb::Model_Changed();
    std::vector<float> f2;
    for (const V3& h : hkl) f2.push_back(Rigid_F2(h, s2_of(h)));
    return f2;
  };
  const std::vector<float> with_com = model(5.01f, origin, {0.0f, 0.0f, 0.0f});
  const std::vector<float> at_com = model(
      5.0f, {origin[0] + com[0] / cell[0], origin[1] + com[1] / cell[1], origin[2] + com[2] / cell[2]}, com);
  const std::vector<float> at_origin = model(5.0f, origin, {0.0f, 0.0f, 0.0f});

  float moved = 0.0f;
  for (std::size_t i = 0; i < hkl.size(); ++i) {
    EXPECT_NEAR(with_com[i], at_com[i], 2e-5f * at_com[i] + 1e-4f) << i;
    moved = std::max(moved, std::fabs(at_origin[i] - at_com[i]) / at_com[i]);
  }
  EXPECT_GT(moved, 1e-3f);  // the centre matters
}

// Uij of a free atom (position 7 = 1) become the betas of cctbx's u* on a
// monoclinic and a triclinic cell, once.
TEST_F(Rigid_Test, UijOfFreeAtomsBecomeTheReferenceBetas) {
  const auto fx = Fixture();
  for (auto it = fx.lower_bound("uij"); it != fx.upper_bound("uij"); ++it) {
    const std::vector<double>& v = it->second;
    sf_test::Load(Named("pbso4_neutron"), 1);
    std::array<float, 6> cell{};
    for (std::size_t k = 0; k < 6; ++k) cell[k] = static_cast<float>(v[k]);
    Set_Cell(cell);
    Phase(1).Jbt = 4;
    Rigid(1, "Pb", {{7, 1.0f}});
    for (int32_t k = 0; k < 6; ++k)
      Atom(1).Value[static_cast<std::size_t>(12 + k)] = static_cast<float>(
          v[6 + static_cast<std::size_t>(k)]);
    structure_factors::Setup_Rigid_Groups(1, 1, Phase(1).Nat, 0);
    structure_factors::Setup_Rigid_Groups(1, 1, Phase(1).Nat, 0);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(Atom(1).Value[12 + k], v[12 + k], 2e-6 * std::fabs(v[12 + k]) + 1e-9) << k;
    EXPECT_EQ(Atom(1).Value[6], 0.0f);
  }
}

// Bad groups end the run naming the atom or the group.
TEST_F(Rigid_Test, BadGroupsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::map<int32_t, float>>> atoms;  // atoms 2..5
    const char* message;
  };
  const std::vector<Case> cases = {
      {"label", {{"S1", {{6, 1.0f}}}, {"S2a", {}}, {"S3", {}}, {"S4", {}}}, "S2a"},
      {"member first", {{"S2", {}}, {"S1", {{6, 1.0f}}}, {"S3", {}}, {"S4", {}}}, "S2"},
      {"tag", {{"S1", {{6, 1.0f}}}, {"S2", {}}, {"O3", {}}, {"S4", {}}}, "\"S\""},
      {"kind", {{"S1", {{6, 7.0f}}}, {"S2", {}}, {"S3", {}}, {"S4", {}}}, "unknown option"},
      {"second reference atom",
       {{"S1", {{6, 1.0f}}}, {"S2", {}}, {"S3", {}}, {"T1", {{6, 2.01f}, {16, 3.09f}}}},
       "second reference atom 9"},
      {"reference group after the satellite",
       {{"S1", {{6, 1.0f}}}, {"S2", {}}, {"S3", {}}, {"T1", {{6, 2.02f}, {16, 2.0f}}}},
       "has not a reference group"},
      {"mass", {{"S1", {{6, 1.01f}}}, {"S2", {}}, {"S3", {}}, {"S4", {}}}, "Undefined atom : XX"},
      {"molecule",
       {{"S1", {{6, 4.0f}}},
        {"S2", {{6, 1.0f}, {9, 1.5f}}},
        {"S3", {{6, 2.0f}, {7, 1.0f}, {9, 1.5f}, {10, 1.9f}}},
        {"S4", {{6, 3.0f}, {7, 3.0f}, {8, 1.0f}, {9, 1.5f}, {10, 1.9f}, {11, 1.0f}}}},
       "Z-matrix atom S4"},
  };
  for (const Case& c : cases) {
    sf_test::Load(Named("pbso4_neutron"), 1);
    Set_Cell({8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f});
    Phase(1).Jbt = 4;
    for (int32_t i = 0; i < 4; ++i) {
      const auto& [label, slots] = c.atoms[static_cast<std::size_t>(i)];
      Rigid(2 + i, label, slots);
    }
    if (std::string(c.what) == "mass") Atom(3).Atom_Type = "XX";
    Messages.clear();
    rb::Model_Changed();
    EXPECT_THROW(Rigid_F2({1.0f, 0.0f, 0.0f}, 0.01f), Stopped) << c.what;
    std::string all;
    for (const std::string& m : Messages) all += m + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ":\n" << all;
  }
}

// A phase with a free anisotropic atom Fe, a TLS group A (with its centre
// of mass), a group B in cylindrical coordinates, a satellite C of group A
// at atom 3, a Z-matrix molecule M and a satellite D of group B oriented by
// two reference atoms, for X-rays with f'' in P 21 21 21.
// Without TLS, A is a standard group.
void Load_Mixed_Model(bool with_tls = true) {
  Structure s;
  s.name = "derivs";
  s.radiation = "xray";
  s.symbol = "P 21 21 21";
  const std::vector<std::pair<const char*, const char*>> atoms = {
      {"Fe", "FE"}, {"A1", "SE"}, {"A2", "O"},  {"A3", "O"}, {"B1", "O"},  {"B2", "FE"},
      {"C1", "O"},  {"M1", "O"},  {"M2", "SE"}, {"M3", "O"}, {"M4", "FE"}, {"D1", "SE"}};
  for (const auto& [label, type] : atoms) s.atoms.push_back({label, type, {}, {}});
  s.atoms[0].xyzbo = {0.11f, 0.23f, 0.37f, 0.6f, 1.0f, 0.0f};
  s.atoms[0].betas = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0002f, -0.0004f};
  sf_test::Load(s, 0);
  Set_Cell({5.1f, 6.3f, 7.4f, 90.0f, 90.0f, 90.0f});
  Phase(1).Jbt = 4;
  Rigid(1, "Fe", {{13, 0.004f}, {14, 0.003f}, {15, 0.002f}, {16, 0.0005f}, {17, 0.0002f}, {18, -0.0004f}});
  Atom(1).N_t = 2;
  Rigid(2, "A1",
        {{6, with_tls ? 5.01f : 1.01f},
         {7, 0.4f},
         {8, -0.7f},
         {9, 0.3f},
         {10, 0.9f},
         {11, 0.2f},
         {12, 0.41f},
         {13, 0.07f},
         {14, 0.83f},
         {15, 0.25f}});
  Rigid(3, "A2", {{9, 1.6f}, {10, 1.2f}, {11, -2.1f}});
  Rigid(4, "A3", {{9, 1.5f}, {10, 2.0f}, {11, 0.8f}});
  Rigid(5, "B1",
        {{6, 1.0f},
         {7, 1.1f},
         {8, 0.3f},
         {9, 0.2f},
         {10, 0.5f},
         {11, 0.1f},
         {12, 0.71f},
         {13, 0.52f},
         {14, 0.16f},
         {15, -0.6f}},
        2);
  Rigid(6, "B2", {{9, 1.9f}, {10, 2.4f}, {11, -0.7f}}, 2);
  Rigid(7, "C1", {{6, 2.01f}, {9, 1.3f}, {10, 0.7f}, {11, 1.9f}, {15, 0.4f}, {16, 3.0f}});
  // A Z-matrix molecule (bond angles and torsions in radians).
  Rigid(8, "M1", {{6, 4.0f}, {7, 0.8f}, {8, -0.3f}, {12, 0.3f}, {13, 0.6f}, {14, 0.45f}, {15, 1.7f}}, 3);
  Rigid(9, "M2", {{6, 1.0f}, {9, 1.6f}}, 3);
  Rigid(10, "M3", {{6, 2.0f}, {7, 1.0f}, {9, 1.4f}, {10, 1.9f}}, 3);
  Rigid(11, "M4", {{6, 3.0f}, {7, 2.0f}, {8, 1.0f}, {9, 1.8f}, {10, 2.0f}, {11, 5.2f}}, 3);
  // A satellite of group B oriented from the free atom Fe to the first atom of B.
  Rigid(12, "D1", {{6, 2.02f}, {9, 1.4f}, {10, 1.1f}, {11, 0.6f}, {15, 0.3f}, {16, 5.01f}});
  for (int32_t a = 1; a <= 12; ++a) {
    Atom(a).Value[3] = 0.5f + 0.1f * static_cast<float>(a);
    Atom(a).Value[4] = a == 4 ? 0.0f : 1.0f - 0.05f * static_cast<float>(a);
  }
  const std::array<float, 21> tls = {0.012f,  0.018f,  0.009f,  0.002f,   -0.001f, 0.0015f, 0.0012f,
                                     0.0008f, 0.0018f, 0.0002f, -0.0003f, 0.0001f, 0.004f,  0.0f,
                                     -0.01f,  0.003f,  -0.002f, 0.005f,   0.001f,  -0.004f, 0.002f};
  for (int32_t k = 0; k < 21; ++k) Phase_Value(1, 98 + k, 1) = tls[static_cast<std::size_t>(k)];
}

// Every refined parameter of the mixed model, the torsions of its molecule
// and the reference atoms of its satellites included: DERIV over the code
// multiplier equals the central difference of F2, for X-rays with f'' on
// an acentric phase, in the Friedel mean and the single-crystal form.
TEST_F(Rigid_Test, EveryDerivativeMatchesCentralDifferences) {
  Load_Mixed_Model();
  // The refined quantities: atom slots (atom, slot) and phase slots (0, slot).
  std::vector<std::pair<int32_t, int32_t>> params;
  for (int32_t k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) params.push_back({1, k});
  for (int32_t k : {4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}) params.push_back({2, k});
  for (int32_t a : {3, 4, 6})
    for (int32_t k : {4, 5, 9, 10, 11}) params.push_back({a, k});
  for (int32_t k : {7, 8, 9, 10, 11, 12, 13, 14, 15}) params.push_back({5, k});
  for (int32_t k : {9, 10, 11, 15}) params.push_back({7, k});
  for (int32_t k : {4, 5, 7, 8, 12, 13, 14, 15}) params.push_back({8, k});
  for (int32_t a : {9, 11}) params.push_back({a, 4});
  // The molecule's distances, bond angles and torsions.
  for (const auto& p :
       std::vector<std::pair<int32_t, int32_t>>{{9, 9}, {10, 9}, {10, 10}, {11, 9}, {11, 10}, {11, 11}})
    params.push_back(p);
  for (int32_t k : {4, 9, 10, 11, 15}) params.push_back({12, k});
  for (int32_t k = 98; k <= 118; ++k) params.push_back({0, k});
  const std::array<float, 3> multipliers = {1.0f, -1.0f, 0.5f};
  Pcr.NREFPAR = static_cast<int32_t>(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const auto [a, k] = params[i];
    const float m = multipliers[i % 3];
    if (a == 0) {
      Phase_Param_No(1, k, 1) = static_cast<int32_t>(i + 1);
      Phase_Code(1, k, 1) = m;
    } else {
      Atom_Param_No(a, k) = static_cast<int32_t>(i + 1);
      Atom_Code(a, k) = m;
    }
  }
  const auto value = [&](std::pair<int32_t, int32_t> p) -> float& {
    return p.first == 0 ? Phase_Value(1, p.second, 1) : Atom_Value(p.first, p.second);
  };
  const std::vector<V3> hkl = {{1, 2, 3}, {2, 1, 0}, {3, 4, 1}, {0, 3, 5}, {5, 2, 4}};
  const auto s2_of = [](const V3& h) {
    return 0.25f * (h[0] * h[0] / 26.01f + h[1] * h[1] / 39.69f + h[2] * h[2] / 54.76f);
  };
  for (int32_t irf : {0, 4}) {
    Phase_Pat(1, 1).Irf = irf;
    for (const V3& h : hkl) {
      const float s2 = s2_of(h);
      for (float& d : Arr.DERIV) d = 0.0f;
      rb::Model_Changed();
      const float f2 = Rigid_F2(h, s2);
      std::vector<float> analytic(params.size());
      for (std::size_t i = 0; i < params.size(); ++i)
        analytic[i] = Arr.DERIV(static_cast<int32_t>(i + 1)) / multipliers[i % 3];
      const int32_t saved = Pcr.NREFPAR;
      Pcr.NREFPAR = 0;
      float top = 0.0f;
      std::vector<float> numeric(params.size());
      for (std::size_t i = 0; i < params.size(); ++i) {
        float& v = value(params[i]);
        const float v0 = v,
                    step = 1.0e-3f * std::max(1.0f, std::fabs(v0)) * (params[i].first == 0 ? 0.1f : 1.0f);
        v = v0 + step;
        rb::Model_Changed();
        const float up = Rigid_F2(h, s2);
        v = v0 - step;
        rb::Model_Changed();
        const float down = Rigid_F2(h, s2);
        v = v0;
        numeric[i] = (up - down) / (2.0f * step);
        top = std::max(top, std::fabs(numeric[i]));
      }
      Pcr.NREFPAR = saved;
      rb::Model_Changed();
      EXPECT_NEAR(Rigid_F2(h, s2), f2, 1e-6f * f2);
      for (std::size_t i = 0; i < params.size(); ++i)
        EXPECT_NEAR(analytic[i], numeric[i], 2e-3f * std::fabs(numeric[i]) + 2e-4f * top)
            << "Irf " << irf << " hkl " << h[0] << h[1] << h[2] << " atom " << params[i].first << " slot "
            << params[i].second;
    }
  }
}

float Sxtal_F2(const V3& h, float s2, int32_t r = 1) {
  const Phase_Control& ph = Phase(1);
  float f2 = 0.0f;
  structure_factors::Calc_StrFac_Rigid_Sxtal(1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  return f2;
}

// Without TLS the kernel without derivatives places every group, satellite
// and molecule as the full kernel does and gives its F2, ASFA and BSFA, in
// the Friedel mean and the single-crystal form; the free atom's betas are
// read from positions 13-18 by both.
TEST_F(Rigid_Test, KernelWithoutDerivativesAgreesWithTheFullKernel) {
  const std::vector<V3> hkl = {{1, 2, 3}, {2, 1, 0}, {3, 4, 1}, {0, 3, 5}, {5, 2, 4}};
  const auto s2_of = [](const V3& h) {
    return 0.25f * (h[0] * h[0] / 26.01f + h[1] * h[1] / 39.69f + h[2] * h[2] / 54.76f);
  };
  for (int32_t irf : {0, 4}) {
    Load_Mixed_Model(false);
    Pcr.NREFPAR = 0;
    Phase_Pat(1, 1).Irf = irf;
    // Atoms off their places: each set-up must put them back.
    for (int32_t a = 2; a <= 12; ++a) Atom(a).Value[0] = 0.5f;
    rb::Model_Changed();
    std::vector<float> sxtal, a_part, b_part;
    for (const V3& h : hkl) {
      sxtal.push_back(Sxtal_F2(h, s2_of(h)));
      a_part.push_back(Arr.ASFA(1, 1));
      b_part.push_back(Arr.BSFA(1, 1));
    }
    std::vector<V3> placed;
    for (int32_t a = 1; a <= 12; ++a)
      placed.push_back({Atom(a).Value[0], Atom(a).Value[1], Atom(a).Value[2]});
    for (int32_t a = 2; a <= 12; ++a) Atom(a).Value[0] = 0.5f;
    rb::Model_Changed();
    for (std::size_t i = 0; i < hkl.size(); ++i) {
      const float f2 = Rigid_F2(hkl[i], s2_of(hkl[i]));
      EXPECT_NEAR(sxtal[i], f2, 1e-5f * f2) << "Irf " << irf << " " << i;
      EXPECT_NEAR(a_part[i], Arr.ASFA(1, 1), 1e-5f * std::sqrt(f2)) << i;
      EXPECT_NEAR(b_part[i], Arr.BSFA(1, 1), 1e-5f * std::sqrt(f2)) << i;
    }
    for (int32_t a = 1; a <= 12; ++a)
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(placed[static_cast<std::size_t>(a - 1)][k], Atom(a).Value[k], 1e-6f) << a;
  }
}

// A TLS group set up by the reduced set-up keeps its atoms where they are
// and scatters without displacement; the full kernel called next in the
// same model sets the phase up again in full rather than reading the
// reduced groups.
TEST_F(Rigid_Test, FullKernelAfterTheReducedSetUpSetsThePhaseUpAgain) {
  Load_Mixed_Model(true);
  Pcr.NREFPAR = 0;
  const V3 h = {3, 4, 1};
  const float s2 = 0.25f * (9.0f / 26.01f + 16.0f / 39.69f + 1.0f / 54.76f);
  rb::Model_Changed();
  const float full = Rigid_F2(h, s2);
  for (int32_t a = 2; a <= 4; ++a) Atom(a).Value[0] = 0.5f;
  rb::Model_Changed();
  const float reduced = Sxtal_F2(h, s2);
  for (int32_t a = 2; a <= 4; ++a) EXPECT_EQ(Atom(a).Value[0], 0.5f) << a;
  EXPECT_GT(std::fabs(reduced - full), 1e-3f * full);
  EXPECT_NEAR(Rigid_F2(h, s2), full, 1e-5f * full);
  EXPECT_NE(Atom(2).Value[0], 0.5f);
}

// After the last cycle the group atoms follow the shifted origins, angles
// and torsions without a second listing of the groups.
TEST_F(Rigid_Test, AtomsArePlacedAgainByTheShiftedGroups) {
  Load_Mixed_Model(true);
  Pcr.NREFPAR = 0;
  Atom(5).Value[5] = -1.0f;  // group B listed at its set-up
  rb::Model_Changed();
  Rigid_F2({1, 2, 3}, 0.1f);
  const std::vector<float> before = {Atom(6).Value[0], Atom(11).Value[0]};
  Messages.clear();
  Atom(5).Value[11] += 0.01f;  // the origin of B
  Atom(11).Value[10] += 0.1f;  // a torsion of the molecule
  structure_factors::Place_Rigid_Body_Atoms(1, Phase(1).Nat, 0);
  EXPECT_NEAR(Atom(6).Value[0], before[0] + 0.01f, 1e-6f);
  EXPECT_GT(std::fabs(Atom(11).Value[0] - before[1]), 1e-4f);
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  // The kernel takes the placed model as set up.
  const float f2 = Rigid_F2({1, 2, 3}, 0.1f);
  rb::Model_Changed();
  EXPECT_NEAR(Rigid_F2({1, 2, 3}, 0.1f), f2, 1e-6f * f2);
}

// A phase of free atoms, user objects (a cylinder and a sphere) and an atom with
// its own f' and f'' among them, scatters as the crystal kernel has it, in
// the Friedel mean and the single-crystal form; both kernels' derivatives,
// object parameters included, equal the central differences of F2, with
// code multipliers 1, -1 and 0.5.
TEST_F(Rigid_Test, FreeAtomsAndObjectsScatterAsInTheCrystalKernel) {
  Structure s;
  s.symbol = "P 4";
  s.atoms = {{"Ob", "CYLI", {0.21f, 0.13f, 0.41f, 0.5f, 1.0f}, {}},
             {"Cu", "SPHE", {0.35f, 0.15f, 0.65f, 0.3f, 0.8f}, {}},
             {"Cu", "CU", {0.6f, 0.7f, 0.2f, 0.4f, 1.0f}, {}},
             {"Cu", "ANOM", {0.15f, 0.45f, 0.8f, 0.6f, 1.0f}, {}}};
  sf_test::Load(s, 1);
  ASSERT_EQ(Atom_Species(1, 1, 1), -1);
  ASSERT_EQ(Atom_Species(2, 1, 1), -2);
  Set_Cell({5.5f, 6.5f, 7.5f, 90.0f, 90.0f, 90.0f});
  const std::array<float, 13> cyl = {0.8f, 1.7f, 1.4f, 0, 0, 0, 0, -0.7f, 1.1f, 0.3f, -0.5f, 1.0f, 0};
  for (std::size_t j = 0; j < 13; ++j) Atom_Value(1, 19 + static_cast<int32_t>(j)) = cyl[j];
  Atom_Value(2, 19) = 1.7f;
  Atom_Value(2, 20) = 1.0f;
  Atom_Value(2, 21) = 1.0f;
  Atom_Value(4, 19) = 0.4f;
  Atom_Value(4, 20) = 0.25f;
  std::vector<std::pair<int32_t, int32_t>> refined;
  for (int32_t c : {1, 2, 3, 4, 5, 19, 20, 21, 26, 27, 28, 29, 30}) refined.push_back({1, c});
  for (int32_t c : {3, 4, 5, 19}) refined.push_back({2, c});
  for (int32_t c : {1, 5, 19, 20}) refined.push_back({4, c});
  const std::array<float, 3> mults = {1.0f, -1.0f, 0.5f};
  int32_t n = 0;
  for (auto [a, c] : refined) {
    Atom(a).N_t = 4;
    Atom_Param_No(a, c) = ++n;
    Atom_Code(a, c) = mults[static_cast<std::size_t>(n % 3)];
  }
  // F2 and DERIV / multiplier of a kernel.
  const auto run = [&](int32_t jbt, const V3& h, float s2, std::vector<float>* d) {
    Phase(1).Jbt = jbt;
    for (int32_t p = 1; p <= n; ++p) Arr.DERIV(p) = 0.0f;
    rb::Model_Changed();
    structure_factors::Start_Object_Cycle(0);  // the shapes set up again from their parameters
    const float f2 = jbt == 0 ? sf_test::F2(h, s2) : Rigid_F2(h, s2);
    if (d)
      for (int32_t p = 1; p <= n; ++p)
        d->push_back(Arr.DERIV(p) / Atom_Code(refined[static_cast<std::size_t>(p - 1)].first,
                                              refined[static_cast<std::size_t>(p - 1)].second));
    return f2;
  };
  for (int32_t irf : {0, 4})
    for (const V3& h : {V3{1, 2, 3}, V3{-2, 1, 1}, V3{3, 0, 2}}) {
      Phase_Pat(1, 1).Irf = irf;
      const float s2 = 0.25f * (h[0] * h[0] / 30.25f + h[1] * h[1] / 42.25f + h[2] * h[2] / 56.25f);
      Pcr.NREFPAR = n;
      std::vector<float> crystal_d, rigid_d;
      const float crystal = run(0, h, s2, &crystal_d);
      EXPECT_NEAR(run(4, h, s2, &rigid_d), crystal, 1e-5f * crystal) << "Irf " << irf;
      Pcr.NREFPAR = 0;
      float top = 0.0f;
      std::vector<float> numeric;
      for (auto [a, c] : refined) {
        float& v = Atom_Value(a, c);
        const float v0 = v, step = c <= 3 ? 1.0e-4f : 1.0e-3f;
        v = v0 + step;
        const float up = run(4, h, s2, nullptr);
        v = v0 - step;
        const float down = run(4, h, s2, nullptr);
        v = v0;
        numeric.push_back((up - down) / (2.0f * step));
        top = std::max(top, std::fabs(numeric.back()));
      }
      for (std::size_t p = 0; p < refined.size(); ++p) {
        const float tol = 3e-3f * std::fabs(numeric[p]) + 1e-3f * top;
        const std::string what = "Irf " + std::to_string(irf) + " atom " + std::to_string(refined[p].first) +
                                 " column " + std::to_string(refined[p].second);
        EXPECT_NEAR(rigid_d[p], numeric[p], tol) << what;
        EXPECT_NEAR(crystal_d[p], numeric[p], tol) << "crystal kernel " << what;
      }
    }
}

}  // namespace
