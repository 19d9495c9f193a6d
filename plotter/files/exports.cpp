// Exporting a profile as a free-format or an XY pattern file.
#include "plotter/files/exports.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/whole_lines.hpp"
#include "plotter/files/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/splines.hpp"

namespace plotter::files {

int Dat_Decimals(float largest) {
  const double k = std::round(static_cast<double>(largest));
  if (k >= 0 && k <= 99) return 4;
  if (k >= 100 && k <= 999) return 3;
  if (k >= 1000 && k <= 9999) return 2;
  return 1;
}

namespace {

// The shortest text that reads back as v.
std::string Shortest(float v) {
  std::array<char, 32> t{};
  const auto r = std::to_chars(t.data(), t.data() + t.size(), v);
  return std::string(t.data(), r.ptr);
}

// The lines written whole as the file, or the words of the box that says
// why they are not: the export's own, then the file and the reason.
bool Write_Lines(const std::string& name, const std::vector<std::string>& lines, std::string_view unable,
                 std::string& message) {
  std::string reason;
  if (records::Write_Text_File(name, lines, &reason) == records::Ok) return true;
  message = std::string(unable) + "\r" +
            records::Write_Failure_Text(name + (reason.empty() ? "" : ": " + reason));
  return false;
}

}  // namespace

bool Dat_Lines(const profiles::Plot_Profile& p, std::vector<std::string>& lines, std::string& refusal) {
  const std::int32_t n = std::min<std::int32_t>(p.n_points,
                                                static_cast<std::int32_t>(std::min(p.x.size(), p.y.size())));
  if (n < 2) return false;
  const float step = (p.x_max - p.x_min) / static_cast<float>(n - 1);
  const auto un = static_cast<std::size_t>(n);
  std::vector<float> d2(un), v(un);
  // The counts scaled for the spline when they are near the top of single
  // precision, so that its second derivatives stay finite.
  const float scale = vdl::numerics::Spline_Scale(p.y, n);
  std::vector<float> y(p.y.begin(), p.y.begin() + n);
  for (float& c : y) c *= scale;
  vdl::numerics::Spline_D2_Flat(p.x, y, n, d2);
  float largest = -vdl::patterns::Huge_Real;
  lines.clear();
  refusal.clear();
  // A grid point on a point of the profile (a rounding away from it) takes
  // that point's count: a steep curve would move by the rounding.
  const float on_point = 1.0e-3f * std::fabs(step);
  std::size_t j = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float x = p.x_min + static_cast<float>(i) * step;
    while (j + 1 < un && p.x[j] < x - on_point) ++j;
    if (std::fabs(p.x[j] - x) <= on_point) {
      v[k] = p.y[j];
      largest = std::max(largest, v[k]);
      continue;
    }
    vdl::numerics::Spline_Value(p.x, y, d2, n, x, v[k]);
    v[k] /= scale;
    // A count the resampling takes past single precision (a curve that
    // overshoots between counts near its top) is no value to write.
    if (!std::isfinite(v[k]) && std::isfinite(p.y[j])) {
      refusal = "the intensity resampled at x = " + Shortest(x) +
                " is out of the range of single precision (the count at x = " + Shortest(p.x[j]) + " is " +
                Shortest(p.y[j]) + ")";
      return false;
    }
    largest = std::max(largest, v[k]);
  }
  const records::Item head[] = {p.x_min, step, p.x_max, vdl::Trimmed(p.title, vdl::Trim::Trailing)};
  if (!records::Add_Whole_Lines("(3(1X,F14.6),2X,A)", head, "the range of the points", lines, refusal))
    return false;
  const std::string format = "(10F8." + std::to_string(Dat_Decimals(largest)) + ")";
  const std::vector<records::Item> items(v.begin(), v.end());
  return records::Add_Readable_Lines(format, items, "an intensity", lines, refusal);
}

bool Xys_Lines(const profiles::Plot_Profile& p, const std::string& file_name, float xlow, float xhigh,
               float a, float b, std::vector<std::string>& lines, std::string& refusal) {
  const std::string var = vdl::Trimmed(p.x_variable, vdl::Trim::Trailing);
  refusal.clear();
  lines = {"XYDATA",
           "TITLE: " + vdl::Trimmed(p.title, vdl::Trim::Trailing),
           "! File saved from Spectrel-2006",
           "! File name: " + vdl::Trimmed(file_name, vdl::Trim::Trailing),
           "! Scattering variable: " + var,
           "! " + var + "     Intensity"};
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(p.n_points, 0)), p.x.size(), p.y.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const float x = p.x[i];
    if (x < xlow || x > xhigh) continue;
    const float variance = i < p.sigma.size() ? p.sigma[i] : 0.0f;
    const records::Item point[] = {x, p.y[i] - (a * x + b), std::sqrt(variance)};
    if (!records::Add_Readable_Lines("(F14.4,2X,2F16.4)", point, "the point " + std::to_string(i + 1), lines,
                                     refusal))
      return false;
  }
  return true;
}

int First_Selected_Profile() {
  const profiles::Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i)
    if (list.profile_shown[static_cast<std::size_t>(i)]) return i;
  return 0;
}

bool Write_Dat_Pattern(const std::string& name, const profiles::Plot_Profile& p, std::string& message) {
  std::vector<std::string> lines;
  std::string refusal;
  if (!Dat_Lines(p, lines, refusal)) {
    message = refusal.empty() ? "Number of Points to Save was Wrong!"
                              : "The pattern is not written: " + refusal;
    return false;
  }
  return Write_Lines(name, lines, "Unable to write Free Format Pattern File!", message);
}

bool Write_Xys_Pattern(const std::string& name, const profiles::Plot_Profile& p, float xlow, float xhigh,
                       float a, float b, std::string& message) {
  std::vector<std::string> lines;
  if (std::string refusal; !Xys_Lines(p, name, xlow, xhigh, a, b, lines, refusal)) {
    message = "The XY pattern is not written: " + refusal;
    return false;
  }
  return Write_Lines(name, lines, "Unable to write XY Pattern File!", message);
}

}  // namespace plotter::files
