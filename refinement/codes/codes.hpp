#pragma once
// Refinement codes of the run state: decoding into parameter numbers and
// signed multipliers, automatic numbering, packing back into the control
// file's form, the per-phase marks of refined atoms, and the cell codes.
//
// Five code families, each a value, a code and a parameter number per
// quantity: atom parameters (Atom_Value/Code/Param_No), phase parameters
// per pattern (Phase_Value/Code/Param_No), propagation vectors
// (Prop_Vectors/Codes/Param_No of the phase), magnetic-domain populations
// (Dom_Pop/Code/Param of the phase's domain set) and pattern parameters
// (Pattern_Value/Code/Param_No). While Pcr.Codes_Decoded is true the code
// slots hold signed multipliers (code_form.hpp gives the packed form).
//
// A code whose parameter number exceeds Dim.MaxPARAM is reported through
// the line reader's state: FindFMT_Error = 100 and two message lines.
#include <cstdint>

namespace qd::codes {

// Counter of fresh parameter numbers handed out by the phase symmetry pass
// and the cell-code constraints: the highest number in use.
inline int32_t Maximum_Lcode = 0;

// Decodes every family before a refinement: zeroes the codes of excluded
// patterns and of phases that contribute to no refined pattern (Phase_Off),
// checks numbers against MaxPARAM, records first values in Arr.VALX, sets
// Atom_Level, applies the helix constraints and, with Pcr.Aut (switched on
// when a pattern is excluded), numbers bare codes and closes the gaps.
// Only a bad code met by this call stops the numbering.
void Decode_Refinement_Codes();

// The same decoding without Aut, NREFPAR, Codes_Decoded or numbering; nmax
// receives the highest parameter number met.
void Decode_All_Codes(int32_t& nmax);

// Decodes the atoms of phase j (nat atoms after the global atom first),
// raising the running highest number nmax; clear zeroes the codes first.
// Nothing for profile-matching phases (|Jbt| 2 or 3).
void Decode_Phase_Atom_Codes(int32_t j, int32_t nat, int32_t first, int32_t& nmax, bool clear);

// Numbers the bare codes (a multiplier above 0.001 without a number) after
// the highest number nmax in use, filling free numbers first, and then
// renumbers so that the numbers in use are 1..NREFPAR.
void Auto_Number_Codes(int32_t nmax);

// Packs decoded codes back into s (10 n + |m|); without Aut a quantity with
// no number loses its code. Clears Codes_Decoded.
void Reset_Unrefined_Codes();

// Marks Atoms_Fixed on each phase none of whose atom parameters (nor, for
// |Jbt| 4 or 6, further parameters in pattern 1) carries a number.
void Count_Atom_Codes();

// Highest parameter number of the packed codes; 0 when there is none.
void Get_Max_Code_Number(int32_t& nmax);

// Ties the cell codes (phase slots 6-11) of phase j in pattern p to its
// Laue class. With a counter, a bare code of a (and of alpha in
// rhombohedral axes) takes a fresh number from it and the work cell is not
// touched otherwise; without one, Work_Cell is forced into the system,
// Work_Metric receives its metric coefficients (upper triangle: GR11, GR22,
// GR33 on the diagonal, 2 GR12, 2 GR13, 2 GR23 off it), and the first call
// for a phase after reading sets the phase's cell.
void Constrain_Cell_Codes(int32_t j, int32_t p, int32_t* counter = nullptr);

}  // namespace qd::codes
