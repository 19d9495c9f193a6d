// The detection commands, the background points file and the sorts.
#include "plotter/peaks/detect.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peaks/search.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/patterns/processing.hpp"
#include "vdl/strings/text.hpp"

namespace plotter::peaks {

namespace {

namespace en = plotter::engine;
namespace pr = plotter::profiles;

const char* const Cancelled = "Cancelled";

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}
void Info_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, message, "Information Message");
}

const pr::Plot_Profile& First_Profile() { return pr::List().profiles[1]; }

// Dialog 148: the settings shown, read back on OK only.
bool Peak_Conditions_Dialog() {
  Search_Conditions& c = Conditions();
  kit::WDialogLoad(en::Dialog_Peak_Detection);
  kit::WDialogPutReal(1356, c.peak_threshold);
  kit::WDialogPutReal(1357, c.shoulder_threshold);
  kit::WDialogPutReal(1358, c.bkg_threshold);
  kit::WDialogPutInteger(1359, c.iterations);
  kit::WDialogPutRadioButton(c.peak_type >= 1 && c.peak_type <= 4 ? 1019 + c.peak_type : 1020);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  if (ok) {
    kit::WDialogGetReal(1356, c.peak_threshold);
    kit::WDialogGetReal(1357, c.shoulder_threshold);
    kit::WDialogGetReal(1358, c.bkg_threshold);
    kit::WDialogGetInteger(1359, c.iterations);
    int which = 0;
    kit::WDialogGetRadioButton(1020, which);
    if (which >= 1 && which <= 4) c.peak_type = which;
  }
  kit::WDialogUnload(en::Dialog_Peak_Detection);
  return ok;
}

// The wavelengths and K-alpha ratio of the fit from the peak type.
void Set_Wavelengths() {
  en::Profile_Fit_State& fit = en::State().fit;
  const float l1 = pr::List().nperfiles >= 1 ? First_Profile().instr_const[0] : 0.0f;
  switch (Conditions().peak_type) {
    case 1: fit.lambda = {l1, l1}, fit.ka_ratio = 1.0f; break;
    case 2: fit.lambda = {1.540599f, 1.54439f}, fit.ka_ratio = 0.5f; break;
    case 3: fit.lambda = {0.70926f, 0.71354f}, fit.ka_ratio = 0.5f; break;
    case 4: fit.lambda = {1.78892f, 1.79285f}, fit.ka_ratio = 0.5f; break;
    default: fit.lambda = {1.540599f, 1.540599f}, fit.ka_ratio = 1.0f; break;
  }
}

// A search over the window's x range on the first profile.
bool Search(const char* mode, Search_Result& result, std::string& message) {
  if (pr::List().nperfiles < 1) {
    message = "No profile is loaded";
    return false;
  }
  const en::Plot_State& s = en::State();
  return Search_Peaks_Background(First_Profile(), s.plot_xmin, s.plot_xmax, mode, result, message);
}

bool Store_Peaks(const Search_Result& r, std::string& message) {
  if (r.count > Max_Points) {
    message = "Maximum number of peaks reached!";
    return false;
  }
  std::vector<en::Detected_Peak>& peaks = en::State().peaks;
  peaks.clear();
  for (std::size_t k = 0; k < static_cast<std::size_t>(r.count); ++k)
    peaks.push_back(en::Detected_Peak{r.position[k], r.intensity[k], r.background[k]});
  return true;
}

bool Peak_Search(const char* mode, bool set_wavelengths, std::string& message) {
  if (!Peak_Conditions_Dialog()) {
    message = Cancelled;
    return false;
  }
  if (set_wavelengths) Set_Wavelengths();
  Search_Result r;
  return Search(mode, r, message) && Store_Peaks(r, message);
}

}  // namespace

bool Detect_Peaks(std::string& message) { return Peak_Search(" ", true, message); }

bool Detect_Satellites(std::string& message) { return Peak_Search("satellites", false, message); }

