// The wavelength and bank angle of the exports.
#include <cstdlib>

#include "qd/final_output/internal.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::final_output::detail {

// Chooses by a chain of early returns whose order sets the priority: IXUNIT 10 keeps the defaults,
// and Lambda1 is used only when no earlier case applies.
Export_Radiation Radiation_Of(int32_t p, int32_t n) {
  Export_Radiation r;
  const Pcr_Pattern& pc = Pcr_Pat(n);
  if (pc.IXUNIT == 10) return r;
  if (Pcr.ICRYG == 4) {
    r.Wavelength = Pcr.SX_Lambda;
    return r;
  }
  // Guards the lookup by phase, so p may lie outside 1..NPHASE.
  const bool in_phase = p >= 1 && p <= Pcr.NPHASE;
  if (in_phase && std::abs(Phase_Pat(p, n).Irf) == 4) {
    if (Phase_Pat(p, n).Jtyp != -1) r.Wavelength = intensities::Int_Data(p, n).Lambda;
    return r;
  }
  if (pc.IXUNIT == 1 || pc.IXUNIT == 2) {
    r.Bank_2Theta = Pattern(n).Bank_2Theta;
    return r;
  }
  r.Wavelength = Pattern(n).Lambda1;
  return r;
}

}  // namespace qd::final_output::detail
