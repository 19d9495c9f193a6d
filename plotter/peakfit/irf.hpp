#pragma once
// The resolution file read for the peak fits' set-up: its title (with the
// resolution kind after "ireso"), sixteen keywords with their numbers, and
// the lines of three or six numbers alone. Nothing is interpreted here; the
// set-up dialogs pick the values they use.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plotter::peakfit {

struct Fit_Irf {
  std::int32_t has_jobt = 0, has_prof = 0, has_geom = 0, has_thrg = 0, has_six_values = 0, has_wave = 0,
               has_cthm = 0, has_rkk = 0, has_asym = 0, has_tofrg = 0, has_sigma = 0, has_d2tot = 0,
               has_alfbe = 0, has_alfbt = 0, has_twoth = 0, has_d2tof = 0, has_gamma = 0;
  std::string title;  // 150
  std::int32_t ireso = 0;
  std::int32_t job_type = 0;  // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  std::int32_t prof_type = 0;
  std::int32_t geometry = 0;  // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  std::int32_t single_value = 0;
  std::int32_t n_six_value_rows = 0;
  float geom_value = 0, cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 3> prof_values{}, range{}, wave{}, sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::array<std::array<float, 6>, 2> six_value_rows{};
  std::array<std::array<float, 3>, 60> three_value_rows{};
  friend bool operator==(const Fit_Irf&, const Fit_Irf&) = default;
};

// The keywords the reader takes, each known by the first five columns of
// its line up to a blank, in any case.
std::span<const std::string_view> Irf_Keywords();

// The record of the last read (reset by every read).
Fit_Irf& Irf();

// Reads the file (".irf" added to a name without a point): true when read;
// false with the reason in message, the record reset. The numbers are read
// as written: a value of a keyword or of a line of numbers that is not a
// number (a decimal comma, a word, "?", nan) refuses the file, the message
// naming its line and field; a keyword with fewer values than it takes is
// only not marked found.
bool Read_Fit_IRF_File(const std::string& name, std::string& message);

}  // namespace plotter::peakfit
