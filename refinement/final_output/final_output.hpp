#pragma once
// The end of a finished run: Write_Final_Output turns the refined state into
// the result files while the listing (unit 7) and the summary (unit 8) are
// still open: the control file rewritten with the refined values, the
// calculated profile with its background, and the files of each family,
// declared in the header of the family:
//
// - profile_files.hpp: the profile file for the plotter (Prf 1), the IGOR
//   text file (Prf 2), the column profile file (Prf 3 and -3), the plot file
//   pairs (Prf 4 to 6), the Grace project file (Prf 7), the intensity table
//   of the listing and the calculated pattern of a sequential series;
// - pattern_exports.hpp: the profile-point, background, simulated, phase
//   contribution (Ipr 2, 3) and time-of-flight resolution files;
// - reflection_files.hpp: the final reflection pass with the reflection
//   table of the listing, the reflection file (every Hkl), the reflection
//   file of the map programs (Fou), the reflection file of a
//   profile-matching phase and its grouped intensities (Jvi 11, 12), and
//   the magnetic structure-factor files;
// - run_records.hpp: the saved-results, sequential-results and run-record
//   files;
// - listing_blocks.hpp: the Bragg R-factors with the weight fractions and
//   the dimensions block of the listing;
// - analysis.hpp: the refinement analysis (Ana);
// - viewer_files.hpp: the viewer file of every phase (crystal, magnetic,
//   appended magnetic blocks, combined), the viewer files of magnetic
//   domains, the structure-drawing files (Jvi 1, 2), the atom and moment
//   files (Jdi) and the 3D-viewer scene; viewer_lines.hpp holds their
//   shared line rules;
// - mode_structures.hpp: the structures of symmetry-mode phases with their
//   viewer and VDF files;
// - report_cif.hpp: the structure, profile and magnetic CIF reports (Rpa
//   -1, -4, -5);
// - map_inputs.hpp: the spin-density grid and the inputs of the Fourier,
//   charge-flipping and density-analysis programs; shelx_ins.hpp: the SHELX
//   instruction file (Fou 2);
// - distances_bvs.hpp: distances, angles and bond-valence sums (Jdi 3, 4);
// - anomalous_files.hpp: the anomalous differences (Anm 1, 2);
// - microstructure_files.hpp: the micro-structure, size and strain files
//   of runs with a resolution file.
//
// The matrix and final parameter listings follow too. An output option of a
// value no file is named for writes nothing (a Ppl of no file), or its file
// alone (the empty profile file of a Prf of no layout, the heading-only map
// file of a Fou of no record layout, with its template).
#include <array>
#include <cstdint>
#include <string>

#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// Per pattern ([p - 1]): the largest observed or calculated-plus-background
// intensity and the smallest background value, filled by Write_Final_Output.
inline std::array<float, Max_Patterns> Pattern_Ymax{};
inline std::array<float, Max_Patterns> Pattern_Ymin{};

// Writes the result files of the run. False (with the message on the
// screen) when one of them could not be written: the control file, or a
// profile file that could not be opened, written or renamed into place.
bool Write_Final_Output(int32_t max_phases = Max_Phases);

// The job title without trailing blanks, less a leading "COMM" (the
// title-line keyword).
std::string Title_Without_Keyword();

}  // namespace qd::final_output
