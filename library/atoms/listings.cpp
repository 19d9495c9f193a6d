/*
 * Prints atom tables and the distinct positions of atoms in the conventional cell as fixed-column
 * text. The atom table comes in two passes: one line per atom, then, if an anisotropic atom was
 * seen, its tensor with conversions and, given a cell, the principal axes. The position listing
 * applies the group's operators to each atom, drops repeats and stores the rest in the result;
 * printing is optional there and does not change what is stored.
 */
#include "vdl/atoms/listings.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::atoms {

namespace {

constexpr int Standard_Output = 6;
// Limit on the sum of three absolute differences of fractional coordinates, so it has no length
// unit.
constexpr float Same_Position_Sum = 0.002f;

void Line(int unit, std::string_view text) { records::Write_Record(unit, text); }

void Tensor_Line(int unit, std::string_view format, std::string_view label, std::string_view kind,
                 const Tensor6& t) {
  std::vector<records::Item> items;
  // An empty label adds no item, so the format must then have one A field fewer, as the one in
  // Converted_Line does.
  if (!label.empty()) items.emplace_back(vdl::Padded(label, Label_Length));
  items.emplace_back(vdl::Padded(kind, ADP_Kind_Length));
  for (float v : t) items.emplace_back(v);
  records::Write_Formatted(unit, format, items);
}

void Converted_Line(int unit, std::string_view kind, const Tensor6& t) {
  Tensor_Line(unit, "(T16,A,6F12.6)", "", kind, t);
}

// The principal axes of the displacement tensor given as betas.
void Principal_Axes(int unit, const vdl::cell::Cell_Type& cell, const Tensor6& beta) {
  const double pi = std::numbers::pi;
  // Maps row and column to the storage order 11, 22, 33, 12, 13, 23: k[1][2] = 5 picks the 23
  // term, and the table is symmetric.
  const int k[3][3] = {{0, 3, 4}, {3, 1, 5}, {4, 5, 2}};
  double b[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      b[i][j] = static_cast<double>(beta[static_cast<std::size_t>(k[i][j])]) * 0.5 / pi / pi;
  vdl::math3d::Mat3<float> uc{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n)
          s += static_cast<double>(cell.Cr_Orth_cel[i][m]) * b[m][n] *
               static_cast<double>(cell.Cr_Orth_cel[j][n]);
      uc[i][j] = static_cast<float>(s);
    }
  Vec3R values{};
  vdl::math3d::Mat3<float> vectors{};
  vdl::math3d::Diagonalize_Symm3(uc, values, vectors);
  Line(unit, "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int i = 0; i < 3; ++i) {
    const float l = values[i];
    // The eigenvector for values[i] is column i of vectors, so the row index varies here.
    const float v0 = vectors[0][i], v1 = vectors[1][i], v2 = vectors[2][i];
    // The root mean square displacement is the square root of the eigenvalue, so a negative one
    // gets a warning in its place; zero still counts as valid.
    if (l >= 0.0f)
      records::Write_Formatted(unit, "(T16,F10.5,A,3(1X,F10.5),A,F14.5)",
                               {l, "          ---(", v0, v1, v2, ")", std::sqrt(l)});
    else
      records::Write_Formatted(unit, "(T16,F10.5,A,3(1X,F10.5),A)",
                               {l, "          --- ", v0, v1, v2, "   -> Matrix U non-positive definite!"});
  }
  // The mean of the three eigenvalues, negative ones included: 0.01, 0.02 and 0.03 give Uequiv
  // 0.02 and Bequiv about 1.579.
  const float ueq = (values[0] + values[1] + values[2]) / 3.0f;
  records::Write_Formatted(unit, "(a,f8.4)",
                           {"               Isotropic temperature factor Uequiv(A**2): ", ueq});
  records::Write_Formatted(
      unit, "(a,f8.4)",
      {"               Isotropic temperature factor Bequiv(A**2): ", vdl::cell::Eight_Pi2 * ueq});
  Line(unit, "");
}

void Anisotropic_Atom(int unit, const Atom& a, const vdl::cell::Cell_Type* cell) {
  namespace c = vdl::cell;
  const bool is_beta = a.ADP_Kind == "beta", is_u = a.ADP_Kind == "u_ij";
  // An atom whose ADP_Kind is none of these three exact lower-case texts prints nothing in this
  // table.
  if (!is_beta && !is_u && a.ADP_Kind != "b_ij") return;
  Tensor_Line(unit, "(T5,A,T16,A,6F12.6)", a.Label, a.ADP_Kind, a.U);
  // For the kind "beta" the stored tensor is already what Principal_Axes needs; the other kinds
  // replace this value below.
  Tensor6 beta = a.U;
  if (is_beta) {
    // Betas cannot be turned into U or B without the cell, so only the stored tensor is printed
    // then.
    if (!cell) return;
    Converted_Line(unit, "U_ij", c::Convert_Betas_U(a.U, *cell));
    Converted_Line(unit, "B_ij", c::Convert_Betas_B(a.U, *cell));
  } else {
    // U and B convert into each other without a cell, so this line appears in either case; the
    // betas and principal axes need one.
    Converted_Line(unit, is_u ? "B_ij" : "U_ij", is_u ? c::Convert_U_B(a.U) : c::Convert_B_U(a.U));
    if (!cell) return;
    beta = is_u ? c::Convert_U_Betas(a.U, *cell) : c::Convert_B_Betas(a.U, *cell);
    Converted_Line(unit, "Beta", beta);
  }
  Principal_Axes(unit, *cell, beta);
}

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

// Positions closer than the listing's tolerance, across cell faces too.
bool Same_Position(const Vec3R& a, const Vec3R& b) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    // Removes the nearest whole number before summing: 0.9995 against 0 counts as 0.0005, below
    // the limit, so the two are one position.
    s += std::fabs(d - std::nearbyint(d));
  }
  return s < Same_Position_Sum;
}

