// The profile records: what a reset keeps, and copies and exchanges that
// carry every array with its presence and length.
#include "plotter/profiles/profiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace plotter::profiles;

Plot_Profile Curve(int n, float first) {
  Plot_Profile p;
  p.title = "curve";
  p.n_points = n;
  p.alloc_x = p.alloc_y = p.alloc_ycalc = true;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(first + static_cast<float>(i));
    p.y.push_back(2.0f * static_cast<float>(i));
    p.y_calc.push_back(3.0f);
  }
  return p;
}

TEST(Profiles_Test, ClearKeepsTheFieldsTheNextFillReplaces) {
  Plot_Profile p = Curve(5, 10.0f);
  p.x_variable = "2theta";
  p.x_label = "2Theta";
  p.file_name = "a.dat";
  p.monitor = 1000.0f;
  p.t_sample = 295.0f;
  p.instr_const = {1.5f, 1.6f, 0.5f, 1.4f, 0.0f};
  p.point_status = {1, 1, 1, 1, 1};
  p.contrib_count = {2, 2, 2, 2, 2};
  p.alloc_status = true;
  Clear_Profile(p);
  EXPECT_EQ(p.title, "");
  EXPECT_EQ(p.x_variable, "");
  EXPECT_EQ(p.n_points, 0);
  EXPECT_TRUE(p.x.empty() && p.y.empty() && p.y_calc.empty());
  EXPECT_FALSE(p.alloc_x || p.alloc_y || p.alloc_ycalc);
  EXPECT_EQ(p.instr_const[0], 0.0f);
  EXPECT_EQ(p.x_label, "2Theta");
  EXPECT_EQ(p.file_name, "a.dat");
  EXPECT_EQ(p.monitor, 1000.0f);
  EXPECT_EQ(p.t_sample, 295.0f);
  EXPECT_EQ(p.point_status.size(), 5u);
  EXPECT_EQ(p.contrib_count.size(), 5u);
  EXPECT_TRUE(p.alloc_status);
}

