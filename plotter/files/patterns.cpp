// Opening pattern, raw and buffer files into the profile list.
#include "plotter/files/patterns.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/openers.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"

namespace plotter::files {

namespace {

using detail::Join;
using detail::Limit_Message;
using detail::Slot;
using detail::Slot_File;

namespace pat = vdl::patterns;
using profiles::Plot_Profile_File;
using profiles::Plot_Profile_List;

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for a negative char,
  // which an accented letter can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

std::string Extension_Of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t sep = name.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "runs.d/scan" has no extension, while
  // "runs.d/scan.xy" gives ".xy".
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return "";
  return std::string(name.substr(dot));
}

}  // namespace

// Format n is entry n - 1, so the order must match the numbers Format_Of_Extension returns: 12 is
// "PANALYTICAL", 9 "XYSIGMA", 8 "SOCABIM" and 1 "FreeFormat".
const std::array<std::string_view, Data_Formats> Data_Format_Modes = {
    "FreeFormat", "PWL",     "NLS",  "LBL",     "PWK",         "PWKOLD",       "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS", "GSASTOF", "PANALYTICAL", "TIMEVARIABLE", "ISIS"};

// The reference is to one static value, so a caller changes the remembered format by assigning to
// the result.
int& Data_Format_Choice() {
  static int choice = 1;
  return choice;
}

int Format_Of_Extension(std::string_view extension) {
  const std::string e = Upper(std::string(extension));
  if (e == ".CSV" || e == ".UDF" || e == ".JCP" || e == ".XRDML") return 12;
  if (e == ".XY" || e == ".XYS" || e == ".XYE") return 9;
  if (e == ".UXD") return 8;
  if (e == ".SIM") return 1;
  return 0;
}

int Raw_Detectors(std::string_view name) {
  const std::string n = Upper(std::string(name));
  int detectors = Raw_Default_Detectors;
  // Both sides are put in upper case, so ".MD70" matches too; a name holding both extensions gets
  // 20, as the later test wins.
  if (n.find(Upper(std::string(Raw_Extension_70))) != std::string::npos) detectors = 70;
  if (n.find(Upper(std::string(Raw_Extension_20))) != std::string::npos) detectors = 20;
  return detectors;
}

int Format_Of_File_Name(std::string_view name) { return Format_Of_Extension(Extension_Of(name)); }

void Load_Pattern_Files(const std::string& dir, const std::vector<std::string>& names,
                        const std::vector<int>& formats, Read_Errors& errors) {
  Plot_Profile_List& list = profiles::List();
  const int entry = list.nperfiles;
  // Counts down without the unsigned index passing below 0, and the shorter vector sets the range:
  // 3 names with 2 formats load names[1], then names[0].
  for (std::size_t k = std::min(names.size(), formats.size()); k-- > 0;) {
    if (list.nperfiles + 1 > profiles::Max_Profiles) {
      errors.push_back({Limit_Message, Join(dir, names[k])});
      // Leaves only the loop: the profiles loaded so far still go through the steps below.
      break;
    }
    // No result is tested for a multi-bank file, so the loop goes on to the next name, whereas a
    // failed Load_Pattern ends the whole load.
    if (formats[k] == Format_Multi_Bank) {
      detail::Load_Multi_Bank(dir, names[k], errors);
    } else if (!detail::Load_Pattern(dir, names[k], formats[k], errors)) {
      return;
    }
  }
  if (list.nperfiles >= 1)
    pat::Release_Pattern_Arrays(Slot(list.nperfiles), list.nperfiles <= 20 ? "RIETV" : "DATA");
  // True only when the list was empty at entry and now holds two or more: 0 to 3 sets it, 2 to 5
  // clears it.
  list.uniform_profiles = entry == 0 && list.nperfiles >= 2;
}

void Load_Raw_ORX_Detectors(const std::string& name, bool correct_efficiency, Read_Errors& errors) {
  // Set before the file is loaded, and never cleared here: a later call with false keeps an
  // earlier true.
  if (correct_efficiency) profiles::List().raw_efficiency_correction = true;
  detail::Load_Raw_ORX_File(name, errors);
}

bool Save_Buffer_File(const std::string& name, Read_Errors& errors) {
  // The file is replaced as a whole: a shorter list leaves no old lines.
  constexpr int unit = 93;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, name, o) != records::Ok) {
    errors.push_back({"Unable to write buffer file!", name});
    return false;
  }
  const Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i) {
    const Plot_Profile_File& f = Slot_File(i);
    // Profiles of another kind, such as "RAW", are skipped; trailing blanks of the kind don't
    // count in the comparison.
    if (Trail(f.kind) == "DATA") records::Write_Record(unit, Join(f.directory, f.file_name));
  }
  // A failure reported on closing also counts as not saved.
  if (records::Close(unit) != records::Ok) {
    errors.push_back({"Unable to write buffer file!", name});
    return false;
  }
  return true;
}

void Load_Buffer_Patterns(const std::string& name, int format, Read_Errors& errors) {
  Plot_Profile_List& list = profiles::List();
  const int entry = list.nperfiles;
  // A format out of range is brought to the nearest end: 0 gives "FreeFormat", 20 gives "ISIS".
  const std::string_view mode =
      Data_Format_Modes[static_cast<std::size_t>(std::clamp(format, 1, Data_Formats) - 1)];
  if (!detail::Load_Buffer_Names(name, mode, entry, errors)) return;
  list.uniform_profiles = entry == 0 && list.nperfiles >= 2;
}

void Split_Selection(std::string selection, std::string& dir, std::vector<std::string>& names) {
  // The detail qualifier matters: without it this function would call itself.
  detail::Split_Selection(std::move(selection), dir, names);
}

}  // namespace plotter::files
