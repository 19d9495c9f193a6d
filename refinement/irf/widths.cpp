// Instrumental widths from the resolution file, the time-of-flight lookup
// and the report of the file in the listing.
#include <cmath>

#include "platform/records/records.hpp"
#include "qd/irf/irf.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::irf {

// Interpolates linearly in column c at position x and holds the end values outside the table
// instead of extrapolating. With X = 1, 2, 3 and a column of 4, 8, 16, x = 2.5 gives 8 + 8 * 0.5 =
// 12, while x = 9 gives 16. The X values must be ascending and number at least N.
float Table_Value(const Irf_Table& t, int32_t c, float x) {
  const std::vector<float>& y = t.Col[static_cast<std::size_t>(c)];
  // An empty table, or a column with fewer than N values, yields zero, which also keeps N - 1
  // below from going negative.
  if (t.N < 1 || y.size() < static_cast<std::size_t>(t.N)) return 0.0f;
  const auto last = static_cast<std::size_t>(t.N - 1);
  if (x < t.X[0]) return y[0];
  if (x >= t.X[last]) return y[last];
  // The intervals are closed on the left and open on the right, so a point of the table returns
  // its own value and the divisor cannot be zero in the interval that matches. A table of one
  // point has already returned above.
  for (std::size_t i = 0; i < last; ++i)
    if (t.X[i] <= x && x < t.X[i + 1]) return y[i] + (y[i + 1] - y[i]) * (x - t.X[i]) / (t.X[i + 1] - t.X[i]);
  // With ascending X only a NaN position gets here, since it fails every comparison.
  return y[last];
}

// Works out the widths without storing them. GGI is the square of the Gaussian width, CCI the
// Lorentzian width itself. The caller supplies s as the position (2theta or energy), t2 and t as
// tan^2 and tan of theta, and c as its cosine. Given stays false when the kind has no widths to
// offer.
Irf_Widths Calc_IRF_Widths(int32_t n, int32_t k, float s, float t2, float t, float c) {
  const Irf_Values& iv = Irf(n);
  const Irf_Pattern& ip = Irf_Pat(n);
  // Two sets of coefficients are kept; any k other than 2 takes the first.
  const auto w = static_cast<std::size_t>(k == 2 ? 1 : 0);
  const float u = iv.U[w], v = iv.V[w], ww = iv.W[w], x = iv.X[w], y = iv.Y[w], z = iv.Z[w];
  const int32_t kind = Pcr_Pat(n).IRESO;
  Irf_Widths r;
  r.Given = true;
  switch (kind) {
    // The only kind that divides by c, so c must not be zero here. At theta 45 degrees, U, V, W =
    // 0.1, -0.2, 0.3 give GGI = 0.2.
    case 1:
      r.GGI = u * t2 + v * t + ww;
      r.CCI = x * t + y / c + z;
      break;
    case 2:
      r.GGI = u * t2 + v * t + ww;
      r.CCI = (x * s + y) * s + z;
      break;
    // Both widths are polynomials in the position, so t2, t and c play no part.
    case 3:
      r.GGI = (u * s + v) * s + ww;
      r.CCI = (x * s + y) * s + z;
      break;
    // A negative sum counts as zero before the square root, which would otherwise give NaN.
    case -1: {
      // The five values are U, V, W, Eta, X of a pseudo-Voigt.
      const float h = std::sqrt(std::max(u * t2 + v * t + ww, 0.0f));
      // The X and Y slots hold Eta and X for this kind; z is not used.
      const float eta = x + y * s;
      float hg = 0.0f, hl = 0.0f;
      peak_shapes::Calc_Voigt_Widths(h, eta, hg, hl);
      r.GGI = hg * hg;
      r.CCI = hl;
      break;
    }
    case 4:
    case 8: {
      const Irf_Table& tb = ip.Widths;
      // Without points the result is not Given, so Get_IRF_Widths leaves the arrays as they were.
      if (tb.N < 1) return Irf_Widths{};
      const float hg = Table_Value(tb, 0, s);
      // The table holds the width, not its square, so squaring follows interpolation: halfway
      // between 0.2 and 0.4 the width is 0.3 and GGI 0.09, whereas interpolating the squares would
      // give 0.10.
      r.GGI = hg * hg;
      r.CCI = Table_Value(tb, 1, s);
      if (kind == 8) {
        r.Asym = true;
        r.SL = Table_Value(tb, 2, s);
        r.DL = Table_Value(tb, 3, s);
      }
      // Leaves before the constant asymmetry below, so a table's asymmetry comes only from its own
      // columns.
      return r;
    }
    default: return Irf_Widths{};
  }
  // For the formula kinds the asymmetry is one pair of constants, the same at every position.
  if (ip.Given.Asym) {
    r.Asym = true;
    r.SL = ip.Asym[0];
    r.DL = ip.Asym[1];
  }
  return r;
}

