// The blocks between the instrument lines and the first phase: cycle line
// and scan ranges, background points and excluded regions, additional
// scattering factors, the number of refined parameters, and the zero-point,
// microabsorption, background-profile, Fourier-window and background
// coefficient lines of each pattern.
#include <algorithm>
#include <cstdlib>

#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::pcr_writer::detail {

namespace {

// A single-pattern run has the scan range on the cycle line itself; otherwise the cycle line
// stands alone and each pattern adds a line with its own range. IXUNIT selects the layout of the
// range in both cases.
void Write_Cycle_Lines() {
  const Pattern_Params& q = Pattern(1);
  if (Now.Single) {
    switch (Pcr_Pat(1).IXUNIT) {
      case 1:
        Put("(a,a)", {"!NCY  Eps  R_at  R_an  R_pr  R_gl", "    TOF-min      <Step>       TOF-max "});
        Put("(I3,1X,5(F5.2,1X),3f12.4)",
            {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl, q.Thmin, q.Step, q.Thmax});
        break;
      // No scan range belongs to this unit: only the six cycle values are passed, and the 3f12.4
      // of the format gets none.
      case 10:
        Line("!NCY  Eps  R_at  R_an  R_pr  R_gl");
        Put("(I3,1X,5(F5.2,1X),3f12.4)", {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl});
        break;
      // The only unit that also writes PSD and Sent0. The step has six decimals here, two more
      // than the limits.
      case 0:
        Put("(a,a)",
            {"!NCY  Eps  R_at  R_an  R_pr  R_gl", "     Thmin       Step       Thmax    PSD    Sent0"});
        Put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)",
            {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl, q.Thmin, q.Step, q.Thmax, q.PSD,
             q.Sent0});
        break;
      case 2:
        Put("(a,a)", {"!NCY  Eps  R_at  R_an  R_pr  R_gl", "      Emin       <Step>       Emax    "});
        Put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4)",
            {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl, q.Thmin, q.Step, q.Thmax});
        break;
      // For any other unit no cycle line is written at all, only the closing "!".
      default: break;
    }
  } else {
    Line("!NCY  Eps  R_at  R_an  R_pr  R_gl");
    Put("(i3,1x,5(f5.2,1x))", {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl});
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      const Pcr_Pattern& c = Pcr_Pat(p);
      const Pattern_Params& r = Pattern(p);
      // A pattern with this flag has no range line. Write_Pattern_Blocks skips its zero-point and
      // background lines by the same flag, so the two tests must stay in step.
      if (c.Int_Flag) continue;
      if (c.IXUNIT == 1) {
        Put("(a,i2)", {"!    TOF-min      <Step>       TOF-max  -> Patt#:", p});
        Put("(3f12.4)", {r.Thmin, r.Step, r.Thmax});
      } else if (c.IXUNIT == 0) {
        Put("(a,i2)", {"!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", p});
        Put("(f11.4,f11.6,f11.4,2f8.3)", {r.Thmin, r.Step, r.Thmax, r.PSD, r.Sent0});
      } else if (c.IXUNIT == 2) {
        Put("(a,i2)", {"!      Emin      <Step>       Emax    -> Patt#:", p});
        Put("(f11.4,f11.6,f11.4,2f8.3)", {r.Thmin, r.Step, r.Thmax});
      }
    }
  }
  Line("!");
}

