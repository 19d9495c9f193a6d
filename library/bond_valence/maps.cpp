/*
 * Computes two kinds of map for a test ion moved over a regular grid in the unit cell:
 * Make_BVEL_Map gives an energy, Make_BVS_Map a bond-valence sum. Both take the test species out
 * of a copy of the atoms (Find_Test_Ion), expand the rest by symmetry (Cell_List), and sum at each
 * grid point over those atoms and their lattice translations within Dist_Cutoff. The pair tables
 * are module state and must have been filled for the same species list beforehand: BVEL_Pair_Table
 * for the energy, BVS_Pair_Table for the valence. Results go to a text map and to a binary grid
 * file, and failures are reported through the module error.
 */
#include "vdl/bond_valence/maps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/atoms/cell_atoms.hpp"
#include "vdl/bond_valence/energy_tables.hpp"
#include "vdl/bond_valence/internal.hpp"
#include "vdl/bond_valence/pair_tables.hpp"
#include "vdl/bond_valence/tables.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/exports.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::bond_valence {

namespace {

using records::Item;

// The defaults describe an ion that was not found, so callers test t before using it as a 1-based
// index into the pair tables.
struct Test_Ion {
  int32_t t = 0;  // species index, 0 when no atom carries the test species
  float charge = 0.0f;
  float sign = 1.0f;
  float radius = 0.0f;
  std::string symbol;  // as stored in Species
};

// Names compared through this match whatever their case, and only their first four characters
// count.
std::string Upper4(std::string_view text) {
  return std::string(vdl::Used(strings::Upper_Copy(vdl::Fit(text, 4))));
}

// Copies the atoms into a working list, switches every atom of the test
// species inactive there and returns the test ion (the last matching atom).
Test_Ion Find_Test_Ion(const Atom_Species_List& list, std::string_view test_species, atoms::Atom_List& work) {
  // The smaller of the declared count and the real size, so that the copy below cannot run past
  // the end of Atoms.
  const int32_t n = std::min(list.Num_Atoms, static_cast<int32_t>(list.Atoms.size()));
  atoms::Allocate_Atom_List(n, work);
  std::copy(list.Atoms.begin(), list.Atoms.begin() + n, work.Atoms.begin());
  const std::string test = Upper4(test_species);
  Test_Ion ion;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t s = work.Atoms[i].Aux_Index[0];
    // An atom with an index outside the species list is passed over and keeps its Active flag; if
    // it is active, Cell_List reports it later.
    if (s < 1 || s > static_cast<int32_t>(list.Species.size())) continue;
    if (Upper4(list.Species[s - 1]) != test) continue;
    // Only the copy is changed. The test ion must not interact with the sites of its own species,
    // which it is meant to visit.
    work.Atoms[i].Active = false;
    ion.t = s;
    ion.charge = work.Atoms[i].Charge;
    // A zero charge counts as positive here, and the map loops treat the other atoms the same way.
    ion.sign = ion.charge < 0.0f ? -1.0f : 1.0f;
    ion.radius = list.Radii[s - 1];
    ion.symbol = list.Species[s - 1];
  }
  return ion;
}

// Every image in the cell of the active atoms; false (with the error set)
// when one of them has no species.
bool Cell_List(const Atom_Species_List& list, const symmetry::Space_Group& g, const atoms::Atom_List& work,
               atoms::Atom_List& cell_list) {
  atoms::Set_Atoms_In_Cell(g, work, cell_list, true);
  for (int32_t m = 0; m < std::min(cell_list.N_Atoms, static_cast<int32_t>(cell_list.Atoms.size())); ++m) {
    // The map loops use this index on Radii and the pair tables without a check of their own, so a
    // bad one has to stop the run here.
    const int32_t s = cell_list.Atoms[m].Aux_Index[0];
    if (s < 1 || s > list.Num_Species) {
      Set_Err_Bond_Valence("The atom " + std::string(vdl::Used(cell_list.Atoms[m].Label)) +
                           " is not in the Species Table");
      return false;
    }
  }
  return true;
}

