// The selected-area pattern of faulted wurtzite's h0l plane, read back from
// its file as numpy reads it (256 x 256 big-endian pixels): the point group's
// mirrors (across the 00l line and, for 6/MMM, across l = 0) and the pixel
// values of sampled rows and heights against the numpy recursion
// integrated by scipy (tools/laminar/make_fault_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/sadp/sadp.hpp"
#include "zns_model.hpp"

namespace {

namespace lk = laminar::kernel;

TEST(Sadp, PictureKeepsTheSymmetryAndTheIntensities) {
  zns::Options o;
  o.fault = 0.2;
  o.biso = 0.5;
  o.calculation = "SIMULATION\nSADP  1 3.0 1 1.0";
  ASSERT_TRUE(zns::Prepare(o));
  ASSERT_TRUE(lk::setup.l_mirror);
  const auto file = std::filesystem::temp_directory_path() /
                    ("qs_sadp_" + std::to_string(::getpid()) + ".sadp");
  bool ok = true;
  laminar::sadp::Calc_SADP("zns.lmnr", file.string(), ok);
  ASSERT_TRUE(ok);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(file);
  ASSERT_EQ(bytes.size(), 131072u);
  const auto pixel = [&](int line, int col) {  // both 1-based
    const std::size_t at = 2 * (static_cast<std::size_t>(line - 1) * 256 + (col - 1));
    return static_cast<int>(static_cast<unsigned char>(bytes[at])) * 256 +
           static_cast<unsigned char>(bytes[at + 1]);
  };
  for (int line = 1; line <= 255; ++line)
    for (int p = 1; p <= 127; ++p) ASSERT_EQ(pixel(line, 129 - p), pixel(line, 129 + p)) << line << " " << p;
  for (int k = 1; k <= 127; ++k)
    for (int col = 1; col <= 256; ++col)
      ASSERT_EQ(pixel(128 - k, col), pixel(128 + k, col)) << k << " " << col;
  for (int col = 1; col <= 256; ++col) ASSERT_EQ(pixel(256, col), 0);
  // Row h at height j lies in line 128 - j, column 129 + nint(h xs).
  std::ifstream fx(std::string(QS_TEST_DATA) + "/faulted_wurtzite.txt");
  const double dl = 3.0 / 128.0;
  const double xs = 128.0 / (3.0 - dl / 2.0) * std::sqrt(lk::constants.a0 / lk::constants.c0);
  int compared = 0;
  for (std::string line; std::getline(fx, line);) {
    std::istringstream s(line);
    std::string tag;
    int h = 0, j = 0;
    double value = 0.0;
    if (!(s >> tag) || tag != "sadp" || !(s >> h >> j >> value)) continue;
    const double expected = std::min(value * laminar::sadp::sadp_scale, 32767.0);
    const int got = pixel(128 - j, 129 + static_cast<int>(std::lround(h * xs)));
    EXPECT_NEAR(got, expected, 0.5 + 0.01 * expected) << "h " << h << " j " << j;
    ++compared;
  }
  EXPECT_EQ(compared, 18);
}

}  // namespace
