// The reflections under the cursor and the clipboard box.
#include "plotter/window/pointed.hpp"

#include <algorithm>
#include <cmath>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace plotter::window {

namespace en = plotter::engine;

namespace {

// Finds the reflections near the cursor and keeps their marks and labels on the picture in step
// with it. Both searches compare their result with the set remembered here for their kind, so the
// live step redraws only when that set changes or goes. It leaves its result in found, which the
// marking code and Pointed_Reflections read. The rest fills, clears and closes the clipboard box
// and picks the nearest profile in the multi view.
bool prf_shown = false, hkl_shown = false;
std::vector<int> shown, hkl_shown_list;  // the sets on screen
std::vector<int> found;                  // the last search's

// Profiles count from 1 and index files directly. A number out of range ends the program, so
// callers need an active PRF profile.
const profiles::Plot_Profile_File& Prf_File() {
  const profiles::Plot_Profile_List& list = profiles::List();
  if (list.profile_prf_active < 1) en::Stop_Program("Fault: /grafo_win_root/ ProfilePRFactive=0");
  if (list.nperfiles < list.profile_prf_active)
    en::Stop_Program("Fault: /grafo_win_root/ ProfilePRFactive>nperfiles");
  return list.files[static_cast<std::size_t>(list.profile_prf_active)];
}

// The found reflections' ticks marked, and a box of their labels at the
// cursor.
void Mark_And_Label(double x, double y) {
  const profiles::Plot_Profile_File& f = Prf_File();
  en::Highlight_Reflections(found);
  std::vector<std::string> labels;
  for (int r : found) labels.push_back(vdl::Fit(f.refl_label[static_cast<std::size_t>(r - 1)], 30));
  en::Draw_Info_Box(x, y, labels, 30);
}

// The search's set against the one on screen: cleared when a shown set is
// gone; changed when any found index differs from the shown one in its
// place (a set that begins as the one shown counts as unchanged).
void Compare_Shown(Pointed_Search& r, bool& on_screen, std::vector<int>& list) {
  // cleared is true only for the first empty search after a shown set; later empty ones ask for no
  // further restore.
  if (r.found.empty()) {
    r.cleared = on_screen;
    on_screen = false;
    list.clear();
    return;
  }
  // The size test must stay ahead of std::equal, which reads as many entries of list as found has.
  // With 4, 5, 6 shown, 4, 5 is unchanged and 5, 6 is changed.
  r.changed = !on_screen || list.size() < r.found.size() ||
              !std::equal(r.found.begin(), r.found.end(), list.begin());
  on_screen = true;
  list = r.found;
}

}  // namespace

Pointed_Search Search_PRF_Refl(double x, double y) {
  const en::Plot_State& s = en::State();
  const profiles::Plot_Profile_File& f = Prf_File();
  Pointed_Search r;
  // With 10 to 110 drawn the tolerance is 2: at x = 50, positions strictly between 48 and 52 are
  // taken.
  const double tol = 0.02 * (s.drawn_xmax - s.drawn_xmin);
  // At least one row counts, even with no phases; the band tested runs from the first row's top to
  // the last row's bottom.
  const int rows = std::clamp(s.nphases, 1, en::Max_Tick_Phases);
  const double bottom = s.tick_bottom[static_cast<std::size_t>(rows - 1)] + s.diff_offset;
  const double top = s.tick_top[0] + s.diff_offset;
  if (f.nrefl >= 1 && x >= s.drawn_xmin && x <= s.drawn_xmax && y >= bottom && y <= top)
    for (int i = 1; i <= f.nrefl && static_cast<int>(r.found.size()) < Max_Pointed; ++i) {
      const double pos = f.refl_pos[static_cast<std::size_t>(i - 1)];
      if (x - tol < pos && pos < x + tol) r.found.push_back(i);
    }
  Compare_Shown(r, prf_shown, shown);
  return r;
}

Pointed_Search Search_HKLGen_Refl(double x, double y) {
  const en::Plot_State& s = en::State();
  const auto& list = s.generated_reflections;
  Pointed_Search r;
  const double tol = 0.01 * (s.drawn_xmax - s.drawn_xmin);
  if (!list.empty() && x >= s.drawn_xmin && x <= s.drawn_xmax && y >= s.drawn_ymin && y <= s.drawn_ymax)
    for (std::size_t j = 0; j < list.size() && static_cast<int>(r.found.size()) < Max_Pointed; ++j)
      if (x - tol < list[j][0] && list[j][0] < x + tol && y < list[j][1])
        r.found.push_back(static_cast<int>(j + 1));
  Compare_Shown(r, hkl_shown, hkl_shown_list);
  return r;
}

