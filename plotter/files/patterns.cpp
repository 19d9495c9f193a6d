// Opening pattern, raw and buffer files into the profile list.
#include "plotter/files/patterns.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/files/boxes.hpp"
#include "plotter/files/internal.hpp"
#include "plotter/files/openers.hpp"
#include "vdl/common/text.hpp"
#include "vdl/patterns/pattern.hpp"

namespace plotter::files {

namespace {

using detail::Error_Box;
using detail::Join;
using detail::Limit_Message;
using detail::Slot;
using detail::Slot_File;
using detail::Split_Selection;

namespace pat = vdl::patterns;
using profiles::Plot_Profile_File;
using profiles::Plot_Profile_List;

const std::string CR = "\r";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

// Asks for the data format in its dialog, preset with the format chosen
// last so that OK always gives one; false when cancelled.
bool Ask_Data_Format() {
  int& choice = Data_Format_Choice();
  kit::WDialogLoad(engine::Dialog_Data_Format);
  kit::WDialogPutRadioButton(engine::Data_Format_Buttons[std::clamp(choice, 1, Data_Formats) - 1]);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int which = 0;
  kit::WDialogGetRadioButton(engine::Data_Format_Buttons[0], which);
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1 && which >= 1 && which <= Data_Formats;
  kit::WDialogUnload(engine::Dialog_Data_Format);
  if (ok) choice = which;
  return ok;
}

std::string Extension_Of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t sep = name.find_last_of("/\\");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return "";
  return std::string(name.substr(dot));
}

}  // namespace

const std::array<std::string_view, Data_Formats> Data_Format_Modes = {
    "FreeFormat", "PWL",     "NLS",  "LBL",     "PWK",         "PWKOLD",       "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS", "GSASTOF", "PANALYTICAL", "TIMEVARIABLE", "ISIS"};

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
  if (n.find(Upper(std::string(Raw_Extension_70))) != std::string::npos) detectors = 70;
  if (n.find(Upper(std::string(Raw_Extension_20))) != std::string::npos) detectors = 20;
  return detectors;
}

void Open_Pattern_Files(std::string_view given) {
  Plot_Profile_List& list = profiles::List();
  const int entry = list.nperfiles;
  std::string selection(given);
  if (vdl::Used(selection).empty()) {
    selection.clear();
    kit::WSelectFile(
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.jcp;*.bac;*.gsa;*.gss;"
        "*.sim;*.calc|",
        kit::Load_Dialog, selection, "Select data files to open");
    if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(selection).empty()) return;
  }
  selection = Trail(selection);
  std::string dir;
  std::vector<std::string> names;
  Split_Selection(selection, dir, names);
  if (names.empty()) return;
  // Each file's own extension chooses its format; the dialog is asked once
  // for all whose extension chooses none.
  std::vector<int> formats;
  bool asked = false;
  for (const std::string& n : names) {
    int format = Format_Of_Extension(Extension_Of(n));
    if (format == 0) {
      if (!asked && !Ask_Data_Format()) return;
      asked = true;
      format = Data_Format_Choice();
    } else if (!asked) {
      Data_Format_Choice() = format;
    }
    formats.push_back(format);
  }
  Read_Errors errors;
  for (std::size_t k = names.size(); k-- > 0;) {
    if (list.nperfiles + 1 > profiles::Max_Profiles) {
      Error_Box(Limit_Message);
      break;
    }
    if (formats[k] == Format_Multi_Bank) {
      detail::Load_Multi_Bank(dir, names[k], errors);
      Show_Read_Errors(errors);
    } else {
      const bool go_on = detail::Load_Pattern(dir, names[k], formats[k], errors);
      Show_Read_Errors(errors);
      if (!go_on) return;
    }
  }
  if (list.nperfiles >= 1)
    pat::Release_Pattern_Arrays(Slot(list.nperfiles), list.nperfiles <= 20 ? "RIETV" : "DATA");
  list.uniform_profiles = entry == 0 && list.nperfiles >= 2;
}

void Open_Raw_ORX_File(std::string_view given) {
  std::string name = std::string(given.substr(0, std::min<std::size_t>(given.size(), 250)));
  name = Trail(name);
  const std::size_t nul = name.find('\0');
  if (nul != std::string::npos && nul + 2 == name.size() && name.back() == '\0') name.resize(name.size() - 2);
  if (name.find('\0') != std::string::npos) {
    Error_Box("Trying to select more than one file!");
    return;
  }
  Plot_Profile_List& list = profiles::List();
  kit::WDialogLoad(engine::Dialog_Raw_Efficiency);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int which = 0;
  kit::WDialogGetRadioButton(1525, which);
  kit::WDialogUnload(engine::Dialog_Raw_Efficiency);
  if (which == 1) list.raw_efficiency_correction = true;
  Read_Errors errors;
  detail::Load_Raw_ORX_File(name, errors);
  Show_Read_Errors(errors);
}

void Write_Buffer_File() {
  std::string name;
  kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Save_Dialog, name, "Save Buffer Data File");
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) return;
  name = Trail(name);
  if (std::filesystem::exists(name)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2,
                     "The file exist," + CR + "Do you want overwrite it?", "Over Write BUF file?");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return;
  }
  // The file is replaced as a whole: a shorter list leaves no old lines.
  constexpr int unit = 93;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, name, o) != records::Ok) {
    Error_Box("Unable to write buffer file!");
    return;
  }
  const Plot_Profile_List& list = profiles::List();
  for (int i = 1; i <= list.nperfiles; ++i) {
    const Plot_Profile_File& f = Slot_File(i);
    if (Trail(f.kind) == "DATA") records::Write_Record(unit, Join(f.directory, f.file_name));
  }
  if (records::Close(unit) != records::Ok) Error_Box("Unable to write buffer file!");
}

void Load_Buffer_File(std::string_view given) {
  Plot_Profile_List& list = profiles::List();
  const int entry = list.nperfiles;
  std::string name = Trail(given.substr(0, std::min<std::size_t>(given.size(), 256)));
  if (name.empty()) {
    kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Load_Dialog, name, "Load Buffer Data File");
    if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) return;
    name = Trail(name);
  }
  if (!std::filesystem::exists(name)) {
    kit::WMessageBox(kit::Buttons_OK_Cancel, kit::Icon_Exclamation, 2, "File doesn't exist...",
                     "File doesn't exist");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return;
  }
  Add_Recent_File(name);
  engine::Update_Recent_Menu();
  if (!Ask_Data_Format()) return;
  const std::string_view mode = Data_Format_Modes[static_cast<std::size_t>(Data_Format_Choice() - 1)];
  Read_Errors errors;
  const bool go_on = detail::Load_Buffer_Names(name, mode, entry, errors);
  Show_Read_Errors(errors);
  if (!go_on) return;
  list.uniform_profiles = entry == 0 && list.nperfiles >= 2;
}

}  // namespace plotter::files
