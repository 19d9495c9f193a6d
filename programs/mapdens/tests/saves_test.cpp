// The control file saved over the one mapdens opened: with nothing changed
// it is written back byte for byte (also with CR LF ends), and over a file
// another program changed since it was read the user is asked first.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace md = mapdens::gui;

// The control file with its reflections, so that densyn runs on it and
// its map is shown.
TEST(Mapdens_Saves, TheControlFileIsSavedAsReadAndAnOutsideChangeAsks) {
  const fs::path dir = pbso4_map::Folder("saves", false);
  const fs::path file = dir / "pbso4.inp";
  const kit::save_cases::Program mapdens{
      "mapdens",
      [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
        // The map densyn made is shown first: Save is the main window's.
        acts.insert(acts.begin(), sc::Menu(md::Cmd_Map_Exit));
        sc::Start(std::move(acts));
        md::State() = md::Mapdens_State{};
        md::State().densyn = DENSYN_PATH;
        kit::qt::View_Start o;
        o.arguments = {name};
        md::Run_Session(o);
      },
      1,
      {sc::Menu(md::Cmd_Save), sc::Answer_File(file.filename().string())}};
  kit::save_cases::Expect_Saves_Keep_The_File(mapdens, file);
  fs::remove_all(dir);
}

}  // namespace
