#pragma once
// Readers of single items of a CIF held as lines: each looks its data names
// up in lines[first-1 .. last-1] (letters blind to case, the first line
// that holds the name anywhere, lines beginning with "!" skipped) and reads
// the value that follows the name on its line. They never touch the error
// state: an absent or unreadable item keeps its default. Each sets first to
// the line of the item it read (see each reader); a caller that reads
// several items sets first back before each.
//
// Symbols and texts are taken between quotes ('...' first, then "..."); an
// unquoted symbol is taken as written up to a comment.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "vdl/strings/text.hpp"
#include "vdl/structure_io/vdf_lines.hpp"

namespace vdl::structure_io {

// a, b, c, alpha, beta, gamma (1, 1, 1, 90, 90, 90 by default); each taken
// when its item holds exactly one value. first: the line of
// _cell_angle_gamma when read, else unchanged. read (when given) tells
// which of the six were taken.
void Read_Cif_Cell(Lines_View lines, int32_t& first, int32_t last, std::array<float, 6>& cell,
                   std::array<float, 6>* sigmas = nullptr, std::array<bool, 6>* read = nullptr);
// _chemical_name_common, failing that _chemical_name_systematic.
void Read_Cif_Chemical_Name(Lines_View lines, int32_t& first, int32_t last, std::string& name);
// The quoted _chemical_formula_sum as element symbols and counts (C6 H12 O6:
// C 6, H 12, O 6). At most as many entries as symbols (and counts) hold.
void Read_Cif_Formula(Lines_View lines, int32_t& first, int32_t last, int32_t& n_elements,
                      std::span<std::string> symbols, std::span<float> counts = {});
// _symmetry_space_group_name_Hall, failing that _space_group_name_Hall.
void Read_Cif_Hall(Lines_View lines, int32_t& first, int32_t last, std::string& hall);
// _symmetry_space_group_name_H-M, failing that _space_group_name_H-M_alt,
// with the setting suffix made the builder's (R -3 m R gives R -3 m :R,
// R -3 m H gives R -3 m, P n -3 n S gives P n -3 n); a setting after a
// colon ("F d -3 m :2", "R -3 c:R") is kept as written.
void Read_Cif_HM(Lines_View lines, int32_t& first, int32_t last, std::string& hm);
// _diffrn_radiation_wavelength as one plain number (0.71073 by default).
void Read_Cif_Wavelength(Lines_View lines, int32_t& first, int32_t last, float& wavelength);
// _diffrn_ambient_pressure (kPa) in GPa with its sigma (0 and 1.0e-5 by
// default).
void Read_Cif_Pressure(Lines_View lines, int32_t& first, int32_t last, float& pressure, float& sigma);
// _diffrn_ambient_temperature (K) with its sigma (298 and 1 by default).
void Read_Cif_Temperature(Lines_View lines, int32_t& first, int32_t last, float& temperature, float& sigma);
// The quoted operators of _symmetry_equiv_pos_as_xyz, failing that of
// _space_group_symop_operation_xyz: the one on the name's line and those of
// the lines after it, up to a blank line or the next data name, loop_ or
// data_ after the list. Texts cut to text_length; at most ops.size() are
// stored, *overflow (when given) telling whether the list held more.
// first: the line after the blank line that ended the list, else the line
// of the name.
void Read_Cif_Symm(Lines_View lines, int32_t& first, int32_t last, int32_t& n_ops, std::span<std::string> ops,
                   std::size_t text_length = strings::Unlimited, bool* overflow = nullptr);
// _publ_section_title, the first line of a text field.
void Read_Cif_Title(Lines_View lines, int32_t& first, int32_t last, std::string& title);
// _cell_formula_units_Z (0 by default).
void Read_Cif_Z(Lines_View lines, int32_t& first, int32_t last, int32_t& z);

// The value and standard uncertainty of a CIF number: an optional sign,
// digits with an optional decimal point (or a point and digits), an
// optional exponent (E or e, or the D of Fortran, an optional sign and
// digits) and an optional uncertainty of digits in parentheses ("+0.30510",
// "5.4309(2)", "1.2E-3"). False, with value and sigma 0, for any other word
// and for a value beyond the reals: "0,30510" (a comma never separates in a
// CIF), "abc", "?", ".", "nan", "inf", "3.4e39".
bool Read_Cif_Number(std::string_view word, float& value, float& sigma);

namespace detail {
// The setting suffix of an H-M symbol made the builder's.
std::string HM_Setting_Suffix(std::string symbol);
}  // namespace detail

}  // namespace vdl::structure_io
