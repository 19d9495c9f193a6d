// The detection commands, the background points file and the sorts.
#include "plotter/peaks/detect.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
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

// The one reason given whenever a dialog is left without OK, a number is refused or a file choice
// is abandoned, so callers see the same text for each.
const char* const Cancelled = "Cancelled";

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// Whether a number of the dialog read since it was confirmed was refused:
// then the dialog is unloaded and the refusal, naming the field, shown.
bool Number_Refused(int dialog) {
  // The refusal must be asked for while the dialog is still loaded. On true the dialog is already
  // unloaded, so callers return at once and must not unload it again.
  const std::string refused = kit::WInfoNumberRefusal();
  if (refused.empty()) return false;
  kit::WDialogUnload(dialog);
  Error_Box(refused);
  return true;
}

void Info_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, message, "Information Message");
}

// The profile list counts from 1, so the first profile is element 1 and not 0. Callers test
// nperfiles before they use the reference.
const pr::Plot_Profile& First_Profile() { return pr::List().profiles[1]; }

// A threshold shown as one types it: the fewest decimals (one at least)
// that read back as the value.
void Put_Threshold(int field, float value) {
  // The loop leaves the format of the first number of decimals that survives the round trip. For
  // 12.25, one decimal reads back as another number, while two give "12.25", five characters,
  // hence "(F5.2)". When none reads back exactly, the seven-decimal format of the last turn stays.
  std::string format = "(F16.7)";
  for (int d = 1; d <= 7; ++d) {
    const std::string text = vdl::Trimmed(records::Formatted_Text("(F16." + std::to_string(d) + ")", {value}),
                                          vdl::Trim::Both);
    format = "(F" + std::to_string(text.size()) + "." + std::to_string(d) + ")";
    float back = 0;
    if (records::Read_List(text, {back}) == records::Ok && back == value) break;
  }
  kit::WDialogPutReal(field, value, format);
}

// Dialog 148: the settings shown, read back on OK only.
bool Peak_Conditions_Dialog() {
  // A reference to the shared conditions, so whatever is confirmed here also serves later searches
  // and the next opening of the dialog.
  Search_Conditions& c = Conditions();
  kit::WDialogLoad(en::Dialog_Peak_Detection);
  Put_Threshold(1356, c.peak_threshold);
  Put_Threshold(1357, c.shoulder_threshold);
  Put_Threshold(1358, c.bkg_threshold);
  kit::WDialogPutInteger(1359, c.iterations);
  // The four buttons have consecutive identifiers from 1020, so peak type 3 selects 1022. A stored
  // type outside 1 to 4 falls back on the first button.
  kit::WDialogPutRadioButton(c.peak_type >= 1 && c.peak_type <= 4 ? 1019 + c.peak_type : 1020);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  if (ok) {
    // The conditions are taken when every number reads.
    Search_Conditions read = c;
    // Errors left from before are cleared here, so that a refusal found after the reads belongs to
    // the fields of this dialog.
    kit::WClearError();
    kit::WDialogGetReal(1356, read.peak_threshold);
    kit::WDialogGetReal(1357, read.shoulder_threshold);
    kit::WDialogGetReal(1358, read.bkg_threshold);
    kit::WDialogGetInteger(1359, read.iterations);
    int which = 0;
    // The answer is the button's place in its group, counted from 1, which is the peak type
    // itself. A place outside 1 to 4 keeps the type held before.
    kit::WDialogGetRadioButton(1020, which);
    if (which >= 1 && which <= 4) read.peak_type = which;
    // Leaving here drops the local copy, so one refused number leaves all the conditions as they
    // were. The dialog has been unloaded by Number_Refused, which is why the unload below is
    // passed over.
    if (Number_Refused(en::Dialog_Peak_Detection)) return false;
    c = read;
  }
  kit::WDialogUnload(en::Dialog_Peak_Detection);
  return ok;
}

// The wavelengths and K-alpha ratio of the fit from the peak type.
void Set_Wavelengths() {
  en::Profile_Fit_State& fit = en::State().fit;
  // Zero stands in when no profile is loaded, because Peak_Search calls this before Search makes
  // its own test for a profile.
  const float l1 = pr::List().nperfiles >= 1 ? First_Profile().instr_const[0] : 0.0f;
  // Type 1 takes the profile's own wavelength for both lines with a ratio of 1, that is a single
  // wavelength. Types 2 to 4 give a fixed pair with the second line at half the weight of the
  // first. Another value gets one fixed wavelength twice.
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
  // The test comes first because First_Profile reads element 1 without looking at the count.
  if (pr::List().nperfiles < 1) {
    message = "No profile is loaded";
    return false;
  }
  const en::Plot_State& s = en::State();
  return Search_Peaks_Background(First_Profile(), s.plot_xmin, s.plot_xmax, mode, result, message);
}

