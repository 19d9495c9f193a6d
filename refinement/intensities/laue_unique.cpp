// The unique reflections of the Laue phases, the link of every observation
// to the unique reflection it measures, the wavelength histogram, and the
// tables of Laue data kept for the run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace qd::intensities {
namespace {

constexpr int Screen = 6;
constexpr int Bins = 100;

// The tables count from 0, while the accessors below take phase and pattern numbers from 1. Apart
// from the rows of kr they keep their size, so references from the accessors hold until
// Reset_Laue_State replaces the tables.
struct Laue_State {
  std::vector<Flux_Histogram> histograms = std::vector<Flux_Histogram>(Max_Patterns);
  std::array<bool, Max_Patterns> files_read{};
  std::vector<Laue_Unique> unique = std::vector<Laue_Unique>(Max_Phases);
  std::vector<std::vector<int32_t>> kr = std::vector<std::vector<int32_t>>(Max_Patterns);
  std::vector<Laue_Obs_Columns> obs = std::vector<Laue_Obs_Columns>(Max_Phases * Max_Patterns);
  std::vector<std::array<int32_t, Bins>> counts = std::vector<std::array<int32_t, Bins>>(Max_Patterns);
  int32_t phase_count = 0;
};

Laue_State State;

std::size_t Pattern_Index(int32_t pattern) { return static_cast<std::size_t>(pattern - 1); }

// A number of a message in its shortest form.
std::string Short(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// The search starts at unit 90 and takes the first one not connected. If all up to 999 are in use,
// 999 is returned all the same.
int Free_Unit() {
  for (int u = 90; u < 1000; ++u)
    if (!records::Is_Connected(u)) return u;
  return 999;
}

}  // namespace

Flux_Histogram& Fixed_Histogram(int32_t pattern) { return State.histograms[Pattern_Index(pattern)]; }

bool& Laue_Files_Read(int32_t pattern) { return State.files_read[Pattern_Index(pattern)]; }

Laue_Unique& Laue_Uniq(int32_t phase) { return State.unique[static_cast<std::size_t>(phase - 1)]; }

int32_t Laue_Phase_Count() { return State.phase_count; }

int32_t& Laue_KR(int32_t n, int32_t pattern) {
  std::vector<int32_t>& kr = State.kr[Pattern_Index(pattern)];
  // The table grows on demand to hold MaxREFLX or n, whichever is larger, with place 0 unused. New
  // entries are 0, meaning no unique reflection. Growth can move the table, so a reference from an
  // earlier call must not be kept across another call for the same pattern.
  const std::size_t need = static_cast<std::size_t>(std::max(Dim.MaxREFLX, n)) + 1;
  if (kr.size() < need) kr.resize(need, 0);
  return kr[static_cast<std::size_t>(n)];
}

Laue_Obs_Columns& Laue_Obs(int32_t phase, int32_t pattern) {
  return State.obs[Pattern_Index(pattern) * Max_Phases + static_cast<std::size_t>(phase - 1)];
}

std::array<int32_t, 100>& Wavelength_Histogram(int32_t pattern) {
  return State.counts[Pattern_Index(pattern)];
}

// Vectors are replaced as a whole, so references taken from the accessors before this call must be
// fetched again.
void Reset_Laue_State() { State = Laue_State{}; }

void Setup_Wavelength_Histogram() {
  // The largest cell volume and the smallest multiplicity over all phases go into one estimate,
  // meant to give a list long enough for each phase in turn.
  float volume = 0.0f;
  int32_t mult = std::numeric_limits<int32_t>::max();
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    volume = std::max(volume, Phase(q).Cell.Direct_Volume);
    mult = std::min(mult, Phase(q).Spg.General_Multiplicity);
  }
  // The limits start reversed so that the first Laue pattern sets both. Only patterns with IXUNIT
  // 10 to which the phase contributes widen them.
  float smin = 50.0f, smax = 0.0f;
  std::vector<bool> laue(static_cast<std::size_t>(Pcr.NPHASE + 1), false);
  State.phase_count = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      if (Pcr_Pat(p).IXUNIT != 10 || Phase_Pat(q, p).Contrib == 0) continue;
      laue[static_cast<std::size_t>(q)] = true;
      smin = std::min(smin, Pattern(p).Thmin);
      smax = std::max(smax, Pattern(p).Thmax);
    }
    // A phase counts once, however many Laue patterns it contributes to. The count must be
    // complete before the memory check below uses it.
    if (laue[static_cast<std::size_t>(q)]) ++State.phase_count;
  }
  const int32_t n = std::max(0,
                             vdl::reflections::Get_Num_Refl_Estimate(smax, volume, smin, std::max(mult, 1)));
  // The list and the tables of every Laue phase, checked before they are
  // made: a huge cell or limit asks for more than the run can hold, or for
  // a sphere of reflections past the 32-bit count of the estimate.
  const int64_t per_reflection = static_cast<int64_t>(sizeof(vdl::reflections::Reflection_Basic)) +
                                 int64_t{State.phase_count} * 25;
  const bool past_count = vdl::reflections::Get_Num_Refl_Estimate(smax, volume, smin) ==
                          std::numeric_limits<int32_t>::max();
  // Stop_Box does not return, so the list is allocated only for a count that has passed both
  // tests.
  if (past_count || int64_t{n} > Memory_The_Run_Can_Hold() / per_reflection)
    detail::Stop_Box(" => The Laue phases need " + std::to_string(n) +
                     " unique reflections, more than this run can hold: lower SinTheta/L(max) of the Laue "
                     "patterns (" +
                     Short(smax) + "), or check the cells of their phases (volume " + Short(volume) +
                     " A**3)");
  // This list is reused by each phase that is not magnetic. What lies beyond the count of the
  // current phase may be left from an earlier one.
  std::vector<vdl::reflections::Reflection_Basic> list(static_cast<std::size_t>(n));
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    Laue_Unique& u = Laue_Uniq(q);
    // The old table is cleared for phases outside Laue patterns too. Their count of 0 makes
    // Assign_Laue_Observations pass over them.
    u = Laue_Unique{};
    if (!laue[static_cast<std::size_t>(q)]) continue;
    int32_t count = 0;
    // A phase given by its magnetic space group takes the reflections of
    // its group, magnetic-only ones among them (in ascending s).
    const bool magnetic = detail::Magnetic_Group_Phase(Phase(q));
    std::vector<vdl::reflections::Reflection_Basic> group_list;
    if (magnetic)
      vdl::reflections::Gen_Mag_Hkl(Phase(q).Cell, Phase(q).Mag_Spg, smax, count, group_list);
    else
      vdl::reflections::Gen_Unique_Hkl_Sorted(Phase(q).Cell, Phase(q).Spg, true, smin, smax, "S", count,
                                              list);
    const std::vector<vdl::reflections::Reflection_Basic>& from = magnetic ? group_list : list;
    // The generator's count is held to the length of the list, so the loop cannot read past its
    // end.
    count = std::clamp(count, 0, static_cast<int32_t>(from.size()));
    for (int32_t j = 0; j < count; ++j) {
      const auto& r = from[static_cast<std::size_t>(j)];
      // The magnetic generator is given only the upper limit, so the lower one is applied here.
      if (magnetic && r.Stl < smin) continue;
      u.Hkl.push_back(r.Hkl);
      u.Stl.push_back(r.Stl);
    }
    // The count is taken again because the lower limit may have dropped reflections, and the
    // columns below must match Hkl and Stl in length.
    count = u.Count();
    u.Kvec.assign(static_cast<std::size_t>(count), 0);
    u.Used.assign(static_cast<std::size_t>(count), false);
    u.F2.assign(static_cast<std::size_t>(count), 0.0f);
  }
  // The links need the unique lists, so observations are assigned only after every phase has its
  // own.
  for (int32_t p = 1; p <= Dim.NPATT; ++p) Assign_Laue_Observations(p);
}

