#pragma once
// Maps and the inputs of the map programs: the spin-density grid of a phase
// refined against flipping ratios, the control file of the Fourier-map
// program (|Fou| 3 to 6) and the charge-flipping and density-analysis
// inputs (|Fou| 7). The SHELX instruction file (Fou 2) is in shelx_ins.hpp.
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd::final_output {

// One coefficient of a spin-density synthesis: a reflection of the phase's
// unique list (Friedel mates merged) and the complex structure factor of
// its magnetisation density.
struct Spin_Coefficient {
  std::array<int32_t, 3> H{};
  std::complex<float> F;
};
// The grid of the spin density of phase ph from its coefficients: a step
// of 0.2 A (or the finest of the phase's NN_GRID divisions), each axis
// wide enough for twice its largest index, in powers of two from 8; every
// coefficient placed at each image under the group's operators, one of each
// Friedel pair kept and counted twice. rho is x fastest, n the sizes.
// False, with the message, when an axis would need more than 2^20 points,
// the grids cannot be had or the transform fails.
bool Spin_Density_Sizes(int32_t ph, const std::vector<Spin_Coefficient>& list, std::array<int32_t, 3>& n);
bool Spin_Density_Grid(int32_t ph, const std::vector<Spin_Coefficient>& list, std::array<int32_t, 3>& n,
                       std::vector<float>& rho);
// The grid as job code + "_dens.pgrid"; nothing written after a failure.
bool Write_Spin_Density_Grid(int32_t ph, const std::vector<Spin_Coefficient>& list);
// The coefficients of the spin density of phase ph (atoms atom_offset + 1
// .. + nat): the unique reflections of its cell and group with
// sin(theta)/lambda up to 1 (Friedel mates merged, at most MaxREFLX of
// them), each with the structure factor of the phase's magnetisation
// density in pattern; and their grid, written as above.
bool Spin_Density_Coefficients(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nat,
                               std::vector<Spin_Coefficient>& list);
bool Write_Spin_Density(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nat);

// The reflection file of the map programs for pattern n: the job code,
// "_" and n when the run has several patterns, ".fou".
std::string Fourier_File_Name(int32_t n);
// The occupancies of the atoms of phase 1 in the Fourier-map template:
// per site (occupancy over the site's share of the general position),
// scaled so that the first site (the first two atoms when they share it)
// is full. A missing multiplicity or a first site without occupancy
// scales nothing.
std::vector<float> Template_Occupancies();
// The control file of the Fourier-map program for pattern n (|Fou| 3 to 6):
// title, cell, atoms of phase 1, group, kind of synthesis (Patterson for
// profile matching, difference for a negative Fou), the reflection file,
// its layout (|Fou| 3 or 4) and the list, file and peak-search keywords.
std::vector<std::string> Fourier_Template_Lines(int32_t n);
// Writes them to the job code (with "_" and n when several patterns) +
// ".inp". False, with the file named, when it cannot be written.
bool Write_Fourier_Template(int32_t n);
// Replaces, left to right, every occurrence of search (its trailing blanks
// ignored) within the used part of text by replacement; text keeps length
// characters, what runs past them is lost.
void Replace_All_Text(std::string& text, std::size_t length, std::string_view search,
                      std::string_view replacement);
// The cell content of phase 1 in pattern n for the charge-flipping and
// density-analysis inputs: "composition" and, per scattering type in order
// of first use, two blanks, the element (first letter upper case) and its
// count to the nearest whole atom; a placeholder comment without atoms.
std::string Composition_Text(int32_t n);
// The operators of phase 1, each in 48 characters with its commas turned
// into two blanks.
std::vector<std::string> Operator_Lines();
// The charge-flipping keyword file (job code + ".spf") and the density
// analysis file ("edma.input") of phase 1 for pattern n (|Fou| 7), both
// reading the pattern's own reflection file and the flipping's map. False,
// with the file named, when one cannot be written.
std::vector<std::string> Superflip_Lines(int32_t n);
std::vector<std::string> Edma_Lines(int32_t n);
bool Write_Superflip_Input(int32_t n);
bool Write_Edma_Input(int32_t n);

}  // namespace qd::final_output
