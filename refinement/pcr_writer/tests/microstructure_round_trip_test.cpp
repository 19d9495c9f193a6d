// The shift, size and strain lines written and read back: for every branch
// of the model numbers a file written from a state, read and written again
// gives the same bytes and the same state; lines the reader refuses name
// their line.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <vector>

#include "qd/pcr_reader/coefficient_lines.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"
#include "writer_fixture.hpp"

namespace {

struct Model {
  int32_t sol, mods, str, size, strain, npr;
};

std::string Name(const Model& m) {
  std::ostringstream s;
  s << "Sol " << m.sol << " ModS " << m.mods << " Str " << m.str << " Size " << m.size << " Strain "
    << m.strain << " Npr " << m.npr;
  return s.str();
}

void Read_PbSO4() {
  fixture::Read_Text(fixture::File_Text(fixture::Reader_Data("pbso4.pcr")));
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
}

// The PbSO4 phase with the model numbers of m and distinct values, exact in
// every field width, in the slots of the models.
void Set_Model(const Model& m) {
  Read_PbSO4();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.More = 1;
  ph.Sol = m.sol;
  ph.ModS = m.mods;
  ph.Str = m.str;
  ph.Size_Model = m.size;
  ph.Strain_Model = m.strain;
  qd::Phase_Pat(1, 1).Npr = m.npr;
  // Profile 7 has no shape parameter.
  if (m.npr == 7) qd::Phase_Value(1, 17, 1) = 0.0f;
  for (int32_t k = 18; k <= 84; ++k) {
    if (k >= 34 && k <= 37) continue;
    if (k >= 41 && k <= 50) continue;
    qd::Phase_Value(1, k, 1) = static_cast<float>(k % 29 + 1) / 32.0f;
    qd::Phase_Code(1, k, 1) = static_cast<float>(10 * k + 1);
  }
  for (int32_t i = 0; i < qd::Max_Shift_Conditions; ++i)
    ph.Shift_Conditions[static_cast<std::size_t>(i)] = {1, 0, i % 3, 2, i};
  for (int32_t i = 0; i < qd::Max_Size_Conditions; ++i)
    ph.Size_Conditions[static_cast<std::size_t>(i)] = {
        {1, 0, i}, {i % 2 == 0 ? 0.0f : 1.0f, 0.0f, 0.0f, 2.0f, static_cast<float>(i % 2)}};
  ph.Shift_Axis = {1.0f, 0.0f, 0.5f, 0.0f};
  ph.Size_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
  ph.Strain_Axis = {1.0f, 1.0f, 0.0f, 0.0f};
}

struct Snapshot {
  std::vector<float> values, codes;
  std::array<float, 3> shift_axis{}, size_axis{}, strain_axis{};
  std::array<std::array<int32_t, 5>, qd::Max_Shift_Conditions> shift_rules{};
  std::vector<float> size_conditions;
  int32_t general = 0;
};

Snapshot Take() {
  Snapshot s;
  for (int32_t k = 1; k <= 100; ++k) {
    s.values.push_back(qd::Phase_Value(1, k, 1));
    s.codes.push_back(qd::Phase_Code(1, k, 1));
  }
  const qd::Phase_Control& ph = qd::Phase(1);
  for (std::size_t i = 0; i < 3; ++i) {
    s.shift_axis[i] = ph.Shift_Axis[i];
    s.size_axis[i] = ph.Size_Axis[i];
    s.strain_axis[i] = ph.Strain_Axis[i];
  }
  s.shift_rules = ph.Shift_Conditions;
  for (const qd::Size_Condition& c : ph.Size_Conditions) {
    for (int32_t h : c.Hkl) s.size_conditions.push_back(static_cast<float>(h));
    for (float n : c.N) s.size_conditions.push_back(n);
  }
  s.general = ph.N_General_Size_Conditions;
  return s;
}

bool operator==(const Snapshot& a, const Snapshot& b) {
  return a.values == b.values && a.codes == b.codes && a.shift_axis == b.shift_axis &&
         a.size_axis == b.size_axis && a.strain_axis == b.strain_axis && a.shift_rules == b.shift_rules &&
         a.size_conditions == b.size_conditions && a.general == b.general;
}

// The first line where two texts differ, with its number; empty when none.
std::string First_Difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, r;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(x, l)), more_b = static_cast<bool>(std::getline(y, r));
    if (!more_a && !more_b) return "";
    if (!more_a || !more_b || l != r) return "line " + std::to_string(n) + ": '" + l + "' / '" + r + "'";
  }
}

// Writes the state, reads the file, writes again and reads again.
struct Trip {
  std::string first, second;
  Snapshot read1, read2;
};

Trip Round_Trip() {
  Trip t;
  t.first = fixture::Write_In_Scratch().text;
  fixture::Read_Text(t.first);
  EXPECT_EQ(vdl::strings::FindFMT_Error, 0) << fixture::Message();
  t.read1 = Take();
  t.second = fixture::Write_In_Scratch().text;
  fixture::Read_Text(t.second);
  t.read2 = Take();
  return t;
}

