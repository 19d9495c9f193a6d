// The annealing's viewer and movie lines, its log and configuration
// files and its reports, on the PbSO4 structure (Pnma).
#include "qd/global_search/anneal_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/fixture_lines.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"

namespace gs = qd::global_search;
using fixture::Bytes;
using qd::Arr;

namespace {

// Holds one row of the structure table. SetUp copies label, type, position and info into the run's
// atoms, while multiplicity stays in the tests as the number of orbit lines a site must give: 4
// for a site on the mirror at y = 1/4, 8 for a general one such as O3.
struct Site {
  const char* label;
  const char* type;
  float x, y, z;
  const char* info;
  int32_t multiplicity;
};

// PbSO4 (anglesite), neutron positions.
const Site PbSO4[] = {
    {"Pb", "PB", 0.1879f, 0.25f, 0.1671f, "# COLOR RED", 4},
    {"S", "S", 0.0653f, 0.25f, 0.6843f, "# BOND S O 1.2 1.6 POLY S O", 4},
    {"O1", "O", 0.9081f, 0.25f, 0.5954f, "", 4},
    {"O2", "O", 0.1935f, 0.25f, 0.5432f, "", 4},
    {"O3", "O", 0.0811f, 0.0272f, 0.8086f, "", 8},
};

// Replace makes a second opening of the same name start from an empty file. The status goes back
// to the caller, who takes 0 as success.
int Open_New(int unit, const char* name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  return records::Open(unit, name, o);
}

// Trailing blanks stay in the strings, which the comparisons with padded lines depend on. The
// newline that closes a file adds no empty last element, and an empty file gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(Bytes(path));
  for (std::string s; std::getline(in, s);) out.push_back(s);
  return out;
}

// Puts the PbSO4 phase into the global run state before each test. The tests then change settings
// in that same state, so whatever they touch has to be set afresh for the next one.
class Anneal_Files : public fixture::Run_Test {
 protected:
  void SetUp() override {
    Run_Test::SetUp();
    qd::Pcr.NPHASE = 1;
    qd::Pcr.Pcr_Title = "PbSO4 search";
    qd::Phase_Control& pc = qd::Phase(1);
    // The phase is global, so it is emptied before it is filled; settings of another test, such as
    // Jbt 6, would otherwise remain.
    pc = {};
    pc.Phase_Name = "PbSO4 neutron";
    pc.Spg_Symbol = "P n m a";
    vdl::symmetry::Set_SpaceGroup("P n m a", pc.Spg);
    vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
    pc.Nat = 5;
    // The cell is held twice, as the metric in pc.Cell and as six plain constants here; both must
    // get the same numbers.
    qd::Phase_Pat(1, 1).Cell_Constants = {8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f};
    for (int32_t k = 1; k <= 5; ++k) {
      const Site& s = PbSO4[k - 1];
      qd::Atom(k) = {};
      qd::Atom(k).Atom_Label = s.label;
      qd::Atom(k).Atom_Type = s.type;
      qd::Atom(k).Atom_Info = s.info;
      qd::Atom(k).Value[0] = s.x;
      qd::Atom(k).Value[1] = s.y;
      qd::Atom(k).Value[2] = s.z;
    }
    // The mode list lies outside the phase, so clearing pc does not empty it.
    qd::Vector_Modes.clear();
    // The names of the two parameters become the column titles X_Pb and Z_Pb of the log and
    // configuration files.
    qd::Pcr.NRELL = 2;
    Arr.ILI(1) = 1;
    Arr.ILI(2) = 2;
    Arr.NAMPAR(1) = "X_Pb";
    Arr.NAMPAR(2) = "Z_Pb";
  }
};

