/*
 * Builds new atom lists by applying space-group operators to atoms and comparing the resulting
 * positions modulo lattice translations. One routine expands an asymmetric unit into the atoms of
 * a cell, summing occupancies where images coincide. The other matches density peaks against the
 * images of known atoms by distance and merges both into one list. Both clear their output before
 * reading the input list, so the two must be different objects.
 */
#include "vdl/atoms/cell_atoms.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::atoms {

namespace {

constexpr float Peak_Match_Distance = 0.25f;  // angstrom

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Bounds an operator count taken from the group by the operators it really holds; a negative count
// gives 0.
std::size_t Op_Limit(const vdl::symmetry::Space_Group& g, int32_t count) {
  return std::min(static_cast<std::size_t>(std::max(count, 0)), g.Operators.size());
}

std::string Image_Label(std::string_view label, int32_t k) {
  return vdl::Fit(std::string(vdl::Used(label)) + "_" + std::to_string(k), Label_Length);
}

// The same site: the two positions differ by a whole lattice translation.
bool Same_Site(const Vec3R& a, const Vec3R& b) { return vdl::symmetry::Is_Lattice_Vector(Minus(a, b), "P"); }

// d with each component moved by a whole number into [-0.5, 0.5].
Vec3R Nearest_Image(const Vec3R& d) {
  Vec3R r{};
  // A difference of 0.98 becomes -0.02, so two positions on either side of a cell face come out
  // close together.
  for (int i = 0; i < 3; ++i) r[i] = d[i] - std::nearbyint(d[i]);
  return r;
}

// Multiplies d by the matrix Cr_Orth_cel, which turns fractional into Cartesian components, and
// sums in double.
double Cartesian_Length(const vdl::cell::Cell_Type& cell, const Vec3R& d) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) {
    double c = 0.0;
    for (int j = 0; j < 3; ++j) c += static_cast<double>(cell.Cr_Orth_cel[i][j]) * d[j];
    s += c * c;
  }
  return std::sqrt(s);
}

std::string Integer_Text(int32_t n, std::string_view format) {
  const auto r = records::Write_Formatted(format, {n});
  return r.empty() ? std::string() : r[0];
}

std::string Left_Adjusted(const std::string& t) {
  const auto first = t.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : t.substr(first);
}

}  // namespace

void Set_Atoms_In_Cell(const vdl::symmetry::Space_Group& group, const Atom_List& asym, Atom_List& cell_list,
                       bool conventional) {
  cell_list = Atom_List{};
  int32_t f = group.General_Multiplicity;
  if (!conventional) f = group.Centrosymmetry_Code == 2 ? 2 * group.Num_Reduced_Ops : group.Num_Reduced_Ops;
  // At least 1, so that the reserved space counts the atom's own position even when the group has
  // no operators.
  const std::size_t n_ops = std::max<std::size_t>(Op_Limit(group, f), 1);

  // The atoms are collected here and moved into cell_list at the end, so a failed allocation
  // leaves cell_list empty and not half filled.
  std::vector<Atom> work;
  try {
    work.reserve(Atoms_In_Use(asym) * n_ops);
    std::vector<Vec3R> positions;
    positions.reserve(n_ops);
    for (std::size_t a = 0; a < Atoms_In_Use(asym); ++a) {
      const Atom& atom = asym.Atoms[a];
      if (!atom.Active) continue;
      const std::size_t first = work.size();
      const Vec3R x0 = Reduced(atom.Coords);
      work.push_back(atom);
      work.back().Coords = x0;
      // From here on positions[i] belongs to work[first + i]; both must grow together, because the
      // occupancy update below finds its atom by that offset.
      positions.assign(1, x0);
      for (std::size_t j = 1; j < Op_Limit(group, f); ++j) {
        const Vec3R x = Reduced(vdl::symmetry::Apply_Op(group.Operators[j], x0));
        const auto same = std::find_if(positions.begin(), positions.end(),
                                       [&](const Vec3R& p) { return Same_Site(x, p); });
        if (same != positions.end()) {
          // With the identity and an inversion through the origin, an atom at the origin with Occ
          // 0.5 is met again by the second operator and ends with 0.5 + 0.5 = 1.0.
          work[first + static_cast<std::size_t>(same - positions.begin())].Occ += atom.Occ;
          continue;
        }
        positions.push_back(x);
        Atom image = atom;
        image.Coords = x;
        image.Active = true;
        image.Multiplicity = 1;
        // The position is already stored, so the first image gets number 2; the atom at the
        // reduced input position keeps its own label.
        image.Label = Image_Label(atom.Label, static_cast<int32_t>(positions.size()));
        work.push_back(image);
      }
    }
  } catch (const std::exception&) {
    return;
  }
  cell_list.N_Atoms = static_cast<int32_t>(work.size());
  cell_list.Allocated = true;
  cell_list.Atoms = std::move(work);
}

