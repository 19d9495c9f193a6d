// The editor's resource table: every dialog the pages and the shell load is
// in it, and every dialog lays out cleanly on the Qt view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/resources.hpp"

namespace {

namespace pg = editor::pages;

TEST(Editor_Resources, EveryDialogIsThereAndLaysOutCleanly) {
  kit::Use_Resources(&pg::Editor_Resources());
  std::vector<int> dialogs = {pg::Dlg_Main,
                              pg::Dlg_Refinement,
                              pg::Dlg_Patterns,
                              pg::Dlg_Phases,
                              pg::Dlg_Atoms_Nuclear,
                              pg::Dlg_Atoms_Magnetic,
                              pg::Dlg_Atoms_Rigid,
                              pg::Dlg_Atoms_User_Magnetic,
                              pg::Dlg_Atoms_Crystal_Magnetic,
                              pg::Dlg_Atoms_Modulated,
                              pg::Dlg_Atoms_Modes,
                              pg::Dlg_Instrumental,
                              pg::Dlg_Profile,
                              pg::Page_Fwhm,
                              pg::Page_Asym,
                              pg::Page_Pref,
                              pg::Dlg_Micro_Absorption,
                              pg::Dlg_Prop_Vectors,
                              pg::Dlg_Further,
                              pg::Dlg_Intensities,
                              pg::Dlg_Background_Points,
                              pg::Dlg_Background_Polynomial,
                              pg::Dlg_Restraints,
                              pg::Page_Limits,
                              pg::Page_Linear,
                              pg::Dlg_Size_Strain,
                              pg::Page_Strain,
                              pg::Page_Quartic,
                              pg::Page_Size,
                              pg::Page_Rules,
                              pg::Page_Harmonic};
  dialogs.insert(dialogs.end(), std::begin(pg::Pattern_Pages), std::end(pg::Pattern_Pages));
  dialogs.insert(dialogs.end(), std::begin(pg::Phase_Pages), std::end(pg::Phase_Pages));
  for (int d : dialogs) EXPECT_NE(kit::Find_Dialog_Resource(d), nullptr) << d;
  EXPECT_NE(kit::Find_Menu_Resource(pg::Main_Menu), nullptr);
  kit::headless::Reset();
  kit::qt::Start({});
  const std::vector<std::string> faults = kit::qt::Layout_Faults(pg::Editor_Resources());
  kit::qt::Stop();
  kit::Use_Resources(nullptr);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

// The help folder is the suite's (data/ of the tree when QUANDREL is not
// set), and it holds every page the editor's sources name: each
// "dialog_....htm" written in a source of the editor, read from the files
// (a page name made up at run time from pieces would not be seen).
TEST(Editor_Resources, HelpPagesAreInTheHelpFolder) {
  const char* suite = std::getenv("QUANDREL");
  const std::string kept = suite ? suite : "";
  ::unsetenv("QUANDREL");
  // The tree's own folder, never data/kadix_htman/ of the working folder.
  const std::filesystem::path tree = pg::Help_Folder();
  EXPECT_TRUE(tree.is_absolute()) << tree;
  EXPECT_TRUE(std::filesystem::is_directory(tree)) << tree;
  const std::filesystem::path data =
      (std::filesystem::path(QS_TEST_DATA) / "../../../../data").lexically_normal();
  ::setenv("QUANDREL", data.c_str(), 1);
  EXPECT_EQ(pg::Help_Folder(), data.string() + "/kadix_htman/");
  const std::filesystem::path editor = (std::filesystem::path(QS_TEST_DATA) / "../../..").lexically_normal();
  const std::regex named("\"(dialog_[a-z0-9_]+\\.htm)\"");
  std::set<std::string> pages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(editor)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp") ||
        entry.path().parent_path().filename() == "tests")
      continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m) pages.insert((*m)[1]);
  }
  EXPECT_GE(pages.size(), 21u);
  for (const std::string& page : pages)
    EXPECT_TRUE(std::filesystem::exists(pg::Help_Folder() + page)) << page;
  if (suite)
    ::setenv("QUANDREL", kept.c_str(), 1);
  else
    ::unsetenv("QUANDREL");
}

}  // namespace
