// The viewer's commands: files (open, save, close, reload, edit), the
// moment listing, the image export, help and the display switches.

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/gl.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "platform/records/text_line.hpp"
#include "qd_studio/gui/state.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"
#include "viewer/scene/write.hpp"

namespace qd_studio::gui {

namespace vs = viewer::scene;

namespace {

constexpr int Export_Width = 600, Export_Height = 480;

// A colour from the chooser (0-255 a component, divided by 256); false
// when it was cancelled.
bool Chosen_Colour(vs::Rgba& colour) {
  int rgb = -1;
  kit::WSelectColour(rgb);
  if (kit::WInfoCommonDialog() != kit::Common_OK || rgb < 0) return false;
  colour = {static_cast<float>((rgb >> 16) & 255) / 256.0f, static_cast<float>((rgb >> 8) & 255) / 256.0f,
            static_cast<float>(rgb & 255) / 256.0f, 1.0f};
  return true;
}

// The name chosen in a file dialog, as it was given; blank when cancelled.
std::string Chosen_File(const char* filter, int flags, const std::string& start, const char* title) {
  std::string name = start;
  kit::WSelectFile(filter, flags, name, title);
  if (kit::WInfoCommonDialog() != kit::Common_OK) return {};
  return name;
}

const kit::Save_Words Qst_Words{.what = "file", .title = "Save QdStudio files", .why = ""};

// The key of a .qst line: its keyword, with the label of an atom; blank for
// a comment or a blank line.
std::string Qst_Line_Key(std::string_view line) {
  std::string keyword(records::Line_Keyword(line));
  for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (keyword != "ATOM") return keyword;
  std::istringstream words{std::string(line)};
  std::string label;
  words >> label >> label;
  return keyword + " " + label;
}

// Writes the scene to file: the lines of the file read that the scene's
// changes left are written as read (its comments, words and digits); over
// the file read, after another program changed it, the user chooses first.
void Save(Studio& s, const std::string& file) {
  // A session whose file could not be read has no scene: nothing of it is
  // written over a file.
  if (!s.scene_read) {
    const std::string text = "No scene was read" +
                             (s.load_failure.empty() ? std::string() : " (" + s.load_failure + ")") +
                             ": nothing is saved in " + file;
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, text, "Error Message");
    kit::Command_Not_Done(text);
    return;
  }
  if (s.editor_open && s.editor_file == file) {
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1,
                     " The file is being edited! Please close the file before saving!", "Error Message");
    return;
  }
  std::string error;
  switch (
      kit::Save_Read_File(s.text, file, vs::Qst_Lines(vs::View().quaternion), Qst_Words, error,
                          {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &Qst_Line_Key})) {
    case kit::Saved::Read_Again:
      Load(s, false);
      Refresh_Dialogs();
      break;
    case kit::Saved::Failed:
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, error, "Error Message");
      break;
    default: break;
  }
}

// The .qst name that a Save of a structure file proposes.
std::string Qst_Name(const std::string& file) {
  if (file.empty() || Is_Qst(file)) return file;
  return std::filesystem::path(file).replace_extension(".qst").string();
}

void Save_As(Studio& s) {
  const std::string name = Chosen_File("QdStudio Input File|*.qst;*.vdf|", kit::Save_Dialog, Qst_Name(s.file),
                                       "Save QdStudio files");
  if (name.empty()) return;
  // Without a scene the name stays no file of the view's.
  if (s.scene_read) s.file = name;
  Save(s, name);
  Show_Status(Status_Text(s));
}

void Open(Studio& s) {
  const std::string name = Chosen_File("QdStudio Input File (*.qst or *.vdf))|*.qst;*.vdf|", kit::Load_Dialog,
                                       s.file, "Open QdStudio files");
  if (name.empty()) return;
  s.file = name;
  Load(s, true);
  Refresh_Dialogs();
  Show_Status(Status_Text(s));
}

void Close(Studio& s) {
  if (s.file.empty()) return;
  kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 1, "Do you want to save the changes ?", "Save");
  if (kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes) {
    // A structure file is not overwritten with viewer lines.
    if (Is_Qst(s.file))
      Save(s, s.file);
    else
      Save_As(s);
  }
  vs::Reset_Box();
  vs::Reset_Space_Group();
  vs::Delete_All_Atoms();
  vs::Delete_All_Bonds();
  vs::Delete_All_Magnetic_Atoms();
  s.editor_open = false;
}

void Edit(Studio& s) {
  if (s.file.empty() || s.editor_open) return;
  s.editor_window = kit::WindowOpenChild("Edition of file: " + s.file);
  if (s.editor_window < 0) return;
  kit::WEditFile(s.file);
  s.editor_open = true;
  s.editor_file = s.file;
}

