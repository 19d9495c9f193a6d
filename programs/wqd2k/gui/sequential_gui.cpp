// The sequential mode of the windowed program: command text or dialog 101.
#include "wqd2k/gui/sequential_gui.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/kit/dialogs.hpp"
#include "platform/records/records.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_job/run_job.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/sequential/sequential.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "wqd2k/gui/messages_gui.hpp"

namespace wqd2k::gui {

// The window reads and sets the engine's run state throughout.
using namespace qd;

using namespace sequential;

namespace {

namespace fs = std::filesystem;

// Gui_Run_Job points to a function without arguments, so the argument 0 is bound here.
bool Run_Pcr_Job_Once() { return run_job::Run_Pcr_Job(0); }

// Gives Print_Message the plain function form that Front_End takes, so the sequential core and
// this front end write by the same route.
void Show(std::string_view line) { Print_Message(line); }

// Shows what is left of the command text, then the box with stop 1, which ends the program. The
// abort keeps the noreturn promise should the box ever come back.
[[noreturn]] void Command_Error(const std::string& rest) {
  Show("  ==> Error in command line! cmd_line=" + vdl::Trimmed(rest, vdl::Trim::Both));
  Warning_Message_Gui("Quandrel stopped!", 1);
  std::abort();
}

// Parsing consumes the text, so an error message quotes only the part not yet read. A text without
// a job word fails before any file is touched; other errors are raised after the control file is
// saved.
void Parse_Text(std::string& text, Options& o) {
  bool prompt = true;
  const Text_Read r = Parse_Command_Text(text, o, false, prompt);
  if (r == Text_Read::No_Job_Word) Command_Error(text);
  // The starting control file is saved as soon as the job word is read.
  if (Stays_In_Working_Directory(o.Job_Code)) {
    // Job "abc" has abc.pcr copied to abc_init_save.pcr. A missing control file is passed over
    // here, and a failed copy is only reported: the run goes on.
    const std::string from = o.Job_Code + ".pcr", to = o.Job_Code + "_init_save.pcr";
    if (records::File_Exists(from))
      if (const std::string why = Copy_File(from, to); !why.empty())
        Show(" The file " + from + " could not be saved as " + to + ": " + why);
  }
  // Tested after the copy, so a text with a good job word but bad later words still leaves the
  // saved control file behind.
  if (r != Text_Read::Read) Command_Error(text);
}

// A chosen file inside the working directory by its relative name.
std::string Relative_If_Inside(const std::string& name) {
  // With /work as working directory, /work/a/job becomes a/job. A path that cannot be made
  // relative, or that would lead outside, is returned as chosen.
  std::error_code ec;
  const fs::path rel = fs::relative(fs::path(name), fs::current_path(ec), ec);
  if (ec || rel.empty() || !Stays_In_Working_Directory(rel.generic_string())) return name;
  return rel.generic_string();
}

// The heading of the log file, handed to Start_Log inside the Front_End. The pane gets a heading
// of its own in Run_Sequential_Gui.
std::vector<std::string> Log_Header() {
  const std::string five = "     ";
  const std::string stars = five + "   **********************************************************";
  return {"",
          "",
          stars,
          five + "   ** PROGRAM Quandrel.2k (Version 5.80 - May2016-KLX TMV) **",
          stars,
          five + "      Rietveld, Profile Matching & Integrated Intensity",
          five + "           Refinement of X-ray and/or Neutron Data",
          five + "        (Multi_Pattern: Windows-version - Sequential mode)",
          "",
          "                     L O G   F I L E",
          "",
          ""};
}

// Handed over as a function, so the value is read when the core asks for it and not when the
// Front_End is built. Stats counts patterns from 0.
float Pattern1_Chi2() { return Stats[0].Chi2; }

}  // namespace

// Run_Sequential_Gui copies this pointer into its Front_End, so a replacement has to be set before
// that call.
bool (*Gui_Run_Job)() = Run_Pcr_Job_Once;

// Waits in a loop until OK or Cancel, and both unload the dialog before returning. The outputs are
// cleared first, so after Cancel they are blank and zero whatever the caller passed in.
void Select_Sequential_Options_Gui(std::string& job_code, std::string& data_code, std::string& extension,
                                   int32_t& first, int32_t& last, std::array<bool, 5>& save,
                                   bool& cancelled) {
  job_code.clear();
  data_code.clear();
  extension.clear();
  first = last = 0;
  save = {};
  cancelled = false;
  kit::WDialogLoad(Options_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    const kit::Message e = kit::WMessage();
    // Events other than push buttons need no action: the fields are read together on OK.
    if (e.type != kit::Push_Button) continue;
    if (e.value1 == Ctl_Browse) {
      std::string name;
      kit::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", name, "Select PCR file");
      // A file dialog left without a choice keeps the job code that is already in the field.
      if (kit::WInfoCommonDialog() == kit::Common_OK) {
        kit::WDialogPutString(Ctl_Job_Code, Relative_If_Inside(vdl::strings::Without_Extension(name)));
      }
    } else if (e.value1 == Ctl_Cancel) {
      cancelled = true;
      kit::WDialogUnload();
      return;
    } else if (e.value1 == Ctl_OK) {
      // The fields belong to the loaded dialog, so all of them are read before WDialogUnload.
      kit::WDialogGetString(Ctl_Job_Code, job_code);
      kit::WDialogGetString(Ctl_Data_Code, data_code);
      kit::WDialogGetString(Ctl_Extension, extension);
      int f = 0, l = 0;
      kit::WDialogGetInteger(Ctl_First, f);
      kit::WDialogGetInteger(Ctl_Last, l);
      first = f;
      last = l;
      // This order fixes the meaning of save: PRF, HKL, MIC, DIS, CALC. The control ids do not
      // follow it, as Ctl_Save_Calc has the lowest id but fills save[4].
      const std::array<int, 5> boxes = {Ctl_Save_Prf, Ctl_Save_Hkl, Ctl_Save_Mic, Ctl_Save_Dis,
                                        Ctl_Save_Calc};
      for (std::size_t k = 0; k < 5; ++k) kit::WDialogGetCheckBox(boxes[k], save[k]);
      kit::WDialogUnload();
      return;
    }
  }
}

// Takes the options from the text or the dialog, checks the names, opens the log, finds how the
// data files are named and then runs the series. Each early return comes before Run_Series, so no
// job is run after a failed check.
void Run_Sequential_Gui(std::string& command_text, bool multi_pattern) {
  Options o;
  // Unit 6 is the output pane, so messages land there even if the unit pointed elsewhere before.
  Msg.Unit = 6;
  Seq_File_Count = 0;
  // Parse_Text eats the command text, so this copy serves the later messages and the test for a
  // dialog run.
  const std::string entry_text = command_text;
  if (!vdl::Trimmed(command_text, vdl::Trim::Both).empty()) {
    Parse_Text(command_text, o);
    o.Multi_Pattern = multi_pattern;
    // The file count begins at the start count of the text; a dialog run begins at 0.
    Seq_File_Count = o.Start_Count;
  } else {
    bool cancelled = false;
    Select_Sequential_Options_Gui(o.Job_Code, o.Data_Code, o.Data_Ext, o.First, o.Last, o.Save, cancelled);
    if (cancelled) {
      Show("  Sequential run of Quandrel cancelled! ");
      return;
    }
    o.Job_Code = vdl::Trimmed(o.Job_Code, vdl::Trim::Both);
    o.Data_Code = vdl::Trimmed(o.Data_Code, vdl::Trim::Both).substr(0, 256);
    // In a dialog run the data code itself decides this, and the multi_pattern argument is not
    // used.
    o.Multi_Pattern = o.Data_Code.find("multi_pattern") != std::string::npos;
    o.Data_Ext = vdl::Trimmed(o.Data_Ext, vdl::Trim::Both);
    if (o.Data_Ext.empty()) o.Data_Ext = ".dat";
  }
  // A blank job code ends the call silently, before the log is opened.
  if (vdl::Trimmed(o.Job_Code, vdl::Trim::Both).empty()) return;
  // An extension typed without its dot gets one and is then cut to six characters: "xye" becomes
  // ".xye" and "longext" becomes ".longe".
  if (o.Data_Ext[0] != '.') o.Data_Ext = ("." + o.Data_Ext).substr(0, 6);
  // Both names are tested before Start_Log, so a refused name leaves no log file.
  for (const std::string* name : {&o.Job_Code, &o.Data_Code}) {
    if (Stays_In_Working_Directory(*name)) continue;
    Show(" The name " + *name + " leaves the working directory: nothing is run");
    return;
  }
  const Front_End fe{Log_Header(), Show, Pattern1_Chi2, Gui_Run_Job};
  std::string error;
  if (!Start_Log(o, fe, error)) {
    Show(error);
    return;
  }
  for (const char* line : {" ", "        **********************************************************",
                           "        ** PROGRAM Quandrel.2k (Version 5.80 - May2016-KLX TMV) **",
                           "        **********************************************************",
                           "                       M U L T I -- P A T T E R N                ",
                           "            Rietveld, Profile Matching & Integrated Intensity",
                           "                 Refinement of X-ray and/or Neutron Data",
                           "                           Sequential Mode  ", " "})
    Show(line);
  // The range may be given backwards: with First 8 and Last 3 the naming is chosen from file 3.
  const int32_t m = std::min(o.First, o.Last);
  const Naming naming = Choose_Naming(o.Data_Code, o.Data_Ext, m, o.Multi_Pattern);
  // No naming pattern fits the lowest number, so the user is told the name that was tried and the
  // series is not started.
  if (!naming.Found) {
    Show("  Command line: " + vdl::Trimmed(entry_text, vdl::Trim::Both));
    Show("  Initial file name: " + naming.Plain_Name + o.Data_Ext);
    Error_Box_Gui("Abnormal end... Illegal format of data files' names!: " +
                  vdl::Trimmed(naming.Probe, vdl::Trim::Both));
    return;
  }
  const std::string dashes = "    " + std::string(76, '-');
  for (const std::string& line : {std::string("    "), dashes,
                                  std::string("    -- Running Quandrel (Version 5.80 - May2016-KLX TMV) in "
                                              "sequential mode ... "),
                                  dashes, std::string("    ")})
    Show(line);
  // After a dialog run entry_text is blank and there is no command line to show.
  if (!vdl::Trimmed(entry_text, vdl::Trim::Both).empty()) {
    Show("  Command line: " + vdl::Trimmed(entry_text, vdl::Trim::Both));
    Show("    ");
  }
  Run_Series(o, naming, fe);
  if (Seq_File_Count == 0) {
    Show(" WARNING!: No file processed! Check the input code for data files! ");
  } else {
    // The count is right-aligned in eight columns, so 12 is written after six blanks.
    const auto n = records::Write_Formatted("(a,i8)", {" => Number of processed files: ", Seq_File_Count});
    Show(n.empty() ? std::string() : n[0]);
    Show(" => Normal end...Details in " + vdl::Trimmed(o.Job_Code, vdl::Trim::Both) + ".log file");
  }
}

}  // namespace wqd2k::gui
