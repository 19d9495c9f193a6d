#pragma once
// The tables of a phase under annealing, computed once before its search:
// per reflection the extinction correction, and per reflection and atom the
// scattering factor and the magnetic form factor, in the single-crystal
// kernels' own work table (entry (last - j) Nat + i for reflection j and
// atom i). The cost then evaluates no form factor.
#include <array>
#include <cstdint>

namespace qd::global_search {

// The metric coefficients of 1/d^2 (phase slots 6 to 11) of the phase
// last prepared.
extern std::array<float, 6> SA_Metric;

// Nat x NREF of the phase in the pattern; the table holds MaxPOINT.
int64_t SA_Table_Entries(int32_t pattern, int32_t phase);

// Prepares the tables of reflections last down to first of the phase (for
// a magnetic phase also its atoms' magnetic form factors). When they do not
// fit, the warning line and the stop box end the run.
void Prepare_SA_Tables(int32_t pattern, int32_t phase, int32_t atom_offset, int32_t first, int32_t last);

}  // namespace qd::global_search
