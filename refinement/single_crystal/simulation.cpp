/*
 * Fills the calculated value and extinction correction of each reflection slot of the phases
 * taken, without building normal equations. Simulate_Integrated_Pattern picks one of two routes:
 * one uses the structure-factor kernel of the refinement and also forms observed-to-calculated
 * ratios, the other prepares work tables and calls the single-crystal kernels by phase kind. Both
 * walk the slots from last to first, clear the shared derivative array before a kernel call, and
 * store FF before asking for the extinction. Results pass to later steps through the global
 * reflection arrays, not through return values.
 */
#include "qd/single_crystal/simulation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "qd/console/output.hpp"
#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/by_phase.hpp"
#include "qd/single_crystal/magnetic_by_phase.hpp"
#include "qd/single_crystal/normal_equations.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_sxtal.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"

namespace qd::single_crystal {
namespace {

namespace sf = structure_factors;

// Both conditions are needed: a crystal and magnetic phase may also hold plain intensities, which
// take a scale and an extinction correction.
bool Flipping(int32_t ip, int32_t iph) {
  return std::abs(Phase(iph).Jbt) == 10 && intensities::Int_Data(iph, ip).Itypdata == 2;
}

// Called after FF of the slot has been stored; keep that order when adding a caller. The
// wavelength is that of the slot, not one value for the whole pattern.
void Extinction(int32_t ip, int32_t iph, int32_t k, const vdl::math3d::Vec3<float>& h, float s2) {
  const float hv[3] = {h[0], h[1], h[2]};
  intensities::Calc_Extinction(ip, k, iph, hv, s2, Slot_Wavelength(ip, iph, k));
}

// The count is clipped to 0 .. MaxPARAM, so a negative or too large NREFPAR does not run outside
// the array.
void Clear_Derivatives() {
  for (int32_t i = 1; i <= std::min(std::max(Pcr.NREFPAR, 0), Dim.MaxPARAM); ++i) Arr.DERIV(i) = 0.0f;
}

// Prints a line of 120 blanks when an extinction warning is pending, and leaves the flag as it is.
void End_Warnings() {
  if (intensities::Pending_Warning_Flag) Print_Message(std::string(120, ' '));
}

// The value of slot k of a phase by its kind, from the single-crystal
// kernels.
float Sxtal_Value(const Magnetic_Call& c, const vdl::math3d::Vec3<int32_t>& ih) {
  const Phase_Control& ph = Phase(c.iph);
  const Magnetic_Kernels& kernels = Simulation_Magnetic_Kernels();
  float v = 0.0f;
  switch (ph.Jbt) {
    case 0:
      Calc_StrFac_Crystal_Sxtal(c.ip, c.ir_top, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2,
                                v);
      return v;
    case 4:
      sf::Calc_StrFac_Rigid_Sxtal(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2, v);
      return v;
    case 6:
      Calc_StrFac_Modes_Sxtal(c.ip, c.ir_top, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2,
                              v);
      return v;
    case -6: {
      // Both parts, as the refinement forms them.
      float nuclear = 0.0f, magnetic = 0.0f;
      One_Pass_Parts(c, nuclear, magnetic);
      return nuclear + magnetic;
    }
    case 5:
    case -5:
      sf::Calc_StrFac_Magnetic_User(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent,
                                    {ih[0], ih[1], ih[2]}, c.h, c.s2, v);
      // The whole value of these kinds is magnetic, so it is stored as the magnetic part
      // unchanged; the same holds for kinds 1 and -1 below.
      sf::Magnetic_Part(c.ir, c.ip) = v;
      return v;
    case 1:
    case -1:
      v = Magnetic_Evaluation(c, Magnetic_Mode::Full, kernels);
      sf::Magnetic_Part(c.ir, c.ip) = v;
      return v;
    case 10:
    case -10: {
      float nuclear = 0.0f, magnetic = 0.0f;
      // With Isy 2 one pass gives both parts for every slot; otherwise the vector number of the
      // slot decides which kernels run.
      if (ph.Isy == 2) {
        One_Pass_Parts(c, nuclear, magnetic);
      } else if (Arr.IHKL(c.ir, c.ip) != 0) {
        magnetic = Magnetic_Evaluation(c, Magnetic_Mode::Full, kernels);
      } else {
        Calc_StrFac_Crystal_Sxtal(c.ip, c.ir_top, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h,
                                  c.s2, nuclear);
        // A reflection without vector gets a magnetic part only when the structure has no
        // propagation vector. With Nvk = 1 its value is the crystal part alone.
        if (ph.MagMat >= 1 && ph.Nvk == 0) magnetic = Magnetic_Evaluation(c, Magnetic_Mode::Nuclear, kernels);
      }
      // Stored even when it is 0, which replaces what an earlier cycle left in the slot.
      sf::Magnetic_Part(c.ir, c.ip) = magnetic;
      return nuclear + magnetic;
    }
    default: return 0.0f;  // no kernel of this kind: nothing scatters
  }
}

}  // namespace

void Simulate_Flipping_Ratios(int32_t ip, std::span<float> ratio) {
  // Done before the loop because companions are written to slots of their own further down.
  Check_Companion_Room(ip);
  const int32_t npar = std::min(std::max(Pcr.NREFPAR, 0), Dim.MaxPARAM);
  for (int32_t iph = 1; iph <= Pcr.NPHASE; ++iph) {
    if (!Phase_Taken(ip, iph)) continue;
    const Phase_Control& ph = Phase(iph);
    const Phase_Pattern& pp = Phase_Pat(iph, ip);
    const bool groups = Sxtal_Groups(ip, iph);
    // Offset to add to atom numbers that count from 1: a phase whose first atom is 1 has offset 0.
    const int32_t atom_offset = First_Atom(iph) - 1;
    int32_t first = 0, last = 0;
    Phase_Slots_Of(ip, iph, first, last);
    const std::array<float, 6> g = Phase_Metric(ip, iph);
    const bool lam2 = Half_Lambda_On(ip, iph);
    const bool flipping = Flipping(ip, iph);
    // Summed in double to limit rounding over many reflections; only the final ratio is narrowed
    // to float.
    double sum_obs = 0.0, sum_calc = 0.0;
    float yc = 0.0f;
    int32_t j = 0;
    for (int32_t k = last; k >= first; --k) {
      const vdl::math3d::Vec3<int32_t> ih = Unpack_Indices(Arr.IREFS(k, ip));
      const vdl::math3d::Vec3<float> h = Reflection_Vector(ip, k, iph);
      const float s2 = Stl2_Of(h, g);
      const int32_t icod = Arr.ICOD(k, ip);
      float m = 0.0f;
      if (icod != 0) {
        Clear_Derivatives();
        float f2 = 0.0f;
        Calc_Sxtal_StrFac_By_Phase(ip, k, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, ih, h, s2, f2);
        Arr.FF(k, ip) = f2;
        if (flipping) {
          Arr.CORR(k, ip) = 1.0f;
          m = 1.0f;
          // The observation is replaced before yo is read below, so in such a run the ratio
          // compares the simulated value with itself.
          if (Pcr.ICRYG == 4) Arr.FOBS(k, ip) = f2;
        } else {
          m = Phase_Value(iph, Scale_Column(std::abs(icod)), ip);
          Extinction(ip, iph, k, h, s2);
        }
      } else {
        // A slot with code 0 scatters nothing itself. It may still own a companion, and IWW then
        // selects the scale.
        Arr.FF(k, ip) = 0.0f;
        Arr.CORR(k, ip) = 1.0f;
        if (lam2 && Arr.IWW(k, ip) != 0) m = Phase_Value(iph, Scale_Column(std::abs(Arr.IWW(k, ip))), ip);
      }
      if (lam2 && Arr.IWW(k, ip) != 0) {
        // Counts companions in the order in which Write_Flipping_Rfactors looks them up; the two
        // loops must advance it under the same condition.
        ++j;
        (void)Evaluate_Companion(ip, iph, k, Companion_Slot(ip, iph, j), ih, h, g,
                                 Slot_Wavelength(ip, iph, k), npar);
      }
      yc += m * Arr.FF(k, ip) * Arr.CORR(k, ip);
      const float yo = Arr.FOBS(k, ip);
      if (yo < 0.0f && groups) continue;  // summed into the next observation
      // Observations below RMub sigmas are left out of both sums. The calculated sum is cleared
      // either way, so it never carries over into the next observation: members of 30 and 65 add
      // 95 once, at the closing slot.
      if (yo >= pp.RMub * Arr.SIGM(k, ip)) {
        sum_obs += yo;
        sum_calc += yc;
        yc = 0.0f;
      } else {
        yc = 0.0f;
      }
    }
    // Phases past the end of the span are computed but not reported there.
    if (static_cast<std::size_t>(iph) <= ratio.size())
      ratio[static_cast<std::size_t>(iph - 1)] = sum_calc > 0.0 ? static_cast<float>(sum_obs / sum_calc)
                                                                : 0.0f;
  }
  End_Warnings();
}

void Simulate_Sxtal_Intensities(int32_t ip) {
  for (int32_t iph = 1; iph <= Pcr.NPHASE; ++iph) {
    if (!Phase_Taken(ip, iph)) continue;
    const Phase_Control& ph = Phase(iph);
    const int32_t atom_offset = First_Atom(iph) - 1;
    int32_t first = 0, last = 0;
    Phase_Slots_Of(ip, iph, first, last);
    if (last < first) continue;
    const std::array<float, 6> g = Phase_Metric(ip, iph);
    // The six metric terms come as 11, 22, 33, 23, 13, 12 and are spread here into the full
    // symmetric matrix.
    const std::array<std::array<float, 3>, 3> metric = {
        {{g[0], g[5], g[4]}, {g[5], g[1], g[3]}, {g[4], g[3], g[2]}}};
    Prepare_Sxtal_Work(ip, iph, atom_offset, last, first, metric);
    std::vector<float> s2_block;
    // Filled from last down to first, so slot k is at index last - k: with last = 10, slot 8 is at
    // index 2. The table must be ready before the magnetic work is prepared from it.
    for (int32_t k = last; k >= first; --k) s2_block.push_back(Stl2_Of(Reflection_Vector(ip, k, iph), g));
    sf::Prepare_Magnetic_Sxtal_Work(ip, iph, atom_offset, last, s2_block);
    const bool flipping = Flipping(ip, iph);
    for (int32_t k = last; k >= first; --k) {
      const vdl::math3d::Vec3<int32_t> ih = Unpack_Indices(Arr.IREFS(k, ip));
      const vdl::math3d::Vec3<float> h = Reflection_Vector(ip, k, iph);
      const float s2 = s2_block[static_cast<std::size_t>(last - k)];
      Clear_Derivatives();
      // The trace is started before the kernel runs and written after it, once for each
      // reflection.
      Start_Domain_Trace();
      float v = 0.0f;
      if (flipping) {
        // Flipping ratios of crystal and magnetic phases: the ratio of the
        // normal equations' kernel.
        Calc_Sxtal_StrFac_By_Phase(ip, k, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, ih, h, s2, v);
      } else {
        v = Sxtal_Value({ip, k, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, last}, ih);
      }
      Arr.FF(k, ip) = v;
      if (flipping)
        Arr.CORR(k, ip) = 1.0f;
      else
        Extinction(ip, iph, k, h, s2);
      Write_Domain_Trace(ip, iph, h);
    }
  }
  End_Warnings();
}

void Simulate_Integrated_Pattern(int32_t ip) {
  // The first phase decides for the whole pattern; the other phases follow the same route whatever
  // their data type.
  if (Pcr.NPHASE >= 1 && intensities::Int_Data(1, ip).Itypdata == 2) {
    console::Print_Message_Con(" Simulation of flipping ratios");
    // Sized for every possible phase so that each ratio has a place; the ratios themselves are
    // dropped on return, and only the reflection arrays are kept.
    std::vector<float> ratio(static_cast<std::size_t>(Max_Phases), 0.0f);
    Simulate_Flipping_Ratios(ip, ratio);
  } else {
    console::Print_Message_Con(" Simulation of single crystal intensities");
    Simulate_Sxtal_Intensities(ip);
  }
}

}  // namespace qd::single_crystal
