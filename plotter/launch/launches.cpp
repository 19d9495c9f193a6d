// The commands that start other programs.
#include "plotter/launch/launches.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/kit/editor.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/os/os.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/launch/paircalc_job.hpp"
#include "plotter/launch/programs.hpp"
#include "plotter/launch/runs.hpp"
#include "plotter/peaks/detect.hpp"
#include "vdl/common/text.hpp"

namespace plotter::launch {

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;

// Menu command numbers are turned here into started programs, opened documents and edited files.
// Launch_Command is the entry: a case gathers its file from a chooser, the current control file or
// the Docs folder, builds a vector of words and hands it to Start_Program, or leaves the work to a
// helper such as Export_And_Run or Profile_Run. ITO15 reads its input under a fixed name, so a
// copy comes before its start. The state kept between calls is the internal editor's window
// handle: Edit_File sets it, Editor_Message clears it on a close request, and 0 means that no
// window is open.
int editor_window = 0;

// The input file of the indexing programs, in the working folder.
constexpr const char* Ito_Input = "ito_inp.dat";

// The error_code overload does not throw, so a missing folder or a refused access simply counts as
// "not there". A directory of that name does not count as a file either.
bool Exists(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

const auto& Environment() { return en::Preferences().environment; }

// A command of the preferences (its words) on files.
std::vector<std::string> Words_With(const std::string& command, const std::vector<std::string>& files) {
  return On_Files(Command_Words(command), files);
}

// A program with its file when the file is not blank.
std::vector<std::string> With_Argument(const std::string& program, const std::string& file) {
  // A blank name becomes an empty list, not a list with one blank name, so the program is not
  // handed an empty argument.
  return On_Files({program}, vdl::Used(file).empty() ? std::vector<std::string>() : std::vector{file});
}

// A file chooser: the chosen name, or "" when cancelled.
std::string Choose(const char* filter, const char* title, int flags = kit::Load_Dialog) {
  std::string name;
  kit::WSelectFile(filter, flags, name, title);
  // The name counts only after the dialog reports OK. Callers take the blank result as "do
  // nothing", which also covers an OK with a blank name.
  if (kit::WInfoCommonDialog() != kit::Common_OK) return {};
  return vdl::Trimmed(name, vdl::Trim::Both);
}

// A file opened in the internal editor's window or in the editor program
// of the preferences.
void Edit_File(const std::string& file) {
  if (Environment().use_internal_editor) {
    // The window of the file edited before is closed first, so one handle is enough to follow the
    // editor.
    if (editor_window > 0) kit::WindowCloseChild(editor_window);
    kit::Child_Options o;
    o.width = 600;
    o.height = 400;
    editor_window = kit::WindowOpenChild("Spectrel text editor", o);
    // A negative handle means that the window did not open. It is put back to 0 so that
    // Editor_Window keeps its meaning of "0 when closed".
    if (editor_window < 0) {
      editor_window = 0;
      Error_Box("The text editor's window cannot be opened");
      return;
    }
    kit::WindowSelect(editor_window);
    kit::WEditFile(file);
    return;
  }
  // The editor program is not waited for, so the plotter stays usable while it is open.
  Start_Program(
      Words_With(Environment().text_editor, file.empty() ? std::vector<std::string>() : std::vector{file}),
      false);
}

// A document of the suite's Docs folder: that of the preferences' suite
// folder, else the data folder's of the tree the plotter runs from, never
// the working folder's nor the root's.
std::string Document(const char* name) {
  // Suite_Folder comes without a trailing separator, so one is added: with "/" a suite folder
  // "/opt/suite" gives "/opt/suite/Docs/quandrel.ins". The folder found by
  // os::Suite_Folder_Holding is followed directly by "Docs", so it has to bring its own separator.
  const char sep = en::Config().path_separator;
  const std::string suite = Suite_Folder();
  return (suite.empty() ? os::Suite_Folder_Holding("Docs") + "Docs" : suite + sep + "Docs") + sep + name;
}

// The copy of a peak list or chosen file as the ITO15 input: over an
// existing one only after a Yes. True when the copy is there.
bool Copy_To_Ito_Input(const std::string& file) {
  std::error_code ec;
  // The question comes up only when a different file would be lost. The comparison is of the files
  // themselves, not of their spelling: "./ito_inp.dat" is the same file and needs no question.
  if (Exists(Ito_Input) && !fs::equivalent(file, Ito_Input, ec)) {
    kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2,
                     std::string(Ito_Input) + " of the working folder is replaced by " + Bare_Name(file) +
                         ". Do you want to go on?",
                     "Run ITO15");
    if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return false;
  }
  // A file that already is the input must not be copied onto itself. When no ito_inp.dat exists
  // yet, the comparison yields false and the copy goes on.
  if (fs::equivalent(file, Ito_Input, ec)) return true;
  // The error state is cleared first, so that the test below speaks of this copy and not of an
  // earlier call.
  kit::WClearError();
  kit::IOsCopyFile(file, Ito_Input);
  if (kit::WInfoError() != kit::Err_None) {
    Error_Box("The file " + file + " cannot be copied to " + Ito_Input);
    return false;
  }
  return true;
}

// Whatever is not a Yes counts as a No.
bool Asked_Yes(const std::string& question, const std::string& title) {
  kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2, question, title);
  return kit::WInfoDialog(kit::Dialog_Last_Answer) == kit::Answer_Yes;
}

