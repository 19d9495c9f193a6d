// The derived statistics of a pattern and the reliability-factor listing.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/agreement/agreement.hpp"
#include "qd/agreement/internal.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::agreement {

namespace {

// The serial-correlation report in sigma_correction.cpp writes to units 7 and 8 by literal number,
// so a change here has to be made there too.
constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
constexpr int Record_Unit = 2;

// Ratios and roots are worked out in double and rounded to float once, when they are stored or
// listed.
float F(double v) { return static_cast<float>(v); }

// Integer division drops the remainder: 9 refined parameters over 2 patterns count as 4 for each.
// With no pattern count set the whole number is used, which also avoids a division by zero.
int32_t Params_Per_Pattern() { return Dim.NPATT > 0 ? Pcr.NREFPAR / Dim.NPATT : Pcr.NREFPAR; }

// The figures of one set of points (all counted ones or those with Bragg
// contributions) as the listing shows them.
struct Figures {
  // Write_Rfactors fills this by position, and nearly all members are float, so a member moved or
  // inserted here shifts figures into the wrong columns without an error. Change both initialisers
  // there together with this list.
  float Rp, Rwp, Chi2, DW, Rexp, DW_Exp, Dev, Chi2_Dev, Sum_W_Diff2, Rp_Net, Rwp_Net, Rexp_Net, Chi2_Net;
  float Sum_Abs_Diff, Sum_Yobs, Sum_Ycalc, Sum_W_Yobs2, Sum_Ynet, Sum_W_Ynet2, Nsigma;
  int32_t N;
};

void Write(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(unit, format, items);
}

// Formats to lines in memory instead of to a unit and sends each as its own console message, so a
// slash in the format would add to the number of screen lines.
void Screen(std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& line : records::Write_Formatted(format, items)) console::Print_Message_Con(line);
}

// The listing and the screen share these two layouts. The 26x of L_EXP spans what L_RF puts
// between Rwp and the DW figure: 6 characters of label, the 10 of Chi2 and 10 more of label.
constexpr const char* L_RF = "(a,2g10.3,a,g10.3,a,f8.4,a,i3)";
constexpr const char* L_EXP = "(a,g10.3,26x,f8.4)";

