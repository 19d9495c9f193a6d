/*
 * Exercises crystal settings, return codes, area detector conversions and the UB listing, mostly
 * by carrying a result back to where it started. Vectors are turned with Z4_From_Z1 by the
 * returned angles and compared with a known direction or with the detector vector of
 * Z4_From_Gamma_Nu. Other cases pin the codes and the values left behind when input is refused.
 * Current_Orient, Current_Instrm and Detector_In_Use are shared state that tests here write and do
 * not restore, so a new test has to set what it relies on first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace {

using namespace vdl::sxtal_geometry;
namespace instrument = vdl::instrument;

// Takes the shorter way round the circle: 350 and 10 differ by 340 directly, and the result is 20.
double Angle_Difference(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

float Length(const Vec3R& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A general matrix with no zero elements, so that mixed-up rows, columns or signs show in the
// results.
const Mat3R Some_UB{{{0.12f, -0.03f, 0.05f}, {0.04f, 0.15f, -0.02f}, {-0.06f, 0.01f, 0.11f}}};

TEST(SxtalSettings, PsiTurnsAboutTheScatteringVectorAndReadsBack) {
  int checked = 0;
  for (int k = 0; k < 200; ++k) {
    // The last index runs from 1 to 3, so the null reflection does not occur in this loop.
    const Vec3R h{static_cast<float>(k % 5 - 2), static_cast<float>(k % 7 - 3),
                  static_cast<float>(k % 3 + 1)};
    const Vec3R z1 = vdl::math3d::Mat_Vec(Some_UB, h);
    float tth = 0, om = 0, chi = 0, phi = 0;
    std::int32_t code = 0;
    Angles_From_HKL(h, tth, om, chi, phi, code, 1.5f, &Some_UB, 1);
    // Reflections that geometry 1 refuses are left out; the count after the loop guards against
    // leaving out too many.
    if (code != 0) continue;
    // Spreads psi over -180 to 179: k = 1 gives -143 and k = 10 gives -170.
    const float psi = static_cast<float>(k * 37 % 360) - 180.0f;
    // The bisecting angles go in as start values and are overwritten; om, chi and phi are kept for
    // the comparison.
    float w = om, c = chi, p = phi;
    Angles_For_Psi(h, z1, psi, Some_UB, w, c, p, code);
    ASSERT_EQ(code, 0);
    // The scattering vector stays where the bisecting setting put it.
    const Vec3R before = Z4_From_Z1(z1, om, chi, phi), after = Z4_From_Z1(z1, w, c, p);
    EXPECT_LT(Length(Minus(before, after)), 1e-4f * Length(before)) << k;
    // At chi 0 or 180 the omega and phi axes lie along one line, so the two angles are not
    // determined separately. Reading psi back is not tested there.
    if (std::abs(std::sin(c * M_PI / 180)) < 1e-3) continue;
    float back = 0;
    Psi_From_Angles(h, z1, w, c, p, Some_UB, back, code);
    EXPECT_LT(Angle_Difference(back, psi), 1e-2) << k;
    ++checked;
  }
  EXPECT_GT(checked, 50);
  float w = 0, c = 0, p = 0;
  std::int32_t code = 0;
  // A null reflection has no direction to turn about and must give -1.
  Angles_For_Psi({0, 0, 0}, {0, 0, 0}, 10.0f, Some_UB, w, c, p, code);
  EXPECT_EQ(code, -1);
}

TEST(SxtalSettings, FourCircleAndNormalBeamRoundTrips) {
  float gamma = 0, om = 0, nu = 0;
  std::int32_t code = -9;
  // With 2theta 60 and chi 20, sin nu = 2 sin 30 sin 20, so nu is 20. From cos gamma cos nu = cos
  // 60 follows cos gamma = 0.5321 and gamma = 57.853.
  Four_Circle_To_Normal_Beam(60.0f, 30.0f, 20.0f, 40.0f, gamma, om, nu, code);
  ASSERT_EQ(code, 0);
  EXPECT_NEAR(gamma, 57.853f, 1e-3);
  EXPECT_NEAR(om, 72.147f, 1e-3);
  EXPECT_NEAR(nu, 20.0f, 1e-4);
  for (int k = 0; k < 500; ++k) {
    const float tth = 5.0f + static_cast<float>(k % 150), chi = static_cast<float>(k * 7 % 140) - 70.0f;
    const float phi = static_cast<float>(k * 13 % 360) - 180.0f;
    // Omega is passed as half of 2theta, the bisecting setting.
    Four_Circle_To_Normal_Beam(tth, tth / 2, chi, phi, gamma, om, nu, code);
    // Where 2 sin theta sin chi exceeds 1 in size there is no nu: 2theta 120 with chi 63 would
    // need sin nu = 1.54.
    if (code != 0) continue;
    float t2 = 0, w2 = 0, c2 = 0, p2 = 0;
    Normal_Beam_To_Four_Circle(gamma, om, nu, t2, w2, c2, p2, code);
    ASSERT_EQ(code, 0) << k;
    EXPECT_NEAR(t2, tth, 2e-3) << k;
    EXPECT_NEAR(c2, chi, 2e-2) << k;
    EXPECT_LT(Angle_Difference(p2, phi), 2e-2) << k;
  }
  // The divisions by sin theta and cos nu are refused.
  float a = 0, b = 0, c = 0, d = 0;
  // gamma and nu both 0 mean no deflection, so theta is 0 and the scattering vector has no
  // direction.
  Normal_Beam_To_Four_Circle(0.0f, 10.0f, 0.0f, a, b, c, d, code);
  EXPECT_EQ(code, 1);
  Four_Circle_To_Normal_Beam(0.0f, 0.0f, 10.0f, 10.0f, gamma, om, nu, code);
  EXPECT_EQ(code, 3);
  // With 2theta 60 and chi 90, sin nu = 2 sin 30 = 1, so nu is 90 and cos nu vanishes.
  Four_Circle_To_Normal_Beam(60.0f, 30.0f, 90.0f, 10.0f, gamma, om, nu, code);
  EXPECT_EQ(code, 2);
}

TEST(SxtalSettings, EdgeCasesOfTheAngleRoutines) {
  // The outputs start at values other than the expected ones, so a result that was not written is
  // noticed.
  float tth = 1, om = 1, chi = 0, phi = 1;
  std::int32_t code = -9;
  // The vector lies along the phi axis: phi has no effect on it and is set to 0, while chi 90
  // brings it into the plane. omega is theta, with sin theta = 0.1 / 2.
  Bisecting_Angles_From_Z1(1.0f, {0, 0, 0.1f}, tth, om, chi, phi, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(chi, 90.0f);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_NEAR(om, std::asin(0.05) * 180 / M_PI, 1e-5);
  float g = 0, w = 0, n = 0;
  // Turning omega about z cannot move a vector that lies along z, hence the refusal.
  Normal_Beam_Angles(1.0f, {0, 0, 0.5f}, g, w, n, code);
  EXPECT_EQ(code, -1);
  Normal_Beam_Angles(1.0f, {0.3f, -0.2f, 0}, g, w, n, code);
  ASSERT_EQ(code, 0);
  // The vector has no z component, so nu is 0 and gamma is the full 2theta; 0.13 is the squared
  // length, 0.09 + 0.04.
  EXPECT_NEAR(g, 2 * std::asin(0.5 * std::sqrt(0.13)) * 180 / M_PI, 1e-4);
  float d = 0, theta = 0;
  code = 0;
  // For the (1,1,0) planes of a cubic cell of edge 4, d is 4 / sqrt(2) = 2.8284.
  D_Spacing_From_Cell(1.0f, {1, 1, 0}, {4, 4, 4, 90, 90, 90}, d, theta, code);
  EXPECT_NEAR(d, 2.8284f, 1e-4);
  float wave = 1;
  // The y component of a detector vector is (cos gamma cos nu - 1) / wave and cannot be positive,
  // so y = 0.2 fits no wavelength. The wave is then set to 0.
  Laue_Angles({0.1f, 0.2f, 0}, wave, g, n, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(wave, 0.0f);
  Vec3R r1{9, 9, 9}, r2{};
  const Mat3R id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // (0,0,2) is parallel to the default reference 001, so 010 takes its place; (1,0,0) below keeps
  // the default.
  Reference_Vectors({0, 0, 2}, id, r1, r2, code);
  EXPECT_EQ(r1, (Vec3R{0, 1, 0}));
  Reference_Vectors({1, 0, 0}, id, r1, r2, code);
  EXPECT_EQ(r1, (Vec3R{0, 0, 1}));
  Reference_Vectors({0, 0, 0}, id, r1, r2, code);
  EXPECT_EQ(code, -1);
  Vec3R p{1, 2, 3}, q{2, 4, 6};
  Mat3R t{};
  // q is twice p, so the two span no plane and t must keep its zeros.
  Orthonormal_Triad(p, q, t, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(t, Mat3R{});
  // Geometry 2 on the other half of the chi circle, with the chi maximum 200.
  const Mat3R ub{{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  // The vector (0.1, 0, 0.1) reaches the same place with chi 45 and phi 0 or with chi 180 - 45 =
  // 135 and phi 180; geometry 2 takes the latter.
  Angles_From_HKL({1, 0, 1}, tth, om, chi, phi, code, 1.0f, &ub, 2);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(chi, 135.0f, 1e-4);
  EXPECT_NEAR(phi, 180.0f, 1e-4);
  Angles_From_HKL({5, 0, -1}, tth, om, chi, phi, code, 1.0f, &ub, 2);
  EXPECT_NEAR(chi, 191.3099f, 1e-3);  // -168.69 + 360
  // The 000 reflection, and no orientation set, are refused.
  Angles_From_HKL({0, 0, 0}, tth, om, chi, phi, code, 1.0f, &ub, 1);
  EXPECT_EQ(code, 2);
  // The short form of Angles_From_HKL used below takes wavelength, UB and limits from the current
  // instrument, so clearing the orientation must give code 3.
  instrument::Current_Orient = instrument::Orientation{};
  Angles_From_HKL({1, 0, 0}, tth, om, chi, phi, code);
  EXPECT_EQ(code, 3);
  instrument::Set_Instrument_UB_Plain(1.0f, ub);
  instrument::Current_Instrm.igeom = 1;
  // Entry 0 limits 2theta and entry 2 limits chi. (1,0,0) needs a 2theta of about 5.7 and passes.
  instrument::Current_Instrm.ang_limits[0] = {0.0f, 10.0f};
  instrument::Current_Instrm.ang_limits[2] = {-90.0f, 90.0f};
  Angles_From_HKL({1, 0, 0}, tth, om, chi, phi, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(tth, 2 * std::asin(0.05) * 180 / M_PI, 1e-4);
  Angles_From_HKL({3, 0, 0}, tth, om, chi, phi, code);  // 2theta 17.5 beyond the arm's 10
  EXPECT_EQ(code, 1);
}

TEST(SxtalSettings, RotationScanTakesTheSecondSettingWithinTheLimits) {
  vdl::numerics::Array2_R limits(2, 3);
  // omega within 0..180 only: the first solutions of this scan have omega < 0.
  const float lim[2][3] = {{0, -180, -180}, {180, 180, 180}};
  // Row 0 holds the minima and row 1 the maxima; the columns are omega, chi and phi.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) limits(i, j) = lim[i][j];
  constexpr int n = 19;
  std::array<float, n> scan{}, om{}, chi{}, phi{};
  std::array<bool, n> valid{};
  Mat3R r0{};
  std::int32_t code = -9;
  const Vec3R v{0.3f, -0.5f, 0.8f};
  Rotation_Scan_Angles(v, 20.0f, -90.0f, 90.0f, n, limits, scan, om, chi, phi, valid, &r0, code);
  ASSERT_EQ(code, 0);
  // The axis lies in the yz plane, 20 degrees from z towards y, matching the second argument of
  // the call.
  const Vec3R u{0, static_cast<float>(std::sin(20 * M_PI / 180)),
                static_cast<float>(std::cos(20 * M_PI / 180))};
  int n_valid = 0;
  for (int k = 0; k < n; ++k) {
    // Only points flagged valid are checked; the count below makes sure that there is at least
    // one.
    if (!valid[static_cast<std::size_t>(k)]) continue;
    ++n_valid;
    EXPECT_GE(om[static_cast<std::size_t>(k)], 0.0f);
    // The setting turns v onto the axis whatever the scan angle.
    const Vec3R z = Z4_From_Z1(v, om[static_cast<std::size_t>(k)], chi[static_cast<std::size_t>(k)],
                               phi[static_cast<std::size_t>(k)]);
    const float s = Length(v);
    EXPECT_LT(Length(Minus(z, {u[0] * s, u[1] * s, u[2] * s})), 1e-4f) << k;
  }
  EXPECT_GT(n_valid, 0);
  // A scan of one point is refused with 1, and one with more points than the arrays hold with 2.
  Rotation_Scan_Angles(v, 20.0f, 0.0f, 10.0f, 1, limits, scan, om, chi, phi, valid, nullptr, code);
  EXPECT_EQ(code, 1);
  Rotation_Scan_Angles(v, 20.0f, 0.0f, 10.0f, n + 1, limits, scan, om, chi, phi, valid, nullptr, code);
  EXPECT_EQ(code, 2);
}

TEST(SxtalSettings, FlatConeSetsTheAxisAndReachesTheDetector) {
  Vec3R uvw{0, 0, -1};
  const Vec3R z1 = vdl::math3d::Mat_Vec(Some_UB, Vec3R{1, 0, 1});
  float psi = 0, chi = 0, phi = 0, mu = 0, om = 0, nu = 0;
  std::int32_t code = -9;
  // uvw is both input and output. The reflection (1,0,1) gives -1 with [0,0,-1], which is why the
  // sign is turned.
  Flat_Cone_Angles(1.2f, z1, Some_UB, uvw, psi, chi, phi, mu, om, nu, code);
  ASSERT_EQ(code, 0);
  // The axis pointed away from the reflection: it comes back negated.
  EXPECT_EQ(uvw, (Vec3R{0, 0, 1}));
  // mu takes the place of gamma here, so the turned reflection must match the detector vector at
  // mu and nu.
  const Vec3R z4 = Z4_From_Z1(z1, om, chi, phi), det = Z4_From_Gamma_Nu(1.2f, mu, nu);
  EXPECT_LT(Length(Minus(z4, det)), 1e-4f * Length(det));
}

// ---------------------------------------------------------------------------
// Area detectors.

TEST(SxtalPixels, FlatDetectorAnglesAndRoundTripsOfTheThreeTypes) {
  std::int32_t code = -9;
  // With 101 pixels counted from 0 the centre is pixel 50, which has to look exactly along the
  // detector arm.
  Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 101, 101, 2, &code);
  ASSERT_EQ(code, 0);
  float gamma = 0, nu = 0, x = 0, z = 0, px = 50, pz = 50;
  Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, px, pz, code);
  EXPECT_FLOAT_EQ(gamma, 30.0f);
  EXPECT_FLOAT_EQ(nu, 0.0f);
  px = 40;
  Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, px, pz, code);
  // Ten pixels of size 1 at distance 100 give atan(0.1) = 5.7106. A smaller px lies at larger
  // gamma, so the angle is added to 30.
  EXPECT_NEAR(gamma, 35.7106f, 1e-4);
  px = 50, pz = 60;  // rows of a flat detector grow upwards
  Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, px, pz, code);
  EXPECT_GT(nu, 0.0f);
  for (std::int32_t type = 1; type <= 3; ++type) {
    Set_Detector_Geometry(250.0f, 0.8f, 1.2f, 120, 64, type, &code);
    // The offsets are put in after the geometry call, so that the round trip must also undo
    // shifts.
    Detector_In_Use.x_offset = 1.5f;
    Detector_In_Use.y_offset = -2.0f;
    Detector_In_Use.z_offset = 0.75f;
    for (const auto& [g0, g, n] : {std::array<float, 3>{40, 45, 3}, {40, 32, -5}, {-20, -12, 1}}) {
      float gg = g, nn = n, xx = 0, zz = 0, ppx = 0, ppz = 0;
      // Mode -1 goes from angles to pixel and mode 0 from pixel to angles; the pixel found here
      // feeds the second call.
      Convert_Pixel_Angles(-1, g0, gg, nn, xx, zz, ppx, ppz, code);
      ASSERT_EQ(code, 0) << type;
      float g2 = 0, n2 = 0;
      Convert_Pixel_Angles(0, g0, g2, n2, xx, zz, ppx, ppz, code);
      EXPECT_NEAR(g2, g, 2e-3) << "type " << type;
      EXPECT_NEAR(n2, n, 2e-3) << "type " << type;
    }
    // An angle of 100 degrees from the arm lies outside the detector for all three types.
    float gg = 100, nn = 0, xx = 0, zz = 0, ppx = 0, ppz = 0;
    Convert_Pixel_Angles(-1, 0.0f, gg, nn, xx, zz, ppx, ppz, code);
    EXPECT_EQ(code, -1) << "off the detector, type " << type;
  }
  // A detector without a distance, pixel size or pixels is refused.
  const Detector_Geometry kept = Detector_In_Use;
  for (const auto& [d, w, nx] :
       {std::tuple{0.0f, 1.0f, 10}, std::tuple{100.0f, 0.0f, 10}, std::tuple{100.0f, 1.0f, 0}}) {
    Set_Detector_Geometry(d, w, 1.0f, nx, 10, 2, &code);
    EXPECT_EQ(code, -1);
  }
  // A refused geometry must leave the one in use as it was, here with the distance 250 from the
  // loop.
  EXPECT_EQ(Detector_In_Use.distance, kept.distance);
}

TEST(SxtalPixels, PixelOfAnAreaDetectorFrameAgainstTheChain) {
  instrument::SXTAL_Numor run;
  instrument::Read_SXTAL_Numor_File(std::string(QS_TEST_DATA) + "/../../../instrument/tests/data/sxp.dat",
                                    "SXP", run);
  ASSERT_FALSE(instrument::Err_Instrm_Data) << instrument::Err_Instrm_Data_Mess;
  // The check below reads the scanned angle from the fourth row of this table.
  ASSERT_EQ(run.frame_table.rows, 4);
  run.angles = {10.0f, 35.0f, 12.0f, 40.0f, 0.0f};  // phi, chi, omega, gamma
  instrument::Set_Instrument_UB_Plain(1.1f, Some_UB);
  std::int32_t code = -9;
  Set_Detector_Geometry(300.0f, 2.0f, 2.0f, 3, 2, 2, &code);
  ASSERT_EQ(code, 0);
  for (const char* scan : {"omega", "phi", "q-scan", "2theta"}) {
    run.scan_type = scan;
    for (std::int32_t frame = 1; frame <= run.n_frames; ++frame) {
      Vec3R z1{};
      // The first index is the row and the second the column, so 1, 2 corresponds to pz = 1 and px
      // = 2 below.
      Get_Pixel_Angles(1, 2, frame, run, z1, code);
      ASSERT_EQ(code, 0);
      const float a = run.frame_table.at(3, frame - 1);
      const std::string s = scan;
      // The scanned value replaces one angle according to the scan type: phi, omega, or gamma for
      // q-scan. For 2theta the fixed angles of the run are expected.
      const float phi = s == "phi" ? a : 10.0f, omega = s == "omega" ? a : 12.0f,
                  gamma = s == "q-scan" ? a : 40.0f;
      float g = 0, n = 0, x = 0, z = 0, px = 2, pz = 1;
      Convert_Pixel_Angles(0, gamma, g, n, x, z, px, pz, code);
      const Vec3R lab = Z4_From_Z1(z1, omega, 35.0f, phi), det = Z4_From_Gamma_Nu(1.1f, g, n);
      EXPECT_LT(Length(Minus(lab, det)), 1e-5f) << scan << " frame " << frame;
    }
  }
  Vec3R z1{};
  // Frames count from 1 to n_frames; both neighbours of that range must give code 1.
  Get_Pixel_Angles(0, 0, run.n_frames + 1, run, z1, code);
  EXPECT_EQ(code, 1);
  Get_Pixel_Angles(0, 0, 0, run, z1, code);
  EXPECT_EQ(code, 1);
}

}  // namespace

namespace {

// Writes the listing through record unit 81 into a scratch file and returns its lines. Replace
// starts the file afresh, so a second call does not see earlier text. The open is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::string> Listing_Of(const Mat3R& ub) {
  const std::string file = fixture::Scratch_Dir() + "/ub_listing.txt";
  records::Open_Options options;
  options.status = records::Open_Status::Replace;
  options.action = records::Open_Action::Write;
  EXPECT_EQ(records::Open(81, file, options), records::Ok);
  Write_UB_Parameters(ub, 81);
  records::Close(81);
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SxtalSettings, UBListingOfACubicCell) {
  const Mat3R ub{{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  // A diagonal of 0.2 gives edges 1 / 0.2 = 5 and an inverse with 5 on the diagonal; each
  // reciprocal axis lies along its laboratory axis, hence 0 and 90 degrees.
  const std::vector<std::string> want = {
      "",
      " => Parameters deduced from the UB matrix ",
      " => Direct     cell dimensions:      5.00000     5.00000     5.00000      90.0000  90.0000  90.0000",
      " => Reciprocal cell dimensions:   0.20000000  0.20000000  0.20000000      90.0000  90.0000  90.0000",
      "",
      " =>  Inverse of UB-Matrix ",
      "",
      "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)",
      "          H    5.00000000    0.00000000    0.00000000",
      "          K    0.00000000    5.00000000    0.00000000",
      "          L    0.00000000    0.00000000    5.00000000",
      "",
      "    With all diffractometer angles set to 0, the angles between the ",
      "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...",
      "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)",
      "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)",
      "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)"};
  EXPECT_EQ(Listing_Of(ub), want);
  // A direction cosine just above 1 is reported and the listing goes on.
  Mat3R tilted = ub;
  tilted[0][1] = 1.0e-30f;
  tilted[1][1] = 0.2f;
  // The next float above 0.2 may give a cosine of exactly 1 or just above it after rounding, so
  // zero or one report is accepted.
  tilted[0][0] = std::nextafter(0.2f, 1.0f);
  const auto lines = Listing_Of(tilted);
  int errors = 0;
  // rfind with position 0 tests whether the line begins with the text.
  for (const auto& line : lines) errors += line.rfind(" Error x >1.0!", 0) == 0;
  EXPECT_LE(errors, 1);
  // A report is an extra line and must not replace or cut off any of the others.
  EXPECT_EQ(lines.size(), want.size() + static_cast<std::size_t>(errors));
}

}  // namespace
