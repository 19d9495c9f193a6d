#pragma once
// Set-up and checks shared by the tests of the form-factor models: atom 1
// as a model atom, and the derivative columns of both parts against central
// differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "run_arrays.hpp"
#include "vdl/messages/recording.hpp"

namespace ff_checks {

using qd::structure_factors::Column_Derivs;

// The records of a fixture file whose first word is kind, each parsed by
// read from the words after it.
template <class Case, class Read>
std::vector<Case> Read_Records(const std::string& path, const std::string& kind, Read read) {
  std::ifstream in(path);
  std::vector<Case> out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(kind + " ", 0) != 0) continue;
    std::istringstream is(line.substr(kind.size() + 1));
    Case c;
    read(is, c);
    out.push_back(c);
  }
  return out;
}

// A small run with one model record, messages recorded, in kernel cycle 1.
inline void Start_Model_Test() {
  vdl::messages::Start_Recording();
  sf_arrays::Small_Run_Arrays();
  qd::Ff_Objects.assign(1, qd::Ff_Object{});
  qd::structure_factors::Start_Kernel_Cycle(1);
}

// Atom 1 with the model word, model record 1 holding the six integers,
// and the model parameters 1, 2, ...
inline void Load_Model_Atom(const std::string& word, const std::array<int32_t, 6>& integers,
                            const std::vector<float>& params) {
  qd::Atom(1) = qd::Atom_Params{};
  qd::Atom(1).Atom_Type = word;
  qd::Atom(1).Spc = 1;
  qd::Ff_Objects[0].Ff_Exponents = integers;
  for (std::size_t j = 0; j < params.size(); ++j)
    qd::structure_factors::Ff_Param(1, static_cast<int32_t>(j + 1)) = params[j];
}

// One evaluation of the model of atom 1: FR, FI and, when given, DR, DI.
using Evaluation = std::function<void(float&, float&, Column_Derivs*, Column_Derivs*)>;

struct Step {
  int32_t param;  // model parameter j (column 18 + j)
  float h;        // central-difference step
};

// DR and DI of every parameter in steps against (F(x + h) - F(x - h)) / 2h.
inline void Expect_Derivatives(const std::string& what, const Evaluation& eval,
                               const std::vector<Step>& steps, float abs_tol, float rel_tol) {
  using qd::structure_factors::Ff_Param;
  float fr = 0.0f, fi = 0.0f;
  Column_Derivs dr{}, di{};
  eval(fr, fi, &dr, &di);
  for (const Step& s : steps) {
    const float x = Ff_Param(1, s.param);
    float rp = 0.0f, ip = 0.0f, rm = 0.0f, im = 0.0f;
    Ff_Param(1, s.param) = x + s.h;
    eval(rp, ip, nullptr, nullptr);
    Ff_Param(1, s.param) = x - s.h;
    eval(rm, im, nullptr, nullptr);
    Ff_Param(1, s.param) = x;
    const float nr = (rp - rm) / (2.0f * s.h), ni = (ip - im) / (2.0f * s.h);
    const auto k = static_cast<std::size_t>(17 + s.param);
    EXPECT_NEAR(dr[k], nr, abs_tol + rel_tol * std::abs(nr)) << what << " DR of parameter " << s.param;
    EXPECT_NEAR(di[k], ni, abs_tol + rel_tol * std::abs(ni)) << what << " DI of parameter " << s.param;
  }
}

}  // namespace ff_checks
