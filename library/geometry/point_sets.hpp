#pragma once
// Labelled points in fractional coordinates: bringing every lattice
// translate of a set of points into a new cell, numbering the points by
// their orbits under a space group, and the asymmetric unit of a structure
// in a new setting (new cell and origin, the group of the new setting),
// with split sites named by letters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/listings.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::geometry {

inline constexpr std::size_t Point_Label_Length = 12;

// Points 1 to Point_Count (0-based inside); the arrays grow as the routines
// need.
struct Labelled_Point_Set {
  int32_t Point_Count = 0;
  std::vector<std::string> Point_Labels;  // 12 characters each
  std::vector<int32_t> Point_Tags;        // the orbit number after Number_Point_Orbits
  std::vector<Vec3R> Point_Coords;
};

// Room for n points, labels blank and numbers zero, Point_Count 0; status
// 1 (and nothing done) for n below 1, otherwise 0.
void Allocate_Labelled_Point_Set(int32_t n, Labelled_Point_Set& set, int32_t& status);
// Releases the arrays; Point_Count is kept.
void Deallocate_Labelled_Point_Set(Labelled_Point_Set& set);

// Every translate of every source point that falls into the cell whose
// basis vectors are the rows of m (in the old basis) with its origin at
// origin, once, reduced into [0, 1) and labelled "<source label>_<n>", n
// the running number of the target point. fail 1 (target untouched) for a
// singular m, otherwise 0.
void Transform_Points_To_Cell(const Mat3R& m, const Vec3R& origin, const Labelled_Point_Set& source,
                              Labelled_Point_Set& target, int32_t& fail);

// Point_Tags: the orbit of each point under group (1, 2, ... in the order of
// the first point of each orbit), points equal up to a lattice vector of
// the group's lattice.
void Number_Point_Orbits(const vdl::symmetry::Space_Group& group, Labelled_Point_Set& set);

inline constexpr std::string_view Setting_Inversion_Message = "Inversion Matrix Failed on: Change_Setting_SG";
inline constexpr std::string_view Debug_Listing_File = "similar_debug.lis";

// The independent atoms in the new setting of a structure given by every
// equivalent position of each atom (old cell): the new basis vectors are
// the rows of matrix in the old basis (its columns when kind starts with
// "it" or "IT"), the new origin origin in old coordinates. An old site that
// splits into several orbits of group gives the base name of its first
// label (up to "_") and then that name followed by a, b, ... Each new atom
// has its Multiplicity and Occ (multiplicity over General_Multiplicity).
// With debug, every transformed position is listed in Debug_Listing_File
// (on a free unit). Failures set the error state (never cleared here) and
// leave new_atoms empty.
void Change_Structure_Setting(const vdl::symmetry::Space_Group& group,
                              const vdl::atoms::Atom_Equiv_Positions_List& old, const Mat3R& matrix,
                              const Vec3R& origin, vdl::atoms::Atom_List& new_atoms,
                              std::optional<std::string_view> kind = std::nullopt, bool debug = false);

}  // namespace vdl::geometry
