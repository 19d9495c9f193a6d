// The 256-bit and the 128-bit batches do the same operations in the same
// order: every engine gives bit-identical results on both paths.
#include <gtest/gtest.h>

#include <vector>

#include "vdl/fft/fft_3d.hpp"
#include "vdl/fft/fft_complex.hpp"
#include "vdl/fft/fft_lines.hpp"
#include "vdl/fft/fft_mixed.hpp"
#include "vdl/fft/tests/dft_reference.hpp"

namespace {

using fft_test::Signal;
using vdl::fft::Complex;

// Nine results in a fixed order, so that two calls can be compared index by index: 0 to 2 are the
// power-of-two lengths, 3 to 7 the mixed-radix extents, 8 the 3D grid. The seeds are constants, so
// both calls ask for the same inputs.
std::vector<std::vector<Complex>> Work() {
  std::vector<std::vector<Complex>> out;
  for (int32_t n : {32, 4096, 131072}) {
    std::vector<Complex> x = Signal(n, 5u);
    EXPECT_EQ(vdl::fft::FFT_Complex(x, "INV"), 0);
    out.push_back(std::move(x));
  }
  for (const std::vector<int32_t>& ext :
       {std::vector<int32_t>{6720}, {1000}, {1009}, {12, 35, 22}, {3, 1, 10, 2}}) {
    int64_t total = 1;
    for (int32_t e : ext) total *= e;
    std::vector<Complex> x = Signal(total, 6u);
    EXPECT_EQ(vdl::fft::FFT_Mixed_Radix(x, ext, {}, true), 0);
    out.push_back(std::move(x));
  }
  std::vector<Complex> g = Signal(64 * 8 * 16, 7u);
  EXPECT_EQ(vdl::fft::FFT_3D(g.data(), 64, 8, 16, +1), 0);
  out.push_back(std::move(g));
  return out;
}

TEST(FFTPaths, WideAndNarrowBatchesGiveIdenticalResults) {
  const std::vector<std::vector<Complex>> wide = Work();
  // The call hands back the setting that was in force. It is restored after the second run,
  // otherwise later tests in the same process would stay on the narrow path.
  const bool before = vdl::fft::Allow_Wide_Vectors(false);
  const std::vector<std::vector<Complex>> narrow = Work();
  vdl::fft::Allow_Wide_Vectors(before);
  ASSERT_EQ(wide.size(), narrow.size());
  for (std::size_t i = 0; i < wide.size(); ++i) EXPECT_EQ(wide[i], narrow[i]) << "case " << i;
}

}  // namespace
