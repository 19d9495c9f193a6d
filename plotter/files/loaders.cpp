// The loaders of pattern, raw and buffer-listed files into the profile
// list: the reading, the checks of the points and the x-space, with every
// failure given back to the opener that shows it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/openers.hpp"
#include "plotter/files/patterns.hpp"
#include "plotter/xspace/xspace.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/patterns/state.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::files {

namespace {

using detail::Give_Up_Last;
using detail::Join;
using detail::Limit_Message;
using detail::Merge_Last;
using detail::Points_Fault;
using detail::Register;
using detail::Slot;
using detail::Slot_File;

namespace pat = vdl::patterns;
using profiles::Plot_Profile;
using profiles::Plot_Profile_File;
using profiles::Plot_Profile_List;

const std::string CR = "\r";

char Separator() { return engine::Config().path_separator; }

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

// Whether a pattern carries a calculated curve: its values at points 2 to
// 10 that exist.
bool Has_Calculated(const Plot_Profile& p) {
  const std::size_t n = std::min(
      {static_cast<std::size_t>(std::max(p.n_points, 0)), p.y_calc.size(), std::size_t{10}});
  double sum = 0;
  for (std::size_t i = 1; i < n; ++i) sum += p.y_calc[i];
  return sum > 1.0e-4;
}

// A free read of count reals from a line, as a free-format line is read (a
// value that is no finite number does not read). The fault of a value that
// is not a number, or of a decimal comma (which a free read takes for a
// separator), is given as "field <k> of <what>, '<value>', is not a
// number" in fault; blank when the line reads, or holds fewer values.
bool Read_Reals(std::string_view line, std::vector<float>& values, std::string_view what,
                std::string& fault) {
  std::vector<records::Target> targets;
  for (float& v : values) targets.emplace_back(v);
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(line, targets);
  fault.clear();
  if (r.bad != 0)
    fault = vdl::strings::Not_A_Number(what, r.field, r.value);
  else if (vdl::strings::Decimal_Comma_Word(line) > 0)
    fault = std::string(what) + " written with a decimal comma";
  return r.status == records::Ok && fault.empty();
}

}  // namespace

