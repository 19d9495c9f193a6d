/*
 * Turns a CIF into the shared input model in one pass: the arguments are checked, the cell's atoms
 * collected, sorted by height into layers, and the layers linked by transition vectors. Positions
 * stay fractions of the whole cell until those vectors are formed and only then become relative to
 * each layer's origin atom, so the order of these steps matters. The model is filled in place, and
 * a refusal part of the way through leaves it partly filled. Failures come back as false with the
 * reason in message.
 */
#include "laminar/template/template.hpp"

#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/listings.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace laminar::input_template {
namespace {

namespace sio = vdl::structure_io;

// One atom of the full cell, with x in fractions of the cell edges.
struct Cell_Atom {
  std::string element;
  std::array<double, 3> x{};
  double biso = 0.0;
};

// Returns false so that a failing check can set the message and leave in one statement.
bool Refuse(std::string& message, const std::string& why) {
  message = why;
  return false;
}

// The atoms of the conventional cell, in the order of the asymmetric unit.
bool Read_Cell_Atoms(const std::string& cif_name, vdl::cell::Cell_Type& cell, std::vector<Cell_Atom>& out,
                     std::string& message) {
  if (!records::File_Exists(cif_name)) return Refuse(message, "The CIF file " + cif_name + " does not exist");
  sio::Init_Err_Formats();
  sio::File_Lines lines;
  sio::Read_File_Lines(cif_name, lines);
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  // Both readers report through the shared Err_Formats, so the structure is read only if the lines
  // were, and the one test below covers either failure.
  if (!sio::Err_Formats) sio::Read_Cif_Structure(lines.Lines, lines.N_Lines, cell, group, atoms);
  if (sio::Err_Formats)
    return Refuse(message, "The CIF file " + cif_name + " cannot be read: " + sio::Err_Formats_Reason());
  if (atoms.N_Atoms <= 0) return Refuse(message, "The CIF file " + cif_name + " gives no atoms");
  vdl::atoms::Atom_Equiv_Positions_List equiv;
  vdl::atoms::Write_Atoms_Conventional_Cell(group, cell, atoms, equiv);
  for (int32_t a = 0; a < equiv.N_Atoms; ++a) {
    const auto& e = equiv.Entries[a];
    const auto& atom = atoms.Atoms[a];
    // Entry a of the expanded list belongs to atom a of the asymmetric unit; its symbol serves
    // when the atom has none.
    const std::string element = vdl::Trimmed(atom.Chem_Symbol.empty() ? e.Chem_Symbol : atom.Chem_Symbol,
                                             vdl::Trim::Both);
    for (int32_t p = 0; p < e.N_Pos; ++p)
      out.push_back({element, {e.Pos_Coords[p][0], e.Pos_Coords[p][1], e.Pos_Coords[p][2]}, atom.Biso});
  }
  return true;
}

}  // namespace

