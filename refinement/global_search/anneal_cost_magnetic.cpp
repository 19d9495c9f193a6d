/*
 * Evaluates one reflection of a magnetic phase with the kernel its kind calls for, and tells the
 * cost code when reflections may be spread over threads. Calc_SA_Cost asks for the kind and for
 * permission to use threads, then evaluates reflections one by one until the readiness test holds,
 * because the first evaluations form state that the later ones share. Outside flipping ratios, the
 * magnetic share of each value is also kept per reflection.
 */
#include "qd/global_search/anneal_cost_magnetic.hpp"

#include <cstdlib>

#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/magnetic_by_phase.hpp"
#include "qd/single_crystal/nucmag_sxtal.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/phase_kernels.hpp"

namespace qd::global_search {

namespace sc = single_crystal;
namespace sf = structure_factors;

namespace {

// Phase p has flipping-ratio data in pattern pat.
bool Flipping_Ratios(int32_t pat, int32_t p) {
  return std::abs(Phase(p).Jbt) == Abs_Jbt_Crystal_Magnetic && intensities::Int_Data(p, pat).Itypdata == 2;
}

}  // namespace

bool SA_Magnetic_Kind(int32_t jbt) {
  const int32_t k = std::abs(jbt);
  return k == Abs_Jbt_Magnetic || k == Abs_Jbt_User_Magnetic || k == Abs_Jbt_Crystal_Magnetic;
}

bool SA_Magnetic_On_Threads() { return Pcr.NREFPAR == 0 || std::abs(Pcr.ICRYG) >= 2; }

bool SA_Magnetic_Ready(int32_t pat, int32_t p, int32_t atom_offset) {
  if (Flipping_Ratios(pat, p)) return sc::Flipping_Kernel_Ready(pat, p, atom_offset);
  // The range test must come before the lookup; a phase number outside it counts as not ready.
  return p >= 1 && p <= Max_Phases && sf::Mag_Caches().Moments_Ready[static_cast<std::size_t>(p - 1)];
}

float SA_Magnetic_F2(int32_t pat, int32_t p, int32_t atom_offset, int32_t ir_top, int32_t ir,
                     const vdl::math3d::Vec3<float>& h, float s2) {
  const Phase_Control& ph = Phase(p);
  const sc::Magnetic_Call c{pat, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, ir_top};
  const sc::Magnetic_Kernels& kernels = sc::Simulation_Magnetic_Kernels();
  // This reference is held across the kernel calls, so the store must not be resized meanwhile;
  // Calc_SA_Cost therefore asks for entry 1 before it starts the threads.
  float& stored = sf::Magnetic_Part(ir, pat);
  float v = 0.0f;
  switch (std::abs(ph.Jbt)) {
    case Abs_Jbt_Magnetic: v = sc::Magnetic_Evaluation(c, sc::Magnetic_Mode::Full, kernels); break;
    case Abs_Jbt_User_Magnetic: {
      const vdl::math3d::Vec3<int32_t> ih = sc::Unpack_Indices(Arr.IREFS(ir, pat));
      sf::Calc_StrFac_Magnetic_User(pat, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, {ih[0], ih[1], ih[2]},
                                    h, s2, v);
      break;
    }
    case Abs_Jbt_Crystal_Magnetic: {
      if (intensities::Int_Data(p, pat).Itypdata == 2) {
        sc::Calc_StrFac_NucMag_Sxtal(pat, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, v);
        // Returns before the store below, leaving the kept magnetic part untouched.
        return v;
      }
      float nuclear = 0.0f, magnetic = 0.0f;
      if (ph.Isy == 2) {
        sc::One_Pass_Parts(c, nuclear, magnetic);
      } else if (Arr.IHKL(ir, pat) != 0) {
        magnetic = sc::Magnetic_Evaluation(c, sc::Magnetic_Mode::Full, kernels);
      } else {
        sc::Calc_StrFac_Crystal_Sxtal(pat, ir_top, ir, p, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2,
                                      nuclear);
        if (ph.MagMat >= 1 && ph.Nvk == 0)
          magnetic = sc::Magnetic_Evaluation(c, sc::Magnetic_Mode::Nuclear, kernels);
      }
      // Only the magnetic share is kept, though the sum is returned: nuclear 40 and magnetic 2.5
      // store 2.5 and return 42.5.
      stored = magnetic;
      return nuclear + magnetic;
    }
    default: return 0.0f;
  }
  stored = v;
  return v;
}

}  // namespace qd::global_search
