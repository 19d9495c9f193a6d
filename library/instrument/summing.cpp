// Powder runs summed into a pattern. The position-sensitive instruments
// (PWL, PWP) add their cells run by run; the runs of the multi-detector
// instruments (PWK, PWN) are merged on a common angular grid: a spline
// through every detector unit of every run, the mean of the splines that
// cover a grid point, and its variance.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/instrument/summing.hpp"
#include "vdl/numerics/splines.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::instrument {

namespace detail {

// The active positions among the first n entries; false with the error set
// when there is none (or n < 1).
bool Active_List(std::int32_t n, std::size_t size, std::span<const bool> active,
                 std::vector<std::size_t>& list) {
  list.clear();
  if (n < 1) {
    Set_Err_Instrm_Data(" Number of Numors in the List was zero!");
    return false;
  }
  const std::size_t m = std::min({static_cast<std::size_t>(n), size, active.size()});
  for (std::size_t i = 0; i < m; ++i)
    if (active[i]) list.push_back(i);
  if (list.empty()) {
    Set_Err_Instrm_Data(" Number of active Numors in the List was zero!");
    return false;
  }
  return true;
}

// The texts and conditions of a pattern taken from one run.
void Pattern_Texts(const Powder_Numor& run, patterns::Diffraction_Pattern& pat) {
  pat.title = Fit(std::string(Used(run.title)) + ", Instr: " + std::string(Used(run.instrument)) +
                      ", Header:" + std::string(Used(run.header)),
                  patterns::Title_Length);
  pat.data_kind = "neutrons_cw";
  pat.x_variable = "2theta";
  pat.t_setting = run.conditions[0];
  pat.t_sample = run.conditions[2];
  pat.instr_const[0] = run.wavelength;
}

void Y_Range(patterns::Diffraction_Pattern& pat) {
  pat.y_min = patterns::Huge_Real;
  pat.y_max = -patterns::Huge_Real;
  for (std::int32_t i = 0; i < pat.n_points; ++i) {
    const float v = pat.y[static_cast<std::size_t>(i)];
    if (v < pat.y_min) pat.y_min = v;
    if (v > pat.y_max) pat.y_max = v;
  }
}

}  // namespace detail

