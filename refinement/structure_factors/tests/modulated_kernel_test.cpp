// The modulated-structure kernel against python3-cctbx on the expanded
// commensurate supercell (k = (1/2,0,0) acentric; (1/3,1/3,0) with
// (0,0,1/2), two waves and turned displacement matrices, centric), the size
// of the commensurate cell, and every derivative against central
// differences.
#include "qd/structure_factors/modulated_kernel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "sf_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace {

using namespace qd;
using qd::structure_factors::Calc_StrFac_Modulated;
using qd::structure_factors::Commensurate_Cell;
using V3 = vdl::math3d::Vec3<float>;

// One modulation wave of an atom. Load copies kvec and set unchanged into Dvek and Dep, and p into
// seven consecutive columns of the atom's values.
struct Wave {
  int32_t kvec = 0, set = 0;
  std::array<float, 7> p{};
};
struct Mod_Atom {
  sf_test::Atom_Line line;
  std::vector<Wave> waves;
};
// a and b are compared with ASFA and BSFA after the kernel call, f2 with the value it returns.
struct Mod_Refl {
  V3 h{};
  float s2 = 0.0f;
  double a = 0.0, b = 0.0, f2 = 0.0;
};
struct Mod_Case {
  std::string name, symbol;
  int32_t icent = 1;
  std::array<float, 6> cell{};
  // The first nine numbers are the rotation, row by row, and are the part compared with the
  // operators built from the symbol.
  std::vector<std::array<float, 12>> ops;
  // q and s count from 1 and all four are held as floats; Load casts them back to integers and
  // shifts them to 0-based indices.
  std::vector<std::array<float, 4>> dep;  // q, s, code, phase
  std::vector<V3> kvecs;
  std::vector<Mod_Atom> atoms;
  std::vector<Mod_Refl> refls;
};

// The lines depend on their order: "structure" opens a case, later lines go to the last case, and
// a "wave" goes to the last atom. A line before its owner would call back() on an empty vector.
// Unknown tags are skipped, and a file that can't be opened gives an empty list.
std::vector<Mod_Case> Read_Cases() {
  std::ifstream in(QS_TEST_DATA "/modulated_cctbx.txt");
  std::vector<Mod_Case> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "structure") {
      Mod_Case c;
      is >> c.name >> c.icent;
      std::string rest;
      std::getline(is, rest);
      // rest still starts with the blank after icent, hence the start at 1. For " P n m a|5.4 ..."
      // the bar is at 8, so seven characters from 1 give "P n m a".
      c.symbol = rest.substr(1, rest.find('|') - 1);
      std::istringstream cs(rest.substr(rest.find('|') + 1));
      for (float& x : c.cell) cs >> x;
      out.push_back(c);
    } else if (tag == "op") {
      int s = 0;
      std::array<float, 12> o{};
      is >> s;
      for (float& x : o) is >> x;
      out.back().ops.push_back(o);
    } else if (tag == "dep") {
      std::array<float, 4> d{};
      for (float& x : d) is >> x;
      out.back().dep.push_back(d);
    } else if (tag == "kvec") {
      // The number is read only to step over it. Vectors are stored in the order of their lines,
      // so the fixture has to list them in sequence for a wave's kvec to point at the right one.
      int v = 0;
      V3 k{};
      is >> v >> k[0] >> k[1] >> k[2];
      out.back().kvecs.push_back(k);
    } else if (tag == "atom") {
      Mod_Atom a;
      // Read and dropped: the number of waves comes from the "wave" lines that follow.
      int n = 0;
      is >> a.line.label >> a.line.species;
      for (int i = 0; i < 5; ++i) is >> a.line.xyzbo[static_cast<std::size_t>(i)];
      is >> n;
      out.back().atoms.push_back(a);
    } else if (tag == "wave") {
      Wave w;
      is >> w.kvec >> w.set;
      for (float& x : w.p) is >> x;
      out.back().atoms.back().waves.push_back(w);
    } else if (tag == "refl") {
      Mod_Refl r;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> r.a >> r.b >> r.f2;
      out.back().refls.push_back(r);
    }
  }
  return out;
}

