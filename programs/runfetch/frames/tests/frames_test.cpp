// The bank image and its vertical integration on synthetic runs, and the
// reciprocal-space grid dialogue.
#include "runfetch/frames/frames.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/state.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/sxtal_geometry/sxtal_geometry.hpp"

namespace {

namespace fs = std::filesystem;
namespace ins = vdl::instrument;
namespace msg = vdl::messages;
using namespace runfetch::frames;

// A bank run of the given frames at the scan angles, every count c.
ins::Powder_Numor Bank_Run(const std::vector<float>& angles, float count, float monitor = 1000.0f) {
  // Row indices of the tables start at 0 here: row 1 of frame_table takes the monitor and row 3
  // the scan angle of a frame, while the other two rows are not filled. The number of angles fixes
  // the number of frames, so Bank_Run({100.0f, 101.25f}, 1.0f) is a run of two frames.
  ins::Powder_Numor r;
  r.numor = 1;
  r.title = "synthetic";
  r.n_frames = static_cast<std::int32_t>(angles.size());
  r.wavelength = 1.594f;
  ins::Allocate_Numor_Array(r.frame_table, 4, r.n_frames);
  ins::Allocate_Numor_Array(r.counts, Bank_Cells * Bank_Detectors, r.n_frames);
  for (std::int32_t f = 0; f < r.n_frames; ++f) {
    r.frame_table.at(1, f) = monitor;
    r.frame_table.at(3, f) = angles[static_cast<std::size_t>(f)];
    for (std::int32_t k = 0; k < Bank_Cells * Bank_Detectors; ++k) r.counts.at(k, f) = count;
  }
  return r;
}

// Reads the file back as 32-bit integers in the byte order of the machine; bytes at the end that
// do not fill an integer are dropped, so a test compares the size of the result as well.
std::vector<std::int32_t> Ints(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string b(std::istreambuf_iterator<char>(in), {});
  std::vector<std::int32_t> v(b.size() / 4);
  std::memcpy(v.data(), b.data(), v.size() * 4);
  return v;
}

// Integrate_Detector_Frames and Build_HKL_Grid write to names relative to the working folder, so
// each test is moved to a folder named after its process and starts with an empty recording of the
// messages. The array none is the mask that excludes no detector.
class Frames_Test : public ::testing::Test {
 protected:
  fs::path home, dir;
  std::array<bool, Bank_Detectors> none{};
  void SetUp() override {
    home = fs::current_path();
    dir = fs::temp_directory_path() / ("qs-runfetch-frames-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    msg::Start_Recording();
  }
  void TearDown() override {
    // The working folder goes back first, so that the folder removed next is not the current one.
    fs::current_path(home);
    fs::remove_all(dir);
  }
};

// Detector 2 fills the raw places 129 to 256 backwards: its cell 128 comes first, at 129, and its
// cell 1 last, at 256. Detector 3 runs forwards again, so cell 5 is 2 x 128 + 5 = 261.
TEST_F(Frames_Test, RawOrderReversesEvenDetectors) {
  EXPECT_EQ(Raw_Index(1, 1), 1);
  EXPECT_EQ(Raw_Index(128, 1), 128);
  EXPECT_EQ(Raw_Index(128, 2), 129);
  EXPECT_EQ(Raw_Index(1, 2), 256);
  EXPECT_EQ(Raw_Index(5, 3), 261);
}

TEST_F(Frames_Test, RunsThatCannotBeIntegratedAreRefusedWithoutAnImage) {
  // One run for each side of the rules: a travel of exactly 1.25 degrees, one just past it, and a
  // single frame whose monitor is zero. The cases choose a run by its place in this list.
  const std::vector<ins::Powder_Numor> runs{
      Bank_Run({100.0f, 101.25f}, 1.0f), Bank_Run({100.0f, 101.2501f}, 1.0f), Bank_Run({100.0f}, 1.0f, 0.0f)};
  struct Case {
    std::size_t first;
    std::int32_t n;
    std::vector<char> active;
    const char* message;
  } cases[] = {
      {0, 0, {1}, " Number of Numors in the List is zero!"},
      {0, 1, {0}, " Number of active Numors in the List was zero!"},
      {1, 1, {1}, " The number of frames and step for each frame are incompatible with this routine!"},
      {2, 1, {1}, " Numor 1: the monitor of frame 1 is zero!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    bool active[1] = {c.active[0] != 0};
    vdl::patterns::Diffraction_Pattern p;
    // A pattern that already holds points shows that a refusal empties it; a fresh one would pass
    // the check below without proof.
    p.n_points = 7;
    Integrate_Detector_Frames(std::span(runs).subspan(c.first, 1), c.n, active, none, p);
    EXPECT_TRUE(ins::Err_Instrm_Data);
    EXPECT_EQ(ins::Err_Instrm_Data_Mess, c.message);
    EXPECT_EQ(p.n_points, 0);
    EXPECT_FALSE(fs::exists("cedar.bin"));
  }
  // A travel of exactly 1.25 degrees passes.
  bool active[1] = {true};
  vdl::patterns::Diffraction_Pattern p;
  Integrate_Detector_Frames(std::span(runs).first(1), 1, active, none, p);
  EXPECT_FALSE(ins::Err_Instrm_Data) << ins::Err_Instrm_Data_Mess;
}

TEST_F(Frames_Test, OneFrameGivesTheImageAndTheCentralCellsPattern) {
  const std::vector<ins::Powder_Numor> runs{Bank_Run({160.0f}, 3.0f)};
  bool active[1] = {true};
  vdl::patterns::Diffraction_Pattern p;
  // 31.25 percent of 128 cells is 40 cells; centred on the bank they leave 44 on either side,
  // which gives cells 45 to 84.
  Integrate_Detector_Frames(runs, 1, active, none, p, std::nullopt, 31.25f);
  ASSERT_FALSE(ins::Err_Instrm_Data) << ins::Err_Instrm_Data_Mess;
  EXPECT_NE(msg::Recorded().screen.find(" => Vertical Integration between cells:   45  84\n"),
            std::string::npos)
      << msg::Recorded().screen;
  // np = 128 columns, the step nearest(1000 x 160 / 127) thousandths.
  EXPECT_EQ(p.n_points, 127);
  // 160 / 127 is 1.2598 degrees, or 1260 when rounded to whole thousandths, hence 1.26.
  EXPECT_FLOAT_EQ(p.step, 1.26f);
  EXPECT_FLOAT_EQ(p.x[0], 0.05f);
  const std::vector<std::int32_t> image = Ints("cedar.bin");
  // Two integers, the numbers of rows and columns, stand before the 128 x 128 cells.
  ASSERT_EQ(image.size(), 2U + 128U * 128U);
  EXPECT_EQ(image[0], 128);
  EXPECT_EQ(image[1], 128);
  // Detector 128 at the scan angle: column of 160 degrees, 128 columns of
  // one detector each, all cells 3 x 16384 / 128 contributions.
  std::int64_t total = 0;
  for (std::size_t k = 2; k < image.size(); ++k) total += image[k];
  EXPECT_GT(total, 0);
  // Percentages beyond the bank are cut to it.
  msg::Start_Recording();
  // Half a percent is less than one cell (0.64), yet the two middle cells are still integrated.
  Integrate_Detector_Frames(runs, 1, active, none, p, std::nullopt, 0.5f);
  EXPECT_NE(msg::Recorded().screen.find("cells:   64  65"), std::string::npos);
  msg::Start_Recording();
  Integrate_Detector_Frames(runs, 1, active, none, p, std::nullopt, 150.0f);
  EXPECT_NE(msg::Recorded().screen.find("cells:    1 128"), std::string::npos);
}

TEST_F(Frames_Test, EachCellIsDividedByItsEfficiencyAndExcludedDetectorsAddNothing) {
  const std::vector<ins::Powder_Numor> runs{Bank_Run({160.0f}, 4.0f)};
  bool active[1] = {true};
  ins::Detector_Calibration cal;
  cal.n_cells = Bank_Cells;
  cal.n_det = Bank_Detectors;
  cal.allocated = true;
  cal.positions.assign(Bank_Detectors, 0.0f);
  // The positions run from -158.75 degrees for detector 1 to 0 for detector 128, so the last
  // detector stands at the scan angle itself.
  for (std::int32_t d = 0; d < Bank_Detectors; ++d)
    cal.positions[static_cast<std::size_t>(d)] = -1.25f * static_cast<float>(Bank_Detectors - 1 - d);
  cal.effic.assign(Bank_Cells * Bank_Detectors, 1.0f);
  cal.active.assign(Bank_Cells * Bank_Detectors, 1);
  cal.eff(9, 127) = 2.0f;  // cell 10 of detector 128
  vdl::patterns::Diffraction_Pattern p;
  Integrate_Detector_Frames(runs, 1, active, none, p, std::nullopt, 100.0f, &cal);
  ASSERT_FALSE(ins::Err_Instrm_Data) << ins::Err_Instrm_Data_Mess;
  std::vector<std::int32_t> image = Ints("cedar.bin");
  // The column of detector 128: its cells hold 4 x A / contributions.
  const std::size_t np = static_cast<std::size_t>(image[1]);
  // The value np means that no column was found. In the loop the first column whose cells 10 and
  // 11 differ must belong to detector 128, because the efficiency of 2 is the one entry that sets
  // two cells apart.
  std::size_t column = np;
  for (std::size_t j = 0; j < np && column == np; ++j)
    if (image[2 + 128 * j + 9] != image[2 + 128 * j + 10]) column = j;
  ASSERT_LT(column, np);
  // Cell 10 adds 4 / 2 = 2 where cell 11 adds 4, so twice the one equals the other whatever the
  // common scale.
  EXPECT_EQ(2 * image[2 + 128 * column + 9], image[2 + 128 * column + 10]);
  std::array<bool, Bank_Detectors> no_last{};
  no_last[127] = true;
  Integrate_Detector_Frames(runs, 1, active, no_last, p, std::nullopt, 100.0f, &cal);
  image = Ints("cedar.bin");
  EXPECT_EQ(image[2 + 128 * column + 10], 0);
}

TEST_F(Frames_Test, GridDialogueEndsWithoutAFileAtTheEndOfInput) {
  std::vector<ins::SXTAL_Numor> runs(1);
  runs[0].numor = 12345;
  // One answer covers the lower corner of the box; the input ends at the next question, before a
  // box exists.
  msg::Recorded().answers = {"0 0 0"};
  EXPECT_FALSE(Build_HKL_Grid(runs, 1));
  EXPECT_NE(msg::Recorded().screen.find(" => Enter (h,k,l)min: "), std::string::npos);
  EXPECT_NE(msg::Recorded().screen.find("no grid file is written"), std::string::npos);
  EXPECT_FALSE(fs::exists(Grid_File_Name(12345, 12345)));
  // Run numbers are filled with zeros to six digits.
  EXPECT_EQ(Grid_File_Name(12345, 12399), "Z_hkl_012345_012399.bin");
}

TEST_F(Frames_Test, GridPutsTheTruncatedCountsOfAPixelInTheVoxelOfItsHkl) {
  namespace sg = vdl::sxtal_geometry;
  ins::Matrix3 ub{};
  // With 0.2 on the diagonal and zeros elsewhere, h, k and l are each five times a component of z.
  for (std::size_t i = 0; i < 3; ++i) ub[i][i] = 0.2f;  // a cubic cell of 5 angstrom
  ins::Init_Err_Instrm_Data();
  ins::Set_Instrument_UB(1.0f, ub, std::nullopt);
  sg::Set_Detector_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  std::vector<ins::SXTAL_Numor> runs(1);
  ins::SXTAL_Numor& r = runs[0];
  r.numor = 12345;
  r.scan_type = "omega";
  r.n_frames = 3;
  r.angles = {0.0f, 0.0f, 10.0f, 40.0f, 0.0f};
  ins::Allocate_Numor_Array(r.frame_table, 4, 3);
  ins::Allocate_Numor_Array(r.counts, 32 * 32, 3);
  for (std::int32_t f = 0; f < 3; ++f) r.frame_table.at(3, f) = 10.0f + 0.5f * static_cast<float>(f);
  const std::int32_t bright_i = 16, bright_j = 20;
  // The one pixel with counts is placed by zero-based indices: (20 - 1) x 32 + 16 - 1 = 623 in
  // frame index 1. Get_Pixel_Angles below counts from 1 and takes the same pixel as 16, 20 in
  // frame 2.
  r.counts.at((bright_j - 1) * 32 + bright_i - 1, 1) = 7.9f;
  // The h,k,l of the bright pixel.
  sg::Vec3R z{};
  std::int32_t code = 0;
  sg::Get_Pixel_Angles(bright_i, bright_j, 2, r, z, code);
  ASSERT_EQ(code, 0);
  std::array<float, 3> hkl{};
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) hkl[a] += ins::Current_Orient.ub_inv[a][b] * z[b];
  // The box asked is the whole range of the data; 4 divisions each way.
  msg::Recorded().answers = {"-9 -9 -9", "9 9 9", "0 0 0", "1 1 1"};
  const bool first_try = Build_HKL_Grid(runs, 1);
  EXPECT_FALSE(first_try);  // the box beyond the range is refused until the input ends
  EXPECT_NE(msg::Recorded().screen.find(" => Warning! given hmin,hmax out of range!"), std::string::npos);
  // The refused dialogue has already stored the range of the data in Grid_State; the copy supplies
  // the corners for the second call, which works on the same shared state.
  const HKL_Grid_State range = Grid_State;
  // Nine digits give each real back exactly: the box equals the range.
  auto text = [](const std::array<float, 3>& v) {
    char t[96];
    std::snprintf(t, sizeof t, "%.9g %.9g %.9g", static_cast<double>(v[0]), static_cast<double>(v[1]),
                  static_cast<double>(v[2]));
    return std::string(t);
  };
  msg::Start_Recording();
  // The zero in "0 4 4" is refused and the divisions are asked again, so the fourth answer is the
  // one used.
  msg::Recorded().answers = {text(range.range_min), text(range.range_max), "0 4 4", "4 4 4"};
  ASSERT_TRUE(Build_HKL_Grid(runs, 1)) << msg::Recorded().screen;
  EXPECT_NE(msg::Recorded().screen.find("at least 1 in each direction"), std::string::npos);
  std::ifstream in(Grid_File_Name(12345, 12345), std::ios::binary);
  const std::string b(std::istreambuf_iterator<char>(in), {});
  // The header takes 112 bytes, with the three divisions in its last twelve (100 to 111); 64 reals
  // of 4 bytes follow.
  ASSERT_EQ(b.size(), 112U + 4U * 64U);
  EXPECT_EQ(b.substr(0, 17), "Z_HKL Binary File");
  std::array<std::int32_t, 3> n{};
  std::memcpy(n.data(), b.data() + 100, 12);
  EXPECT_EQ(n, (std::array<std::int32_t, 3>{4, 4, 4}));
  std::vector<float> grid(64);
  std::memcpy(grid.data(), b.data() + 112, 256);
  std::array<std::int64_t, 3> at{};
  for (std::size_t a = 0; a < 3; ++a) {
    const HKL_Grid_State& s = Grid_State;
    // Voxels are numbered from 1, by rounding the distance from the lower corner in steps.
    at[a] = std::lround((hkl[a] - s.box_min[a]) / s.steps[a]);
    ASSERT_TRUE(at[a] >= 1 && at[a] <= 4) << a << " " << at[a];
  }
  // The first index runs fastest: voxel (2, 3, 1) is at 1 + 4 x (2 + 4 x 0) = 9.
  const float v = grid[static_cast<std::size_t>((at[0] - 1) + 4 * ((at[1] - 1) + 4 * (at[2] - 1)))];
  // A mean of 7 (the count truncated) over the pixels of the voxel.
  ASSERT_GT(v, 0.0f);
  // The voxel holds 7 divided by the number of pixels that fell into it, so 7 / v must come out
  // whole; with 7.9 kept untruncated it would not.
  const float pixels = 7.0f / v;
  EXPECT_NEAR(pixels, std::round(pixels), 1e-3f);
  float total = 0.0f;
  for (float g : grid) total += g;
  EXPECT_NEAR(total, v, 1e-4f);  // no other voxel holds counts, and none is filled from it
}

}  // namespace
