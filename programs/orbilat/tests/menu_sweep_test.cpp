// Every command of orbilat's menu and toolbars answers, chosen from a fresh
// start with the PbSO4 job open: the plane view's, and the lattice view's
// after the 3D view is chosen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "orbilat/gui/gui.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = orbilat::gui;
namespace sc = kit::scripted;

// orbilat with the examples in the fresh start, which is its HOME too (the
// settings it keeps there stay in it). What it prints on the console is
// kept beside it, so that a command that only prints (the cell search) is
// seen to answer.
void Start_In(const fs::path& folder) {
  ::setenv("HOME", folder.c_str(), 1);
  for (const char* f : {"pbso4.vdf", "monoclinic.vdf", "monoclinic.eld"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/orbilat" / f, folder / f);
  testing::internal::CaptureStdout();
  gui::Run_Session({folder.string() + "/"});
  std::ofstream(folder / "console.txt") << testing::internal::GetCapturedStdout();
}

TEST(Orbilat_Menu_Sweep, EveryCommandAnswers) {
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  kit::sweep::Sweep plane;
  plane.start = Start_In;
  plane.lead = {sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf")};
  // Help (the menu's, F1's and the toolbar's) and List Reflections: "have
  // no behaviour in this system", so greyed.
  plane.greyed = {gui::Cmd_Help, gui::Cmd_Help_Button, gui::Cmd_List};
  kit::sweep::Sweep lattice = plane;
  lattice.menus = {gui::Lattice_Toolbar};
  lattice.lead.push_back(sc::Menu(gui::Cmd_3D));
  // The views and directions the job opens in are chosen from others.
  kit::sweep::Sweep back_to_2d = lattice;
  back_to_2d.menus = {};
  back_to_2d.only = {gui::Cmd_2D};
  kit::sweep::Sweep c_star = plane;
  c_star.only = {gui::Cmd_C};
  c_star.lead.push_back(sc::Menu(gui::Cmd_B));
  // The tilt series with its electron-diffraction planes: their angles and
  // the search of its cell.
  kit::sweep::Sweep tilts = plane;
  tilts.only = {gui::Cmd_ED_Angles, gui::Cmd_Find_Cell};
  tilts.lead = {sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf")};
  plane.menus = {gui::Main_Menu, gui::Plane_Toolbar};
  kit::sweep::Expect_Every_Command_Acts(gui::Orbilat_Resources(), {back_to_2d, c_star, tilts, plane, lattice},
                                        "orbilat");
  ::setenv("HOME", saved_home.c_str(), 1);
}

// A print the queue refuses is said in a box, not passed over.
TEST(Orbilat_Menu_Sweep, APrintRefusedIsSaid) {
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  kit::sweep::Sweep s;
  s.start = Start_In;
  s.lead = {sc::Menu(gui::Cmd_Open), sc::Answer_File("pbso4.vdf")};
  const auto seen = kit::sweep::Answer_To(
      s, {gui::Cmd_Print, "Print", gui::Main_Menu},
      fs::path(::testing::TempDir()) / ("orbilat_sweep_print_" + std::to_string(::getpid())), {});
  EXPECT_NE(std::find(seen.begin(), seen.end(), "box \"Error Message\""), seen.end())
      << ::testing::PrintToString(seen);
  ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
