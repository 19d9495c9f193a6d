// The command lines valenz answers with its usage rather than taking an
// option for a file, and a job run from another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/records/testing/command_table.hpp"

TEST(Valenz_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: valenz"},
                                                     {{"-cif", "rutile"}, 2, "valenz: unknown option -cif"},
                                                     {{"a", "b"}, 2, "valenz: too many arguments (2)"},
                                                 });
}

namespace {

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A job run from outside its folder writes its outputs beside its input,
// and the CIF it writes names its data block by the bare code.
TEST(Valenz_Options, AJobInAnotherFolderWritesBesideIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fixture::Job_In_Dotted_Folder(
      "valenz-folder", fs::path(QS_SOURCE_DIR) / "examples/valenz", {"rutile.vdf"});
  std::string job = Bytes(dir / "v1.2/rutile.vdf");
  job.erase(0, job.find('\n') + 1);  // no title: the block is named by the code
  std::ofstream(dir / "v1.2/rutile.vdf", std::ios::binary) << job;
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "v1.2/rutile"}, screen), 0) << screen;
  for (const char* name : {"rutile.bvs", "rutile_sum.bvs", "rutile_gen.cif"}) {
    EXPECT_TRUE(fs::exists(dir / "v1.2" / name)) << name << "\n" << screen;
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
  EXPECT_NE(Bytes(dir / "v1.2/rutile_gen.cif").find("\ndata_rutile\n"), std::string::npos)
      << Bytes(dir / "v1.2/rutile_gen.cif");
  // A CIF job: the VDF made from it is written beside it too (its atoms
  // carry no charges: the run ends in error after the distances).
  fs::copy_file(dir / "v1.2/rutile_gen.cif", dir / "v1.2/tio2.cif");
  ASSERT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "v1.2/tio2.cif"}, screen), 1) << screen;
  for (const char* name : {"tio2.bvs", "VDF_file.vdf"}) {
    EXPECT_TRUE(fs::exists(dir / "v1.2" / name)) << name << "\n" << screen;
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
  fs::remove_all(dir);
}
