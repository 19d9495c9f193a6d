// The sequential mode of the console program: its command text or its
// questions, the log header, and the end lines around the series.
#include <algorithm>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console_main/console_main.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_job/run_job.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/sequential/sequential.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"

namespace qd::console_main {

namespace {

namespace msg = vdl::messages;
namespace seq = qd::sequential;

// Writes to unit 6 whatever Msg.Unit says, since the message unit already points to the log while
// the options are read. The series also gets it as its way to the screen.
void Screen(std::string_view line) { msg::Write_Line(6, line); }

// Shows the refused text and ends the program with the error status, so callers need no path for a
// return.
[[noreturn]] void Command_Error(const std::string& text) {
  Screen("  ==> Error in command line! cmd_line=" + vdl::Trimmed(text, vdl::Trim::Both));
  msg::Stop_Program(msg::Stop_Error);
}

// Returns only when the text was read in full; any other result stops the program. The parser also
// receives close_prompt by reference and may change whether the session waits for Enter at its
// end.
void Parse_Text(std::string text, seq::Options& o, bool& close_prompt) {
  if (seq::Parse_Command_Text(text, o, true, close_prompt) != seq::Text_Read::Read) Command_Error(text);
}

// The questions of the interactive form.
void Ask_Options(seq::Options& o) {
  o.Job_Code = vdl::Trimmed(msg::Ask("  ==> Code of the starting *.pcr file (xx for xx.pcr): "),
                            vdl::Trim::Both);
  Screen("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
  // Padded to 17 characters so that the closing bracket lines up: "pbso4" gets twelve blanks,
  // while a longer code is shown whole.
  std::string shown = o.Job_Code;
  if (shown.size() < 17) shown.resize(17, ' ');
  o.Data_Code = vdl::Trimmed(msg::Ask("                               (<cr> =" + shown + "): "),
                             vdl::Trim::Both);
  // Tested after trimming, so an answer of blanks also takes the job code.
  if (o.Data_Code.empty()) o.Data_Code = o.Job_Code;
  o.Data_Ext = ".dat";
  // Stops the program on an answer that cannot be read as a number, so a returned value has passed
  // the read.
  auto number = [](const char* question) {
    int32_t v = 0;
    const std::string answer = msg::Ask(question);
    if (records::Read_List(answer, {v}) != records::Ok) {
      Screen(" => Not a number: " + vdl::Trimmed(answer, vdl::Trim::Both));
      msg::Stop_Program(msg::Stop_Error);
    }
    return v;
  };
  // The two numbers may come in either order; the smaller one is picked later for the naming.
  o.First = number("  ==> Number of the starting *.dat file: ");
  o.Last = number("  ==> Number of the     last *.dat file: ");
  const char* questions[] = {"  ==> Do you want to save PRF files (<cr>=n)?: ",
                             "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ",
                             "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ",
                             "  ==> Do you want to save DIS files of each phase (<cr>=n)?: "};
  // The questions stand in the order of the Save entries: PRF is 0, HKL 1, MIC/STR/SIZ 2 and DIS
  // 3. A new question needs its place in both and a new loop limit.
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string a = vdl::Trimmed(msg::Ask(questions[k]), vdl::Trim::Both);
    o.Save[k] = !a.empty() && (a[0] == 'y' || a[0] == 'Y');
  }
}

// Builds the lines that open the log; they are handed to Start_Log through the front end. A
// platform tag without a text of its own keeps the general console line.
std::vector<std::string> Log_Header() {
  const std::string five = "     ";
  const std::string stars = five + "   **********************************************************";
  std::string platform = "                (Console-version - Sequential mode)";
  if (Platform_Tag == "WIN") platform = "           (WindowsConsole-version - Sequential mode)";
  if (Platform_Tag == "LIN") platform = "            (LinuxConsole-version - Sequential mode)";
  if (Platform_Tag == "MAC") platform = "           (MacOS Console-version - Sequential mode)";
  return {"",
          "",
          stars,
          five + "   ** PROGRAM Quandrel.2k (Version 5.90 - Dec2016-KLX TMV) **",
          stars,
          five + "                  M U L T I -- P A T T E R N",
          five + "       Rietveld, Profile Matching & Integrated Intensity",
          five + "            Refinement of X-ray and/or Neutron Data",
          five + platform,
          "",
          "                       L O G   F I L E",
          "",
          ""};
}

// A function and not a stored number, so that each call reads the value as it stands after the
// latest run.
float Global_Chi2() { return cycles::Results.CHI2_GLOBAL; }
bool Run_Job() { return run_job::Run_Pcr_Job(0); }

void Wait_For_Enter() {
  Screen(" => Press <Enter> to close this session ....");
  (void)msg::Read_Answer();
}

}  // namespace

// Reads the options, checks the names, opens the log, finds how the data files are named and then
// runs the series. Each step that fails returns false before the next one begins.
bool Run_Sequential_Con(const std::string& text, bool multi_pattern) {
  seq::Options o;
  o.Multi_Pattern = multi_pattern;
  bool close_prompt = true;
  Msg.Unit = seq::Log_Unit;
  Seq_File_Count = 0;
  // A blank text leads to the questions, and close_prompt then keeps its true.
  if (vdl::Trimmed(text, vdl::Trim::Both).empty())
    Ask_Options(o);
  else
    Parse_Text(text, o, close_prompt);
  // Set once the options are known. The return value compares against the same start, so a count
  // that begins above zero is not mistaken for processed files.
  Seq_File_Count = o.Start_Count;
  // Both names are tested before Start_Log, so a refused name leaves no log behind.
  for (const std::string* name : {&o.Job_Code, &o.Data_Code}) {
    if (seq::Stays_In_Working_Directory(*name)) continue;
    Msg.Unit = 6;
    Screen(" => The name " + *name + " leaves the working directory: nothing is run");
    return false;
  }
  seq::Front_End fe{Log_Header(), Screen, Global_Chi2, Run_Job};
  std::string error;
  if (!seq::Start_Log(o, fe, error)) {
    // Without a log the message unit has to point to the screen again.
    Msg.Unit = 6;
    Screen(error);
    return false;
  }
  Screen(" ");
  Screen("");
  // The smaller number is used, so a series given as 12 down to 3 looks for its names with 3.
  const seq::Naming naming = seq::Choose_Naming(o.Data_Code, o.Data_Ext, std::min(o.First, o.Last),
                                                o.Multi_Pattern);
  // The log is already open here, so the message unit stays on it. The wait for Enter does not
  // depend on close_prompt.
  if (!naming.Found) {
    Screen(" => Abnormal end... Illegal format of names of data files! ");
    Wait_For_Enter();
    return false;
  }
  const std::string dashes = "    " + std::string(76, '-');
  Screen("");
  Screen(dashes);
  Screen("    -- Running Quandrel (Version 5.90 - Dec2016-KLX TMV) in sequential mode ... ");
  Screen(dashes);
  Screen("");
  // The result is kept until the end, so that the closing lines and the count are shown after a
  // failed run too.
  const bool all_ran = seq::Run_Series(o, naming, fe);
  Screen("");
  Screen("");
  Screen("    ");
  if (Seq_File_Count == 0) Screen(" => No file processed! Check the input code for data files! ");
  // The count is set to the right in five columns, so 12 is printed after three extra blanks.
  // Should no line come back, an empty one is shown instead of reading n[0].
  const auto n = records::Write_Formatted("(a,i5)", {" => Number of processed files: ", Seq_File_Count});
  Screen(n.empty() ? std::string() : n[0]);
  Screen(" => Normal end...Details in " + vdl::Trimmed(o.Job_Code, vdl::Trim::Both) + ".log file");
  if (close_prompt) Wait_For_Enter();
  // Set again after the runs, so the caller finds the message unit on the log whatever they did to
  // it.
  Msg.Unit = seq::Log_Unit;
  // True needs both: no failed run, and a count that moved past its start. With a start of 5, a
  // count still at 5 gives false and 8 gives true.
  return all_ran && Seq_File_Count > o.Start_Count;
}

}  // namespace qd::console_main
