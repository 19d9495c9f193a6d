#pragma once
// Molecules of the committed fixtures for the molecule tests: the XYZ
// frames of molecules.xyz as Cartesian molecules, and helpers that compare
// their shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/molecules/conversions.hpp"
#include "vdl/molecules/molecule.hpp"

namespace fixture {

using vdl::molecules::Molecule;
using vdl::molecules::Vec3R;

inline std::string Data(const std::string& name) { return std::string(QS_TEST_DATA) + "/" + name; }

// A Cartesian molecule of the given species and positions, atoms labelled
// by species and number.
inline Molecule Cartesian_Molecule(const std::string& name, const std::vector<std::string>& species,
                                   const std::vector<Vec3R>& xyz) {
  Molecule m;
  vdl::molecules::Allocate_Molecule_Atoms(m, static_cast<int32_t>(species.size()));
  m.Mol_Name = name;
  m.Coord_Kind = "C";
  for (std::size_t i = 0; i < species.size(); ++i) {
    m.Atom_Species[i] = species[i];
    m.Atom_Label[i] = species[i] + std::to_string(i + 1);
    m.Atom_Coord[i] = xyz[i];
    m.Atom_Biso[i] = 0.5f;
    m.Atom_Occ[i] = 1.0f;
  }
  return m;
}

// Every frame of molecules.xyz (the first is cimetidine).
inline std::vector<Molecule> Real_Molecules() {
  std::ifstream in(Data("molecules.xyz"));
  std::string line;
  std::getline(in, line);  // fixture header
  std::vector<Molecule> out;
  while (std::getline(in, line)) {
    const int n = std::stoi(line);
    std::getline(in, line);
    std::vector<std::string> species;
    std::vector<Vec3R> xyz;
    for (int i = 0; i < n; ++i) {
      std::getline(in, line);
      std::istringstream s(line);
      std::string e;
      Vec3R x{};
      s >> e >> x[0] >> x[1] >> x[2];
      species.push_back(e);
      xyz.push_back(x);
    }
    out.push_back(Cartesian_Molecule("M" + std::to_string(out.size() + 1), species, xyz));
  }
  return out;
}

// The Cartesian form of a molecule of any kind (cell for fractional ones).
inline Molecule As_Cartesian(const Molecule& m, const vdl::cell::Cell_Type& cell) {
  Molecule c = m;
  vdl::molecules::Init_Err_Molecule();
  if (m.Coord_Kind == "F") vdl::molecules::Fractional_to_Cartesian(c, cell);
  if (m.Coord_Kind == "S") vdl::molecules::Spherical_to_Cartesian(c);
  if (m.Coord_Kind == "Z") vdl::molecules::Zmatrix_to_Cartesian(c);
  return c;
}

inline float Distance(const Vec3R& a, const Vec3R& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every interatomic distance of b (Cartesian) equals that of a within tol.
inline void Expect_Same_Shape(const Molecule& a, const Molecule& b, float tol, const std::string& what) {
  ASSERT_EQ(a.Atom_Count, b.Atom_Count) << what;
  ASSERT_EQ(b.Coord_Kind, "C") << what;
  float worst = 0.0f;
  for (std::size_t i = 0; i < a.Atom_Coord.size(); ++i)
    for (std::size_t j = i + 1; j < a.Atom_Coord.size(); ++j)
      worst = std::max(worst, std::fabs(Distance(a.Atom_Coord[i], a.Atom_Coord[j]) -
                                        Distance(b.Atom_Coord[i], b.Atom_Coord[j])));
  EXPECT_LE(worst, tol) << what;
}

}  // namespace fixture
