// The magnetic-domain contribution file: 24 chiral domains with
// translations for one phase, three plain domains for a second phase
// appended below it (golden file, checked against the layout: 48 labels of
// two-digit numbers, no fourth column without translations).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

using namespace qd;

// Both domain sets are filled in the global run state and written one after the other on unit 30.
// The second set has neither chirality nor translations, so the two blocks of the file differ in
// their columns.
TEST(DomainFile, TwoPhasesInOneFile) {
  Pcr = Pcr_Control{};
  const std::string job = fixture::Scratch_Dir() + "/domains";
  Pcr.File_Names[0] = job;
  Magnetic_Domain_Set& a = MagDom(1);
  // The set is reset as a whole because it is global: entries beyond those filled below would
  // otherwise keep values of an earlier test. The reference writes straight into the run state.
  a = Magnetic_Domain_Set{};
  a.N_Dom = 24;
  a.Dom_Chiral = true;
  a.Dom_Trans_Given = true;
  for (int e = 0; e < 24; ++e) {
    const auto k = static_cast<std::size_t>(e);
    // The signs vary so that a mixed-up row or domain shows: domain 1 has the diagonal 1, 1, -1,
    // domain 2 has -1, 1, 1 and domain 3 has 1, 1, 1. The pattern repeats after six domains.
    a.Dom_Rot[k] = {{{e % 2 ? -1 : 1, 0, 0}, {0, 1, 0}, {0, 0, e % 3 ? 1 : -1}}};
    a.Dom_Trans[k] = {0.0f, 0.5f * static_cast<float>(e % 2), 0.0f};
    a.Dom_Pop[k] = {1.0f / 24.0f, 0.5f};
    // The codes run 1, 11, 21 up to 231, so no two domains share one.
    a.Dom_Pop_Code[k] = {static_cast<float>(10 * e + 1), 0.0f};
  }
  Magnetic_Domain_Set& b = MagDom(2);
  b = Magnetic_Domain_Set{};
  b.N_Dom = 3;
  for (int e = 0; e < 3; ++e) {
    b.Dom_Rot[static_cast<std::size_t>(e)] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    b.Dom_Pop[static_cast<std::size_t>(e)] = {0.25f * static_cast<float>(e + 1), 0.0f};
  }
  Phase(1) = Phase_Control{};
  // A phase finds its domains through this index into the sets, not through its own number.
  Phase(1).Dom_Set = 1;
  Phase(2) = Phase_Control{};
  Phase(2).Dom_Set = 2;
  // Unit 30 is freed first, so that the writer for phase 1 starts a file under this job's name. It
  // must stay open between the two calls, for phase 2 is appended to it.
  records::Close(30);
  setup::Write_Magnetic_Domain_File(1);
  setup::Write_Magnetic_Domain_File(2);
  records::Close(30);
  std::ifstream in(job + "_mdom.hkl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  fixture::Expect_Golden_Listing(lines, QS_TEST_DATA "/domains_mdom.golden");
  // The label line of 24 chiral domains.
  std::string labels(31, ' ');
  // Each label is 10 characters wide, 8 of text and 2 for the number, so the 31 blanks and 48
  // labels make a line of 511 characters. The D labels all come before the Ch labels.
  for (int e = 1; e <= 24; ++e) labels += "      D:" + std::string(e < 10 ? " " : "") + std::to_string(e);
  for (int e = 1; e <= 24; ++e) labels += "     Ch:" + std::string(e < 10 ? " " : "") + std::to_string(e);
  // Stops the test before the two lines below are indexed, in case the file is shorter than
  // expected.
  ASSERT_GT(lines.size(), 104u);
  EXPECT_EQ(lines[103], labels);
  // rfind with position 0 tests for the beginning of the line: the heading of phase 2 follows the
  // label line of phase 1 directly.
  EXPECT_EQ(lines[104].rfind(" => Contributions to the square of Magnetic interaction vector", 0), 0u);
  EXPECT_EQ(lines[104].substr(lines[104].size() - 2), " 2");
}

// The domains in the phase block of the listing and the summary: the
// chirality note, populations and codes, the matrix rows without the
// translations the contribution file carries.
TEST(DomainFile, DomainsInThePhaseBlock) {
  Magnetic_Domain_Set& d = MagDom(1);
  d = Magnetic_Domain_Set{};
  d.N_Dom = 2;
  d.Dom_Chiral = true;
  d.Dom_Trans_Given = true;
  d.Dom_Rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  d.Dom_Rot[1] = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  // This shift is given but must not appear: the expected matrix rows have three integers and
  // nothing behind them.
  d.Dom_Trans[1] = {0.5f, 0.0f, 0.0f};
  d.Dom_Pop[0] = {0.7f, 0.5f};
  d.Dom_Pop[1] = {0.3f, 0.25f};
  d.Dom_Pop_Code[0] = {11.0f, 0.0f};
  d.Dom_Pop_Code[1] = {-11.0f, 21.0f};
  Phase(3) = Phase_Control{};
  // Phase 3 uses set 1, so a writer that mixed up the two numbers would print the wrong phase or
  // find no domains.
  Phase(3).Dom_Set = 1;
  const std::string summary = fixture::Scratch_Dir() + "/domains.sum";
  // The summary is unit 8. It is moved to a file of this test, and closed again before that file
  // is read.
  records::Close(8);
  records::Open(8, summary);
  const std::vector<std::string> lines = setup_test::Listing_Of(
      [] { setup::Write_Magnetic_Domain_Listing(3); });
  records::Close(8);
  const std::vector<std::string> expected = {
      " => Magnetic Domains read for phase: 3",
      "    Chirality domains are included for this phase",
      "      Matrix of Magnetic Domain #: 1 -> Populations:       0.7000      0.5000  Codes:     11.0000      0.0000",
      "                       1   0   0",
      "                       0   1   0",
      "                       0   0   1",
      "      Matrix of Magnetic Domain #: 2 -> Populations:       0.3000      0.2500  Codes:    -11.0000     21.0000",
      "                       0  -1   0",
      "                       1   0   0",
      "                       0   0   1",
  };
  // The whole list is compared, so an extra line or column fails as well as a missing one.
  EXPECT_EQ(lines, expected);
  std::ifstream in(summary);
  std::vector<std::string> sum;
  for (std::string l; std::getline(in, l);) sum.push_back(l);
  EXPECT_EQ(sum, expected);
}

}  // namespace