TEST(Profiles_Test, CopiesAndExchangesCarryEveryArray) {
  Plot_Profile big = Curve(3000, 0.0f);
  big.sigma.assign(3000, 1.0f);
  big.alloc_sigma = true;
  big.background.assign(3000, 5.0f);
  const Plot_Profile small = Curve(10, 20.0f);
  Copy_Profile(small, big);
  EXPECT_EQ(big.x.size(), 10u);
  EXPECT_EQ(big.x[9], 29.0f);
  EXPECT_TRUE(big.sigma.empty());
  EXPECT_FALSE(big.alloc_sigma);
  EXPECT_TRUE(big.background.empty());

  Plot_Profile a = Curve(4, 1.0f), b = Curve(7, 100.0f);
  Plot_Profile_File fa, fb;
  fa.kind = "PRF";
  fa.nrefl = 2;
  fa.refl_pos = {1.5f, 2.5f};
  fa.nexcl = 1;
  fa.excl_low[0] = 0.0f;
  fa.excl_high[0] = 2.0f;
  fb.kind = "DATA";
  Swap_Profiles(a, b);
  Swap_Profile_Files(fa, fb);
  EXPECT_EQ(a.n_points, 7);
  EXPECT_EQ(a.x[0], 100.0f);
  EXPECT_EQ(b.n_points, 4);
  EXPECT_EQ(fa.kind, "DATA");
  EXPECT_EQ(fb.kind, "PRF");
  EXPECT_EQ(fb.refl_pos, (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(fb.excl_high[0], 2.0f);
  EXPECT_EQ(fa.nexcl, 0);
}

TEST(Profiles_Test, ReallocateTrimsOnlyTheCurves) {
  Plot_Profile p = Curve(5000, 0.0f);
  p.sigma.assign(5000, 1.0f);
  p.alloc_sigma = true;
  p.n_points = 1200;
  Reallocate_Profile(p);
  EXPECT_EQ(p.x.size(), 1200u);
  EXPECT_EQ(p.y.size(), 1200u);
  EXPECT_EQ(p.y_calc.size(), 1200u);
  EXPECT_EQ(p.x[1199], 1199.0f);
  EXPECT_EQ(p.sigma.size(), 5000u);
}

TEST(Profiles_Test, KvectorsAreIndexedByComponentVectorAndPhase) {
  Plot_Profile_File f;
  f.nphases = 2;
  f.phase_nkvec = {1, 2};
  Allocate_Kvectors(f, 2);
  Set_Kvector(f, 2, 2, 2, 0.5f);
  Set_Kvector(f, 0, 1, 1, 0.25f);
  Set_Kvector(f, 0, 3, 1, 9.0f);  // no third vector: ignored
  EXPECT_EQ(Kvector(f, 2, 2, 2), 0.5f);
  EXPECT_EQ(Kvector(f, 0, 1, 1), 0.25f);
  EXPECT_EQ(Kvector(f, 0, 2, 1), 0.0f);
  EXPECT_EQ(Kvector(f, 0, 1, 3), 0.0f);
  EXPECT_EQ(f.kvectors.size(), 12u);
}

// A list of n profiles told apart by their temperature 1 ... n (the key
// of each test), with slot 3 the PRF one and slot 2 hidden.
Plot_Profile_List Numbered(int n) {
  Plot_Profile_List list;
  list.nperfiles = n;
  for (int i = 1; i <= n; ++i) {
    list.profiles[static_cast<std::size_t>(i)].t_sample = static_cast<float>(i);
    list.files[static_cast<std::size_t>(i)].file_name = "p" + std::to_string(i);
  }
  list.files[3].kind = "PRF";
  list.profile_prf_active = 3;
  list.profile_shown[2] = false;
  list.selected[4] = true;
  return list;
}

std::vector<int> Order(const Plot_Profile_List& list) {
  std::vector<int> v;
  for (int i = 1; i <= list.nperfiles; ++i)
    v.push_back(static_cast<int>(list.profiles[static_cast<std::size_t>(i)].t_sample));
  return v;
}

TEST(Profile_List, DeletingClosesTheGapAndTheSlotFlagsFollow) {
  Plot_Profile_List list = Numbered(5);
  // Profiles 2 and 4 of 5 go: 1, 3, 5 stay in order, slots 4 and 5 are
  // reset; the PRF slot and the hidden flag move with their profiles.
  EXPECT_EQ(Delete_Marked_Profiles(list, {false, false, true, false, true, false}), 2);
  EXPECT_EQ(Order(list), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(list.files[2].file_name, "p3");
  EXPECT_EQ(list.profile_prf_active, 2);
  EXPECT_TRUE(list.profile_shown[2]);
  EXPECT_FALSE(list.selected[4]);  // the selected profile 4 went, its slot cleared
  EXPECT_FALSE(list.selected[3]);
  EXPECT_TRUE(list.files[4].file_name.empty());
  EXPECT_TRUE(list.files[5].file_name.empty());
  // No mark: nothing changes.
  EXPECT_EQ(Delete_Marked_Profiles(list, {}), 0);
  EXPECT_EQ(list.nperfiles, 3);
  // Deleting the PRF profile leaves no PRF slot.
  list = Numbered(4);
  Delete_Marked_Profiles(list, {false, false, false, true});
  EXPECT_EQ(list.profile_prf_active, 0);
  EXPECT_EQ(Order(list), (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(list.profile_shown[2]);  // profile 2, hidden, still there
  EXPECT_TRUE(list.selected[3]);        // profile 4, selected, now in slot 3
}

TEST(Profile_List, SortingIsStableAndCarriesTheSlots) {
  struct Case {
    std::vector<float> key;  // from slot 1
    int order;
    std::vector<int> result;  // the former slots
  } cases[] = {
      {{300, 10, 300, 5}, 1, {4, 2, 1, 3}},
      {{300, 10, 300, 5}, 2, {1, 3, 2, 4}},
      {{3, 1, 2, 9}, 1, {2, 3, 1, 4}},
      {{3, 1, 2, 9}, 0, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Plot_Profile_List list = Numbered(4);
    std::vector<float> key = {0};
    key.insert(key.end(), c.key.begin(), c.key.end());
    Sort_Profile_List(list, c.order, key);
    EXPECT_EQ(Order(list), c.result) << c.order;
    // The PRF profile (former slot 3) is where its record went.
    const auto at = std::find(c.result.begin(), c.result.end(), 3) - c.result.begin() + 1;
    EXPECT_EQ(list.profile_prf_active, at);
    EXPECT_EQ(list.files[static_cast<std::size_t>(at)].kind, "PRF");
  }
}

// A title is shown without the comment mark a column file's header line
// begins with; a mark inside the text is text.
TEST(Profiles_Test, TitlesAreShownWithoutTheirCommentMark) {
  const std::pair<const char*, const char*> cases[] = {
      {"# PbSO4 simulated, counts in millions", "PbSO4 simulated, counts in millions"},
      {"   ##  Y2O3 at 300 K   ", "Y2O3 at 300 K"},
      {"\t! header of a column file", "header of a column file"},
      {"PbSO4 # D1A, 1.909 A", "PbSO4 # D1A, 1.909 A"},
      {"#", ""},
      {"", ""},
  };
  for (const auto& [title, shown] : cases) EXPECT_EQ(Shown_Title(title), shown) << title;
}

}  // namespace