namespace detail {

void Load_Multi_Bank(const std::string& dir, const std::string& name, Read_Errors& errors) {
  Plot_Profile_List& list = profiles::List();
  const std::string full = Join(dir, name);
  std::vector<Plot_Profile> banks(7);
  std::int32_t count = 7;
  pat::Read_Multi_Pattern(full, banks, count, "ISIS");
  if (pat::Err_Pattern) {
    errors.push_back({"ERROR in file: " + Trail(name) + CR + Trail(pat::Err_Pattern_Mess), full});
    return;
  }
  // The banks come in whole or not at all: the list never passes its limit.
  if (list.nperfiles + count > profiles::Max_Profiles) {
    errors.push_back({Limit_Message, full});
    return;
  }
  for (int k = 0; k < count; ++k) {
    ++list.nperfiles;
    Plot_Profile& p = Slot(list.nperfiles);
    profiles::Copy_Profile(banks[static_cast<std::size_t>(k)], p);
    p.file_name = name;
    const std::string fault = Points_Fault(p);
    if (!fault.empty()) {
      errors.push_back(
          {(fault == "npts<1" ? "ERROR in file: " : "ERROR Opening file: ") + Trail(name) + CR + fault,
           full});
      Give_Up_Last();
      continue;
    }
    Register(list.nperfiles, dir, name, "DATA", "ISIS");
    if (!Merge_Last(errors)) continue;
    Add_Recent_File(full);
  }
}

bool Load_Pattern(const std::string& dir, const std::string& name, int format, Read_Errors& errors) {
  Plot_Profile_List& list = profiles::List();
  const std::string full = Join(dir, name);
  const std::string_view mode = Data_Format_Modes[static_cast<std::size_t>(format - 1)];
  ++list.nperfiles;
  const int slot = list.nperfiles;
  Plot_Profile& p = Slot(slot);
  pat::Read_Diffraction_Pattern(full, p, mode);
  if (pat::Err_Pattern) {
    errors.push_back({"ERROR in file: " + Trail(name) + CR + Trail(pat::Err_Pattern_Mess), full});
    Give_Up_Last();
    return false;
  }
  // The range shown and exported is the points' own: a last x read from
  // the file may stand a rounding below the last point's.
  profiles::Abscissa_Range(p);
  const std::string fault = Points_Fault(p);
  if (!fault.empty()) {
    errors.push_back({"ERROR Opening file: " + Trail(name) + CR + fault, full});
    Give_Up_Last();
    return false;
  }
  std::string kind = "DATA";
  if (slot <= 20 && Has_Calculated(p)) {
    kind = "RIETV";
    list.rietveld_profile[static_cast<std::size_t>(slot)] = true;
  }
  Register(slot, dir, name, kind, mode);
  if (!Merge_Last(errors)) return true;
  Add_Recent_File(full);
  return true;
}

std::string Join(std::string_view dir, std::string_view name) {
  return std::string(dir) + Separator() + std::string(name);
}

Plot_Profile& Slot(int i) { return profiles::List().profiles[static_cast<std::size_t>(i)]; }
Plot_Profile_File& Slot_File(int i) { return profiles::List().files[static_cast<std::size_t>(i)]; }

// Gives up the newest profile: its slot is freed for the next load.
void Give_Up_Last() {
  Plot_Profile_List& list = profiles::List();
  profiles::Clear_Profile(Slot(list.nperfiles));
  profiles::Clear_Profile_File(Slot_File(list.nperfiles));
  list.rietveld_profile[static_cast<std::size_t>(list.nperfiles)] = false;
  --list.nperfiles;
}

// The check of the points shared by the loaders: blank when they pass.
std::string Points_Fault(const Plot_Profile& p) {
  if (p.x_min >= p.x_max) return "xmin value >= xmax value";
  if (p.n_points < 1 || static_cast<std::size_t>(p.n_points) > p.x.size()) return "npts<1";
  if (p.x.front() >= p.x[static_cast<std::size_t>(p.n_points) - 1]) return "x(1)>=x(npts)";
  return "";
}

void Register(int slot, const std::string& dir, const std::string& name, const std::string& kind,
              std::string_view mode) {
  Plot_Profile& p = Slot(slot);
  if (p.n_points >= 0 && static_cast<std::size_t>(p.n_points) != p.x.size()) profiles::Reallocate_Profile(p);
  Plot_Profile_File& f = Slot_File(slot);
  profiles::Clear_Profile_File(f);
  f.file_name = name;
  f.directory = dir;
  f.kind = kind;
  f.format_name = std::string(mode);
}

bool Merge_Last(Read_Errors& errors) {
  const int slot = profiles::List().nperfiles;
  std::string message;
  if (xspace::Check_Xspace_Merge(Slot(slot), Slot_File(slot), message)) return true;
  errors.push_back({vdl::Fit(message, 200), Join(Slot_File(slot).directory, Slot_File(slot).file_name)});
  Give_Up_Last();
  return false;
}

void Split_Selection(std::string selection, std::string& dir, std::vector<std::string>& names) {
  // A folder and the names, each ended by a NUL; or one name.
  while (!selection.empty() && selection.back() == '\0') selection.pop_back();
  dir.clear();
  names.clear();
  const std::size_t nul = selection.find('\0');
  if (nul != std::string::npos) {
    dir = selection.substr(0, nul);
    std::size_t at = nul + 1;
    while (at <= selection.size()) {
      const std::size_t next = std::min(selection.find('\0', at), selection.size());
      if (next > at) names.push_back(selection.substr(at, next - at));
      at = next + 1;
    }
  } else {
    const std::size_t sep = selection.find_last_of(Separator());
    if (sep == std::string::npos) {
      std::error_code ec;
      dir = std::filesystem::current_path(ec).string();
      names.push_back(selection);
    } else {
      dir = selection.substr(0, sep);
      names.push_back(selection.substr(sep + 1));
    }
  }
}

bool Load_Buffer_Names(const std::string& name, std::string_view mode, int entry, Read_Errors& errors) {
  Plot_Profile_List& list = profiles::List();
  // The names without a folder stand beside the buffer file: in its folder,
  // or in the working folder when the buffer file was named without one.
  const std::size_t last_sep = name.find_last_of(Separator());
  const bool buffer_here = last_sep == std::string::npos;
  const std::string buffer_dir = buffer_here ? "" : name.substr(0, last_sep);
  std::vector<std::string> lines;
  if (std::error_code ec; !std::filesystem::is_regular_file(name, ec) || !Read_Lines(name, lines)) {
    errors.push_back({"Unable to read buffer file ", name});
    return false;
  }
  // The title lines before the names.
  std::size_t at = 0;
  for (; at < lines.size(); ++at) {
    const std::string line = vdl::Trimmed(lines[at], vdl::Trim::Leading);
    if (vdl::Used(line).empty()) break;
    if (line[0] == '!' || line[0] == '#') continue;
    if (line.rfind("COMMENT", 0) == 0) {
      engine::Preferences().graph2d.multi_title = Trail(vdl::Fit(pat::Keyword_Text(line.substr(7)), 50));
    } else if (line.rfind("TITLE", 0) == 0) {
      engine::Preferences().graph2d.multi_title = Trail(vdl::Fit(pat::Keyword_Text(line.substr(5)), 50));
    } else {
      break;
    }
  }
  for (; at < lines.size(); ++at) {
    const std::string line = Trail(lines[at]);
    if (line.empty()) break;
    if (list.nperfiles + 1 > profiles::Max_Profiles) {
      errors.push_back({Limit_Message, line});
      return false;
    }
    ++list.nperfiles;
    const std::size_t sep = line.find_last_of(Separator());
    const std::string dir_part = sep == std::string::npos ? "" : line.substr(0, sep);
    const std::string name_part = sep == std::string::npos ? line : line.substr(sep + 1);
    const std::string full = !vdl::Used(dir_part).empty() ? line
                             : buffer_here                ? name_part
                                                          : Join(buffer_dir, name_part);
    records::Write_Record(6, " Reading file: " + full);
    Plot_Profile& p = Slot(list.nperfiles);
    pat::Read_Diffraction_Pattern(full, p, mode);
    if (pat::Err_Pattern) {
      errors.push_back({"ERROR Opening file: " + Trail(name_part) + CR + Trail(pat::Err_Pattern_Mess), full});
      // Only this load's profiles are given up; those loaded before stay.
      while (list.nperfiles > entry) Give_Up_Last();
      break;
    }
    const std::size_t comm = p.title.find("COMM");
    if (comm != std::string::npos) p.title = vdl::Trimmed(p.title.substr(comm + 4), vdl::Trim::Leading);
    pat::Release_Pattern_Arrays(p, "DATA");
    Register(list.nperfiles, dir_part, name_part, "DATA", "");
    Merge_Last(errors);
  }
  return true;
}

bool Load_Raw_ORX_File(const std::string& name, Read_Errors& errors) {
  Plot_Profile_List& list = profiles::List();
  const int entry = list.nperfiles;
  std::string message;
  if (!Read_Raw_ORX_File(name, Raw_Detectors(name), list, message)) {
    errors.push_back({message, name});
    list.nperfiles = entry;
    return false;
  }
  if (list.nperfiles <= entry) return true;
  if (!xspace::Check_Xspace_Merge(Slot(list.nperfiles), Slot_File(list.nperfiles), message)) {
    errors.push_back({vdl::Fit(message, 200), name});
    while (list.nperfiles > entry) Give_Up_Last();
    return false;
  }
  return true;
}

}  // namespace detail