// Writes the points when the background number is 2 or more, or -6 or less. The values from -5 to
// 1 are models, which Write_Background_Coefficients handles, so the two functions never write the
// background of the same pattern twice.
void Write_Background_Points(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  const Pattern_Params& q = Pattern(p);
  const int32_t n = Nba_Value(p);
  if (n <= -6 || n >= 2) {
    Put("(a,i3)", {"!2Theta/TOF/E(Kev)   Background  for Pattern#", p});
    // Three limits apply: the number of points, the size of the position array and the number of
    // pattern entries. Point j has its height in entry 13 + j, so with 20 points the heights are
    // entries 14 to 33.
    for (int32_t j = 1; j <= std::abs(n) && j <= Max_Bck_Points && 13 + j <= Pattern_Slots; ++j) {
      const float x = q.Bck_Pos[static_cast<std::size_t>(j - 1)];
      // A negative number writes position and height only; a positive one adds the refinement code
      // as a third column.
      if (n < 0)
        Put("(2(1x,f14.4))", {x, Pattern_Value(13 + j, p)});
      else
        Put("(2(1x,f14.4),f14.2)", {x, Pattern_Value(13 + j, p), Pattern_Code(13 + j, p)});
    }
    Line("! ");
  }
  // Independent of the kind of background: the regions are written even when no points were.
  if (c.NEXCRG > 0) {
    Put("(a,i3)", {"! Excluded regions (LowT  HighT) for Pattern#", p});
    for (int32_t j = 0; j < c.NEXCRG && j < Max_Excluded; ++j)
      Put("(2f12.2)", {q.Excl_Low[static_cast<std::size_t>(j)], q.Excl_High[static_cast<std::size_t>(j)]});
    Line("! ");
  }
}

void Write_Scattering(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  // The absolute value of NSCAT is the number of species and its sign selects the form: positive
  // for coefficients, negative for a table of points.
  if (c.NSCAT == 0) return;
  Put("(a,i3)", {"! Additional scattering factors for Pattern#", p});
  const bool xray_job = c.JOBTYP == 0 || c.JOBTYP == 2;
  for (int32_t s = 1; s <= std::abs(c.NSCAT) && s <= Max_Scatt_Species; ++s) {
    const Scatt_Tables& e = Scatt(p, s);
    Put("(a,1x,f10.5,1x,f10.5,i4)", {Pad(e.Scat_Symbol, 4), e.Scat_Val1, e.Scat_Val2, e.Scat_Type});
    if (c.NSCAT > 0) {
      // The conditional binds last, so this reads as (xray_job or type not 0) ? type not 2 : job
      // of 4. JOBTYP 0 with type 2 gives no coefficients, JOBTYP 1 with type 0 gives none either,
      // and JOBTYP 4 with type 0 gives them.
      const bool coefficients = xray_job || e.Scat_Type != 0 ? e.Scat_Type != 2 : std::abs(c.JOBTYP) == 4;
      if (coefficients) {
        std::vector<records::Item> v;
        // The nine coefficients lie in the same array that holds the ordinates when the species is
        // given as a table.
        for (std::size_t k = 0; k < 9; ++k) v.emplace_back(e.Scat_Table_Value[k]);
        Put("(8(f12.5,1x),f12.5)", v);
      }
    } else {
      for (int32_t m = 0; m < e.Scat_Npts && m < Max_Scatt_Points; ++m)
        Put("(f8.3,1x,f12.5)",
            {e.Scat_Abscissa[static_cast<std::size_t>(m)], e.Scat_Table_Value[static_cast<std::size_t>(m)]});
      const int32_t job = std::abs(c.JOBTYP);
      // Ends the table of points. It is left out only for type 0 with a job of 1 or 3 in absolute
      // value, where the line of the species stands without an end marker.
      if (!(e.Scat_Type == 0 && (job == 1 || job == 3))) Line("  -100.0");
    }
  }
}

// Values k..k+5 on one line, their codes on the next.
void Six_With_Codes(int32_t p, int32_t k) {
  std::vector<records::Item> v;
  for (int32_t i = k; i < k + 6; ++i) v.emplace_back(Pattern_Value(i, p));
  for (int32_t i = k; i < k + 6; ++i) v.emplace_back(Pattern_Code(i, p));
  Put("(6f12.3/6f12.2)", v);
}

