// The pattern and phase tab pages of the Refinement dialog: their settings
// from the document, and the buttons that do not apply disabled.
#include <cstdlib>

#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

namespace {

// Fills the pattern and phase tabs of the Refinement dialog from the run state and disables what
// does not apply. Each function handles an empty list first, then brings the chosen tab to the
// front, sets its fields and ends with the main dialog selected. Fields are disabled here but
// never enabled again, so a page keeps an earlier disabling. The phase function also reports the
// pattern it chose.
constexpr int Pattern_Radios = 7;

}  // namespace

void Set_Refinement_Pattern_Fields(int k) {
  const int npatt = qd::Dim.NPATT;
  if (npatt <= 0) {
    kit::WDialogSelect(Pattern_Pages[0]);
    for (int f : {Id_Background, Id_Instrumental, Id_Micro_Absorption, Id_Reduction, Id_Least_Squares,
                  Id_Max_Likelihood, Id_Unit_Weights})
      kit::WDialogFieldState(f, kit::Field_Disabled);
    kit::WDialogSelect(Dlg_Refinement);
    return;
  }
  // The pages share the same control ids, so the selected page decides whose buttons the calls
  // below change.
  if (k >= 1 && k <= Pattern_Page_Count) {
    kit::WDialogSelect(Dlg_Refinement);
    kit::WDialogSetTab(Tab_Patterns, Pattern_Pages[k - 1]);
    kit::WDialogSelect(Pattern_Pages[k - 1]);
  }
  const qd::Pcr_Pattern& c = qd::Pcr_Pat(k);
  kit::WDialogRangeInteger(Id_Reduction, 0, Reduction_Spin_Most);
  kit::WDialogPutInteger(Id_Reduction, c.ISTEP);
  // Relies on the three weighting radio ids being consecutive: IWGT 2 picks the third. A value
  // outside 0 to 2 leaves the choice alone.
  if (c.IWGT >= 0 && c.IWGT <= 2) kit::WDialogPutRadioButton(Id_Least_Squares + c.IWGT);
  if (Signed_Background(k) == -2) kit::WDialogFieldState(Id_Background, kit::Field_Disabled);
  if (qd::Pcr.ICRYG != 0)
    for (int f : {Id_Background, Id_Micro_Absorption, Id_Instrumental})
      kit::WDialogFieldState(f, kit::Field_Disabled);
  // Micro-absorption stays available just for JOBTYP 0 or 2 together with ILOR 0.
  if (!((c.JOBTYP == 0 || c.JOBTYP == 2) && c.ILOR == 0))
    kit::WDialogFieldState(Id_Micro_Absorption, kit::Field_Disabled);
  kit::WDialogSelect(Dlg_Refinement);
}

// Returns the first pattern the phase contributes to, or 0 if there is none. With Contrib 0, 1, 1
// the first radio is disabled, the second is chosen and 2 is returned.
int Set_Refinement_Phase_Fields(int k) {
  const int npatt = qd::Dim.NPATT;
  auto profile_buttons_off = [] {
    for (int f : {Id_Profile, Id_Micro_Structure, Id_Hkl_Shifts, Id_Further})
      kit::WDialogFieldState(f, kit::Field_Disabled);
  };
  if (qd::Pcr.NPHASE <= 0) {
    kit::WDialogSelect(Phase_Pages[0]);
    kit::WDialogFieldState(Id_Atoms, kit::Field_Disabled);
    kit::WDialogFieldState(Id_Prop_Vectors, kit::Field_Disabled);
    for (int i = 0; i < Pattern_Radios; ++i)
      kit::WDialogFieldState(Id_Pattern_Radio_1 + i, kit::Field_Disabled);
    profile_buttons_off();
    kit::WDialogSelect(Dlg_Refinement);
    return 0;
  }
  if (k >= 1 && k <= Phase_Page_Count) {
    kit::WDialogSelect(Dlg_Refinement);
    kit::WDialogSetTab(Tab_Phases, Phase_Pages[k - 1]);
    kit::WDialogSelect(Phase_Pages[k - 1]);
  }
  // Radios without a pattern are switched off: with three patterns, numbers 4 to 7.
  for (int i = npatt + 1; i <= Pattern_Radios; ++i)
    kit::WDialogFieldState(Id_Pattern_Radio_1 + i - 1, kit::Field_Disabled);
  int first = 0;
  for (int i = 1; i <= npatt && i <= Pattern_Radios; ++i) {
    if (qd::Phase_Pat(k, i).Contrib == 0)
      kit::WDialogFieldState(Id_Pattern_Radio_1 + i - 1, kit::Field_Disabled);
    else if (first == 0)
      first = i;
  }
  if (first == 0) {
    profile_buttons_off();
  } else {
    kit::WDialogPutRadioButton(Id_Pattern_Radio_1 + first - 1);
    // The sign of Irf is ignored, so 4 and -4 both rename the profile button and disable
    // micro-structure.
    if (std::abs(qd::Phase_Pat(k, first).Irf) == 4) {
      kit::WDialogPutString(Id_Profile, "Intensities");
      kit::WDialogFieldState(Id_Micro_Structure, kit::Field_Disabled);
    }
  }
  const int kind = std::abs(qd::Phase(k).Jbt);
  if (kind == 2 || kind == 3) kit::WDialogFieldState(Id_Atoms, kit::Field_Disabled);
  kit::WDialogSelect(Dlg_Refinement);
  return first;
}

}  // namespace editor::pages
