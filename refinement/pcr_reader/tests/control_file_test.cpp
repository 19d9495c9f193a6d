// The control file reached by the path the caller gives: read from another
// folder with its data beside it, refused when it cannot be opened, and the
// dimension file of the working folder the front end names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reader_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class Control_File_Path : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(fixture::Scratch_Dir()) / "control_file";
    fs::remove_all(dir);
    fs::create_directories(dir / "job");
    std::ofstream(dir / "job" / "pbso4.pcr") << fixture::Fixture_Text("pbso4.pcr");
    std::ofstream(dir / "job" / "neutron.dat") << "";
    fs::current_path(dir);
    qd::Pcr.File_Names[0] = "job/pbso4";
    qd::pcr_reader::Caller = {};
    qd::pcr_reader::Caller.Ask_Keyboard = false;
    qd::Msg.Open_Error = false;
  }
  void TearDown() override {
    (void)records::Close(1);
    qd::pcr_reader::Caller = {};
    qd::Msg.Open_Error = false;
    fs::current_path(here);
    fs::remove_all(dir);
  }
  const fs::path here = fs::current_path();
  fs::path dir;
};

TEST_F(Control_File_Path, ReadByItsPathFromAnotherFolder) {
  qd::pcr_reader::Read_Pcr("job/pbso4.pcr");
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << vdl::strings::FindFMT_Message.lines[0];
  EXPECT_FALSE(qd::Msg.Open_Error);
  EXPECT_EQ(qd::Pcr.NPHASE, 1);
  // The data file the control file names is the one beside it.
  EXPECT_EQ(qd::Pcr.File_Names[1], "neutron");
  // The unit stays on the file read, for the writer's rewrite in place.
  EXPECT_EQ(records::File_Of_Unit(1), "job/pbso4.pcr");
}

TEST_F(Control_File_Path, AReflectionFileItNamesIsReadBesideIt) {
  // A profile-matching phase (Jbt 3) takes the cell of its file's "CELL:"
  // line.
  std::ofstream(dir / "job" / "single.pcr") << fixture::Edited(
      fixture::Fixture_Text("pbso4_single.pcr"),
      {{25, 1, {"PbSO4", "COMMANDS", "FILE_HKL refl.hkl", "END COMMANDS"}},
       {28, 1, {"   0   0   0 0.0 0.0 1.0   3   2   0   0   0          0.000   0   5   0"}},
       {32, 11, {}}});
  std::ofstream(dir / "job" / "refl.hkl")
      << "PbSO4 reflections\nGroup: P n m a ; CELL:3.0 4.0 5.0 90 90 90\n";
  qd::Pcr.File_Names[0] = "job/single";
  qd::Pcr.File_Names[1] = "job/neutron";
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  qd::pcr_reader::Read_Pcr("job/single.pcr");
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << vdl::strings::FindFMT_Message.lines[0];
  EXPECT_EQ(qd::Phase_Pat(1, 1).Cell_Constants, (std::array<float, 6>{3, 4, 5, 90, 90, 90}));
}

TEST_F(Control_File_Path, AFileThatCannotBeOpenedIsRefusedByName) {
  qd::pcr_reader::Read_Pcr("job/none.pcr");
  EXPECT_TRUE(qd::Msg.Open_Error);
  EXPECT_EQ(qd::Msg.Text, " => Error opening file: job/none.pcr Unit: 1");
  EXPECT_EQ(qd::Msg.Reason, "no such file or directory");
  EXPECT_EQ(vdl::strings::FindFMT_Error, 100);
  EXPECT_EQ(vdl::strings::FindFMT_Message.lines[0], " => Error opening file: job/none.pcr Unit: 1");
}

TEST_F(Control_File_Path, TheDimensionFileOfTheWorkingFolderTheFrontEndNames) {
  std::ofstream(dir / "job" / "quandrel.dim") << "MaxREFLX = 1234 !\n";
  std::ofstream(dir / "quandrel.dim") << "MaxREFLX = 4321 !\n";
  qd::pcr_reader::Read_Pcr("job/pbso4.pcr");
  EXPECT_EQ(qd::Dim.MaxREFLX, 4321);
  qd::pcr_reader::Caller.Working_Folder = (dir / "job").string();
  qd::pcr_reader::Read_Pcr("job/pbso4.pcr");
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << vdl::strings::FindFMT_Message.lines[0];
  EXPECT_EQ(qd::Dim.MaxREFLX, 1234);
}

}  // namespace
