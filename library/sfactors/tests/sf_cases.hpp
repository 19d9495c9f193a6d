/*
 * Reads a line-based text fixture into test cases and turns the reflections of a case into the
 * library's own list type. Read_Cases takes the first word of a line as a keyword: "structure"
 * opens a case and the others fill the case opened last, so a structure line must come before
 * them. An atom or reflection count is followed by that many data lines, read straight from the
 * file. List_Of needs a case whose cell has been read, since it computes Stl from it.
 */
#pragma once
// The structures of tools/sfactors/make_list_sf_fixture.py (python3-cctbx's
// direct sums) as test cases: cell, group, atoms in float and double, and
// the reference structure factors of each reflection.
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/structure_factors/tables.hpp"
#include "vdl/symmetry/builder.hpp"

namespace sf_cases {

using vdl::structure_factors::Atom_List;
using vdl::structure_factors::Reflection_List;
using vdl::structure_factors::Space_Group;

struct Case_Reflection {
  vdl::reflections::Hkl_I Hkl{};
  double Sum_F = 0.0, Sum_N = 0.0, Sum_E = 0.0;
  std::complex<double> X, N, E;
};

struct Case {
  std::string Name;
  vdl::cell::Cell_Type Cell;
  Space_Group Group;
  Atom_List Atoms;
  // The four lists from here to Biso run parallel to Atoms.Atoms: entry i keeps in double what
  // atom i holds rounded to float.
  std::vector<std::array<double, 3>> X;  // positions in double
  std::vector<std::array<double, 6>> Beta;
  std::vector<double> Occ, Biso;
  std::vector<Case_Reflection> Refl;
};

// A file that cannot be opened yields an empty list without a failure. A group that the library
// rejects is recorded as a failure of the running test, and reading goes on.
inline std::vector<Case> Read_Cases(const std::string& file = "list_sf.txt") {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + file);
  std::vector<Case> cases;
  std::string line, word;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    w >> word;
    if (word == "structure") {
      cases.emplace_back();
      w >> cases.back().Name;
      continue;
    }
    Case& c = cases.back();
    if (word == "cell") {
      vdl::cell::Vec3R l{}, a{};
      w >> l[0] >> l[1] >> l[2] >> a[0] >> a[1] >> a[2];
      vdl::cell::Set_Crystal_Cell(l, a, c.Cell);
    } else if (word == "generators") {
      std::vector<std::string> gens;
      while (w >> word) gens.push_back(word);
      vdl::symmetry::Set_SpaceGroup("", c.Group, std::span<const std::string>(gens),
                                    static_cast<int32_t>(gens.size()), "GEN");
      EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << vdl::symmetry::Err_Symmetry_Mess;
    } else if (word == "hall" || word == "symbol") {
      std::string hall;
      // Takes the rest of the line, since symbols contain blanks: "hall -P 2yc" gives "-P 2yc".
      std::getline(w >> std::ws, hall);
      vdl::symmetry::Set_SpaceGroup(hall, c.Group, std::nullopt, std::nullopt,
                                    word == "hall" ? std::optional<std::string_view>("HAL") : std::nullopt);
      EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << hall << ": " << vdl::symmetry::Err_Symmetry_Mess;
    } else if (word == "atoms") {
      int n = 0;
      w >> n;
      c.Atoms.N_Atoms = n;
      c.Atoms.Allocated = true;
      c.Atoms.Atoms.resize(static_cast<std::size_t>(n));
      for (auto& a : c.Atoms.Atoms) {
        // Overwriting line does not disturb w, which works on its own copy. A blank or # line
        // among these rows would be taken as an atom.
        std::getline(in, line);
        std::istringstream r(line);
        std::array<double, 3> x{};
        std::array<double, 6> b{};
        double occ = 0, biso = 0;
        int aniso = 0;
        r >> a.Label >> a.Scatt_Symbol >> a.Chem_Symbol >> x[0] >> x[1] >> x[2] >> occ >> biso >> aniso;
        for (double& v : b) r >> v;
        for (int k = 0; k < 3; ++k)
          a.Coords[static_cast<std::size_t>(k)] = static_cast<float>(x[static_cast<std::size_t>(k)]);
        for (int k = 0; k < 6; ++k)
          a.U[static_cast<std::size_t>(k)] = static_cast<float>(b[static_cast<std::size_t>(k)]);
        a.Occ = static_cast<float>(occ);
        a.Biso = static_cast<float>(biso);
        a.Thermal_Kind = aniso ? "aniso" : "isotr";
        c.X.push_back(x);
        // An isotropic atom gets six zeros here, whereas its U holds whatever the row listed.
        c.Beta.push_back(aniso ? b : std::array<double, 6>{});
        c.Occ.push_back(occ);
        c.Biso.push_back(biso);
      }
    } else if (word == "reflections") {
      int n = 0;
      w >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream r(line);
        Case_Reflection cr;
        double xr, xi, nr, ni, er, ei;
        // Twelve numbers a line: the indices, three sums, then the real and imaginary parts of
        // three complex values in turn.
        r >> cr.Hkl[0] >> cr.Hkl[1] >> cr.Hkl[2] >> cr.Sum_F >> cr.Sum_N >> cr.Sum_E >> xr >> xi >> nr >>
            ni >> er >> ei;
        cr.X = {xr, xi};
        cr.N = {nr, ni};
        cr.E = {er, ei};
        c.Refl.push_back(cr);
      }
    }
  }
  return cases;
}

// Keeps the order of c.Refl, so entry i of the list belongs to c.Refl[i].
inline Reflection_List List_Of(const Case& c) {
  Reflection_List list;
  for (const auto& r : c.Refl) {
    vdl::reflections::Reflection x;
    x.Hkl = r.Hkl;
    x.Stl = vdl::reflections::Get_Hkl_S(r.Hkl, c.Cell);
    list.Refl.push_back(x);
  }
  list.Num_Refl = static_cast<int32_t>(list.Refl.size());
  return list;
}

}  // namespace sf_cases
