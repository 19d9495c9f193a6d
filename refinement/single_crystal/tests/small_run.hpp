#pragma once
// The small run of the single-crystal tests: arrays for 20 reflections of
// one pattern, and phase 1 of pattern 1 an integrated-intensity phase (Irf
// 4, Jtyp 1) in P 1 with Shelx-like extinction, room for max_param refined
// parameters. Each test adds its cell, atoms, scales and rows.
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/symmetry/builder.hpp"

namespace sxtal_test {

inline void Small_Run(int32_t max_param = 10) {
  using namespace qd;
  Deallocate_Refinement_Arrays();
  Dim = {};
  Dim.MaxPOINT = 100;
  Dim.MaxREFLX = 20;
  Dim.MaxPARAM = max_param;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Pcr.NPHASE = 1;
  Pcr_Pat(1) = Pcr_Pattern{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  vdl::symmetry::Set_SpaceGroup("P 1", ph.Spg);
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.Sf_Mult = 1.0f;
  ph.Sf_Mult_Sq = 1;
  ph.Ext_Model = 1;
  Phase_Pattern& pp = Phase_Pat(1, 1);
  pp = Phase_Pattern{};
  pp.Irf = 4;
  pp.Jtyp = 1;
}

}  // namespace sxtal_test
