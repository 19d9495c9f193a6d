// The resolution file read for the set-up: the example files of the
// suite, the keywords' edge cases and the files it cannot read.
#include "plotter/peakfit/irf.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plotter::peakfit::Irf;
using plotter::peakfit::Read_Fit_IRF_File;

class Irf_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plotter_irf_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "a.b");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<std::string>& lines) {
    const fs::path p = dir_ / name;
    std::ofstream out(p);
    for (const std::string& l : lines) out << l << "\n";
    return p.string();
  }
  fs::path dir_;
};

TEST_F(Irf_Test, ExampleFilesOfTheSuite) {
  std::string message;
  ASSERT_TRUE(
      Read_Fit_IRF_File(std::string(QS_SOURCE_DIR) + "/examples/pbso4_resolution/instrument.irf", message))
      << message;
  EXPECT_EQ(Irf().has_six_values, 1);
  EXPECT_FLOAT_EQ(Irf().six_value_rows[0][2], 0.35f);
  EXPECT_FLOAT_EQ(Irf().six_value_rows[0][4], 0.05f);
  ASSERT_TRUE(Read_Fit_IRF_File(std::string(QS_SOURCE_DIR) + "/examples/pbso4_tof/pbso4_tof.irf", message));
  EXPECT_EQ(Irf().job_type, 5);
  EXPECT_EQ(Irf().has_tofrg, 1);
  EXPECT_EQ(Irf().range[2], 14000.0f);
  EXPECT_EQ(Irf().has_d2tof, 0);  // ZD2TOF is no keyword, nor a line of numbers
  EXPECT_EQ(Irf().three_value_rows[0][0], 0.0f);
  EXPECT_EQ(Irf().twoth, 145.0f);
  EXPECT_EQ(Irf().sigma[1], 16.0f);
  EXPECT_EQ(Irf().alfbe[3], 0.004f);
  EXPECT_EQ(Irf().has_alfbt, 0);
}

TEST_F(Irf_Test, TheDescribedExampleAndKeywordCases) {
  const std::string name = Write(
      "x.irf", {"Instrument of the example, ireso 6", "JOBT TOF", "GEOM BRAG", "D2TOF   6450.0   -1.2",
                "SIGMA   12.5  30.0  0.0", "ALFBE   0.0  0.03  0.2  0.01", "! comment", "0.10  0.20  0.30"});
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File(name, message));
  const plotter::peakfit::Fit_Irf& r = Irf();
  EXPECT_EQ(r.ireso, 6);
  EXPECT_EQ(r.job_type, 5);
  EXPECT_EQ(r.geometry, 1);
  EXPECT_EQ(r.d2tof[1], -1.2f);
  EXPECT_EQ(r.has_jobt + r.has_geom + r.has_d2tof + r.has_sigma + r.has_alfbe, 5);
  EXPECT_FLOAT_EQ(r.three_value_rows[0][2], 0.30f);

  // Without ireso 6, D2TOF keeps one value; later range lines win; the
  // third row of six has no room; lower-case keywords count.
  ASSERT_TRUE(Read_Fit_IRF_File(
      Write("y.irf", {"title", "jobt xray", "GEOM PSD 90.0", "D2TOF 6450.0 -1.2", "THRG 10 0.05 150",
                      "TOFRG 1000 5 2000", "1 2 3 4 5 6", "6 5 4 3 2 1", "7 7 7 7 7 7", "1 2 3 4",
                      "JOBTYPE 3", "TWOTHETA 20", "wave 1.5 1.5 0.5"}),
      message));
  EXPECT_EQ(r.has_jobt, 0);
  EXPECT_EQ(r.geometry, 4);
  EXPECT_EQ(r.geom_value, 90.0f);
  EXPECT_EQ(r.d2tof[1], 0.0f);
  EXPECT_EQ(r.range[0], 1000.0f);
  EXPECT_EQ(r.has_thrg + r.has_tofrg, 2);
  EXPECT_EQ(r.n_six_value_rows, 2);
  EXPECT_EQ(r.six_value_rows[1][0], 6.0f);
  EXPECT_EQ(r.has_twoth, 0);
  EXPECT_EQ(r.has_wave, 1);
  ASSERT_TRUE(Read_Fit_IRF_File(Write("z.irf", {"t", "JOBT XR", "GEOM SYNC 0.95"}), message));
  EXPECT_EQ(r.job_type, 1);
  EXPECT_EQ(r.geometry, 3);
  EXPECT_EQ(r.geom_value, 0.95f);
}

TEST_F(Irf_Test, NamesAndUnreadableFiles) {
  Write("inst.irf", {"only a title"});
  std::string message;
  ASSERT_TRUE(Read_Fit_IRF_File((dir_ / "inst").string(), message));  // ".irf" added
  EXPECT_EQ(Irf().title, "only a title");
  EXPECT_EQ(Irf().has_wave, 0);
  // A point in a folder's name is no extension: ".irf" added.
  Write("a.b/inst.irf", {"title in a dotted folder"});
  ASSERT_TRUE(Read_Fit_IRF_File((dir_ / "a.b/inst").string(), message));
  EXPECT_EQ(Irf().title, "title in a dotted folder");
  EXPECT_FALSE(Read_Fit_IRF_File((dir_ / "none").string(), message));
  EXPECT_EQ(message, "Error when openning the IRF File: " + (dir_ / "none.irf").string());
  Write("empty.irf", {});
  EXPECT_FALSE(Read_Fit_IRF_File((dir_ / "empty.irf").string(), message));
  EXPECT_EQ(message, "Error reading IRF File: " + (dir_ / "empty.irf").string());
}

}  // namespace
