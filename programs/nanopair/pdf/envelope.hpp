#pragma once
// The numerical pieces of the G(r) model: the size envelope of spherical
// particles, the lattice translations that can bring two atoms within the
// r range, the unit-area Gaussian and the unit of a printed CPU time.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"

namespace nanopair::pdf {

// env(r) = exp(-x) sum_{k=0}^{n-2} c_k x^k / k!, x = r/D, with
// c_k = 1 - (k/n)(1.5 + 0.5 (k-1)(k-2)/((n-1)(n-2))); denv (when not empty)
// its derivative with respect to D. n below 3 (or D not positive) leaves
// both zero.
void Calc_Size_Envelope(std::span<const float> r, float diameter, int32_t terms, std::span<float> env,
                        std::span<float> denv = {});

// The longest body diagonal of the cell (angstrom).
float Longest_Diagonal(const vdl::cell::Cell_Type& cell);

// The translations (lattice units) whose length lies between
// max(rmin - L, 0.1) and rmax + L (both included), L the longest body
// diagonal: the origin first, then by increasing length (ties in the order
// of generation, i outermost).
std::vector<std::array<int32_t, 3>> Get_Lattice_Translations(const vdl::cell::Cell_Type& cell, float rmin,
                                                             float rmax, float* dmax = nullptr);

// The number of candidates Get_Lattice_Translations tests for the range;
// not a finite number for a cell without positive lengths.
double Translation_Candidates(const vdl::cell::Cell_Type& cell, float rmax);
inline constexpr double Max_Translation_Candidates = 2.0e7;

// 0.93943727/fwhm exp(-2.7725887 x^2/fwhm^2) for each offset x; fwhm must be
// positive.
void Calc_Gaussian_Peak(std::span<const float> offsets, float fwhm, std::span<float> values);
float Gaussian_Peak(float offset, float fwhm);

// The scale factor and the 8-character unit of a CPU time: below 60 s
// (rounded) seconds, to 3600 s minutes, above hours.
void Get_Time_Unit(float seconds, float& factor, std::string& unit);

// The processor time of the run, seconds.
float Cpu_Time();

}  // namespace nanopair::pdf
