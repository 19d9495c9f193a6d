#pragma once
// Test set-up of one phase and one pattern in the run state: the run arrays,
// the phase's group and symmetry multipliers, its atoms and species.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"

namespace sf_test {

struct Atom_Line {
  std::string label, species;
  std::array<float, 6> xyzbo{};  // x y z Biso Occ, then unused
  std::array<float, 6> betas{};
};

struct Refl_Line {
  vdl::math3d::Vec3<float> h{};
  float s2 = 0.0f;
  double f2 = 0.0;
};

struct Structure {
  std::string name, radiation, symbol;
  std::vector<Atom_Line> atoms;
  std::vector<Refl_Line> refls;
};

std::vector<Structure> Read_Structures(const std::string& file);

// Allocates the run arrays, puts the structure in phase 1 of pattern 1 and
// assigns its species (listing on a scratch unit 7). jtyp 1 neutrons, 0
// X-rays at Cu K-alpha, 4 electrons.
void Load(const Structure& s, int32_t jtyp);

// F2 of reflection r (1-based) of pattern 1, phase 1, by the general kernel
// or the one of plain crystal phases.
float F2(const vdl::math3d::Vec3<float>& h, float s2, int32_t r = 1, bool simple = false);

}  // namespace sf_test
