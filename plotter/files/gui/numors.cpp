// The run commands: the "KLX 2-axes Diffractometer and Numors" dialog, the
// choice of run files and their instrument, and the header viewer.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/files/gui/boxes.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/files/numors.hpp"
#include "vdl/common/text.hpp"

namespace plotter::files::gui {

namespace {

using detail::Error_Box;
using detail::Info_Box;

const std::string CR = "\r";

std::string Trail(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

// The instruction line from the dialog's fields.
Runfetch_Options Runfetch_From_Dialog(const Numor_Range& range) {
  // The fields are read from the dialog on screen, so it has to be loaded still. The range must
  // already hold the instrument, folder and run numbers when the result is used for the line.
  Runfetch_Options o;
  o.instrument = range.instrument;
  o.data_dir = range.data_dir;
  o.first = range.first;
  o.last = range.last;
  kit::WDialogGetReal(1668, o.monitor);
  int which = 0;
  kit::WDialogGetRadioButton(1669, which);
  // Any answer but the second button counts as true, an unset 0 included.
  o.xy_sigma = which != 2;
  kit::WDialogGetCheckBox(1675, o.code_file);
  kit::WDialogGetKeptString(1676, o.code_name, 20, "code of the files", "the instruction file");
  kit::WDialogGetCheckBox(1677, o.label_temperature);
  kit::WDialogGetRadioButton(1673, o.add_kind);
  kit::WDialogGetInteger(1671, o.block);
  kit::WDialogGetReal(1672, o.delta_t);
  return o;
}

// Builds the instruction line from the open dialog and writes it, telling the outcome in a box. It
// relies on Select_Instrument_Numors having filled the range and checked the numbers, as it looks
// at no refusal itself. Nothing is returned: a declined or failed write does not stop the caller
// from going on with the range.
void Write_Runfetch_Input(const Numor_Range& range, const std::string& save_dir) {
  const std::string line = Runfetch_Line(Runfetch_From_Dialog(range));
  std::string file;
  kit::WDialogGetKeptString(1670, file, 40, "name of the instruction file", "the dialog");
  file = vdl::Trimmed(file, vdl::Trim::Both);
  const std::string path = Runfetch_File_Path(save_dir, file);
  // A file the user names, by the rule of the saves: one there is replaced
  // only after Yes, a link written through, other names (hard links) kept.
  std::string message, written;
  // The writer is given the path to use as its argument and leaves its reason in message, which
  // the failure box below shows. Declined ends without a box, the user having just answered.
  switch (kit::Write_Export(
      path, {.what = "instruction file", .title = "Runfetch", .why = ""},
      [&](const std::string& to) { return Write_Runfetch_File(to, line, message); }, written)) {
    case kit::Exported::Written: break;
    case kit::Exported::Declined: return;
    case kit::Exported::Failed:
      Error_Box("The Runfetch file " + path + " could not be written" + CR + message);
      return;
  }
  std::string text = "Input File for Runfetch: " + file + " has been created " + CR;
  if (!vdl::Used(save_dir).empty())
    text += "The directory to store data files is: " + CR + Trail(save_dir) + CR;
  Info_Box(text + "The written command line is: " + CR + line);
}

// The run files of a selection (of at most limit characters; a blank one
// asks for them, several at once) and their instrument, from their folder
// or else asked; false when cancelled or no instrument is chosen.
bool Take_Run_Files(std::string_view given, std::size_t limit, std::string& selection,
                    std::string& instrument) {
  Find_Run_Folders();
  selection = std::string(given.substr(0, std::min(given.size(), limit)));
  if (vdl::Used(selection).empty()) {
    kit::WSelectFile("Numor Data File |*.*;*.Z|", kit::Load_Dialog, selection, "Select Numors to open");
    if (kit::WInfoCommonDialog() != kit::Common_OK) return false;
  }
  selection = Trail(selection);
  // NULs separate the names of a selection, so one left at the end would stand for an empty last
  // name: "folder\0run\0" becomes "folder\0run". A selection of a single NUL ends up empty and is
  // refused next.
  if (!selection.empty() && selection.back() == '\0') selection.pop_back();
  if (selection.empty()) return false;
  instrument = Instrument_Of_Selection(selection);
  // Cancelling the instrument dialog leaves this blank, and the return below then reports false.
  if (vdl::Used(instrument).empty()) instrument = Trail(Select_KLX_Instrument(4));
  return !instrument.empty();
}

// Shows the listing file in the viewer window until it is closed.
void Show_Listing(const std::string& path) {
  // Runs its own message loop and returns only after the viewer is closed, so View_Numor_Header
  // can remove the file straight afterwards.
  const int window = kit::WindowOpenChild("Internal Viewer Window");
  kit::Editor_Options o;
  o.font = kit::Font_Courier_New;
  o.view_only = true;
  kit::WEditFile(path, o);
  for (;;) {
    const kit::Message m = kit::WMessage();
    // A close request counts when it names this viewer or window 0; one for another window is
    // ignored. A negative message type ends the loop as well, so that it cannot go on without
    // messages.
    if (m.type < 0 || (m.type == kit::Close_Request && (m.window == window || m.window == 0))) break;
  }
  kit::WindowCloseChild(window);
}

}  // namespace

// Runs the dialog until OK is accepted or it is closed. The instrument is assigned only once OK
// has passed its checks, so a blank one tells Open_Instrument_Numors that there is nothing to
// load, even if the other fields of the range were filled on the way.
Numor_Range Select_Instrument_Numors() {
  Numor_Range range;
  std::string save_dir;
  kit::WDialogLoad(engine::Dialog_Numors);
  kit::WDialogPutOptions(1664, Numor_Dialog_Instruments());
  kit::WDialogPutOption(1664, 1);
  kit::WDialogPutRadioButton(1663);
  kit::WDialogPutRadioButton(1669);
  kit::WDialogPutRadioButton(1673);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::WMessageEnable(kit::Field_Changed, true);
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Push_Button && m.value1 == 1660) {
      std::string folder;
      kit::WDialogGetString(1659, folder);
      kit::WSelectDir(folder, "Select Data Directory");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !vdl::Used(folder).empty()) {
        kit::IOsDirChange(Trail(folder));
        kit::WDialogPutString(1659, Trail(folder));
      }
      // This call is given no folder, so the change of directory above has to come first. It also
      // runs after a cancelled selection, and the two run fields are then filled again.
      Run_Range_Of_Folder(range.first, range.last);
      kit::WDialogPutInteger(1661, range.first);
      kit::WDialogPutInteger(1662, range.last);
    } else if (m.type == kit::Push_Button && m.value1 == 1678) {
      kit::WDialogGetString(1679, save_dir);
      // The selection works on a copy, so a cancelled one leaves save_dir as the field had it.
      std::string folder = save_dir;
      kit::WSelectDir(folder, "Select Directory to store dat files and Runfetch input file");
      if (kit::WInfoCommonDialog() == kit::Common_OK && !vdl::Used(folder).empty()) {
        save_dir = Trail(folder);
        kit::IOsDirChange(save_dir);
      }
      kit::WDialogPutString(1679, Trail(save_dir));
    } else if (m.type == kit::Push_Button && m.value1 == 1) {
      int entry = 0;
      kit::WDialogGetMenu(1664, entry);
      const std::vector<std::string> names = Numor_Dialog_Instruments();
      // The menu counts from 1, so entry 1 is names[0]. An entry outside the list gives a blank
      // instrument, and nothing is loaded.
      const std::string chosen = entry >= 1 && entry <= static_cast<int>(names.size())
                                     ? names[static_cast<std::size_t>(entry - 1)]
                                     : "";
      kit::WDialogGetString(1659, range.data_dir);
      // The numbers of the dialog (those of Runfetch when its file is to be
      // written) read before anything is done: one that does not read is
      // named and the dialog stays for it.
      bool only = false, save = false;
      kit::WDialogGetCheckBox(1680, only);
      kit::WDialogGetCheckBox(1667, save);
      // Forgets earlier refusals, so that the one asked for below comes from the reads in between.
      kit::WClearError();
      kit::WDialogGetInteger(1661, range.first);
      kit::WDialogGetInteger(1662, range.last);
      // The options returned are dropped: the call is made for its reads, whose refusal the next
      // line picks up before any file is written.
      if (only || save) Runfetch_From_Dialog(range);
      if (const std::string refused = kit::WInfoNumberRefusal(); !refused.empty()) {
        Error_Box(refused);
        continue;
      }
      // The difference is taken in long long because it can leave the range of int: first
      // 2000000000 and last -2000000000 give -4000000000. Equal numbers give 0 and pass as a range
      // of one run.
      if (static_cast<long long>(range.last) - range.first < 0) {
        // Nothing to load: the list stays as it was.
        Info_Box("No Numors for allocating are present!!!");
        break;
      }
      // The name is cut to 4 characters, the length Take_Run_Files asks of Select_KLX_Instrument,
      // and trimmed after the cut.
      range.instrument = Trail(chosen.substr(0, std::min<std::size_t>(chosen.size(), 4)));
      int which = 0;
      kit::WDialogGetRadioButton(1663, which);
      range.compressed = which == 2;
      // Saving only implies saving: the box 1667 is ticked here and read again below, so save
      // becomes true even if the user had left it unticked.
      if (only) {
        range.save_only = true;
        kit::WDialogPutCheckBox(1667, true);
      }
      kit::WDialogGetCheckBox(1667, save);
      // This has to come before the dialog is unloaded, as the file name and the options are still
      // read from its fields.
      if (save) Write_Runfetch_Input(range, save_dir);
      break;
    } else if ((m.type == kit::Push_Button && m.value1 == 2) || m.type == kit::Close_Request || m.type < 0) {
      break;
    }
  }
  kit::WMessageEnable(kit::Field_Changed, false);
  kit::WDialogUnload(engine::Dialog_Numors);
  return range;
}

