// The job reader on small jobs written beside the test: keywords with their
// defaults, the side files, and the errors that stop the reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "orbilat/job/job.hpp"
#include "platform/records/testing/field_table.hpp"

namespace {

namespace fs = std::filesystem;
using orbilat::job::Job_Data;

const char* const Structure =
    "Title  PbSO4 job\n"
    "Cell   8.48200 5.39800 6.95900 90.00000 90.00000 90.00000\n"
    "SpGR  P n m a\n"
    "Atom Pb     PB   0.18800       0.25000       0.16700       0.50000       0.50000\n"
    "Atom S      S    0.06300       0.25000       0.68400       0.50000       0.50000\n"
    "Atom O1     O    0.90800       0.25000       0.59500       0.50000       0.50000\n"
    "Atom O2     O    0.19400       0.25000       0.54300       0.50000       0.50000\n"
    "Atom O3     O    0.08100       0.02700       0.80900       0.50000       1.00000\n";

// A folder of each test's own: ctest runs the tests side by side.
fs::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path d = fs::path(::testing::TempDir()) /
                     (std::string("orbilat_job_file_") + info->name() + "_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

void Write(const std::string& name, const std::string& text) { std::ofstream(Folder() / name) << text; }

Job_Data Read(const std::string& keywords, const std::string& structure = Structure) {
  Write("job.vdf", structure + keywords);
  Job_Data job;
  job.input_file = (Folder() / "job.vdf").string();
  testing::internal::CaptureStdout();
  orbilat::job::Read_Job_File(job);
  testing::internal::GetCapturedStdout();
  return job;
}

TEST(Read_Job_File, DefaultsAndGeneratedReflections) {
  const Job_Data job = Read("");
  ASSERT_FALSE(job.input_error) << job.error_text;
  EXPECT_EQ(job.title, "PbSO4 job");
  EXPECT_FLOAT_EQ(job.d_min, 1.0f);
  EXPECT_FLOAT_EQ(job.lambda, 1.54056f);
  EXPECT_FLOAT_EQ(job.limits[0], -1.0f);
  EXPECT_FLOAT_EQ(job.limits[5], 1.0f);
  EXPECT_EQ(job.n_cells, 1);
  EXPECT_EQ(job.geometry, -1);
  EXPECT_NEAR(job.cells[0].Cell_Lengths[0], 8.482f, 1e-5f);
  // Atoms without a reflection file: a generated list with its moduli.
  ASSERT_GT(job.reflections.Num_Refl, 100);
  float largest = 0.0f;
  for (int32_t i = 0; i < job.reflections.Num_Refl; ++i)
    largest = std::max(largest, job.reflections.Refl[static_cast<std::size_t>(i)].Fcalc);
  EXPECT_GT(largest, 1.0f);
}

TEST(Read_Job_File, KeywordsAndSideFiles) {
  Write("obs.hkl", "1 0 1 10.0 0.5\n2 0 0 20.0 0.7\n");
  Write("spots.txt", "! comment\n0.5 0 1 100\n1 2 3\n1 1 1 50\n");
  Write("ang.txt", "20 10 5 3\n30 15 6 4\n");
  const Job_Data job = Read(
      "CELL 5 6 7 90 90 90\nCELL 4 4 4 90 90 90\nCELL 3 3 3 90 90 90\nRADIATION Neutrons\n"
      "D_MIN 0.5\nLAMBDA 1.2 3.4\nHKLFIL obs.hkl\nREFFIL spots.txt\nDIFGEOM 1\nANGFIL ang.txt\n");
  ASSERT_FALSE(job.input_error) << job.error_text;
  EXPECT_EQ(job.n_cells, 3);
  EXPECT_FLOAT_EQ(job.cells[1].Cell_Lengths[0], 5.0f);
  EXPECT_FLOAT_EQ(job.cells[2].Cell_Lengths[0], 4.0f);  // the fourth CELL line is not read
  EXPECT_EQ(job.radiation, "neutrons");
  EXPECT_FLOAT_EQ(job.limits[3], 2.0f);
  EXPECT_FLOAT_EQ(job.lambda, 1.2f);
  // Five numbers on the last line: the file's reflections with |F|^2.
  ASSERT_EQ(job.reflections.Num_Refl, 2);
  EXPECT_EQ(job.reflections.Refl[1].Hkl, (vdl::reflections::Hkl_I{2, 0, 0}));
  EXPECT_FLOAT_EQ(job.reflections.Refl[1].SFobs, 0.7f);
  EXPECT_GT(job.reflections.Refl[0].Fcalc, 0.0f);
  ASSERT_EQ(job.spots.size(), 2u);
  EXPECT_FLOAT_EQ(job.spots[0].hkl[0], 0.5f);
  ASSERT_TRUE(job.angles_read);
  EXPECT_FLOAT_EQ(job.angles[1].gamma, 30.0f);
  EXPECT_FLOAT_EQ(job.angles[1].phi, 4.0f);
}

TEST(Read_Job_File, NumbersAsWrittenAndTheStructureLinesRefused) {
  // A plus sign, D exponents, ".5" and "1." read; a comma separates values.
  Write("obs.hkl", "1,0,1,10.0,0.5\r\n2 0 0 +2D1 .7 ! the last\r\n");
  Job_Data job = Read("CELL 5,6,7,90,90,90\nCELL 4. 4 4 90 90 90\nD_MIN +.5\nLAMBDA 1.2D0\nHKLFIL obs.hkl\n");
  ASSERT_FALSE(job.input_error) << job.error_text;
  EXPECT_FLOAT_EQ(job.cells[1].Cell_Lengths[2], 7.0f);
  EXPECT_FLOAT_EQ(job.cells[2].Cell_Lengths[0], 4.0f);
  EXPECT_FLOAT_EQ(job.d_min, 0.5f);
  EXPECT_FLOAT_EQ(job.lambda, 1.2f);
  ASSERT_EQ(job.reflections.Num_Refl, 2);
  EXPECT_FLOAT_EQ(job.reflections.Refl[1].Fobs, 20.0f);
  EXPECT_FLOAT_EQ(job.reflections.Refl[1].SFobs, 0.7f);
  // The structure's own lines: an atom's value that is no number stops the
  // reading with its line, the structure never taken without the atom.
  std::string structure = Structure;
  structure.replace(structure.find("0.06300"), 7, "0,06300");
  job = Read("", structure);
  EXPECT_TRUE(job.input_error);
  EXPECT_NE(job.error_text.find(", line 5: Error reading parameters of atom"), std::string::npos)
      << job.error_text;
  // A comment begins at a mark glued to a value of the structure's cell
  // too: the cell it leaves short is refused naming the file, the line and
  // the value missing.
  structure = Structure;
  structure.replace(structure.find("5.39800"), 7, "5.39800!");
  job = Read("", structure);
  EXPECT_TRUE(job.input_error);
  EXPECT_NE(
      job.error_text.find("job.vdf, line 2: Bad Cell Parameters... the c (value 3) is missing (the '!' of "
                          "'5.39800!' begins a comment)"),
      std::string::npos)
      << job.error_text;
}

// What a job text reads as, for comparison: the cells, the atoms, the
// limits of the list and its reflections; "" when the reading failed (the
// message then its error).
std::string Read_As_Text(const std::string& text, std::string& message) {
  testing::internal::CaptureStderr();  // the error, kept in the job
  const Job_Data job = Read("", text);
  testing::internal::GetCapturedStderr();
  message = job.error_text;
  if (job.input_error) return {};
  std::ostringstream o;
  o.precision(9);
  o << job.title << "|" << job.n_cells << "|" << job.d_min << "|" << job.lambda << "\n";
  for (int32_t c = 0; c < job.n_cells; ++c)
    for (int k = 0; k < 3; ++k)
      o << job.cells[static_cast<std::size_t>(c)].Cell_Lengths[static_cast<std::size_t>(k)] << " "
        << job.cells[static_cast<std::size_t>(c)].Cell_Angles[static_cast<std::size_t>(k)] << " ";
  for (const auto& a : job.atoms.Atoms)
    o << "\n" << a.Coords[0] << " " << a.Coords[1] << " " << a.Coords[2] << " " << a.Biso << " " << a.Occ;
  o << "\n" << job.reflections.Num_Refl;
  for (int32_t i = 0; i < job.reflections.Num_Refl; ++i)
    o << " " << job.reflections.Refl[static_cast<std::size_t>(i)].Fcalc;
  return o.str();
}

// Every number of the job file: a decimal comma, a word, "?", nan or
// infinity refused naming its line, never read as 0 or its first digits;
// with a plus sign read as without; the file saved by a Windows editor
// read as the plain one.
TEST(Read_Job_File, EveryNumberIsReadAsWrittenOrRefusedWithItsLine) {
  const std::string text = std::string(Structure) + "D_MIN 1.2\nLAMBDA 1.3\nCELL 5 6 7 90 95 90\n";
  fixture::Expect_Read_Fields(text,
                              {{2, 2},    // Cell a
                               {2, 7},    // Cell gamma
                               {4, 4},    // Pb x
                               {4, 7},    // Pb Biso
                               {8, 8},    // O3 occupancy
                               {9, 2},    // D_MIN
                               {10, 2},   // LAMBDA
                               {11, 2},   // a second cell's a
                               {11, 6}},  // its beta
                              Read_As_Text);
}

TEST(Read_Job_File, ElectronDiffractionFileSetsTheGeometry) {
  Write("planes.eld", "reciprocal_bases\n0.2 0.3 90 0 P\n0.25 0.3 80 10 P\nend_reciprocal_bases\n");
  Write("ang.txt", "1 2\n");
  const Job_Data job = Read("ELDFIL planes.eld\nANGFIL ang.txt\n");
  ASSERT_FALSE(job.input_error) << job.error_text;
  EXPECT_TRUE(job.ed_read);
  EXPECT_EQ(job.geometry, 5);
  EXPECT_EQ(job.n_planes, 2);
  EXPECT_TRUE(job.angles_read);
  EXPECT_FLOAT_EQ(job.angles[0].gamma, 0.0f);
}

TEST(Read_Job_File, ErrorsStopTheReading) {
  Write("blank.hkl", "");
  Write("comments.txt", "! only\n! comments\n");
  Write("bad_ang.txt", "20 10 5 3\n\n30 15 6 4\n");
  Write("bad.eld", "reciprocal_bases\n0.2 0.3 90 0 Q\n");
  Write("bad.hkl", "1 0 1 10.0 0.5\n2 0 0 2,5 0.7\n");
  Write("bad_spots.txt", "1 ? 1 50\n");
  Write("bad_value.txt", "20 10 5 inf\n");
  const struct {
    const char* keywords;
    const char* message;
  } cases[] = {
      {"CELL 1 2 3 90 90\n", "The number of items for defining the Cell Parameters is wrong"},
      {"WAVE 1.5 2.0\n", "Error reading the Wavelength"},
      {"D_MIN 0\n", "the resolution d_min must be positive"},
      {"D_MIN -2\n", "the resolution d_min must be positive"},
      {"D_MIN 1e-38\n",
       "job.vdf, line 9: the resolution d_min must be positive, at least 5.4E-20: field 1, "
       "'1e-38'"},
      {"HKLFIL none.hkl\n", "Reflection file not found. Please check it!"},
      {"HKLFIL blank.hkl\n", "No lines could be read for blank.hkl"},
      {"REFFIL comments.txt\n", "No valid reflections information could be read for comments.txt"},
      {"DETSAMP 1 2\n", "Error reading the Distance between Detector and Sample"},
      {"DIFGEOM\n", "Error reading the Diffractometer Geometry"},
      {"ANGFIL bad_ang.txt\n", "Diffractometer Geometry not known!"},
      {"DIFGEOM 1\nANGFIL bad_ang.txt\n", "Error reading the angles for (4C+0D)"},
      {"ELDFIL none.eld\n", "Electron diffraction file not found. Please check it!"},
      {"ELDFIL bad.eld\n", "bad.eld, line 2: centring letter"},
      {"HKLFIL ../outside.hkl\n", "is not in the job's folder"},
      // Values that are not numbers, and a decimal comma, named with their line.
      {"CELL 5 6 abc 90 90 90\n", "job.vdf, line 9: field 3 of CELL, 'abc', is not a number"},
      {"CELL 5 6 7 90 90,5 90\n", "job.vdf, line 9: field 5 of CELL, '90,5', is not a number"},
      // A comment begins at a "!" glued to a value too: the values after it
      // are missing.
      {"CELL 5 6 7! 90 90 90\n",
       "job.vdf, line 9: The number of items for defining the Cell Parameters is wrong (CELL takes a b c alpha "
       "beta gamma, the line holds 3 values: the alpha is missing)"},
      {"CELL 5 6 7 90 90 ! 90\n", "job.vdf, line 9: The number of items for defining the Cell Parameters"},
      {"D_MIN 1,5\n", "job.vdf, line 9: field 1 of D_MIN, '1,5', is not a number"},
      {"D_MIN ?\n", "job.vdf, line 9: field 1 of D_MIN, '?', is not a number"},
      {"D_MIN 1 2\n", "job.vdf, line 9: D_MIN takes 1 value and the line holds more"},
      {"D_MIN\n", "job.vdf, line 9: D_MIN takes 1 value"},
      {"D_MIN\u00a01.0\n",
       "job.vdf, line 9: unknown keyword D_MIN followed by U+00A0 (a no-break space), where a blank must stand"},
      {"ELDFIL\u00a0spots.eld\n", "job.vdf, line 9: unknown keyword ELDFIL followed by U+00A0"},
      {"WAVE nan\n", "job.vdf, line 9: field 1 of WAVE, 'nan', is not a number"},
      {"LAMBDA abc\n", "job.vdf, line 9: field 1 of LAMBDA, 'abc', is not a number"},
      {"DETSAMP 1,5\n", "field 1 of DETSAMP, '1,5', is not a number"},
      {"DIFGEOM x\n", "field 1 of DIFGEOM, 'x', is not a number"},
      {"HKLFIL bad.hkl\n", "bad.hkl, line 2: field 4 of the reflection, '2,5', is not a number"},
      {"REFFIL bad_spots.txt\n", "bad_spots.txt, line 1: field 2 of the spot, '?', is not a number"},
      {"DIFGEOM 1\nANGFIL bad_value.txt\n", "bad_value.txt, line 1: field 4 of the angles, 'inf', is not"},
      {"HKLFIL /etc/passwd\n", "is not in the job's folder"},
  };
  for (const auto& c : cases) {
    const Job_Data job = Read(c.keywords);
    EXPECT_TRUE(job.input_error) << c.keywords;
    EXPECT_NE(job.error_text.find(c.message), std::string::npos) << c.keywords << " gave " << job.error_text;
  }
  Job_Data empty;
  orbilat::job::Read_Job_File(empty);
  EXPECT_TRUE(empty.input_error);
  EXPECT_TRUE(empty.error_text.empty());
}

}  // namespace

namespace {

// The generated list of the PbSO4 job against cctbx: the same reflections
// of the box |h|, |k|, |l| <= 4 present, and the same |F|^2 within 1 per
// cent (the two tables of scattering lengths differ in their last digits).
TEST(Read_Job_File, GeneratedListMatchesTheOracle) {
  const Job_Data job = Read("D_MIN 1.0\nRADIATION neutrons\n");
  ASSERT_FALSE(job.input_error) << job.error_text;
  std::map<std::array<int32_t, 3>, float> generated;
  for (int32_t i = 0; i < job.reflections.Num_Refl; ++i) {
    const auto& r = job.reflections.Refl[static_cast<std::size_t>(i)];
    if (std::abs(r.Hkl[0]) <= 4 && std::abs(r.Hkl[1]) <= 4 && std::abs(r.Hkl[2]) <= 4)
      generated[r.Hkl] = r.Fcalc * r.Fcalc;
  }
  std::ifstream in(std::string(QS_TEST_DATA) + "/pbso4_reflections.txt");
  std::size_t present = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::array<int32_t, 3> hkl{};
    int absent = 0;
    float f2 = 0;
    s >> hkl[0] >> hkl[1] >> hkl[2] >> absent >> f2;
    const auto it = generated.find(hkl);
    if (absent) {
      EXPECT_EQ(it, generated.end()) << hkl[0] << " " << hkl[1] << " " << hkl[2] << " is absent";
      continue;
    }
    ++present;
    ASSERT_NE(it, generated.end()) << hkl[0] << " " << hkl[1] << " " << hkl[2] << " is missing";
    EXPECT_NEAR(it->second, f2, 0.01f * f2 + 1e-3f) << hkl[0] << " " << hkl[1] << " " << hkl[2];
  }
  EXPECT_EQ(generated.size(), present);
}

}  // namespace
