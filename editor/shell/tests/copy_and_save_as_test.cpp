// Copy Phase and Save As over every example control file: the copy is a
// file the refinement reads (its magnetic group, its atoms' form-factor
// frames with it), or the copy is refused with the true reason; a file
// saved into another folder names its data files as found from there when
// the user says so, and qd2k runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/document/testing/refined_files.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sh = editor::shell;
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Copy_And_Save_As = editor::testing::Page_Test;

// Every example control file, each with a folder of its own holding the
// files of its example.
std::vector<fs::path> Example_Copies(const fs::path& root, const fs::path& into) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(root / "examples"))
    if (e.is_directory())
      for (const auto& f : fs::directory_iterator(e.path()))
        if (f.path().extension() == ".pcr") files.push_back(f.path());
  std::sort(files.begin(), files.end());
  std::vector<fs::path> copies;
  for (const fs::path& f : files) {
    const fs::path d = into / (f.parent_path().filename().string() + "_" + f.stem().string());
    fs::create_directories(d);
    for (const auto& e : fs::directory_iterator(f.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), d / e.path().filename());
    copies.push_back(d / f.filename());
  }
  return copies;
}

// qd2k reads the job and its files and goes on to the cycles (two copies
// of one phase refined together may well diverge: that is the
// refinement's, not the file's); the screen's last line otherwise.
std::string Qd2k_Fault(const fs::path& dir, const std::string& job) {
  editor::testing::Refine(QS_QD2K, dir, job);
  const std::vector<std::string> screen = editor::testing::Lines(dir / "qd2k.screen");
  bool started = false;
  for (const std::string& line : screen) {
    if (line.find("does not exist") != std::string::npos || line.find("Error opening") != std::string::npos)
      return line;
    started = started || line.find("End of preliminary calculations") != std::string::npos;
  }
  return started ? std::string() : screen.empty() ? std::string("no screen") : screen.back();
}

bool Reads(const fs::path& file, std::string& error) {
  qd::Fresh_Run_State();
  return doc::Open_Document(file.string(), error);
}

TEST_F(Copy_And_Save_As, CopyPhaseGivesAFileTheRefinementReadsOrTheTrueRefusal) {
  const std::vector<fs::path> files = Example_Copies(root_, dir_);
  EXPECT_GE(files.size(), 24u);
  int copied = 0, refused = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    std::string error;
    ASSERT_TRUE(Reads(f, error)) << error;
    const int phases = qd::Pcr.NPHASE;
    const bool modes = std::abs(qd::Phase(1).Jbt) == 6, domains = qd::Phase(1).Dom_Set >= 1;
    kit::headless::Reset();
    sc::Start({sc::Press(pg::Id_Phases), sc::Press(pg::Id_Add), sc::Press(pg::Id_OK), sc::Menu(pg::Cmd_Save),
               sc::Menu(pg::Cmd_Exit)});
    qd::Fresh_Run_State();
    sh::Run_Editor(f.string());
    sc::Stop();
    const std::vector<std::string> boxes = Boxes();
    if (modes || domains) {
      ++refused;
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(modes ? "described by symmetry modes" : "magnetic domains"), std::string::npos)
          << boxes[0];
      continue;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(Reads(f, error)) << error;
    EXPECT_EQ(qd::Pcr.NPHASE, phases + 1);
    EXPECT_EQ(qd::Phase(phases + 1).Nat, qd::Phase(1).Nat);
    ++copied;
  }
  EXPECT_GE(copied, 20);
  EXPECT_GE(refused, 2);
}

TEST_F(Copy_And_Save_As, SaveAsIntoAnotherFolderNamesTheDataFilesAsFoundFromThere) {
  const std::vector<fs::path> files = Example_Copies(root_, dir_);
  int named = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const fs::path saved = f.parent_path() / "elsewhere" / "renamed.pcr";
    fs::create_directories(saved.parent_path());
    kit::headless::Reset();
    sc::Start({sc::Menu(pg::Cmd_Save_As), sc::Answer_File(saved.string()), sc::Answer_Box(kit::Button::Yes),
               sc::Menu(pg::Cmd_Exit)});
    qd::Fresh_Run_State();
    sh::Run_Editor(f.string());
    std::string said;
    for (const std::string& t : sc::Transcript()) said += t + "\n";
    sc::Stop();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_LE(boxes.size(), 1u);
    if (!boxes.empty()) {
      EXPECT_NE(boxes[0].find("would not find its data files"), std::string::npos) << boxes[0];
      ++named;
    }
    std::string error;
    for (const std::string& t : Box_Texts()) said += t + "\n";
    EXPECT_TRUE(Reads(saved, error)) << error << "\n" << said;
  }
  EXPECT_GE(named, 20);
}

// The end of the road: qd2k runs the copy of a multipole atom's phase and
// of a magnetic phase, and a file of one pattern saved under a new name
// beside its data.
TEST_F(Copy_And_Save_As, TheRefinementRunsTheCopiesAndTheRenamedFile) {
  const std::vector<fs::path> files = Example_Copies(root_, dir_);
  const auto find = [&](const std::string& name) {
    return *std::find_if(files.begin(), files.end(), [&](const fs::path& f) { return f.filename() == name; });
  };
  for (const char* name : {"cu_quad_flipping.pcr", "mno.pcr"}) {
    const fs::path f = find(name);
    kit::headless::Reset();
    sc::Start({sc::Press(pg::Id_Phases), sc::Press(pg::Id_Add), sc::Press(pg::Id_OK), sc::Menu(pg::Cmd_Save),
               sc::Menu(pg::Cmd_Exit)});
    qd::Fresh_Run_State();
    sh::Run_Editor(f.string());
    sc::Stop();
    EXPECT_EQ(Qd2k_Fault(f.parent_path(), f.stem().string()), "") << name;
  }
  const fs::path mno = find("mno.pcr");
  kit::headless::Reset();
  sc::Start({sc::Menu(pg::Cmd_Save_As), sc::Answer_File((mno.parent_path() / "renamed.pcr").string()),
             sc::Answer_Box(kit::Button::Yes), sc::Menu(pg::Cmd_Exit)});
  qd::Fresh_Run_State();
  sh::Run_Editor(mno.string());
  sc::Stop();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Qd2k_Fault(mno.parent_path(), "renamed"), "");
}

}  // namespace
