#pragma once
// The pieces shared by the CIF reports of a run: value(sigma) texts, data
// block names, the contact line and the writing of a report file.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"

namespace qd::final_output {

// The contact line of the maintainer block of the CIF reports (a setting).
inline std::string Cif_Contact = "the maintainers of the Quandrel Suite";
// The address given with it in the magnetic CIF files.
inline std::string Cif_Contact_Address = "suite@quandrel.org";

// The name of the structure CIF report of pattern n as the run writes it:
// the job code (or, under Rpa -4 and -5, the base name of the pattern's
// data file), "_" and n when the run has several patterns, ".cif"; the job
// code alone for single-crystal runs.
std::string Structure_Cif_Name(int32_t n);
// The name of pattern n's data file without its directories.
std::string Data_File_Base(int32_t n);

// The value with its standard deviation in units of its last decimal, as
// " 0.1234(2)", left-adjusted and trimmed ("0.1234(2)"); the value alone
// when the deviation is zero. text_length is the length of the work text.
std::string Cif_Value(float value, float sigma, std::size_t text_length = 40);

// A line (or piece of one) of a CIF report formatted as Formatted_Text
// does, that a CIF reader takes back: a real too large for its field, or
// filling it after a number, goes out in another form of its columns
// (records::Readable_Records); a line naming an item whose value is not
// finite gives the item's value as unknown ("_name ?").
std::string Cif_Text(std::string_view format, std::initializer_list<records::Item> items);

// A data block name made from the first 30 characters of a phase name: one
// word (blanks and other characters a CIF name cannot hold become "_"), and
// unique among the names already in used (a repeated name gets "_" and the
// phase number; an empty one is "phase" and the number). The name is added
// to used.
std::string Cif_Block_Name(const std::string& phase_name, int32_t phase, std::set<std::string>& used);

// Ueq of atom a, a third of the trace of its Cartesian U, from its six
// betas (atom slots 13 to 18) and the cell; sigma is the same linear form
// of the betas' standard deviations.
float Ueq_Of_Betas(int32_t a, const vdl::cell::Cell_Type& cell, float& sigma);

// Writes the lines as the records of the file (through a temporary renamed
// into place). False, with the file named on the screen, when it cannot be
// opened or written.
bool Write_Lines_File(const std::string& file_name, const std::vector<std::string>& lines);

// A file of a report's name that this program did not write (a user's
// CIF, as the one a job was imported from) is kept as its backup (<name>.bak,
// or the next free name: records::Keep_Replaced_File) when the report
// replaces it, and the screen says so. A report is told by its
// banner, a line among its first four (any of the banners of its kind: a
// magnetic CIF in its group or in P1); a file read as an input of the run
// is left to the guard, which refuses the report. (A report of the program
// that a user edited keeping the banner is taken for one.)
void Keep_A_File_Of_Another(const std::string& file_name, std::initializer_list<std::string_view> banners);
// The one writer of the reports whose names a user's file may have (the
// CIFs of a structure, the magnetic CIFs): Keep_A_File_Of_Another, then
// Write_Lines_File.
bool Write_Report_File(const std::string& file_name, const std::vector<std::string>& lines,
                       std::initializer_list<std::string_view> banners);

// The same on a unit already open on the file, which is then closed.
bool Write_Lines_Unit(int unit, const std::string& file_name, const std::vector<std::string>& lines);

// The structure CIF report of phases 1..nphase with the data of pattern
// `pattern`: the global block of publication items and one block per phase.
// False when the file cannot be written.
bool Write_Structure_Cif(const std::string& file_name, int32_t nphase, int32_t pattern);

// The powder profile CIF of pattern n: the instrument and specimen items,
// the agreement factors, every point outside the excluded regions (by its
// index in the pattern) and the reflections within the measured range,
// with their observed squared structure factors as the final reflection
// pass apportions the counts (YC holding the background). False when the
// file cannot be written.
bool Write_Profile_Cif(const std::string& file_name, int32_t n);

// The data block of the magnetic CIF files of phase n: the job code (its
// base name, at most 20 characters) and the phase ("mno_phase2").
std::string Mcif_Block_Name(int32_t n);

// The magnetic CIF of phase n in its magnetic space group with the cell of
// pattern p: header, placeholder items, group and settings, cell, operators
// and centring translations with their time inversion, the atom sites (the
// coordinates of a symmetry-mode phase moved by its modes), the anisotropic
// displacements and the moments (stored for Jbt 10, else those of the last
// cycle listing). Loops without rows are left out.
std::vector<std::string> Mcif_Lines(int32_t n, int32_t p);
bool Write_Mcif_File(const std::string& file_name, int32_t n, int32_t p);

// The P1 magnetic CIF of the magnetic cell of phase n (atoms atom_offset +
// 1 ...): the cell multiplied to hold the propagation vectors, every atom
// of the magnetic cell generated by the operators, the centring and the
// cell translations, each with the moment of the first propagation vector,
// copies on one site (modulo lattice translations) written once. False with
// the reason when the cell cannot be formed (a vector needing a multiplier
// above 8, too many atoms, more basis functions than coefficients).
bool P1_Mcif_Lines(int32_t n, int32_t atom_offset, std::vector<std::string>& out, std::string& refusal);
// Writes it to the job code, the phase number and ".mcif"; a refused cell
// is reported on the screen and writes nothing. False when the file cannot
// be written.
bool Write_P1_Mcif(int32_t n, int32_t atom_offset);

}  // namespace qd::final_output
