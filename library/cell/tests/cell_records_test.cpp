/*
 * Checks that a cell survives being written to a binary file and read back, and spot-checks its
 * printed listing. The round trip uses unit 63 twice, first to replace the file and then to read
 * it, so the unit has to be closed in between.
 */
#include "vdl/cell/cell_records.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/records/records.hpp"
#include "platform/records/testing/listing_capture.hpp"

namespace {

using namespace vdl::cell;

TEST(CellRecords, BinaryRecordRoundTripsEveryField) {
  // The process id keeps test processes that run at the same time from sharing a file.
  const std::string f = ::testing::TempDir() + std::to_string(::getpid()) + "_cell.bin";
  Cell_Type a, b;
  Set_Crystal_Cell({5.1f, 6.2f, 7.3f}, {82.5f, 95.4f, 103.2f}, a, "A", Vec3R{0.001f, 0.002f, 0.003f},
                   Vec3R{0.01f, 0.02f, 0.03f});
  records::Open(63, f,
                {records::Open_Status::Replace, records::Open_Action::Write, records::Open_Access::Sequential,
                 records::Open_Form::Unformatted});
  Write_Bin_Cell(a, 63);
  records::Close(63);
  // With four-byte reals, six triples take 72 bytes, six 3x3 matrices 216, two volumes 8 and the
  // frame letter 1, which makes 297. The other 8 bytes are what the sequential record adds around
  // them.
  EXPECT_EQ(std::filesystem::file_size(f), 297u + 8u);
  records::Open(63, f,
                {records::Open_Status::Old, records::Open_Action::Read, records::Open_Access::Sequential,
                 records::Open_Form::Unformatted});
  bool ok = false;
  Read_Bin_Cell(b, 63, ok);
  EXPECT_TRUE(ok);
  // The flag must fall back to false here, and since b is compared further down, the failed read
  // must leave the values of the first record in place.
  Read_Bin_Cell(b, 63, ok);  // no second record
  EXPECT_FALSE(ok);
  records::Close(63);
  // Equality is exact from here on, because binary storage must not round.
  EXPECT_EQ(a.Cell_Lengths, b.Cell_Lengths);
  EXPECT_EQ(a.Angles_Sigma, b.Angles_Sigma);
  EXPECT_EQ(a.Rec_Angles, b.Rec_Angles);
  EXPECT_EQ(a.GR, b.GR);
  EXPECT_EQ(a.Cr_Orth_cel, b.Cr_Orth_cel);
  EXPECT_EQ(a.BL_Minv, b.BL_Minv);
  EXPECT_EQ(a.Direct_Volume, b.Direct_Volume);
  EXPECT_EQ(a.Rec_Volume, b.Rec_Volume);
  EXPECT_EQ(b.Cart_Frame, 'A');
}

TEST(CellRecords, Listing) {
  Cell_Type c;
  Set_Crystal_Cell({5, 5, 5}, {90, 90, 90}, c, "a");
  const auto lines = fixture::Capture([&](int unit) { Write_Crystal_Cell(c, unit); });
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "        Metric information:");
  EXPECT_EQ(lines[6], "         a =       5.0000      b =       5.0000      c =       5.0000");
  EXPECT_EQ(lines[8], "                        Direct Cell Volume =     125.0000");
  EXPECT_EQ(lines[14], "                    Reciprocal Cell Volume =   0.00800000");
  EXPECT_EQ(lines[18], "                   GD                                       GR");
  EXPECT_EQ(lines[19], "     25.0000      0.0000      0.0000          0.040000    0.000000    0.000000");
  // Frame letter 'a' is frame A for the matrices but is listed as frame C.
  EXPECT_EQ(lines[23], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  EXPECT_EQ(lines.back(), "    0.000000    0.000000    0.200000            0.0000      0.0000      5.0000");
}

}  // namespace