// With save_only set the instruction file has been dealt with inside the dialog, and no run is
// loaded. Otherwise the errors are gathered during the load and shown at the end, after the menu
// is brought up to date.
void Open_Instrument_Numors() {
  Find_Run_Folders();
  const Numor_Range range = Select_Instrument_Numors();
  if (vdl::Used(range.instrument).empty() || range.save_only) return;
  Read_Errors errors;
  Load_Numor_Range(range, errors);
  engine::Update_Recent_Menu();
  Show_Read_Errors(errors);
}

void Open_Numor_File(std::string_view given) {
  std::string selection, instrument;
  if (!Take_Run_Files(given, 512, selection, instrument)) return;
  Read_Errors errors;
  Load_Numor_Files(selection, instrument, errors);
  engine::Update_Recent_Menu();
  Show_Read_Errors(errors);
}

// Lists the headers into a file, shows what went wrong, then opens the viewer if the listing was
// written.
void View_Numor_Header(std::string_view given) {
  std::string selection, instrument;
  if (!Take_Run_Files(given, 1024, selection, instrument)) return;
  std::string listing;
  Read_Errors errors;
  const bool written = Write_Header_Listing(selection, instrument, listing, errors);
  Show_Read_Errors(errors);
  if (written) Show_Listing(listing);
  // The file goes whenever a name was given back, after a failed listing too. The error code keeps
  // a failed removal from throwing.
  if (!listing.empty()) {
    std::error_code ec;
    std::filesystem::remove(listing, ec);
  }
}

bool Write_Numor_Headers(const std::string& dir, const std::vector<std::string>& names,
                         const std::string& instrument, const std::string& listing) {
  Read_Errors errors;
  // The files:: qualifier picks the function that takes the error list, not this one of the same
  // name. The listing is neither shown nor removed here; that is left to the caller.
  const bool written = files::Write_Numor_Headers(dir, names, instrument, listing, errors);
  Show_Read_Errors(errors);
  return written;
}

}  // namespace plotter::files::gui
