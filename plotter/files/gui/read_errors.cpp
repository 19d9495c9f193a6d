// The readers' errors shown in their boxes, and the programs they start
// run through the view.
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/os/os.hpp"
#include "plotter/files/gui/boxes.hpp"
#include "plotter/files/gui/gui.hpp"

namespace plotter::files::gui {

namespace {

int Start_In_View(const std::vector<std::string>& argv, bool wait) {
  kit::WClearError();
  kit::IOsCommand(argv, wait ? kit::Process_Wait : 0);
  if (kit::WInfoError() == kit::Err_Command) return -1;
  return wait ? kit::IOsCommandStatus() : 0;
}

// The message of the last error shown.
std::string Last_Error;

}  // namespace

void Show_Read_Errors(Read_Errors& errors) {
  for (const Read_Error& e : errors) {
    if (e.notice) {
      detail::Info_Box(e.message);
    } else {
      Last_Error = e.message;
      detail::Error_Box(e.message);
    }
  }
  errors.clear();
}

std::string Last_Read_Error(bool clear) {
  std::string last = Last_Error;
  if (clear) Last_Error.clear();
  return last;
}

void Start_Programs_In_View() { os::Set_Start_Routine(Start_In_View); }

}  // namespace plotter::files::gui
