// Exp_sp gives the bits of std::exp for every argument, on both sides of
// the bound below which it makes no call.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "vdl/numerics/exp_sp.hpp"

namespace {

using vdl::numerics::Exp_sp;
using vdl::numerics::Exp_Zero_Below;

TEST(ExpSp, SameBitsAsTheLibraryAcrossTheUnderflowRange) {
  // Every float from -120 to -80 (the subnormal results, the last nonzero
  // one and the first zeros) and a coarser sweep of the whole range.
  for (float a = -120.0f; a <= -80.0f; a = std::nextafter(a, 0.0f))
    ASSERT_EQ(std::bit_cast<uint32_t>(Exp_sp(a)), std::bit_cast<uint32_t>(std::exp(a))) << a;
  for (float a = -1.0e6f; a <= 100.0f; a += 0.37f)
    ASSERT_EQ(std::bit_cast<uint32_t>(Exp_sp(a)), std::bit_cast<uint32_t>(std::exp(a))) << a;
  EXPECT_EQ(std::exp(Exp_Zero_Below), 0.0f);
  EXPECT_GT(std::exp(std::nextafter(Exp_Zero_Below, 0.0f) + 0.1f), 0.0f);
}

TEST(ExpSp, InfinitiesAndNotANumber) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(std::bit_cast<uint32_t>(Exp_sp(-inf)), std::bit_cast<uint32_t>(0.0f));
  EXPECT_EQ(Exp_sp(inf), inf);
  EXPECT_TRUE(std::isnan(Exp_sp(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
