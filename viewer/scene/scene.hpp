#pragma once
// The scene: one per process. Its cell and box, its space group, the atom
// list (each atom with its orbit of equivalent positions in the cell) and
// the bond rules with the bonds they found. Lists keep creation order and
// are addressed by 1-based position; an operation past the end does
// nothing. Every object compiles its display lists through Draw() when it
// is made; Draw_Scene (view.hpp) replays them.
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vdl/symmetry/operators.hpp"
#include "viewer/scene/draw.hpp"
#include "viewer/scene/vectors.hpp"

namespace viewer::scene {

using M3 = std::array<V3, 3>;  // M3[j] is column j

struct Cell_Frame {
  V3 lengths{};
  V3 angles{};
  float volume = 0;
  M3 matrix{};            // column j: Cartesian components of edge j
  M3 direction_matrix{};  // column j: unit vector along edge j
  Rgba edge_colour{0.5f, 0.5f, 0.5f, 1.0f};
  float edge_width = 1.45f;
  bool hidden = false;
  bool multiple = false;
  uint32_t gl_list = 0;
};

struct Axes_Frame {
  V3 origin{-0.3f, -0.3f, -0.3f};
  float length = 2.0f;
  bool hidden = false;
  uint32_t gl_list = 0;
};

struct Scene_Atom {
  std::string label;    // at most 10 characters
  std::string species;  // at most 2 characters
  float radius = 1;
  Rgba colour{};
  V3 xyz{};
  bool default_colour = true;
  std::vector<V3> orbit;  // the first the atom's own position
  bool hidden = false;
  uint32_t gl_list = 0;
};

struct Bond_Set {
  Rgba colour1{}, colour2{};
  std::vector<std::array<V3, 2>> ends;  // fractional; a pair without bonds holds one zero segment
};

struct Scene_Bond {
  std::string name1, name2;
  float dmin = 0, dmax = 0;
  bool by_species = false;
  bool own_colour = false;
  float radius = 1;
  std::vector<Bond_Set> sets;
  bool hidden = false;
  uint32_t gl_list = 0;
};

struct Polyhedron {
  Rgba colour{};
  std::array<float, 3> edge_colour{0, 0, 0};
  float edge_width = 1;
  bool edges = false;
  std::vector<V3> centres;                // the central atom's orbit, fractional
  std::vector<std::vector<V3>> vertices;  // per orbit position, fractional
  std::vector<uint32_t> gl_lists;         // per orbit position: its hull
};

struct Scene_Poly {
  std::string label;
  std::vector<Polyhedron> polyhedra;  // one per atom of the label
  bool hidden = false;
  uint32_t gl_list = 0;
};

struct Moment_Term {
  int k_index = 1;   // of the set-up's k vectors
  int msym_set = 1;  // of each operator's MSYM texts
  std::array<std::complex<float>, 3> sk{};
  float phase = 0;                                        // cycles, referred to the reduced position
  std::vector<std::array<std::complex<float>, 3>> coeff;  // per copy
  Rgba colour{};
};

struct Scene_Mag_Atom {
  std::string label, species;
  V3 xyz{};
  std::vector<V3> positions;  // by centring translation (outer) and operator (inner)
  std::vector<Moment_Term> terms;
  bool hidden = false, grouped = false, envelope = false, edges = false;
  Rgba envelope_colour{0.4f, 0.4f, 0.0f, 0.5f}, edge_colour{0.0f, 0.4f, 0.0f, 1.0f};
  float radius = 1, scale = 1;
  uint32_t gl_list = 0;
  int32_t list_count = 1;
};

struct Mag_Setup {
  char lattice = 'P';
  std::vector<V3> k_vectors;
  std::vector<std::string> symm;               // operators, as "x,y,z"
  std::vector<std::vector<std::string>> msym;  // msym[i][s]: "u,v,w,phase"
};

// Bounds of what one file may carry; past them a line is refused.
inline constexpr int Max_Operator_Texts = 384;
inline constexpr int Max_K_Vectors = 24;
inline constexpr int Max_Msym_Sets = 24;
inline constexpr int Max_Moment_Terms = 24;

// ---- Cell, box and space group.
// Ignored (false) unless all six values are positive and the cell has a
// real volume.
bool Set_Scene_Cell(const V3& lengths, const V3& angles);
const Cell_Frame* Scene_Cell_Frame();
Axes_Frame* Scene_Axes_Frame();
void Set_Cell_Hidden(bool hidden, bool multiple);
void Set_Cell_Colour(const Rgba& colour);
// Limits beyond +-Max_Box_Extent cells (or not finite) are refused
// (false): the picture would repeat every object over that many cells.
inline constexpr float Max_Box_Extent = 50;
bool Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
void Reset_Box();
const std::array<float, 6>& Scene_Box();
const V3& Box_Centre();
double Scene_Size();
V3 Frac_To_Cart(const V3& p);
// The inverse: Cartesian to fractional (unchanged without a cell).
V3 Cart_To_Frac(const V3& c);
bool Inside_Box(const V3& p);
// From a symbol, or from operator texts ("GEN" generators, "FIX" the whole
// list). A symbol or text the library refuses leaves P 1 and answers its
// message; empty on success.
std::string Set_Scene_Space_Group(const std::string& symbol, const std::vector<std::string>* texts = nullptr,
                                  bool fixed = false);
void Reset_Space_Group();
const vdl::symmetry::Space_Group& Scene_Space_Group();

// ---- Scene state read by the drawing and the build.
struct Scene_Flags {
  bool symmetry_changed = false, box_changed = false, cell_changed = false;
  bool molecule_mode = false;
  float max_conn_dist = 1.9f;
  float arrow_shift = -0.5f;  // start of a moment arrow along its length
};
Scene_Flags& Flags();

// ---- Orbits.
// Reduces x into [0, 1) and generates its distinct images in the cell.
std::vector<V3> Orbit_Positions(const V3& x, const vdl::symmetry::Space_Group& group, bool molecule);
// Each component into [0, 1), also below -10.
V3 Reduce_Mod1(const V3& x);

// ---- Atoms.
void New_Atom(const std::string& label, const std::string& species, const V3& xyz, float radius, bool hidden,
              const std::optional<Rgba>& colour = std::nullopt);
void Delete_Atom_N(int n);
void Delete_All_Atoms();
const std::vector<Scene_Atom>& Atoms();
std::vector<const Scene_Atom*> Select_Atoms_By_Label(const std::string& label);
std::vector<const Scene_Atom*> Select_Atoms_By_Species(const std::string& species);
void Hide_All_Atoms(bool value);
// Species "H" and "D" only.
void Hide_Hydrogen_Atoms(bool value);
// The fields of atom n to change; the table colour wins over a colour.
struct Atom_Change {
  std::optional<std::string> label, species;
  std::optional<V3> xyz;
  std::optional<float> radius;
  std::optional<bool> hidden;
  std::optional<Rgba> colour;
  bool table_colour = false;
};
void Set_Atom(int n, const Atom_Change& change);
// "species label" per atom, then "-New atom-".
std::vector<std::string> Atom_Names();
void Draw_Atoms();
uint32_t Atoms_Master_List();

// ---- Bonds.
std::vector<Bond_Set> Find_Bonds(const std::vector<const Scene_Atom*>& first,
                                 const std::vector<const Scene_Atom*>& second, float dmin, float dmax,
                                 bool by_species, const std::optional<Rgba>& colour);
void New_Bond(const std::string& name1, const std::string& name2, float dmin, float dmax, float radius,
              bool hidden, bool by_species, const std::optional<Rgba>& colour = std::nullopt);
void Delete_All_Bonds();
void Delete_Bond_N(int n);
// "name1--name2" per rule, then "-New bond-".
std::vector<std::string> Bond_Names();
const std::vector<Scene_Bond>& Bonds();
void Hide_All_Bonds(bool value);
void Draw_Bonds();
uint32_t Bonds_Master_List();

// ---- Polyhedra: around the atoms of a label, their vertices the far ends
// of the bonds the rules found from there.
// The bond sets of every rule whose first name is name, whose second is
// not, and whose dmin is below the longest CONN distance.
std::vector<const Bond_Set*> Select_Bond_Sets(const std::string& name);
// False (and nothing made) when no atom has the label, no rule starts
// there or the last position has no vertex.
bool New_Polyhedra(const std::string& label, bool hidden, const std::optional<Rgba>& colour, bool edges,
                   const std::array<float, 3>& edge_colour, float edge_width);
void Delete_All_Polyhedra();
const std::vector<Scene_Poly>& Polyhedra();
void Draw_Polyhedra();
uint32_t Polyhedra_Master_List();

// ---- Magnetic atoms and their moments.
void Set_Mag_Setup(const Mag_Setup& setup);
void Clear_Mag_Setup();
const std::optional<Mag_Setup>& Scene_Mag_Setup();
// The centring translations of a lattice letter, (0, 0, 0) first.
std::vector<V3> Centring_Translations(char lattice);
// Makes the atom's copies and the coefficients of its terms at each; a
// term whose k vector or MSYM set the set-up lacks is left out (named in
// why). Nothing is made without a set-up with operators.
bool New_Mag_Atom(Scene_Mag_Atom atom, std::string* why = nullptr);
void Delete_All_Magnetic_Atoms();
const std::vector<Scene_Mag_Atom>& Mag_Atoms();
void Hide_All_Moments(bool value);
// The k vectors of the set-up (one is made when there is none). Atoms
// made before keep their coefficients and k indices.
void Add_K_Vector(const V3& k);
void Set_K_Vector(int n, const V3& k);
void Delete_K_Vector_N(int n);
// The moment (components along the unit vectors of a, b, c) of term j of
// copy h at lattice translation t.
V3 Term_Moment(const Scene_Mag_Atom& atom, std::size_t j, std::size_t h, const V3& t);
struct Moment_Copy {
  std::size_t position;     // 0-based copy of the atom
  V3 p;                     // fractional place, inside the box
  std::vector<V3> moments;  // per term, or their sum alone when grouped
};
std::vector<Moment_Copy> Moment_Copies(const Scene_Mag_Atom& atom);
void Draw_Mag_Atoms();
uint32_t Moment_Arrow_List();

// ---- Cell drawing.
void Draw_Cell_Edges();
void Draw_Axes();

// ---- Unit shapes: sphere, bond cylinder, axis arrow.
uint32_t Atom_Sphere_List();
uint32_t Bond_Cylinder_List();
uint32_t Axis_Arrow_List();
void Begin_Fast_Drawing();
void End_Fast_Drawing();
void Set_Graphic_Quality(int n);
int Graphic_Quality();
// The moment arrow: shaft and cone base radii, the shaft's share of the
// unit length. The setters take per cent (trackbar) values.
struct Arrow_Shape {
  double shaft_radius = 0.07, head_radius = 0.27, shaft_fraction = 0.7;
};
const Arrow_Shape& Moment_Arrow_Shape();
void Set_Moment_Radius(int n);  // from 5
void Set_Arrow_Width(int n);    // from 5, not below the shaft radius
void Set_Arrow_Length(int n);   // the cone's share, 5 to 95
// Forgets every list name (a new drawing context, a test).
void Forget_Lists();

}  // namespace viewer::scene
