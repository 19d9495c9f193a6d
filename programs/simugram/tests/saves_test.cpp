// The calculation file saved over every example structure file simugram
// opens: with nothing changed it is written back byte for byte (also with
// CR LF ends), over a file another program changed since it was read the
// user is asked first, and an edit keeps the comments and the POWfile line
// the user wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"
#include "simugram/gui/gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = simugram::gui;
namespace cases = kit::save_cases;

const cases::Program Simugram{"simugram",
                              [](const fs::path&, const std::string& file, std::vector<sc::Act> acts) {
                                acts.insert(acts.begin(), {sc::Menu(gui::Cmd_Open), sc::Answer_File(file)});
                                sc::Start(std::move(acts));
                                gui::State() = simugram::model::Simugram_State{};
                                gui::Run();
                              },
                              1,
                              {sc::Menu(gui::Cmd_Save)}};

TEST(Simugram_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  for (const char* f : {"examples/simugram/SrTiO3_Template.vdf", "examples/orbilat/pbso4.vdf",
                        "examples/valenz/rutile.vdf", "examples/pbso4_thermion/pbso4.vdf"})
    cases::Expect_Saves_Keep_The_File(Simugram, fs::path(QS_SOURCE_DIR) / f);
}

// The template with a pattern file of the user's and two comments: a new
// title rewrites the title line alone.
TEST(Simugram_Saves, AnEditKeepsTheCommentsAndThePatternFileLine) {
  std::string read = cases::Bytes(fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf");
  read.replace(read.find("POWfile "), read.find('\n', read.find("POWfile ")) - read.find("POWfile "),
               "POWfile mypattern.dat");
  read = "! SrTiO3 at room temperature\n" + read;
  read.insert(read.find("Atom"), "! the atoms of the cell\n");
  std::string saved = read;
  saved.replace(saved.find("Title"), saved.find('\n', saved.find("Title")) - saved.find("Title"),
                "Title  an edited title");
  const fs::path file = fs::temp_directory_path() / "s.vdf";
  EXPECT_EQ(cases::Saved(Simugram, file, read,
                         {sc::Type(gui::F_Title, "an edited title"), sc::Menu(gui::Cmd_Save)}),
            saved)
      << cases::Joined(cases::Boxes());
}

}  // namespace