// The viewer file of a symmetry-mode phase: one mode moves O1, the display
// words turn a colour name into its numbers, the bond instructions follow.
TEST_F(Anneal_Files, ViewerFileReadsBackToTheDisplacedStructure) {
  qd::Phase(1).Jbt = 6;
  qd::Phase(1).N_vector_modes = 1;
  qd::Polarisation_Vector mode;
  mode.Nm = 1;
  mode.Atm = "O1";
  mode.Coeff = 0.5f;
  mode.V = {0.1f, 0.0f, -0.2f};
  qd::Vector_Modes.assign(1, {mode});
  // The shift is amplitude times coefficient times vector: 0.2 * 0.5 * (0.1, 0, -0.2) = (0.01, 0,
  // -0.02). O1 therefore goes from x 0.9081 to 0.9181 and from z 0.5954 to 0.5754.
  qd::Phase_Value(1, 98, 1) = 0.2f;  // amplitude 1
  ASSERT_EQ(Open_New(gs::Viewer_Unit, "simann.qst"), 0);
  gs::Write_SA_Qst(1);
  ASSERT_EQ(records::Close(gs::Viewer_Unit), 0);

  const std::vector<std::string> lines = Lines("simann.qst");
  // The padded lengths are what an 80-character info field has left from the instruction onwards.
  // BOND begins after the two characters "# ", which leaves 78, and POLY after 19 characters,
  // which leaves 61. The BOND line thus still carries the POLY text, which then follows again on a
  // line of its own.
  const std::vector<std::string> expected = {
      "!Title: Current Structure output by Simulated Annealing",
      vdl::Padded("SPACEG P n m a", 80),
      "CELL      8.48200     5.39800     6.95900      90.000      90.000      90.000   ",
      "box -0.29 1.29  -0.31 1.31 -0.25 1.25",
      "Atom Pb     PB   0.18790     0.25000     0.16710   COLOR  1.00 0.00 0.00 1.00",
      "Atom S      S    0.06530     0.25000     0.68430",
      "Atom O1     O    0.91810     0.25000     0.57540",
      "Atom O2     O    0.19350     0.25000     0.54320",
      "Atom O3     O    0.08110     0.02720     0.80860",
      vdl::Padded("BOND S O 1.2 1.6 POLY S O", 80 - 2),
      vdl::Padded("POLY S O", 80 - 19),
  };
  EXPECT_EQ(lines, expected);

  // Read back: the cell, and each atom at its (displaced) position.
  ASSERT_EQ(lines.size(), expected.size());
  std::istringstream cell(lines[2].substr(5));
  for (const float v : {8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f}) {
    float r = 0.0f;
    cell >> r;
    EXPECT_NEAR(r, v, 1.0e-5f);
  }
  for (int32_t k = 1; k <= 5; ++k) {
    // Title, space group, cell and box come before the atoms, so atom 1 is at index 4.
    const std::string& line = lines[static_cast<std::size_t>(3 + k)];
    const Site& s = PbSO4[k - 1];
    EXPECT_EQ(vdl::Fit(line.substr(5, 6), 6), s.label);
    // Only the third atom, O1, carries the mode's shift. The tolerance is just above half a unit
    // of the fifth printed decimal.
    const float expect[3] = {s.x + (k == 3 ? 0.01f : 0.0f), s.y, s.z - (k == 3 ? 0.02f : 0.0f)};
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(std::stof(line.substr(16 + 12 * c, 12)), expect[c], 6.0e-6f) << s.label << " " << c;
  }

  // A phase without atoms writes nothing.
  qd::Phase(1).Nat = 0;
  // Opening alone creates the file, so its empty content shows that not even the title line was
  // written.
  ASSERT_EQ(Open_New(gs::Viewer_Unit, "empty.qst"), 0);
  gs::Write_SA_Qst(1);
  ASSERT_EQ(records::Close(gs::Viewer_Unit), 0);
  EXPECT_EQ(Bytes("empty.qst"), "");
}

