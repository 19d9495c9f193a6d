/*
 * Compares the listings of database groups with reference texts and reads the binary form back
 * record by record. Both tests load the full database into the global store, write groups to a
 * numbered unit or to the screen, and release the store at the end. The groups of interest are
 * looked up by type or number in the loaded store, so their positions aren't fixed here.
 */
#include "vdl/magnetic/magnetic_db_listing.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/records/records.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/magnetic/magnetic_database.hpp"

namespace mag = vdl::magnetic;

namespace {

using fixture::Scratch_Dir;

// Reads the whole file into one string; a file that can't be opened gives an empty string.
std::string Text_Of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first group of the store of type 4.
int32_t First_Type_4() {
  // The result is a group number counted from 1, so 0 is free to mean that no group matched.
  for (std::size_t g = 0; g < mag::Magnetic_Database.Groups.size(); ++g)
    if (mag::Magnetic_Database.Groups[g].Mag_Group_Type == 4) return static_cast<int32_t>(g + 1);
  return 0;
}

// Compares the first part of the BNS number, so 191 finds the first group in store order whose
// number begins with 191, or gives 0 when there is none.
int32_t First_Of_Number(int32_t number) {
  for (std::size_t g = 0; g < mag::Magnetic_Database.Groups.size(); ++g)
    if (mag::Magnetic_Database.Groups[g].BNS_Num_Parts[0] == number) return static_cast<int32_t>(g + 1);
  return 0;
}

TEST(MagneticDatabaseListing, TextListingsOfThreeGroups) {
  mag::Read_Magnetic_Database_File(std::string(QS_SUITE_FOLDER) + "/Docs/magnetic_data.txt");
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  const std::string path = Scratch_Dir() + "/mag_db_listing.txt";
  ASSERT_EQ(records::Open(41, path, {records::Open_Status::Replace, records::Open_Action::Write}),
            records::Ok);
  // P1, the first type-4 group, the first of P6/mmm (hexagonal rotations) and the last.
  for (int32_t g : {1, First_Type_4(), First_Of_Number(191), 1651}) mag::Write_Magnetic_Database_Group(g, 41);
  // The unit must be closed before the file is read back by path, so that all output has reached
  // it.
  records::Close(41);
  EXPECT_EQ(Text_Of(path), Text_Of(std::string(QS_TEST_DATA) + "/db_group_listing.txt"));

  // The records form: the same counts, one record per item.
  const std::string bin = Scratch_Dir() + "/mag_db_listing.bin";
  ASSERT_EQ(records::Open(42, bin,
                          {records::Open_Status::Replace, records::Open_Action::Write,
                           records::Open_Access::Sequential, records::Open_Form::Unformatted}),
            records::Ok);
  const int32_t g4 = First_Type_4();
  mag::Write_Magnetic_Database_Group_Records(g4, 42);
  records::Close(42);
  // The file is opened again with the same access and form it was written with; otherwise the
  // record boundaries wouldn't be understood.
  ASSERT_EQ(records::Open(42, bin,
                          {records::Open_Status::Old, records::Open_Action::Read,
                           records::Open_Access::Sequential, records::Open_Form::Unformatted}),
            records::Ok);
  int32_t g = 0, type = 0, ops = 0;
  std::string bns, og, transformation, seitz;
  // The reads must follow the order of writing, one record per call: group number, type, BNS text,
  // OG text, transformation, operator count, then the operators.
  EXPECT_EQ(records::Read_Unformatted(42, {records::Target(g)}), records::Ok);
  EXPECT_EQ(records::Read_Unformatted(42, {records::Target(type)}), records::Ok);
  EXPECT_EQ(records::Read_Unformatted(42, {records::Target(bns, 34)}), records::Ok);
  EXPECT_EQ(records::Read_Unformatted(42, {records::Target(og, 34)}), records::Ok);
  EXPECT_EQ(g, g4);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(bns.rfind("BNS:", 0), 0u);
  EXPECT_EQ(og.rfind(" OG:", 0), 0u);
  std::vector<std::byte> raw;
  EXPECT_EQ(records::Read_Bytes(42, raw), records::Ok);  // the transformation text
  EXPECT_EQ(records::Read_Unformatted(42, {records::Target(ops)}), records::Ok);
  EXPECT_EQ(ops, mag::Magnetic_Database.Groups[static_cast<std::size_t>(g4 - 1)].Op_Count);
  EXPECT_EQ(records::Read_Unformatted(42, {records::Target(seitz, 30)}), records::Ok);
  // The first operator is the identity, rotation 1 with no translation; the rest of the 30
  // characters isn't compared.
  EXPECT_EQ(seitz.rfind("(1|0,0,0)", 0), 0u) << seitz;
  records::Close(42);

  // A group outside the store is refused.
  mag::Write_Magnetic_Database_Group(1652, 6);
  EXPECT_TRUE(mag::Err_Magnetic_Database);
  mag::Err_Magnetic_Database = false;
  mag::Deallocate_Magnetic_Database();
}

// A line break at the very end adds no empty line, so texts with and without it compare equal.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

TEST(MagneticDatabaseListing, FullListingOnScreenAndInAFile) {
  mag::Read_Magnetic_Database_File(std::string(QS_SUITE_FOLDER) + "/Docs/magnetic_data.txt");
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  const int32_t g4 = First_Type_4();
  std::vector<std::string> file = fixture::Capture([&](int u) { mag::write_magnetic_data(g4, u); });
  testing::internal::CaptureStdout();
  // Without a unit the listing goes to standard output, which is why it is captured there.
  mag::write_magnetic_data(1651);
  std::vector<std::string> screen = Lines_Of(testing::internal::GetCapturedStdout());
  std::vector<std::string> both = file;
  // The reference holds both listings in this order, the type-4 group and then group 1651.
  both.insert(both.end(), screen.begin(), screen.end());
  EXPECT_EQ(both, Lines_Of(Text_Of(std::string(QS_TEST_DATA) + "/db_group_full_listing.txt")));

  // The unit setting reproduces the stored positions; only the headings differ.
  const vdl::symmetry::Mat3R unit_matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::vector<std::string> plain = fixture::Capture([&](int u) { mag::write_magnetic_data(1651, u); });
  const std::vector<std::string> same = fixture::Capture(
      [&](int u) { mag::write_magnetic_data(1651, u, unit_matrix, vdl::symmetry::Vec3R{}); });
  // Keeps the lines that start with "   #" and contain both a bracket and a semicolon, which
  // leaves out the headings that differ between the two listings.
  auto positions = [](const std::vector<std::string>& lines) {
    std::vector<std::string> p;
    for (const std::string& l : lines)
      if (l.rfind("   #", 0) == 0 && l.find('(') != std::string::npos && l.find(';') != std::string::npos)
        p.push_back(l);
    return p;
  };
  // Two empty lists would compare equal, so the filter must be shown to find something first.
  EXPECT_FALSE(positions(plain).empty());
  EXPECT_EQ(positions(same), positions(plain));
  bool setting_line = false;
  for (const std::string& l : same) setting_line |= l.rfind("   The operators are transformed", 0) == 0;
  EXPECT_TRUE(setting_line);
  // A singular matrix: the message on the screen and nothing else.
  const vdl::symmetry::Mat3R flat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
  testing::internal::CaptureStdout();
  const std::vector<std::string> none = fixture::Capture(
      [&](int u) { mag::write_magnetic_data(1651, u, flat, vdl::symmetry::Vec3R{}); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " => Inversion Matrix Failed in: write_magnetic_data!\n");
  EXPECT_TRUE(none.empty());
  mag::Deallocate_Magnetic_Database();
}

}  // namespace
