/*
 * Checks how the current instrument is read from a file, set to defaults, saved and listed. The
 * library calls work on shared globals: Current_Instrm and Current_Orient hold the result,
 * Err_Instrm_Data and its message the outcome. A test therefore loads the state it needs first and
 * looks at the error flag before the values. Files that are written or spoiled live in a scratch
 * directory, so the fixtures stay unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.hpp"
#include "platform/records/records.hpp"
#include "vdl/instrument/current_instrm.hpp"

namespace {

using namespace vdl::instrument;
namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CurrentInstrument, FourCircleFile) {
  Err_Instrm_Data = true;  // cleared on entry
  Read_Current_Instrm(fixture::Data("four_circle.instr"));
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  const Diffractometer& d = Current_Instrm;
  EXPECT_TRUE(Current_Instrm_Set);
  EXPECT_EQ(d.info, "Four-circle test instrument");
  // The leading blank is part of the expected name; the comparison is exact.
  EXPECT_EQ(d.name, " D9T");
  EXPECT_EQ(d.igeom, 2);
  EXPECT_EQ(d.geom, "Eulerian crad");
  EXPECT_EQ(d.ipsd, 3);
  EXPECT_FLOAT_EQ(d.dist_sample_det, 488.5f);
  EXPECT_FLOAT_EQ(d.wave_min, 0.8405f);
  EXPECT_EQ(d.np_horiz, 32);
  EXPECT_EQ(d.np_vert, 4);
  EXPECT_FLOAT_EQ(d.cathode_gap, 2.5f);
  EXPECT_EQ(d.num_ang, 4);
  EXPECT_EQ(d.ang_names[3], "Phi x");
  EXPECT_FLOAT_EQ(d.ang_offsets[3], 0.25f);
  EXPECT_EQ(d.disp_names[0], "Z");
  EXPECT_FLOAT_EQ(d.det_offsets[2], 0.3f);
  // The JSON lists the efficiencies by vertical index first, while at() takes the horizontal index
  // first, so the indices are swapped in the loop. 32 horizontal by 4 vertical pixels give the 128
  // values.
  const fixture::Json alphas = fixture::Load_Json("numors.json")["four_circle.instr"]["alphas"];
  ASSERT_EQ(d.alphas.values.size(), 128u);
  for (std::int32_t j = 0; j < 4; ++j)
    for (std::int32_t i = 0; i < 32; ++i)
      EXPECT_FLOAT_EQ(
          d.alphas.at(i, j),
          static_cast<float>(alphas[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)].number));
  EXPECT_TRUE(Current_Orient.orient_set);
  EXPECT_FLOAT_EQ(Current_Orient.wavelength, 0.8405f);
  EXPECT_FLOAT_EQ(Current_Orient.ub[0][2], -0.1588914f);
  EXPECT_FLOAT_EQ(Current_Orient.ub[2][0], -0.1005396f);
}

TEST(CurrentInstrument, LaueFileTakesTheMeanOfTheLimits) {
  Read_Current_Instrm(fixture::Data("laue.instr"));
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.8f);
  // With a lower limit of 0.8, a mean of 2.4 corresponds to an upper limit of 4.0.
  EXPECT_FLOAT_EQ(Current_Orient.wavelength, 2.4f);
  EXPECT_EQ(Current_Instrm.geom, "Laue cylinder");
}

TEST(CurrentInstrument, RefusedFiles) {
  const auto dir = fixture::Scratch("instr");
  struct Case {
    std::string text, ending;
  };
  // Each text breaks one rule of the keyword format, and the ending is what the message must say
  // after the file name. Some announce too much (16 angular motors, 11 displacement motors), some
  // give a block before its count, and some stop early, such as two angular motors with one line
  // of limits, or a UB matrix of two rows.
  const Case cases[] = {
      {"DIM_XY 10 10 100000 100000\n", ", reading the dimensions of the detector"},
      {"NUM_ANG 16\n", ", Number of angular motors above 15!"},
      {"NUM_DISP 11\n", ", Number of displacement motors above 10!"},
      {"ANG_LIMITS\n a 1 2 3\n", ", Number of angular motors missing!"},
      {"NUM_ANG 2\nANG_LIMITS\n a 1 2 3\n", ", reading the angular limits"},
      {"DIM_XY 10 10 2000 2000\nDET_ALPHAS\n1 2 3\n", ", reading the efficiency of 2D-detector"},
      {"DIM_XY 2 2 2 2\nDET_ALPHAS\n1 2\n3\n", ", reading the efficiency of 2D-detector"},
      {"UBMAT\n1 0 0\n0 1 0\n", ", reading the UB-matrix"},
      {"WAVE x\n", ", reading the wavelength"},
      {"GEOM Eulerian\n", ", reading the geometry code"},
      {"DET_TYPE flat ipsd x\n", ", reading the type of detector (ipsd)"},
  };
  int k = 0;
  for (const auto& c : cases) {
    const auto file = (dir / ("bad" + std::to_string(++k) + ".instr")).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(file) << c.text;
    Read_Current_Instrm(file);
    EXPECT_TRUE(Err_Instrm_Data) << c.text;
    // Messages hold at most 150 characters, so the expected text is cut the same way; a long
    // scratch path would otherwise make the comparison fail.
    EXPECT_EQ(Err_Instrm_Data_Mess, ("Error in file: " + file + c.ending).substr(0, 150)) << c.text;
    // The bound is 1048576 values. The case that announces 2000 by 2000 pixels but gives three
    // numbers would exceed it if 4000000 values stayed allocated after the failure.
    EXPECT_LE(Current_Instrm.alphas.values.size(), 1u << 20);
  }
  // Every file is closed again: as many reads as units would exhaust them.
  for (int n = 0; n < 600; ++n) Read_Current_Instrm((dir / "bad1.instr").string());
  // A sound file read after all the failures must clear the error flag and still find a unit to
  // open.
  Read_Current_Instrm(fixture::Data("laue.instr"));
  EXPECT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Read_Current_Instrm((dir / "none").string());
  EXPECT_EQ(Err_Instrm_Data_Mess, "Error opening the file: " + (dir / "none").string());
  fs::remove_all(dir);
}

TEST(CurrentInstrument, SingularUbKeepsTheOrientation) {
  Set_Default_Instrm();
  const Orientation before = Current_Orient;
  // Only one element is non-zero, so the determinant of the setting matrix is 0 and the call must
  // be refused.
  Matrix3 setting{};
  setting[0][0] = 2.0f;
  Set_Instrument_UB(1.0f, Current_Orient.ub, setting);
  EXPECT_EQ(Err_Instrm_Data_Mess, "Singular UB or Setting Matrix");
  EXPECT_EQ(Current_Orient.conv, before.conv);
  EXPECT_EQ(Current_Orient.ub, before.ub);
  // The wavelength stays at the default 0.71 and does not become the 1.0 passed in, so the refusal
  // comes before anything is stored.
  EXPECT_FLOAT_EQ(Current_Orient.wavelength, 0.71f);
  // The argument true selects the Laue defaults, which replace the instrument and the orientation
  // together.
  Set_Default_Instrm(true);
  EXPECT_EQ(Current_Instrm.alphas.values.size(), 2560u * 1980u);
  EXPECT_EQ(Current_Instrm.ang_names[0], "Gamma");
  EXPECT_FLOAT_EQ(Current_Orient.wavelength, 2.0f);
}

TEST(CurrentInstrument, SaveUbKeepsEveryLineWhole) {
  const auto dir = fixture::Scratch("save");
  const auto file = dir / "d9.instr";
  // The save rewrites the file in place, so it works on a copy of the fixture.
  fs::copy_file(fixture::Data("four_circle.instr"), file);
  const std::string old = Read(file);
  Read_Current_Instrm(file.string());
  ASSERT_FALSE(Err_Instrm_Data);
  Matrix3 ub{};
  // The determinant is 0.1 * 0.2 * 0.05 = 0.001, so this matrix is not singular. The 0.01 off the
  // diagonal would show up if rows and columns were swapped on the way.
  ub[0] = {0.1f, 0.0f, 0.0f};
  ub[1] = {0.0f, 0.2f, 0.0f};
  ub[2] = {0.0f, 0.01f, 0.05f};
  Save_Instrument_UB(file.string(), ub, 1.25f);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_EQ(Read(file.string() + ".bak"), old);
  // A second save keeps the first backup and makes another beside it.
  const std::string saved = Read(file);
  // The content after the first save was read just above, because this call overwrites it and the
  // second backup must equal it.
  Save_Instrument_UB(file.string(), ub, 1.25f);
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_EQ(Read(file.string() + ".bak"), old);
  EXPECT_EQ(Read(file.string() + ".bak2"), saved);
  const auto lines = fixture::Lines_Of(file.string());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "WAVE    1.25000"), lines.end());
  // This is the third row of ub: three numbers, each 12 columns wide with seven decimals.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   0.0000000   0.0100000   0.0500000"), lines.end());
  // Clearing the orientation makes sure that the values checked below come from the file and not
  // from what the save left in memory.
  Current_Orient = Orientation{};
  Read_Current_Instrm(file.string());
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  EXPECT_FLOAT_EQ(Current_Orient.wavelength, 1.25f);
  EXPECT_EQ(Current_Orient.ub, ub);
  // Pixel (31, 3) is the last efficiency, at position 31 + 3 * 32 = 127, so the block survived the
  // rewriting to its end.
  EXPECT_FLOAT_EQ(Current_Instrm.alphas.at(31, 3), 0.9f + 0.001f * 127);
  fs::remove_all(dir);
}

// A line past the longest a line may hold is refused naming it, and a save
// of the UB matrix leaves such a file as it is, never rewritten without the
// lines after it.
TEST(CurrentInstrument, LineTooLongIsRefusedAndNeverRewritten) {
  const auto dir = fixture::Scratch("long");
  const auto file = dir / "long.instr";
  // The second line has two characters more than a record may hold. The WAVE line after it is the
  // one a careless rewrite would lose.
  const std::string text = "GEOM 1\n! " + std::string(records::Max_Record_Length, 'x') + "\nWAVE 1.5\n";
  std::ofstream(file) << text;
  const std::string reason = ": " + records::Long_Line_Reason(2);
  Read_Current_Instrm(file.string());
  EXPECT_TRUE(Err_Instrm_Data);
  EXPECT_EQ(Err_Instrm_Data_Mess, ("Error reading the file: " + file.string() + reason).substr(0, 150));
  // A good read in between clears the error, so the one checked next can come only from the save.
  Read_Current_Instrm(fixture::Data("four_circle.instr"));
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  Save_Instrument_UB(file.string(), Matrix3{}, 1.25f);
  EXPECT_TRUE(Err_Instrm_Data);
  EXPECT_EQ(Err_Instrm_Data_Mess, ("Error reading the file: " + file.string() + reason).substr(0, 150));
  EXPECT_EQ(Read(file), text);
  // A refused save leaves no backup behind either, so the file must be checked before the backup
  // is made.
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Writes the current instrument through unit 77 and returns the lines of the file, in the keyword
// form that the reader accepts or in the plain listing. Closing the unit before reading back
// matters, as output may still be buffered until then.
std::vector<std::string> Written(bool keyword_form, const fs::path& file) {
  records::Open_Options options;
  options.status = records::Open_Status::Replace;
  options.action = records::Open_Action::Write;
  EXPECT_EQ(records::Open(77, file.string(), options), records::Ok);
  if (keyword_form)
    Write_Instrument_Info(77, true);
  else
    Write_Instrument_Info(77);
  records::Close(77);
  return fixture::Lines_Of(file.string());
}

TEST(InstrumentListing, KeywordFormReadsBackToTheSameInstrument) {
  const auto dir = fixture::Scratch("listing");
  Read_Current_Instrm(fixture::Data("four_circle.instr"));
  ASSERT_FALSE(Err_Instrm_Data);
  // These are copies on purpose: the read further down overwrites the globals, and a reference
  // would then compare the new instrument with itself.
  const Diffractometer first = Current_Instrm;
  const Orientation orient = Current_Orient;
  const auto lines = Written(true, dir / "back.instr");
  EXPECT_EQ(lines[2], "GEOM   2  Eulerian crad");
  EXPECT_EQ(lines[6], "DET_TYPE Flat_rect ipsd 3 ipsd   3");
  // Rows of 32 efficiencies: 256 characters each, kept whole.
  EXPECT_EQ(lines.back().size(), 256u);
  Read_Current_Instrm((dir / "back.instr").string());
  ASSERT_FALSE(Err_Instrm_Data) << Err_Instrm_Data_Mess;
  const Diffractometer& d = Current_Instrm;
  EXPECT_EQ(d.info, first.info);
  EXPECT_EQ(d.name, first.name);
  // The geometry code and its two blanks take their columns of the 15 that
  // the reader keeps.
  EXPECT_EQ(d.geom, first.geom.substr(0, 10));
  EXPECT_EQ(d.ipsd, first.ipsd);
  EXPECT_EQ(d.ang_names, first.ang_names);
  EXPECT_EQ(d.disp_names, first.disp_names);
  EXPECT_EQ(d.ang_limits, first.ang_limits);
  EXPECT_EQ(d.alphas.values, first.alphas.values);
  EXPECT_EQ(d.np_horiz, first.np_horiz);
  EXPECT_EQ(Current_Orient.ub, orient.ub);
  EXPECT_FLOAT_EQ(Current_Orient.wavelength, orient.wavelength);
  // A Laue instrument: limits, no UB block, no efficiencies.
  Set_Default_Instrm(true);
  const auto laue = Written(true, dir / "laue.instr");
  EXPECT_NE(std::find(laue.begin(), laue.end(), "LAMBDA_MIN:    0.700"), laue.end());
  EXPECT_EQ(std::find(laue.begin(), laue.end(), "UBMAT"), laue.end());
  EXPECT_EQ(std::find(laue.begin(), laue.end(), "DET_ALPHAS"), laue.end());
  EXPECT_EQ(std::find(laue.begin(), laue.end(), "DISP_LIMITS"), laue.end());
  EXPECT_NE(std::find(laue.begin(), laue.end(), "ANG_LIMITS"), laue.end());
  const auto listing = Written(false, dir / "listing.txt");
  // The lines below are taken by index up to 22, so a listing that is too short has to stop the
  // test here.
  ASSERT_GT(listing.size(), 30u);
  EXPECT_EQ(listing[1], " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  EXPECT_EQ(listing[4], "        INFO: Default Laue diffractrometer");
  EXPECT_EQ(listing[11], "  DIST_SDETR:  488.000 mm");
  EXPECT_EQ(listing[12], "  LAMBDA_MIN:    0.700 Angstroms");
  EXPECT_EQ(listing[21], "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
  EXPECT_EQ(listing[22], "         Gamma    2.000  175.000    0.050");
  fs::remove_all(dir);
}

}  // namespace