bool Store_Peaks(const Search_Result& r, std::string& message) {
  // The count is tested before the list is cleared, so a search that finds too many leaves the
  // earlier peaks in place. 300 peaks are stored, 301 are refused.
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

// Runs the dialog, the wavelengths, the search and the storing in that order. The conditions and
// wavelengths are committed before the search, so they keep their new values even when it fails,
// whereas the peak list changes only in the last step.
bool Peak_Search(const char* mode, bool set_wavelengths, std::string& message) {
  if (!Peak_Conditions_Dialog()) {
    message = Cancelled;
    return false;
  }
  if (set_wavelengths) Set_Wavelengths();
  Search_Result r;
  // Store_Peaks runs only if the search succeeded. Whichever of the two fails has put its reason
  // in message.
  return Search(mode, r, message) && Store_Peaks(r, message);
}

}  // namespace

bool Detect_Peaks(std::string& message) { return Peak_Search(" ", true, message); }

// Uses the same dialog and replaces the same peak list as Detect_Peaks, but searches in another
// mode and leaves the fit's wavelengths and ratio as they stand.
bool Detect_Satellites(std::string& message) { return Peak_Search("satellites", false, message); }

// Follows the path of Peak_Search with a smaller dialog: only the background threshold and the
// iterations are offered, and they are the same shared settings the peak dialog edits. The old
// background points survive every failure, since the list is cleared only once the result is
// accepted.
bool Detect_Background(std::string& message) {
  Search_Conditions& c = Conditions();
  kit::WDialogLoad(en::Dialog_Background_Detection);
  Put_Threshold(1358, c.bkg_threshold);
  kit::WDialogPutInteger(1359, c.iterations);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  if (ok) {
    // Starting from a copy of all the conditions carries the peak settings, which this dialog does
    // not show, through the assignment below unchanged.
    Search_Conditions read = c;
    kit::WClearError();
    kit::WDialogGetReal(1358, read.bkg_threshold);
    kit::WDialogGetInteger(1359, read.iterations);
    if (Number_Refused(en::Dialog_Background_Detection)) {
      // The user has already been shown which number was refused, so the caller is only told that
      // the command was given up.
      message = Cancelled;
      return false;
    }
    c = read;
  }
  kit::WDialogUnload(en::Dialog_Background_Detection);
  if (!ok) {
    message = Cancelled;
    return false;
  }
  Search_Result r;
  if (!Search("background", r, message)) return false;
  // As for the peaks, the limit is tested before the old points are cleared.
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

void Take_Fit_Peaks(float low, float high) {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& fit = s.fit;
  pr::Plot_Profile_List& list = pr::List();
  // Set to zero before anything else, so that each early return leaves an empty table and not the
  // peaks of an earlier call.
  fit.npeaks = 0;
  if (list.nperfiles < 1) return;
  const pr::Plot_Profile& p = list.profiles[1];
  const int npts = static_cast<int>(std::min(p.x.size(), p.y.size()));
  std::vector<en::Detected_Peak> peaks;
  // Both ends of the range count as inside. The peaks are copied, so the sorting and cutting below
  // leave the selected peaks of the plot untouched.
  for (const en::Detected_Peak& d : s.peaks)
    if (d.x >= low && d.x <= high) peaks.push_back(d);
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const en::Detected_Peak& a, const en::Detected_Peak& b) { return a.x < b.x; });
  // The cut comes after the sort, so it is the peaks at the highest positions that are dropped.
  // The table is written by index and never grown here, so it has to hold at least Max_Points
  // records.
  if (peaks.size() > static_cast<std::size_t>(Max_Points)) {
    Info_Box("The maximum number of peaks to fit was reached!");
    peaks.resize(Max_Points);
  }
  if (peaks.empty()) return;
  // The width handed to the search for the half height is ten steps of the pattern: a step of 0.02
  // gives 0.2. Without a positive step the distance between the first two points serves, and with
  // fewer than two points it is 0.
  const float w = p.step > 0 ? 10 * p.step : (npts >= 2 ? 10 * (p.x[1] - p.x[0]) : 0.0f);
  // Lower case lets "2Theta" and "TOF" match the two names compared in the loop.
  const std::string var = vdl::Trimmed(vdl::strings::Lower_Copy(p.x_variable), vdl::Trim::Trailing);
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    const en::Detected_Peak& d = peaks[k];
    en::Fit_Peak& f = fit.peaks[k];
    f.position = d.x;
    f.height = d.height;
    f.defined = true;
    if (var == "2theta" || var == "tof") {
      const float fwhm = vdl::patterns::Get_Peak_FWHM(p, d.x, d.height, d.third, w);
      f.shf_width = fwhm;
      // The half-width point lies on the low side of the peak, halfway between background and top.
      // A peak at 30 of height 1100 over a background of 100 with a width of 0.2 gives x = 29.9
      // and y = 600. For "tof" the point is left at the origin, though it is marked as defined.
      f.half_width = var == "2theta" ? en::Point{d.x - fwhm * 0.5f, (d.height - d.third) * 0.5f + d.third}
                                     : en::Point{0, 0};
      f.half_width_defined = true;
    }
  }
  // The table ends at the first record not defined.
  if (peaks.size() < fit.peaks.size()) fit.peaks[peaks.size()].defined = false;
  // Set before the widths are averaged, because the two loops below run up to this count.
  fit.npeaks = static_cast<int>(peaks.size());
  // A width that could not be found takes the mean of the others.
  float sum = 0;
  // Only positive widths enter the mean. Widths of 0.1, 0 and 0.2 give 0.3 / 2 = 0.15, which the
  // middle peak takes. When no width was found, the divisor is held at 1 and the widths become 0
  // instead of a division by zero.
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

