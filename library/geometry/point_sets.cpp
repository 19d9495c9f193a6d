/*
 * Moves sets of fractional points between cells and sorts them into orbits under a space group.
 * Transform_Points_To_Cell fills a target set with the distinct translates in a new cell, and
 * Number_Point_Orbits can then tag that set. Change_Structure_Setting does the comparable work for
 * a whole structure: it transforms the old positions of each atom, adds those a larger cell needs,
 * and uses the same orbit numbering to choose one representative for each independent site. Those
 * representatives become the new atom list, with multiplicities computed from the new group.
 */
#include "vdl/geometry/point_sets.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::geometry {

namespace {

Vec3R Reduce(const Vec3R& x) {
  const std::vector<float> r = numerics::Reduce_Mod1(std::span<const float>(x));
  return {r[0], r[1], r[2]};
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// m . v
Vec3R Times(const Mat3R& m, const Vec3R& v) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
  return r;
}

bool Same_Place(const Vec3R& a, const Vec3R& b, float tol) {
  // A sum over the axes, taken on the coordinates as they stand; no lattice translation is
  // removed, so callers reduce both points beforehand.
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < tol;
}

void Ensure(Labelled_Point_Set& s, std::size_t n) {
  // Only ever grows the arrays, so entries already present survive, and a reused set may hold more
  // entries than its Point_Count.
  if (s.Point_Labels.size() < n) s.Point_Labels.resize(n);
  if (s.Point_Tags.size() < n) s.Point_Tags.resize(n, 0);
  if (s.Point_Coords.size() < n) s.Point_Coords.resize(n, Vec3R{});
}

// Orbit numbers of the first n points of s, as Number_Point_Orbits.
void Orbits(const vdl::symmetry::Space_Group& g, Labelled_Point_Set& s, std::size_t n) {
  // Zero means "not yet numbered" in the loops below, so old tags have to go first. Point_Tags and
  // Point_Coords must already have n entries.
  std::fill(s.Point_Tags.begin(), s.Point_Tags.end(), 0);
  int32_t k = 0;
  const auto n_ops = static_cast<std::size_t>(
      std::clamp<int32_t>(g.General_Multiplicity, 0, static_cast<int32_t>(g.Operators.size())));
  for (std::size_t p = 0; p < n; ++p) {
    if (s.Point_Tags[p] != 0) continue;
    // The first unnumbered point opens the next orbit, so new numbers appear in rising order along
    // the list. Under a group with an inversion at the origin, points at x = 0.1, 0.3 and 0.9 (y =
    // z = 0) get 1, 2, 1. Change_Structure_Setting depends on this order.
    s.Point_Tags[p] = ++k;
    const Vec3R x0 = s.Point_Coords[p];
    for (std::size_t j = 0; j < n_ops; ++j) {
      const Vec3R y = Reduce(vdl::symmetry::Apply_Op(g.Operators[j], x0));
      for (std::size_t q = 0; q < n; ++q)
        if (s.Point_Tags[q] == 0 &&
            vdl::symmetry::Is_Lattice_Vector(Minus(s.Point_Coords[q], y), g.Lattice_Letter))
          s.Point_Tags[q] = k;
    }
  }
}

}  // namespace

void Allocate_Labelled_Point_Set(int32_t n, Labelled_Point_Set& set, int32_t& status) {
  if (n <= 0) {
    status = 1;
    return;
  }
  status = 0;
  const auto size = static_cast<std::size_t>(n);
  // assign, unlike resize, also overwrites old entries, so nothing from an earlier use of the set
  // remains.
  set.Point_Labels.assign(size, std::string());
  set.Point_Tags.assign(size, 0);
  set.Point_Coords.assign(size, Vec3R{});
  set.Point_Count = 0;
}

void Deallocate_Labelled_Point_Set(Labelled_Point_Set& set) {
  set.Point_Labels.clear();
  set.Point_Tags.clear();
  set.Point_Coords.clear();
}

