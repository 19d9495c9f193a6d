/*
 * Moves refined quantities by their shifts, holds boxed parameters inside their limits and reports
 * those that were stopped. The marks are cleared at the start of a cycle; each quantity then
 * passes through the shift routine, which leaves the change in Arr.SHF and a clipped number in
 * Arr.JPOUT for the warning block. Parameters_At_Limits refills the same JPOUT from its first
 * entry, so its count replaces the earlier one.
 */
#include "qd/cycle_listing/limits.hpp"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

// Coefficient of the first quantity that moved parameter k in this cycle.
std::vector<float> First_Coeff;

float& First_Coefficient(int32_t k) {
  const auto i = static_cast<std::size_t>(k);
  if (First_Coeff.size() <= i) First_Coeff.resize(i + 1, 0.0f);
  return First_Coeff[i];
}

}  // namespace

void Start_Limits_Cycle() {
  First_Coeff.assign(static_cast<std::size_t>(Pcr.NREFPAR > 0 ? Pcr.NREFPAR + 1 : 1), 0.0f);
  if (!Arr.IANA.Allocated()) return;
  for (int32_t k = 1; k <= Pcr.NREFPAR && k <= Dim.MaxPARAM; ++k) Arr.IANA(k) = 0;
}

void Apply_Shift_With_Limits(float& value, float shift, float coeff, int32_t k, int32_t& n_out) {
  if (k < 1 || k > Dim.MaxPARAM || Arr.NUMPAR(k) == 0) {
    value += shift;
    return;
  }
  if (Arr.IANA(k) == 1) {
    // SHF holds the change of the first quantity, c1 times the change of
    // the parameter itself: this quantity takes its own coefficient's part.
    const float c1 = First_Coefficient(k);
    // With c1 = 2 and a first change held at 0.4, a quantity of coefficient -1 moves by 0.4 / 2 *
    // -1 = -0.2. A zero c1 leaves it where it is.
    if (c1 != 0.0f) value += Arr.SHF(k) / c1 * coeff;
    return;
  }
  const float old = value;
  const float moved = old + shift;
  Arr.IANA(k) = 1;
  First_Coefficient(k) = coeff;
  if (Arr.VLIM1(k) > moved) {
    value = Arr.VLIM1(k);
    // When the list is full the value is still held at its limit, but the parameter goes unlisted.
    if (n_out < Dim.MaxPARAM) Arr.JPOUT(++n_out) = -k;
    Arr.SHF(k) = Arr.VLIM1(k) - old;
  } else if (moved > Arr.VLIM2(k)) {
    value = Arr.VLIM2(k);
    if (n_out < Dim.MaxPARAM) Arr.JPOUT(++n_out) = k;
    Arr.SHF(k) = Arr.VLIM2(k) - old;
  } else {
    value = moved;
    Arr.SHF(k) = shift;
  }
}

int32_t Parameters_At_Limits() {
  int32_t n = 0;
  for (int32_t k = 1; k <= Pcr.NREFPAR && k <= Dim.MaxPARAM; ++k) {
    if (Arr.NUMPAR(k) == 0) continue;
    // The lower limit is tested first, so a box of zero width enters once, as -k.
    if (Arr.VALX(k) == Arr.VLIM1(k))
      Arr.JPOUT(++n) = -k;
    else if (Arr.VALX(k) == Arr.VLIM2(k))
      Arr.JPOUT(++n) = k;
  }
  return n;
}

void Check_Param_Limits(bool final, int32_t n_out) {
  if (n_out <= 0) return;
  const char* header = " => WARNING!! the following parameters have gone out of limits!";
  records::Write_Listing(Listing_Unit, "(/,a,/)", {header});
  if (final) records::Write_Listing(Summary_Unit, "(/,a,/)", {header});
  for (int32_t n = 1; n <= n_out; ++n) {
    const int32_t entry = Arr.JPOUT(n);
    const int32_t p = std::abs(entry);
    // The sign of the entry tells which limit stopped the parameter.
    const float limit = entry <= 0 ? Arr.VLIM1(p) : Arr.VLIM2(p);
    const std::initializer_list<records::Item> items = {"  -> Parameter no.: ", p, " Fixed to: ", limit};
    if (final) records::Write_Listing(Summary_Unit, "(a,i3,a,f10.4)", items);
    records::Write_Listing(Listing_Unit, "(a,i3,a,f10.4)", items);
  }
  records::Write_Listing(Listing_Unit, "(a)", {" "});
  if (final) records::Write_Listing(Summary_Unit, "(a)", {" "});
}

}  // namespace qd::cycle_listing