bool Read_Raw_ORX_File(const std::string& given, int detectors, Plot_Profile_List& list,
                       std::string& message) {
  const std::string& name = given;
  if (std::error_code ec; !std::filesystem::exists(name, ec)) {
    // Missing, or a name the system could not look at (a loop of links).
    message = ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory
                  ? "ERROR 00: " + name + ": " + records::Reason_Text(ec.value())
                  : "ERROR 00: File not found: " + name;
    return false;
  }
  std::vector<std::string> lines;
  if (!detail::Read_Lines(name, lines)) {
    message = "Error open file";
    return false;
  }
  if (detectors < 1) {
    message = "Error open file";
    return false;
  }
  if (list.nperfiles + detectors > profiles::Max_Profiles) {
    message = "The " + std::to_string(detectors) + " detectors of the file do not fit into the " +
              std::to_string(profiles::Max_Profiles) + " profiles of the list";
    return false;
  }
  const std::size_t sep = name.find_last_of(Separator());
  const std::string dir = sep != std::string::npos && sep >= 1 ? name.substr(0, sep) : "";
  const std::string file = sep != std::string::npos && sep >= 1 ? name.substr(sep + 1) : name;

  static const char* const header_errors[12] = {"ERROR: Reading line #1",
                                                "ERROR: Reading line #2: wavelength",
                                                "",
                                                "ERROR: Reading line #4:",
                                                "ERROR: Reading line #5: detectors shift",
                                                "ERROR: Reading line #6: alpha1 divergency",
                                                "ERROR: Reading line #7: monitor value",
                                                "ERROR: Reading line #8: omega",
                                                "ERROR: Reading line #9: sample temperature",
                                                "ERROR: Reading line #10: sample owner",
                                                "",
                                                "ERROR: Reading line #12: descriptors"};
  for (std::size_t k = lines.size(); k < 12; ++k)
    if (header_errors[k][0] != '\0') {
      message = header_errors[k];
      return false;
    }
  // A header that gives no wavelength or no shifts would leave the
  // profiles without their abscissae's meaning: it is refused.
  std::vector<float> wavelength(1, 0.0f);
  std::string fault;
  const std::size_t colon = lines[1].find(':');
  if (lines[1].find("lambda :") == std::string::npos || colon == std::string::npos ||
      !Read_Reals(std::string_view(lines[1]).substr(colon + 1), wavelength, "the wavelength", fault)) {
    message = header_errors[1];
    return false;
  }
  const float lambda = wavelength[0];
  const std::size_t n = static_cast<std::size_t>(detectors);
  std::vector<float> efficiency(n, 1.0f), shift(n, 0.0f);
  // Efficiencies that do not read are all 1; but a line of numbers with one
  // that is not a number, or written with a decimal comma, is refused.
  if (Read_Reals(lines[3], efficiency, "the efficiencies", fault)) {
    for (float& e : efficiency)
      if (e <= 0) e = 1;
  } else if (!fault.empty() &&
             (vdl::strings::Decimal_Comma_Word(lines[3]) > 0 ||
              vdl::strings::Read_Line_Values(lines[3], {efficiency[0]}).status == records::Ok)) {
    message = std::string(header_errors[3]) + " " + fault;
    return false;
  } else {
    std::fill(efficiency.begin(), efficiency.end(), 1.0f);
  }
  if (!list.raw_efficiency_correction) std::fill(efficiency.begin(), efficiency.end(), 1.0f);
  if (!Read_Reals(lines[4], shift, "the shifts", fault)) {
    message = header_errors[4];
    return false;
  }

  std::vector<const std::string*> data;
  std::vector<std::size_t> data_line;
  for (std::size_t i = 12; i < lines.size(); ++i)
    if (!vdl::Used(lines[i]).empty()) {
      data.push_back(&lines[i]);
      data_line.push_back(i + 1);
    }
  const std::int32_t npts = static_cast<std::int32_t>(data.size());
  if (npts < 1) {
    message = "ERROR: no data lines after the header of " + file;
    return false;
  }
  // A value of a step that is not a number is refused with its line,
  // before a profile is touched.
  {
    std::vector<float> checked(n + 2, 0.0f);
    for (std::size_t s = 0; s < data.size(); ++s)
      if (!Read_Reals(*data[s], checked, "the angle, counts and temperature", fault) && !fault.empty()) {
        message = "ERROR: Reading line #" + std::to_string(data_line[s]) + " of " + file + ": " + fault;
        return false;
      }
  }
  for (int d = 1; d <= detectors; ++d) {
    Plot_Profile& p = list.profiles[static_cast<std::size_t>(list.nperfiles + d)];
    Plot_Profile_File& f = list.files[static_cast<std::size_t>(list.nperfiles + d)];
    profiles::Clear_Profile(p);
    profiles::Clear_Profile_File(f);
    p.n_points = npts;
    p.x.assign(data.size(), 0.0f);
    p.y.assign(data.size(), 0.0f);
    p.alloc_x = p.alloc_y = true;
    p.instr_const[0] = p.instr_const[1] = lambda;
    p.x_variable = "2theta";
    p.title = "Detector No. " + Trail(records::Formatted_Text("(I6)", {d})) + " of " + Trail(file);
    f.file_name = file;
    f.directory = dir;
    f.kind = "RAW";
  }
  // A line of fewer values makes its step from the values read last (zero
  // before the first).
  std::vector<float> values(n + 2, 0.0f);
  for (std::size_t s = 0; s < data.size(); ++s) {
    Read_Reals(*data[s], values, "", fault);
    if (s == 0)
      for (int d = 1; d <= detectors; ++d)
        list.profiles[static_cast<std::size_t>(list.nperfiles + d)].t_sample = values[n + 1];
    for (std::size_t d = 0; d < n; ++d) {
      Plot_Profile& p = list.profiles[static_cast<std::size_t>(list.nperfiles) + d + 1];
      p.x[s] = values[0] - shift[d];
      p.y[s] = values[d + 1] / efficiency[d];
    }
  }
  for (int d = 1; d <= detectors; ++d) {
    Plot_Profile& p = list.profiles[static_cast<std::size_t>(list.nperfiles + d)];
    const auto [xlo, xhi] = std::minmax_element(p.x.begin(), p.x.end());
    const auto [ylo, yhi] = std::minmax_element(p.y.begin(), p.y.end());
    p.x_min = *xlo;
    p.x_max = *xhi;
    p.y_min = *ylo;
    p.y_max = *yhi;
  }
  list.nperfiles += detectors;
  return true;
}

}  // namespace plotter::files
