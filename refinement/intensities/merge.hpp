#pragma once
// Merging of equivalent reflections: the reflection records of a Fourier
// file (h, k, l, Fcalc, phase, Fobs, sigma, s) ordered by s, grouped by the
// symmetry of a phase (the first of a set of equivalents in the sorted order
// represents the group), averaged with weights 1/sigma^2, with the
// data-reduction listing (.mrg) and the file rewritten with the unique list;
// and the merge of the integrated intensities of a magnetic phase, grouped
// by sin(theta)/lambda and calculated intensity, written as a new .int file.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vdl/symmetry/operators.hpp"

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

// Reads one record (3i4,5f14.6) from each line up to the end or a blank
// line after the last record; false at the first line that does not read,
// or a blank line before more records, with the message naming the file
// and the line.
bool Parse_Merge_Records(std::span<const std::string> lines, const std::string& file,
                         std::vector<Merge_Record>& recs, std::string& message);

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

// One integrated-intensity reflection of a magnetic phase: its indices,
// vector number, scale-factor number, calculated intensity, observation,
// sigma and sin(theta)/lambda.
struct Kvec_Record {
  std::array<int32_t, 3> h{};
  int32_t ivk = 0, cod = 0;
  float icalc = 0.0f, fobs = 0.0f, sigma = 0.0f, s = 0.0f;
};

// Sorts recs by s and groups those of equal s (1e-5) whose calculated
// intensities differ by less than 1e-4, without symmetry; averaging,
// statistics and lines as Merge_Records, with the vector number after the
// indices when kv is set.
void Merge_Kvec_Records(std::vector<Kvec_Record>& recs, bool kv, std::vector<Merge_Group>& groups,
                        Merge_Stats& stats, std::vector<std::string>& lines);

// The file texts of the merged .int file: the format line and the record
// format. wide gives the calculated intensity a 13-character field, for
// values the 8-character one cannot hold.
struct Merged_Formats {
  std::string text, record;
};
Merged_Formats Merged_Int_Formats(bool kv, bool wide);

// The name of the merged files of a phase in a pattern without the ending:
// job code, "_", phase, "_", pattern.
std::string Merged_Base_Name(int32_t phase, int32_t pattern);

// Merges the integrated-intensity reflections of the phase in the pattern
// into <base>_merged.int, left open on unit 15, and <base>.mrg; rf receives
// the agreement (%) between the averaged observations and the calculated
// intensities. False, with a message and nothing written, when a
// reflection's scale-factor number is above 24 or, with propagation
// vectors, its vector number is not one of the phase's.
bool Merge_Equivalents_Kvec(int32_t pattern, int32_t phase, float& rf);

}  // namespace qd::intensities
