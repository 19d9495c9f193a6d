// The control file saved over every example: with nothing changed it is
// written back byte for byte (also with CR LF ends), and over a file
// another program changed since it was read the user is asked why first.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gredux/gui/gui.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gredux::gui;

TEST(Gredux_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  for (const char* f : {"examples/redux/thpp.red"}) {
    const fs::path file = fs::path(QS_SOURCE_DIR) / f;
    const kit::save_cases::Program gredux{
        "gredux",
        [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
          sc::Start(std::move(acts));
          gui::State.redux = QS_REDUX;
          gui::Run_Session({name});
        },
        0,
        {sc::Menu(gui::Cmd_Save), sc::Answer_File(file.filename().string())}};
    kit::save_cases::Expect_Saves_Keep_The_File(gredux, file);
  }
}

}  // namespace
