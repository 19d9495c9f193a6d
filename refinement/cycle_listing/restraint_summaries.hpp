#pragma once
// The soft restraints of a cycle as the cycle report lists them: the sums
// the cycles leave (the normal-equation terms are theirs), and the listing
// of the distance and angle restraints of a phase and of the linear ones.
#include <array>
#include <cstdint>
#include <vector>

#include "run_state/run_state.hpp"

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

// The distance and angle blocks of phase d on the listing (full) and the
// summary (final); s2 is the cycle's Sum{w(yobs-ycal)**2}.
void Write_Phase_Restraints(int32_t d, bool full, bool final, float s2);

// The linear restraints with their equations (listing) and their sum block
// (listing and summary).
void Write_Linear_Restraints(bool full, bool final, float s2);

}  // namespace qd::cycle_listing