// The orbit lines of every atom are cctbx's orbit of its site under Pnma,
// each image once.
TEST_F(Anneal_Files, OrbitsAreTheSitesOrbitsOfCctbx) {
  ASSERT_EQ(Open_New(40, "orbits.txt"), 0);
  gs::Write_Atom_Orbits(1, 0, 40);
  ASSERT_EQ(records::Close(40), 0);
  const std::vector<std::string> lines = Lines("orbits.txt");
  const std::vector<std::string> oracle = fixture::Data_Lines_Of(fixture::Data_Path("pbso4_orbits.txt"));
  ASSERT_EQ(lines.size(), 1 + oracle.size());
  EXPECT_EQ(lines[0], "   ");
  EXPECT_EQ(lines[1], "    0.18790001    0.25000000    0.16710000          PB    Pb        ");
  // Runs on from site to site: the atoms must come in the order of the table, while the images
  // within one site may come in any order.
  std::size_t at = 1;
  for (const Site& s : PbSO4) {
    SCOPED_TRACE(s.label);
    // Type in 4 columns, two blanks and label in 6, filled up to 16 below. This text starts at
    // column 52, after three numbers of 14 columns and ten blanks.
    const std::string label = vdl::Padded(std::string(s.type), 4) + "  " +
                              vdl::Padded(std::string(s.label), 6);
    std::vector<qd::Vec3R> expected;
    for (const std::string& o : oracle) {
      std::istringstream in(o);
      std::string name;
      qd::Vec3R r{};
      in >> name >> r[0] >> r[1] >> r[2];
      if (name == s.label) expected.push_back(r);
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(s.multiplicity));
    // The count is taken before the loop because each match shortens the list. Tested against the
    // shrinking size, a site of 4 images would stop after two.
    for (std::size_t m = 0, n = expected.size(); m < n; ++m, ++at) {
      const std::string& line = lines[at];
      EXPECT_EQ(line.substr(52), vdl::Padded(label, 16)) << line;
      const qd::Vec3R r{std::stof(line.substr(0, 14)), std::stof(line.substr(14, 14)),
                        std::stof(line.substr(28, 14))};
      // Matched and taken off the list, so that no image comes twice.
      const auto same = std::find_if(expected.begin(), expected.end(), [&](const qd::Vec3R& e) {
        // The differences are not reduced by lattice translations, so an image must lie in the
        // same cell as the reference one and not merely be equivalent to it.
        float d = 0.0f;
        for (std::size_t i = 0; i < 3; ++i) d += std::fabs(e[i] - r[i]);
        return d < 3.0e-6f;
      });
      // Must stop the test here, since erasing the end iterator below is undefined.
      ASSERT_NE(same, expected.end()) << line;
      expected.erase(same);
    }
  }
}

