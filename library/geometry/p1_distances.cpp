/*
 * Lists interatomic distances by trying lattice and centring translations of each atom around each
 * central atom. P1_dist and Write_Symmetry_Distances both prepare a Search and the centring
 * vectors, then hand each starting point to Around, which filters the images and calls back for
 * the accepted ones. The caller owns the list of points already taken, and its lifetime decides
 * which duplicates are suppressed. P1_dist applies no symmetry operators and stores its results in
 * the table, while Write_Symmetry_Distances runs through the operators and only writes.
 */
#include "vdl/geometry/p1_distances.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/geometry/internal.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::geometry {

namespace {

const std::string Hyphens = "    " + std::string(67, '-');

struct Accepted {
  int32_t K = 0;  // 0-based atom
  Vec3R Z{}, T{};
  float D = 0;
};

// The bounds of a search: the interplanar spacings and the translation
// range along each axis.
struct Search {
  // Dmax is compared both with true distances and with differences along one axis scaled by Q. N
  // is the largest whole-cell translation tried in either direction.
  float Dmax;
  Vec3R Q;
  std::array<int32_t, 3> N;
  // Held by reference, so a Search must not outlive the cell given to Make_Search.
  const vdl::cell::Cell_Type& Cell;
};

Search Make_Search(float dmax, const vdl::cell::Cell_Type& cell, float extra) {
  Search s{dmax, {}, {}, cell};
  for (int m = 0; m < 3; ++m) {
    s.Q[m] = 1.0f / cell.Rec_Lengths[m];
    // The extra cells allow for atoms whose coordinates lie apart by more than the cutoff alone
    // suggests. With dmax 4, an edge of 8 and extra 1 the sum is 1.5, which rounds to 2, so
    // translations -2 to 2 are tried.
    s.N[m] = static_cast<int32_t>(std::lround(dmax / cell.Cell_Lengths[m] + extra));
  }
  return s;
}

// The accepted images of the point y (translated by c and lattice vectors)
// around x, appended in the order t1, t2, t3 (outer to inner), then c.
template <typename Each>
void Around(const Search& s, const Vec3R& x, const Vec3R& y, const std::vector<Vec3R>& centring,
            std::vector<Vec3R>& taken, const Each& each) {
  for (int32_t t1 = -s.N[0]; t1 <= s.N[0]; ++t1)
    for (int32_t t2 = -s.N[1]; t2 <= s.N[1]; ++t2)
      for (int32_t t3 = -s.N[2]; t3 <= s.N[2]; ++t3)
        for (const Vec3R& c : centring) {
          const Vec3R t{c[0] + static_cast<float>(t1), c[1] + static_cast<float>(t2),
                        c[2] + static_cast<float>(t3)};
          const Vec3R z{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
          bool far = false;
          // Scaled by the interplanar spacing, the difference along one axis is a lower bound of
          // the distance, so a far image is dropped before the costlier duplicate scan and metric
          // calculation.
          for (int m = 0; m < 3; ++m) far = far || std::fabs(z[m] - x[m]) * s.Q[m] > s.Dmax;
          if (far) continue;
          bool seen = false;
          // The points are compared in fractional coordinates, as a sum over the axes. Callers put
          // the central point in taken first, so the atom is not reported as its own neighbour.
          for (const Vec3R& p : taken)
            seen = seen || std::fabs(p[0] - z[0]) + std::fabs(p[1] - z[1]) + std::fabs(p[2] - z[2]) <= 0.001f;
          if (seen) continue;
          const float d = Calc_Distance(x, z, s.Cell);
          if (d > s.Dmax || d < 0.001f) continue;
          taken.push_back(z);
          // The point is recorded before the callback runs. A false return ends this call only; a
          // caller looping over several starting points needs its own flag to stop.
          if (!each(z, t, d)) return;
        }
}

std::vector<Vec3R> Centring(const vdl::symmetry::Space_Group& g) {
  std::vector<Vec3R> c(
      g.Centring_Vectors.begin(),
      g.Centring_Vectors.begin() +
          std::clamp<int32_t>(g.Num_Centring_Vectors, 0, static_cast<int32_t>(g.Centring_Vectors.size())));
  // Around loops over this list innermost, so an empty one would yield no images at all; a single
  // zero vector leaves the plain cell translations.
  if (c.empty()) c.push_back(Vec3R{});
  return c;
}

std::string Fractions(const Vec3R& t) {
  return vdl::Padded(strings::Vector_To_Fractions_Short(std::span<const float, 3>(t)), 40);
}

void Atom_Header(int unit, float dmax, const std::string& name, const Vec3R& x, const char* title) {
  records::Write_Formatted(unit, "(/,/,A)", {Hyphens});
  records::Write_Formatted(unit, "(A,F8.4,A,A,3F8.4)",
                           {"    Distances less than", dmax, "  to atom: ", name, x[0], x[1], x[2]});
  records::Write_Formatted(unit, "(A,/,/)", {Hyphens});
  records::Write_Formatted(unit, "(/,/,A,/,/)", {title});
}

}  // namespace

std::vector<std::string> detail::Inversion_Operator_Lines(const vdl::symmetry::Space_Group& group) {
  std::vector<std::string> lines(12, std::string(80, ' '));
  std::size_t line = 0;
  int32_t evens = 0;
  // Operators are numbered from 1 in the text, and the second half of the doubled reduced set is
  // listed. With 4 reduced operators these are 5 to 8: 5 and 6 share the first line, 7 and 8 the
  // second. The loop also ends once 12 lines are full.
  for (int32_t r = group.Num_Reduced_Ops + 1; r <= 2 * group.Num_Reduced_Ops && line < 12; ++r) {
    const auto ur = static_cast<std::size_t>(r - 1);
    const std::string text = ur < group.Operator_Texts.size()
                                 ? std::string(vdl::Used(group.Operator_Texts[ur]))
                                 : "";
    const std::string entry = records::Write_Formatted("(a,i2,a)", {" => SYMM(", r, "): "}).front() + " " +
                              text;
    // Odd numbers go to the left half and even ones to the right. A list that starts with an even
    // number, such as 2 for one reduced operator, leaves the left half of its first line blank.
    const std::size_t col = r % 2 == 1 ? 0 : 35, width = r % 2 == 1 ? 34 : 35;
    lines[line].replace(col, width, vdl::Padded(entry, width));
    if (r % 2 == 0) {
      ++line;
      ++evens;
    }
  }
  // Keeps the filled lines and one blank line after them, up to 12 in total: operators 5 to 8
  // return three lines.
  lines.resize(std::min<std::size_t>(12, static_cast<std::size_t>(1 + evens)));
  return lines;
}

void P1_dist(float dmax, const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
             vdl::atoms::Cell_Atom_Table& table, std::optional<int> unit) {
  Init_Err_Geometry();
  const bool listing = unit && *unit > 0;
  const Search s = Make_Search(dmax, cell, 3.0f);
  const float x = dmax / 1.1f;
  // For dmax 3.3, x is 3 and 0.74048 * 27 = 19.99 rounds to 20, so an atom may have 60 neighbours.
  // The table's own capacity can lower this further.
  const int32_t limit = 3 * static_cast<int32_t>(std::lround(((0.74048f * x) * x) * x));
  // The other per-atom arrays of the table are indexed with the same numbers, so they must have at
  // least n entries.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(table.N_Atoms, 0)), table.Coords.size());
  std::vector<std::vector<int32_t>> matrix(n, std::vector<int32_t>(n, 0));
  const std::vector<Vec3R> centring = Centring(group);
  std::vector<float> distinct;
  std::vector<std::string> pairs;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3R xi = table.Coords[i];
    const std::string name_i = vdl::Padded(table.Labels[i], 6);
    if (listing)
      Atom_Header(*unit, dmax, name_i, xi,
                  " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    std::vector<int32_t> index;
    std::vector<float> dist;
    std::vector<Vec3R> trans;
    bool stop = false;
    for (std::size_t k = 0; k < n && !stop; ++k) {
      // Starts afresh for each k, so duplicates are suppressed among the images of one atom, while
      // two different atoms at one place are both counted.
      std::vector<Vec3R> taken{xi};
      const std::string name_k = vdl::Padded(table.Labels[k], 6);
      Around(s, xi, table.Coords[k], centring, taken, [&](const Vec3R& z, const Vec3R& t, float d) {
        if (listing)
          records::Write_Formatted(*unit, "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)",
                                   {" ", static_cast<int32_t>(i + 1), static_cast<int32_t>(k + 1), "   (",
                                    name_i, ")-(", name_k, "):", d, "  " + Fractions(t), z[0], z[1], z[2]});
        ++matrix[i][k];
        // The test comes before the push, so exactly the allowed number is stored. The neighbour
        // that exceeds it has already been listed, and stop then ends the loop over k as well.
        if (static_cast<int32_t>(index.size()) >= std::min(limit, table.Neighbour_Capacity)) {
          Set_Err_Geometry(Too_Many_Connected_Message);
          stop = true;
          return false;
        }
        index.push_back(static_cast<int32_t>(k + 1));
        dist.push_back(d);
        trans.push_back(t);
        bool known = false;
        // Each distance is compared with the first one kept for its species pair, not with a
        // running mean. For one pair, 2.0000 is kept, 2.0008 counts as known, and 2.0016 becomes a
        // new entry because it is 0.0016 from the kept value.
        for (std::size_t m = 0; m < distinct.size() && !known; ++m)
          known = std::fabs(d - distinct[m]) <= 0.001f &&
                  vdl::atoms::Same_Species_Pair(name_i, name_k,
                                                {pairs[m].substr(0, 4), pairs[m].substr(4, 4)});
        if (!known) {
          const vdl::atoms::Species_Pair p = vdl::atoms::Species_Pair_Text(name_i, name_k);
          distinct.push_back(d);
          // The first species is padded to 4 characters so that the comparison above can cut the
          // pair apart again at positions 0 and 4. Changing this layout means changing both
          // places.
          pairs.push_back(vdl::Fit(vdl::Padded(p[0], 4) + p[1], 20));
        }
        return true;
      });
    }
    table.Neighbour_Index[i] = index;
    table.Distances[i] = dist;
    table.Translations[i] = trans;
    // On overflow the lists of atom i have been stored up to the limit, but its N_Neighbours, the
    // later atoms and the distinct-distance lists keep what the table held before.
    if (stop) return;
    table.N_Neighbours[i] = static_cast<int32_t>(index.size());
  }
  table.N_Distances = static_cast<int32_t>(distinct.size());
  table.Distance_List = distinct;
  table.Pair_Labels = pairs;
  if (!listing) return;
  const int u = *unit;
  records::Write_Formatted(u, "(/,/,A)", {" -------------------"});
  records::Write_Formatted(u, "(A)", {" Neighbouring matrix"});
  records::Write_Formatted(u, "(A,/)", {" -------------------"});
  const auto nn = static_cast<int32_t>(n);
  // The repeat count is written into the format at run time: three atoms give "(a,   3i3)", one
  // three-column number for each atom.
  const std::string head = records::Write_Formatted("(a,I4,a)", {"(a,", nn, "i3)"}).front();
  std::vector<records::Item> numbers{"     "};
  for (int32_t k = 1; k <= nn; ++k) numbers.emplace_back(k);
  records::Write_Formatted(u, head, numbers);
  records::Write_Formatted(u, "(A)", {""});
  const std::string row = records::Write_Formatted("(a,I4,a)", {"(i3,a,", nn, "i3)"}).front();
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<records::Item> items{static_cast<int32_t>(i + 1), "  "};
    for (int32_t v : matrix[i]) items.emplace_back(v);
    records::Write_Formatted(u, row, items);
  }
  records::Write_Formatted(u, "(A)", {""});
}

