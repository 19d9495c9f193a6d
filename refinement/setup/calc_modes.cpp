// The calculation mode of every pattern: which specialised profile
// calculation of the cycles applies to it.
#include <array>
#include <cstdlib>
#include <string>

#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

// The second half repeats the first ten places on, for the case where all phases have Npr 7: 5 is
// CM_XRAYS and 15 is PV_XRAYS. A number outside 0..18 gives the general name, so the table and the
// limit 18 have to change together.
std::string Calc_Mode_Name(int32_t mode) {
  static constexpr std::array<const char*, 19> Names = {
      "CM_GENERAL",      "CM_NEUTRONS_N", "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
      "CM_XRAYS",        "CM_XRAYS_MIC",  "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
      "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N", "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
      "PV_XRAYS",        "PV_XRAYS_MIC",  "PV_XRAYS_RB",    "PV_PROFILEMATCH"};
  return Names[static_cast<std::size_t>(mode >= 0 && mode <= 18 ? mode : 0)];
}

namespace {

// Gives 0 to 7, where 0 means that no special calculation applies. The rigid body is decided first
// and ignores plain; an X-ray crystal phase gives 5 when plain and 6 otherwise.
int32_t Phase_Mode(int32_t phase, int32_t pattern) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const bool plain = ph.Size_Model == 0 && ph.Str == 0 && ph.Strain_Model == 0 &&
                     (pp.Npr == 5 || (pp.Npr == 7 && Pcr_Pat(pattern).IXUNIT == 0) || pp.Npr == 12);
  const bool xray = pp.Jtyp == 0 || pp.Jtyp == 2;
  const bool neutron = std::abs(pp.Jtyp) == 1 || std::abs(pp.Jtyp) == 3;
  const int32_t jbt = ph.Jbt;
  if (jbt == Jbt_Rigid_Body) return xray ? 7 : neutron ? 4 : 0;
  if (jbt == Jbt_Crystal || std::abs(jbt) == Abs_Jbt_Fixed_Scale || std::abs(jbt) == Abs_Jbt_Variable_Scale) {
    if (xray) return plain ? 5 : 6;
    // Only the positive types count here, unlike for the rigid body, so a Jtyp of -1 gives 0.
    if (pp.Jtyp == 1 || pp.Jtyp == 3) return plain ? 1 : 3;
    return 0;
  }
  if (std::abs(jbt) == Abs_Jbt_Magnetic) return 2;
  return 0;
}

}  // namespace

void Set_Calculation_Modes() {
  Phase_Calc_Mode.fill(0);
  for (int32_t n = 1; n <= Dim.NPATT; ++n) {
    int32_t& mode = Pattern_Calc_Mode[static_cast<std::size_t>(n - 1)];
    mode = 0;
    if (!Pcr.Opt) continue;
    // They start true and only a contributing phase can clear them, so a pattern in which no phase
    // contributes ends as 10 + 1 = 11.
    bool all_pv = true, all_1 = true, all_5 = true;
    for (int32_t p = 1; p <= Pcr.NPHASE; ++p) {
      if (Phase_Pat(p, n).Contrib == 0) continue;
      all_pv = all_pv && Phase_Pat(p, n).Npr == 7;
      // Kept by phase alone: with several patterns, the last one the phase contributes to sets the
      // value.
      int32_t& pm = Phase_Calc_Mode[static_cast<std::size_t>(p - 1)];
      pm = Phase_Mode(p, n);
      all_1 = all_1 && pm == 1;
      all_5 = all_5 && pm == 5;
    }
    if (Pcr.NPHASE <= 0 || all_pv) mode = 10;
    // A single phase of another mode leaves the base number: two plain X-ray phases with Npr 7
    // give 15, and if one of them is not plain the result is 10.
    if (all_1)
      mode += 1;
    else if (all_5)
      mode += 5;
  }
  if (!Pcr.Opt) {
    Line(Listing, " => No optimization for routine tasks");
    return;
  }
  Line(Listing, " => Optimizations for routine tasks applied:");
  for (int32_t n = 1; n <= Dim.NPATT; ++n)
    Out(Listing, "(a,i3,2x,a)",
        {" => Calculation mode for patter#: ", n,
         vdl::Padded(Calc_Mode_Name(Pattern_Calc_Mode[static_cast<std::size_t>(n - 1)]), 15)});
  Line(Listing, " ");
}

}  // namespace qd::setup