// Puts a case into phase 1 of the run state. The shared loader gets only the symbol and the atom
// lines; the cell, the propagation vectors, the displacement matrices and the waves are set here
// afterwards.
void Load(const Mod_Case& c) {
  sf_test::Structure s;
  s.symbol = c.symbol;
  for (const Mod_Atom& a : c.atoms) s.atoms.push_back(a.line);
  sf_test::Load(s, 1);
  Phase_Control& ph = Phase(1);
  ph.Jbt = 15;
  vdl::cell::Set_Crystal_Cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, ph.Cell);
  ph.Nvk = static_cast<int32_t>(c.kvecs.size());
  ph.Nvk_Sign = 'N';
  for (std::size_t v = 0; v < c.kvecs.size(); ++v) {
    ph.Prop_Vectors[v] = c.kvecs[v];
    // The flags are indexed by the vector's number from 1, while Prop_Vectors counts from 0.
    ph.Kvec_Mod_Flags[v + 1] = 1;
  }
  ph.DepMat = 0;
  for (const auto& d : c.dep) {
    const auto q = static_cast<std::size_t>(d[0] - 1), op = static_cast<std::size_t>(d[1] - 1);
    // DepMat ends as the largest q seen, and stays 0 for a case without "dep" lines.
    ph.DepMat = std::max(ph.DepMat, static_cast<int32_t>(d[0]));
    // The code stays 1-based: code 2 means Model_Rotations[1], which the reference test checks
    // before it uses the fixture.
    ph.Dep_Rot_Num[q][op] = static_cast<int32_t>(d[2]);
    ph.Dep_Phase[q][op] = d[3];
  }
  for (std::size_t i = 0; i < c.atoms.size(); ++i) {
    Atom_Params& at = Atom(static_cast<int32_t>(i) + 1);
    at.Nki = static_cast<int32_t>(c.atoms[i].waves.size());
    for (std::size_t w = 0; w < c.atoms[i].waves.size(); ++w) {
      const Wave& wave = c.atoms[i].waves[w];
      at.Dvek[w] = wave.kvec;
      at.Dep[w] = wave.set;
      // Value counts from 0 and Atom_Value from 1. The third parameter of the second wave (w = 1,
      // k = 2) is Value[27], which is column 28.
      for (std::size_t k = 0; k < 7; ++k) at.Value[18 + 7 * w + k] = wave.p[k];
    }
  }
}

// Returns the intensity alone; the kernel also leaves its results in Arr, where the tests read
// ASFA, BSFA and DERIV after the call.
float F2(const V3& h, float s2, int32_t icent) {
  float f2 = 0.0f;
  Calc_StrFac_Modulated(1, 1, 1, Phase(1).Nsym, Phase(1).Nat, 0, icent, h, s2, f2);
  return f2;
}

