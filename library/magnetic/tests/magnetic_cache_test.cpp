/*
 * Checks that the binary cache reproduces the magnetic database read from text, and that damaged
 * or absent files are reported. One test does both in sequence, since the store and its error flag
 * are global: the good image made in the first half is the raw material for the damaged files of
 * the second.
 */
#include "vdl/magnetic/magnetic_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/magnetic/magnetic_database.hpp"

namespace mag = vdl::magnetic;

namespace {

using fixture::Scratch_Dir;

// A file that cannot be opened gives an empty vector, so two missing files would compare equal;
// the size check further down rules that out.
std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// text -> store -> cache -> store -> cache: the two images are the same
// bytes, so the store read back holds every field the counts reach.
TEST(MagneticCache, WholeDatabaseRoundTrip) {
  mag::Read_Magnetic_Database_File(std::string(QS_SUITE_FOLDER) + "/Docs/magnetic_data.txt");
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  // These are copies, because the store they come from is released before the cache is read.
  const mag::Magnetic_Group_Entry first = mag::Magnetic_Database.Groups[0];
  const mag::Magnetic_Group_Entry last = mag::Magnetic_Database.Groups[1650];
  const std::string a = Scratch_Dir() + "/magnetic_a.bin", b = Scratch_Dir() + "/magnetic_b.bin";
  mag::Write_Magnetic_Database_Cache(a);
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  mag::Deallocate_Magnetic_Database();
  mag::Read_Magnetic_Database_Cache(a);
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  EXPECT_TRUE(mag::Mag_DB_Filled);
  mag::Write_Magnetic_Database_Cache(b);
  const std::vector<char> image = Bytes(a);
  EXPECT_EQ(image, Bytes(b));
  const mag::Magnetic_Group_Entry& g1 = mag::Magnetic_Database.Groups[0];
  // Equal images alone could not show an error made alike in both writes, so some fields are
  // compared with the copies taken from the text.
  EXPECT_EQ(g1.BNS_Symbol_Text, first.BNS_Symbol_Text);
  EXPECT_EQ(g1.Op_Count, first.Op_Count);
  EXPECT_EQ(g1.BNS_Wyck_XYZ_Mat, first.BNS_Wyck_XYZ_Mat);
  const mag::Magnetic_Group_Entry& gl = mag::Magnetic_Database.Groups[1650];
  EXPECT_EQ(gl.OG_Symbol_Text, last.OG_Symbol_Text);
  EXPECT_EQ(gl.BNS_Wyck_Mom_Mat, last.BNS_Wyck_Mom_Mat);
  EXPECT_EQ(gl.OG_Wyck_Mom_Mat, last.OG_Wyck_Mom_Mat);
  // The point operators: 48 + 24 entries of 58 bytes open the file, the
  // entry numbers counting from 1.
  ASSERT_GT(image.size(), 72u * 58u);
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[58], 2);
  // 48 * 58 = 2784 is where the second table starts, and its numbering begins again at 1.
  EXPECT_EQ(image[48 * 58], 1);

  // A cut file, and a count above its bound, are reported and leave the
  // store not filled.
  const std::string cut = Scratch_Dir() + "/magnetic_cut.bin";
  {
    // The inner block closes the stream, which puts the bytes on disk before the file is read.
    std::ofstream out(cut, std::ios::binary);
    out.write(image.data(), static_cast<std::streamsize>(image.size() / 2));
  }
  mag::Read_Magnetic_Database_Cache(cut);
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  EXPECT_NE(mag::Err_Magnetic_Database_Mess.find("ends early"), std::string::npos);
  // The store was filled by the earlier read, so this shows that a failed read clears the flag.
  EXPECT_FALSE(mag::Mag_DB_Filled);
  std::vector<char> bad = image;
  // Offset 72 * 58 + 72 = 4248 lies 72 bytes past the operator tables.
  bad[72 * 58 + 72] = 9;  // the first group's type
  {
    std::ofstream out(cut, std::ios::binary);
    out.write(bad.data(), static_cast<std::streamsize>(bad.size()));
  }
  // Cleared by hand so that the next check cannot pass on the error of the previous read.
  mag::Err_Magnetic_Database = false;
  mag::Read_Magnetic_Database_Cache(cut);
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  EXPECT_NE(mag::Err_Magnetic_Database_Mess.find("group 1: group type 9"), std::string::npos);
  mag::Err_Magnetic_Database = false;
  mag::Read_Magnetic_Database_Cache(Scratch_Dir() + "/no_such_cache.bin");
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  mag::Err_Magnetic_Database = false;
  mag::Deallocate_Magnetic_Database();
}

}  // namespace
