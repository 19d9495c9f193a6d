// The block grammar of electron-diffraction files: settings and plane
// values as written (a value that does not read refused), the plane letters, running reference angles, the
// order of the planes and the refusal of planes that cannot make a net.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "orbilat/job/job.hpp"

namespace {

using orbilat::job::Job_Data;

struct Read {
  Job_Data job;
  bool ok = false;
  std::string error, console;
};

Read Read_Lines(const std::vector<std::string>& lines) {
  Read r;
  testing::internal::CaptureStdout();
  r.ok = orbilat::job::Read_ED_Block(lines, "t.eld", r.job, r.error);
  r.console = testing::internal::GetCapturedStdout();
  return r;
}

TEST(Read_ED_Block, LettersScaleAndListing) {
  Read r = Read_Lines({"camera_constant 0.5", "reciprocal_bases", "2.0 3.0 90.0 0.0 P", "0.4 0.6 0 0 C",
                       "0.3 0.5 70 5 L ! long net"});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.job.n_planes, 3);
  // Sorted by m1: the L net (0.3), the C net (0.4), the P net (1.0).
  const auto& c = r.job.planes[1];
  EXPECT_FLOAT_EQ(c.m1, 0.4f);
  EXPECT_NEAR(c.m2, 0.3606f, 1e-4f);
  EXPECT_NEAR(c.angle, 56.3099f, 1e-3f);
  EXPECT_EQ(c.centring, 'P');
  EXPECT_FLOAT_EQ(r.job.planes[0].m1, 0.3f);
  EXPECT_FLOAT_EQ(r.job.planes[0].m2, 0.25f);
  EXPECT_EQ(r.job.plane_labels[0], "long net");
  EXPECT_FLOAT_EQ(r.job.planes[2].m1, 1.0f);
  EXPECT_FLOAT_EQ(r.job.planes[2].m2, 1.5f);
  EXPECT_EQ(r.job.plane_labels[2], " Input plane number:   1");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.job.planes[static_cast<std::size_t>(i)].visible);

  testing::internal::CaptureStdout();
  orbilat::job::List_ED_Planes(r.job);
  const std::string list = testing::internal::GetCapturedStdout();
  EXPECT_NE(list.find("       1.0000       1.5000      90.0000       0.0000          P"), std::string::npos)
      << list;
}

TEST(Read_ED_Block, RunningReferenceAngleAndEndOfBlock) {
  Read r = Read_Lines({"reciprocal_bases", "0.1 0.2 90", "0.11 0.2 90", "0.12 0.2 90 45", "0.13 0.2 90",
                       "end_reciprocal_bases", "0.5 0.5 90"});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.job.n_planes, 4);
  const float expected[] = {0.0f, 10.0f, 45.0f, 55.0f};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r.job.planes[i].ref_angle, expected[i]) << i;
}

