// The profile file of a refinement: observed, calculated, difference and
// background columns, and the Bragg positions of the average structure and
// of the background phases below them.
#include <cmath>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "laminar/kernel/model.hpp"
#include "laminar/refine/refine.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace laminar::refine {
namespace {

namespace li = laminar::input;
namespace lk = laminar::kernel;
using records::Write_Formatted;

const std::string Tab = "\t";

void Say(const std::string& text) { Write_Formatted(6, "(A)", {text}); }

struct Bragg {
  float two_theta = 0.0f;
  int32_t h = 0, k = 0, l = 0;
};

// Both ends of a region count as excluded, and the regions may stand in any order, since they are
// tried in turn until one holds x.
bool Excluded(float x) {
  const auto& m = li::model;
  for (int32_t e = 0; e < m.n_excluded; ++e)
    if (x >= m.excl_low[e] && x <= m.excl_high[e]) return true;
  return false;
}

}  // namespace

// Adds up the stacking vectors of count successive transitions and takes the length and angles of
// the sum as the c axis. Layer numbers are 1-based and the list needs count + 1 entries: {1, 2, 1}
// with count 2 adds R_ij[0][1] and R_ij[1][0]. A list too short or a number out of range gives
// false and leaves cell untouched.
bool Calc_Average_Cell(int32_t count, const std::vector<int32_t>& layers, std::array<float, 6>& cell) {
  if (count < 1 || static_cast<int32_t>(layers.size()) < count + 1) return false;
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = layers[k] - 1, j = layers[k + 1] - 1;
    if (i < 0 || j < 0 || i >= lk::Max_Layers || j >= lk::Max_Layers) return false;
    for (int c = 0; c < 3; ++c) v[c] += static_cast<float>(lk::stacking.R_ij[i][j][c]);
  }
  const auto& L = lk::layer;
  const auto a = static_cast<float>(L.cell_a), b = static_cast<float>(L.cell_b),
             c = static_cast<float>(L.cell_c);
  const auto gamma = static_cast<float>(L.cell_gamma);
  const float g12 = a * b * std::cos(gamma);
  // v is in fractions of the layer cell, so lengths and angles go through the metric; c is normal
  // to a and b, which leaves g12 as the one cross term. With a = b = 3, gamma = 90 degrees, c = 5
  // and v = (0, 1, 2), gv is (0, 9, 50) and cp is sqrt(109) = 10.44.
  const float gv[3] = {a * a * v[0] + g12 * v[1], g12 * v[0] + b * b * v[1], c * c * v[2]};
  const float cp = std::sqrt(v[0] * gv[0] + v[1] * gv[1] + v[2] * gv[2]);
  cell = {a,
          b,
          cp,
          vdl::numerics::Acosd_sp(gv[1] / (b * cp)),
          vdl::numerics::Acosd_sp(gv[0] / (a * cp)),
          static_cast<float>(gamma * lk::constants.rad2deg)};
  Write_Formatted(6, "(A,F12.5,F12.5,F12.5)", {" => The average c vector is ", v[0], v[1], v[2]});
  return true;
}

