/*
 * Locates the slots that a phase's reflections occupy in a pattern's arrays and sets up
 * half-wavelength companions in slots of their own. Results pass through the shared run state,
 * addressed by slot and pattern. Check_Companion_Room has to run before companions are written,
 * because Place_Companion takes its slot unchecked. A companion is placed, then given its
 * structure factor, then its extinction; Evaluate_Companion does all three, while a caller with
 * its own structure factor uses the two outer steps.
 */
#include "qd/single_crystal/slots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/by_phase.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"

namespace qd::single_crystal {

vdl::math3d::Vec3<int32_t> Unpack_Indices(int32_t v) {
  // 8487038 = 129 * 65536 + 128 * 256 + 126 unpacks to (1, 0, -2); a byte holds indices from -128
  // to 127.
  v = std::abs(v);
  return {(v / 65536) % 256 - 128, (v / 256) % 256 - 128, v % 256 - 128};
}

bool Phase_Taken(int32_t ip, int32_t iph) { return std::abs(Phase_Pat(iph, ip).Irf) == 4 || Pcr.ICRYG == 4; }

void Phase_Slots_Of(int32_t ip, int32_t iph, int32_t& first, int32_t& last) {
  int32_t sum = 0;
  for (int32_t q = 1; q <= iph; ++q) sum += Phase_Pat(q, ip).Nrefl_Phase;
  // With MaxREFLX 40 and phases of 10 and 5 reflections, phase 1 gets slots 31 to 40 and phase 2
  // gets 26 to 30. An empty phase gives last = first - 1, so loops over it do nothing.
  first = std::max(0, Dim.MaxREFLX - sum) + 1;
  last = first + Phase_Pat(iph, ip).Nrefl_Phase - 1;
}

int32_t Pattern_Reflections(int32_t ip) {
  int32_t sum = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) sum += Phase_Pat(q, ip).Nrefl_Phase;
  return sum;
}

std::array<float, 6> Phase_Metric(int32_t ip, int32_t iph) {
  std::array<float, 6> g{};
  for (int32_t c = 0; c < 6; ++c) g[static_cast<std::size_t>(c)] = Phase_Value(iph, 6 + c, ip);
  return g;
}

bool Half_Lambda_On(int32_t ip, int32_t iph) {
  return Phase_Param_No(iph, Half_Lambda_Column, ip) != 0 ||
         Phase_Value(iph, Half_Lambda_Column, ip) > 1.0e-4f;
}

float Slot_Wavelength(int32_t ip, int32_t iph, int32_t k) {
  return Phase_Pat(iph, ip).Jtyp == -1 ? Arr.REFS(k, 5, ip) : intensities::Int_Data(iph, ip).Lambda;
}

void Check_Companion_Room(int32_t ip) {
  const int32_t sumall = Pattern_Reflections(ip);
  int32_t needed = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    if (!Phase_Taken(ip, q) || !Half_Lambda_On(ip, q)) continue;
    int32_t first = 0, last = 0;
    Phase_Slots_Of(ip, q, first, last);
    for (int32_t k = first; k <= last; ++k) needed += Arr.IWW(k, ip) != 0 ? 1 : 0;
  }
  // Slot 1 at least must stay free: with MaxREFLX 40 and 30 reflections, 9 companions pass and 10
  // stop the run.
  if (needed == 0 || Dim.MaxREFLX - sumall - needed >= 1) return;
  Print_Message(" Half-wavelength reflections of pattern " + std::to_string(ip) + ": " +
                std::to_string(needed) + " do not fit below its " + std::to_string(sumall) +
                " reflections (MaxREFLX = " + std::to_string(Dim.MaxREFLX) + ")");
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

Companion_Place Place_Companion(int32_t ip, int32_t k, int32_t slot, const vdl::math3d::Vec3<int32_t>& ih,
                                const vdl::math3d::Vec3<float>& h, const std::array<float, 6>& g) {
  Companion_Place p;
  p.ih2 = {2 * ih[0], 2 * ih[1], 2 * ih[2]};
  p.h2 = {2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
  p.s2 = Stl2_Of(p.h2, g);
  Arr.IHKL(slot, ip) = Arr.IHKL(k, ip);
  for (int32_t c = 1; c <= 6; ++c) Arr.REFS(slot, c, ip) = Arr.REFS(k, c, ip);
  // Must follow the copy above, which puts slot k's value in column 4.
  Arr.REFS(slot, 4, ip) = std::sqrt(p.s2);
  return p;
}

Companion Finish_Companion(int32_t ip, int32_t iph, int32_t slot, const Companion_Place& place, float f2,
                           float lambda) {
  Companion c;
  c.f2 = f2;
  // Calc_Extinction receives the slot but not f2, so FF is filled first.
  Arr.FF(slot, ip) = f2;
  const float hv[3] = {place.h2[0], place.h2[1], place.h2[2]};
  // Doubling h doubles sqrt(s2) while the wavelength halves, so their product, the sine of the
  // Bragg angle, stays that of slot k.
  intensities::Calc_Extinction(ip, slot, iph, hv, place.s2, 0.5f * lambda);
  c.corr = Arr.CORR(slot, ip);
  return c;
}

Companion Evaluate_Companion(int32_t ip, int32_t iph, int32_t k, int32_t slot,
                             const vdl::math3d::Vec3<int32_t>& ih, const vdl::math3d::Vec3<float>& h,
                             const std::array<float, 6>& g, float lambda, int32_t npar) {
  const Phase_Control& ph = Phase(iph);
  const Companion_Place p = Place_Companion(ip, k, slot, ih, h, g);
  // This overwrites the derivatives of slot k, so a caller that still needs them must take them
  // out of DERIV first.
  for (int32_t i = 1; i <= npar; ++i) Arr.DERIV(i) = 0.0f;
  float f2 = 0.0f;
  Calc_Sxtal_StrFac_By_Phase(ip, slot, iph, ph.Nsym, ph.Nat, First_Atom(iph) - 1, ph.Cen, p.ih2, p.h2, p.s2,
                             f2);
  return Finish_Companion(ip, iph, slot, p, f2, lambda);
}

}  // namespace qd::single_crystal
