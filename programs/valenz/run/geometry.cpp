// Valenz's bond-distance distributions and coordination-polyhedron
// distortions, both read from the coordination table of the distance
// calculation.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/records/records.hpp"
#include "valenz/run/run.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/coordination.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/state.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace valenz::run {

namespace {

namespace msg = vdl::messages;
namespace geo = vdl::geometry;
using V3 = vdl::math3d::Vec3<float>;

// Writes two reports to an output unit: bond distances grouped by pair of species, and shape
// figures for the polyhedron of neighbours around an atom. Both routines read the shared
// geo::Coordination_Table, so it must already be filled, with its atoms in the same order as the
// list passed in. Atom and operator numbers in that table count from 1 and are lowered by one
// before they index a vector. Text goes out through the Put helpers, with F building single lines
// and Place laying out the neighbour rows.
constexpr std::size_t Max_Distribution_Species = 20;
constexpr std::size_t Max_Pair_Distances = 8000;
constexpr float Group_Width = 0.001f;  // A

void Put(int unit, std::string_view line) { msg::Write_Line(unit, line); }

// One format can give several records, as with the "/" in the overflow message below, so each
// record is written as a line of its own.
void Put(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  int status = 0;
  for (const std::string& r : records::Write_Formatted_Records(
           format, std::span<const records::Item>(items.begin(), items.size()), &status, false))
    msg::Write_Line(unit, r);
}

std::string F(std::string_view format, std::initializer_list<records::Item> items) {
  return records::Formatted_Text(format, items);
}

V3 Times(const vdl::math3d::Mat3<float>& m, const V3& x) {
  V3 r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] += m[i][k] * x[k];
  return r;
}

float Length(const V3& a, const V3& b) {
  float s = 0.0f;
  for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// A row of fields at fixed columns (from 1); a field that runs into the
// next one's column is overwritten by it.
void Place(std::string& row, std::size_t column, std::string_view text) {
  // Growing the row first keeps column - 1 inside the string, which replace needs; the gap is
  // filled with blanks.
  if (row.size() < column - 1 + text.size()) row.resize(column - 1 + text.size(), ' ');
  row.replace(column - 1, text.size(), text);
  // Cuts whatever an earlier, longer field left to the right. A 23-character label field at column
  // 1 followed by 24 characters at column 10 leaves a row of 33.
  row.resize(column - 1 + text.size());
}

// f(N) of the volume f(N) r^3 of the ideal polyhedron of N vertices, 4 <= N <= 12.
constexpr std::array<float, 9> Ideal_Volume_Factor = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                                      2.0437f,    2.24f,      2.4f,       2.5362f};

// A charge of zero counts as positive, so two uncharged atoms have the same sign and are not taken
// as a bonded pair below.
int Sign(float charge) { return charge < 0.0f ? -1 : 1; }

}  // namespace

