// The micro-structure sections of the profile block: the headers of every
// Laue class of the anisotropic shift and strain models with the slots
// under them, and the listing, summary and record lines of each model
// against goldens.
#include "qd/cycle_listing/microstructure_listing.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "qd/agreement/testing/units.hpp"
#include "qd/run_state/run_state.hpp"

namespace cl = qd::cycle_listing;

namespace {

std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Index of the first line equal to text at or after from, or -1.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)] == text) return i;
  return -1;
}

class Microstructure_Listing_Test : public ::testing::Test {
 protected:
  std::array<float, qd::Phase_Slots> shifts{}, sigmas{};
  void SetUp() override {
    qd::Fresh_Run_State();
    fixture::Small_Run(8);
    qd::Pcr.NPHASE = 2;
    for (int32_t ph = 1; ph <= 2; ++ph) {
      qd::Phase_Pat(ph, 1).Npr = 5;
      // Slot s holds s/8, shifts a 64th of it and sigmas a 128th: every
      // number shows which slot it came from.
      for (int32_t s = 1; s <= 120; ++s) qd::Phase_Value(ph, s, 1) = static_cast<float>(s) / 8.0f;
    }
    for (int32_t s = 1; s <= qd::Phase_Slots; ++s) {
      shifts[static_cast<std::size_t>(s - 1)] = static_cast<float>(s) / 512.0f;
      sigmas[static_cast<std::size_t>(s - 1)] = static_cast<float>(s) / 1024.0f;
    }
  }
  void TearDown() override { qd::Deallocate_Refinement_Arrays(); }
  cl::Slot_Lists Lists() const { return {shifts, sigmas}; }
};

// The value line under a header holds k triples of consecutive slots from
// `first`: value s/8, shift s/512 (as the field rounds it), sigma s/1024.
void Expect_Triples(const std::string& line, int32_t k, int32_t first, double tolerance) {
  const std::vector<double> v = Numbers(line);
  ASSERT_EQ(v.size(), static_cast<std::size_t>(3 * k)) << line;
  for (int32_t i = 0; i < k; ++i) {
    const double s = first + i;
    EXPECT_NEAR(v[static_cast<std::size_t>(3 * i)], s / 8.0, tolerance) << line;
    EXPECT_NEAR(v[static_cast<std::size_t>(3 * i + 2)], s / 1024.0, tolerance) << line;
  }
}

TEST_F(Microstructure_Listing_Test, EveryAnisotropicShiftClassListsItsLabelsOverItsSlots) {
  struct Case {
    int32_t mods;
    std::vector<int32_t> second, fourth;  // k per header line
  };
  const Case cases[] = {
      {101, {6}, {5, 5, 5}}, {102, {4}, {5, 4}}, {-102, {4}, {5, 4}}, {103, {3}, {5, 1}}, {104, {2}, {4}},
      {105, {2}, {4}},       {106, {2}, {4}},    {107, {2}, {4}},     {108, {2}, {3}},    {110, {2}, {3}},
      {112, {2}, {3}},       {113, {1}, {2}},    {114, {1}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mods);
    qd::Phase(1).Sol = 1;
    qd::Phase(1).ModS = c.mods;
    fixture::Scratch_Units units{2, 7, 8};
    cl::Write_Shift_Listing(1, 1, true, true, Lists());
    const std::vector<std::string> out = units.Lines(7);
    int at = Find(out, " => Additional Shift Parameters");
    ASSERT_GE(at, 0);
    at += 2;
    int32_t slot = 64;
    for (int32_t k : c.second) {
      EXPECT_EQ(out[static_cast<std::size_t>(at)].rfind(" =>        D2_200", 0), 0u);
      Expect_Triples(out[static_cast<std::size_t>(at + 1)], k, slot, c.mods == 101 ? 1e-3 : 5e-5);
      // The triclinic second order has fields of 7 with 3 decimals (the
      // closing blank of a record is not written).
      EXPECT_EQ(out[static_cast<std::size_t>(at + 1)].size(),
                static_cast<std::size_t>(k * (c.mods == 101 ? 22 : 25)));
      slot += k;
      at += 2;
    }
    slot = 70;
    for (int32_t k : c.fourth) {
      const std::string& header = out[static_cast<std::size_t>(at)];
      EXPECT_EQ(header.rfind(" =>        D4_", 0), 0u) << header;
      EXPECT_EQ(static_cast<int32_t>(Numbers(out[static_cast<std::size_t>(at + 1)]).size()), 3 * k);
      Expect_Triples(out[static_cast<std::size_t>(at + 1)], k, slot, 5e-5);
      slot += k;
      at += 2;
    }
    // Three empty lines close the block; the summary has the title only.
    ASSERT_EQ(static_cast<int>(out.size()), at + 3);
    for (int i = at; i < at + 3; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], "");
    const std::vector<std::string> sum = units.Lines(8);
    EXPECT_EQ(sum, (std::vector<std::string>{"", " => Additional Shift Parameters", ""}));
  }
}

