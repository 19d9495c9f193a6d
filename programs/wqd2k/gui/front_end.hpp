#pragma once
// The state the windowed program's front end shares between its parts: the
// job in hand (its directory, code, kind and data file), the mode and the
// two panes of the main window.
#include <cstdint>
#include <string>

namespace wqd2k::gui {

struct Job_Files_Record {
  std::string Last_Directory;  // 512, ending in the separator when not blank
  std::string Job_Code;        // 512, the control file without folder and extension
  int32_t Job_Type = 0;        // the first value of the job line of the last scan
  std::string Data_File;       // 512, pattern 1's data file without extension
  std::string Data_Ext;        // 6, its extension with the dot; blank when none
};
inline Job_Files_Record Job_Files;

// The control file holds several patterns or needs no data-file search.
inline bool Multi_Pattern = false;
// 0 normal, 1 sequential.
inline int32_t Sequential_Mode = 0;

// The main window's panes (kit window handles): the run's output and the
// live plot; both -1 when the window could not be split.
inline int Output_Pane = -1;
inline int Plot_Pane = -1;

}  // namespace wqd2k::gui
