#pragma once
// Line readers of the VDF structure file, the library's own keyword-driven
// text format for a structure and its job. Each reader turns one kind of
// line into values:
//
//   ATOM label species x y z [Biso [Occ [Moment [Charge]]]] [# information]
//   U_IJ | B_IJ | BETA  v11 v22 v33 v12 v13 v23   (the line after an ATOM line)
//   CELL a b c alpha beta gamma
//   SPGR text | SPACEG text | SUBG text
//   WAVE [lambda1 [lambda2 [ratio]]]
//   RNGSL [smin] smax
//   TRANS m11 m12 m13 m21 m22 m23 m31 m32 m33 o1 o2 o3 | TRANS a,b,c;0,0,0
//
// Values of ATOM, U_IJ and CELL lines may carry a standard deviation in
// parentheses (1.234(5)); text after "!" or "#" is then ignored. Searched
// keywords (CELL, SPGR, SPACEG, SUBG, WAVE, RNGSL, TRANS) are taken from
// the first line of lines[first-1 .. last-1] that holds them anywhere,
// letters blind to case, skipping lines that begin with "!".
//
// Every reader clears the error state on entry (Collect_VDF_Atom_Points
// excepted) and sets it with its message on failure.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/structure_io/state.hpp"

namespace vdl::structure_io {

using Lines_View = std::span<const std::string>;

// The ATOM line: label (5 characters), species (chemical symbol, scattering
// symbol of 4 characters, charge when none is given), coordinates, Biso,
// occupancy, moment, charge with the sigmas of the first five, and the
// information text after "#". Values stay as written.
void Parse_VDF_Atom_Line(std::string_view line, atoms::Atom& atom);

// The anisotropic line: exactly six values with sigmas after the keyword,
// stored with adp_kind ("u_ij", "b_ij" or "beta") and thermal kind "aniso".
// On failure the atom is unchanged.
void Parse_VDF_Aniso_Line(std::string_view line, atoms::Atom& atom, std::string_view adp_kind);

// The six plain numbers of the CELL line (no sigmas).
void Parse_VDF_Cell_Values(Lines_View lines, int32_t first, int32_t last, std::array<float, 6>& cell);

// The CELL line with sigmas, built into cell in the frame of frame ("A"
// when absent), the six sigmas kept in the record.
void Parse_VDF_Cell_Line(Lines_View lines, int32_t first, int32_t last, cell::Cell_Type& cell,
                         std::optional<std::string_view> frame = std::nullopt);

// Wavelengths and their intensity ratio from the WAVE line: 1.54056 twice
// and 0 without one; one value for both; two values and ratio 0.5. A line
// of more than three numbers is outside the format: lambda1 1.54056, ratio
// 0, lambda2 unchanged. Never fails.
void Parse_VDF_Wave_Line(Lines_View lines, int32_t first, int32_t last, float& lambda1, float& lambda2,
                         float& ratio);

// The sin(theta)/lambda limits of the RNGSL line: (0, 1) without one, (0,
// smax) from one value. A line of more than two numbers leaves both as they
// were. Never fails.
void Parse_VDF_Sintl_Range_Line(Lines_View lines, int32_t first, int32_t last, float& smin, float& smax);

// The space-group text after SPGR (SUBG when subgroup is true), failing that
// after SPACEG, as written.
void Parse_VDF_Group_Line(Lines_View lines, int32_t first, int32_t last, std::string& text,
                          bool subgroup = false);

// The setting of the TRANS line: twelve numbers (matrix by rows, origin) or
// a setting text such as "a,b,c;1/2,0,0". Lines beginning with "#" are
// skipped too.
void Parse_VDF_Setting_Line(Lines_View lines, int32_t first, int32_t last, strings::Triplet_Matrix& matrix,
                            std::array<float, 3>& origin);

// Named points: the label (12 characters) and coordinates of every ATOM
// line of a range that reads without error.
struct Labelled_Point {
  std::string Name;
  int32_t Code = 0;
  atoms::Vec3R X{};
};
struct Labelled_Points {
  int32_t N_Points = 0;
  std::vector<Labelled_Point> Points;
};
void Collect_VDF_Atom_Points(Lines_View lines, int32_t first, int32_t last, Labelled_Points& points);

}  // namespace vdl::structure_io
