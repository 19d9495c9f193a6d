// Copy Phase and Save As over every example control file: the copy is a
// file the refinement reads (its magnetic group, its atoms' form-factor
// frames with it), or the copy is refused with the true reason; a file
// saved into another folder names its data files as found from there when
// the user says so, and qd2k runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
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

// The data file an example's job is run on when its README gives one on
// the command line ("qd2k job data"); blank when it gives none.
std::string Command_Line_Data(const fs::path& readme, const std::string& job) {
  const std::string text = editor::testing::File_Bytes(readme);
  const std::regex run("qd2k " + job + "( +([^ `#\n][^ `\n]*))?[ `\n]");
  std::smatch m;
  return std::regex_search(text, m, run) ? m[2].str() : std::string();
}

std::string Reads_Its_Files(const fs::path& dir, const std::vector<std::string>& words) {
  return editor::testing::Reads_Its_Files(QS_QD2K, dir, words);
}

struct Saved_As {
  std::vector<std::string> boxes;  // the texts of the boxes the save showed
  std::string fault;               // why qd2k did not read the saved job (blank: it did)
};

// The example job saved as elsewhere/renamed.pcr beside it (Yes to each
// question), then run there as the example is run.
Saved_As Save_Elsewhere_And_Run(const fs::path& job, const fs::path& readme) {
  const fs::path saved = job.parent_path() / "elsewhere" / "renamed.pcr";
  fs::create_directories(saved.parent_path());
  kit::headless::Reset();
  sc::Start({sc::Menu(pg::Cmd_Save_As), sc::Answer_File(saved.string()), sc::Answer_Box(kit::Button::Yes),
             sc::Answer_Box(kit::Button::Yes), sc::Menu(pg::Cmd_Exit)});
  qd::Fresh_Run_State();
  sh::Run_Editor(job.string());
  sc::Stop();
  Saved_As out;
  for (const kit::headless::Call& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) out.boxes.push_back(c.text);
  std::vector<std::string> words = {"renamed"};
  if (const std::string data = Command_Line_Data(readme, job.stem().string()); !data.empty())
    words.push_back("../" + data);
  out.fault = Reads_Its_Files(saved.parent_path(), words);
  return out;
}

// Every example saved into another folder under another name: the job
// there names its data as found from there and has beside it copies of the
// files it finds by its own name, and qd2k reads it; else the window said
// why. One more job takes its reflections from a file of its own name
// (pbso4_sxtal1.int, the single-crystal example's data so named).
TEST_F(Copy_And_Save_As, SaveAsIntoAnotherFolderGivesAJobTheRefinementReads) {
  const std::vector<fs::path> files = Example_Copies(root_, dir_);
  EXPECT_GE(files.size(), 24u);
  int named = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    // The copy's folder is the example's folder and the job's name.
    const std::string folder = f.parent_path().filename().string();
    const fs::path example = folder.substr(0, folder.size() - f.stem().string().size() - 1);
    const Saved_As saved = Save_Elsewhere_And_Run(f, root_ / "examples" / example / "README.md");
    ASSERT_LE(saved.boxes.size(), 1u);
    if (!saved.boxes.empty()) ++named;
    EXPECT_EQ(saved.fault, "") << (saved.boxes.empty() ? "" : saved.boxes[0]);
  }
  EXPECT_GE(named, 20);
}
// Saved by a name relative to its folder ("../up.pcr"), the job names its
// data as found from the new place (work/neutron.dat), the box says that
// name, and qd2k runs the saved job from there.
TEST_F(Copy_And_Save_As, SaveAsByARelativeNameNamesTheDataFromThere) {
  const fs::path up = dir_ / "relative", work = up / "work";
  fs::create_directories(work);
  for (const auto& e : fs::directory_iterator(root_ / "examples/pbso4"))
    fs::copy_file(e.path(), work / e.path().filename());
  kit::headless::Reset();
  sc::Start({sc::Menu(pg::Cmd_Save_As), sc::Answer_File("../up.pcr"), sc::Answer_Box(kit::Button::Yes),
             sc::Menu(pg::Cmd_Exit)});
  qd::Fresh_Run_State();
  sh::Run_Editor((work / "pbso4.pcr").string());
  sc::Stop();
  const std::vector<std::string> boxes = Box_Texts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Yes: name them as found from there (work/neutron.dat)"), std::string::npos)
      << boxes[0];
  const std::vector<std::string> lines = editor::testing::Text_Lines(
      editor::testing::File_Bytes(up / "up.pcr"));
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[9], "work/neutron.dat");
  EXPECT_EQ(Reads_Its_Files(up, {"up"}), "");
}

// A job that finds its reflections by its own name (the single-crystal
// example's data as pbso4_sxtal1.int): Save As copies them beside the saved
// job under its name, and a file of that name there is replaced only when
// the user says so.
TEST_F(Copy_And_Save_As, SaveAsCopiesTheFilesAJobFindsByItsOwnName) {
  const fs::path dir = dir_ / "own_name";
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(root_ / "examples/pbso4_sxtal"))
    fs::copy_file(e.path(), dir / e.path().filename());
  fs::rename(dir / "pbso4_sxtal.int", dir / "pbso4_sxtal1.int");
  const fs::path job = dir / "pbso4_sxtal.pcr";
  ASSERT_EQ(Reads_Its_Files(dir, {"pbso4_sxtal"}), "");
  const std::string reflections = editor::testing::File_Bytes(dir / "pbso4_sxtal1.int");

  Saved_As saved = Save_Elsewhere_And_Run(job, dir / "README.md");
  ASSERT_EQ(saved.boxes.size(), 1u);
  EXPECT_NE(saved.boxes[0].find("phase 1 reflections renamed1.int (the file is " +
                                (dir / "pbso4_sxtal1.int").string()),
            std::string::npos)
      << saved.boxes[0];
  EXPECT_NE(saved.boxes[0].find("Yes: copy them beside it"), std::string::npos) << saved.boxes[0];
  EXPECT_EQ(editor::testing::File_Bytes(dir / "elsewhere/renamed1.int"), reflections);
  EXPECT_EQ(saved.fault, "");

  // Another file of the copy's name there: No keeps it, Yes replaces it
  // (the job saved over the one saved before, after its question).
  for (const kit::Button answer : {kit::Button::No, kit::Button::Yes}) {
    const fs::path other = dir / "elsewhere/renamed1.int";
    { std::ofstream(other) << "not these reflections\n"; }
    kit::headless::Reset();
    sc::Start({sc::Menu(pg::Cmd_Save_As), sc::Answer_File((dir / "elsewhere/renamed.pcr").string()),
               sc::Answer_Box(kit::Button::Yes), sc::Answer_Box(kit::Button::Yes), sc::Answer_Box(answer),
               sc::Menu(pg::Cmd_Exit)});
    qd::Fresh_Run_State();
    sh::Run_Editor(job.string());
    sc::Stop();
    const std::vector<std::string> boxes = Box_Texts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "renamed.pcr already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes[2], "The file " + other.string() + " is there already.\nReplace it with a copy of " +
                            (dir / "pbso4_sxtal1.int").string() + "?");
    EXPECT_EQ(editor::testing::File_Bytes(other),
              answer == kit::Button::Yes ? reflections : std::string("not these reflections\n"));
  }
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
