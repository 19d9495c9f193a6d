#pragma once
// Boxed refined parameters: a shift applied within the limits of its
// parameter, and the cycle's list of parameters stopped at a limit.
//
// The box of parameter k (1..NREFPAR) is Arr.VLIM1(k)..Arr.VLIM2(k) when
// Arr.NUMPAR(k) is not 0. Arr.IANA(k) is 1 once the parameter has moved in
// the current cycle, Arr.SHF(k) holds the change of the first quantity that
// moved it, and Arr.JPOUT(1..n_out) lists the clipped parameters (-k at the
// lower limit, +k at the upper one).
#include <cstdint>

namespace qd::cycle_listing {

// Value += Shift within the box of parameter K. The first quantity of K in
// the cycle is clipped at a limit (strict tests, the lower limit first) and
// a clipped K enters the out-of-limits list once; a later quantity of K
// moves by the change of the first one scaled by the ratio of their
// coefficients, Coeff / c1, and is not tested again.
void Apply_Shift_With_Limits(float& value, float shift, float coeff, int32_t k, int32_t& n_out);

// The warning block of the parameters clipped in this cycle on the listing
// (unit 7) and, when final, on the summary (unit 8). Nothing when n_out is 0.
void Check_Param_Limits(bool final, int32_t n_out);

// The boxed parameters whose value (VALX, as the listing recorded it) is
// one of their limits, in JPOUT as the clipped ones are; their count.
int32_t Parameters_At_Limits();

// Clears the marks of the cycle for parameters 1..NREFPAR (IANA and the
// first coefficients).
void Start_Limits_Cycle();

}  // namespace qd::cycle_listing
