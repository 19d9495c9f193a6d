// Opening profile files, with the question whether a new one replaces the
// profile shown, and the recent entries of the File menu.
#include <cctype>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/files/gui/boxes.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/files/openers.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"

namespace plotter::files::gui {

namespace {

using detail::Error_Box;

}  // namespace

bool Open_Prf_File(std::string_view given) {
  Prf_Load load;
  Read_Errors errors;
  if (!Load_Prf_File(given, load, errors)) {
    Show_Read_Errors(errors);
    return false;
  }
  bool taken = true;
  if (load.held >= 1) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2,
                     "The main window contain a PRF profile:\r\r" + load.held_name +
                         "\r\rDo you want overwrite this profile?",
                     "Warning");
    taken = kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
  }
  Settle_Prf_Load(load, taken);
  engine::Update_Recent_Menu();
  return taken;
}

void Open_Recent_File(std::string_view given) {
  // The entry is the name as it was opened, blanks at its ends and all.
  const std::string name(given);
  if (vdl::Trimmed(name, vdl::Trim::Both).empty()) {
    Error_Box("Bad name: len_trim=0");
    return;
  }
  const std::string extension = vdl::strings::Split_File_Name(name).extension;
  if (extension.empty() || name == "-") {
    Error_Box("Bad name: without extension");
    return;
  }
  std::string ext = vdl::Fit(extension, 10);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Each entry reopens as it was first opened: profile files by the
  // profile reader, patterns and buffers by their loaders.
  if (ext == ".prf" || ext == ".xrf") {
    Open_Prf_File(name);
  } else if (ext == ".buf") {
    Load_Buffer_File(name);
  } else if (ext == ".dat" || ext == ".xy" || ext == ".xys" || ext == ".xye" || ext == ".bac" ||
             ext == ".gss" || ext == ".csv" || ext == ".udf" || ext == ".jcp" || ext == ".xrdml" ||
             ext == ".uxd" || ext == ".sim" || ext == ".gsa" || ext == ".gr" || ext == ".sub" ||
             ext == ".calc") {
    Open_Pattern_Files(name);
  } else {
    Error_Box("Unknown file extension ");
  }
}

}  // namespace plotter::files::gui