// Settles three things in turn, each needed by the next: the range, the background inside it, and
// the peaks inside it. Take_Fit_Peaks then builds the table from them. A return before that last
// call leaves the table as it was, but the range and background already set are kept.
void Detect_Fit_Peaks() {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& fit = s.fit;
  pr::Plot_Profile_List& list = pr::List();
  if (list.nperfiles < 1) return;
  const pr::Plot_Profile& p = list.profiles[1];
  const int npts = static_cast<int>(std::min(p.x.size(), p.y.size()));
  // The range: the one clicked, else the background's ends, else the
  // window's, on the pattern.
  if (!fit.line1_defined || !fit.line2_defined) {
    // The first and last elements are taken as the ends, so the points must be in ascending
    // position. Were the first above the last, Take_Fit_Peaks would find no peak between them.
    if (!s.background_points.empty()) {
      fit.line1 = s.background_points.front();
      fit.line2 = s.background_points.back();
    } else {
      if (npts < 1) return;
      auto level = [&](float x) {
        // The index counts from 1 and is held within 1 to npts, so a window limit beyond the
        // pattern takes the intensity of its first or last point. The subtraction on the next line
        // turns it into a vector index.
        const int i = std::clamp(vdl::numerics::Bisect_Index_R(p.x, std::min(p.n_points, npts), x), 1, npts);
        return p.y[static_cast<std::size_t>(i - 1)];
      };
      fit.line1 = en::Point{s.plot_xmin, level(s.plot_xmin)};
      fit.line2 = en::Point{s.plot_xmax, level(s.plot_xmax)};
    }
    // Both ends are marked together: if just one had been clicked, it has been replaced above
    // along with the missing one.
    fit.line1_defined = fit.line2_defined = true;
  }
  // The fit's background: the points within the range between its ends.
  s.background_points = en::Background_In_Fit_Range();

  // The dialog and the search are needed only when the range holds no selected peak. Otherwise the
  // user's own selection is fitted as it is.
  if (en::Peaks_In_Fit_Range().empty()) {
    if (!Peak_Conditions_Dialog()) return;
    Set_Wavelengths();
    Search_Result r;
    std::string message;
    // Called directly and not through Search, which would cover the window's range instead of the
    // fit's.
    if (!Search_Peaks_Background(p, fit.line1.x, fit.line2.x, " ", r, message)) {
      Error_Box(message.substr(0, 80));
      return;
    }
    // The limit applies to what this search found. The joined list may be longer, and
    // Take_Fit_Peaks cuts what falls in the range to the same limit.
    if (r.count > Max_Points) {
      Error_Box("Maximum number of peaks reached!");
      return;
    }
    // The peaks found join those selected outside the range.
    for (std::size_t k = 0; k < static_cast<std::size_t>(r.count); ++k)
      s.peaks.push_back(en::Detected_Peak{r.position[k], r.intensity[k], r.background[k]});
    // The new peaks were appended at the end, so the list is put back into ascending position.
    Sort_Selected_Peaks();
  }
  Take_Fit_Peaks(fit.line1.x, fit.line2.x);
}

namespace {

// The file's three comment lines of profile 1, then one line a point,
// each value read back with its digits (a point no form holds, one not
// finite, refuses the lines: false, refusal naming it).
bool File_Lines(const char* columns, const std::vector<std::vector<float>>& rows, const char* format,
                std::vector<std::string>& lines, std::string& refusal) {
  const pr::Plot_Profile_List& list = pr::List();
  const auto Trail = [](const std::string& t) { return vdl::Trimmed(t, vdl::Trim::Trailing); };
  // The opening lines are assigned, not appended, so whatever the caller's vector held is
  // replaced. They read element 1 of the list, so a profile must be loaded.
  lines = {"! Data file : " + Trail(list.files[1].directory) + en::Config().path_separator +
               Trail(list.files[1].file_name),
           "! Format    : " + Trail(list.profiles[1].format_tag), columns};
  refusal.clear();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::vector<records::Item> items(rows[k].begin(), rows[k].end());
    // Points are numbered from 1 in the refusal. On false the lines are incomplete, and callers
    // give up without writing them.
    if (!records::Add_Readable_Lines(format, items, "the point " + std::to_string(k + 1), lines, refusal))
      return false;
  }
  return true;
}