void Write_Laminar_Prf_File(const vdl::patterns::Diffraction_Pattern& pattern, int unit) {
  auto& m = li::model;
  const double lambda1 = lk::diffraction.lambda, lambda2 = lk::diffraction.lambda2;
  if (m.calc_aver_cell) {
    Say(" => Calculating average cell ... ");
    // A stack of stack_count transitions names one layer more than its count, so the copy takes
    // that extra entry.
    std::vector<int32_t> list(m.stack_layers.begin(), m.stack_layers.begin() + m.stack_count + 1);
    if (Calc_Average_Cell(m.stack_count, list, m.aver_cell)) {
      Say(" => The average cell is:");
      const auto& c = m.aver_cell;
      Write_Formatted(6, "(A,F12.5,A,F12.5,A,F12.5)",
                      {"    a=    ", c[0], "    b=   ", c[1], "   c=    ", c[2]});
      Write_Formatted(6, "(A,F12.5,A,F12.5,A,F12.5)",
                      {"    alpha=", c[3], "    beta=", c[4], "   gamma=", c[5]});
    }
  }
  std::vector<Bragg> bragg;
  if ((m.calc_aver_cell || m.aver_cell_given) && m.aver_spg_given) {
    Say(" => Writting Bragg positions ... ");
    vdl::cell::Cell_Type cell;
    const auto& c = m.aver_cell;
    vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
    vdl::symmetry::Space_Group group;
    vdl::symmetry::Set_SpaceGroup(m.aver_spg_symbol, group);
    // The limit in sin(theta)/lambda lies one degree of theta past the end of the pattern. For an
    // end at 100 degrees and lambda1 = 1.5406 it is sin(51 degrees) / 1.5406 = 0.504.
    const float s_max = std::sin(static_cast<float>((0.5 * m.th2_max_deg + 1.0) * lk::constants.deg2rad)) /
                        static_cast<float>(lambda1);
    int32_t estimate = vdl::reflections::Get_Num_Refl_Estimate(s_max, cell.Direct_Volume, std::nullopt,
                                                               group.General_Multiplicity);
    // A negative estimate would become a huge size in the cast below. At zero the generation is
    // skipped and nb stays 0.
    estimate = std::max(estimate, 0);
    std::vector<vdl::reflections::Reflection_Basic> refs(static_cast<std::size_t>(estimate));
    int32_t nb = 0;
    if (estimate > 0) vdl::reflections::Gen_Unique_Hkl_Sorted(cell, group, true, 0.0f, s_max, "s", nb, refs);
    for (int32_t r = 0; r < nb; ++r) {
      // Stl holds sin(theta)/lambda, so the arcsine gives theta; the zero shift then moves the
      // position onto the observed scale.
      const double tt = m.zero_shift + 2.0 * vdl::numerics::Asind_dp(lambda1 * refs[r].Stl);
      bragg.push_back({static_cast<float>(tt), refs[r].Hkl[0], refs[r].Hkl[1], refs[r].Hkl[2]});
    }
  }
  // Phases: 1 the average structure, then the background patterns with a
  // reflection file.
  std::vector<int32_t> phase_counts = {static_cast<int32_t>(bragg.size())}, phase_pattern = {0};
  // phase_pattern remembers which pattern a phase came from, since patterns without a reflection
  // file are passed over: with files for patterns 0 and 2 it becomes {0, 0, 2}, and phase 2 reads
  // pattern 2. Entry 0 belongs to the average structure, present even with no reflections.
  if (m.bgr_patterns)
    for (int32_t p = 0; p < m.N_Bgr_Patterns; ++p)
      if (!li::Trim(m.Bgr_Hkl_File[p]).empty() &&
          static_cast<std::size_t>(p) < li::Bgr_Reflections.count.size()) {
        phase_counts.push_back(li::Bgr_Reflections.count[p]);
        phase_pattern.push_back(p);
      }
  const auto phases = static_cast<int32_t>(phase_counts.size());

  float y_max = -3.4028235e38f;
  for (const float v : pattern.y) y_max = std::max(y_max, v);
  for (const float v : pattern.y_calc) y_max = std::max(y_max, v);
  // Scales the intensities by tenths until the largest is below 1000000, so that they fit fields
  // of eight characters. A maximum of 2500000 gives H = 0.1 and f = 250000.
  double H = 1.0;
  while (y_max * H >= 1000000.0) H *= 0.1;
  const double f = y_max * H;
  // The larger the scaled maximum, the fewer decimals are written, which keeps the width at eight.
  const char* format = f < 100.0      ? "(F12.4,4(A,F8.4))"
                       : f < 1000.0   ? "(F12.4,4(A,F8.3))"
                       : f < 10000.0  ? "(F12.4,4(A,F8.2))"
                       : f < 100000.0 ? "(F12.4,4(A,F8.1))"
                                      : "(F12.4,4(A,F8.0))";
  // Distance between the rows of reflection marks: for f = 8000 it is 500, so phase 2 is marked at
  // -1000.
  const auto tick = static_cast<int32_t>(f / 16.0);

  std::string title = li::Trim(li::Lmnr_Title);
  if (title.empty()) title = li::Trim(pattern.title);
  if (title.empty())
    title = m.exp_streak ? "Title: Streak (Q-scan) Refinement" : "Title: Powder-Pattern Refinement";
  Write_Formatted(unit, "(A)", {title});
  Write_Formatted(unit, "(I3,I7,5F12.5,I5)", {phases, pattern.n_points, lambda1, lambda2, 0.0, 0.0, 0.0, 0});
  // The reflection count of each phase, then a zero for each phase, then the number of excluded
  // regions. Eight phases give 8 + 8 + 1 = 17 items, just what one record of 17I6 holds.
  std::vector<records::Item> counts;
  for (const int32_t c : phase_counts) counts.emplace_back(c);
  for (int32_t p = 0; p < phases; ++p) counts.emplace_back(0);
  counts.emplace_back(m.n_excluded);
  // Past eight phases the counts take two records. Ten phases put 8 counts and 8 zeros in the
  // first, and 2 counts, 2 zeros and the number of regions in the second.
  if (phases > 8) {
    std::vector<records::Item> first(counts.begin(), counts.begin() + 8);
    for (int k = 0; k < 8; ++k) first.emplace_back(0);
    std::vector<records::Item> second(counts.begin() + 8, counts.begin() + phases);
    for (int32_t p = 8; p < phases; ++p) second.emplace_back(0);
    second.emplace_back(m.n_excluded);
    Write_Formatted(unit, "(16I6)", first);
    Write_Formatted(unit, "(17I6)", second);
  } else {
    Write_Formatted(unit, "(17I6)", counts);
  }
  for (int32_t e = 0; e < m.n_excluded; ++e)
    Write_Formatted(unit, "(2F14.5)", {m.excl_low[e], m.excl_high[e]});
  const std::vector<std::string> heads =
      m.exp_streak ? std::vector<std::string>{" r.l.u.", "Log(Yobs)", "Log(Ycal)", "Log(Yobs)-Log(Ycal)"}
                   : std::vector<std::string>{" 2Theta", "Yobs", "Ycal", "Yobs-Ycal"};
  // Four headings and three more, each with its tab, and the closing K make the 15 items of the
  // format.
  std::vector<records::Item> head;
  for (const std::string& h : heads) head.emplace_back(h), head.emplace_back(Tab);
  for (const char* h : {"Backg", "Posr", "(hkl)"}) head.emplace_back(std::string(h)), head.emplace_back(Tab);
  head.emplace_back(std::string("K"));
  Write_Formatted(unit, "(15A)", head);
  const float y_min = pattern.y_min;
  for (int32_t i = 0; i < pattern.n_points; ++i) {
    const float x = pattern.x[i];
    const double yo = H * pattern.y[i], yc = H * pattern.y_calc[i];
    // An excluded point still shows its observed and calculated values, but its difference is
    // written as zero.
    const double d = Excluded(x) ? 0.0 : yo - yc;
    const double b = i < static_cast<int32_t>(pattern.background.size()) ? H * pattern.background[i] : 0.0;
    // The difference curve is lowered by a quarter of the maximum to clear the pattern: with f =
    // 8000, 5000 observed and 4800 calculated are written as 200 - 2000 = -1800.
    Write_Formatted(unit, format, {x, Tab, yo, Tab, yc, Tab, d - f / 4.0, Tab, b - H * y_min / 4.0});
  }
  const std::string blank = std::string(8, ' ') + Tab;
  // The blank fields stand in for the four intensity columns, so that t falls under Posr and the
  // indices under (hkl). The empty strings fill up the nine A items; without them the integers
  // would meet the wrong edit descriptors.
  auto reflection = [&](float pos, int32_t t, int32_t h, int32_t k, int32_t l) {
    Write_Formatted(unit, "(F12.4,9A,I8,A,3I3,A,2I3)",
                    {pos, Tab, blank, blank, blank, blank, std::string(), std::string(), std::string(),
                     std::string(), t, Tab + "(", h, k, l, ")" + Tab, 0, 1});
  };
  for (const Bragg& r : bragg) reflection(r.two_theta, 0, r.h, r.k, r.l);
  for (int32_t p = 1; p < phases; ++p) {
    const int32_t j = phase_pattern[p];
    for (int32_t r = 0; r < li::Bgr_Reflections.count[j]; ++r) {
      const auto& h = li::Bgr_Reflections.hkl[j][r];
      reflection(m.zero_shift + li::Bgr_Reflections.two_theta[j][r], -p * tick, h[0], h[1], h[2]);
    }
  }
}

}  // namespace laminar::refine