void Write_Symmetry_Distances(int unit, float dmax, const vdl::cell::Cell_Type& cell,
                              const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms) {
  const Search s = Make_Search(dmax, cell, 1.0f);
  int32_t nops = group.Num_Reduced_Ops;
  if (group.Centrosymmetry_Code == 2) {
    nops = 2 * group.Num_Reduced_Ops;
    records::Write_Formatted(unit, "(A)", {" => Symmetry operators combined with inversion centre:"});
    for (const std::string& l : detail::Inversion_Operator_Lines(group))
      records::Write_Formatted(unit, "(A)", {l});
  }
  // The doubled count may exceed the operators held, so it is cut to the array before being used
  // as an index limit.
  nops = std::clamp<int32_t>(nops, 0, static_cast<int32_t>(group.Operators.size()));
  const std::vector<Vec3R> centring = Centring(group);
  const std::size_t n = vdl::atoms::Atoms_In_Use(atoms);
  for (std::size_t i = 0; i < n; ++i) {
    const vdl::atoms::Atom& ai = atoms.Atoms[i];
    const std::string name_i = vdl::Padded(ai.Label, 5);
    Atom_Header(unit, dmax, name_i, ai.Coords,
                " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    for (std::size_t k = 0; k < n; ++k) {
      // Shared by all operators for this pair of atoms. An atom on a symmetry element is sent to
      // the same place by several operators, and only the first of them to reach it is listed.
      std::vector<Vec3R> taken{ai.Coords};
      const std::string name_k = vdl::Padded(atoms.Atoms[k].Label, 5);
      for (int32_t j = 0; j < nops; ++j) {
        const Vec3R y = vdl::symmetry::Apply_Op(group.Operators[static_cast<std::size_t>(j)],
                                                atoms.Atoms[k].Coords);
        Around(s, ai.Coords, y, centring, taken, [&](const Vec3R& z, const Vec3R& t, float d) {
          records::Write_Formatted(
              unit, "(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)",
              {" ", static_cast<int32_t>(i + 1), static_cast<int32_t>(k + 1), j + 1, "   (", name_i, ")-(",
               name_k, "):", d, "  " + Fractions(t), z[0], z[1], z[2]});
          return true;
        });
      }
    }
  }
}

}  // namespace vdl::geometry
