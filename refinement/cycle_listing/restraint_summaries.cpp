/*
 * Prints the distance, angle and linear restraints of a cycle in fixed columns, with Fortran-style
 * format strings put together at run time. The phase and linear writers print a line per restraint
 * with its deviation over sigma, then pass the accumulated sums held in Restraints to the shared
 * sum-block writer. Here Restraints is only read, so the current values and sums must be filled in
 * before a writer is called. The flag full opens the listing unit and final the summary unit.
 */
#include "qd/cycle_listing/restraint_summaries.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "vdl/common/text.hpp"

namespace qd::cycle_listing {

namespace {

// A zero divisor gives 0 instead of an infinity or NaN; where the quotient is printed, the same
// test goes to Number, which puts asterisks in place of that 0.
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// A number of a restraint line or sum block, or, when it cannot be formed
// (a zero sigma, Chi2, S2 or count), asterisks across its field.
struct Field {
  // The descriptor has to suit the type held in item, so the two are made together: f12.5 with a
  // float, a12 with a string of twelve asterisks.
  std::string descriptor;
  records::Item item;
};
// The width must equal the one inside descriptor, or the columns to the right would move when
// asterisks are printed. The value is ignored when formed is false.
Field Number(bool formed, float value, const char* descriptor, int width) {
  if (formed) return {descriptor, value};
  return {"a" + std::to_string(width), std::string(static_cast<std::size_t>(width), '*')};
}

}  // namespace

void Write_Restraint_Sums(int unit, const Sum_Texts& t, int32_t n, float mean_w_dev2, float s2,
                          int count_width) {
  const float chi2 = Restraints.Weight_Chi2;
  // The weights already contain Chi2, so count times mean is the full SM, while the printed mean
  // has Chi2 divided out again. With n = 4, a mean of 2.5, Chi2 = 2 and S2 = 40, the block shows
  // 1.25 for the mean, 10 for SM and 0.25 for SM/S2.
  const float total = static_cast<float>(n) * mean_w_dev2;
  const Field mean = Number(n != 0 && chi2 != 0.0f, Ratio(mean_w_dev2, chi2), "e12.3", 12);
  const Field ratio = Number(s2 != 0.0f, Ratio(total, s2), "f12.5", 12);
  // The descriptors must stay in step with the eleven items below, in type and order; a text or
  // number added to one needs its partner in the other.
  const std::string format = "(/,a,/,a,i" + std::to_string(count_width) + ",a," + mean.descriptor + ",4x,a," +
                             ratio.descriptor + ",/,a,e12.3,/,a,e12.3)";
  records::Write_Listing(
      unit, format, {t.title, t.sum, n, " =", mean.item, t.ratio, ratio.item, t.total, total, t.profile, s2});
}

void Write_Restraint_Rms(int unit, const char* text, int32_t n, float rms, int count_width) {
  const Field r = Number(n != 0, rms, "f10.4", 10);
  // The "}" printed after the count closes the brace that the caller's text leaves open, as in
  // "Sqrt{Sum[...]**2/ 12}=".
  records::Write_Listing(unit, "(a,i" + std::to_string(count_width) + ",a," + r.descriptor + ")",
                         {text, n, "}=", r.item});
}

namespace {

std::string Label(const std::string& s) { return vdl::Padded(s, 6); }

}  // namespace

void Write_Phase_Restraints(int32_t d, bool full, bool final, float s2) {
  const Phase_Control& pc = Phase(d);
  // Phases count from 1 and these arrays from 0, so d must be at least 1; a 0 would wrap to a huge
  // unsigned index.
  const std::size_t id = static_cast<std::size_t>(d - 1);
  const Restraint_Summary& ds = Restraints.Dist[id];
  const Restraint_Summary& as = Restraints.Ang[id];
  const std::vector<float>& dcur = Restraints.Dist_Current[id];
  const std::vector<float>& acur = Restraints.Ang_Current[id];
  // The same blocks go to either unit, to both or to neither, depending on the two flags.
  for (int unit : {Listing_Unit, Summary_Unit}) {
    if ((unit == Listing_Unit && !full) || (unit == Summary_Unit && !final)) continue;
    if (pc.Dis != 0) {
      Write(unit, "(/,a,/)", {" => Distance  restraints:      Dobs     Dcalc  diff/sigma"});
      // The loop stops at the shorter of the declared count and the stored restraints, while the
      // sums below print the count that was really applied.
      for (std::size_t m = 0; m < pc.Dist_Restraints.size() && m < static_cast<std::size_t>(pc.Dis); ++m) {
        const Dist_Restraint& r = pc.Dist_Restraints[m];
        // A restraint without a stored current distance prints 0 as its calculated value.
        const float calc = m < dcur.size() ? dcur[m] : 0.0f;
        // The sign is observed minus calculated: 1.50 against 1.52 with a sigma of 0.01 prints -2.
        const Field q = Number(r.Sigma != 0.0f, Ratio(r.Dist - calc, r.Sigma), "f12.5", 12);
        records::Write_Listing(
            unit, "(a,a,a,a,a,2f10.5," + q.descriptor + ")",
            {"    (", Label(r.At1), " - ", Label(r.At2), "):       ", r.Dist, calc, q.item});
      }
      Write_Restraint_Sums(unit,
                           {" => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/", " SM/S2 =",
                            "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} ="},
                           ds.Count, ds.Mean_W_Dev2, s2, 3);
      Write_Restraint_Rms(unit, "   Rms=Sqrt{Sum[Dobs-Dcal]**2/", ds.Count, ds.Rms_Dev, 3);
    }
    if (pc.Ang != 0) {
      Write(unit, "(/,a,/)", {" => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    "});
      for (std::size_t m = 0; m < pc.Ang_Restraints.size() && m < static_cast<std::size_t>(pc.Ang); ++m) {
        const Ang_Restraint& r = pc.Ang_Restraints[m];
        const float calc = m < acur.size() ? acur[m] : 0.0f;
        const Field q = Number(r.Sigma != 0.0f, Ratio(r.Angle - calc, r.Sigma), "f12.5", 12);
        // The group 3(a,a) takes the opening bracket and two dashes, each with the label after it;
        // the next a takes the closing bracket.
        records::Write_Listing(unit, "(3(a,a),a,2f10.2," + q.descriptor + ")",
                               {"    (", Label(r.At[0]), " - ", Label(r.At[1]), " - ", Label(r.At[2]),
                                "):", r.Angle, calc, q.item});
      }
      Write_Restraint_Sums(
          unit,
          {" => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
           " SM/S2 =", "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2}     ="},
          as.Count, as.Mean_W_Dev2, s2, 3);
      Write_Restraint_Rms(unit, "   Rms=Sqrt{Sum[Angobs-Angcal]**2/", as.Count, as.Rms_Dev, 3);
    }
  }
}

void Write_Linear_Restraints(bool full, bool final, float s2) {
  if (Pcr.NLIN < 1) return;
  const int32_t n = std::min<int32_t>(Pcr.NLIN, static_cast<int32_t>(Pcr.Lin_Restraints.size()));
  const float lr_sum = Restraints.Chi2_Lin;
  // The sum writer multiplies by the same NLIN again, so its LR line gives back Chi2_Lin apart
  // from rounding. NLIN is at least 1 here.
  const float mean = Ratio(lr_sum, static_cast<float>(Pcr.NLIN));
  const Sum_Texts texts{" => Sum Restraints(linear):", "         Sum{W(Vobs-Vcal)**2}/", " LR/S2 =",
                        "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} ="};
  if (full) {
    Write(Listing_Unit, "(/,/,a,/)", {" ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm"});
    for (int32_t m = 1; m <= n; ++m) {
      const Lin_Restraint& r = Pcr.Lin_Restraints[static_cast<std::size_t>(m - 1)];
      const Field q = Number(r.Restr_Sigma != 0.0f, Ratio(r.Restr_Value - r.Restr_Current, r.Restr_Sigma),
                             "f12.5", 12);
      records::Write_Listing(Listing_Unit, "(a,a,a,2f10.5," + q.descriptor + ")",
                             {"    Indentifier: ", vdl::Padded(r.Restr_Name, 8), "      ", r.Restr_Value,
                              r.Restr_Current, q.item});
      // The clamp bounds the index into the coefficient and parameter arrays; a restraint without
      // terms keeps its value line but gets no equation.
      const int32_t terms = std::clamp(r.Restr_Ncoef, 0, Max_Restraint_Terms);
      if (terms < 1) continue;
      std::vector<records::Item> items{"    - Equation#", m, " -> "};
      for (int32_t t = 0; t < terms; ++t) {
        const int32_t k = r.Restr_Par[static_cast<std::size_t>(t)];
        // VALX is recorded after the shift and DVX is the shift, so a shift applied in full is
        // taken back here: 0.250 with a shift of 0.010 prints 0.240. A number outside the
        // parameter range prints 0.
        const float before = k >= 1 && k <= Dim.MaxPARAM ? Arr.VALX(k) - Arr.DVX(k) : 0.0f;
        items.emplace_back(r.Restr_Coef[static_cast<std::size_t>(t)]);
        items.emplace_back("*");
        items.emplace_back(before);
        items.emplace_back("+");
      }
      // Each term adds four items, matching one repeat of the group (f10.5,a,f10.5,a), so the
      // repeat count must equal the number of terms pushed.
      const std::vector<std::string> eq = records::Write_Formatted(
          "(a,i2,a," + std::to_string(terms) + "(f10.5,a,f10.5,a))", items);
      std::string text = eq.empty() ? std::string() : eq[0];
      // The last non-blank character is the "+" of the final term; resizing to its index keeps
      // what stands before it, and the tail with " = " follows there.
      const std::size_t last = text.find_last_not_of(' ');
      text.resize(last == std::string::npos ? 0 : last);  // the final "+" is written over
      const std::vector<std::string> tail = records::Write_Formatted(
          "(2(a,f10.5))", {" = ", r.Restr_Current, "        Obs:", r.Restr_Value});
      Write(Listing_Unit, "(a)", {text + (tail.empty() ? std::string() : tail[0])});
    }
    Write_Restraint_Sums(Listing_Unit, texts, Pcr.NLIN, mean, s2, 3);
  }
  if (final) Write_Restraint_Sums(Summary_Unit, texts, Pcr.NLIN, mean, s2, 3);
}

}  // namespace qd::cycle_listing
