// The refinement inputs: the EXPERIMENTAL section, the background-pattern
// files, the numbering of the refinement codes and the names through which
// refined values reach the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"
#include "lmnr_text.hpp"

namespace {

using namespace lmnr_text;

// This text must match the base file exactly, line break included, because With looks it up
// literally to put the refinement section in its place.
const std::string Simulation = "SIMULATION\nPOWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5\n";
// The text ends with the EXPERIMENTAL header, so whatever a test appends is read as the content of
// that section.
const std::string Lma =
    "LMA\nCORRMAX 50\nMAXFUN 100\nTOL 0.0001\nNPRINT 0\nPOWDER 5 120 0.02\nEXPERIMENTAL\n";

std::string Refinement(const std::string& experimental) { return With(Simulation, Lma + experimental); }

// Fields are coded in tens: 21 gives parameter 2 with multiplier 1, and 0 leaves a quantity fixed.
// The 11.0 on the FILE line, 21 and 31 on the coefficients and 41 on the first pattern therefore
// number four parameters.
TEST(Experimental, SectionReadsFileBackgroundsAndRegions) {
  ASSERT_TRUE(Read(Refinement(
      "FILE Obs_Data.DAT 1.5 11.0\nFFORMAT xy\nEXCLUDED_REGIONS 2\n0 10\n80 90\nBGRCHEB 3\n! c\n10 0.5 0.1\n"
      "21 31 0\nBGRNUM 5\nBGRPATT b1.dat 0.3 41 b1.hkl\nBGRPATT b2.dat 0.2 0\n")))
      << li::Err_Lmnr_Mess;
  const auto& m = li::model;
  // The observed file keeps the case it was typed in, while the format name xy is stored in upper
  // case.
  EXPECT_EQ(m.obs_file, "Obs_Data.DAT");
  EXPECT_EQ(m.file_format, "XY");
  EXPECT_FLOAT_EQ(m.scale_factor, 1.5f);
  // Each region line is split over two parallel lists, so 0 10 and 80 90 become the lows 0, 80 and
  // the highs 10, 90.
  EXPECT_EQ(m.excl_low, (std::vector<float>{0.0f, 80.0f}));
  EXPECT_EQ(m.excl_high, (std::vector<float>{10.0f, 90.0f}));
  EXPECT_EQ(m.N_Cheb_Coeffs, 3);
  // The coefficients 10, 0.5 and 0.1 take up entries 17 to 19 of gen_values and the two pattern
  // scales entries 20 and 21, which makes 22 general parameters.
  EXPECT_FLOAT_EQ(m.gen_values[18], 0.5f);
  EXPECT_EQ(m.N_Bgr_Patterns, 2);
  EXPECT_EQ(m.N_Gen_Params, 22);
  // The second BGRPATT line names no reflection file but still gets an entry, which keeps this
  // list in step with the patterns.
  EXPECT_EQ(m.Bgr_Hkl_File, (std::vector<std::string>{"b1.hkl", ""}));
  EXPECT_FLOAT_EQ(m.gen_values[21], 0.2f);
  // Numbered: Scale (1), ChebCoeff_01 (2), ChebCoeff_02 (3), Bkg_Scale_01 (4).
  ASSERT_EQ(li::N_Params, 4);
  EXPECT_EQ(li::refined.names,
            (std::vector<std::string>{"Scale_Factor", "ChebCoeff_01", "ChebCoeff_02", "Bkg_Scale_01"}));
  // The list counts from zero, so parameter 4 is entry 3 and starts from the 0.3 of the first
  // BGRPATT line.
  EXPECT_FLOAT_EQ(li::refined.param_values[3], 0.3f);
}

// Each section breaks one rule, and only a piece of the message is compared. The counts cover both
// ends of a range, such as BGRCHEB 0 and 25, and lists that stop early, such as EXPSTREAK 2
// followed by a single streak file.
TEST(Experimental, FaultsAreRefused) {
  const std::string base = "FILE obs.dat 1 0\nFFORMAT XY\n";
  struct Case {
    std::string section, message;
  };
  const std::vector<Case> cases = {
      {"FILE obs.dat 1 0\nBGRINTER bgr.dat\n", "background calculation missing"},
      {base + "BGRNUM 2\n", "background calculation missing"},
      {base + "BGRINTER b\nEXCLUDED_REGIONS 2\n0 ten\n", "excluded region number   1"},
      {base + "BGRINTER b\nEXCLUDED_REGIONS 0\n", "number of excluded regions"},
      {base + "BGRCHEB 25\n", "Chebychev"},
      {base + "BGRCHEB 0\n", "Chebychev"},
      {base + "BGRCHEB 2\n1 2\n", "Chebychev instruction"},
      {base + "EXPSTREAK 0 1 0\n", "streaks must be positive"},
      {base + "EXPSTREAK 2 1 0\ns1.dat 0 0\n", "experimental streak"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Read(Refinement(c.section))) << c.section;
    EXPECT_NE(li::Err_Lmnr_Mess.find(c.message), std::string::npos) << c.section << li::Err_Lmnr_Mess;
  }
  // Sixteen patterns are both announced and supplied, so the limit of 15 is what refuses the
  // section and not a missing line.
  std::string many = base + "BGRNUM 16\n";
  for (int k = 0; k < 16; ++k) many += "BGRPATT p.dat 1 0\n";
  EXPECT_FALSE(Read(Refinement(many)));
  EXPECT_NE(li::Err_Lmnr_Mess.find("at most 15"), std::string::npos);
  // A BGRINTER name reaches the background reader in upper case.
  ASSERT_TRUE(Read(Refinement(base + "BGRINTER bgr.dat\n")));
  EXPECT_EQ(li::model.bgr_file, "BGR.DAT");
}

TEST(Experimental, StreakFilesReplaceTheStreakLine) {
  // This section has no FILE or background line and is still accepted. The comment between the two
  // streak lines is skipped and does not count as one of them.
  ASSERT_TRUE(Read(Refinement("EXPSTREAK 2 2.0 0\n s00.dat 0 0\n! c\n s10.dat -1 10\nFFORMAT XY\n")));
  const auto& m = li::model;
  EXPECT_TRUE(m.exp_streak);
  EXPECT_EQ(m.adapt_quad, 1);
  EXPECT_EQ(m.streak_file, (std::vector<std::string>{"s00.dat", "s10.dat"}));
  EXPECT_EQ(m.h_streak[1], -1);
  EXPECT_EQ(m.k_streak[1], 10);
  // The list has one more entry than there are streak files: three for two.
  EXPECT_EQ(m.streak_start.size(), 3u);
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// reader opens the file.
void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// The first line of a pattern file is not part of the intensities, and the rest is read as one run
// of numbers wherever the lines break: 1 2, 3 and 4 5 give five values. In the reflection file
// three heading lines are passed over, and indices may be separated by commas or blanks.
TEST(Experimental, BackgroundPatternFiles) {
  const std::string base = "FILE obs.dat 1 0\nFFORMAT XY\nBGRNUM 2\n";
  Write("l3_bg1.dat", "1 2 3\n1 2\n3\n4 5\n");
  Write("l3_bg2.dat", "0 0 0\n9 8 7 6 5\n");
  Write("l3_bg1.hkl", "h1\nh2\nh3\n1 0 0 6 1.0 20.5\n0,0,2 2 1.0 30.25\n");
  Write("l3_bg3.dat", "0 0 0\n1 2 3\n");
  ASSERT_TRUE(Read(Refinement(base + "BGRPATT l3_bg1.dat 1 0 l3_bg1.hkl\nBGRPATT l3_bg2.dat 1 0\n")));
  // Read has to come first, since it takes the file names from the BGRPATT lines. The argument is
  // the number of intensities wanted from each file.
  ASSERT_TRUE(li::Read_Background_Patterns(5)) << li::Err_Lmnr_Mess;
  EXPECT_EQ(li::Bgr_Intensities[0], (std::vector<float>{1, 2, 3, 4, 5}));
  EXPECT_EQ(li::Bgr_Intensities[1], (std::vector<float>{9, 8, 7, 6, 5}));
  // The first pattern has two reflections, and the second, which has no reflection file, has a
  // count of 0.
  EXPECT_EQ(li::Bgr_Reflections.count, (std::vector<int32_t>{2, 0}));
  EXPECT_FLOAT_EQ(li::Bgr_Reflections.two_theta[0][1], 30.25f);
  EXPECT_EQ(li::Bgr_Reflections.hkl[0][1][2], 2);
  // Short and missing files are refused naming them.
  ASSERT_TRUE(Read(Refinement(base + "BGRPATT l3_bg3.dat 1 0\n")));
  EXPECT_FALSE(li::Read_Background_Patterns(5));
  EXPECT_NE(li::Err_Lmnr_Mess.find("l3_bg3.dat holds 3 intensities"), std::string::npos) << li::Err_Lmnr_Mess;
  ASSERT_TRUE(Read(Refinement(base + "BGRPATT l3_none.dat 1 0\n")));
  EXPECT_FALSE(li::Read_Background_Patterns(5));
  EXPECT_NE(li::Err_Lmnr_Mess.find("l3_none.dat cannot be opened"), std::string::npos);
  for (const char* f : {"l3_bg1.dat", "l3_bg2.dat", "l3_bg1.hkl", "l3_bg3.dat"}) std::remove(f);
}

// A powder pattern laminar simulated serves as a background pattern: its
// "!" line naming the file comes before the range line.
TEST(Experimental, LaminarsOwnPatternIsABackgroundPattern) {
  // The name on a BGRPATT line holds 20 characters: the file is read from
  // here.
  std::filesystem::copy_file(std::string(QS_TEST_DATA) + "/zns_bgr.dat", "l3_zns_bgr.dat",
                             std::filesystem::copy_options::overwrite_existing);
  // The file is named without a directory, which keeps the name within the field.
  ASSERT_TRUE(Read(Refinement("FILE obs.dat 1 0\nFFORMAT XY\nBGRNUM 1\nBGRPATT l3_zns_bgr.dat 1 0\n")));
  EXPECT_TRUE(li::Read_Background_Patterns(11)) << li::Err_Lmnr_Mess;
  EXPECT_EQ(li::Bgr_Intensities[0], (std::vector<float>{14, 18, 22, 15, 18, 18, 23, 23, 57, 385, 46}));
  std::remove("l3_zns_bgr.dat");
}

// The codes of the cell line (a, b, c, gamma) of the base file.
std::string Cell_Codes(const std::string& codes) {
  // The CELL line is part of the searched text because With changes the first match, and a bare
  // line of four zeros would already match the end of the GAUSSIAN code line. The scale code is 0
  // too, so only the cell codes number parameters.
  return With("CELL  2.46 2.46 6.70 120\n 0 0 0 0\n", "CELL  2.46 2.46 6.70 120\n " + codes + "\n",
              Refinement("FILE obs.dat 1 0\nFFORMAT XY\nBGRINTER b\n"));
}

// Equal codes share a parameter: 11.0 twice gives one parameter with two names. Codes 31 and 51
// give two parameters, not five, with cell_c listed before cell_a, so the names need not follow
// the order of the cell line. A negative code gives a negative multiplier, as -31.5 gives -1.5,
// and 0.001 refines nothing.
TEST(Parameters, CodesAreNumberedWithoutGaps) {
  struct Case {
    std::string codes;
    int32_t n;
    std::vector<std::string> names;
    std::vector<float> multipliers;
  };
  const std::vector<Case> cases = {
      {"11.0 11.0 0 0", 1, {"cell_a", "cell_b"}, {1, 1}},
      {"31.0 0 51.0 0", 2, {"cell_c", "cell_a"}, {1, 1}},
      {"21.0 1.0 0 0", 2, {"cell_b", "cell_a"}, {1, 1}},
      {"2.5 0.5 0.001 -31.5", 3, {"cell_a", "cell_b", "cell_gamma"}, {1.5f, 0.5f, -1.5f}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Read(Cell_Codes(c.codes))) << c.codes << li::Err_Lmnr_Mess;
    EXPECT_EQ(li::N_Params, c.n) << c.codes;
    EXPECT_EQ(li::refined.names, c.names) << c.codes;
    EXPECT_EQ(li::refined.multipliers, c.multipliers) << c.codes;
  }
  // A code too large for a parameter number is refused, naming its line's
  // quantities and the field.
  EXPECT_FALSE(Read(Cell_Codes("11.0 1e7 0 0")));
  EXPECT_NE(li::Err_Lmnr_Mess.find("codes of the cell parameters (line "), std::string::npos)
      << li::Err_Lmnr_Mess;
  EXPECT_NE(li::Err_Lmnr_Mess.find("field 2, '1e7', is a refinement code not below 1000000"),
            std::string::npos)
      << li::Err_Lmnr_Mess;
  // One beyond the reals is no number at all.
  EXPECT_FALSE(Read(Cell_Codes("11.0 0 0 1e39")));
  EXPECT_NE(li::Err_Lmnr_Mess.find("field 4, '1e39', is not a number"), std::string::npos)
      << li::Err_Lmnr_Mess;
}

TEST(Parameters, NamesDesignateTheirQuantities) {
  ASSERT_TRUE(
      Read(With("ATOM C 1 1/3 2/3 0.25 0.5 1/2\n 0 0 0 0 0\n", "ATOM C 1 1/3 2/3 0.25 0.5 1/2\n 1 0 0 0 0\n",
                With("LT 1/3 0 0 1\n 0 0 0 0\nLT 2/3 1/3 2/3 1\n 0 0 0 0\n",
                     "LT 1/3 0 0 1\n 0 0 0 0\nLT 2/3 1/3 2/3 1\n 1 0 0 0\n",
                     Refinement("FILE obs.dat 1 0\nFFORMAT XY\nBGRINTER b\n")))))
      << li::Err_Lmnr_Mess;
  EXPECT_EQ(li::refined.names, (std::vector<std::string>{"pos_x0101", "alpha0102"}));
  // Each name is looked up and turned back into text, including names of quantities that this
  // input does not refine.
  for (const char* name : {"pos_x0101", "Occ0101", "alpha0102", "FW_310201", "cell_gamma", "U"})
    EXPECT_EQ(li::Quantity_Name(li::Find_Quantity(name)), name) << name;
  EXPECT_EQ(li::Find_Quantity("pos_x0103").family, -1);  // no layer 3
  // A family of -1 means that nothing was found. This input uses BGRINTER and so has no Chebychev
  // coefficients.
  EXPECT_EQ(li::Find_Quantity("ChebCoeff_01").family, -1);
  // Stored into both the input tables and the kernel (coordinates 2 pi times
  // once scaled; gamma in radians).
  laminar::kernel::setup.atoms_scaled = true;
  // The names are set by hand and pair by position with the values passed next, so both lists must
  // have the same length and order.
  li::refined.names = {"pos_x0101", "alpha0102", "cell_gamma", "Scale_Factor"};
  li::Apply_Refined_Values({0.25f, 0.75f, 90.0f, 2.0f});
  EXPECT_NEAR(laminar::kernel::layer.atom_pos[0][0][0], 0.25 * 6.283185307179586, 1e-7);
  EXPECT_NEAR(li::model.layer.atom_pos[0][0][0], 0.25, 1e-7);
  EXPECT_FLOAT_EQ(li::model.atom_values[0][0][0], 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(laminar::kernel::stacking.alpha[0][1]), 0.75f);
  EXPECT_NEAR(laminar::kernel::layer.cell_gamma, 1.5707963, 1e-6);
  EXPECT_FLOAT_EQ(laminar::kernel::calculation.Scale_Factor, 2.0f);
  EXPECT_FLOAT_EQ(li::model.scale_factor, 2.0f);
  // The kernel setup is shared by all tests in the program, so the flag is put back for those that
  // run later.
  laminar::kernel::setup.atoms_scaled = false;
}

// A probability shifted past 0 or 1 is calculated at its reflection inside
// [0, 1] while the fit runs and kept at the bound when its shifts are
// applied; other quantities take any value.
TEST(Parameters, ProbabilitiesStayWithinZeroAndOne) {
  // Codes 11 and -11 tie the two probabilities to parameter 1 with opposite signs, so a shift
  // moves them by equal and opposite amounts. Code 21 gives ty0102 its own parameter, as a
  // quantity that is not a probability.
  ASSERT_TRUE(Read(With("LT 1/3 0 0 1\n 0 0 0 0\nLT 2/3 1/3 2/3 1\n 0 0 0 0\n",
                        "LT 1/3 0 0 1\n 11 0 0 0\nLT 2/3 1/3 2/3 1\n -11 0 21 0\n",
                        Refinement("FILE obs.dat 1 0\nFFORMAT XY\nBGRINTER b\n"))))
      << li::Err_Lmnr_Mess;
  ASSERT_EQ(li::refined.names, (std::vector<std::string>{"alpha0101", "alpha0102", "ty0102"}));
  std::vector<float> values = {-0.25f, 1.25f, -0.25f};
  li::Reflect_Probabilities(values);
  // Reflection at a bound turns -0.25 into 0.25 and 1.25 into 2 - 1.25 = 0.75, while ty0102 keeps
  // its -0.25.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, -0.25f}));
  values = {2.5f, -3.25f, 7.0f};
  li::Reflect_Probabilities(values);
  // Values further out fold repeatedly with period 2: 2.5 becomes 0.5, and -3.25 goes through 3.25
  // and 1.25 to 0.75.
  EXPECT_EQ(values, (std::vector<float>{0.5f, 0.75f, 7.0f}));
  // Parameter 1 from 1/3 to 1/3 + 0.75: alpha0101 past 1, alpha0102 past 0.
  const std::vector<li::Held_Probability> held = li::Apply_Parameter_Shifts({1.0f, 0.5f}, {0.25f, 0.0f});
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].entry, 0);
  // A held entry reports the value before it was bounded, here about 1.083, and about -0.083 for
  // the other.
  EXPECT_NEAR(held[0].shifted, 1.0f / 3.0f + 0.75f, 1e-6);
  EXPECT_EQ(held[1].entry, 1);
  EXPECT_NEAR(held[1].shifted, 2.0f / 3.0f - 0.75f, 1e-6);
  // The bounds are stored exactly, in the refined values as well as the input tables and the
  // kernel, whereas ty0102 moves on to about 1.167.
  EXPECT_EQ(li::refined.values[0], 1.0f);
  EXPECT_EQ(li::refined.values[1], 0.0f);
  EXPECT_NEAR(li::refined.values[2], 2.0f / 3.0f + 0.5f, 1e-6);
  EXPECT_EQ(li::model.trans_values[0][0][0], 1.0f);
  EXPECT_EQ(laminar::kernel::stacking.alpha[0][1], 0.0);
}

}  // namespace
