// The refinement and pair-distribution runs.
#include "plotter/launch/runs.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/prf_reader.hpp"
#include "plotter/launch/internal.hpp"
#include "plotter/launch/programs.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/xspace/xspace.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::launch {

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;

std::string script_file;
// The data file proposed by the next data-file chooser.
std::string last_data_file;

bool Exists(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

std::string Field(int id) {
  std::string text;
  kit::WDialogGetString(id, text);
  return vdl::Trimmed(text, vdl::Trim::Both);
}

// A word as the shell reads it back: bare when it holds only safe
// characters, else between single quotes.
std::string Shell_Word(const std::string& word) {
  bool safe = !word.empty();
  for (const char c : word)
    if (!(std::isalnum(static_cast<unsigned char>(c)) ||
          std::string_view("_./-=:,+@%").find(c) != std::string_view::npos))
      safe = false;
  if (safe) return word;
  std::string q = "'";
  for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The script of the sequential run: the program the toolbar button runs
// and the run's words, as a shell or batch file.
bool Write_Script(const std::string& file, const Sequential_Run& run, std::string& message) {
  const bool windows = en::Config().os_tag == "WIND";
  const std::string program = Suite_Program(en::Preferences().environment.refinement_program);
  std::vector<std::string> lines;
  if (windows) {
    lines.push_back(program + " " + run.line);
  } else {
    std::string line;
    for (const std::string& w : os::Suite_Start({program}, run.words))
      line += (line.empty() ? "" : " ") + Shell_Word(w);
    lines = {"#!/bin/sh", line};
  }
  if (records::Write_Text_File(file, lines) != records::Ok) {
    message = "The script file " + file + " cannot be written";
    return false;
  }
  std::error_code ec;
  if (!windows)
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
  return true;
}

// Serves the dialog's push buttons until OK (true) or Cancel.
bool Serve_Sequential() {
  for (;;) {
    const int button = detail::Next_Button();
    if (button == 1) return true;
    if (button == 0 || button == 2) return false;
    std::string name;
    if (button == 1400) {
      kit::WSelectFile("Input PCR File (*.pcr)|*.pcr|", kit::Load_Dialog | kit::Dir_Change, name,
                       "Select PCR file");
      if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) continue;
      const std::string code = Without_Extension(vdl::Trimmed(name, vdl::Trim::Both));
      script_file = code + (en::Config().os_tag == "WIND" ? "_QDseq.bat" : "_QDseq.sh");
      // The chooser made the file's folder the working folder: the run
      // names the control file there.
      kit::WDialogPutString(1326, Bare_Name(code));
    } else if (button == 1711) {
      kit::WSelectFile("Input temp File |*.*|", kit::Load_Dialog | kit::Dir_Change, name,
                       "Select Temperature file");
      if (kit::WInfoCommonDialog() != kit::Common_OK || vdl::Used(name).empty()) continue;
      kit::WDialogPutString(1674, Bare_Name(vdl::Trimmed(name, vdl::Trim::Both)));
    }
  }
}

// Reads a control file's first lines: true when the run needs no data file
// (NPATT in the first four lines, or a job type of 2 or 3 after "!Job" in
// the first six). A file that cannot be read, or ends early, matches
// nothing there; it is read whole through the records, so that a read the
// system fails is no end of it.
bool Needs_No_Data(const std::string& pcr) {
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(pcr, lines) != records::Ok) return false;
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
    if (lines[i].find("NPATT") != std::string::npos) return true;
  for (std::size_t i = 0; i < lines.size() && i < 6; ++i) {
    if (lines[i].find("!Job") == std::string::npos) continue;
    if (i + 1 >= lines.size()) return false;
    int job = 0;
    if (vdl::strings::Read_Line_Values(lines[i + 1], {job}).status != records::Ok) return false;
    return std::abs(job) == 2 || std::abs(job) == 3;
  }
  return false;
}

// Reads the profile file into the next place of the list: true when read.
bool Load_Run_Profile(const std::string& prf, bool set_xspace) {
  profiles::Plot_Profile_List& list = profiles::List();
  if (list.nperfiles >= profiles::Max_Profiles) {
    Error_Box("No more than " + std::to_string(profiles::Max_Profiles) + " profiles can be loaded");
    return false;
  }
  const auto slot = static_cast<std::size_t>(list.nperfiles + 1);
  profiles::Plot_Profile& p = list.profiles[slot];
  profiles::Plot_Profile_File& f = list.files[slot];
  std::string message;
  if (!files::Read_Prf_File(prf, p, f, message)) {
    // A file that does not read names its fault (line and field) below.
    Error_Box(message.rfind("ERROR 00", 0) == 0
                  ? "PRF File not found"
                  : "Unknown PRF Format\r" + vdl::Trimmed(prf, vdl::Trim::Both) + ": " + message);
    profiles::Clear_Profile(p);
    profiles::Clear_Profile_File(f);
    return false;
  }
  list.nperfiles = static_cast<int>(slot);
  if (set_xspace) xspace::Set_Present_Xspace(p.x_variable, xspace::Take_Gr_Scale(p, true));
  return true;
}

}  // namespace

const std::string& Script_File() { return script_file; }

bool Refinement_In_Console() {
  const std::string bare = Bare_Name(
      vdl::Trimmed(en::Preferences().environment.refinement_program, vdl::Trim::Both));
  return bare.empty() || (bare[0] != 'w' && bare[0] != 'W');
}

