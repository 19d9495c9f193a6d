/*
 * Lists free atoms, single molecules and a whole molecular crystal as formatted records on a unit.
 * The crystal writer drives the others: it hands its unit to the cell and space group writers,
 * then to the free atom and molecule writers. A molecule's listing depends on two things read from
 * its record, the first letter of Coord_Kind (captions, centre) and In_Crystal (placement block,
 * extra columns, dummy symbol). The records are taken as const, so a listing leaves them as they
 * were.
 */
#include "vdl/molecules/listings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"
#include "vdl/cell/listing.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/listings.hpp"

namespace vdl::molecules {

namespace {

using records::Item;

// The items must follow the order of the data descriptors in format; a change to one needs the
// same change to the other.
void Line(int u, std::string_view format, std::initializer_list<Item> items) {
  records::Write_Formatted(u, format, items);
}

// Writes one space rather than an empty text, so the A descriptor has an item to print.
void Blank(int u) { Line(u, "(A)", {" "}); }

// A letter compared in either case.
char Upper_Letter(const std::string& s) {
  // The cast to unsigned char comes first because std::toupper is undefined for negative char
  // values. An empty text gives a space, which the switches below send to their default case.
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// The views refer to string literals, so they stay valid after the return.
std::string_view Description(char kind) {
  switch (kind) {
    case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z': return "            Type of Molecular description: Z-MATRIX";
    default: return "            Type of Molecular description: UNKNOWN ";
  }
}

// The tail for a placed molecule heads the two numbers that Write_Molecule_Info adds to its atom
// rows under the same condition.
std::string Table_Header(char kind, bool in_crystal) {
  std::string head;
  switch (kind) {
    case 'C': head = "Atom    Type        XC          YC          ZC    N1  N2  N3 "; break;
    case 'F': head = "Atom    Type        X           Y           Z     N1  N2  N3 "; break;
    case 'S': head = "Atom    Type    distance      Theta       Phi     N1  N2  N3 "; break;
    case 'Z': head = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "; break;
    default: head = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ";
  }
  return in_crystal ? head + "     Biso        Occ " : head;
}

// Components go out in the order in which Tensor6 stores them: 11, 22, 33, 12, 13, 23.
void Six(int u, std::string_view label, const Tensor6& t) {
  Line(u, "(A,6F11.5)", {label, t[0], t[1], t[2], t[3], t[4], t[5]});
}

void Three(int u, std::string_view label, const Vec3R& v) {
  Line(u, "(A,3F11.5)", {label, v[0], v[1], v[2]});
}

// Padded to the width of the captions of centre, angles, T and L, so that each code is printed
// under the value it belongs to.
constexpr std::string_view Codes_Label = "                         Refinement codes: ";

// Writes what a MOLEX block reads in: centre, angles, then the tensors in use, each followed by
// its codes. An Angle_Kind other than "E" is captioned as polar.
void Placement(int u, const Molecule& mol) {
  Three(u, "         Fractional coordinates of centre: ", mol.Centre);
  Three(u, Codes_Label, mol.Centre_Codes);
  const std::string_view angles = mol.Angle_Kind == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                                        : "   Orientation POLAR angles (PHI,THE,CHI): ";
  // Degrees to radians for display only: an angle of 90 is printed as 1.57080 beside it.
  const auto rad = [&mol](int k) {
    return static_cast<double>(mol.Angles[static_cast<std::size_t>(k)]) * 0.017453292519943295;
  };
  Line(u, "(A,3F11.5,A,3F9.5,A)",
       {angles, mol.Angles[0], mol.Angles[1], mol.Angles[2], " (radians:", rad(0), rad(1), rad(2), ")"});
  Three(u, Codes_Label, mol.Angles_Codes);
  // A flag counts only at its own position: "TLS" shows all three tensors, while "L" alone shows
  // none, since L is looked for at index 1. The size test comes first because the text may be
  // shorter than three characters.
  const auto flag = [&mol](std::size_t k, char c) {
    return mol.Tensor_Flags.size() > k && mol.Tensor_Flags[k] == c;
  };
  if (flag(0, 'T')) {
    Six(u, "       T-tensor (T11,T22,T33,T12,T13,T23): ", mol.T_Tensor);
    Six(u, Codes_Label, mol.T_Codes);
  }
  if (flag(1, 'L')) {
    Six(u, "       L-tensor (L11,L22,L33,L12,L13,L23): ", mol.L_Tensor);
    Six(u, Codes_Label, mol.L_Codes);
  }
  // Each record pairs a row of S with the codes of the same row, so the tensor takes three records
  // instead of a value record and a code record.
  if (flag(2, 'S')) {
    constexpr std::string_view rows[3] = {
        "       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
        "                            (S31,S32,S33): "};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& s = mol.S_Tensor[i];
      const auto& c = mol.S_Codes[i];
      Line(u, "(A,3F11.5,5X,3F11.5)", {rows[i], s[0], s[1], s[2], c[0], c[1], c[2]});
    }
  }
}

}  // namespace

void Write_Free_Atoms_Info(std::span<const vdl::atoms::Atom> atoms, int32_t n, std::optional<int> unit) {
  const int u = unit.value_or(6);
  Blank(u);
  Line(u, "(A,I4)", {" => Number of Free Atoms: ", n});
  Blank(u);
  Line(u, "(T5,A)", {" Atom      Chem        x/a        y/b        z/c       Occ     Biso"});
  Line(u, "(T5,A)", {std::string(68, '=')});
  // n is raised to 0 before the conversion to an unsigned type; -1 would otherwise become a huge
  // count and the whole span would be listed. With n = 8 and five atoms held, five rows are
  // written.
  const std::size_t count = std::min(atoms.size(), static_cast<std::size_t>(std::max(n, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    const vdl::atoms::Atom& a = atoms[i];
    // Occupancy is printed before Biso, as in the heading, whereas the free atom input gives Biso
    // first.
    Line(u, "(T5,A,T16,A,T21,5F11.4)",
         {vdl::Padded(a.Label, vdl::atoms::Label_Length),
          vdl::Padded(a.Chem_Symbol, vdl::atoms::Chem_Symbol_Length), a.Coords[0], a.Coords[1], a.Coords[2],
          a.Occ, a.Biso});
  }
}

// Prints the atoms and sums their coordinates in the same pass, so the centre can follow the table
// without a second walk.
void Write_Molecule_Info(const Molecule& mol, std::optional<int> unit) {
  const int u = unit.value_or(6);
  const char kind = Upper_Letter(mol.Coord_Kind);
  Line(u, "(/,/,A,A)", {" =>  MOLECULE of name :  ", mol.Mol_Name});
  Line(u, "(A)", {Description(kind)});
  Line(u, "(A,I3)", {"                          Number of atoms: ", mol.Atom_Count});
  if (mol.In_Crystal) Placement(u, mol);
  Line(u, "(T29,A)", {Table_Header(kind, mol.In_Crystal)});

  // Compared with the stored species, not the padded copy: the record keeps texts without trailing
  // blanks, so a padded one would not match.
  const std::string dummy = mol.In_Crystal ? "ZE" : "DU";
  Vec3R sum{};
  int32_t summed = 0;
  // Bounded by the shortest per-atom array, which keeps the indexing below inside every array even
  // when Atom_Count says more.
  const std::size_t n = Atoms_In_Use(mol);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3R& x = mol.Atom_Coord[i];
    const Vec3I& l = mol.Atom_Links[i];
    const std::string label = vdl::Padded(mol.Atom_Label[i], Atom_Label_Length);
    const std::string species = vdl::Padded(mol.Atom_Species[i], Atom_Species_Length);
    if (mol.In_Crystal) {
      Line(u, "(T29,A,2X,A,3F12.5,3I4,2F12.5)",
           {label, species, x[0], x[1], x[2], l[0], l[1], l[2], mol.Atom_Biso[i], mol.Atom_Occ[i]});
      const Vec3R& c = mol.Atom_Coord_Codes[i];
      const float b = mol.Atom_Biso_Code[i], o = mol.Atom_Occ_Code[i];
      // The codes get a record of their own only when at least one of the five differs from zero
      // by more than 1.0e-5; fabs lets negative codes count too.
      if (std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2]), std::fabs(b), std::fabs(o)}) > 1.0e-5f)
        Line(u, "(T41,3F12.5,12X,2F12.5)", {c[0], c[1], c[2], b, o});
    } else {
      Line(u, "(T29,A,2X,A,3F12.5,3I4)", {label, species, x[0], x[1], x[2], l[0], l[1], l[2]});
    }
    // The test stands after the printing: a dummy atom is listed but does not shift the centre.
    if (mol.Atom_Species[i] == dummy) continue;
    for (int k = 0; k < 3; ++k) sum[static_cast<std::size_t>(k)] += x[static_cast<std::size_t>(k)];
    ++summed;
  }
  // A mean of distances and angles would not be a position, so S and Z are left out. The count
  // test also prevents a division by zero when all atoms are dummies.
  if ((kind == 'C' || kind == 'F') && summed > 0) {
    const auto d = static_cast<float>(summed);
    Line(u, "(/,/,A,3F10.5)",
         {"  => Geometrical centre of molecule ( " + mol.Mol_Name + " ):", sum[0] / d, sum[1] / d,
          sum[2] / d});
  }
  Line(u, "(/,A)", {"  => Euler Matrix of molecule ( " + mol.Mol_Name + " ):"});
  for (const auto& row : mol.Orient_Matrix) Line(u, "(T29,3F10.5)", {row[0], row[1], row[2]});
}

void Write_Molecular_Crystal_Info(const Molecular_Crystal& crystal, std::optional<int> unit) {
  const int u = unit.value_or(6);
  Line(u, "(/,/,A)", {"      Molecular Crystal Information  "});
  Line(u, "(A)", {"      ----------------------------- "});
  Blank(u);
  vdl::cell::Write_Crystal_Cell(crystal.Cell, u);
  Blank(u);
  Blank(u);
  vdl::symmetry::Write_SpaceGroup(crystal.Spg, u);
  Blank(u);
  if (crystal.Free_Count > 0) {
    Blank(u);
    Write_Free_Atoms_Info(crystal.Free_Atoms, crystal.Free_Count, u);
    Blank(u);
  }
  // A negative count becomes 0, and a count above the vector's size is cut to that size.
  const std::size_t molecules = std::min(crystal.Molecules.size(),
                                         static_cast<std::size_t>(std::max(crystal.Mol_Count, 0)));
  for (std::size_t j = 0; j < molecules; ++j) {
    Blank(u);
    Write_Molecule_Info(crystal.Molecules[j], u);
    Blank(u);
  }
}

}  // namespace vdl::molecules
