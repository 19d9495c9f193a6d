#pragma once
// The CIF structure reader: one data block of a CIF held as lines, as a
// cell, a space group and the atom list of the asymmetric unit.
//
// Blocks open at lines beginning with "data_" (a leading data_global block
// is passed over); a file without any is one block. The cell comes from the
// six _cell_ items; the group from the H-M symbol, failing that from the Hall
// symbol, failing that from the operators of the symmetry loop (as
// generators). With a symbol, the symmetry loop, when given, must be the
// whole group (or its operators less the centring translations): the
// group is then the list's, and a list that is not is an error naming the
// block, the file (when file_name is given) and why. Atoms come from the loop that holds _atom_site_fract_x,
// with the label, type symbol, occupancy and U_iso or B_iso columns when present; U_ij from the loop that
// holds _atom_site_aniso_label. Data names are matched blind to case; values may be quoted with ' or " and
// span lines as CIF allows.
//
// An atom's charge is the _atom_type_oxidation_number of its type symbol,
// else the charge the type symbol carries (Ti4+, Ti+4, O2-, Na+), else 0.
// The cell lengths and the atom coordinates are required; every number must
// be a CIF number (a comma never separates, so "0,5" is refused), and "?"
// or "." (unknown) is taken only where a default stands: 90 degrees for an
// angle, 1 for an occupancy, 0 for U_iso or B_iso. A value refused, a
// length missing, or a loop whose values do not fill whole rows (a file cut
// short) stops the reading naming the data name and the line. Data names
// may be written with the point of DDLm (_cell.length_a, _atom_site.fract_x)
// as the same items. A Hall symbol may carry a change of basis
// ("-P 2ybc (x-z,y,z)"). When the listed operators form another group than
// the symbol names, the operators are used and a warning line says so.
//
// The atoms are converted to the library's conventions: occupancy times the
// site multiplicity over the general multiplicity, Biso = 8 pi^2 U_iso, and
// U_ij and their sigmas as beta coefficients.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/vdf_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::structure_io {

inline constexpr int32_t Max_Cif_Blocks = 249;
inline constexpr int32_t Max_Cif_Operators = 192;

// Block phase (default 1) of lines[0 .. n_lines-1], in the Cartesian frame
// frame ("A" when absent). The group and the atom list are reset first; the
// error state is not cleared (the caller clears it). Success or failure
// through Err_Formats.
void Read_Cif_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int32_t> phase = std::nullopt, std::string_view file_name = {});

// The cell and the group of block phase as Read_Cif_Structure reads them,
// from a CIF that need not hold atoms (a CIF of reflections). cell_read
// (when given) tells which of the six cell items were taken; the others
// keep the defaults of Read_Cif_Cell; without it the cell is read as
// Read_Cif_Structure reads it. The error state is not cleared; a
// missing or refused group is reported through Err_Formats with the cell
// already set.
void Read_Cif_Cell_Group(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                         symmetry::Space_Group& group, std::array<bool, 6>* cell_read = nullptr,
                         std::optional<std::string_view> frame = std::nullopt,
                         std::optional<int32_t> phase = std::nullopt, std::string_view file_name = {});

// One loop of a CIF block as read: its data names (as the reader matches
// them: lower case, the point of a DDLm name an underscore) and its values
// row by row (a quoted value without its quotes), each row with the line
// of its first value.
struct Cif_Loop {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  std::vector<int32_t> row_lines;
  int32_t line = 0;  // the line of its loop_

  // The column of a data name (given as the reader matches it), -1 when the
  // loop has none.
  int32_t Column(std::string_view name) const;
};

// The loop of block phase (default 1) of lines[0 .. n_lines-1] that holds
// the data name (any case, either point form), as the structure reader
// reads its loops: the names found wherever the file puts them (after
// blanks, on one line or on many), the values by their separating blanks
// whatever their columns. False with why when the block cannot be read (a
// text field never closed, a data name given twice, a loop without values)
// or a loop's values do not fill whole rows, named with the line (and the
// file when file_name is given); false with why empty when no loop holds
// the name.
bool Read_Cif_Loop(Lines_View lines, int32_t n_lines, std::string_view name, Cif_Loop& loop, std::string& why,
                   std::optional<int32_t> phase = std::nullopt, std::string_view file_name = {});

// The atom loop and the anisotropic loop of lines[first-1 .. last-1], values
// as written (U_iso or B_iso as U_Equiv and Biso, U_ij as "u_ij").
// " Error reading atoms" when the range has no loop with x, y and z; a
// value that is no CIF number, or a loop of part rows, is refused as
// Read_Cif_Structure refuses it.
void Read_Cif_Atoms(Lines_View lines, int32_t& first, int32_t last, int32_t& n_atoms,
                    atoms::Atom_List& atoms);

}  // namespace vdl::structure_io
