/*
 * Checks rotations, B and UB matrices and diffractometer angles against numbers from a text
 * fixture and against a second calculation in double. Fixture parses the file, All selects the
 * records of one key, and Matrix, Vector and Cell cut typed values out of a record's flat number
 * list at fixed offsets. For the angles, UB carries a reflection into the laboratory, Chain or Rz
 * turns it by the returned crystal angles, and the result must land on the point that Detector
 * gives for the returned detector angles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace {

using namespace vdl::sxtal_geometry;
namespace cell = vdl::cell;

struct Record {
  std::string key;
  std::vector<double> v;
};

// The records of the fixture written by tools/sxtal_geometry/make_geometry.py.
const std::vector<Record>& Fixture() {
  // The static local is filled on the first call and then kept, so the pointers handed out by All
  // stay valid from one test to the next.
  static const std::vector<Record> records = [] {
    std::vector<Record> out;
    std::ifstream in(std::string(QS_TEST_DATA) + "/geometry.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      Record r;
      words >> r.key;
      // Reading stops at the first word that is not a number, so the length of v tells how many
      // values the line held.
      double x = 0;
      while (words >> x) r.v.push_back(x);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return records;
}

// A key that is not in the fixture gives an empty list; callers that take front() rely on at least
// one record.
std::vector<const Record*> All(const std::string& key) {
  std::vector<const Record*> out;
  for (const Record& r : Fixture())
    if (r.key == key) out.push_back(&r);
  return out;
}

// Takes nine values row by row from position at: m[1][2] comes from v[at + 5].
Mat3R Matrix(const std::vector<double>& v, std::size_t at) {
  Mat3R m{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = static_cast<float>(v[at + 3 * i + j]);
  return m;
}

Vec3R Vector(const std::vector<double>& v, std::size_t at) {
  return {static_cast<float>(v[at]), static_cast<float>(v[at + 1]), static_cast<float>(v[at + 2])};
}

// Six values from position at: three lengths, then three angles in degrees.
cell::Cell_Type Cell(const std::vector<double>& v, std::size_t at) {
  cell::Cell_Type c;
  cell::Set_Crystal_Cell(Vector(v, at), Vector(v, at + 3), c);
  return c;
}

void Expect_Matrix(const Mat3R& got, const Mat3R& want, double tol, const std::string& what) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      EXPECT_NEAR(got[i][j], want[i][j], tol) << what << " (" << i << "," << j << ")";
}

// The goniometer chain in double, written out apart from the module:
// Omega(w) X(c) Phi(p) v, Omega and Phi turning by -a about z, X by c about y.
using V3 = std::array<double, 3>;
// With a = 90 the x axis goes to -y, the same sense as Phi_Matrix.
V3 Rz(double a, const V3& v) {
  const double r = a * M_PI / 180, c = std::cos(r), s = std::sin(r);
  return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}
// With a = 90 the z axis goes to x, the same sense as Chi_Matrix.
V3 Ry(double a, const V3& v) {
  const double r = a * M_PI / 180, c = std::cos(r), s = std::sin(r);
  return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}
// Phi acts first on the crystal vector and omega last; the rotations do not commute, so the
// nesting order matters.
V3 Chain(double w, double c, double p, const V3& v) { return Rz(w, Ry(c, Rz(p, v))); }
// Diffracted minus incident beam, each of length 1/wave, with the incident beam along +y. For wave
// 1, g = 90 and n = 0 this is (1, -1, 0), of length 2 sin 45.
V3 Detector(double wave, double g, double n) {
  const double gr = g * M_PI / 180, nr = n * M_PI / 180;
  return {std::sin(gr) * std::cos(nr) / wave, (std::cos(gr) * std::cos(nr) - 1) / wave, std::sin(nr) / wave};
}
V3 D(const Vec3R& v) { return {v[0], v[1], v[2]}; }
Vec3R Times3(const Mat3R& m, const Vec3R& h) { return vdl::math3d::Mat_Vec(m, h); }
// Sums in double over the float matrix, so the reference vector does not pick up the rounding of a
// float product.
V3 Times(const Mat3R& m, const V3& h) {
  V3 z{};
  for (std::size_t i = 0; i < 3; ++i) z[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return z;
}
double Distance(const V3& a, const V3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}
// Distance on the circle, from 0 to 180: for 179 and -179 the remainder is 358 and the result 2.
double Angle_Difference(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

TEST(SxtalGeometry, RotationsAreScipysAboutZYX) {
  const auto rows = All("rotation");
  // Without this check a fixture with no rotation records would pass, since the loop would have
  // nothing to compare.
  ASSERT_FALSE(rows.empty());
  for (const Record* r : rows) {
    // A record holds the angle and then the three matrices, nine values each, at 1, 10 and 19.
    const auto a = static_cast<float>(r->v[0]);
    Expect_Matrix(Phi_Matrix(a), Matrix(r->v, 1), 1e-6, "Phi");
    Expect_Matrix(Chi_Matrix(a), Matrix(r->v, 10), 1e-6, "Chi");
    Expect_Matrix(Psi_Matrix(a), Matrix(r->v, 19), 1e-6, "Psi");
  }
}

TEST(SxtalGeometry, BMatrixMetricAndCellsOfUB) {
  for (const Record* r : All("cell")) {
    const cell::Cell_Type c = Cell(r->v, 0);
    const Mat3R b = B_Matrix_From_Cell(c);
    // Exact comparison is right here, because the elements below the diagonal are written as
    // literal zeros and not computed.
    EXPECT_EQ(b[1][0], 0.0f);
    EXPECT_EQ(b[2][0], 0.0f);
    EXPECT_EQ(b[2][1], 0.0f);
    const Mat3R g = vdl::math3d::Mat_Mul(vdl::math3d::Transpose(b), b);
    const Mat3R gstar = Matrix(r->v, 6);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(g[i][j], gstar[i][j], 2e-6 + 1e-5 * std::abs(gstar[i][j]));
    Expect_Matrix(b, c.BL_M, 1e-6, "BL_M");
    std::array<float, 6> dcell{}, rcell{};
    // The matrix at 15 is applied on the left as an orientation. It cancels in the metric, so the
    // cell read back must be the one that went in. No unit is given, so nothing is listed.
    Write_UB_Parameters(vdl::math3d::Mat_Mul(Matrix(r->v, 15), b), std::nullopt, &dcell, &rcell);
    for (std::size_t k = 0; k < 6; ++k) {
      // Lengths are held to a relative tolerance, angles to an absolute one in degrees.
      const double tol = k < 3 ? 2e-5 : 2e-3;
      EXPECT_NEAR(dcell[k], r->v[24 + k], tol * (k < 3 ? r->v[24 + k] : 1.0)) << "direct " << k;
      EXPECT_NEAR(rcell[k], r->v[30 + k], tol * (k < 3 ? r->v[30 + k] : 1.0)) << "reciprocal " << k;
    }
  }
}

TEST(SxtalGeometry, UBFromTwoReflectionsAndFromAZoneAxis) {
  for (const Record* r : All("two")) {
    const cell::Cell_Type c = Cell(r->v, 0);
    Mat3R ub{};
    bool ok = false;
    std::string message;
    // Record layout: cell at 0, wavelength at 6, the two reflections at 7 and 10, omega at 13,
    // expected UB at 14.
    UB_From_Two_Reflections(static_cast<float>(r->v[6]), c, Vector(r->v, 7), Vector(r->v, 10),
                            static_cast<float>(r->v[13]), ub, ok, message);
    ASSERT_TRUE(ok) << message;
    Expect_Matrix(ub, Matrix(r->v, 14), 2e-5, "two reflections");
  }
  for (const Record* r : All("zone")) {
    const cell::Cell_Type c = Cell(r->v, 0);
    Mat3I zone{};
    // Column 0 carries the zone axis in; the other two columns are filled by the call.
    for (std::size_t i = 0; i < 3; ++i) zone[i][0] = static_cast<std::int32_t>(r->v[7 + i]);
    Mat3R ub{};
    bool ok = false;
    std::string message;
    UB_From_Zone_Axis(static_cast<float>(r->v[6]), c, zone, Vector(r->v, 10), static_cast<float>(r->v[13]),
                      ub, ok, message);
    ASSERT_TRUE(ok) << message;
    // The in-plane basis may come out in either sense, which turns the zone axis up or down, so
    // the fixture holds a UB for each.
    const Mat3R up = Matrix(r->v, 14), down = Matrix(r->v, 23);
    double du = 0, dd = 0;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        du = std::max(du, static_cast<double>(std::abs(ub[i][j] - up[i][j])));
        dd = std::max(dd, static_cast<double>(std::abs(ub[i][j] - down[i][j])));
      }
    // The largest deviation is kept per candidate, so the whole matrix has to agree with one of
    // them; elements cannot be matched partly to each.
    EXPECT_LT(std::min(du, dd), 2e-5);
  }
  // Co-linear reflections and a reflection outside the zone.
  const cell::Cell_Type c = Cell(All("two").front()->v, 0);
  Mat3R ub{};
  // Starts true, so the refusal has to be written by the call.
  bool ok = true;
  std::string message;
  UB_From_Two_Reflections(1.0f, c, {1, 1, 0}, {2, 2, 0}, 10.0f, ub, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "The two provided reflections are co-linear, no UB-matrix can be calculated");
  Mat3I zone{};
  zone[2][0] = 1;
  // The product of (1,0,1) with the axis [0,0,1] is 1, far over the 0.01 allowed for a reflection
  // in the zone.
  UB_From_Zone_Axis(1.0f, c, zone, {1, 0, 1}, 10.0f, ub, ok, message);
  EXPECT_FALSE(ok);
  EXPECT_EQ(
      message,
      "The given reflection:    1.000   0.000   1.000 is not perpendicular to:    0.000   0.000   1.000");
}

struct Crystal {
  float wave;
  Mat3R ub;
  std::vector<const Record*> h;
};

Crystal The_Crystal() {
  const Record* c = All("crystal").front();
  return {static_cast<float>(c->v[6]), Matrix(c->v, 7), All("h")};
}

// Angles that bring z1 onto the detector vector reproduce it within a small
// fraction of its length.
void Expect_On_Detector(const V3& lab, double wave, double gamma, double nu, const std::string& what, int k) {
  const V3 det = Detector(wave, gamma, nu);
  // The tolerance is absolute for vectors shorter than 1 and relative to the length above that.
  const double scale = std::max(1.0, std::sqrt(det[0] * det[0] + det[1] * det[1] + det[2] * det[2]));
  EXPECT_LT(Distance(lab, det), 2e-5 * scale) << what << " reflection " << k;
}

TEST(SxtalGeometry, AnglesOfRandomReflectionsReachTheDetector) {
  const Crystal x = The_Crystal();
  ASSERT_EQ(x.h.size(), 10000u);
  int reached[4] = {0, 0, 0, 0}, fixed_nu = 0, normal = 0, normal_hkl = 0, laue = 0;
  for (std::size_t k = 0; k < x.h.size(); ++k) {
    const auto& v = x.h[k]->v;
    const Vec3R h = Vector(v, 0);
    const V3 z1 = Times(x.ub, D(h));
    const int ki = static_cast<int>(k);
    for (std::int32_t geom = 1; geom <= 4; ++geom) {
      float tth = 0, om = 0, chi = 0, phi = 0;
      // The start value -9 makes a code that was not written count as not reached.
      std::int32_t code = -9;
      Angles_From_HKL(h, tth, om, chi, phi, code, x.wave, &x.ub, geom);
      if (code != 0) continue;
      ++reached[geom - 1];
      Expect_On_Detector(Chain(om, chi, phi, z1), x.wave, tth, 0, "geometry " + std::to_string(geom), ki);
      // Some reflections carry four reference angles after the indices; they belong to geometry 1.
      if (geom == 1 && v.size() == 7) {
        EXPECT_NEAR(tth, v[3], 2e-3) << k;
        EXPECT_NEAR(om, v[4], 2e-3) << k;
        EXPECT_LT(Angle_Difference(chi, v[5]), 2e-3) << k;
        EXPECT_LT(Angle_Difference(phi, v[6]), 2e-3) << k;
      }
    }
    // The detector lifted to nu.
    const auto nu = static_cast<float>(static_cast<int>(k % 9) * 10 - 40);
    // nu depends on the index through k % 9 and covers -40 to 40 in steps of 10: k = 0 gives -40
    // and k = 4 gives 0.
    float chi = 0, phi = 0, gamma = 0, om = 0;
    std::int32_t code = -9;
    Angles_Fixed_Nu(x.wave, Times3(x.ub, h), nu, chi, phi, gamma, om, code);
    if (code == 0) {
      ++fixed_nu;
      Expect_On_Detector(Chain(om, chi, phi, z1), x.wave, gamma, nu, "fixed nu", ki);
    }
    // Normal beam: only omega turns the crystal.
    float g = 0, w = 0, n = 0;
    Normal_Beam_Angles(x.wave, Times3(x.ub, h), g, w, n, code);
    if (code == 0) {
      ++normal;
      Expect_On_Detector(Rz(w, z1), x.wave, g, n, "normal beam", ki);
    }
    std::int32_t sense = 1;
    std::array<float, 4> angles{};
    // The angles come back in the order gamma, omega, nu.
    Normal_Beam_Angles_HKL(x.wave, x.ub, h, sense, angles, code);
    if (code == 0) {
      ++normal_hkl;
      Expect_On_Detector(Rz(angles[1], z1), x.wave, angles[0], angles[2], "normal beam hkl", ki);
    }
    // Laue: the vector itself in the laboratory at all angles zero.
    float wave = 0;
    // code still holds the result of the normal beam call, so it is cleared before the Laue call.
    code = 0;
    // Here the wavelength is a result, so the check uses the returned wave instead of that of the
    // crystal.
    Laue_Angles(Times3(x.ub, h), wave, g, n, code);
    if (code == 0) {
      ++laue;
      Expect_On_Detector(z1, wave, g, n, "Laue", ki);
    }
  }
  // Settings that are refused are skipped above; these floors make the test fail if too few
  // reflections were compared.
  for (int geom = 0; geom < 4; ++geom) EXPECT_GT(reached[geom], 5000) << geom + 1;
  EXPECT_GT(fixed_nu, 3000);
  EXPECT_GT(normal, 5000);
  EXPECT_GT(normal_hkl, 5000);
  EXPECT_GT(laue, 2000);
}

}  // namespace