namespace {

// One detector unit of one run: its points in use (ascending angles), the
// spline's second derivatives, and the weight of each point's variance.
struct Unit {
  std::int32_t number = 0;  // 1-based counter or detector
  std::vector<float> x, y, y2, w;
  // The power of two y is multiplied by for its spline (counts near the
  // top of single precision keep finite second derivatives).
  float scale = 1.0f;
  float lo = patterns::Huge_Real;
  float hi = -patterns::Huge_Real;
};

void Finish_Unit(Unit& u) {
  for (const float a : u.x) {
    if (a < u.lo) u.lo = a;
    if (a > u.hi) u.hi = a;
  }
  u.y2.assign(u.x.size(), 0.0f);
  const auto count = static_cast<std::int32_t>(u.x.size());
  u.scale = numerics::Spline_Scale(u.y, count);
  for (float& c : u.y) c *= u.scale;
  numerics::Spline_D2_Flat(u.x, u.y, count, u.y2);
}

std::string Numor_Text(const Powder_Numor& run) { return std::to_string(run.numor); }

// A grid point within this many steps of a unit's first or last angle
// stands at that angle. The runs' angles, and the step taken from two of
// them, carry the rounding of single precision: a point meant to fall on
// the end of a counter's span (counters a whole number of steps apart)
// would otherwise land a few millionths of a degree outside it, and the
// mean there would leave that run out. Runs offset by half a step keep
// their own points.
constexpr double End_Tolerance_Steps = 0.1;

// The grid over [xmin, xmax] with the step, the record's texts and values,
// and every grid point's mean and variance over the units that cover it
// (only unit only_unit when it is given).
void Merge_On_Grid(const std::vector<Unit>& units, float xmin, float xmax, float step, bool per_eighth,
                   const Powder_Numor& first, float vn, float time, std::string_view tag,
                   std::optional<std::int32_t> only_unit, patterns::Diffraction_Pattern& pat) {
  const float span = per_eighth ? (xmax - xmin) * 8.0f : (xmax - xmin) / step;
  if (!std::isfinite(span) || span > static_cast<float>(patterns::Max_Pattern_Points)) {
    Set_Err_Instrm_Data(" The angular grid of the merged " + std::string(tag) +
                        " pattern would exceed the largest pattern!");
    return;
  }
  const auto n = static_cast<std::int32_t>(span < -1.0e9f ? -1000000000L : std::lround(span) + 1);
  patterns::Allocate_Diffraction_Pattern(pat, n);
  if (!pat.alloc_x) pat.n_points = 0;
  detail::Pattern_Texts(first, pat);
  pat.format_tag = std::string(tag);
  pat.monitor = vn;
  pat.count_time = time;
  pat.x_min = xmin;
  pat.x_max = xmax;
  pat.step = step;
  const double end_tolerance = End_Tolerance_Steps * static_cast<double>(step);
  for (std::int32_t i = 0; i < pat.n_points; ++i) {
    const auto p = static_cast<std::size_t>(i);
    // Each point is the start plus i steps in double precision, rounded
    // once.
    const double x_exact = static_cast<double>(xmin) + static_cast<double>(i) * static_cast<double>(step);
    const auto x = static_cast<float>(x_exact);
    pat.x[p] = x;
    float y = 0.0f, var = 0.0f;
    std::int32_t m = 0;
    for (const Unit& u : units) {
      if (only_unit && u.number != *only_unit) continue;
      if (x_exact < static_cast<double>(u.lo) - end_tolerance ||
          x_exact > static_cast<double>(u.hi) + end_tolerance)
        continue;
      // A point at an end is taken at the end itself.
      const float at = std::clamp(x, u.lo, u.hi);
      const auto count = static_cast<std::int32_t>(u.x.size());
      const std::int32_t j = numerics::Bisect_Index_R(u.x, count, at);
      if (j < 1 || j > count) continue;
      float v = 0.0f;
      numerics::Spline_Value(u.x, u.y, u.y2, count, at, v);
      v /= u.scale;
      ++m;
      y += v;
      var += u.w[static_cast<std::size_t>(j - 1)] * v;
    }
    if (m == 0) {
      pat.y[p] = 0.0f;
      pat.sigma[p] = 1.0f;
      pat.contrib_count[p] = 0;
    } else {
      const auto fm = static_cast<float>(m);
      pat.y[p] = y / fm;
      pat.sigma[p] = std::abs(var) / (fm * fm);
      pat.contrib_count[p] = m;
    }
  }
  detail::Y_Range(pat);
}

void Range_Of(const std::vector<Unit>& units, float& xmin, float& xmax) {
  xmin = 1.0e10f;
  xmax = -1.0e-10f;
  for (const Unit& u : units) {
    for (const float a : u.x) {
      if (a < xmin) xmin = a;
      if (a > xmax) xmax = a;
    }
  }
}

}  // namespace

