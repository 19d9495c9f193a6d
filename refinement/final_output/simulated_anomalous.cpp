// The non-resonant profile of a resonant pattern, and the simulated
// anomalous differences of the pair as a profile file and a plot graphics
// file.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/anomalous_files.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "vdl/common/text.hpp"
#include "vdl/random/discrete.hpp"

namespace qd::final_output {

namespace {

// Matches the reflections of a resonant pattern p to those of a non-resonant pattern q, and sums a
// non-resonant profile over the points of p from those pairs. The writer scales the net observed,
// calculated and non-resonant curves of p so that the net observed maximum is 100, and draws
// Poisson counts around the non-resonant curve to stand for its measurement. The profile file gets
// the differences of these curves, the graphics file the curves themselves. Points, patterns,
// phases and reflections count from 1, the local vectors from 0.
constexpr int Prf_Unit = 24;

// The sum over the phases is held between 0 and MaxREFLX, so that the loops using it as their
// bound stay inside the reflection arrays.
int32_t Reflection_Total(int32_t p) {
  int32_t n = 0;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) n += Phase_Pat(ph, p).Nrefl_Phase;
  return std::clamp(n, 0, Dim.MaxREFLX);
}

}  // namespace

std::vector<int32_t> Reflection_Partners(int32_t p, int32_t q) {
  const int32_t np = Reflection_Total(p), nq = Reflection_Total(q);
  // An entry is the 1-based number of the partner in q; 0 remains where none is found.
  std::vector<int32_t> partner(static_cast<std::size_t>(np), 0);
  // Both lists are in the same order: the search moves forward and looks
  // back five reflections from the last match.
  int32_t start = 1;
  for (int32_t r = 1; r <= np && start <= nq; ++r) {
    const int32_t word = Arr.IREFS(r, p);
    for (int32_t j = start; j <= nq; ++j) {
      if (Arr.IREFS(j, q) != word) continue;
      partner[static_cast<std::size_t>(r - 1)] = j;
      // A match at 12 restarts the search at 7, one at 4 restarts it at 1. A partner further back
      // than that is not found, and a reflection without a match leaves the start where it was.
      start = j - 5 >= 1 ? j - 5 : 1;
      break;
    }
  }
  return partner;
}

void Calc_Nonresonant_Profile(int32_t p, int32_t q, std::span<float> y) {
  std::fill(y.begin(), y.end(), 0.0f);
  const std::vector<int32_t> partner = Reflection_Partners(p, q);
  // The whole of y is cleared above, but it is filled no further than the points of p or its own
  // length, whichever is less.
  const int32_t n = std::min(Dim.NPTS[static_cast<std::size_t>(p - 1)], static_cast<int32_t>(y.size()));
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
    for (int32_t i = 1; i <= n; ++i)
      y[static_cast<std::size_t>(i - 1)] += detail::Phase_Point_Value(i, p, ph, &partner, q);
}

std::string Title_Without_Keyword() {
  std::string title = vdl::Trimmed(Pcr.Pcr_Title, vdl::Trim::Trailing);
  // The blank after the keyword stays: "COMM Test" gives " Test".
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  return title;
}

