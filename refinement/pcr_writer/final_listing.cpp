// The end-of-run listings of the refined parameters on the listing file:
// the inverse of the normal matrix with the last shifts, the pairs of
// strongly correlated parameters, and every refined parameter with its
// name, final value and standard deviation.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/pcr_writer/internal.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::pcr_writer {

namespace {

constexpr int Listing_Unit = 7;

void Out(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Listing_Unit, format, items);
}
void Out_Line(std::string_view text) { Out("(a)", {text}); }

int32_t Varied() { return std::clamp(Arr.NPAR_Varied, 0, Dim.MaxPARAM); }

// The factor that lists parameter n in the units of the control file:
// degrees for an angle of a rigid-body atom that the state keeps in
// radians (the quantity that carries n first with a positive multiplier,
// else the first, as the value was recorded), else 1.
double Listed_Factor(int32_t n) {
  const Atom_Params* first = nullptr;
  int32_t first_slot = 0;
  for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
    if (std::abs(Phase(j).Jbt) != Abs_Jbt_Rigid_Body) continue;
    const int32_t a0 = First_Atom(j);
    for (int32_t a = a0; a < a0 + Phase(j).Nat && a <= Max_Atoms; ++a)
      for (int32_t k = 1; k <= Atom_Slots; ++k) {
        if (Atom_Param_No(a, k) != n) continue;
        if (Atom_Code(a, k) > 0.0f)
          return detail::Angle_Held_In_Radians(Atom(a), k) ? detail::Degrees_Per_Radian : 1.0;
        if (!first) {
          first = &Atom(a);
          first_slot = k;
        }
      }
  }
  return first && detail::Angle_Held_In_Radians(*first, first_slot) ? detail::Degrees_Per_Radian : 1.0;
}

}  // namespace

std::string Right_Adjusted(std::string_view name) {
  const std::string used = vdl::Fit(name, Param_Name_Length);
  return std::string(Param_Name_Length - used.size(), ' ') + used;
}

void Write_Matrix_Listing() {
  const int32_t n = Varied();
  if (n < 2 || Pcr.MAT == 0 || !Arr.RJAC.Allocated()) return;
  if (Pcr.MAT == 3) {
    // The repeat count is written in full: a count above 999 would not fit
    // the three columns of the usual layout and spoil the format.
    const std::string row = "(i4," + std::to_string(n) + "g11.3,g14.3)";
    Out_Line("");
    Out_Line(" ==> Inverse of the LSQ matrix and final list of shifts:");
    Out_Line("");
    std::vector<records::Item> v;
    for (int32_t i = 1; i <= n; ++i) v.emplace_back(i);
    records::Write_Formatted(Listing_Unit, "(4X,50I11)", v);
    for (int32_t i = 1; i <= n; ++i) {
      v = {i};
      for (int32_t j = 1; j <= n; ++j) v.emplace_back(Arr.RJAC(i, j));
      v.emplace_back(Arr.VX(i));
      records::Write_Formatted(Listing_Unit, row, v);
    }
  }
  Out_Line("");
  Out_Line("");
  Out_Line(" => Parameters with Correlation greater that 50% ==>");
  for (int32_t i = 1; i < n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      const double v = static_cast<double>(Arr.RJAC(j, j)) * static_cast<double>(Arr.RJAC(i, i));
      const double c = (v < 0.0 ? -1.0 : 1.0) * 100.0 * static_cast<double>(Arr.RJAC(i, j)) /
                       std::sqrt(std::abs(v));
      if (!std::isfinite(c)) continue;
      const double rounded = c < 0.0 ? std::ceil(c - 0.5) : std::floor(c + 0.5);
      if (rounded < 51.0) continue;
      const int32_t percent = rounded > std::numeric_limits<int32_t>::max()
                                  ? std::numeric_limits<int32_t>::max()
                                  : static_cast<int32_t>(rounded);
      Out("(a,a,a,a,a,i4,a)", {" -> Correlation of parameter: ", Right_Adjusted(Arr.NAMPAR(i)),
                               "      with: ", Right_Adjusted(Arr.NAMPAR(j)), "  -> ", percent, "%"});
    }
  }
}

void Write_Final_Listing() {
  const bool annealing = Pcr.ICRYG == 3;
  const std::string rule = "     " + std::string(annealing ? 87 : 65, '-');
  Out_Line("");
  Out_Line(rule);
  Out_Line(
      annealing
          ? "      SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
          : "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  Out_Line(rule);
  Out_Line("");
  if (!Arr.VALX.Allocated()) return;
  for (int32_t k = 1; k <= Varied(); ++k) {
    const double f = Listed_Factor(k);
    Out("(5X,A,I4,A,A,G18.8,A,G18.8,A)",
        {" ->  Parameter number ", k, " : ", Right_Adjusted(Arr.NAMPAR(k)),
         static_cast<float>(Arr.VALX(k) * f), "( +/-", static_cast<float>(Arr.SVALX(k) * f), " )"});
  }
}

}  // namespace qd::pcr_writer
