// The global parameters of a pattern in the cycle listing.
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/records/unsound_fields.hpp"
#include "qd/agreement/agreement.hpp"
#include "qd/console/output.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/cycle_listing/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::cycle_listing {

namespace {

// Val reads the pattern itself, so it shows a correction made a moment before. Shf and Sig read
// the shared Listing buffers, which the form-factor section overwrites atom by atom; they must
// hold the results of pattern m when the writers below run. All three take one-based positions.
float Val(int32_t j, int32_t m) { return Pattern_Value(j, m); }
float Shf(int32_t j) { return Listing.Shifts[static_cast<std::size_t>(j - 1)]; }
float Sig(int32_t j) { return Listing.Sigmas[static_cast<std::size_t>(j - 1)]; }

// Positions first..last one per record: value, shift, sigma on the listing
// (first record after the heading), value and sigma on the summary.
void Block(int32_t m, bool full, bool final, const char* head7, const char* head8, int32_t first,
           int32_t last, const char* f7, const char* f8) {
  if (full) {
    // The heading is the first item because the formats start with a text field. Their 1(...)
    // group is then used again for each further position, so the number of positions need not
    // appear in the format. With last below first, only the heading is written.
    std::vector<records::Item> items{head7};
    for (int32_t j = first; j <= last; ++j) {
      items.emplace_back(Val(j, m));
      items.emplace_back(Shf(j));
      items.emplace_back(Sig(j));
    }
    records::Write_Listing(Listing_Unit, f7, items);
  }
  if (final) {
    std::vector<records::Item> items{head8};
    for (int32_t j = first; j <= last; ++j) {
      items.emplace_back(Val(j, m));
      items.emplace_back(Sig(j));
    }
    records::Write_Listing(Summary_Unit, f8, items);
  }
}

// "BACK " or another key with the values of first..first+5, then "SIGM "
// with their sigmas.
void Records(int32_t m, const char* key, int32_t first) {
  // The count is fixed at six to match 6e12.4: first = 14 puts positions 14 to 19 on one record
  // and their sigmas on the next.
  std::vector<records::Item> v{key}, s{"SIGM "};
  for (int32_t j = first; j < first + 6; ++j) {
    v.emplace_back(Val(j, m));
    s.emplace_back(Sig(j));
  }
  records::Write_Listing(Record_Unit, "(a,6e12.4)", v);
  records::Write_Listing(Record_Unit, "(a,6e12.4)", s);
}

// Block with the number formats shared by the polynomial, Fourier and Chebychev backgrounds, plus
// a blank line after the summary part.
void Analytic_Block(int32_t m, bool full, bool final, const char* head7, const char* head8, int32_t first,
                    int32_t last) {
  Block(m, full, final, head7, head8, first, last, "(a,/,1(5x,3e12.5))", "(a,/,1(29x,2e12.5))");
  if (final) Write(Summary_Unit, "(a)", {" "});
}

// The background kind is NBCKGD together with its sign, and the same positions from 14 on mean
// different things for each kind. Kind 0 lists 14 to 19; with a negative sign, 1 adds the Debye
// terms at 26 to 37, 3 runs to 25, 4 to 31 and 5 to 37. Kind 1 with a positive sign uses 14 to 17
// as transforming coefficients. The tests are separate, so more than one block can be written for
// a pattern.
void Background(int32_t m, bool full, bool final) {
  const int32_t n = Pcr_Pat(m).NBCKGD;
  // A sign of zero counts as positive.
  const int32_t sign = Pcr_Pat(m).Nba_Sign < 0 ? -1 : 1;
  const bool rpa = final && Pcr.JCIL > 0;
  if (Pattern(m).Bkg_Points_Refined) {
    const char* head = " => Background Parameters (linear interpolation)  ==>";
    // Here n is the number of points, one position for each: n = 8 lists positions 14 to 21.
    Block(m, full, final, head, head, 14, 13 + n, "(a,/,1(5x,3e15.6))", "(a,/,1(29x,2e15.6))");
  }
  if (n == 0 || ((n == 1 || n == 3) && sign == -1)) {
    const char* head = " => Background Polynomial Parameters ==>";
    const bool ninth = n == 3 && sign == -1;
    Analytic_Block(m, full, final, head, head, 14, ninth ? 25 : 19);
    if (rpa) {
      Records(m, "BACK ", 14);
      if (ninth) Records(m, "BACK ", 20);
    }
  }
  if (n == 1 && sign == -1) {
    const char* head = " => Background Debye-Parameters ==>";
    if (full) {
      std::vector<records::Item> items{head, "     Bc       DBc       SBc           d       Dd        Sd"};
      // The two members of a Debye term lie six positions apart, so each row joins 26 + i with 32
      // + i: the first row takes 26 and 32, the last 31 and 37. The inner loop order has to match
      // the column headings.
      for (int32_t i = 0; i < 6; ++i)
        for (int32_t j : {26 + i, 32 + i}) {
          items.emplace_back(Val(j, m));
          items.emplace_back(Shf(j));
          items.emplace_back(Sig(j));
        }
      records::Write_Listing(Listing_Unit, "(/,a,/,/,a,/,/,1(3f10.4,2x,3f10.4))", items);
    }
    if (final) {
      std::vector<records::Item> items{head, "      Bc        SBc            d       Sd"};
      for (int32_t i = 0; i < 6; ++i)
        for (int32_t j : {26 + i, 32 + i}) {
          items.emplace_back(Val(j, m));
          items.emplace_back(Sig(j));
        }
      records::Write_Listing(Summary_Unit, "(/,a,/,/,a,/,/,1(2f10.4,2x,2f10.4))", items);
      Write(Summary_Unit, "(a)", {" "});
    }
    if (rpa) {
      Records(m, "BACQ ", 26);
      Records(m, "BACD ", 32);
    }
  }
  if ((n == 4 || n == 5) && sign == -1) {
    const bool fourier = n == 4;
    Analytic_Block(m, full, final,
                   fourier ? " =>  Cosine Fourier Background Parameters ==>"
                           : " =>  Chebychev Polynomials Background Parameters ==>",
                   fourier ? " => Cosine Fourier Background Parameters ==>"
                           : " => Chebychev Polynomials Background Parameters ==>",
                   14, fourier ? 31 : 37);
    if (rpa) {
      Records(m, "BACK ", 14);
      Records(m, "BACK ", 20);
    }
  }
  if ((Pattern(m).MORE == 2 || Pattern(m).MORE == 3) && Pattern(m).N_Bck_Prof > 0) {
    const char* head = " => Additional background coefficients (linear combination of user-given profiles)";
    // These coefficients have their own range starting at 291, so they can follow any of the kinds
    // above; three profiles give positions 291 to 293.
    Block(m, full, final, head, head, 291, 290 + Pattern(m).N_Bck_Prof, "(a,/,1(5x,3f15.6))",
          "(a,/,1(29x,2f15.6))");
  }
  if (n == 1 && sign == 1) {
    // A transforming coefficient that ran away is put back to zero.
    if (Pattern_Param_No(Pat_Bck_C, m) != 0 && std::fabs(Val(Pat_Bck_C, m)) > 0.1f) {
      // Element 15 is position 16, the third coefficient, and element 16 below is the fourth. The
      // sigma is overwritten with 0.9999 along with the reset: a refined third coefficient of 0.25
      // is listed as 0 with sigma 0.9999. This is done before any writing, so listing, summary and
      // records agree. Coefficients that are not refined are left alone, whatever their size.
      Listing.Sigmas[15] = 0.9999f;
      Pattern_Value(Pat_Bck_C, m) = 0.0f;
    }
    if (Pattern_Param_No(Pat_Bck_D, m) != 0 && std::fabs(Val(Pat_Bck_D, m)) > 3.0f) {
      Listing.Sigmas[16] = 0.9999f;
      Pattern_Value(Pat_Bck_D, m) = 0.0f;
    }
    if (full) {
      std::vector<records::Item> items{" => Background transforming coefficients ==>"};
      for (int32_t j = 14; j <= 17; ++j) {
        items.emplace_back(Val(j, m));
        items.emplace_back(Shf(j));
        items.emplace_back(Sig(j));
      }
      records::Write_Listing(Listing_Unit, "(/,a,/,1(10x,3f16.6))", items);
    }
    if (final) {
      Write(Summary_Unit, "(/,a,/,/,a,/,/,4(f14.5),/,4(f14.5))",
            {" => Background transforming coefficients  ==>",
             "         a/Sa          b/Sb          c/Sc          d/Sd ", Val(Pat_Bck_A, m), Val(Pat_Bck_B, m),
             Val(Pat_Bck_C, m), Val(Pat_Bck_D, m), Sig(Pat_Bck_A), Sig(Pat_Bck_B), Sig(Pat_Bck_C),
             Sig(Pat_Bck_D)});
      Write(Summary_Unit, "(a)", {" "});
      if (Pcr.JCIL > 0) {
        Write(Record_Unit, "(a,6e12.4)",
              {"BACT ", Val(Pat_Bck_A, m), Val(Pat_Bck_B, m), Val(Pat_Bck_C, m), Val(Pat_Bck_D, m)});
        Write(Record_Unit, "(a,6e12.4)",
              {"SIGM ", Sig(Pat_Bck_A), Sig(Pat_Bck_B), Sig(Pat_Bck_C), Sig(Pat_Bck_D)});
      }
    }
  }
}

// The format must have three number fields with the shift and two without it.
void Line(int unit, const char* format, const char* text, int32_t j, int32_t m, bool with_shift) {
  if (with_shift)
    Write(unit, format, {text, Val(j, m), Shf(j), Sig(j)});
  else
    Write(unit, format, {text, Val(j, m), Sig(j)});
}

// Besides listing, this refreshes the effective conversion constants of the pattern. IXUNIT 1 is
// time of flight and 2 is energy; other units go on to the two angular shift parameters at the
// end.
void Conversion_Constants(int32_t m, bool full, bool final) {
  const int32_t unit_kind = Pcr_Pat(m).IXUNIT;
  Pattern_Params& pat = Pattern(m);
  const Irf_Values& irf = Irf(m);
  if (unit_kind == 1 || unit_kind == 2) {
    const bool tof = unit_kind == 1;
    const char* t2 = tof ? " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):"
                         : " => Energy-StE1 (       Eo=StE1*s       ):";
    const char* t3 = tof ? " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):"
                         : " => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):";
    if (full) {
      Line(Listing_Unit, tof ? "(/,a,3f10.2)" : "(/,a,3f12.5)", t2, Pat_Dtt1, m, true);
      Line(Listing_Unit, tof ? "(a,3f10.2)" : "(a,3f12.5)", t3, Pat_Dtt2, m, true);
    }
    if (final) {
      Line(Summary_Unit, tof ? "(/,a,2f10.2)" : "(/,a,2f12.5)", t2, Pat_Dtt1, m, false);
      Line(Summary_Unit, tof ? "(a,2f10.2)" : "(a,2f12.5)", t3, Pat_Dtt2, m, false);
    }
    // Each effective constant is the refined value plus the one from the instrument data, so the
    // refined value acts as a correction: 2.5 on top of 7500 gives 7502.5. The sum does not depend
    // on full or final, so it follows the shifts even in a cycle that lists nothing.
    pat.Dtt1_Eff = Val(Pat_Dtt1, m) + irf.Dtt1_i;
    pat.Dtt2_Eff = Val(Pat_Dtt2, m) + irf.Dtt2_i;
    if (tof && Pcr_Pat(m).NPROF == 10) {
      const char* texts[] = {
          " => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
          " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
          " => T.O.F.- Width of cross-over in  dsp :"};
      // Positions 4 to 8 pair with the five texts in order; a change to either needs the other
      // changed too.
      for (int32_t j = 4; j <= 8; ++j) {
        if (full) Line(Listing_Unit, "(a,3f10.4)", texts[j - 4], j, m, true);
        if (final) Line(Summary_Unit, "(a,2f10.4)", texts[j - 4], j, m, false);
      }
      pat.Dtt1t_Eff = Val(Pat_Dtt1t, m) + irf.Dtt1t_i;
      pat.Dtt2t_Eff = Val(Pat_Dtt2t, m) + irf.Dtt2t_i;
    }
    return;
  }
  const char* t2 = Pcr_Pat(m).Perp_Displacement ? " => Cos(2theta)-shift parameter : "
                                                : " => Cos( theta)-shift parameter : ";
  const char* t3 = " => Sin(2theta)-shift parameter : ";
  if (full) {
    Line(Listing_Unit, "(/,a,3f8.4)", t2, Pat_SyCos, m, true);
    Line(Listing_Unit, "(a,3f8.4)", t3, Pat_SySin, m, true);
  }
  if (final) {
    Line(Summary_Unit, "(a,2f8.4)", t2, Pat_SyCos, m, false);
    Line(Summary_Unit, "(a,2f8.4)", t3, Pat_SySin, m, false);
  }
}

}  // namespace

