/*
 * Builds two crystal structures in memory, one cubic and one monoclinic, and reads a text file
 * back as a list of lines. Each structure is filled in a fixed order, cell, group, then atoms,
 * because an atom's multiplicity and occupancy are computed from the group already stored. Sigmas
 * and displacement values are set afterwards by index, so the order of the atom list matters.
 */
#pragma once
// Structures for the writer tests and the reading of a written file.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace structure_io_tests {

struct Structure {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
};

// A path that cannot be opened gives an empty list, just as an empty file does. Binary mode keeps
// any carriage return at the end of a line.
inline std::vector<std::string> File_Records(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  return lines;
}

inline vdl::atoms::Atom Make_Atom(const std::string& label, const std::string& symbol, vdl::atoms::Vec3R x,
                                  float site_occ, const Structure& s) {
  vdl::atoms::Atom a;
  a.Label = label;
  a.Scatt_Symbol = symbol;
  // The second character is kept only when it is a letter: "Ba" stays whole, "O2-" would give "O".
  a.Chem_Symbol = symbol.substr(
      0, symbol.size() > 1 && std::isalpha(static_cast<unsigned char>(symbol[1])) ? 2 : 1);
  a.Coords = x;
  a.Multiplicity = vdl::symmetry::Get_Site_Multiplicity(x, s.group);
  // Scales the site occupancy by multiplicity over general multiplicity, so s.group must be built
  // before the call. In P m -3 m the oxygen at 1/2,1/2,0 gets 1 * 3 / 48 = 0.0625.
  a.Occ = site_occ * static_cast<float>(a.Multiplicity) / static_cast<float>(s.group.General_Multiplicity);
  return a;
}

// Perovskite-like cubic cell, isotropic atoms on special positions.
inline Structure Cubic_Structure() {
  Structure s;
  vdl::cell::Set_Crystal_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, s.cell, std::nullopt,
                              vdl::cell::Vec3R{0.0005f, 0.0005f, 0.0005f}, vdl::cell::Vec3R{});
  vdl::symmetry::Set_SpaceGroup("P m -3 m", s.group);
  s.atoms.N_Atoms = 3;
  s.atoms.Atoms = {Make_Atom("Ba1", "Ba", {0.0f, 0.0f, 0.0f}, 1.0f, s),
                   Make_Atom("Ti1", "Ti", {0.5f, 0.5f, 0.5f}, 1.0f, s),
                   Make_Atom("O1", "O", {0.5f, 0.5f, 0.0f}, 1.0f, s)};
  s.atoms.Atoms[0].Biso = 0.45f;
  s.atoms.Atoms[0].Biso_Sigma = 0.02f;
  s.atoms.Atoms[1].Biso = 0.3f;
  s.atoms.Atoms[2].Biso = 0.8f;
  // One percent of this atom's Occ, 3/48; it must follow if the position or group changes.
  s.atoms.Atoms[2].Occ_Sigma = 0.0625f * 0.01f;
  return s;
}

// A monoclinic cell: a mixed site first, anisotropic atoms given as betas,
// as U_ij and as B_ij, and an atom on a general position at half occupancy.
inline Structure Monoclinic_Structure() {
  Structure s;
  vdl::cell::Set_Crystal_Cell({5.1f, 6.2f, 7.3f}, {90.0f, 103.5f, 90.0f}, s.cell, std::nullopt,
                              vdl::cell::Vec3R{0.001f, 0.001f, 0.002f}, vdl::cell::Vec3R{0.0f, 0.02f, 0.0f});
  vdl::symmetry::Set_SpaceGroup("P 1 21/c 1", s.group);
  s.atoms.N_Atoms = 5;
  // Each position has the full multiplicity of 4, so Occ equals the site_occ passed: 0.3 and 0.7
  // together fill the shared site.
  s.atoms.Atoms = {Make_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.3f, s),
                   Make_Atom("Mn1", "Mn", {0.1f, 0.2f, 0.3f}, 0.7f, s),
                   Make_Atom("O1", "O", {0.25f, 0.15f, 0.05f}, 1.0f, s),
                   Make_Atom("O2", "O", {0.4f, 0.35f, 0.45f}, 1.0f, s),
                   Make_Atom("H1", "H", {0.6f, 0.7f, 0.8f}, 0.5f, s)};
  auto& fe = s.atoms.Atoms[0];
  fe.Coords_Sigma = {0.0002f, 0.0003f, 0.0001f};
  fe.Biso = 0.5f;
  auto& mn = s.atoms.Atoms[1];
  mn.Biso = 0.5f;
  auto& o1 = s.atoms.Atoms[2];  // betas
  o1.Thermal_Kind = "aniso";
  o1.ADP_Kind = "beta";
  o1.U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0007f, -0.0002f};
  auto& o2 = s.atoms.Atoms[3];  // U_ij
  o2.Thermal_Kind = "aniso";
  o2.ADP_Kind = "u_ij";
  o2.U = {0.011f, 0.012f, 0.013f, 0.001f, 0.004f, -0.002f};
  o2.U_Sigma = {0.001f, 0.002f, 0.003f, 0.0f, 0.0f, 0.0f};
  auto& h = s.atoms.Atoms[4];
  h.Biso = 1.0f;
  return s;
}

}  // namespace structure_io_tests