// Asks for the file (proposed name, filter, title) and writes the lines;
// true with the name in message.
bool Save_Lines(const char* proposed, const char* filter, const char* title,
                const std::vector<std::string>& lines, const char* unable, std::string& message) {
  std::string name = proposed;
  // The name goes in as the proposal and comes back as the user's choice. The choice counts only
  // if the dialog ended with OK and the name, cut to 200 characters and trimmed, is not empty.
  kit::WSelectFile(filter, kit::Save_Dialog | kit::Asks_Overwrite, name, title);
  name = vdl::Trimmed(name.substr(0, std::min<std::size_t>(name.size(), 200)), vdl::Trim::Trailing);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) {
    message = Cancelled;
    return false;
  }
  std::error_code ec;
  // With an error code the test does not throw; a path that cannot be examined counts as not
  // existing, and the write below then decides.
  if (std::filesystem::exists(name, ec)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, "The file exist,\rDo you want overwrite it?",
                     "Over Write this file?");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) {
      message = Cancelled;
      return false;
    }
  }
  // A link is written through to its target, a read-only file refused.
  std::string file;
  // The overwrite question has been settled above, so the export is told not to ask. The function
  // it receives does the actual writing and reports success as a bool.
  switch (kit::Write_Export(
      name, {.what = "file", .title = title, .why = ""},
      [&lines](const std::string& path) { return records::Write_Text_File(path, lines) == records::Ok; },
      file,
      /*ask=*/false)) {
    case kit::Exported::Written:
      en::Say_Saved(name);
      message = name;
      return true;
    case kit::Exported::Declined: message = Cancelled; return false;
    case kit::Exported::Failed: message = unable; return false;
  }
  // The switch returns for each of its three cases; this line only gives the function a value on
  // every path.
  return false;
}

}  // namespace

bool Background_File_Lines(std::vector<std::string>& lines, std::string& refusal) {
  std::vector<std::vector<float>> rows;
  for (const en::Point& b : en::State().background_points) rows.push_back({b.x, b.y});
  return File_Lines("! Position      Background_value", rows, "(2F15.5)", lines, refusal);
}

bool Write_Background_File(std::string& message) {
  // An empty list is refused before any dialog opens.
  if (en::State().background_points.empty()) {
    message = "No background points has been selected";
    return false;
  }
  std::vector<std::string> lines;
  // The lines are made before a file is asked for, so a value that cannot be written stops the
  // command with no file created or replaced.
  if (std::string refusal; !Background_File_Lines(lines, refusal)) {
    message = "The background points are not written: " + refusal;
    return false;
  }
  return Save_Lines("background.bgr", "Background points data file (*.bgr)|*.bgr|",
                    "Save Background Points Data File", lines, "Unable to write background points data file!",
                    message);
}

bool Peak_File_Lines(std::vector<std::string>& lines, std::string& refusal) {
  std::vector<std::vector<float>> rows;
  for (const en::Detected_Peak& p : en::State().peaks) rows.push_back({p.x, p.height, p.third});
  return File_Lines("! peak_position   peak_intensity    peak_background", rows, "(3F15.5)", lines, refusal);
}

bool Write_Peaks_Free_Format(std::string& message) {
  if (en::State().peaks.empty()) {
    message = "No peaks has been selected";
    return false;
  }
  std::vector<std::string> lines;
  if (std::string refusal; !Peak_File_Lines(lines, refusal)) {
    message = "The peaks are not written: " + refusal;
    return false;
  }
  return Save_Lines("peak.aps", "Peaks data file (*.*)|*.*|", "Save Peaks Data File", lines,
                    "Unable to write peaks data file!", message);
}

namespace {

std::string Trail(const std::string& t) { return vdl::Trimmed(t, vdl::Trim::Trailing); }

// The wavelength field of a dialog and the w1, w2, ratio of a "! WAVE: "
// line, by the peak type.
struct Waves {
  float field, w1, w2, ratio;
};
// Only the field value depends on ito: for type 3 it is 0.71354 instead of 0.70926, while w1, w2
// and the ratio stay the same. Types other than 2 to 4 use the profile's own wavelength throughout
// with a ratio of 1.
Waves Peak_Waves(bool ito) {
  const float lambda = pr::List().profiles[1].instr_const[0];
  switch (Conditions().peak_type) {
    case 2: return {1.54060f, 1.54060f, 1.54439f, 0.5f};
    case 3: return {ito ? 0.71354f : 0.70926f, 0.70926f, 0.71354f, 0.5f};
    case 4: return {ito ? 1.79278f : 1.78892f, 1.78892f, 1.79285f, 0.5f};
    default: return {lambda, lambda, lambda, 1.0f};
  }
}

std::string Date_Text() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // The C library counts months from 0 and years from 1900, hence the 1 and 1900 added below. Each
  // I2 pads with a blank, so minute 5 appears as " 5" and not "05".
  localtime_r(&now, &t);
  return vdl::Fit(records::Formatted_Text("(I2,A,I2,A,I4,A,3(I2,A))",
                                          {t.tm_mday, std::string("/"), t.tm_mon + 1, std::string("/"),
                                           t.tm_year + 1900, std::string(" at "), t.tm_hour, std::string(":"),
                                           t.tm_min, std::string(":"), t.tm_sec, std::string(" ")}),
                  30);
}