namespace {

// Microabsorption out of its range: P0 above 1, then the first of P0, Cp,
// Tau below 0, goes back to its value before this cycle's shift and its
// multiplier is halved.
void Microabsorption(int32_t m, bool full, const float (&before)[3]) {
  // P0 is tested against its upper limit first, so the scan for negative values below sees the
  // restored number. For example, 1.2 with 0.9 before the shift goes back to 0.9, and a multiplier
  // of 1.0 becomes 0.5, which damps the shifts of later cycles.
  if (Pattern_Value(Pat_P0, m) > 1.0f) {
    Pattern_Value(Pat_P0, m) = before[0];
    Pattern_Code(Pat_P0, m) *= 0.5f;
    console::Print_Message_Con(" Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    Write(Listing_Unit, "(/,a,/,a)",
          {" ----> Warning! Microabsorption parameter P0 >1 !",
           "       Program is fixing P0 to previous value (s.d. unreliable)"});
  }
  // Positions 10 to 12 match before[0] to before[2], so the caller has to save them in that order
  // before the shifts are applied.
  for (int32_t j = 10; j <= 12; ++j) {
    if (Pattern_Value(j, m) >= 0.0f) continue;
    Pattern_Value(j, m) = before[j - 10];
    Pattern_Code(j, m) *= 0.5f;
    console::Print_Message_Con(" Warning! Some microabsorption parameter < 0");
    console::Print_Message_Con(" Program is fixing such parameters to previous values! ");
    Write(Listing_Unit, "(/,a,/,a)",
          {" ----> Warning! Some microabsorption parameter is negative!",
           "    Program is fixing such parameters to previous values (s.d. unreliables)"});
    break;
  }
  // Written after the corrections, so a restored value appears beside the shift that was undone.
  if (full)
    Write(Listing_Unit, "(/,a,/,3(1x,3f12.5,/))",
          {" => Microabsorption parameters ==> ", Val(Pat_P0, m), Shf(Pat_P0), Sig(Pat_P0), Val(Pat_Cp, m),
           Shf(Pat_Cp), Sig(Pat_Cp), Val(Pat_Tau, m), Shf(Pat_Tau), Sig(Pat_Tau)});
}

}  // namespace

