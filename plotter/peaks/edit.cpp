// Editing the point lists with the mouse.
#include "plotter/peaks/edit.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peaks/detect.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/patterns/processing.hpp"
#include "vdl/strings/text.hpp"

namespace plotter::peaks {

namespace {

namespace en = plotter::engine;

// Modal notice with a single OK button, shared by the refusals below so that they look alike.
void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

}  // namespace

// Inserting relies on the list being in ascending position, because the background is looked up by
// bisection; sorting after the insertion keeps that true for the next click. The test for equal
// flags means exactly one of the two actions is left to do below.
void Edit_Peak(float x, float y, bool insert, bool remove) {
  if (insert == remove) return;
  en::Plot_State& s = en::State();
  std::vector<en::Detected_Peak>& list = s.peaks;
  if (insert) {
    if (list.size() >= static_cast<std::size_t>(Max_Points)) {
      Error_Box("The limit number of peaks has been attained!");
      return;
    }
    std::vector<float> positions;
    for (const en::Detected_Peak& p : list) positions.push_back(p.x);
    const auto n = static_cast<int>(list.size());
    // The index j splits the sorted positions at x. With j between 1 and n - 1 the new peak lies
    // between elements j - 1 and j and takes the mean of their backgrounds: 100 and 110 give 105.
    // Outside the list it takes the background of the end peak nearest to it.
    const int j = vdl::numerics::Bisect_Index_R(positions, n, x);
    float base = 0;
    if (n > 0) {
      if (x <= positions.front())
        base = list.front().third;
      else if (j >= 1 && j < n)
        base = 0.5f * (list[static_cast<std::size_t>(j - 1)].third + list[static_cast<std::size_t>(j)].third);
      else
        base = list.back().third;
    }
    // Added at the end, out of order, and put in its place by the sort that follows.
    list.push_back(en::Detected_Peak{x, y, base});
    Sort_Selected_Peaks();
    return;
  }
  // The reach is 1% of the visible width on either side: a window from 20 to 60 gives 0.4, so
  // zooming in makes the pick finer. The first peak found within it is the one removed.
  const float tol = 0.01f * (s.plot_xmax - s.plot_xmin);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (x - tol < it->x && it->x < x + tol) {
      // Erasing invalidates the iterator, so the loop must be left at once.
      list.erase(it);
      return;
    }
  Error_Box("No peaks found in this position for removing");
}

void Edit_Background_Point(float x, float y, bool insert, bool remove) {
  if (insert == remove) return;
  en::Plot_State& s = en::State();
  std::vector<en::Point>& list = s.background_points;
  if (insert) {
    if (list.size() >= static_cast<std::size_t>(Max_Points)) {
      Error_Box("The limit number of background points has been attained!");
      return;
    }
    list.push_back(en::Point{x, y});
    Sort_Background_Points();
    return;
  }
  // Background points are matched in both directions, with 1% of the window's width and 1% of its
  // height, so a click at the right x but far above the point removes nothing.
  const float tolx = 0.01f * (s.plot_xmax - s.plot_xmin), toly = 0.01f * (s.plot_ymax - s.plot_ymin);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (x - tolx < it->x && it->x < x + tolx && y - toly < it->y && it->y < y + toly) {
      list.erase(it);
      return;
    }
  Error_Box("No background point found in this position for removing");
}

// A small state machine driven by the two defined flags: the first click stores the lower limit,
// the second the upper one, and later clicks edit the peaks. Both limits also carry a y, and the
// line through them is the background used for the widths.
void Select_Fit_Peak(float x, float y, bool no_width) {
  en::Profile_Fit_State& fit = en::State().fit;
  if (!fit.line1_defined) {
    fit.line1 = en::Point{x, y};
    fit.line1_defined = true;
    kit::WindowOutStatusBar(1, "Select now the upper limit on background points");
    return;
  }
  if (!fit.line2_defined) {
    fit.line2 = en::Point{x, y};
    fit.line2_defined = true;
    // Equal positions are refused as well, which keeps the divisor of the interpolation below
    // above zero. Clearing the flag makes the next click set the upper limit again, while the
    // lower limit stays.
    if (fit.line1.x >= fit.line2.x) {
      Error_Box("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
      fit.line2_defined = false;
    }
    kit::WindowOutStatusBar(1, "From now, you only need add/delete peaks into the range defined previously");
    return;
  }
  // The new peak is written to the slot at index npeaks, so this return keeps that index below the
  // limit.
  if (fit.npeaks >= en::Max_Fit_Peaks) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1,
                     "The maximum number of peaks to fit was reached!", "Information Message");
    return;
  }
  if (x < fit.line1.x || x > fit.line2.x) return;
  // Height at x of the straight line between the limits: from (20, 100) to (60, 120), a click at
  // 30 gives 100 + 10 / 40 * 20 = 105.
  const float base = fit.line1.y +
                     (x - fit.line1.x) / (fit.line2.x - fit.line1.x) * (fit.line2.y - fit.line1.y);
  float w = 0;
  if (!no_width) {
    const profiles::Plot_Profile_List& list = profiles::List();
    if (list.nperfiles < 1) return;
    // The flanks are searched over the measure's own default reach: a
    // reach of nothing would give no width at all.
    w = vdl::patterns::Get_Peak_FWHM(list.profiles[1], x, y, base);
    if (w < 0) return;
  }
  // A tenth of a percent of the fit range: 0.04 for a range from 20 to 60.
  const float t = 0.001f * (fit.line2.x - fit.line1.x);
  for (int i = 0; i < fit.npeaks; ++i)
    if (std::abs(fit.peaks[static_cast<std::size_t>(i)].position - x) <= t) {
      // The slots behind close up and a blank one is added at the end, so the container keeps its
      // size and the first npeaks slots stay the used ones.
      fit.peaks.erase(fit.peaks.begin() + i);
      fit.peaks.emplace_back();
      --fit.npeaks;
      kit::WindowOutStatusBar(1, "A peak was deleted");
      return;
    }
  en::Fit_Peak& p = fit.peaks[static_cast<std::size_t>(fit.npeaks)];
  ++fit.npeaks;
  p.position = x;
  p.height = y;
  p.defined = true;
  if (!no_width) {
    p.shf_width = w;
    // The point on the left flank at half height above the base: x 30, width 0.4, height 900 and
    // base 100 give (29.8, 500).
    p.half_width = en::Point{x - w / 2, base + (y - base) / 2};
    p.half_width_defined = true;
  }
  kit::WindowOutStatusBar(1, "A peak was added");
}

// True means that the mode handled the click, even if the click itself was refused or changed
// nothing.
bool Click_Edit(float x, float y) {
  const en::Plot_State& s = en::State();
  switch (s.calc_mode) {
    case en::Calc_Profile_Fit: {
      const profiles::Plot_Profile_List& list = profiles::List();
      if (list.nperfiles < 1) return false;
      // Letter case and trailing blanks are dropped before comparing, so "2Theta  " counts as
      // "2theta".
      const std::string var = vdl::Trimmed(vdl::strings::Lower_Copy(list.profiles[1].x_variable),
                                           vdl::Trim::Trailing);
      if (var != "2theta" && var != "tof") return false;
      Select_Fit_Peak(x, y, var == "tof");
      return true;
    }
    case en::Calc_Peaks: Edit_Peak(x, y, s.insert_peak, s.delete_peak); return true;
    case en::Calc_Background: Edit_Background_Point(x, y, s.insert_point, s.delete_point); return true;
    default: return false;
  }
}

}  // namespace plotter::peaks