// Profile 1's file name with the extension replaced.
std::string With_Extension(const char* extension) {
  std::string name = Trail(pr::List().files[1].file_name);
  // Only the last dot counts: "run.v2.dat" with ".dic" gives "run.v2.dic". A name without a dot
  // just gets the extension added.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + extension;
}

// A wavelength that cannot be written is reported through refusal only. The functions that build
// program input carry on after one, and Export_Peaks tests refusal once when they are done.
std::string Wave_Line(std::string& refusal) {
  const Waves w = Peak_Waves(false);
  return records::Readable_Line("(A,3(1X,F8.5))", {std::string("! WAVE: "), w.w1, w.w2, w.ratio},
                                "the wavelengths", refusal);
}

std::vector<std::string> Source_Lines(std::string& refusal) {
  return {"! DATA FILE: " + Trail(pr::List().files[1].file_name),
          "! INSTRM: " + Trail(pr::List().profiles[1].format_tag), Wave_Line(refusal)};
}

// The position, intensity and background of the k-th selected peak (from 0).
std::string Peak_Line(const char* format, std::size_t k, std::string& refusal) {
  const en::Detected_Peak& pk = en::State().peaks[k];
  return records::Readable_Line(format, {pk.x, pk.height, pk.third}, "the peak " + std::to_string(k + 1),
                                refusal);
}

// Shows a filled dialog modally: false (unloaded) when cancelled.
bool Confirmed(int dialog) {
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  // Clearing after the dialog closes and before the caller reads its fields ties a later refusal
  // to those reads. On true the dialog stays loaded, and the caller must read it and then unload
  // it.
  kit::WClearError();
  if (kit::WInfoDialog(kit::Exit_Button) == 1) return true;
  kit::WDialogUnload(dialog);
  return false;
}

// A refused number does not show in the value returned. Each caller has to ask Number_Refused
// after its reads and before it uses the result.
float Real(int field) {
  float v = 0;
  kit::WDialogGetReal(field, v);
  return v;
}
// Gives 1 or 0 because the program input holds these switches as integers.
int Ticked(int field) {
  bool on = false;
  kit::WDialogGetCheckBox(field, on);
  return on ? 1 : 0;
}
// The text is cut to width before trimming, so blanks that end up last after the cut are removed
// as well.
std::string Text(int field, std::size_t width) {
  std::string t;
  kit::WDialogGetString(field, t);
  return Trail(t.substr(0, std::min(width, t.size())));
}

bool Dicvol_Lines(std::vector<std::string>& lines, std::string& refusal) {
  const pr::Plot_Profile& p = pr::List().profiles[1];
  const int n_peaks = static_cast<int>(en::State().peaks.size());
  kit::WDialogLoad(en::Dialog_Dicvol);
  kit::WDialogPutString(1386, pr::Shown_Title(p.title));
  kit::WDialogPutInteger(1384, n_peaks);
  for (const int f : {1020, 1022}) kit::WDialogFieldState(f, kit::Field_Disabled);
  const std::string variable = Trail(p.x_variable);
  if (variable == "2theta") kit::WDialogPutRadioButton(1021);
  if (variable == "TOF") kit::WDialogPutRadioButton(1022);
  for (int k = 0; k < 6; ++k) kit::WDialogPutCheckBox(1360 + k, k < 4);
  // The values are matched to the fields by order, from 1366 to 1378. The wavelength, eighth in
  // the list, therefore lands in 1373; inserting a value would shift all those after it.
  const float values[] = {25.0f, 25.0f, 25.0f, 90.0f, 125.0f, 0.0f, 2500.0f, Peak_Waves(false).field,
                          0.0f,  0.0f,  0.0f,  0.03f, 10.0f};
  for (int k = 0; k < 13; ++k) kit::WDialogPutReal(1366 + k, values[k]);
  kit::WDialogPutInteger(1379, 0);
  kit::WDialogPutCheckBox(1380, false);
  kit::WDialogPutCheckBox(1381, true);
  kit::WDialogPutCheckBox(1593, false);
  if (!Confirmed(en::Dialog_Dicvol)) return false;
  const std::string title = Text(1386, 30);
  int used = 0, impurities = 0, which = 0;
  kit::WDialogGetInteger(1384, used);
  kit::WDialogGetInteger(1379, impurities);
  kit::WDialogGetRadioButton(1020, which);
  const int itype = which;  // 1 Theta Bragg, 2 2-theta, 3 d-spacing, 4 Q
  // The count written cannot exceed the number of selected peaks: 30 entered with 20 selected
  // gives 20. A smaller count is kept, though all the peaks are still listed at the end of the
  // file.
  std::vector<records::Item> line7 = {std::min(used, n_peaks), itype};
  for (int k = 0; k < 6; ++k) line7.emplace_back(Ticked(1360 + k));
  line7.emplace_back(std::string("! N,ITYPE,JC,JT,JH,JO,JM,JTR"));
  // The fields are read while this list is built, so the dialog must still be loaded. In the cell
  // limits 1371 and 1372 come before 1369 and 1370, since the line wants the volumes ahead of the
  // angles, as its closing comment names them.
  lines = {"# Input file for WDICVOL06",
           "# created by Spectrel-2006:" + Date_Text(),
           "! DATA FILE: " + Trail(pr::List().files[1].file_name),
           "! INSTRM: " + Trail(p.format_tag),
           Wave_Line(refusal),
           " " + title,
           records::Readable_Line("(8(1X,I3),22X,A)", line7, "the counts", refusal),
           records::Readable_Line("(3F6.1,2F9.1,2F6.1,6X,A)",
                                  {Real(1366), Real(1367), Real(1368), Real(1371), Real(1372), Real(1369),
                                   Real(1370), std::string("! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX")},
                                  "the cell limits", refusal),
           records::Readable_Line(
               "(1X,F8.5,3(1X,F8.3),18X,A)",
               {Real(1373), Real(1374), Real(1375), Real(1376), std::string("! WAVE,POIMOL,DENS,DELDEN")},
               "the wavelength and density", refusal),
           records::Readable_Line(
               "(2(1X,F8.3),5I4,16X,A)",
               {Real(1377), Real(1378), impurities, Ticked(1380), Ticked(1381), Ticked(1593), 2,
                std::string("! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP")},
               "the error and figure of merit", refusal)};
  // This test can come only now, because the last numbers were read in the lines just built. False
  // makes the caller discard them.
  if (Number_Refused(en::Dialog_Dicvol)) return false;
  kit::WDialogUnload(en::Dialog_Dicvol);
  for (std::size_t k = 0; k < en::State().peaks.size(); ++k)
    lines.push_back(Peak_Line("(F14.5,2F16.3)", k, refusal));
  return true;
}

