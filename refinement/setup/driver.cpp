// The run set-up driver: the steps in their order, with the three exits.
#include <cstdlib>
#include <string>

#include "qd/codes/codes.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/irf/irf.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Runs the whole set-up as one fixed sequence and tells the caller by its result whether to go on.
// Setup_Refinement first lists the conditions, then obtains the data and background of the
// patterns, sets up the phases, and decodes the codes again before the closing checks. Per_Pattern
// finishes a step for all patterns before the next step starts, so a step may rely on what earlier
// ones stored in the shared run state.
bool Measured(int32_t p) {
  const int32_t job = Pcr_Pat(p).JOBTYP;
  return std::abs(job) <= 1 || job == 4;
}

template <typename F>
void Per_Pattern(F&& f) {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) f(p);
}

void Pattern_Data(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (pc.Int_Pattern && pc.IXUNIT != 10) return;
  // A global search compared with the integrated intensities themselves
  // (not with profile points, Ipr -1 or -2) has no profile to read.
  const bool search = std::abs(Pcr.ICRYG) == 2 || std::abs(Pcr.ICRYG) == 3;
  if (search && pc.Int_Flag && pc.IXUNIT != 10 && pc.IOT != -1 && pc.IOT != -2) return;
  Write_Pattern_Parameters(p);
  // Patterns with IXUNIT 10 only have their parameters written; Setup_Wavelength_Histogram is
  // called for them after the phases.
  if (pc.IXUNIT == 10) return;
  // Job types -1, 0, 1 and 4 read their points; others, such as 2, 3 and -4, get a calculated
  // grid.
  if (Measured(p))
    Read_Pattern_Data(p);
  else
    Build_Calculated_Grid(p);
  Read_Temperature(p);
  Check_Point_Limit(p);
  Check_Fourier_Filter(p);
}

}  // namespace

Setup_Exit Setup_Refinement() {
  intensities::Reset_Laue_State();
  Write_Run_Header();
  Per_Pattern(Write_Pattern_Conditions);
  Write_Options_Listing();
  Per_Pattern([](int32_t p) {
    const Pcr_Pattern& pc = Pcr_Pat(p);
    // Xray_Pattern is set while the conditions are written, so this step must follow
    // Write_Pattern_Conditions.
    if (!pc.Int_Pattern && pc.Xray_Pattern && (pc.ILOR == 0 || pc.ILOR == 3 || pc.ILOR == -1) &&
        Pattern(p).Sent0 > 0.0f)
      Out(Listing, "(a,f8.2)",
          {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", Pattern(p).Sent0});
  });
  Per_Pattern(Write_Background_Points);
  Per_Pattern(Write_Scattering_Data);
  Per_Pattern([](int32_t p) {
    if (Pcr_Pat(p).IRESO != 0) irf::Write_IRF_Report(p);
  });
  Out(Listing, "(a,i5)", {" => Number of Least-Squares parameters varied: ", Arr.NPAR_Varied});
  Per_Pattern(Pattern_Data);
  Per_Pattern(Read_Additional_Backgrounds);
  Per_Pattern(Compute_Background);
  bool laue = false, preliminary = false;
  Per_Pattern([&](int32_t p) {
    const int32_t job = Pcr_Pat(p).JOBTYP;
    // One pattern of the kind is enough to set either flag for the whole run.
    laue = laue || Pcr_Pat(p).IXUNIT == 10;
    preliminary = preliminary || std::abs(job) > 1;
  });
  Set_Anode_Indices();
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    List_Phase(ph);
    List_Phase_Content(ph);
    List_Profile_Parameters(ph);
    List_Phase_Geometry(ph);
    Per_Pattern([ph](int32_t p) { Setup_Phase_Pattern(ph, p); });
  }
  Set_Cell_Volumes();
  if (laue) intensities::Setup_Wavelength_Histogram();
  // Cleared first, so that an error left by earlier reading is not taken for a fault in the codes.
  vdl::strings::FindFMT_Error = 0;
  codes::Decode_Refinement_Codes();
  if (vdl::strings::FindFMT_Error != 0) {
    console::Print_Message_Con(" => W A R N I N G : error after modifying codes! ");
    return Setup_Exit::Faulty_Codes;
  }
  codes::Count_Atom_Codes();
  List_Limits_And_Search();
  List_Param_Names();
  Warn_Codes_Past_Refined();
  Line(Listing, "  ");
  console::Print_Message_Con(" => End of preliminary calculations !");
  // This exit comes after the listings, so a preliminary run still has them complete, but skips
  // the final checks and calculation modes.
  if (preliminary) return Setup_Exit::Preliminary_Only;
  Final_Checks();
  Note_Start_Sites();
  Set_Calculation_Modes();
  return Setup_Exit::Normal;
}

}  // namespace qd::setup