// Lattice translations that bring an image within r of a point whose
// fractional coordinate is v along an axis of reciprocal length rec: the
// cut-off sphere spans r * rec in that coordinate, whatever the angles.
void Translation_Range(float v, float r, float rec, int32_t& lower, int32_t& upper) {
  // The casts truncate toward zero, so a negative lower end needs the extra -1. With v = 0.25, r =
  // 8 and rec = 0.1 the ends are -0.55 and 1.05, which give translations -1 to 1. The range is
  // complete for atoms with fractional coordinates from 0 up to 1 and for v not below 0, so that
  // hi is not negative.
  const float lo = v - r * rec, hi = v + r * rec;
  lower = lo > 0.0f ? static_cast<int32_t>(lo) : static_cast<int32_t>(lo) - 1;
  upper = static_cast<int32_t>(hi);
}

// The square root is the volume of a cell with the same angles and unit edges; fabs keeps rounding
// in a very flat cell from making its argument negative. A cell of 10 x 10 x 10 with right angles
// and 50 steps along each axis gives 0.2^3 = 0.008.
float Voxel_Volume(const cell::Cell_Type& c, int32_t nx, int32_t ny, int32_t nz) {
  const float ca = numerics::Cosd_sp(c.Cell_Angles[0]), cb = numerics::Cosd_sp(c.Cell_Angles[1]),
              cg = numerics::Cosd_sp(c.Cell_Angles[2]);
  return (c.Cell_Lengths[0] / static_cast<float>(nx)) * (c.Cell_Lengths[1] / static_cast<float>(ny)) *
         (c.Cell_Lengths[2] / static_cast<float>(nz)) *
         std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
}

// Opens the text map file; -1 (with the error set) when it cannot be created.
int32_t Open_Map(const std::string& name) {
  // A unit that is not positive means none was free; it ends in the same error as a failed open,
  // and callers go on only when the result is above 0.
  const int32_t unit = strings::Get_Free_Unit();
  if (unit > 0 &&
      records::Open(unit, name, {records::Open_Status::Replace, records::Open_Action::Write}) == records::Ok)
    return unit;
  Set_Err_Bond_Valence("Error opening the file: " + name + ": " + records::Open_Failure_Reason());
  return -1;
}

// Shared by both maps; kind changes just the first two lines.
void Write_Head(int32_t u, std::string_view kind, const std::string& symbol, const cell::Cell_Type& c,
                const symmetry::Space_Group& g, float cutoff) {
  records::Write_Formatted(u, "(a)", {std::string(kind) + " Map Calculations using Valenz Program"});
  records::Write_Formatted(u, "(a)",
                           {std::string(kind) + " Map for species " + std::string(vdl::Used(symbol))});
  records::Write_Formatted(u, "(a,3f12.4,3x,3f8.3)",
                           {"CELL ", c.Cell_Lengths[0], c.Cell_Lengths[1], c.Cell_Lengths[2],
                            c.Cell_Angles[0], c.Cell_Angles[1], c.Cell_Angles[2]});
  records::Write_Formatted(u, "(a)", {"SPGR  " + std::string(vdl::Used(g.HM_Symbol))});
  records::Write_Formatted(u, "(a,f10.4,a)", {" => Global distance cutoff:", cutoff, " angstroms"});
}

// The grid must be stored with x running fastest, then y, then z, as both maps fill it. Without
// values just the dimension lines are written, and the caller adds its own table of points.
void Write_Grid(int32_t u, const std::vector<float>& grid, int32_t nx, int32_t ny, int32_t nz, bool values) {
  records::Write_Formatted(u, "(a)",
                           {"! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  "});
  records::Write_Formatted(u, "(a,9i6)", {"GRID ", nx, ny, nz, 0, nx - 1, 0, ny - 1, 0, nz - 1});
  if (!values) return;
  records::Write_Formatted(u, "(a)", {"DENSITY_MAP"});
  // All values go out in one call, and the format is used again after each ten: 25 values take
  // three lines. The items are a second copy of the grid in memory while this runs.
  std::vector<Item> items(grid.begin(), grid.end());
  records::Write_Formatted(u, "(10g14.5)", items);
}

// k is 1-based, like the species indices of the atoms and pair tables.
std::string Species4(const Atom_Species_List& list, int32_t k) { return vdl::Padded(list.Species[k - 1], 4); }

