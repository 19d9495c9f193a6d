// The settings file tqd.set as the window reads it and writes it back.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/saves.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::gui {

namespace tb = toolbar;

namespace {

// The settings file as read, with the toolbar's lines of what it gave.
kit::Text_File Settings_Read;

const kit::Save_Words Settings_Words{.what = "settings file", .title = "Toolbar settings", .why = ""};

}  // namespace

void Read_Settings() {
  tb::Read_Toolbar_Settings();
  Settings_Read = kit::Text_File{};
  if (tb::Settings().settings_file.empty()) return;
  // A save of the file cut off, finished now, is read again.
  if (kit::Finish_Cut_Save(tb::Settings().settings_file)) tb::Read_Toolbar_Settings();
  if (kit::Read_Text_File(tb::Settings().settings_file, Settings_Read))
    Settings_Read.base = tb::Settings_Lines(tb::Settings());
}

std::string Write_Settings_File(const std::string& path) {
  const std::string not_noted = tb::Note_Last_Directory();
  std::string error;
  switch (kit::Save_Settings_File(
      Settings_Read, path, tb::Settings_Lines(tb::Settings()), Settings_Words, error,
      {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &tb::Settings_Key})) {
    case kit::Saved::Written: return not_noted;
    case kit::Saved::Failed: return error;
    case kit::Saved::Cancelled: return "The settings file " + path + " was left as another program wrote it";
    case kit::Saved::Read_Again: Read_Settings(); return "The settings were read again from " + path;
  }
  return {};
}

std::string Write_Settings() {
  if (tb::Settings().settings_file.empty())
    return "The settings cannot be saved: " + tb::Settings().no_settings_file;
  const std::filesystem::path folder = std::filesystem::path(tb::Settings().settings_file).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  return Write_Settings_File(tb::Settings().settings_file);
}

}  // namespace qdtoolbar::gui
