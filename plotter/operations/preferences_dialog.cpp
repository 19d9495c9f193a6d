// The preferences dialog and its environment page.
#include "plotter/operations/preferences_dialog.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// The colours and choices of the plot pages while the dialog is open; Apply
// takes them into the record.
struct Working_Copy {
  std::array<int, 4> contour{}, surface{};  // background, foreground (lattice), min Z, max Z
  int contour_type = 1, bands = 20, surface_type = 1, background_3d = 0;
  std::array<std::int32_t, 20> custom{};
  std::array<int, 2> quick_view{};
};
Working_Copy work;

// Record colours are red + 256 green + 65536 blue; the kit's 0xRRGGBB.
int Kit_Colour(int c) { return ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255); }
int Record_Colour(int k) { return ((k >> 16) & 255) | (k & 0xFF00) | ((k & 255) << 16); }

void Swatch(int page, int field, int colour) {
  kit::WDialogSelect(page);
  kit::WDialogColour(field, -1, Kit_Colour(colour));
}

constexpr int Grey = 192 + 256 * 192 + 65536 * 192;

void Paint_Swatches() {
  for (int k = 0; k < 4; ++k) {
    Swatch(125, 1273 + k, work.contour[static_cast<std::size_t>(k)]);
    Swatch(114, 1061 + k, work.surface[static_cast<std::size_t>(k)]);
  }
  for (int i = 0; i < 20; ++i)
    Swatch(125, 1444 + i, i < work.bands ? work.custom[static_cast<std::size_t>(i)] : Grey);
  Swatch(112, 1073, work.background_3d);
  Swatch(113, 1069, work.quick_view[0]);
  Swatch(113, 1070, work.quick_view[1]);
  kit::WDialogSelect(en::Dialog_Preferences);
}

// The level buttons of the bands in use; groups of four.
void Level_Buttons() {
  kit::WDialogSelect(125);
  for (int i = 0; i < 20; ++i)
    kit::WDialogFieldState(1464 + i, i < work.bands ? kit::Field_Enabled : kit::Field_Disabled);
}

// "Palette A": the custom colours of the bands in use.
void Palette_A() {
  const auto rgb = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
  const std::vector<int> four = {rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0)};
  const std::vector<int> eight = {rgb(255, 255, 192), rgb(255, 255, 0), rgb(192, 255, 0), rgb(0, 255, 0),
                                  rgb(0, 128, 128),   rgb(0, 0, 255),   rgb(128, 0, 128), rgb(255, 0, 0)};
  const std::vector<int> twelve = {rgb(255, 255, 255), rgb(255, 255, 162), rgb(255, 255, 0), rgb(212, 255, 0),
                                   rgb(150, 255, 0),   rgb(0, 255, 0),     rgb(0, 192, 64),  rgb(0, 128, 128),
                                   rgb(0, 0, 255),     rgb(64, 0, 192),    rgb(128, 0, 128), rgb(255, 0, 0)};
  std::vector<int> sixteen(twelve.begin(), twelve.begin() + 8);
  for (const int c : {rgb(200, 193, 255), rgb(0, 169, 255), rgb(0, 0, 255), rgb(100, 0, 115),
                      rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)})
    sixteen.push_back(c);
  std::vector<int> twenty = sixteen;
  for (const int c : {rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)})
    twenty.push_back(c);
  const std::vector<int>* table = work.bands == 4    ? &four
                                  : work.bands == 8  ? &eight
                                  : work.bands == 12 ? &twelve
                                  : work.bands == 16 ? &sixteen
                                  : work.bands == 20 ? &twenty
                                                     : nullptr;
  if (!table) return;
  for (std::size_t i = 0; i < table->size(); ++i) work.custom[i] = (*table)[i];
}

// A colour chooser on one working colour; true when confirmed.
bool Choose_Colour(int& colour) {
  int k = Kit_Colour(colour);
  kit::WSelectColour(k);
  if (kit::WInfoCommonDialog() != kit::Common_OK) return false;
  colour = Record_Colour(k);
  return true;
}

