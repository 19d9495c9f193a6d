#pragma once
// The choice of a job's files in the windowed program: the control file
// through the open-file dialog, then its data file, found by the job code
// or picked in a second dialog; and the split of full names into folder and
// file name.
#include <string>

namespace wqd2k::gui {

// The folder (the first p characters, p the position of the last
// separator, the separator kept; blank without one) and the file name
// (the rest) of a full name.
void Split_Path_Gui(const std::string& full, std::string& file, std::string& folder);

// The data file of Job_Files.Job_Code: the first of job.dat, .uxd, .int,
// 1.int (stored as ".int"), .udf, .csv, .xrdml and .xys that exists, else
// the "Select data file" dialog (Job_Files.Last_Directory follows a chosen
// file). True when that dialog was cancelled; the data file and its
// extension are then blank.
bool Search_Data_File_Gui();

// Load: the control file from the "Select input PCR file" dialog (a ".new"
// or ".NEW" file is first copied onto its ".pcr"), its header scanned for
// the kind of job, then the data file. Sets Sequential_Mode to 0. True when
// either dialog was cancelled; otherwise the job is ready to run (a control
// file that cannot be read has been reported in the error box).
bool Select_Input_Files_Gui();

}  // namespace wqd2k::gui
