// Pixels of area detectors: the detector in use, a pixel of a frame as a
// reciprocal vector, and pixels to detector angles and back.
#include <cmath>

#include "vdl/common/text.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/sxtal_geometry/internal.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace vdl::sxtal_geometry {

using namespace detail;

namespace {

// Converts between pixels, positions on the detector surface and the angles gamma and nu, using
// the geometry held in Detector_In_Use, which Set_Detector_Geometry must fill first. Forward
// conversions go from pixel to surface point to angles through two shared helpers, and
// Get_Pixel_Angles continues back through the goniometer to z1. The inverse conversions solve the
// same equations by detector type, so a change of sign or offset in a helper has to be repeated
// there. The time-of-flight conversion stands apart, with its own geometry and pixel origin.
constexpr double Pi = 3.14159265358979323846;

// Detector-plane coordinates of a pixel.
void Plane_Of_Pixel(const Detector_Geometry& g, float px, float pz, float& x, float& z) {
  // The centre lies between pixels when the count is even: 256 columns give 127.5.
  const float xc = static_cast<float>(g.nx - 1) / 2.0f, zc = static_cast<float>(g.nz - 1) / 2.0f;
  // x falls as px grows. With xc = 127.5 and a width of 2, column 27.5 lies at x = 200.
  x = (xc - px) * g.pixel_width;
  // Rows count upwards on the flat detector and downwards on the curved ones; Convert_Pixel_Angles
  // carries the same signs.
  z = g.type == 2 ? (pz - zc) * g.pixel_height : (zc - pz) * g.pixel_height;
}

// In-plane angle and elevation of the detector-plane point (x, z); false
// for a type without angles.
bool Angles_Of_Plane(const Detector_Geometry& g, float gamma0, float x, float z, float& gamma, float& nu) {
  const float d = g.distance;
  switch (g.type) {
    case 1: {
      const float X = x + g.x_offset;
      // z is an arc length here, so z / d is an angle in radians, and the offsets are added only
      // after the arc has become a point. With distance 500 and no offsets, z = 250 gives 0.5 rad,
      // which at x = 0 is nu = 28.65.
      const float alpha = z / d;
      const auto Y = static_cast<float>(d * std::cos(alpha) + g.y_offset);
      const auto Z = static_cast<float>(d * std::sin(alpha) + g.z_offset);
      gamma = gamma0 + Atan2d_sp(X, Y);
      nu = Atan2d_sp(Z, std::sqrt(X * X + Y * Y));
      return true;
    }
    case 2: {
      const float X = x + g.x_offset, Y = d + g.y_offset, Z = z + g.z_offset;
      gamma = gamma0 + Atan2d_sp(X, Y);
      // The elevation is taken over the horizontal distance to the point, which grows towards the
      // sides of a flat detector.
      nu = Atan2d_sp(Z, std::sqrt(X * X + Y * Y));
      return true;
    }
    case 3: {
      // The y offset changes the radius of the arc, so x becomes an angle through X / R and each
      // column stands at the same horizontal distance R.
      const float R = d + g.y_offset, X = x + g.x_offset, Z = z + g.z_offset;
      gamma = gamma0 + static_cast<float>(X / R * 57.29577951308232);
      nu = Atan2d_sp(Z, R);
      return true;
    }
    default: return false;
  }
}

// Both bounds are exclusive, so the centres of the first and last pixels count as outside. A NaN
// fails the comparisons and is outside too.
bool Inside(float p, std::int32_t n) { return p > 0.0f && p < static_cast<float>(n - 1); }

}  // namespace

void Set_Detector_Geometry(std::optional<float> distance, std::optional<float> pixel_width,
                           std::optional<float> pixel_height, std::optional<std::int32_t> nx,
                           std::optional<std::int32_t> nz, std::optional<std::int32_t> type,
                           std::int32_t* code) {
  // Filled locally and stored only after the checks, so a refused call leaves the detector in use
  // as it was.
  Detector_Geometry g;
  // One missing value discards the others given: the whole geometry, offsets included, then comes
  // from Current_Instrm.
  if (distance && pixel_width && pixel_height && nx && nz && type) {
    g.distance = *distance;
    g.pixel_width = *pixel_width;
    g.pixel_height = *pixel_height;
    g.nx = *nx;
    g.nz = *nz;
    g.type = *type;
  } else {
    const auto& in = instrument::Current_Instrm;
    g.x_offset = in.det_offsets[0];
    g.y_offset = in.det_offsets[1];
    g.z_offset = in.det_offsets[2];
    g.distance = in.dist_sample_det;
    g.pixel_width = in.cathode_gap;
    g.pixel_height = in.anode_gap;
    g.nx = in.np_horiz;
    g.nz = in.np_vert;
    g.type = in.ipsd;
  }
  // A zero distance, pixel size or count would turn every angle into an
  // infinity or a NaN.
  if (!(g.distance > 0.0f) || !(g.pixel_width > 0.0f) || !(g.pixel_height > 0.0f) || g.nx < 1 || g.nz < 1) {
    if (code) *code = -1;
    return;
  }
  // The type is stored unchecked; Get_Pixel_Angles refuses one outside 1-3 with code 2.
  Detector_In_Use = g;
  if (code) *code = 0;
}