// Its control and zero-shift lines and the positions keep the columns of
// their edits (a value too large for them in another form of them, else
// refused).
bool Ito_Lines(std::vector<std::string>& lines, std::string& refusal) {
  kit::WDialogLoad(en::Dialog_Ito);
  kit::WDialogPutString(1594, pr::Shown_Title(pr::List().profiles[1].title));
  kit::WDialogPutReal(1598, Peak_Waves(true).field);
  kit::WDialogPutReal(1602, 0.0);
  if (!Confirmed(en::Dialog_Ito)) return false;
  std::string title = Text(1594, 30);
  // A title of blanks alone is replaced, so the first line of the input is never empty.
  if (vdl::Trimmed(title, vdl::Trim::Both).empty()) title = "ITO input parameters";
  const float wave = Real(1598), zero = Real(1602);
  if (Number_Refused(en::Dialog_Ito)) return false;
  kit::WDialogUnload(en::Dialog_Ito);
  // The control line stops after its eighteenth item.
  const std::string control = wave < 0.001f ? "9"
                                            : records::Readable_Line(
                                                  "(I1,2A1,I1,3I2,2F5.2,F10.5,I2,2I1,8I2,2F10.5,F8.4,I2)",
                                                  {0, std::string("0"), std::string(" "), 4, 0, 0, 0, 3.0f,
                                                   4.5f, wave, 0, 0, 0, 3, 6, 6, 6, 0},
                                                  "the wavelength", refusal, false);
  lines = {title, control,
           records::Readable_Line("(4F10.5)", {zero, 4.0f, 14.0f, 0.0f}, "the zero shift", refusal, false)};
  // Only the position is written for each peak; this input carries neither intensity nor
  // background.
  for (std::size_t k = 0; k < en::State().peaks.size(); ++k)
    lines.push_back(records::Readable_Line("(F10.5)", {en::State().peaks[k].x},
                                           "the peak " + std::to_string(k + 1), refusal, false));
  lines.push_back("0.0 ");
  lines.push_back("END");
  return true;
}

