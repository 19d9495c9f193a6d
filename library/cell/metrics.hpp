#pragma once
// The crystal-cell record and its metrics: reciprocal cell, direct and
// reciprocal metric tensors, the matrices between crystal and Cartesian
// components, the Busing-Levy B matrix and the cell volume, with the small
// routines that compute the same quantities from bare cell parameters.
//
// Lengths are in angstrom, angles in degrees, everything in real (float).
// A 3x3 matrix is math3d::Mat3<float>, m[i][j] being row i and column j
// (0-based inside; the library's unformatted records write them column
// after column). Set_Crystal_Cell is the only builder of a Cell_Type; the
// rest of the library reads the record and never writes it field by field.
//
// Cartesian frames: 'A' puts x along a, y in the ab-plane, z = x ^ y; 'C'
// (the default) puts z along c, y in the bc-plane, x = y ^ z.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/cell/state.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace vdl::cell {

using Vec3R = math3d::Vec3<float>;
using Mat3R = math3d::Mat3<float>;

struct Cell_Type {
  Vec3R Cell_Lengths{};   // a, b, c
  Vec3R Cell_Angles{};    // alpha, beta, gamma
  Vec3R Lengths_Sigma{};  // zero when not supplied
  Vec3R Angles_Sigma{};   // zero when not supplied
  Vec3R Rec_Lengths{};    // a*, b*, c* (inverse angstrom)
  Vec3R Rec_Angles{};     // alpha*, beta*, gamma*
  Mat3R GD{};             // direct metric tensor, GD(i,j) = a_i . a_j
  Mat3R GR{};             // reciprocal metric tensor, GR(i,j) = a*_i . a*_j
  Mat3R Cr_Orth_cel{};    // column j: Cartesian components of basis vector j
  Mat3R Orth_Cr_cel{};    // inverse of Cr_Orth_cel
  Mat3R BL_M{};           // Busing-Levy B: Hc = BL_M . H
  Mat3R BL_Minv{};        // inverse of BL_M
  float Direct_Volume = 0.0f;
  float Rec_Volume = 0.0f;
  char Cart_Frame = 'C';
};

// Message of a cell that cannot be built.
inline constexpr std::string_view Bad_Cell_Message = " Bad cell parameters ";
// Message of angles that no cell can have: an angle above 180 degrees, or
// one larger than the sum of the other two, or the three adding up to more
// than 360 degrees. Flat angles (an equality) give Bad_Cell_Message.
inline constexpr std::string_view Impossible_Angles_Message = " Bad cell parameters: impossible cell angles";

// The first cell value (0 to 5: a, b, c, alpha, beta, gamma) that no cell
// holds whatever the others are, for a message to name: a length not above
// 0, or whose square or its inverse's square is no real of a float (1e20,
// 1e-20), an angle not below 180 degrees or not finite (one below
// 1.0e-5 is taken as 90); -1 when there is none, angles within their
// bounds then possibly making no cell together.
int Bad_Cell_Value(const Vec3R& lengths, const Vec3R& angles);
// Its name and bounds: "value 6 (gamma), '<written>', is no angle between 0
// and 180".
std::string Bad_Cell_Value_Text(int value, std::string_view written);
// Why the six values of a line (written: as the line writes them, a, b, c,
// alpha, beta, gamma) make no cell, naming the values at fault: the first
// outside its kind's bounds (Bad_Cell_Value_Text), otherwise the angles,
// "values 4-6 (alpha, beta, gamma), '<alpha> <beta> <gamma>', close no
// cell" for angles that together make no volume (one above the sum of the
// others, or an angle near zero). Empty when the values make a cell.
std::string Cell_Fault_Text(const Vec3R& lengths, const Vec3R& angles, std::span<const std::string> written);

// Builds cell from the lengths and angles. An angle below 1.0e-5 (zero or
// negative) becomes 90. frame: its first character is the frame letter ('A'
// or 'a' select frame A, anything else frame C) and is stored as given in
// Cart_Frame; absent means 'C'. An empty frame text counts as a blank. The
// sigmas are stored only when both triples are given, otherwise all six are
// zero. BL_M is the transpose of Orth_Cr_cel when Cart_Frame is exactly 'C',
// otherwise it comes from the explicit Busing-Levy formula.
// Clears the error state first. Failures (Err_Cell):
// - angles no cell can have (Impossible_Angles_Message): lengths, angles,
//   sigmas, reciprocal cell, volumes and Cart_Frame are set, the matrices
//   are left as they were;
// - a singular Cr_Orth_cel, such as from flat angles, or a length that is
//   not positive or not finite (Bad_Cell_Message): as above and Cr_Orth_cel
//   is set too;
// - lengths whose metric tensors or volumes overflow a real
//   (Bad_Cell_Message): as above, with GD, GR and Orth_Cr_cel set;
// - a singular BL_M (Bad_Cell_Message): everything but BL_Minv is valid.
void Set_Crystal_Cell(const Vec3R& lengths, const Vec3R& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame = std::nullopt,
                      std::optional<Vec3R> lengths_sig = std::nullopt,
                      std::optional<Vec3R> angles_sig = std::nullopt);

// The crystal-to-Cartesian matrix of the parameters (taken as given) in the
// frame of the first character of frame ('A'/'a': frame A; otherwise, or
// absent, frame C). The sine of the reciprocal angle that the frame uses is
// taken as zero where rounding would make its square negative.
void Get_Cryst_Orth_Matrix(const Vec3R& lengths, const Vec3R& angles, Mat3R& matrix,
                           std::optional<std::string_view> frame = std::nullopt);

// Reciprocal parameters and volumes of the parameters taken as given, by the
// builder's formulas (the volume from the absolute value of the angle
// determinant).
void Get_Reciprocal_Cell(const Vec3R& lengths, const Vec3R& angles, Vec3R& rec_lengths, Vec3R& rec_angles,
                         float& volume, float& rec_volume);

// The direct metric tensor of the parameters.
Mat3R Get_Metric_From_Cell(const Vec3R& lengths, const Vec3R& angles);

// Volume a b c sqrt(D) and its standard deviation, sigmas of the angles in
// degrees. The sigma is 0 when both sums of absolute sigmas are below
// 1.0e-5. Clears the error state first; angles that no cell can have (D not
// positive) give volume and sigma 0 with Impossible_Angles_Message.
void Get_Volume_With_Sigma(const Vec3R& lengths, const Vec3R& angles, const Vec3R& lengths_sig,
                           const Vec3R& angles_sig, float& volume, float& volume_sig);

// Standard deviation of cell.Direct_Volume from the sigmas in the record; 0
// without sigmas, and for a record that holds no cell (a zero length or
// angles that make D vanish).
float Get_Cell_Volume_Sigma(const Cell_Type& cell);

// Cartesian components of vector under mode (trailing blanks ignored, case
// as listed): "D"/"d" direct components; "R"/"r" reciprocal components;
// "BL"/"bl" reciprocal components in the Busing-Levy frame; "BLD"/"bld"
// direct components in the Busing-Levy frame. Any other mode gives the zero
// vector.
Vec3R Get_Cart_Vector(std::string_view mode, const Vec3R& vector, const Cell_Type& cell);

// The same divided by its length when the length is above 0.
Vec3R Get_Cart_Unit_Vector(std::string_view mode, const Vec3R& vector, const Cell_Type& cell);

}  // namespace vdl::cell
