// The export commands: the file, the range and line of the XY export, and
// the overwrite asked.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/files/exports.hpp"
#include "plotter/files/gui/boxes.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace plotter::files::gui {

namespace {

using detail::Error_Box;

// Asks for the file to write: its name with the extension added when it
// has no point, or blank when cancelled or an existing file is kept.
std::string Ask_Save_Name(const std::string& filter, const std::string& extension,
                          const std::string& overwrite_title) {
  std::string name;
  kit::WSelectFile(filter, kit::Save_Dialog | kit::Asks_Overwrite, name, "Export Pattern File");
  if (kit::WInfoCommonDialog() != kit::Common_OK) return "";
  // The name as given, blanks at its ends and all.
  if (vdl::Used(name).empty()) return "";
  if (vdl::strings::Split_File_Name(name).extension.empty()) name += extension;
  // A name the system cannot look at (a loop of links) is refused with its
  // reason by the export itself.
  if (std::error_code ec; std::filesystem::exists(name, ec)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, "The file exist,\rDo you want overwrite it?",
                     overwrite_title);
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return "";
  }
  return name;
}

// Writes the file the user chose and said Yes to (Ask_Save_Name) by the
// rule of the saves: a link is written through to its target, a read-only
// file or one that is no regular file is refused in a box. False when
// nothing was written.
bool Export(const std::string& name, std::string_view what,
            const std::function<bool(const std::string&)>& write) {
  std::string file;
  return kit::Write_Export(name, {.what = what, .title = "Export Pattern File", .why = ""}, write, file,
                           /*ask=*/false) == kit::Exported::Written;
}

}  // namespace

void Write_Dat_File() {
  const int slot = First_Selected_Profile();
  if (slot == 0) {
    Error_Box("No profile is selected");
    return;
  }
  const std::string name = Ask_Save_Name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat",
                                         "Overwrite DAT file?");
  if (name.empty()) return;
  std::string message;
  const profiles::Plot_Profile& p = profiles::List().profiles[static_cast<std::size_t>(slot)];
  if (Export(name, "DAT file",
             [&](const std::string& path) { return Write_Dat_Pattern(path, p, message); })) {
    engine::Say_Saved(name);
    return;
  }
  if (!message.empty()) Error_Box(message);
}

void Write_Xys_File() {
  const int slot = First_Selected_Profile();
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
  kit::WClearError();
  kit::WDialogGetReal(1674, xlow);
  kit::WDialogGetReal(1681, xhigh);
  kit::WDialogGetReal(1685, a);
  kit::WDialogGetReal(1686, b);
  const std::string refused = kit::WInfoNumberRefusal();
  const bool ok = kit::WInfoDialog(kit::Exit_Button) == 1;
  kit::WDialogUnload(engine::Dialog_Xys_Export);
  if (!ok) return;
  if (!refused.empty()) {
    Error_Box(refused);
    return;
  }
  const std::string name = Ask_Save_Name("XY Pattern File Format (*.xys)|*.xys|", ".xys",
                                         "Overwrite XY file?");
  if (name.empty()) return;
  std::string message;
  if (Export(name, "XY file", [&](const std::string& path) {
        return Write_Xys_Pattern(path, p, xlow, xhigh, a, b, message);
      })) {
    engine::Say_Saved(name);
    return;
  }
  if (!message.empty()) Error_Box(message);
}

}  // namespace plotter::files::gui
