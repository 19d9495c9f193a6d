#include "platform/kit/qt/program.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "platform/records/run_files.hpp"

namespace kit::qt {

namespace {

constexpr int Help_Status = 0;
constexpr int Grab_Failed_Status = 1;
constexpr int Read_Failed_Status = 1;
constexpr int Start_File_Status = 1;
// The command line is accepted.
constexpr int Run_On = -1;

const std::string_view Script_Option = "-script=";
const std::string_view Grab_Option = "-grab=";
const std::string_view Scripted_Option = "-scripted";

bool Starts_With(const std::string& word, std::string_view start) { return word.rfind(start, 0) == 0; }

// A negative number ("-5", "-.5") is a plain argument, not an option.
bool Negative_Number(const std::string& word) {
  if (word.size() < 2) return false;
  const char c = word[1];
  return (c >= '0' && c <= '9') || (c == '.' && word.size() > 2 && word[2] >= '0' && word[2] <= '9');
}

bool View_Option(const std::string& word) {
  return word == Scripted_Option || Starts_With(word, Script_Option) || Starts_With(word, Grab_Option);
}

void Print_Usage(std::FILE* out, std::string_view usage) {
  std::fprintf(out, "%.*s\n%.*s\n", static_cast<int>(usage.size()), usage.data(),
               static_cast<int>(View_Options_Usage.size()), View_Options_Usage.data());
}

void Print_Error(std::string_view program, const std::string& why) {
  const std::string shown = Visible_Text(why);
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), shown.c_str());
}

int Refuse(const Program& program, const std::string& why) {
  Print_Error(program.name, why);
  Print_Usage(stderr, program.usage);
  return Refused_Status;
}

// Whether a file begins as a picture of the graphics does (PNG, BMP or
// PCX), or is empty.
bool Holds_A_Picture(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  const std::streamsize n = in.gcount();
  if (n == 0) return true;
  const std::string_view start(head, static_cast<std::size_t>(n));
  constexpr char Pcx_Maker = 10;
  return start.rfind("\x89PNG\r\n\x1a\n", 0) == 0 || start.rfind("BM", 0) == 0 || start[0] == Pcx_Maker;
}

// Why a -grab= picture cannot be written, empty when it can: its name does
// not end as a picture, its folder does not exist, it names a folder, it
// is a read-only file (which a rename of the new picture over it would
// replace) or a file that holds no picture (the name of an input, say, or
// a link to one). A picture is thus refused before the run writes
// anything; that it is no input of the run is checked again when it is
// put in place, by the file it is.
std::string Picture_Refusal(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(file);
  if (!graphics::Image_Ending(file)) return "-grab=" + file + ": a picture is saved as .png, .bmp or .pcx";
  // A name the system cannot look at (a loop of links on its way) is said
  // with its reason, never taken for one that is not there.
  const auto unknown = [&ec](const fs::file_status& s) { return ec && s.type() != fs::file_type::not_found; };
  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    const fs::file_status in = fs::status(folder, ec);
    if (unknown(in))
      return "-grab=" + file + ": the folder " + folder.string() + ": " + records::Reason_Text(ec.value());
    if (!fs::is_directory(in)) return "-grab=" + file + ": the folder " + folder.string() + " does not exist";
  }
  const fs::file_status status = fs::status(path, ec);
  if (unknown(status)) return "-grab=" + file + ": " + records::Reason_Text(ec.value());
  if (!fs::exists(status)) return {};
  if (fs::is_directory(status)) return "-grab=" + file + " names a folder";
  const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & writable) == fs::perms::none || ::access(file.c_str(), W_OK) != 0)
    return "-grab=" + file + ": the file is read-only; it is kept";
  if (!fs::is_regular_file(status) || !Holds_A_Picture(file))
    return "-grab=" + file + ": the file there holds no picture; it is kept";
  return {};
}

// The words before the end of the options ("--"), which are options or
// plain arguments, and those after it, which are plain arguments whatever
// they begin with.
std::pair<std::vector<std::string>, std::vector<std::string>> At_End_Of_Options(
    const std::vector<std::string>& args) {
  const auto end = std::find(args.begin(), args.end(), os::End_Of_Options);
  return {std::vector<std::string>(args.begin(), end),
          end == args.end() ? std::vector<std::string>() : std::vector<std::string>(end + 1, args.end())};
}

// Run_On when the program runs; otherwise the status after the usage.
int Checked_Command_Line(const Program& program, const std::vector<std::string>& all) {
  const auto [args, after] = At_End_Of_Options(all);
  for (const std::string& a : args)
    if (a == "-h" || a == "--help") {
      Print_Usage(stdout, program.usage);
      return Help_Status;
    }
  bool scripted = false, script = false;
  std::string grab;
  int plain = 0;
  std::string first_too_many;
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-' && !View_Option(a) && !Negative_Number(a))
      return Refuse(program, "unknown option " + a);
    if (a == Script_Option || a == Grab_Option) return Refuse(program, a + " names no file");
    scripted = scripted || a == Scripted_Option;
    script = script || (Starts_With(a, Script_Option) && a.size() > Script_Option.size());
    if (Starts_With(a, Grab_Option)) grab = a.substr(Grab_Option.size());
    if (!View_Option(a) && ++plain > program.most_arguments && first_too_many.empty()) first_too_many = a;
  }
  for (const std::string& a : after)
    if (++plain > program.most_arguments && first_too_many.empty()) first_too_many = a;
  if (scripted && !script) return Refuse(program, "-scripted needs a script of acts (-script=<file>)");
  if (!grab.empty() && scripted && !program.scripted_picture)
    return Refuse(program, "-grab= needs a window: on the scripted view (-scripted) " +
                               std::string(program.name) + " draws no picture");
  if (!grab.empty())
    if (const std::string why = Picture_Refusal(grab); !why.empty()) return Refuse(program, why);
  // The first plain argument, before the end of the options or after it.
  const auto first_plain = std::find_if(args.begin(), args.end(),
                                        [](const std::string& a) { return !View_Option(a); });
  const std::string first = first_plain != args.end() ? *first_plain
                            : after.empty()           ? std::string()
                                                      : after.front();
  const bool command = program.command_word != nullptr && plain > 0 && program.command_word(first);
  if (program.most_arguments != Any_Number_Of_Arguments && plain > program.most_arguments && !command)
    return Refuse(program,
                  "too many arguments (" + std::to_string(plain) + "): " + first_too_many + " is not taken");
  return Run_On;
}

