// The root window's commands of the peak and background tools.
#include "plotter/window/peak_commands.hpp"

#include <string>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/hklgen/hklgen.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/nevrix.hpp"
#include "plotter/peakfit/peakora.hpp"
#include "plotter/peakfit/pik.hpp"
#include "plotter/peakfit/setup_dialogs.hpp"
#include "plotter/peaks/detect.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/gui/messages_gui.hpp"
#include "vdl/strings/text.hpp"

namespace plotter::window {

namespace {

namespace en = plotter::engine;

// Carries out the peak, background and profile fit commands on the shared plot state and fit
// options. Peak_Command first offers a command to Sub_Mode_Command, which handles the sub-modes
// and their click flags, and goes on to detection, saving and fitting only if that declines it.
// Flags in peakfit::Options carry facts from one command to the next, such as a prepared fit table
// or a pending reset. Leave_Calculation reuses the disable commands to get out of the current
// sub-mode.
void Outcome(bool ok, const std::string& message) {
  // Success redraws the plot and shows no box, even if message has text. The exact text
  // "Cancelled" marks the user's own choice and is not reported as an error.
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
  // Lower case and no trailing blanks, so that "2Theta  " also matches the names below.
  const std::string var = vdl::Trimmed(vdl::strings::Lower_Copy(list.profiles[1].x_variable),
                                       vdl::Trim::Trailing);
  // Each set-up returns false when the fit should not go on, and then nothing is run and no box is
  // shown from here.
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
  // The name is cut to 1024 characters and trimmed before the test, so a name of blanks alone
  // counts as empty and ends the command quietly.
  name = vdl::Trimmed(name.substr(0, std::min<std::size_t>(name.size(), 1024)), vdl::Trim::Both);
  if (kit::WInfoCommonDialog() != kit::Common_OK || name.empty()) return;
  std::string message;
  if (!peakfit::Read_Pik_File(name, message)) {
    // One box: the refusal under it names the file, the line and the field.
    Error_Box("Error Reading the PIK file!\n" + message);
    return;
  }
  // Marks the table as filled from the file. Cmd_Fit_Start tests this flag and would otherwise
  // build the table again from the detected peaks.
  peakfit::Options().table_prepared = true;
  Run_Fit();
}

// The pointer while a click waits to insert or delete a point, and after.
constexpr int Cursor_Editing = kit::Cursor_Cross;
constexpr int Cursor_Plain = kit::Cursor_Arrow;

// Out of a sub-mode into the plain profile plot (the fit kept when asked).
void Leave_Sub_Mode(bool keep_fit) {
  // The calculation mode is cleared before the single mode is set. A null pointer stands for no
  // request to keep the fit; the other case points to a local that lives only until this function
  // returns.
  en::Set_Mode_Calculation(en::Calc_None);
  const bool keep = true;
  en::Set_Mode_Single(keep_fit ? &keep : nullptr);
}

// Shared by leaving the fit and clearing it, so the menu's check mark does not outlast the
// detection it stands for.
void Uncheck_Fit_Detection() {
  if (kit::WMenuGetState(en::Cmd_Detect_Fit_Peaks, kit::Item_Checked) != 0)
    kit::WMenuSetState(en::Cmd_Detect_Fit_Peaks, kit::Item_Checked, 0);
}

// The switches of the sub-modes and their insert and delete flags.
bool Sub_Mode_Command(int command) {
  en::Plot_State& s = en::State();
  peakfit::Fit_Options& opt = peakfit::Options();
  switch (command) {
    case en::Cmd_Peaks_Enable:
      // Both flags are dropped on entry, so a click does nothing from an earlier insert or delete
      // command until one is chosen again.
      s.insert_peak = s.delete_peak = false;
      en::Set_Mode_Calculation(en::Calc_Peaks);
      kit::WindowOutStatusBar(1, "Peaks allocation: ");
      en::Plot_Refresh();
      return true;
    case en::Cmd_Background_Enable:
      s.insert_point = s.delete_point = false;
      en::Set_Mode_Calculation(en::Calc_Background);
      kit::WindowOutStatusBar(1, "Background allocation: ");
      en::Plot_Refresh();
      return true;
    case en::Cmd_Fit_Enable:
      // Cmd_Fit_Clear leaves this flag set, so the next entry into the fit resets its state once
      // more and then clears the flag.
      if (opt.reset_pending) {
        en::Reset_Profile_Fit_State();
        opt.reset_pending = false;
      }
      en::Set_Mode_Calculation(en::Calc_Profile_Fit);
      kit::WindowOutStatusBar(1, "Select the range for fitting procedure on two Background points");
      en::Plot_Refresh();
      return true;
    case en::Cmd_Peaks_Disable:
    case en::Cmd_Background_Disable:
      Leave_Sub_Mode(false);
      kit::WCursorShape(Cursor_Plain);
      kit::WindowOutStatusBar(1, " ");
      en::Plot_Refresh();
      return true;
    // Unlike the two disables above, this one asks for the fit to be kept, while fit_done and
    // prf_mode are still cleared.
    case en::Cmd_Fit_Disable:
      Uncheck_Fit_Detection();
      Leave_Sub_Mode(true);
      opt.fit_done = false;
      s.prf_mode = false;
      vdl::messages::gui::Close_Info_Window();
      kit::WindowOutStatusBar(1, " ");
      en::Plot_Refresh();
      return true;
    case en::Cmd_Peaks_Clear:
      s.peaks.clear();
      opt.peaks_detected = false;
      en::Plot_Refresh();
      return true;
    case en::Cmd_Background_Clear:
      s.background_points.clear();
      en::Plot_Refresh();
      return true;
    case en::Cmd_Fit_Clear:
      Uncheck_Fit_Detection();
      // The fitted curves appended after profile 1 go.
      if (profiles::List().nperfiles > 1) profiles::List().nperfiles = 1;
      s.prf_mode = false;
      // The background points go as well, because the fit range is selected on two of them and has
      // to be chosen anew.
      opt.peaks_detected = false;
      s.background_points.clear();
      vdl::messages::gui::Close_Info_Window();
      en::Reset_Profile_Fit_State();
      opt.reset_pending = true;
      kit::WindowOutStatusBar(1, "Select the range for fitting procedure on two Background points");
      en::Plot_Refresh();
      return true;
    case en::Cmd_Peak_Insert:
    case en::Cmd_Peak_Delete: {
      const bool insert = command == en::Cmd_Peak_Insert;
      // The two flags are set as opposites, so choosing one action cancels the other. The click
      // itself is handled elsewhere.
      s.insert_peak = insert, s.delete_peak = !insert;
      kit::WCursorShape(Cursor_Editing);
      kit::WindowOutStatusBar(1, insert ? "Peaks allocation: Insert peak" : "Peaks allocation: Delete peak");
      return true;
    }
    case en::Cmd_Point_Insert:
    case en::Cmd_Point_Delete: {
      const bool insert = command == en::Cmd_Point_Insert;
      s.insert_point = insert, s.delete_point = !insert;
      kit::WCursorShape(Cursor_Editing);
      kit::WindowOutStatusBar(
          1, insert ? "Background allocation: Insert point" : "Background allocation: Delete point");
      return true;
    }
    // False tells Peak_Command that the command is not one of these and that it should try its
    // own.
    default: return false;
  }
}

}  // namespace

// Does nothing outside the calculation mode. Otherwise it runs the disable command that belongs to
// the current sub-mode, so leaving this way has the same effects as the menu command.
void Leave_Calculation() {
  if (!en::In_Mode(en::Mode_Calculation)) return;
  switch (en::State().calc_mode) {
    case en::Calc_Peaks: Sub_Mode_Command(en::Cmd_Peaks_Disable); return;
    case en::Calc_Background: Sub_Mode_Command(en::Cmd_Background_Disable); return;
    case en::Calc_Profile_Fit: Sub_Mode_Command(en::Cmd_Fit_Disable); return;
    case en::Calc_Hkl_Gen:
      // The generator is left by sending its handler the message of a close request for its
      // dialog, so that its own closing code runs.
      hklgen::Ihand_HklGen(
          kit::Message{kit::Close_Request, 0, 0, 0, 0, en::Dialog_Hkl_Gen, kit::Main_Window});
      return;
    default: Leave_Sub_Mode(false); return;
  }
}

// The result tells whether the command was recognised, not whether it worked: a failed or
// cancelled one still returns true after Outcome has dealt with it.
bool Peak_Command(int command) {
  if (Sub_Mode_Command(command)) return true;
  std::string message;
  switch (command) {
    case en::Cmd_Detect_Peaks: {
      const bool ok = peaks::Detect_Peaks(message);
      peakfit::Options().peaks_detected = true;
      Outcome(ok, message);
      return true;
    }
    // Outcome takes message by reference and reads it only in its body, after the detection has
    // filled it, so the order in which the arguments are evaluated does not matter.
    case en::Cmd_Detect_Satellites: Outcome(peaks::Detect_Satellites(message), message); return true;
    case en::Cmd_Detect_Background: Outcome(peaks::Detect_Background(message), message); return true;
    case en::Cmd_Detect_Fit_Peaks:
      kit::WMenuSetState(en::Cmd_Detect_Fit_Peaks, kit::Item_Checked, 1);
      kit::WindowOutStatusBar(1, "Insert or delete peaks can be done before fitting procedure");
      peaks::Detect_Fit_Peaks();
      // With the table marked as prepared, peaks inserted or deleted by hand afterwards do not
      // make Cmd_Fit_Start run the detection again.
      peakfit::Options().table_prepared = true;
      peakfit::Options().peaks_detected = true;
      en::Plot_Refresh();
      return true;
    case en::Cmd_Save_Background:
      // The written file's name is no error.
      if (!peaks::Write_Background_File(message)) Outcome(false, message);
      return true;
    case en::Cmd_Fit_Start: {
      const en::Plot_State& s = en::State();
      // The table is built here only if none is prepared and there are at least two background
      // points and one peak. With fewer, Run_Fit is still called, without this step.
      if (!peakfit::Options().table_prepared && s.background_points.size() >= 2 && !s.peaks.empty()) {
        peaks::Detect_Fit_Peaks();
        peakfit::Options().table_prepared = true;
      }
      Run_Fit();
      return true;
    }
    case en::Cmd_Fit_Load_Pik: Load_Pik_And_Fit(); return true;
    case en::Cmd_Save_Peaks_Free:
      // A save leaves the plot as it was, so Outcome is called only for a failure and no redraw
      // follows a success.
      if (!peaks::Write_Peaks_Free_Format(message)) Outcome(false, message);
      return true;
    case en::Cmd_Save_Peaks_Dicvol:
    case en::Cmd_Save_Peaks_Ito:
    case en::Cmd_Save_Peaks_Treor:
    case en::Cmd_Save_Peaks_Wavefind: {
      // The last name is the fallback of the chain, so a case label added above needs its own
      // branch here or it would be exported in that format.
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
