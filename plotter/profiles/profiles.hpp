#pragma once
// The plotter's loaded curves: each slot of the profile list holds a
// Plot_Profile (the curve) and a Plot_Profile_File (where it came from, its
// reflections and excluded regions), and slot i of one array always goes
// with slot i of the other. Slots are numbered from 1 as the user sees
// them; slot 0 is never used.
//
// Plot_Profile is the library's Diffraction_Pattern, so that the library's
// pattern readers fill list slots directly. The plotter's names for its
// fields are:
//
//   title -> title              pattern_kind -> data_kind
//   scat_var -> x_variable      x_legend, y_legend -> x_label, y_label
//   instrument -> format_tag    pattern_file, pattern_folder -> file_name, file_dir
//   xmin ... ymax -> x_min ... y_max   npts -> n_points
//   constant_step -> const_step        sigma_is_variance -> sigma_is_var
//   has_x, has_y, has_ycalc, has_bgr, has_sigma, has_status -> alloc_x ... alloc_status
//   xconv -> instr_const (1, 2: wavelengths or dtt1, dtt2; 4: third line)
//   x, y, sigma, status, ycalc, bgr, counts
//       -> x, y, sigma, point_status, y_calc, background, contrib_count
//
// An array is present when its alloc_ flag is set (status and counts: when
// not empty); every array carries its own length.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/patterns/pattern.hpp"

namespace plotter::profiles {

using Plot_Profile = vdl::patterns::Diffraction_Pattern;

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_Phases = 16;
inline constexpr int Max_Excluded = 100;

struct Plot_Profile_File {
  std::string file_name;    // 250: without folder, or a label as "<summation>"
  std::string directory;    // 250: blank for computed profiles
  std::string kind;         // 10: "PRF", "MONO", "DATA", "RIETV", "RAW", "SMOO", ...
  std::string format_name;  // 30
  std::int32_t nphases = 0;
  std::int32_t nrefl = 0;
  std::vector<std::int32_t> phase_nkvec;  // nphases
  // kvectors: 3 x (largest count of phase_nkvec) x nphases, the first index
  // fastest (Kvector reads it).
  std::vector<float> kvectors;
  std::int32_t kvec_capacity = 0;  // the middle extent of kvectors
  std::vector<std::int32_t> refl_code;
  std::vector<std::int32_t> refl_kvec;
  std::vector<std::int32_t> refl_phase;
  std::vector<float> refl_pos;
  std::vector<std::string> refl_label;  // 80 each
  std::int32_t nexcl = 0;
  std::array<float, Max_Excluded> excl_low{};
  std::array<float, Max_Excluded> excl_high{};
};

// Component c (0 ... 2) of propagation vector k (from 1) of phase p (from
// 1); 0 outside the array.
float Kvector(const Plot_Profile_File& f, int c, int k, int p);
// Gives kvectors room for vectors of nphases phases, the largest count
// being capacity (negative: none), all zero.
void Allocate_Kvectors(Plot_Profile_File& f, int capacity);
void Set_Kvector(Plot_Profile_File& f, int c, int k, int p, float value);

// Resets a curve: title, scattering variable, limits, npts, the five
// conversion constants and the has_ flags of x, y, ycalc, bgr and sigma, and
// releases those five arrays. Legends, file names, monitor, temperatures,
// the status and counts arrays and the other flags keep their values (the
// next fill replaces them).
void Clear_Profile(Plot_Profile& p);

// x_min and x_max from the abscissae of the n_points: after an operation
// that moves them, so that the range the exports and the plot take
// follows the points.
void Abscissa_Range(Plot_Profile& p);

// Every abscissa of the profile, its range and the excluded regions of
// its file moved by dx.
void Shift_Abscissae(Plot_Profile& p, Plot_Profile_File& f, float dx);
// Resets a file record: names, kind, counts, region bounds and arrays.
void Clear_Profile_File(Plot_Profile_File& f);

// Exact deep copies: every array of the target takes the source's presence,
// length and values.
void Copy_Profile(const Plot_Profile& source, Plot_Profile& target);
void Copy_Profile_File(const Plot_Profile_File& source, Plot_Profile_File& target);
// Two slots exchange their whole contents (always called as a pair on the
// same two slot numbers).
void Swap_Profiles(Plot_Profile& a, Plot_Profile& b);
void Swap_Profile_Files(Plot_Profile_File& a, Plot_Profile_File& b);
// Trims x, y and ycalc (when present) to exactly npts elements, keeping the
// first npts values; the other arrays keep their lengths. npts above an
// array's length is held to it.
void Reallocate_Profile(Plot_Profile& p);

// ---- the profile list ----------------------------------------------------
struct Plot_Profile_List {
  int nperfiles = 0;           // 0 ... Max_Profiles
  int profile_prf_active = 0;  // the PRF or MONO slot, 0 for none
  // Max_Profiles + 1 slots each; slot 0 is never used.
  std::vector<Plot_Profile> profiles = std::vector<Plot_Profile>(Max_Profiles + 1);
  std::vector<Plot_Profile_File> files = std::vector<Plot_Profile_File>(Max_Profiles + 1);
  std::vector<bool> profile_shown = std::vector<bool>(Max_Profiles + 1, true);
  std::vector<bool> rietveld_profile = std::vector<bool>(Max_Profiles + 1, false);
  // The ticks of the last offset or scaling dialog, which the mouse tools
  // act on.
  std::vector<bool> selected = std::vector<bool>(Max_Profiles + 1, false);
  // The loaded patterns form one set that may be normalised together.
  bool uniform_profiles = false;
  // Raw detector counts are divided by the detectors' efficiencies; once
  // chosen it holds until the list is emptied.
  bool raw_efficiency_correction = false;
};

// The process-wide list.
Plot_Profile_List& List();

// Slots i and j of the list exchange everything that belongs to their
// profiles: both records, the shown, refinement and selection flags, and
// the PRF slot follows its profile.
void Swap_Slots(Plot_Profile_List& list, int i, int j);
// Removes the profiles marked (marks[i] for slot i, from 1; missing marks
// keep) by moving them behind the others, which keep their order, and
// clearing the freed slots. Returns how many went.
int Delete_Marked_Profiles(Plot_Profile_List& list, std::vector<bool> marks);
// Orders the list by key (one value a slot from 1, reordered with it):
// order 1 ascending, 2 descending, else unchanged. Equal keys, and a key
// that is not a number, keep their order.
void Sort_Profile_List(Plot_Profile_List& list, int order, std::vector<float>& key);
// Whether a file record holds a refinement profile ("PRF" or "MONO").
bool Is_Prf_Kind(const Plot_Profile_File& f);
// A profile's title as the plot and the dialogs show it: without the
// comment marks ('#', '!') a column file's header line begins with, and
// without the blanks around it.
std::string Shown_Title(std::string_view title);

}  // namespace plotter::profiles
