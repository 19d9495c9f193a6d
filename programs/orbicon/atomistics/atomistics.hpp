#pragma once
// The atomistics menu and the calculator's current structure: the
// multiplicity and occupancy of a typed position, the reading of a VDF or
// CIF file, the listing of the structure with its charges, and the ionic
// dipole moment and polarisation of one symmetrized unit cell.
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace orbicon::atomistics {

// The current structure; written only by the reading option, read by the
// geometry menu (its cell).
inline vdl::cell::Cell_Type Structure_Cell;
inline vdl::symmetry::Space_Group Structure_Group;
inline vdl::atoms::Atom_List Structure_Atoms;
inline bool Structure_Loaded = false;
inline float Positive_Charge_Total = 0.0F;
inline float Negative_Charge_Total = 0.0F;  // a magnitude

void Atomistic_Menu();

void Position_Multiplicity_Occupancy();
void Read_Structure_File();
void Show_Current_Structure();
void Ionic_Polarisation();

// One point of the symmetrized cell with its share of the atom's charge.
struct Cell_Point {
  vdl::symmetry::Vec3R x;
  float q_eff;
};
// The orbit points of an atom of charge q (first the orbit, then the images
// on the upper faces, edges and corners of the points on the lower ones),
// each carrying the share of q of the cells that meet there.
std::vector<Cell_Point> Symmetrized_Points(const std::vector<vdl::symmetry::Vec3R>& orbit, float q);

// The angle in degrees between two Cartesian vectors; a vector shorter than
// 1e-5 is reported (message and pause) and gives 0.
float Angle_Between_Vectors(const vdl::symmetry::Vec3R& u, const vdl::symmetry::Vec3R& v);

}  // namespace orbicon::atomistics
