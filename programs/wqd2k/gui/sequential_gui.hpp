#pragma once
// The windowed program's front end of sequential refinement: options
// dialog 101 through the kit and the entry from a command text or the
// dialog, over the core in the sequential module.
#include <array>
#include <cstdint>
#include <string>

namespace wqd2k::gui {

// Options dialog 101 and its controls.
inline constexpr int Options_Dialog = 101;
enum Options_Control {
  Ctl_OK = 1,
  Ctl_Cancel = 2,
  Ctl_Save_Calc = 1001,
  Ctl_Browse = 1002,
  Ctl_Job_Code = 1007,
  Ctl_Data_Code = 1009,
  Ctl_Extension = 1011,
  Ctl_First = 1014,
  Ctl_Last = 1015,
  Ctl_Save_Prf = 1017,
  Ctl_Save_Hkl = 1018,
  Ctl_Save_Mic = 1019,
  Ctl_Save_Dis = 1020
};

// Dialog 101 through the kit: blank options first, then the push-button
// events (Browse fills the job code from the open-file dialog without the
// extension, made relative to the working directory when it lies inside
// it; Cancel sets cancelled; OK reads the fields and the five boxes).
void Select_Sequential_Options_Gui(std::string& job_code, std::string& data_code, std::string& extension,
                                   int32_t& first, int32_t& last, std::array<bool, 5>& save, bool& cancelled);

// The windowed program's entry: from the command text when it is not
// blank (job, data[.ext], first, last, five option characters, a start
// count, "-temp" and a file; the text is consumed in place and keeps what
// followed the option characters), otherwise from the dialog. The
// command-text form saves job.pcr as job_init_save.pcr first. Messages go
// through the run's message routine; a command-text error ends the program.
// multi_pattern is the caller's test of the text for "multi_pattern".
void Run_Sequential_Gui(std::string& command_text, bool multi_pattern = false);

// The run of one job, replaceable for tests (run_job's Run_Pcr_Job(0) by
// default).
extern bool (*Gui_Run_Job)();

}  // namespace wqd2k::gui
