#pragma once
// The run arrays of one pattern with small dimensions, for the tests.
#include <cstdint>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace pr_test {

inline void Allocate_Small_Run(int32_t reflx, int32_t param) {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.MaxPOINT = 10;
  qd::Dim.MaxREFLX = reflx;
  qd::Dim.MaxPARAM = param;
  qd::Dim.MaxOVERL = 5;
  qd::Dim.NPATT = 1;
  qd::Dim.NPTS = {};
  qd::Allocate_Refinement_Arrays();
}

}  // namespace pr_test
