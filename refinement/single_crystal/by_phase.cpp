#include "qd/single_crystal/by_phase.hpp"

#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/magnetic_by_phase.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"

namespace qd::single_crystal {
namespace {

int32_t Flag_Of(const std::array<int32_t, Max_Kvectors + 1>& flags, int32_t m) {
  return m >= 0 && m <= Max_Kvectors ? flags[static_cast<std::size_t>(m)] : 0;
}

void By_Kind(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat, int32_t atom_offset,
             int32_t icent, const vdl::math3d::Vec3<int32_t>& ih, const vdl::math3d::Vec3<float>& h, float s2,
             float& f2) {
  const Phase_Control& ph = Phase(iph);
  switch (ph.Jbt) {
    case 0:
      structure_factors::Calc_StrFac_Crystal(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      return;
    case 6:
      structure_factors::Calc_StrFac_Modes(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      return;
    case 15:
    case -15: {
      const int32_t m = Arr.IHKL(ir, ip);
      f2 = 0.0f;
      if (m == 0 || Flag_Of(ph.Kvec_Mod_Flags, m) == 1)
        structure_factors::Calc_StrFac_Modulated(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      f2 += Modulated_Magnetic_Part({ip, ir, iph, nsym, nat, atom_offset, icent, h, s2});
      return;
    }
    case 4:
      structure_factors::Calc_StrFac_Rigid_Body(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      return;
    case 1:
    case -1:
    case 5:
    case -5:
    case 10:
    case -10:
    case -6: Calc_Sxtal_Magnetic_Kind({ip, ir, iph, nsym, nat, atom_offset, icent, h, s2}, ih, f2); return;
    default:
      // A kind without a kernel scatters nothing; the slot never keeps the
      // value of an earlier reflection.
      f2 = 0.0f;
      return;
  }
}

}  // namespace

void Calc_Sxtal_StrFac_By_Phase(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                                int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<int32_t>& ih,
                                const vdl::math3d::Vec3<float>& h, float s2, float& f2) {
  Start_Domain_Trace();
  By_Kind(ip, ir, iph, nsym, nat, atom_offset, icent, ih, h, s2, f2);
  Write_Domain_Trace(ip, iph, h);
}

}  // namespace qd::single_crystal
