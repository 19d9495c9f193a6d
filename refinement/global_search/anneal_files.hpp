#pragma once
// The files and reports of the simulated-annealing search: the log (.anl,
// one record per temperature), the configuration file (.cfg, one record per
// cycle), the movie file (.snl, one frame per cycle when Ls2 of the pattern
// is 6) and the viewer file simann.qst (rewritten every cycle when Ls2 is 4
// or 5), the lines of the search on the screen, the listing (unit 7) and the
// summary (unit 8), and the viewer writers of the current structure.
//
// The first three files are named by the job code followed by their
// extension and written through the record layer, so that a file being
// rewritten replaces the old one only when it is closed. The listings are
// written when their units are open.
//
// Parameter lists name the first 8 characters of NAMPAR(ILI(i)) and come in
// groups of at most eight: a line of names, then one line per quantity.
#include <cstdint>
#include <span>
#include <string>

namespace qd::global_search {

inline constexpr int Viewer_Unit = 30;
inline constexpr int Movie_Unit = 97;
inline constexpr int Config_Unit = 98;
inline constexpr int Log_Unit = 99;

// ------------------------------------------------------ structure files

// The viewer lines of phase ph on unit 30: title, space group, cell, the
// drawing box, one Atom record per atom (positions with the displacements
// of the phase's symmetry modes, the display words of its control-file
// comment) and the BOND, CONN and POLY instructions of the comments.
// Nothing when the phase has no atom.
void Write_SA_Qst(int32_t ph);

// A line of three blanks, then for every atom of the phase the distinct
// images of its position under the phase's space group, one line each with
// the atom's species and label.
void Write_Atom_Orbits(int32_t ph, int32_t atom_offset, int unit);

// One frame of the magnetic phase ph on the unit: the first call for the
// phase (after Open_SA_Files) writes the MULT line with the number of
// operators of the frames and of the phase's reduced set, and one SYMM line
// per reduced operator; every call writes the number of operators, then
// for each magnetic atom its distinct images in the cell (within 0.0003)
// with the Fourier components of their moments and their phases: an ATOM
// line and an Sk_n line (n the atom's vector number), or the Sk_n line
// alone for an atom of a higher vector. A centric phase takes each
// operator with its inversion image; a user model (|Jbt| 5) has every atom
// of the cell and takes the identity alone, with its cone's axial part as
// an Sk_0 line of its own when its first pattern generates fundamentals.
void Write_SA_Atom_File(int32_t ph, int32_t atom_offset, int unit);

// ------------------------------------------------------------- the files

// Opens the movie file (Ls2 6 of the pattern, no line yet), the log and the
// configuration file, each of the last two with its first line.
void Open_SA_Files(int32_t pattern);
// Closes the three files.
void Close_SA_Files();

// The header block of a searched phase in the log, the configuration file
// and, when open, the movie file; n is the number of parameters.
void Write_SA_Phase_Headers(int32_t pattern, int32_t ph, int32_t n);

// After a sweep: the configuration record (temperature number, temperature,
// current cost, the first 46 values of x), the movie frame and the viewer
// file of the phase.
void Write_SA_Cycle(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nt, float temp, float cost,
                    std::span<const float> x);

// ----------------------------------------------------------------- reports

// Before the search of a phase: the banner, the initial cost and the initial
// state vector.
void Write_SA_Start(float cost, std::span<const float> x);

// What one temperature gives; the three lists have one value per
// parameter.
struct SA_Temperature {
  int32_t NT = 0;
  float Temp = 0.0f;
  float Mean_Cost = 0.0f;        // <R>
  float Accepted = 0.0f;         // percentage of accepted moves
  float Mean_Step = 0.0f;        // <Step>
  float Cp = 0.0f;               // specific heat
  float Mean_Abs_Change = 0.0f;  // mean absolute cost change
  int32_t Evaluations = 0;       // cost evaluations so far
  std::span<const float> Means, Spreads, Steps;
};

// The end of a temperature: the log record, the temperature line on the
// screen and the listings, then (listings only) the mean change, Cp, the
// evaluations and the means, spreads and steps of the parameters, which
// also become VALX and SVALX of their parameter numbers. cost_label is the
// 15-character label of the cost.
void Write_SA_Temperature(const SA_Temperature& t, const std::string& cost_label);

// After the search of a phase: the best configurations kept, with their
// costs and parameter values, on the screen and the listings.
void Write_SA_Best(int32_t ph, const std::string& cost_label);

// At the end of a search on profile points (Ipr -1 or -2): the observed and
// calculated profile of the best configuration in the listing.
void Write_SA_Profile(int32_t pattern);

}  // namespace qd::global_search
