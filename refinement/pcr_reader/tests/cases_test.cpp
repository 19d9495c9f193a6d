// Small control files, each a change of the PbSO4 file in one flag or line,
// with the message and the line that the reader reports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "reader_fixture.hpp"

namespace {

namespace fmt = vdl::strings;
using fixture::Edit;

// One reading that must fail. The entries of the table are filled in the order of these members,
// so a new member belongs at the end with a default, as multi is.
struct Case {
  const char* name;
  // Each edit names a line of the unedited file, the number of lines taken out and the lines put
  // in.
  std::vector<Edit> edits;
  std::int32_t error;
  std::string message;  // first message line
  // Counted in the edited text, so lines put in above the failure move it. With one line added at
  // 29, two lines put in at 56 stand on 57 and 58, and the shift model is refused on 58. When the
  // file ends too early, it is the last line that was there: cut from 39 on, it gives 38.
  std::int32_t line;    // FindFMT_Line at the failure
  bool multi = false;   // a change of the multi-pattern file
};

// Nineteen fields of four columns each. Job_With and the tests that change the job type depend on
// this width.
const std::string Job_Line = "   1   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";

// The job line with field k (1-based) replaced by value.
std::string Job_With(int k, int value) {
  // Works on a copy. Field k covers the columns from 4k - 4, so Job_With(4, 278) replaces columns
  // 12 to 15 by " 278". The value, with its sign, may take at most four characters, since the
  // padding is 4 less its length; one of exactly four would touch the field before it.
  std::string s = Job_Line;
  const std::string v = std::to_string(value);
  s.replace(static_cast<std::size_t>(4 * k - 4), 4, std::string(4 - v.size(), ' ') + v);
  return s;
}

// Flags line of the phase, with the fields that the cases vary. The values are set between fixed
// blanks, so a longer one such as "831" pushes the rest to the right; the fields are told apart by
// blanks and not by columns. The last field stays 0, so no extra options line is expected after
// it; the cases that need one write the whole line themselves.
std::string Phase_Flags(const std::string& nat, const std::string& dis, const std::string& jbt,
                        const std::string& isy, const std::string& nvk = "0") {
  return "   " + nat + "   " + dis + "   0 0.0 0.0 1.0   " + jbt + "   0   " + isy +
         "   0   0          0.000   " + nvk + "   5   0";
}

// The options line with its NLI field.
std::string Options_With_Nli(const std::string& nli) {
  std::string s = "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0";
  // NLI is the ninth field of four columns, hence column 32. As in Job_With, the text may be at
  // most four characters long.
  s.replace(32, 4, std::string(4 - nli.size(), ' ') + nli);
  return s;
}

// A complete special-reflection line. It is put where the phase's count allows none, or one fewer
// than stand there, so the reader has to recognise it by its look and not take it for the start of
// whatever comes next.
const std::string Special_Line =
    "   1   0   0    0   0.01000   0.0   0.02000   0.0   0.03000   0.0   0.0   0.0   0.0   0.0";

std::vector<std::string> Command(const std::string& line) {
  return {"PbSO4", "COMMANDS", line, "END COMMANDS"};
}

std::vector<std::string> Pair_Lines(int n) {
  std::vector<std::string> lines = {"Xx  1.0 0.0 1"};
  for (int k = 0; k < n; ++k) lines.push_back("  0.1 0.2 0 0 0 0 0 0 0");
  return lines;
}

std::vector<std::string> Commands(int n) {
  std::vector<std::string> lines = {"PbSO4", "COMMANDS"};
  for (int k = 1; k <= n; ++k) lines.push_back("DLIM " + std::to_string(k));
  lines.push_back("END COMMANDS");
  return lines;
}

// The table is built on the first call and kept, after the strings at namespace scope that
// Job_With and the others use have been set up. Where a case changes a count, the lines that count
// calls for are supplied only if the failure lies beyond them; 17 scattering entries, for
// instance, are refused at the count, before an entry is read.
const std::vector<Case>& Cases() {
  // Some numbers need a trace. The long command has 16 characters, 120 blanks and a "!": 137, and
  // without the "!" the blanks would be dropped as trailing ones. The title of 151 letters has
  // three blanks behind it that do not count. The values near the ends of the 32-bit range, such
  // as -2147483648 (which has no positive counterpart), 2000000000 and -2147483647, must be
  // refused by a comparison and not slip through an overflow.
  static const std::vector<Case> cases = {
      {"empty file", {{1, 56, {}}}, -2, "  Error reading the *.PCR at the first line", 1},
      {"title past its 150 characters",
       {{1, 1, {std::string(151, 'T') + "   "}}},
       -2,
       "  The title, the first line of the *.PCR, is 151 characters long: a title holds at most 150",
       1},
      {"letter in the job line",
       {{4, 1, {"   1   5   x"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       4},
      {"278 background points",
       {{4, 1, {Job_With(4, 278)}}},
       100,
       "         Number of backg. points/pattern: 278",
       4},
      {"integer beyond 32 bits in the job line",
       {{4, 1, {"   1   5   99999999999"}}},
       15,
       " FindFMT: integer beyond the range of 32 bits !",
       4},
      {"two signs before an integer of the job line",
       {{4, 1, {"   1   5   +-1"}}},
       4,
       " FindFMT: begged dot, sign or 'e' character !",
       4},
      {"integer without magnitude",
       {{4, 1, {"   1   5   1 -2147483648"}}},
       100,
       " Integer out of range in the line: 1   5   1 -2147483648",
       4},
      {"31 excluded regions",
       {{4, 1, {Job_With(5, 31)}}},
       100,
       "          Number of excl. regions/pattern:   31",
       4},
      {"17 phases",
       {{4, 1, {Job_With(3, 17)}}},
       100,
       " The number of phases (Nph) must be a number from 0 to 16, not: 17",
       4},
      {"resolution file",
       {{4, 1, {Job_With(12, 1)}}, {5, 0, {"pbso4.irf"}}},
       100,
       "Error opening Instrumental Resolution File: pbso4.irf",
       5},
      {"Laue pattern with an instrument line in place of its set line",
       {{4, 1, {Job_With(16, 10)}}},
       3,
       " FindFMT: integer field found real !",
       10},
      {"17 scattering entries",
       {{4, 1, {Job_With(6, 17)}}},
       100,
       " Too many scattering factors (Nsc) for Pattern#  1, at most 16: 17",
       13},
      {"end of file in the atoms",
       {{39, 17, {}}},
       -1,
       " => Non FATAL End of file !,  logical unit:    1",
       38},
      {"illegal symbol",
       {{31, 1, {"X 1 2 3"}}},
       100,
       " Space Group Symbol X 1 2 3 is illegal: reflections cannot be generated!",
       31},
      {"impossible cell",
       {{51, 1, {"   8.482000   5.398000   6.959000  90.000000  90.000000 200.000000"}}},
       100,
       " Bad cell parameters: impossible cell angles, phase 1, pattern 1",
       51},
      {"zero widths",
       {{48, 1, {"   0 0 0 0 0 0 0 0"}}},
       100,
       " Zero half-width parameters for phase  1 and NO resolution-file provided!",
       48},
      {"21 command lines",
       {{25, 1, Commands(21)}},
       100,
       " Too many command lines for Phase:   1 # limited to:  20",
       48},
      {"profile matching of intensities",
       {{4, 1, {Job_With(1, 2)}}, {28, 1, {Phase_Flags("0", "0", "2", "0")}}, {33, 10, {}}},
       100,
       "  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1",
       28},
      {"831 atoms",
       {{28, 1, {Phase_Flags("831", "0", "0", "0")}}},
       100,
       " Too many atoms: 831 over phases 1 to 1, at most 830 in all. Phase:   1",
       28},
      {"operators given: the atom line where the count line belongs",
       {{28, 1, {Phase_Flags("5", "0", "0", "1")}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       33},
      {"magnetic atoms: a crystal atom line in the magnetic layout",
       {{28, 1, {Phase_Flags("5", "0", "1", "0")}}},
       3,
       " FindFMT: integer field found real !",
       33},
      {"form-factor atom without its form-factor lines",
       {{33, 1, {"Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000   0   0   4    0"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       35},
      {"platelet axis with a letter",
       {{48, 1, {"   0.150000  -0.400000   0.350000   0 0 0 0   -1"}}, {56, 0, {"   0.0000   x   1.0000"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       56},
      {"shift model of eleven rules",
       {{28, 1, {"   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   1"}},
        {29, 0, {"   0   0   0   1   0   0   1.0 0.0 0.0 0.0    0      0      0      0"}},
        {56, 0, {"   0.0   0.0   0.0   -11", "   0.0   0.0   0.0"}}},
       100,
       " Too many shift conditions!",
       58},
      {"size rule with a real in an integer field",
       {{48, 1, {"   0.150000  -0.400000   0.350000   0 0 0 0   -2"}},
        {56,
         0,
         {"  1  0  0    1.0 0.0 0.0 2.0 0.0  0.1  0.0", "  0  0.5  1    0.0 0.0 1.0 2.0 1.0  0.1  0.0"}}},
       3,
       " FindFMT: integer field found real !",
       57},
      {"propagation vector missing at the end of the file",
       {{28, 1, {Phase_Flags("5", "0", "0", "0", "1")}}},
       -1,
       " => Non FATAL End of file !,  logical unit:    1",
       55},
      {"distance restraint of a symmetry code outside the table",
       {{28, 1, {Phase_Flags("5", "1", "0", "0")}},
        {56, 0, {"S      O1      37  -1.00000   0.00000   0.00000    1.46000    0.00100"}}},
       100,
       " Symmetry code 37 of soft distance restraint 1 of phase   1 outside +-1..36",
       56},
      {"angle restraint of symmetry code 0",
       {{28, 1, {"   5   0   1 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0"}},
        {56, 0, {"O1   S    O2      1   0  0.0000 0.0000 0.0000  0.0000 0.0000 0.0000 109.50 0.50"}}},
       100,
       " Symmetry code 0 of soft angle restraint 1 of phase   1 outside +-1..36",
       56},
      {"linear restraint of sigma 0",
       {{7, 1, {Options_With_Nli("1")}}, {56, 0, {"B_equal      2  0.0000  0.0000", "1.0  5 -1.0  7"}}},
       100,
       " The sigma of linear restraint 1 (B_equal) must be positive",
       57},
      {"linear restraint of 11 terms",
       {{7, 1, {Options_With_Nli("1")}}, {56, 0, {"B_equal     11  0.0000  0.0100", "1.0  5 -1.0  7"}}},
       100,
       " Error reading the   1 linear restraints#",
       56},
      {"more sets of linear restraints than the table holds",
       {{7, 1, {Options_With_Nli("31")}}},
       100,
       " Too many sets of linear restraints (NLI), at most 30",
       55},
      {"more distance restraints than the table holds",
       {{28, 1, {Phase_Flags("5", "501", "0", "0")}}},
       100,
       " Too many soft distance restraints (at most 500) in phase:   1",
       55},
      {"17 cation names",
       {{28,
         1,
         {"   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   1",
          "   0   3   0   0   0   0  1.0 0.0 0.0 0.0    1      0      0      0", "  2.5 0.0 BVS",
          " 17 1 5.0"}}},
       100,
       " The numbers of cations and anions must be from 0 to 16. Phase:   1",
       31},
      {"end of file before the phase name",
       {{25, 31, {}}},
       100,
       " Error reading the phase name in PCR file. Phase:   1",
       24},
      {"end of file in the commands",
       {{26, 30, {}}},
       100,
       " Error reading the command lines of Phase:   1",
       25},
      {"grid without numbers",
       {{25, 1, Command("NN_GRID x")}},
       100,
       " Error reading the grid for density map in phase number:   1",
       27},
      {"layer without order",
       {{25, 1, Command("LAYER_A z")}},
       100,
       " Error reading the order of the supercell in layered structure. Phase:   1",
       27},
      {"a pattern's weight below what a real resolves",
       {{3, 1, {"W_PAT   1e-38"}}},
       100,
       " A weight of the W_PAT line cannot give results",
       3,
       true},
      {"a no-break space after a command's keyword",
       {{25, 1, Command("MAGDOM\xC2\xA0-u,-v,w,0.0 : 0.6 81.0")}},
       100,
       " The line holds U+00A0 (a no-break space) where a blank must stand: MAGDOM\xC2\xA0-u,-v,w,0.0 : 0.6 81.0",
       27},
      {"domain without population",
       {{25, 1, Command("MAGDOM -u,-v,w,0.0 : x")}},
       100,
       " Error reading population of magnetic domains. Phase:   1",
       27},
      {"command line past its 132 characters",
       {{25, 1, Command("NN_GRID 10 10 10" + std::string(120, ' ') + "!")}},
       100,
       " => The command line of phase 1 holds 137 characters, more than the 132 it may hold",
       27},
      {"no name of the spr file",
       {{7, 1, {"  -2   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0"}}, {8, 48, {}}},
       100,
       " Error reading the name of *.spr file of pattern   1",
       7},
      {"job type 5",
       {{4, 1, {Job_With(1, 5)}}},
       100,
       " The job type (Job, field 1 of the line), 5, must be a number from -4 to 4",
       4},
      {"no name of the resolution file",
       {{4, 1, {Job_With(12, 1)}}, {5, 51, {}}},
       100,
       " Error reading the name of resolution file of pattern   1",
       4},
      {"end of file before the space group",
       {{31, 25, {}}},
       100,
       "  Error reading the space group symbol of phase  1",
       30},
      {"60 scattering pairs",
       {{4, 1, {Job_With(6, 1)}}, {14, 0, Pair_Lines(60)}},
       100,
       " Too many scattering factor entries",
       74},
      {"6 preferred-orientation axes",
       {{4, 1, {Job_With(7, 2)}}, {56, 0, {"  6 0"}}},
       -2,
       "  Maximum 5 preferred orientation directions",
       56},
      {"zero time-reversal symbol",
       {{28, 1, {"   0   0   0 0.0 0.0 1.0  10   0   0   0   0          0.000   0   5   0"}},
        {31, 1, {"P n m a             Mag"}},
        {32, 11, {" 1 1 0 1 1"}}},
       100,
       " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators",
       32},
      {"time-reversal symbol past +1 and -1",
       {{28, 1, {"   0   0   0 0.0 0.0 1.0  10   0   0   0   0          0.000   0   5   0"}},
        {31, 1, {"P n m a             Mag"}},
        {32, 11, {" 1 1 2000000000 1 1"}}},
       100,
       " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators",
       32},
      {"special reflections past the phase's slots",
       {{28, 1, {"   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   1"}},
        {29, 0, {"   0   0   0   0   0   0   1.0 0.0 0.0 0.0    0 2000000000    0      0"}}},
       100,
       " Too many special reflections (Nsp_Ref = 2000000000) for phase   1 in pattern   1: their parameters pass "
       "slot 1800",
       56},
      {"a cell-codes line given twice",
       {{52, 0, {"  291.00000  301.00000  311.00000    0.00000    0.00000    0.00000"}}},
       100,
       " The line repeats line 52, the codes of phase 1 in pattern 1: a line given twice",
       53},
      {"a preferred-orientation line short of its values before a whole line",
       {{28, 1, {"   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   7   0"}},
        {54, 2, {"  0.0 0.0 0.0 0.0 0.0 0.0", "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0"}}},
       100,
       " The line holds 6 of the 8 values of its place, and the line after it, in the place of its codes, holds 8",
       54},
      {"a special-reflection line where Nsp_Ref is 0",
       {{56, 0, {"! Special reflections:", Special_Line}}},
       100,
       " A special-reflection line stands past the Nsp_Ref (0) lines of phase 1 in pattern 1: count it in Nsp_Ref "
       "or remove it",
       57},
      {"two special-reflection lines where Nsp_Ref is 1",
       {{42, 1, {"   0   5    1      1      0"}}, {72, 0, {Special_Line, "!", Special_Line}}},
       100,
       " A special-reflection line stands past the Nsp_Ref (1) lines of phase 1 in pattern 1: count it in Nsp_Ref "
       "or remove it",
       74,
       true},
      {"profile matching of intensities, two layouts",
       {{7, 1, {"   2   5   0   0   0   0   0   0   0   0   0   0   0   0"}},
        {38, 1, {"   0   0   0   2   0   0   0          0.0000   0   0"}}},
       100,
       "  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1 and pattern # 1",
       42,
       true},
      {"limits line of parameter 0",
       {{4, 1, {Job_With(14, 1)}}, {56, 0, {"   0  0.0 1.0 0.0 0 Occ_Pb"}}},
       100,
       " Parameter number 0 of a limits line out of range 1..500",
       56},
      {"more refined parameters than MaxPARAM",
       {{15, 1, {"     501    !Number of refined parameters"}}},
       100,
       " The number of refined parameters (501) must lie between 0 and MaxPARAM (500)",
       15},
      {"operator range of an atom past the group's operators",
       {{33, 1, {"Pb     PB      0.18800  0.25000  0.16700  1.40000   0.50000   1 1000   0    0"}}},
       100,
       " The operators In Fin (1 1000) of atom Pb must be 0 or numbers from 1 to 4, the operators of the "
       "group. Phase:   1",
       33},
      {"operator range of an atom below the first operator",
       {{35, 1, {"S      S       0.06300  0.25000  0.68400  0.40000   0.50000 -2147483647 4 0 0"}}},
       100,
       " The operators In Fin (-2147483647 4) of atom S must be 0 or numbers from 1 to 4, the operators of "
       "the group. Phase:   1",
       35},
      {"limits line with a letter in a limit",
       {{4, 1, {Job_With(14, 1)}}, {56, 0, {"   5  0.x 1.0 0.0 0 Occ_Pb"}}},
       7,
       " FindFMT: invalid character in a numeric field !",
       56},
  };
  return cases;
}

TEST(ReaderCases, MessageAndLine) {
  // Both files are loaded once and left unchanged; each case works on its own edited copy, so the
  // order of the cases does not matter.
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  const std::string multi = fixture::Fixture_Text("pbso4.pcr");
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    fixture::Read_Text(fixture::Edited(c.multi ? multi : single, c.edits));
    EXPECT_EQ(fmt::FindFMT_Error, c.error);
    // Only the first message line is compared in full. Lines added later, such as the one that
    // names a count, may stand between it and the last one.
    EXPECT_EQ(fmt::FindFMT_Message.lines[0], c.message);
    EXPECT_EQ(fmt::FindFMT_Line, c.line);
    {
      // Every failure names its line.
      const auto& m = fmt::FindFMT_Message;
      // Guards the index count - 1 below. A failure here leaves the whole test, so the cases after
      // it are not run.
      ASSERT_GE(m.count, 1);
      EXPECT_NE(m.lines[static_cast<std::size_t>(m.count - 1)].find(
                    "at line: " + std::to_string(c.line).insert(0, 6 - std::to_string(c.line).size(), ' ')),
                std::string::npos)
          << m.lines[static_cast<std::size_t>(m.count - 1)];
    }
  }
}

// A real not zero below the smallest a data line may give (about 5.4E-20,
// whose reciprocal's square passes the reals) is refused at its line and
// field, whether the line is checked field by field or read free.
TEST(ReaderCases, ARealBelowWhatARealResolvesIsRefusedNamingItsField) {
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  const struct {
    const char* name;
    // The reals are written into three different kinds of line. The sign does not matter: -1e-30
    // is refused by its magnitude. A plain 0 in the same fields is accepted, as the other values
    // on these lines show.
    std::vector<Edit> edits;
    std::int32_t line;
    // The free read quotes the field in capitals, '1E-38' for the 1e-38 of the command, so the
    // text searched for must have the capital E. The check by mask quotes no field.
    const char* said;  // among the message lines
  } cases[] = {
      {"a wavelength of a checked line",
       {{10, 1, {" 1e-38 1.909000  0.00000   70.000  8.0000  0.0000  0.0000   30.00    0.0000  0.0000"}}},
       10,
       "FindFMT: number too small to give results (below 5.4E-20) !"},
      {"a code of a checked line",
       {{18, 1, {"  0.00000   -1e-30  0.00000    0.0  0.00000    0.0 1.909000    0.00   0"}}},
       18,
       "FindFMT: number too small to give results (below 5.4E-20) !"},
      {"a domain's population read free",
       {{25, 1, Command("MAGDOM -u,-v,w,0.0 : 1e-38 81.0")}},
       27,
       "field 1, '1E-38', is too small a number to give results (below 5.4E-20)"},
      // Not a real below the range, but the same read's refusal: a chiral
      // domain (its chirality past 0.001) takes four values.
      {"a chiral domain's values cut short",
       {{25, 1, Command("MAGDOM -u,-v,w,0.5 : 0.6 81.0")}},
       27,
       "field 3 is missing: the line holds 2 of the 4 values it takes there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Read_Text(fixture::Edited(single, c.edits));
    // The code itself is left open, because the check by mask and the free read fail with codes of
    // their own; what counts is the line and the text.
    EXPECT_NE(fmt::FindFMT_Error, 0);
    EXPECT_EQ(fmt::FindFMT_Line, c.line);
    // The phrase is searched for in all message lines joined, since it need not stand in the
    // first.
    std::string all;
    for (std::int32_t k = 0; k < fmt::FindFMT_Message.count; ++k)
      all += fmt::FindFMT_Message.lines[static_cast<std::size_t>(k)] + "\n";
    EXPECT_NE(all.find(c.said), std::string::npos) << all;
  }
}

// A scattering entry whose type asks for coefficients the file does not
// give (a neutron length of type 0 on X-ray data, a type-1 entry on
// neutron data): the failure at the next line names the entry, its line
// and type, and what that type needs.
TEST(ReaderCases, AnEntryWithoutItsCoefficientsIsNamed) {
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  const struct {
    int job, nsc;
    const char* entry;
    // The symbol appears as the reader keeps it: "ba" on X-ray data, where names are put in lower
    // case, and "Ba" on neutron data.
    std::string named;
  } cases[] = {
      {0, 1, "Ba   -0.2870   4.1240   0",
       " Nsc entry 1 of pattern 1 (ba, line 14), type 0: on X-ray data 9 coefficients must follow; type 2 "
       "gives f' and f'' alone"},
      {1, -1, "Ba    0.5070   0.0000   1",
       " Nsc entry 1 of pattern 1 (Ba, line 14), type 1: on neutron data a table ended by -100 must follow; "
       "type 0 gives the lengths alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Nsc goes into field 6 and the job type then into the first four columns. The job type is a
    // single digit in both cases, so the three blanks before it fill the field exactly.
    std::string job = Job_With(6, c.nsc);
    job.replace(0, 4, "   " + std::to_string(c.job));
    fixture::Read_Text(fixture::Edited(single, {{4, 1, {job}}, {14, 0, {c.entry}}}));
    const auto& m = fmt::FindFMT_Message;
    ASSERT_GE(m.count, 3);
    // The entry put in at 14 pushes the line with the number of refined parameters from 15 to 16.
    // The reader, still waiting for coefficients, takes that line for them and stops at its text,
    // which by itself would tell the user nothing about the entry.
    EXPECT_EQ(m.lines[0], " FindFMT: invalid character in a numeric field !");
    // The explanation stands just before the last line, where Insert_Before_Line_Number puts it.
    // So the first line keeps the failure as it was met and the last one the place.
    EXPECT_EQ(m.lines[static_cast<std::size_t>(m.count - 2)], c.named);
    EXPECT_NE(m.lines[static_cast<std::size_t>(m.count - 1)].find("at line:     16"), std::string::npos)
        << m.lines[static_cast<std::size_t>(m.count - 1)];
  }
}

TEST(ReaderCases, AWrongAtomCountNamesThePhaseItsNatAndTheAtomLines) {
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  const struct {
    const char* nat;
    std::int32_t line;
    std::string named;
  } cases[] = {
      {"6", 45,
       " => Phase 1 (PbSO4) declares Nat = 6, but 5 atom lines were found: this line is no atom line"},
      {"4", 41,
       " => Phase 1 (PbSO4) declares Nat = 4, but this line after its 4 atom lines is one more atom line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nat);
    fixture::Read_Text(fixture::Edited(single, {{28, 1, {Phase_Flags(c.nat, "0", "0", "0")}}}));
    const auto& m = fmt::FindFMT_Message;
    // Three lines are expected at least: the failure, the sentence on Nat and the line number.
    // This also keeps the index count - 2 within the lines that are set.
    ASSERT_GE(m.count, 3);
    EXPECT_NE(fmt::FindFMT_Error, 0);
    EXPECT_EQ(fmt::FindFMT_Line, c.line);
    EXPECT_EQ(m.lines[static_cast<std::size_t>(m.count - 2)], c.named);
    EXPECT_NE(m.lines[static_cast<std::size_t>(m.count - 1)].find("at line:"), std::string::npos);
  }
}

// A line of the examples given twice: where it shifts the lines after it,
// the first line read in another's place, whose values are more than its
// place takes, is refused naming it, never read on (a cell read from a
// codes line, an atom's codes taken for the scale line); a record that
// stands once (a domain, a line of a magnetic group's block, a further
// parameter's label) is refused naming both lines.
TEST(ReaderCases, ALineGivenTwiceIsRefusedWhereTheLinesNoLongerFit) {
  const std::string shifted = "FindFMT: a number after the values of the line";
  const struct {
    const char* file;
    const char* data;
    // The line that is written twice, and below it the line on which the reader must stop. They
    // need not follow each other: the copy may fit the next place, or headings may lie between, as
    // with 58 and 62, where the copy is first read as the scale line's neighbour further down.
    int repeated;
    std::int32_t refused;
    std::string named;
  } cases[] = {
      {"pbso4/pbso4.pcr", "neutron.dat", 58, 62, shifted},  // an atom's codes, before the scale line
      {"pbso4/pbso4.pcr", "neutron.dat", 64, 65, shifted},  // the U V W line
      {"pbso4_tof/pbso4_tof.pcr", "tof.dat", 74, 75,
       "The line repeats line 74, the codes of phase 1 in pattern 1: a line given twice"},
      {"pbso4/pbso4.pcr", "neutron.dat", 68, 69,  // the cell's codes, read as Pref1, Pref2 and Asy1
       "The line repeats line 68, the codes of phase 1 in pattern 1: a line given twice"},
      {"pbso4_xray_micro/pbso4.pcr", "xray_micro.dat", 77, 79, shifted},
      {"modulated_third/modulated.pcr", "modulated.dat", 58, 59, shifted},
      {"rigid_body/tls_so4.pcr", "tls_so4.dat", 64, 65, shifted},
      {"cimetidine_anneal/cimetidine_fit.pcr", "cimetidine_anneal.int", 124, 125, shifted},  // NCyclM line
      {"afm_domains_sxtal/afm_domains.pcr", "afm_domains.int", 17, 18,
       "The MAGDOM line 18 gives the domain of line 17 again"},
      {"afm_domains_sxtal/afm_domains.pcr", "afm_domains.int", 26, 27,
       "Line 27 of the magnetic-group block of phase  1 repeats line 26"},
      {"afm_domains_sxtal/afm_domains.pcr", "afm_domains.int", 33, 34,
       "Line 34 of the magnetic-group block of phase  1 repeats line 33"},  // the operator
      {"rigid_body/tls_so4.pcr", "tls_so4.dat", 66, 67,
       "The further parameter T11 of line 67 is given on line 66"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.repeated));
    std::ifstream in(std::string(QS_SOURCE_DIR) + "/examples/" + c.file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened gives an empty text and no error of its own, so this is where a
    // missing example shows.
    ASSERT_FALSE(text.empty());
    fixture::Read_Text(text, {c.data});
    // The unchanged example has to read first. Otherwise a refusal below could have a cause other
    // than the repeated line.
    ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
    std::size_t at = 0;
    for (int k = 1; k < c.repeated; ++k) at = text.find('\n', at) + 1;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    // Replacing the line by two copies of itself is the same as inserting one, and moves all later
    // lines down by one.
    fixture::Read_Text(fixture::Edited(text, {{c.repeated, 1, {line, line}}}), {c.data});
    EXPECT_NE(fmt::FindFMT_Error, 0);
    EXPECT_EQ(fmt::FindFMT_Line, c.refused);
    const auto& m = fmt::FindFMT_Message;
    ASSERT_GE(m.count, 2);
    std::string all;
    for (std::int32_t k = 0; k < m.count; ++k) all += m.lines[static_cast<std::size_t>(k)] + "\n";
    // A part of a line is searched for, since some of the messages begin with a prefix that the
    // table leaves out.
    EXPECT_NE(all.find(c.named), std::string::npos) << all;
    EXPECT_NE(m.lines[static_cast<std::size_t>(m.count - 1)].find("at line:"), std::string::npos);
  }
}

// A count or switch written wrong makes a later line fail: the refusal
// names that line and the line, field and value of the switch or count
// that set its block (the magnetic group's operators, a Laue pattern's
// absorption lines, the basis functions of the representations, the
// propagation vector that a single vector must be equivalent to its
// opposite, the phase's More and Isy swapped with their neighbours, a
// distance-restraint count without its lines). A
// value wrong at its own line is refused there: an operator's matrix of
// two rows alike, Pref2 refined from no orientation, a code on a rigid
// group's option.
TEST(ReaderCases, ALineThatACountSetNamesTheCount) {
  const struct {
    const char* file;
    std::vector<std::string> data;
    // The line that is overwritten, with the text to be written there, and then the line on which
    // the reader must stop. When the two are equal, the value is wrong on its own line and is
    // refused there; otherwise it is a count or switch that makes a later line fail.
    int line;
    const char* written;
    std::int32_t refused;
    // Every one of these must occur. Where there are two, one is mostly the failure as met and the
    // other the place of the switch or count. For the operator -y,y,-z they show why it is
    // refused: the rows 0 -1 0 and 0 1 0 are multiples of each other, so the determinant is 0.
    std::vector<std::string> named;
    std::vector<std::string> beside;  // files of the example's folder the reader opens
  } cases[] = {
      {"examples/afm_domains_sxtal/afm_domains.pcr",
       {"afm_domains.int"},
       31,
       "     2     1     0     0",
       34,
       {"Only 1 of the 2 symmetry operators",
        "The count of the block stands at line 31, field 1 of the counts after N_Clat"},
       {}},
      {"examples/pbso4_laue/pbso4_laue.pcr",
       {"laue_a.hkl", "laue_b.hkl"},
       10,
       "         2         1         1         0          0.08000          0.42000          0.01000",
       30,
       {"The line is read as line 10's Abs_Model (field 3), 1, requires"},
       {}},
      {"programs/qd2k/tests/data/basis_betas.pcr",
       {"basis_betas.dat"},
       24,
       "     1     1     1     2     1",
       29,
       {"less Basis Functions than asked", "The line is read as line 24's Ireps (field 4), 2, requires"},
       {}},
      {"programs/qd2k/tests/data/mno_basis.pcr",
       {"mno.dat"},
       85,
       "   0.5000000   0.5000000   1      Propagation Vector  0.5000000",
       86,
       {"K is not equivalent to -K", "The vector stands at line 85, fields 1-3"},
       {}},
      {"examples/pbso4_resolution/pbso4.pcr",
       {"neutron_res.dat"},
       39,
       "   5   0   0   0   0   0   0          0.0000   1   0",
       41,
       {"must be 0 (none) or 1", "The line is read as line 39's More (field 10), 0, requires"},
       {"instrument.irf"}},
      {"examples/pbso4_resolution/pbso4.pcr",
       {"neutron_res.dat"},
       39,
       "   5   1   0   0   0   0   0          0.0000   0   1",
       74,
       {"End of file", "The line is read as line 39's Dis (field 2), 1, requires"},
       {"instrument.irf"}},
      {"examples/pbso4_xray_micro/pbso4.pcr",
       {"xray_micro.dat"},
       45,
       "   5   0   0   0   1   0   0          0.0000   0   0",
       56,
       {"invalid character", "The line is read as line 45's Isy (field 5), 1, requires"},
       {}},
      {"examples/modulated_third/modulated.pcr",
       {"modulated.dat"},
       37,
       "   0  -1   0    0.000000   0   1   0    0.000000   0   0  -1    0.000000",
       37,
       {"Symmetry operator 2 of phase  1, -y,y,-z, is no rotation",
        "the determinant of its matrix (fields 1-3, 5-7 and 9-11) is 0",
        "The line is read as line 33's Nsym (field 1), 2, requires"},
       {}},
      {"examples/mno_magnetic/mno.pcr",
       {"mno.dat"},
       62,
       "SYMM  x,x,z",
       62,
       {"Error in symmetry operator 1 of phase  2: The above operator is wrong"},
       {}},
      {"examples/pbso4_tof/pbso4_tof.pcr",
       {"tof.dat"},
       74,
       "     0.00   241.00      0.00    251.00    261.00    271.00",
       74,
       {"Pref2 is refined (its code, field 2 of the line, refines parameter 24) where Pref1 and Pref2 are "
        "both 0"},
       {}},
      {"examples/cimetidine_anneal/cimetidine_fit.pcr",
       {"cimetidine_anneal.int"},
       26,
       "                  0.00     0.00     0.00     0.00     0.00    41.00     0.00    51.00",
       26,
       {"P6 of atom M1, 4, is the option of its rigid group, no parameter: its code (field 6 of the line)"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
    std::ifstream in(std::string(QS_SOURCE_DIR) + "/" + c.file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    // The folder up to and including the last slash, so a name from beside can be put straight
    // behind it.
    const std::string folder = std::string(c.file).substr(0, std::string(c.file).rfind('/') + 1);
    std::vector<std::pair<std::string, std::string>> beside;
    for (const std::string& f : c.beside) {
      std::ifstream b(std::string(QS_SOURCE_DIR) + "/" + folder + f);
      // The file is handed over under its bare name, as the control file writes it, while its
      // content comes from the example's folder.
      beside.emplace_back(f,
                          std::string{std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()});
    }
    // Only one line is exchanged for one, so the line numbers in the messages are also those of
    // the example on disk.
    fixture::Read_Text(fixture::Edited(text, {{c.line, 1, {c.written}}}), c.data, beside);
    EXPECT_NE(fmt::FindFMT_Error, 0);
    EXPECT_EQ(fmt::FindFMT_Line, c.refused);
    std::string all;
    for (std::int32_t k = 0; k < fmt::FindFMT_Message.count; ++k)
      all += fmt::FindFMT_Message.lines[static_cast<std::size_t>(k)] + "\n";
    for (const std::string& n : c.named) EXPECT_NE(all.find(n), std::string::npos) << n << "\n" << all;
  }
}

// A time-of-flight file of profile 9 switched to profile 10 lacks the lines
// profile 10 reads after the zero line: the failure further on (at the
// phase's name) names them.
TEST(ReaderCases, ProfileTenNamesTheLinesItNeeds) {
  std::ifstream in(QS_SOURCE_DIR "/examples/pbso4_tof/pbso4_tof.pcr");
  const std::string tof{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(tof.empty());
  fixture::Read_Text(
      fixture::Edited(tof,
                      {{7, 1, {"   1  10   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1"}}}),
      {"tof.dat"});
  // A reference to the reader's global message, not a copy: the second reading below overwrites
  // it, so the checks on the failure have to come before that.
  const auto& m = fmt::FindFMT_Message;
  EXPECT_NE(fmt::FindFMT_Error, 0);
  EXPECT_EQ(fmt::FindFMT_Line, 30);
  ASSERT_GE(m.count, 2);
  EXPECT_EQ(
      m.lines[static_cast<std::size_t>(m.count - 2)],
      " => Pattern 1 is on profile 10: its zero line is followed by the lines Zerot Dtt1t Dtt2t x-cross Width, "
      "then their codes");
  EXPECT_NE(m.lines[static_cast<std::size_t>(m.count - 1)].find("at line:     30"), std::string::npos);
  // The same file on profile 9 reads.
  fixture::Read_Text(tof, {"tof.dat"});
  // The control for the test: the example itself is sound, so the failure above is due to the
  // changed profile number alone.
  EXPECT_EQ(fmt::FindFMT_Error, 0);
}

// The spacing factor of a dispersive pattern (Dtt1, the thermal Dtt1t of
// profile 10), with a resolution file's share, must be positive: with 0 or
// less no abscissa of the pattern has a spacing. Refused at its line and
// field with the value; a share of the resolution file that makes the sum
// positive reads.
TEST(ReaderCases, ASpacingFactorThatIsNotPositiveIsRefusedAtItsField) {
  // Returns the text of an example, empty if it cannot be opened, hence the two checks that
  // follow. The path is joined from literals, so QS_SOURCE_DIR must be a string literal.
  const auto example = [](const std::string& name) {
    std::ifstream in(QS_SOURCE_DIR "/examples/" + name);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const std::string tof = example("pbso4_tof/pbso4_tof.pcr");
  const std::string energy = example("pbso4_energy/pbso4_energy5.pcr");
  ASSERT_FALSE(tof.empty());
  ASSERT_FALSE(energy.empty());
  const std::string irf =
      "TOF bank\nJOBT TOF\nTOFRG 4000.0 5.0 14000.0\nZD2TOF 1.5 4800.0 0.0\nTWOTH 145.0\n"
      "SIGMA 0.0 16.0 2.0\nALFBE 0.02 0.01 0.1 0.004\nEND\n";
  const std::string res5 = "   1   9   0   0   0   0   0   0   5   0   1   0   0   0  !-> Patt#: 1";
  const std::string profile10 = "   1  10   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1";
  const struct {
    const char* name;
    // A reference, so a case does not copy the example. tof and energy are declared before the
    // table and outlive it.
    const std::string& text;
    std::vector<Edit> edits;
    const char* data;
    std::int32_t line;  // 0: the file reads
    const char* said;
  } cases[] = {
      {"a time of flight's Dtt1 of 0, its code in its place",
       tof,
       {{28, 1, {"  5.00000   11.0 0.0   4800.0000 -1.50000    0.0 145.00000    0.00   0"}}},
       "tof.dat",
       28,
       " The Dtt1 of pattern 1 (field 3) is 0: it must be positive"},
      {"a time of flight's Dtt1 below 0",
       tof,
       {{28, 1, {"  5.00000   11.0 -4800.0   0.0 1.50000    0.0 145.00000    0.00   0"}}},
       "tof.dat",
       28,
       " The Dtt1 of pattern 1 (field 3) is -4800: it must be positive"},
      {"the thermal Dtt1t of profile 10",
       tof,
       {{7, 1, {profile10}}, {29, 0, {"  0.0 0.0 0.0 0.2 1.0", "  0.0 0.0 0.0 0.0 0.0"}}},
       "tof.dat",
       29,
       " The Dtt1t of pattern 1 (field 2) is 0: it must be positive"},
      {"a Dtt1 of 0 beside the resolution file's, the sum below 0",
       tof,
       {{7, 1, {res5}},
        {11, 0, {"bank.irf"}},
        {28, 1, {"  5.00000   11.0 -5000.0   0.0 -1.50000    0.0 145.00000    0.00   0"}}},
       "tof.dat",
       29,
       " The Dtt1 of pattern 1 (field 3) is -5000, with the resolution file's 4800 in all -200: it must be positive"},
      {"a Dtt1 of 0 the resolution file's makes positive",
       tof,
       {{7, 1, {res5}},
        {11, 0, {"bank.irf"}},
        {28, 1, {"  5.00000   11.0 0.0   0.0 -1.50000    0.0 145.00000    0.00   0"}}},
       "tof.dat",
       0,
       ""},
      {"an energy's Dtt1 below 0 and a bank that gives none",
       energy,
       {{36, 1, {"  0.05000   11.0  -60.0000   0.0  0.10000    0.0  0.0000    0.00   0"}}},
       "energy5.dat",
       36,
       " The Dtt1 of pattern 1 (field 3) is -60: it must be positive"},
      {"an energy's Dtt1 of 0 the bank's angle gives",
       energy,
       {{36, 1, {"  0.05000   11.0   0.0000   0.0  0.10000    0.0  11.86000    0.00   0"}}},
       "energy5.dat",
       0,
       ""},
  };
  // The resolution file gives 4800 in its ZD2TOF line, and the sum is what has to be positive.
  // With -5000 on the control file's line the sum is -200 and is refused; with 0 it is 4800 and
  // reads. For the energy pattern a bank angle of 11.86 takes over that part when the line gives
  // 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Read_Text(fixture::Edited(c.text, c.edits), {c.data}, {{"bank.irf", irf}});
    std::string all;
    for (std::int32_t k = 0; k < fmt::FindFMT_Message.count; ++k)
      all += fmt::FindFMT_Message.lines[static_cast<std::size_t>(k)] + "\n";
    if (c.line == 0) {
      EXPECT_EQ(fmt::FindFMT_Error, 0) << all;
      // A successful reading is not enough: the factor the pattern will use, with all shares
      // added, must have come out positive.
      EXPECT_GT(qd::Pattern(1).Dtt1_Eff, 0.0f);
      // The checks below are for refusals, so a case that reads stops here.
      continue;
    }
    EXPECT_NE(fmt::FindFMT_Error, 0);
    EXPECT_EQ(fmt::FindFMT_Line, c.line) << all;
    EXPECT_NE(all.find(c.said), std::string::npos) << all;
  }
}
}  // namespace

namespace {

// The microstructure models of a phase: the combinations that read no line
// (size lines only with Str at most 1 or 4, strain models without lines,
// the Lorentzian strain only with Npr 7 or more).
TEST(ReaderCases, MicrostructureModelsThatReadNoLine) {
  const struct {
    // No case adds a line to the file. If a combination did ask for one, the reader would take a
    // line meant for something else or run into the end of the file, and the reading would fail.
    // In the last row Str 5 rules out the size lines and Npr 6 the Lorentzian strain.
    int str, strain, size, npr;
  } cases[] = {{0, 0, 0, 5},  {0, 5, 0, 5},   {1, 20, 0, 5}, {1, -1, 0, 5},
               {0, 0, 14, 5}, {0, 0, -10, 5}, {4, 20, 0, 5}, {5, 3, 15, 6}};
  const std::string base = fixture::Fixture_Text("pbso4_single.pcr");
  for (const auto& c : cases) {
    SCOPED_TRACE("Str " + std::to_string(c.str) + " strain " + std::to_string(c.strain) + " size " +
                 std::to_string(c.size) + " Npr " + std::to_string(c.npr));
    // The three lines in which the four numbers stand: Str and Npr in the flags, the strain model
    // at the end of the scale line and the size model at the end of the widths. The numbers are
    // set to fixed widths, and 120 characters hold the longest of the lines.
    char flags[120], scale[120], widths[120];
    std::snprintf(flags, sizeof flags,
                  "   5   0   0 0.0 0.0 1.0   0   0   0%4d   0          0.000   0%4d   0", c.str, c.npr);
    std::snprintf(scale, sizeof scale, "  1.5000       0.50000   0.00000   0.00000   0.00000   0.00000%8d",
                  c.strain);
    std::snprintf(widths, sizeof widths, "   0.150000  -0.400000   0.350000   0.0 0.0 0.0 0.0%5d", c.size);
    fixture::Read_Text(fixture::Edited(base, {{28, 1, {flags}}, {45, 1, {scale}}, {48, 1, {widths}}}));
    EXPECT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  }
}

}  // namespace

namespace {

// Limits lines: every field where the cycles and the writer look for it,
// and a negative step kept as its magnitude with its flag.
TEST(ReaderCases, LimitsLines) {
  const std::string base = fixture::Fixture_Text("pbso4_single.pcr");
  fixture::Read_Text(fixture::Edited(
      base, {{4, 1, {Job_With(14, 2)}},
             {56,
              0,
              {"! Limits for selected parameters :", "   5    0.100000    0.450000   -0.2000   1  Occ_Pb",
               "  12   -1.000000    1.000000    0.0000   0  Z_S"}}}));
  ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  EXPECT_EQ(qd::Pcr.NRELL, 2);
  // Two ways of indexing meet here. ILI, DVX, VX and JPOUT go by the order of the limits lines, 1
  // and 2; VLIM1, VLIM2, NUMPAR and NAMPAR go by the number of the parameter, 5 and 12. ILI leads
  // from the first to the second.
  EXPECT_EQ(qd::Arr.ILI(1), 5);
  EXPECT_EQ(qd::Arr.ILI(2), 12);
  EXPECT_FLOAT_EQ(qd::Arr.VLIM1(5), 0.1f);
  EXPECT_FLOAT_EQ(qd::Arr.VLIM2(5), 0.45f);
  EXPECT_FLOAT_EQ(qd::Arr.VLIM1(12), -1.0f);
  // NUMPAR marks the parameters that have limits. Parameter 6 has no line, and its 0 shows that
  // nothing beside the two was touched.
  EXPECT_EQ(qd::Arr.NUMPAR(5), 1);
  EXPECT_EQ(qd::Arr.NUMPAR(12), 1);
  EXPECT_EQ(qd::Arr.NUMPAR(6), 0);
  EXPECT_EQ(qd::Arr.NAMPAR(5), "Occ_Pb");
  // The step of -0.2 is split: 0.2 goes to DVX and the sign to VX as 1. The second line's step of
  // 0 leaves both at 0.
  EXPECT_FLOAT_EQ(qd::Arr.DVX(1), 0.2f);
  EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.VX(1)), 1.0f);
  EXPECT_FLOAT_EQ(qd::Arr.DVX(2), 0.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(qd::Arr.VX(2)), 0.0f);
  EXPECT_EQ(qd::Arr.JPOUT(1), 1);
  EXPECT_EQ(qd::Arr.JPOUT(2), 0);
}

}  // namespace

namespace {

// A resolution file named after the job line is read with the control file;
// the wavelength it gives is the one kept.
TEST(ReaderCases, ResolutionFileIsRead) {
  const std::string base = fixture::Fixture_Text("pbso4_single.pcr");
  const std::string irf = "D1A resolution\nWAVE 1.9 1.9 0.0\n0.15 -0.3 0.2 0.0 0.01 0.0\n";
  fixture::Read_Text(fixture::Edited(base, {{4, 1, {Job_With(12, 1)}}, {5, 0, {"d1a.irf"}}}), {"neutron.dat"},
                     {{"d1a.irf", irf}});
  EXPECT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  EXPECT_EQ(qd::Pcr_Pat(1).Irf_File_Names, "d1a.irf");
  // 0.15 and 0.01 are the first and the fifth number of the file's last line.
  EXPECT_FLOAT_EQ(qd::Irf(1).U[0], 0.15f);
  EXPECT_FLOAT_EQ(qd::Irf(1).Y[1], 0.01f);
  // WAVE in the resolution file gives 1.9, and this is what the pattern holds after the instrument
  // line of the control file, which comes later, has been read.
  EXPECT_FLOAT_EQ(qd::Pattern(1).Lambda1, 1.9f);
}

}  // namespace

// Restraint lines as read: names matched to the phase's atoms, sigmas of
// zero given their defaults, the linear sets with their pairs.
TEST(ReaderCases, RestraintLinesAsRead) {
  // The flags must match the lines put in: one distance and one angle restraint in the phase
  // flags, and NLI 1 on the options line. The lines stand in that order after the phase, the
  // linear set last with its heading line and its pairs.
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  // The job with its restraints, the pairs of the linear set as given.
  const auto read = [&](const std::string& pairs) {
    fixture::Read_Text(fixture::Edited(
        single, {{7, 1, {Options_With_Nli("1")}},
                 {28, 1, {"   5   1   1 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0"}},
                 {56,
                  0,
                  {"S      O1       1  -1.00000   0.00000   0.00000    1.46000    0.00000",
                   "O1   S    O2     -2   3  0.0000 0.0000 0.0000  1.0000 0.0000 0.0000 109.50 0.00",
                   "B_equal      2  0.0000  0.0100", pairs}}}));
  };
  read("1.0  5 -1.0  7");
  ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  const qd::Phase_Control& ph = qd::Phase(1);
  ASSERT_EQ(ph.Dist_Restraints.size(), 1u);
  // Names become numbers in the order of the atom lines, counted from 1: Pb, S, O1, O2. So "S O1"
  // gives 2 and 3, and "O1 S O2" in the angle gives 3, 2, 4 with the middle atom in the middle.
  EXPECT_EQ(ph.Dist_Restraints[0].N1, 2);  // S
  EXPECT_EQ(ph.Dist_Restraints[0].N2, 3);  // O1
  // A sigma of 0 is allowed here and replaced, by 1.0e-5 for a distance and 1.0e-4 for an angle. A
  // linear set gets no such default: the case with sigma 0 in the table above is refused.
  EXPECT_FLOAT_EQ(ph.Dist_Restraints[0].Sigma, 1.0e-5f);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints[0].T[0], -1.0f);
  ASSERT_EQ(ph.Ang_Restraints.size(), 1u);
  EXPECT_EQ(ph.Ang_Restraints[0].N, (std::array<std::int32_t, 3>{3, 2, 4}));
  // The signs of the symmetry codes are kept; codes from 1 to 36 with either sign are accepted,
  // while 0 and 37 are refused in the table.
  EXPECT_EQ(ph.Ang_Restraints[0].ITnum, (std::array<std::int32_t, 2>{-2, 3}));
  EXPECT_FLOAT_EQ(ph.Ang_Restraints[0].Sigma, 1.0e-4f);
  EXPECT_TRUE(qd::Pcr.Restraints_Present);
  ASSERT_EQ(qd::Pcr.Lin_Restraints.size(), 1u);
  const qd::Lin_Restraint& l = qd::Pcr.Lin_Restraints[0];
  EXPECT_EQ(l.Restr_Name, "B_equal");
  // The heading promises two terms, so the line is read as two pairs of coefficient and parameter
  // number: 1.0 with 5 and -1.0 with 7.
  EXPECT_EQ(l.Restr_Ncoef, 2);
  EXPECT_FLOAT_EQ(l.Restr_Sigma, 0.01f);
  EXPECT_EQ(l.Restr_Par[1], 7);
  EXPECT_FLOAT_EQ(l.Restr_Coef[1], -1.0f);
  // The places beyond the two terms hold 0, so nothing is left there that could be taken for a
  // third parameter.
  EXPECT_EQ(l.Restr_Par[2], 0);
  // A pair more than the set's terms is a value too many, named with its
  // line, never passed over.
  read("1.0  5 -1.0  7  9.9 99");
  EXPECT_NE(fmt::FindFMT_Error, 0);
}

// A byte-order mark at the start of the control file is no part of its
// title, and the file reads as it does without one.
TEST(ReaderCases, AByteOrderMarkIsNoPartOfTheTitle) {
  const std::string single = fixture::Fixture_Text("pbso4_single.pcr");
  fixture::Read_Text(single);
  ASSERT_EQ(fmt::FindFMT_Error, 0);
  // A copy, because the second reading writes its own title into the same global.
  const std::string title = qd::Pcr.Pcr_Title;
  // The three bytes are the UTF-8 form of the mark. They stand directly before the first letter of
  // the title, which is why they would become part of it if they were not dropped.
  fixture::Read_Text("\xEF\xBB\xBF" + single);
  ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0];
  EXPECT_EQ(qd::Pcr.Pcr_Title, title);
  // rfind with position 0 tests only the beginning. It guards against both readings agreeing on a
  // title that is wrong.
  EXPECT_EQ(title.rfind("COMM PbSO4 (anglesite)", 0), 0u) << title;
}