TEST_F(Microstructure_Listing_Test, EveryShklStrainClassListsItsGroupsOnEveryFile) {
  struct Case {
    int32_t model;
    std::vector<int32_t> groups;
    const char* first_label;  // second label of the summary header
  };
  const Case cases[] = {
      {1, {5, 5, 5}, "S_040"}, {2, {5, 4}, "S_040"}, {-2, {5, 4}, "S_040"}, {3, {6}, "S_040"},
      {4, {4}, "S_004"},       {5, {4}, "S_004"},    {6, {4}, "S_004"},     {7, {4}, "S_004"},
      {8, {3}, "S_004"},       {12, {3}, "S_004"},   {13, {2}, "S_220"},    {14, {2}, "S_220"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    qd::Phase(1).Str = 3;
    qd::Phase(1).Strain_Model = c.model;
    qd::Pcr.JCIL = 1;
    fixture::Scratch_Units units{2, 7, 8};
    cl::Write_Strain_Listing(1, 1, true, true, Lists());
    const std::vector<std::string> out = units.Lines(7), sum = units.Lines(8), rec = units.Lines(2);
    ASSERT_EQ(out.size(), 3 + 2 * c.groups.size());
    ASSERT_EQ(sum.size(), 3 + 3 * c.groups.size());
    ASSERT_EQ(rec.size(), 2 * c.groups.size());
    EXPECT_EQ(out[1], " => Generalized S_HKL strain parameters:");
    EXPECT_EQ(Numbers(sum[4]).size(), static_cast<std::size_t>(c.groups[0]));
    EXPECT_EQ(sum[3].substr(0, 10), " =>    S_4");
    EXPECT_EQ(sum[3].substr(19, 5), c.first_label);
    int32_t slot = 18;
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      const int32_t k = c.groups[g];
      Expect_Triples(out[4 + 2 * g], k, slot, 1e-6);
      const std::vector<double> values = Numbers(sum[4 + 3 * g]), sig = Numbers(sum[5 + 3 * g]);
      const std::vector<double> gstr = Numbers(rec[2 * g].substr(5)),
                                sigm = Numbers(rec[2 * g + 1].substr(5));
      EXPECT_EQ(rec[2 * g].substr(0, 5), "GSTR ");
      EXPECT_EQ(rec[2 * g + 1].substr(0, 5), "SIGM ");
      ASSERT_EQ(values.size(), static_cast<std::size_t>(k));
      ASSERT_EQ(gstr.size(), static_cast<std::size_t>(k));
      for (int32_t i = 0; i < k; ++i) {
        const double s = slot + i;
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], s / 8.0, 5e-6);
        EXPECT_NEAR(sig[static_cast<std::size_t>(i)], s / 1024.0, 5e-6);
        EXPECT_NEAR(gstr[static_cast<std::size_t>(i)], s / 8.0, 1e-6);
        EXPECT_NEAR(sigm[static_cast<std::size_t>(i)], s / 1024.0, 1e-6);
      }
      slot += k;
    }
  }
}