void Write_Binary(const std::vector<float>& grid, int32_t nx, int32_t ny, int32_t nz,
                  const cell::Cell_Type& c, std::string_view title, const std::string& name) {
  exports::Write_Grid_Bin(grid, {nx, ny, nz}, c, title, name, "P");
}

}  // namespace

namespace {

// The heading of the energy map on unit u: the Morse parameters of each
// cation-anion pair, the principal quantum numbers (n_t of the test ion,
// pqn of each species), the atoms of the list (work) and of the cell
// (cell_list, nc of them) and the statistics of the mobile volume.
void Write_BVEL_Heading(int32_t u, const Atom_Species_List& list, const symmetry::Space_Group& SpG,
                        const cell::Cell_Type& Cell, const Test_Ion& ion, float Dist_Cutoff,
                        std::string_view Test_Species, float n_t, const std::vector<float>& pqn,
                        const atoms::Atom_List& work, const atoms::Atom_List& cell_list, int32_t nc,
                        const BVEL_Statistics* Statistics) {
  // Reads the parameters from the module table, so the heading shows the values the energies were
  // computed with as long as the table is not refilled in between.
  const auto& bt = BVEL_Pair_Table;
  Write_Head(u, "BVEL", ion.symbol, Cell, SpG, Dist_Cutoff);
  records::Write_Formatted(u, "(a)",
                           {" Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  "
                            "D0*[{exp(alpha(dmin-d))-1}^2-1]"});
  records::Write_Formatted(u, "(a)", {"   (data read from internal table or provided by the user)"});
  records::Write_Record(u, "");
  // Cations come before anions in the list, so this visits each cation-anion pair once; the
  // mirrored entries of the table hold the same values.
  for (int32_t ci = 1; ci <= list.Num_Cations; ++ci)
    for (int32_t aj = list.Num_Cations + 1; aj <= list.Num_Species; ++aj) {
      records::Write_Formatted(
          u, "(a,i3,a,a4,a,i3,a,a4)",
          {"   Type", ci, ": ", Species4(list, ci), " with type", aj, ": ", Species4(list, aj)});
      records::Write_Formatted(
          u, "(3(a,f9.5))",
          {"    D0  =", bt.D0(ci, aj), "       Rmin =", bt.Rmin(ci, aj), "  Alpha =", bt.Alpha(ci, aj)});
      records::Write_Formatted(
          u, "(3(a,f9.5),a)",
          {"  Av. Coord.=", bt.Av_Coord(ci, aj), "    R0  =", bt.R0(ci, aj),
           "   R-cutoff =", bt.R_Cutoff(ci, aj),
           "   => Reference: " + std::string(vdl::Used(detail::Reference_Text(ci, aj)))});
      records::Write_Formatted(
          u, "(2(a,a,a,f6.3,a))",
          {"   Cation (Eff. radius): ", Species4(list, ci), "(", list.Radii[ci - 1], ")   ",
           "   Anion  (Eff. radius): ", Species4(list, aj), "(", list.Radii[aj - 1], ")"});
      records::Write_Record(u, "");
    }
  // The quantum numbers are kept as floats for the Coulomb term and rounded back for printing; 0
  // shows an ion that the ion table lacks.
  records::Write_Formatted(
      u, "(a,i3,a)",
      {"   Principal Quantum Number (test ion): ", static_cast<int32_t>(std::lround(n_t)),
       " for species: " + std::string(vdl::Used(Test_Species))});
  for (int32_t s = 1; s <= list.Num_Species; ++s)
    records::Write_Formatted(u, "(a,i3,a)",
                             {"   Principal Quantum Number: ", static_cast<int32_t>(std::lround(pqn[s - 1])),
                              " for species: " + Species4(list, s)});
  records::Write_Formatted(u, "(a)", {" List of atoms  "});
  records::Write_Formatted(
      u, "(a)",
      {"      Label  Species       X           Y           Z         Biso     OccFactor    Occupancy "});
  for (int32_t a = 0; a < work.N_Atoms; ++a) {
    const atoms::Atom& at = work.Atoms[a];
    // The atoms of the test species were switched off in work and took no part in the sums, so
    // they are not listed.
    if (!at.Active) continue;
    records::Write_Formatted(u, "(a5,a6,a6,t20,6f12.5)",
                             {"Atom ", std::string(vdl::Used(at.Label)), " " + at.Scatt_Symbol, at.Coords[0],
                              at.Coords[1], at.Coords[2], at.Biso, at.Occ, at.Free_Values[0]});
  }
  records::Write_Formatted(u, "(/,a)", {" Expanded List of atoms  "});
  records::Write_Formatted(
      u, "(a)",
      {"    #      Label  Species     X           Y           Z         Biso     OccFactor    Occupancy "});
  // These are the symmetry images the sums ran over. The last column, Free_Values[0], is the
  // occupancy that weights each atom's terms.
  for (int32_t m = 0; m < nc; ++m) {
    const atoms::Atom& at = cell_list.Atoms[m];
    records::Write_Formatted(u, "(i5,3a6,t23,6f12.5)",
                             {m + 1, " Atom ", std::string(vdl::Used(at.Label)), " " + at.Scatt_Symbol,
                              at.Coords[0], at.Coords[1], at.Coords[2], at.Biso, at.Occ, at.Free_Values[0]});
  }
  // Null when the caller asked for no statistics; otherwise the fields must have been computed
  // before the heading is written.
  if (Statistics) {
    records::Write_Formatted(u, "(/,a,f10.4,a)",
                             {"Value of delta for volumen calculation:", Statistics->Delta, " eV"});
    records::Write_Formatted(
        u, "(a,f10.4,a)",
        {"Available volume for ion mobility in the unit cell:", Statistics->Avail_Volume, " angstroms^3"});
    // An available volume of 25 in a cell of 500 prints as 5 percent.
    records::Write_Formatted(u, "(a,f10.4,a)",
                             {"Volume  fraction for ion mobility in the unit cell:",
                              100.0f * Statistics->Avail_Volume / Cell.Direct_Volume, "%"});
    records::Write_Formatted(u, "(a,f10.4,a,i8)",
                             {"Minum Energy (in eV):", Statistics->Emin,
                              "  Number of pixels with Emin < Energy < Emin+Delta: ", Statistics->Npix});
  }
}

}  // namespace

