/*
 * Turns a structure into text records on a unit, where the order of the calls is the order of the
 * lines. The plain form writes the header and then the atoms; the crystal form writes the header,
 * the free atoms through the same atom-line routine, then one block per molecule. Cell, atom and
 * tensor values are first made into texts and then placed by a format built for them, so text and
 * format must be given the same width and digits choice. Counts held in the records are limited to
 * what is stored before they are used as lengths or indices.
 */
#include "vdl/structure_io/vdf_writer.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/kept_values.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/symmetry/builder.hpp"

namespace vdl::structure_io {

namespace {

using records::Item;

// The 30-character value text of a number with its standard deviation; a
// field takes its first characters.
std::string Value_Text(float value, float sigma) {
  return vdl::Padded(strings::Format_Value_Sigma(value, sigma, 30), 30);
}

// The longest value text of a value kept to its own decimals.
constexpr std::size_t Kept_Length = 40;

// A value of a field of the given width: as above, or kept to its own
// decimals, padded to the field and never cut (one blank after it at
// least).
std::string Value_Item(float value, float sigma, std::size_t width, Value_Digits digits) {
  if (digits == Value_Digits::Of_Sigma) return Value_Text(value, sigma);
  // Kept digits come before straight columns: for a field of 14, a text of 9 characters is padded
  // to 14, while one of 16 makes a field of 17, so the next value still starts after a blank.
  const std::string text(vdl::Used(strings::Format_Value_Sigma_Kept(value, sigma, Kept_Length)));
  return vdl::Padded(text, std::max(width, text.size() + 1));
}

// n fields of the width: "6a14", or "6a" for texts already padded.
std::string Fields(int n, int width, Value_Digits digits) {
  // An "a" without a width takes the whole text, which lets an overlong kept value through; with
  // "a14" it would be cut. The cell line thus gets "6a16" or "6a".
  return std::to_string(n) + "a" + (digits == Value_Digits::Of_Sigma ? std::to_string(width) : "");
}

// The title lines are spaced by hand for these two widths, so a change here means moving the
// titles too.
constexpr int Cell_Field = 16;
constexpr int Atom_Field = 14;

void Write_Header(int32_t unit, const cell::Cell_Type& cell, const symmetry::Space_Group& group,
                  std::optional<std::string_view> title, Value_Digits digits = Value_Digits::Of_Sigma) {
  if (title) records::Write_Formatted(unit, "(a)", {"TITLE " + std::string(vdl::Used(*title))});
  records::Write_Formatted(unit, "(a)", {"!  Automatically generated VDF file (Write_VDF)"});
  records::Write_Formatted(unit, "(a)",
                           {"!         a               b               c            alpha           beta"
                            "            gamma"});
  // The head and six values fill the "a" and the six fields of the format below; the two counts
  // must stay equal.
  std::vector<Item> items = {"Cell "};
  for (int i = 0; i < 3; ++i)
    items.emplace_back(Value_Item(cell.Cell_Lengths[i], cell.Lengths_Sigma[i], Cell_Field, digits));
  for (int i = 0; i < 3; ++i)
    items.emplace_back(Value_Item(cell.Cell_Angles[i], cell.Angles_Sigma[i], Cell_Field, digits));
  records::Write_Formatted(unit, "(a," + Fields(6, Cell_Field, digits) + ")", items);
  // A group read from its operators goes by the symbol of the table's
  // setting of them; operators of no setting are written as Symm lines, so
  // that the file reads back.
  const symmetry::Space_Group named = symmetry::Named_Group(group);
  records::Write_Formatted(unit, "(a,i3)", {"!     Space Group # ", named.Group_Number});
  // A negative multiplicity is raised to 0 first, since as an unsigned size it would become a huge
  // count.
  const auto n = static_cast<std::size_t>(std::max(named.General_Multiplicity, 0));
  // The symbol is also the fallback when there are no operators or fewer texts than the
  // multiplicity, which keeps the index of the loop below inside Operator_Texts.
  if (symmetry::Has_Group_Symbol(named) || n == 0 || named.Operator_Texts.size() < n) {
    records::Write_Formatted(unit, "(a,a)",
                             {"Spgr  ", vdl::Padded(named.HM_Symbol, symmetry::HM_Symbol_Length)});
    return;
  }
  // All n operators go out, because the reader takes SYMM lines as the complete list and not as
  // generators.
  for (std::size_t k = 0; k < n; ++k)
    records::Write_Formatted(unit, "(a,a)", {"Symm  ", std::string(vdl::Used(named.Operator_Texts[k]))});
}

// The six values of a tensor line: the given ones, or converted with their
// standard deviations by the same conversion.
void Tensor_Line(int32_t unit, std::string_view head, bool gap, const atoms::Tensor6& v,
                 const atoms::Tensor6& s, Value_Digits digits) {
  std::vector<Item> items = {std::string(head)};
  for (int i = 0; i < 6; ++i) items.emplace_back(Value_Item(v[i], s[i], Atom_Field, digits));
  // The gap widens the six characters of "Beta  " to the seven of the "!U_ij  " line under it, so
  // the columns of both line up.
  records::Write_Formatted(
      unit, std::string("(a,") + (gap ? "1x," : "") + Fields(6, Atom_Field, digits) + ")", items);
}

void Write_Atom_Lines(std::span<const atoms::Atom> atoms, int32_t unit, const cell::Cell_Type* cell,
                      Value_Digits digits = Value_Digits::Of_Sigma) {
  // An empty list still leaves a comment line, and returning here skips the column titles.
  if (atoms.empty()) {
    records::Write_Formatted(unit, "(a)", {"!  No atoms ..."});
    return;
  }
  std::size_t longest = 0;
  for (const atoms::Atom& a : atoms) longest = std::max(longest, vdl::Used(a.Label).size());
  // At least 4, the length of the title "Atom", which also keeps the shift m - 3 of the titles at
  // 1 or more. A longest label of 6 gives a shift of 3 and a label field of 7.
  const int m = static_cast<int>(std::max<std::size_t>(longest, 4));
  records::Write_Formatted(unit, "(a,tr" + std::to_string(m - 3) + ",a)",
                           {"!     ",
                            "Atom  Type     x/a           y/b           z/c           Biso          Occ    "
                            "       Spin    Charge    Info"});
  // One format serves the whole list, so the label field has to fit the longest label. The item
  // list below must follow it in order: three texts, five values, two numbers and the closing
  // text.
  const std::string atom_format = "(a,a" + std::to_string(m + 1) + ",tr2,a,tr3," +
                                  Fields(5, Atom_Field, digits) + ",2f8.2,tr3,a)";
  for (const atoms::Atom& a : atoms) {
    records::Write_Formatted(
        unit, atom_format,
        {"Atom   ", std::string(vdl::Used(a.Label)), vdl::Padded(a.Chem_Symbol, atoms::Chem_Symbol_Length),
         Value_Item(a.Coords[0], a.Coords_Sigma[0], Atom_Field, digits),
         Value_Item(a.Coords[1], a.Coords_Sigma[1], Atom_Field, digits),
         Value_Item(a.Coords[2], a.Coords_Sigma[2], Atom_Field, digits),
         Value_Item(a.Biso, a.Biso_Sigma, Atom_Field, digits),
         Value_Item(a.Occ, a.Occ_Sigma, Atom_Field, digits), a.Moment, a.Charge,
         "# " + vdl::Padded(a.Info, atoms::Info_Length)});
    // Tensor lines need exactly "aniso" here and "beta" or "u_ij" below, in lower case; an
    // anisotropic atom of another kind gets its Atom line alone.
    if (a.Thermal_Kind != "aniso") continue;
    if (a.ADP_Kind == "beta") {
      Tensor_Line(unit, "Beta  ", true, a.U, a.U_Sigma, digits);
      // The converted tensor starts with "!" so that it is a comment and the file holds the tensor
      // as data only once.
      if (cell)
        Tensor_Line(unit, "!U_ij  ", false, cell::Convert_Betas_U(a.U, *cell),
                    cell::Convert_Betas_U(a.U_Sigma, *cell), digits);
    } else if (a.ADP_Kind == "u_ij") {
      Tensor_Line(unit, "U_ij  ", false, a.U, a.U_Sigma, digits);
      if (cell)
        Tensor_Line(unit, "!Beta  ", false, cell::Convert_U_Betas(a.U, *cell),
                    cell::Convert_U_Betas(a.U_Sigma, *cell), digits);
    }
  }
}

// Gives a view of the atoms in use without copying them, so the list must outlive the span. A
// count of 12 over 10 stored atoms gives 10, and a negative count gives none.
std::span<const atoms::Atom> List_Atoms(const atoms::Atom_List& atoms) {
  const int32_t n = std::clamp<int32_t>(atoms.N_Atoms, 0, static_cast<int32_t>(atoms.Atoms.size()));
  return {atoms.Atoms.data(), static_cast<std::size_t>(n)};
}

// The same limit for the free atoms, with the view resting on the crystal's own storage.
std::span<const atoms::Atom> Free_Atoms(const molecules::Molecular_Crystal& crystal) {
  const int32_t n = std::clamp<int32_t>(crystal.Free_Count, 0,
                                        static_cast<int32_t>(crystal.Free_Atoms.size()));
  return {crystal.Free_Atoms.data(), static_cast<std::size_t>(n)};
}

// Only the first letter of the kind counts, in either case; an empty kind is read as a blank and
// gets the neutral titles. The choice changes the titles alone, not the numbers under them.
std::string_view Column_Titles(const std::string& kind) {
  switch (kind.empty() ? ' ' : kind[0]) {
    case 'C':
    case 'c': return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
    case 'f': return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
    case 's': return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
    case 'z': return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default: return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

}  // namespace

void Write_VDF_Atoms(const atoms::Atom_List& atoms, int32_t unit, const cell::Cell_Type* cell) {
  Write_Atom_Lines(List_Atoms(atoms), unit, cell);
}

void Write_VDF_Atoms(const molecules::Molecular_Crystal& crystal, int32_t unit) {
  // The cell is always passed here, so anisotropic free atoms also get their converted comment
  // line.
  Write_Atom_Lines(Free_Atoms(crystal), unit, &crystal.Cell);
}

void Write_VDF(int32_t unit, const cell::Cell_Type& cell, const symmetry::Space_Group& group,
               const atoms::Atom_List& atoms, std::optional<std::string_view> title, Value_Digits digits) {
  Write_Header(unit, cell, group, title, digits);
  Write_Atom_Lines(List_Atoms(atoms), unit, &cell, digits);
}

void Write_VDF(int32_t unit, const molecules::Molecular_Crystal& crystal,
               std::optional<std::string_view> title) {
  // No digits choice is offered for a crystal: header and free atoms use the decimals given by the
  // deviations.
  Write_Header(unit, crystal.Cell, crystal.Spg, title);
  Write_VDF_Molecules(crystal, unit);
}

void Write_VDF_Molecules(const molecules::Molecular_Crystal& crystal, int32_t unit) {
  // Tested here because the atom routine would otherwise write its "No atoms" comment for a
  // crystal made of molecules only.
  if (crystal.Free_Count > 0) Write_VDF_Atoms(crystal, unit);
  const int32_t n_mol = std::clamp<int32_t>(crystal.Mol_Count, 0,
                                            static_cast<int32_t>(crystal.Molecules.size()));
  for (int32_t m = 0; m < n_mol; ++m) {
    const molecules::Molecule& mol = crystal.Molecules[static_cast<std::size_t>(m)];
    records::Write_Record(unit, "");
    records::Write_Formatted(
        unit, "(a,i3,a)",
        {"MOLEX  ", mol.Atom_Count,
         "  " + std::string(vdl::Used(mol.Mol_Name)) + "  " + vdl::Padded(mol.Coord_Kind, 1)});
    records::Write_Formatted(
        unit, "(a)",
        {"!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal"});
    // The skips of 6 and 10 columns place the two flag texts under TypeAngles and TypeThermal.
    records::Write_Formatted(
        unit, "(6f11.5,6x,a,10x,a)",
        {mol.Centre[0], mol.Centre[1], mol.Centre[2], mol.Angles[0], mol.Angles[1], mol.Angles[2],
         vdl::Padded(mol.Angle_Kind, 1), vdl::Padded(mol.Tensor_Flags, 3)});
    // These six integers stand in the order of the six values above: three for the centre, then
    // three for the angles.
    records::Write_Formatted(unit, "(6i10,2x,a)",
                             {mol.Centre_Refs[0], mol.Centre_Refs[1], mol.Centre_Refs[2], mol.Angles_Refs[0],
                              mol.Angles_Refs[1], mol.Angles_Refs[2], " ! Refinemencodes"});
    records::Write_Formatted(unit, "(a)", {std::string(Column_Titles(mol.Coord_Kind))});
    // The lower of the two counts bounds the index into the per-atom arrays; a zero or negative
    // Atom_Count writes no atom lines.
    const int32_t n = std::min<int32_t>(mol.Atom_Count, static_cast<int32_t>(molecules::Atoms_In_Use(mol)));
    for (int32_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      records::Write_Formatted(
          unit, "(a,2x,a,3f12.5,3i4,2f12.5)",
          {vdl::Padded(mol.Atom_Label[k], molecules::Atom_Label_Length),
           vdl::Padded(mol.Atom_Species[k], molecules::Atom_Species_Length), mol.Atom_Coord[k][0],
           mol.Atom_Coord[k][1], mol.Atom_Coord[k][2], mol.Atom_Links[k][0], mol.Atom_Links[k][1],
           mol.Atom_Links[k][2], mol.Atom_Biso[k], mol.Atom_Occ[k]});
    }
  }
}

}  // namespace vdl::structure_io