void Get_Pixel_Angles(std::int32_t iz, std::int32_t ix, std::int32_t frame,
                      const instrument::SXTAL_Numor& numor, Vec3R& z1, std::int32_t& code) {
  const Detector_Geometry& g = Detector_In_Use;
  const auto& table = numor.frame_table;
  if (frame < 1 || frame > numor.n_frames || frame > table.columns) {
    code = 1;
    return;
  }
  if (g.type < 1 || g.type > 3) {
    code = 2;
    return;
  }
  const float wave = instrument::Current_Orient.wavelength;
  if (!(wave > 0.0f)) {
    code = 3;
    return;
  }
  // The run stores phi, chi, omega, gamma, the reverse of the row order of a q-scan. These values
  // stand for any angle the scan does not replace.
  float phi = numor.angles[0], chi = numor.angles[1], omega = numor.angles[2], gamma = numor.angles[3];
  // The frame table holds time, monitor and counts, then the scanned angles.
  constexpr std::int32_t First_Angle = 3;
  auto take = [&](std::int32_t k, float& angle) {
    if (First_Angle + k < table.rows) angle = table.at(First_Angle + k, frame - 1);
  };
  const std::string scan = Padded(numor.scan_type, instrument::Numor_Scan_Type_Length);
  // The strings must match exactly, padding included; any other scan type keeps the run's angles.
  if (scan == Padded("omega", 8)) {
    take(0, omega);
  } else if (scan == Padded("phi", 8)) {
    take(0, phi);
  } else if (scan == Padded("q-scan", 8)) {
    take(0, gamma);
    take(1, omega);
    take(2, chi);
    take(3, phi);
  }
  float x = 0.0f, z = 0.0f, gp = 0.0f, nu = 0.0f;
  Plane_Of_Pixel(g, static_cast<float>(ix), static_cast<float>(iz), x, z);
  Angles_Of_Plane(g, gamma, x, z, gp, nu);
  const Vec3R z4 = Z4_From_Gamma_Nu(wave, gp, nu);
  // Undoes the goniometer from the outside in: omega first, then chi and phi.
  z1 = Z1_From_Z3(Mul(T(Phi_Matrix(omega)), z4), chi, phi);
  code = 0;
}

void Convert_Pixel_Angles(std::int32_t mode, float gamma0, float& gamma, float& nu, float& x, float& z,
                          float& px, float& pz, std::int32_t& code) {
  const Detector_Geometry& g = Detector_In_Use;
  code = 0;
  if (mode >= 0) {
    if (g.type < 1 || g.type > 3) return;
    Plane_Of_Pixel(g, px, pz, x, z);
    Angles_Of_Plane(g, gamma0, x, z, gamma, nu);
    return;
  }
  const float xc = static_cast<float>(g.nx - 1) / 2.0f, zc = static_cast<float>(g.nz - 1) / 2.0f;
  // The inverse works from the angle relative to the arm, since gamma0 was added last on the way
  // forward.
  const float delta = gamma - gamma0, t1 = Tand_sp(delta), t2 = Tand_sp(nu);
  switch (g.type) {
    case 2: {
      const float r = g.distance + g.y_offset;
      x = t1 * r - g.x_offset;
      // r / cos(delta) is the horizontal distance to the point: r = 1000 and delta = 60 give 2000,
      // so nu = 45 puts the point 2000 high before the offset.
      z = t2 * r / Cosd_sp(delta) - g.z_offset;
      px = xc - x / g.pixel_width;
      pz = zc + z / g.pixel_height;
      break;
    }
    case 3: {
      const float r = g.distance + g.y_offset;
      // The arc length is the radius times delta in radians.
      x = static_cast<float>(static_cast<double>(r) * delta * 0.017453292519943295 - g.x_offset);
      z = t2 * r - g.z_offset;
      px = xc - x / g.pixel_width;
      pz = zc - z / g.pixel_height;
      break;
    }
    case 1: {
      const float s = std::sqrt(1.0f + t1 * t1);
      const float beta = std::atan(t2 * s);
      // With tan(beta) = tan(nu) / cos(delta), the arc angle alpha satisfies sin(alpha - beta) =
      // this argument, so alpha = beta + delta_r. Without y and z offsets delta_r is 0. An
      // argument beyond 1 gives NaN, which Inside turns into code -1.
      const float delta_r = std::asin((t2 * s * g.y_offset - g.z_offset) /
                                      (g.distance * std::sqrt(1.0f + t2 * t2 * (1.0f + t1 * t1))));
      z = g.distance * (beta + delta_r);
      x = t1 * (g.y_offset + g.distance * std::cos(beta + delta_r)) - g.x_offset;
      px = xc - x / g.pixel_width;
      pz = zc - z / g.pixel_height;
      break;
    }
    default: break;
  }
  // x, z, px and pz are already written when the code is -1.
  if (!(Inside(pz, g.nz) && Inside(px, g.nx))) code = -1;
}

