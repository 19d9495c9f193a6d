#pragma once
// Readers of a SHELX instruction file (.ins, .res) held as lines: the
// instructions CELL, ZERR, LATT, SYMM, SFAC, UNIT, FVAR and TITL, and the
// atom lines after FVAR, with the SHELX conventions of fixed parameters
// (10 + x), free variables (10m + p gives p fv(m), -(10m + p) gives
// p (1 - fv(m))) and riding displacement parameters (Uiso -1.2 for 1.2
// times the Ueq of the atom it rides on).
//
// An instruction is the first word of its line (letters blind to case);
// each reader searches from first (moved to the line it found) to last,
// so the instructions are expected in SHELX order. The atom lines end at
// HKLF or END.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/vdf_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

inline constexpr int32_t Max_Shx_Free_Variables = 10;
inline constexpr int32_t Max_Shx_Types = 15;

// CELL (wavelength, then the cell) and ZERR (Z, then the six sigmas), each
// taken when its line holds exactly seven numbers; all 0 otherwise.
void Read_Shx_Cell(Lines_View lines, int32_t& first, int32_t last, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas = nullptr, float* wavelength = nullptr, int32_t* z = nullptr);
// The SFAC symbols (cut to the length of the symbols' text, 2 when absent)
// and the UNIT numbers.
void Read_Shx_Cont(Lines_View lines, int32_t& first, int32_t last, int32_t& n_types,
                   std::span<std::string> types, std::span<float> contents = {});
// The free variables (all 1 and count 1 without FVAR).
void Read_Shx_Fvar(Lines_View lines, int32_t& first, int32_t last, int32_t& n_fvar, std::span<float> fvar);
// The LATT code (1 without a line of exactly one number).
void Read_Shx_Latt(Lines_View lines, int32_t& first, int32_t last, int32_t& latt);
// The SYMM texts in order; first one line past the last.
void Read_Shx_Symm(Lines_View lines, int32_t& first, int32_t last, int32_t& n_ops, std::span<std::string> ops,
                   std::size_t text_length = 60);
// The text after TITL.
void Read_Shx_Titl(Lines_View lines, int32_t& first, int32_t last, std::string& title);

// The atom lines of lines[first-1 .. last-1] (up to HKLF or END): labels of
// 4 characters, chemical symbols from the SFAC types, coordinates, site
// occupation factors, Uiso or U11 U22 U33 U12 U13 U23 ("u_ij"), with the
// SHELX conventions resolved. Lines that are not atom lines (instructions,
// Q-peaks, lines of fewer than five words, or whose SFAC index and
// coordinates are words) are passed over. An atom line whose values do not
// read as written (a word, a decimal comma), of a count no atom has, or
// whose SFAC index names no type is refused: Err_Formats " => Line <n>: "
// and the field, the atom list empty.
void Parse_Shx_Atom_Lines(Lines_View lines, int32_t first, int32_t last, int32_t n_fvar,
                          std::span<const float> fvar, std::span<const std::string> types,
                          const cell::Cell_Type& cell, atoms::Atom_List& atoms);

// The structure of a SHELX file: cell, group from LATT and SYMM, atoms with
// multiplicities, Biso and beta coefficients. More SFAC types, free
// variables or SYMM lines than the tables hold is an error.
void Load_Shx_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt);

}  // namespace vdl::structure_io
