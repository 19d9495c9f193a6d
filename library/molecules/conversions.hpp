#pragma once
// Conversions of one Molecule between its four coordinate kinds: Cartesian
// "C" (own orthonormal frame), fractional "F" (in a crystal cell), spherical
// "S" (distance, theta from +z, phi from +x towards +y, degrees) and Z-matrix
// "Z" (distance to N1, bond angle at N1 towards N2, torsion about N1-N2
// towards N3, degrees, with N1, N2, N3 in Atom_Links); the orientation
// matrix of three angles; the reference frame of three atoms; the
// connectivity search; and the placement of one atom from Z-matrix values.
//
// Every conversion follows one contract:
// - the input molecule comes first; a given output molecule (a record other
//   than the input: passing the input itself converts in place) is emptied
//   on entry, before any check, and receives the result; without one the
//   input is replaced by the result, and only once every check has passed;
// - the input's Coord_Kind must be the source letter exactly (upper case),
//   Atom_Count must be positive and every per-atom array must hold
//   Atom_Count atoms; a failed check reports and leaves the input unchanged;
// - failures set Err_Molecule with a message that begins "Error in " and
//   the routine's name; no conversion clears the error state (only
//   Fix_Reference does, and the free path of Fractional_to_Cartesian
//   through it), so a caller clears it before a call and tests it after;
// - the chained conversions work on a private copy and report which of
//   their two steps failed.
//
// Placement of a molecule in a crystal (In_Crystal): fractional position =
// Orth_Cr_cel . (Orient_Matrix . own Cartesian position) + Centre.
// Torsion angles have the sign of geometry::Calc_Torsion_Angle, the
// opposite of the IUPAC one.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::molecules {

// Rz(a) . Ry(theta) . Rz(c): with convention "E" (first character, upper
// case only) a = phi + 90 and c = chi - 90 (Euler alpha, beta, gamma, equal
// to Rz(alpha) . Rx(-beta) . Rz(gamma)); otherwise a = phi and c = chi
// (polar angles). Degrees.
void Get_Matrix_PhiTheChi(std::string_view convention, float phi, float theta, float chi, Mat3R& m);

void Spherical_to_Cartesian(Molecule& mol, Molecule* out = nullptr);
void Cartesian_to_Spherical(Molecule& mol, Molecule* out = nullptr);

// In a crystal: Orient_Matrix^T . Cr_Orth_cel . (x - Centre), the matrix
// built from Angle_Kind and Angles when Has_Matrix is false (and kept). A
// free molecule: Cr_Orth_cel . x, then put into the frame of its atoms 1, 2
// and 3 by Fix_Orient_Cartesian (whose error state it keeps).
void Fractional_to_Cartesian(Molecule& mol, const vdl::cell::Cell_Type& cell, Molecule* out = nullptr);
// Only for a molecule in a crystal (the inverse of the crystal path above).
void Cartesian_to_Fractional(Molecule& mol, const vdl::cell::Cell_Type& cell, Molecule* out = nullptr);

// Needs three atoms or more. Without Links_Valid the connectivity is first
// computed on the input itself (Connectivity with dmin and dmax), which may
// renumber its atoms, and Links_Valid is set. Atoms 1 to 3 get the fixed
// references (0,0,0), (1,0,0) and (1,2,0) or (2,1,0) (by the first reference
// of atom 3); every later atom needs three references in 1 to Atom_Count. In
// a crystal the orientation is re-expressed for the frame of atoms 1 to 3:
// Orient_Matrix becomes M . E (E the frame's columns), Angles its angles in
// the molecule's own Angle_Kind convention, and, with a cell, Centre the
// crystal position of atom 1; without a cell atom 1 must lie at the origin.
void Cartesian_to_Zmatrix(Molecule& mol, Molecule* out = nullptr, const vdl::cell::Cell_Type* cell = nullptr,
                          std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);
// Atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane, every later
// atom built on its three references (an atom with a zero reference keeps
// its Z-matrix values). A molecule of one or two atoms gets only the atoms
// it has; a reference outside 0 to Atom_Count is refused.
void Zmatrix_to_Cartesian(Molecule& mol, Molecule* out = nullptr);

// Chains through Cartesian coordinates.
void Spherical_to_ZMatrix(Molecule& mol, Molecule* out = nullptr, const vdl::cell::Cell_Type* cell = nullptr);
void Spherical_to_Fractional(Molecule& mol, const vdl::cell::Cell_Type& cell, Molecule* out = nullptr);
void Zmatrix_to_Spherical(Molecule& mol, Molecule* out = nullptr);
void Fractional_to_Spherical(Molecule& mol, const vdl::cell::Cell_Type& cell, Molecule* out = nullptr);
void Fractional_to_Zmatrix(Molecule& mol, const vdl::cell::Cell_Type& cell, Molecule* out = nullptr);
// Runs both steps whatever they report and delivers what they made, the
// error state telling the caller which failed.
void Zmatrix_to_Fractional(Molecule& mol, const vdl::cell::Cell_Type& cell, Molecule* out = nullptr);

// Reorders the atoms so that the atoms origin, x_axis and xy_plane (input
// positions, default 1, 2, 3) become atoms 1, 2 and 3, the others keeping
// their order; with Links_Valid the references of the moved block are
// renumbered. Clears the error state first. Refuses equal indices, an index
// outside 1 to Atom_Count that would move an atom, and (with an output) a
// molecule without atoms.
void Fix_Reference(Molecule& mol, Molecule* out = nullptr, std::optional<int32_t> origin = std::nullopt,
                   std::optional<int32_t> x_axis = std::nullopt,
                   std::optional<int32_t> xy_plane = std::nullopt);
// Fix_Reference, then the Cartesian molecule is translated and rotated so
// that atom 1 is at the origin, atom 2 on +x and atom 3 in the xy plane with
// y > 0; matrix (when given) receives the rotation's transpose (columns u,
// v, w: new axes in the old frame). A molecule of fewer than three atoms is
// only reordered; three reference atoms that fix no frame (coincident or
// collinear) are refused.
void Fix_Orient_Cartesian(Molecule& mol, Molecule* out = nullptr,
                          std::optional<int32_t> origin = std::nullopt,
                          std::optional<int32_t> x_axis = std::nullopt,
                          std::optional<int32_t> xy_plane = std::nullopt, Mat3R* matrix = nullptr);

// Z-matrix references of every atom of a Cartesian molecule from the
// distances: atoms are partners within [dmin, dmax] (default 0.6 and 3.0)
// unless both are hydrogen (species exactly "H"). When some atom has no
// partner numbered below it the atoms are first renumbered in an order
// built from the partner relation (atoms without any partner go last). N1
// is the nearest earlier partner (atom 1 when there is none), N2 and N3 are
// taken near N1 and N2 with fixed fallbacks; all three lie below the atom
// and differ. Links_Valid is left to the caller.
void Connectivity(Molecule& mol, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

// Position of an atom at distance d (zvalues[0]) from a, with angle
// atom-a-b zvalues[1] and torsion atom-a-b-c zvalues[2] (degrees); with
// torsion 0 the atom lies on the side of c.
void Get_Cartesian_From_Z(const Vec3R& zvalues, Vec3R& position, const Vec3R& a, const Vec3R& b,
                          const Vec3R& c);
// The inverse for atom p_i with references p_j, p_k, p_l; a torsion within
// 0.001 of -180 is given as +180.
void Get_Z_From_Cartesian(Vec3R& zvalues, const Vec3R& p_i, const Vec3R& p_j, const Vec3R& p_k,
                          const Vec3R& p_l);

}  // namespace vdl::molecules
