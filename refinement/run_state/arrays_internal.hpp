#pragma once
// The table of the run arrays, in allocation order: for each array its
// name in the allocation report, its index ranges and its counted bytes,
// all from the current Dim. Used by the allocation, the release and the
// clearing of the arrays.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "qd/run_state/run_state.hpp"

namespace qd::detail {

struct Range {
  int32_t lower = 1;
  int32_t upper = 0;
};

// width times the extents, held at the int64 limits instead of overflowing.
inline int64_t Counted(int64_t width, std::initializer_list<int64_t> extents) {
  int64_t bytes = width;
  for (int64_t e : extents) {
    int64_t r = 0;
    if (__builtin_mul_overflow(bytes, e, &r)) r = (bytes < 0) == (e < 0) ? INT64_MAX : INT64_MIN;
    bytes = r;
  }
  return bytes;
}

// f(array, name, ranges, counted bytes) for the 53 arrays in table order.
template <typename F>
void For_Each_Row(F&& f) {
  const int32_t P = Dim.MaxPARAM, O = Dim.MaxOVERL, R = Dim.MaxREFLX, T = Dim.MaxPOINT, N = Dim.NPATT;
  const int32_t N2 = std::max(N, 2);
  using L = std::initializer_list<Range>;
  f(Arr.NAMPAR, "NAMPAR", L{{1, P}}, Counted(20, {P}));
  f(Arr.ILI, "ILI", L{{1, P}}, Counted(4, {P}));
  f(Arr.NUMPAR, "NUMPAR", L{{1, P}}, Counted(4, {P}));
  f(Arr.JPOUT, "JPOUT", L{{1, P}}, Counted(4, {P}));
  f(Arr.IANA, "IANA", L{{1, P}}, Counted(4, {P}));
  f(Arr.SHF, "SHF", L{{1, P}}, Counted(4, {P}));
  f(Arr.VLIM1, "VLIM1", L{{1, P}}, Counted(4, {P}));
  f(Arr.VLIM2, "VLIM2", L{{1, P}}, Counted(4, {P}));
  f(Arr.VL_Ch, "VL_Ch", L{{1, P}}, Counted(1, {P}));
  f(Arr.DERIV, "DERIV", L{{1, P}}, Counted(4, {P}));
  f(Arr.VX, "VX", L{{1, P}}, Counted(8, {P}));
  f(Arr.DVX, "DVX", L{{1, P}}, Counted(4, {P}));
  f(Arr.VALX, "VALX", L{{0, P}}, Counted(4, {P}));
  f(Arr.SVALX, "SVALX", L{{0, P}}, Counted(4, {P}));
  f(Arr.RJAC, "RJAC", L{{1, P}, {1, P}}, Counted(8, {P, P}));
  f(Arr.TANN, "TANN", L{{1, O}}, Counted(4, {O}));
  f(Arr.TANN2, "TANN2", L{{1, O}}, Counted(4, {O}));
  f(Arr.HSS, "HSS", L{{1, O}}, Counted(4, {O}));
  f(Arr.DERSTO, "DERSTO", L{{1, O}, {1, P}}, Counted(4, {O, P}));
  f(Arr.SOLUC, "SOLUC", L{{1, P}, {1, Max_Solutions}}, Counted(40, {P}));
  f(Arr.SPEC_REF, "SPEC_REF", L{{1, R}, {1, N}}, Counted(1, {R, N}));
  f(Arr.IREFS, "IREFS", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.extraSXinfo, "extraSXinfo", L{{1, R}, {1, N}}, Counted(60, {R, N}));
  // WGHT holds a record for each of the 80 patterns a job can grow to (the
  // pattern operations do not re-make it); the count stays that of N.
  f(Arr.WGHT, "WGHT", L{{1, Max_Patterns}}, Counted(25, {N}));
  f(Arr.MLT, "MLT", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.ICOD, "ICOD", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.IHKL, "IHKL", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.Code_ph, "Code_ph", L{{1, R}, {1, Max_Patterns}}, Counted(80, {R}));
  f(Arr.FF, "FF", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.FHASEN, "FHASEN", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.HALFL, "HALFL", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.HALFG, "HALFG", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.GAM, "GAM", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.GGI, "GGI", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.CCI, "CCI", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.ALFI, "ALFI", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.BETI, "BETI", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.SL_I, "SL_I", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.DL_I, "DL_I", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.ASFA, "ASFA", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.BSFA, "BSFA", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.FOBS, "FOBS", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.SIGM, "SIGM", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.CORR, "CORR", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.REFS, "REFS", L{{1, R}, {1, 6}, {1, N}}, Counted(24, {R, N}));
  f(Arr.Mhv, "Mhv", L{{1, 3}, {1, R}}, Counted(12, {R}));
  f(Arr.TXV, "TXV", L{{1, T}, {1, N}}, Counted(4, {T, N}));
  f(Arr.Y, "Y", L{{1, T}, {1, N}}, Counted(4, {T, N}));
  f(Arr.VAR, "VAR", L{{1, T}, {1, N2}}, Counted(4, {T, N2}));
  f(Arr.YC, "YC", L{{1, T}, {1, N}}, Counted(4, {T, N}));
  f(Arr.BK, "BK", L{{1, T}, {1, N}}, Counted(4, {T, N}));
  f(Arr.KR, "KR", L{{1, T}, {1, N}}, Counted(4, {T, N}));
  f(Arr.IWW, "IWW", L{{1, T}, {1, N}}, Counted(4, {T, N}));
}

// The 30 per-pattern arrays of a and b side by side, in the order the
// pattern operations handle them: f(a_array, b_array, rows, width,
// columns_min, point), with rows x width the elements of one pattern column
// (width 6 for REFS, whose pattern index is the third, 1 for the others)
// and point true for the arrays indexed by profile point.
template <typename F>
void For_Each_Pattern_Array(Refinement_Arrays& a, Refinement_Arrays& b, F&& f) {
  const int64_t R = Dim.MaxREFLX, T = Dim.MaxPOINT;
  f(a.SPEC_REF, b.SPEC_REF, R, 1, 1, false);
  f(a.IREFS, b.IREFS, R, 1, 1, false);
  f(a.extraSXinfo, b.extraSXinfo, R, 1, 1, false);
  f(a.MLT, b.MLT, R, 1, 1, false);
  f(a.ICOD, b.ICOD, R, 1, 1, false);
  f(a.IHKL, b.IHKL, R, 1, 1, false);
  f(a.FF, b.FF, R, 1, 1, false);
  f(a.FHASEN, b.FHASEN, R, 1, 1, false);
  f(a.HALFL, b.HALFL, R, 1, 1, false);
  f(a.HALFG, b.HALFG, R, 1, 1, false);
  f(a.GAM, b.GAM, R, 1, 1, false);
  f(a.GGI, b.GGI, R, 1, 1, false);
  f(a.CCI, b.CCI, R, 1, 1, false);
  f(a.ALFI, b.ALFI, R, 1, 1, false);
  f(a.BETI, b.BETI, R, 1, 1, false);
  f(a.SL_I, b.SL_I, R, 1, 1, false);
  f(a.DL_I, b.DL_I, R, 1, 1, false);
  f(a.ASFA, b.ASFA, R, 1, 1, false);
  f(a.BSFA, b.BSFA, R, 1, 1, false);
  f(a.FOBS, b.FOBS, R, 1, 1, false);
  f(a.SIGM, b.SIGM, R, 1, 1, false);
  f(a.CORR, b.CORR, R, 1, 1, false);
  f(a.REFS, b.REFS, R, 6, 1, false);
  f(a.TXV, b.TXV, T, 1, 1, true);
  f(a.Y, b.Y, T, 1, 2, true);
  f(a.VAR, b.VAR, T, 1, 2, true);
  f(a.YC, b.YC, T, 1, 1, true);
  f(a.BK, b.BK, T, 1, 1, true);
  f(a.KR, b.KR, T, 1, 1, true);
  f(a.IWW, b.IWW, T, 1, 1, true);
}

// For tests of the pattern operations: when 0 or more, the count of array
// allocations that still succeed before every further one fails.
inline int32_t Allocations_Before_Failure = -1;

}  // namespace qd::detail
