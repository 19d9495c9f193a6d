#pragma once
// The viewer's window state shared by its message loop, its commands and
// its dialogs.
#include <array>
#include <filesystem>
#include <string>

#include "platform/kit/saves.hpp"

namespace qd_studio::gui {

struct Studio {
  std::string file;          // the scene's file (blank: none)
  std::string load_failure;  // why the last file was not read
  // A scene was read from the last file opened: a session whose file could
  // not be read has nothing to save.
  bool scene_read = false;
  int mouse_mode = 1;
  bool button_down = false;
  int last_x = 0, last_y = 0;
  std::array<float, 3> drag_start{};
  bool gl = false;
  bool continuous = false;
  std::filesystem::file_time_type stamp{};
  // The editor window of Edit: its handle and the file it holds.
  bool editor_open = false;
  int editor_window = -1;
  std::string editor_file;
  std::string listing_file;  // the moment listing shown, in work_folder
  std::string work_folder;   // this run's folder, removed at the end
  int focus = 0;             // the dialog the user works in
  // The scene's .qst file as read or last saved, for a Save that keeps its
  // lines and asks before writing over what another program wrote since.
  kit::Text_File text;
};
Studio& State();

// The file of the scene read anew: with new_view its view keywords set
// the rotation. False, said in a box and s.file blank, when it cannot be
// read or holds no structure.
bool Load(Studio& s, bool new_view);
// The scene's file as read now, and the writer's lines of the scene read
// from it, for the next Save (a structure file keeps none: its save is a
// .qst file of its own).
void Keep_Read_Text(Studio& s);
bool Is_Qst(const std::string& file);
void Show_Status(const std::string& text);
std::string Status_Text(const Studio& s);

// The commands of the menu and the toolbars; false for Exit.
bool Run_Command(int command);
void Show_Help();

// The settings dialogs and the list editors.
void Load_Dialogs();
void Refresh_Dialogs();
// Push button 1 (Enter) of a dialog.
void Apply_Dialog(int dialog);
// Another push button of a dialog (Insert, Delete).
void Dialog_Button(int dialog, int button);
void Dialog_Field_Changed(int dialog, int field);
void Show_Atom_Details();
void Show_Bond_Details();

}  // namespace qd_studio::gui
