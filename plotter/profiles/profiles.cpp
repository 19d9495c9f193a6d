// The profile records: reset, copy, exchange and trimming, and the list.
#include "plotter/profiles/profiles.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "vdl/common/text.hpp"

namespace plotter::profiles {

namespace {

// Maintains the records of the loaded curves and the numbered list that holds them. A profile's
// data is spread over parallel arrays, so deleting and sorting both work by exchanging
// neighbouring slots through Swap_Slots, which keeps records, flags and the active PRF slot
// together. The remaining functions work on single records: indexed access to propagation vectors,
// shifting, clearing, copying and trimming.
std::size_t Kvector_Index(const Plot_Profile_File& f, int c, int k, int p) {
  // c counts from 0, k and p from 1. With a capacity of 2, c = 2, k = 2, p = 2 gives 2 + 3 * (1 +
  // 2 * 1) = 11, the last of the 12 values for two phases.
  return static_cast<std::size_t>(c + 3 * ((k - 1) + f.kvec_capacity * (p - 1)));
}

// The size test comes last, once the indices are known to be in range, and covers an nphases
// changed after the allocation.
bool Kvector_Inside(const Plot_Profile_File& f, int c, int k, int p) {
  return c >= 0 && c < 3 && k >= 1 && k <= f.kvec_capacity && p >= 1 && p <= f.nphases &&
         Kvector_Index(f, c, k, p) < f.kvectors.size();
}

}  // namespace

float Kvector(const Plot_Profile_File& f, int c, int k, int p) {
  return Kvector_Inside(f, c, k, p) ? f.kvectors[Kvector_Index(f, c, k, p)] : 0.0f;
}

// nphases must be set before this call, because it sizes the array; earlier vectors are lost.
void Allocate_Kvectors(Plot_Profile_File& f, int capacity) {
  f.kvec_capacity = std::max(0, capacity);
  f.kvectors.assign(static_cast<std::size_t>(3 * f.kvec_capacity * std::max(0, f.nphases)), 0.0f);
}

void Set_Kvector(Plot_Profile_File& f, int c, int k, int p, float value) {
  if (Kvector_Inside(f, c, k, p)) f.kvectors[Kvector_Index(f, c, k, p)] = value;
}

void Abscissa_Range(Plot_Profile& p) {
  const std::size_t n = std::min(p.x.size(), static_cast<std::size_t>(std::max(p.n_points, 0)));
  // An empty profile keeps its former range.
  if (n == 0) return;
  // The upper limit starts at the most negative float; numeric_limits::min() is the smallest
  // positive one and would fail for negative abscissae.
  p.x_min = std::numeric_limits<float>::max(), p.x_max = -std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < n; ++i)
    p.x_min = std::min(p.x_min, p.x[i]), p.x_max = std::max(p.x_max, p.x[i]);
}

void Shift_Abscissae(Plot_Profile& p, Plot_Profile_File& f, float dx) {
  for (float& x : p.x) x += dx;
  // The clamp keeps a count outside 0 to 100 from running past the fixed arrays.
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::clamp(f.nexcl, 0, Max_Excluded)); ++k)
    f.excl_low[k] += dx, f.excl_high[k] += dx;
  Abscissa_Range(p);
}

void Clear_Profile(Plot_Profile& p) {
  p.title.clear();
  p.x_variable.clear();
  p.x_min = p.x_max = p.y_min = p.y_max = 0.0f;
  p.n_points = 0;
  p.alloc_x = p.alloc_y = p.alloc_ycalc = p.alloc_bgr = p.alloc_sigma = false;
  p.instr_const.fill(0.0f);
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
  // capacity.
  for (std::vector<float>* a : {&p.x, &p.y, &p.sigma, &p.y_calc, &p.background})
    std::vector<float>().swap(*a);
}

void Clear_Profile_File(Plot_Profile_File& f) { f = Plot_Profile_File{}; }

// std::vector copies carry each array's presence (its flag is copied with
// the other fields), length and values.
void Copy_Profile(const Plot_Profile& source, Plot_Profile& target) {
  if (&source != &target) target = source;
}

void Copy_Profile_File(const Plot_Profile_File& source, Plot_Profile_File& target) {
  if (&source != &target) target = source;
}

void Swap_Profiles(Plot_Profile& a, Plot_Profile& b) { std::swap(a, b); }
void Swap_Profile_Files(Plot_Profile_File& a, Plot_Profile_File& b) { std::swap(a, b); }

void Reallocate_Profile(Plot_Profile& p) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, p.n_points));
  auto trim = [n](std::vector<float>& a) {
    // Building a new vector also drops the spare capacity, which resize() would not.
    std::vector<float> kept(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(n, a.size())));
    a = std::move(kept);
  };
  if (p.alloc_x) trim(p.x);
  if (p.alloc_y) trim(p.y);
  if (p.alloc_ycalc) trim(p.y_calc);
}

