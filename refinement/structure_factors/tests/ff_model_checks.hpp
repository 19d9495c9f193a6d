#pragma once
// Checks shared by the tests of the complex form-factor models: the
// derivative columns of both parts against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "structure_factors/ff_models.hpp"

namespace ff_checks {

using qd::structure_factors::Column_Derivs;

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
