#pragma once
// The observed integrated intensities extracted from a powder pattern,
// written at the end of a run for other programs: reflections too close to
// be separated are grouped and the group carries the summed intensity. An
// integrated-intensity file (_cltr.int) that the intensity readers accept,
// or a list of grouped powder intensities (.pow) with a template job for a
// structure-solution program (.cdr).
#include <cstdint>
#include <vector>

namespace qd::intensities {

// The walk over the n entries of the reflection order: FOBS and SIGM of the
// entries are changed in place (members of a group hold -1, group ends the
// sums), with the group sizes and marks (1 on a group end; with Jvi = 12 the
// number of groups closed so far). pos and fwhm are the positions and full
// widths of the entries' reflections.
struct Grouping {
  std::vector<int32_t> size, mark;
};
Grouping Group_Overlapped(std::vector<float>& fobs, std::vector<float>& sigm, const std::vector<float>& pos,
                          const std::vector<float>& fwhm, float cw, float ci, int32_t jvi);

// Writes the grouped file of phase ph for pattern p from the n entries that
// the end of the run stored in FHASEN (the reflection of each position),
// FOBS and SIGM of the pattern. False, with a message and nothing written,
// when a file cannot be opened.
bool Write_Grouped_Intensities(int32_t n, int32_t ph, int32_t p);

}  // namespace qd::intensities