void Position_Line(int unit, const vdl::cell::Cell_Type& cell, std::string_view label, const Vec3R& x) {
  // The same position is printed twice, as fractional and then as Cartesian coordinates.
  const Vec3R xc = vdl::math3d::Mat_Vec(cell.Cr_Orth_cel, x);
  records::Write_Formatted(
      unit, "(3A,3F10.5,A,3F10.5)",
      {"       ", vdl::Padded(label, Label_Length), "  ", x[0], x[1], x[2], "  ", xc[0], xc[1], xc[2]});
}

}  // namespace

void Write_Atom_List(const Atom_List& list, std::optional<int32_t> level_arg, std::optional<int> unit_arg,
                     const vdl::cell::Cell_Type* cell) {
  const int u = unit_arg.value_or(Standard_Output);
  const int32_t level = level_arg.value_or(0);
  const std::size_t n = Atoms_In_Use(list);
  // Tests the stored count itself; the loops below run to Atoms_In_Use instead.
  if (list.N_Atoms == 0) {
    Line(u, "");
    Line(u, "  => No atoms provided!");
    Line(u, "");
    return;
  }
  Line(u, "");
  Line(u, "        Atoms information:");
  Line(u, "        ------------------");
  Line(u, "");
  if (level == 0) {
    Line(u, "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    Line(u, "    " + std::string(75, '='));
  } else if (level == 1) {
    Line(
        u,
        "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    Line(u, "    " + std::string(102, '='));
  }
  // Set in the atom loop, which therefore runs at other levels too, although it prints no atom
  // lines there.
  bool aniso = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Atom& a = list.Atoms[i];
    if (a.Thermal_Kind == "aniso") aniso = true;
    const std::string label = vdl::Padded(a.Label, Label_Length);
    const std::string chem = vdl::Padded(a.Chem_Symbol, Chem_Symbol_Length);
    // Trailing blanks are dropped so that an Info text does not pad the line; the two blanks set
    // it off from the multiplicity.
    const std::string info = "  " + std::string(vdl::Used(a.Info));
    if (level == 0)
      records::Write_Formatted(
          u, "(T5,A,T16,A,T21,5F10.4,I9,A)",
          {label, chem, a.Coords[0], a.Coords[1], a.Coords[2], a.Biso, a.Occ, a.Multiplicity, info});
    else if (level == 1)
      records::Write_Formatted(u, "(T5,A,T16,A,T21,7F10.4,T96,A,T97,I9,A)",
                               {label, chem, a.Coords[0], a.Coords[1], a.Coords[2], a.Biso, a.Occ, a.Moment,
                                a.Charge, a.Active ? " " : "-", a.Multiplicity, info});
  }
  if (!aniso) return;
  Line(u, "");
  Line(u, "");
  Line(u, "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  Line(u, "    " + std::string(85, '='));
  for (std::size_t i = 0; i < n; ++i)
    if (list.Atoms[i].Thermal_Kind == "aniso") Anisotropic_Atom(u, list.Atoms[i], cell);
}

void Write_Atoms_Conventional_Cell(const vdl::symmetry::Space_Group& group, const vdl::cell::Cell_Type& cell,
                                   const Atom_List& list, Atom_Equiv_Positions_List& result,
                                   std::optional<int> unit) {
  const std::size_t n = Atoms_In_Use(list);
  result = Atom_Equiv_Positions_List{};
  result.N_Atoms = static_cast<int32_t>(n);
  // Sized before the loop, so the reference e to an entry stays valid while that entry is filled.
  result.Entries.resize(n);
  if (unit) {
    Line(*unit, "");
    Line(*unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    Line(*unit, "     =============================================== ");
    Line(*unit, "");
  }
  // Bounded by the operators present; a negative multiplicity counts as 0, and the atom's own
  // position is still added.
  const std::size_t n_ops = std::min(static_cast<std::size_t>(std::max(group.General_Multiplicity, 0)),
                                     group.Operators.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Atom& a = list.Atoms[i];
    Atom_Equiv_Positions& e = result.Entries[i];
    e.Chem_Symbol = a.Chem_Symbol;
    const std::string base(vdl::Used(a.Label));
    // Stores the position before making its label, because the label number is the new size: the
    // first position of "Fe" becomes "Fe_1", the next "Fe_2".
    auto add = [&](const Vec3R& x) {
      e.Pos_Coords.push_back(x);
      e.Pos_Labels.push_back(vdl::Fit(base + "_" + std::to_string(e.Pos_Coords.size()), Label_Length));
      if (unit) Position_Line(*unit, cell, e.Pos_Labels.back(), x);
    };
    if (unit) {
      Line(*unit, "");
      records::Write_Formatted(*unit, "(a,a)",
                               {" => Equivalent positions of atom: ", vdl::Padded(a.Label, Label_Length)});
      Line(*unit,
           "                                    x         y         z          Xc        Yc        Zc");
    }
    const Vec3R x0 = Reduced(a.Coords);
    add(x0);
    // Starts at 1 because x0 already stands for operator 0. With the identity and an inversion
    // through the origin, (0.25, 0, 0) gives two positions, at 0.25 and 0.75.
    for (std::size_t j = 1; j < n_ops; ++j) {
      const Vec3R x = Reduced(vdl::symmetry::Apply_Op(group.Operators[j], x0));
      bool repeat = false;
      for (const Vec3R& p : e.Pos_Coords) repeat = repeat || Same_Position(x, p);
      // Added only after the comparison loop has ended, since add grows e.Pos_Coords and would
      // invalidate the iteration over it.
      if (!repeat) add(x);
    }
    e.N_Pos = static_cast<int32_t>(e.Pos_Coords.size());
  }
  if (unit) Line(*unit, "");
}

}  // namespace vdl::atoms
