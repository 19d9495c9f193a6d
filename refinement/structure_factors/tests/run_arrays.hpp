#pragma once
// The run arrays of the structure-factor tests: one pattern, ten points and
// as many reflection slots and refined parameters as a test needs, the
// derivatives cleared.
#include <cstdint>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace sf_arrays {

inline void Small_Run_Arrays(int32_t reflections = 10, int32_t parameters = 10) {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.MaxPOINT = 10;
  qd::Dim.MaxREFLX = reflections;
  qd::Dim.MaxPARAM = parameters;
  qd::Dim.MaxOVERL = 10;
  qd::Dim.NPATT = 1;
  qd::Allocate_Refinement_Arrays();
  for (float& d : qd::Arr.DERIV) d = 0.0f;
}

}  // namespace sf_arrays
