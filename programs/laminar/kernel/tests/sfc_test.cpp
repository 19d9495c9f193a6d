// The scattering-factor file: the suite's data.sfc against the oracle
// curves and lengths, and the reader's species table and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace lk = laminar::kernel;

namespace {

// The path climbs from the QS_TEST_DATA folder to the suite's own data folder, so the test reads
// the data.sfc in the source tree and not a copy.
const std::string suite_data = std::string(QS_TEST_DATA) + "/../../../../../data/data.sfc";

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Data lines and oracle lines are paired by position alone. Both lists are first stripped of their
// comment lines, and the label check inside the loop catches any slip in the pairing.
TEST(SuiteSfcFile, EveryLineAgreesWithTheOracles) {
  const auto sfc = Lines(suite_data);
  std::vector<std::string> data;
  for (const auto& l : sfc)
    if (!l.empty() && l[0] != '!') data.push_back(l);
  std::vector<std::string> oracle;
  for (const auto& l : Lines(std::string(QS_TEST_DATA) + "/sfc_oracle.txt"))
    if (l[0] != '#') oracle.push_back(l);
  // The sizes are asserted, not just expected, because the loop indexes both lists with the same
  // n.
  ASSERT_EQ(data.size(), 214u);
  ASSERT_EQ(oracle.size(), data.size());
  EXPECT_EQ(data[0].substr(0, 4), "H   ");
  int curves = 0, lengths = 0;
  for (std::size_t n = 0; n < data.size(); ++n) {
    std::array<double, 9> c{};
    double b = 0.0;
    int32_t Z = 0;
    // 4X skips the name, nine fields hold the curve's coefficients, the tenth the length, and I3
    // the atomic number.
    ASSERT_EQ(records::Read_Formatted("(4X,9F11.6,F11.6,I3)", data[n],
                                      {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], b, Z}),
              records::Ok)
        << data[n];
    std::istringstream in(oracle[n]);
    std::string label, length;
    in >> label >> length;
    EXPECT_EQ(label, data[n].substr(0, data[n].find(' ')));
    // A known departure of the library's table: the O2- curve is a
    // two-Gaussian fit that holds to s = 0.7 only.
    const int last_s = label == "O2-" ? 14 : 19;
    if (length != "-") {
      EXPECT_NEAR(b, std::stod(length), 1.5e-6) << label;  // the same digits
      ++lengths;
    }
    for (int i = 0; i < 20; ++i) {
      std::string value;
      in >> value;
      // A "-" ends the tabulated curve. Since the count goes up only at last_s, a curve that stops
      // early is compared point by point but not counted.
      if (value == "-" || i > last_s) break;
      const double s2 = (0.05 * i) * (0.05 * i);
      // The curve is a constant c[8] plus four Gaussians stored as amplitude and exponent pairs,
      // so at s = 0 it is simply the sum of c[0], c[2], c[4], c[6] and c[8].
      double f = c[8];
      for (int g = 0; g < 4; ++g) f += c[2 * g] * std::exp(-c[2 * g + 1] * s2);
      // The tolerance grows with the curve: for f = 8 it is 0.02 + 0.04 = 0.06.
      EXPECT_NEAR(f, std::stod(value), 0.02 + 0.005 * std::fabs(f)) << label << " s=" << 0.05 * i;
      if (i == last_s) ++curves;
    }
  }
  // These floors keep the test from passing on skipped entries: of the 214 lines at most 14 may
  // lack a full curve, and at most 14 a length.
  EXPECT_GE(curves, 200);
  EXPECT_GE(lengths, 200);
}

struct Sfc_Fixture : testing::Test {
  // One file a test and a process: the tests run side by side.
  std::string path = testing::TempDir() + "laminar_test_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                     std::to_string(::getpid()) + ".sfc";
  // Besides writing the file, this points the reader's global sfc_name at it. The tests call it
  // before Atoms, so they count on Reset_Model leaving that name alone.
  void Write(const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const auto& l : lines) out << l << "\n";
    lk::sfc_name = path;
  }
  // Builds a model with just enough for the reader: one inner list for each layer, every layer
  // unique. {{"fe", "o2-"}, {"Fe"}} gives two layers with 2 and 1 atoms. It resets the model
  // first, so other settings of a test must come after it.
  static void Atoms(std::initializer_list<std::initializer_list<const char*>> layers) {
    lk::Reset_Model();
    int32_t i = 0;
    for (const auto& names : layers) {
      int32_t j = 0;
      for (const char* name : names) lk::layer.atom_name[i][j++] = name;
      lk::layer.layer_n_atoms[i++] = j;
    }
    lk::layer.n_unique_layers = lk::layer.n_layers = i;
  }
};

// Makes one data line in the file's fixed columns. The four added blanks let A4 cut any name to
// exactly four characters, so "H" becomes "H   ".
std::string Line(const char* name, double first, double length, int Z, const char* tail = nullptr) {
  std::string line = records::Formatted_Text("(A4,10F11.6,I3)", {std::string(name) + "    ", first, 1.0, 0.0,
                                                                 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, length, Z});
  // Column 103 is the end of the name and the nine coefficients (4 + 9 * 11), so the tail replaces
  // the length and the atomic number and leaves the curve readable.
  if (tail != nullptr) line = line.substr(0, 103) + tail;
  return line;
}