// Brings the quantities derived from the refined globals up to date and then lists them. The
// wavelengths, the microabsorption limits, the background resets and the conversion constants are
// handled whatever full and final say, so a call with both false still changes the pattern.
// micro_before must hold the microabsorption values from before this cycle's shift.
void Write_Pattern_Globals(int32_t m, bool full, bool final, int32_t cycle, const float (&micro_before)[3]) {
  if (full) Write(Listing_Unit, "(/,a,i3,/)", {" ==> GLOBAL PARAMETERS FOR PATTERN#", m});
  if (final) Write(Summary_Unit, "(/,a,i3,/)", {" ==> GLOBAL PARAMETERS FOR PATTERN#", m});
  if (Pcr_Pat(m).IXUNIT == 10) {
    Write_Laue_Globals(m, full, final);  // no agreement factors of their own
    return;
  }
  Pattern_Params& pat = Pattern(m);
  // A refined wavelength moves both components and keeps their ratio.
  if (Pattern_Param_No(Pat_Lambda, m) != 0 && Val(Pat_Lambda, m) > 0.0f) {
    // Lambda2 has to be rescaled while Lambda1 still holds the old wavelength. With 1.50 and 1.53,
    // a refined 1.60 gives Lambda2 = 1.02 * 1.60 = 1.632. A Lambda1 of zero skips the division and
    // leaves Lambda2 as it is.
    if (pat.Lambda1 > 0.0f) pat.Lambda2 = pat.Lambda2 / pat.Lambda1 * Val(Pat_Lambda, m);
    pat.Lambda1 = Val(Pat_Lambda, m);
  }
  if (Pattern_Param_No(Pat_Ratio, m) != 0 && Val(Pat_Ratio, m) > 0.0f) pat.Ratio[1] = Val(Pat_Ratio, m);
  if (full) {
    Write(Listing_Unit, "(/,' => Zero-point: ',3f10.4)", {Val(Pat_Zero, m), Shf(Pat_Zero), Sig(Pat_Zero)});
    if (Pattern_Param_No(Pat_Lambda, m) != 0)
      Line(Listing_Unit, "(a,3f10.6)", " => Refined wavelength: ", Pat_Lambda, m, true);
    if (Pattern_Param_No(Pat_Ratio, m) != 0)
      Line(Listing_Unit, "(a,3f10.6)", " => Refined ratio(Lamba2/Lambda1): ", Pat_Ratio, m, true);
  }
  const bool micro = Pattern(m).MORE == 1 || Pattern(m).MORE == 3;
  // This runs before the summary and the records are written, so both show the restored values.
  if (micro) Microabsorption(m, full, micro_before);
  if (final) {
    Write(Summary_Unit, "(/,' => Zero-point: ',2f10.4)", {Val(Pat_Zero, m), Sig(Pat_Zero)});
    if (Pattern_Param_No(Pat_Lambda, m) != 0)
      Line(Summary_Unit, "(a,2f10.6)", " => Refined wavelength: ", Pat_Lambda, m, false);
    if (Pattern_Param_No(Pat_Ratio, m) != 0)
      Line(Summary_Unit, "(a,2f10.6)", " => Refined ratio(Lamba2/Lambda1): ", Pat_Ratio, m, false);
    if (micro)
      Write(Summary_Unit, "(/,a,/,3(29x,2f12.5,/))",
            {" => Microabsorption parameters ==> ", Val(Pat_P0, m), Sig(Pat_P0), Val(Pat_Cp, m), Sig(Pat_Cp),
             Val(Pat_Tau, m), Sig(Pat_Tau)});
    // The records need both the final cycle and a positive JCIL, the same condition Background
    // uses for its own.
    if (Pcr.JCIL > 0) {
      Write(Record_Unit, "(a,2f10.5)", {"ZERO ", Val(Pat_Zero, m), Sig(Pat_Zero)});
      if (Pattern_Param_No(Pat_Lambda, m) != 0)
        Write(Record_Unit, "(a,2f10.5)", {"LAMB ", Val(Pat_Lambda, m), Sig(Pat_Lambda)});
      if (micro)
        Write(Record_Unit, "(a,6f10.5)",
              {"MICR ", Val(Pat_P0, m), Sig(Pat_P0), Val(Pat_Cp, m), Sig(Pat_Cp), Val(Pat_Tau, m),
               Sig(Pat_Tau)});
    }
  }
  Background(m, full, final);
  Conversion_Constants(m, full, final);
  agreement::Write_Rfactors(m, full, final, cycle, Listing.Labels);
}

}  // namespace qd::cycle_listing