// The listing goes to a file of its own in a folder of this run's own in
// the temporary folder, which a later run removes should this one be
// killed.
void List(Studio& s) {
  const auto not_listed = [](const std::string& why) {
    const std::string text = "The magnetic moments could not be listed: " + why;
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, text, "Error Message");
    kit::Command_Not_Done(text);
  };
  if (s.listing_file.empty()) {
    std::string why;
    s.work_folder = os::Make_Work_Folder("qd_studio", &why);
    if (s.work_folder.empty()) return not_listed(why);
    s.listing_file = (std::filesystem::path(s.work_folder) / "moments.txt").string();
  }
  int unit = 90;
  while (records::Is_Connected(unit)) ++unit;
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, s.listing_file, o) != records::Ok)
    return not_listed(s.listing_file + ": " + records::Open_Failure_Reason());
  for (const std::string& line : vs::Moment_Listing()) records::Write_Record(unit, line);
  records::Close(unit);
  if (kit::WindowOpenChild("Qd-Studio Magnetic list") < 0) return;
  kit::Editor_Options e;
  e.view_only = true;
  e.font = kit::Font_Courier_New;  // the listing's columns
  kit::WEditFile(s.listing_file, e);
}

// The endings a picture is saved with; a name without an ending takes
// the dialog's .bmp.
bool Picture_Ending(const std::string& name) {
  std::string ending = std::filesystem::path(name).extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".bmp" || ending == ".png" || ending == ".pcx";
}

const kit::Save_Words Export_Words{.what = "picture", .title = "Export Graphics", .why = ""};

// The current view drawn into a bitmap of the export size and saved in
// file (BMP, or PNG or PCX by the ending), written aside and put in place
// whole; the scene's file stays.
bool Draw_Export(Studio& s, const std::string& file) {
  bool saved = false;
  const int bitmap = graphics::WBitmapCreate(Export_Width, Export_Height);
  if (bitmap > 0 && kit::WglSelect(kit::Gl_Bitmap, bitmap)) {
    vs::View_State& v = vs::View();
    const int w = v.width, h = v.height;
    v.width = Export_Width;
    v.height = Export_Height;
    vs::Draw_Scene();
    graphics::IGrSelect(graphics::Target_Bitmap, bitmap);
    saved = graphics::IGrSaveImage(file);
    v.width = w;
    v.height = h;
  }
  kit::WglSelect(kit::Gl_None);
  if (bitmap > 0) graphics::WBitmapDestroy(bitmap);
  kit::WDialogSelect(Main_Dialog);
  s.gl = kit::WglSelect(kit::Gl_Field, Main_Dialog, Drawing_Field, kit::Gl_Double_Buffer);
  return saved;
}

// The export under the chosen name, by the rule of the saves: a file there
// is replaced only after the user said Yes, a link is written through to
// its target, a read-only file is refused. A picture that cannot be
// written is said in a box, and a file of that name is kept as it was.
void Export(Studio& s) {
  std::string name = Chosen_File("Bitmap file|*.bmp|", kit::Save_Dialog | kit::Asks_Overwrite, "",
                                 "Save as Bitmap");
  if (name.empty()) return;
  if (!s.gl) {
    // The picture is the scene as OpenGL draws it: a view without OpenGL
    // (the headless and scripted ones) has none to write.
    const std::string why = "The picture cannot be written to " + name +
                            ": this view draws no OpenGL scene (run qd_studio in a window to export it)";
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, why, "Export Graphics");
    kit::Command_Not_Done(why);
    return;
  }
  if (std::filesystem::path(name).extension().empty()) name += ".bmp";
  std::string file = name;
  const kit::Exported exported =
      Picture_Ending(name)
          ? kit::Write_Export(
                name, Export_Words, [&s](const std::string& path) { return Draw_Export(s, path); }, file)
          : kit::Exported::Failed;
  if (exported != kit::Exported::Failed) return;
  std::error_code e;
  const bool kept = std::filesystem::exists(file, e);
  kit::WMessageBox(
      kit::Buttons_OK, kit::Icon_Stop, 1,
      "The picture could not be written to " + file +
          (Picture_Ending(name) ? std::string() : " (a picture is saved as .bmp, .png or .pcx)") +
          (kept ? ": the file there is kept as it was" : ""),
      "Export Graphics");
}

void Show(int dialog) {
  kit::WDialogSelect(dialog);
  kit::WDialogShow(-1, -1, 0, dialog == About_Dialog ? kit::Modal : kit::Modeless);
  State().focus = dialog;
}

}  // namespace

