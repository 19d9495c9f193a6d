#pragma once
// Small per-pattern result files of the end of a run: the profile-point file
// of a profile-matching phase (.spr, Ipr -1), the background, difference
// and difference-plus-background files (.bac, Ppl 2 to 4), the simulated
// pattern with counting noise (.sim, Dum not 0) and the time-of-flight
// resolution export (TOF_irf_file.irf) of patterns refined without a
// resolution file.
#include <array>
#include <cstdint>
#include <string>

namespace qd::final_output {

// The profile-point file of pattern n: its name (the pattern's .spr name,
// with ".spr" added unless its last path component has an extension).
std::string Spr_Export_Name(int32_t n);

// The points of pattern n (of npts) at the positions of the reflections of
// its last profile-matching phase (Jbt 2), each with its observed and
// calculated counts and the weight of every contributing reflection of
// the phase. A time-of-flight phase whose profile is not 9, 10 or 13 is
// refused with a message. False, with the file named, when it cannot be
// written.
bool Write_Spr_File(int32_t n, int32_t npts);

// The weight of reflection r at point i of a constant-wavelength pattern
// n (its multiplicity-Lorentz-polarisation factor and correction times
// its asymmetric peak shape at the point), and of a time-of-flight one.
// Both leave the peak state of the profile routines as the reflection set
// it.
void Calc_Point_Contribution_CW(int32_t i, int32_t r, int32_t n, float& c);
void Calc_Point_Contribution_TOF(int32_t i, int32_t r, int32_t n, float& c);

// The background (Ppl 2), difference (3) or difference-plus-background (4)
// file of pattern p (job code, pattern suffix, ".bac"), while YC holds the
// profile without background. False, with the message, when it cannot be
// opened or written.
bool Write_Background_File(int32_t p);

// The seed of the counting noise of the simulated pattern: all zero, so
// that the generator is seeded from the clock; a test sets its own.
inline std::array<int32_t, 8> Simulation_Seed{};

// Pattern p drawn with Poisson noise about Y (the calculated profile of a
// simulation, the observed one of Job 4) into job code + ".sim": its range
// and title, then the counts eight to a line. The noisy counts replace Y of
// a simulation; the observed counts of Job 4 stay as measured. False, with
// the message, when the file cannot be opened or written.
bool Write_Simulated_Pattern(int32_t p);

// The time-of-flight resolution export (TOF_irf_file.irf), a file the
// resolution reader takes back (Res 5): the file head, a bank per pattern
// that qualifies (Res 0, time of flight) with its range, zero and
// constants, the bank's 2theta in degrees and a lookup table of one line
// per listed reflection of an ordinary phase whose d-spacing exceeds the
// last one written by more than 0.001 (at most the points a table holds,
// taken at even steps of their order from the first to the last), the
// table's count on its keyword's line, and the close. Each does nothing
// while the file is not open.
bool Open_Tof_Irf_Export();
void Tof_Irf_Bank_Header(int32_t p);
void Tof_Irf_Reflection(int32_t p, int32_t ph, int32_t r);
void Tof_Irf_Bank_End(int32_t p);
bool Close_Tof_Irf_Export();

// The contribution of phase ph to pattern ip at every point (job code +
// phase + pattern suffix + ".sub", unit 23), recomputed from the
// reflections of each point's window in the last cycle with the point
// routine's peak shapes, asymmetry and intensities; Ipr 2 writes it alone,
// Ipr 3 with the background. A constant step gives the range header and
// rounded counts ten to a line; a varying step "! Phase No:" and one line
// of corrected abscissa and value per point. mag odd marks a magnetic
// phase. A file that cannot be opened ends the program through the stop
// box; false when it cannot be written. Leaves the peak state of the point
// routines (Peak_Point, the phase's shape) as its last reflection set it.
bool Write_Phase_Yi_File(int32_t ip, int32_t ph, int32_t mag);

}  // namespace qd::final_output
