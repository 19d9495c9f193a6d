// The console dialogues on the faulted wurtzite model: the point listing
// against the kernel's own point intensity, an interval entered either way
// round (and through the origin) giving one integral, refused replies, and
// the end of the input ending each dialogue.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "laminar/interactive/interactive.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "zns_model.hpp"

namespace {

namespace lk = laminar::kernel;
namespace ld = laminar::interactive;

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The numbers after "=" on lines holding label.
std::vector<double> Values(const std::vector<std::string>& lines, const std::string& label) {
  std::vector<double> out;
  for (const auto& l : lines)
    if (l.find(label) != std::string::npos) out.push_back(std::stod(l.substr(l.rfind('=') + 1)));
  return out;
}

TEST(Dialogues, PointListsTheKernelsIntensity) {
  zns::Options o;
  o.fault = 0.2;
  ASSERT_TRUE(zns::Prepare(o));
  bool ok = true;
  std::istringstream in("0 0 0\ny\nnot a point\n1 0 9\n1 0 1.3\nYes\n");
  const auto lines = fixture::Capture([&](int unit) { ld::POINT(ok, in, unit); });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Has(lines, " 1/d =   0.0000"));
  EXPECT_TRUE(Has(lines, "   1  0  9.0000     exceeds 180 degree scattering angle!"));
  EXPECT_TRUE(Has(lines, " Re-enter. . . "));
  EXPECT_TRUE(Has(lines, " Average scattered wavefunctions"));
  const auto intensities = Values(lines, "Intensity at");
  ASSERT_EQ(intensities.size(), 2u);
  lk::Prepare_Row(1, 0);
  EXPECT_NEAR(intensities[1], lk::PNTINT(1, 0, 1.3, ok), 1e-6 * intensities[1]);
}

// A reply of numbers is read as typed: a decimal comma, a word or nan is
// said and asked again, never read as other indices; a plus sign, and the
// replies saved by a Windows editor, read.
TEST(Dialogues, RepliesAreReadAsTyped) {
  zns::Options o;
  o.fault = 0.2;
  ASSERT_TRUE(zns::Prepare(o));
  bool ok = true;
  std::istringstream in(
      "\xEF\xBB\xBF"
      "1,5 0 1\r\n1 0 abc\r\n1 0 nan\r\n+1 0 1.3\r\nn\r\n");
  const auto lines = fixture::Capture([&](int unit) { ld::POINT(ok, in, unit); });
  EXPECT_TRUE(ok);
  for (const char* said : {" => the answer: '1,5' is written with a decimal comma",
                           " => field 3 of the answer, 'abc', is not a number",
                           " => field 3 of the answer, 'nan', is not a number"})
    EXPECT_TRUE(Has(lines, said)) << said;
  const auto intensities = Values(lines, "Intensity at");
  ASSERT_EQ(intensities.size(), 1u);
  lk::Prepare_Row(1, 0);
  EXPECT_NEAR(intensities[0], lk::PNTINT(1, 0, 1.3, ok), 1e-6 * intensities[0]);
}

TEST(Dialogues, IntervalsGiveOneIntegralEitherWayRound) {
  zns::Options o;
  o.fault = 0.2;
  o.radiation = "NEUTRON";
  ASSERT_TRUE(zns::Prepare(o));
  bool ok = true;
  std::istringstream in("1\n1 0 0.5 0.5\n1 0 -0.4 0.7\n1\n1\n1 0 0.7 -0.4\n1\n2\n-1 0 -0.7 0.4\n0\n");
  const auto lines = fixture::Capture([&](int unit) { ld::Run_Interval_Integration(ok, in, unit); });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Has(lines, " Illegal input: l1 equals l0"));
  const auto sums = Values(lines, "Integrated intensity");
  ASSERT_EQ(sums.size(), 3u);
  EXPECT_NEAR(sums[1], sums[0], 1e-7 * sums[0]);
  // The mirror interval at (-h, -k) with the fixed 16-point rule.
  EXPECT_NEAR(sums[2], sums[0], 1e-3 * sums[0]);
  // Without replies each dialogue ends.
  std::istringstream none("");
  fixture::Capture([&](int unit) { ld::Run_Interval_Integration(ok, none, unit); });
  std::istringstream again("1 0 1\n");
  const auto point = fixture::Capture([&](int unit) { ld::POINT(ok, again, unit); });
  EXPECT_TRUE(Has(point, "Another point? (y/n)"));
}

}  // namespace