void Assign_Laue_Observations(int32_t pattern) {
  const Pattern_Params& pat = Pattern(pattern);
  std::array<int32_t, Bins>& counts = Wavelength_Histogram(pattern);
  counts.fill(0);
  // Dividing by 99 makes the 100 bin starts include both limits: from 0.80 to 2.78 the step is
  // 0.02, and the last start is 2.78 itself.
  const float delta = (pat.Lambda_max - pat.Lambda_min) / 99.0f;
  std::array<float, Bins> bins{};
  for (int32_t i = 0; i < Bins; ++i)
    bins[static_cast<std::size_t>(i)] = pat.Lambda_min + static_cast<float>(i) * delta;
  const float w = pat.Delta_Stl;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    const Phase_Pattern& pp = Phase_Pat(q, pattern);
    Laue_Unique& u = Laue_Uniq(q);
    // A phase takes part if its Irf is 4 in size or ICRYG is 4, and only if it has unique
    // reflections. This also keeps the percentage below from dividing by 0.
    if ((std::abs(pp.Irf) != 4 && Pcr.ICRYG != 4) || u.Count() == 0) continue;
    const int32_t nref = Int_Data(q, pattern).NREF;
    Laue_Obs_Columns& cols = Laue_Obs(q, pattern);
    const std::size_t size = static_cast<std::size_t>(std::max(nref, 0));
    // Each observation gets a wavelength of 0 and neutral factors of 1, so a correction not yet
    // filled in changes nothing when multiplied.
    cols.Lambda.assign(size, 0.0f);
    cols.Flux.assign(size, 1.0f);
    cols.Eff.assign(size, 1.0f);
    cols.Ext.assign(size, 1.0f);
    cols.Abs.assign(size, 1.0f);
    cols.Hkl.assign(size, {0, 0, 0});
    cols.Count = 0;
    int32_t first = 0, last = 0;
    Laue_Rows(q, pattern, first, last);
    int32_t assigned = 0, unassigned = 0;
    const vdl::symmetry::Space_Group& spg = Phase(q).Spg;
    const bool magnetic = detail::Magnetic_Group_Phase(Phase(q));
    for (int32_t r = last; r >= first; --r) {
      // The link is cleared before the tests, so rows skipped by them do not keep one from an
      // earlier assignment.
      Laue_KR(r, pattern) = 0;
      // Only rows with IHKL 0 are linked, the ones Pass counts as fundamental. Code_ph holds the
      // phase number less 1.
      if (Arr.IHKL(r, pattern) != 0 || Arr.Code_ph(r, pattern) + 1 != q) continue;
      const int32_t v = std::abs(Arr.IREFS(r, pattern));
      // The three indices are packed in base 256, each raised by 128, which allows -128 to 127.
      // For example 8486531 is 129, 126 and 131, thus the reflection 1 -2 3. The sign of the
      // packed number carries no index and was dropped above.
      const vdl::reflections::Hkl_I h{(v / 65536) % 256 - 128, (v / 256) % 256 - 128, v % 256 - 128};
      const float lambda = Arr.REFS(r, 5, pattern), s = Arr.REFS(r, 4, pattern);
      const int32_t bin = vdl::numerics::Bisect_Index_R(bins, Bins, lambda);
      // Wavelengths outside the limits are counted in the first or last bin. The counts run over
      // all phases of the pattern, since they are cleared once before the phase loop.
      ++counts[static_cast<std::size_t>(std::clamp(bin, 1, Bins) - 1)];
      // The bisection needs Stl in ascending order. It narrows the costly test for equivalence to
      // reflections within Delta_Stl of the observed s, and the bounds keep j within the list.
      const int32_t j1 = std::max(1, vdl::numerics::Bisect_Index_R(u.Stl, u.Count(), s - w));
      const int32_t j2 = std::min(u.Count(), vdl::numerics::Bisect_Index_R(u.Stl, u.Count(), s + w));
      int32_t found = 0;
      // The first equivalent reflection ends the search. Magnetic phases are compared by their
      // magnetic group, others by the space group with Friedel mates taken as equal.
      for (int32_t j = j1; j <= j2 && found == 0; ++j) {
        const vdl::reflections::Hkl_I& uj = u.Hkl[static_cast<std::size_t>(j - 1)];
        if (magnetic ? vdl::reflections::Are_Hkl_Equivalent_Mag(h, uj, Phase(q).Mag_Spg)
                     : vdl::reflections::Are_Hkl_Equivalent(h, uj, spg, true))
          found = j;
      }
      Laue_KR(r, pattern) = found;
      if (found == 0) {
        ++unassigned;
      } else {
        u.Used[static_cast<std::size_t>(found - 1)] = true;
        ++assigned;
      }
    }
    // Unique reflections that no observation measures (observations of one
    // reflection at several wavelengths count it once).
    const int32_t missing = static_cast<int32_t>(std::count(u.Used.begin(), u.Used.end(), false));
    records::Write_Formatted(Screen, "(a,i5)", {" => Unasigned    reflections: ", unassigned});
    records::Write_Formatted(Screen, "(a,i5)", {" => Asigned      reflections: ", assigned});
    records::Write_Formatted(Screen, "(a,i5)", {" => Non measured reflections: ", missing});
    records::Write_Formatted(Screen, "(a,f8.3)",
                             {" => Non measured reflections% ",
                              100.0f * static_cast<float>(missing) / static_cast<float>(u.Count())});
  }
  const int unit = Free_Unit();
  records::Open_Options opt;
  opt.status = records::Open_Status::Replace;
  opt.action = records::Open_Action::Write;
  // If the file cannot be opened only the histogram file is lost, as the links and counts are
  // already in place.
  if (records::Open(unit, "exp_wavelength_histogram.dat", opt) != records::Ok) return;
  records::Write_Formatted(unit, "(3f12.5,a)",
                           {pat.Lambda_min, delta, pat.Lambda_max, "  !  Histogram of observed wavelengths"});
  for (int32_t line = 0; line < 10; ++line) {
    std::vector<records::Item> items;
    for (int32_t i = 0; i < 10; ++i) items.emplace_back(counts[static_cast<std::size_t>(line * 10 + i)]);
    records::Write_Formatted(unit, "(10i8)", items);
  }
  records::Close(unit);
}

}  // namespace qd::intensities