// Stores the widths for reflection r of pattern n; the arrays take the reflection first. Whatever
// is not given keeps its earlier value, so SL_I and DL_I change only when there is asymmetry.
void Get_IRF_Widths(int32_t n, int32_t k, int32_t r, float s, float t2, float t, float c) {
  const Irf_Widths w = Calc_IRF_Widths(n, k, s, t2, t, c);
  if (!w.Given) return;
  Arr.GGI(r, n) = w.GGI;
  Arr.CCI(r, n) = w.CCI;
  if (w.Asym) {
    Arr.SL_I(r, n) = w.SL;
    Arr.DL_I(r, n) = w.DL;
  }
}

// Looks up each table on its own, at d-spacing d, and leaves the arrays of absent tables alone.
// Unlike the width tables, the first Sig_Gam column is already sigma^2 and is stored unsquared.
// The shift goes to SL_I, the array that otherwise carries the first asymmetry value.
void Interp_IRF_Table(int32_t n, int32_t r, float d) {
  const Irf_Pattern& ip = Irf_Pat(n);
  if (ip.Given.Sig_Gam) {
    Arr.GGI(r, n) = Table_Value(ip.Sig_Gam, 0, d);
    Arr.CCI(r, n) = Table_Value(ip.Sig_Gam, 1, d);
  }
  if (ip.Given.Alf_Bet) {
    Arr.ALFI(r, n) = Table_Value(ip.Alf_Bet, 0, d);
    Arr.BETI(r, n) = Table_Value(ip.Alf_Bet, 1, d);
  }
  if (ip.Given.Shift) Arr.SL_I(r, n) = Table_Value(ip.Shift, 0, d);
}

