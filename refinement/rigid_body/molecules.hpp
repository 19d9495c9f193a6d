#pragma once
// The refinement's own molecule record: a Z-matrix molecule of a rigid-body
// phase (a chain of consecutive atoms whose first atom carries the centre
// and orientation), its conversions to Cartesian coordinates in the
// molecule frame and to fractional coordinates in the crystal, its listing,
// and the Z-matrix helpers of a point and three others.
//
// Matrices act on column vectors; the Euler matrix turns the molecule frame
// into the Cartesian frame of the cell. Z-matrix angles are degrees; a
// torsion is taken in (-180, 180], so 300 is -60.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qd/rigid_body/rigid_body.hpp"

namespace qd::rigid_body {

struct Molecule_RB {
  std::string Name;  // 80
  int32_t N_Atoms = 0;
  bool In_Xtal = false;
  bool Is_Connect = false;
  std::string Type = "    ";  // coordinate letter C, F, S or Z, then T, L, S when the tensors are present
  V3 Centre{};                // fractional
  V3 Orient{};                // PHI, THE, CHI in degrees
  std::array<float, 6> T{}, L{};
  M3 S{};
  M3 Euler{};
  std::vector<std::string> Labels;  // 6
  std::vector<std::string> Types;   // 4
  std::vector<V3> Coords;
  std::vector<float> Biso, Occ;
  std::vector<std::array<int32_t, 3>> Conn;  // N1 N2 N3, 0 none
};

// The Z-matrix molecules of the run, numbered through all phases.
inline constexpr int32_t Max_Molecules = 90;
extern std::vector<Molecule_RB> MOLE_RB;

// Every field reset, then the atoms allocated.
void Init_Molecule_RB(Molecule_RB& m, int32_t n_atoms);
// The per-atom arrays made anew: n_atoms of them (labels and types blank,
// values zero) when positive, none otherwise (the count then unchanged).
void Allocate_Molecule_RB_Atoms(Molecule_RB& m, int32_t n_atoms);

// 0 when the references of every atom are earlier atoms of the molecule:
// N1 of atoms 2 and 3 in 0..k-1, N1 N2 N3 of atoms 4 on in 1..k-1 and
// distinct; otherwise the number of the first atom that breaks it.
int32_t Check_Zmatrix_References(const Molecule_RB& m);

// Z-matrix coordinates (distance, bond angle, torsion) turned into
// Cartesian ones in the molecule frame: atom 1 at the origin, atom 2 on x,
// atom 3 in the x-y plane, the others from their three references; the
// coordinate letter becomes "C".
void Zmatrix_to_Cartesian_RB(Molecule_RB& m);

// The derivatives of the molecule-frame positions that
// Zmatrix_to_Cartesian_RB gives a Z-matrix molecule with respect to its
// internal coordinates (distance in A, bond angle and torsion in radians):
// element (k n + j) 3 + c is dX_k/dq_jc for atoms k, j (0-based) and
// coordinate c. Zero for j after k.
std::vector<V3> Zmatrix_Position_Derivs(const Molecule_RB& m);

// Molecule-frame Cartesian coordinates turned into fractional ones:
// centre + orth_cr . (Euler . v); the letter becomes "F", the molecule is
// in the crystal.
void Cartesian_to_Fractional_RB(Molecule_RB& m, const M3& orth_cr);

// The error state of the two routines below, cleared at their entry.
inline bool RB_Err = false;
inline std::string RB_Err_Mess;  // 132

// The reference atoms N1 N2 N3 of every atom of a Cartesian molecule from
// its bonds (a distance in [dmin, dmax], never between two atoms labelled
// H): the nearest earlier bonded atom, then atoms bonded to it or to the
// atom, lowest numbers first. A zero left among the references sets RB_Err.
void Connectivity_RB(Molecule_RB& m, float dmin = 0.6f, float dmax = 3.0f);

// A Cartesian molecule turned into a Z-matrix with atom 1 at the origin of
// a new frame (atom 2 on its x axis, atom 3 in its x-y plane): the Euler
// matrix and orientation take the new frame, the centre moves to atom 1,
// so that the placement puts every atom where it was. The connectivity is
// searched first unless known. Fewer than three atoms, three collinear
// first atoms or a wrong connectivity set RB_Err and leave the molecule.
void Cartesian_to_Zmatrix_RB(Molecule_RB& m, const M3& orth_cr, float dmin = 0.6f, float dmax = 3.0f);

// The listing of the record on a unit (6 the screen).
void Write_Molecule_Info_RB(const Molecule_RB& m, int unit = 6);

// The point P at distance d from A, angle alpha (degrees) P-A-B and
// torsion tau (degrees) P-A-B-C; and the inverse, a torsion within 0.001 of
// -180 returned as 180.
V3 Place_Zmatrix_Atom(const V3& zcoord, const V3& a, const V3& b, const V3& c);
V3 Get_Zmatrix_Coords(const V3& p, const V3& a, const V3& b, const V3& c);

// An angle in degrees reduced into (-180, 180].
float Reduced_Torsion(float degrees);

}  // namespace qd::rigid_body
