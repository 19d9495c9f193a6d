// The plot graphics file of curve sets, and the observed anomalous
// differences of a resonant pattern against its reference.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/anomalous_files.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::final_output {

namespace {

// Produces a plot file comparing two patterns by their observed, calculated and residual
// differences. Write_Pgf_File reduces both patterns to a wavelength-independent abscissa and to
// intensities without the Lorentz-polarisation factor, scales the first to the calculated total of
// the second, and brings all four curves onto one grid through Resample_To_Grid. The differences
// then go as three curves to Write_Pgf, which formats any set of curves and reports whether the
// file was written. Grid and scaling must be settled before the subtraction, which works element
// by element.
constexpr int Pgf_Unit = 22;

}  // namespace

// Two single digits are joined directly and anything longer gets a separator, so pattern pairs
// cannot collide: 1 and 2 give "_12", 1 and 12 give "_1_12", 11 and 2 give "_11_2".
std::string Anomalous_File_Name(int32_t p, int32_t q, std::string_view extension) {
  const std::string pair = p < 10 && q < 10 ? std::to_string(p) + std::to_string(q)
                                            : std::to_string(p) + "_" + std::to_string(q);
  return vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing) + "_" + pair + std::string(extension);
}

std::string Pgf_File_Name(int32_t p, int32_t q) { return Anomalous_File_Name(p, q, ".pgf"); }

