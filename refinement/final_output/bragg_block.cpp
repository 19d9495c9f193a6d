// The agreement factors and weight fractions of the phases of a pattern.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/records/records.hpp"
#include "qd/final_output/final_output.hpp"

namespace qd::final_output {

// Each share is 100 w/t, with t the sum over the phases that count: w of 3 and 1 give 75 and 25.
// Phases passed over keep w = 0, so they get a fraction and sigma of 0 and take nothing from the
// others.
void Weight_Fractions(int32_t ip, std::array<float, Max_Phases>& fraction,
                      std::array<float, Max_Phases>& sigma) {
  std::array<double, Max_Phases> w{}, r{};
  for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
    const int32_t jbt = Phase(j).Jbt;
    if (std::abs(jbt) == 1 || std::abs(jbt) == 5) continue;
    Phase_Pattern& pp = Phase_Pat(j, ip);
    // Stored in the phase record itself, not in a copy: it keeps the division below finite, and
    // the block printed afterwards shows the 1.
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    const int32_t a = std::abs(jbt);
    if (pp.Contrib != 1 || (jbt != 0 && a != 3 && a != 4 && a != 6 && a != 10)) continue;
    const double s = Phase_Value(j, 1, ip), v = pp.Phase_Cell_Volume[0], var_v = pp.Phase_Cell_Volume[1];
    const int32_t k = Phase_Param_No(j, 1, ip);
    // A parameter number of 0 or beyond the table has no sigma to look up, so s then counts as
    // exact.
    const double sig_s = k > 0 && k <= Dim.MaxPARAM ? Arr.SVALX(k) : 0.0;
    w[static_cast<std::size_t>(j - 1)] = s * v * Phase(j).ATZ / pp.Brind;
    // The relative variance of w, from s and v alone. The second volume entry is already a
    // variance, so it is not squared here; the listing takes its root.
    r[static_cast<std::size_t>(j - 1)] = (s != 0.0 ? sig_s * sig_s / (s * s) : 0.0) +
                                         (v != 0.0 ? var_v / (v * v) : 0.0);
  }
  double t = 0.0, q = 0.0;
  for (double x : w) t += x;
  // With no contributing phase the sum is 0; dividing by 1 then gives fractions of 0 instead of
  // NaN.
  if (t < 1.0e-11) t = 1.0;
  // Becomes the relative variance of the sum t once divided by t squared.
  for (std::size_t j = 0; j < w.size(); ++j) q += r[j] * w[j] * w[j];
  q /= t * t;
  for (std::size_t j = 0; j < w.size(); ++j) {
    fraction[j] = static_cast<float>(100.0 * w[j] / t);
    sigma[j] = static_cast<float>(fraction[j] * std::sqrt(std::fabs(r[j] + q)));
  }
}

void Write_Bragg_Block(int32_t ip) {
  std::array<float, Max_Phases> fraction{}, sigma{};
  // Must precede the output, since it can also change the Brind values written below.
  Weight_Fractions(ip, fraction, sigma);
  const std::string rule = "     " + std::string(53, '-');
  for (int unit : {7, 8}) {
    records::Write_Record(unit, "");
    records::Write_Record(unit, rule);
    records::Write_Formatted(unit, "(a,i3)", {"     BRAGG R-Factors and weight fractions for Pattern #", ip});
    records::Write_Record(unit, rule);
    for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
      const Phase_Pattern& pp = Phase_Pat(ph, ip);
      if (std::abs(pp.Irf) == 4) continue;
      const int32_t jbt = std::abs(Phase(ph).Jbt);
      const std::string name = Phase(ph).Phase_Name;
      if (jbt == 1 || jbt == 5) {
        records::Write_Formatted(unit, "(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',g10.3)",
                                 {ph, name, pp.R_Bragg});
        continue;
      }
      const auto j = static_cast<std::size_t>(ph - 1);
      records::Write_Formatted(
          unit,
          "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',g10.3,'   Vol:',f9.3,'(',f6.3,')  "
          "Fract(%): ',f7.2,'(',f5.2,')',/,' => Rf-factor=',g10.3,'         ATZ:',f16.3,"
          "'   Brindley: ',f7.4)",
          {ph, name, pp.R_Bragg, pp.Phase_Cell_Volume[0], std::sqrt(std::fabs(pp.Phase_Cell_Volume[1])),
           fraction[j], sigma[j], pp.R_F, Phase(ph).ATZ, pp.Brind});
    }
  }
  // The short records on unit 2 are optional. Unlike the listing, they include phases with Jbt of
  // 1 or 5, whose fraction is 0.
  if (Pcr.JCIL < 1) return;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const Phase_Pattern& pp = Phase_Pat(ph, ip);
    if (std::abs(pp.Irf) == 4) continue;
    const auto j = static_cast<std::size_t>(ph - 1);
    records::Write_Formatted(
        2, "('BRAG',i1,2f9.3,4f12.3)",
        {ph, pp.R_Bragg, pp.R_F, pp.Phase_Cell_Volume[0], fraction[j], Phase(ph).ATZ, pp.Brind});
  }
}

}  // namespace qd::final_output
