/*
 * Checks the setting up of run records, the probing of a file for its header and frame lengths,
 * and the block readers beneath the run readers. Most tests build a run as lines in memory; Locate
 * fills the shared block tables from them, or a reader is given the first and last line of a block
 * directly. Values, texts and errors come back in shared variables, so they have to be checked
 * before the next read replaces them. Only the probe test writes files, in a scratch directory it
 * removes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/records/records.hpp"
#include "vdl/instrument/numor.hpp"

namespace {

using namespace vdl::instrument;
using Lines = std::vector<std::string>;

const std::string R10 = "RRRRRRRRRR", A10 = "AAAAAAAAAA", F10 = "FFFFFFFFFF", I10 = "IIIIIIIIII",
                  V10 = "VVVVVVVVVV", S10 = "SSSSSSSSSS";

// Fills the shared block tables in the order the run readers use, counts first and positions after
// them.
void Locate(const Lines& lines) {
  Count_Numor_Blocks(lines, static_cast<std::int32_t>(lines.size()));
  Locate_Numor_Blocks(lines, static_cast<std::int32_t>(lines.size()));
}

TEST(NumorRecords, InitialisersAndAllocators) {
  Powder_Numor p;
  p.title = "old";
  Init_Powder_Numor(p);
  EXPECT_FALSE(p.frame_table.allocated);
  EXPECT_FALSE(p.counts.allocated);
  EXPECT_EQ(p.n_angles + p.n_pixels + p.n_frames, 0);
  EXPECT_TRUE(p.title.empty());
  // Angles, pixels and frames: the table gets 3 * 5 = 15 values, and with 0 pixels the counts stay
  // unallocated.
  Init_Powder_Numor(p, 3, 0, 5);
  EXPECT_TRUE(p.frame_table.allocated);
  EXPECT_EQ(p.frame_table.values.size(), 15u);
  EXPECT_FALSE(p.counts.allocated);
  std::vector<SXTAL_Numor> list(3);
  list[0].selected_frames = std::vector<std::int32_t>{1, 2};
  Allocate_SXTAL_Numors(0, 4, 4, 4, list);
  EXPECT_TRUE(list.empty());
  // Two records of 4 pixels, 3 angles and 2 frames, so each holds 4 * 2 = 8 counts.
  Allocate_SXTAL_Numors(2, 4, 3, 2, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].counts.values.size(), 8u);
  EXPECT_FALSE(list[1].selected_frames);
}

// The header length counts the lines before the first S marker, the frame length those from that
// marker up to the next one or the end of the file. The first case gives 2 and 3, the marker
// itself included.
TEST(NumorRecords, FrameProbe) {
  const auto dir = fixture::Scratch("probe");
  const std::string Long(records::Max_Record_Length + 1, 'x');
  struct Case {
    Lines lines;
    std::int32_t header, frame;
    std::string message;  // with <f> for the file name
  };
  const Case cases[] = {
      {{"head", "more", S10, "a", "b", S10, "c"}, 2, 3, ""},
      {{"head", S10, "a", "b"}, 1, 3, ""},
      {{S10, "a"}, 0, 1, " <f> has no header."},
      {{"head", S10}, 1, 1, " <f> has no frame."},
      {{"head", "only"}, 2, 1, " <f> has no frame."},
      // A line past the longest a line may hold ends no count.
      {{"head", Long, S10, "a"}, 1, 1, " The file <f>, " + records::Long_Line_Reason(2)},
      {{"head", S10, "a", Long, "b"}, 1, 2, " The file <f>, " + records::Long_Line_Reason(4)},
  };
  int k = 0;
  for (const auto& c : cases) {
    const auto file = (dir / ("probe" + std::to_string(++k) + ".dat")).string();
    fixture::Write_Lines(file, c.lines, c.lines.size());
    // Starting from -1 shows up a probe that leaves a length unset.
    std::int32_t h = -1, f = -1;
    Probe_Numor_Frames(file, h, f);
    EXPECT_EQ(h, c.header) << file;
    EXPECT_EQ(f, c.frame) << file;
    std::string message = c.message;
    if (const auto at = message.find("<f>"); at != std::string::npos) message.replace(at, 3, file);
    // The expected text is cut to 150 characters as well, since a long scratch path can push it
    // past the length the message is kept to.
    EXPECT_EQ(Err_Instrm_Data_Mess, message.substr(0, 150)) << file;
  }
  std::int32_t h = 0, f = 0;
  Probe_Numor_Frames((dir / "none").string(), h, f);
  EXPECT_EQ(Err_Instrm_Data_Mess, " The file " + (dir / "none").string() + " does not exist.");
  std::filesystem::remove_all(dir);
}

TEST(NumorBlocks, CountingAndLocating) {
  Lines none = {"a", "b"};
  Locate(none);
  EXPECT_EQ(Block_Counts, (std::array<std::int32_t, 7>{}));
  EXPECT_TRUE(Block_Positions.empty());
  // Two consecutive markers; the last block runs to the last line.
  Lines lines = {"x", R10 + " tail", F10, "       1       0", "  1.5", F10, "       1", "  2.5", "", ""};
  Locate(lines);
  EXPECT_EQ(Block_Counts, (std::array<std::int32_t, 7>{1, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(Block_Start(Block_R, 0), 2);
  EXPECT_EQ(Block_End(Block_R, 0), 2);
  EXPECT_EQ(Block_Start(Block_F, 0), 3);
  EXPECT_EQ(Block_End(Block_F, 0), 5);
  EXPECT_EQ(Block_Start(Block_F, 1), 6);
  EXPECT_EQ(Block_End(Block_F, 1), 10);
  Read_F_Block(lines, 6, 10);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  ASSERT_EQ(Block_Real_Count, 1);
  EXPECT_FLOAT_EQ(Block_Reals[0], 2.5f);
}

TEST(NumorBlocks, ValueBlocks) {
  // Twelve values in three lines; a field without a point has eight implied
  // decimals.
  Lines f = {F10,
             "      12       1",
             "text line",
             "             1.0             2.0             3.0             4.0       500000000",
             "             6.0             7.0             8.0             9.0            10.0",
             "            11.0            12.0"};
  // Five values go to a line in fields of 16 columns, so 12 need three lines. With its implied
  // decimals 500000000 reads as 5.0.
  Read_F_Block(f, 1, 6);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  ASSERT_EQ(Block_Real_Count, 12);
  EXPECT_FLOAT_EQ(Block_Reals[4], 5.0f);
  EXPECT_FLOAT_EQ(Block_Reals[11], 12.0f);
  ASSERT_EQ(Block_Text_Count, 1);
  EXPECT_EQ(Block_Text[0], "text line");
  // Too few data lines for the count, a text count past the block, a count
  // line that is no number, a block cut after its marker: refused.
  struct Bad {
    Lines lines;
    std::int32_t end;
    std::string message;
  };
  // The first case has two of the three data lines needed, the second none. The count 99 is held
  // against the 2 lines left after the marker and the count line. The last digit of 99999999 falls
  // in column 17, past the two fields of eight columns.
  const Bad bad[] = {
      {{f[0], f[1], f[2], f[3], f[4]}, 5, " Fewer data lines than the values of this block need!"},
      {{f[0], "      12       1", "t"}, 3, " Fewer data lines than the values of this block need!"},
      {{f[0], "       1      99", "t", "1.0"},
       4,
       " Impossible to read a line for this block! line 2, field 2 (columns 9-16), '99', counts more text lines "
       "than the block at line 1 holds (2)"},
      {{f[0], "       1 99999999"},
       2,
       " The count line of the block at line 1 cannot be read as numbers: line 2, columns 17-17, '9', not a "
       "number as written"},
      {{f[0], "     abc"},
       2,
       " The count line of the block at line 1 cannot be read as numbers: line 2, columns 1-8, 'abc', not a "
       "number as written"},
      {{f[0]}, 1, " The block at line 1 has no count line"},
      {{I10, "       1       0"}, 2, " A bad Block F-Type has been found"},
  };
  for (const auto& b : bad) {
    Read_F_Block(b.lines, 1, b.end);
    EXPECT_TRUE(Err_Instrm_Data) << b.message;
    EXPECT_EQ(Err_Instrm_Data_Mess, b.message);
    // The good read above left 12 values, so a refused block must also set the count back to 0.
    EXPECT_EQ(Block_Real_Count, 0);
  }
  // I: ten to a line in eight columns; J: eight to a line in ten columns.
  Lines i = {I10, "      11       0",
             "       1       2       3       4       5       6       7       8       9      10", "      11"};
  // Here and for J below, one value more than a line holds makes the reader go on to a second
  // line.
  Read_I_Block(i, 1, 4);
  ASSERT_EQ(Block_Int_Count, 11);
  EXPECT_EQ(Block_Ints[10], 11);
  Lines j = {"JJJJJJJJJJ", "       9       0",
             "         1         2         3         4         5         6         7"
             "         8",
             "        90"};
  Read_J_Block(j, 1, 4);
  ASSERT_EQ(Block_Int_Count, 9);
  EXPECT_EQ(Block_Ints[8], 90);
}

TEST(NumorBlocks, TextBlocks) {
  const std::string l1(80, 'x');
  Lines a = {A10, "      81       0", l1, "y"};
  std::int32_t n = 0;
  std::string text;
  // 81 characters take two lines, each given back padded to 80 columns with a newline, 162
  // characters in all. The limit of 80 in the next read cuts this to the first line without its
  // newline.
  Read_A_Block(a, 1, 4, n, text, 200);
  EXPECT_EQ(n, 81);
  EXPECT_EQ(text, l1 + "\n" + "y" + std::string(79, ' ') + "\n");
  Read_A_Block(a, 1, 4, n, text, 80);
  EXPECT_EQ(text, l1);
  // An R text count past the block: the lines within it are kept.
  Lines r = {R10, "    4711       3      17", "one", "two"};
  std::int32_t numor = 0, r3 = 0;
  // The error does not hold back the run number, the third number or the two lines that are there.
  Read_R_Block(r, 1, 4, numor, r3);
  // The count line and its field are named: "4711 17 3", the two numbers
  // after the run number in the other order, reads so.
  EXPECT_EQ(
      Err_Instrm_Data_Mess,
      "  Impossible to read a line for this block! line 2, field 2 (columns 9-16), '3', counts more text "
      "lines than the block at line 1 holds (2)");
  EXPECT_EQ(numor, 4711);
  EXPECT_EQ(r3, 17);
  ASSERT_EQ(Block_Text_Count, 2);
  EXPECT_EQ(Block_Text[1], "two");
  std::int32_t s1 = 0, s2 = 0, s3 = 0, s4 = 0, s6 = 0;
  // The fifth number has no output, so the sum is 1 + 2 + 3 + 4 + 6 = 16.
  Lines s = {S10, "       1       2       3       4       0       6"};
  Read_S_Block(s, 1, 2, s1, s2, s3, s4, s6);
  EXPECT_EQ(s1 + s2 + s3 + s4 + s6, 16);
  // A V block has no count line: what follows the marker is its text, and a marker alone is a
  // valid block.
  Lines v = {"x", V10};
  Read_V_Block(v, 2, 2);
  EXPECT_FALSE(Err_Instrm_Data);
  EXPECT_EQ(Block_Text_Count, 0);
  Lines v2 = {V10, "free", "text"};
  Read_V_Block(v2, 1, 3);
  ASSERT_EQ(Block_Text_Count, 2);
  Read_V_Block(v2, 2, 3);
  EXPECT_EQ(Err_Instrm_Data_Mess, " A bad Block V-Type has been found");
}

TEST(NumorBlocks, HundredThousandMarkers) {
  Lines lines(100000, F10);
  Locate(lines);
  EXPECT_EQ(Block_Counts[Block_F], 100000);
  EXPECT_EQ(Block_End(Block_F, 99999), 100000);
  Read_F_Block(lines, Block_Start(Block_F, 5), Block_End(Block_F, 5));
  EXPECT_TRUE(Err_Instrm_Data);
}

}  // namespace
