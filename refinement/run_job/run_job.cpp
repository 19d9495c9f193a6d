#include "qd/run_job/run_job.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/records/file_outcomes.hpp"
#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/global_search/anneal_driver.hpp"
#include "qd/global_search/monte_carlo.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::run_job {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

void Both(std::string_view line) {
  (void)records::Write_Record(Listing_Unit, line);
  (void)records::Write_Record(Summary_Unit, line);
}

void Stop_On_Open_Error() {
  if (Msg.Open_Error) console::Open_Error_Message_Con(1);
}

void Message_Lines(std::string_view head) {
  console::Print_Message_Con(head);
  const auto& m = vdl::strings::FindFMT_Message;
  for (int32_t k = 0; k < m.count && k < static_cast<int32_t>(m.lines.size()); ++k)
    console::Print_Message_Con(m.lines[static_cast<std::size_t>(k)]);
}

// " => START Date:dd/mm/yyyy  Time => hh:mm:ss.sss" from the clock's texts.
std::string Stamp(std::string_view head) {
  std::string date, time;
  console::Write_Date_Time(date, time);
  date.resize(8, ' ');
  time.resize(10, ' ');
  return std::string(head) + date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) +
         "  Time => " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 6);
}

// The outputs that could not be written, or not even opened (a folder in
// their place, a read-only file), since the lists of the failures held the
// counts given: named on the screen and in the listings still open, and
// taken off the lists, so that the program's end names none twice. True
// when there are none.
bool Name_Unwritten_Outputs(std::size_t failed_before, std::size_t refused_before) {
  std::vector<std::string> failed = records::Write_Failures();
  const std::vector<std::string> not_opened = records::Outputs_Not_Opened();
  failed.erase(failed.begin(),
               failed.begin() + static_cast<std::ptrdiff_t>(std::min(failed_before, failed.size())));
  for (std::size_t k = refused_before; k < not_opened.size(); ++k) failed.push_back(not_opened[k]);
  // A window says each in its box.
  for (const std::string& f : failed) {
    console::Warning_Message_Con(records::Write_Failure_Text(f), 0);
    Both(" => " + records::Write_Failure_Text(f));
  }
  records::Forget_Failures_Since(failed_before, refused_before);
  return failed.empty();
}

// A read of a file of the job that the system fails ends the job there,
// said on the screen and in the listing.
void Stop_On_Read_Failure(const std::string& failure) {
  console::Warning_Message_Con(" => " + vdl::messages::Read_Failure_Text(failure), 1);
}

}  // namespace

