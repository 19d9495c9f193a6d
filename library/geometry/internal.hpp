#pragma once
// The neighbour search shared by the coordination table and the distance
// listing: every image of every atom, binned by cell position so that the
// search around one atom looks only at the images near it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::geometry::detail {

using Vec3R = vdl::cell::Vec3R;
using Vec3I = std::array<int32_t, 3>;

struct Neighbour {
  int32_t Atom = 0;  // 0-based in the list
  int32_t Op = 0;    // 0-based in the group
  Vec3I T{};         // lattice translation
  Vec3R Z{};         // position, image plus translation
  float D = 0.0f;    // distance from the central atom
};

struct Image_Bins {
  float Dmax = 0.0f;
  Vec3R Q{};                    // 1 / Rec_Lengths: the interplanar spacings d100, d010, d001
  Vec3R Reach{};                // fractional half-widths of the box within dmax, with a margin
  std::optional<Vec3I> Bounds;  // translation bounds per axis, none: unbounded
  Vec3I Nb{};                   // bins per axis
  std::vector<Vec3R> Y;         // images R x + t, atom-major then operator
  std::vector<Vec3I> U;         // floor of each image
  std::vector<int32_t> Atom, Op;
  std::vector<int32_t> Start;  // per bin, into Order (one more entry at the end)
  std::vector<int32_t> Order;  // image numbers by bin
};

// Bins of the images of the atoms in use under every operator of the
// group. bounds, when given, limits the lattice translations per axis
// (-n to n) as the listings do.
void Build_Image_Bins(float dmax, const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                      const vdl::atoms::Atom_List& atoms, std::optional<Vec3I> bounds, Image_Bins& bins);

// The neighbours of the point x (0.001 <= d <= dmax) in the order of the
// neighbour atom, operator and translation (t1 slowest); images of one atom
// that fall within 0.001 (sum of the fractional differences) of x or of an
// image taken before are left out.
void Neighbours_Of(const Image_Bins& bins, const vdl::cell::Cell_Type& cell, const Vec3R& x,
                   std::vector<Neighbour>& found);

// The operators combined with the inversion centre (numbers Num_Reduced_Ops
// + 1 to twice that), two to a line of 80 characters: odd numbers in
// columns 1-34, even ones in 36-70; as many lines as the listings show.
std::vector<std::string> Inversion_Operator_Lines(const vdl::symmetry::Space_Group& group);

}  // namespace vdl::geometry::detail