// Numbers the species in order of first appearance, marks which pairs occur in the table, then
// collects, sorts and groups the distances of each marked pair. A pair of different species is
// visited in both orders, each time with the distances seen from its first species. With no atoms
// nothing is written, not even the title.
void Calc_Bond_Distributions(const vdl::atoms::Atom_List& atoms, float dmax, int unit) {
  const std::size_t n = static_cast<std::size_t>(std::max(atoms.N_Atoms, 0));
  if (n == 0) return;
  Put(unit, "");
  Put(unit, "  ---------------------------------------------");
  Put(unit, F("(a,f6.3,a)", {"  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}"}));
  Put(unit, "  ---------------------------------------------");
  std::vector<std::string> symbols;
  std::vector<std::size_t> species(n);
  for (std::size_t a = 0; a < n; ++a) {
    // Upper case and a fixed width of two make "Pb" and "PB" one species and keep the printed
    // names aligned.
    const std::string s = vdl::Padded(vdl::Fit(vdl::strings::Upper_Copy(atoms.Atoms[a].Chem_Symbol), 2), 2);
    auto it = std::find(symbols.begin(), symbols.end(), s);
    if (it == symbols.end()) {
      if (symbols.size() == Max_Distribution_Species) {
        Put(unit, "");
        Put(unit, "Overflow the number of different species the program can use");
        return;
      }
      symbols.push_back(s);
      // push_back may move the vector's storage, so the iterator is taken afresh before the index
      // is worked out from it.
      it = symbols.end() - 1;
    }
    species[a] = static_cast<std::size_t>(it - symbols.begin());
  }
  const geo::Coordination_Table_Type& t = geo::Coordination_Table;
  // Atoms beyond the table's own count have no neighbour rows to read, so the loops over the table
  // stop at the smaller number.
  const std::size_t covered = std::min(n, static_cast<std::size_t>(std::max(t.Atom_Count, 0)));
  const std::size_t ns = symbols.size();
  // A flat ns by ns matrix: with three species, the pair p = 1, q = 2 is element 5.
  std::vector<int32_t> count(ns * ns, 0);
  for (std::size_t a = 0; a < covered; ++a)
    for (int32_t k = 0; k < t.Neighbour_Count[a]; ++k) {
      const std::size_t b = static_cast<std::size_t>(t.Neighbour_Atom[a][static_cast<std::size_t>(k)] - 1);
      // Counting both orders marks a pair even if the table holds it from one side. The counts
      // serve just as a zero test; the number printed is the size of d.
      ++count[species[a] * ns + species[b]];
      ++count[species[b] * ns + species[a]];
    }
  for (std::size_t p = 0; p < ns; ++p)
    for (std::size_t q = 0; q < ns; ++q) {
      if (count[p * ns + q] == 0) continue;
      std::vector<float> d;
      for (std::size_t a = 0; a < covered; ++a) {
        if (species[a] != p) continue;
        for (int32_t k = 0; k < t.Neighbour_Count[a]; ++k) {
          const auto kk = static_cast<std::size_t>(k);
          if (species[static_cast<std::size_t>(t.Neighbour_Atom[a][kk] - 1)] != q) continue;
          // Tested before the push, so 8000 distances still fit and the next one ends the whole
          // report; pairs already written stay in the output.
          if (d.size() == Max_Pair_Distances) {
            Put(unit, "(a,i6,/)",
                {"Overflow the number of distances the program can handle: ",
                 static_cast<int32_t>(Max_Pair_Distances)});
            return;
          }
          d.push_back(t.Neighbour_Dist[a][kk]);
        }
      }
      // The grouping below looks forward from the smallest distance and relies on ascending order.
      std::stable_sort(d.begin(), d.end());
      Put(unit, "");
      Put(unit, F("(a,i4)", {" Bond type: " + symbols[p] + " - " + symbols[q] + "      Num: ",
                             static_cast<int32_t>(d.size())}));
      Put(unit, "  Num. Bonds         Distance");
      for (std::size_t i = 0; i < d.size();) {
        // Distances are compared with the first of the group, not the previous one, so a group
        // cannot drift wider than Group_Width. 2.0000, 2.0008 and 2.0016 give two groups: two
        // bonds at 2.0000 and one at 2.0016.
        std::size_t j = i + 1;
        while (j < d.size() && d[j] - d[i] <= Group_Width) ++j;
        Put(unit, F("(a,i3,a,f12.4)", {"   ", static_cast<int32_t>(j - i), std::string(12, ' '), d[i]}));
        i = j;
      }
    }
}