void Set_Peak_Atom_List(const vdl::cell::Cell_Type& cell, const Atom_List& known, int32_t n_peaks,
                        std::span<const float> peaks, const vdl::symmetry::Space_Group& group,
                        Atom_List& result) {
  result = Atom_List{};
  // Each peak takes four floats, so an incomplete group at the end of the array is ignored.
  const std::size_t np = std::min(static_cast<std::size_t>(std::max(n_peaks, 0)), peaks.size() / 4);
  const std::size_t nk = Atoms_In_Use(known);
  auto peak_at = [&](std::size_t d) { return Vec3R{peaks[4 * d], peaks[4 * d + 1], peaks[4 * d + 2]}; };

  // A peak that lies on a known atom is never a new atom, even when a later
  // peak on the same atom is the one that marks it.
  std::vector<int32_t> match(nk, 0);
  std::vector<bool> is_new(np, true);
  for (std::size_t a = 0; a < nk; ++a) {
    const Vec3R xa = Reduced(known.Atoms[a].Coords);
    for (std::size_t d = 0; d < np; ++d) {
      for (std::size_t l = 0; l < Op_Limit(group, group.General_Multiplicity); ++l) {
        const Vec3R xp = Reduced(vdl::symmetry::Apply_Op(group.Operators[l], peak_at(d)));
        // Along a 10 angstrom orthogonal axis, 0.99 and 0.01 differ by 0.98, taken as -0.02, which
        // is 0.2 angstrom and a match.
        if (Cartesian_Length(cell, Nearest_Image(Minus(xp, xa))) <= Peak_Match_Distance) {
          match[a] = static_cast<int32_t>(d + 1);
          is_new[d] = false;
          // Leaves the operator loop only. Later peaks are still tested, so the last matching peak
          // is the one kept in match[a].
          break;
        }
      }
    }
  }
  const auto n_new = static_cast<std::size_t>(std::count(is_new.begin(), is_new.end(), true));

  // The three loops below write exactly this many atoms: matched known, unmatched known, then new
  // peaks.
  Allocate_Atom_List(static_cast<int32_t>(nk + n_new), result);
  if (!result.Allocated) return;
  std::size_t n = 0;
  for (std::size_t a = 0; a < nk; ++a) {
    if (match[a] == 0) continue;
    result.Atoms[n] = known.Atoms[a];
    result.Atoms[n++].Chem_Symbol = Integer_Text(match[a], "(i2)");
  }
  for (std::size_t a = 0; a < nk; ++a)
    if (match[a] == 0) result.Atoms[n++] = known.Atoms[a];
  for (std::size_t d = 0; d < np; ++d) {
    if (!is_new[d]) continue;
    Atom& pk = result.Atoms[n++];
    // n was already advanced, so it is the place counted from 1: after 3 known atoms the first new
    // peak is "Pk_4".
    pk.Label = "Pk_" + Left_Adjusted(Integer_Text(static_cast<int32_t>(n), "(i4)"));
    pk.Chem_Symbol = "**";
    // The coordinates are stored as given in peaks, not reduced into the cell.
    pk.Coords = peak_at(d);
    pk.Occ = peaks[4 * d + 3];
    pk.Active = true;
    pk.Multiplicity = vdl::symmetry::Get_Site_Multiplicity(pk.Coords, group);
  }
}

}  // namespace vdl::atoms
