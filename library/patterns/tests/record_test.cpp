// The pattern record: allocation and the release of arrays by use.
#include <gtest/gtest.h>

#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

// A refused count still sets n_points to 0 while the arrays keep their size and values, so after a
// refusal the two no longer agree.
TEST(Allocate, CountBelowOneIsRefusedAndKeepsTheArrays) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 5);
  ASSERT_FALSE(Err_Pattern);
  p.y[2] = 7.0f;
  Allocate_Diffraction_Pattern(p, 0);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(Err_Pattern_Mess, " Attempt to allocate Diffraction_Pattern with 0-dimension");
  EXPECT_EQ(p.n_points, 0);
  EXPECT_EQ(p.y.size(), 5u);
  EXPECT_EQ(p.y[2], 7.0f);
  // The flag stays up until cleared, so without this the next check could pass on the earlier
  // refusal.
  Init_Err_Pattern();
  Allocate_Diffraction_Pattern(p, Max_Pattern_Points + 1);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(p.y.size(), 5u);
  Init_Err_Pattern();
}

TEST(Allocate, SecondCountRefillsEveryArray) {
  Diffraction_Pattern p;
  p.sigma_is_var = false;
  Allocate_Diffraction_Pattern(p, 9);
  p.y[1] = p.x[1] = p.sigma[1] = p.y_calc[1] = p.background[1] = 3.0f;
  p.point_status[1] = 0;
  p.contrib_count[1] = 4;
  // Called without a count, the allocation takes n_points. Index 1 exists at both sizes, so a mere
  // shrink from 9 to 4 would leave the 3.0 there and be caught.
  p.n_points = 4;
  Allocate_Diffraction_Pattern(p);
  for (const auto* v : {&p.x, &p.y, &p.sigma, &p.y_calc, &p.background}) {
    ASSERT_EQ(v->size(), 4u);
    EXPECT_EQ((*v)[1], 0.0f);
  }
  // Status is refilled with 1, not 0 like the other arrays.
  EXPECT_EQ(p.point_status, std::vector<std::int32_t>(4, 1));
  EXPECT_EQ(p.contrib_count, std::vector<std::int32_t>(4, 0));
  EXPECT_TRUE(p.use_y && p.alloc_y && p.use_ycalc && p.alloc_ycalc && p.use_bgr && p.alloc_bgr && p.alloc_x &&
              p.use_sigma && p.alloc_sigma && p.alloc_status);
  EXPECT_FALSE(p.sigma_is_var);
}

// Letter case in the use does not matter, but "DATA" and "datas" are different uses: only the
// second keeps sigma. An empty use releases nothing.
TEST(Release, ByUse) {
  struct Row {
    const char* use;
    bool ycalc, bgr, sigma, status;  // kept
  };
  for (const Row& r : {Row{"DATA", false, false, false, false}, Row{"datas", false, false, true, false},
                       Row{"Rietv", true, true, true, false}, Row{"graph", false, false, true, true},
                       Row{"GrApH", false, false, true, true}, Row{"PRF", true, true, true, true},
                       Row{"", true, true, true, true}}) {
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 3);
    Release_Pattern_Arrays(p, r.use);
    EXPECT_EQ(!p.y_calc.empty(), r.ycalc) << r.use;
    // The flags must follow the arrays, since a flag left up would announce an array that is now
    // empty.
    EXPECT_EQ(p.alloc_ycalc && p.use_ycalc, r.ycalc) << r.use;
    EXPECT_EQ(!p.background.empty(), r.bgr) << r.use;
    EXPECT_EQ(p.alloc_bgr && p.use_bgr, r.bgr) << r.use;
    EXPECT_EQ(!p.sigma.empty(), r.sigma) << r.use;
    EXPECT_EQ(p.alloc_sigma && p.use_sigma, r.sigma) << r.use;
    EXPECT_EQ(!p.point_status.empty(), r.status) << r.use;
    EXPECT_EQ(p.alloc_status, r.status) << r.use;
    EXPECT_TRUE(p.alloc_x && p.alloc_y && p.use_y) << r.use;
    // x, y and contrib_count survive every use: 3 * 3 = 9 values.
    EXPECT_EQ(p.x.size() + p.y.size() + p.contrib_count.size(), 9u) << r.use;
  }
}

}  // namespace
}  // namespace vdl::patterns
