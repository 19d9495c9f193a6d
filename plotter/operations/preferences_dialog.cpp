// The preferences dialog and its environment page.
#include "plotter/operations/preferences_dialog.hpp"

#include <filesystem>
#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/internal.hpp"
#include "vdl/common/text.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;

constexpr int Tabs = 1075;
constexpr int Environment = 118;

// The environment's text fields and their record fields and widths.
std::string& Environment_Text(int field) {
  auto& e = en::Preferences().environment;
  switch (field) {
    case 1232: return e.suite_directory;
    case 1563: return e.refinement_program;
    case 1233: return e.text_editor;
    case 1234: return e.web_navigator;
    case 1387: return e.pdf_reader;
    case 1389: return e.cif_viewer;
    case 1391: return e.ps_viewer;
    case 1645: return e.compression_program;
    default: return e.console_prefix;
  }
}

int Width(int field) { return field == 1232 ? 512 : field == 1563 || field == 1576 ? 30 : 200; }

constexpr int Text_Fields[] = {1232, 1563, 1233, 1234, 1387, 1389, 1391, 1645, 1576};

void Editor_State(bool internal) {
  for (const int f : {1233, 1238})
    kit::WDialogFieldState(f, internal ? kit::Field_Disabled : kit::Field_Enabled);
}

void Fill_Pages() {
  const auto& e = en::Preferences().environment;
  kit::WDialogSelect(Environment);
  for (const int f : Text_Fields)
    kit::WDialogPutString(f, vdl::Trimmed(Environment_Text(f), vdl::Trim::Trailing));
  kit::WDialogPutCheckBox(1235, e.always_save_context);
  kit::WDialogPutCheckBox(1236, e.use_internal_editor);
  Editor_State(e.use_internal_editor);
  kit::WDialogSelect(en::Dialog_Preferences);
}

void Apply() {
  kit::WDialogSelect(Environment);
  for (const int f : Text_Fields) {
    std::string text;
    kit::WDialogGetString(f, text);
    Environment_Text(f) = text.substr(0, static_cast<std::size_t>(Width(f)));
  }
  kit::WDialogSelect(en::Dialog_Preferences);
  if (!en::In_Mode("graph_2dcontour")) {
    en::Plot_Set_XRange();
    en::Plot_Refresh();
  }
}

// A program chosen for a field of the page: the record at once.
void Choose_Program(int field, const char* filter, const char* title) {
  std::string& target = Environment_Text(field);
  std::string name = target.substr(0, 180);
  kit::WSelectFile(filter, kit::Load_Dialog, name, title);
  if (kit::WInfoCommonDialog() != kit::Common_OK) return;
  target = name.substr(0, std::min<std::size_t>(180, static_cast<std::size_t>(Width(field))));
  kit::WDialogSelect(Environment);
  kit::WDialogPutString(field, target);
  kit::WDialogSelect(en::Dialog_Preferences);
}

void Load_Local() {
  const std::string path = vdl::Trimmed(std::filesystem::current_path().string(), vdl::Trim::Both) +
                           en::Config().path_separator +
                           vdl::Trimmed(en::Config().preferences_file_name, vdl::Trim::Both);
  if (!std::filesystem::exists(path)) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, "ERROR: Local preferences file not found",
                     "Loading preferences file");
  } else {
    std::string message;
    if (!en::Read_Preferences(path, message)) {
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                       "ERROR: Reading local preferences file.\r" + vdl::Trimmed(message, vdl::Trim::Both) +
                           "The preferences default will be restore",
                       "Loading preferences file");
      en::Set_Default_Preferences();
    }
  }
  Fill_Pages();
  en::Plot_Refresh();
}

void Push_Button(int button) {
  std::string message;
  switch (button) {
    case 1: Apply(); break;
    case 1076:
    case 1321:
      if (!en::Write_Preferences(button == 1076 ? "global" : "local", message))
        detail::Error_Box("Trouble saving preferences! Check file!");
      break;
    case 1393: Load_Local(); break;
    case 1237: {
      auto& dir = en::Preferences().environment.suite_directory;
      std::string folder = vdl::Trimmed(dir, vdl::Trim::Both);
      kit::WSelectDir(folder, "Select Quandrel Directory");
      if (kit::WInfoCommonDialog() != kit::Common_OK) break;
      dir = folder.substr(0, 512);
      kit::WDialogSelect(Environment);
      kit::WDialogPutString(1232, dir);
      kit::WDialogSelect(en::Dialog_Preferences);
      break;
    }
    case 1564:
      Choose_Program(1563, "Input executable Quandrel File |*.exe|", "Select Quandrel Executable file");
      break;
    case 1238: Choose_Program(1233, "Programs files|*.exe;*|", "Select text editor program"); break;
    case 1239: Choose_Program(1234, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1388: Choose_Program(1387, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1390: Choose_Program(1389, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1392: Choose_Program(1391, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1646: Choose_Program(1645, "Programs files|*.exe;*|", "Select Compression program"); break;
    default: break;
  }
}

void Field_Changed(const kit::Message& m) {
  if (m.value1 != m.value2) return;
  auto& e = en::Preferences().environment;
  kit::WDialogSelect(Environment);
  if (m.value1 == 1235) kit::WDialogGetCheckBox(1235, e.always_save_context);
  if (m.value1 == 1236) {
    kit::WDialogGetCheckBox(1236, e.use_internal_editor);
    Editor_State(e.use_internal_editor);
  }
  kit::WDialogSelect(en::Dialog_Preferences);
}

}  // namespace

int Preferences_Start_Page() {
  const en::Plot_State& s = en::State();
  int page = Environment;
  if (en::In_Mode(en::Mode_Single) || en::In_Mode(en::Mode_Multi))
    page = s.prf_mode ? 117 : 111;
  else if (en::In_Mode(en::Mode_Contour) || en::In_Mode("graph_2dcontour"))
    page = 125;
  else if (en::In_Mode(en::Mode_3D))
    page = 112;
  else if (en::In_Mode(en::Mode_3D_Surface))
    page = 114;
  return s.qv_open ? 113 : page;
}

void Edit_Preferences() {
  kit::WDialogLoad(en::Dialog_Preferences);
  Fill_Pages();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::WDialogSetTab(Tabs, Preferences_Start_Page());
  if (en::In_Mode(en::Mode_Contour) || en::In_Mode("graph_2dcontour") || en::In_Mode(en::Mode_3D) ||
      en::In_Mode(en::Mode_3D_Surface))
    for (const int page : {116, 117}) kit::WDialogTabState(Tabs, page, kit::Field_Disabled);
  for (;;) {
    kit::Message m = kit::WMessage();
    kit::WDialogSelect(en::Dialog_Preferences);
    if (m.type < 0 || m.type == kit::Close_Request) break;
    if (m.type == kit::Push_Button) {
      if (m.value1 == 2) break;
      Push_Button(m.value1);
    } else if (m.type == kit::Field_Changed) {
      Field_Changed(m);
    } else if (m.type == kit::Expose && m.window == kit::Main_Window) {
      en::Plot_Restore();
    }
  }
  kit::WDialogUnload(en::Dialog_Preferences);
}

}  // namespace plotter::operations
