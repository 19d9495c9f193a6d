// Branches of the reader shown on small changes of the PbSO4 files: what the
// state holds after a reading that succeeds.
#include <gtest/gtest.h>

#include <fstream>

#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "reader_fixture.hpp"

namespace {

namespace fmt = vdl::strings;
using fixture::Edit;

// Texts collected by Record. The vector stands at namespace scope because Record takes nothing but
// the text and is stored in qd::Print_Message, so it can reach no local of a test. The tests that
// check it share it and clear it before their reading, or the messages of an earlier test would be
// compared too.
std::vector<std::string> Messages;
// Makes a string of its own from the view, so the message can still be compared after the reading
// that passed it has ended.
void Record(std::string_view text) { Messages.emplace_back(text); }

void Read_Single(const std::vector<Edit>& edits,
                 const std::vector<std::pair<std::string, std::string>>& files = {}) {
  fixture::Read_Text(fixture::Edited(fixture::Fixture_Text("pbso4_single.pcr"), edits), {"neutron.dat"},
                     files);
}

// The same for the multi-pattern file. Here the data names are the caller's choice: an empty list
// leaves the control file naming data that cannot be found, which the missing-file test needs.
void Read_Multi(const std::vector<Edit>& edits, const std::vector<std::string>& data = {"neutron.dat"}) {
  fixture::Read_Text(fixture::Edited(fixture::Fixture_Text("pbso4.pcr"), edits), data);
}

// Joins the message lines that count says are set, one per row. It is mostly printed beside a
// failed check, so that a refused reading tells its reason; the plot test also searches it for a
// phrase without depending on which line holds it.
std::string Message() {
  std::string m;
  for (std::int32_t k = 0; k < fmt::FindFMT_Message.count; ++k) m += fmt::FindFMT_Message.lines[k] + "\n";
  return m;
}

// The extension starts at the last dot behind the last separator and keeps at most six characters,
// the dot included: ".xrdml" just fits, while "a.toolongext" gives ".toolo". The name is what
// stands before that dot, uncut. The dot of the folder in "run.1/x" starts no extension, so the
// name stays whole and the extension is empty.
TEST(Branches, DataFileNamesSplitAfterTheLastSeparator) {
  const struct {
    const char* text;
    const char* name;
    const char* ext;
  } cases[] = {{"../data/x.dat", "../data/x", ".dat"},
               {"x.tar.gz", "x.tar", ".gz"},
               {"run.1/x", "run.1/x", ""},
               {"x", "x", ""},
               {"pbso4.xrdml", "pbso4", ".xrdml"},
               {"a.toolongext", "a", ".toolo"}};
  for (const auto& c : cases) {
    std::string name, ext;
    qd::pcr_reader::Split_Data_File_Name(c.text, name, ext);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(ext, c.ext) << c.text;
  }
}

TEST(Branches, MultiPatternHeader) {
  // Weights are normalised over the refined patterns; the reading then ends
  // at the end of the file, after the weights are set.
  fixture::Read_Text("COMM three patterns\nNPATT      3       1 0 1\nW_PAT   1 1 2\n");
  // The text stops after the W_PAT line, so the read for the job line meets the end of the file
  // (-1). Dim and Pcr_Pat still hold what the first three lines set, which is all that is checked
  // here.
  EXPECT_EQ(fmt::FindFMT_Error, -1);
  EXPECT_EQ(qd::Dim.NPATT, 3);
  // The flags 1 0 1 refine patterns 1 and 3, so the divisor is 1 + 2 = 3. Pattern 2 adds nothing
  // to that sum, yet its own weight is divided by it as well and becomes 1/3.
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(1).Pattern_Weight, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(2).Pattern_Weight, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(3).Pattern_Weight, 2.0f / 3.0f);
  EXPECT_EQ(qd::Pcr_Pat(2).Pattern_Flag, 0);