void Convert_Pixel_Angles_Curved(std::int32_t mode, float& gamma, float& nu, float& px, float& pz,
                                 std::int32_t& code) {
  // A copy, so forcing the type does not change the detector in use.
  Detector_Geometry g = Detector_In_Use;
  g.type = 1;
  const float xc = static_cast<float>(g.nx - 1) / 2.0f, zc = static_cast<float>(g.nz - 1) / 2.0f;
  if (mode >= 0) {
    float x = 0.0f, z = 0.0f;
    Plane_Of_Pixel(g, px, pz, x, z);
    // gamma is both input and output; the arm's angle is passed by value, so writing the result
    // cannot disturb it.
    Angles_Of_Plane(g, gamma, x, z, gamma, nu);
    return;
  }
  // The column where x + x_offset is 0, directly along the arm, so gamma is not used in this
  // direction.
  px = xc + g.x_offset / g.pixel_width;
  if (!Inside(px, g.nx)) {
    code = -1;
    return;
  }
  // The type 1 solution at delta = 0. Without offsets, distance 500 and nu = 18 give an arc of
  // 157.08, which is 78.54 rows of height 2 above the centre.
  pz = zc - static_cast<float>(g.distance * (nu * Pi / 180.0 -
                                             std::asin((g.z_offset * Cosd_sp(nu) - g.y_offset * Sind_sp(nu)) /
                                                       g.distance))) /
                g.pixel_height;
  // code is written only on failure, so the caller sets it beforehand.
  if (!Inside(pz, g.nz)) code = -1;
}

void Convert_Pixel_TOF(std::int32_t mode, float gamma0, float& wave, float& nu, float& gamma, float& x,
                       float& z, float& px, float& t, float& pz, std::int32_t& code) {
  const TOF_Detector_Geometry& g = TOF_Detector;
  // Pixels here count from the detector centre, with the limits included; the integer division
  // makes the limit 127 for 255 columns.
  const auto hx = static_cast<float>(g.nx / 2), hz = static_cast<float>(g.nz / 2);
  if (mode < 0) {
    const float delta = gamma - gamma0;
    // At 90 degrees or more from the arm, the direction never meets the detector plane.
    if (std::abs(delta) < 90.0f) {
      const float r = g.distance + g.y_offset;
      const float X = r * Tand_sp(delta);
      x = X - g.x_offset;
      px = x * static_cast<float>(g.nx) / g.width;
      const float Z = std::sqrt(Tand_sp(delta) * Tand_sp(delta) + 1.0f) * r * Tand_sp(nu);
      z = Z - g.z_offset;
      pz = z * static_cast<float>(g.nz) / g.height;
      if (std::abs(px) <= hx && std::abs(pz) <= hz) {
        // Inverts the wavelength formula below over the whole path, primary flight path included.
        // With a total path of 10, conversion 4 and wave 2, t + t0 is 5.
        t = (std::sqrt(X * X + r * r + Z * Z) + g.flight_path) * wave / g.conversion - g.t0;
        return;
      }
    }
    code = -1;
    return;
  }
  // A pixel outside leaves every output but code untouched.
  if (std::abs(px) <= hx && std::abs(pz) <= hz) {
    x = px * g.width / static_cast<float>(g.nx);
    z = pz * g.height / static_cast<float>(g.nz);
    const float X = g.x_offset + x, R = g.distance + g.y_offset, Z = g.z_offset + z;
    gamma = Atan2d_sp(X, R) + gamma0;
    nu = Atan2d_sp(Z, std::sqrt(X * X + R * R));
    wave = (g.t0 + t) * g.conversion / (std::sqrt(X * X + R * R + Z * Z) + g.flight_path);
  } else {
    code = -1;
  }
}

}  // namespace vdl::sxtal_geometry
