/*
 * Lists the distances and angles around each atom of a list and fills Coordination_Table on the
 * way. The plain listing tries the operators, centring vectors and lattice translations directly;
 * the other one takes its neighbours from image bins and adds standard deviations, restraint lines
 * and CIF loops. Both clear the geometry error and allocate the table first, then handle one atom
 * at a time: its neighbours, then the angles from pairs of them. Distance and angle restraints and
 * CIF rows are collected in state structs during that loop and written after it by the Finish
 * functions.
 */
#include "vdl/geometry/distance_listing.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/lattice_family.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/internal.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::geometry {

namespace {

using records::Item;
constexpr double Rad_To_Deg = 57.29577951308232;
const std::string Dashes67 = "    " + std::string(67, '-');
const std::string Angle_Dashes = "   " + std::string(55, '-');
const std::string Cif_Rule = "#" + std::string(77, '=') + "#";

std::string Value_Text(float v, float s) { return strings::Format_Value_Sigma(v, s, 20); }
std::string Pad(std::string_view t, std::size_t n) { return vdl::Padded(t, n); }
// The value(sigma) text without its blanks, as a CIF value.
std::string Cif_Value(float v, float s) {
  std::string t = vdl::Trimmed(Value_Text(v, s), vdl::Trim::Trailing);
  // For an all-blank text the search gives npos; the min turns that into the length, so substr
  // returns an empty string instead of throwing.
  return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}
std::string Fractions(const Vec3R& t) {
  return strings::Vector_To_Fractions_Short(std::span<const float, 3>(t));
}

// One neighbour of the current atom as the listings and restraints use it.
struct Found {
  int32_t Atom = 0, Op = 0;  // 0-based
  // Z is the neighbour's fractional position and Sigma the deviations of the listed atom's
  // coordinates, not rotated by the operator. T is the lattice translation alone; Total_T adds the
  // translation part of the operator, so T = -1 with an operator shift of 0.5 gives -0.5.
  Vec3R Z{}, Sigma{}, T{}, Total_T{};
  float D = 0, S = 0;
  // Rotation number of the operator, 0 when no restraints are asked for.
  int32_t Rot = 0;
};

// The CIF site-symmetry code of operator op (1-based) and lattice
// translation t: "n_klm" with the digits 5 + t, or "n_k.l.m" when a digit
// would fall outside 0 to 9.
std::string Cif_Code(int32_t op, const Vec3R& t) {
  // Operator 3 with t = (0, -1, 2) gives the digits 5, 4, 7 and the code "3_547". With t = (5, 0,
  // 0) the first number is 10, which needs two characters, so the points go in: "3_10.5.5".
  int32_t d[3];
  bool single = true;
  for (int m = 0; m < 3; ++m) {
    d[m] = 5 + static_cast<int32_t>(std::lround(t[m]));
    single = single && d[m] >= 0 && d[m] <= 9;
  }
  std::string s = std::to_string(op) + "_";
  for (int m = 0; m < 3; ++m) s += (single || m == 0 ? "" : ".") + std::to_string(d[m]);
  return s;
}

// State of the restraints output; a Unit of -1 means it is off. Help and Dfix grow together, one
// entry each per distinct distance, while Afix has its own duplicate test. The help lines for
// angles are not kept here: they go to the unit as they are found, ahead of the collected lists.
struct Restraint_State {
  int Unit = -1;
  float Dist_Limit = 0, Angle_Limit = 45;
  std::vector<int32_t> Rot;  // rotation number per operator
  std::vector<std::string> Help, Dfix, Afix;
};

// Finished rows for the two CIF loops, held back because bonds and angles turn up interleaved atom
// by atom whereas each loop needs its rows together. A Unit of -1 means no CIF output.
struct Cif_State {
  int Unit = -1;
  std::vector<std::string> Bonds, Angles;
};

// Opens the file, writes the preamble and fills Rot with one number per operator, in operator
// order, so that it can be indexed by the 0-based operator of a neighbour. On a failed open it
// sets the geometry error and returns false before anything is written.
bool Start_Restraints(Restraint_State& r, const vdl::symmetry::Space_Group& g, const std::string& file) {
  if (records::Open(r.Unit, file, {records::Open_Status::Replace, records::Open_Action::Write}) !=
      records::Ok) {
    Set_Err_Geometry(" => Error opening the restraints file: " + file);
    return false;
  }
  for (const char* t :
       {" FILE with lines for soft distance and angle constraints (restraints).",
        " It is intended to help editing PCR files with restraints by pasting, ",
        " after correcting the values as wished, to the appropriate lines.  ",
        " Lines with repeated identical distances have been excluded because symmetry ",
        " already force a hard constraint.",
        " Accidental coincidences have also been excluded, check that in list of distances! "})
    records::Write_Formatted(r.Unit, "(A)", {t});
  records::Write_Formatted(r.Unit, "(/,A)", {" Warning! "});
  records::Write_Formatted(
      r.Unit, "(A,/,A,/)",
      {" Symmetry constrained angles have not been eliminated,", " this has to be performed by hand!"});
  // The symmetry error state is saved around the lookups and put back afterwards, so whatever they
  // do to it does not reach the caller.
  const bool saved_err = vdl::symmetry::Err_Symmetry;
  const std::string saved_mess = vdl::symmetry::Err_Symmetry_Mess;
  // The search range in the rotation table depends on the axes: entries 25 to 36 for hexagonal
  // axes, 1 to 24 otherwise.
  const int32_t first = g.Hexagonal_Axes ? 25 : 1, last = g.Hexagonal_Axes ? 36 : 24;
  for (int32_t k = 0; k < g.General_Multiplicity && static_cast<std::size_t>(k) < g.Operators.size(); ++k) {
    int32_t n = 0;
    vdl::symmetry::Find_Rotation_Number(g.Operators[static_cast<std::size_t>(k)].Rotation, first, last, n);
    r.Rot.push_back(n);
  }
  vdl::symmetry::Err_Symmetry = saved_err;
  vdl::symmetry::Err_Symmetry_Mess = saved_mess;
  return true;
}

// Writes the cell and symmetry part at once. The unit is neither opened here nor closed in
// Finish_Cif, so it has to be open already and stays the caller's.
void Start_Cif(const Cif_State& c, const vdl::symmetry::Space_Group& g) {
  auto w = [&](const std::string& t) { records::Write_Formatted(c.Unit, "(A)", {t}); };
  w(" ");
  w(Cif_Rule);
  w("#                      UNIT CELL INFORMATION                                  #");
  w(Cif_Rule);
  const std::string crystal_system = vdl::Trimmed(g.Crystal_System, vdl::Trim::Trailing);
  // A question mark is the CIF notation for an unknown value; an empty field would leave the data
  // name without one.
  w("_symmetry_cell_setting                " + (crystal_system.empty() ? std::string("?") : crystal_system));
  w("_symmetry_space_group_name_H-M       '" + vdl::Trimmed(g.HM_Symbol, vdl::Trim::Trailing) + "'");
  w("_symmetry_space_group_name_Hall      '" + vdl::Trimmed(g.Hall_Symbol, vdl::Trim::Trailing) + "'");
  w(" ");
  w("loop_");
  w("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  for (int32_t k = 0; k < g.General_Multiplicity && static_cast<std::size_t>(k) < g.Operator_Texts.size();
       ++k)
    w("'" + vdl::Trimmed(g.Operator_Texts[static_cast<std::size_t>(k)], vdl::Trim::Trailing) + "'");
  w(" ");
  w(Cif_Rule);
  w("#                       MOLECULAR GEOMETRY                                    #");
  w(Cif_Rule);
}

// Keeps a distance unless it is beyond the limit or the same pair of labels already has it. Two
// distances count as the same when distance and deviation agree as printed, to four decimals, so
// symmetry copies of a bond collapse into one line whichever atom comes first.
void Restraint_Distance(Restraint_State& r, const std::string& label_i, const std::string& label_j,
                        const Found& f) {
  if (f.D > r.Dist_Limit) return;
  // The duplicate test below reads this text by column, so the format and the offsets must change
  // together: the labels sit at 0 and 6, four characters each, and the distance with its deviation
  // starts at 50, after the rotation number and the translations.
  const std::string help = records::Write_Formatted("(A4,2X,A4,I5,3F10.5,5X,2F7.4)",
                                                    {Pad(label_i, 4), Pad(label_j, 4), f.Rot, f.Total_T[0],
                                                     f.Total_T[1], f.Total_T[2], f.D, f.S})
                               .front();
  const std::string h = Pad(help, 132);
  for (const std::string& old : r.Help) {
    const std::string o = Pad(old, 132);
    // The labels match in the same or in swapped order: a stored Fe1, O2 also covers a new O2,
    // Fe1.
    const bool same_atoms = (o.compare(0, 4, h, 0, 4) == 0 && o.compare(6, 4, h, 6, 4) == 0) ||
                            (o.compare(0, 4, h, 6, 4) == 0 && o.compare(6, 4, h, 0, 4) == 0);
    if (same_atoms && o.compare(50, 82, h, 50, 82) == 0) return;
  }
  r.Help.push_back(help);
  std::string dfix =
      records::Write_Formatted("(A,2F9.5,A)", {"DFIX ", f.D, f.S, "  " + label_i + "  " + label_j}).front();
  // The code is built from the operator and the lattice translation alone, whereas the help line
  // shows the total translation.
  r.Dfix.push_back(dfix + vdl::symmetry::Get_Sym_Code(f.Op + 1, f.T));
}

void Cif_Distance(Cif_State& c, const std::string& label_i, const std::string& label_j, const Found& f) {
  // The fields follow the order of the headings in Finish_Cif: two labels, distance, symmetry of
  // the second site, publication flag. No duplicates are removed, so a bond between two listed
  // atoms appears once from each end.
  c.Bonds.push_back(label_i + " " + label_j + " " + Cif_Value(f.D, f.S) + " " + Cif_Code(f.Op + 1, f.T) +
                    " ?");
}

// The AFIX candidate is dropped when a stored line agrees with it up to its
// first "_" (its whole length without one).
void Add_Afix(Restraint_State& r, const std::string& line) {
  const std::size_t u = line.find('_');
  const std::size_t p = u == std::string::npos ? line.size() : u;
  // The line stored first is the one that stays, so the list keeps the order in which the angles
  // were found.
  for (const std::string& old : r.Afix)
    if (Pad(old, p) == line.substr(0, p)) return;
  r.Afix.push_back(line);
}

// The triangle of the central atom i and two of its neighbours j and k: sides, angles at the
// corners and their deviations. J and K point into the caller's vector of neighbours, so that
// vector must not grow while a Triangle is in use.
struct Triangle {
  const Found* J;
  const Found* K;
  float A, Sa, B, Sb, C, Sc;  // i-j, i-k, j-k
  float At_I, S_I, At_J, S_J, At_K, S_K;
};

// Offers up to four restraints per triangle: the angle at j, the angle at k, and the angle at i
// written from either end. Each one that passes goes straight to the unit as a help line and to
// the Afix list as a candidate.
void Restraint_Angles(Restraint_State& r, const std::string& label_i, const std::string& n_j,
                      const std::string& n_k, const Triangle& t) {
  const Found &j = *t.J, &k = *t.K;
  const std::string fmt = "(3(A6,1X),I3,I4,1X,3F8.4,1X,3F8.4,2F7.2)";
  auto help = [&](const std::string& a, const std::string& b, const std::string& c, int32_t r1, int32_t r2,
                  const Vec3R& t1, const Vec3R& t2, float ang, float sig) {
    records::Write_Formatted(
        r.Unit, fmt,
        {Pad(a, 6), Pad(b, 6), Pad(c, 6), r1, r2, t1[0], t1[1], t1[2], t2[0], t2[1], t2[2], ang, sig});
  };
  // Listing names start with blanks for alignment; they are removed where a neighbour takes the
  // first column. An all-blank name becomes empty.
  auto lead_trim = [](const std::string& s) {
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
  };
  // True for a neighbour with rotation number 1 and no total translation, which is the atom as it
  // stands in the list.
  auto at_origin = [](const Found& f) {
    return f.Rot == 1 && std::fabs(f.Total_T[0]) + std::fabs(f.Total_T[1]) + std::fabs(f.Total_T[2]) < 0.001f;
  };
  const bool a = t.At_J >= r.Angle_Limit, b = t.At_K >= r.Angle_Limit;
  // The first atom of an AFIX line carries no symmetry code, so the angle at i can start from a
  // neighbour only when that neighbour is untransformed. If both are, the angle is listed from
  // each end.
  const bool c = t.At_I >= r.Angle_Limit && at_origin(j), d = t.At_I >= r.Angle_Limit && at_origin(k);
  if (a) help(label_i, n_j, n_k, j.Rot, k.Rot, j.Total_T, k.Total_T, t.At_J, t.S_J);
  if (b) help(label_i, n_k, n_j, k.Rot, j.Rot, k.Total_T, j.Total_T, t.At_K, t.S_K);
  if (c) help(lead_trim(n_j), label_i, n_k, 1, k.Rot, j.Total_T, k.Total_T, t.At_I, t.S_I);
  if (d) help(lead_trim(n_k), " " + label_i, n_j, 1, j.Rot, k.Total_T, j.Total_T, t.At_I, t.S_I);
  auto afix = [&](float ang, float sig, const std::string& rest) {
    return records::Write_Formatted("(A,2F9.3,A)", {"AFIX ", ang, sig, rest}).front();
  };
  const std::string code_j = vdl::symmetry::Get_Sym_Code(j.Op + 1, j.T);
  const std::string code_k = vdl::symmetry::Get_Sym_Code(k.Op + 1, k.T);
  // Only trailing blanks go; the leading ones from Listing_Name remain and become part of the
  // spacing of the AFIX lines.
  const std::string tj = vdl::Trimmed(n_j, vdl::Trim::Trailing), tk = vdl::Trimmed(n_k, vdl::Trim::Trailing);
  if (a) Add_Afix(r, afix(t.At_J, t.S_J, "  " + label_i + " " + tj) + code_j + " " + tk + code_k);
  if (b) Add_Afix(r, afix(t.At_K, t.S_K, "  " + label_i + " " + tk) + code_k + " " + tj + code_j);
  if (c) Add_Afix(r, afix(t.At_I, t.S_I, " " + tj + "  " + label_i) + " " + tk + code_k);
  if (d) Add_Afix(r, afix(t.At_I, t.S_I, " " + tk + "  " + label_i) + " " + tj + code_j);
}

// Writes the three collected lists, each after its count, and closes the unit, so it must be the
// last call that uses this state. The first two counts agree because Help and Dfix are extended
// together.
void Finish_Restraints(const Restraint_State& r) {
  const int u = r.Unit;
  records::Write_Formatted(
      u, "(/,A,I5)", {"=> Total number of independent distances: ", static_cast<int32_t>(r.Help.size())});
  records::Write_Formatted(u, "(A,/)", {"   List of possible restraints: "});
  records::Write_Formatted(u, "(A)", {" At1   At2  ITnum     T1        T2        T3          DIST   SIGMA"});
  for (const std::string& h : r.Help) records::Write_Formatted(u, "(2X,A)", {h});
  records::Write_Formatted(u, "(/,A)", {"   ========================================= "});
  records::Write_Formatted(u, "(A)", {"   List of possible restraints in VDF format "});
  records::Write_Formatted(u, "(A,/)", {"   ========================================= "});
  records::Write_Formatted(
      u, "(/,A,I5)",
      {"=> Total number of independent distance restraints: ", static_cast<int32_t>(r.Dfix.size())});
  for (const std::string& d : r.Dfix) records::Write_Formatted(u, "(A)", {d});
  records::Write_Formatted(
      u, "(/,A,I5)", {"=> Total number of possible angle restraints: ", static_cast<int32_t>(r.Afix.size())});
  for (const std::string& a : r.Afix) records::Write_Formatted(u, "(A)", {a});
  records::Close(u);
}

void Finish_Cif(const Cif_State& c) {
  auto w = [&](const std::string& t) { records::Write_Formatted(c.Unit, "(A)", {t}); };
  // A CIF loop needs at least one row, so the headings are left out when there is nothing to put
  // under them.
  if (!c.Bonds.empty()) {
    for (const char* t :
         {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
          "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
      w(t);
    for (const std::string& b : c.Bonds) w(b);
  }
  if (!c.Angles.empty()) {
    for (const char* t :
         {"", "loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
          "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
          "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
      w(t);
    for (const std::string& a : c.Angles) w(a);
  }
}

}  // namespace

// Searches directly over atoms, operators, centring vectors and translations, so the work grows
// with the square of the number of atoms. The table is filled with or without a listing unit; a
// missing unit, or one that is not positive, just turns the printing off.
void Write_Distances_And_Angles(float dmax, float dangl, const vdl::cell::Cell_Type& cell,
                                const vdl::symmetry::Space_Group& group, const vdl::atoms::Atom_List& atoms,
                                std::optional<int> listing_unit) {
  Init_Err_Geometry();
  const std::size_t n = vdl::atoms::Atoms_In_Use(atoms);
  int32_t capacity = 0;
  Allocate_Coordination_Table(static_cast<int32_t>(n), group.General_Multiplicity, dmax, capacity);
  Coordination_Table_Type& table = Coordination_Table;
  const bool listing = listing_unit && *listing_unit > 0;
  const int lu = listing ? *listing_unit : -1;
  // With centrosymmetry code 2 the inverted operators are used as well: 4 reduced operators make
  // 8. Centring is left to its own loop below, and the clamp keeps the index inside the operator
  // vector.
  int32_t nops = group.Centrosymmetry_Code == 2 ? 2 * group.Num_Reduced_Ops : group.Num_Reduced_Ops;
  nops = std::clamp<int32_t>(nops, 0, static_cast<int32_t>(group.Operators.size()));
  if (listing && group.Centrosymmetry_Code == 2) {
    records::Write_Formatted(lu, "(/,A)", {" => Symmetry operators combined with inversion centre:"});
    for (const std::string& l : detail::Inversion_Operator_Lines(group))
      records::Write_Formatted(lu, "(A)", {l});
  }
  std::vector<Vec3R> centring(group.Centring_Vectors.begin(),
                              group.Centring_Vectors.begin() +
                                  std::clamp<int32_t>(group.Num_Centring_Vectors, 0,
                                                      static_cast<int32_t>(group.Centring_Vectors.size())));
  // Without a zero vector the centring loop would have no pass and no neighbour would be found.
  if (centring.empty()) centring.push_back(Vec3R{});
  std::array<int32_t, 3> nt{};
  Vec3R q{};
  for (int m = 0; m < 3; ++m) {
    // The number of cells to try in each direction, with a margin for atoms outside the cell: dmax
    // 3 and an edge of 6 give 0.5 + 2.5 = 3, so the translations run from -3 to 3.
    nt[m] = static_cast<int32_t>(std::lround(dmax / cell.Cell_Lengths[m] + 2.5f));
    // The inverse reciprocal length is the spacing of the lattice planes. A fractional difference
    // times this spacing is at most the true distance, which allows the cheap rejection below: a
    // difference of 0.9 at spacing 5 is 4.5 and fails a dmax of 4 without the full calculation.
    q[m] = 1.0f / cell.Rec_Lengths[m];
  }
  const std::string angle_fmt =
      "(3(\"    (\",a,\")-(\",a,\")-(\",a,\"):\",F8.3,/),\"         (\",a,\") :\",3F8.4,\"  (\",a,\") :\",3F8.4)";
  struct Near {
    int32_t Atom;
    Vec3R Z, T;
    float D;
  };
  std::vector<Near> found;
  for (std::size_t i = 0; i < n; ++i) {
    const vdl::atoms::Atom& at = atoms.Atoms[i];
    const std::string n_i = Pad(at.Label, 5);
    const Vec3R& x = at.Coords;
    if (listing) {
      records::Write_Formatted(lu, "(/,/,A)", {Dashes67});
      records::Write_Formatted(lu, "(A,F8.4,A,A,3F8.4)",
                               {"    Distances less than", dmax, "  to atom: ", n_i, x[0], x[1], x[2]});
      records::Write_Formatted(lu, "(A,/,/)", {Dashes67});
      records::Write_Formatted(
          lu, "(/,/,A,/,/)",
          {" Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op."});
    }
    found.clear();
    table.Resize_Atom(i, 0);
    for (std::size_t j = 0; j < n; ++j) {
      // Positions already used for this atom j, starting with the central atom so that it is not
      // its own neighbour. An atom on a special position is reached by several operators; the
      // first one is listed and the others are skipped. The list starts afresh for each j, so
      // different atoms sharing a site are kept apart.
      std::vector<Vec3R> taken{x};
      for (int32_t k = 0; k < nops; ++k) {
        const Vec3R y = vdl::symmetry::Apply_Op(group.Operators[static_cast<std::size_t>(k)],
                                                atoms.Atoms[j].Coords);
        for (const Vec3R& c : centring)
          for (int32_t t1 = -nt[0]; t1 <= nt[0]; ++t1)
            for (int32_t t2 = -nt[1]; t2 <= nt[1]; ++t2)
              for (int32_t t3 = -nt[2]; t3 <= nt[2]; ++t3) {
                // The centring vector is part of the translation, so the stored and printed values
                // can be fractions such as 0.5.
                const Vec3R t{c[0] + static_cast<float>(t1), c[1] + static_cast<float>(t2),
                              c[2] + static_cast<float>(t3)};
                const Vec3R z{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
                if (std::fabs(z[0] - x[0]) * q[0] > dmax || std::fabs(z[1] - x[1]) * q[1] > dmax ||
                    std::fabs(z[2] - x[2]) * q[2] > dmax)
                  continue;
                if (std::any_of(taken.begin(), taken.end(), [&](const Vec3R& s0) {
                      return std::fabs(s0[0] - z[0]) + std::fabs(s0[1] - z[1]) + std::fabs(s0[2] - z[2]) <=
                             0.001f;
                    }))
                  continue;
                const float d = Calc_Distance(x, z, cell);
                if (d > dmax || d < 0.001f) continue;
                // Tested before anything is added, so the table stays within its limit. On
                // overflow the entries found so far remain and the listing ends at this atom.
                if (static_cast<int32_t>(found.size()) >= table.Max_Neighbours) {
                  Set_Err_Geometry(std::string(Too_Many_Distances_Message) + n_i);
                  return;
                }
                taken.push_back(z);
                found.push_back({static_cast<int32_t>(j), z, t, d});
                table.Neighbour_Atom[i].push_back(static_cast<int32_t>(j + 1));
                table.Neighbour_Op[i].push_back(0);
                table.Neighbour_Dist[i].push_back(d);
                table.Neighbour_Dist_Sigma[i].push_back(0.0f);
                table.Neighbour_Translation[i].push_back(t);
                table.Neighbour_Count[i] = static_cast<int32_t>(found.size());
                if (listing) {
                  const auto uk = static_cast<std::size_t>(k);
                  const std::string op_text = uk < group.Operator_Texts.size()
                                                  ? vdl::Trimmed(group.Operator_Texts[uk],
                                                                 vdl::Trim::Trailing)
                                                  : "";
                  records::Write_Formatted(lu, "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)",
                                           {" ", static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1),
                                            k + 1, "  (", n_i, ")-(", Pad(atoms.Atoms[j].Label, 5), "):", d,
                                            "   ", z[0], z[1], z[2], "  " + Pad(Fractions(t), 40), op_text});
                }
              }
      }
    }
    // Angles exist just as printed text here, so without a listing there is nothing to compute.
    // The negated comparison also skips a NaN limit.
    if (!(dangl > 0.001f) || !listing) continue;
    records::Write_Formatted(lu, "(/,/,A)", {Angle_Dashes});
    records::Write_Formatted(lu, "(A,A,3F8.4)", {"   -  Angles around atom: ", n_i, x[0], x[1], x[2]});
    records::Write_Formatted(lu, "(A,/)", {Angle_Dashes});
    for (std::size_t p = 0; p < found.size(); ++p) {
      if (found[p].D < 0.001f || found[p].D > dangl) continue;
      // Starting at p + 1 takes each pair once: four neighbours in range give six triangles.
      for (std::size_t r = p + 1; r < found.size(); ++r) {
        if (found[r].D < 0.001f || found[r].D > dangl) continue;
        const float a = found[p].D, b = found[r].D, c = Calc_Distance(found[p].Z, found[r].Z, cell);
        // The two neighbours practically coincide; c is a divisor below, so the triangle is
        // skipped.
        if (c < 0.0001f) continue;
        // The law of cosines with the quotients written out. For a = b = 2 and c = 2.8284 the
        // bracket is 1 + 1 - 2 = 0, which gives 90 degrees at i; the next line gives 45 at k.
        const float at_i = numerics::Acosd_sp((a / b + b / a - c * c / a / b) * 0.5f);
        const float at_k = numerics::Acosd_sp((c / b + b / c - a * a / c / b) * 0.5f);
        // Taken from the angle sum, which saves a third arccosine and makes the three angles add
        // up to 180.
        const float at_j = 180.0f - at_i - at_k;
        const std::string n_j = Pad(atoms.Atoms[static_cast<std::size_t>(found[p].Atom)].Label, 5);
        const std::string n_k = Pad(atoms.Atoms[static_cast<std::size_t>(found[r].Atom)].Label, 5);
        // Atm-2 is the central atom, so d12 and d23 are its distances to the two neighbours and
        // d13 is the side between them.
        records::Write_Formatted(
            lu, "(/,3(A,F8.4))",
            {"     Atm-1   Atm-2   Atm-3            d12 =", a, "  d23 =", b, "   d13 =", c});
        const Vec3R &zj = found[p].Z, &zk = found[r].Z;
        // In each of the three angle lines the middle name is the corner: first i, then k, then j.
        // The last line gives the positions of the two neighbours.
        records::Write_Formatted(lu, angle_fmt,
                                 {n_j, n_i,  n_k, at_i,  n_i,   n_k,   n_j, at_k,  n_i,   n_j,
                                  n_k, at_j, n_j, zj[0], zj[1], zj[2], n_k, zk[0], zk[1], zk[2]});
      }
    }
  }
}

// Pads a label to the six-character column, indented by its length: "O" becomes two blanks, O and
// three blanks, "Fe1" gets one blank in front and two behind. Empty labels and those of six or
// more characters get no indent.
std::string Listing_Name(std::string_view label) {
  const std::size_t n = vdl::Used(label).size();
  std::string s(label);
  if (n == 1)
    s = "  " + s;
  else if (n >= 2 && n <= 5)
    s = " " + s;
  return Pad(s, 6);
}

// Each of the three outputs, listing, restraints and CIF, is independent of the others, and the
// table is filled even with none of them. The order matters: table and derivatives first, then the
// output headers, then the loop over the atoms, then the collected lists.
void Write_Distances_And_Restraints(float dmax, float dangl, const vdl::cell::Cell_Type& cell,
                                    const vdl::symmetry::Space_Group& group,
                                    const vdl::atoms::Atom_List& atoms, std::optional<int> listing_unit,
                                    const Restraint_Options& options) {
  Init_Err_Geometry();
  const std::size_t n = vdl::atoms::Atoms_In_Use(atoms);
  int32_t capacity = 0;
  Allocate_Coordination_Table(static_cast<int32_t>(n), group.General_Multiplicity, dmax, capacity);
  Coordination_Table_Type& table = Coordination_Table;
  // The deviation of a distance depends on the cell as well as on the coordinates; these
  // derivatives are computed once and passed to each Calc_Distance_Sigma call.
  vdl::cell::Cr_Orth_Derivatives deriv{};
  vdl::cell::Get_Cr_Orth_Derivatives(cell, deriv, std::string(1, cell.Cart_Frame));
  const bool listing = listing_unit && *listing_unit > 0;
  const int lu = listing ? *listing_unit : -1;

  Restraint_State rs;
  if (options.Restraints_Unit) {
    rs.Unit = *options.Restraints_Unit;
    // Without limits of their own, distance restraints reach as far as the listing and angle
    // restraints start at 45 degrees.
    rs.Dist_Limit = options.Restraint_Distance_Limit.value_or(dmax);
    rs.Angle_Limit = options.Restraint_Angle_Limit.value_or(45.0f);
    if (!Start_Restraints(rs, group, options.Restraints_File.value_or(std::string(Default_Restraints_File))))
      return;
  }
  Cif_State cs;
  if (options.Cif_Unit) {
    cs.Unit = *options.Cif_Unit;
    Start_Cif(cs, group);
  }

  // The same translation range as in Write_Distances_And_Angles, handed to the bins explicitly.
  detail::Vec3I bounds{};
  for (int m = 0; m < 3; ++m)
    bounds[m] = static_cast<int32_t>(std::lround(dmax / cell.Cell_Lengths[m] + 2.5f));
  detail::Image_Bins bins;
  detail::Build_Image_Bins(dmax, cell, group, atoms, bounds, bins);
  const std::string angle_fmt =
      "(3(\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a12,/),\"         (\",a,\") :\",3F9.5,\"  (\",a,\") :\",3F9.5)";

  std::vector<detail::Neighbour> near;
  std::vector<Found> found;
  for (std::size_t i = 0; i < n; ++i) {
    const vdl::atoms::Atom& at = atoms.Atoms[i];
    const std::string n_i = Listing_Name(at.Label);
    const std::string label_i = vdl::Trimmed(at.Label, vdl::Trim::Trailing);
    const auto ii = static_cast<int32_t>(i);
    if (listing) {
      records::Write_Formatted(lu, "(/,/,A)", {Dashes67});
      records::Write_Formatted(
          lu, "(A,F8.4,A,A,3F8.4)",
          {"    Distances less than", dmax, "  to atom: ", n_i, at.Coords[0], at.Coords[1], at.Coords[2]});
      records::Write_Formatted(lu, "(A,/,/)", {Dashes67});
      records::Write_Formatted(
          lu, "(/,/,A,/,/)",
          {" Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op."});
    }
    detail::Neighbours_Of(bins, cell, at.Coords, near);
    found.clear();
    for (const detail::Neighbour& c : near) {
      // On overflow the function returns from inside the loop, so the table keeps what was found
      // but the collected restraint and CIF lists are not written.
      if (static_cast<int32_t>(found.size()) >= table.Max_Neighbours) {
        Set_Err_Geometry(std::string(Too_Many_Distances_Message) + n_i);
        return;
      }
      const vdl::atoms::Atom& aj = atoms.Atoms[static_cast<std::size_t>(c.Atom)];
      const auto& op = group.Operators[static_cast<std::size_t>(c.Op)];
      Found f;
      f.Atom = c.Atom;
      f.Op = c.Op;
      f.Z = c.Z;
      f.Sigma = aj.Coords_Sigma;
      for (int m = 0; m < 3; ++m) {
        f.T[m] = static_cast<float>(c.T[m]);
        f.Total_T[m] = f.T[m] + op.Translation[m];
      }
      // The distance is computed again together with its deviation, and this value goes into the
      // table and the outputs.
      Calc_Distance_Sigma(cell, deriv, at.Coords, c.Z, at.Coords_Sigma, aj.Coords_Sigma, f.D, f.S);
      f.Rot = rs.Rot.empty() ? 0 : rs.Rot[static_cast<std::size_t>(c.Op)];
      table.Neighbour_Dist[i].push_back(f.D);
      table.Neighbour_Dist_Sigma[i].push_back(f.S);
      table.Neighbour_Atom[i].push_back(c.Atom + 1);
      table.Neighbour_Op[i].push_back(c.Op + 1);
      table.Neighbour_Translation[i].push_back(f.T);
      table.Neighbour_Count[i] = static_cast<int32_t>(table.Neighbour_Atom[i].size());
      found.push_back(f);
      const std::string label_j = vdl::Trimmed(aj.Label, vdl::Trim::Trailing);
      if (listing) {
        const std::string op_text = static_cast<std::size_t>(c.Op) < group.Operator_Texts.size()
                                        ? vdl::Trimmed(group.Operator_Texts[static_cast<std::size_t>(c.Op)],
                                                       vdl::Trim::Trailing)
                                        : "";
        records::Write_Formatted(lu, "(a,3i4,a,a,a,a,a,a12,3F8.4,a,t85,a)",
                                 {" ", ii + 1, c.Atom + 1, c.Op + 1, "  (", n_i, ")-(",
                                  Listing_Name(aj.Label), "):", Pad(Value_Text(f.D, f.S), 20), f.Z[0], f.Z[1],
                                  f.Z[2], "  " + Pad(Fractions(f.T), 40), op_text});
      }
      if (rs.Unit >= 0) Restraint_Distance(rs, label_i, label_j, f);
      if (cs.Unit >= 0) Cif_Distance(cs, label_i, label_j, f);
    }
    table.Neighbour_Count[i] = static_cast<int32_t>(found.size());
    // Unlike in the plain listing, a missing listing unit does not end the work here, because
    // restraints and CIF rows need the angles too.
    if (!(dangl > 0.001f)) continue;
    if (rs.Unit >= 0)
      records::Write_Formatted(rs.Unit, "(A,A)",
                               {"=> Help for possible angle restraints around atom ", Pad(at.Label, 20)});
    if (listing) {
      records::Write_Formatted(lu, "(/,/,A)", {Angle_Dashes});
      records::Write_Formatted(lu, "(A,A,3F8.4)",
                               {"   -  Angles around atom: ", n_i, at.Coords[0], at.Coords[1], at.Coords[2]});
      records::Write_Formatted(lu, "(A,/)", {Angle_Dashes});
    }
    auto in_range = [&](const Found& f) { return f.D >= 0.001f && f.D <= dangl; };
    for (std::size_t p = 0; p < found.size(); ++p) {
      if (!in_range(found[p])) continue;
      for (std::size_t q = p + 1; q < found.size(); ++q) {
        if (!in_range(found[q])) continue;
        // The sides from i come from the neighbour records; the side j-k, the angles and their
        // deviations start at 0 and are filled in below. The pointers hold because found does not
        // change during the pair loops.
        Triangle t{&found[p], &found[q], found[p].D, found[p].S, found[q].D, found[q].S, 0,
                   0,         0,         0,          0,          0,          0,          0};
        Calc_Distance_Sigma(cell, deriv, found[p].Z, found[q].Z, found[p].Sigma, found[q].Sigma, t.C, t.Sc);
        if (t.C < 0.0001f) continue;
        const float a = t.A, b = t.B, c = t.C;
        t.At_I = numerics::Acosd_sp((a / b + b / a - c * c / a / b) * 0.5f);
        t.At_K = numerics::Acosd_sp((c / b + b / c - a * a / c / b) * 0.5f);
        t.At_J = 180.0f - t.At_I - t.At_K;
        // Takes a variance in squared radians and returns a deviation in degrees.
        auto deg = [](float v) { return static_cast<float>(static_cast<double>(std::sqrt(v)) * Rad_To_Deg); };
        auto sq = [](float v) { return v * v; };
        // The two sides meeting at the corner enter by their relative deviations, the opposite
        // side by its length times its deviation over the product of the other two. With all sides
        // 2 and all deviations 0.01 each term is 0.005 squared, the sum 0.000075, and the result
        // about 0.50 degrees.
        t.S_I = deg(sq(c * t.Sc / (a * b)) + sq(t.Sa / a) + sq(t.Sb / b));
        t.S_K = deg(sq(a * t.Sa / (b * c)) + sq(t.Sc / c) + sq(t.Sb / b));
        t.S_J = deg(sq(b * t.Sb / (a * c)) + sq(t.Sa / a) + sq(t.Sc / c));
        const vdl::atoms::Atom& aj = atoms.Atoms[static_cast<std::size_t>(found[p].Atom)];
        const vdl::atoms::Atom& ak = atoms.Atoms[static_cast<std::size_t>(found[q].Atom)];
        const std::string n_j = Listing_Name(aj.Label), n_k = Listing_Name(ak.Label);
        if (listing) {
          records::Write_Formatted(
              lu, "(/,A,3A21)",
              {"     Atm-1   Atm-2   Atm-3           ", Pad(" d12 =" + Value_Text(a, t.Sa), 21),
               Pad("  d23 =" + Value_Text(b, t.Sb), 21), Pad("   d13 =" + Value_Text(c, t.Sc), 21)});
          const Vec3R &zj = found[p].Z, &zk = found[q].Z;
          records::Write_Formatted(lu, angle_fmt, {n_j, n_i,   n_k,   Pad(Value_Text(t.At_I, t.S_I), 20),
                                                   n_i, n_k,   n_j,   Pad(Value_Text(t.At_K, t.S_K), 20),
                                                   n_i, n_j,   n_k,   Pad(Value_Text(t.At_J, t.S_J), 20),
                                                   n_j, zj[0], zj[1], zj[2],
                                                   n_k, zk[0], zk[1], zk[2]});
        }
        if (rs.Unit >= 0) Restraint_Angles(rs, label_i, n_j, n_k, t);
        // The CIF threshold is a fixed 45 degrees and does not follow the restraint angle limit.
        // The central atom goes in the middle without a symmetry code, as it is untransformed; the
        // codes belong to the first and third atoms.
        if (cs.Unit >= 0 && t.At_I > 45.0f)
          cs.Angles.push_back(vdl::Trimmed(aj.Label, vdl::Trim::Trailing) + " " + label_i + " " +
                              vdl::Trimmed(ak.Label, vdl::Trim::Trailing) + " " + Cif_Value(t.At_I, t.S_I) +
                              " " + Cif_Code(found[p].Op + 1, found[p].T) + " " +
                              Cif_Code(found[q].Op + 1, found[q].T) + " ?");
      }
    }
  }
  // Both run after the last atom, when the lists are complete; with an empty atom list they still
  // run.
  if (rs.Unit >= 0) Finish_Restraints(rs);
  if (cs.Unit >= 0) Finish_Cif(cs);
}

}  // namespace vdl::geometry
