// The editor's save over every example control file: with nothing changed
// it writes the file back byte for byte (also with CR LF ends), and over a
// file another program changed since it was read it asks first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "editor/pages/ids.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/save_cases.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;

TEST(Nkadix_Saves, EveryExampleIsSavedAsReadAndAnOutsideChangeAsks) {
  const kit::save_cases::Program nkadix{
      "nkadix",
      [](const fs::path& folder, const std::string& file, std::vector<sc::Act> acts) {
        sc::Start(std::move(acts));
        qd::Fresh_Run_State();
        editor::shell::Run_Editor((folder / file).string());
        qd::Fresh_Run_State();
      },
      0,
      {sc::Menu(editor::pages::Cmd_Save)}};
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(QS_SOURCE_DIR) / "examples"))
    if (e.is_directory())
      for (const auto& f : fs::directory_iterator(e.path()))
        if (f.path().extension() == ".pcr") files.push_back(f.path());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 24u);
  for (const fs::path& f : files) kit::save_cases::Expect_Saves_Keep_The_File(nkadix, f);
}

}  // namespace
