// The symmetry-mode block of a Jbt = 6 phase: vectors, the forms of the
// amplitude flags, the optional amplitude limit, the amplitudes as further
// parameters, and the refused blocks with their messages.
#include <gtest/gtest.h>

#include <cstdio>

#include "qd/pcr_reader/amplitude_flags.hpp"
#include "qd/run_state/run_state.hpp"
#include "reader_fixture.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

namespace fmt = vdl::strings;

// The PbSO4 file as a mode phase with the block given after its atoms.
std::string Mode_File(const std::vector<std::string>& block, int vectors = 2) {
  // The count in the header comes from vectors, but two records always follow, so a caller passing
  // 0 or 3 gets a header that disagrees with the records.
  std::vector<std::string> lines = {"V_MODES " + std::to_string(vectors)};
  // The leading number is the amplitude that drives the record: record 1 uses amplitude 1, record
  // 2 amplitude 2. A block must therefore declare at least two amplitudes to be accepted.
  for (int i = 1; i <= 2; ++i)
    lines.push_back("   " + std::to_string(i) + "  Pb      GM" + std::to_string(i) + "+   0.1 0.0 0.2  1.0");
  lines.insert(lines.end(), block.begin(), block.end());
  return fixture::Edited(
      fixture::Fixture_Text("pbso4_single.pcr"),
      {{28, 1, {"   5   0   0 0.0 0.0 1.0   6   0   0   0   0          0.000   0   5   0"}}, {43, 0, lines}});
}

// The values tell the amplitudes apart: the second line is A2 with 0.2, which lets a test see
// which amplitude reached which slot.
std::vector<std::string> Amplitudes(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(" A" + std::to_string(i) + "  0." + std::to_string(i) + "  0.0");
  return v;
}