void Transform_Points_To_Cell(const Mat3R& m, const Vec3R& origin, const Labelled_Point_Set& source,
                              Labelled_Point_Set& target, int32_t& fail) {
  fail = 0;
  Mat3R minv{};
  math3d::Invert_3x3_Checked(m, minv, fail);
  if (fail != 0) {
    // Any nonzero code from the inversion is reported as 1.
    fail = 1;
    return;
  }
  std::array<int32_t, 3> lo{}, hi{};
  for (int j = 0; j < 3; ++j) {
    // These are the old-basis components along axis j of the seven corners of the new cell other
    // than its origin. Rows (1,1,0), (-1,1,0), (0,0,1) give translations -1 to 1, 0 to 2 and 0 to
    // 1, enough to reach across that cell.
    const float c[7] = {m[0][j],
                        m[1][j],
                        m[2][j],
                        m[0][j] + m[1][j],
                        m[0][j] + m[2][j],
                        m[1][j] + m[2][j],
                        m[0][j] + m[1][j] + m[2][j]};
    lo[j] = 0;
    hi[j] = 1;
    for (float v : c) {
      const auto r = static_cast<int32_t>(std::lround(v));
      lo[j] = std::min(lo[j], r);
      hi[j] = std::max(hi[j], r);
    }
  }
  std::size_t count = 0;
  // Point_Count can be larger than the arrays, for instance after Deallocate_Labelled_Point_Set,
  // which leaves it as it was.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(source.Point_Count, 0)),
                                  source.Point_Coords.size(), source.Point_Labels.size()});
  for (std::size_t p = 0; p < n; ++p)
    for (int32_t t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int32_t t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int32_t t3 = lo[2]; t3 <= hi[2]; ++t3) {
          // The source and target must be different sets, because writing target points would
          // overwrite source points not yet read.
          const Vec3R& x = source.Point_Coords[p];
          const Vec3R v{x[0] + static_cast<float>(t1) - origin[0], x[1] + static_cast<float>(t2) - origin[1],
                        x[2] + static_cast<float>(t3) - origin[2]};
          Vec3R xp{};  // the row vector v times Minv
          for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) xp[j] += v[r] * minv[r][j];
          xp = Reduce(xp);
          bool dup = false;
          // Compared with everything accepted so far, whichever source point it came from;
          // coinciding source points therefore merge under the label of the first. With the rows
          // (1,1,0), (-1,1,0), (0,0,1), a point at the origin yields exactly two points, (0,0,0)
          // and (0.5,0.5,0).
          for (std::size_t q = count; q-- > 0 && !dup;)
            dup = vdl::symmetry::Is_Lattice_Vector(Minus(target.Point_Coords[q], xp), "P");
          if (dup) continue;
          Ensure(target, count + 1);
          target.Point_Coords[count] = xp;
          ++count;
          target.Point_Labels[count - 1] = vdl::Fit(
              std::string(vdl::Used(source.Point_Labels[p])) + "_" + std::to_string(count),
              Point_Label_Length);
        }
  target.Point_Count = static_cast<int32_t>(count);
}

void Number_Point_Orbits(const vdl::symmetry::Space_Group& group, Labelled_Point_Set& set) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(set.Point_Count, 0)),
                                 set.Point_Coords.size());
  if (set.Point_Tags.size() < n) set.Point_Tags.resize(n, 0);
  Orbits(group, set, n);
}