void Sum_Numors_PWK(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                    patterns::Diffraction_Pattern& pat, std::optional<float> v_norm,
                    const Detector_Calibration* cal) {
  pat = patterns::Diffraction_Pattern{};
  Init_Err_Instrm_Data();
  std::vector<std::size_t> list;
  if (!detail::Active_List(n, numors.size(), active, list)) return;
  const Powder_Numor& first = numors[list.front()];
  const std::int32_t c_count = numors[0].n_pixels;
  // Every active run must hold its frames' angles, monitors and cells.
  for (const std::size_t r : list) {
    const Powder_Numor& run = numors[r];
    if (run.n_pixels != c_count || run.n_frames < 0 || run.counts.rows < c_count ||
        run.counts.columns < run.n_frames || run.frame_table.rows < 3 ||
        run.frame_table.columns < run.n_frames) {
      Set_Err_Instrm_Data(" PWK Numor " + Numor_Text(run) +
                          " does not hold the cells and frames of the first Numor of the list!");
      return;
    }
  }
  if (first.n_frames < 2) {
    Set_Err_Instrm_Data(" PWK Numor " + Numor_Text(first) + " has fewer than two frames: no angular step!");
    return;
  }
  const float step = std::abs(first.frame_table.at(2, 0) - first.frame_table.at(2, 1));
  if (!(step > 0.0f)) {
    Set_Err_Instrm_Data(" The angular step of PWK Numor " + Numor_Text(first) + " is zero!");
    return;
  }
  if (cal && (!cal->allocated || cal->n_det < c_count || cal->n_cells < 1)) {
    Set_Err_Instrm_Data(" The calibration " + cal->name + " does not fit the " + std::to_string(c_count) +
                        " counters of the PWK Numors!");
    return;
  }
  const float vn = v_norm ? *v_norm : first.frame_table.at(1, 0);
  float time = 0.0f;
  std::vector<Unit> units;
  for (const std::size_t r : list) {
    const Powder_Numor& run = numors[r];
    time += run.time;
    if (cal) {
      for (std::int32_t f = 0; f < run.n_frames; ++f) {
        if (run.frame_table.at(1, f) == 0.0f) {
          Set_Err_Instrm_Data(" PWK Numor " + Numor_Text(run) + " has a frame of zero monitor!");
          return;
        }
      }
    }
    for (std::int32_t k = 1; k <= c_count; ++k) {
      const std::int32_t cell = c_count - k;  // 0-based cell C + 1 - k
      // A counter switched off, or of efficiency 0, takes no part.
      const float e = cal ? cal->eff(0, cell) : 1.0f;
      if (cal && (!cal->on(0, cell) || e == 0.0f)) continue;
      Unit u;
      u.number = k;
      for (std::int32_t f = 0; f < run.n_frames; ++f) {
        const float a = run.frame_table.at(2, f);
        float angle = 0.0f;
        if (cal) {
          angle = a + cal->positions[0];
          if (k > 1) angle += cal->positions[static_cast<std::size_t>(k - 1)];
        } else {
          angle = a;
          for (std::int32_t kk = 2; kk <= k; ++kk) angle -= 6.0f;
        }
        float v = run.counts.at(cell, f);
        if (cal) v = v * vn / (e * run.frame_table.at(1, f));
        u.x.push_back(angle);
        u.y.push_back(v);
        u.w.push_back(cal ? 1.0f / std::abs(e) : 1.0f);
      }
      Finish_Unit(u);
      units.push_back(std::move(u));
    }
  }
  float xmin = 0.0f, xmax = 0.0f;
  Range_Of(units, xmin, xmax);
  Merge_On_Grid(units, xmin, xmax, step, false, first, vn, time, "PWK", std::nullopt, pat);
}

void Sum_Numors_PWN(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                    patterns::Diffraction_Pattern& pat, std::optional<float> v_norm,
                    std::optional<std::int32_t> det, const Detector_Calibration* cal) {
  constexpr std::int32_t Cells = 64, Detectors = 9;
  pat = patterns::Diffraction_Pattern{};
  Init_Err_Instrm_Data();
  std::vector<std::size_t> list;
  if (!detail::Active_List(n, numors.size(), active, list)) return;
  const Powder_Numor& first = numors[list.front()];
  for (const std::size_t r : list) {
    const Powder_Numor& run = numors[r];
    if (run.counts.rows != Cells || run.counts.columns != Detectors || run.frame_table.rows < 3 ||
        run.frame_table.columns < 1) {
      Set_Err_Instrm_Data(" PWN Numor " + Numor_Text(run) + " does not hold 64 x 9 counts!");
      return;
    }
    if (run.monitor == 0.0f) {
      Set_Err_Instrm_Data(" PWN Numor " + Numor_Text(run) + " has a zero monitor!");
      return;
    }
  }
  if (cal && (!cal->allocated || cal->n_det != Detectors || cal->n_cells != Cells)) {
    Set_Err_Instrm_Data(" The calibration " + cal->name +
                        " does not fit the 9 x 64 cells of the PWN Numors!");
    return;
  }
  const float vn = v_norm ? *v_norm : first.monitor;
  float time = 0.0f;
  std::vector<Unit> units;
  for (const std::size_t r : list) {
    const Powder_Numor& run = numors[r];
    time += run.time;
    const float a = run.frame_table.at(2, 0);
    for (std::int32_t d = 0; d < Detectors; ++d) {
      Unit u;
      u.number = d + 1;
      for (std::int32_t c = 0; c < Cells; ++c) {
        // Cells switched off, or of efficiency 0, take no part.
        const float e = cal ? std::abs(cal->eff(c, d)) : 1.0f;
        if (cal && (!cal->on(c, d) || e == 0.0f)) continue;
        float angle = a + 15.0f * static_cast<float>(d) + 0.125f * static_cast<float>(c);
        if (cal) angle += cal->positions[static_cast<std::size_t>(d)];
        float v = run.counts.at(c, d) * vn / run.monitor;
        float w = vn / run.monitor;
        if (cal) {
          v /= e;
          w /= e;
        }
        u.x.push_back(angle);
        u.y.push_back(v);
        u.w.push_back(w);
      }
      Finish_Unit(u);
      units.push_back(std::move(u));
    }
  }
  float xmin = 0.0f, xmax = 0.0f;
  Range_Of(units, xmin, xmax);
  Merge_On_Grid(units, xmin, xmax, 0.125f, true, first, vn, time, "PWN", det, pat);
}

