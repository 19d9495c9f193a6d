// The smoothing filters and their dialog.
#include "plotter/operations/smoothing.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/internal.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/fft/fourier_filter.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;
namespace pr = plotter::profiles;
using detail::Trail;

using detail::File;
using detail::Kind_Is;
using detail::Points;
using detail::Profile;

// The new smoothed copy of profile 1 at the end of the list; 0 when the list
// is full.
int New_Smoothed_Copy() {
  std::string message;
  // Append_Copy returns the number of the new entry, or 0 with the reason in message, which is
  // shown here so that callers need only test for 0.
  const int n = detail::Append_Copy(1, message);
  if (n == 0) {
    detail::Error_Box(message);
    return 0;
  }
  File(n).kind = "SMOO      ";
  // The title takes the source's file name from the copy, so it must be built before the next line
  // overwrites that name. It is cut to 180 characters.
  Profile(n).title = ("Smoothing Fourier of " + File(n).file_name).substr(0, 180);
  File(n).file_name = "<smoothing>";
  return n;
}

// Writes raw / smoothed of each point of profile 1 (1 where the smoothed
// value is not positive), through a temporary renamed over the file; a
// ratio not finite is said in a box and nothing written.
void Write_Efficiency(const pr::Plot_Profile& raw, const pr::Plot_Profile& smoothed) {
  const std::size_t n = std::min(raw.y.size(), static_cast<std::size_t>(std::max(raw.n_points, 0)));
  std::vector<std::string> lines;
  std::string refusal;
  for (std::size_t i = 0; i < n; ++i) {
    // A point without a smoothed value counts as 0, which gives it the neutral ratio 1.
    const float s = i < smoothed.y.size() ? smoothed.y[i] : 0.0f;
    // Dividing the raw intensity by this ratio gives back the smoothed one: raw 10 and smoothed 8
    // give 1.25, and 10 / 1.25 = 8.
    const float r = s > 0.0f ? raw.y[i] / s : 1.0f;
    // Each line holds the point number from 1, a zero shift and the ratio. All lines are formed
    // before the file is touched, so a refusal leaves an existing file as it was.
    if (!records::Add_Readable_Lines("(i5,2f14.5)", {static_cast<int>(i + 1), 0.0f, r},
                                     "the efficiency of point " + std::to_string(i + 1), lines, refusal)) {
      detail::Error_Box("The efficiency file is not written: " + refusal);
      return;
    }
  }
  (void)records::Write_Text_File(Efficiency_File, lines);
}

// Dialog 140 until OK (true, with the fields read) or Cancel.
struct Smoothing_Choice {
  int points = 5;
  bool all = false, new_profile = false, efficiency = false;
};

bool Ask_Smoothing(const char* caption, bool polynomial, Smoothing_Choice& c) {
  kit::WDialogLoad(en::Dialog_Smoothing);
  kit::WDialogPutString(1329, caption);
  kit::WDialogPutInteger(1282, 5);
  kit::WDialogPutRadioButton(1020);
  // In single mode the radio buttons are locked on 1020, set just above, so the choice stays with
  // the first profile.
  const int state = en::In_Mode(en::Mode_Single) ? kit::Field_Disabled : kit::Field_Enabled;
  kit::WDialogFieldState(1020, state);
  kit::WDialogFieldState(1021, state);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // The polynomial filter has a fixed width, so the points field is closed for it; the value is
  // still read on OK but Smooth_Polynomial ignores it.
  if (polynomial) kit::WDialogFieldState(1282, kit::Field_Disabled);
  bool ok = false;
  kit::Message m;
  while (detail::Next_Message(2, m)) {
    if (m.type == kit::Field_Changed && (m.value2 == 1020 || m.value2 == 1021)) {
      // A new profile is only offered when the first profile alone is smoothed; smoothing all of
      // them works in place.
      kit::WDialogFieldState(1330, m.value2 == 1020 ? kit::Field_Enabled : kit::Field_Disabled);
      continue;
    }
    if (m.type != kit::Push_Button || m.value1 != 1) continue;
    int which = 1;
    kit::WDialogGetInteger(1282, c.points);
    kit::WDialogGetRadioButton(1020, which);
    // The group answers with the position of the chosen button, so 2 means 1021, all profiles.
    c.all = which == 2;
    kit::WDialogGetCheckBox(1330, c.new_profile);
    kit::WDialogGetCheckBox(1647, c.efficiency);
    ok = true;
    break;
  }
  kit::WDialogUnload(en::Dialog_Smoothing);
  return ok;
}

}  // namespace

