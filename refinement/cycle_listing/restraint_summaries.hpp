#pragma once
// The soft restraints of a cycle as the cycle report lists them: the sums
// the cycles leave (the normal-equation terms are theirs), and the listing
// of the distance and angle restraints of a phase and of the linear ones.
#include <array>
#include <cstdint>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

// Of one kind of restraint of a phase: the number applied, the mean
// weighted squared deviation (weights Chi2 / sigma^2) and the
// root-mean-square deviation (both 0 when none was applied).
struct Restraint_Summary {
  int32_t Count = 0;
  float Mean_W_Dev2 = 0.0f;
  float Rms_Dev = 0.0f;
};

// The results of the last application of the restraints.
struct Restraint_Results {
  float Weight_Chi2 = 0.0f;  // the Chi2 the weights were taken with
  float Chi2_Lin = 0.0f;     // sum of w (T - V)^2 over the linear restraints
  // Per phase (element ph - 1): distances, angles, moments.
  std::array<Restraint_Summary, Max_Phases> Dist{}, Ang{}, Mom{};
  // Current distance and angle of each restraint of a phase.
  std::array<std::vector<float>, Max_Phases> Dist_Current, Ang_Current;
};
inline Restraint_Results Restraints;

// The texts of a sum block: its title, the mean, the ratio to S2, the
// total and the profile's sum.
struct Sum_Texts {
  const char *title, *sum, *ratio, *total, *profile;
};

// The sum block of one kind of restraint on unit: n restraints, the mean
// weighted squared deviation (weights Chi2 / sigma^2), the cycle's
// Sum{w(yobs-ycal)**2}; the count in count_width columns. A mean that
// cannot be formed (no restraint, a zero Chi2) or a ratio to a zero S2
// prints as asterisks.
void Write_Restraint_Sums(int unit, const Sum_Texts& t, int32_t n, float mean_w_dev2, float s2,
                          int count_width);
// The closing root-mean-square line; asterisks when n is 0.
void Write_Restraint_Rms(int unit, const char* text, int32_t n, float rms, int count_width);

// The distance and angle blocks of phase d on the listing (full) and the
// summary (final); s2 is the cycle's Sum{w(yobs-ycal)**2}.
void Write_Phase_Restraints(int32_t d, bool full, bool final, float s2);

// The linear restraints with their equations (listing) and their sum block
// (listing and summary).
void Write_Linear_Restraints(bool full, bool final, float s2);

}  // namespace qd::cycle_listing
