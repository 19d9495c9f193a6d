// The visualiser on the scripted view: whole sessions of user acts on the
// example jobs, with the job, the view state, the dialogs' effects and the
// pixels of the main window checked afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orbilat/gui/gui.hpp"
#include "orbilat/job/job.hpp"
#include "orbilat/lattice/lattice.hpp"
#include "orbilat/view/view.hpp"
#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = orbilat::gui;
using orbilat::job::Job;
using orbilat::view::View;

const std::string Examples = std::string(QS_SOURCE_DIR) + "/examples/orbilat";

// A folder of each test's own, which is also its HOME.
fs::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path d = fs::path(::testing::TempDir()) / (std::string("orbilat_session_") + info->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Runs a session in the examples' folder with the acts (Exit appended),
// under a HOME of the test's own; returns the transcript.
std::vector<std::string> Session(std::vector<sc::Act> acts, const fs::path& home) {
  setenv("HOME", home.c_str(), 1);
  kit::headless::Reset();
  graphics::Reset_All();
  acts.push_back(sc::Menu(gui::Cmd_Exit));
  sc::Start(acts);
  const fs::path start = fs::current_path();
  testing::internal::CaptureStdout();
  gui::Run_Session({Examples + "/"});
  testing::internal::GetCapturedStdout();
  sc::Stop();
  fs::current_path(start);
  return sc::Transcript();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(Session, TiltSeriesGivesItsCellFromTheWindow) {
  const fs::path home = Folder();
  const auto t = Session(
      {sc::Menu(gui::Cmd_Open), sc::Answer_File("monoclinic.vdf"), sc::Menu(gui::Cmd_Find_Cell)}, home);
  ASSERT_FALSE(Job.input_error) << Job.error_text << "\n" << Joined(t);
  EXPECT_TRUE(View.Lattice_View);
  EXPECT_EQ(Job.n_planes, 6);
}

}  // namespace
