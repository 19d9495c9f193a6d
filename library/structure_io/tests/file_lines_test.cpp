#include "vdl/structure_io/file_lines.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace vdl::structure_io;

std::string Temp_File(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(FileLines, LinesInOrderCutTo256AndCleaned) {
  const std::string path = Temp_File("three.txt",
                                     "\xEF\xBB\xBF"
                                     "data_x\r\n\tloop_\t_a\r\n" +
                                         std::string(300, 'z') + "\n");
  File_Lines f;
  Init_Err_Formats();
  Read_File_Lines(path + "   ", f);
  EXPECT_FALSE(Err_Formats);
  ASSERT_EQ(f.N_Lines, 3);
  EXPECT_EQ(f.Lines[0], "data_x");
  EXPECT_EQ(f.Lines[1], " loop_ _a");
  EXPECT_EQ(f.Lines[2], std::string(256, 'z'));
}

// An empty file contains nothing; one that is not there says so, never
// that it contains nothing.
TEST(FileLines, MissingAndEmptyFilesGiveNothing) {
  const std::string empty = Temp_File("empty.txt", "");
  const std::string missing = ::testing::TempDir() + std::to_string(::getpid()) + "_no_such_file.cif";
  for (const auto& [name, said] :
       {std::pair{empty, std::string(" contains nothing")},
        std::pair{missing, std::string(" cannot be read: no such file or directory")}}) {
    File_Lines f = Text_To_File_Lines("a\nb\n");
    ASSERT_EQ(f.N_Lines, 2);
    Init_Err_Formats();
    Read_File_Lines(name + "  ", f);
    EXPECT_TRUE(Err_Formats);
    EXPECT_EQ(Err_Formats_Mess, "The file " + name + said);
    EXPECT_EQ(f.N_Lines, 0);
    EXPECT_TRUE(f.Lines.empty());
  }
  Init_Err_Formats();
  EXPECT_FALSE(Err_Formats);
  EXPECT_TRUE(Err_Formats_Mess.empty());
}

}  // namespace
