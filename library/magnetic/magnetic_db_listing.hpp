#pragma once
// Two compact listings of one group of the magnetic-group store: a labelled
// text listing on a formatted unit and the same content, without labels, as
// unformatted records. Both show the numbers and symbols, the type, the
// OG-BNS transformation (type 4), the operators as Seitz symbols, the
// lattice vectors and the Wyckoff sites with their positions, for the BNS
// description and, for a type-4 group, again for the OG one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vdl/magnetic/magnetic_database.hpp"

namespace vdl::magnetic {

// The OG-BNS transformation of a type-4 group: the BNS basis vectors in
// terms of the OG ones (the columns of OG_BNS_Mat) with the origin shift,
// as "(0,0,1/2; 2c,-b,a)", or "(2c,-b,a; 0,0,1/2)" with basis_first, cut to
// length characters.
std::string OG_BNS_Transformation_Text(const Magnetic_Group_Entry& e, bool basis_first, std::size_t length);

// g is the group's sequential number, 1..1651; the store must be filled.
// A group outside the store, or a store never filled, sets
// Err_Magnetic_Database and writes nothing.
void Write_Magnetic_Database_Group(int32_t g, int32_t unit);
void Write_Magnetic_Database_Group_Records(int32_t g, int32_t unit);

}  // namespace vdl::magnetic

#include <optional>
#include <string_view>

#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic {

// The full description of group g: numbers, type and symbols, the BNS (or
// common) description with its operators, lattice translations and Wyckoff
// sites, and for a type-4 group the OG description. Without a unit the
// listing goes to the screen (unit 6) with several items to a line; with one,
// one item to a line. With both matrix and origin the Wyckoff positions are
// given in that setting (inverse when direct is false) for the description
// setting names ("BNS" or "OG", type 4 only); operators and lattice
// translations are then not listed. A singular matrix is reported on the
// screen and nothing else is written. Mag_DB_MxMyMz selects the mx,my,mz form.
void write_magnetic_data(int32_t g, std::optional<int32_t> unit = std::nullopt,
                         std::optional<symmetry::Mat3R> matrix = std::nullopt,
                         std::optional<symmetry::Vec3R> origin = std::nullopt,
                         std::optional<bool> direct = std::nullopt,
                         std::optional<std::string_view> setting = std::nullopt);

}  // namespace vdl::magnetic
