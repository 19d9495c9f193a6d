#pragma once
// For the tests of what a person sees: while an On_A_Window lives, the
// sessions of the save cases (platform/kit/testing/save_cases.hpp) run on
// the Qt view, their acts played through its widgets, the boxes and
// choosers shown on the screen.
#include <vector>

#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"

namespace kit::qt::testing {

struct On_A_Window {
  On_A_Window() {
    save_cases::Start_View = [](std::vector<scripted::Act> acts) { kit::qt::Start(std::move(acts)); };
    save_cases::Stop_View = [] { kit::qt::Stop(); };
  }
  ~On_A_Window() {
    save_cases::Start_View = &scripted::Start;
    save_cases::Stop_View = &scripted::Stop;
  }
  On_A_Window(const On_A_Window&) = delete;
  On_A_Window& operator=(const On_A_Window&) = delete;
};

}  // namespace kit::qt::testing
