// Every command of nkadix's menu answers, chosen from a fresh start with
// the PbSO4 control file open.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/pages/ids.hpp"
#include "editor/pages/resources.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "editor/shell/shell.hpp"
#include "platform/kit/testing/menu_sweep.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace pg = editor::pages;

TEST(Nkadix_Menu_Sweep, EveryCommandAnswers) {
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) {
    const fs::path root = editor::testing::Source_Root(QS_TEST_DATA);
    for (const char* f : {"neutron.dat", "xray.dat", "pbso4.pcr"})
      fs::copy_file(root / "examples/pbso4" / f, folder / f);
    qd::Fresh_Run_State();
    editor::shell::Run_Editor((folder / "pbso4.pcr").string());
    qd::Fresh_Run_State();
  };
  kit::sweep::Expect_Every_Command_Acts(pg::Editor_Resources(), s, "nkadix");
}

}  // namespace
