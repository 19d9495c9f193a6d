// SASH objects against scipy quadratures over the sphere of their density
// times the plane wave (real and cubic harmonics, turned frames), and their
// derivatives against central differences.
#include "qd/structure_factors/object_harmonics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using qd::structure_factors::Calc_Object_FF_Ylm;
using qd::structure_factors::Column_Derivs;
using V3 = vdl::math3d::Vec3<float>;

// One quadrature record. lmp[k] and c[k] describe the same term, so the two vectors keep equal
// length. The angles stay at 90 degrees unless the record gives others.
struct Sash_Case {
  std::string kind;
  V3 cell{}, angles{90.0f, 90.0f, 90.0f}, h{};
  float radius = 0.0f;
  Mat3R frame{};
  std::vector<std::array<int32_t, 3>> lmp;
  std::vector<float> c;
  double re = 0.0, im = 0.0;
};

std::vector<Sash_Case> Read_Cases() {
  std::ifstream in(QS_TEST_DATA "/harmonic_quadrature.txt");
  std::vector<Sash_Case> out;
  for (std::string line; std::getline(in, line);) {
    // "oblique" records give the angles of a triclinic cell.
    const bool oblique = line.rfind("oblique", 0) == 0;
    if (line.rfind("case", 0) != 0 && !oblique) continue;
    // Drops the leading word by its length, 7 letters for "oblique" and 4 for "case", so the
    // stream starts at the kind.
    std::istringstream is(line.substr(oblique ? 7 : 4));
    Sash_Case c;
    is >> c.kind;
    for (float& x : c.cell) is >> x;
    // Only oblique records hold angles. Reading them from a "case" record would take h as the
    // angles and shift every later field.
    if (oblique)
      for (float& x : c.angles) is >> x;
    for (float& x : c.h) is >> x;
    is >> c.radius;
    for (auto& row : c.frame)
      for (float& x : row) is >> x;
    int n = 0;
    is >> n;
    for (int k = 0; k < n; ++k) {
      std::array<int32_t, 3> t{};
      float v = 0.0f;
      is >> t[0] >> t[1] >> t[2] >> v;
      c.lmp.push_back(t);
      c.c.push_back(v);
    }
    is >> c.re >> c.im;
    out.push_back(c);
  }
  return out;
}

// Atom 1 as the SASH object of c with scale p, its species a neutron one of
// length b and imaginary part bi.
void Load(const Sash_Case& c, float p, float b, float bi) {
  // Clears the whole control record, NREFPAR included, so a caller that wants derivatives has to
  // set NREFPAR after Load.
  Pcr = Pcr_Control{};
  Phase(1) = Phase_Control{};
  vdl::cell::Set_Crystal_Cell(c.cell, c.angles, Phase(1).Cell);
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Jtyp = 1;
  Scatt(1, 1) = Scatt_Tables{};
  Scatt(1, 1).Scat_Val1 = b;
  Scatt(1, 1).Scat_Val2 = bi;
  Sash_Objects.assign(1, Sash_Object{});
  Sash_Object& s = Sash_Objects[0];
  s.Kind = c.kind;
  s.N_Terms = static_cast<int32_t>(c.lmp.size());
  for (std::size_t k = 0; k < c.lmp.size(); ++k) s.Triples[k] = c.lmp[k];
  s.Frame = c.frame;
  Atom(1) = Atom_Params{};
  Atom(1).Atom_Type = "SASH";
  Atom(1).Spc = 1;
  // Column 19 holds the radius, 20 the scale and 21 onwards the coefficients in the order of the
  // triples: three terms fill 21 to 23.
  Atom_Value(1, 19) = c.radius;
  Atom_Value(1, 20) = p;
  for (std::size_t k = 0; k < c.c.size(); ++k) Atom_Value(1, 21 + static_cast<int32_t>(k)) = c.c[k];
}

