#pragma once
// G(r) of a phase on a pattern's grid: the sum of unit-area Gaussians over
// the pairs (asymmetric-unit atom, generated atom, lattice translation),
// weighted by occupancies and pair-kind amplitudes and broadened by the
// displacements, correlated motion, Q resolution and sharpening, then
// normalised with the number density, damped, enveloped by the particle
// size and, with QMAX, low-passed to the data's termination. For a pair
// file the pairs of each kind, ordered by distance, are merged into
// histograms of distinct distances; a calculation keeps only their counts
// and forms the histograms again, kinds by kinds, when they are written, so
// that no list of every pair is held.
//
// Sum_Pair_Peaks is the one pair-sum kernel: every G(r) model of the
// program (the calculation here and the models of a refinement) forms its
// pair sum through it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"
#include "nanopair/pdf/kinds.hpp"

namespace nanopair::pdf {

// The code of a pair as a histogram keeps it for its distances: the
// generated atom, the asymmetric-unit atom, the translation (all 1-based)
// and the kind or multiplicity, each in a field of its own, so that a cell
// of any size is coded (the packed layout below holds at most 1023 atoms).
struct Pair_Code {
  int32_t Generated = 0;
  int32_t Asym = 0;
  int32_t Translation = 0;
  int32_t Top = 0;
};

// One contributing pair (indices 0-based).
struct Pair_Entry {
  float r = 0.0f;
  int32_t m = 0;  // site multiplicity of the asymmetric-unit atom
  float fwhm = 0.0f;
  int32_t kind = 0;
  int32_t asym = 0;
  int32_t generated = 0;
  int32_t translation = 0;
};

// The histogram of one pair kind: distinct distances (pairs within half a
// grid step of a group's first pair merged).
struct Pair_Histogram {
  int32_t Kind = 0;  // 1-based
  std::vector<int32_t> Multiplicity;
  std::vector<Pair_Code> Codes;  // Top the multiplicity
  std::vector<float> Distance;
  std::vector<float> Fwhm;
  int32_t Distance_Count() const { return static_cast<int32_t>(Distance.size()); }
};

// The histograms of a phase's pair kinds as a pair file prints them: the
// number of kinds and the histograms of the kinds first to last - 1
// (0-based) formed on demand, in order, into out's records (false with
// message when they cannot be formed: a summed multiplicity beyond 32
// bits).
struct Pair_Histograms {
  int32_t Kinds = 0;
  std::function<bool(int32_t first, int32_t last, std::vector<Pair_Histogram>& out, std::string& message)>
      Form;
  int32_t Kind_Count() const { return Kinds; }
};

// Histograms held in memory, as a source for the pair file.
Pair_Histograms Held_Histograms(std::vector<Pair_Histogram> histograms);

// What a calculation leaves for the writers and the refinement.
struct Pdf_State {
  std::vector<std::array<int32_t, 3>> Lattice_Translations;
  int32_t Calculated_Gaussians = 0;  // the pairs kept, at most 2147483647
  // With a pair file, one histogram per kind, formed from the phase and the
  // kinds the calculation was given, which must stay as they were.
  Pair_Histograms Pairs_PDF;
  std::vector<std::vector<char>> Sharp_Mask;  // per phase: [g * nA + a]
};

// The packed layout of the coded pair lists the kernel reads: generated
// atom (bits 0-9), asymmetric-unit atom (10-19), translation (20-39), kind
// or multiplicity (40-53), the numbers 1-based.
inline constexpr int64_t Max_Code_Atoms = 1023;
inline constexpr int64_t Max_Code_Translations = 1048575;
inline constexpr int64_t Max_Code_Top = 16383;
uint64_t Pack_Pair_Code(int64_t generated, int64_t asym, int64_t translation, int64_t top);

// One peak as the kernel formed it, for models that also want derivatives:
// the pair, its distance d, fractional difference, weight, static variance
// sigma2, width factor F, sharpening s (and tau of the exponent model), the
// FWHM and the window of grid points (0-based, inclusive). Only peaks of
// non-zero width are reported.
struct Peak_Detail {
  int32_t asym = 0;
  int32_t generated = 0;
  int32_t translation = 0;
  float d = 0.0f;
  std::array<float, 3> delta{};
  float w = 0.0f;
  float sigma2 = 0.0f;
  float width_factor = 1.0f;
  float s = 1.0f;
  float tau = 0.0f;
  float fwhm = 0.0f;
  int32_t lo = 0;
  int32_t hi = 0;
  bool sharpened = false;
  bool isotropic = true;
};

struct Pair_Sum_Input {
  const job::PDF_Phase* phase = nullptr;
  const Pair_Kinds* kinds = nullptr;
  std::span<const float> x;  // the grid
  float rmin = 0.0f;         // the grid's nominal start and step (windows)
  float step = 0.0f;
  float qbroad = 0.0f;
  const std::vector<std::array<int32_t, 3>>* translations = nullptr;
  float r_lo = 0.1f;  // pairs kept between r_lo and r_hi (included)
  float r_hi = 0.0f;
  const std::vector<char>* sharp_mask = nullptr;                     // absent: no sharpening
  const std::function<void(const Peak_Detail&)>* on_peak = nullptr;  // called after each peak
  // on_peak may run on several threads at once (Sum_Pair_Peaks and
  // Sum_Distinct_Peaks): it is called once for each block of grid points
  // the peak's window crosses, lo and hi its part of the window there, and
  // writes nothing but those points; the calls of a point come in pair
  // order. A peak that adds to no grid point is not read.
  bool on_peak_by_blocks = false;
  // The window of a peak, in FWHM either side; a window wholly off the grid
  // collapses onto the end point, or with drop_outside adds nothing.
  float window = 2.15f;
  bool drop_outside = false;
};

struct Pair_Sum_Options {
  bool keep_pairs = true;  // fill the pair list
  // Pairs of the same distance, variance and sharpening summed as one peak,
  // with their weights added, on_peak called once per such peak; for
  // callers that need no pair of a peak but its first.
  bool merge = false;
  int64_t* pairs_formed = nullptr;  // counts the pairs of non-zero width
  int64_t* pairs_kept = nullptr;    // counts the pairs a pair list would hold
  // Pairs farther than this are counted as kept but add no peak: for a
  // distance past which no peak reaches the grid. Read by the sum without
  // on_peak, merge or pair list only.
  float peak_reach = std::numeric_limits<float>::infinity();
};

// The pairs of a phase merged to their distinct peaks (distance, variance
// along the pair and sharpening, bit for bit), each with its first pair,
// the sum of the weights and the number of pairs: what the pair sum needs
// while the structure stays, whatever the widths' other terms (Q
// broadening, correlated motion, sharpening factor) become.
struct Distinct_Pair {
  int32_t asym = 0, generated = 0, translation = 0;
  float r = 0.0f;
  std::array<float, 3> delta{};
  float w = 0.0f, u2 = 0.0f;
  bool sharpened = false, isotropic = true;
  int64_t count = 0;
};
struct Distinct_Pairs {
  bool Built = false;
  std::vector<Distinct_Pair> Pairs;
};
void Collect_Distinct_Pairs(const Pair_Sum_Input& in, Distinct_Pairs& out);
// The pair sum of the distinct pairs with the input's current widths (as
// Sum_Pair_Peaks with merge); pairs_formed counts their pairs.
void Sum_Distinct_Peaks(const Pair_Sum_Input& in, const Distinct_Pairs& distinct, std::vector<float>& s,
                        int64_t* pairs_formed = nullptr);

// s (sized to x) receives sum over pairs of w G(x - r, fwhm), each point's
// peaks added in double in pair order and rounded once, with or without
// on_peak and on any number of threads; pairs, when given and asked for,
// every contributing pair in the order met.
void Sum_Pair_Peaks(const Pair_Sum_Input& in, const Pair_Sum_Options& options, std::vector<float>& s,
                    std::vector<Pair_Entry>* pairs);

// The pair sum's input of the calculation of phase phase_index on the grid
// of pattern: the pairs within the range widened by the cell's longest
// diagonal, over the state's translations (those the calculation sets),
// with the state's sharpening mask of the phase when a phase is sharpened.
// Its pair list (keep_pairs) ordered stably by distance is the ordered list
// the histograms are formed from.
Pair_Sum_Input Calculation_Input(const job::Job_State& job, int32_t phase_index,
                                 const job::PDF_Pattern& pattern, const Pair_Kinds& kinds,
                                 const Pdf_State& state);

// The most pairs a kind may have for its runs to be formed as its pairs
// come: the table of its distances is sized for every pair the kind could
// have before the range cuts them, which a list of the pairs in range
// never holds.
inline constexpr std::size_t Most_Pairs_As_They_Come = std::size_t{1} << 20;

// The source of the histograms of the kind_count kinds of a calculation
// whose pair sum's input is in (the grid's step giving the width of a
// distance), formed kind by kind from the pairs of each kind's items; a
// kind whose pairs could number more than most_as_they_come forms them
// from the list of its pairs, the same histograms.
Pair_Histograms Kind_Histograms(const Pair_Sum_Input& in, int32_t kind_count, float step,
                                std::size_t most_as_they_come = Most_Pairs_As_They_Come);

// The calculation of phase phase_index on the grid of pattern (the pattern
// numbered pattern_index for its pair kinds): Ycalc replaced, the state's
// translations, count of pairs and (with a pair file) the source of its
// histograms rebuilt. False with message for a phase without atoms or a
// grid that cannot be used (no points, a zero step).
bool Compute_Pair_Distribution(const job::Job_State& job, int32_t phase_index, job::PDF_Pattern& pattern,
                               const Pair_Kinds& kinds, Pdf_State& state, std::string& message);

// The histograms of the ordered pairs: per kind, groups of pairs whose
// distances (in 0.0001 angstrom) differ from the group's first by less than
// nint(step * 5000). False with message when a summed multiplicity does not
// fit 32 bits.
bool Build_Pair_Histograms(std::span<const Pair_Entry> ordered, int32_t kind_count, float step,
                           std::vector<Pair_Histogram>& histograms, std::string& message);

// Ycalc low-passed: frequencies of magnitude kmax - 1 and above of the
// 2N - 1 point transform removed, kmax = ceil(qmax step (2N - 1) / 2 pi).
void Apply_Termination(std::vector<float>& y, float qmax, float step);

}  // namespace nanopair::pdf