// Lines of the three files after one call of each section.
std::vector<std::string> All_Sections(const cl::Slot_Lists& lists, int32_t ph) {
  fixture::Scratch_Units units{2, 7, 8};
  cl::Write_Shift_Listing(1, ph, true, true, lists);
  cl::Write_Strain_Listing(1, ph, true, true, lists);
  cl::Write_Size_Listing(1, ph, true, true, lists);
  std::vector<std::string> all;
  for (int u : {7, 8, 2}) {
    all.push_back("[unit " + std::to_string(u) + "]");
    for (const std::string& l : units.Lines(u)) all.push_back(l);
  }
  return all;
}

// Phase shifts with hkl conditions, generalized strain and generalized
// size (Str 3), on the final cycle with a record file.
TEST_F(Microstructure_Listing_Test, ConditionsGeneralizedStrainAndSizeMatchTheGolden) {
  qd::Pcr.JCIL = 1;
  qd::Phase_Pat(1, 1).Ph_Shift = 1;
  qd::Phase(1).Sol = 1;
  qd::Phase(1).ModS = -3;
  qd::Phase(1).Shift_Conditions[0] = {1, 0, 0, 2, 1};
  qd::Phase(1).Shift_Conditions[1] = {0, 1, 1, 2, 0};
  qd::Phase(1).Shift_Conditions[2] = {-1, 0, 2, 3, -1};
  qd::Phase(1).Str = 3;
  qd::Phase(1).Strain_Model = 0;
  qd::Phase_Pat(1, 1).Npr = 7;  // no mixing line without a strain model
  fixture::Expect_Golden_Listing(All_Sections(Lists(), 1),
                                 std::string(QS_TEST_DATA) + "/microstructure_generalized.txt");
}

// Triclinic S_hkl strain with its mixing parameter, ModS 2 shifts, size
// conditions, the additional strain of a simple model, and special
// reflections of the second phase after two of the first.
TEST_F(Microstructure_Listing_Test, ShklStrainSizeConditionsAndSpecialReflectionsMatchTheGolden) {
  qd::Pcr.JCIL = 0;  // no GSTR records
  qd::Phase(2).Sol = 1;
  qd::Phase(2).ModS = 2;
  qd::Phase(2).Str = 1;
  qd::Phase(2).Strain_Model = 1;
  qd::Phase_Pat(2, 1).Npr = 7;
  qd::Phase(2).Size_Model = -3;
  for (int j = 0; j < 3; ++j)
    qd::Phase(2).Size_Conditions[static_cast<std::size_t>(j)].N = {1.0f, 0.0f, 0.5f * j, 2.0f, 1.0f * j};
  qd::Phase_Pat(1, 1).Nsp_Ref = 2;
  qd::Phase_Pat(2, 1).Nsp_Ref = 1;
  qd::Phase_Pat(2, 1).Special_Refl_HKL = {{1, -2, 3, 1}};
  qd::Phase(2).Last_Further_Slot = 90;  // from slot 90 + 5 * 2 + 1 = 101
  std::vector<std::string> all = All_Sections(Lists(), 2);
  // A simple strain model above 8 lists the additional strain parameters;
  // the time-of-flight form narrows the first two special-reflection terms.
  qd::Phase(2) = qd::Phase_Control{};
  qd::Phase(2).Strain_Model = 9;
  qd::Phase(2).Size_Model = 30;
  qd::Phase(2).Last_Further_Slot = 90;
  qd::Pcr_Pat(1).IXUNIT = 1;
  for (const std::string& l : All_Sections(Lists(), 2)) all.push_back(l);
  fixture::Expect_Golden_Listing(all, std::string(QS_TEST_DATA) + "/microstructure_shkl.txt");
}

}  // namespace