// Needs BVEL_Pair_Table filled for this list. An empty atom list or a dimension below 1 returns
// with no error and no file. Map_Layout decides on the text map: unset writes none, true writes
// the block of grid values, false a table with one line for each point and its number of terms.
// Statistics, when given, supplies Delta and receives the other fields.
void Make_BVEL_Map(const Atom_Species_List& list, const symmetry::Space_Group& SpG,
                   const cell::Cell_Type& Cell, std::string_view File_Code, int32_t ndimx, int32_t ndimy,
                   int32_t ndimz, std::string_view Test_Species, float Dist_Cutoff,
                   BVEL_Statistics* Statistics, std::optional<bool> Map_Layout) {
  if (list.Num_Atoms < 1 || ndimx < 1 || ndimy < 1 || ndimz < 1) return;
  atoms::Atom_List work, cell_list;
  // The soft mode of Set_BVEL_Table frees this table when it finishes, so it may have to be built
  // again here.
  if (BV_Ion_Table.empty()) Set_BV_Ion_Table();
  // Principal quantum number of each species, 0 when the ion table lacks it.
  const std::string test = Upper4(Test_Species);
  std::vector<float> pqn(static_cast<std::size_t>(list.Num_Species), 0.0f);
  float n_t = 0.0f;
  for (int32_t i = 0; i < list.Num_Species; ++i) {
    const std::string s = Upper4(list.Species[i]);
    for (const BV_Ion& row : BV_Ion_Table)
      if (s == row.Symb) {
        pqn[i] = static_cast<float>(row.Principal_N);
        break;
      }
    // n_t stays 0 when the ion table lacks the test ion, and the Coulomb terms then all vanish.
    if (s == test) n_t = pqn[i];
  }
  const Test_Ion ion = Find_Test_Ion(list, Test_Species, work);
  if (ion.t == 0) {
    Set_Err_Bond_Valence("The point atom " + std::string(Test_Species) + " is not in the Species Table");
    return;
  }
  if (!Cell_List(list, SpG, work, cell_list)) return;

  // The first factor is widened so that the whole product is formed in size_t: 1300 points along
  // each axis already exceed the 32-bit range.
  const std::size_t npts = static_cast<std::size_t>(ndimx) * ndimy * ndimz;
  std::vector<float> energy(npts, 0.0f);
  std::vector<int16_t> count(npts, 0);
  const float dx = 1.0f / static_cast<float>(ndimx), dy = 1.0f / static_cast<float>(ndimy),
              dz = 1.0f / static_cast<float>(ndimz);
  const auto& bt = BVEL_Pair_Table;
  const int32_t nc = std::min(cell_list.N_Atoms, static_cast<int32_t>(cell_list.Atoms.size()));
  const double coulomb = static_cast<double>(14.399645f);
  for (int32_t k = 1; k <= ndimz; ++k)
    for (int32_t j = 1; j <= ndimy; ++j)
      for (int32_t i = 1; i <= ndimx; ++i) {
        // The points start at 0 and end one step short of 1, because the face at 1 repeats the
        // face at 0.
        const cell::Vec3R p = {static_cast<float>(i - 1) * dx, static_cast<float>(j - 1) * dy,
                               static_cast<float>(k - 1) * dz};
        int32_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) Translation_Range(p[a], Dist_Cutoff, Cell.Rec_Lengths[a], lo[a], hi[a]);
        float em = 0.0f, ec = 0.0f;
        int32_t contributions = 0;
        for (int32_t m = 0; m < nc; ++m) {
          const atoms::Atom& am = cell_list.Atoms[m];
          const float qm = am.Charge;
          const float sm = qm < 0.0f ? -1.0f : 1.0f;
          const int32_t u = am.Aux_Index[0];
          const float wm = am.Free_Values[0];
          // The range of the screening, taken from both radii: 0.76 and 1.40 give 2.16 * 0.74,
          // about 1.6.
          const float rho = (ion.radius + list.Radii[u - 1]) * 0.74f;
          // These entries matter only for atoms of opposite sign; Set_BVEL_Table fills
          // cation-anion pairs, and the branch for like signs below does not use them.
          const float amp = bt.D0(ion.t, u) * wm, rmin = bt.Rmin(ion.t, u), alpha = bt.Alpha(ion.t, u);
          // A species the ion table lacks has no principal number: no
          // Coulomb term for it rather than a division by zero.
          const float nn = n_t * pqn[u - 1];
          // The charge product is divided by the root of the two principal numbers: charges 1 and
          // 2 with numbers 2 and 3 give 2 / sqrt(6), about 0.816, at full occupancy.
          const float c = nn > 0.0f ? ion.charge * qm / std::sqrt(nn) * wm : 0.0f;
          // Value of the screened term at the cut-off. Subtracting it brings the term to zero
          // there, so the energy does not jump when an atom crosses the cut-off between two grid
          // points.
          const float shift = std::erfc(Dist_Cutoff / rho) / Dist_Cutoff;
          for (int32_t tz = lo[2]; tz <= hi[2]; ++tz)
            for (int32_t ty = lo[1]; ty <= hi[1]; ++ty)
              for (int32_t tx = lo[0]; tx <= hi[0]; ++tx) {
                const cell::Vec3R x = {am.Coords[0] + static_cast<float>(tx),
                                       am.Coords[1] + static_cast<float>(ty),
                                       am.Coords[2] + static_cast<float>(tz)};
                // A grid point can fall exactly on an atom; the lower bound keeps the division by
                // d finite.
                const float d = std::max(geometry::Calc_Distance(p, x, Cell), 1.0e-4f);
                // The translation ranges span a box around the sphere, so images in its corners
                // have to be dropped here.
                if (d > Dist_Cutoff) continue;
                ++contributions;
                if (sm == ion.sign) {
                  ec += (std::erfc(d / rho) / d - shift) * c;
                } else {
                  // At d = Rmin e is 0 and the term is -D0 times the occupancy, its lowest value.
                  // With Alpha = 2 and d = Rmin + 0.5, e is exp(-1) - 1 = -0.632 and the term
                  // rises to about -0.6 D0.
                  const float e = std::exp((rmin - d) * alpha) - 1.0f;
                  em += (e * e - 1.0f) * amp;
                }
              }
        }
        // x runs fastest: with ndimx = 10, the point i = 3, j = 2, k = 1 lands at 2 + 10 * 1 = 12.
        // Write_Grid and the table of points below depend on this order.
        const std::size_t at = static_cast<std::size_t>(i - 1) +
                               static_cast<std::size_t>(ndimx) * (static_cast<std::size_t>(j - 1) +
                                                                  static_cast<std::size_t>(ndimy) * (k - 1));
        energy[at] = static_cast<float>(static_cast<double>(em) + coulomb * static_cast<double>(ec));
        // Capped at the largest int16_t, since a long cut-off in a dense cell could otherwise wrap
        // round to a negative count.
        count[at] = static_cast<int16_t>(std::min(contributions, 32767));
      }

  if (Statistics) {
    Statistics->Npix = 0;
    Statistics->Emin = *std::min_element(energy.begin(), energy.end());
    // Delta is an input here. With Emin = -3.2 and Delta = 0.5 the points up to and including -2.7
    // count as reachable, and the volume is their number times the volume of one voxel.
    const float top = Statistics->Emin + Statistics->Delta;
    for (float v : energy)
      if (v <= top) ++Statistics->Npix;
    Statistics->Avail_Volume = static_cast<float>(Statistics->Npix) * Voxel_Volume(Cell, ndimx, ndimy, ndimz);
  }

  const std::string code(vdl::Used(File_Code));
  // With Map_Layout unset the file is not even opened, and -1 skips the text part without an
  // error.
  const int32_t u = Map_Layout ? Open_Map(code + ".map") : -1;
  if (u > 0) {
    Write_BVEL_Heading(u, list, SpG, Cell, ion, Dist_Cutoff, Test_Species, n_t, pqn, work, cell_list, nc,
                       Statistics);
    Write_Grid(u, energy, ndimx, ndimy, ndimz, *Map_Layout);
    if (!*Map_Layout) {
      records::Write_Formatted(u, "(a)", {"    X         Y         Z        Energy(eV)   #Contr.Terms"});
      // The loops repeat the storage order, so a running index is enough to find the energy and
      // the count of each point.
      std::size_t at = 0;
      for (int32_t k = 1; k <= ndimz; ++k)
        for (int32_t j = 1; j <= ndimy; ++j)
          for (int32_t i = 1; i <= ndimx; ++i, ++at)
            records::Write_Formatted(
                u, "(3f10.5,f14.6,i12)",
                {static_cast<float>(i - 1) * dx, static_cast<float>(j - 1) * dy,
                 static_cast<float>(k - 1) * dz, energy[at], static_cast<int32_t>(count[at])});
    }
    records::Close(u);
  }
  // Reached whether or not a text map was asked for or could be opened.
  Write_Binary(energy, ndimx, ndimy, ndimz, Cell, "Bond Valence Energy Landscape", code + "_bvel");
}