Plot_Profile_List& List() {
  // Built on the first call, with all its slots, and kept until the program ends.
  static Plot_Profile_List list;
  return list;
}

bool Is_Prf_Kind(const Plot_Profile_File& f) {
  const std::string kind = vdl::Trimmed(f.kind, vdl::Trim::Both);
  return kind == "PRF" || kind == "MONO";
}

std::string Shown_Title(std::string_view title) {
  constexpr std::string_view Blanks = " \t";
  const std::size_t text = title.find_first_not_of(Blanks);
  if (text == std::string_view::npos) return "";
  std::string_view shown = title.substr(text);
  if (shown[0] == '#' || shown[0] == '!') {
    // For a title of marks only, the search returns npos; the minimum turns that into removing
    // everything, since remove_prefix must not exceed the length.
    shown.remove_prefix(std::min(shown.find_first_not_of("#!"), shown.size()));
    shown.remove_prefix(std::min(shown.find_first_not_of(Blanks), shown.size()));
  }
  // When nothing is left, npos + 1 wraps to 0 and the result is empty.
  return std::string(shown.substr(0, shown.find_last_not_of(Blanks) + 1));
}

void Swap_Slots(Plot_Profile_List& list, int i, int j) {
  const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
  Swap_Profiles(list.profiles[a], list.profiles[b]);
  Swap_Profile_Files(list.files[a], list.files[b]);
  // Elements of vector<bool> are proxies, not bool references, so the flags are exchanged through
  // a plain bool.
  const bool shown = list.profile_shown[a];
  list.profile_shown[a] = list.profile_shown[b];
  list.profile_shown[b] = shown;
  const bool rietveld = list.rietveld_profile[a];
  list.rietveld_profile[a] = list.rietveld_profile[b];
  list.rietveld_profile[b] = rietveld;
  const bool selected = list.selected[a];
  list.selected[a] = list.selected[b];
  list.selected[b] = selected;
  // The else matters: two separate tests would move the active slot to j and straight back to i.
  if (list.profile_prf_active == i)
    list.profile_prf_active = j;
  else if (list.profile_prf_active == j)
    list.profile_prf_active = i;
}

// The marks are taken by value because they are moved along with the slots.
int Delete_Marked_Profiles(Plot_Profile_List& list, std::vector<bool> marks) {
  const int n = list.nperfiles;
  marks.resize(static_cast<std::size_t>(n) + 1, false);
  int count = 0;
  for (int i = 1; i <= n; ++i) count += marks[static_cast<std::size_t>(i)] ? 1 : 0;
  if (count == 0) return 0;
  // The marked profiles bubble behind the kept ones.
  for (int pass = 0; pass < n; ++pass)
    for (int j = 1; j < n; ++j) {
      const auto a = static_cast<std::size_t>(j);
      // Only a marked slot before an unmarked one is exchanged, so kept profiles never pass each
      // other: with 2 and 4 of 5 marked, the order ends as 1, 3, 5 and then the marked ones.
      if (marks[a] && !marks[a + 1]) {
        Swap_Slots(list, j, j + 1);
        marks[a] = false;
        marks[a + 1] = true;
      }
    }
  list.nperfiles = n - count;
  for (int i = list.nperfiles + 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Clear_Profile(list.profiles[k]);
    Clear_Profile_File(list.files[k]);
    list.profile_shown[k] = true;
    list.rietveld_profile[k] = false;
    list.selected[k] = false;
  }
  // An active slot beyond the new count belonged to a deleted profile.
  if (list.profile_prf_active > list.nperfiles) list.profile_prf_active = 0;
  return count;
}

void Sort_Profile_List(Plot_Profile_List& list, int order, std::vector<float>& key) {
  if (order != 1 && order != 2) return;
  // key[0] is unused, hence the minus one; an empty key gives -1 and the loops do not run.
  const int n = std::min(list.nperfiles, static_cast<int>(key.size()) - 1);
  for (int pass = 0; pass < n; ++pass)
    for (int j = 1; j < n; ++j) {
      const auto a = static_cast<std::size_t>(j);
      // The strict comparison is false for equal keys and for NaN, so such neighbours stay as they
      // are.
      const bool exchange = order == 1 ? key[a] > key[a + 1] : key[a + 1] > key[a];
      if (!exchange) continue;
      Swap_Slots(list, j, j + 1);
      // The key has to travel with its slot, or later comparisons would judge the wrong profiles.
      std::swap(key[a], key[a + 1]);
    }
}

}  // namespace plotter::profiles