namespace laminar::refine {

// Lays the streaks end to end in one pattern. start holds the 1-based first point of each streak
// and, as its last entry, the total: streaks of 3 and 4 points give {1, 4, 7}.
void Join_Streak_Patterns(std::span<const vdl::patterns::Diffraction_Pattern> streaks,
                          vdl::patterns::Diffraction_Pattern& joined, std::vector<int32_t>& start,
                          std::vector<double>& dl) {
  start.assign(streaks.size() + 1, 0);
  dl.assign(streaks.size(), 0.0);
  int32_t next = 1;
  for (std::size_t s = 0; s < streaks.size(); ++s) {
    const auto& p = streaks[s];
    start[s] = next;
    // The mean step from the first to the last abscissa, negative for a streak that runs
    // downwards, and 0 for a streak of a single point.
    dl[s] = p.n_points > 1 ? (static_cast<double>(p.x[p.n_points - 1]) - p.x[0]) / (p.n_points - 1) : 0.0;
    next += p.n_points;
  }
  const int32_t total = next - 1;
  start.back() = total;
  joined = vdl::patterns::Diffraction_Pattern{};
  vdl::patterns::Allocate_Diffraction_Pattern(joined, total);
  std::size_t at = 0;
  for (const auto& p : streaks)
    for (int32_t i = 0; i < p.n_points; ++i, ++at) {
      joined.x[at] = p.x[i], joined.y[at] = p.y[i];
      // A point without a sigma gets 0, a value that Check_Observations refuses outside the
      // excluded regions.
      joined.sigma[at] = i < static_cast<int32_t>(p.sigma.size()) ? p.sigma[i] : 0.0f;
    }
  joined.n_points = total;
  // The first streak decides for the whole joined pattern whether sigma holds variances.
  joined.sigma_is_var = streaks.empty() || streaks[0].sigma_is_var;
}

// Cuts a joined pattern back into n streaks, carrying the abscissae, observed and calculated
// values but not the sigmas.
std::vector<vdl::patterns::Diffraction_Pattern> Split_Streak_Patterns(
    const vdl::patterns::Diffraction_Pattern& joined, const std::vector<int32_t>& start, int32_t n) {
  std::vector<vdl::patterns::Diffraction_Pattern> out(static_cast<std::size_t>(n));
  for (int32_t s = 0; s < n; ++s) {
    const int32_t first = start[s] - 1;
    // The last streak ends at n_points, not at the closing entry of start, which is the last point
    // itself and not one past it. With {1, 4, 7} the second streak is points 3 to 6 counted from
    // 0; ending it at 7 - 1 would lose a point.
    const int32_t end = s + 1 < n ? start[s + 1] - 1 : joined.n_points;
    auto& p = out[s];
    vdl::patterns::Allocate_Diffraction_Pattern(p, end - first);
    for (int32_t i = first; i < end; ++i) {
      p.x[i - first] = joined.x[i], p.y[i - first] = joined.y[i];
      p.y_calc[i - first] = i < static_cast<int32_t>(joined.y_calc.size()) ? joined.y_calc[i] : 0.0f;
    }
    p.n_points = end - first;
  }
  return out;
}

}  // namespace laminar::refine