// Log, configuration and movie files of one searched phase: headers,
// a temperature, two cycles; the labels in the first frame only. A value
// of the log too wide for four decimals in its ten columns (the specific
// heat of a cold temperature, a cost far off) takes an exponent there.
TEST_F(Anneal_Files, LogConfigurationAndMovieFiles) {
  qd::Pcr_Pat(1).LST2 = 6;
  // The movie header announces the product, 120 temperatures times 40 cycles = 4800 frames,
  // whatever number is written afterwards.
  qd::Pcr.NumTemps = 120;
  qd::Pcr.NCyclM = 40;
  qd::Phase(1).Nat = 2;
  gs::Open_SA_Files(1);
  gs::Write_SA_Phase_Headers(1, 1, 2);
  const std::vector<float> x{0.1879f, 0.1671f};
  // Each call adds one line to the configuration file and one frame to the movie. The second call
  // differs only in its cost, so both frames show the same positions.
  gs::Write_SA_Cycle(1, 1, 0, 1, 20.0f, 35.25f, x);
  gs::Write_SA_Cycle(1, 1, 0, 1, 20.0f, 30.5f, x);
  const std::vector<float> means{0.19f, 0.17f}, spreads{0.01f, 0.02f}, steps{0.5f, 0.25f};
  // Mean_Abs_Change and Evaluations are left at their defaults; the log file has no column for
  // them.
  const gs::SA_Temperature t{.NT = 1,
                             .Temp = 20.0f,
                             .Mean_Cost = 31.5f,
                             .Accepted = 62.5f,
                             .Mean_Step = 0.375f,
                             .Cp = 1.25f,
                             .Means = means,
                             .Spreads = spreads,
                             .Steps = steps};
  gs::Write_SA_Temperature(t, "<R-factor(F2)> ");
  gs::SA_Temperature cold = t;
  cold.NT = 2;
  cold.Temp = 0.01f;
  // With four decimals this is -12345.5000, eleven characters, so it is written as -0.123E+05. The
  // specific heat below, 191898.86, overflows in the same way and becomes 0.192E+06.
  cold.Mean_Cost = -12345.5f;
  // The limit case that still fits: the nearest single-precision number prints as 99999.9922,
  // exactly ten characters, and keeps its fixed form although it then touches the column before
  // it.
  cold.Accepted = 99999.99f;
  cold.Cp = 191898.86f;
  gs::Write_SA_Temperature(cold, "<R-factor(F2)> ");
  // The files are read back only after closing, when everything written has reached them.
  gs::Close_SA_Files();
  EXPECT_FALSE(records::File_Exists("simann.qst"));  // Ls2 6 writes no viewer file

  EXPECT_EQ(Bytes("job.anl"),
            "! Simulated Anneling Run from Quandrel 2000\n"
            "! PbSO4 neutron                 \n"
            "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp     X_Pb      Z_Pb    \n"
            "   1   20.0000   31.5000   62.5000    0.3750    1.2500    0.1900    0.1700\n"
            "   2    0.0100-0.123E+0599999.9922    0.3750 0.192E+06    0.1900    0.1700\n");
  // The parameter columns hold the values passed with the cycle, where the log has the means of
  // the temperature.
  EXPECT_EQ(Bytes("job.cfg"),
            "! Simulated Anneling Run from Quandrel 2000\n"
            "! NT    Temp   R-optimum  X_Pb      Z_Pb    \n"
            "   1   20.0000   35.2500    0.1879    0.1671\n"
            "   1   20.0000   30.5000    0.1879    0.1671\n");
  // Frames without labels keep the 16 columns as blanks, so the lines have the same length in all
  // frames.
  const std::string blank_label(16, ' ');
  // Both sites lie on the mirror, hence four lines each. The second Pb image is (x + 1/2, y, 1/2 -
  // z) = (0.6879, 0.25, 0.3329); its last printed digits come from single-precision arithmetic, so
  // even a reordered sum can change this text.
  EXPECT_EQ(Bytes("job.snl"),
            "   Quandrel Simulated Annealing for: PbSO4 search\n"
            "NFRAMES 4800\n"
            "CELL    8.4820004   5.3979998   6.9590001  90.0000000  90.0000000  90.0000000\n"
            "LATT P\n"
            "Crystal Structure \n"
            "   \n"
            "    0.18790001    0.25000000    0.16710000          PB    Pb        \n"
            "    0.68789959    0.25000000    0.33290005          PB    Pb        \n"
            "    0.81210041    0.75000000    0.83290005          PB    Pb        \n"
            "    0.31210041    0.75000000    0.66709995          PB    Pb        \n"
            "    0.06530000    0.25000000    0.68430001          S     S         \n"
            "    0.56529999    0.25000000    0.81569958          S     S         \n"
            "    0.93470001    0.75000000    0.31569958          S     S         \n"
            "    0.43470001    0.75000000    0.18429947          S     S         \n"
            "   \n"
            "    0.18790001    0.25000000    0.16710000          " +
                blank_label + "\n" + "    0.68789959    0.25000000    0.33290005          " + blank_label +
                "\n" + "    0.81210041    0.75000000    0.83290005          " + blank_label + "\n" +
                "    0.31210041    0.75000000    0.66709995          " + blank_label + "\n" +
                "    0.06530000    0.25000000    0.68430001          " + blank_label + "\n" +
                "    0.56529999    0.25000000    0.81569958          " + blank_label + "\n" +
                "    0.93470001    0.75000000    0.31569958          " + blank_label + "\n" +
                "    0.43470001    0.75000000    0.18429947          " + blank_label + "\n");
  // The means and spreads of the temperature are the parameters' averages.
  EXPECT_FLOAT_EQ(Arr.VALX(1), 0.19f);
  EXPECT_FLOAT_EQ(Arr.SVALX(2), 0.02f);

  // Ls2 4: the viewer file of the phase is rewritten after each cycle.
  qd::Pcr_Pat(1).LST2 = 4;
  // The run above left no simann.qst, so the file read below comes from this one. Its space group
  // is on the third line, not on the second as for the symmetry-mode phase.
  gs::Open_SA_Files(1);
  gs::Write_SA_Cycle(1, 1, 0, 1, 20.0f, 30.5f, x);
  gs::Close_SA_Files();
  const std::vector<std::string> viewer = Lines("simann.qst");
  ASSERT_GE(viewer.size(), 3u);
  EXPECT_EQ(viewer[2], "SPACEG P n m a             ");
}

