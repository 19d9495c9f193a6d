#pragma once
// The start of every windowed program. Its command line holds its plain
// arguments and the view options: -script=<file> (the user's acts played
// from a script file), -scripted (on the scripted view, without a window;
// it needs a script) and -grab=<picture> (the window saved as a picture at
// the end). "--" ends the options: every word after it is a plain argument,
// a file named "-x.pcr" too. -h and --help print the usage; any other
// argument beginning with "-" before it, a -scripted without a script and
// more plain arguments than the
// program takes (unless the first is a command word of the program's that
// takes the words after it) are refused with the usage, and so are a -grab= picture
// that cannot be written (a name that does not end as a picture, its folder
// missing, a folder, a read-only file or one that holds no picture: never
// replaced) and -grab= on the scripted view of a program that draws no
// picture there. The run's files are guarded as a console program's are
// (platform/records/run_files.hpp): the picture, put in place through a
// temporary, never replaces an input of the run. Otherwise the view is started,
// the program's session runs on it and the view is ended.
#include <string>
#include <string_view>
#include <vector>

namespace kit::qt {

// The command line split: the plain arguments in their order and the view
// options.
struct View_Start {
  std::vector<std::string> arguments;
  std::string script, grab;
  bool scripted = false;
};

// The session of a program on the started view; returns the exit status.
using Session = int (*)(const View_Start& start);

// No limit on the number of plain arguments.
inline constexpr int Any_Number_Of_Arguments = -1;

// A windowed program: its name (in its messages), its usage lines without
// those of the view options (separated by "\n"), the plain arguments it
// takes at most and its session. The picture of -grab= (a relative name
// in the folder the program started in, the session given it from there)
// is what the user sees when the script has run out (or after the session
// without one), unless the session saves its own. A program that draws no OpenGL starts
// without an OpenGL context (which costs a start a good part of its time).
// A program whose main window is a picture it draws itself (a plot, a map)
// has that picture on the scripted view too; the others have none there,
// and -grab= with -scripted is refused.
struct Program {
  std::string_view name;
  std::string_view usage;
  int most_arguments = 0;
  Session session = nullptr;
  bool saves_grab = false;
  bool opengl = true;
  bool scripted_picture = false;
  // A first plain argument that is a command word taking the words after
  // it, however many (the refinement program's "seq" of a series): with
  // it most_arguments does not hold. nullptr: there is none.
  bool (*command_word)(std::string_view first) = nullptr;
};

// The usage lines of the view options, added to every windowed program's.
extern const std::string_view View_Options_Usage;

// The status of a refused command line and of a script that cannot be read.
inline constexpr int Refused_Status = 2;

// The view options taken out of a command line, unchecked.
View_Start Split_View_Options(const std::vector<std::string>& args);

// The program on the command line argv[1..argc-1]: the usage (status 0 for
// help, Refused_Status for a refused line) or the status of Run_View.
int Run_Program(const Program& program, int argc, char** argv);
int Run_Program(const Program& program, const std::vector<std::string>& args);

// Saves in file, now, the picture -grab= saves: on a window the windows a
// user sees (the main window and the dialogs over it), on the scripted view
// the image of the main window. False when there is none or it cannot be
// written (*reason, when given, says why). For a program that saves its
// own picture and has none to save.
bool Save_View_Picture(const View_Start& start, const std::string& file, std::string* reason = nullptr);

// Starts the view the start asks for, runs the program's session, saves the
// picture of -grab=, ends the view. Refused_Status, with the script's error,
// when the script cannot be read; 1 when the picture cannot be saved.
int Run_View(const Program& program, const View_Start& start);

}  // namespace kit::qt
