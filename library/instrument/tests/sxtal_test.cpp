/*
 * Single-crystal runs of several instruments are read and their header, frame table and counts
 * compared with values stored in JSON. Expect_Reals compares a row of numbers and Expect_Columns
 * applies it to each column of an array. The other tests cover reading the header alone, refused
 * names and files, and files damaged inside a frame or cut short. Errors arrive through the
 * globals Err_Instrm_Data and Err_Instrm_Data_Mess, which the next read overwrites.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.hpp"
#include "vdl/instrument/numor.hpp"

namespace {

using namespace vdl::instrument;
using fixture::Json;

void Expect_Reals(std::span<const float> got, const Json& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.items.size()) << what;
  // The margin is one millionth of the expected value, but not less than 1e-6, so that an expected
  // zero can still be met. The index in the message counts from 1.
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k].number, 1e-6 * std::max(1.0, std::abs(want[k].number)))
        << what << " " << k + 1;
}

void Expect_Columns(const Numor_Array& a, const Json& want, const std::string& what) {
  ASSERT_TRUE(a.allocated) << what;
  ASSERT_EQ(static_cast<std::size_t>(a.columns), want.items.size()) << what;
  // The values lie column after column, so column j starts at j * rows: with 4 rows, column 2
  // takes the values 8 to 11.
  for (std::int32_t j = 0; j < a.columns; ++j)
    Expect_Reals(std::span<const float>(a.values).subspan(static_cast<std::size_t>(j * a.rows),
                                                          static_cast<std::size_t>(a.rows)),
                 want[static_cast<std::size_t>(j)], what + " column " + std::to_string(j + 1));
}

TEST(SxtalNumors, EveryInstrumentReadsTheValuesWritten) {
  const Json expected = fixture::Load_Json("numors.json");
  // Blanks and letter case in the names vary on purpose. The reader has to accept them and still
  // store the name that the fixture gives.
  const std::pair<const char*, const char*> runs[] = {
      {"sxk.dat", " sxk"}, {"sxk_q.dat", "Sxk"}, {"sxl.dat", "SXL"}, {"sxn_q.dat", "SXN"}};
  for (const auto& [file, instrument] : runs) {
    // A new record for each file, so a field the reader fails to set cannot pass with the value of
    // the run before.
    SXTAL_Numor num;
    Read_SXTAL_Numor_File(fixture::Data(file), instrument, num);
    ASSERT_FALSE(Err_Instrm_Data) << file << ": " << Err_Instrm_Data_Mess;
    const Json& e = expected[file];
    EXPECT_EQ(num.numor, e["numor"].number) << file;
    EXPECT_EQ(num.instrument, e["instrument"].text) << file;
    EXPECT_EQ(num.header, e["header"].text) << file;
    EXPECT_EQ(num.title, e["title"].text) << file;
    EXPECT_EQ(num.scan_type, e["scan_type"].text) << file;
    EXPECT_EQ(num.n_angles, e["n_angles"].number) << file;
    EXPECT_EQ(num.n_frames, e["n_frames"].number) << file;
    EXPECT_EQ(num.n_pixels, e["n_pixels"].number) << file;
    EXPECT_EQ(num.angle_calc_type, e["angle_calc_type"].number) << file;
    for (std::size_t k = 0; k < 11; ++k) EXPECT_EQ(num.acq_flags[k], e["acq_flags"][k].number) << file;
    Expect_Reals(num.hkl_min, e["hkl_min"], "hkl_min");
    Expect_Reals(num.hkl_max, e["hkl_max"], "hkl_max");
    Expect_Reals(num.delta_hkl, e["delta_hkl"], "delta_hkl");
    Expect_Reals(num.angles, e["angles"], "angles");
    Expect_Reals(num.ub, e["ub"], "ub");
    Expect_Reals(num.scan, e["scan"], "scan");
    Expect_Reals(num.conditions, e["conditions"], "conditions");
    const float scalars[] = {num.wavelength, num.aux_real, num.preset, num.coupling_factor};
    // The four separate values are wrapped as a JSON array to go through Expect_Reals. Their order
    // must match that of scalars above, since only the position ties them together.
    const Json s{Json::Array, 0, "", {e["wavelength"], e["aux_real"], e["preset"], e["coupling_factor"]}, {}};
    Expect_Reals(scalars, s, std::string(file) + " scalars");
    Expect_Columns(num.frame_table, e["frame_table"], std::string(file) + " frame_table");
    Expect_Columns(num.counts, e["counts"], std::string(file) + " counts");
    // For these instruments the record does not keep the path of the file.
    EXPECT_TRUE(num.file_name.empty());
  }
}

TEST(SxtalNumors, RefusalsAndHeaderOnly) {
  SXTAL_Numor num;
  Read_SXTAL_Numor_File(fixture::Data("sxk.dat"), "SXK", num, true);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  // The header-only request holds for one call: the global switch must be off again afterwards, or
  // later reads would skip their frames.
  EXPECT_FALSE(Numor_Header_Only);
  // The number of frames comes from the header, so it is known although neither array has been
  // allocated.
  EXPECT_EQ(num.n_frames, 3);
  EXPECT_FALSE(num.counts.allocated);
  EXPECT_FALSE(num.frame_table.allocated);
  struct Case {
    std::string file, instrument, message;
  };
  // In the second case .Z stands in a directory name, not at the end of the path, and the run is
  // still refused as compressed. A file that exists but belongs to another instrument gets its own
  // message, apart from one that cannot be read.
  const Case cases[] = {
      {fixture::Data("sxk.dat"), "SXKA", " Not Implemented for the SXTAL Instrument name: SXKA"},
      {"/data/run.Z/004711", "SXK",
       " Numor file is compressed. Please uncompress the numor before to use this routine"},
      {fixture::Data("sxl_point.dat"), "SXL",
       "This numor was made using Point detector in the SXL Instrument"},
      {fixture::Data("sxk.dat"), "SXN", "This numor does not correspond with SXN Format"},
      {fixture::Data("sxk_q.dat"), "SXN", "This numor does not correspond with SXN Format"},
      {fixture::Data("none.dat"), "SXL",
       " Problems trying to read the Numor for SXL Instrument in file " + fixture::Data("none.dat")},
  };
  for (const auto& c : cases) {
    Read_SXTAL_Numor_File(c.file, c.instrument, num);
    EXPECT_TRUE(Err_Instrm_Data) << c.file;
    // The last message contains a full path of unknown length, so the expected text is cut to 150
    // characters, the length at which the stored message ends.
    EXPECT_EQ(Err_Instrm_Data_Mess, c.message.substr(0, 150));
  }
  // The point-detector refusal comes after the texts of the header.
  Read_SXTAL_Numor_File(fixture::Data("sxl_point.dat"), "SXL", num);
  EXPECT_EQ(num.title, "Ho2Ti2O7 (1 1 0) scan");
  // The record is used again from read to read. A refused run must not leave it with frames.
  EXPECT_EQ(num.n_frames, 0);
}

TEST(SxtalNumors, FrameFaults) {
  const auto dir = fixture::Scratch("sxtal");
  auto lines = fixture::Lines_Of(fixture::Data("sxk.dat"));
  // The F block of frame 2 (the third F block) cut to two values; then the
  // I block of frame 3 one value short.
  std::size_t f_seen = 0, i_seen = 0;
  // Two separate copies, so that each file written below has a single fault.
  auto two = lines, short_counts = lines;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].rfind("FFFFFFFFFF", 0) == 0 && ++f_seen == 3) two[k + 1] = "       2       0";
    if (lines[k].rfind("IIIIIIIIII", 0) == 0 && ++i_seen == 4) short_counts[k + 1] = "       5       0";
  }
  SXTAL_Numor num;
  fixture::Write_Lines(dir / "two.dat", two, two.size());
  Read_SXTAL_Numor_File((dir / "two.dat").string(), "SXK", num);
  // The values past the count are refused with their line and columns.
  EXPECT_EQ(Err_Instrm_Data_Mess.rfind(" The data line 40 of the block cannot be read as numbers: line 40, "
                                       "columns 33-64",
                                       0),
            0u)
      << Err_Instrm_Data_Mess;
  EXPECT_FLOAT_EQ(num.counts.at(5, 0), 5.0f);  // frame 1 kept
  fixture::Write_Lines(dir / "short.dat", short_counts, short_counts.size());
  Read_SXTAL_Numor_File((dir / "short.dat").string(), "SXK", num);
  // Five fields of 8 columns end at column 40, which makes the sixth value, in columns 41 to 48,
  // the first one too many.
  EXPECT_EQ(Err_Instrm_Data_Mess.rfind(" The data line 51 of the block cannot be read as numbers: line 51, "
                                       "columns 41-48, '25', past its 5 fields",
                                       0),
            0u)
      << Err_Instrm_Data_Mess;
  // Every cut of a run fails.
  for (std::size_t n = 1; n < lines.size(); ++n) {
    fixture::Write_Lines(dir / "cut.dat", lines, n);
    Read_SXTAL_Numor_File((dir / "cut.dat").string(), "SXK", num);
    EXPECT_TRUE(Err_Instrm_Data) << "cut to " << n << " lines";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