// When the first integer is above 2 and is not the amplitude count, it gives the length of a list.
// In "6  3 1 -2 6" the entries 1 and 6 set flag 1, -2 sets flag 0 for amplitude 2, and the
// unlisted 3, 4 and 5 get -1.
TEST(Modes, FlagFormsAsRead) {
  const struct {
    const char* line;
    std::vector<int32_t> flags;
  } cases[] = {
      {"A_MODES 5", {-1, -1, -1, -1, -1}},             // no integers: all zero, -3
      {"A_MODES 6  2 -4 5", {2, -4, 5, 0, 0, 0}},      // |first| <= 2: as read
      {"A_MODES 6  3 1 -2 6", {1, 0, -1, -1, -1, 1}},  // list of three
      {"A_MODES 3  3", {1, 1, 1}},
      {"A_MODES 3  -3", {0, 0, 0}},  // -N before -3
      {"A_MODES 4  -3", {-1, -1, -1, -1}},
      {"A_MODES 4  1 0 1 1", {1, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The expected flags also fix how many amplitude lines are written, so their number must equal
    // the count in the A_MODES line.
    const int n = static_cast<int>(c.flags.size());
    std::vector<std::string> block = {c.line};
    const auto amps = Amplitudes(n);
    block.insert(block.end(), amps.begin(), amps.end());
    fixture::Read_Text(Mode_File(block));
    ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
    const qd::Phase_Control& ph = qd::Phase(1);
    EXPECT_EQ(std::vector<int32_t>(ph.Amplitude_Flags.begin(), ph.Amplitude_Flags.begin() + n), c.flags);
    EXPECT_EQ(ph.Furth, n);
    // Amplitude i occupies slot 97 + i, counted from 1. The label array counts from 0, hence the
    // extra -1 below: with n = 5 the last slot is 102 and its label has index 101.
    EXPECT_EQ(ph.Last_Further_Slot, 97 + n);
    EXPECT_FALSE(ph.Max_Amplitude_Given);
    EXPECT_EQ(ph.Further_Labels[static_cast<std::size_t>(97 + n - 1)], "A" + std::to_string(n));
  }
  // These checks see the state left by the last case, since every read goes into the same global
  // state.
  EXPECT_TRUE(qd::Pcr.Mode_Phase_Present);
  EXPECT_EQ(qd::Vector_Modes[0][1].Irrep, "GM2+");
  EXPECT_EQ(qd::Vector_Modes[0][1].Coeff, 1.0f);
}

// The word none still counts as a given limit and yields 2.0, while an absent line leaves
// Max_Amplitude_Given false, as the flag test checks.
TEST(Modes, MaximumAmplitudeLine) {
  const struct {
    const char* line;
    bool given;
    float value;
  } cases[] = {{"Max_Amplitude    0.3500", true, 0.35f}, {"MAX_AMPLITUDE  none", true, 2.0f}};
  for (const auto& c : cases) {
    std::vector<std::string> block = {"A_MODES 2  2  2", c.line};
    const auto amps = Amplitudes(2);
    block.insert(block.end(), amps.begin(), amps.end());
    fixture::Read_Text(Mode_File(block));
    ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
    EXPECT_EQ(qd::Phase(1).Max_Amplitude_Given, c.given);
    EXPECT_EQ(qd::Phase(1).Max_Amplitude, c.value);
    // Slot 99 is 97 + 2, so finding 0.2 there shows that the limit line was not taken for an
    // amplitude and shifted the rest.
    EXPECT_EQ(qd::Phase_Value(1, 99, 1), 0.2f);
  }
}

// Value positions in the list messages start after the amplitude count. In "A_MODES 3  5 1 2" the
// 5 is value 1 and announces five entries, but only values 2 and 3 follow, so value 4 is reported.
TEST(Modes, RefusedBlocksNameTheirLine) {
  const struct {
    const char* name;
    std::vector<std::string> block;
    int vectors;
    int error;
    const char* message;  // first line
    const char* added;    // last line before the one naming the line, or ""
    int line;
  } cases[] = {
      {"no vectors", {}, 0, 100, " Number of vector modes equal to ZERO !", "", 43},
      {"fewer vector lines",
       {"A_MODES 2  2"},
       3,
       7,
       " FindFMT: invalid character in a numeric field !",
       " Is the number of given polarisation vectors correct? Reading pol.vec. #      3",
       46},
      {"list past the values given",
       {"A_MODES 3  5 1 2"},
       2,
       100,
       " The list of refined amplitudes runs past the values given or names an amplitude beyond 830 (value 4 "
       "after the count)",
       "",
       46},
      {"list naming amplitude 831",
       {"A_MODES 6  4 1 2 3 831"},
       2,
       100,
       " The list of refined amplitudes runs past the values given or names an amplitude beyond 830 (value 5 "
       "after the count)",
       "",
       46},
      {"more amplitudes than the flags hold",
       {"A_MODES 831  1"},
       2,
       100,
       " Number of amplitudes 831 outside 0..830 in the line: A_MODES 831  1",
       "",
       46},
      {"a vector driven by an amplitude past the count",
       {"A_MODES 1  1", " A1 0.1 0.0"},
       2,
       100,
       " The vector mode record 2 of atom Pb names amplitude 2, outside 1..1",
       "",
       47},
      {"letter in an amplitude",
       {"A_MODES 2  2", " A1 0.1 0.0", " A2 x 0.0"},
       2,
       7,
       " FindFMT: invalid character in a numeric field !",
       " Is the number of given amplitudes correct? Reading amplitude #      2",
       48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Read_Text(Mode_File(c.block, c.vectors));
    EXPECT_EQ(fmt::FindFMT_Error, c.error);
    const auto& m = fmt::FindFMT_Message;
    // Stops here when no message was set, because lines[0] is compared next.
    ASSERT_GE(m.count, 1);
    EXPECT_EQ(m.lines[0], c.message);
    // The added line is searched for among all message lines, so its position is not checked.
    if (*c.added) {
      bool found = false;
      for (int k = 0; k < m.count; ++k) found = found || m.lines[static_cast<std::size_t>(k)] == c.added;
      EXPECT_TRUE(found) << m.lines[static_cast<std::size_t>(m.count - 1)];
    }
    EXPECT_EQ(fmt::FindFMT_Line, c.line);
  }
}

}  // namespace
