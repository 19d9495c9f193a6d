// Exporting a profile as a free-format or an XY pattern file.
#include "plotter/files/exports.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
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

bool Dat_Lines(const profiles::Plot_Profile& p, std::vector<std::string>& lines, std::string& refusal) {
  const std::int32_t n = std::min<std::int32_t>(p.n_points,
                                                static_cast<std::int32_t>(std::min(p.x.size(), p.y.size())));
  if (n < 2) return false;
  const float step = (p.x_max - p.x_min) / static_cast<float>(n - 1);
  std::vector<float> d2(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
  vdl::numerics::Spline_D2_Flat(p.x, p.y, n, d2);
  float largest = -vdl::patterns::Huge_Real;
  for (std::int32_t i = 0; i < n; ++i) {
    vdl::numerics::Spline_Value(p.x, p.y, d2, n, p.x_min + static_cast<float>(i) * step,
                                v[static_cast<std::size_t>(i)]);
    largest = std::max(largest, v[static_cast<std::size_t>(i)]);
  }
  lines.clear();
  refusal.clear();
  const records::Item head[] = {p.x_min, step, p.x_max, vdl::Trimmed(p.title, vdl::Trim::Trailing)};
  if (!records::Add_Readable_Lines("(3(1X,F14.6),2X,A)", head, "the range of the points", lines, refusal))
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
  if (records::Write_Text_File(name, lines) != records::Ok) {
    message = "Unable to write Free Format Pattern File!";
    return false;
  }
  return true;
}

bool Write_Xys_Pattern(const std::string& name, const profiles::Plot_Profile& p, float xlow, float xhigh,
                       float a, float b, std::string& message) {
  std::vector<std::string> lines;
  if (std::string refusal; !Xys_Lines(p, name, xlow, xhigh, a, b, lines, refusal)) {
    message = "The XY pattern is not written: " + refusal;
    return false;
  }
  if (records::Write_Text_File(name, lines) != records::Ok) {
    message = "Unable to write XY Pattern File!";
    return false;
  }
  return true;
}

}  // namespace plotter::files
