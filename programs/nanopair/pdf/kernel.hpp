#pragma once
// The small calculation kernel of coded pair lists: one pattern, one phase,
// two atom lists and the pairs between them grouped by pair type, each
// pair a unit-area Gaussian times its multiplicity and its type's weight,
// widened by the type's Cartesian displacement tensor along the pair;
// with it the accumulation of tables of distances into Gaussians, the
// atoms of a box of cells and the displacement tensors of pair types.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "nanopair/job/records.hpp"

namespace nanopair::pdf {

struct Pdf_Kernel {
  job::PDF_Pattern* Pattern = nullptr;
  const job::PDF_Phase* Phase = nullptr;  // Number_Density, Delta1, Delta2, Rcut, Sratio, Debug_On
  vdl::cell::Cell_Type Cell;
  vdl::atoms::Atom_List Atoms_A, Atoms_B;  // first and second atom of the pairs
  std::vector<std::array<float, 3>> Lattice_Translations;
  // Per pair type: the codes (atom of A, atom of B, translation, all
  // 1-based, and multiplicity), the weight and the tensor (11, 22, 33, 12,
  // 13, 23).
  std::vector<std::vector<uint64_t>> Pair_Lists;
  std::vector<float> Type_Weight;
  std::vector<std::array<float, 6>> Type_U;
};

// Ycalc of the kernel's pattern from the pair lists: the peaks within 2.12
// FWHM of each pair (SRATIO narrows those up to RCUT), normalised by the
// atoms of A and the number density, scaled, damped and, with QMAX,
// low-passed as every model of the program is. Pairs of a negative width
// factor and codes outside the lists are skipped. Writes the CPU time.
void Update_PDF(Pdf_Kernel& kernel);

// The point arrays of a pattern released; its other fields kept.
void Deallocate_PDF_Pattern(job::PDF_Pattern& pattern);

// Adds to pattern.Ycalc, for each column k and entry m < counts[k], the
// peak of distance, FWHM and weight multiplicity * factor over the points
// within 5 FWHM. Tables are column-major (entries per column = rows).
// Peaks of no positive width are skipped. With debug, writes the CPU time.
void Calc_All_Gaussians(job::PDF_Pattern& pattern, int32_t rows, std::span<const float> distances,
                        std::span<const float> widths, std::span<const float> factors,
                        std::span<const int32_t> multiplicities, std::span<const int32_t> counts,
                        bool debug = false);

// The unit-area Gaussian of FWHM fwhm at every offset.
std::vector<float> Gaussian_Values(std::span<const float> offsets, float fwhm);

// The atoms of a box of cells[0] x cells[1] x cells[2] cells, cell by cell
// (a slowest), each cell holding every atom given: labels
// "<label>_iijjkk" (three digits each when an index reaches 100, the
// label never cut, so every box atom keeps a label of its own), positions
// ((i + x) / na, ...), multiplicity 1; flags receives each atom's mark.
// Returns the number of atoms made.
int32_t Build_Box_Atoms(std::span<const vdl::atoms::Atom> atoms, std::span<const int32_t> marks,
                        std::array<int32_t, 3> cells, vdl::atoms::Atom_List& box,
                        std::vector<int32_t>& flags);

// Per pair (i <= j) of the list, T(type(i, j)) = GD N (U_i + U_j) N GD with
// N = diag(a*, b*, c*); a later pair of the same type overwrites. type is
// atoms x atoms, row-major, 0-based types.
void Set_Pair_U_Tensors(const vdl::atoms::Atom_List& atoms, const vdl::cell::Cell_Type& cell,
                        std::span<const int32_t> type, std::vector<std::array<float, 6>>& tensors);

}  // namespace nanopair::pdf
