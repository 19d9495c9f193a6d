/*
 * Pins the printed form of a crystal cell character by character, including blank lines, column
 * widths and signs. Each test fills a Cell_Type through Set_Crystal_Cell, passes it to
 * Write_Crystal_Cell inside fixture::Capture, and compares the captured lines with literal text.
 * The first test covers the whole listing of one cell, the second only the line that describes the
 * Cartesian frame. A change of spacing or number format in the writer therefore shows up here.
 */
#include "vdl/cell/cell_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/listing_capture.hpp"

namespace {

using namespace vdl::cell;

// The inverses come out with negative zeros, which the listing keeps.
TEST(Cell_Listing, CubeListsEveryBlockInItsColumns) {
  Cell_Type cell;
  // A cube of edge 5 gives numbers that can be checked by hand: the volume is 125 and its inverse
  // 0.008, the metric diagonals are 25 and 0.04, and the reciprocal lengths are 0.2.
  Set_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const std::vector<std::string> lines = fixture::Capture([&](int u) { Write_Crystal_Cell(cell, u); });
  const std::vector<std::string> expected = {
      "",
      "        Metric information:",
      "        -------------------",
      "",
      " => Direct cell parameters:",
      "",
      "         a =       5.0000      b =       5.0000      c =       5.0000",
      "     alpha =       90.000   beta =       90.000  gamma =       90.000",
      "                        Direct Cell Volume =     125.0000",
      "",
      " => Reciprocal cell parameters:",
      "",
      "         a*=     0.200000      b*=     0.200000      c*=     0.200000",
      "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000",
      "                    Reciprocal Cell Volume =   0.00800000",
      "",
      " => Direct and Reciprocal Metric Tensors:",
      "",
      "                   GD                                       GR",
      "     25.0000      0.0000      0.0000          0.040000    0.000000    0.000000",
      "      0.0000     25.0000      0.0000          0.000000    0.040000    0.000000",
      "      0.0000      0.0000     25.0000          0.000000    0.000000    0.040000",
      "",
      " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ",
      "",
      "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix",
      "              Cr_Orth_cel                               Orth_Cr_cel  ",
      "      5.0000      0.0000      0.0000          0.200000    0.000000    0.000000",
      "      0.0000      5.0000      0.0000         -0.000000    0.200000    0.000000",
      "      0.0000      0.0000      5.0000         -0.000000   -0.000000    0.200000",
      "",
      "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix",
      "                BL_M                                      BL_Minv  ",
      "    0.200000   -0.000000   -0.000000            5.0000      0.0000      0.0000",
      "    0.000000    0.200000   -0.000000            0.0000      5.0000      0.0000",
      "    0.000000    0.000000    0.200000            0.0000      0.0000      5.0000",
  };
  // Stops the test on a length mismatch, because the loop below indexes both vectors with the same
  // counter.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

// Only an upper-case 'A' names the a-axis frame; the lower-case letter keeps
// its matrices but is listed with the text of the default frame.
TEST(Cell_Listing, FrameTextFollowsTheStoredLetter) {
  const auto frame_line = [](std::string_view letter) {
    Cell_Type cell;
    Set_Crystal_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 100.0f, 90.0f}, cell, letter);
    return fixture::Capture([&](int u) { Write_Crystal_Cell(cell, u); })[23];
  };
  EXPECT_EQ(frame_line("A"), " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  EXPECT_EQ(frame_line("a"), " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
}

}  // namespace