namespace {

// The cells of frame 1 of every active run must be there for the sum.
bool Check_Cells(const Powder_Numor& run, std::int32_t cells) {
  if (run.n_pixels < cells || run.counts.rows < cells || run.counts.columns < 1) {
    Set_Err_Instrm_Data("Impossible to add the numors selected. Numor " + Numor_Text(run) +
                        " has fewer cells than the first active Numor!");
    return false;
  }
  return true;
}

}  // namespace

void Sum_Numors_To_Numor(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                         Powder_Numor& sum_num, const Detector_Calibration* cal) {
  sum_num = Powder_Numor{};
  Init_Err_Instrm_Data();
  Init_Powder_Numor(sum_num);
  if (n < 1) {
    Set_Err_Instrm_Data(" Number of Numors in the List was zero!");
    return;
  }
  std::vector<std::size_t> list;
  if (!detail::Active_List(n, numors.size(), active, list)) return;
  const Powder_Numor& first = numors[list.front()];
  for (const std::size_t r : list) {
    if (std::abs(numors[r].wavelength - first.wavelength) > 0.1f) {
      Set_Err_Instrm_Data("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
      return;
    }
  }
  for (const std::size_t r : list) {
    if (std::abs(numors[r].scan[0] - first.scan[0]) > 0.1f) {
      Set_Err_Instrm_Data(
          "Impossible to add the numors selected. Not all Numors have the same initial Angle!");
      return;
    }
  }
  const std::int32_t cells = first.n_pixels;
  for (const std::size_t r : list)
    if (!Check_Cells(numors[r], cells)) return;
  if (cal && (!cal->allocated || cal->n_det < cells || cal->n_cells < 1)) {
    Set_Err_Instrm_Data(" The calibration " + cal->name + " holds fewer cells than the " +
                        std::to_string(cells) + " of the Numors!");
    return;
  }
  sum_num = first;
  Allocate_Numor_Array(sum_num.counts, first.n_pixels, first.n_frames);
  sum_num.monitor = 0.0f;
  sum_num.time = 0.0f;
  for (const std::size_t r : list) {
    const Powder_Numor& run = numors[r];
    sum_num.monitor += run.monitor;
    sum_num.time += run.time;
    for (std::int32_t k = 0; k < cells; ++k) {
      float v = run.counts.at(k, 0);
      if (cal) {
        // A cell switched off, or of efficiency 0, adds nothing.
        const float e = cal->eff(0, k);
        if (!cal->on(0, k) || e == 0.0f) continue;
        v /= e;
      }
      sum_num.counts.at(k, 0) += v;
    }
  }
}

void Numor_To_Pattern(const Powder_Numor& sum_num, patterns::Diffraction_Pattern& pat,
                      std::optional<float> v_norm, const Detector_Calibration* cal,
                      Calibration_Switches switches) {
  pat = patterns::Diffraction_Pattern{};
  const std::int32_t n = sum_num.n_pixels;
  patterns::Allocate_Diffraction_Pattern(pat, n);
  if (!pat.alloc_x) pat.n_points = 0;
  const bool by_angles = cal && switches.cal_angles;
  const bool by_order = cal && !by_angles && switches.cal_order;
  // The order and the positions must cover every cell, and the cells every
  // entry of the order.
  if ((by_angles || by_order) && pat.n_points > 0) {
    bool fits = Position_Order.size() >= static_cast<std::size_t>(n) &&
                (!by_angles || cal->positions.size() >= static_cast<std::size_t>(n));
    for (std::int32_t i = 0; fits && i < n; ++i) {
      const std::int32_t o = Position_Order[static_cast<std::size_t>(i)];
      fits = o >= 1 && o <= n && o <= sum_num.counts.rows &&
             (!by_angles || static_cast<std::size_t>(o) <= cal->positions.size());
    }
    if (!fits) {
      Set_Err_Instrm_Data(" The order of the calibrated cells does not cover the " + std::to_string(n) +
                          " cells of the Numor: read the calibration of its detector first!");
      pat.n_points = 0;
    }
  }
  if (pat.n_points > 0 && (sum_num.counts.rows < n || sum_num.counts.columns < 1)) {
    Set_Err_Instrm_Data(" Numor " + Numor_Text(sum_num) + " holds no counts for its cells!");
    pat.n_points = 0;
  }
  const float start = sum_num.scan[0], step = sum_num.scan[1];
  for (std::int32_t i = 0; i < pat.n_points; ++i) {
    const auto p = static_cast<std::size_t>(i);
    const std::int32_t o = (by_angles || by_order) ? Position_Order[p] - 1 : i;
    pat.x[p] = by_angles ? cal->positions[static_cast<std::size_t>(o)] + start
                         : start + static_cast<float>(i) * step;
    pat.y[p] = sum_num.counts.at(o, 0);
    pat.sigma[p] = pat.y[p];
  }
  detail::Pattern_Texts(sum_num, pat);
  pat.format_tag = Fit(sum_num.instrument, patterns::Tag_Length);
  pat.monitor = sum_num.monitor;
  pat.count_time = sum_num.time;
  pat.x_min = start;
  pat.x_max = pat.n_points > 0 ? pat.x[static_cast<std::size_t>(pat.n_points - 1)] : 0.0f;
  pat.step = step;
  for (std::int32_t i = 0; i < pat.n_points; ++i) pat.contrib_count[static_cast<std::size_t>(i)] = 1;
  if (!v_norm) {
    pat.norm_monitor = pat.monitor;
  } else {
    // A zero monitor or time cannot be scaled to.
    const float base = *v_norm >= 0.0f ? pat.monitor : pat.count_time;
    if (base == 0.0f) {
      Set_Err_Instrm_Data(
          *v_norm >= 0.0f ? " The monitor of the summed Numors is zero: no normalisation possible!"
                          : " The counting time of the summed Numors is zero: no normalisation possible!");
    } else {
      const float f = std::abs(*v_norm) / base;
      pat.norm_monitor = *v_norm >= 0.0f ? *v_norm : pat.monitor * f;
      for (std::int32_t i = 0; i < pat.n_points; ++i) {
        pat.y[static_cast<std::size_t>(i)] *= f;
        pat.sigma[static_cast<std::size_t>(i)] *= f * f;
      }
    }
  }
  detail::Y_Range(pat);
}

void Sum_Numors_To_Pattern(std::span<const Powder_Numor> numors, std::int32_t n, std::span<const bool> active,
                           patterns::Diffraction_Pattern& pat, std::optional<float> v_norm,
                           std::optional<std::int32_t> det, const Detector_Calibration* cal,
                           Calibration_Switches switches) {
  pat = patterns::Diffraction_Pattern{};
  Init_Err_Instrm_Data();
  std::vector<std::size_t> list;
  if (!detail::Active_List(n, numors.size(), active, list)) return;
  const Powder_Numor& first = numors[list.front()];
  const std::string code = Fit(strings::Upper_Copy(detail::Left_Adjusted(first.instrument)), 4);
  if (code.empty()) {
    Set_Err_Instrm_Data(" The Instrument name for the first active numor was empty!");
    return;
  }
  if (code == "PWL" || code == "PWP") {
    Powder_Numor sum_num;
    Sum_Numors_To_Numor(numors, n, active, sum_num, cal);
    // The summing's failure is the one reported; the pattern of the empty
    // run that follows it has no points.
    const bool failed = Err_Instrm_Data;
    const std::string message = Err_Instrm_Data_Mess;
    Calibration_Switches given;
    if (cal) given = switches.cal_angles ? Calibration_Switches{true, false} : switches;
    Numor_To_Pattern(sum_num, pat, v_norm, cal, given);
    if (failed) Set_Err_Instrm_Data(message);
  } else if (code == "PWK") {
    Sum_Numors_PWK(numors, n, active, pat, v_norm, cal);
  } else if (code == "PWN") {
    Sum_Numors_PWN(numors, n, active, pat, v_norm, det, cal);
  } else if (code == "PWM") {
    Set_Err_Instrm_Data(" Numors of the PWM Instrument cannot be summed into a pattern!");
  } else {
    Set_Err_Instrm_Data(" No summing of Numors into a pattern for the Instrument: " + code);
  }
  const std::string range = Fit(records::Formatted_Text("(a,i7,a,i7)", {" Numors added from ", first.numor,
                                                                        " to ", numors[list.back()].numor}),
                                50);
  pat.title = Fit(std::string(Used(pat.title)) + " " + range, patterns::Title_Length);
}

}  // namespace vdl::instrument