bool Write_Anomalous_Simulated_Differences(int32_t p, int32_t q, int32_t n) {
  n = std::clamp(n, 0, Dim.NPTS[static_cast<std::size_t>(p - 1)]);
  const auto m = static_cast<std::size_t>(n);
  std::vector<float> a(m), b(m), c(m), d(m), bk(m);
  float top = 0.0f;
  for (int32_t i = 1; i <= n; ++i) {
    const auto j = static_cast<std::size_t>(i - 1);
    bk[j] = peak_shapes::Get_Background_Point(i, p);
    a[j] = Arr.Y(i, p) - bk[j];
    // The first point sets the start, so a pattern wholly below its background keeps a negative
    // top and is refused below.
    top = i == 1 ? a[j] : std::max(top, a[j]);
  }
  // The net observed maximum becomes 100; a pattern without a positive one
  // has no scale.
  if (n < 1 || !(top > 0.0f) || !std::isfinite(100.0f / top)) {
    console::Print_Message_Con(" => Simulated anomalous differences of patterns " + std::to_string(p) +
                               " and " + std::to_string(q) +
                               ": no positive net observed intensity, no file written");
    // Having nothing to scale is not a failure: the caller gets true, and false is kept for files
    // that cannot be opened or written.
    return true;
  }
  const float s = 100.0f / top;
  Calc_Nonresonant_Profile(p, q, c);
  // Seeding just before the loop, with one draw a point in point order, makes the noise the same
  // for the same input.
  console::Set_Random_Seed_Con(Noise_Seed);
  for (std::size_t j = 0; j < m; ++j) {
    const auto i = static_cast<int32_t>(j) + 1;
    a[j] *= s;
    b[j] = Arr.YC(i, p) * s;
    // The draw needs unscaled counts with the background in them, so c is scaled after it. With c
    // 40, background 60, a draw of 107 and s 0.04, d is 47 x 0.04 = 1.88.
    const int32_t k = vdl::random::Random_Poisson(c[j] + bk[j]);
    d[j] = (static_cast<float>(k) - bk[j]) * s;
    c[j] *= s;
  }

  // The profile file, with the reflection ticks of the resonant pattern.
  detail::Prf_Content prf;
  prf.Title = "Anomalous-Difference patterns for : " + Title_Without_Keyword();
  prf.Zero = Pattern_Value(Pat_Zero, p);
  prf.Constants = {Pattern_Value(Pat_Zero, p), Pattern_Value(Pat_SyCos, p), Pattern_Value(Pat_SySin, p)};
  prf.Decimals = 3;
  // The measured resonant curve less the simulated non-resonant one. Both functions refer to the
  // local vectors, so prf must not be used after they are gone.
  prf.Observed = [&](int32_t i) {
    return a[static_cast<std::size_t>(i - 1)] - d[static_cast<std::size_t>(i - 1)];
  };
  prf.Calculated = [&](int32_t i) {
    return b[static_cast<std::size_t>(i - 1)] - c[static_cast<std::size_t>(i - 1)];
  };
  prf.Nref = Reflection_Total(p);
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) prf.Nvk_Total += Phase(ph).Nvk;
  const std::string prf_name = Anomalous_File_Name(p, q, ".prf");
  if (!detail::Open_Output(Prf_Unit, prf_name)) return false;
  detail::Write_Prf_Lines(Prf_Unit, p, prf);
  bool ok = detail::Close_Output(Prf_Unit, prf_name, true);

  // The plot graphics file of the separate curves.
  float low = 0.0f;  // the most negative observed difference
  Pgf_Header head;
  head.Legend_Line = "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : " + Title_Without_Keyword();
  head.X_Legend = "2Theta (degrees)";
  head.Xmin = Pattern(p).Thmin;
  head.Xmax = Pattern(p).Thmax;
  for (std::size_t j = 0; j < m; ++j) {
    const float dobs = a[j] - d[j], rest = dobs - b[j] + c[j];
    low = j == 0 ? dobs : std::min(low, dobs);
    head.Ymin = j == 0 ? rest : std::min(head.Ymin, rest);
    head.Ymax = j == 0 ? dobs : std::max(head.Ymax, dobs);
  }
  // The calculated difference is drawn shifted by this amount: a lowest observed difference of -5
  // moves it down by 6.
  const float offset = 1.2f * low;
  head.Ymin += offset;
  std::vector<float> x(m), dcal(m);
  for (std::size_t j = 0; j < m; ++j) {
    x[j] = Arr.TXV(static_cast<int32_t>(j) + 1, p);
    dcal[j] = offset + (b[j] - c[j]);
  }
  // Slot 0 of File_Names is the job code, so the name of pattern p is at index p, without the
  // usual minus one.
  const std::string codes = vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(p)], vdl::Trim::Trailing) +
                            " minus " +
                            vdl::Trimmed(Pcr.File_Names[static_cast<std::size_t>(q)], vdl::Trim::Trailing);
  const std::vector<Pgf_Curve> curves{
      {" Observed: " + codes, " Yobs(res) ", "#              SIZE : 1.5",
       "#          RGBCOLOR : RGB(  0,  0,255)", false, x, a},
      {" Observed: " + codes, " Ycal(res) ", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,255)", true, x, b},
      {" Observed: " + codes, " Ycal(non-res) ", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  255,  0,0)", true, x, c},
      {" Calculated: " + codes, "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", true, x, dcal}};
  // The call stands before ok, so the graphics file is still written when closing the profile file
  // failed.
  ok = Write_Pgf(Anomalous_File_Name(p, q, ".pgf"), head, curves) && ok;
  return ok;
}

}  // namespace qd::final_output