void Live_Pointed_Reflections(double x, double y) {
  const en::Plot_State& s = en::State();
  // The picture restored when a set shown is gone, or restored and marked
  // when the set changed.
  auto show = [&](const Pointed_Search& r, auto mark) {
    // Set before mark runs, since both marking steps read found and not r.
    found = r.found;
    if (r.cleared) {
      en::Plot_Restore();
    } else if (r.changed && !found.empty()) {
      // Restoring first takes away the old marks and box, which would otherwise stay under the new
      // ones.
      en::Plot_Restore();
      mark();
    }
  };
  if (en::Preferences().prf.live_reflections && s.prf_mode && s.show_refl) {
    found.clear();
    show(Search_PRF_Refl(x, y), [&] { Mark_And_Label(x, y); });
  }
  if (s.hklgen_open && !s.generated_reflections.empty()) {
    found.clear();
    show(Search_HKLGen_Refl(x, y), [&] {
      std::vector<std::string> labels;
      for (int j : found) {
        const auto k = static_cast<std::size_t>(j - 1);
        // There may be fewer labels than reflections; a missing one becomes an empty line.
        labels.push_back(k < s.generated_labels.size() ? s.generated_labels[k] : std::string());
      }
      en::Mark_Pointed_HKLGen(found);
      en::Draw_Info_Box(x, y, labels, 12);
    });
  }
}

// This is the live vector itself: the next live step or Forget_Pointed changes it, so copy it to
// keep the set.
const std::vector<int>& Pointed_Reflections() { return found; }

// With both flags down, the next non-empty search counts as changed and is drawn afresh, while an
// empty one asks for no restore.
void Forget_Pointed() {
  prf_shown = hkl_shown = false;
  shown.clear();
  hkl_shown_list.clear();
  found.clear();
}

void Append_Reflections_ClipBoard(const std::vector<int>& reflections) {
  if (reflections.empty()) return;
  en::Plot_State& s = en::State();
  // The text calls below name no dialog and act on the selected one, so the present selection is
  // kept and put back at the end.
  const int before = kit::Current_Dialog();
  if (!s.clipboard_open) {
    s.clipboard_open = true;
    kit::WDialogLoad(en::Dialog_Clipboard);
    kit::WDialogShow(200, 100, 0, kit::Modeless);
  }
  kit::WDialogSelect(en::Dialog_Clipboard);
  std::string text;
  kit::WDialogGetString(Dialog_Clipboard_Text, text);
  const profiles::Plot_Profile_File& f = Prf_File();
  std::string block;
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    const auto r = static_cast<std::size_t>(reflections[i] - 1);
    block = records::Formatted_Text("(i4)", {static_cast<int>(i + 1)}) + ") " +
            records::Formatted_Text("(f10.4)", {f.refl_pos[r]}) + std::string(vdl::Used(f.refl_label[r])) +
            "\n" + std::string(vdl::Used(block));
  }
  // New text goes before the old, so the limit of 10000 falls on the oldest blocks.
  text = vdl::Fit(vdl::Fit(block, 2000) + "---------\n" + std::string(vdl::Used(text)), 10000);
  kit::WDialogPutString(Dialog_Clipboard_Text, text);
  if (before && before != en::Dialog_Clipboard) kit::WDialogSelect(before);
}

void Handle_ClipBoard(int button) {
  en::Plot_State& s = en::State();
  if (button == Clipboard_Clear) {
    kit::WDialogSelect(en::Dialog_Clipboard);
    kit::WDialogPutString(Dialog_Clipboard_Text, "");
  } else if (s.clipboard_open) {  // Close, or the box's cancel
    kit::WDialogUnload(en::Dialog_Clipboard);
    s.clipboard_open = false;
  }
}

void Search_Pointed_Pattern(float x, float y, int& k) {
  const profiles::Plot_Profile_List& list = profiles::List();
  float best = 1e30f;
  for (int i = 1; i <= list.nperfiles; ++i) {
    const profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
    // The shortest of the three lengths bounds the search, so neither vector is read past its end.
    const auto n = static_cast<std::ptrdiff_t>(
        std::min({p.x.size(), p.y.size(), static_cast<std::size_t>(std::max(p.n_points, 0))}));
    if (n < 1 || x < p.x_min || x > p.x_max) continue;
    // The point j (from 1) with x(j) <= x < x(j+1), 1 below the first and
    // the last above it.
    const std::ptrdiff_t j = std::clamp<std::ptrdiff_t>(
        std::upper_bound(p.x.begin(), p.x.begin() + n, x) - p.x.begin(), 1, n);
    // The binary search needs x in ascending order. With points at 10, 20, 30 and the cursor at
    // 25, j is 2 and the value at 20 is compared.
    const float distance = std::fabs(p.y[static_cast<std::size_t>(j - 1)] - y);
    if (distance < best) best = distance, k = i;
  }
}

std::string Pointed_Pattern_Text(int k) { return records::Formatted_Text("(A,I4)", {"Pointed Pattern ", k}); }

}  // namespace plotter::window
