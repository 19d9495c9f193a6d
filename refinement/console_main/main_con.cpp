// The main program of the console refinement program.
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/console_main/console_main.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_job/run_job.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::console_main {

// The extern declaration in console_main.hpp gives this constant external linkage; without that
// header a const at namespace scope would be local to its source file.
const std::string_view Usage =
    "usage: qd2k job [data] [lprompt | logname] [-threads=N]\n"
    "       qd2k seq|cyc job data first last [flags] [n] [start] [-temp file]\n"
    "       qd2k          (asks for the job code)\n"
    "  job      the control file job.pcr (an extension given is dropped; the\n"
    "           files the job names are looked for beside it, then here, and\n"
    "           the run writes its files beside it)\n"
    "  data     the data file of the first pattern (default: the job code)\n"
    "  lprompt  wait for Enter at the end; any other word names the log file\n"
    "  seq|cyc  the sequential mode: job.pcr refined against data<first>.dat to\n"
    "           data<last>.dat; see docs/qd2k.md";

namespace {

namespace msg = vdl::messages;
using console::Print_Message_Con;

// Must agree with the unit 34 that the sequential mode leaves open, as console_main.hpp states.
constexpr int Log_Unit = 34;

// Printed through the message unit, so the same call writes to the screen or to the log, depending
// on Msg.Unit at that moment.
void Banner() {
  const char* stars = "        **********************************************************";
  Print_Message_Con(stars);
  Print_Message_Con("        ** PROGRAM Quandrel.2k (Version 5.90 - Dec2016-KLX TMV) **");
  Print_Message_Con(stars);
  Print_Message_Con("                       M U L T I -- P A T T E R N");
  Print_Message_Con("            Rietveld, Profile Matching & Integrated Intensity");
  Print_Message_Con("                 Refinement of X-ray and/or Neutron Data");
  if (Platform_Tag == "WIN")
    Print_Message_Con("                 (Multi_Pattern: WindowsConsole-version)");
  else if (Platform_Tag == "LIN")
    Print_Message_Con("                     (Multi_Pattern: Linux-version)");
  else if (Platform_Tag == "MAC")
    Print_Message_Con("                     (Multi_Pattern: MacIntosh-version)");
  else if (Platform_Tag == "SOL")
    Print_Message_Con("                     (Multi_Pattern: Solaris-version)");
  else
    Print_Message_Con("                     (Multi_Pattern: generic-version)");
  Print_Message_Con(" ");
}

// The end of the program: " => END" and the status of the runs.
[[noreturn]] void Finish(bool prompt, bool ok) {
  // The wait comes before the END line, and the text typed is dropped.
  if (prompt) (void)msg::Ask("  ==> Please press <Enter> to finish ...  ");
  Print_Message_Con("END");
  msg::Stop_Program(ok ? msg::Stop_Normal : msg::Stop_Error);
}

// Asks for the job code; a blank answer ends the program.
void Ask_Job_Code() {
  Banner();
  std::string code = msg::Ask("  ==> Give the code of the files (xx for xx.pcr): ");
  while (!code.empty() && code.back() == ' ') code.pop_back();
  const auto b = code.find_first_not_of(' ');
  // With a stop value of 1 this call does not return, so b is a valid position in the substr
  // below.
  if (b == std::string::npos) console::Warning_Message_Con("  No input file has been provided! ", 1);
  Pcr.File_Names[0] = code.substr(b);
  // The data file name and extension are cleared, so that those of an earlier job do not carry
  // over when another problem is asked for.
  Pcr.File_Names[1].clear();
  Pcr_Pat(1).Data_Ext.clear();
}

}  // namespace

void Refinement_Main_Con(const std::vector<std::string>& args) {
  // Comes first, because everything after it may print or stop through the sink.
  console::Start_Console();
  // A read the system fails (the answers of the keyboard before any job
  // too) stops the program naming the file; each job sets its own stop.
  msg::Stop_On_Read_Failures();
  Msg.Unit = 6;
  // Reset before the command line is read; the data file given is filled in afterwards.
  pcr_reader::Caller = pcr_reader::Front_End{};
  const Command c = Parse_Command_Line(args);
  // A request for help or an unknown option is answered before any job state is touched, and the
  // process exits with the status that Answer_Options returns.
  if (c.Options.asked != vdl::strings::Options_Asked::Run) {
    records::Close_All();
    std::exit(vdl::strings::Answer_Options(c.Options, "qd2k", Usage));
  }
  pcr_reader::Caller.Data_File_Given = c.Data_Given;
  if (!c.Error.empty()) {
    Print_Message_Con(c.Error);
    msg::Stop_Program(msg::Stop_Error);
  }
  // Zero means that the option was not given, and the thread count is then left alone.
  if (c.Threads > 0) vdl::threads::Set_Thread_Count(c.Threads);
  if (c.Sequential) {
    Banner();
    const bool ok = Run_Sequential_Con(c.Sequential_Text, c.Multi_Pattern);
    // The series returns with the message unit on the log; it goes back to 6 so that END appears
    // on the screen. Finish does not return, so the job code below is not reached.
    Msg.Unit = 6;
    Finish(false, ok);
  }
  bool from_line = !c.Empty;
  if (from_line) {
    Pcr.File_Names[0] = c.Job_Code;
    Pcr.File_Names[1] = c.Data_File;
    Pcr_Pat(1).Data_Ext = c.Data_Ext;
    if (!c.Log_File.empty()) {
      // With a log file the banner is printed twice: here on the screen with the file names, and
      // again below once the messages go to the log.
      Banner();
      Print_Message_Con("                       PCR file: " + c.Job_Code + ".pcr");
      Print_Message_Con("                       DAT file: " + c.Data_File +
                        (c.Data_Ext.empty() ? ".dat" : c.Data_Ext));
      Print_Message_Con("    Quandrel log-output in file: " + c.Log_File);
      records::Open_Options o;
      o.status = records::Open_Status::Replace;
      o.action = records::Open_Action::Write;
      o.position = records::Open_Position::Rewind;
      // Checked while the message unit is still 6, so the failure is seen on the screen.
      if (records::Open(Log_Unit, c.Log_File, o) != 0) {
        Print_Message_Con(" => Error opening the log file: " + c.Log_File);
        msg::Stop_Program(msg::Stop_Error);
      }
      // The log holds the messages of the run: a run that stops puts it in
      // place ending with what stopped it.
      records::Mark_Listing(Log_Unit);
      // Switched only after the open succeeded. Nothing in this function sets it back to 6 on this
      // path.
      Msg.Unit = Log_Unit;
    }
    Banner();
  } else {
    Ask_Job_Code();
    // A job code cyc... or seq... asks the questions of the sequential mode.
    std::string head = Pcr.File_Names[0].substr(0, 3);
    for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Three letters are enough here, unlike on the command line, where the whole word must match:
    // "cycle1" typed at the prompt opens the sequential questions, but as an argument it is a job.
    // Only the first answer is tested; a code given later in the loop runs as a job.
    if (head == "cyc" || head == "seq") {
      const bool ok = Run_Sequential_Con("", false);
      Msg.Unit = 6;
      Finish(false, ok);
    }
  }

  bool ok = true;
  for (;;) {
    // The run stands left of the && so that it is made even after an earlier failure. One failed
    // run keeps ok false to the end.
    ok = run_job::Run_Pcr_Job(0) && ok;
    Print_Message_Con(" ");
    Print_Message_Con(" => Data Files : ");
    // Entry 0 holds the job code and the patterns count from 1. The count is read after the run.
    for (int32_t i = 1; i <= Dim.NPATT; ++i)
      Print_Message_Con("            - " + Pcr.File_Names[static_cast<std::size_t>(i)] + Pcr_Pat(i).Data_Ext);
    Print_Message_Con(" => PCR  File  : " + Pcr.File_Names[0]);
    // A job from the command line runs once; only interactive use reaches the question.
    if (from_line) break;
    Print_Message_Con(" => Do you want to continue (<cr>=N)? ");
    const std::string answer = msg::Ask("         (s:same, a:another problem): ");
    // An empty answer becomes a blank, which ends the loop like any letter other than s or a. With
    // s the names in Pcr are used again as they stand.
    const char a = answer.empty() ? ' ' : answer[0];
    if (a == 'a' || a == 'A') {
      Ask_Job_Code();
    } else if (a != 's' && a != 'S') {
      break;
    }
  }
  Finish(c.Prompt_At_End, ok);
}

}  // namespace qd::console_main