// Three independent gates decide where a block goes: list opens the listing, final the summary and
// the record file, and bragg being false the screen. It only formats; the figures arrive finished
// in f.
void Block(int32_t ip, const Figures& f, const std::string& label, bool list, bool final, bool bragg,
           int32_t cycle) {
  const char* header = bragg ? " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:"
                             : " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
  if (list) {
    Write(Listing_Unit, "(/,a,i3,/)", {header, ip});
    Write(Listing_Unit, L_RF,
          {" => R-Factors: ", f.Rp, f.Rwp, " Chi2:", f.Chi2, " DW-Stat.:", f.DW, "   Patt#:", ip});
    Write(Listing_Unit, L_EXP, {" => Expected :          ", f.Rexp, f.DW_Exp});
    Write(Listing_Unit, "(a,g10.3,a,g11.4)", {" => Deviance :", f.Dev, "     Dev*: ", f.Chi2_Dev});
    // This index divides by the number of points N, not by N less the parameters, so its square
    // differs from Chi2. An empty set prints 0.
    Write(Listing_Unit, "(a,g9.2,a)",
          {" => GoF-index:", F(std::sqrt(Ratio(f.Sum_W_Diff2, f.N))), "     Sqrt(Residual/N)"});
  }
  // The screen shows only the block of all counted points, whatever list and final are. Two lines
  // here and two further down make the four lines per pattern.
  if (!bragg) {
    Screen(L_RF, {" => R-Factors: ", f.Rp, f.Rwp, " Chi2:", f.Chi2, " DW-Stat.:", f.DW, "   Patt#:", ip});
    Screen(L_EXP, {" => Expected :          ", f.Rexp, f.DW_Exp});
  }
  if (final) {
    Write(Summary_Unit, "(/,a,i3,/)", {header, ip});
    if (!bragg) Write(Summary_Unit, "(a,i3,a,i3)", {"  => Cycle:", cycle, " => MaxCycle:", Pcr.NCY});
  }
  // Unlike Dof this is not cut off at 0: 2 points and 9 parameters list as -7.
  const int32_t np = f.N - Params_Per_Pattern();
  const char* few = " => WARNING: fewer points than refined parameters: no expected R-factor nor Chi2";
  for (int unit : {Listing_Unit, Summary_Unit}) {
    if (!(unit == Listing_Unit ? list : final)) continue;
    Write(unit, "(a,i5)", {" => N-P+C: ", np});
    // The same condition under which Calc_Rfactor_Stats sets Dof to 0, so the warning accompanies
    // the zero Rexp and Chi2.
    if (np <= 0) Write(unit, "(a)", {few});
  }
  if (list) {
    // The last value comes from the run and not from f, so it is the same in both blocks.
    Write(Listing_Unit, "(/,a,/,1x,6g14.4,/)",
          {" =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition",
           f.Sum_Abs_Diff, f.Sum_Yobs, f.Sum_Ycalc, f.Sum_W_Yobs2, f.Sum_W_Diff2, Cycle_Run_Value});
    Write(Listing_Unit, "(/,a,3g10.3,g11.4,/,a,/,a,2g14.4,/)",
          {" => Conventional Rietveld Rp,Rwp,Re and Chi2: ", f.Rp_Net, f.Rwp_Net, f.Rexp_Net, f.Chi2_Net,
           " => (Values obtained using Ynet, but true sigma(y))",
           " =>  SumYnet, Sum(w Ynet**2): ", f.Sum_Ynet, f.Sum_W_Ynet2});
  }
  if (!bragg) {
    console::Print_Message_Number_Con(" Conventional Rietveld R-factors for Pattern:", ip, 0.0f, 1);
    Screen("(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", {" => Rp:", f.Rp_Net, " Rwp:", f.Rwp_Net, " Rexp:", f.Rexp_Net,
                                                "                        Chi2:", f.Chi2_Net});
  }
  if (final) {
    Write(Summary_Unit, "(a,i3,/,a,g10.3,a,g10.3,a,f8.2,a,g10.3,2x,a,a)",
          {" =>  R-factors (not corrected for background) for Pattern:", ip, " => Rp:", f.Rp, " Rwp:", f.Rwp,
           " Rexp:", f.Rexp, " Chi2:", f.Chi2, label, " refinement"});
    Write(Summary_Unit, "(a,i3,/,a,g10.3,a,g10.3,a,f8.2,a,g10.3)",
          {" => Conventional Rietveld R-factors for Pattern:", ip, " => Rp:", f.Rp_Net, " Rwp:", f.Rwp_Net,
           " Rexp:", f.Rexp_Net, " Chi2:", f.Chi2_Net});
    Write(Summary_Unit, "(a,g10.3,a,g11.4,/,a,f9.4,a,f10.4)",
          {" => Deviance: ", f.Dev, "     Dev*  : ", f.Chi2_Dev, " => DW-Stat.: ", f.DW,
           "     DW-exp: ", f.DW_Exp});
    // Each block adds three records, the block of all points first. A reader tells the sets apart
    // by the A or B in the tag: RFAR, RFAC, DEVA against RFBR, RFBC, DEVB.
    if (Pcr.JCIL > 0) {
      Write(Record_Unit, "(a,4g11.4)", {bragg ? "RFBR " : "RFAR ", f.Rp, f.Rwp, f.Rexp, f.Chi2});
      Write(Record_Unit, "(a,4g11.4,i8)",
            {bragg ? "RFBC " : "RFAC ", f.Rp_Net, f.Rwp_Net, f.Rexp_Net, f.Chi2_Net, np});
      Write(Record_Unit, "(a,4g11.4)", {bragg ? "DEVB " : "DEVA ", f.Dev, f.Chi2_Dev, f.DW, f.DW_Exp});
    }
    const char* gof = bragg ? "(a,f12.3)" : "(a,f8.3)";
    Write(Listing_Unit, gof, {" => N-sigma of the GoF: ", f.Nsigma});
    Write(Summary_Unit, gof, {" => N-sigma of the GoF: ", f.Nsigma});
  }
}

}  // namespace

