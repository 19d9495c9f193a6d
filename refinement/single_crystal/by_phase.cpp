/*
 * Picks the structure-factor kernel that fits the kind of a phase and hands back the squared
 * structure factor of one reflection in f2. The entry point starts the domain trace, lets By_Kind
 * run the kernel and then writes the trace, so the start has to come before the kernel and the
 * writing after it. Kinds with a magnetic structure share one route, which also needs the integer
 * indices. A kind that is not listed yields zero.
 */
#include "qd/single_crystal/by_phase.hpp"

#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/magnetic_by_phase.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"

namespace qd::single_crystal {
namespace {

// Only the magnetic route uses ih; the other kernels work from the real indices h and s2 alone.
void By_Kind(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat, int32_t atom_offset,
             int32_t icent, const vdl::math3d::Vec3<int32_t>& ih, const vdl::math3d::Vec3<float>& h, float s2,
             float& f2) {
  const Phase_Control& ph = Phase(iph);
  switch (ph.Jbt) {
    case Jbt_Crystal:
      structure_factors::Calc_StrFac_Crystal(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      return;
    case Jbt_Structural_Modes:
      structure_factors::Calc_StrFac_Modes(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      return;
    case Jbt_Modulated:
    case Jbt_Modulated_Spherical: {
      // The kernel gives no nuclear part to the satellites of a vector
      // without a displacement wave.
      structure_factors::Calc_StrFac_Modulated(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      // Added after the kernel has set f2, so the order matters: a satellite with nuclear part 0
      // is left with its magnetic part alone.
      f2 += Modulated_Magnetic_Part({ip, ir, iph, nsym, nat, atom_offset, icent, h, s2});
      return;
    }
    case Jbt_Rigid_Body:
      structure_factors::Calc_StrFac_Rigid_Body(ip, ir, iph, nsym, nat, atom_offset, icent, h, s2, f2);
      return;
    case Jbt_Magnetic:
    case Jbt_Magnetic_Spherical:
    case Jbt_User_Magnetic:
    case Jbt_User_Magnetic_Negative:
    case Jbt_Crystal_Magnetic:
    case Jbt_Crystal_Magnetic_Spherical:
    case Jbt_Magnetic_Modes:
      Calc_Sxtal_Magnetic_Kind({ip, ir, iph, nsym, nat, atom_offset, icent, h, s2}, ih, f2);
      return;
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
