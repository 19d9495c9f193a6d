// Deleting a phase of a two-pattern, two-phase document through the Phases
// dialog saves a file that qd2k refines as the other phase's own
// one-phase file.
#include <gtest/gtest.h>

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
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Deletion = editor::testing::Page_Test;

// The files of tools/nkadix/make_two_phase_jobs.py: PbSO4 on the neutron
// and the X-ray data, with a second phase (other displacement factors,
// half the scale), and each phase alone.
TEST_F(Deletion, DeletingEitherPhaseRefinesAsTheOthersOneFile) {
  const fs::path data = root_ / "programs/nkadix/tests/data";
  for (const char* f : {"pbso4_two_phases.pcr", "pbso4_phase1.pcr", "pbso4_phase2.pcr"})
    fs::copy_file(data / f, dir_ / f);
  struct Case {
    std::vector<sc::Act> acts;
    const char* saved;
    const char* expected;
  } cases[] = {{{sc::Press(pg::Id_Delete), sc::Press(pg::Id_OK)}, "del1.pcr", "pbso4_phase2.pcr"},
               {{sc::Type(pg::Id_Phase_Number, "2"), sc::Press(pg::Id_Delete), sc::Press(pg::Id_OK)},
                "del2.pcr",
                "pbso4_phase1.pcr"}};
  for (Case& c : cases) {
    Open("pbso4_two_phases.pcr");
    ASSERT_EQ(qd::Pcr.NPHASE, 2);
    sc::Start(c.acts);
    editor::shell::Edit_Phases();
    ASSERT_EQ(qd::Pcr.NPHASE, 1);
    std::string error;
    ASSERT_TRUE(doc::Save_Document((dir_ / c.saved).string(), error)) << error;
  }
  auto refined = [&](const std::string& file) {
    const fs::path d = dir_ / fs::path(file).stem();
    fs::create_directories(d);
    for (const char* f : {"neutron.dat", "xray.dat"}) fs::copy_file(dir_ / f, d / f);
    fs::copy_file(dir_ / file, d / "job.pcr");
    EXPECT_TRUE(editor::testing::Refine(QS_QD2K, d, "job")) << file;
    return d / "job.pcr";
  };
  for (const Case& c : cases)
    EXPECT_EQ(editor::testing::Difference(refined(c.saved), refined(c.expected)), "");
  // The two phases are told apart by the refinement.
  EXPECT_NE(editor::testing::Difference(dir_ / "pbso4_phase1/job.pcr", dir_ / "pbso4_phase2/job.pcr"), "");
}

}  // namespace
