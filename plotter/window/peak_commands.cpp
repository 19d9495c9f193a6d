// The root window's commands of the peak and background tools.
#include "plotter/window/peak_commands.hpp"

#include <string>

#include "platform/kit/message_box.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/peaks/detect.hpp"

namespace plotter::window {

namespace {

namespace en = plotter::engine;

void Outcome(bool ok, const std::string& message) {
  if (ok)
    en::Plot_Refresh();
  else if (message != "Cancelled")
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1, message, "Error Message");
}

}  // namespace

bool Peak_Command(int command) {
  std::string message;
  switch (command) {
    case en::Cmd_Detect_Peaks: Outcome(peaks::Detect_Peaks(message), message); return true;
    case en::Cmd_Detect_Satellites: Outcome(peaks::Detect_Satellites(message), message); return true;
    case en::Cmd_Detect_Background: Outcome(peaks::Detect_Background(message), message); return true;
    case en::Cmd_Detect_Fit_Peaks:
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1,
                       "Insert or delete peaks can be done before fitting procedure", "Information Message");
      peaks::Detect_Fit_Peaks();
      en::Plot_Refresh();
      return true;
    case en::Cmd_Save_Background:
      // The written file's name is no error.
      if (!peaks::Write_Background_File(message)) Outcome(false, message);
      return true;
    default: return false;
  }
}

}  // namespace plotter::window