// Writes the zero-point line in the layout of the pattern's unit. Entries 1 to 3 are the zero and
// the two further terms in each unit, and the code of the last column comes from entry 9.
void Write_Zero_Line(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  const Pattern_Params& q = Pattern(p);
  const Irf_Values& irf = Irf(p);
  auto v = [&](int32_t k) { return Pattern_Value(k, p); };
  auto code = [&](int32_t k) { return Pattern_Code(k, p); };
  if (c.IXUNIT == 2) {
    if (c.IRESO != 0) {
      Line("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
      // Shows the instrument value plus the refined shift, behind a "!" as in the comment headers.
      // With Zero_i = 1.5 and a shift of 0.02 it shows 1.52, while the data line below keeps the
      // shift 0.02 alone.
      Put("(a,4f14.5)", {"!", irf.Zero_i + v(1), irf.Dtt1_i + v(2), irf.Dtt2_i + v(3), irf.TwoThetaBank});
    }
    Put("(a,a,i2)",
        {"!    Zero    Code      StE1    Code", "      StE2    Code  2ThetaBank    Code MORE -> Patt#", p});
    // The bank angle comes from Bank_2Theta and not from an entry, though its code is that of
    // entry 9.
    Put("(3(F10.5,f8.2),f10.3,f8.2,i4)",
        {v(1), code(1), v(2), code(2), v(3), code(3), q.Bank_2Theta, code(9), q.MORE});
  } else if (c.IXUNIT == 1) {
    if (c.IRESO == 5) {
      Line("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
      Put("(a,4f14.5)", {"!", irf.Zero_i + v(1), irf.Dtt1_i + v(2), irf.Dtt2_i + v(3), irf.TwoThetaBank});
    } else if (c.IRESO == 6) {
      // This kind of resolution file gets no Dtt2 sum here; its Dtt2t sum appears in the block for
      // profile 10 below.
      Line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
      Put("(a,3f14.5)", {"!", irf.Zero_i + v(1), irf.Dtt1_i + v(2), irf.TwoThetaBank});
    }
    Put("(a,a,i2)",
        {"!    Zero    Code      Dtt1    Code", "      Dtt2    Code  2ThetaBank    Code MORE -> Patt#", p});
    Put("(3(F10.3,f8.2),f10.3,f8.2,i4)",
        {v(1), code(1), v(2), code(2), v(3), code(3), q.Bank_2Theta, code(9), q.MORE});
    // Profile 10 needs the second set of terms, entries 4 to 8. The sums with the instrument
    // values are added only when IRESO is 6.
    if (c.NPROF == 10) {
      if (c.IRESO == 6) {
        Line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
        Put("(a,5f14.5)", {"!", irf.Zerot_i + v(4), irf.Dtt1t_i + v(5), irf.Dtt2t_i + v(6),
                           irf.xcross_i + v(7), irf.wcross_i + v(8)});
      }
      Line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
      Put("(5f14.4/5f14.2)", {v(4), v(5), v(6), v(7), v(8), code(4), code(5), code(6), code(7), code(8)});
    }
  } else if (c.IXUNIT == 0) {
    Put("(a,a,i2)",
        {"!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", p});
    // For this unit entry 9 supplies the value as well as the code, in the wavelength columns.
    Put("(3(F9.5,f7.1),f9.6,f8.2,i4)", {v(1), code(1), v(2), code(2), v(3), code(3), v(9), code(9), q.MORE});
  }
}

void Write_More_Blocks(int32_t p) {
  const Pattern_Params& q = Pattern(p);
  // MORE works as two switches: 1 asks for microabsorption, 2 for the background profiles and 3
  // for both, in this order.
  if (q.MORE == 1 || q.MORE == 3) {
    Line("!");
    Put("(a,i3)", {"! Microabsorption coefficients for Pattern#", p});
    Line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    Put("(3(f8.4,f8.2))", {Pattern_Value(10, p), Pattern_Code(10, p), Pattern_Value(11, p),
                           Pattern_Code(11, p), Pattern_Value(12, p), Pattern_Code(12, p)});
  }
  if (q.MORE == 2 || q.MORE == 3) {
    // Keeps the loops below within the array of file names and at zero turns for a negative count.
    // Profile k counts from entry 291, so three profiles use entries 291 to 293.
    const int32_t n = std::clamp(q.N_Bck_Prof, 0, Max_Bck_Profiles);
    Line("!");
    Put("(a,i3)", {"! Number and coefficients of profiles contributing to background of Pattern#", p});
    // The count leads the line of values. The line of codes starts with 4x instead, which keeps
    // each code under its value.
    std::vector<records::Item> v{q.N_Bck_Prof};
    for (int32_t k = 291; k <= 290 + n; ++k) v.emplace_back(Pattern_Value(k, p));
    Put("(i4,10f12.4)", v);
    v.clear();
    for (int32_t k = 291; k <= 290 + n; ++k) v.emplace_back(Pattern_Code(k, p));
    Put("(4x,10f12.4)", v);
    if (!vdl::Used(q.Bck_Prof_Files[0]).empty())
      Line("! Codes of files containing additional background profiles");
    for (int32_t k = 0; k < n; ++k)
      Put("(4x,a)", {std::string(vdl::Used(q.Bck_Prof_Files[static_cast<std::size_t>(k)])) + "  "});
  }
}

// Covers the background numbers from -5 to 1; for any other number it writes nothing. The
// coefficients start at entry 14, the same entries that hold point heights in
// Write_Background_Points.
void Write_Background_Coefficients(int32_t p) {
  const int32_t n = Nba_Value(p);
  // Fourier filtering has no coefficients, so the window is all that this model writes.
  if (n == -2) {
    Line("!");
    Put("(f10.2,a,i3)", {Pattern(p).Bck_Window, "    Window for Fourier filtering for Pattern#", p});
  }
  const char* model = n == 0    ? "  (Polynomial of 6th degree)"
                      : n == -1 ? "  (Debye-like + Polynomial of 6th degree)"
                      : n == -3 ? "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)"
                      : n == -4 ? "  (Fourier cosine series, up to 18 coefficients)"
                      : n == -5 ? "  (Chebychev polynomials, up to 24 coefficients)"
                                : " ";
  const std::string text(vdl::Used(model));
  auto header = [&] { Put("(a,i3,a)", {"!   Background coefficients/codes  for Pattern#", p, text}); };
  if (n == 0 || n == -1 || n == -3) {
    header();
    Six_With_Codes(p, 14);
    // Entries 14 to 25 make twelve coefficients for this model, where the 6th degree polynomial
    // stops at 19.
    if (n == -3) Six_With_Codes(p, 20);
  }
  if (n == -4 || n == -5) {
    Line("!");
    header();
    // Three runs of six give the 18 cosine coefficients, entries 14 to 31; the fourth run takes
    // the Chebychev series to 24, ending at entry 37.
    for (int32_t k : {14, 20, 26}) Six_With_Codes(p, k);
    if (n == -5) Six_With_Codes(p, 32);
  }
  if (n == 1) {
    Put("(a,i3)", {"!   Background Tranf_coefficients/codes for Pattern#", p});
    Put("(4f14.5/4f14.5)",
        {Pattern_Value(14, p), Pattern_Value(15, p), Pattern_Value(16, p), Pattern_Value(17, p),
         Pattern_Code(14, p), Pattern_Code(15, p), Pattern_Code(16, p), Pattern_Code(17, p)});
  }
  // The Debye-like terms are entries 26 to 37, written after the polynomial in 14 to 19. Entries
  // 20 to 25 are not written for this model.
  if (n == -1) {
    Put("(a,i3)", {"!  Additional background coefficients/codes for Pattern#", p});
    Six_With_Codes(p, 26);
    Six_With_Codes(p, 32);
  }
}

}  // namespace

// Runs the blocks in file order. Points and scattering factors are each finished for all patterns
// before the count of refined parameters, while the zero-point, MORE and background lines follow
// pattern by pattern.
void Write_Pattern_Blocks() {
  Write_Cycle_Lines();
  if (Pcr.ICRYG == 0)
    for (int32_t p = 1; p <= Dim.NPATT; ++p) Write_Background_Points(p);
  // Neither ICRYG nor Int_Flag is tested here, so the scattering factors are written for each
  // pattern whose NSCAT is not 0.
  for (int32_t p = 1; p <= Dim.NPATT; ++p) Write_Scattering(p);
  Line("!");
  Put("(i8,a)", {Now.Nrefpar, "    !Number of refined parameters"});
  // With ICRYG other than 0 the block ends at the parameter count: the points were skipped above,
  // and the lines of each pattern are skipped here.
  if (Pcr.ICRYG != 0) return;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (Pcr_Pat(p).Int_Flag) continue;
    Line("!");
    Write_Zero_Line(p);
    Write_More_Blocks(p);
    Write_Background_Coefficients(p);
  }
}

}  // namespace qd::pcr_writer::detail
