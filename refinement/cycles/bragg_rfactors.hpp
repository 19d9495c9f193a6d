#pragma once
// Bragg and structure-factor R-factors of every phase in every 2theta and
// time-of-flight pattern, from the observed counts apportioned among the overlapping
// reflections in proportion to their calculated shares; the intensities of
// profile-matching phases (|JBT| = 2) are rescaled to the apportioned ones.
#include <cstdint>
#include <span>
#include <vector>

namespace qd::cycles {

// The observed counts under reflection k of phase ph in pattern ip shared
// among the overlapping peaks in proportion to their calculated shares (the
// Rietveld decomposition), over the points of the peak's window.
struct Reflection_Share {
  bool In_Pattern = false;                 // false beyond the end (when asked) or in an excluded region
  float Position = 0.0f;                   // the peak position with the zero and displacement shifts
  float Shape = 0.0f, Shape_Right = 0.0f;  // shape value of the peak (left, right)
  double C_Raw = 0.0, O_Raw = 0.0;         // the two sums as formed
  float C = 0.0f;                          // calculated profile integral of the window, at least 1e-8
  float O = 0.0f;                          // observed share of that integral, at least 1e-8
  float V = 0.0f;                          // variance of O
  float Kappa = 1.0f;                      // sqrt(C / O); 1 when nothing observed
};
struct Share_Options {
  bool Skip_Beyond_End = false;   // a peak beyond the last x has no share
  bool Background_In_YC = false;  // YC holds the background (after the cycles)
};
// ymax scales the net calculated count below which a point gives its whole
// observed count (1e-6 ymax). The last point of a pattern weighs the step
// before it. Sets the peak's shape for the profile module as it goes.
Reflection_Share Share_Observed_Counts(int32_t ip, int32_t ph, int32_t k, float ymax,
                                       const Share_Options& options);

// The shares of reflections ks of phase ph, in their order, the same
// numbers as one share at a time; the points' background, net counts and
// weights are taken once for all where the peaks' windows cover the
// pattern. On a 2theta pattern they go on the
// threads in fixed chunks: a share reads the profile and its own reflection
// only, and each chunk starts from the peak state and shapes of the calling
// thread. The last reflections are shared once more on
// the calling thread for the state they leave, that of a pass on one
// thread. (Pearson VII peaks stay on one thread: a bad M is reported as met.)
std::vector<Reflection_Share> Share_Observed_Counts_Of(int32_t ip, int32_t ph, std::span<const int32_t> ks,
                                                       float ymax, const Share_Options& options);

// R_B goes to Phase_Pat(ph, ip).R_Bragg; the factors are listed on unit 7
// when listing is true and always shown on the screen. Energy patterns are
// shared out with the peak shape of their point routine; the phases of
// integrated intensities (Laue, single-crystal and flipping-ratio data) get
// the factors of their own agreement routines.
void Calc_Bragg_Rfactors(bool listing, int32_t option);

// The intensities of the profile-matching phases (|JBT| = 2) rescaled to
// their apportioned shares of the observed counts, as Calc_Bragg_Rfactors
// rescales them, without agreement factors or lines. False when no such
// phase contributes to an active pattern (nothing changed).
bool Extract_Profile_Matching_Intensities();

}  // namespace qd::cycles