bool Write_Pgf(const std::string& name, const Pgf_Header& head, const std::vector<Pgf_Curve>& curves) {
  if (!detail::Open_Output(Pgf_Unit, name)) return false;
  bool ok = true;
  // The write stands left of the &&, so it is carried out even after an earlier failure, while ok
  // stays false once any record has failed.
  auto put = [&](const std::string& text) { ok = records::Write_Record(Pgf_Unit, text) == 0 && ok; };
  auto put_f = [&](std::string_view format, std::initializer_list<records::Item> items) {
    ok = records::Write_Formatted(Pgf_Unit, format, items) == 0 && ok;
  };
  std::string date, time;
  console::Write_Date_Time(date, time);
  put("");
  put("# .PGF (Spectrel Graphics file) created by Quandrel:");
  // The date is cut as four digits of year, two of month and two of day, the time as pairs of
  // hours, minutes and seconds. Shorter strings would make substr throw or return incomplete
  // pieces.
  put("# " + date.substr(6, 2) + "-" + date.substr(4, 2) + "-" + date.substr(0, 4) + "  at " +
      time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2));
  put("#");
  put("# X SPACE:           1  0");
  put("# MAIN LEGEND TEXT:  " + vdl::Trimmed(Pcr.Pcr_Title, vdl::Trim::Trailing));
  if (!head.Legend_Line.empty()) put(head.Legend_Line);
  put("# X LEGEND TEXT   : " + head.X_Legend);
  put("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  put_f("(a,4f14.6,2i4)", {"# XMIN XMAX: ", head.Xmin, head.Xmax, head.Xmin, head.Xmax, 1, 1});
  put_f("(a,4f14.6,2i4)", {"# YMIN YMAX: ", head.Ymin, head.Ymax, head.Ymin, head.Ymax, 1, 1});
  for (const char* line :
       {"# X AND Y GRADUATIONS:   6  8  5  5",
        "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
        "# GRID (X and Y):            0  0", "# FRAME FEATURES:           0.70    3    3    1    4    3",
        "# DRAW ERROR BARRS       :  N", "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
        "# X LEGEND COLOR         :  RGB(  0,  0,  0)", "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
        "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)", "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
        "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)", "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
        "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)", "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
    put(line);
  put("# NUMBER OF PATTERNS:            " + std::to_string(curves.size()) + "          ");
  int32_t k = 0;
  for (const Pgf_Curve& c : curves) {
    // The shorter of the two columns sets the length, so the announced number of points matches
    // the rows written below and neither vector is read past its end.
    const auto m = static_cast<int32_t>(std::min(c.X.size(), c.Y.size()));
    put("#" + std::string(128, '-'));
    put_f("(a,i6)", {"# >>>>>>>> PATTERN #: ", ++k});
    put("#        FILE NAME  : " + c.File_Text);
    put("#            TITLE  : " + c.Title);
    put_f("(a,i10)", {"#  NUMBER OF POINTS : ", m});
    put("#            MARKER : 4");
    put(c.Size_Line);
    put(c.Colour_Line);
    put(c.Line_Style ? "#             STYLE : 1" : "#             STYLE : 0");
    put("#         PEN WIDTH : 1");
    put("#        DATA: X Y  ");
    for (int32_t j = 0; j < m; ++j)
      put_f("(f10.6,f14.6)", {c.X[static_cast<std::size_t>(j)], c.Y[static_cast<std::size_t>(j)]});
  }
  put("# END OF FILE ");
  // The collected write status is passed on here, so closing takes earlier failures into account.
  return detail::Close_Output(Pgf_Unit, name, ok);
}

// Replaces y by its linear interpolation at x0, x0 + dx and so on. Both x and the grid must
// ascend, because the source interval only moves forward; the whole curve is thus done in one
// sweep.
void Resample_To_Grid(int32_t n, std::span<const float> x, std::span<float> y, float x0, float dx,
                      int32_t m) {
  n = std::clamp(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
  m = std::clamp(m, 0, static_cast<int32_t>(y.size()));
  // The results are collected apart from y, since later grid points still read source values that
  // writing in place would have overwritten.
  std::vector<float> t(static_cast<std::size_t>(m), 0.0f);
  int32_t i = 0;  // the source interval x[i], x[i + 1], never moved back
  for (int32_t j = 0; j < m && n > 0; ++j) {
    // Computed from j instead of by repeated addition, so rounding errors do not build up along
    // the grid.
    const float g = x0 + static_cast<float>(j) * dx;
    auto& v = t[static_cast<std::size_t>(j)];
    // A grid point outside the source takes the value at its nearer end.
    v = g <= x[0] ? y[0] : y[static_cast<std::size_t>(n - 1)];
    // Only intervals wholly below the grid point are passed over, so that a
    // point below the source does not run the sweep to its end.
    while (i <= n - 2) {
      const float a = x[static_cast<std::size_t>(i)], b = x[static_cast<std::size_t>(i + 1)];
      if (g < a) break;
      if (g <= b) {
        const float ya = y[static_cast<std::size_t>(i)], yb = y[static_cast<std::size_t>(i + 1)];
        // Between points (1, 10) and (2, 20) a grid position of 1.5 gives 10 + 0.5 * 10 / 1 = 15.
        // An interval of zero width takes its left value instead of dividing by zero.
        v = b > a ? ya + (g - a) * (yb - ya) / (b - a) : ya;
        break;
      }
      ++i;
    }
  }
  // Elements beyond the m grid points are cleared, so no source values remain behind the resampled
  // ones; with an empty source everything becomes 0.
  std::fill(y.begin(), y.end(), 0.0f);
  std::copy(t.begin(), t.end(), y.begin());
}

bool Write_Pgf_File(int32_t p, int32_t q, int32_t np, int32_t nq) {
  np = std::clamp(np, 0, Dim.NPTS[static_cast<std::size_t>(p - 1)]);
  nq = std::clamp(nq, 0, Dim.NPTS[static_cast<std::size_t>(q - 1)]);
  const int32_t m = std::max(np, nq);
  // A refusal returns true: data that allow no comparison are reported on the console but are not
  // a failure. False comes only from writing the file.
  auto refuse = [&](const std::string& why) {
    console::Print_Message_Con(" => Anomalous differences of patterns " + std::to_string(p) + " and " +
                               std::to_string(q) + ": " + why + ", no file written");
    return true;
  };
  // Two points are the least that span a range, and they also make m - 1 at least 1 for the grid
  // step.
  if (np < 2 || nq < 2) return refuse("fewer than two points");
  // All buffers have the length of the longer pattern, so that the shorter one can be resampled up
  // to m points in place.
  std::vector<float> xp(static_cast<std::size_t>(m)), xq(xp), op(xp), oq(xp), cp(xp), cq(xp);
  double sp = 0.0, sq = 0.0;
  auto reduce = [&](int32_t k, int32_t n, std::vector<float>& x, std::vector<float>& o, std::vector<float>& c,
                    double& sum) {
    const Pattern_Params& pat = Pattern(k);
    for (int32_t i = 1; i <= n; ++i) {
      const auto j = static_cast<std::size_t>(i - 1);
      // The zero shift is removed before halving, so th is the corrected theta in degrees.
      const float th = (Arr.TXV(i, k) - Pattern_Value(Pat_Zero, k)) * 0.5f;
      const float cs = vdl::numerics::Cosd_sp(th), sn = vdl::numerics::Sind_sp(th);
      x[j] = (sn + sn) / pat.Lambda1;
      const float r = pat.Rpolarz, u = 1.0f - 2.0f * sn * sn;
      const float den = cs * sn * sn;
      // At theta = 0 the Lorentz-polarisation factor has no finite value:
      // the point counts for nothing.
      const float lp = den != 0.0f ? 0.5f / den * (1.0f - r + r * u * u) : 0.0f;
      o[j] = lp != 0.0f && std::isfinite(lp) ? (Arr.Y(i, k) - peak_shapes::Get_Background_Point(i, k)) / lp
                                             : 0.0f;
      c[j] = lp != 0.0f && std::isfinite(lp) ? Arr.YC(i, k) / lp : 0.0f;
      // Only the calculated intensities enter the sum, in double precision because many
      // single-precision terms are added.
      sum += c[j];
    }
  };
  reduce(p, np, xp, op, cp, sp);
  reduce(q, nq, xq, oq, cq, sq);
  if (!(sp != 0.0) || !std::isfinite(sp))
    return refuse("no calculated intensity in pattern " + std::to_string(p));
  // Brings pattern p to the scale of q: calculated totals of 200 and 100 give h = 0.5. The same
  // factor goes to observed and calculated values, so their agreement within p is unaffected.
  const auto h = static_cast<float>(sq / sp);
  for (int32_t i = 0; i < np; ++i) {
    op[static_cast<std::size_t>(i)] *= h;
    cp[static_cast<std::size_t>(i)] *= h;
  }
  // The grid covers only the stretch both patterns share, from the later start to the earlier end.
  const float x0 = std::max(xp[0], xq[0]);
  const float x1 = std::min(xp[static_cast<std::size_t>(np - 1)], xq[static_cast<std::size_t>(nq - 1)]);
  // Written as a negation so that a NaN limit is refused as well as an empty or reversed range.
  if (!(x1 > x0)) return refuse("no common range");
  const float dx = (x1 - x0) / static_cast<float>(m - 1);
  // The abscissas xp and xq are left untouched by the resampling, so each can serve for its
  // observed and then its calculated curve.
  Resample_To_Grid(np, xp, op, x0, dx, m);
  Resample_To_Grid(nq, xq, oq, x0, dx, m);
  Resample_To_Grid(np, xp, cp, x0, dx, m);
  Resample_To_Grid(nq, xq, cq, x0, dx, m);
  std::vector<float> grid(static_cast<std::size_t>(m)), d_obs(grid), d_cal(grid), d_dif(grid);
  float lowest = 0.0f;
  for (std::size_t j = 0; j < grid.size(); ++j) {
    grid[j] = x0 + static_cast<float>(j) * dx;
    d_obs[j] = op[j] - oq[j];
    d_cal[j] = cp[j] - cq[j];
    lowest = j == 0 ? d_obs[j] : std::min(lowest, d_obs[j]);
  }
  // Offset that moves the residual curve below the observed one: a lowest observed difference of
  // -10 puts its zero line at -12.
  const float k = 1.2f * lowest;
  Pgf_Header head;
  head.X_Legend = "SinTheta/Lambda (1/Angtr.)";
  head.Xmin = x0;
  head.Xmax = x1;
  for (std::size_t j = 0; j < grid.size(); ++j) {
    d_dif[j] = k + d_obs[j] - d_cal[j];
    head.Ymin = j == 0 ? d_obs[j] - d_cal[j] : std::min(head.Ymin, d_obs[j] - d_cal[j]);
    head.Ymax = j == 0 ? d_obs[j] : std::max(head.Ymax, d_obs[j]);
  }
  // The lower limit was gathered without the offset and receives it once here. With an offset of
  // -12 and a smallest residual of -3 the plot starts at -15.
  head.Ymin += k;
  // Element 0 of File_Names is the base for output names, so the pattern numbers p and q index
  // their own entries without subtracting 1.
  const std::string codes = vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(p)], vdl::Trim::Trailing) +
                            " minus " +
                            vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(q)], vdl::Trim::Trailing);
  // The observed differences are drawn as markers without a line, the other two as lines with
  // marker size 0. All three share the same grid, so their points correspond one to one.
  const std::vector<Pgf_Curve> curves{
      {" Observed: " + codes, " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
       "#          RGBCOLOR : RGB(  0,  0,255)", false, grid, d_obs},
      {" Calculated: " + codes, " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", true, grid, d_cal},
      {" Difference: " + codes, " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(255,  0,  0) ", true, grid, d_dif}};
  return Write_Pgf(Pgf_File_Name(p, q), head, curves);
}

}  // namespace qd::final_output
