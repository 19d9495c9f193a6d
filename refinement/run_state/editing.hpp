#pragma once
// Adding, copying and removing patterns and copying phases in a loaded job.
// Each operation is an assignment: it prepares everything it needs first
// and changes the state only once nothing can fail any more, so a refused
// or failed call leaves the state as it was. It reports through
// Print_Message and returns false. None changes NPATT or NPHASE: the caller
// raises or lowers them after a success.
//
// The pattern data moved are the record and the columns of pattern_set.hpp.
// Allocated_Bytes follows a change of one pattern by 121 bytes per
// reflection slot and 4 per point slot of every point array that gains or
// loses a column.
#include <cstdint>

namespace qd {

// Gives the 30 per-pattern arrays NPATT + 1 columns (Y and VAR at least
// two), keeping the columns of the patterns; a new column is zero, except
// a column of Y or VAR made before (VAR has two with one pattern).
// Refused when NPATT is 80 already.
bool Increase_Patterns();

// Appends a copy of pattern n (1..NPATT) as pattern NPATT + 1: its record
// goes to slot NPATT + 1 and its columns to the new column of the grown
// arrays. Refused when NPATT is 80 already or n is not a pattern.
bool Copy_Pattern(int32_t n);

// Takes column k (1..NPATT) out of the 30 per-pattern arrays, the later
// columns moving down (Y and VAR keep at least two columns; a column
// beyond NPATT - 1 keeps its old content). The fixed records are the
// caller's to move. Refused when NPATT is below 2 or k is not a pattern.
bool Decrease_Patterns(int32_t k);

// Copies phase n (1..NPHASE) into slot NPHASE + 1 and its atoms after the
// atoms in use: atom slots S + 1 .. S + 830 - T go to T + 1 .. 830, where T
// counts the atoms of all phases and S those before phase n. Its symmetry-
// mode settings are not copied; the flag of a magnetic-group description
// is. Refused with 16 phases, for n not a phase, when the atoms do not
// fit in 830, and for a phase described by symmetry modes (|Jbt| = 6),
// whose mode settings cannot follow it.
bool Copy_Phase(int32_t n);

}  // namespace qd
