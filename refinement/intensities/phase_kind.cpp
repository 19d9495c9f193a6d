#include "qd/intensities/phase_kind.hpp"

#include <cstdlib>
#include <string>

#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"

namespace qd::intensities {
namespace {

[[noreturn]] void Missing_Kernel(int32_t iph, std::string_view kind) {
  Print_Message(" Structure factors of " + std::string(kind) + " phases (phase " + std::to_string(iph) +
                ", Jbt = " + std::to_string(Phase(iph).Jbt) +
                ") for integrated intensities: not yet supported");
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

}  // namespace

void Calc_StrFac_Reflection(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                            int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<int32_t>& ih,
                            const vdl::math3d::Vec3<float>& hkl, float stl2, float& f2, int32_t q) {
  (void)ih;
  (void)q;
  switch (Phase(iph).Jbt) {
    case 0:
      structure_factors::Calc_StrFac_Crystal(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case 4:
      structure_factors::Calc_StrFac_Rigid_Body(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case 1:
    case -1: Missing_Kernel(iph, "magnetic");
    case 5:
    case -5: Missing_Kernel(iph, "user magnetic-model");
    case 6:
      structure_factors::Calc_StrFac_Modes(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case 15:
    case -15:
      structure_factors::Calc_StrFac_Modulated(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case -6: {
      // The structural and the magnetic modes: both parts, the magnetic one
      // kept for the reflection.
      float fn = 0.0f, fm = 0.0f;
      structure_factors::Calc_StrFac_NucMag_Modes(ip, ir, iph, nat, atom_offset, icent, hkl, stl2, fn, fm);
      structure_factors::Magnetic_Part(ir, ip) = fm;
      f2 = fn + fm;
      return;
    }
    case 10:
    case -10: Missing_Kernel(iph, "crystal and magnetic");
    default: return;
  }
}

float Mix_Chirality(float f2_plus, float f2_minus, float c, int32_t n) {
  if (n > 0) Arr.DERIV(n) += f2_minus - f2_plus;
  return (1.0f - c) * f2_plus + c * f2_minus;
}

float Mix_Domains(std::span<const float> r1, std::span<const float> r2, std::span<const float> p1,
                  std::span<const float> p2, std::span<const int32_t> n1, std::span<const int32_t> n2,
                  bool chirality) {
  const std::size_t nd = r1.size();
  float f2 = 0.0f;
  for (std::size_t d = 0; d < nd; ++d) f2 += p1[d] * r1[d] + (chirality ? p2[d] * r2[d] : 0.0f);
  if (nd == 0) return f2;
  if (chirality) {
    for (std::size_t d = 0; d < nd; ++d) {
      if (n1[d] > 0) Arr.DERIV(n1[d]) += r1[d] - r2[nd - 1];
      if (n2[d] > 0) Arr.DERIV(n2[d]) += r2[d] - r2[nd - 1];
    }
  } else {
    for (std::size_t d = 0; d + 1 < nd; ++d)
      if (n1[d] > 0) Arr.DERIV(n1[d]) += r1[d] - r1[nd - 1];
  }
  return f2;
}

}  // namespace qd::intensities