void Show_Help() {
  kit::WHelpSuitePage(kit::IOsSystemName() == "WIND" ? "Help/qdstudio.chm" : "Html/qdstudio.html");
}

bool Run_Command(int command) {
  Studio& s = State();
  vs::Rgba colour{};
  const vs::Cell_Frame* cell = vs::Scene_Cell_Frame();
  vs::Axes_Frame* axes = vs::Scene_Axes_Frame();
  switch (command) {
    case Exit_Command: return false;
    case Open_Command:
    case Open_Tool: Open(s); break;
    case Save_Command:
    case Save_Tool:
      if (s.file.empty() || !Is_Qst(s.file))
        Save_As(s);
      else
        Save(s, s.file);
      break;
    case Save_As_Command:
    case Save_As_Tool: Save_As(s); break;
    case Close_Command: Close(s); break;
    case Reload_Tool:
      if (s.file.empty()) break;
      vs::Load_Qst_Scene(s.file);
      Keep_Read_Text(s);
      Refresh_Dialogs();
      Show_Status(Status_Text(s));
      break;
    case Edit_Tool: Edit(s); break;
    case Export_Command: Export(s); break;
    case List_Moments_Command: List(s); break;
    case Manual_Command: Show_Help(); break;
    case About_Command: Show(About_Dialog); break;
    case Symmetry_Command: Show(Symmetry_Dialog); break;
    case Cell_Command: Show(Cell_Dialog); break;
    case Atoms_Command: Show(Atoms_Dialog); break;
    case Bonds_Command: Show(Bonds_Dialog); break;
    case Lattice_K_Command: Show(Magnetic_Dialog); break;
    case Mag_Operators_Command: Show(Mag_Operators_Dialog); break;
    case Graphics_Command: Show(Graphics_Dialog); break;
    case Lamp_Command: Show(Lamp_Dialog); break;
    case Box_Command: Show(Box_Dialog); break;
    case Axes_Command: Show(Axes_Dialog); break;
    case Moment_Shape_Command: Show(Moment_Dialog); break;
    case Background_Tool:
      if (Chosen_Colour(colour)) vs::View().clear = colour;
      break;
    case Hide_Cell_Tool:
      if (cell) vs::Set_Cell_Hidden(true, cell->multiple);
      break;
    case Single_Cell_Tool:
      if (cell) vs::Set_Cell_Hidden(false, false);
      break;
    case Multiple_Cells_Tool:
      if (cell) vs::Set_Cell_Hidden(false, true);
      break;
    case Cell_Colour_Tool:
      if (Chosen_Colour(colour)) vs::Set_Cell_Colour(colour);
      break;
    case Hide_Axes_Tool:
    case Show_Axes_Tool:
      if (axes) axes->hidden = command == Hide_Axes_Tool;
      break;
    case Hide_Atoms_Tool:
    case Show_Atoms_Tool:
      vs::Hide_All_Atoms(command == Hide_Atoms_Tool);
      Show_Atom_Details();
      break;
    case Hide_H_Tool:
    case Show_H_Tool:
      vs::Hide_Hydrogen_Atoms(command == Hide_H_Tool);
      Show_Atom_Details();
      break;
    case Hide_Bonds_Tool:
    case Show_Bonds_Tool:
      vs::Hide_All_Bonds(command == Hide_Bonds_Tool);
      Show_Bond_Details();
      break;
    case Hide_Moments_Tool:
    case Show_Moments_Tool: vs::Hide_All_Moments(command == Hide_Moments_Tool); break;
    case New_Tool:
      // The menu's New is greyed; its button, which cannot be, says why.
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1,
                       "No new structure is made here: open a structure file (Open File)", "New File");
      break;
    case Mag_Atoms_Command: {
      // The magnetic atoms have no dialog of their own: the box says where
      // they come from and how they are changed.
      const std::size_t n = vs::Mag_Atoms().size();
      const std::string where = s.file.empty() ? std::string("a viewer file") : s.file;
      kit::WMessageBox(
          kit::Buttons_OK, kit::Icon_Information, 1,
          (n == 0 ? std::string("No magnetic atoms")
                  : std::to_string(n) + " magnetic atom" + (n == 1 ? "" : "s")) +
              ": they are the MATOM and SKP lines of " + where +
              ". Edit *.qst file changes them, Reload File shows them; List magnetic moments lists "
              "their moments.",
          "Magnetic atoms");
      break;
    }
    default: break;  // New, Polyhedra: greyed
  }
  return true;
}

}  // namespace qd_studio::gui
