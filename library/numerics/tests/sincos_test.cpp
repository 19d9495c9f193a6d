// The sines and cosines of many reals against the C library's sincosf, bit
// for bit.
#include <gtest/gtest.h>
#include <math.h>  // NOLINT(modernize-deprecated-headers): sincosf is not in <cmath>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "vdl/numerics/sincos.hpp"

namespace {

// Every argument's sine and cosine have the C library's bits, NaNs
// included, at any start and length of the arrays.
void Expect_Library_Bits(const std::vector<float>& x) {
  for (const std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
    const std::size_t n = x.size() - offset;
    std::vector<float> s(n), c(n);
    vdl::numerics::Sincos_Reals(x.data() + offset, s.data(), c.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      float ls = 0.0f, lc = 0.0f;
      ::sincosf(x[i + offset], &ls, &lc);
      ASSERT_EQ(std::bit_cast<uint32_t>(s[i]), std::bit_cast<uint32_t>(ls)) << "sin " << x[i + offset];
      ASSERT_EQ(std::bit_cast<uint32_t>(c[i]), std::bit_cast<uint32_t>(lc)) << "cos " << x[i + offset];
    }
  }
}

}  // namespace

// A sweep over all bit patterns (every 9,973rd: each sign, exponent and
// path), and the edges of the paths, the quadrants and the reductions.
TEST(Sincos_Reals, MatchesTheLibraryBitForBit) {
  std::vector<float> x;
  for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 9973)
    x.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
  Expect_Library_Bits(x);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> edges = {0.0f,
                              -0.0f,
                              0x1p-149f,
                              0x1p-126f,
                              0x1.fffffep-13f,
                              0x1p-12f,
                              0.75f,
                              0.7853981f,
                              0.7853982f,
                              1.5707964f,
                              2.3561945f,
                              3.1415927f,
                              -4.712389f,
                              119.99999f,
                              120.0f,
                              -120.0f,
                              1.0e6f,
                              -3.0e7f,
                              3.4e38f,
                              inf,
                              -inf,
                              std::numeric_limits<float>::quiet_NaN()};
  // The arguments below 120 whose sine or cosine would change if the
  // reduction's multiply-subtract were not fused (found over all reals).
  for (const float hard :
       {0x1.46b80ep+6f, 0x1.46ba88p+6f, 0x1.1475b6p+4f, 0x1.1475b8p+4f, 0x1.1475bap+4f, 0x1.1475bcp+4f,
        0x1.019c5p+6f, 0x1.0e1c8p+6f, 0x1.9eb0a8p+6f, 0x1.78edb2p+4f, 0x1.05d696p+5f, 0x1.b1a47cp+6f,
        0x1.52e6cp+6f, 0x1.d0f4aap+6f, 0x1.ab6152p+5f, 0x1.d0f4aap+5f, 0x1.8abf54p+6f})
    edges.insert(edges.end(), {hard, -hard});
  for (int32_t k = -40; k <= 40; ++k) {  // both sides of multiples of pi/4
    const auto m = static_cast<float>(k * 0.7853981633974483);
    edges.insert(edges.end(), {std::nextafter(m, -inf), m, std::nextafter(m, inf)});
  }
  Expect_Library_Bits(edges);
}

// On a processor with AVX2 and FMA the wide path is the one in use: its
// check against the C library at first use passed.
TEST(Sincos_Reals, WideWhereTheProcessorAllows) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) GTEST_SKIP() << "no AVX2 and FMA";
  EXPECT_TRUE(vdl::numerics::Sincos_Reals_Wide());
}