// The program and the view its session runs on (for a stop inside it).
std::string_view Running_Program;
bool Running_Scripted = false;

// A read the system fails ends the program, as it ends a console program's
// run: said in a box and where a shell that started the program sees it,
// with status 1, once the edits left in an editor window are offered for
// saving.
void Stop_On_Read_Failure(const std::string& failure) {
  const std::size_t colon = failure.rfind(": ");
  const std::string text = "The file " + failure.substr(0, colon) +
                           (records::Failure_Of_Writing(failure) ? " could not be written"
                                                                 : " could not be read") +
                           (colon == std::string::npos ? std::string() : ": " + failure.substr(colon + 2));
  Print_Error(Running_Program, text);
  WMessageBox(Buttons_OK, Icon_Stop, 1, text, "Error Message");
  Offer_Editor_Saves();
  Stop_View(Running_Scripted);
  graphics::Release_Font_Caches();
  std::exit(Read_Failed_Status);
}

}  // namespace

const std::string_view View_Options_Usage =
    "view options:\n"
    "  -script=<file>   the user's acts played from a script file\n"
    "  -scripted        on the scripted view, without a window (needs -script=)\n"
    "  -grab=<picture>  the window saved as a picture at the end\n"
    "  --               the end of the options: a file after it may begin with -";

View_Start Split_View_Options(const std::vector<std::string>& all) {
  View_Start start;
  const auto [args, after] = At_End_Of_Options(all);
  for (const std::string& a : args)
    if (Starts_With(a, Script_Option))
      start.script = a.substr(Script_Option.size());
    else if (Starts_With(a, Grab_Option))
      start.grab = a.substr(Grab_Option.size());
    else if (a == Scripted_Option)
      start.scripted = true;
    else
      start.arguments.push_back(a);
  start.arguments.insert(start.arguments.end(), after.begin(), after.end());
  return start;
}

bool Save_View_Picture(const View_Start& start, const std::string& file, std::string* reason) {
  if (!start.scripted) {
    Set_Grab(file);
    return Take_Grab(reason);
  }
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  // A picture with other names (hard links) is written to all of them.
  std::string why, kept_at;
  const kit::Names_Kept saved = kit::Write_Keeping_Names(
      file, [&why](const std::string& path) { return graphics::IGrSaveImage(path, &why); }, why, kept_at);
  if (saved == kit::Names_Kept::Cut) why += "; the whole picture is kept in " + kept_at;
  if (saved != kit::Names_Kept::Written && reason) *reason = why;
  return saved == kit::Names_Kept::Written;
}

int Run_View(const Program& program, const View_Start& given) {
  // A relative picture is one of the folder the program started in,
  // wherever the session goes meanwhile.
  View_Start start = given;
  start.grab = Picture_Path(start.grab);
  Share_OpenGL_Contexts(program.opengl);
  // The files of the run are told by the file each is, as a console
  // program's are: what it reads is an input (the script among them), which
  // its outputs and the picture never replace.
  records::Guard_Inputs(true);
  records::Note_Input(start.script);
  if (std::string error; !Start_View(start.script, start.scripted, error)) {
    Print_Error(program.name, error);
    records::Guard_Inputs(false);
    return Refused_Status;
  }
  Running_Program = program.name;
  Running_Scripted = start.scripted;
  records::Set_Read_Failure_Stop(Stop_On_Read_Failure);
  const bool grab = !program.saves_grab && !start.grab.empty();
  if (grab && !start.scripted) Set_Grab(start.grab);
  (void)Start_Files_Not_Read(true);
  int status = program.session(start);
  // The file the program was given could not be read: the run did not do
  // what it was asked, whatever the session did after the box.
  for (const std::string& why : Start_Files_Not_Read(true)) {
    Print_Error(program.name, why);
    if (status == 0) status = Start_File_Status;
  }
  if (grab) {
    // On a window the picture is what the user saw; without one, the image
    // the program drew for its main window.
    std::string why;
    if (!(start.scripted ? Save_View_Picture(start, start.grab, &why) : Take_Grab(&why))) {
      Print_Error(program.name,
                  "the picture could not be saved in " + start.grab + (why.empty() ? "" : ": " + why));
      if (status == 0) status = Grab_Failed_Status;
    }
  }
  // Edits left unsaved in an editor window are the user's to keep.
  Offer_Editor_Saves();
  records::Set_Read_Failure_Stop(nullptr);
  Stop_View(start.scripted);
  graphics::Release_Font_Caches();
  records::Guard_Inputs(false);
  return status;
}

int Run_Program(const Program& program, const std::vector<std::string>& args) {
  if (const int refused = Checked_Command_Line(program, args); refused != Run_On) return refused;
  return Run_View(program, Split_View_Options(args));
}

int Run_Program(const Program& program, int argc, char** argv) {
  return Run_Program(program, std::vector<std::string>(argv + 1, argv + argc));
}

}  // namespace kit::qt