bool Treor_Lines(std::vector<std::string>& lines, std::string& refusal) {
  kit::WDialogLoad(en::Dialog_Treor);
  kit::WDialogPutString(1603, pr::Shown_Title(pr::List().profiles[1].title));
  kit::WDialogPutRadioButton(1605);
  const std::pair<int, float> values[] = {
      {1607, 20.0f}, {1608, 1500.0f}, {1609, 125.0f}, {1611, Peak_Waves(false).field}, {1613, 10.0f}};
  for (const auto& [f, v] : values) kit::WDialogPutReal(f, v);
  if (!Confirmed(en::Dialog_Treor)) return false;
  std::string title = Text(1603, 30);
  if (vdl::Trimmed(title, vdl::Trim::Both).empty()) title = "Treor input parameters";
  int which = 0;
  kit::WDialogGetRadioButton(1604, which);
  // The button's place in its group, plus one. The button 1605 set above is the second of the
  // group that starts at 1604, so leaving it alone gives a choice of 3.
  const int choice = which + 1;
  float cem = Real(1607);
  const float vol = Real(1608), mono = Real(1609), wave = Real(1611), merit = Real(1613);
  // A value of zero or below falls back on the default shown in the dialog. A refused number may
  // also pass through here, but the test on the next line then drops everything.
  if (cem <= 0.001f) cem = 20.0f;
  if (Number_Refused(en::Dialog_Treor)) return false;
  kit::WDialogUnload(en::Dialog_Treor);
  lines = Source_Lines(refusal);
  lines.push_back(title);
  for (std::size_t k = 0; k < en::State().peaks.size(); ++k)
    lines.push_back(Peak_Line("(3(2X,F12.5))", k, refusal));
  lines.push_back(" ");
  // Adds one line with a keyword, its value and a closing comma. The word serves too as the name
  // given in a refusal, so a wavelength that cannot be written is reported as "WAVE=".
  const auto keyword = [&lines, &refusal](const char* format, const char* word, records::Item value) {
    lines.push_back(records::Readable_Line(format, {std::string(word), std::move(value), std::string(",")},
                                           word, refusal));
  };
  keyword("(2X,A,I1,A)", "CHOICE=", choice);
  keyword("(2X,A,F8.5,A)", "WAVE=", wave);
  // The keyword is left out altogether for zero or a negative value, as is MONO's counterpart
  // MERIT below for 0.001 or less.
  if (mono > 0) keyword("(2X,A,F6.2,A)", "MONO=", mono);
  keyword("(2X,A,F7.0,A)", "VOL=", vol);
  keyword("(2X,A,F5.0,A)", "CEM=", cem);
  if (merit > 0.001f) keyword("(2X,A,F5.0,A)", "MERIT=", merit);
  lines.push_back("  END*");
  return true;
}

bool Wavefind_Lines(std::vector<std::string>& lines, std::string& refusal) {
  const pr::Plot_Profile& p = pr::List().profiles[1];
  // The title may carry the space group and cell after the marks "SPGR:" and "CELL:". Both are
  // looked up in the same padded copy, so their positions can be compared and subtracted.
  const std::string title = vdl::Padded(vdl::Fit(p.title, 200), 200);
  const std::size_t s = title.find("SPGR:"), c = title.find("CELL:");
  std::string lattice = s == std::string::npos ? " P" : title.substr(s + 5);
  std::string cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  // The cell is the text between the marks when "CELL:" comes first. In "Test CELL: 4 4 5 90 90 90
  // SPGR: P" the marks stand at 5 and 26, so 16 characters are taken from position 10. Without a
  // space group it is the 60 characters after the mark, and without a cell the default above
  // stays.
  if (c != std::string::npos) {
    if (s == std::string::npos)
      cell = title.substr(c + 5, 60);
    else
      cell = s > c ? title.substr(c + 5, s - c - 5) : "";
  }
  // The dialog shows the title only up to the cell mark, "Test " in that example.
  const std::string shown = c == std::string::npos ? Trail(title) : title.substr(0, c);
  const std::string variable = Trail(p.x_variable);
  kit::WDialogLoad(en::Dialog_Wavefind);
  kit::WDialogPutString(1565, shown);
  kit::WDialogPutString(1566, lattice);
  kit::WDialogPutString(1567, cell);
  if (variable == "2theta") kit::WDialogPutString(1568, "  0.300 ");
  if (variable == "TOF") kit::WDialogPutString(1568, " 2000.00 ");
  kit::WDialogPutString(1569, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
  kit::WDialogPutString(1570, "      100         100         100 ");
  kit::WDialogPutString(1575, records::Formatted_Text("(F14.5)", {p.instr_const[0]}));
  if (!Confirmed(en::Dialog_Wavefind)) return false;
  int level = 0;
  kit::WDialogGetRadioButton(1571, level);
  const bool special = Ticked(1574) != 0;
  const auto field = [](int f) { return Text(f, 80); };
  // These are kept as text and go into the file as typed, so no number is read from this dialog
  // and none can be refused.
  const std::string tol = field(1568), wave = field(1575);
  lines = {"! Input file for WAVEFIND",
           "! created by Spectrel-2006:" + Date_Text(),
           "! Data file : " + Trail(pr::List().files[1].directory) + en::Config().path_separator +
               Trail(pr::List().files[1].file_name),
           "TITLE " + field(1565),
           "SPGR    " + field(1566),
           "CELL    " + field(1567),
           level == 2   ? "LONG-OUTPUT"
           : level == 3 ? "NO-OUTPUT"
                        : "SHORT-OUTPUT"};
  // The last fields have to be read before the dialog is unloaded on the next line.
  const std::string krange = field(1569), kdiv = field(1570);
  kit::WDialogUnload(en::Dialog_Wavefind);
  if (special) lines.push_back("K_COMMENSURATE");
  if (variable == "2theta") lines.push_back("CWTOL " + wave + "  " + tol);
  if (variable == "TOF") lines.push_back("TOFTOL " + wave + "  " + tol);
  lines.push_back("K_RANGE " + krange);
  lines.push_back("K_DIV   " + kdiv);
  lines.push_back("! peak_position  peak_intensity  peak_background");
  // The list keyword follows the space the plot shows its positions in, not the variable of the
  // profile, because the peaks' positions are written as they are held. A space with another name
  // gives no keyword line.
  const std::string xspace = Trail(en::State().xspace);
  const char* keyword = xspace == "2theta" || xspace == "----" ? "2THETA_LIST  "
                        : xspace == "TOF"                      ? "TOF_LIST  "
                        : xspace == "d-space"                  ? "D_LIST  "
                        : xspace == "q-space"                  ? "Q_LIST  "
                        : xspace == "s-space"                  ? "D*_LIST  "
                                                               : nullptr;
  if (keyword)
    lines.push_back(records::Formatted_Text(
        "(A,I5)", {std::string(keyword), static_cast<std::int32_t>(en::State().peaks.size())}));
  for (std::size_t k = 0; k < en::State().peaks.size(); ++k)
    lines.push_back(Peak_Line("(3F15.5)", k, refusal));
  return true;
}

}  // namespace

