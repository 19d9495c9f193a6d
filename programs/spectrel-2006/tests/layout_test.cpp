// The plotter's dialogs laid out by the Qt view: no control outside its
// dialog, none over another, every caption given the room it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/resources.hpp"
#include "plotter/engine/resources.hpp"

TEST(Plotter_Resources, EveryDialogLaysOutWithoutFaults) {
  kit::headless::Reset();
  kit::qt::Start({});
  const std::vector<std::string> faults = kit::qt::Layout_Faults(plotter::engine::Resources());
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}