// (sin theta / lambda)^2 of the case's h in its cell (loaded).
float S2(const Sash_Case& c) {
  // Reads the cell that Load has set, so Load of the same case must come first. The double sum is
  // 1/d^2, and a quarter of it is the result: a cubic cell of edge 2 with h = (1, 0, 0) gives 0.25
  // * 0.25 = 0.0625.
  const Mat3R& g = Phase(1).Cell.GR;
  float s = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) s += c.h[i] * g[i][j] * c.h[j];
  return 0.25f * s;
}

class Harmonic_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(Harmonic_Test, TermsEqualQuadraturesOverTheSphere) {
  const std::vector<Sash_Case> cases = Read_Cases();
  ASSERT_EQ(cases.size(), 7u);
  // 2 sqrt(pi) times the scale 1.3 handed to Load, about 4.608. The records hold the integral
  // without this factor, so the tolerance is scaled by it too.
  const double s = 3.544907701811032 * 1.3;
  for (const Sash_Case& c : cases) {
    Load(c, 1.3f, 1.0f, 0.0f);
    float fr = 0.0f, fi = 0.0f;
    Calc_Object_FF_Ylm(1, 1, -1, 1, S2(c), c.h, fr, fi);
    EXPECT_NEAR(fr, s * c.re, 2e-5 * s) << c.kind << " h " << c.h[0];
    EXPECT_NEAR(fi, s * c.im, 2e-5 * s) << c.kind << " h " << c.h[0];
  }
}

TEST_F(Harmonic_Test, DerivativesEqualCentralDifferences) {
  Pcr.NREFPAR = 1;
  for (const Sash_Case& c : Read_Cases()) {
    // Both parts of the scattering length are non-zero here, so a derivative that dropped the
    // imaginary one would show.
    Load(c, 0.8f, 0.6f, 0.3f);
    Pcr.NREFPAR = 1;
    // With three coefficients the last column is 23.
    const int32_t last = 20 + static_cast<int32_t>(c.c.size());
    for (int32_t col = 19; col <= last; ++col) Atom_Param_No(1, col) = col;
    Column_Derivs dr{}, di{};
    float fr = 0.0f, fi = 0.0f;
    Calc_Object_FF_Ylm(1, 1, -1, 1, S2(c), c.h, fr, fi, &dr, &di);
    for (int32_t col = 19; col <= last; ++col) {
      float& v = Atom_Value(1, col);
      const float v0 = v, step = 1.0e-3f;
      float ur = 0.0f, ui = 0.0f, dnr = 0.0f, dni = 0.0f;
      v = v0 + step;
      Calc_Object_FF_Ylm(1, 1, -1, 1, S2(c), c.h, ur, ui);
      v = v0 - step;
      Calc_Object_FF_Ylm(1, 1, -1, 1, S2(c), c.h, dnr, dni);
      // Restored from the saved value, not by adding the step back, so no rounding carries into
      // the next column.
      v = v0;
      // The derivative arrays are indexed by column less one, not by parameter number: column 19
      // is in dr[18].
      const std::size_t k = static_cast<std::size_t>(col - 1);
      EXPECT_NEAR(dr[k], (ur - dnr) / (2.0f * step), 2e-3f) << c.kind << " column " << col;
      EXPECT_NEAR(di[k], (ui - dni) / (2.0f * step), 2e-3f) << c.kind << " column " << col;
    }
    // Without both outputs no derivative is formed; a zero scale still has
    // its exact scale derivative.
    Atom_Value(1, 20) = 0.0f;
    Calc_Object_FF_Ylm(1, 1, -1, 1, S2(c), c.h, fr, fi, &dr, &di);
    EXPECT_EQ(fr, 0.0f);
    // Entry 19 is column 20, the scale. The amplitude is linear in the scale, so its derivative
    // does not vanish with it.
    EXPECT_NE(dr[19] * dr[19] + di[19] * di[19], 0.0f) << c.kind;
    // The filler shows that the call clears dr even when it forms no derivative, instead of
    // leaving old values there.
    dr.fill(7.0f);
    Calc_Object_FF_Ylm(1, 1, -1, 1, S2(c), c.h, fr, fi, &dr, nullptr);
    for (float x : dr) EXPECT_EQ(x, 0.0f);
  }
}

}  // namespace
