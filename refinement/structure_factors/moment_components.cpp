/*
 * Converts each atom's spherical moment vectors, real and imaginary, into cell-axis components
 * through the routine shared with the magnetic kernel, and prints them with the stored phase, so
 * the listing agrees with what the kernel uses.
 */
#include "qd/structure_factors/moment_components.hpp"

#include <cmath>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"

namespace qd::structure_factors {

void Write_Moment_Fourier_Comps(int32_t pattern, int32_t phase, int32_t atom_offset) {
  (void)records::Write_Formatted(
      Listing_Unit, "(/,a,/)",
      {" => Crystallographic components of Fourier Coefficients of Magnetic Moments"});
  (void)records::Write_Formatted(
      Listing_Unit, "(a,/)",
      {"    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)"});
  const Axis_Metric m = Phase_Axis_Metric(phase, pattern);
  constexpr float Deg = 0.017453292f;
  // Angles are in degrees, phi measured from x in the xy plane and theta from z: r = 2, phi = 90,
  // theta = 90 gives (0, 2, 0) up to rounding.
  const auto cart = [](float r, float phi, float theta) {
    const float p = phi * Deg, t = theta * Deg;
    return vdl::math3d::Vec3<float>{r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p),
                                    r * std::cos(t)};
  };
  for (int32_t j = 1; j <= Phase(phase).Nat; ++j) {
    const Atom_Params& at = Atom(atom_offset + j);
    const auto& v = at.Value;
    const auto re = Cartesian_To_Axes(phase, m, cart(v[5], v[6], v[7]));
    // Values 9 to 11 hold the imaginary vector in the same r, phi, theta order.
    const auto im = Cartesian_To_Axes(phase, m, cart(v[8], v[9], v[10]));
    (void)records::Write_Formatted(
        Listing_Unit, "(t6,a,7f10.4)",
        {vdl::Padded(at.Atom_Label, 6), re[0], re[1], re[2], im[0], im[1], im[2], v[11]});
  }
}

}  // namespace qd::structure_factors
