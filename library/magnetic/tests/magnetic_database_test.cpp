/*
 * Checks how the database reader fills the global store from a text file and how it reports files
 * it can't read. The fixture tests write the ten-group small database, intact or altered, into a
 * scratch folder and let the reader parse it from there. They then look at the store, the error
 * flag with its message, and the flags for a filled and an allocated store. All of these are
 * global, as is the QUANDREL variable that names the suite folder, so the teardown releases the
 * store and unsets the variable. The last test does the same for the full database.
 */
#include "vdl/magnetic/magnetic_database.hpp"

#include "platform/records/testing/scratch_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mag = vdl::magnetic;
namespace fs = std::filesystem;

namespace {

const std::string Small_DB = std::string(QS_TEST_DATA) + "/magnetic_data_small.txt";
constexpr int32_t Small_DB_Groups = 10;

// The small database without its header line.
std::string Small_Text() {
  std::ifstream in(Small_DB);
  std::string header;
  // Taking off the header leaves the first point operator at offset 0, which the tests that patch
  // the text by position rely on.
  std::getline(in, header);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Database : public ::testing::Test {
 protected:
  fs::path dir_;
  void SetUp() override {
    // The folder carries the name of the running test, so two tests of this fixture don't write to
    // the same file.
    dir_ = fs::path(fixture::Scratch_Dir()) /
           ("qs_magdb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The reader looks for Docs/magnetic_data.txt below the suite folder, so with this subfolder
    // dir_ itself can serve as QUANDREL.
    fs::create_directories(dir_ / "Docs");
  }
  void TearDown() override {
    mag::Deallocate_Magnetic_Database();
    fs::remove_all(dir_);
    ::unsetenv("QUANDREL");
  }
  std::string Write(const std::string& text) {
    const fs::path p = dir_ / "Docs" / "magnetic_data.txt";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the path is handed to the reader.
    std::ofstream(p) << text;
    return p.string();
  }
  // The group count is passed because the small file ends after ten groups; without a count the
  // reader goes on to group 11 and reports an early end.
  void Read_Small(const std::string& text) { mag::Read_Magnetic_Database_File(Write(text), Small_DB_Groups); }
};

// Group numbers start at 1 and the store at 0, so group 10 is Groups[9]. The result refers into
// the global store, and g must lie within it.
const mag::Magnetic_Group_Entry& Group(int32_t g) {
  return mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
}

TEST_F(Database, SmallDatabaseLayout) {
  Read_Small(Small_Text());
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  EXPECT_TRUE(mag::Mag_DB_Filled);
  // Point operators: matrices row by row.
  EXPECT_EQ(mag::Magnetic_Database.NonHex_Rot[0].Name, "1");
  EXPECT_EQ(mag::Magnetic_Database.Hex_Rot[1].Jones, "x-y,x,z");
  // One row per component: x-y gives 1 -1 0, x gives 1 0 0 and z gives 0 0 1.
  EXPECT_EQ(mag::Magnetic_Database.Hex_Rot[1].Mat, (mag::Int_Mat3{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}));
  // P11': two operators, the second primed; its general position has a zero
  // moment matrix.
  const auto& grey = Group(2);
  EXPECT_EQ(grey.BNS_Symbol_Text, "P11'");
  EXPECT_EQ(grey.Mag_Group_Type, 2);
  EXPECT_EQ(grey.Op_Count, 2);
  EXPECT_EQ(grey.BNS_Op_Time_Inv[1], -1);
  EXPECT_EQ(grey.BNS_Wyck_Mom_Mat[0][0], mag::Int_Mat3{});
  // P_S1 (type 4): its OG block is read, the two lattice counts kept apart.
  const auto& ps1 = Group(3);
  EXPECT_EQ(ps1.BNS_Num_Text, "1.3");
  EXPECT_EQ(ps1.OG_Symbol_Text, "P_2s1");
  EXPECT_EQ(ps1.Mag_Group_Type, 4);
  EXPECT_EQ(ps1.OG_BNS_Mat, (mag::Int_Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}));
  EXPECT_EQ(ps1.BNS_Latt_Count, 3);
  EXPECT_EQ(ps1.OG_Latt_Count, 3);
  EXPECT_EQ(ps1.OG_Latt_Num[2], (mag::Int_Vec3{0, 0, 2}));
  EXPECT_EQ(ps1.Wyck_Pos_Count[0], 2);
  EXPECT_EQ(ps1.OG_Wyck_Mom_Mat[0][1], (mag::Int_Mat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  // Positions are column by column: C_c2/c has a position -x,y,-z+1/2.
  const auto& cc = Group(7);
  EXPECT_EQ(cc.BNS_Symbol_Text, "C_c2/c");
  // Multiplicity = positions x factor; letters from the last site up.
  const auto& pmmm = Group(10);
  EXPECT_EQ(pmmm.Wyck_Count, 27);
  EXPECT_EQ(pmmm.Wyck_Mult[0], 8);
  // The 27 sites need one letter more than the alphabet has: index 26 is "a", index 1 is "z", and
  // the site left over at index 0 becomes "A".
  EXPECT_EQ(pmmm.Wyck_Letter[0], "A");
  EXPECT_EQ(pmmm.Wyck_Letter[1], "z");
  EXPECT_EQ(pmmm.Wyck_Letter[26], "a");
  EXPECT_EQ(pmmm.Wyck_Mult[26], 1);
  const auto& fm3m = Group(9);
  EXPECT_EQ(fm3m.BNS_Symbol_Text, "Fm-3m1'");
  EXPECT_EQ(fm3m.Op_Count, 96);
  EXPECT_EQ(fm3m.BNS_Latt_Count, 6);
  // 48 stored positions times a factor of 4 for the F lattice make 192.
  EXPECT_EQ(fm3m.Wyck_Mult[0], 192);
  EXPECT_EQ(fm3m.Wyck_Pos_Count[0], 48);

  // Reading twice gives the same store.
  const auto copy = mag::Magnetic_Database.Groups[9].BNS_Wyck_XYZ_Mat;
  Read_Small(Small_Text());
  EXPECT_EQ(mag::Magnetic_Database.Groups[9].BNS_Wyck_XYZ_Mat, copy);
}

TEST_F(Database, ValuesRunOverLinesAndCommentsAfterThemAreSkipped) {
  std::string text = Small_Text();
  // The first point operator's nine integers split over two lines, with a
  // comment after the read group's last value.
  const std::string first = "1 '1' 'x,y,z' 1 0 0 0 1 0 0 0 1\n";
  ASSERT_EQ(text.rfind(first, 0), 0u);
  // Commas stand in for blanks here, and the words after the ninth integer must be dropped. The
  // check on group 10 shows that the reader is still in step at the end of the file.
  text.replace(0, first.size(), "1,'1','x,y,z',1 0 0\n0 1 0 0 0 1   this is skipped\n");
  Read_Small(text);
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  EXPECT_EQ(mag::Magnetic_Database.NonHex_Rot[0].Mat, (mag::Int_Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(Group(10).Wyck_Count, 27);
}

TEST_F(Database, BadFilesAreReportedWithLineAndField) {
  const std::string text = Small_Text();
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // a part of the message
  };
  std::string renumbered = text;
  renumbered[0] = '2';
  std::string hex_renumbered = text;
  // The text opens with the first nonhexagonal operator, so the next line that begins this way
  // starts the hexagonal list. The match includes the line break, hence the + 1 below.
  const std::size_t hex = hex_renumbered.find("\n1 '1'", 10);
  ASSERT_NE(hex, std::string::npos);
  hex_renumbered[hex + 1] = '5';
  std::string too_many = text;
  const std::size_t ops = too_many.find("\n1\n1 0 0 0 1 1\n");  // P1: one operator
  ASSERT_NE(ops, std::string::npos);
  // 97 is the smallest count above the limit of 96. The line breaks are put back, so the line
  // number in the expected message still holds.
  too_many.replace(ops, 3, "\n97\n");
  std::string not_int = text;
  // The offset found in too_many fits here as well, because it was taken before that copy was
  // altered.
  not_int.replace(ops, 3, "\nx1\n");
  const Case cases[] = {
      {"renumbered", renumbered, "Error in numbering of nonhexagonal point operators"},
      {"hexagonal", hex_renumbered, "Error in numbering of hexagonal point operators"},
      {"count", too_many, "line 75: count 97 is outside 0..96 (group 1, Op_Count)"},
      {"integer", not_int, "line 75: \"x1\" is not an integer (group 1, Op_Count)"},
      {"truncated", text.substr(0, text.size() / 2), "the file ends early"},
  };
  for (const Case& c : cases) {
    Read_Small(c.text);
    EXPECT_TRUE(mag::Err_Magnetic_Database) << c.name;
    EXPECT_NE(mag::Err_Magnetic_Database_Mess.find(c.message), std::string::npos)
        << c.name << ": " << mag::Err_Magnetic_Database_Mess;
    EXPECT_FALSE(mag::Mag_DB_Filled) << c.name;
  }
  // The misnumbered record is stored before the read stops.
  Read_Small(renumbered);
  EXPECT_EQ(mag::Magnetic_Database.NonHex_Rot[0].Jones, "x,y,z");
}

TEST_F(Database, FoundThroughTheSuiteFolder) {
  Write(Small_Text());
  // One trailing slash isn't doubled, trailing blanks are cut, and a trailing backslash counts as
  // a separator and stays as it is.
  EXPECT_EQ(mag::Magnetic_Database_Path("/a/b"), "/a/b/Docs/magnetic_data.txt");
  EXPECT_EQ(mag::Magnetic_Database_Path("/a/b/"), "/a/b/Docs/magnetic_data.txt");
  EXPECT_EQ(mag::Magnetic_Database_Path("/a/b\\  "), "/a/b\\Docs/magnetic_data.txt");

  ::setenv("QUANDREL", "   ", 1);
  // A value of blanks is treated like a missing variable, and the reader gives up before it
  // allocates the store.
  mag::Read_Magnetic_Database();
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  EXPECT_EQ(mag::Err_Magnetic_Database_Mess.size(), 179u);
  EXPECT_EQ(mag::Err_Magnetic_Database_Mess.substr(0, 55),
            " => The QUANDREL environment variable is not defined! \r");
  EXPECT_FALSE(mag::Mag_DB_Allocated);
  ::unsetenv("QUANDREL");
  mag::Read_Magnetic_Database();
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  EXPECT_FALSE(mag::Mag_DB_Allocated);

  ::setenv("QUANDREL", (dir_ / "nowhere").c_str(), 1);
  mag::Read_Magnetic_Database();
  EXPECT_EQ(mag::Err_Magnetic_Database_Mess,
            "     Error opening the data base: " + (dir_ / "nowhere/Docs/magnetic_data.txt").string());
  EXPECT_FALSE(mag::Mag_DB_Allocated);

  // The small file holds 10 groups, not 1651: the database reader says so.
  ::setenv("QUANDREL", dir_.c_str(), 1);
  mag::Read_Magnetic_Database();
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  EXPECT_NE(mag::Err_Magnetic_Database_Mess.find("ends early (group 11"), std::string::npos)
      << mag::Err_Magnetic_Database_Mess;
  // Once the file is open the store is allocated, and it stays so when the read fails; a second
  // release must do no harm.
  EXPECT_TRUE(mag::Mag_DB_Allocated);
  mag::Deallocate_Magnetic_Database();
  mag::Deallocate_Magnetic_Database();
  EXPECT_FALSE(mag::Mag_DB_Allocated);
}

// This test doesn't use the fixture, so it sets the variable and releases the store itself.
TEST(Database_Full, TheCommittedDatabaseReads) {
  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
  mag::Read_Magnetic_Database();
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  EXPECT_EQ(Group(1651).BNS_Symbol_Text, "Ia'-3'd'");
  EXPECT_EQ(Group(1651).BNS_Num_Text, "230.149");
  int32_t sites = 0;
  for (const auto& e : mag::Magnetic_Database.Groups) sites += e.Wyck_Count;
  EXPECT_EQ(sites, 14212);
  mag::Deallocate_Magnetic_Database();
  ::unsetenv("QUANDREL");
}

}  // namespace