// Runs after Calc_Sigma_Correction, which stores the sums, Rwp and deviance read here, and before
// Write_Rfactors, which needs Dof. The point counts are inputs that neither calculation sets.
void Calc_Rfactor_Stats(int32_t ip) {
  Pattern_Stats& st = Stats[static_cast<std::size_t>(ip - 1)];
  const int32_t pp = Params_Per_Pattern();
  auto derived = [](int32_t n, int32_t pp_, float w_yo2, float rwp, float dev, float dev_corr, float& dof,
                    float& rexp, float& chi2, float& chi2_dev, float& nsigma, float& dw_exp) {
    // With no more points than parameters nothing is expected: Dof 0.
    dof = n > pp_ ? static_cast<float>(n - pp_) : 0.0f;
    rexp = F(100.0 * std::sqrt(Ratio(dof, w_yo2)));
    // The sum of w yobs**2 cancels, so this equals the weighted squared differences over Dof. Rwp
    // 35.7 and Rexp 7.97 give 20.1. Dof 0 makes Rexp 0 and so Chi2 0.
    chi2 = F(Ratio(static_cast<double>(rwp) * rwp, static_cast<double>(rexp) * rexp));
    // Dof 0 alone does not make this 0, since the correction term can still leave a nonzero
    // denominator.
    chi2_dev = F(Ratio(dev, static_cast<double>(dev_corr) + dof));
    // Chi2 1.2 with Dof 50 gives 0.2 * 5 = 1; a Chi2 below 1 gives a negative figure.
    nsigma = F((chi2 - 1.0) * std::sqrt(dof / 2.0));
    // Dof is a divisor here outside Ratio, hence the explicit guard. For 36 points and Dof 29: 2 *
    // (35 / 29 - 3.0902 / sqrt(38)) = 1.4112.
    dw_exp = dof > 0.0f ? F(2.0 * (static_cast<double>(n - 1) / dof -
                                   3.0902 / std::sqrt(static_cast<double>(n + 2))))
                        : 0.0f;
  };
  derived(st.N_Used, pp, st.Sum_W_Yobs2, st.Rwp, st.Deviance, st.Dev_Correction, st.Dof, st.Rexp, st.Chi2,
          st.Chi2_Dev, st.Nsigma_GoF, st.DW_Expected);
  // The full parameter count is taken off the smaller Bragg set too, so Dof_B can be 0 while Dof
  // is not.
  derived(st.N_Bragg, pp, st.Sum_W_Yobs2_B, st.Rwp_B, st.Deviance_B, st.Dev_Correction_B, st.Dof_B, st.Rexp_B,
          st.Chi2_B, st.Chi2_Dev_B, st.Nsigma_GoF_B, st.DW_Expected_B);
}

void Write_Rfactors(int32_t ip, bool list, bool final, int32_t cycle, const Fit_Labels& labels) {
  const auto i = static_cast<std::size_t>(ip - 1);
  const Pattern_Stats& st = Stats[i];
  // Both net arrays are updated on every call, even when neither list nor final is set.
  Rexp_Net[i] = F(100.0 * std::sqrt(Ratio(st.Dof, st.Sum_W_Ynet2)));
  Rexp_Net_B[i] = F(100.0 * std::sqrt(Ratio(st.Dof_B, st.Sum_W_Ynet2_B)));
  // Chi2_Net from the net factors. The net sum cancels as in Chi2, so the two agree up to rounding
  // unless a denominator is 0.
  auto sq = [](float a, float b) { return F(Ratio(static_cast<double>(a) * a, static_cast<double>(b) * b)); };
  const Figures all{st.Rp,
                    st.Rwp,
                    st.Chi2,
                    st.DW_Stat,
                    st.Rexp,
                    st.DW_Expected,
                    st.Deviance,
                    st.Chi2_Dev,
                    st.Sum_W_Diff2,
                    st.Rp_Net,
                    st.Rwp_Net,
                    Rexp_Net[i],
                    sq(st.Rwp_Net, Rexp_Net[i]),
                    st.Sum_Abs_Diff,
                    st.Sum_Yobs,
                    st.Sum_Ycalc,
                    st.Sum_W_Yobs2,
                    st.Sum_Ynet,
                    st.Sum_W_Ynet2,
                    st.Nsigma_GoF,
                    st.N_Used};
  const Figures bragg{st.Rp_B,
                      st.Rwp_B,
                      st.Chi2_B,
                      st.DW_Stat_B,
                      st.Rexp_B,
                      st.DW_Expected_B,
                      st.Deviance_B,
                      st.Chi2_Dev_B,
                      st.Sum_W_Diff2_B,
                      st.Rp_Net_B,
                      st.Rwp_Net_B,
                      Rexp_Net_B[i],
                      sq(st.Rwp_Net_B, Rexp_Net_B[i]),
                      st.Sum_Abs_Diff_B,
                      st.Sum_Yobs_B,
                      st.Sum_Ycalc_B,
                      st.Sum_W_Yobs2_B,
                      st.Sum_Ynet_B,
                      st.Sum_W_Ynet2_B,
                      st.Nsigma_GoF_B,
                      st.N_Bragg};
  const std::string& label = labels[i];
  // The order of the two calls fixes the order of the blocks on the units and of the records on
  // unit 2.
  Block(ip, all, label, list, final, false, cycle);
  Block(ip, bragg, label, list, final, true, cycle);
}

}  // namespace qd::agreement
