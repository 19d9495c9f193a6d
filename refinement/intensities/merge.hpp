#pragma once
// Merging of equivalent reflections: the reflection records of a Fourier
// file (h, k, l, Fcalc, phase, Fobs, sigma, s) ordered by s, grouped by the
// symmetry of a phase (the first of a set of equivalents in the sorted order
// represents the group), averaged with weights 1/sigma^2, with the
// data-reduction listing (.mrg) and the file rewritten with the unique list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "symmetry/operators.hpp"

namespace qd::intensities {

struct Merge_Record {
  std::array<int32_t, 3> h{};
  float fcalc = 0.0f, phase = 0.0f, fobs = 0.0f, sigma = 0.0f, s = 0.0f;
};

struct Merge_Group {
  int32_t ini = 0, fin = 0, neqv = 0;  // 1-based positions in the sorted order
  float mean = 0.0f, sigma = 0.0f;
};

struct Merge_Stats {
  int32_t n = 0, groups = 0, equivalents = 0;
  float r_internal = 0.0f, r_weighted = 0.0f, average_sigma = 0.0f;
};

// Sorts recs by s (ties keep the sorting routine's order), groups and
// averages them; lines receives the member and group lines of the detailed
// listing. A null or negative sigma in a group gives its members equal
// weights and keeps them out of the weighted statistics.
void Merge_Records(std::vector<Merge_Record>& recs, const vdl::symmetry::Space_Group& group, bool friedel,
                   std::vector<Merge_Group>& groups, Merge_Stats& stats, std::vector<std::string>& lines);

// The whole merge of the open unit with the symmetry and cell of the phase;
// Friedel pairs merge unless pattern 1 of this run is an X-ray pattern.
// A record that does not read stops the run naming the file and line.
void Merge_Equivalents(int32_t unit, int32_t phase);

}  // namespace qd::intensities
