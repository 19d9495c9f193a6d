#pragma once
// Magnetic models of the oracle fixture (tools/magnetic/magnetic_sf_oracle.py)
// put into phase 1 of pattern 1 of the run state, and a central-difference
// check of the atom-parameter derivatives of a kernel.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace mag_test {

struct Op_Line {
  std::array<int32_t, 9> R{};
  std::array<float, 3> T{};
  std::vector<std::array<int32_t, 9>> M;
  std::vector<float> Phase;
};

struct Atom_Line {
  std::string label;
  int32_t mag = 0, vek = 0, species = 0;
  std::array<float, 18> v{};  // columns 1-18
};

struct Refl_Line {
  std::array<int32_t, 3> h{};
  int32_t n = 0;
  double s2 = 0.0;
  std::array<double, 3> re{}, im{};
  double perp2 = 0.0;
};

struct Model {
  std::string name;
  int32_t jbt = 0, hel = 0, icent = 1, lattice = 1, nvk = 0;
  char sign = 'N';
  std::array<float, 6> cell{};
  std::vector<std::array<float, 3>> kvecs;
  std::vector<int32_t> equiv;
  std::vector<Op_Line> ops;
  std::vector<Atom_Line> atoms;
  std::vector<std::array<float, 7>> j0;
  std::vector<Refl_Line> refls;
};

std::vector<Model> Read_Models(const std::string& file);
const Model& Named_Model(const std::string& name);

// Allocates the run arrays (parameters up to 60) and loads the model.
void Load(const Model& m);

// The scattering vector H + k_n of a reflection of the loaded phase.
vdl::math3d::Vec3<float> Q_Of(const Refl_Line& r);

// The kernel f2(reflection, slot) against the model's supercell sums on
// every reflection: |M_perp|^2 and Mhv to 1e-5 of the largest values.
void Expect_Supercell_Sums(const Model& m, const std::function<float(const Refl_Line&, int32_t)>& f2);

// For every column listed, refines it alone with multiplier mult and
// compares DERIV(1) from f2() with the central difference of f2() over the
// column's value; fails with the column's number.
void Check_Derivatives(int32_t atom, const std::vector<int32_t>& columns, float mult, float step,
                       const std::function<float()>& f2, const std::string& what, float rel = 2.0e-3f);

}  // namespace mag_test
