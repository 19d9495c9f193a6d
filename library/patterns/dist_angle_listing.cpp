/*
 * Finds the neighbours of each atom by brute force: every operator image of every listed atom is
 * shifted over a block of lattice cells and over the centring vectors, and kept when it is new and
 * within the distance limit. The neighbours of one atom gather in parallel vectors, where one
 * index means one neighbour. They go to the shared coordination table only once the search around
 * that atom is complete, and the angle listing then works from the same vectors. Text is written
 * along the way, so the order of the listing is the order of the search, not of distance.
 */
#include "vdl/patterns/dist_angle_listing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::patterns {
namespace {

using Vec3R = vdl::cell::Vec3R;

// Length of a difference of fractional coordinates: each row of the matrix gives one Cartesian
// component, and the squares are summed in double before the root is narrowed to float.
float Length(const vdl::cell::Cell_Type& cell, const Vec3R& d) {
  double s = 0.0;
  for (std::size_t r = 0; r < 3; ++r) {
    float c = 0.0f;
    for (std::size_t m = 0; m < 3; ++m) c += cell.Cr_Orth_cel[r][m] * d[m];
    s += static_cast<double>(c) * c;
  }
  return static_cast<float>(std::sqrt(s));
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

std::string Short(const std::string& label) { return vdl::Padded(vdl::Fit(label, 5), 5); }

}  // namespace

namespace {

// The text of operator j (0-based) of the group, empty past its list.
std::string Op_Text(const vdl::symmetry::Space_Group& spg, std::int32_t j) {
  return j < static_cast<std::int32_t>(spg.Operator_Texts.size())
             ? std::string(vdl::Used(spg.Operator_Texts[static_cast<std::size_t>(j)]))
             : std::string();
}

// The operators after the reduced set up to nops (those combined with the
// inversion centre), two a line.
void Write_Inversion_Operators(std::int32_t unit, const vdl::symmetry::Space_Group& spg, std::int32_t nops) {
  records::Write_Record(unit, "");
  records::Write_Record(unit, " => Symmetry operators combined with inversion centre:");
  std::vector<std::string> lines(12, std::string(80, ' '));
  std::size_t current = 0;
  // j counts operators from 1, while Op_Text takes an index from 0. Twelve lines of two hold at
  // most 24 operators; later ones are dropped.
  for (std::int32_t j = spg.Num_Reduced_Ops + 1; j <= nops && current < 12; ++j) {
    std::string item = " => SYMM(" + vdl::Padded(std::string(j < 10 ? " " : "") + std::to_string(j), 2) +
                       "): " + Op_Text(spg, j - 1);
    // The column follows the parity of j, not its place in the list: with 3 reduced operators the
    // first one written is 4, which goes to the right half and leaves the left half blank. Each
    // replacement has the width of the text it replaces, so the columns stay aligned.
    if (j % 2 == 1) {
      lines[current].replace(0, 34, vdl::Padded(vdl::Fit(item, 34), 34));
    } else {
      lines[current].replace(35, 35, vdl::Padded(vdl::Fit(item, 35), 35));
      ++current;
    }
  }
  // After an even last operator, current already points to the next line, so a blank line closes
  // the block: operators 5 to 8 fill two lines and three are written. The limit of 11 keeps the
  // index valid when all twelve are full.
  for (std::size_t l = 0; l <= std::min<std::size_t>(current, 11); ++l) records::Write_Record(unit, lines[l]);
}

// The angles around the central atom (label li at xo) between pairs of its
// neighbours (atoms nb_atom at nb_pos, distances nb_dist) within dangl.
void Write_Angles(std::int32_t unit, float dangl, const vdl::cell::Cell_Type& cell,
                  const vdl::atoms::Atom_List& atoms, const std::string& li, const Vec3R& xo,
                  const std::vector<std::int32_t>& nb_atom, const std::vector<float>& nb_dist,
                  const std::vector<Vec3R>& nb_pos) {
  const std::string dash55 = "   " + std::string(55, '-');
  const std::size_t c = nb_dist.size();
  for (int e = 0; e < 2; ++e) records::Write_Record(unit, "");
  records::Write_Record(unit, dash55);
  records::Write_Formatted(unit, "(a,a,3f8.4)", {"   -  Angles around atom: ", li, xo[0], xo[1], xo[2]});
  records::Write_Record(unit, dash55);
  records::Write_Record(unit, "");
  // Each unordered pair is taken once, with r after p. Both distances must lie between 0.001 and
  // dangl, which also keeps the divisions below from a zero divisor.
  for (std::size_t p = 0; p < c; ++p) {
    const float dip = nb_dist[p];
    if (dip < 0.001f || dip > dangl) continue;
    for (std::size_t r = p + 1; r < c; ++r) {
      const float dir = nb_dist[r];
      if (dir < 0.001f || dir > dangl) continue;
      const float dpr = Length(cell, Minus(nb_pos[r], nb_pos[p]));
      // Two neighbours at one place make no triangle: no angle to list.
      if (dpr < 0.001f) continue;
      // Law of cosines, divided through by the two sides that meet at the angle. a1 is at the
      // central atom, opposite dpr; a2 is at neighbour r, opposite dip; a3, at p, is what remains
      // of 180. With dip 3, dir 4 and dpr 5, the cosines are 0 and 0.8, giving 90, about 36.87 and
      // about 53.13 degrees.
      const float a1 = numerics::Acosd_sp((dip / dir + dir / dip - dpr * dpr / (dip * dir)) * 0.5f);
      const float a2 = numerics::Acosd_sp((dpr / dir + dir / dpr - dip * dip / (dpr * dir)) * 0.5f);
      const float a3 = 180.0f - a1 - a2;
      // nb_atom holds atom numbers from 1, hence the subtraction.
      const std::string lp = Short(atoms.Atoms[static_cast<std::size_t>(nb_atom[p] - 1)].Label);
      const std::string lr = Short(atoms.Atoms[static_cast<std::size_t>(nb_atom[r] - 1)].Label);
      records::Write_Record(unit, "");
      records::Write_Formatted(
          unit, "(a,f8.4,a,f8.4,a,f8.4)",
          {"     Atm-1   Atm-2   Atm-3            d12 =", dip, "  d23 =", dir, "   d13 =", dpr});
      records::Write_Formatted(unit, "(7a,f8.3)", {"    (", lp, ")-(", li, ")-(", lr, "):", a1});
      records::Write_Formatted(unit, "(7a,f8.3)", {"    (", li, ")-(", lr, ")-(", lp, "):", a2});
      records::Write_Formatted(unit, "(7a,f8.3)", {"    (", li, ")-(", lp, ")-(", lr, "):", a3});
      records::Write_Formatted(unit, "(a,3f8.4,a,3f8.4)",
                               {"         (" + lp + ") :", nb_pos[p][0], nb_pos[p][1], nb_pos[p][2],
                                "  (" + lr + ") :", nb_pos[r][0], nb_pos[r][1], nb_pos[r][2]});
    }
  }
}

}  // namespace

void Calc_Dist_Angle_Listing(float dmax, float dangl, const vdl::cell::Cell_Type& cell,
                             const vdl::symmetry::Space_Group& spg, const vdl::atoms::Atom_List& atoms,
                             std::optional<std::int32_t> lun) {
  namespace geo = vdl::geometry;
  geo::Init_Err_Geometry();
  const std::int32_t natoms = std::min(atoms.N_Atoms, static_cast<std::int32_t>(atoms.Atoms.size()));
  std::int32_t max_coor = 0;
  // max_coor is passed in to be set here and later caps the neighbours of each atom, so this call
  // must come before the search.
  geo::Allocate_Coordination_Table(natoms, std::max(spg.General_Multiplicity, 1), dmax, max_coor);
  const bool out = lun.has_value() && *lun > 0;
  const std::int32_t unit = out ? *lun : 0;
  std::int32_t nmax[3];
  float q[3];
  // q turns a fractional difference along one axis into a distance between lattice planes, used
  // below as a cheap first test. nmax is the number of cells searched each way: dmax 3 with an
  // edge of 10 gives 2.8, rounded to 3, so shifts run from -3 to 3. The margin matters because
  // operator images are not brought back into the cell. The clamp bounds the value before it
  // becomes an integer.
  for (std::size_t m = 0; m < 3; ++m) {
    q[m] = 1.0f / cell.Rec_Lengths[m];
    nmax[m] = static_cast<std::int32_t>(
        std::lround(std::clamp(dmax / cell.Cell_Lengths[m] + 2.5f, 0.0f, 1000.0f)));
  }
  std::int32_t nops = std::min(spg.Num_Reduced_Ops, static_cast<std::int32_t>(spg.Operators.size()));
  // With code 2 the operators combined with the inversion centre are searched too, so 4 reduced
  // operators become 8, but never more than the list holds.
  if (spg.Centrosymmetry_Code == 2)
    nops = std::min(2 * spg.Num_Reduced_Ops, static_cast<std::int32_t>(spg.Operators.size()));
  if (out && spg.Centrosymmetry_Code == 2) Write_Inversion_Operators(unit, spg, nops);
  const std::string dash67 = "    " + std::string(67, '-');
  std::vector<Vec3R> taken, nb_pos;
  auto& table = geo::Coordination_Table;
  for (std::int32_t i = 0; i < natoms; ++i) {
    const auto& central = atoms.Atoms[static_cast<std::size_t>(i)];
    const Vec3R xo = central.Coords;
    const std::string li = Short(central.Label);
    if (out) {
      for (int e = 0; e < 2; ++e) records::Write_Record(unit, "");
      records::Write_Record(unit, dash67);
      records::Write_Formatted(unit, "(a,f8.4,a,a,3f8.4)",
                               {"    Distances less than", dmax, "  to atom: ", li, xo[0], xo[1], xo[2]});
      records::Write_Record(unit, dash67);
      for (int e = 0; e < 4; ++e) records::Write_Record(unit, "");
      records::Write_Record(
          unit,
          " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     "
          "Sym. op.");
      for (int e = 0; e < 2; ++e) records::Write_Record(unit, "");
    }
    std::vector<std::int32_t> nb_atom, nb_op;
    std::vector<float> nb_dist;
    std::vector<Vec3R> nb_trans;
    nb_pos.clear();
    bool full = false;
    for (std::int32_t k = 0; k < natoms && !full; ++k) {
      const auto& other = atoms.Atoms[static_cast<std::size_t>(k)];
      // Starting with xo keeps the central atom from being its own neighbour. The list restarts
      // for each atom k, so only images of the same atom are compared: two listed atoms at one
      // place both count as neighbours.
      taken.assign(1, xo);
      for (std::int32_t j = 0; j < nops && !full; ++j) {
        const Vec3R xx = vdl::symmetry::Apply_Op(spg.Operators[static_cast<std::size_t>(j)], other.Coords);
        for (std::int32_t s1 = -nmax[0]; s1 <= nmax[0] && !full; ++s1)
          for (std::int32_t s2 = -nmax[1]; s2 <= nmax[1] && !full; ++s2)
            for (std::int32_t s3 = -nmax[2]; s3 <= nmax[2] && !full; ++s3) {
              // An empty centring list still needs one pass, made with a zero vector. A list with
              // entries is used as it stands, so it must itself contain the zero vector for the
              // plain lattice translations to be tried.
              const std::size_t ncv = std::max<std::size_t>(spg.Centring_Vectors.size(), 1);
              for (std::size_t v = 0; v < ncv && !full; ++v) {
                const Vec3R cv = v < spg.Centring_Vectors.size() ? spg.Centring_Vectors[v] : Vec3R{};
                const Vec3R t{static_cast<float>(s1) + cv[0], static_cast<float>(s2) + cv[1],
                              static_cast<float>(s3) + cv[2]};
                const Vec3R x1{xx[0] + t[0], xx[1] + t[1], xx[2] + t[2]};
                bool far = false;
                // The separation across a set of lattice planes cannot exceed the full distance,
                // so one axis beyond dmax is enough to reject the image before the costlier tests.
                // With q 10 and dmax 5, a difference of 0.6 gives 6 and is skipped.
                for (std::size_t m = 0; m < 3; ++m) far = far || std::fabs(x1[m] - xo[m]) * q[m] > dmax;
                if (far) continue;
                // An atom on a symmetry element is reached by several operators; the first one to
                // give a position is the one recorded. The tolerance is a sum of fractional
                // differences, not a length.
                const bool seen = std::any_of(taken.begin(), taken.end(), [&](const Vec3R& p) {
                  return std::fabs(p[0] - x1[0]) + std::fabs(p[1] - x1[1]) + std::fabs(p[2] - x1[2]) <=
                         0.001f;
                });
                if (seen) continue;
                const float d = Length(cell, Minus(x1, xo));
                if (d < 0.001f || d > dmax) continue;
                // Tested before storing, so exactly max_coor neighbours are accepted and the next
                // one raises the error. The break leaves only the centring loop; full ends the
                // others.
                if (static_cast<std::int32_t>(nb_dist.size()) >= max_coor) {
                  geo::Set_Err_Geometry(" => Too many distances around atom: " + std::string(vdl::Used(li)));
                  full = true;
                  break;
                }
                taken.push_back(x1);
                nb_atom.push_back(k + 1);
                nb_op.push_back(j + 1);
                nb_dist.push_back(d);
                // t includes the centring vector, so the operator applied to the atom's
                // coordinates, plus t, gives the stored position.
                nb_trans.push_back(t);
                nb_pos.push_back(x1);
                if (out) {
                  const std::string frac = vdl::Padded(vdl::strings::Vector_To_Fractions_Short(t), 40);
                  records::Write_Formatted(
                      unit, "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)",
                      {" ", i + 1, k + 1, j + 1, "  (", li, ")-(", Short(other.Label), "):", d, "   ", x1[0],
                       x1[1], x1[2], "  " + frac, Op_Text(spg, j)});
                }
              }
            }
      }
    }
    // The atom that overflowed is not stored, though its distance lines may already be written,
    // and the atoms after it are not searched.
    if (full) return;
    const std::size_t c = nb_dist.size();
    // Rows are indexed from 0, while the atom and operator numbers stored in them count from 1. An
    // atom without neighbours gets a row of size zero.
    table.Resize_Atom(static_cast<std::size_t>(i), c);
    for (std::size_t n = 0; n < c; ++n) {
      table.Neighbour_Atom[static_cast<std::size_t>(i)][n] = nb_atom[n];
      table.Neighbour_Op[static_cast<std::size_t>(i)][n] = nb_op[n];
      table.Neighbour_Dist[static_cast<std::size_t>(i)][n] = nb_dist[n];
      table.Neighbour_Translation[static_cast<std::size_t>(i)][n] = nb_trans[n];
    }
    // Written as a negated comparison so that a dangl that is not a number also skips the angles.
    if (!(dangl > 0.001f) || !out) continue;
    Write_Angles(unit, dangl, cell, atoms, li, xo, nb_atom, nb_dist, nb_pos);
  }
}

}  // namespace vdl::patterns