// Species are numbered in the order the atoms first use them, not in file order: "fe" and "Fe"
// share number 1 and "o2-" gets 2, while the unused H gets none. The coefficient 11.0 shows that
// the second Fe line, with 99.0, is passed over, and the atom keeps its name as typed.
TEST_F(Sfc_Fixture, LabelsFoldToOneSpeciesAndTheFirstLineCounts) {
  Write({"! heading", Line("H", 0.4, -0.37, 1), Line("Fe", 11.0, 0.95, 26), Line("FE", 99.0, 9.0, 26),
         Line("O2-", 4.0, 0.58, 8)});
  Atoms({{"fe", "o2-"}, {"Fe"}});
  lk::diffraction.radiation_type = lk::ELECTRON;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(lk::Read_Sfc_File());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " => Reading scattering factor datafile'" + path +
                     "'. . .\n => Scattering factor data read in.\n");
  EXPECT_EQ(lk::layer.n_atom_types, 2);
  EXPECT_EQ(lk::layer.atom_type[1][0], 1);
  EXPECT_EQ(lk::layer.atom_type[0][1], 2);
  EXPECT_EQ(lk::layer.atom_type_name[0], "FE  ");
  EXPECT_EQ(lk::layer.xray_coeffs[0][0], 11.0);
  EXPECT_EQ(lk::layer.atom_Z[0], 26);
  EXPECT_EQ(lk::layer.atom_name[0][0], "fe");
}

TEST_F(Sfc_Fixture, TextBeyondTheCoefficientsFailsOnlyWhenItIsRead) {
  Write({Line("H", 0.4, -0.37, 1, "   text  hereXX")});
  Atoms({{"H"}});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(lk::Read_Sfc_File());
  // The same file now fails, because for electrons the reader needs the columns that hold the
  // text. The first read used the radiation type that Reset_Model leaves.
  lk::diffraction.radiation_type = lk::ELECTRON;
  EXPECT_FALSE(lk::Read_Sfc_File());
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" => ERROR reading scattering factor data.\n"),
            std::string::npos);
}

TEST_F(Sfc_Fixture, MissingSpeciesAreListedWithTheLegalTypes) {
  std::vector<std::string> lines = {"! heading"};
  // Twenty-three names are enough to show the listing's wrap at ten a row: two full rows and a
  // last one of three.
  const char* names[] = {"H",  "HE", "LI", "BE", "B",  "C",  "N", "O",  "F",  "NE", "NA", "MG",
                         "AL", "SI", "P",  "S",  "CL", "AR", "K", "CA", "SC", "TI", "V"};
  for (const char* n : names) lines.push_back(Line(n, 1.0, 0.1, 1));
  Write(lines);
  Atoms({{"XX", "c"}, {"YY"}});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lk::Read_Sfc_File());
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string missing = " => ERROR: Data for atom 'XX  ' NOT FOUND IN FILE '" + path + "'\n";
  EXPECT_NE(out.find(missing), std::string::npos);
  EXPECT_NE(out.find("'YY  ' NOT FOUND"), std::string::npos);
  const std::string legal =
      " Legal atom types are: \n  'H   ' 'HE  ' 'LI  ' 'BE  ' 'B   ' 'C   ' 'N   ' 'O   ' 'F   ' 'NE  ' \n"
      "  'NA  ' 'MG  ' 'AL  ' 'SI  ' 'P   ' 'S   ' 'CL  ' 'AR  ' 'K   ' 'CA  ' \n"
      "  'SC  ' 'TI  ' 'V   ' \n";
  EXPECT_NE(out.find(missing + legal), std::string::npos);
  // Different first and last positions mean that the list of legal types is printed at least
  // twice, as there are two missing species, XX and YY.
  EXPECT_NE(out.find(legal), out.rfind(legal));
}

TEST_F(Sfc_Fixture, TwentyOneSpeciesAreRefusedBeforeTheFileIsRead) {
  lk::Reset_Model();
  lk::layer.n_layers = lk::layer.n_unique_layers = 1;
  lk::layer.layer_n_atoms[0] = 21;
  for (int j = 0; j < 21; ++j) lk::layer.atom_name[0][j] = "A" + std::to_string(j);
  // The file does not exist, so the message about too many types can only come from a check made
  // before the file is opened.
  lk::sfc_name = "/nonexistent/data.sfc";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lk::Read_Sfc_File());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  => There are too many types of atoms in layer  1\n"), std::string::npos);
  EXPECT_NE(out.find("        Atom type 20   A19 \n"), std::string::npos);
  EXPECT_NE(out.find("  => Maximum number of types allowed is 20\n"), std::string::npos);
}

TEST(SfcFileName, TheSuiteFolderIsJoinedAsAPath) {
  const char* saved = std::getenv("QUANDREL");
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  // The checks below are EXPECTs, so a failed one still lets the last line restore the variable.
  const std::string keep = saved != nullptr ? saved : "";
  setenv("QUANDREL", "/opt/quandrel", 1);
  EXPECT_EQ(lk::Sfc_File_Name(), "/opt/quandrel/data.sfc");
  setenv("QUANDREL", "/opt/quandrel/", 1);
  EXPECT_EQ(lk::Sfc_File_Name(), "/opt/quandrel/data.sfc");
  setenv("QUANDREL", "   ", 1);
  EXPECT_EQ(lk::Sfc_File_Name(), "data.sfc");
  unsetenv("QUANDREL");
  EXPECT_EQ(lk::Sfc_File_Name(), "data.sfc");
  if (saved != nullptr) setenv("QUANDREL", keep.c_str(), 1);
}

}  // namespace