// For each centre, keeps the neighbours of opposite charge sign within the radius limit, places
// them in Cartesian space, and derives the figures from the vertices' distances to their centroid.
// Atoms with fewer than three neighbours in the table are passed over.
void Calc_Polyhedra_Distortion(const vdl::bond_valence::Atom_Species_List& list,
                               const vdl::symmetry::Space_Group& group, const vdl::cell::Cell_Type& cell,
                               int unit) {
  const std::size_t n_atoms = static_cast<std::size_t>(std::max(list.Num_Atoms, 0));
  if (n_atoms == 0 || list.Atoms.empty()) return;
  Put(unit, "");
  Put(unit, "  -----------------------------------------------");
  Put(unit, "  ---- Distortion for Coordination Polyhedra ----");
  Put(unit, "  -----------------------------------------------");
  Put(unit, " ");
  // The tolerance is a percentage: 20 gives 1.2, so radii of 1.0 and 1.4 accept a distance up to
  // 2.88.
  const float factor = 1.0f + 0.01f * list.Tolerance;
  const geo::Coordination_Table_Type& t = geo::Coordination_Table;
  // Aux_Index[0] is a species number from 1; anything lower is read as 1, and a number past the
  // end of Radii gives a radius of zero.
  auto radius = [&](const vdl::atoms::Atom& a) {
    const auto s = static_cast<std::size_t>(std::max(a.Aux_Index[0], 1) - 1);
    return s < list.Radii.size() ? list.Radii[s] : 0.0f;
  };
  for (std::size_t i = 0; i < std::min(n_atoms, list.Atoms.size()); ++i) {
    if (i >= static_cast<std::size_t>(std::max(t.Atom_Count, 0))) break;
    // This counts neighbours before the charge and distance tests, so the coordination number
    // printed later can be smaller.
    const int32_t c = t.Neighbour_Count[i];
    if (c < 3) continue;
    const vdl::atoms::Atom& centre = list.Atoms[i];
    const V3 p = Times(cell.Cr_Orth_cel, centre.Coords);
    Put(unit, F("(a,5x,3f10.4,5x,3f10.4)",
                {" Central Atom (Fract. & Cartesian Coord.): " + std::string(vdl::Used(centre.Label)),
                 centre.Coords[0], centre.Coords[1], centre.Coords[2], p[0], p[1], p[2]}));
    Put(unit, F("(a,i3)", {" Atoms around for which distances are calculated: ", c}));
    Put(unit,
        " Label         Fract. Coord.          Symm. Operator             Traslation                     Ext. "
        "Coord.               Cartesian Coord.           Distance");
    std::vector<V3> v;
    for (int32_t k = 0; k < c; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      const std::size_t j = static_cast<std::size_t>(t.Neighbour_Atom[i][kk] - 1);
      if (j >= list.Atoms.size()) continue;
      const vdl::atoms::Atom& other = list.Atoms[j];
      const float d = t.Neighbour_Dist[i][kk];
      if (Sign(other.Charge) == Sign(centre.Charge)) continue;
      if (d > (radius(centre) + radius(other)) * factor) continue;
      const std::size_t s = static_cast<std::size_t>(t.Neighbour_Op[i][kk] - 1);
      const V3 tr = t.Neighbour_Translation[i][kk];
      // The table stores a neighbour as atom, operator and translation; applying the operator
      // first and then adding the translation gives the position of the actual image.
      V3 e = vdl::symmetry::Apply_Op(group.Operators[s], other.Coords);
      for (int q = 0; q < 3; ++q) e[q] += tr[q];
      const V3 cart = Times(cell.Cr_Orth_cel, e);
      v.push_back(cart);
      std::string row;
      Place(row, 1, "   " + vdl::Padded(vdl::Fit(other.Label, 20), 20));
      // Overwrites the label field from column 10 on, which leaves six characters of the label
      // visible after its three blanks.
      Place(row, 10, F("(3f8.4)", {other.Coords[0], other.Coords[1], other.Coords[2]}));
      Place(row, 38, s < group.Operator_Texts.size() ? std::string(vdl::Used(group.Operator_Texts[s])) : "");
      Place(row, 57, F("(3f9.4)", {tr[0], tr[1], tr[2]}));
      Place(row, 90, F("(3f8.4,5x,3f8.4,5x,f10.4)", {e[0], e[1], e[2], cart[0], cart[1], cart[2], d}));
      Put(unit, row);
    }
    const auto nv = static_cast<int32_t>(v.size());
    Put(unit, F("(a,i3)", {" Coordination number: ", nv}));
    const float vol = vdl::math3d::Polyhedron_Volume(nv, v, p);
    Put(unit, F("(a,f8.3)", {" Polyhedron volume: ", vol}));
    V3 centroid{}, bary{};
    vdl::math3d::Plane_And_Centroid(nv, v, centroid, bary);
    // Checked before the centroid is used. On an error the neighbour rows, coordination number and
    // volume are already out; the message goes to unit 6 and also to the report when that is
    // another unit, and the next atom follows.
    if (vdl::math3d::Err_Math3D) {
      const std::string m = std::string(9, ' ') + "=>" + std::string(vdl::Used(vdl::math3d::Err_Math3D_Mess));
      msg::Write_Line(6, m);
      if (unit != 6) Put(unit, m);
      continue;
    }
    std::vector<float> dk(v.size());
    // Distances run from the centroid, not the central atom, so av and sigma describe the
    // polyhedron itself while dc measures how far the atom sits off its centre.
    for (std::size_t k = 0; k < v.size(); ++k) dk[k] = Length(v[k], centroid);
    const float av = std::accumulate(dk.begin(), dk.end(), 0.0f) / static_cast<float>(nv);
    float ss = 0.0f;
    for (float x : dk) ss += (x - av) * (x - av);
    const float sigma = std::sqrt(ss / static_cast<float>(nv - 1));
    const float dc = Length(p, centroid);
    // The factor table starts at four vertices: six vertices take element 2, and av = 2 gives
    // 1.3333334 * 8 = 10.667. Outside 4 to 12 the real volume stands in, so the discrepancy comes
    // out as zero or, for a zero volume, not defined.
    const float vi = nv >= 4 && nv <= 12
                         ? Ideal_Volume_Factor[static_cast<std::size_t>(nv - 4)] * av * av * av
                         : vol;
    const float e = (av - dc) / av;
    // Back to fractional coordinates for printing, since the vertices were handed over as
    // Cartesian ones.
    const V3 cf = Times(cell.Orth_Cr_cel, centroid), bf = Times(cell.Orth_Cr_cel, bary);
    Put(unit, F("(a,3f10.4)", {" Centroid   coordinates: ", cf[0], cf[1], cf[2]}));
    Put(unit, F("(a,3f10.4)", {" Baricenter coordinates: ", bf[0], bf[1], bf[2]}));
    Put(unit, " Average distance from Centroid: " +
                  vdl::Trimmed(vdl::strings::Format_Value_Sigma(av, sigma, 20), vdl::Trim::Both));
    Put(unit, F("(a,f10.3)", {" Distance of the central atom to Centroid: ", dc}));
    Put(unit, F("(a,f10.3)", {" Linear eccentricity: ", dc / av}));
    Put(unit, F("(a,f10.3)", {" Linear  asphericity: ", sigma / av}));
    Put(unit, F("(a,f10.3)", {" Linear   sphericity: ", 1.0f - sigma / av}));
    Put(unit, F("(a,f10.3)", {" Volume of  coordination Polyhedron: ", vol}));
    Put(unit, F("(a,f10.3)", {" Volume of the idealized Polyhedron: ", vi}));
    // A flat polyhedron (three vertices) has neither volume: no factor.
    if (vi == 0.0f)
      Put(unit, " Volume   discrepancy factor (v%)  : not defined");
    else
      Put(unit, F("(a,f10.3)", {" Volume   discrepancy factor (v%)  : ", 100.0f * (vi - vol) / vi}));
    // With av = 2.0 and dc = 0.1, e is 0.95 and the result 1 - 0.857 = 0.143, against a linear
    // eccentricity of 0.05.
    Put(unit, F("(a,f10.3)", {" Volume eccentricity: ", 1.0f - e * e * e}));
    // A volume goes with the cube of a length, so a small relative spread counts three times:
    // sigma / av = 0.01 gives 0.03.
    Put(unit, F("(a,f10.3)", {" Volume  asphericity: ", 3.0f * sigma / av}));
    Put(unit, F("(a,f10.3)", {" Volume   sphericity: ", 1.0f - 3.0f * sigma / av}));
    Put(unit, " ");
  }
}

}  // namespace valenz::run