void Smooth_Five_Points(std::span<float> y) {
  if (y.size() < 5) return;
  // The filter needs the untouched neighbours. Without this copy, y[i - 1] and y[i - 2] would
  // already be smoothed when point i is computed.
  const std::vector<float> v(y.begin(), y.end());
  // The weights add up to 35, so a constant stretch keeps its value. The values 0, 0, 35, 0, 0
  // give 17 at the centre.
  for (std::size_t i = 2; i + 2 < v.size(); ++i)
    y[i] = (-3.0f * v[i - 2] + 12.0f * v[i - 1] + 17.0f * v[i] + 12.0f * v[i + 1] - 3.0f * v[i + 2]) / 35.0f;
}

void Smooth_FFT_Window(std::span<float> y, int n, float p) {
  n = std::min(n, static_cast<int>(y.size()));
  if (n < 2) return;
  // The data and as many zeros again: the filter's length then is the
  // smallest power of two not below trunc(2n + 2p), transformed over its
  // first half.
  const int64_t m = vdl::fft::Fourier_Filter_Length(2 * n, p);
  if (m == 0) return;
  std::vector<float> w(static_cast<std::size_t>(m), 0.0f);
  std::copy(y.begin(), y.begin() + n, w.begin());
  // The filter works on w, so a failure here leaves y untouched.
  if (vdl::fft::Fourier_Filter(w, 2 * n, p) != 0) return;
  for (int k = 1; k + 1 < n; ++k) y[static_cast<std::size_t>(k)] = 2.0f * w[static_cast<std::size_t>(k)];
  // The interior is written first because the ends copy it. With n = 2 the loop above does nothing
  // and both values end up as the original second one.
  y[0] = y[1];
  y[static_cast<std::size_t>(n - 1)] = y[static_cast<std::size_t>(n - 2)];
}

void Smooth_Polynomial() {
  Smoothing_Choice c;
  if (!Ask_Smoothing("Select order polynomial", true, c)) return;
  if (!c.all) {
    // Checked before any copy is made, since the copy would come from this same profile and a
    // refusal must not leave an extra entry in the list.
    if (Kind_Is(1, {"PRF", "MONO"})) {
      detail::Error_Box("Operation not permitted over this profile type");
      return;
    }
    const int n = c.new_profile ? New_Smoothed_Copy() : 1;
    if (n > 0) Smooth_Five_Points(Points(Profile(n)));
    return;
  }
  for (int i = 1; i <= pr::List().nperfiles; ++i) {
    // A profile of the wrong kind is reported and skipped; the rest are still smoothed.
    if (Kind_Is(i, {"PRF", "MONO"})) {
      detail::Error_Box("Profile " + Trail(File(i).file_name) + "\ris of PRF type. It will be ignored");
      continue;
    }
    Smooth_Five_Points(Points(Profile(i)));
  }
}

void Smooth_Fourier() {
  Smoothing_Choice c;
  if (!Ask_Smoothing("No. points for Fourier window", false, c)) return;
  // The window is refused outside 1 to 250 rather than clamped, and before any profile is looked
  // at.
  if (c.points < 1 || c.points > 250) {
    detail::Error_Box("Incorrect value of parameter ");
    return;
  }
  const auto p = static_cast<float>(c.points);
  if (!c.all) {
    // Stricter than the polynomial filter: only measured data and already smoothed copies are
    // accepted, not every kind other than PRF and MONO.
    if (!Kind_Is(1, {"DATA", "SMOO"})) {
      detail::Error_Box("Operation not permitted over this profile type");
      return;
    }
    if (!c.new_profile) {
      Smooth_FFT_Window(Profile(1).y, Profile(1).n_points, p);
      return;
    }
    const int n = New_Smoothed_Copy();
    if (n == 0) return;
    Smooth_FFT_Window(Profile(n).y, Profile(n).n_points, p);
    // The ratio needs both curves, so the file is only written when a new profile was made;
    // smoothing in place has overwritten the raw values.
    if (c.efficiency) Write_Efficiency(Profile(1), Profile(n));
    return;
  }
  for (int i = 1; i <= pr::List().nperfiles; ++i) {
    if (!Kind_Is(i, {"DATA", "SMOO"})) {
      detail::Error_Box("Profile " + Trail(File(i).file_name) + "\ris not of DATA type. It will be ignored");
      continue;
    }
    Smooth_FFT_Window(Profile(i).y, Profile(i).n_points, p);
  }
}

}  // namespace plotter::operations