bool Write_Sequential_Batch(Sequential_Run& run, std::string& message) {
  run = {};
  message.clear();
  kit::WDialogLoad(en::Dialog_Sequential);
  kit::WDialogPutInteger(1401, 1);
  kit::WDialogPutInteger(1402, 2);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  if (!Serve_Sequential()) {
    kit::WDialogUnload(en::Dialog_Sequential);
    message = "Cancelled";
    return false;
  }
  const std::string pcr = Field(1326), code = Field(1407), temperatures = Field(1674);
  int first = 1, last = 2;
  kit::WDialogGetInteger(1401, first);
  kit::WDialogGetInteger(1402, last);
  run.line = "seq " + pcr + " " + code + " " + records::Formatted_Text("(i6)", {first}) + " " +
             records::Formatted_Text("(i6)", {last});
  run.words = {"seq"};
  for (const std::string& w : {pcr, code})
    if (!w.empty()) run.words.push_back(w);
  run.words.push_back(std::to_string(first));
  run.words.push_back(std::to_string(last));
  for (const int box : {1403, 1404, 1405, 1406, 1710}) {
    bool ticked = false;
    kit::WDialogGetCheckBox(box, ticked);
    run.line += ticked ? " Y" : " N";
    run.words.push_back(ticked ? "Y" : "N");
  }
  // A console refinement program reads one more answer after the five
  // saves (whether to wait for a key at the end): it comes before the
  // temperature file, which would otherwise lose its "-".
  if (Refinement_In_Console()) {
    run.line += " N";
    run.words.push_back("N");
  }
  if (!temperatures.empty()) {
    run.line += " -temp " + temperatures;
    run.words.push_back("-temp");
    run.words.push_back(temperatures);
  }
  bool script = false;
  kit::WDialogGetCheckBox(1736, script);
  kit::WDialogUnload(en::Dialog_Sequential);
  if (script) {
    // Without a control file chosen through the button the script is named
    // after the one typed in.
    std::string file = script_file;
    if (file.empty())
      file = (pcr.empty() ? std::string("") : pcr) +
             (en::Config().os_tag == "WIND" ? "_QDseq.bat" : "_QDseq.sh");
    if (!Write_Script(file, run, message)) return false;
  }
  return true;
}

bool Run_Quandrel_Pcr() {
  en::Configuration& c = en::Config();
  std::string name = c.last_job;
  kit::WSelectFile("Input PCR File|*.pcr;*.new|", kit::Load_Dialog | kit::Dir_Change, name,
                   "Quandrel Program");
  name = vdl::Trimmed(name, vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return false;
  const bool no_data = Needs_No_Data(name);
  const std::string code = Without_Extension(name);
  const std::string ext = name.size() > code.size() ? name.substr(code.size() + 1) : std::string();
  if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
    const std::string pcr = code + ".pcr";
    if (Exists(pcr)) {
      kit::WMessageBox(kit::Buttons_Yes_No, kit::Icon_Question, 2,
                       Bare_Name(name) + " replaces " + Bare_Name(pcr) + ". Do you want to go on?",
                       "Run Quandrel");
      if (kit::WInfoDialog(kit::Dialog_Last_Answer) != kit::Answer_Yes) return false;
    }
    kit::WClearError();
    kit::IOsCopyFile(name, pcr);
    if (kit::WInfoError() != kit::Err_None) {
      Error_Box("The file " + name + " cannot be copied to " + pcr);
      return false;
    }
  }
  std::string data;
  if (!no_data) {
    if (Exists(code + ".dat")) {
      data = code;
      last_data_file = code + ".dat";
    } else if (Exists(code + ".int")) {
      data = code;
      last_data_file = code + ".int";
    } else {
      std::string chosen = last_data_file;
      kit::WSelectFile("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                       kit::Load_Dialog | kit::Dir_Change, chosen, "Quandrel Program");
      chosen = vdl::Trimmed(chosen, vdl::Trim::Both);
      if (kit::WInfoCommonDialog() != kit::Common_OK || chosen.empty()) return false;
      data = chosen;
      last_data_file = chosen;
    }
  }
  const std::string bare = Bare_Name(code);
  data = Bare_Name(data);
  c.last_job = bare + ".pcr";
  std::vector<std::string> files = {bare};
  const bool console = Refinement_In_Console();
  if (console) {
    // The console program takes its third word as the end prompt only
    // after a data word: without a data file the code stands for it, as
    // the program itself assumes.
    files.push_back(data.empty() ? bare : data);
    files.emplace_back("lprompt");
  } else if (!data.empty()) {
    files.push_back(data);
  }
  if (!Start_Program(
          os::Suite_Start({Suite_Program(en::Preferences().environment.refinement_program)}, files), true,
          console))
    return false;
  std::string prf = bare + ".prf";
  if (!Exists(prf)) prf = bare + "_1.prf";
  return Load_Run_Profile(prf, false);
}

bool Run_Paircalc(std::string& job_file) {
  job_file = Bare_Name(vdl::Trimmed(job_file, vdl::Trim::Both));
  // A job name without "." is the code itself.
  const std::string prf = Without_Extension(job_file) + ".prf";
  if (!Start_Program(os::Suite_Start({Suite_Program(Program_Nanopair)}, {job_file, "calcp"}), true, true))
    return false;
  // The x-space follows the profile file only once it was read.
  return Load_Run_Profile(prf, true);
}

void Profile_Run(bool paircalc, std::string job_file) {
  en::Reset_Menu_State();
  const bool ok = paircalc ? Run_Paircalc(job_file) : Run_Quandrel_Pcr();
  if (!ok) {
    Error_Box("Error loading PRF file ...");
  } else {
    en::Set_Mode_Single();
    en::Plot_State& s = en::State();
    s.prf_mode = true;
    profiles::Plot_Profile_List& list = profiles::List();
    std::string message;
    if (!xspace::Check_Xspace_Merge(list.profiles[1], list.files[1], message)) {
      Error_Box(message);
      en::Reset_Menu_State();
      s.prf_mode = false;
    }
  }
  en::Plot_ReMake();
}

}  // namespace plotter::launch
