// Exporting a profile as a free-format or an XY pattern file.
#include "plotter/files/exports.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/files/boxes.hpp"
#include "plotter/files/internal.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/splines.hpp"

namespace plotter::files {

namespace {

using detail::Error_Box;

// The first selected profile (0 for none).
int First_Selected() {
  const profiles::Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i)
    if (list.profile_shown[static_cast<std::size_t>(i)]) return i;
  return 0;
}

// Asks for the file to write: its name with the extension added when it
// has no point, or blank when cancelled or an existing file is kept.
std::string Ask_Save_Name(const std::string& filter, const std::string& extension,
                          const std::string& overwrite_title) {
  std::string name;
  kit::WSelectFile(filter, kit::Save_Dialog, name, "Export Pattern File");
  if (kit::WInfoCommonDialog() != kit::Common_OK) return "";
  name = vdl::Trimmed(name.substr(0, std::min<std::size_t>(name.size(), 255)), vdl::Trim::Trailing);
  if (name.empty()) return "";
  if (name.find('.') == std::string::npos) name += extension;
  if (std::filesystem::exists(name)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, "The file exist,\rDo you want overwrite it?",
                     overwrite_title);
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return "";
  }
  return name;
}

// Writes the lines through a temporary that replaces the file.
bool Write_Lines(const std::string& name, const std::vector<std::string>& lines) {
  constexpr int unit = 94;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, name, o) != records::Ok) return false;
  bool ok = true;
  for (const std::string& l : lines) ok = records::Write_Record(unit, l) == records::Ok && ok;
  return records::Close(unit) == records::Ok && ok;
}

}  // namespace

int Dat_Decimals(float largest) {
  const double k = std::round(static_cast<double>(largest));
  if (k >= 0 && k <= 99) return 4;
  if (k >= 100 && k <= 999) return 3;
  if (k >= 1000 && k <= 9999) return 2;
  return 1;
}

bool Dat_Lines(const profiles::Plot_Profile& p, std::vector<std::string>& lines) {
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
  lines.push_back(records::Formatted_Text(
      "(3(1X,F14.6),2X,A)", {p.x_min, step, p.x_max, vdl::Trimmed(p.title, vdl::Trim::Trailing)}));
  const std::string format = "(10F8." + std::to_string(Dat_Decimals(largest)) + ")";
  std::vector<records::Item> items(v.begin(), v.end());
  for (std::string& l : records::Write_Formatted(format, items)) lines.push_back(std::move(l));
  return true;
}

std::vector<std::string> Xys_Lines(const profiles::Plot_Profile& p, const std::string& file_name, float xlow,
                                   float xhigh, float a, float b) {
  const std::string var = vdl::Trimmed(p.x_variable, vdl::Trim::Trailing);
  std::vector<std::string> lines = {"XYDATA",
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
    lines.push_back(
        records::Formatted_Text("(F14.4,2X,2F16.4)", {x, p.y[i] - (a * x + b), std::sqrt(variance)}));
  }
  return lines;
}

void Write_Dat_File() {
  const int slot = First_Selected();
  if (slot == 0) {
    Error_Box("No profile is selected");
    return;
  }
  const std::string name = Ask_Save_Name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat",
                                         "Overwrite DAT file?");
  if (name.empty()) return;
  std::vector<std::string> lines;
  if (!Dat_Lines(profiles::List().profiles[static_cast<std::size_t>(slot)], lines)) {
    Error_Box("Number of Points to Save was Wrong!");
    return;
  }
  if (!Write_Lines(name, lines)) Error_Box("Unable to write Free Format Pattern File!");
}

void Write_Xys_File() {
  const int slot = First_Selected();
  if (slot == 0) {
    Error_Box("No profile is selected");
    return;
  }
  const profiles::Plot_Profile& p = profiles::List().profiles[static_cast<std::size_t>(slot)];
  kit::WDialogLoad(engine::Dialog_Xys_Export);
  kit::WDialogPutReal(1674, p.x_min);
  kit::WDialogPutReal(1681, p.x_max);
  kit::WDialogPutReal(1685, 0.0, "(F10.4)");
  kit::WDialogPutReal(1686, 0.0, "(F10.4)");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  float xlow = 0, xhigh = 0, a = 0, b = 0;
  kit::WDialogGetReal(1674, xlow);
  kit::WDialogGetReal(1681, xhigh);
  kit::WDialogGetReal(1685, a);
  kit::WDialogGetReal(1686, b);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  kit::WDialogUnload(engine::Dialog_Xys_Export);
  if (!ok) return;
  const std::string name = Ask_Save_Name("XY Pattern File Format (*.xys)|*.xys|", ".xys",
                                         "Overwrite XY file?");
  if (name.empty()) return;
  if (!Write_Lines(name, Xys_Lines(p, name, xlow, xhigh, a, b)))
    Error_Box("Unable to write XY Pattern File!");
}

}  // namespace plotter::files
