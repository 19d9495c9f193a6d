#pragma once
// All the atoms of a unit cell as parallel arrays (labels, coordinates,
// charges, moments, ten free values), with room for the neighbours of each
// atom and a list of distinct distances with the species pair of each, as
// the P1 distance table of the geometry module fills them; the copies to
// and from an atom list; and the species prefixes of labels ("Fe" of
// "Fe_1").
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::atoms {

using Species_Pair = std::array<std::string, 2>;  // two texts of 4 characters

struct Cell_Atom_Table {
  int32_t N_Atoms = 0;
  int32_t Capacity = 0;             // rows allocated
  int32_t Neighbour_Capacity = 0;   // neighbours per atom, and distinct distances per atom
  std::vector<std::string> Labels;  // 20 characters each
  std::vector<Vec3R> Coords;
  std::vector<float> Charges;
  std::vector<float> Moments;
  std::vector<std::array<float, 10>> Free_Values;
  std::vector<int32_t> N_Neighbours;
  // Per atom, one entry per neighbour (at most Neighbour_Capacity): the
  // neighbour atom (1-based), its distance and the lattice translation that
  // brings it there.
  std::vector<std::vector<int32_t>> Neighbour_Index;
  std::vector<std::vector<float>> Distances;
  std::vector<std::vector<Vec3R>> Translations;
  int32_t N_Distances = 0;
  std::vector<float> Distance_List;      // distinct distances
  std::vector<std::string> Pair_Labels;  // their species pairs, two of 4 characters
};

// Rows for n_asym * mult atoms (N_Atoms takes that product) and room for
// max(nint(0.74048 (d_max / 1.1)^3), n_asym * mult) neighbours per atom,
// every label blank and every number zero; N_Distances is kept. The table
// is sized anew on every call, larger or smaller than before.
void Allocate_Cell_Atom_Table(int32_t n_asym, int32_t mult, float d_max, Cell_Atom_Table& table);
void Deallocate_Cell_Atom_Table(Cell_Atom_Table& table);

// The table gets every atom of list at its own coordinates and its distinct
// images (operators of the conventional cell, or of the primitive part),
// labelled "<label>_k"; each atom's Multiplicity in list becomes its number
// of images. With listing, the images are listed on unit. A table without
// room for every image sets Err_Atoms and keeps the rows filled so far.
void Fill_Cell_Atom_Table(int unit, bool listing, bool conventional, const vdl::symmetry::Space_Group& group,
                          Atom_List& list, Cell_Atom_Table& table);

// The rows into the atoms of list (which must hold them; the rows it cannot
// hold are left out) and the atoms into the rows of the table.
void Cell_Atom_Table_To_List(const Cell_Atom_Table& table, Atom_List& list);
void Atom_List_To_Cell_Atom_Table(const Atom_List& list, Cell_Atom_Table& table);

// True when the species of the two labels (the parts before their first
// "_") are those of pair, in either order; false when either label has no
// "_".
bool Same_Species_Pair(std::string_view label1, std::string_view label2, const Species_Pair& pair);
// The species of the two labels, each cut to 4 characters (the first 4
// characters of a label without "_").
Species_Pair Species_Pair_Text(std::string_view label1, std::string_view label2);

}  // namespace vdl::atoms
