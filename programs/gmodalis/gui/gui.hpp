#pragma once
// The windows of gmodalis: the main window whose client area is the job
// dialog, its menu, toolbar and status bar, the commands (New, Open, Save,
// Save as, Run, the result views and the help) and the transfers between
// the dialog and the job record (gmodalis/job), which never includes them.
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/saves.hpp"

namespace gmodalis::gui {

inline constexpr int Main_Menu = 30001, Main_Toolbar = 30101;
inline constexpr int Cmd_File = 40001, Cmd_Run = 40002, Cmd_Help = 40003, Cmd_Exit = 40004, Cmd_New = 40005,
                     Cmd_Open = 40006, Cmd_View_Bsr = 40007, Cmd_Save = 40008, Cmd_Save_As = 40009,
                     Cmd_View_Qd = 40010, Cmd_Exit_File = 40011, Cmd_Results = 40012, Cmd_Edit_Input = 40102;
inline constexpr int Dlg_Main = 101;
inline constexpr int Fld_Banner = 1024, Fld_Code = 1002, Fld_Directory = 1022, Fld_Browse = 1023,
                     Fld_Title = 1004, Fld_Space_Group = 1006, Fld_K = 1007, Fld_Zone = 1012,
                     Fld_Polar = 1015, Fld_Axial = 1016, Fld_Full_Pir = 1025, Fld_Extended = 1028,
                     Fld_Atoms = 1020, Fld_Sublattices = 1026, Fld_In_Cell = 1017, Fld_Atom_Grid = 1013,
                     Fld_Short = 1027, Fld_Help = 9;

const kit::Resource_Table& Gmodalis_Resources();

struct Program_State {
  // The program Run starts: when blank at the start of a session, modalis
  // beside gmodalis (or in its build folder), else "modalis" on PATH.
  std::string modalis;
  bool pir_loaded = false;   // the database is read once a run
  std::string last_message;  // the text of the last box shown
  // The input file as read or last written, for a save that keeps its lines
  // and asks before writing over what another program wrote since.
  kit::Text_File file;
  // Why the file was refused when it was opened (its file, line and field),
  // empty when it was not: a Save or Run then says it again and writes
  // nothing, so that the line refused is neither kept in a file written
  // nor run elsewhere in it.
  std::string refused;
  // The last Run could not be made, or modalis ended it in error: the
  // session ends with status 1, as a shell that started it sees.
  bool last_run_failed = false;
  // The ending of the name the input file was read or saved by after its
  // code (".smb"; "job.smb " is the file of that name, its blank kept).
  std::string input_ending = ".smb";
};
extern Program_State State;

// The start: system word, separator, job path and code from the command
// line (cut at the last "." of the file's name). A name without an
// extension names no input file: the message that says so, "" otherwise.
std::string Take_Argument(const std::vector<std::string>& arguments);
void Open_Main_Window();

// The job record and the main dialog.
void Fill_Main_Dialog();
void Read_Main_Dialog();  // sets Job.error when a check fails
void Update_Atom_Rows();

// The input file: read at Job.job_path + ".smb" (false, said in a box,
// when it cannot be read or holds no job), written under the code.
bool Load_Input_File();
void Write_Input_File();
void Write_Input_File_As();

// modalis on the job written (false, the box shown, when it did not start
// or ended in error: its reason with the lines of the file as the user read
// it, as_read), the job file with an extension in a text-editor window, the
// help.
bool Run_Modalis(const std::vector<std::string>& as_read);
void View_Job_File(const std::string& extension);
void Show_Help();

// A command; false when the program is to end.
bool Do_Command(int command);
bool Handle_Message(const kit::Message& m);
void Run_Message_Loop();
// The session between the start of the view and its stop: its status, 1
// when its last Run failed.
int Run_Session(const std::vector<std::string>& arguments);

// The program on its command line: its usage and its session on the view.
extern const kit::qt::Program Windowed_Program;

}  // namespace gmodalis::gui