bool Detect_Background(std::string& message) {
  Search_Conditions& c = Conditions();
  kit::WDialogLoad(en::Dialog_Background_Detection);
  kit::WDialogPutReal(1358, c.bkg_threshold);
  kit::WDialogPutInteger(1359, c.iterations);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  if (ok) {
    kit::WDialogGetReal(1358, c.bkg_threshold);
    kit::WDialogGetInteger(1359, c.iterations);
  }
  kit::WDialogUnload(en::Dialog_Background_Detection);
  if (!ok) {
    message = Cancelled;
    return false;
  }
  Search_Result r;
  if (!Search("background", r, message)) return false;
  if (r.count > Max_Points) {
    message = "Max num. points for background";
    return false;
  }
  std::vector<en::Point>& points = en::State().background_points;
  points.clear();
  for (std::size_t k = 0; k < static_cast<std::size_t>(r.count); ++k)
    points.push_back(en::Point{r.position[k], r.intensity[k]});
  return true;
}

void Detect_Fit_Peaks() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& fit = s.fit;
  pr::Plot_Profile_List& list = pr::List();
  if (list.nperfiles < 1) return;
  const pr::Plot_Profile& p = list.profiles[1];
  const int npts = static_cast<int>(std::min(p.x.size(), p.y.size()));
  if (!s.background_points.empty()) {
    fit.line1 = s.background_points.front();
    fit.line2 = s.background_points.back();
  } else {
    if (npts < 1) return;
    auto level = [&](float x) {
      const int i = std::clamp(vdl::numerics::Bisect_Index_R(p.x, std::min(p.n_points, npts), x), 1, npts);
      return p.y[static_cast<std::size_t>(i - 1)];
    };
    fit.line1 = en::Point{s.plot_xmin, level(s.plot_xmin)};
    fit.line2 = en::Point{s.plot_xmax, level(s.plot_xmax)};
    s.background_points = {fit.line1, fit.line2};
  }
  fit.line1_defined = fit.line2_defined = true;

  if (s.peaks.empty()) {
    if (!Peak_Conditions_Dialog()) return;
    Set_Wavelengths();
    Search_Result r;
    std::string message;
    if (!Search(" ", r, message) || !Store_Peaks(r, message)) {
      Error_Box(message.substr(0, 80));
      return;
    }
  }
  if (s.peaks.size() > static_cast<std::size_t>(Max_Points)) {
    Info_Box("The maximum number of peaks to fit was reached!");
    s.peaks.resize(Max_Points);
  }
  if (s.peaks.empty()) return;
  const float w = p.step > 0 ? 10 * p.step : (npts >= 2 ? 10 * (p.x[1] - p.x[0]) : 0.0f);
  const std::string var = vdl::Trimmed(vdl::strings::Lower_Copy(p.x_variable), vdl::Trim::Trailing);
  for (std::size_t k = 0; k < s.peaks.size(); ++k) {
    const en::Detected_Peak& d = s.peaks[k];
    en::Fit_Peak& f = fit.peaks[k];
    f.position = d.x;
    f.height = d.height;
    f.defined = true;
    if (var == "2theta" || var == "tof") {
      const float fwhm = vdl::patterns::Get_Peak_FWHM(p, d.x, d.height, d.third, w);
      f.shf_width = fwhm;
      f.half_width = var == "2theta" ? en::Point{d.x - fwhm * 0.5f, (d.height - d.third) * 0.5f + d.third}
                                     : en::Point{0, 0};
      f.half_width_defined = true;
    }
  }
  fit.npeaks = static_cast<int>(s.peaks.size());
  // A width that could not be found takes the mean of the others.
  float sum = 0;
  int found = 0;
  for (int k = 0; k < fit.npeaks; ++k)
    if (fit.peaks[static_cast<std::size_t>(k)].shf_width > 0) {
      sum += fit.peaks[static_cast<std::size_t>(k)].shf_width;
      ++found;
    }
  for (int k = 0; k < fit.npeaks; ++k)
    if (fit.peaks[static_cast<std::size_t>(k)].shf_width <= 0)
      fit.peaks[static_cast<std::size_t>(k)].shf_width = sum / static_cast<float>(std::max(found, 1));
}