bool Run_Pcr_Job(int32_t mode, std::optional<int32_t> plot_request) {
  console::Write_CPU_Time_Con(1);
  // The job is one whichever program of the engine runs it: the renames a
  // killed run of it left are this run's to finish.
  const std::string& job = Pcr.File_Names[0];
  const std::string stem = job.substr(0, job.find_last_not_of(' ') + 1);
  records::Name_Run_Job("qd2k " + stem.substr(stem.rfind('/') + 1));
  // No output of the job replaces a file it reads.
  records::Guard_Inputs(true);
  records::Set_Read_Failure_Stop(Stop_On_Read_Failure);
  console::Remove_Earlier_Temporaries();
  const std::size_t refused_before = records::Outputs_Not_Opened().size();
  // Any output of the job that could not be written, from its first (an
  // orientation file of the cycles) to its last, keeps the control file.
  const std::size_t failed_before = records::Write_Failures().size();
  // The control file is opened before the listings are made: a job without
  // one leaves no files behind.
  const std::string& code = Pcr.File_Names[0];
  const std::string control = code.substr(0, code.find_last_not_of(' ') + 1) + (mode == 1 ? ".new" : ".pcr");
  console::Start_Run_Names();
  if (!pcr_reader::Open_Control_File(control)) Stop_On_Open_Error();
  // Every file the job writes waits beside its old one until the job ends,
  // when they go in place together (the control file last), or, when one
  // could not be written or the job stops, none of them but the listings.
  records::Hold_Every_Replacement();
  console::Open_Job_Files_Con(2, 0, 0);
  Stop_On_Open_Error();
  const std::string pad(8, ' ');
  Both("");
  for (const char* line : {"**********************************************************",
                           "** PROGRAM Quandrel.2k (Version 5.90 - Dec2016-KLX TMV) **",
                           "**********************************************************",
                           "               M U L T I -- P A T T E R N                 ",
                           "    Rietveld, Profile Matching & Integrated Intensity     ",
                           "         Refinement of X-ray and/or Neutron Data"})
    Both(pad + line);
  Both("");
  const std::string start = Stamp(" => START Date:");
  Both(console::Date_Time_Line);
  Both("");
  console::Print_Message_Con(" ");
  console::Print_Message_Con(start);
  Both(" => PCR file code: " + code.substr(0, code.find_last_not_of(' ') + 1));
  console::Print_Message_Con(" => Reading control file *.PCR ...");
  pcr_reader::Read_Pcr(control, plot_request);
  Stop_On_Open_Error();
  if (vdl::strings::FindFMT_Error != 0) {
    Message_Lines(" Error reading the PCR file: " + control);
    console::Warning_Message_Con(" Program interrupted", 1);
    return false;
  }
  if (const std::string what = std::abs(Pcr.ICRYG) == 2 ? global_search::Monte_Carlo_Unsupported(1) : "";
      !what.empty()) {
    console::Print_Message_Con(" => Not yet supported in " + control + ": " + what);
    console::Warning_Message_Con(" Program interrupted", 1);
    return false;
  }
  if (Dim.NPATT >= 2) console::Open_Job_Files_Con(1000, 0, 0);
  (void)setup::Setup_Refinement();
  Stop_On_Open_Error();
  if (vdl::strings::FindFMT_Error > 0) {
    Message_Lines(" Error during treating the content of the PCR file: " + control);
    console::Warning_Message_Con(" Program interrupted", 1);
    return false;
  }
  // A failed record read (or an unexpected end of a file) that the set-up
  // left behind is shown, not passed over; the run goes on.
  if (vdl::strings::FindFMT_Error < 0) Message_Lines(" Warning: a read of the set-up ended early:");
  int32_t skip = 0;
  // A search takes the place of the cycles and leaves the model at its best
  // configuration.
  bool searched = true;
  if (std::abs(Pcr.ICRYG) == 3) {
    if (!global_search::Run_Simulated_Annealing(1, Pcr.NRELL)) {
      console::Warning_Message_Con(" Program interrupted", 1);
      return false;
    }
  } else if (std::abs(Pcr.ICRYG) == 2) {
    const global_search::Search_End end = global_search::Run_MonteCarlo_Search(1);
    if (end == global_search::Search_End::Stopped) {
      console::Warning_Message_Con(" Program interrupted", 1);
      return false;
    }
    searched = end == global_search::Search_End::Done;
  } else {
    cycles::Run_Refinement_Cycles(skip, Pcr.NREFPAR);
  }
  // The refined control file and the files of the final output replace
  // the old ones only when every output of the run was written: one cut
  // short (a full disk, a file-size limit) or one that could not be opened
  // leaves them all as they were (the listing and the summary say why).
  // The control file goes in place last; the summary, reached now, is the
  // job's account from here on, put in place however the job ends.
  records::Hold_Replacement(pcr_writer::Output_File_Name());
  records::Mark_Listing(Summary_Unit);
  const bool ok = skip == 0 && final_output::Write_Final_Output(Max_Phases) && searched;
  console::Write_CPU_Time_Con(2);
  const std::string end = Stamp(" => END   Date:");
  Both("");
  Both(" => Run finished at: " + console::Date_Time_Line);
  console::Print_Message_Con(" ");
  console::Print_Message_Con(end);
  // Each output that could not be written, or not even opened (a folder in
  // its place, a read-only file), is named on the screen and at the end of
  // the listing and the summary.
  const bool written = Name_Unwritten_Outputs(failed_before, refused_before);
  // The listing or the summary that could not be stored is named in the
  // other (and its close keeps its old file).
  for (const std::string& f : records::Listings_Not_Written()) {
    console::Warning_Message_Con(records::Write_Failure_Text(f), 0);
    Both(" => " + records::Write_Failure_Text(f));
  }
  const bool listing = records::Close(Listing_Unit) == 0;
  const bool summary = records::Close(Summary_Unit) == 0;
  records::Forget_Failures_Since(failed_before, refused_before);
  const std::string control_written = pcr_writer::Output_File_Name();
  for (const std::string& kept : records::Release_Held_Replacements(written && listing && summary))
    console::Print_Message_Con(" => " +
                               std::string(kept == control_written ? "The control file " : "The file ") +
                               kept + " is kept as it was: the outputs of the run could not all be written");
  // Those the release could not put in place.
  const bool placed = Name_Unwritten_Outputs(failed_before, refused_before);
  return ok && listing && summary && written && placed;
}

}  // namespace qd::run_job
