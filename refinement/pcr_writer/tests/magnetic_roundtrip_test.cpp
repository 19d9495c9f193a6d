// Magnetic phases through the writer: a collinear antiferromagnet with a
// propagation vector, the same structure in its Shubnikov group and a helix
// given by basis functions, and a file with every line of modulated,
// form-factor and rigid-body phases, are read, written and read back to
// the same state, and a second write gives the same bytes.
#include <gtest/gtest.h>

#include "qd/pcr_reader/tests/magnetic_dump.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"
#include "writer_fixture.hpp"

namespace {

std::vector<std::string> Whole_State() {
  std::vector<std::string> s = fixture::Dump_State();
  const std::vector<std::string> m = fixture::Dump_Magnetic_State();
  s.insert(s.end(), m.begin(), m.end());
  return s;
}

TEST(PcrWriterMagnetic, ControlFilesReadBackToTheirState) {
  for (const char* name :
       {"mno_k.pcr", "mno_shubnikov.pcr", "helix_basis.pcr", "every_line.pcr", "search_sa.pcr"}) {
    SCOPED_TRACE(name);
    fixture::Read_Text(fixture::File_Text(fixture::Reader_Data(name)));
    ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
    const std::vector<std::string> before = Whole_State();
    const fixture::Written first = fixture::Write_In_Scratch();
    ASSERT_TRUE(first.ok) << fixture::Message();
    fixture::Read_Text(first.text);
    ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message() << first.text;
    EXPECT_EQ(Whole_State(), before);
    EXPECT_EQ(fixture::Write_In_Scratch().text, first.text);
  }
}

// A Shubnikov phase without atoms keeps the atom header that ends its
// magnetic-group block.
TEST(PcrWriterMagnetic, ShubnikovPhaseWithoutAtomsReadsBack) {
  const std::string text = fixture::Edited(
      fixture::File_Text(fixture::Reader_Data("mno_shubnikov.pcr")),
      {{55, 1, {"   0   0   0 0.0 0.0 1.0  10   0   2   0   0   0.000   0   5   0"}}, {74, 4, {}}});
  fixture::Read_Text(text);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  const std::vector<std::string> before = Whole_State();
  const fixture::Written w = fixture::Write_In_Scratch();
  ASSERT_TRUE(w.ok) << fixture::Message();
  fixture::Read_Text(w.text);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message() << w.text;
  EXPECT_EQ(Whole_State(), before);
}

// A refined moment, its imaginary part and a beta keep their six decimals
// in the magnetic layout, so that the file refines on from where it was.
TEST(PcrWriterMagnetic, MomentsAndBetasKeepTheirDecimals) {
  fixture::Read_Text(fixture::File_Text(fixture::Reader_Data("mno_k.pcr")));
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  const int mn = qd::First_Atom(2);
  const float values[4][2] = {{6, 1.877942f}, {8, -3.755884f}, {9, 0.123457f}, {13, 0.001234f}};
  for (const auto& [slot, value] : values) qd::Atom_Value(mn, static_cast<int>(slot)) = value;
  const fixture::Written w = fixture::Write_In_Scratch();
  ASSERT_TRUE(w.ok) << fixture::Message();
  fixture::Read_Text(w.text);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message() << w.text;
  for (const auto& [slot, value] : values)
    EXPECT_NEAR(qd::Atom_Value(mn, static_cast<int>(slot)), value, 1e-6) << slot;
}

}  // namespace