namespace {

// The file's three comment lines of profile 1, then one line a point.
std::vector<std::string> File_Lines(const char* columns, const std::vector<std::vector<float>>& rows,
                                    const char* format) {
  const pr::Plot_Profile_List& list = pr::List();
  const auto Trail = [](const std::string& t) { return vdl::Trimmed(t, vdl::Trim::Trailing); };
  std::vector<std::string> lines = {"! Data file : " + Trail(list.files[1].directory) +
                                        en::Config().path_separator + Trail(list.files[1].file_name),
                                    "! Format    : " + Trail(list.profiles[1].format_tag), columns};
  for (const std::vector<float>& r : rows) {
    std::vector<records::Item> items(r.begin(), r.end());
    lines.push_back(records::Formatted_Text(format, items));
  }
  return lines;
}

// Asks for the file (proposed name, filter, title) and writes the lines;
// true with the name in message.
bool Save_Lines(const char* proposed, const char* filter, const char* title,
                const std::vector<std::string>& lines, const char* unable, std::string& message) {
  std::string name = proposed;
  kit::WSelectFile(filter, kit::Save_Dialog, name, title);
  name = vdl::Trimmed(name.substr(0, std::min<std::size_t>(name.size(), 200)), vdl::Trim::Trailing);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) {
    message = Cancelled;
    return false;
  }
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, "The file exist,\rDo you want overwrite it?",
                     "Over Write this file?");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) {
      message = Cancelled;
      return false;
    }
  }
  constexpr int unit = 96;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  bool ok = records::Open(unit, name, o) == records::Ok;
  if (ok) {
    for (const std::string& l : lines) ok = records::Write_Record(unit, l) == records::Ok && ok;
    ok = records::Close(unit) == records::Ok && ok;
  }
  if (!ok) {
    message = unable;
    return false;
  }
  message = name;
  return true;
}

}  // namespace

std::vector<std::string> Background_File_Lines() {
  std::vector<std::vector<float>> rows;
  for (const en::Point& b : en::State().background_points) rows.push_back({b.x, b.y});
  return File_Lines("! Position      Background_value", rows, "(2F15.5)");
}

bool Write_Background_File(std::string& message) {
  if (en::State().background_points.empty()) {
    message = "No background points has been selected";
    return false;
  }
  return Save_Lines("background.bgr", "Background points data file (*.bgr)|*.bgr|",
                    "Save Background Points Data File", Background_File_Lines(),
                    "Unable to write background points data file!", message);
}

std::vector<std::string> Peak_File_Lines() {
  std::vector<std::vector<float>> rows;
  for (const en::Detected_Peak& p : en::State().peaks) rows.push_back({p.x, p.height, p.third});
  return File_Lines("! peak_position   peak_intensity    peak_background", rows, "(3F15.5)");
}

bool Write_Peaks_Free_Format(std::string& message) {
  if (en::State().peaks.empty()) {
    message = "No peaks has been selected";
    return false;
  }
  return Save_Lines("peak.aps", "Peaks data file (*.*)|*.*|", "Save Peaks Data File", Peak_File_Lines(),
                    "Unable to write peaks data file!", message);
}

void Sort_Points_Ascending(std::span<float> keys, std::span<float> companion, int n,
                           std::span<float> second) {
  const auto m = static_cast<std::size_t>(std::max(0, n));
  if (m > keys.size() || m > companion.size() || (!second.empty() && m > second.size())) return;
  for (std::size_t i = 0; i + 1 < m; ++i)
    for (std::size_t j = i + 1; j < m; ++j)
      if (keys[i] > keys[j]) {
        std::swap(keys[i], keys[j]);
        std::swap(companion[i], companion[j]);
        if (!second.empty()) std::swap(second[i], second[j]);
      }
}

void Sort_Background_Points() {
  std::vector<en::Point>& points = en::State().background_points;
  std::vector<float> x, y;
  for (const en::Point& p : points) x.push_back(p.x), y.push_back(p.y);
  Sort_Points_Ascending(x, y, static_cast<int>(x.size()));
  for (std::size_t k = 0; k < points.size(); ++k) points[k] = en::Point{x[k], y[k]};
}

void Sort_Selected_Peaks() {
  std::vector<en::Detected_Peak>& peaks = en::State().peaks;
  std::vector<float> x, h, b;
  for (const en::Detected_Peak& p : peaks) x.push_back(p.x), h.push_back(p.height), b.push_back(p.third);
  Sort_Points_Ascending(x, h, static_cast<int>(x.size()), b);
  for (std::size_t k = 0; k < peaks.size(); ++k) peaks[k] = en::Detected_Peak{x[k], h[k], b[k]};
}

}  // namespace plotter::peaks