class Modulated_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(Modulated_Test, EqualsTheSupercellReferenceOnMainAndSatelliteReflections) {
  const std::vector<Mod_Case> cases = Read_Cases();
  // Without this check an absent fixture would give no cases, and the loop below would pass
  // without testing anything.
  ASSERT_EQ(cases.size(), 2u);
  // The displacement matrices of the fixture: 2 is -x,-y,z and 3 -x,y,-z.
  EXPECT_EQ(vdl::symmetry::Model_Rotations[1],
            (vdl::math3d::Mat3<int32_t>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(vdl::symmetry::Model_Rotations[2],
            (vdl::math3d::Mat3<int32_t>{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  for (const Mod_Case& c : cases) {
    Load(c);
    ASSERT_EQ(Phase(1).Cen, c.icent) << c.name;
    ASSERT_EQ(Phase(1).Nsym, static_cast<int32_t>(c.ops.size())) << c.name;
    // The "dep" lines name operators by number, so the built list must have the fixture's order or
    // a matrix would go to the wrong operator. Entry m = 5 is row 1, column 2.
    for (std::size_t s = 0; s < c.ops.size(); ++s)
      for (std::size_t m = 0; m < 9; ++m)
        ASSERT_EQ(static_cast<float>(Phase(1).Spg.Operators[s].Rotation[m / 3][m % 3]), c.ops[s][m])
            << c.name;
    for (const Mod_Refl& r : c.refls) {
      const float f2 = F2(r.h, r.s2, c.icent);
      EXPECT_NEAR(Arr.ASFA(1, 1), r.a, 1e-5) << c.name << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      EXPECT_NEAR(Arr.BSFA(1, 1), r.b, 1e-5) << c.name << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      // The absolute term lets a reflection with a reference of zero pass despite rounding.
      EXPECT_NEAR(f2, r.f2, 2e-5 * r.f2 + 1e-5) << c.name;
    }
  }
}

TEST_F(Modulated_Test, CommensurateCell) {
  // Along each axis L is the least common multiple of the components' denominators: 1/4 and 1/6
  // give 12, and whole numbers give 1. With sign 'Y' the second half of the list doesn't count;
  // otherwise 0.2 would turn the 2 into 10.
  const struct {
    std::vector<V3> k;
    char sign;
    std::vector<int32_t> magnetic_only;
    std::array<int32_t, 3> L;
  } cases[] = {
      {{{0.5f, 0, 0}}, 'N', {}, {2, 1, 1}},
      {{{1.0f / 3, 1.0f / 3, 0}}, 'N', {}, {3, 3, 1}},
      {{{1, 0, 2}}, 'N', {}, {1, 1, 1}},
      {{{0.5f, 0, 0}, {0, 0.25f, 0}, {0.2f, 0, 0}, {0, 0, 0.5f}}, 'Y', {}, {2, 4, 1}},
      {{{0.5f, 0, 0}, {0, 0.25f, 0.6f}}, 'N', {2}, {2, 1, 1}},
      {{{0.25f, 0.1f, 0}, {1.0f / 6, 0, 0}}, 'N', {}, {12, 10, 1}},
  };
  for (const auto& c : cases) {
    // A fresh phase for each case, so that a magnetic-only flag doesn't carry over: with vector 2
    // still flagged, the last case would lose its 1/6 and give 4 instead of 12.
    Phase(1) = Phase_Control{};
    Phase(1).Nvk = static_cast<int32_t>(c.k.size());
    Phase(1).Nvk_Sign = c.sign;
    for (std::size_t v = 0; v < c.k.size(); ++v) Phase(1).Prop_Vectors[v] = c.k[v];
    // Numbers from 1: {2} leaves out (0, 0.25, 0.6), whose denominators 4 and 5 would otherwise
    // enlarge the cell.
    for (int32_t v : c.magnetic_only) Phase(1).Kvec_Mag_Flags[static_cast<std::size_t>(v)] = 1;
    EXPECT_EQ(Commensurate_Cell(1), c.L) << c.k.size();
  }
  // The phase still holds the last case, 12 x 10 x 1 = 120 cells, which is accepted. Its two
  // vectors are then overwritten, so Nvk stays right.
  std::string message;
  EXPECT_TRUE(structure_factors::Check_Commensurate_Cell(1, message));
  // 0.123 ~ 6/49, 0.217 ~ 5/23, 0.0913 ~ 1/11: 12397 cells.
  Phase(1).Prop_Vectors[0] = {0.123f, 0.217f, 0.0f};
  Phase(1).Prop_Vectors[1] = {0.0f, 0.0f, 0.0913f};
  EXPECT_EQ(Commensurate_Cell(1), (std::array<int32_t, 3>{49, 23, 11}));
  EXPECT_FALSE(structure_factors::Check_Commensurate_Cell(1, message));
  EXPECT_NE(message.find("(0.1230 0.2170 0.0000) (0.0000 0.0000 0.0913)"), std::string::npos) << message;
}

// Positions, Biso, occupancy, the six betas and every wave parameter
// against central differences, multipliers 1, -1 and 0.5, in the
// Friedel-mean and the single-crystal forms.
TEST_F(Modulated_Test, DerivativesEqualCentralDifferences) {
  const std::array<float, 6> betas = {0.0040f, 0.0030f, 0.0050f, 0.0006f, -0.0004f, 0.0003f};
  for (const Mod_Case& c : Read_Cases()) {
    for (int32_t irf : {0, 4}) {
      Load(c);
      Phase_Pat(1, 1).Irf = irf;
      std::vector<std::pair<int32_t, int32_t>> refined;
      for (int32_t a = 1; a <= Phase(1).Nat; ++a) {
        // Atoms with a betas line; each atom's own, so that a wrong
        // column or atom shows.
        Atom(a).N_t = 2;
        for (int32_t m = 0; m < 6; ++m)
          Atom_Value(a, 13 + m) = betas[static_cast<std::size_t>(m)] * (1.0f + 0.1f * static_cast<float>(a));
        for (int32_t col = 1; col <= 5; ++col) refined.push_back({a, col});
        for (int32_t col = 13; col <= 18; ++col) refined.push_back({a, col});
        // Seven columns for each wave: an atom with two waves refines columns 19 to 32.
        for (int32_t col = 19; col <= 18 + 7 * Atom(a).Nki; ++col) refined.push_back({a, col});
      }
      const std::array<float, 3> mults = {1.0f, -1.0f, 0.5f};
      int32_t n = 0;
      for (auto [a, col] : refined) {
        Atom_Param_No(a, col) = ++n;
        // n is already raised here, so parameters 1, 2, 3 get the multipliers -1, 0.5, 1.
        Atom_Code(a, col) = mults[static_cast<std::size_t>(n % 3)];
      }
      Pcr.NREFPAR = n;
      // Each case needs at least ten reflections for these indices.
      for (std::size_t ir : {std::size_t{1}, std::size_t{4}, std::size_t{9}}) {
        const Mod_Refl& r = c.refls[ir];
        for (int32_t p = 1; p <= n; ++p) Arr.DERIV(p) = 0.0f;
        F2(r.h, r.s2, c.icent);
        // The derivatives are copied before the shifted calls below, which run with the same
        // parameter numbers and can write DERIV again. Slot 0 is unused.
        std::vector<float> d(static_cast<std::size_t>(n) + 1);
        // The largest derivative sets the scale of the tolerance, so that a nearly zero one isn't
        // judged against the rounding noise of the differences.
        float top = 0.0f;
        for (int32_t p = 1; p <= n; ++p) {
          d[static_cast<std::size_t>(p)] = Arr.DERIV(p);
          top = std::max(top, std::abs(Arr.DERIV(p)));
        }
        for (auto [a, col] : refined) {
          // A reference into the run state: assigning to v changes what the kernel reads, so v0
          // must be put back before the next parameter.
          float& v = Atom_Value(a, col);
          const float v0 = v, m = Atom_Code(a, col);
          // Coordinates and betas act through the reflection indices, inside a phase or an
          // exponent, so they get the smaller step.
          const float step = col <= 3 || (col >= 13 && col <= 18) ? 1.0e-4f : 1.0e-3f;
          // The step is taken in the refined parameter, which moves the value by its multiplier.
          // With m = 0.5 and step 0.001 the value moves by 0.0005 each way, and dividing by 0.002
          // gives half the plain derivative, as DERIV should hold.
          v = v0 + m * step;
          const float up = F2(r.h, r.s2, c.icent);
          v = v0 - m * step;
          const float down = F2(r.h, r.s2, c.icent);
          v = v0;
          const float fd = (up - down) / (2.0f * step);
          EXPECT_NEAR(d[static_cast<std::size_t>(Atom_Param_No(a, col))], fd,
                      3e-3f * std::abs(fd) + 1e-3f * top)
              << c.name << " irf " << irf << " atom " << a << " column " << col;
        }
      }
    }
  }
}

}  // namespace