TEST(MicrostructureRoundTrip, EveryBranchRewritesToTheSameBytesAndState) {
  std::vector<Model> models;
  // Shift models with Sol 0, 1 and 2.
  for (int32_t mods : {0,   1,   -1,  -3,  -10, 2,   50,  -102, 101, 102, 103, 104,
                       105, 106, 107, 108, 109, 110, 111, 112,  113, 114, 115})
    for (int32_t sol : {0, 1, 2}) models.push_back({sol, mods, 0, 0, 0, 5});
  // Size models under every Str.
  for (int32_t size :
       {0, 1, -1, -2, -4, -9, -10, -14, 15, 16, 17, 18, 19, 20, 21, 22, -15, -20, -22, 23, 29, 30, -30, 31})
    for (int32_t str : {0, 1, -1, 2, 3, 4}) models.push_back({0, 0, str, size, 0, 5});
  // Strain models by Str, with and without the Lorentzian line.
  for (int32_t strain = -3; strain <= 15; ++strain)
    for (int32_t str : {0, 1, -1, 2, 3, 4, 5})
      models.push_back({0, 0, str, 0, strain, (strain + str) % 2 ? 7 : 5});
  for (int32_t str : {1, 3}) models.push_back({0, 0, str, 0, 0, 7});
  for (const Model& m : models) {
    SCOPED_TRACE(Name(m));
    Set_Model(m);
    const Trip t = Round_Trip();
    EXPECT_EQ(First_Difference(t.first, t.second), "");
    EXPECT_TRUE(t.read1 == t.read2);
  }
}

// The values the lines carry land in the slots of the model and leave the
// other slots of a line's fields at zero.
TEST(MicrostructureRoundTrip, LinesFillTheSlotsOfTheirModel) {
  struct Case {
    Model m;
    std::vector<int32_t> kept;    // slots read back with their values
    std::vector<int32_t> zeroed;  // slots a line's missing fields clear
  };
  const Case cases[] = {
      {{1, 113, 0, 0, 0, 5}, {38, 39, 40, 64, 70, 71}, {}},
      {{1, -3, 0, 0, 0, 5}, {64, 65, 66}, {}},
      {{1, 106, 0, 0, 0, 5}, {64, 65, 70, 71, 72, 73}, {}},
      {{0, 0, 1, 0, 13, 5}, {18, 19}, {20, 21, 22}},
      {{0, 0, 4, 0, 1, 5}, {18, 19, 20, 21, 22, 23}, {24, 25, 26, 27}},
      {{0, 0, -1, 0, 3, 5}, {51, 52, 53, 54, 55, 56, 18, 19, 20, 21, 22, 23}, {}},
      {{0, 0, 0, -20, 0, 5}, {51, 52, 53, 54, 55}, {56}},
      {{0, 0, 0, 16, 0, 5}, {51, 52, 53, 54, 55, 56, 57}, {58, 59}},
      {{0, 0, 0, 25, 0, 5}, {51, 52, 53, 54, 55, 56}, {}},
      {{0, 0, 0, 0, 9, 7}, {21, 22, 23, 24, 25, 33}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.m));
    Set_Model(c.m);
    const Snapshot set = Take();
    const Trip t = Round_Trip();
    for (int32_t k : c.kept) {
      EXPECT_EQ(t.read1.values[static_cast<std::size_t>(k - 1)], set.values[static_cast<std::size_t>(k - 1)])
          << k;
      EXPECT_EQ(t.read1.codes[static_cast<std::size_t>(k - 1)], set.codes[static_cast<std::size_t>(k - 1)])
          << k;
    }
    for (int32_t k : c.zeroed) EXPECT_EQ(t.read1.values[static_cast<std::size_t>(k - 1)], 0.0f) << k;
  }
  // Four selective-size conditions, two of them with n1 = n2 = n3 = 0.
  Set_Model({0, 0, 0, -4, 0, 5});
  Round_Trip();
  EXPECT_EQ(qd::Phase(1).N_General_Size_Conditions, 2);
  EXPECT_EQ(qd::Phase(1).N_Size_Conditions, 4);
}

// Every line of a model's coefficients carries at least one parameter and
// the lines carry all of them.
TEST(MicrostructureRoundTrip, CoefficientLinesHoldEveryParameter) {
  auto check = [](const qd::pcr_reader::Coefficient_Lines& lines, const std::string& what) {
    for (const auto& l : lines) {
      EXPECT_GE(l.Count, 1) << what;
      EXPECT_LE(l.Count, l.Width) << what;
    }
  };
  for (int32_t mods = -102; mods <= 114; ++mods) check(qd::pcr_reader::Shift_Form_Lines(mods), "ModS");
  for (int32_t s = -40; s <= 40; ++s) check(qd::pcr_reader::Size_Harmonic_Lines(s), "size");
  for (int32_t str : {1, -1, 4})
    for (int32_t t = -3; t <= 15; ++t) check(qd::pcr_reader::Strain_Form_Lines(str, t), "strain");
  EXPECT_EQ(qd::pcr_reader::Shift_Form_Lines(101).size(), 4u);
  EXPECT_EQ(qd::pcr_reader::Strain_Form_Lines(1, 1).size(), 3u);
  EXPECT_EQ(qd::pcr_reader::Strain_Form_Lines(4, 1).size(), 2u);
  EXPECT_TRUE(qd::pcr_reader::Size_Harmonic_Lines(30).empty());
  EXPECT_EQ(qd::pcr_reader::Size_Harmonic_Lines(-30).size(), 1u);
}

}  // namespace
