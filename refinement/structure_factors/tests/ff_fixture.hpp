#pragma once
// The run arrays of the form-factor model tests: one pattern, a few slots.
#include "run_state/arrays.hpp"
#include "run_state/run_state.hpp"

namespace ff_test {

inline void Small_Run_Arrays() {
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.MaxPOINT = 10;
  qd::Dim.MaxREFLX = 10;
  qd::Dim.MaxPARAM = 10;
  qd::Dim.MaxOVERL = 10;
  qd::Dim.NPATT = 1;
  qd::Allocate_Refinement_Arrays();
}

}  // namespace ff_test
