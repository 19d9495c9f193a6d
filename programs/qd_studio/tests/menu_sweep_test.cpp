// Every command of qd_studio's menu and toolbars answers, chosen from a
// fresh start with the PbSO4 scene (the moments' with a magnetic one).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/menu_sweep.hpp"
#include "qd_studio/gui/studio.hpp"
#include "viewer/scene/scene.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = qd_studio::gui;
namespace sc = kit::scripted;
namespace vs = viewer::scene;

// qd_studio on a copy of the scene file.
void Run_On(const fs::path& folder, const fs::path& scene) {
  fs::copy_file(scene, folder / scene.filename());
  kit::qt::View_Start o;
  o.arguments = {scene.filename().string()};
  o.script = kit::sweep::Script_File(folder).string();
  o.scripted = true;
  kit::qt::Run_View(gui::Windowed_Program, o);
}

// What the picture shows of the cell, the axes, the atoms, bonds and
// moments (the view draws it at its next frame).
std::string Picture() {
  std::string p;
  if (const vs::Cell_Frame* c = vs::Scene_Cell_Frame())
    p += c->hidden ? "cell hidden " : c->multiple ? "cells " : "cell ";
  if (const vs::Axes_Frame* a = vs::Scene_Axes_Frame()) p += a->hidden ? "axes hidden " : "axes ";
  for (const auto& a : vs::Atoms()) p += a.hidden ? "-" : "a";
  for (const auto& b : vs::Bonds()) p += b.hidden ? "-" : "b";
  for (const auto& m : vs::Mag_Atoms()) p += m.hidden ? "-" : "m";
  return p;
}

TEST(Qd_Studio_Menu_Sweep, EveryCommandAnswers) {
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) {
    Run_On(folder, fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst");
  };
  s.picture = Picture;
  // File > New and Crystal Structure > Polyhedra: "none", so greyed (the
  // toolbar's "New File" says why).
  s.greyed = {gui::New_Command, gui::Polyhedra_Command};
  // What the scene shows at the start (its cells, axes and moments) is
  // chosen after another choice.
  kit::sweep::Sweep single = s;
  single.only = {gui::Single_Cell_Tool};
  single.lead = {sc::Menu(gui::Hide_Cell_Tool)};
  kit::sweep::Sweep multiple = s;
  multiple.only = {gui::Multiple_Cells_Tool};
  multiple.lead = {sc::Menu(gui::Single_Cell_Tool)};
  kit::sweep::Sweep axes = s;
  axes.only = {gui::Show_Axes_Tool};
  axes.lead = {sc::Menu(gui::Hide_Axes_Tool)};
  kit::sweep::Sweep moments = s;
  moments.start = [](const fs::path& folder) {
    Run_On(folder, fs::path(QS_SOURCE_DIR) / "viewer/scene/tests/data/mno2.qst");
  };
  moments.only = {gui::Hide_Moments_Tool};
  kit::sweep::Sweep shown = moments;
  shown.only = {gui::Show_Moments_Tool};
  shown.lead = {sc::Menu(gui::Hide_Moments_Tool)};
  // Save writes the file back as read when nothing was changed: it is
  // tried on a scene whose cell was hidden.
  kit::sweep::Sweep saved = s;
  saved.only = {gui::Save_Command, gui::Save_Tool};
  saved.lead = {sc::Menu(gui::Hide_Cell_Tool)};
  kit::sweep::Expect_Every_Command_Acts(gui::Studio_Resources(),
                                        {single, multiple, axes, moments, shown, saved, s}, "qd_studio");
}

}  // namespace