// A peak export and, after a Yes, the indexing program on the file written.
void Export_And_Run(int command) {
  const en::Configuration& c = en::Config();
  // The last branch stands for Wavefind, as the default case of the switch below does, so a new
  // export command needs an entry in both places.
  const char* format = command == en::Cmd_Save_Peaks_Dicvol  ? "DicvolFormat"
                       : command == en::Cmd_Save_Peaks_Ito   ? "ItoFormat"
                       : command == en::Cmd_Save_Peaks_Treor ? "TreorFormat"
                                                             : "wavefindFormat";
  std::string message, written;
  if (!peaks::Export_Peaks(format, message, &written)) {
    // A cancelled export also returns false, but the user chose it, so it ends without an error
    // box.
    if (message != "Cancelled") Error_Box(message);
    return;
  }
  switch (command) {
    case en::Cmd_Save_Peaks_Dicvol:
      if (Asked_Yes("Do you want to run DICVOL06?", "Running DICVOL06"))
        Start_Program(On_Files({c.dicvol_program}, {written}), true);
      break;
    case en::Cmd_Save_Peaks_Treor:
      if (Asked_Yes("Do you want to run TREOR90?", "Running TREOR90"))
        Start_Program(On_Files({c.treor_program}, {written}), true);
      break;
    case en::Cmd_Save_Peaks_Ito:
      // The copy is tried only after the Yes, and the program starts only when the copy is there.
      // It receives the fixed input name, not the name of the exported file.
      if (Asked_Yes("Do you want to run ITO15?", "Running ITO15") && Copy_To_Ito_Input(written))
        Start_Program(On_Files({c.ito_program}, {Ito_Input}), true);
      break;
    default:
      // Wavefind is started through the console prefix and not waited for, while the three other
      // indexing programs hold the plotter until they end.
      if (Asked_Yes("Do you want to run Wavefind?", "Running Wavefind"))
        Start_Program(On_Files({Suite_Program(Program_Wavefind)}, {written}), false, true);
      break;
  }
}

void Sequential_Command() {
  Sequential_Run run;
  std::string message;
  // On success run.words holds the arguments that follow the refinement program in the start
  // below.
  if (!Write_Sequential_Batch(run, message)) {
    if (message != "Cancelled") Error_Box(message);
    return;
  }
  // The refinement program is the suite's, whatever name the preferences give it.
  Start_Program(os::Suite_Start({Suite_Program(Environment().refinement_program)}, run.words), true);
  // The start above waits, so the plot is restored only once the run has ended or has failed to
  // start.
  en::Plot_Restore();
}

}  // namespace

std::string Explorer_Program() { return "xdg-open"; }
// The text may hold several words, as "open -a Terminal" does, so the caller splits it with
// Command_Words before a start.
std::string Console_Program() { return en::Config().os_tag == "MACO" ? "open -a Terminal" : "xterm"; }

std::string Companion_File(const std::string& suffix) {
  const std::string pcr = vdl::Trimmed(en::Config().last_job, vdl::Trim::Both);
  // The dot is looked for in the bare name only. A control file "/data.v2/run" therefore has no
  // extension and no companion, although its folder has a dot.
  if (pcr.empty() || Bare_Name(pcr).find('.') == std::string::npos) return {};
  // The suffix is appended as it stands and need not be an extension: "/work/sample.pcr" with
  // "1.qst" gives "/work/sample1.qst".
  const std::string name = Without_Extension(pcr) + suffix;
  return Exists(name) ? name : std::string();
}

bool Editor_Message(const kit::Message& m) {
  // With no editor window open, no message is claimed, whatever window number it carries.
  if (editor_window <= 0 || m.window != editor_window) return false;
  if (m.type == kit::Close_Request) {
    kit::WindowCloseChild(editor_window);
    editor_window = 0;
  }
  // The other messages of this window are claimed too, though nothing is done with them here.
  return true;
}

int Editor_Window() { return editor_window; }

