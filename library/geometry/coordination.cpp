/*
 * Fills and refreshes the process-wide Coordination_Table. Allocation fixes the number of atoms
 * and the neighbour limit and must come first, since the other calls cover no more atoms than the
 * table was allocated for. A fill builds the image bins once from the whole atom list and then
 * queries them atom by atom through Fill_Atom, which copies the result into the table. An update
 * does the same for the moved atom and its old and new neighbours.
 */
#include "vdl/geometry/coordination.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "vdl/geometry/internal.hpp"

namespace vdl::geometry {

namespace {

// A negative count becomes 0 here; cast directly, -1 would turn into a huge size.
std::size_t Extent(int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

// The neighbours of atom i (0-based) from the bins into the table. False,
// with the error set, when they do not fit.
bool Fill_Atom(const detail::Image_Bins& bins, const vdl::cell::Cell_Type& cell,
               const vdl::atoms::Atom_List& atoms, std::size_t i, int32_t capacity,
               std::vector<detail::Neighbour>& found) {
  Coordination_Table_Type& t = Coordination_Table;
  detail::Neighbours_Of(bins, cell, atoms.Atoms[i].Coords, found);
  // The tighter of the caller's capacity and the table's own limit applies. When more are found,
  // the first ones up to that limit are stored before the error is set.
  const std::size_t room = Extent(std::min(capacity, t.Max_Neighbours));
  const std::size_t n = std::min(found.size(), room);
  t.Resize_Atom(i, n);
  for (std::size_t c = 0; c < n; ++c) {
    t.Neighbour_Dist[i][c] = found[c].D;
    t.Neighbour_Atom[i][c] = found[c].Atom + 1;
    t.Neighbour_Op[i][c] = found[c].Op + 1;
    for (int m = 0; m < 3; ++m) t.Neighbour_Translation[i][c][m] = static_cast<float>(found[c].T[m]);
  }
  if (found.size() > room) {
    Set_Err_Geometry(std::string(Too_Many_Neighbours_Message) + atoms.Atoms[i].Label);
    return false;
  }
  return true;
}

// The atoms the table can take: those of the list that it was allocated for.
std::size_t Atoms_Covered(const vdl::atoms::Atom_List& atoms) {
  return std::min(vdl::atoms::Atoms_In_Use(atoms), Coordination_Table.Neighbour_Count.size());
}

}  // namespace

void Allocate_Coordination_Table(int32_t n_atoms, int32_t n_ops, float dmax, int32_t& capacity) {
  Deallocate_Coordination_Table();
  Coordination_Table_Type& t = Coordination_Table;
  const float q = dmax / 0.4f;
  const float cube = q * q * q;
  // The cube is capped before the cast because converting a float beyond the int32_t range is
  // undefined. For dmax 4 it is 10 * 10 * 10 = 1000, which beats 10 atoms times 8 operators but
  // not 50 times 48. A NaN gives 0.
  const int32_t by_volume = cube >= 2.0e9f ? 2000000000 : cube > 0.0f ? static_cast<int32_t>(cube) : 0;
  const int64_t by_ops = static_cast<int64_t>(n_atoms) * static_cast<int64_t>(n_ops);
  t.Atom_Count = n_atoms;
  t.Max_Neighbours = static_cast<int32_t>(
      std::clamp<int64_t>(std::max<int64_t>(by_ops, by_volume), 0, 2000000000));
  capacity = t.Max_Neighbours;
  const std::size_t n = Extent(n_atoms);
  t.Neighbour_Count.assign(n, 0);
  t.Neighbour_Atom.assign(n, {});
  t.Neighbour_Op.assign(n, {});
  t.Neighbour_Dist.assign(n, {});
  t.Neighbour_Dist_Sigma.assign(n, {});
  t.Neighbour_Translation.assign(n, {});
}

void Deallocate_Coordination_Table() { Coordination_Table = Coordination_Table_Type{}; }

void Calc_Coordination_Dmax(int32_t capacity, float dmax, const vdl::cell::Cell_Type& cell,
                            const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms) {
  Init_Err_Geometry();
  const std::size_t n = Atoms_Covered(atoms);
  if (n == 0) return;
  detail::Image_Bins bins;
  detail::Build_Image_Bins(dmax, cell, group, atoms, std::nullopt, bins);
  std::vector<detail::Neighbour> found;
  // The first atom that overflows ends the loop, and the atoms after it keep their former entries.
  for (std::size_t i = 0; i < n; ++i)
    if (!Fill_Atom(bins, cell, atoms, i, capacity, found)) return;
}

void Update_Coordination_Around_Atom(int32_t moved, int32_t capacity, float dmax,
                                     const vdl::cell::Cell_Type& cell,
                                     const vdl::symmetry::Space_Group& group,
                                     const vdl::atoms::Atom_List& atoms) {
  Init_Err_Geometry();
  const std::size_t n = Atoms_Covered(atoms);
  if (moved < 1 || static_cast<std::size_t>(moved) > n) {
    Set_Err_Geometry(" => Update_Coordination_Around_Atom: no atom number " + std::to_string(moved));
    return;
  }
  Coordination_Table_Type& t = Coordination_Table;
  const auto p = static_cast<std::size_t>(moved - 1);
  std::vector<char> touched(n, 0);
  auto mark_neighbours = [&] {
    for (int32_t c = 0; c < t.Neighbour_Count[p]; ++c) {
      const int32_t j = t.Neighbour_Atom[p][static_cast<std::size_t>(c)];
      if (j >= 1 && static_cast<std::size_t>(j) <= n) touched[static_cast<std::size_t>(j - 1)] = 1;
    }
  };
  // The old neighbours must be marked before Fill_Atom overwrites the moved atom's row; the second
  // call below adds the new ones.
  mark_neighbours();
  detail::Image_Bins bins;
  detail::Build_Image_Bins(dmax, cell, group, atoms, std::nullopt, bins);
  std::vector<detail::Neighbour> found;
  if (!Fill_Atom(bins, cell, atoms, p, capacity, found)) return;
  touched[p] = 0;
  mark_neighbours();
  for (std::size_t j = 0; j < n; ++j)
    if (touched[j] && !Fill_Atom(bins, cell, atoms, j, capacity, found)) return;
}

}  // namespace vdl::geometry
