#pragma once
// Single-crystal diffractometer geometry: goniometer rotations, UB
// matrices, reciprocal vectors and diffractometer angles of the four-circle,
// lifted-detector, normal-beam and Laue settings, azimuth scans and the
// pixels of area detectors.
//
// Units: angles in degrees, wavelengths in angstrom, reciprocal vectors in
// inverse angstrom without 2 pi (|z| = 1/d). Laboratory frame: y along the
// incident beam, z up, x = y x z. Goniometer chain: z1 in the phi-axis
// (crystal) frame, z2 = Phi(phi) z1, z3 = X(chi) z2, z4 = Omega(omega) z3 in
// the laboratory; a detector at in-plane angle gamma and elevation nu sees
// z4(gamma, nu) = (sin g cos n, cos g cos n - 1, sin n) / lambda.
//
// The module keeps no error flag: routines that can fail return an integer
// code (0 success) or a boolean with a message. Matrices are m[i][j], row
// i, column j.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vdl/cell/metrics.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/numerics/lu.hpp"

namespace vdl::sxtal_geometry {

using Vec3R = math3d::Vec3<float>;
using Mat3R = math3d::Mat3<float>;
using Mat3I = math3d::Mat3<std::int32_t>;

// ---------------------------------------------------------------------------
// Conventions, UB matrix and cell.

// Phi(a) = Omega(a) = [[cos, sin, 0], [-sin, cos, 0], [0, 0, 1]];
// X(a) = [[cos, 0, sin], [0, 1, 0], [-sin, 0, cos]]; Psi(a) about x.
Mat3R Phi_Matrix(float a);
Mat3R Chi_Matrix(float a);
Mat3R Psi_Matrix(float a);

// The Busing-Levy B of the cell, from its reciprocal lengths and angles.
Mat3R B_Matrix_From_Cell(const cell::Cell_Type& cell);

// w scaled to length 1, code 0; code -1 (w unchanged) for a null vector.
void Normalize_Vector(Vec3R& w, std::int32_t& code);
// T = (e1, e2, e3) with e1 along p, e3 along p x q; p and q are overwritten
// with e1 and e2. Code -1 (T unwritten) when p is null or parallel to q.
void Orthonormal_Triad(Vec3R& p, Vec3R& q, Mat3R& t, std::int32_t& code);
// The vectors fixing azimuth zero: r1 = M (0,0,1), or M (0,1,0) for h along
// c*; r2 the vertical. Code -1 for h = 0 (r1, r2 untouched).
void Reference_Vectors(const Vec3R& h, const Mat3R& m, Vec3R& r1, Vec3R& r2, std::int32_t& code);
// UB = U B from two reflections h1, h2 and their phi-axis vectors u1, u2;
// code -1 (UB zero) for parallel or null vectors.
void UB_From_Vectors(const Mat3R& b, const Vec3R& h1, const Vec3R& h2, const Vec3R& u1, const Vec3R& u2,
                     Mat3R& ub, std::int32_t& code);
// UB from two reflections of the horizontal plane, the second diffracting
// at omega.
void UB_From_Two_Reflections(float wave, const cell::Cell_Type& cell, const Vec3R& h1, const Vec3R& h2,
                             float omega, Mat3R& ub, bool& ok, std::string& message);
// UB from one reflection h1 diffracting at omega and the zone axis [uvw]
// (column 0 of zone) standing vertical; zone is completed with two lattice
// vectors of the horizontal plane.
void UB_From_Zone_Axis(float wave, const cell::Cell_Type& cell, Mat3I& zone, const Vec3R& h1, float omega,
                       Mat3R& ub, bool& ok, std::string& message);
// The direct and reciprocal cells of UB and, to the unit, their listing with
// the inverse of UB and the angles between the reciprocal and the
// laboratory axes.
void Write_UB_Parameters(const Mat3R& ub, std::optional<std::int32_t> unit = std::nullopt,
                         std::array<float, 6>* dcell = nullptr, std::array<float, 6>* rcell = nullptr);

// ---------------------------------------------------------------------------
// Vectors and angles.

Vec3R Z2_From_Z1(const Vec3R& z1, float phi);
Vec3R Z1_From_Z2(const Vec3R& z2, float phi);
Vec3R Z3_From_Z1(const Vec3R& z1, float chi, float phi);
Vec3R Z1_From_Z3(const Vec3R& z3, float chi, float phi);
Vec3R Z4_From_Z1(const Vec3R& z1, float omega, float chi, float phi);
Vec3R Z1_From_Z4(const Vec3R& z4, float omega, float chi, float phi);
Vec3R Z4_From_Gamma_Nu(float wave, float gamma, float nu);
// Omega^T z4(gamma, nu): the vector in the chi-circle frame.
Vec3R Scattering_Vector_From_Gamma_Nu(float wave, float gamma, float omega, float nu);
Vec3R Scattering_Vector_From_Gamma(float wave, float gamma, float omega, float chi, float phi);
Vec3R Z1_From_Gamma_Nu(float wave, float chi, float phi, float gamma, float omega, float nu);
Vec3R Z1_From_Angles(float wave, float two_theta, float omega, float chi, float phi);

// The angle brought into -180..180.
float Normalize_Angle_180(float angle);
// chi (elevation) and phi (azimuth) of v; the null vector gives chi 90.
void Polar_Angles(const Vec3R& v, float& chi, float& phi);
// d = 1/|z1| and theta; code 1 for |z1| <= 1e-4, 2 when lambda/2d > 1.
void D_Spacing_From_Z1(float wave, const Vec3R& z1, float& d, float& theta, std::int32_t& code);
// d and theta of h in the cell (a, b, c, alpha, beta, gamma); code set only
// on failure: -1 for a flat cell, 1 for 1/d^2 <= 0 (d = 1/d^2), 2 beyond
// the wavelength's reach.
void D_Spacing_From_Cell(float wave, const Vec3R& h, const std::array<float, 6>& cell, float& d, float& theta,
                         std::int32_t& code);
// Bisecting angles of z1; code 1 for a null vector, 2 out of reach (all
// angles 0).
void Bisecting_Angles_From_Z1(float wave, const Vec3R& z1, float& two_theta, float& omega, float& chi,
                              float& phi, std::int32_t& code);

// Four-circle angles of the reflection h in geometry 1 (bisecting), 2
// (bisecting, other half of the chi circle), 3 (chi -90) or 4 (chi 90); any
// other geometry gives 2theta and omega only. With wave, ub and geometry
// all given, the 2theta range is 0-180 and the chi maximum 200 for geometry
// 2, 170 otherwise; else wavelength and UB come from Current_Orient and the
// geometry (unless given), the 2theta range and the chi maximum from
// Current_Instrm. Codes: 1 out of reach or outside the 2theta range, 2 for
// the 000 reflection, 3 when no orientation is set.
void Angles_From_HKL(const Vec3R& h, float& two_theta, float& omega, float& chi, float& phi,
                     std::int32_t& code, std::optional<float> wave = std::nullopt, const Mat3R* ub = nullptr,
                     std::optional<std::int32_t> geometry = std::nullopt);
// Four-circle angles with the detector lifted to nu: gamma, omega, chi, phi
// bring z1 onto z4(gamma, nu). Codes 1, 2 as Bisecting_Angles_From_Z1; -2
// no gamma reaches; -1 for nu = +-90 off theta 45. On error all 0.
void Angles_Fixed_Nu(float wave, const Vec3R& z1, float nu, float& chi, float& phi, float& gamma,
                     float& omega, std::int32_t& code);
// Normal-beam angles (omega axis vertical): Omega(omega) z1 = z4(gamma, nu).
// Codes 1, 2 as above; -1 for z1 along the vertical, -2 out of reach, -3
// for a detector at nu = +-90.
void Normal_Beam_Angles(float wave, const Vec3R& z1, float& gamma, float& omega, float& nu,
                        std::int32_t& code);
// The same for the vector X(chi) Phi(phi) z1.
void Normal_Beam_Angles_Chi_Phi(float wave, const Vec3R& z1, float chi, float phi, float& gamma, float& omega,
                                float& nu, std::int32_t& code);
// Normal-beam angles (gamma, omega, nu, theta) of h; sense 0 becomes 1.
// Codes 4 for h = 0, 1 out of reach, 2 along the vertical, 3 no gamma.
void Normal_Beam_Angles_HKL(float wave, const Mat3R& ub, const Vec3R& h, std::int32_t& sense,
                            std::array<float, 4>& angles, std::int32_t& code,
                            const std::array<float, 3>* zero_offsets = nullptr,
                            std::optional<std::int32_t> vertical = std::nullopt);
// Wavelength and detector angles at which z reflects with all angles 0;
// code set only on failure (1).
void Laue_Angles(const Vec3R& z, float& wave, float& gamma, float& nu, std::int32_t& code);
// Bisecting four-circle angles to normal beam: code 1 chi and 2theta out of
// reach, 2 no gamma (also for nu = +-90), 3 no omega (also for 2theta 0).
void Four_Circle_To_Normal_Beam(float two_theta, float omega, float chi, float phi, float& gamma,
                                float& omega_nb, float& nu, std::int32_t& code);
// Normal beam to bisecting four-circle angles: code 1 for 2theta 0, 2 when
// the elevation is out of reach.
void Normal_Beam_To_Four_Circle(float gamma, float omega_nb, float nu, float& two_theta, float& omega,
                                float& chi, float& phi, std::int32_t& code);

// ---------------------------------------------------------------------------
// Area detectors.

struct Detector_Geometry {
  float x_offset = 0, z_offset = 0;
  float distance = 0;
  float y_offset = 0;
  float pixel_width = 0, pixel_height = 0;
  std::int32_t nx = 0, nz = 0;
  std::int32_t type = 0;  // 1 vertically curved, 2 flat, 3 horizontally curved
};
// The geometry of the detector in use (zero until set).
inline Detector_Geometry Detector_In_Use;

struct TOF_Detector_Geometry {
  float flight_path = 0;  // primary flight path A
  float distance = 0, width = 0, height = 0;
  float x_offset = 0, y_offset = 0, z_offset = 0;
  float t0 = 0;
  float conversion = 0;  // wavelength = conversion * time / path
  std::int32_t nx = 0, nz = 0;
};
// The flat time-of-flight detector of Convert_Pixel_TOF; set by its callers.
inline TOF_Detector_Geometry TOF_Detector;

// Stores the geometry given whole (offsets 0) or, when any value is
// missing, the one of Current_Instrm. Code -1, geometry unchanged, for a
// distance, pixel size or pixel count that is not positive.
void Set_Detector_Geometry(std::optional<float> distance = std::nullopt,
                           std::optional<float> pixel_width = std::nullopt,
                           std::optional<float> pixel_height = std::nullopt,
                           std::optional<std::int32_t> nx = std::nullopt,
                           std::optional<std::int32_t> nz = std::nullopt,
                           std::optional<std::int32_t> type = std::nullopt, std::int32_t* code = nullptr);
// z1 of pixel (row iz, column ix) of the frame (1-based column of the run's
// frame table). The frame's scanned angles come from the rows after time,
// monitor and counts: the first for an "omega" or "phi" scan, gamma,
// omega, chi, phi in turn for a "q-scan" (a row the table lacks keeps the
// run's angle). Codes: 1 frame outside the run, 2 detector type not 1-3, 3
// no wavelength in Current_Orient.
void Get_Pixel_Angles(std::int32_t iz, std::int32_t ix, std::int32_t frame,
                      const instrument::SXTAL_Numor& numor, Vec3R& z1, std::int32_t& code);
// mode >= 0: pixel (px, pz) to its detector coordinates (x, z) and angles;
// mode < 0: angles to coordinates and pixel, code -1 off the detector.
void Convert_Pixel_Angles(std::int32_t mode, float gamma0, float& gamma, float& nu, float& x, float& z,
                          float& px, float& pz, std::int32_t& code);
// The vertically curved detector whatever the stored type; gamma enters as
// the arm's angle for mode >= 0.
void Convert_Pixel_Angles_Curved(std::int32_t mode, float& gamma, float& nu, float& px, float& pz,
                                 std::int32_t& code);
void Convert_Pixel_TOF(std::int32_t mode, float gamma0, float& wave, float& nu, float& gamma, float& x,
                       float& z, float& px, float& t, float& pz, std::int32_t& code);

// ---------------------------------------------------------------------------
// Azimuth, flat cone and rotation scans.

// omega, chi, phi (in: a setting in which z1 reflects) turned about the
// scattering vector to azimuth psi; code -1 (angles unchanged) for a null h
// or vector.
void Angles_For_Psi(const Vec3R& h, const Vec3R& z1, float psi, const Mat3R& ub, float& omega, float& chi,
                    float& phi, std::int32_t& code);
void Psi_From_Angles(const Vec3R& h, const Vec3R& z1, float omega, float chi, float phi, const Mat3R& ub,
                     float& psi, std::int32_t& code);
// The crystal axis [uvw] (negated when it points away from z1) made
// horizontal, with the azimuth and angles at which z1 reaches the detector.
void Flat_Cone_Angles(float wave, const Vec3R& z1, const Mat3R& ub, Vec3R& uvw, float& psi, float& chi,
                      float& phi, float& mu, float& omega, float& nu, std::int32_t& code);
// omega, chi, phi along a rotation of v about the laboratory axis tilted by
// q from the vertical towards the beam, from start to end in n steps, each
// checked against limits (2 x 3: minimum and maximum of omega, chi, phi).
// Codes: 1 for n = 1, 2 for n beyond the arrays.
void Rotation_Scan_Angles(const Vec3R& v, float q, float start, float end, std::int32_t n,
                          const numerics::Array2_R& limits, std::span<float> scan, std::span<float> omega,
                          std::span<float> chi, std::span<float> phi, std::span<bool> valid, Mat3R* r0,
                          std::int32_t& code);

}  // namespace vdl::sxtal_geometry
