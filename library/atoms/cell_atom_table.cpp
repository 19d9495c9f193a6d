/*
 * Expands an atom list by the operators of a space group into rows of parallel arrays, and copies
 * such rows to and from atom lists. Allocation must come first, as it fixes the number of rows;
 * filling writes into those rows without growing them and then resets the atom count to what it
 * wrote. The copy routines stop at the shorter of the two sides. Two label helpers compare or
 * extract the species in front of the underscore, the mark that filling puts between an atom's
 * label and its image number.
 */
#include "vdl/atoms/cell_atom_table.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::atoms {

namespace {

// A negative count means no rows; cast directly to size_t it would become a huge size.
std::size_t Extent(int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

// The format widens to two digits from k = 10: "Fe" with k = 3 gives "Fe_3", with k = 12 "Fe_12".
std::string Row_Label(const std::string& label, int32_t k) {
  const auto t = records::Write_Formatted(k > 9 ? "(a,i2)" : "(a,i1)",
                                          {std::string(vdl::Used(label)) + "_", k});
  return t.empty() ? std::string() : vdl::Fit(t.front(), Label_Length);
}

// A species in front of "_" comes back at its full length; the cut to four characters here applies
// to labels without "_".
std::string_view Species(std::string_view label) {
  const std::size_t u = label.find('_');
  return u == std::string_view::npos ? label.substr(0, std::min<std::size_t>(4, label.size()))
                                     : label.substr(0, u);
}

}  // namespace

void Allocate_Cell_Atom_Table(int32_t n_asym, int32_t mult, float d_max, Cell_Atom_Table& table) {
  // Formed in 64 bits and then clamped, because the product of two large int32_t values could
  // overflow.
  const int64_t product = static_cast<int64_t>(n_asym) * static_cast<int64_t>(mult);
  const auto n = static_cast<int32_t>(std::clamp<int64_t>(product, INT32_MIN, INT32_MAX));
  const float x = d_max / 1.1f;
  const float packed = 0.74048f * x * x * x;
  // A d_max of 3.3 gives x = 3 and packed = 19.99, so 20 neighbours; with n = 8 rows
  // Neighbour_Capacity is then 20. The cap at 2.0e9 keeps the rounded value within int32_t.
  const int32_t by_volume = packed >= 2.0e9f ? 2000000000 : static_cast<int32_t>(std::lround(packed));
  table.N_Atoms = n;
  table.Capacity = std::max(n, 0);
  table.Neighbour_Capacity = std::max({by_volume, n, 0});
  const std::size_t rows = Extent(n);
  table.Labels.assign(rows, std::string());
  table.Coords.assign(rows, Vec3R{});
  table.Charges.assign(rows, 0.0f);
  table.Moments.assign(rows, 0.0f);
  table.Free_Values.assign(rows, {});
  table.N_Neighbours.assign(rows, 0);
  // The neighbour lists of each row start empty; Neighbour_Capacity records their limit, but no
  // storage is reserved for it here.
  table.Neighbour_Index.assign(rows, {});
  table.Distances.assign(rows, {});
  table.Translations.assign(rows, {});
  table.Distance_List.clear();
  table.Pair_Labels.clear();
}

void Deallocate_Cell_Atom_Table(Cell_Atom_Table& table) {
  // The two counts survive the reset, so N_Atoms can be non-zero with no rows behind it. Loops
  // over the table must also be bounded by the array sizes.
  const int32_t n = table.N_Atoms, d = table.N_Distances;
  table = Cell_Atom_Table{};
  table.N_Atoms = n;
  table.N_Distances = d;
}

void Fill_Cell_Atom_Table(int unit, bool listing, bool conventional, const vdl::symmetry::Space_Group& group,
                          Atom_List& list, Cell_Atom_Table& table) {
  // With 4 reduced operators, code 2 gives f = 8 and another code gives 4. The clamp that follows
  // keeps the operator index inside Operators.
  const int32_t f = conventional                     ? group.General_Multiplicity
                    : group.Centrosymmetry_Code == 2 ? 2 * group.Num_Reduced_Ops
                                                     : group.Num_Reduced_Ops;
  const auto n_ops = static_cast<std::size_t>(
      std::clamp<int32_t>(f, 0, static_cast<int32_t>(group.Operators.size())));
  if (listing) {
    if (conventional) {
      records::Write_Formatted(unit, "(/,A)", {"     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL "});
      records::Write_Formatted(unit, "(A,/)", {"     =============================================== "});
    } else {
      records::Write_Formatted(unit, "(/,A)", {"     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL "});
      records::Write_Formatted(unit, "(A,/)", {"     =========================================== "});
    }
  }
  std::size_t n = 0;
  // Charges and Moments are written at the same index without being measured, so the arrays must
  // keep the equal lengths that Allocate_Cell_Atom_Table gives them.
  const std::size_t rows = std::min(table.Labels.size(), table.Coords.size());
  bool full = false;
  for (std::size_t a = 0; a < Atoms_In_Use(list) && !full; ++a) {
    Atom& at = list.Atoms[a];
    // The distinct positions of this atom, starting with its coordinates as given; the images
    // added later are reduced modulo 1.
    std::vector<Vec3R> p{at.Coords};
    if (listing)
      records::Write_Formatted(unit, "(/,A,A)",
                               {" => Equivalent positions of atom: ", vdl::Padded(at.Label, 5)});
    auto add_row = [&](const Vec3R& x, int32_t k) {
      if (n >= rows) {
        Set_Err_Atoms(" => The cell atom table has no room for the images of atom: " + at.Label);
        return false;
      }
      table.Labels[n] = Row_Label(at.Label, k);
      table.Coords[n] = x;
      table.Charges[n] = at.Charge;
      table.Moments[n] = at.Moment;
      if (listing)
        records::Write_Formatted(unit, "(A,A,A,3F10.5,2(A,F6.3))",
                                 {"       ", vdl::Padded(table.Labels[n], 5), "  ", x[0], x[1], x[2],
                                  "   M = ", at.Moment, " Q = ", at.Charge});
      ++n;
      return true;
    };
    full = !add_row(p[0], 1);
    // Starts at 1 because the atom's own position stands for operator 0. Under the identity and an
    // inversion through the origin, (0.25, 0, 0) gives rows _1 at 0.25 and _2 at 0.75, while an
    // atom at the origin gives a single row.
    for (std::size_t j = 1; j < n_ops && !full; ++j) {
      const Vec3R y = vdl::symmetry::Apply_Op(group.Operators[j], at.Coords);
      const std::vector<float> r = numerics::Reduce_Mod1(std::span<const float>(y));
      const Vec3R x{r[0], r[1], r[2]};
      const bool repeat = std::any_of(p.begin(), p.end(), [&](const Vec3R& q) {
        return vdl::symmetry::Is_Lattice_Vector({q[0] - x[0], q[1] - x[1], q[2] - x[2]},
                                                group.Lattice_Letter);
      });
      if (repeat) continue;
      p.push_back(x);
      // p has already grown, so its size is the number k of this image.
      full = !add_row(x, static_cast<int32_t>(p.size()));
    }
    at.Multiplicity = static_cast<int32_t>(p.size());
  }
  // Replaces the product stored at allocation by the number of rows written.
  table.N_Atoms = static_cast<int32_t>(n);
  if (listing) records::Write_Formatted(unit, "(A)", {" "});
}

void Cell_Atom_Table_To_List(const Cell_Atom_Table& table, Atom_List& list) {
  list.N_Atoms = table.N_Atoms;
  const std::size_t n = std::min({Extent(table.N_Atoms), list.Atoms.size(), table.Labels.size()});
  for (std::size_t i = 0; i < n; ++i) {
    Atom& a = list.Atoms[i];
    a.Label = table.Labels[i];
    a.Chem_Symbol = vdl::Fit(a.Label, 2);
    a.Coords = table.Coords[i];
    // The table has no columns for these four fields, so they get fixed values; each row is an
    // atom of its own, hence Multiplicity 1.
    a.Occ = 1.0f;
    a.Biso = 0.0f;
    a.Multiplicity = 1;
    a.Atomic_Number = 0;
    std::copy(table.Free_Values[i].begin(), table.Free_Values[i].end(), a.Free_Values.begin());
    a.Charge = table.Charges[i];
    a.Moment = table.Moments[i];
  }
}

void Atom_List_To_Cell_Atom_Table(const Atom_List& list, Cell_Atom_Table& table) {
  table.N_Atoms = list.N_Atoms;
  const std::size_t n = std::min(Atoms_In_Use(list), table.Labels.size());
  for (std::size_t i = 0; i < n; ++i) {
    table.Labels[i] = list.Atoms[i].Label;
    table.Coords[i] = list.Atoms[i].Coords;
    std::copy_n(list.Atoms[i].Free_Values.begin(), 10, table.Free_Values[i].begin());
  }
}

bool Same_Species_Pair(std::string_view label1, std::string_view label2, const Species_Pair& pair) {
  const std::size_t a = label1.find('_'), b = label2.find('_');
  if (a == std::string_view::npos || b == std::string_view::npos) return false;
  const std::string_view s1 = label1.substr(0, a), s2 = label2.substr(0, b);
  auto prefix = [](std::string_view s, const std::string& p) {
    return s.size() <= 4 && vdl::Padded(p, 4).compare(0, s.size(), s) == 0;
  };
  // "Fe_1" and "O_3" match the pair {"O", "Fe"} through the second alternative. A species longer
  // than four characters matches nothing.
  return (prefix(s1, pair[0]) && prefix(s2, pair[1])) || (prefix(s1, pair[1]) && prefix(s2, pair[0]));
}

Species_Pair Species_Pair_Text(std::string_view label1, std::string_view label2) {
  return {vdl::Fit(Species(label1), 4), vdl::Fit(Species(label2), 4)};
}

}  // namespace vdl::atoms
