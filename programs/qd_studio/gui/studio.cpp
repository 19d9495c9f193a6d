/*
 * Runs one viewer session, from building the window to removing its work folder. Run_Session reads
 * the file named on the command line, then takes one message per turn and redraws after it. A
 * message either changes the view state in viewer::scene directly, as Drag does, or goes to the
 * command and dialog functions declared in state.hpp. A file enters the scene through Load, or
 * through Reread_When_Changed when the timer finds a new time stamp. Both paths are followed by
 * Keep_Read_Text, so that the next Save works from the text last read.
 */
#include "qd_studio/gui/studio.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/gl.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "qd_studio/gui/gl_draw.hpp"
#include "qd_studio/gui/state.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"
#include "viewer/scene/write.hpp"

namespace qd_studio::gui {

namespace vs = viewer::scene;

namespace {

// Continuous reading looks at the file's time stamp this often.
constexpr int Reread_Milliseconds = 500;

// State() hands out this one instance. Run_Session overwrites it with a fresh Studio, so a second
// session in the same process starts without the first one's file or modes.
Studio State_Of_Window;

// Does nothing without OpenGL. When the field can no longer be selected, s.gl turns false and the
// view keeps its last width and height.
void Measure_Canvas(Studio& s) {
  if (!s.gl) return;
  s.gl = kit::WglSelect(kit::Gl_Field, Main_Dialog, Drawing_Field, kit::Gl_Double_Buffer);
  if (s.gl) Canvas_Size(vs::View().width, vs::View().height);
}

void Redraw() { vs::Draw_Scene(); }

// The error_code overload does not throw. A file whose time cannot be read gives the default time,
// so two failed looks in a row compare equal and count as no change.
std::filesystem::file_time_type Stamp(const std::string& file) {
  std::error_code e;
  const auto t = std::filesystem::last_write_time(file, e);
  return e ? std::filesystem::file_time_type{} : t;
}

void Drag(Studio& s, int x, int y) {
  vs::View_State& v = vs::View();
  if (s.mouse_mode == 1) {
    const vs::V3 current = vs::Map_To_Trackball(x, y, v.width, v.height);
    v.quaternion = vs::Quaternion_Product(vs::Trackball_Rotation(s.drag_start, current), v.quaternion);
    v.matrix = vs::Quaternion_To_Matrix(v.quaternion);
    // The start moves along with the pointer, so each message adds just the turn since the last
    // one; a fixed start would apply the earlier part of the drag again.
    s.drag_start = current;
  } else if (s.mouse_mode == 2) {
    // One fixed step per message, however far the pointer went: three moves with growing y scale
    // by 1.05 three times, about 1.158 in all.
    v.scale *= y > s.last_y ? 1.05f : 0.95f;
    s.last_y = y;
  } else {
    vs::Move_View(s.last_x, s.last_y, x, y);
    s.last_x = x;
    s.last_y = y;
  }
}

}  // namespace

Studio& State() { return State_Of_Window; }

// Joins the file and the load remarks with "; ": "a.qst" with remarks x and y gives "a.qst; x; y".
// With no file the first remark stands without a separator.
std::string Status_Text(const Studio& s) {
  std::string text = s.file;
  for (const std::string& r : vs::Load_Remarks()) text += (text.empty() ? "" : "; ") + r;
  return text;
}

// Leaves the main dialog selected, so a caller working in another dialog has to select its own
// again.
void Show_Status(const std::string& text) {
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(Status_Line, text);
}

bool Load(Studio& s, bool new_view) {
  // A save of the file cut off is finished before the scene reads it.
  kit::Finish_Cut_Save(s.file);
  vs::View_State& v = vs::View();
  // A folder, a pipe or a device is never read (a file being rewritten
  // may be missing for a moment when it is read again).
  std::string why = new_view ? kit::Unreadable_File(s.file) : std::string();
  // The scene is read only if no reason against it was found. Without new_view no quaternion is
  // passed, and the rotation stays as the user turned it.
  if (why.empty() && !vs::Load_Qst_Scene(s.file, new_view ? &v.quaternion : nullptr, !new_view))
    why = vs::Load_Failure();
  if (!why.empty()) {
    // Nothing of it is shown: the view names no file.
    s.load_failure = why;
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, why, "Error Message");
    s.file.clear();
    s.text = kit::Text_File{};
    s.scene_read = false;
    return false;
  }
  s.scene_read = true;
  // The matrix is derived from the quaternion and has to follow it whenever the reading sets a new
  // one.
  if (new_view) v.matrix = vs::Quaternion_To_Matrix(v.quaternion);
  s.stamp = Stamp(s.file);
  Keep_Read_Text(s);
  return true;
}

