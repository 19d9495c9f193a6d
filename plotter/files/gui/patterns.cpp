// The pattern, raw and buffer commands: the file selections, the format
// and raw-efficiency dialogs and the buffer file's questions.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/files/gui/boxes.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/files/openers.hpp"
#include "plotter/files/patterns.hpp"
#include "vdl/common/text.hpp"

namespace plotter::files::gui {

namespace {

using detail::Error_Box;

const std::string CR = "\r";

// Asks for the data format in its dialog, preset with the format chosen
// last so that OK always gives one; false when cancelled.
bool Ask_Data_Format() {
  int& choice = Data_Format_Choice();
  kit::WDialogLoad(engine::Dialog_Data_Format);
  // The choice counts from 1 and the button array from 0. The clamp keeps the index inside the
  // array when no format was chosen yet: 0 becomes 1 and presets the first button.
  kit::WDialogPutRadioButton(engine::Data_Format_Buttons[std::clamp(choice, 1, Data_Formats) - 1]);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int which = 0;
  kit::WDialogGetRadioButton(engine::Data_Format_Buttons[0], which);
  // Both the exit button and the selected radio button are read while the dialog is still loaded;
  // a number outside 1 to Data_Formats counts as a cancel.
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1 && which >= 1 && which <= Data_Formats;
  kit::WDialogUnload(engine::Dialog_Data_Format);
  if (ok) choice = which;
  return ok;
}

}  // namespace

// A blank name brings up the file selection, which may return several files at once. Each name
// gets a format before the first file is read, so a cancel on the way loads nothing.
void Open_Pattern_Files(std::string_view given) {
  std::string selection(given);
  if (vdl::Used(selection).empty()) {
    // The string is also where the selection comes back, so blanks passed in are dropped first.
    selection.clear();
    kit::WSelectFile(
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.jcp;*.bac;*.gsa;*.gss;"
        "*.sim;*.calc|",
        kit::Load_Dialog, selection, "Select data files to open");
    if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(selection).empty()) return;
  }
  std::string dir;
  std::vector<std::string> names;
  Split_Selection(selection, dir, names);
  if (names.empty()) return;
  // Each file's own extension chooses its format; the dialog is asked once
  // for all whose extension chooses none.
  std::vector<int> formats;
  bool asked = false;
  // Keeps formats parallel to names, one entry for each. If the extensions give 1, 0, 2, 0 and the
  // user answers 3, the list becomes 1, 3, 2, 3.
  for (const std::string& n : names) {
    int format = Format_Of_File_Name(n);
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
  Load_Pattern_Files(dir, names, formats, errors);
  engine::Update_Recent_Menu();
  Show_Read_Errors(errors);
}

void Open_Raw_ORX_File(std::string_view given) {
  std::string name(given);
  const std::size_t nul = name.find('\0');
  // One name may arrive closed by two NULs: "run" plus two is 5 long with the first NUL at 3, so
  // it is cut back to 3. A NUL found after this separates several names, and they are refused.
  if (nul != std::string::npos && nul + 2 == name.size() && name.back() == '\0') name.resize(name.size() - 2);
  if (name.find('\0') != std::string::npos) {
    Error_Box("Trying to select more than one file!");
    return;
  }
  kit::WDialogLoad(engine::Dialog_Raw_Efficiency);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int which = 0;
  kit::WDialogGetRadioButton(1525, which);
  kit::WDialogUnload(engine::Dialog_Raw_Efficiency);
  Read_Errors errors;
  Load_Raw_ORX_Detectors(name, which == 1, errors);
  Show_Read_Errors(errors);
}

void Write_Buffer_File() {
  std::string name;
  kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Save_Dialog | kit::Asks_Overwrite, name,
                   "Save Buffer Data File");
  if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) return;
  // The error_code form does not throw; a name that cannot be looked at counts as not existing
  // here and goes on to Write_Export without the question.
  if (std::error_code ec; std::filesystem::exists(name, ec)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2,
                     "The file exist," + CR + "Do you want overwrite it?", "Over Write BUF file?");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return;
  }
  // A link is written through to its target, a read-only file refused.
  Read_Errors errors;
  std::string file;
  // The question was already put above, hence ask=false. The writer saves to the path it is
  // handed, not to name, and collects its errors by reference, so they are shown below whatever
  // the outcome.
  if (kit::Write_Export(
          name, {.what = "buffer file", .title = "Save Buffer Data File", .why = ""},
          [&errors](const std::string& path) { return Save_Buffer_File(path, errors); }, file,
          /*ask=*/false) == kit::Exported::Written)
    engine::Say_Saved(name);
  Show_Read_Errors(errors);
}

void Load_Buffer_File(std::string_view given) {
  std::string name(given);
  if (vdl::Used(name).empty()) {
    name.clear();
    kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Load_Dialog, name, "Load Buffer Data File");
    if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) return;
  }
  if (std::error_code ec; !std::filesystem::exists(name, ec)) {
    // Missing, or a name the system could not look at (a loop of links).
    const bool missing = std::filesystem::status(name, ec).type() == std::filesystem::file_type::not_found;
    kit::WMessageBox(kit::Buttons_OK_Cancel, kit::Icon_Exclamation, 2,
                     missing ? std::string("File doesn't exist...") : kit::Unreadable_File(name),
                     "File doesn't exist");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return;
  }
  // Entered before the format is asked, so the file stays among the recent entries even when that
  // dialog is cancelled.
  Add_Recent_File(name);
  engine::Update_Recent_Menu();
  // The format is asked on every load, and the one answer serves for the whole buffer.
  if (!Ask_Data_Format()) return;
  Read_Errors errors;
  Load_Buffer_Patterns(name, Data_Format_Choice(), errors);
  engine::Update_Recent_Menu();
  Show_Read_Errors(errors);
}

}  // namespace plotter::files::gui
