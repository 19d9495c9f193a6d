// The root window's commands of the peak and background tools.
#include "plotter/window/peak_commands.hpp"

#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/nevrix.hpp"
#include "plotter/peakfit/peakora.hpp"
#include "plotter/peakfit/pik.hpp"
#include "plotter/peakfit/setup_dialogs.hpp"
#include "plotter/peaks/detect.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace plotter::window {

namespace {

namespace en = plotter::engine;

void Outcome(bool ok, const std::string& message) {
  if (ok)
    en::Plot_Refresh();
  else if (message != "Cancelled")
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

void Error_Box(const std::string& message) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

// The set-up and the fit of the variant of profile 1's abscissa.
void Run_Fit() {
  profiles::Plot_Profile_List& list = profiles::List();
  if (list.nperfiles < 1) return;
  const std::string var = vdl::Trimmed(vdl::strings::Lower_Copy(list.profiles[1].x_variable),
                                       vdl::Trim::Trailing);
  if (var == "2theta" || var == "distance") {
    if (peakfit::Setup_CWL_Fit()) peakfit::Run_Peakora(list.files[1].file_name, list.profiles[1]);
    return;
  }
  if (var == "tof") {
    if (peakfit::Setup_TOF_Fit()) peakfit::Run_Nevrix(list.files[1].file_name, list.profiles[1]);
    return;
  }
  Error_Box("Fitting procedure is not available for this type of data");
}

void Load_Pik_And_Fit() {
  std::string name;
  kit::WSelectFile("Input PIK/NEW File (*.pik,*.new)|*.pik;*.new|", name, "Select PIK/NEW file to open");
  name = vdl::Trimmed(name.substr(0, std::min<std::size_t>(name.size(), 1024)), vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return;
  std::string message;
  if (!peakfit::Read_Pik_File(name, message)) {
    Error_Box(message);
    Error_Box("Error Reading the PIK file!");
    return;
  }
  peakfit::Options().table_prepared = true;
  Run_Fit();
}

}  // namespace

bool Peak_Command(int command) {
  std::string message;
  switch (command) {
    case en::Cmd_Detect_Peaks: {
      const bool ok = peaks::Detect_Peaks(message);
      if (ok) peakfit::Options().peaks_detected = true;
      Outcome(ok, message);
      return true;
    }
    case en::Cmd_Detect_Satellites: Outcome(peaks::Detect_Satellites(message), message); return true;
    case en::Cmd_Detect_Background: Outcome(peaks::Detect_Background(message), message); return true;
    case en::Cmd_Detect_Fit_Peaks:
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1,
                       "Insert or delete peaks can be done before fitting procedure", "Information Message");
      peaks::Detect_Fit_Peaks();
      peakfit::Options().peaks_detected = true;
      en::Plot_Refresh();
      return true;
    case en::Cmd_Save_Background:
      // The written file's name is no error.
      if (!peaks::Write_Background_File(message)) Outcome(false, message);
      return true;
    case en::Cmd_Fit_Start: {
      const en::Plot_State& s = en::State();
      if (!peakfit::Options().table_prepared && s.background_points.size() >= 2 && !s.peaks.empty()) {
        peaks::Detect_Fit_Peaks();
        peakfit::Options().table_prepared = true;
      }
      Run_Fit();
      return true;
    }
    case en::Cmd_Fit_Load_Pik: Load_Pik_And_Fit(); return true;
    case en::Cmd_Save_Peaks_Free:
      if (!peaks::Write_Peaks_Free_Format(message)) Outcome(false, message);
      return true;
    case en::Cmd_Save_Peaks_Dicvol:
    case en::Cmd_Save_Peaks_Ito:
    case en::Cmd_Save_Peaks_Treor:
    case en::Cmd_Save_Peaks_Wavefind: {
      const char* format = command == en::Cmd_Save_Peaks_Dicvol  ? "DicvolFormat"
                           : command == en::Cmd_Save_Peaks_Ito   ? "ItoFormat"
                           : command == en::Cmd_Save_Peaks_Treor ? "TreorFormat"
                                                                 : "wavefindFormat";
      if (!peaks::Export_Peaks(format, message)) Outcome(false, message);
      return true;
    }
    default: return false;
  }
}

}  // namespace plotter::window