bool Launch_Command(int command) {
  const en::Configuration& c = en::Config();
  const auto& e = Environment();
  std::string file;
  switch (command) {
    case 40128: Start_Program(Command_Words(Console_Program()), false); return true;
    case 40132: {
      std::string here;
      kit::IOsDirName(here);
      Start_Program(On_Files({Explorer_Program()}, {here}), false);
      return true;
    }
    case 40107: Edit_File(""); return true;
    case 40104: Edit_File(vdl::Trimmed(c.last_job, vdl::Trim::Both)); return true;
    case 40225:
      file = Choose("Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|", "Select PIK/NEW file to open");
      if (!file.empty()) Edit_File(file);
      return true;
    case 40135: Profile_Run(false); return true;
    case 40207:
      file = Choose("Select a VDF file (*.vdf)|*.vdf|", "Run Paircalc program",
                    kit::Load_Dialog | kit::Dir_Change);
      if (!file.empty()) Profile_Run(true, file);
      return true;
    case 40213: {
      bool run = false;
      // run becomes true only through the dialog's Run button. A plain Save writes the job but
      // starts nothing, and after a Run file holds a bare name, to be found in the working folder.
      Prepare_Paircalc_VDF(file, run);
      if (run) Profile_Run(true, file);
      return true;
    }
    case 40161: Sequential_Command(); return true;
    case 40117:
      Start_Program(With_Argument(Suite_Program(Program_Kadix), vdl::Trimmed(c.last_job, vdl::Trim::Both)),
                    false);
      return true;
    case 40129:
      // When the control file has no .vdf companion the name is blank, and the program starts
      // without a file.
      Start_Program(With_Argument(Suite_Program(c.bond_valence_program), Companion_File(".vdf")), false);
      return true;
    case 40142: Start_Program({Suite_Program(Program_Modalis)}, false); return true;
    case 40134:
      Start_Program(With_Argument(Suite_Program(Program_Mapdens), Companion_File(".inp")), false);
      return true;
    case 40108:
      Start_Program(With_Argument(Suite_Program(Program_Studio), Companion_File("1.qst")), false);
      return true;
    case 40188:
      file = Choose("Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", "Run DICVOL06 program");
      if (!file.empty()) Start_Program(On_Files({Suite_Program(c.dicvol_program)}, {file}), false);
      return true;
    case 40192:
      file = Choose("Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program");
      // A cancelled chooser or a No to the replacement ends the command quietly. Unlike the run
      // after a peak export, this start is not waited for.
      if (!file.empty() && Copy_To_Ito_Input(file))
        Start_Program(On_Files({Suite_Program(c.ito_program)}, {Ito_Input}), false);
      return true;
    case 40178:
      file = Choose("Select Wavefind file (*.sat)|*.sat;*.vdf|", "Run WAVEFIND program");
      if (!file.empty()) Start_Program(On_Files({Suite_Program(Program_Wavefind)}, {file}), false, true);
      return true;
    case 40193:
      file = Choose("Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program");
      if (!file.empty()) Start_Program(On_Files({Suite_Program(c.treor_program)}, {file}), false);
      return true;
    case 40197:
      file = Choose("Select Runfetch file (*.inp)|*.inp|", "Run Runfetch program");
      if (!file.empty())
        Start_Program(On_Files({Suite_Program(Program_Runfetch), "-fil"}, {file}), false, true);
      return true;
    case en::Cmd_Save_Peaks_Dicvol:
    case en::Cmd_Save_Peaks_Ito:
    case en::Cmd_Save_Peaks_Treor:
    case en::Cmd_Save_Peaks_Wavefind: Export_And_Run(command); return true;
    case 40076:
      Start_Program(Words_With(e.text_editor, {Document("spectrel-2006_news.txt")}), false);
      return true;
    case 40082: Start_Program(Words_With(e.text_editor, {Document("quandrel.ins")}), false); return true;
    case 40121: Start_Program(Words_With(e.text_editor, {Document("qd2k.inf")}), false); return true;
    case 40084: Start_Program(Words_With(e.web_navigator, {Document("qd_frame.htm")}), false); return true;
    case 40156:
      Start_Program(Words_With(e.web_navigator, {Document("Quandrel_News.htm")}), false);
      return true;
    case 40085:
      Start_Program(Words_With(e.pdf_reader, {Document("Quandrel_Manual.pdf")}), false);
      return true;
    case 40086:
      Start_Program(Words_With(e.pdf_reader, {Document("Manual_QD_Studio.pdf")}), false);
      return true;
    case 40130:
    case 40079:
    case 40080:
      // The suite's pages are its own documents.
      Start_Program(Words_With(e.web_navigator, {Document("qd_frame.htm")}), false);
      return true;
    // False means only that the number is not one of these commands. A cancelled chooser or a
    // failed start still returns true, because the command was recognized and dealt with here.
    default: return false;
  }
}

}  // namespace plotter::launch
