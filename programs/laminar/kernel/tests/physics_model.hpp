/*
 * Turns a text file of stacking models into kernel state in two stages. Read_Models splits the
 * file into models, keeping the expected results as numbers and the lines that describe the
 * structure as text. Load replays that text into the kernel's global records and runs the set-up,
 * so one model is active at a time and loading another replaces it. Tests may change the records
 * after Load, but must then rerun whichever set-up steps depend on the change.
 */
#pragma once
// Reads the layer-stacking models of tests/data/physics_models.txt (written
// by tools/laminar/make_physics_fixtures.py) into the kernel's records and
// runs the set-up a calculation needs.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/kernel/kernel.hpp"

namespace physics {

namespace lk = laminar::kernel;

struct Point {
  int32_t h, k;
  double l, intensity;
};
// kind is the keyword of the line, glq16 or aglq16, and tells the test which integrator to call
// over l0 to l1.
struct Integral {
  std::string kind;
  int32_t h, k;
  double l0, l1, value;
};
struct Model {
  std::vector<std::string> lines;  // the model's own lines
  std::vector<double> stationary;
  std::vector<Point> points;
  std::vector<Integral> integrals;
  std::string name;
};

// A model line has to come before any data, because the other branches write to models.back(). A
// model ends where the next one begins; the end line itself is skipped.
inline std::vector<Model> Read_Models() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/physics_models.txt");
  std::vector<Model> models;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "model") {
      models.emplace_back();
      words >> models.back().name;
    } else if (key == "point") {
      Point p{};
      words >> p.h >> p.k >> p.l >> p.intensity;
      models.back().points.push_back(p);
    } else if (key == "glq16" || key == "aglq16") {
      Integral g{key, 0, 0, 0, 0, 0};
      words >> g.h >> g.k >> g.l0 >> g.l1 >> g.value;
      models.back().integrals.push_back(g);
    } else if (key == "stationary") {
      for (double v; words >> v;) models.back().stationary.push_back(v);
    } else if (key != "end") {
      models.back().lines.push_back(line);
    }
  }
  return models;
}

// Fills the records from the model's lines and runs the set-up; false when
// a step fails.
inline bool Load(const Model& m) {
  // The reset must come first, since the species and atom lines append by counting up from the
  // totals in the records.
  lk::Reset_Model();
  // Maps a name to its type number counted from 1. A species line must precede the atoms that use
  // it, as looking up an unknown name yields 0.
  std::map<std::string, int32_t> species;
  auto& L = lk::layer;
  auto& S = lk::stacking;
  for (const auto& line : m.lines) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "radiation") {
      w >> lk::diffraction.radiation_type >> lk::diffraction.lambda;
    } else if (key == "cell") {
      double gamma = 0.0;
      w >> L.cell_a >> L.cell_b >> L.cell_c >> gamma;
      L.cell_gamma = gamma * lk::constants.deg2rad;
    } else if (key == "stack") {
      int32_t recursive = 0, infinite = 0, n = 0;
      w >> recursive >> infinite >> n;
      S.recursive = recursive != 0;
      S.explicit_seq = !S.recursive;
      S.infinite_stack = infinite != 0;
      S.l_cnt = static_cast<float>(n);
    } else if (key == "species") {
      std::string name;
      w >> name;
      const int32_t t = L.n_atom_types++;
      species[name] = t + 1;
      L.atom_type_name[t] = name;
      w >> L.atom_Z[t] >> L.neutron_length[t];
      // The array's length decides how many coefficients are read, so the line must supply them
      // all.
      for (double& c : L.xray_coeffs[t]) w >> c;
    } else if (key == "layers") {
      w >> L.n_layers >> L.n_unique_layers;
      for (int32_t i = 0; i < L.n_layers; ++i) w >> L.layer_equiv[i];
    } else if (key == "layer") {
      int32_t i = 0;
      w >> i >> L.layer_symmetry[i - 1];
    } else if (key == "atom") {
      int32_t i = 0;
      std::string name;
      w >> i >> name;
      // The old count is the slot of this atom, and the increment leaves the number of atoms
      // stored.
      const int32_t j = L.layer_n_atoms[i - 1]++;
      L.atom_name[i - 1][j] = name;
      L.atom_type[i - 1][j] = species[name];
      auto& p = L.atom_pos[i - 1][j];
      w >> p[0] >> p[1] >> p[2] >> L.Biso[i - 1][j] >> L.Occ[i - 1][j];
    } else if (key == "pair") {
      int32_t i = 0, j = 0;
      w >> i >> j;
      // The file counts layers from 1 and the arrays from 0. The first index is the layer below,
      // the second the one that follows it.
      --i, --j;
      w >> S.alpha[i][j] >> S.R_ij[i][j][0] >> S.R_ij[i][j][1] >> S.R_ij[i][j][2];
      w >> S.C11[i][j] >> S.C22[i][j] >> S.C33[i][j] >> S.C12[i][j] >> S.C13[i][j] >> S.C23[i][j];
    } else if (key == "sequence") {
      int32_t n = 0;
      w >> n;
      for (int32_t k = 0; k < n; ++k) w >> S.layer_sequence[k];
    }
  }
  // A given group number of 1 avoids the search that a test asks for with -1.
  lk::diffraction.point_group_no = 1;
  lk::diffraction.point_group = "-1";
  testing::internal::CaptureStdout();
  bool ok = lk::Check_Model_Capacities() && lk::GET_G();
  if (ok) {
    lk::Set_Reciprocal_Metric();
    lk::Init_Phase_Damping();
    lk::OPTIMZ(ok);
    // Scaling comes last, so OPTIMZ sees fractional positions here, while any later call made by a
    // test sees scaled ones.
    lk::Scale_Layer_Atoms();
  }
  const std::string said = testing::internal::GetCapturedStdout();
  // The set-up's own messages are kept quiet on success and attached to the failure otherwise.
  if (!ok) ADD_FAILURE() << said;
  return ok;
}

}  // namespace physics