  fixture::Read_Text("COMM no pattern refined\nNPATT      2       0 0\nW_PAT   1 1\n");
  // With both flags 0 no weight enters the sum. A sum of zero cannot be divided by, so the header
  // is refused with the reader's own code 100 instead of -1 for the end of the file.
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " The weights (W_PAT) of the refined patterns add up to zero");

  // The count and the flags are words, in whatever columns tabs or single
  // blanks put them.
  for (const char* header : {"NPATT\t3\t1\t0\t1\t<-\tFlags", "NPATT 3 1 0 1 <- Flags"}) {
    fixture::Read_Text("COMM\n" + std::string(header) + "\nW_PAT   1 1 2\n");
    EXPECT_EQ(fmt::FindFMT_Error, -1) << header << ": " << Message();
    EXPECT_EQ(qd::Dim.NPATT, 3) << header;
    // The flags are again 1 0 1. Pattern 2 at 0 and pattern 3 at 1 show that the values were taken
    // in order and that the words behind them, "<-" and "Flags", disturbed nothing.
    EXPECT_EQ(qd::Pcr_Pat(2).Pattern_Flag, 0) << header;
    EXPECT_EQ(qd::Pcr_Pat(3).Pattern_Flag, 1) << header;
  }

  fixture::Read_Text("COMM\nNPATT 81\n");
  // A count of 81 is refused on the header line itself: the counter still stands at 2, so no
  // further line was taken on the strength of that count.
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Line, 2);

  // "Npatt" is not the header: the line is read as the job line.
  fixture::Read_Text("COMM\nNpatt 1 1\n");
  // The header test minds upper and lower case. The rejected line is taken again as the job line,
  // and the counter stays at 2 because a line given back is uncounted before it is counted anew.
  // Code 7 is the invalid character met in "Npatt", where a number belongs.
  EXPECT_TRUE(qd::Pcr.Single_Pattern_Layout);
  EXPECT_EQ(fmt::FindFMT_Line, 2);
  EXPECT_EQ(fmt::FindFMT_Error, 7) << Message();
}

TEST(Branches, MissingDataFileOfAMultiPatternFile) {
  Read_Multi({}, {});
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " The data file: neutron.dat does not exist! -> Pattern#  1");
  EXPECT_EQ(fmt::FindFMT_Line, 10);
  // A name without a dot looks for .dat, then .int.
  Read_Multi({{10, 1, {"neutron"}}}, {});
  // Both extensions were tried without success, and the message names the second of them, .int.
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " The data file: neutron.int does not exist! -> Pattern#  1");
  // Now neutron.dat exists, so the first try succeeds; the extension found is kept in Data_Ext
  // although the control file does not write it.
  Read_Multi({{10, 1, {"neutron"}}}, {"neutron.dat"});
  EXPECT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Pcr_Pat(1).Data_Ext, ".dat");
}

// The edits have to agree with one another. The job line asks for three background points and one
// excluded region, hence the four lines put in at 14; the three lines from 19, the place of the
// polynomial background, go out. The lines put in at 56 are wanted only because the Ratio is
// negative.
TEST(Branches, InstrumentLineLimitsAndBackgroundPoints) {
  // Wdt 2, Ratio -0.5, muR -1.2, Bkpos 0; three background points with a
  // VARY backgd line, the second inside an excluded region.
  Read_Single({{4, 1, {"   1   5   1   3   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0"}},
               {10, 1, {" 1.909 1.909 -0.5 0.0 2.0 0.0 -1.2 30.0 0.0 0.0", "VARY backgd ratio"}},
               {14, 0, {"  20.0 200.0 0.0", "  30.0 210.0 0.0", "  40.0 220.0 0.0", "  25.0 35.0"}},
               {19, 3, {}},
               {56, 0, {"  0.01 0.02 0.03", "  0 0 0"}}});  // widths of the second wavelength
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  const qd::Pattern_Params& p = qd::Pattern(1);
  // The line gives 2.0; the pattern ends up with 3.
  EXPECT_EQ(p.Wdt, 3.0f);
  // The minus sign of Ratio is a switch, not part of the value: the magnitude 0.5 is stored, and
  // the sign survives in Ratio_Negative and Lambda2_Widths, which make the reader expect width
  // lines for the second wavelength.
  EXPECT_EQ(p.Ratio[1], 0.5f);
  EXPECT_TRUE(p.Ratio_Negative);
  EXPECT_EQ(qd::Pcr_Pat(1).Lambda2_Widths, 1);
  EXPECT_FLOAT_EQ(p.muR[0], 1.2f);
  EXPECT_FLOAT_EQ(p.muR[1], 1.2f);  // Ratio between 0 and 1 copies muR
  EXPECT_EQ(p.Iabscor, 4);
  // A Bkpos of 0 on the line is replaced by half the difference of 155.95 and 10.0, that is
  // 72.975.
  EXPECT_FLOAT_EQ(p.Bkpos, (155.95f - 10.0f) * 0.5f);
  EXPECT_EQ(qd::Pattern_Value(14, 1), 200.0f);
  // VARY backgd gives code 1 to the points at 20 and 40 (slots 14 and 16). The point at 30 lies
  // inside the excluded region from 25 to 35, so slot 15 keeps code 0.
  EXPECT_EQ(qd::Pattern_Code(14, 1), 1.0f);
  EXPECT_EQ(qd::Pattern_Code(15, 1), 0.0f);
  EXPECT_EQ(qd::Pattern_Code(16, 1), 1.0f);
  EXPECT_EQ(qd::Pattern_Value(13, 1), 0.5f);
  EXPECT_EQ(qd::Pattern_Code(13, 1), 1.0f);
  EXPECT_TRUE(p.Bkg_Points_Refined);
  // 0.03 is the third value of the first line put in at 56, so this shows that the extra widths
  // were read and stored with the phase.
  EXPECT_EQ(qd::Phase_Value(1, 45, 1), 0.03f);
}