namespace {

// The caller must have opened this unit before asking for a report; the outcome of each write is
// discarded.
constexpr int Lst = 7;
void Put(std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(Lst, format, items);
}
// The text goes in as an item, so brackets and quotes in it are not taken as format.
void Line(std::string_view text) { Put("(a)", {std::string(text)}); }

// Sig_Gam supplies the d column and the number of rows. The other tables are matched by row index,
// not by d, and show zero where they have no row.
void Table_Lines(const Irf_Pattern& ip, bool full) {
  for (int32_t i = 0; i < ip.Sig_Gam.N && full; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float shift = ip.Shift.N > i && ip.Given.Shift ? ip.Shift.Col[0][k] : 0.0f;
    Put("(f19.5,5('  ',f14.6))", {ip.Sig_Gam.X[k], ip.Sig_Gam.Col[0][k], ip.Sig_Gam.Col[1][k],
                                  ip.Alf_Bet.N > i ? ip.Alf_Bet.Col[0][k] : 0.0f,
                                  ip.Alf_Bet.N > i ? ip.Alf_Bet.Col[1][k] : 0.0f, shift});
  }
}
void Two_Columns(const Irf_Table& t) {
  for (int32_t i = 0; i < t.N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Put("(f19.5,2('  ',f14.6))", {t.X[k], t.Col[0][k], t.Col[1][k]});
  }
}

// Besides printing, this clears the coefficients that lookup tables replace, so it changes the run
// state.
void Tof_Report(int32_t n) {
  Irf_Values& iv = Irf(n);
  const Irf_Pattern& ip = Irf_Pat(n);
  const int32_t kind = Pcr_Pat(n).IRESO;
  const int32_t npr = Pcr_Pat(n).NPROF;
  // Has to run before the clearing below, so that the listing shows the coefficients as they
  // stood.
  auto sig_gam_lines = [&] {
    Line("        Sig2_i        Sig1_i        Sig0_i");
    Put("(3f14.5)", {iv.Sigma[0], iv.Sigma[1], iv.Sigma[2]});
    Line("      Gamma2_i      Gamma1_i      Gamma0_i");
    Put("(3f14.5)", {iv.Gamma[0], iv.Gamma[1], iv.Gamma[2]});
  };
  if (kind == 5) {
    Put("(/,a)", {"        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i"});
    Put("(4f14.5)", {iv.Dtt1_i, iv.Dtt2_i, iv.TwoThetaBank, iv.Zero_i});
    sig_gam_lines();
    if (npr != 7) {
      if (npr == 13) Put("(/,a)", {"      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i"});
      // Both tables together must be tested first, or the branch for alpha and beta alone would
      // catch this case.
      if (ip.Given.Alf_Bet && ip.Given.Sig_Gam) {
        iv.Sigma = {};
        iv.Gamma = {};
        iv.Alfbe = {};
        Put("(/,a)", {"      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:"});
        Line(
            "          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)");
        Table_Lines(ip, true);
        Line("");
        Line("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ");
        Line(
            "  The calculation of the instrumental parameters are done by interpolating the above  values for each "
            "reflection");
      } else if (ip.Given.Alf_Bet) {
        // Sigma and Gamma stay, as only alpha and beta come from a table here.
        iv.Alfbe = {};
        Put("(/,a)", {"      Variation of alpha and beta decay parameters with d-spacing:"});
        Line("          d-spacing          Alpha            Beta");
        Two_Columns(ip.Alf_Bet);
        Line("");
        Line("  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ");
        Line(
            "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for "
            "each reflection");
      } else if (ip.Given.Sig_Gam) {
        iv.Sigma = {};
        iv.Gamma = {};
        Put("(/,a)", {"      Variation of Sigma and Gamma FWHM parameters with d-spacing:"});
        Line("          d-spacing          Sigma            Gamma");
        Two_Columns(ip.Sig_Gam);
        Line("");
        Line("  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
        Line(
            "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for "
            "each reflection");
      } else {
        if (npr != 13) Line("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
        Put("(4f14.5,/)", {iv.Alfbe[0], iv.Alfbe[1], iv.Alfbe[2], iv.Alfbe[3]});
      }
    }
  } else if (kind == 6) {
    Line("        Dtt1_i  TwoThetaBank");
    Put("(2f14.5)", {iv.Dtt1_i, iv.TwoThetaBank});
    Line("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
    Put("(4f14.5)", {iv.Dtt1t_i, iv.Dtt2t_i, iv.xcross_i, iv.wcross_i});
    sig_gam_lines();
    Line("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    Put("(4f14.5,/)", {iv.Alfbe[0], iv.Alfbe[1], iv.Alfbe[2], iv.Alfbe[3]});
    Line("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
    Put("(4f14.5,/)", {iv.Alfbt[0], iv.Alfbt[1], iv.Alfbt[2], iv.Alfbt[3]});
  }
  if (Irf_Pat(n).Given.Range)
    Put("(/,a,f12.2,a,f12.2,a)",
        {"  => Time of flight limited to the range: [", iv.TOFRG_Min, ", ", iv.TOFRG_Max, "] microseconds"});
}

void Table_Report(int32_t n) {
  const Irf_Values& iv = Irf(n);
  const Irf_Table& t = Irf_Pat(n).Widths;
  // In this unit Zero_i, Dtt1_i and Dtt2_i hold the constant, linear and quadratic terms of the
  // energy calibration.
  if (Pcr_Pat(n).IXUNIT == 2) {
    Line(" => The resolution function is for Energy Dispersive mode");
    Put("(a,f10.5)", {" =>    Zero-inst: ", iv.Zero_i});
    Line(" |");
    Put("(a,f10.5)", {" =>    StE1-inst: ", iv.Dtt1_i});
    Line("  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
    Put("(a,f10.5)", {" =>    StE2-inst: ", iv.Dtt2_i});
    Line(" |");
  }
  // Columns 2 and 3 are read only for kind 8.
  const bool asym = Pcr_Pat(n).IRESO == 8;
  Put("(/,a,/)", {asym ? "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)"
                       : "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW"});
  for (int32_t i = 0; i < t.N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (asym)
      Put("(f12.4,'  ',4('  ',f12.6))", {t.X[k], t.Col[0][k], t.Col[1][k], t.Col[2][k], t.Col[3][k]});
    else
      Put("(f12.4,'    ',f12.6,'   ',f12.6)", {t.X[k], t.Col[0][k], t.Col[1][k]});
  }
  Line("");
}

}  // namespace

// Expects the pattern's file to have been read already.
void Write_IRF_Report(int32_t n) {
  const Pcr_Pattern& pc = Pcr_Pat(n);
  const Irf_Values& iv = Irf(n);
  Put("(a,a)", {" => Instrumental Resolution read from file: ", std::string(vdl::Used(pc.Irf_File_Names))});
  Put("(a,a,/)", {" => Title of data: ", Irf_Pat(n).Title});
  Put("(2(a,i4))", {" => The resolution function is IRESOL:", pc.IRESO, " for profile function #", pc.NPROF});
  Line("    Input resolution parameters:");
  // Table kinds are picked out before the unit is looked at, so they get the table report whatever
  // the unit.
  if (pc.IRESO == 4 || pc.IRESO == 8) return Table_Report(n);
  if (pc.IXUNIT == 1) return Tof_Report(n);
  // Does not return: the energy calibration is followed by the coefficients below.
  if (pc.IXUNIT == 2) {
    Line(" => The resolution function is for Energy Dispersive mode");
    Put("(a,f10.5,a)", {" =>    Zero-inst: ", iv.Zero_i, " |"});
    Put("(a,f10.5,a)",
        {" =>    StE1-inst: ", iv.Dtt1_i, "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2"});
    Put("(a,f10.5,a)", {" =>    StE2-inst: ", iv.Dtt2_i, " |"});
    Line("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    Line("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (pc.NPROF == 7) Line("    Strains affect U and Sizes affect W in energy space");
  }
  // Prints both coefficient sets, one row each; Z is left out because this kind has five values.
  if (pc.IRESO == -1) {
    Put("(/,a)", {"   U-inst    V-inst     W-inst     Eta-inst    X-inst   "});
    Put("(5f11.5,/,5f11.5,/)",
        {iv.U[0], iv.V[0], iv.W[0], iv.X[0], iv.Y[0], iv.U[1], iv.V[1], iv.W[1], iv.X[1], iv.Y[1]});
  } else {
    Put("(/,a)", {"     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst"});
    Put("(6f11.5,/,6f11.5,/)", {iv.U[0], iv.V[0], iv.W[0], iv.X[0], iv.Y[0], iv.Z[0], iv.U[1], iv.V[1],
                                iv.W[1], iv.X[1], iv.Y[1], iv.Z[1]});
  }
}

}  // namespace qd::irf
