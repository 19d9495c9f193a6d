// Rigid-body atom lines: the roles given by the labels, the conversions of
// the internal coordinates and of the angles against numpy
// (tools/pcr_reader/rigid_body_conversions.py), member and free atoms, the
// further parameters of the phase and the refusal of a member without head.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/run_state/run_state.hpp"
#include "reader_fixture.hpp"
#include "rigid_body_fixture.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

namespace fmt = vdl::strings;

// Each label is sorted twice: first whether it has a number at all, then whether that number marks
// the first atom of a group. In the table O0 counts as having no number, and CAB1, C1a and C1_2
// contain a 1 without being index one.
TEST(RigidBody, LabelRoles) {
  const struct {
    const char* label;
    bool lacks, one;
  } cases[] = {{"C1", false, true},    {"Fe1", false, true}, {"CA1", false, true},   {"CAB1", false, false},
               {"C12", false, false},  {"C2", false, false}, {"Fe10", false, false}, {"C1a", false, false},
               {"C1_2", false, false}, {"O", true, false},   {"Ow", true, false},    {"O0", true, false},
               {"", true, false},      {"   ", true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(qd::pcr_reader::Lacks_Digit(c.label), c.lacks) << c.label;
    // The index is checked only for labels that have a number; for the others the false in the
    // last column is a filler.
    if (!c.lacks) {
      EXPECT_EQ(qd::pcr_reader::Label_Index_Is_One(c.label), c.one) << c.label;
    }
  }
}

// Seven decimals leave a rounding error of at most 5e-8 in the written text, far below the 2e-5
// allowed when the values are compared.
std::string Fixed(double x) {
  char s[32];
  std::snprintf(s, sizeof s, "%.7f", x);
  return s;
}

// Every fixture row becomes the first atom of a group of its own, all in one phase, so a single
// reading converts all rows. A row holds kind, unit and six inputs, a separator word, then the
// kind, unit and six values expected afterwards.
TEST(RigidBody, ConversionsOfHeadAtomsAgainstNumpy) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/rigid_body_conversions.txt");
  struct Row {
    int kind, deg, kind_after, deg_after;
    double in[6], out[6];
  };
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    // Zeroed first, so that a field which a short line does not supply is 0 and not indeterminate.
    Row r{};
    std::string bar;
    s >> r.kind >> r.deg;
    for (double& x : r.in) s >> x;
    s >> bar >> r.kind_after >> r.deg_after;
    for (double& x : r.out) s >> x;
    rows.push_back(r);
  }
  // A file that did not open gives no rows, and the loops below would then pass without checking
  // anything.
  ASSERT_EQ(rows.size(), 20u);
  std::vector<std::string> atoms;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // Gives A1, B1 up to T1 for the 20 rows; the single letter followed by 1 makes each atom the
    // head of a group.
    const std::string label = std::string(1, static_cast<char>('A' + i)) + "1";
    // Inputs 0 to 2 go to slots 9 to 11, inputs 3 and 4 to slots 7 and 8, input 5 to slot 15. The
    // slots array below must keep this order.
    const auto head = fixture::Head_Lines(label,
                                          "0.1 0.2 0.3 0.5 1.0 1.0 " + Fixed(r.in[3]) + " " + Fixed(r.in[4]),
                                          Fixed(r.in[0]) + " " + Fixed(r.in[1]) + " " + Fixed(r.in[2]) +
                                              " 0.25 0.5 0.75 " + Fixed(r.in[5]) + " 2.0",
                                          r.deg, r.kind);
    atoms.insert(atoms.end(), head.begin(), head.end());
  }
  fixture::Read_Text(fixture::Rigid_Body_File(fixture::Fixture_Text("pbso4_single.pcr"),
                                              static_cast<int>(rows.size()), atoms));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const int32_t a = static_cast<int32_t>(i) + 1;
    SCOPED_TRACE("KIND " + std::to_string(r.kind) + " DEG " + std::to_string(r.deg));
    EXPECT_EQ(qd::Atom(a).Mag, r.kind_after);
    EXPECT_EQ(qd::Atom(a).Vek, r.deg_after);
    // Slot numbers in the order of the six fixture columns. The tolerance is absolute up to 1 and
    // relative above: an expected 90 may be off by 0.0018.
    const int32_t slots[6] = {9, 10, 11, 7, 8, 15};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(qd::Atom_Value(a, slots[k]), r.out[k], 2.0e-5 * std::max(1.0, std::abs(r.out[k])))
          << slots[k];
    // Slots 12 and 16 take no part in the conversion. Both numbers are exact in binary, so they
    // can be compared without a tolerance.
    EXPECT_EQ(qd::Atom_Value(a, 12), 0.25f);
    EXPECT_EQ(qd::Atom_Value(a, 16), 2.0f);
  }
}