void Change_Structure_Setting(const vdl::symmetry::Space_Group& group,
                              const vdl::atoms::Atom_Equiv_Positions_List& old, const Mat3R& matrix,
                              const Vec3R& origin, vdl::atoms::Atom_List& new_atoms,
                              std::optional<std::string_view> kind, bool debug) {
  new_atoms = vdl::atoms::Atom_List{};
  const bool columns = kind && kind->size() >= 2 &&
                       (kind->substr(0, 2) == "it" || kind->substr(0, 2) == "IT");
  // From here on the new basis vectors are the columns of p, whichever way they were given, so a
  // new position is pinv times (old position minus origin).
  const Mat3R p = columns ? matrix : math3d::Transpose(matrix);
  Mat3R pinv{};
  int32_t fail = 0;
  math3d::Invert_3x3_Checked(p, pinv, fail);
  if (fail != 0) {
    Set_Err_Geometry(Setting_Inversion_Message);
    return;
  }
  int unit = -1;
  if (debug) {
    unit = strings::Get_Free_Unit();
    if (unit < 0 ||
        records::Open(unit, Debug_Listing_File,
                      {records::Open_Status::Replace, records::Open_Action::Write}) != records::Ok)
      unit = -1;
    if (unit >= 0) {
      records::Write_Formatted(unit, "(A)", {"  Debugging SIMILAR calculations  "});
      records::Write_Formatted(unit, "(A,/)", {"  ============================== "});
    }
  }
  // Once the unit may be open, every return has to go through this.
  auto close_debug = [&] {
    if (unit >= 0) records::Close(unit);
  };
  const float det = math3d::Determinant_R3(p);
  std::vector<Vec3R> extra;
  // A larger cell holds several old cells, so old positions shifted by whole cells become separate
  // points. For p = diag(2,1,1) each n is 1 and seven shifts are tried; x = 0.2 becomes 0.1, and
  // the shift (1,0,0) adds 0.6.
  if (std::fabs(det) > 1.0001f) {
    std::array<int32_t, 3> n{};
    for (int j = 0; j < 3; ++j) {
      float mj = 0.0f;
      for (int i = 0; i < 3; ++i) mj = std::max(mj, std::fabs(p[i][j]));
      n[j] = std::max(1, static_cast<int32_t>(std::lround(mj)) - 1);
    }
    for (int32_t u1 = 0; u1 <= n[0]; ++u1)
      for (int32_t u2 = 0; u2 <= n[1]; ++u2)
        for (int32_t u3 = 0; u3 <= n[2]; ++u3)
          if (u1 != 0 || u2 != 0 || u3 != 0)
            extra.push_back({static_cast<float>(u1), static_cast<float>(u2), static_cast<float>(u3)});
  }
  const std::size_t n_atoms = std::min(static_cast<std::size_t>(std::max(old.N_Atoms, 0)),
                                       old.Entries.size());
  int32_t most = 0;
  for (const auto& e : old.Entries) most = std::max(most, e.N_Pos);
  const float ntf = 2.0f * static_cast<float>(most) * std::fabs(det);
  // The cap is applied before the cast because a float beyond the int32 range cannot be converted.
  const int32_t nt = ntf >= 2.0e9f ? 2000000000 : static_cast<int32_t>(ntf);
  // Holds when there are no atoms, no positions, or a cell so small that twice the count times the
  // determinant falls below 1: one position and a determinant of 0.25 give 0.5, cut to 0.
  if (static_cast<int64_t>(n_atoms) * nt < 1) {
    Set_Err_Geometry(" Error allocating PL for " + records::Write_Formatted("(I8)", {nt}).front() +
                     " values");
    close_debug();
    return;
  }
  struct New_Site {
    std::string Label;
    Vec3R Coords;
  };
  std::vector<New_Site> sites;
  Labelled_Point_Set pl;
  for (std::size_t i = 0; i < n_atoms; ++i) {
    const vdl::atoms::Atom_Equiv_Positions& e = old.Entries[i];
    // The base name is the part before the first underscore, so "Fe1_3" gives "Fe1"; a label
    // without one is taken whole.
    const std::string first = e.Pos_Labels.empty() ? std::string() : e.Pos_Labels[0];
    const std::string base = vdl::Fit(first.substr(0, std::min(first.find('_'), first.size())),
                                      Point_Label_Length);
    const std::size_t npos = std::min(static_cast<std::size_t>(std::max(e.N_Pos, 0)), e.Pos_Coords.size());
    std::vector<Vec3R> pos;
    auto debug_line = [&](const Vec3R& from, const Vec3R& to) {
      if (unit >= 0)
        records::Write_Formatted(
            unit, "(I4,2(A,3F8.4),A)",
            {static_cast<int32_t>(pos.size()), "  Atom: " + vdl::Padded(base, 12) + " at (", from[0], from[1],
             from[2], ") trasform to (", to[0], to[1], to[2], ")"});
    };
    for (std::size_t m = 0; m < npos; ++m) {
      const Vec3R y = Times(pinv, Minus(e.Pos_Coords[m], origin));
      // Pushed before the listing so that the line shows the running number from 1. The listing
      // gets the unreduced position, and only afterwards is the stored one reduced.
      pos.push_back(y);
      debug_line(e.Pos_Coords[m], y);
      pos.back() = Reduce(y);
    }
    if (std::fabs(det) > 1.0f && npos > 0) {
      bool full = false;
      for (std::size_t m = 0; m < npos && !full; ++m)
        for (const Vec3R& u : extra) {
          const Vec3R& x = e.Pos_Coords[m];
          const Vec3R y = Reduce(
              Times(pinv, Vec3R{x[0] + u[0] - origin[0], x[1] + u[1] - origin[1], x[2] + u[2] - origin[2]}));
          if (std::any_of(pos.begin(), pos.end(), [&](const Vec3R& s) { return Same_Place(y, s, 0.002f); }))
            continue;
          pos.push_back(y);
          debug_line(x, y);
          // nt limits the points collected for one atom; reaching it ends both loops for this
          // atom, and the next one starts afresh.
          if (static_cast<int32_t>(pos.size()) >= nt) {
            full = true;
            break;
          }
        }
    }
    if (pos.empty()) continue;
    // The first position always belongs to orbit 1 and keeps the plain base name.
    sites.push_back({base, pos[0]});
    pl.Point_Coords = pos;
    pl.Point_Tags.assign(pos.size(), 0);
    Orbits(group, pl, pos.size());
    int32_t seen = 1;
    std::size_t letter = 0;
    static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t q = 1; q < pos.size(); ++q)
      if (pl.Point_Tags[q] > seen) {
        sites.push_back({std::string(vdl::Used(base)) + Letters[letter], pos[q]});
        ++seen;
        letter = (letter + 1) % Letters.size();
      }
  }
  int32_t status = 0;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(sites.size()), new_atoms, &status);
  if (status != 0 && unit >= 0)
    records::Write_Formatted(
        unit, "(A,I4,A)",
        {"  Error on Allocate_Atom_List for ", static_cast<int32_t>(sites.size()), " atoms"});
  // The loop follows the atoms actually in the new list rather than the sites, since a failed
  // allocation is only noted in the debug listing.
  for (std::size_t j = 0; j < vdl::atoms::Atoms_In_Use(new_atoms); ++j) {
    vdl::atoms::Atom& a = new_atoms.Atoms[j];
    a.Label = sites[j].Label;
    a.Coords = sites[j].Coords;
    int32_t r = 0;
    std::vector<Vec3R> orbit;
    vdl::symmetry::Get_Orbit(a.Coords, group, r, orbit);
    a.Multiplicity = r;
    // An orbit of 4 points in a group of general multiplicity 8 gives 0.5; the test avoids
    // dividing by zero.
    a.Occ = group.General_Multiplicity > 0
                ? static_cast<float>(r) / static_cast<float>(group.General_Multiplicity)
                : 0.0f;
  }
  close_debug();
}

}  // namespace vdl::geometry