bool Build_Model_From_Cif(const std::string& cif_name, int32_t n, float t, std::string& message) {
  using namespace laminar::input;
  if (n < 1 || n > kernel::Max_Layers)
    return Refuse(message, "The number of layers must be 1 to " + std::to_string(kernel::Max_Layers) +
                               ", not " + std::to_string(n));
  // Written as a negation so that nan is refused too.
  if (!(t > 0.0f)) return Refuse(message, "The thickness of a layer must be positive");
  Allocate_Model_Arrays();
  vdl::cell::Cell_Type cell;
  std::vector<Cell_Atom> atoms;
  if (!Read_Cell_Atoms(cif_name, cell, atoms, message)) return false;

  auto& m = model;
  Lmnr_Title = "Template from CIF file: " + cif_name;
  auto& d = m.diffraction;
  d.radiation_type = kernel::X_RAY;
  d.lambda = 1.54056, d.lambda2 = 1.54439, d.ratio = 0.5;
  d.broadening_type = kernel::PSEUDO_VOIGT;
  d.broad_u = 0.004133, d.broad_v = -0.007618, d.broad_w = 0.006255, d.broad_x = 0.018961f;
  d.broad_Dg = d.broad_Dl = 50000.0f;
  d.trim_origin = true;
  d.point_group = "-1", d.point_group_no = 1;
  m.symm_text = "-1";
  auto& L = m.layer;
  L.cell_a = cell.Cell_Lengths[0], L.cell_b = cell.Cell_Lengths[1], L.cell_c = cell.Cell_Lengths[2];
  // Of the three cell angles only gamma enters the model, in radians.
  L.cell_gamma = cell.Cell_Angles[2] * kernel::constants.deg2rad;
  L.n_layers = L.n_unique_layers = n;
  m.n_layers_read = n;
  for (int32_t j = 0; j < n; ++j) {
    // Layer numbers are 1-based and each layer stands for itself, so none is an equivalent of
    // another.
    m.layer_fundamental[j] = true, m.layer_equivalent[j] = j + 1, L.layer_equiv[j] = j + 1;
    L.layer_n_atoms[j] = 0, L.layer_symmetry[j] = kernel::NONE;
  }

  // Slab j holds (j - 1) t <= z < j t; atoms above n t are dropped. The
  // origin of a slab is its lowest atom, the last of several at that height.
  std::array<int32_t, kernel::Max_Layers> origin{};
  for (const Cell_Atom& a : atoms)
    for (int32_t j = 0; j < n; ++j) {
      // Neighbouring slabs compute their shared limit by the same float product, so an atom cannot
      // fall into both or between them. With t = 0.5 an atom at z = 0.5 goes to the second slab;
      // one below 0 fits none and is dropped.
      if (!(static_cast<float>(j) * t <= a.x[2] && a.x[2] < static_cast<float>(j + 1) * t)) continue;
      const int32_t k = L.layer_n_atoms[j];
      // k is the count so far, so the test comes before a write past the arrays.
      if (k >= kernel::Max_Atoms)
        return Refuse(message, "Layer " + std::to_string(j + 1) + " of the template holds more than " +
                                   std::to_string(kernel::Max_Atoms) + " atoms");
      // Names are exactly two characters: a single letter gets a blank, a longer symbol is cut.
      L.atom_name[j][k] = vdl::Padded(a.element, 2).substr(0, 2);
      L.atom_number[j][k] = k + 1;
      L.atom_pos[j][k] = a.x;
      L.Biso[j][k] = a.biso;
      L.Occ[j][k] = 0.0;
      if (k == 0 || a.x[2] <= L.atom_pos[j][origin[j]][2]) origin[j] = k;
      L.layer_n_atoms[j] = k + 1;
      break;
    }
  // The steps below need an origin atom in every layer.
  for (int32_t j = 0; j < n; ++j)
    if (L.layer_n_atoms[j] == 0)
      return Refuse(message, "Layer " + std::to_string(j + 1) + " of the template holds no atom");

  // Each layer is followed by the next, the last by the first one cell up.
  auto& S = m.stacking;
  S.recursive = true, S.infinite_stack = true;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t next = (j + 1) % n;
    const auto& from = L.atom_pos[j][origin[j]];
    const auto& to = L.atom_pos[next][origin[next]];
    S.alpha[j][next] = 1.0;
    // The added 1 brings the last step up into the next cell, so the z steps of one round sum to
    // 1. Origins at 0 and 0.5 give 0.5 and 0.5; a single layer follows itself with (0, 0, 1).
    S.R_ij[j][next] = {to[0] - from[0], to[1] - from[1], to[2] - from[2] + (next == 0 ? 1.0 : 0.0)};
  }
  for (int32_t j = 0; j < n; ++j) {
    // Must be a copy: the loop also shifts the origin atom itself to 0, and through a reference
    // the atoms after it would no longer be moved.
    const kernel::Vec3 o = L.atom_pos[j][origin[j]];
    for (int32_t k = 0; k < L.layer_n_atoms[j]; ++k)
      for (int c = 0; c < 3; ++c) L.atom_pos[j][k][c] -= o[c];
  }
  for (int32_t f = 0; f < 4; ++f) m.table_given[f] = true;

  m.run_mode = SIMULATION, m.calc_kind = POWDER;
  m.th2_min_deg = 10.0f, m.th2_max_deg = 120.0f, m.d_theta_deg = 0.01f;
  auto& c = m.calculation;
  c.calc_mode = SIMULATION, c.simulation_type = POWDER;
  c.th2_min = 10.0 * kernel::constants.deg2rad, c.th2_max = 120.0 * kernel::constants.deg2rad;
  // The step is in theta, half the 2 theta step: 0.01 degrees becomes 0.005, in radians.
  c.d_theta = 0.5 * 0.01 * kernel::constants.deg2rad;
  c.Bckg_Level = 100.0f, c.Scale_Factor = 1.0f;
  return true;
}

}  // namespace laminar::input_template