// Chooses the builder for the format, then saves what it made. The builder shows its dialog first,
// so the user confirms the settings before being asked for a file name.
bool Export_Peaks(std::string_view format, std::string& message, std::string* output_name) {
  // Cleared at once, so that it is empty after each failure, and also after "FreeFormat", whose
  // file name is returned in message alone.
  if (output_name) output_name->clear();
  const std::string word = vdl::Trimmed(format, vdl::Trim::Trailing);
  if (word == "FreeFormat") return Write_Peaks_Free_Format(message);
  if (en::State().peaks.empty()) {
    message = "No peaks has been selected";
    return false;
  }
  std::vector<std::string> lines;
  std::string refusal;
  bool filled = false;
  std::string proposed;
  const char *filter = nullptr, *title = nullptr, *unable = "Unable to write peaks data file!";
  if (word == "DicvolFormat") {
    filled = Dicvol_Lines(lines, refusal);
    proposed = With_Extension(".dic");
    filter = "DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", title = "DicVol06 Data File";
  } else if (word == "ItoFormat") {
    filled = Ito_Lines(lines, refusal);
    proposed = With_Extension(".ito");
    filter = "Ito 15 data file (*.ito)|*.ito|", title = "Ito15 Data File";
  } else if (word == "TreorFormat") {
    filled = Treor_Lines(lines, refusal);
    proposed = With_Extension(".inp");
    filter = "Treor90 data file (*.inp)|*.inp|", title = "Treor90 Data File";
  } else if (word == "wavefindFormat") {
    filled = Wavefind_Lines(lines, refusal);
    proposed = "wavefind.sat";
    filter = "wavefind data file (*.sat)|*.sat|", title = "Save Satellites Data File";
    unable = "Unable to write Satellites data file!";
  } else {
    message = "File format unknow!";
    return false;
  }
  // False from a builder covers both a closed dialog and a refused number; the latter has already
  // shown its own message.
  if (!filled) {
    message = Cancelled;
    return false;
  }
  // Tested before the file is asked for, so one value that cannot be written means no file at all.
  if (!refusal.empty()) {
    message = "The peaks are not written: " + refusal;
    return false;
  }
  if (!Save_Lines(proposed.c_str(), filter, title, lines, unable, message)) return false;
  // On success Save_Lines has left the file's name in message.
  if (output_name) *output_name = message;
  return true;
}

void Sort_Points_Ascending(std::span<float> keys, std::span<float> companion, int n,
                           std::span<float> second) {
  // A negative n counts as 0. If a list is shorter than n, nothing is sorted, which keeps keys and
  // companions paired instead of reading past an end.
  const auto m = static_cast<std::size_t>(std::max(0, n));
  if (m > keys.size() || m > companion.size() || (!second.empty() && m > second.size())) return;
  // Each turn brings the smallest remaining key to place i, moving its companions in the same
  // exchange. Keys 3, 1, 2 with companions a, b, c become 1, 3, 2 and then 1, 2, 3 with b, c, a.
  // Writing i + 1 < m avoids the unsigned wrap that m - 1 would give for an empty list.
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
  // The sort works on separate lists of numbers, so the points are split into coordinates and
  // rebuilt afterwards. An empty list passes through unchanged.
  std::vector<float> x, y;
  for (const en::Point& p : points) x.push_back(p.x), y.push_back(p.y);
  Sort_Points_Ascending(x, y, static_cast<int>(x.size()));
  for (std::size_t k = 0; k < points.size(); ++k) points[k] = en::Point{x[k], y[k]};
}

void Sort_Selected_Peaks() {
  std::vector<en::Detected_Peak>& peaks = en::State().peaks;
  std::vector<float> x, h, b;
  for (const en::Detected_Peak& p : peaks) x.push_back(p.x), h.push_back(p.height), b.push_back(p.third);
  // The background goes in as the second companion, so height and background both stay with their
  // position.
  Sort_Points_Ascending(x, h, static_cast<int>(x.size()), b);
  for (std::size_t k = 0; k < peaks.size(); ++k) peaks[k] = en::Detected_Peak{x[k], h[k], b[k]};
}

}  // namespace plotter::peaks
