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

// Every line is taken whole, however long; one past the longest a record
// may hold refuses the file naming the line.
TEST(FileLines, LinesInOrderWholeAndCleaned) {
  const std::string path = Temp_File("three.txt",
                                     "\xEF\xBB\xBF"
                                     "data_x\r\n\tloop_\t_a\r\n" +
                                         std::string(3000, 'z') + "  \n");
  File_Lines f;
  Init_Err_Formats();
  // Blanks after a name are the name's: that is another file, not there.
  Read_File_Lines(path + "   ", f);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess, "The file " + path + "    cannot be read: no such file or directory");
  Init_Err_Formats();
  Read_File_Lines(path, f);
  EXPECT_FALSE(Err_Formats);
  ASSERT_EQ(f.N_Lines, 3);
  EXPECT_EQ(f.Lines[0], "data_x");
  EXPECT_EQ(f.Lines[1], " loop_ _a");
  EXPECT_EQ(f.Lines[2], std::string(3000, 'z'));

  const std::string longest = Temp_File("longest.txt", "a\n" + std::string((1 << 20) + 1, 'z') + "\nb\n");
  Read_File_Lines(longest, f);
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess,
            "The file " + longest +
                " cannot be read: line 2 is longer than 1048576 characters, the most a line may hold");
  EXPECT_EQ(f.N_Lines, 0);
  std::remove(path.c_str());
  std::remove(longest.c_str());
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
    Read_File_Lines(name, f);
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
