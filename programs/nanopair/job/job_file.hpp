#pragma once
// The job file of a pair-distribution run (a VDF file): an optional header,
// up to 10 pattern blocks (PATTERN_ lines) and up to 20 phase blocks
// (PHASE_ lines), each phase with its structure (CELL, SPGR, ATOM) and the
// settings of its pair calculation, and the refinement directives. Reading
// also prepares every phase for the calculation: U tensors, the atoms of
// the (super)cell, the formula, the densities and the mean scattering
// weights; then the phase concentrations and the pattern weights are
// normalised to add to 1.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "nanopair/job/records.hpp"

namespace nanopair::job {

// Reads trim(code) + ".vdf" into job. False with message when the job
// cannot be run; the conditions of the old program that stop the run
// (a rejected number after SCALE_FACTOR and its kind, a missing restraint
// file, a formula that cannot be parsed) end it through Stop_With_Message.
// Listing lines go to the unit listing.
bool Read_Pdf_Job_File(std::string_view code, Job_State& job, std::string& message, int32_t listing = 1);

// " => Line <line> of the job file <file>: <text>", the file the last
// Read_Pdf_Job_File read: a refusal of a later reader of its lines.
std::string Job_Line_Message(int32_t line, const std::string& text);

// The words a line of a job file may begin with, the ones Read_Pdf_Job_File
// takes: those compared whole, and those matched by their beginning.
std::span<const std::string_view> Job_Keywords();
std::span<const std::string_view> Job_Keyword_Starts();

// The atoms of the asymmetric unit as the calculation takes them: every
// displacement as U_ij (a Biso of 0.001 or less raised to 0.1), the
// occupancies scaled so that the first atom holds its site's share of the
// general position. False with message when the first occupancy is not
// positive.
bool Prepare_Phase_Atoms(PDF_Phase& phase, std::string& message);

// The atoms of the phase's (super)cell: the orbit of every asymmetric-unit
// atom repeated over the Cell_Multiples box, each with its site occupancy,
// the rotated U tensor, its parent and the operator that made it.
// False with message when a parent's site occupancy cannot be formed.
bool Generate_Supercell_Atoms(PDF_Phase& phase, std::string& message);

// The scattering weight of an element for the radiation: its atomic number
// for X-rays (0), its coherent scattering length for neutrons (1); 0 for an
// element the tables do not know or any other radiation.
float Get_Scattering_Weight(int32_t radiation, std::string_view symbol);

// The mean scattering weight <b> of the phase's atoms under the radiation:
// their weights averaged with their occupancies (the formula's <b> when
// the formula is the atoms'); 0 for atoms of no occupancy.
float Atoms_Mean_Weight(const PDF_Phase& phase, int32_t radiation);

// The word before the first blank of an upper-cased line, PATTERN_ and
// PHASE_ lines giving that prefix alone.
std::string Line_Keyword(std::string_view upper_line);

}  // namespace nanopair::job