// The screen and listing lines of a search: start, one temperature, the
// best configurations (a rank never filled is said to be, and ends the list).
TEST_F(Anneal_Files, ReportsOnScreenAndListings) {
  // Parameters are printed in groups of eight, so nine give a full group and a second one with a
  // single column.
  qd::Pcr.NRELL = 9;
  for (int32_t i = 1; i <= 9; ++i) {
    Arr.ILI(i) = i;
    // Longer than a column on purpose: the reports cut the names to eight characters, as in
    // Par_1_lo.
    Arr.NAMPAR(i) = "Par_" + std::to_string(i) + "_long_name";
  }
  qd::Pcr.Nsolu = 2;
  qd::Pcr.Num_Ref = 120;
  gs::SOLCOST = {};
  gs::SOLCOST[0] = 1.234f;
  // This cost marks a rank that was not filled. The report then prints no parameters for it, only
  // the closing line for rank 2 and after.
  gs::SOLCOST[1] = 9.9999e34f;
  for (int32_t i = 1; i <= 9; ++i) {
    Arr.SOLUC(i, 1) = 0.1f * static_cast<float>(i);
    Arr.SOLUC(i, 2) = 0.0f;
  }
  // The reports write to units 7 and 8 without opening them, so both must be open before the first
  // call.
  ASSERT_EQ(Open_New(7, "job.out"), 0);
  ASSERT_EQ(Open_New(8, "job.sum"), 0);
  const std::vector<float> x{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  gs::Write_SA_Start(12.5f, x);
  const gs::SA_Temperature t{.NT = 3,
                             .Temp = 16.2f,
                             .Mean_Cost = 11.0f,
                             .Accepted = 40.0f,
                             .Mean_Step = 0.2f,
                             .Cp = 0.5f,
                             .Mean_Abs_Change = 2.5f,
                             .Evaluations = 1080,
                             .Means = x,
                             .Spreads = x,
                             .Steps = x};
  gs::Write_SA_Temperature(t, "<R-factor(F2)> ");
  gs::Write_SA_Best(1, "<R-factor(F2)> ");
  records::Close(7);
  records::Close(8);

  const std::vector<std::string> screen = vdl::messages::Recorded_Lines();
  // The screen gets a single line for the temperature, whereas the listings add the averages,
  // sigmas and steps. Its blank lines hold two spaces, those of the listings nothing.
  const std::vector<std::string> expected_screen = {
      "  ",
      " =>  **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****",
      "  ",
      " => Initial configuration cost:    12.50",
      " => Initial configuration state vector:",
      " =>    Par_1_lo Par_2_lo Par_3_lo Par_4_lo Par_5_lo Par_6_lo Par_7_lo Par_8_lo",
      " =>           1        2        3        4        5        6        7        8",
      " =>      0.1000   0.2000   0.3000   0.4000   0.5000   0.6000   0.7000   0.8000",
      " =>    Par_9_lo",
      " =>           9",
      " =>      0.9000",
      " => NT:   3 Temp: 16.2000 (%Acc): 40.0000  <Step>:  0.2000  <R-factor(F2)> : 11.0000",
      "  ",
      " => BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:       1",
      " =>  -> Configuration parameters (   120 reflections):",
      "  ",
      " =>  Sol#: 1 <R-factor(F2)>:    1.234 ::",
      " =>    Par_1_lo Par_2_lo Par_3_lo Par_4_lo Par_5_lo Par_6_lo Par_7_lo Par_8_lo",
      " =>           1        2        3        4        5        6        7        8",
      " =>      0.1000   0.2000   0.3000   0.4000   0.5000   0.6000   0.7000   0.8000",
      " =>    Par_9_lo",
      " =>           9",
      " =>      0.9000",
      "  ",
      " =>  Sol#: 2 and after: no configuration found",
  };
  EXPECT_EQ(screen, expected_screen);

  const std::vector<std::string> listing = Lines("job.out");
  EXPECT_EQ(listing, Lines("job.sum"));
  // The start report takes 12 lines: five of heading, two groups of three rows and a closing
  // blank.
  const std::vector<std::string> head(listing.begin(), listing.begin() + 12);
  const std::vector<std::string> expected_head = {
      "",
      " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****",
      "",
      " => Initial configuration cost:    12.50",
      " => Initial configuration state vector: ",
      "   Par_1_lo Par_2_lo Par_3_lo Par_4_lo Par_5_lo Par_6_lo Par_7_lo Par_8_lo",
      "          1        2        3        4        5        6        7        8",
      "     0.1000   0.2000   0.3000   0.4000   0.5000   0.6000   0.7000   0.8000",
      "   Par_9_lo",
      "          9",
      "     0.9000",
      "",
  };
  EXPECT_EQ(head, expected_head);
  const std::vector<std::string> temperature(listing.begin() + 12, listing.begin() + 16);
  const std::vector<std::string> expected_temperature = {
      " => NT:   3 Temp: 16.2000 (%Acc): 40.0000  <Step>:  0.2000  <R-factor(F2)> : 11.0000",
      "   Abs|R-F|:    2.5000     Cp:   0.50000E+00     Num-RF-Evaluations:       1080",
      " => Average value of parameters, sigmas and steps:",
      "   Par_1_lo Par_2_lo Par_3_lo Par_4_lo Par_5_lo Par_6_lo Par_7_lo Par_8_lo",
  };
  EXPECT_EQ(temperature, expected_temperature);
  // Names, numbers and three lists, in two groups.
  const std::vector<std::string> best(listing.begin() + 16 + 4 + 5, listing.begin() + 16 + 4 + 5 + 7);
  // This block begins at index 25: 12 lines of the start, 3 of the temperature heading and two
  // groups of 5 rows. The parameter rows after the heading are compared on the screen output only.
  const std::vector<std::string> expected_best = {
      "",
      "     BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:  1",
      "",
      " -> Configuration parameters (   120 reflections):",
      "",
      "",
      " Sol#: 1 <R-factor(F2)>:    1.234 :: ",
  };
  EXPECT_EQ(best, expected_best);
}

// The profile of the best configuration, on profile points only.
TEST_F(Anneal_Files, ProfileOfTheBestConfiguration) {
  qd::spr_file::Spr_Records.assign(2, {});
  qd::spr_file::Spr_Records[0].V1 = 10.0f;  // observed
  qd::spr_file::Spr_Records[0].V3 = 9.0f;   // calculated
  // The level is added to both curves before printing: 10 + 1 = 11 observed and 9 + 1 = 10
  // calculated, with the level itself in the last column.
  qd::spr_file::Spr_Records[0].V4 = 1.0f;   // level
  qd::spr_file::Spr_Records[0].V5 = 0.25f;  // abscissa
  // Only the abscissa is set, so this point prints zeros in the other three columns.
  qd::spr_file::Spr_Records[1].V5 = 0.5f;
  qd::spr_file::Spr_Count = 2;
  // Each pass replaces job.out, so the text compared below is that of the last one, IOT -1; the
  // order of the two values matters.
  for (const int32_t iot : {0, -1}) {
    qd::Pcr_Pat(1).IOT = iot;
    ASSERT_EQ(Open_New(7, "job.out"), 0);
    gs::Write_SA_Profile(1);
    records::Close(7);
  }
  EXPECT_EQ(Bytes("job.out"),
            "\n\n" + std::string(92, '-') +
                "\n--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING "
                "---\n" +
                std::string(92, '-') + "\n\n\n" +
                "       0.25000      11.00000      10.00000       1.00000\n"
                "       0.50000       0.00000       0.00000       0.00000\n");
}

}  // namespace
