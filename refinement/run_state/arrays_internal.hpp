#pragma once
// The table of the run arrays, in allocation order: for each array its
// name in the allocation report, its index ranges and its counted bytes,
// all from the current Dim. Used by the allocation, the release and the
// clearing of the arrays.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "run_state/run_state.hpp"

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
  f(Arr.VX, "VX", L{{1, P}}, Counted(4, {P}));
  f(Arr.DVX, "DVX", L{{1, P}}, Counted(4, {P}));
  f(Arr.VALX, "VALX", L{{0, P}}, Counted(4, {P}));
  f(Arr.SVALX, "SVALX", L{{0, P}}, Counted(4, {P}));
  f(Arr.RJAC, "RJAC", L{{1, P}, {1, P}}, Counted(4, {P, P}));
  f(Arr.TANN, "TANN", L{{1, O}}, Counted(4, {O}));
  f(Arr.TANN2, "TANN2", L{{1, O}}, Counted(4, {O}));
  f(Arr.HSS, "HSS", L{{1, O}}, Counted(4, {O}));
  f(Arr.DERSTO, "DERSTO", L{{1, O}, {1, P}}, Counted(4, {O, P}));
  f(Arr.SOLUC, "SOLUC", L{{1, P}, {1, Max_Solutions}}, Counted(40, {P}));
  f(Arr.SPEC_REF, "SPEC_REF", L{{1, R}, {1, N}}, Counted(1, {R, N}));
  f(Arr.IREFS, "IREFS", L{{1, R}, {1, N}}, Counted(4, {R, N}));
  f(Arr.extraSXinfo, "extraSXinfo", L{{1, R}, {1, N}}, Counted(60, {R, N}));
  f(Arr.WGHT, "WGHT", L{{1, N}}, Counted(25, {N}));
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

}  // namespace qd::detail
