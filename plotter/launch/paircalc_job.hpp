#pragma once
// The job file of the pair-distribution program: a crystal structure (typed
// into three panels or imported from a CIF, VDF, control or SHELX file)
// and the numbers of the calculation, put together in a dialog and written
// as a VDF job.
#include <array>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace plotter::launch {

// The longest atoms panel, and the most lines it is read as.
inline constexpr std::size_t Max_Atoms_Panel = 8000;
inline constexpr std::size_t Max_Panel_Lines = 400;

// The numbers of a job: Rmin, Rmax, Rstep, Qmax, Qbroad, Qdamp and the
// linear and quadratic sharpening coefficients.
struct Paircalc_Numbers {
  float rmin = 0.5f, rmax = 20.0f, rstep = 0.01f, qmax = 30.0f, qbroad = 0.02f, qdamp = 0.012f;
  float linear = 0.1f, quadratic = 0.2f;
};

// What the dialog keeps from one opening to the next.
struct Paircalc_State {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  std::string cell_text, group_text, atoms_text;
  Paircalc_Numbers numbers{0, 0, 0, 0, 0, 0, 0, 0};  // zero before the first Save or Run
  std::string output_name;
  int radiation = 0;  // 1 neutrons, 2 X-rays
  std::string import_file;
};
Paircalc_State& Paircalc();

// The three panel texts of the structure: the cell (3F12.5 lengths, 3F10.4
// angles), the group's symbol, and one "Atom" line per atom (with its
// anisotropic line) ended by CR LF. False, with the reason, when the atom
// lines would pass the panel's room.
bool Structure_Panels(const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                      const vdl::atoms::Atom_List& atoms, std::string& cell_text, std::string& group_text,
                      std::string& atoms_text, std::string& message);

// The non-blank lines of a panel text, split at its line feeds (a CR before
// a line feed goes, and so does the rest of a line past 132 characters);
// the text after the last line feed is the last line. False when the text
// passes Max_Atoms_Panel characters or Max_Panel_Lines lines.
bool Split_Panel_Lines(const std::string& text, std::vector<std::string>& lines);

// Fills the structure from the three panel texts: false, with the reason,
// when the cell is not six numbers that make a cell, the group is not known
// or an atom line cannot be read.
bool Panel_To_Structure(const std::string& cell_text, const std::string& group_text,
                        const std::string& atoms_text, vdl::cell::Cell_Type& cell,
                        vdl::symmetry::Space_Group& group, vdl::atoms::Atom_List& atoms,
                        std::string& message);

// Writes the job file (through a temporary): the pattern and title lines,
// the ranges, the radiation, the phase's structure and the sharpening
// line. imported names the import file in the title. False, with the
// reason, when the file cannot be written.
bool Write_Paircalc_Job(const std::string& file, const Paircalc_Numbers& numbers, bool neutrons,
                        const std::string* imported, const vdl::cell::Cell_Type& cell,
                        const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms,
                        std::string& message);

// Runs the dialog: job_file receives the bare name of the job written by
// Save or Run (blank after Cancel); run is true when the dialog ended with
// "Run Paircalc".
void Prepare_Paircalc_VDF(std::string& job_file, bool& run);

}  // namespace plotter::launch