void Fill_Plot_Pages() {
  en::Plot_Preferences& p = en::Preferences();
  auto& c = p.contour;
  work.contour = {c.background, c.foreground, c.min_z_colour, c.max_z_colour};
  work.contour_type = c.type;
  work.bands = std::clamp(c.bands, 4, 20) / 4 * 4;
  work.custom = c.custom_colours;
  c.granularity = std::clamp(c.granularity, 3, 50);
  const auto& sf = p.surface3d;
  work.surface = {sf.background, sf.lattice, sf.min_z_colour, sf.max_z_colour};
  work.surface_type = sf.type;
  work.background_3d = p.graph3d.background;
  work.quick_view = {p.quick_view.background, p.quick_view.foreground};
  kit::WDialogSelect(125);
  kit::WDialogPutString(1286, vdl::Trimmed(c.title, vdl::Trim::Trailing));
  kit::WDialogPutOptions(1281, en::Option_Texts(en::Option_List::Contour_Type));
  kit::WDialogPutOption(1281, work.contour_type);
  kit::WDialogPutOptions(1442, en::Option_Texts(en::Option_List::Granularity));
  kit::WDialogPutOption(1442, work.bands / 4);
  kit::WDialogRangeInteger(1484, 3, 50);
  kit::WDialogPutInteger(1484, c.granularity);
  Level_Buttons();
  kit::WDialogSelect(112);
  kit::WDialogPutString(1284, vdl::Trimmed(p.graph3d.title, vdl::Trim::Trailing));
  kit::WDialogFieldState(1223, kit::Field_Disabled);
  kit::WDialogSelect(114);
  kit::WDialogPutString(1287, vdl::Trimmed(sf.title, vdl::Trim::Trailing));
  const std::vector<std::string>& types = en::Option_Texts(en::Option_List::Surface_Type);
  kit::WDialogPutOptions(
      1222, std::vector<std::string>(types.begin(), types.begin() + std::min<std::size_t>(4, types.size())));
  kit::WDialogPutOption(1222, work.surface_type);
  Paint_Swatches();
}

void Apply_Plot_Pages() {
  en::Plot_Preferences& p = en::Preferences();
  auto& c = p.contour;
  std::string text;
  kit::WDialogSelect(112);
  kit::WDialogGetString(1284, text);
  p.graph3d.title = text.substr(0, 50);
  p.graph3d.background = work.background_3d;
  kit::WDialogSelect(125);
  kit::WDialogGetString(1286, text);
  c.title = text.substr(0, 120);
  c.background = work.contour[0], c.foreground = work.contour[1];
  c.min_z_colour = work.contour[2], c.max_z_colour = work.contour[3];
  c.type = work.contour_type, c.bands = work.bands, c.custom_colours = work.custom;
  kit::WDialogGetInteger(1484, c.granularity);
  kit::WDialogSelect(114);
  kit::WDialogGetString(1287, text);
  auto& sf = p.surface3d;
  sf.title = text.substr(0, 50);
  sf.background = work.surface[0], sf.lattice = work.surface[1];
  sf.min_z_colour = work.surface[2], sf.max_z_colour = work.surface[3];
  sf.type = work.surface_type;
  p.quick_view.background = work.quick_view[0], p.quick_view.foreground = work.quick_view[1];
  kit::WDialogSelect(en::Dialog_Preferences);
}

// The plot pages' buttons; false for another.
bool Plot_Page_Button(int button) {
  int* colour = nullptr;
  if (button >= 1277 && button <= 1280) colour = &work.contour[static_cast<std::size_t>(button - 1277)];
  if (button >= 1065 && button <= 1068) colour = &work.surface[static_cast<std::size_t>(button - 1065)];
  if (button >= 1464 && button <= 1483) colour = &work.custom[static_cast<std::size_t>(button - 1464)];
  if (button == 1074) colour = &work.background_3d;
  if (button == 1071 || button == 1072) colour = &work.quick_view[static_cast<std::size_t>(button - 1071)];
  if (colour) {
    if (Choose_Colour(*colour)) Paint_Swatches();
    return true;
  }
  if (button != 1506) return false;
  Palette_A();
  Paint_Swatches();
  return true;
}

// The plot pages' combos.
void Plot_Page_Change(int field) {
  int option = 1;
  if (field == 1281 || field == 1442) {
    kit::WDialogSelect(125);
    kit::WDialogGetMenu(field, option);
    if (field == 1281) work.contour_type = option;
    if (field == 1442) {
      work.bands = 4 * std::clamp(option, 1, 5);
      Level_Buttons();
      Paint_Swatches();
    }
  } else if (field == 1222) {
    kit::WDialogSelect(114);
    kit::WDialogGetMenu(field, option);
    work.surface_type = option;
    Paint_Swatches();
  }
  kit::WDialogSelect(en::Dialog_Preferences);
}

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
  Fill_Plot_Pages();
}

void Apply() {
  Apply_Plot_Pages();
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
  if (Plot_Page_Button(button)) return;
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
  Plot_Page_Change(m.value1);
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
      Paint_Swatches();
      en::Plot_Restore();
    }
  }
  kit::WDialogUnload(en::Dialog_Preferences);
}

}  // namespace plotter::operations
