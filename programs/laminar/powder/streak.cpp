// Streaks along l: each row scanned from l0 to l1 in steps of dl, every
// step integrated and kept with the 2 theta of its middle, then broadened
// streak by streak with the angle-dependent pseudo-Voigt.
#include <algorithm>
#include <cmath>
#include <vector>

#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"
#include "vdl/peak_profiles/pseudo_voigt.hpp"
#include "vdl/threads/pool.hpp"

namespace laminar::powder {
namespace {

using kernel::constants;
using kernel::diffraction;

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

// Steps of a streak per chunk on the threads.
constexpr int32_t Streak_Chunk = 256;

}  // namespace

void Scan_Streaks(kernel::Integrator FN, bool& ok) {
  const double lambda = diffraction.lambda;
  for (int32_t i = 0; i < streaks.n_streaks; ++i) {
    const int32_t h = streaks.h[i], k = streaks.k[i];
    const double l0 = streaks.l0[i], l1 = streaks.l1[i];
    double dl = streaks.dl[i];
    if (l1 == l0) {
      Say(" => Illegal input: l0 equals l1");
      records::Write_Formatted(6, "(A,F10.5)", {" => ERROR encountered in streak integration at l = ", l0});
      return;
    }
    if (dl == 0.0) {
      Say(" => Illegal zero value of dl entered");
      records::Write_Formatted(6, "(A,F10.5,A)", {" => A value of ", (l1 - l0) / 500.0, " is assumed"});
      dl = (l1 - l0) / 500.0;
    } else if (l1 > l0 && dl < 0.0) {
      Say(" => l1 is greater than l0. +ve dl assumed");
      dl = -dl;
    } else if (l0 > l1 && dl > 0.0) {
      Say(" => l0 is greater than l1. -ve dl assumed");
      dl = -dl;
    }
    // The direct beam of an electron scan through the origin: the steps
    // that hold l = 0 are left at 0.
    const bool skip_origin = h == 0 && k == 0 && l0 * l1 <= 0.0 &&
                             diffraction.radiation_type == kernel::ELECTRON;
    if (skip_origin) {
      Say(" => Cannot scan the origin with electron radiation");
      Say(" => Origin will be skipped.");
    }
    for (const double l : {l0, l1})
      if (kernel::Reciprocal_Length2(h, k, l) > 4.0 / (lambda * lambda))
        records::Write_Formatted(6, "(1X,2I3,F10.5,A)", {h, k, l, " exceeds 180 degree scattering angle!"});
    kernel::Prepare_Row(h, k);
    const auto n = static_cast<int64_t>(std::round((l1 - l0) / dl + 1.0));
    const int32_t start = streaks.start[i];
    // The steps whose points (1-based start + m) lie in the spectrum.
    const auto steps = static_cast<int32_t>(start < 1 ? 0
                                                      : std::clamp<int64_t>(n, 0, Max_Spectrum - start + 1));
    // Step m integrated and kept with the 2 theta of its middle; false when
    // the integral fails.
    const auto scan_step = [&](int32_t m, bool& step_ok, bool& integrated) {
      const int32_t j = start + m;
      const double la = l0 + static_cast<double>(m) * dl, lb = la + dl;
      double x = 0.0;
      if (!(skip_origin && std::min(la, lb) <= 0.0 && std::max(la, lb) >= 0.0)) {
        integrated = true;
        x = FN(h, k, la, lb, step_ok);
        if (!step_ok) return false;
      }
      const double s = lambda / 2.0 * std::sqrt(kernel::Reciprocal_Length2(h, k, la + dl / 2.0));
      // Beyond the limiting sphere a step has no angle: 180 degrees, nothing scattered.
      const double theta = s < 1.0 ? std::asin(s) : constants.pi / 2.0;
      if (s >= 1.0) x = 0.0;
      if (diffraction.radiation_type == kernel::X_RAY) {
        const double c2 = std::cos(2.0 * theta);
        x *= 0.5 * (1.0 + c2 * c2);
      }
      spectrum[j - 1] = x;
      streak_two_theta[j - 1] = static_cast<float>(2.0 * theta * constants.rad2deg);
      return true;
    };
    // The steps on the threads, the row prepared on each and their messages
    // held back; a step that fails or says something makes the streak be
    // scanned again in order from its points as they were, which says it
    // (and stops at a step that fails).
    const std::size_t first = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    const std::vector<double> kept_spectrum(spectrum.begin() + first, spectrum.begin() + first + steps);
    const std::vector<float> kept_two_theta(streak_two_theta.begin() + first,
                                            streak_two_theta.begin() + first + steps);
    const int32_t chunks = vdl::threads::Chunk_Count(steps, Streak_Chunk);
    std::vector<char> failed(static_cast<std::size_t>(chunks), 0), integrated(failed);
    const bool ok_before = ok;
    vdl::threads::For_Chunks(chunks, [&](int32_t c) {
      const bool held = kernel::hold_point_messages, said = kernel::point_messages_held;
      kernel::hold_point_messages = true;
      kernel::point_messages_held = false;
      kernel::Prepare_Row(h, k);
      // The first step takes the caller's ok, every later one the ok of a
      // step that succeeded.
      bool step_ok = c == 0 ? ok_before : true, any = false;
      const auto range = vdl::threads::Chunk_Of(c, steps, Streak_Chunk);
      for (int32_t m = range.first; m < range.last; ++m)
        if (!scan_step(m, step_ok, any)) {
          failed[static_cast<std::size_t>(c)] = 1;
          break;
        }
      // A step that said something (and went on) is scanned again in its
      // turn too, so that its lines are written.
      if (kernel::point_messages_held) failed[static_cast<std::size_t>(c)] = 1;
      integrated[static_cast<std::size_t>(c)] = any ? 1 : 0;
      kernel::hold_point_messages = held;
      kernel::point_messages_held = said;
    });
    if (std::find(failed.begin(), failed.end(), 1) == failed.end()) {
      // ok is that of the last integral, true when all succeeded.
      if (std::find(integrated.begin(), integrated.end(), 1) != integrated.end()) ok = true;
      continue;
    }
    std::copy(kept_spectrum.begin(), kept_spectrum.end(), spectrum.begin() + first);
    std::copy(kept_two_theta.begin(), kept_two_theta.end(), streak_two_theta.begin() + first);
    kernel::Prepare_Row(h, k);
    bool integrated_once = false;
    for (int32_t m = 0; m < steps; ++m)
      if (!scan_step(m, ok, integrated_once)) {
        records::Write_Formatted(6, "(A,F10.5)",
                                 {" => ERROR encountered in streak integration at l = ", l0 + m * dl});
        return;
      }
  }
}

void Calc_Streak(bool& ok) {
  Say(" ");
  Scan_Streaks(streaks.adapt_quad == 1 ? kernel::AGLQ16 : kernel::GLQ16, ok);
  if (streaks.unbroaden) {
    broadened_spectrum = spectrum;
    return;
  }
  Calc_Streak_Broadening(ok);
}

void Calc_Streak_Broadening(bool& ok) {
  const auto& d = diffraction;
  const vdl::peak_profiles::Width_Law law{d.broad_u, d.broad_v, d.broad_w, d.broad_x, d.broad_Dg, d.broad_Dl};
  std::vector<int32_t> bounds;
  for (const int32_t s : streaks.start) bounds.push_back(std::clamp(s, 1, Max_Spectrum) - 1);
  const auto n = static_cast<std::size_t>(std::clamp(kernel::calculation.n_points, 0, Max_Spectrum));
  int32_t bad = 0;
  if (!vdl::peak_profiles::PV_Segment_Broadening(
          std::span<const double>(spectrum.data(), n), std::span<const float>(streak_two_theta.data(), n),
          std::span<double>(broadened_spectrum.data(), n), law, d.lambda, bounds, false, &bad)) {
    records::Write_Formatted(
        6, "(A,F10.5)",
        {" ERROR: pseudo-Voigt spread function is complex at 2theta = ", streak_two_theta[bad]});
    Say("   u, v, w parameters are illegal" + kernel::Width_Law_Source() + ".");
    Say("   pseudo-Voigt instrumental broadening not added");
    ok = false;
  }
}

void Report_Spectrum_Written(const std::string& file_name) {
  const std::size_t blank = file_name.find(' ');
  Say(" Writing spectrum data to file '" + file_name.substr(0, blank) + "'. . .");
  Say(" Spectrum written.");
  Say(" ");
}

}  // namespace laminar::powder
