// Deleting a phase of a two-pattern, two-phase document (PbSO4 on the
// neutron and the X-ray data, its second phase a changed copy of the
// first) through the Phases dialog saves a file that qd2k refines as the
// other phase's own one-phase file.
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
#include "qd/run_state/editing.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace doc = editor::document;
namespace sc = kit::scripted;
namespace fs = std::filesystem;
using Deletion = editor::testing::Page_Test;

// The PbSO4 model on the neutron data and, as pattern 2, on the X-ray data
// (copper doublet), where only the scale and the zero shift refine.
void Add_Xray_Pattern() {
  ASSERT_TRUE(qd::Copy_Pattern(1));
  qd::Dim.NPATT = 2;
  qd::Pcr.File_Names[2] = "xray";
  qd::Pcr_Pat(2).Data_Ext = ".dat";
  qd::Pcr_Pat(2).JOBTYP = 0;
  qd::Pcr_Pat(1).Pattern_Weight = qd::Pcr_Pat(2).Pattern_Weight = 0.5f;
  qd::Pattern_Params& x = qd::Pattern(2);
  x.Lambda1 = 1.54056f;
  x.Lambda2 = 1.54439f;
  x.Ratio[1] = 0.5f;
  x.Cthm = 0.8f;
  x.Thmin = 10.0f;
  x.Step = 0.025f;
  x.Thmax = 160.0f;
  x.Value[qd::Pat_Lambda - 1] = 1.54056f;
  x.Code.fill(0.0f);
  x.Code[qd::Pat_Zero - 1] = 1.0f;
  for (int k = 1; k <= qd::Phase_Slots; ++k) qd::Phase_Code(1, k, 2) = 0.0f;
  qd::Phase_Code(1, qd::Ph_Scale, 2) = 1.0f;
  qd::Phase_Value(1, qd::Ph_Scale, 2) = 0.05f;
}

// What makes the second phase another one: its name, half the scale in
// both patterns, other displacement factors.
void Change_Phase(int j) {
  qd::Phase(j).Phase_Name = "PbSO4 second";
  for (int p = 1; p <= 2; ++p) qd::Phase_Value(j, qd::Ph_Scale, p) *= 0.5f;
  const int first = qd::First_Atom(j);
  for (int a = first; a < first + qd::Phase(j).Nat; ++a) qd::Atom_Value(a, qd::At_Biso) += 0.3f;
}

TEST_F(Deletion, DeletingEitherPhaseRefinesAsTheOthersOneFile) {
  auto save = [&](const std::string& name) {
    std::string error;
    ASSERT_TRUE(doc::Save_Document((dir_ / name).string(), error)) << error;
  };
  Open();
  Add_Xray_Pattern();
  save("one1.pcr");
  Change_Phase(1);
  save("one2.pcr");
  Open();
  Add_Xray_Pattern();
  ASSERT_TRUE(qd::Copy_Phase(1));
  qd::Pcr.NPHASE = 2;
  Change_Phase(2);
  save("two.pcr");

  struct Case {
    std::vector<sc::Act> acts;
    const char* saved;
    const char* expected;
  } cases[] = {{{sc::Press(pg::Id_Delete), sc::Press(pg::Id_OK)}, "del1.pcr", "one2.pcr"},
               {{sc::Type(pg::Id_Phase_Number, "2"), sc::Press(pg::Id_Delete), sc::Press(pg::Id_OK)},
                "del2.pcr",
                "one1.pcr"}};
  for (Case& c : cases) {
    Open("two.pcr");
    ASSERT_EQ(qd::Pcr.NPHASE, 2);
    sc::Start(c.acts);
    editor::shell::Edit_Phases();
    ASSERT_EQ(qd::Pcr.NPHASE, 1);
    save(c.saved);
  }
  for (const char* job : {"one1", "one2", "del1", "del2"}) {
    const fs::path d = dir_ / job;
    fs::create_directories(d);
    for (const char* f : {"neutron.dat", "xray.dat"}) fs::copy_file(dir_ / f, d / f);
    fs::copy_file(dir_ / (std::string(job) + ".pcr"), d / "job.pcr");
    ASSERT_TRUE(editor::testing::Refine(QS_QD2K, d, "job")) << job;
  }
  EXPECT_EQ(editor::testing::Difference(dir_ / "del1/job.pcr", dir_ / "one2/job.pcr"), "");
  EXPECT_EQ(editor::testing::Difference(dir_ / "del2/job.pcr", dir_ / "one1/job.pcr"), "");
  // The two phases are told apart by the refinement.
  EXPECT_NE(editor::testing::Difference(dir_ / "one1/job.pcr", dir_ / "one2/job.pcr"), "");
}

}  // namespace