TEST(Branches, VaryAndFixOfThePatternLine) {
  Read_Single({{10, 1, {" 1.909 1.909 0 70 8 0 0 30 0 0", "VARY zero sycos", "FIX zero"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Pcr_Pat(1).Vary_Line, "VARY zero sycos");
  EXPECT_EQ(qd::Pcr_Pat(1).Fix_Line, "FIX zero");
  // Both commands name zero, and FIX prevails: the code 11 that the line gives ends as 0. Slot 2
  // is named by VARY alone and goes from 0 to 1.
  EXPECT_EQ(qd::Pattern_Code(1, 1), 0.0f);  // read 11, fixed
  EXPECT_EQ(qd::Pattern_Code(2, 1), 1.0f);  // read 0, varied
}

// Four commands and sixteen DLIM lines fill the block to exactly twenty, the most a phase may
// hold; twenty-one are refused in the cases test. The block puts 23 lines where one stood, so the
// last line, 55 in the unedited file, is counted as 55 + 22 = 77.
TEST(Branches, CommandsOfAPhase) {
  std::vector<std::string> block = {"PbSO4",
                                    "COMMANDS",
                                    "CONTENT Pb 4 S 4 O 16",
                                    "nn_grid 10 20 30",
                                    "LAYER_B 3",
                                    "! a comment kept as a command"};
  for (int k = 1; k <= 16; ++k) block.push_back("DLIM " + std::to_string(k));
  block.push_back("END COMMANDS");
  Read_Single({{25, 1, block}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  const qd::Phase_Control& ph = qd::Phase(1);
  // Twenty includes the line that begins with "!": inside the block such a line is kept as a
  // command and takes up one of the places, while between data lines it would be passed over.
  EXPECT_EQ(ph.N_Commands, 20);
  // The keyword is recognised in lower case, but the line is kept as it was written.
  EXPECT_EQ(ph.Command_Lines[1], "nn_grid 10 20 30");
  EXPECT_TRUE(ph.Content_Given);
  ASSERT_EQ(qd::Cell_Content.N_Pairs, 3);
  EXPECT_EQ(qd::Cell_Content.Symbol[0], "Pb");
  // The atomic number is not on the CONTENT line; it follows from the symbol, here 8 for O. The
  // count of 16 beside it is the number written after the symbol.
  EXPECT_EQ(qd::Cell_Content.Z[2], 8);
  EXPECT_EQ(qd::Cell_Content.Count[2], 16.0f);
  EXPECT_EQ(ph.NN_Grid, (std::array<std::int32_t, 3>{10, 20, 30}));
  // The letter of LAYER_B gives the axis, 2, and the number behind it the order, 3.
  EXPECT_EQ(ph.Layer_Axis, 2);
  EXPECT_EQ(ph.Layer_Order, 3);
  // The line counter went on over the block.
  EXPECT_EQ(fmt::FindFMT_Line, 55 + 22);
}

TEST(Branches, ReflectionFileOfAProfileMatchingPhase) {
  // Jbt 3 reads no atoms; the cell of the "CELL:" line replaces the one
  // read when they differ by more than 4, read from the first digit after
  // the colon.
  const std::vector<Edit> edits = {
      {25, 1, {"PbSO4", "COMMANDS", "FILE_HKL refl.hkl", "END COMMANDS"}},
      {28, 1, {"   0   0   0 0.0 0.0 1.0   3   2   0   0   0          0.000   0   5   0"}},
      {32, 11, {}}};
  // The a of 3.0 differs from the 8.482 of the control file by 5.482, past the 4 that the
  // replacement asks for. The "P n m a" of the Group entry stands before "CELL:", so the search
  // for the first digit has to start behind that colon.
  Read_Single(edits, {{"refl.hkl", "PbSO4 reflections\nGroup: P n m a ; CELL:3.0 4.0 5.0 90 90 90\n"}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Phase_Pat(1, 1).HKL_File, "refl.hkl");
  EXPECT_EQ(qd::Phase_Pat(1, 1).Cell_Constants, (std::array<float, 6>{3, 4, 5, 90, 90, 90}));

  // The optional number before the file name selects a pattern. The file has one pattern, so 2 is
  // refused although refl.hkl is there; the other two edits are reused so that only the command
  // differs.
  Read_Single({{25, 1, {"PbSO4", "COMMANDS", "FILE_HKL 2 refl.hkl", "END COMMANDS"}}, edits[1], edits[2]},
              {{"refl.hkl", "x\n"}});
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " FILE_HKL names pattern 2, not one of 1 to 1. Phase:   1");

  // The same edits, but refl.hkl is not handed over. The check depends on the copy of the first
  // reading being gone from the place where the reader looks.
  Read_Single(edits);
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " => Error opening the file refl.hkl when checking space group");
}

TEST(Branches, AtomWarningsCommentsAndProfileMatchingCodes) {
  Messages.clear();
  // The hook is a global that other tests use too, so its old value is kept and put back after the
  // reading. That happens before the ASSERT, which would leave the test on a failure and skip the
  // restoring.
  const auto saved = qd::Print_Message;
  qd::Print_Message = Record;
  Read_Single(
      {{33,
        1,
        {"Pb     PB      1.20010  0.25000  1.2  -1.0001  -0.0001   0   0   0    0 # CONN FE+3 o-2 BOND x"}}});
  qd::Print_Message = saved;
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The three values lie just outside their bounds: 1.20010 over 1.2, -1.0001 and -0.0001. They
  // give warnings only, in the order of the fields, and the reading still succeeds.
  EXPECT_EQ(Messages, (std::vector<std::string>{
                          " Warning!!, Fractional coordidate of atom Pb     exceeds 1.2!",
                          " Warning!!, Isotropic temperature factor of atom Pb     is strongly negative !",
                          " Warning!!, Occupation factor of atom Pb     is negative !"}));
  // The species after CONN are brought to the usual case and their charges blanked in place:
  // "FE+3" becomes "Fe" with two blanks and "o-2" becomes "O" with two, so the text keeps its
  // length. What follows BOND is left alone.
  EXPECT_EQ(qd::Atom(1).Atom_Info, "# CONN Fe   O   BOND x");

  // A profile-matching phase with atoms refines none of them.
  Read_Single({{28, 1, {"   5   0   0 0.0 0.0 1.0   2   0   0   0   0          0.000   0   5   0"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The first code of the first atom and the fourth of the last one stand for the rest. The atom
  // lines are still read with Jbt 2; it is their codes that end at 0.
  EXPECT_EQ(qd::Atom_Code(1, 1), 0.0f);
  EXPECT_EQ(qd::Atom_Code(5, 4), 0.0f);
  EXPECT_EQ(qd::Pcr.IASG, 1);
  EXPECT_EQ(qd::Pcr.IDUM, 1);
}

TEST(Branches, DebugListingEchoesEveryLineOnce) {
  const std::string text = fixture::Edited(fixture::Fixture_Text("pbso4_single.pcr"),
                                           {{1, 1, {"COMM PbSO4 print_pcr"}}});
  fixture::Read_Text(text);
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The listing is opened because the title holds the word print_pcr. It is read back from the
  // folder in which the fixture ran the reading.
  std::ifstream in(fixture::Scratch_Dir() + "/debug_PCR.lst");
  std::string echo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each line once, as it stands in the file without trailing blanks, also
  // the lines given back (the header test, the VARY and FIX scans).
  std::string expected;
  std::size_t start = 0;
  // Walks the edited text line by line; the last line, too, must end with a newline for the walk
  // to stop. Comparing whole texts at the end finds a line echoed twice, a line left out and a
  // change of order alike.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    expected += line + "\n";
    start = end + 1;
  }
  EXPECT_EQ(echo, expected);
}

}  // namespace

namespace {

TEST(Branches, TwoPatternsAndAPhaseOfTheSecondOnly) {
  Read_Multi({{2, 1, {"NPATT      2       1 1 <- Flags"}},
              {3, 1, {"W_PAT   1.000 3.000"}},
              {8, 0, {"   1   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2"}},
              {11, 0, {"neutron.dat"}},
              {16, 0, {"   0   0   1   0   0   0   1   0   0   0   0  !-> Patt#: 2"}},
              {20, 0, {" 1.5 1.5 0 70 8 0 0 30 0 0", "!"}},
              {24, 0, {"    20.0000   0.100000   150.0000   0.000   0.000"}},
              {32, 0, {"  0.1 0.0 0 0 0 0 1.5 0 0", "  100 0 0 0 0 0", "  0 0 0 0 0 0"}},
              {40, 1, {" 0 1"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Dim.NPATT, 2);
  // The weights 1 and 3 add up to 4, so the second pattern gets 3/4.
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(2).Pattern_Weight, 0.75f);
  EXPECT_EQ(qd::Pattern(2).Lambda1, 1.5f);
  EXPECT_EQ(qd::Pattern(2).Thmin, 20.0f);
  EXPECT_EQ(qd::Pattern_Value(1, 2), 0.1f);
  EXPECT_EQ(qd::Pattern_Value(14, 2), 100.0f);
  // The phase's scale and cell therefore land in pattern 2: 1.5 and 8.482 are the values the file
  // has always held, now under the second index.
  EXPECT_EQ(qd::Phase_Pat(1, 1).Contrib, 0);
  EXPECT_EQ(qd::Phase_Pat(1, 2).Contrib, 1);
  EXPECT_EQ(qd::Phase_Value(1, 1, 2), 1.5f);
  EXPECT_EQ(qd::Phase_Pat(1, 2).Cell_Constants[0], 8.482f);
}

TEST(Branches, PlotLineAfterThePhases) {
  Read_Single({{56, 0, {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "      12.000     150.000       1"}}});
  // The line is optional: other tests read the same file without it. Its heading begins with "!"
  // and is passed over like other comments.
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Pattern(1).Plot_Range, (std::array<float, 2>{12.0f, 150.0f}));
  EXPECT_EQ(qd::Pcr.Plot_Pattern, 1);
  EXPECT_EQ(qd::Pcr_Pat(1).LST2, 4);
  // A limit that is no number stops the read naming its line and field.
  Read_Single({{56, 0, {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "      12.0x0     150.000       1"}}});
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_NE(Message().find("field 1, '12.0x0', is not a number"), std::string::npos) << Message();
}

TEST(Branches, TimeOfFlightPattern) {
  // Bank angle 150 degrees given as an angle; a profile-10 pattern line.
  const std::string text =
      "COMM TOF\n"
      "   1  10   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0\n"
      "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
      "  1000.0  4.0  1\n"
      "VARY dtt1t\n"
      "  5  0.10  1.00  1.00  1.00  1.00   2000.0   0.001   20000.0\n"
      "  0\n"
      "  0 0 6000 0 0 0 150.0 0 0\n"
      "  0 6000 0 0 0\n  0 0 0 0 0\n"
      "  1 0 0 0 0 0\n  0 0 0 0 0 0\n"
      "phase\n"
      "   0   0   0 0.0 0.0 1.0   2   0   0   0   0 0.0   0   0   0\n"
      "P m -3 m\n"
      "  1.0 0 0 0 0 0 0\n  0 0 0 0 0 0\n"
      "  0 0 10 0 0 0 0 0\n  0 0 0 0 0 0 0\n"
      "  0 0 0 0 0\n  0 0 0 0 0\n"
      "  4 4 4 90 90 90\n  0 0 0 0 0 0\n"
      "  0 0 0 0 0 0\n  0 0 0 0 0 0\n"
      "  0 0 0 0\n  0 0 0 0\n"
      "  0 0 0 0\n";
  fixture::Read_Text(text);
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The bank angle of 150 degrees is turned into twice the sine of half of it: 2 sin 75 =
  // 1.9318517. The angle itself stays in Bank_2Theta.
  EXPECT_FLOAT_EQ(qd::Pattern_Value(9, 1), 1.9318517f);
  EXPECT_EQ(qd::Pattern(1).Bank_2Theta, 150.0f);
  EXPECT_EQ(qd::Pattern_Code(2, 1), 1.0f);  // "dtt1" is found inside "dtt1t"
  EXPECT_EQ(qd::Pattern_Code(5, 1), 1.0f);
  EXPECT_EQ(qd::Pcr_Pat(1).PL_PRF, 3);
  // The cubic cell gives A = B = C = 1/16 and D = E = F = 0.
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 6, 1), 0.0625f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 8, 1), 0.0625f);
  // The cosines of the 90 degree angles are not exactly zero in floating point, so these terms are
  // held to a small absolute bound; a comparison relative to zero would be far too strict.
  EXPECT_NEAR(qd::Phase_Value(1, 9, 1), 0.0f, 1.0e-12f);
}

TEST(Branches, MagneticDomainsOfAPhaseWithoutAtoms) {
  Read_Single({{25,
                1,
                {"PbSO4", "COMMANDS", "MAGDOM  -u,-v,w,0.0 : 0.6 81.0",
                 "magdomt -x+1/2,y,z,1.0 : 0.4 91.0 TWIN", "END COMMANDS"}},
               {28, 1, {"   0   0   0 0.0 0.0 1.0   1   0   0   0   0          0.000   0   5   0"}},
               {32, 11, {}}});
  // The second command is written in lower case and is still recognised. Phase_Flags as given here
  // have no atoms, and the eleven lines from 32 go out with them.
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  const qd::Magnetic_Domain_Set& d = qd::MagDom(1);
  EXPECT_EQ(qd::Phase(1).Dom_Set, 1);
  EXPECT_EQ(d.N_Dom, 2);
  // The last entry before the colon is 0.0 in the first domain and 1.0 in the second, written with
  // x, y, z. Neither makes the set chiral, so two numbers after the colon are enough.
  EXPECT_FALSE(d.Dom_Chiral);
  EXPECT_TRUE(d.Dom_Twin);
  EXPECT_TRUE(d.Dom_Trans_Given);
  EXPECT_EQ(d.Dom_Rot[0][0][0], -1);
  EXPECT_EQ(d.Dom_Rot[0][2][2], 1);
  // The "+1/2" of "-x+1/2" becomes the shift of the second domain along the first axis, and its
  // presence sets Dom_Trans_Given.
  EXPECT_EQ(d.Dom_Trans[1][0], 0.5f);
  EXPECT_EQ(d.Dom_Pop[0][0], 0.6f);
  EXPECT_EQ(d.Dom_Pop_Code[1][0], 91.0f);
  // A magnetic phase with reflections generated gets Irf -1.
  EXPECT_EQ(qd::Phase_Pat(1, 1).Irf, -1);
}

}  // namespace

namespace {

TEST(Branches, SingleCrystalIntensities) {
  // Cry = 1: no instrument, background or pattern lines whatever Nba and
  // Nex say; the phase is refined against integrated intensities.
  const std::string text =
      "COMM single crystal\n"
      "   0   0   1   5   2   0   0   0   0   0   0   1   0   0   1   0   0   0   0\n"
      "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n"
      "  3  0.10  1.00  1.00  1.00  1.00   0.0 0.5 0 0 0\n"
      "  4\n"
      "NaCl\n"
      "   2   0   0 0.0 0.0 1.0   0   0   0   0   0 0.0   0   0   0\n"
      "F m -3 m\n"
      "Na NA 0 0 0 1.0 0.02083 0 0 0 0\n  0 0 0 11 0\n"
      "Cl CL 0.5 0.5 0.5 1.0 0.02083 0 0 0 0\n  0 0 0 21 0\n"
      "  1.0 0 0 0 0 0 0\n  31 0 0 0 0 0\n"
      "  0.1 0 0 0 0 0 0 0\n  41 0 0 0 0 0 0\n"
      "  5.64 5.64 5.64 90 90 90\n  51 0 0 0 0 0\n"
      "  0 0 0 0 0\n  0 0 0 0 0\n";
  fixture::Read_Text(text);
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The job line asks for five background points, two excluded regions and, in field 12, a
  // resolution file. None of their lines is in the text, so a reader that heeded these counts
  // would take the cycle line for one of them; the counts checked next are 0.
  EXPECT_TRUE(qd::Pcr_Pat(1).Int_Flag);
  EXPECT_EQ(qd::Pcr_Pat(1).NBCKGD, 0);
  EXPECT_EQ(qd::Pcr_Pat(1).IRESO, 0);
  // The phase line gives Irf 0. With integrated intensities it becomes 4, and Irf4_Present records
  // that such a phase exists.
  EXPECT_EQ(qd::Phase_Pat(1, 1).Irf, 4);
  EXPECT_EQ(qd::Pcr.Irf4_Present, 1);
  EXPECT_EQ(qd::Phase_Value(1, 13, 1), 0.1f);  // Ext1
  EXPECT_EQ(qd::Phase(1).Ext_Model, 1);        // Ext1 refined
  // The cell's code line says 51, but it is dropped, since intensities already integrated carry no
  // peak positions to refine a cell against.
  EXPECT_EQ(qd::Phase_Code(1, 6, 1), 0.0f);    // the cell is not refined
  // F m -3 m has 192 operators. The 24 kept here leave out the centre of symmetry and the four
  // lattice points, which come back through the factor 2 x 4 = 8.
  EXPECT_EQ(qd::Phase(1).Nsym, 24);
  EXPECT_EQ(qd::Phase(1).Sf_Mult, 8.0f);
}

}  // namespace

namespace {

TEST(Branches, ScatteringEntries) {
  // Neutron pattern (Job 1): a type-0 entry is complete; a type-1 entry has
  // a table up to the -100 terminator; a positive count has coefficients.
  Read_Single({{4, 1, {"   1   5   1   0   0  -2   0   0   0   0   0   0   0   0   0   0   0   0   0"}},
               {14, 0, {"Pb  0.9405 0.0 0", "Xx  1.0 0.0 1", "  0.0 5.0", "  10.0 4.0", " -100.0 0"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Scatt(1, 1).Scat_Symbol, "Pb");
  EXPECT_FLOAT_EQ(qd::Scatt(1, 1).Scat_Val1, 0.9405f);
  // No table follows a type-0 entry: the next line is already the second entry. That one holds two
  // points, as the -100 line ends the table without being counted.
  EXPECT_EQ(qd::Scatt(1, 1).Scat_Npts, 0);
  EXPECT_EQ(qd::Scatt(1, 2).Scat_Npts, 2);
  EXPECT_EQ(qd::Scatt(1, 2).Scat_Table_Value[1], 4.0f);

  // X-ray pattern (Job 0): a type-0 name is lower-cased and its pairs
  // before the coefficients kept.
  Read_Single({{4, 1, {"   0   5   1   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0"}},
               {14, 0, {"PB  0.0 0.0 0", "  0.1 0.2 0 0 0 0 0 0 0", "  1 2 3 4 5 6 7 8 9"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Scatt(1, 1).Scat_Symbol, "pb");
  EXPECT_EQ(qd::Scatt(1, 1).N_Extra, 1);
  EXPECT_EQ(qd::Scatt(1, 1).Extra_Value[0], 0.2f);
  EXPECT_EQ(qd::Scatt(1, 1).Scat_Table_Value[8], 9.0f);
}

TEST(Branches, BackgroundKinds) {
  // Kind -5 with a comment after the second group: no third group; the next
  // line is tested again for the fourth.
  const std::string job = "   1   5   1  -5   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  const std::vector<std::string> groups = {"  1 2 3 4 5 6", "  11 0 0 0 0 0",   "  7 8 9 10 11 12",
                                           "  0 0 0 0 0 0", "! no third group", "  13 14 15 16 17 18",
                                           "  0 0 0 0 0 0"};
  Read_Single({{4, 1, {job}}, {10, 1, {" 1.909 1.909 0 70 8 0 0 30 0 0", "VARY back_3"}}, {20, 2, groups}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The sign of -5 is kept apart in Nba_Sign. The groups of six fill the slots from 14 on: the
  // first ends at 19, the second at 25. The comment stands for the third, so 26 stays 0 and the
  // next values, from 13 on, begin at slot 32.
  EXPECT_EQ(qd::Pcr_Pat(1).Nba_Sign, -1);
  EXPECT_EQ(qd::Pattern_Value(19, 1), 6.0f);
  EXPECT_EQ(qd::Pattern_Value(25, 1), 12.0f);
  EXPECT_EQ(qd::Pattern_Value(26, 1), 0.0f);
  EXPECT_EQ(qd::Pattern_Value(32, 1), 13.0f);
  // VARY back_3 switches on codes 14 to 16 that were not refined.
  EXPECT_EQ(qd::Pattern_Code(14, 1), 11.0f);
  EXPECT_EQ(qd::Pattern_Code(15, 1), 1.0f);
  EXPECT_EQ(qd::Pattern_Code(16, 1), 1.0f);
  EXPECT_EQ(qd::Pattern_Code(17, 1), 0.0f);

  // Additional background profiles: ten are accepted, eleven refused.
  Read_Single(
      {{18, 1, {"  0.0 11.0 0.0 0.0 0.0 0.0 1.909 0.0 2"}},
       {19,
        0,
        {"  10 1 2 3 4 5 6 7 8 9 10", "  0 0 0 0 0 0 0 0 0 0",
         "! Codes of files containing additional background profiles", "  f1 f2 f3 f4 f5 f6 f7 f8 f9 f10"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Pattern(1).N_Bck_Prof, 10);
  EXPECT_EQ(qd::Pattern_Value(300, 1), 10.0f);
  EXPECT_EQ(qd::Pattern(1).Bck_Prof_Files[9], "f10");
  Read_Single({{18, 1, {"  0.0 11.0 0.0 0.0 0.0 0.0 1.909 0.0 2"}}, {19, 0, {"  11 1 2 3 4 5 6 7 8 9 10"}}});
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0], " Too many profiles contributing to background of pattern# 1");
  // The count is judged before the values on the same line are stored, so the first slot is still
  // 0 after the refusal.
  EXPECT_EQ(qd::Pattern_Value(291, 1), 0.0f);
}

}  // namespace

namespace {

TEST(Branches, SpaceGroupLines) {
  // Double blanks are reduced and a comment after "<" dropped.
  Read_Single({{31, 1, {"P  n m   a  <- Pnma"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  EXPECT_EQ(qd::Phase(1).Spg_Symbol, "P n m a");
  EXPECT_EQ(qd::Phase(1).Spg_Input, 0);
  // A Hall symbol.
  Read_Single({{31, 1, {"HALL -P 2ac 2n"}}});
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // Spg_Input tells how the symbol was given, 0 for the usual symbol and 1 for a Hall symbol; the
  // word HALL is not kept in Spg_Symbol.
  EXPECT_EQ(qd::Phase(1).Spg_Input, 1);
  EXPECT_EQ(qd::Phase(1).Spg_Symbol, "-P 2ac 2n");
  EXPECT_EQ(qd::Phase(1).Spg.Group_Number, 62);
  // Group 62 has eight operators. Its centre of symmetry, the "-" of the Hall symbol, is held
  // apart, which leaves four.
  EXPECT_EQ(qd::Phase(1).Nsym, 4);
}

}  // namespace

namespace {

TEST(Branches, ShapeOfTheProfileFunction) {
  // A shape of 0 with Npr 5 is raised to 1.0e-5 and keeps its code. Npr 7 and Npr 2 both turn a
  // shape of 0.5 into 0, but only Npr 2 clears the codes in slots 17 and 18 as well.
  const struct {
    int npr;
    float shape_read, shape, code17, code18;
  } cases[] = {{5, 0.0f, 1.0e-5f, 251.0f, 5.0f}, {7, 0.5f, 0.0f, 251.0f, 5.0f}, {2, 0.5f, 0.0f, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Npr " + std::to_string(c.npr));
    char flags[120], scale[120];
    std::snprintf(flags, sizeof flags,
                  "   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0%4d   0", c.npr);
    std::snprintf(scale, sizeof scale, "  1.5 %8.5f 0 0 0 0 0", static_cast<double>(c.shape_read));
    Read_Single({{28, 1, {flags}}, {45, 2, {scale, "  241 251 0 5 0 0"}}});
    ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
    EXPECT_EQ(qd::Phase_Value(1, 17, 1), c.shape);
    EXPECT_EQ(qd::Phase_Code(1, 17, 1), c.code17);
    EXPECT_EQ(qd::Phase_Code(1, 18, 1), c.code18);
  }
}

}  // namespace

namespace {

TEST(Branches, BetaLinesAndCellTransformation) {
  Messages.clear();
  const auto saved = qd::Print_Message;
  qd::Print_Message = Record;
  Read_Single({{28,
                1,
                {"   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   1",
                 "   0   2   0   0   0   0  1.0 0.0 0.0 0.0    1      0      0      0"}},
               {33,
                2,
                {"Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000   0   0   2    0",
                 "                 81.00     0.00    91.00   101.00      0.00",
                 "  0.0040 0.0060 0.51 0.0 0.0001 0.0", "  301 311 321 0 331 0"}},
               {43, 0, {"  2 0 0 0.5", "  0 1 0 0", "  0 0 1 0"}}});
  qd::Print_Message = saved;
  ASSERT_EQ(fmt::FindFMT_Error, 0) << Message();
  // The betas begin at slot 13, so the third one, 0.51, is in slot 15 and the fifth code, 331, in
  // slot 17. Only 0.51 passes 0.5, which gives the single warning.
  EXPECT_EQ(qd::Atom_Value(1, 15), 0.51f);
  EXPECT_EQ(qd::Atom_Code(1, 17), 331.0f);
  EXPECT_EQ(Messages,
            std::vector<std::string>{" Warning!!, Some anisotropic Beta of atom Pb     exceeds 0.5!"});
  const qd::Phase_Control& ph = qd::Phase(1);
  // The 2 comes from the second field of the extra line put in after the phase flags, whose last
  // field, 1, announces it. It makes the reader expect the three matrix lines, each a row followed
  // by one component of the origin shift.
  EXPECT_EQ(ph.Jdi, 2);
  EXPECT_EQ(ph.Cell_Transf_Matrix[0][0], 2.0f);
  EXPECT_EQ(ph.Cell_Transf_Matrix[2][2], 1.0f);
  EXPECT_EQ(ph.Cell_Transf_Origin[0], 0.5f);
}

}  // namespace
