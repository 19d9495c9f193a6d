// A control file built from nothing on the editor, refined by qd2k. In a
// folder with the PbSO4 neutron data alone: New, a first pattern given the
// data file, a first phase named, its cell typed on the Profile page and
// one atom on the Atoms page, saved as new.pcr (the user's acts played by
// the scripted view); qd2k must end well on it and list the phase.
//
//     example_nkadix_new_file <qd2k> <source tree> <work folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/resources.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace pg = editor::pages;

bool No_Box(const char* where) {
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) {
      std::printf("%s: a box was shown: %s\n", where, c.text.c_str());
      return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  editor::testing::Round_Trip_Args args;
  if (!editor::testing::Round_Trip_Arguments(argc, argv, args)) return 2;
  const fs::path dir = args.work / "new_file";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(args.source / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  kit::headless::Reset();
  kit::Use_Resources(&pg::Editor_Resources());
  kit::WDialogLoad(pg::Dlg_Main);
  sc::Start({sc::Menu(pg::Cmd_New)});
  editor::shell::File_Command(pg::Cmd_New);
  sc::Start({sc::Press(pg::Id_Add), sc::Type(pg::Id_Data_File, "neutron.dat"), sc::Press(pg::Id_OK)});
  editor::shell::Edit_Patterns();
  sc::Start({sc::Press(pg::Id_Add), sc::Type(pg::Id_Phase_Name, "Pb alone"), sc::Press(pg::Id_OK)});
  editor::shell::Edit_Phases();
  if (!No_Box("patterns and phases")) return 1;
  // The cell on the Profile page; one atom on the Atoms page.
  sc::Start({sc::Type_Cell(pg::Grid_Cell, 1, 1, "8.48"), sc::Type_Cell(pg::Grid_Cell, 3, 1, "5.40"),
             sc::Type_Cell(pg::Grid_Cell, 5, 1, "6.96"), sc::Type_Cell(pg::Grid_Cell, 7, 1, "90"),
             sc::Type_Cell(pg::Grid_Cell, 9, 1, "90"), sc::Type_Cell(pg::Grid_Cell, 11, 1, "90"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Profile_Params(1, 1);
  sc::Start({sc::Type(pg::Id_Atom_Count, "1"), sc::Type_Cell(pg::Grid_Atoms, 1, 1, "Pb"),
             sc::Type_Cell(pg::Grid_Atoms, 2, 1, "PB"), sc::Type_Cell(pg::Grid_Atoms, 3, 1, "0.25"),
             sc::Type_Cell(pg::Grid_Atoms, 5, 1, "0.25"), sc::Type_Cell(pg::Grid_Atoms, 7, 1, "0.25"),
             sc::Type_Cell(pg::Grid_Atoms, 9, 1, "0.5"), sc::Type_Cell(pg::Grid_Atoms, 11, 1, "1.0"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms(1);
  sc::Stop();
  if (!No_Box("profile and atoms")) return 1;
  if (!editor::testing::Save_Or_Say(dir / "new.pcr")) return 1;
  if (!editor::testing::Refine(args.qd2k, dir, "new")) {
    std::printf("qd2k did not end well on the new file: see %s\n", (dir / "qd2k.screen").c_str());
    return 1;
  }
  std::ifstream in(dir / "new.out");
  const std::string listing((std::istreambuf_iterator<char>(in)), {});
  if (listing.find("Pb alone") == std::string::npos) {
    std::printf("the listing does not name the phase\n");
    return 1;
  }
  std::printf("new file: built from nothing, refined by qd2k\n");
  return 0;
}