// Needs BVS_Pair_Table filled for this list. With Delta the map keeps the sum just at accepted
// points and is 0 elsewhere, and Avail_Volume, when given, receives their volume. Without Delta
// the map holds the sum at every point, Avail_Volume is left untouched, and a list of favourable
// positions is collected and written.
void Make_BVS_Map(const Atom_Species_List& list, const symmetry::Space_Group& SpG,
                  const cell::Cell_Type& Cell, std::string_view File_Code, int32_t ndimx, int32_t ndimy,
                  int32_t ndimz, std::string_view Test_Species, float Dist_Cutoff, std::optional<float> Delta,
                  float* Avail_Volume) {
  if (list.Num_Atoms < 1 || ndimx < 1 || ndimy < 1 || ndimz < 1) return;
  atoms::Atom_List work, cell_list;
  const Test_Ion ion = Find_Test_Ion(list, Test_Species, work);
  if (ion.t == 0) {
    Set_Err_Bond_Valence("The point atom " + std::string(Test_Species) + " is not in the Species Table");
    return;
  }
  if (!Cell_List(list, SpG, work, cell_list)) return;

  // The valence: the digit after the sign, as a magnitude.
  std::size_t p = ion.symbol.find('+');
  if (p == std::string::npos) p = ion.symbol.find('-');
  // Stays 0 when the symbol has no sign or ends with it; CA+2 and O-2 both give 2.
  float q = 0.0f;
  if (p != std::string::npos && p + 1 < ion.symbol.size())
    q = static_cast<float>(std::atoi(ion.symbol.substr(p + 1).c_str()));

  const std::size_t npts = static_cast<std::size_t>(ndimx) * ndimy * ndimz;
  std::vector<float> map(npts, 0.0f);
  // A possible site for the test ion: its fractional position, the valence sum there, and how far
  // that sum is from q.
  struct Candidate {
    cell::Vec3R x;
    float sum, mismatch;
  };
  std::vector<Candidate> cand;
  int32_t accepted = 0;
  const float dx = 1.0f / static_cast<float>(ndimx), dy = 1.0f / static_cast<float>(ndimy),
              dz = 1.0f / static_cast<float>(ndimz);
  const auto& d0 = BVS_Pair_Table.d0;
  const auto& b0 = BVS_Pair_Table.B0;
  const int32_t nc = std::min(cell_list.N_Atoms, static_cast<int32_t>(cell_list.Atoms.size()));
  std::size_t at = 0;
  for (int32_t k = 1; k <= ndimz; ++k)
    for (int32_t j = 1; j <= ndimy; ++j)
      for (int32_t i = 1; i <= ndimx; ++i, ++at) {
        const cell::Vec3R pt = {static_cast<float>(i - 1) * dx, static_cast<float>(j - 1) * dy,
                                static_cast<float>(k - 1) * dz};
        int32_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) Translation_Range(pt[a], Dist_Cutoff, Cell.Rec_Lengths[a], lo[a], hi[a]);
        float rep = 0.0f, s = 0.0f;
        for (int32_t n = 0; n < nc; ++n) {
          const atoms::Atom& an = cell_list.Atoms[n];
          const int32_t e = an.Aux_Index[0];
          const float sn = an.Charge < 0.0f ? -1.0f : 1.0f;
          const float wn = an.Free_Values[0];
          // Contact distance for the repulsion between ions of like sign, slightly below the sum
          // of the two radii.
          const float rho = (ion.radius + list.Radii[e - 1]) * 0.99f;
          for (int32_t tz = lo[2]; tz <= hi[2]; ++tz)
            for (int32_t ty = lo[1]; ty <= hi[1]; ++ty)
              for (int32_t tx = lo[0]; tx <= hi[0]; ++tx) {
                const cell::Vec3R x = {an.Coords[0] + static_cast<float>(tx),
                                       an.Coords[1] + static_cast<float>(ty),
                                       an.Coords[2] + static_cast<float>(tz)};
                const float d = std::max(geometry::Calc_Distance(pt, x, Cell), 1.0e-4f);
                if (d > Dist_Cutoff) continue;
                // Like signs add a steep repulsion, (rho / d)^18, and opposite signs a bond
                // valence weighted by occupancy: d0 = 1.5, B0 = 0.4 and d = 1.9 give exp(-1),
                // about 0.368.
                if (sn == ion.sign)
                  rep += detail::Power_18(rho / d);
                else
                  s += std::exp((d0(ion.t, e) - d) / b0(ion.t, e)) * wn;
              }
        }
        const float mismatch = std::fabs(s - q);
        if (Delta) {
          // Both tests must pass. For a single neighbour of like sign, a repulsion of at most 0.01
          // means a distance of at least about 1.29 rho, since 1.29^18 is close to 100.
          if (mismatch <= *Delta && rep <= 0.01f) {
            map[at] = s;
            ++accepted;
          }
          // Skips the collection of candidates and the unconditional store below, so a rejected
          // point keeps its 0.
          continue;
        }
        // The list holds at most ndimx candidates. Once it is full, existing entries are not
        // replaced by better ones either, though the map goes on being filled.
        if (mismatch < 0.15f && static_cast<int32_t>(cand.size()) < ndimx) {
          // Points closer than 0.8 to a listed candidate are taken as the same site, so that one
          // site does not fill the list with its neighbouring grid points.
          auto near = std::find_if(cand.begin(), cand.end(), [&](const Candidate& c) {
            return geometry::Calc_Distance(c.x, pt, Cell) < 0.8f;
          });
          // Of two points at one site the better match stays: for q = 1, a new sum of 1.04
          // replaces a stored 0.90, because 0.04 is less than 0.10.
          if (near == cand.end())
            cand.push_back({pt, s, mismatch});
          else if (std::fabs(q - near->sum) > mismatch)
            *near = {pt, s, mismatch};
        }
        map[at] = s;
      }

  // Receives 1-based positions in cand, hence the - 1 where the list is written. The candidates
  // themselves are not moved.
  std::vector<int32_t> order(cand.size(), 0);
  if (!Delta && !cand.empty()) {
    std::vector<float> mismatches;
    for (const Candidate& c : cand) mismatches.push_back(c.mismatch);
    numerics::SORT_R(mismatches, static_cast<int32_t>(cand.size()), order);
  }
  float volume = 0.0f;
  if (Delta && Avail_Volume) {
    volume = static_cast<float>(accepted) * Voxel_Volume(Cell, ndimx, ndimy, ndimz);
    *Avail_Volume = volume;
  }

  const std::string code(vdl::Used(File_Code));
  // Unlike the energy map, the text file is always attempted here; if it cannot be opened, the
  // binary grid is still written.
  const int32_t u = Open_Map(code + ".map");
  if (u > 0) {
    Write_Head(u, "BVS", ion.symbol, Cell, SpG, Dist_Cutoff);
    records::Write_Formatted(u, "(/,a,/,a,/)",
                             {" Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                              "   (data read from internal table or provided by the user)"});
    for (int32_t c = 1; c <= list.Num_Cations; ++c)
      for (int32_t a = list.Num_Cations + 1; a <= list.Num_Species; ++a)
        detail::Write_BVS_Pair_Lines(u, list, c, a);
    records::Write_Formatted(u, "(a)", {"! List ot atoms  "});
    // Lists the caller's atoms, the test species included, and not the working copy in which that
    // species is switched off.
    for (int32_t a = 0; a < std::min(list.Num_Atoms, static_cast<int32_t>(list.Atoms.size())); ++a) {
      const atoms::Atom& x = list.Atoms[a];
      records::Write_Formatted(
          u, "(a,t20,5f12.5)",
          {"Atom " + std::string(vdl::Used(x.Label)) + "  " + vdl::Padded(x.Scatt_Symbol, 4), x.Coords[0],
           x.Coords[1], x.Coords[2], x.Biso, x.Occ});
    }
    if (Delta && Avail_Volume) {
      records::Write_Formatted(u, "(/,a,f10.4,a)",
                               {"Value of delta for volumen calculation:", *Delta, " valence units"});
      records::Write_Formatted(
          u, "(a,f10.4,a)", {"Available volume for ion mobility in the unit cell:", volume, " angstroms^3"});
      records::Write_Formatted(
          u, "(a,f10.4,a)",
          {"Volume  fraction for ion mobility in the unit cell:", 100.0f * volume / Cell.Direct_Volume, "%"});
    }
    if (!Delta) {
      records::Write_Formatted(
          u, "(a)",
          {"! List ot favourable positions for inserting the species " + std::string(vdl::Used(ion.symbol))});
      // Follows the order found by the sort on mismatch; the number printed is the rank in it, not
      // the order in which the points were met.
      for (std::size_t m = 0; m < cand.size(); ++m) {
        const Candidate& c = cand[static_cast<std::size_t>(order[m] - 1)];
        records::Write_Formatted(u, "(a,i4,a,3f10.5,a,f8.3)",
                                 {"#", static_cast<int32_t>(m + 1), "  Position: (", c.x[0], c.x[1], c.x[2],
                                  ")  Valence: ", c.sum});
      }
    }
    Write_Grid(u, map, ndimx, ndimy, ndimz, true);
    records::Close(u);
  }
  Write_Binary(map, ndimx, ndimy, ndimz, Cell, "Bond Valence Map", code + "_bvs");
}

}  // namespace vdl::bond_valence