bool Is_Qst(const std::string& file) {
  // The kind is the ending's, blanks after it aside: "job.qst " is a scene
  // (of that name, its blank kept).
  std::string upper = file.substr(0, file.find_last_not_of(' ') + 1);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The length test comes first: for a shorter name size() - 4 would wrap round to a huge
  // position.
  return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".QST") == 0;
}

// Call it after the scene is read, since the base lines are written from the scene in memory.
// Clearing first keeps an earlier file's lines from staying when this one is no .qst file or
// cannot be read.
void Keep_Read_Text(Studio& s) {
  s.text = kit::Text_File{};
  if (Is_Qst(s.file) && kit::Read_Text_File(s.file, s.text))
    s.text.base = vs::Qst_Lines(vs::View().quaternion);
}

bool Reread_When_Changed(const std::string& file, std::filesystem::file_time_type& stamp) {
  const auto now = Stamp(file);
  // A stamp that differs either way counts, so an older copy put in the file's place is read too.
  if (now == stamp) return false;
  const auto box = vs::Scene_Box();
  vs::Load_Qst_Scene(file, nullptr, true);
  vs::Set_Box_Limits(box[0], box[1], box[2], box[3], box[4], box[5]);
  // Takes the time seen before the reading: a write during it leaves a different stamp, and the
  // next look reads the file again.
  stamp = now;
  return true;
}

// The endings are looked for anywhere in the argument: "mno2" becomes "mno2.qst", while
// "a.qst.old" stays as it is. An empty name stays empty and means no file.
std::string Command_Line_File(const std::string& argument) {
  std::string name = kit::Argument_File(argument);
  std::string upper = argument;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!name.empty() && upper.find(".QST") == std::string::npos && upper.find(".VDF") == std::string::npos)
    name += ".qst";
  return name;
}

void Show_Startup_Picture() {
  const int width = kit::WInfoScreen(kit::Screen_Width), height = kit::WInfoScreen(kit::Screen_Height);
  kit::WDialogSelect(Startup_Dialog);
  // On a 1920 by 1080 screen this gives x = (1920 - 483) / 2 = 718 and y = (1080 - 427) / 2 + 42 =
  // 368, in whole numbers.
  kit::WDialogShow((width - Startup_Pixel_Width) / 2, (height - Startup_Pixel_Height) / 2 + Startup_Drop, 0,
                   kit::Modeless);
  kit::IOsWait(Startup_Time);
  kit::WDialogSelect(Startup_Dialog);
  kit::WDialogHide();
  // Run_Session shows the selected dialog next, which has to be the main one.
  kit::WDialogSelect(Main_Dialog);
}