TEST(RigidBody, MembersFreeAtomsAndFurtherParameters) {
  std::vector<std::string> atoms = fixture::Head_Lines("C1", "0.1 0.2 0.3 0.5 1.0 1.0 0.0 0.0",
                                                       "1.0 1.0 1.0 0.25 0.5 0.75 0.0 0.0", 1, -10);
  const std::vector<std::string> rest = {// A member: its second line may carry eight numbers, three are used.
                                         "C2     C      0.0 0.0 0.0 0.6 1.0 0 0 0   0",
                                         "   0 0 0 0 51.0 0 0 0", "   0.0 0.0 2.0 9 9 9 9 9", "   0 61.0 0",
                                         // A free atom with betas (slot 6 gives N_t 2).
                                         "O      O      0.5 0.5 0.5 0.8 1.0 2.0 0 0   0  #free",
                                         "   0 0 0 71.0 0 0", "0.001 0.002 0.003 0 0 0", "81.0 0 0 0 0 0"};
  atoms.insert(atoms.end(), rest.begin(), rest.end());
  fixture::Read_Text(fixture::Rigid_Body_File(fixture::Fixture_Text("pbso4_single.pcr"), 3, atoms, 2,
                                              {"TLS_1 0.5 91.0", "TLS_2 -0.25 0.0"}));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  // The member takes the head's kind and unit: Cartesian to spherical.
  EXPECT_EQ(qd::Atom(2).Mag, 0);
  EXPECT_EQ(qd::Atom(2).Vek, 1);
  // The point 0, 0, 2 lies on the z axis: its radius is 2 and its polar angle 0. The azimuth in
  // slot 11 is undefined there and is not compared.
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 9), 2.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 10), 0.0f);
  // The first surplus 9 of the member's line would land here if it were kept.
  EXPECT_EQ(qd::Atom_Value(2, 12), 0.0f);
  // The codes follow the order of the values: 51 is fifth on the line for slots 1 to 5, 61 second
  // on the line for slots 9 to 11.
  EXPECT_EQ(qd::Atom_Code(2, 5), 51.0f);
  EXPECT_EQ(qd::Atom_Code(2, 10), 61.0f);
  EXPECT_EQ(qd::Atom(3).N_t, 2);
  EXPECT_EQ(qd::Atom(3).Mag, 0);
  EXPECT_EQ(qd::Atom(3).Atom_Info, "#free");
  EXPECT_FLOAT_EQ(qd::Atom_Value(3, 14), 0.002f);
  EXPECT_EQ(qd::Atom_Code(3, 13), 81.0f);
  EXPECT_EQ(qd::Atom_Code(3, 4), 71.0f);
  const qd::Phase_Control& ph = qd::Phase(1);
  // Further parameters start at slot 98, so two of them end at 99. The labels count from 0, which
  // puts that of slot 98 in element 97.
  EXPECT_EQ(ph.Last_Further_Slot, 99);
  EXPECT_EQ(ph.Further_Labels[97], "TLS_1");
  EXPECT_EQ(qd::Phase_Value(1, 98, 1), 0.5f);
  EXPECT_EQ(qd::Phase_Code(1, 98, 1), 91.0f);
  EXPECT_EQ(qd::Phase_Value(1, 99, 1), -0.25f);
}

// Each reading reports through the shared FindFMT variables, so its checks must come before the
// next reading.
TEST(RigidBody, RefusedLinesNameTheirLine) {
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  const std::vector<std::string> member = {"C2     C      0.0 0.0 0.0 0.6 1.0 0 0 0   0",
                                           "   0 0 0 0 0 0 0 0", "   0.0 0.0 2.0", "   0 0 0"};
  fixture::Read_Text(fixture::Rigid_Body_File(single, 1, member));
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0],
            " The group atom C2 comes before any first atom of a group (label numbered 1), phase 1");
  EXPECT_EQ(fmt::FindFMT_Line, 33);
  // A letter in the head's second line.
  fixture::Read_Text(fixture::Rigid_Body_File(
      single, 1, fixture::Head_Lines("C1", "0 0 0 0 1 1 0 0", "1.0 x 1.0 0 0 0 0 0", 1, 0)));
  EXPECT_EQ(fmt::FindFMT_Error, 7);
  // The letter stands in the third of the head's four lines, 33 + 2.
  EXPECT_EQ(fmt::FindFMT_Line, 35);
  // More further parameters than the slots hold.
  fixture::Read_Text(fixture::Rigid_Body_File(
      single, 1, fixture::Head_Lines("C1", "0 0 0 0 1 1 0 0", "1.0 1.0 1.0 0 0 0 0 0", 1, 0), 1704));
  // 1704 is one above the largest count accepted. No parameter lines are supplied, and the message
  // names the count itself.
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " Further parameters (Furth = 1704) outside 0..1703, phase 1");
}

}  // namespace
