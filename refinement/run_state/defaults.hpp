#pragma once
// The reset of the refinement state before a control file is read.
//
// Init_Pcr_Defaults is called by the control-file reader once per file,
// after the opening lines (title, number of patterns with their weights
// and flags, data-file names) and the allocation of the run arrays, before
// the job line: every value the file leaves out then keeps its default.
// It leaves alone what was read before it (title, Chi2 line, layout,
// NPATT, pattern weights and flags, file names and extensions), the
// message unit, the annealing controls (T_ini, Anneal, Accept, NumTemps,
// NumThCyc, InitConf, SA_Seed, NAlgor) and the integrated-intensity set
// counts and models of each pattern, which carry over to the next job of
// the process.
namespace qd {

// Resets Msg, Pcr, the phase, atom, pattern and restraint tables to their
// defaults, then calls Clear_Parameter_State and Clear_Run_Tables.
void Init_Pcr_Defaults();

// Clears every parameter value, code and number (patterns, atoms, phases),
// then puts the starting profile of phase 1 in pattern 1 (scale 0.001,
// U 0.004133, V -0.007618, W 0.006255, X 0.018961), clears the allocated
// run arrays (NAMPAR and extraSXinfo blank, Code_ph phase 1, SPEC_REF and WGHT
// untouched, the others 0) and blanks the text tables.
void Clear_Parameter_State();

// Sets to zero the resolution-file values, the agreement factors, the
// working cell and metric and the cycle's run value.
void Clear_Run_Tables();

}  // namespace qd