int Run_Session(const kit::qt::View_Start& start) {
  kit::Use_Resources(&Studio_Resources());

  Studio& s = State();
  s = Studio{};
  if (!start.arguments.empty()) s.file = Command_Line_File(start.arguments[0]);
  kit::WindowOpen("QdStudio Ver-2.0", kit::Use_Default, kit::Use_Default, Main_Menu);
  kit::WindowToolbar(1, File_Toolbar);
  kit::WindowToolbar(2, Display_Toolbar);
  // Polyhedra are shown as the structure file gives them, with no dialog of
  // their own; no new structure is made here (File > New).
  for (const int c : {Polyhedra_Command, New_Command}) kit::WMenuSetState(c, kit::Item_Enabled, 0);
  kit::WDialogLoad(Main_Dialog);
  kit::WDialogPutRadioButton(Rotate_Mode);
  Load_Dialogs();
  Show_Startup_Picture();
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  kit::WMessageEnable(kit::Mouse_Move, true);
  kit::WMessageEnable(kit::Mouse_Button_Up, true);
  s.gl = kit::WglSelect(kit::Gl_Field, Main_Dialog, Drawing_Field, kit::Gl_Double_Buffer);
  // Without OpenGL (the windowless views) the scene is drawn into the
  // recorder.
  vs::Set_Draw_Table(s.gl ? Gl_Table() : vs::Recorder_Table());
  vs::Forget_Lists();
  if (s.gl) Init_Gl_View();
  Measure_Canvas(s);
  // A file that cannot be read is said; the window stays for another.
  if (!s.file.empty() && !Load(s, true)) kit::Start_File_Not_Read(s.load_failure);
  Refresh_Dialogs();
  Show_Status(Status_Text(s));
  Redraw();

  for (bool running = true; running;) {
    // The user's acts go to the dialog worked in last.
    if (s.focus != 0) kit::WDialogSelect(s.focus);
    const kit::Message m = kit::WMessage();
    kit::WDialogSelect(Main_Dialog);
    // Focus 0 stands for the main dialog; a message that names no dialog leaves the focus where it
    // was.
    if (m.dialog != 0) s.focus = m.dialog == Main_Dialog ? 0 : m.dialog;
    switch (m.type) {
      case kit::Menu_Select: running = Run_Command(m.value1); break;
      case kit::Push_Button:
        if (m.dialog == Main_Dialog || m.dialog == 0) {
          if (m.value1 == Reset_Shift) vs::View().shift_x = vs::View().shift_y = 0;
        } else if (m.value1 == Apply_Button) {
          Apply_Dialog(m.dialog);
        } else if (m.value1 == Help_Button) {
          Show_Help();
        } else {
          Dialog_Button(m.dialog, m.value1);
        }
        break;
      case kit::Mouse_Button_Down:
        vs::Begin_Fast_Drawing();
        // All the starting values are set whatever the mouse mode, so Drag finds a valid one in
        // each of its branches.
        s.drag_start = vs::Map_To_Trackball(m.x, m.y, vs::View().width, vs::View().height);
        s.last_x = m.x;
        s.last_y = m.y;
        s.button_down = true;
        break;
      case kit::Mouse_Button_Up:
        s.button_down = false;
        vs::End_Fast_Drawing();
        break;
      case kit::Mouse_Move:
        // Moves also arrive with no button held, and those must not turn the view.
        if (s.button_down) Drag(s, m.x, m.y);
        break;
      case kit::Expose:
      case kit::Resize: Measure_Canvas(s); break;
      case kit::Close_Request:
        // A settings dialog is only hidden, so it can be shown again without loading. Closing the
        // main window ends the loop, while any other child window is just closed.
        if (m.dialog != 0 && m.dialog != Main_Dialog) {
          kit::WDialogSelect(m.dialog);
          kit::WDialogHide();
          kit::WDialogSelect(Main_Dialog);
          s.focus = 0;
        } else if (s.editor_open && m.window == s.editor_window) {
          kit::WindowCloseChild(m.window);
          s.editor_open = false;
        } else if (m.window == kit::Main_Window) {
          running = false;
        } else {
          kit::WindowCloseChild(m.window);
        }
        break;
      case kit::Field_Changed: {
        if (m.dialog != 0 && m.dialog != Main_Dialog) {
          Dialog_Field_Changed(m.dialog, m.value1);
          break;
        }
        kit::WDialogSelect(Main_Dialog);
        kit::WDialogGetRadioButton(Rotate_Mode, s.mouse_mode);
        bool ticked = false;
        kit::WDialogGetCheckBox(Read_Continuous, ticked);
        // The mouse mode buttons bring this message too; comparing first keeps them from
        // restarting the timer or replacing the status line.
        if (ticked != s.continuous) {
          s.continuous = ticked;
          // The file is read again when its time stamp changes, looked at
          // on a timer rather than at every idle moment.
          kit::WMessageTimer(ticked ? Reread_Milliseconds : 0);
          Show_Status(ticked ? std::string("READ CONTINUOUS") : Status_Text(s));
        }
        break;
      }
      case kit::Timer_Expired:
        // After a failed Load the file name is blank, so the timer reads nothing until another
        // file is opened.
        if (s.continuous && !s.file.empty() && Reread_When_Changed(s.file, s.stamp)) {
          Keep_Read_Text(s);
          Show_Status("READ CONTINUOUS");
        }
        break;
      default: break;
    }
    if (s.gl)
      s.gl = kit::Gl_Active() ||
             kit::WglSelect(kit::Gl_Field, Main_Dialog, Drawing_Field, kit::Gl_Double_Buffer);
    Redraw();
  }
  kit::WMessageTimer(0);
  kit::WglSelect(kit::Gl_None);
  os::Remove_Work_Folder(s.work_folder);
  return 0;
}

const kit::qt::Program Windowed_Program{"qd_studio", "usage: qd_studio [file[.qst | .vdf]] [view options]", 1,
                                        Run_Session};

}  // namespace qd_studio::gui
