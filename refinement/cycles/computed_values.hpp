#pragma once
// The one check of what a cycle, or a configuration of a global search,
// computed before any of it reaches a listing or a file: every value is a number (no NaN, no infinity). The
// first value that is not is named with what it was computed from (the
// reflection, point, parameter or pattern, and the fields of the control
// file it comes from), on the listing and the screen, and the run stops.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qd::cycles {

// Without chi2, after the calculation of a cycle, on every kind of pattern
// (2theta, time of flight, energy, integrated intensities, Laue) and in a
// pattern calculation: the intensity factor of every reflection, the
// calculated profile and the background of every point, the calculated
// intensities and the agreement of integrated patterns, and (npar refined
// parameters) the normal equations formed from the derivatives. With chi2,
// after the agreement of the cycle: its Chi2 and the agreement factors of
// every profile pattern. Empty when all are numbers; otherwise the lines
// that name the first value that is not.
std::vector<std::string> Unsound_Values(int32_t npar, const float* chi2);

// The lines of Unsound_Values on the listing and the screen, with the
// warning that ends the run, for cycle n, and a line naming where the
// control file gives the refined parameter they name (a derivative), or
// else largest, the one of the largest last shift beside its sigma (0:
// none, before the first shifts).
void Stop_On_Unsound_Values(int32_t n, const std::vector<std::string>& lines, int32_t largest = 0);

// Why a stop of the cycles names a refined parameter: the stop is its own
// (a singular row, a derivative), or its last shift was the largest beside
// its sigma (a divergence).
enum class Origin { Named, Largest_Shift };

// The line a stop adds after its own for the refined parameter n: where the
// control file gives its value and code ("X_S_ph1, read from pbso4.pcr line
// 51, field 3 (its code: line 52, field 1)"); empty when the reader placed
// neither, or n is 0.
std::string Origin_Line(int32_t n, Origin why);

// The warning stop that ends the cycles (its text as the screen shows it),
// on the screen and in the window's one box, followed by the notes of
// where it may come from, those on the listing too: the Origin_Line of the
// refined parameter n, then the atoms that lie too close to their images or
// to other atoms (setup::Crowded_Sites) and the refined coordinates their
// site's symmetry fixes (setup::Fixed_Refined_Sites), the likely origin
// when a fixed coordinate or a code was written wrong, and where the
// width parameters of the patterns whose Gaussian width went negative are
// read. A stop other than 0 ends the run there, as Warning_Message_Con's.
void Warn_Stop(const std::string& stop, int32_t n, Origin why, int32_t halt = 0);

// Notes that the square of a Gaussian width of pattern p went negative in
// a cycle, for the notes of a later stop (Warn_Stop names where the width
// parameters of its phases are read); p 0 forgets every pattern noted (the
// cycles of a new job).
void Note_Negative_Width(int32_t p);

// One configuration of a global search (the annealing, the Monte Carlo
// search) of a phase against the integrated intensities of a pattern, as
// its cost left it: the values of its parameters (one per limits line),
// the reflections of the cost (slots last down to first) and the cost.
struct Search_Values {
  int32_t pattern = 1, phase = 1;
  int32_t first = 0, last = 0;
  std::span<const float> x;
  float cost = 0.0f;
  std::string_view cost_name;  // as the search's listing names it
};

// After the cost of a configuration: its parameters and the cost, and,
// when the cost is not a number, the squared structure factor, extinction
// correction and scale factor of every reflection of the cost that made it
// so. Empty when all are numbers; otherwise the lines that name the first
// value that is not, with the fields it is formed from.
std::vector<std::string> Unsound_Search_Values(const Search_Values& v);

// The lines of Unsound_Search_Values on the listing and the screen, for
// configuration n of the search, with the warning that ends it.
void Stop_On_Unsound_Search(int32_t n, const std::vector<std::string>& lines);

}  // namespace qd::cycles
