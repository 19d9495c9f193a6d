#pragma once
// Simulation of integrated-intensity and flipping-ratio patterns: the
// calculated value FF and extinction correction CORR of every reflection
// slot of every phase taken (|Irf| 4, or every phase in a run with Cry 4),
// from the current model and without derivatives, for the listings and the
// intensity file of the run.
#include <cstdint>
#include <span>

namespace qd::single_crystal {

// The flipping ratios (or intensities) of pattern ip as the normal
// equations form them, without the sums: FF by Calc_Sxtal_StrFac_By_Phase,
// CORR 1 for flipping ratios of +-10 phases (whose observations become the
// simulated values in a Cry 4 run), else the extinction; half-wavelength
// companions in their slots, not summed. ratio[iph - 1] receives, for each
// phase taken, sum Yobs / sum Ycalc over the observations (0 when sum Ycalc
// is not positive), Ycalc the scaled and corrected values of an
// observation and of the negative-Fobs reflections before it; the entries
// of other phases are left alone.
void Simulate_Flipping_Ratios(int32_t ip, std::span<float> ratio);

// The integrated intensities of pattern ip from the single-crystal kernels
// and their work tables, by phase kind: crystal (0), rigid-body (4) and
// symmetry-mode phases (6), the nuclear and magnetic parts of -6 phases,
// the user model (+-5), magnetic phases (+-1: the helix, the basis
// functions or the operators, with domains and the chirality mixture) and
// crystal and magnetic phases (+-10: the joint kernel when Isy is 2; else
// satellites magnetic, reflections without vector the crystal part plus,
// when the magnetic structure has no propagation vector, its magnetic part
// over the domains). Other kinds store 0. FOBS is left alone; no scale or
// half-wavelength companion enters. The magnetic part goes to
// Magnetic_Part, the domain trace to the "_mdom.hkl" file.
void Simulate_Sxtal_Intensities(int32_t ip);

// The cycle's simulation of integrated pattern ip in a Cry 4 run: the
// screen line " Simulation of flipping ratios" and Simulate_Flipping_Ratios
// when the pattern's first phase has flipping ratios, else " Simulation of
// single crystal intensities" and Simulate_Sxtal_Intensities.
void Simulate_Integrated_Pattern(int32_t ip);

}  // namespace qd::single_crystal
