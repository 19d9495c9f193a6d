#pragma once
// What the launch module's dialogs share.
#include "platform/kit/dialogs.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/plot.hpp"

namespace plotter::launch::detail {

// The next push button of the dialog shown, the main window's redraws
// served meanwhile; 0 for a close request or the end of the messages.
inline int Next_Button() {
  for (;;) {
    const kit::Message m = kit::WMessage();
    if (m.type == kit::Expose && m.window == kit::Main_Window) {
      engine::Plot_Restore();
      continue;
    }
    if (m.type == kit::Close_Request || m.type < 0) return 0;
    if (m.type == kit::Push_Button) return m.value1;
  }
}

}  // namespace plotter::launch::detail
