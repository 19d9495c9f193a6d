#pragma once
// Operator texts and symmetry codes. An operator text has three components
// separated by "," (a "*" separates like a comma when reading), one per
// output coordinate: "x+1/2,-y,z", "-x+y,-x,z+1/3". Moment parts use u, v, w
// ("msym -u,v,-w,-1"), changes of basis a, b, c. A symmetry code "_n.klm"
// names operator n (1-based) and the lattice translation (k-5, l-5, m-5).
//
// Writers return texts without blanks, cut to the caller's declared length
// (no cut by default); each component is built in a field of 25 characters.
// Readers clear the module error state on entry and report through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

inline constexpr std::size_t No_Cut = std::string::npos;

// Reads the operator text from the 1-based position start into rotation and,
// when given, translation. A digit directly before x, y or z is that
// letter's coefficient ("2x"); fractions may have denominators of any number
// of digits ("1/12"). With strict, a singular rotation is refused with
// " The above operator is wrong: " and the text. A text that ends before its
// third component repeats its last component.
void Read_Op_String(std::string_view text, int32_t start, Rot3& rotation, Vec3R* translation,
                    bool strict = true);

// Reads the moment part of a magnetic operator ("msym -u,v,-w,-1", the
// keyword msym or dsym optional) and the time-inversion value after the
// last comma (0 when it does not read as an integer).
void Read_Sym_Op_Text(std::string_view text, Rot3& rotation, int32_t& time_inversion, bool strict = false);

// An operator written with one number after its three components
// ("x,y,z,+1", "msym u,v,w,0.0"): the text up to the third comma and the
// text after it, trimmed, all of it ("1,5" when a decimal comma split the
// number, so that the caller refuses it as one value). False, both empty,
// for a text of fewer than three commas.
bool Split_Trailing_Number(std::string_view text, std::string& components, std::string& number);

// "x+1/2,-y,z"; translations are written as they are, not reduced modulo 1;
// components of magnitude up to 0.0002 are left out.
std::string Get_Op_Text(const Rot3& rotation, const Vec3R& translation, std::size_t length = No_Cut);

// Text of a real matrix and translation: rows (1,0,0), (0,0,0), (0,0,1) with
// translation (0, 1/4, 0) give "x,1/4,z"; coefficients 1/2 and 2/3 are
// written "x/2" and "2x/3".
std::string Get_Real_Op_Text(const Mat3R& matrix, const Vec3R& translation, std::size_t length = No_Cut);

// With mxyz_form: "-x,y,-z+1/2 -mx,my,-mz +1"; without it
// "(-x,y,-z+1/2;-u,v,-w)". The sign is +1 when the moment rotation equals
// det(R) R, else -1; time_inversion receives it when given.
std::string Get_MagOp_Text(const Rot3& rotation, const Rot3& moment_rotation, const Vec3R& translation,
                           bool mxyz_form = false, int32_t* time_inversion = nullptr,
                           std::size_t length = No_Cut);

// "(0,0,0; a,b,c)", or with basis_first "(a-b,a+b,c; 1/2,0,0)".
std::string Get_Basis_Text(const Rot3& rotation, const Vec3R& origin, bool basis_first = false,
                           std::size_t length = No_Cut);

// "( 1/2,0, 1/4)": the fraction texts with each "+" turned into a blank.
std::string Get_Translation_Text(const Vec3R& vector, std::size_t length = No_Cut);

// Reads "_n" or "_n.klm"; a blank code, or one whose number does not read,
// gives operator 1 and a zero translation.
void Read_Sym_Code(std::string_view code, int32_t& op_number, Vec3R& translation);

// "_n.klm" (the ".klm" only for a non-zero translation); blank for an
// operator number below 1 and for the identity without translation. A
// translation digit outside 0-9 is written "*".
std::string Get_Sym_Code(int32_t op_number, const Vec3R& translation);

}  // namespace vdl::symmetry
