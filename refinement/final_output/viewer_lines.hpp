#pragma once
// Line rules shared by the viewer-file writers.
#include <cstdint>
#include <string>

#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

// A display text whose words name a colour after COLOR: from the colour
// name on, its red, green, blue and 1.0 (4F5.2).
std::string Colour_Rule(const std::string& display);

// The CELL line with its BOX line, then the view and background lines
// taken from the phase name; trim_info drops the trailing blanks of the
// texts taken from the cell comment. Cell_Box_Lines writes the first two.
void Cell_View_Lines(const Phase_Control& pc, int unit, bool trim_info);
void Cell_Box_Lines(const Phase_Control& pc, int unit, bool trim_info);

// The display words of an atom: its comment after "#" up to BOND, CONN or
// POLY, a colour name after COLOR turned into its numbers.
std::string Display_Text(const Atom_Params& a);
// One ATOM line at (x, y, z) with the element field given and the display
// text of the atom's comment; the BOND, CONN and POLY lines of atoms
// atom_offset + 1 ... atom_offset + nat.
void Atom_Line(const Atom_Params& a, const std::string& element, float x, float y, float z, int unit);
void Bond_Lines(int32_t atom_offset, int32_t nat, int unit);
std::string Crystal_Element(const std::string& species);
// The element of a magnetic form-factor code: its second and third
// characters, a digit in second place clearing the rest, first letter upper
// case and second lower case, in four characters (MFE3 gives "Fe  ").
std::string Magnetic_Element(const std::string& species);

// The vector turned by the signed model rotation of a magnetic operator
// code (1 to 36, the sign multiplying it; 0 gives the zero vector).
Vec3R Model_Rotated(int32_t code, const Vec3R& v);

// The signed model rotation of magnetic matrix m (1-based) for operator s
// (0-based) of the phase's reduced set, and in phase its magnetic phase;
// the inversion image of the operator (inverted) takes the matrix stored
// for it (s + Nsym) when there is one, else that of its operator.
int32_t Magnetic_Code(const Phase_Control& pc, int32_t m, int32_t s, bool inverted, float& phase);

// The propagation vector of an atom's vector number vek: 0 is the first
// vector, a negative number the opposite of a vector (the second half of a
// list given with opposites, else the next vector), numbers outside the
// list the first; the null vector when the phase has none.
Vec3R Moment_Vector(const Phase_Control& pc, int32_t vek);

// The cone of an atom of a user magnetic model (|Jbt| 5): the two rotating
// components re and im and the axial moment, along the unit vectors of the
// cell axes, from the atom's modulus and cone half-angle (columns 6, 7)
// and the cone axis given by the angles of the phase's first atom
// (columns 9, 10). The phase of the rotating part of vector k is the
// atom's phase (column 8) plus k.r at its position r (a copy moved by a
// lattice translation L adds k.L). A model whose first pattern
// generates fundamentals with the satellites (Irf 0) is written with its
// axial part as a component of its own.
void Cone_Moments(const Phase_Control& pc, const Atom_Params& first, const Atom_Params& a, Vec3R& re,
                  Vec3R& im, Vec3R& axis);
float Cone_Phase(const Atom_Params& a, const Vec3R& k);
bool Cone_Has_Axial(int32_t ph);

// At most this many coefficients C1..C9 stand on an atom's lines.
inline constexpr int32_t Max_Atom_Coefficients = 9;
// The Fourier component of atom k of a basis-function phase for operator
// op (1-based) in representation irrep: the sum over its coefficients
// (real, or imaginary by the phase's indicators) of the basis functions,
// the first Max_Atom_Coefficients of them.
void Basis_Components(const Phase_Control& pc, int32_t irrep, int32_t op, int32_t k, Vec3R& re, Vec3R& im);

// How the atoms of a magnetic block are written. The viewer file's block
// shares one MATOM line between entries at one site, carries an ENVELOP
// group text on to the following atoms and writes the Mag column of an
// expanded atom; a domain file turns the moments (and, with a translation,
// the positions) by the domain's rotation.
struct Block_Style {
  bool Poly = false;              // display texts also end at POLY
  bool Same_Site = true;          // one MATOM line for entries within 0.001
  bool Group_Persists = true;     // an ENVELOP text holds for later atoms
  bool Abs_Vek = false;           // the vector column is |Vek| (else Vek), 1 at least
  bool Expanded_Set_One = false;  // the expanded SKP lines give set 1
  const Mat3R* Rotation = nullptr;
  const Vec3R* Translation = nullptr;  // positions become R x + t
};

// The K lines of the phase's propagation vectors (the first half of a
// list given with opposites; the zero vector when there is none).
void Vector_Lines(const Phase_Control& pc, int unit);
// The stored SYMM and MSYM lines normalised (the identity pair when none
// is stored or the phase uses basis functions); centric_pass repeats the
// SYMM lines of a centric phase with the rotation negated.
void Symmetry_Lines(const Phase_Control& pc, int unit, bool centric_pass);
// The plain variant (one MATOM line per site, SKP per entry; magnetic_only
// keeps the atoms of N_t 1) and the expanded variant of a basis-function
// phase (every atom of N_t neither 0 nor 2 at each operator's image).
void Plain_Atoms(int32_t ph, int32_t atom_offset, int unit, const Block_Style& style, bool magnetic_only);
void Expanded_Atoms(int32_t ph, int32_t atom_offset, int unit, const Block_Style& style);

// The combined crystal and magnetic file of phase ph (mode -10).
void Write_Combined_Qst(int32_t ph, int32_t atom_offset, int unit);

// The magnetic block of phase ph between "{" and "}" on the open unit;
// mode -1 for a file of its own, positive when appended to another phase's
// file (the display texts then also end at POLY).
void Write_Magnetic_Block(int32_t ph, int32_t atom_offset, int unit, int32_t mode);

}  // namespace qd::final_output
