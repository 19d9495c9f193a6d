/*
 * Frames of an SXP run are read from file in full or by selection and compared with stored values,
 * then turned into detector images. Read_SXTAL_Numor_File keeps the file open between calls and
 * reuses the header already in the record, so the tests also follow the state of the file through
 * records::Unit_Of_File. Tests that leave a file open close it themselves at the end. The image
 * test also depends on the global Current_Instrm, which gives the detector's size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/records/records.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/numor.hpp"

namespace {

using namespace vdl::instrument;
using fixture::Json;

// The column is the zero-based place in the record, the frame the one-based number in the file.
// They part as soon as a selection is read: after {5, 3}, column 0 holds frame 5.
void Expect_Frame(const SXTAL_Numor& num, std::int32_t column, std::int32_t frame, const Json& e) {
  const Json& want = e["frames"][std::to_string(frame)];
  for (std::int32_t i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(num.frame_table.at(i, column),
                    static_cast<float>(want["frame_table"][static_cast<std::size_t>(i)].number))
        << "frame " << frame;
  for (std::int32_t i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(num.counts.at(i, column),
                    static_cast<float>(want["counts"][static_cast<std::size_t>(i)].number))
        << "frame " << frame;
}

TEST(SxpFrames, SelectionsMoveOverWholeFrames) {
  const Json e = fixture::Load_Json("numors.json")["sxp.dat"];
  const std::string file = fixture::Data("sxp.dat");
  SXTAL_Numor num;
  Read_SXTAL_Numor_File(file, "SXP", num);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_EQ(num.file_name, file);
  EXPECT_EQ(num.numor, 9);
  EXPECT_EQ(num.title, e["title"].text);
  EXPECT_TRUE(num.scan_type.empty());
  EXPECT_EQ(num.header_lines, 27);
  EXPECT_EQ(num.frame_lines, 8);
  ASSERT_EQ(num.counts.columns, 6);
  // Without a selection the six frames land in file order, so column f - 1 holds frame f.
  for (std::int32_t f = 1; f <= 6; ++f) Expect_Frame(num, f - 1, f, e);
  // The frames asked for, and those the record must report as read.
  struct Case {
    std::vector<std::int32_t> frames, read;
  };
  // The order asked for is kept, even backwards, and a frame asked for twice is read twice.
  // Numbers outside the run are dropped: {0, 2, 9999} leaves only 2.
  const Case cases[] = {{{5, 3}, {5, 3}}, {{3, 3}, {3, 3}}, {{0, 2, 9999}, {2}}, {{6, 1, 4}, {6, 1, 4}}};
  for (const auto& c : cases) {
    num.title = "kept";  // the header is not read again
    Read_SXTAL_Numor_File(file, "sxp", num, std::nullopt, c.frames);
    ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
    EXPECT_EQ(num.title, "kept");
    ASSERT_EQ(*num.selected_frames, c.read);
    for (std::size_t j = 0; j < c.read.size(); ++j)
      Expect_Frame(num, static_cast<std::int32_t>(j), c.read[j], e);
  }
  // Dropping the invalid numbers leaves nothing to read here, and that is an error, not an empty
  // result.
  Read_SXTAL_Numor_File(file, "SXP", num, std::nullopt, std::vector<std::int32_t>{0, 9999});
  EXPECT_EQ(Err_Instrm_Data_Mess, " Invalid frames selection.");
  // The record moves to another run: the file of the first is closed.
  EXPECT_GE(records::Unit_Of_File(file), 0);
  Read_SXTAL_Numor_File(fixture::Data("sxp_short.dat"), "SXP", num, true);
  EXPECT_LT(records::Unit_Of_File(file), 0);
  Read_SXTAL_Numor_File(fixture::Data("sxp_short.dat"), "SXP", num, std::nullopt,
                        std::vector<std::int32_t>{1, 5});
  EXPECT_EQ(Err_Instrm_Data_Mess, " End of file " + fixture::Data("sxp_short.dat") + " before the Frame: 5");
  // Frame 1 was read before the end of the file was met and stays in the first column.
  Expect_Frame(num, 0, 1, e);
  records::Close(records::Unit_Of_File(fixture::Data("sxp_short.dat")));
}

// The frame number under an S line tells where the file stands between two
// reads; one the run does not hold is not trusted (going back from frame
// 99999999 never ended), the frames being found from the header instead.
TEST(SxpFrames, ImpossibleFrameNumberInTheFile) {
  const Json e = fixture::Load_Json("numors.json")["sxp.dat"];
  auto lines = fixture::Lines_Of(fixture::Data("sxp.dat"));
  ASSERT_EQ(lines.at(51), "SSSSSSSSSS");
  lines.at(52) = "99999999       2       3       4       0       6";
  const std::string file = (fixture::Scratch("sxp_number") / "sxp.dat").string();
  fixture::Write_Lines(file, lines, lines.size());
  SXTAL_Numor num;
  // Reading frame 3 leaves the file in front of frame 4, whose number is the altered one. The next
  // read must go back to frame 1 from there.
  Read_SXTAL_Numor_File(file, "SXP", num, std::nullopt, std::vector<std::int32_t>{3});
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Read_SXTAL_Numor_File(file, "SXP", num, std::nullopt, std::vector<std::int32_t>{1, 2});
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Expect_Frame(num, 0, 1, e);
  Expect_Frame(num, 1, 2, e);
  records::Close(records::Unit_Of_File(file));
}

TEST(SxpFrames, FrameToImage) {
  SXTAL_Numor num;
  Read_SXTAL_Numor_File(fixture::Data("sxp.dat"), "SXP", num, std::nullopt, std::vector<std::int32_t>{2});
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  // The image size comes from this global, not from the run: 2 by 3 matches the six counts of a
  // frame.
  Current_Instrm.np_horiz = 2;
  Current_Instrm.np_vert = 3;
  Numor_Array image;
  Allocate_Numor_Array(image, 2, 3);
  struct Case {
    std::int32_t mode, x, y;
    float want;
  };
  // Frame 2 holds 200, 201, ... 205.
  const Case cases[] = {{1, 1, 1, 200}, {1, 2, 3, 205}, {2, 1, 2, 202}, {3, 2, 1, 200},
                        {3, 1, 1, 203}, {4, 1, 1, 205}, {4, 2, 3, 200}};
  for (const auto& c : cases) {
    Copy_Frame_To_Image(1, c.mode, num, image);
    ASSERT_FALSE(Err_Instrm_Data);
    EXPECT_EQ(image.at(c.x - 1, c.y - 1), c.want) << "mode " << c.mode;
  }
  // The first argument is the place among the frames read, not the number in the file. Only one
  // frame is held, so 2 is refused although it is frame 2 that was read.
  Copy_Frame_To_Image(2, 1, num, image);
  EXPECT_TRUE(Err_Instrm_Data);
  // A height of 4 asks for 8 pixels, which fits neither the six counts nor the 2 by 3 image.
  Current_Instrm.np_vert = 4;
  Copy_Frame_To_Image(1, 1, num, image);
  EXPECT_TRUE(Err_Instrm_Data);
  records::Close(records::Unit_Of_File(fixture::Data("sxp.dat")));
}

}  // namespace
