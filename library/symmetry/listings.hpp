#pragma once
// Listings of space groups in the fixed layout of the programs' listing
// files: the whole group (header, asymmetric unit, centring vectors,
// operators with their symmetry-element symbols, special positions), the
// special positions alone, and one operator line.
//
// Lines go to a numbered unit through platform/records; an absent unit is
// standard output (unit 6). Entries of short lists are set two to a line
// (columns 1-50 and 51-100); an entry longer than its half is cut to it.
// Counters printed in the listing (SYMM( i), Latt( k), site letters) are
// 1-based.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry {

// Only the presence of full matters: present (true or false) gives the long
// listing with every operator and its symbol and the special positions;
// absent gives the reduced operators two to a line.
void Write_SpaceGroup(const Space_Group& group, std::optional<int> unit = std::nullopt,
                      std::optional<bool> full = std::nullopt);

// The special positions, the last one first, lettered from the n-th letter
// down to "a"; with sort true the positions are first ordered by their
// number of orbit texts. Nothing is written without positions.
void Write_Wyckoff(const Wyckoff_Info& positions, std::string_view symbol,
                   std::optional<int> unit = std::nullopt, std::optional<bool> sort = std::nullopt);

// One line " n :: element :: code :: x,y,z :: {braced}" for the operator
// and, when magnetic, a second line with its moment transformation and the
// phase. The model family is the one of the last group built. Clears the
// error state; a rotation outside the family sets " Try to re-write your
// S.O. using a rotational part identical to a S.O. of the space group
// P m -3 m" (or "P 6/m m m") and writes nothing.
void Write_Sym_Op_Line(int unit, int32_t number, const Rot3& rotation, const Vec3R& translation, float phase,
                       bool magnetic);

// Work area of the listings: entries set two to a line in blanked lines of
// 100 characters, the left half columns 1-50 and the right half 51-100.
// Place refuses an entry once the current line is the last one, so the
// lines to write (the first Used()) never run past the area.
struct Listing_Area {
  explicit Listing_Area(std::size_t line_count);
  // False when the entry was not placed.
  bool Place(std::string_view entry);
  // Lines 1 .. current line.
  std::size_t Used() const { return current + 1; }
  std::vector<std::string> lines;
  std::size_t current = 0;
  std::size_t placed = 0;
};

// The entry label + k in 2 columns + "): " + the fraction text of v, as
// " => Latt( 1): (1/2,1/2,0)".
std::string Listing_Vector_Entry(std::string_view label, int32_t k, const Vec3R& v);

}  // namespace vdl::symmetry