TEST(Read_ED_Block, SettingsAsWritten) {
  Read r = Read_Lines({"  ANGULAR_TOLERANCE +2.5D0", "max_unindexed 4", "reciprocal_length_tolerance=0.1",
                       "# camera_constant 2", "camera_constant .5 ! the plates"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FLOAT_EQ(r.job.angular_tolerance, 2.5f);
  EXPECT_EQ(r.job.max_unindexed, 4);
  EXPECT_FLOAT_EQ(r.job.reciprocal_length_tolerance, 0.002f);  // joined by "=": not recognised
  EXPECT_FLOAT_EQ(r.job.camera_constant, 0.5f);
  EXPECT_EQ(r.job.n_planes, 0);
  // A value that does not read stops the reading with its line; no default
  // takes its place.
  const struct {
    const char* line;
    const char* error;
  } refused[] = {{"angular_tolerance abc", "field 1 of angular_tolerance, 'abc', is not a number"},
                 {"camera_constant 1,5", "camera_constant takes 1 value and the line holds more"},
                 {"max_unindexed 2.5", "field 1 of max_unindexed, '2.5', is not a number"},
                 {"reciprocal_length_tolerance", "reciprocal_length_tolerance takes 1 value"}};
  for (const auto& c : refused) {
    const Read bad = Read_Lines({"# the settings", c.line});
    EXPECT_FALSE(bad.ok) << c.line;
    EXPECT_EQ(bad.error.rfind(std::string("t.eld, line 2: ") + c.error, 0), 0u) << bad.error;
  }
}

TEST(Read_ED_Block, EqualShortestPlanesOrderedBySecondLength) {
  Read r = Read_Lines({"reciprocal_bases", "0.2 0.5 90 0", "0.2 0.3 90 0", "0.4 0.9 90 0", "0.4 0.6 90 0"});
  ASSERT_EQ(r.job.n_planes, 4);
  EXPECT_FLOAT_EQ(r.job.planes[0].m2, 0.3f);
  EXPECT_FLOAT_EQ(r.job.planes[1].m2, 0.5f);
  // Equal m1 outside the leading run: not reordered by m2 here.
  EXPECT_FLOAT_EQ(r.job.planes[2].m1, 0.4f);
  EXPECT_FLOAT_EQ(r.job.planes[3].m1, 0.4f);
}

TEST(Read_ED_Block, FortyPlanesAtMost) {
  std::vector<std::string> lines{"reciprocal_bases"};
  for (int i = 0; i < 41; ++i) lines.push_back(std::to_string(0.1 + 0.01 * i) + " 0.5 90 0");
  Read r = Read_Lines(lines);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.job.n_planes, 40);
  EXPECT_NEAR(r.job.planes[39].m1, 0.49f, 1e-5f);
}

TEST(Read_ED_Block, RefusesPlanesThatMakeNoNet) {
  const struct {
    const char* line;
    const char* field;
  } cases[] = {{"0.2 0.3 90 0 X", "centring letter \"X\""},
               {"0.0 0.3 90 0 P", "lengths"},
               {"0.2 -0.3 90 0 P", "lengths"},
               {"0.0 0.3 0 0 C", "lengths"},
               // A length too short for its inverse to be squared.
               {"1e-38 0.3 90 0 P", "at least 5.4E-20: field 1, '1e-38'"},
               {"0.2 1e-21 90 0 P", "at least 5.4E-20: field 2, '1e-21'"},
               {"0.2 0.15E4075 90 0 P", "field 2 of a plane, '0.15E4075', is not a number"},
               {"0.2 0.3 nan 0 P", "field 3 of a plane, 'nan', is not a number"},
               {"0.2 0.3 90,5 0 P", "a plane takes 4 values and the line holds more"},
               {"0.2 0.3 90 abc P", "field 4 of a plane, 'abc', is not a number"},
               {"0.2 ? 90 0 P", "field 2 of a plane, '?', is not a number"},
               {"0.2 0.3", "a plane takes 3 or 4 values: value 3 is missing"},
               // The values after a "!" glued to one are its label's.
               {"0.2! 0.3 90 0 P ! zone", "value 2 is missing (the '!' of '0.2!' begins a comment)"},
               {"0.2 0.3 90! 0 P ! zone", "a plane: value 4 is missing (the '!' of '90!' begins a comment)"}};
  for (const auto& c : cases) {
    Job_Data job;
    job.n_planes = 1;
    job.planes[0].m1 = 7.0f;
    std::string error;
    testing::internal::CaptureStdout();
    const bool ok = orbilat::job::Read_ED_Block(
        std::vector<std::string>{"reciprocal_bases", "0.1 0.1 90", c.line}, "t.eld", job, error);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok) << c.line;
    EXPECT_EQ(error.rfind("t.eld, line 3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_EQ(job.n_planes, 1) << c.line;
    EXPECT_FLOAT_EQ(job.planes[0].m1, 7.0f) << c.line;
  }
}

// A setting given twice is refused naming both lines; a camera constant
// that makes a plane too short for its inverse to be squared names its line.
TEST(Read_ED_Block, SettingsTwiceAndACameraConstantOfNoLengths) {
  const struct {
    std::vector<std::string> lines;
    const char* error;
  } cases[] = {
      {{"camera_constant 1.0", "camera_constant 11.0", "reciprocal_bases", "0.1 0.1 90"},
       "t.eld, line 2: camera_constant stands twice (line 1 gives it already); it may stand once"},
      {{"max_unindexed 2", "angular_tolerance 1", "max_unindexed 3", "reciprocal_bases", "0.1 0.1 90"},
       "t.eld, line 3: max_unindexed stands twice (line 1 gives it already)"},
      {{"camera_constant 1e-38", "reciprocal_bases", "0.1 0.1 90"},
       "t.eld, line 1: camera_constant, field 1, '1e-38', makes a basis vector of the planes shorter than "
       "5.4E-20"},
      {{"camera_constant 1e-19", "reciprocal_bases", "0.1 0.1 90"},
       "t.eld, line 1: camera_constant, field 1"},
  };
  for (const auto& c : cases) {
    const Read r = Read_Lines(c.lines);
    EXPECT_FALSE(r.ok) << c.lines[0];
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
}

// The example's planes: each given twice is refused naming both lines; a
// blank line before a plane is refused naming it, one after the last plane
// ends them as end_reciprocal_bases does.
TEST(Read_ED_Block, ExamplePlanesGivenTwiceOrAfterABlankLine) {
  std::vector<std::string> lines;
  std::ifstream in(QS_TEST_DATA "/../../../../../examples/orbilat/monoclinic.eld");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto first = std::find(lines.begin(), lines.end(), "reciprocal_bases") - lines.begin() + 1;
  const auto end = std::find(lines.begin(), lines.end(), "end_reciprocal_bases") - lines.begin();
  ASSERT_LT(first, end);
  const Read clean = Read_Lines(lines);
  ASSERT_TRUE(clean.ok) << clean.error;
  for (auto k = first; k <= end; ++k) {
    SCOPED_TRACE(k + 1);
    std::vector<std::string> twice = lines, blank = lines;
    blank.insert(blank.begin() + k, "");
    const Read b = Read_Lines(blank);
    if (k == first || k == end) {
      // Before the first plane the block has none yet; after the last the
      // planes are all read.
      if (k == end) {
        EXPECT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.job.n_planes, clean.job.n_planes);
      }
    } else {
      EXPECT_FALSE(b.ok);
      EXPECT_EQ(b.error.rfind("t.eld, line " + std::to_string(k + 1) + ": a blank line", 0), 0u) << b.error;
    }
    if (k == end) continue;
    twice.insert(twice.begin() + k, lines[static_cast<std::size_t>(k)]);
    const Read t = Read_Lines(twice);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.error.rfind("t.eld, line " + std::to_string(k + 2) + ": ", 0), 0u) << t.error;
    EXPECT_NE(t.error.find("line " + std::to_string(k + 1) + " gives it already"), std::string::npos)
        << t.error;
  }
}

}  // namespace
