#pragma once
// The sharpened distances: per phase, by its MODEL_SHARPF mode, the pairs
// (asymmetric-unit atom, generated atom of the identity) whose peak gets the
// sharpening factor, kept as the phase's mask, and optionally the list of
// them in code + "_dist_sharp.out".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nanopair/job/records.hpp"

namespace nanopair::pdf {

// One distance restraint of a phase: target and its two atoms (0-based
// asymmetric-unit indices).
struct Distance_Restraint {
  float target = 0.0f;
  int32_t atom1 = 0;
  int32_t atom2 = 0;
};

// The distances between the atoms of the asymmetric unit, i < j in order.
struct Intra_Distance {
  float d = 0.0f;
  std::string label1;
  std::string label2;
};
std::vector<Intra_Distance> Get_Intra_Distances(const job::PDF_Phase& phase);

// The sharpening factor of a distance: 1 - exp(-Sharpf r) for the model
// EXPONENT, Sharpf otherwise.
float Sharpening_Factor(const job::PDF_Phase& phase, float r);

// Builds mask (per phase, [g * nA + a]) from the phases' modes; restraints
// per phase (mode 1; empty when the job has none). With write_file the
// list goes to code + "_dist_sharp.out".
void Set_Sharpened_Pairs(const job::Job_State& job,
                         const std::vector<std::vector<Distance_Restraint>>& restraints,
                         std::string_view code, bool write_file, std::vector<std::vector<char>>& mask);

}  // namespace nanopair::pdf
