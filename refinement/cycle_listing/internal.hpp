#pragma once
// Helpers of the cycle-listing files.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/records/records.hpp"
#include "qd/cycle_listing/shift_rule.hpp"

namespace qd::cycle_listing {

inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;
inline constexpr int Record_Unit = 2;

inline void Write(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(unit, format, items);
}

// A sigma scaled (in single precision) into an integer for a listing,
// truncated; a value beyond
// 32 bits (or not a number) is held at the largest integer, which no field
// of a listing can show, so it prints as asterisks.
int32_t Listed_Integer(double value);

bool Pattern_Used(int32_t p);
// Sum{w(yobs-ycal)**2} of the cycle over the used patterns.
float Cycle_S2();
// The phase lists its moments in a magnetic section of their own.
bool Magnetic_Phase(int32_t ph);
// The last atom position the magnetic section of a magnetic phase shifts.
int32_t Last_Magnetic_Position(int32_t ph);
// The anisotropic section shifts and lists the betas (or the rigid-body
// parameters) of the phase's atoms: a phase of parameter level 1, 3 or 4,
// a magnetic phase with an atom of N_t 3, or one whose atom lines carry
// betas (Atom_Line_Betas).
bool Lists_Betas(int32_t ph);
// A magnetic phase of kind +-1 with moments by components, in spherical
// form or as helices (not by basis functions) whose atoms carry beta11,
// beta22 and beta33 on their atom lines (positions 13-15), refined or not.
bool Atom_Line_Betas(int32_t ph);

// The global parameters of pattern m after their shifts, with the values of
// positions 10 to 12 as they were before them.
void Write_Pattern_Globals(int32_t m, bool full, bool final, int32_t cycle, const float (&micro_before)[3]);

// The first used pattern to which phase d contributes, 0 when none.
int32_t First_Phase_Pattern(int32_t d);

// The propagation vectors of phase ph: their shifts (once per cycle, on the
// phase's first pattern), their lines on the listing, and on the summary
// with the "VECK" records.
void Shift_Propagation_Vectors(int32_t p, int32_t ph, int32_t& n_out, Stored_Marks& marks);
void Write_Vector_Listing(int32_t ph);
void Write_Vector_Summary(int32_t ph);

// The global parameters of Laue pattern m, after their shifts.
void Write_Laue_Globals(int32_t m, bool full, bool final);

// Atom positions, B and occupancy of phase ph.
void Write_Atom_Section(int32_t ph, bool full, bool final);

// The first and last atom positions that the anisotropic (or rigid-body
// internal) section of phase ph shifts in a cycle, {0, -1} when it does not
// run: the later form-factor section lists them without moving them again.
struct Position_Range {
  int32_t first = 0, last = -1;
};
Position_Range Anisotropic_Positions(int32_t ph);

// The form-factor parameters of the atoms of phase ph, with their moments.
void Write_Form_Factor_Section(int32_t ph, bool full, bool final);

// The displacive modulation waves of the atoms of a modulated phase ph.
void Write_Modulation_Section(int32_t ph, bool full, bool final);
// Position k of atom a is a wave position that the modulation section
// shifts.
bool Modulation_Position(int32_t ph, int32_t a, int32_t k);

// The betas of the atoms of phase ph, or the internal coordinates, origins
// and Chi of the atoms of a rigid-body phase.
void Write_ADP_Rigid_Section(int32_t ph, bool full, bool final);

}  // namespace qd::cycle_listing
