// The control file saved over the one mapdens opened: with nothing changed
// it is written back byte for byte (also with CR LF ends), and over a file
// another program changed since it was read the user is asked first.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "mapdens/gui/mapdens.hpp"
#include "pbso4_map.hpp"
#include "platform/kit/qt/program.hpp"
#include "platform/kit/qt/testing/on_a_window.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace md = mapdens::gui;

// The control file with its reflections, so that densyn runs on it and
// its map is shown.
// The session on the control file: densyn's map is shown first, and the
// acts (with the map window's exit first when in_map is false, so that
// they are the main window's).
void Run_Mapdens(const std::string& name, std::vector<sc::Act> acts, bool in_map) {
  if (!in_map) acts.insert(acts.begin(), sc::Menu(md::Cmd_Map_Exit));
  kit::save_cases::Start_View(std::move(acts));
  md::State() = md::Mapdens_State{};
  md::State().densyn = DENSYN_PATH;
  kit::qt::View_Start o;
  o.arguments = {name};
  md::Run_Session(o);
}

const kit::save_cases::Program Mapdens{
    "mapdens",
    [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
      Run_Mapdens(name, std::move(acts), false);
    },
    1,
    {sc::Menu(md::Cmd_Save), sc::Answer_File("pbso4.inp")},
    true};

TEST(Mapdens_Saves, TheControlFileIsSavedAsReadAndAnOutsideChangeAsks) {
  const fs::path dir = pbso4_map::Folder("saves", false);
  const fs::path file = dir / "pbso4.inp";
  kit::save_cases::Expect_Saves_Keep_The_File(Mapdens, file);
  kit::save_cases::Expect_A_Gone_File_Is_Said_Gone(Mapdens, file);
  kit::save_cases::Expect_A_Cut_Save_Is_Finished(Mapdens, file);
  fs::remove_all(dir);
}

// The control file's save and the map's exports (PostScript, SVG, the
// ASCII layer) land where the user chose: in another folder, by a relative
// name, onto a link (the export's question answered Yes).
TEST(Mapdens_Saves, TheSaveAndTheExportsLandWhereChosen) {
  const fs::path dir = pbso4_map::Folder("named", false);
  const fs::path file = dir / "pbso4.inp";
  kit::save_cases::Expect_Writes_Land_Where_Chosen(
      Mapdens, file,
      {"Save",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(md::Cmd_Save), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         return acts;
       },
       ".inp"});
  const kit::save_cases::Program map{"mapdens_map",
                                     [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
                                       Run_Mapdens(name, std::move(acts), true);
                                     },
                                     0,
                                     {}};
  for (const auto& [command, ending] :
       {std::pair{md::Cmd_PostScript, ".ps"}, std::pair{md::Cmd_Metafile, ".svg"},
        std::pair{md::Cmd_Ascii, ".asc"}})
    kit::save_cases::Expect_Writes_Land_Where_Chosen(
        map, file,
        {"export " + std::string(ending),
         [command = command](const std::string& name, bool replaces) {
           std::vector<sc::Act> acts{sc::Menu(command), sc::Answer_File(name)};
           if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
           acts.push_back(sc::Menu(md::Cmd_Map_Exit));
           return acts;
         },
         ending});
  fs::remove_all(dir);
}

}  // namespace

namespace {

// On a window, as a person sees it: the PostScript export asks before it
// replaces a file, writes through a link, and lands where chosen.
TEST(Saves_Screen_Test, ThePostScriptExportLandsWhereChosen) {
  const kit::qt::testing::On_A_Window window;
  const fs::path dir = pbso4_map::Folder("named-window", false);
  const kit::save_cases::Program map{"mapdens_map",
                                     [](const fs::path&, const std::string& name, std::vector<sc::Act> acts) {
                                       Run_Mapdens(name, std::move(acts), true);
                                     },
                                     0,
                                     {}};
  kit::save_cases::Expect_Writes_Land_Where_Chosen(
      map, dir / "pbso4.inp",
      {"export .ps",
       [](const std::string& name, bool replaces) {
         std::vector<sc::Act> acts{sc::Menu(md::Cmd_PostScript), sc::Answer_File(name)};
         if (replaces) acts.push_back(sc::Answer_Box(kit::Button::Yes));
         acts.push_back(sc::Menu(md::Cmd_Map_Exit));
         return acts;
       },
       ".ps"});
  fs::remove_all(dir);
}

}  // namespace
