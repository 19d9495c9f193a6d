// The option language: command lines and what they set or why they fail,
// the carry-over between command lines, and instruction files.
#include "runfetch/options/options.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "vdl/messages/recording.hpp"

namespace {

namespace fs = std::filesystem;
namespace msg = vdl::messages;
using namespace runfetch::options;

// Command lines and instruction files name their paths relative to the working directory, so every
// test runs inside a scratch directory of its own making, where "data" and "cal.txt" resolve.
// Options is one global object and the working directory belongs to the whole process, so both
// have to be put in a known state before a test and the directory given back after it.
class Options_Test : public ::testing::Test {
 protected:
  fs::path home, dir;
  void SetUp() override {
    // Taken before the change of directory below; TearDown has no other record of where to return.
    home = fs::current_path();
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the name, which works because each removes the directory before the next creates it.
    dir = fs::temp_directory_path() / ("qs-runfetch-options-" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    fs::current_path(dir);
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a parse looks for it.
    std::ofstream("cal.txt") << "x\n";
    msg::Start_Recording();
    // This clears more than a new command line does: the fields kept from one line to the next
    // also return to their defaults, so no test depends on the one run before it.
    Options = Extraction_Options{};
  }
  void TearDown() override {
    // Leaving comes before removing. Otherwise the process would stand in a deleted directory, and
    // the next SetUp could not ask for its current path.
    fs::current_path(home);
    fs::remove_all(dir);
  }
};

struct Case {
  const char* line;
  std::int32_t status;
  const char* screen;  // expected in the screen; "" for a silent outcome
  // Judges Options after the parse. A row with nullptr yields an empty function, which tests false
  // in the loop, so failing rows make no claim about the fields.
  std::function<bool(const Extraction_Options&)> check;
};

// The rows run in order on the same Options without a reset between them, so a kept field set by
// one row is still set in later ones: after the row with -zer 2.5D0, zero_shift stays 2.5. A new
// row should therefore check only fields that its own line sets or that every command line
// restores.
TEST_F(Options_Test, CommandLinesSetTheirFieldsOrFailAsTheLanguageSays) {
  // Some rows pin values that differ from what was typed. The pair 5 1 becomes first 1 and last 5;
  // a third number 3 is a step, while -3 sets skip with modulus 3 and leaves the step at 1; -add T
  // 0.001 gives 0.01 and -add N 0 gives 1. Cells are numbered from 1 on the command line, so -cex
  // 12 marks index 11.
  const Case cases[] = {
      {"-ins BIRCH -dir data -num 100 110", 0, "",
       [](const auto& o) {
         // The directory gains its closing slash, and without -cod the file code falls back to the
         // instrument name, capitals kept.
         return o.instrument == "BIRCH" && o.powder && o.data_dir == "data/" && o.n_blocks == 1 &&
                o.first_run[0] == 100 && o.last_run[0] == 110 && o.step == 1 && o.file_code == "BIRCH";
       }},
      {"-ins holly -dir \"data\" -num 5 1", 0, "",
       [](const auto& o) { return !o.powder && o.first_run[0] == 1 && o.last_run[0] == 5; }},
      {"text before -ins birch -dir data -num 100 200 -3", 0, "",
       [](const auto& o) { return o.skip && o.skip_modulus == 3 && o.step == 1 && o.last_run[0] == 200; }},
      {"-ins birch -dir data -num 100 200 3", 0, "", [](const auto& o) { return o.step == 3 && !o.skip; }},
      {"-ins birch -dir data -num 1 10 20 30", 0, "",
       [](const auto& o) { return o.n_blocks == 2 && o.first_run[1] == 20 && o.last_run[1] == 30; }},
      {"-ins birch -dir data -num 1 2 3 4 5", 1, "The number of blocks for Numors are wrong!", nullptr},
      {"-ins birch -dir data -num 0 3", 1, "Numors numbers are not valid!", nullptr},
      {"-ins birch -dir data -num 1 9 0", 1, "The step between Numors must be a positive number!", nullptr},
      {"-ins birch -dir data -num 1 99999999", 1, "one command line visits at most 100000 runs", nullptr},
      {"-ins birch -dir data", 1, "No numors were written!", nullptr},
      {"-dir data -num 3", 1, "Instrument name was not provided!", nullptr},
      {"-ins birch -num 3", 1, "Directory Data for Numors for Windows System have to be written!", nullptr},
      {"-ins birch -dir nowhere -num 3", 1, "  The Directory nowhere/  doesn't exist!", nullptr},
      {"-ins -dir data -num 3", 1, "", nullptr},
      {"-ins ../x -dir data -num 3", 1, "The instrument name names a folder: ../x", nullptr},
      {"-ins birch -dir data -num", 1, "", nullptr},
      {"ins birch", 1, "Not valid arguments on the command line", nullptr},
      {"-ins birch -dir data -num 3 -bogus 1", 1, " Command line: -bogus 1", nullptr},
      {"-INS birch -DIR data -NUM 3 -ADD", 0, "", [](const auto& o) { return o.add; }},
      {"-ins birch -dir data -num 3 -add T 0.001", 0, "", [](const auto& o) { return o.delta_t == 0.01f; }},
      {"-ins birch -dir data -num 3 -add N 0", 0, "", [](const auto& o) { return o.add_block == 1; }},
      {"-ins birch -dir data -num 3 -add T", 1, "The correct format for 'add' is: -add T dT", nullptr},
      {"-ins birch -dir data -num 3 -add x 3", 1, "-add T dT  or -add N n", nullptr},
      // A negative value cannot be given: its minus sign starts a piece of
      // its own, and the option is told to be left without its value.
      {"-ins birch -dir data -num 3 -zer -0.5", 1,
       "No negative value can be given: the minus sign of -0.5 starts a new option, and -zer is left without "
       "its value",
       nullptr},
      {"-ins birch -dir data -num 3 -tor -60", 1, "the minus sign of -60 starts a new option, and -tor",
       nullptr},
      // A value that is no number is named with its option, without the usage.
      {"-ins birch -dir data -num 3 -zer 0,05", Value_Refused,
       "The option -zer takes one number, not: 0,05 (numbers are written with a decimal point)", nullptr},
      {"-ins birch -dir data -num 3 -zer 2.5D0", 0, "", [](const auto& o) { return o.zero_shift == 2.5f; }},
      {"-ins\tbirch\t-dir\tdata -num\t3", 0, "", [](const auto& o) { return o.instrument == "birch"; }},
      {"-ins birch -dir data -num 3 -xmin -130", 1,
       "A value for minimum two-theta should be given!\n => Message Error: No negative value can be given: the "
       "minus sign of -130 starts a new option, and -xmin is left without its value",
       nullptr},
      {"-ins birch -dir data -num 3 -xmax 120", 0, " => Maximum Twotheta output:  120.000 degrees",
       [](const auto& o) { return o.x_max_given && o.x_max == 120.0f; }},
      // A format code that writes nothing is refused, not run as a success.
      {"-ins birch -dir data -num 3 -fmt 7", 1, "Code not valid for Output Format! (0, 1 or 2)", nullptr},
      {"-ins birch -dir data -num 3 -fmt", 1, "Code not valid for Output Format!", nullptr},
      {"-ins birch -dir data -num 3 -yc 1972 2", 0, "", [](const auto& o) { return !o.year_cycle_valid; }},
      {"-ins birch -dir data -num 3 -yc 2014 5", 0, "", [](const auto& o) { return o.year_cycle_valid; }},
      {"-ins birch -dir data -num 3 -dex 12", 1, "", nullptr},
      {"-ins birch -dir data -num 3 -dex 12 129", 1, "numbers of -dex lie between 1 and 128", nullptr},
      {"-ins birch -dir data -num 3 -cex 12", 0, "", [](const auto& o) { return o.excluded_cells[11]; }},
      {"-ins birch -dir data -num 3 -cex 6401", 1, "numbers of -cex lie between 1 and 6400", nullptr},
      {"-ins birch -dir data -num 3 -cod \"ymn2\"", 0, "",
       [](const auto& o) { return o.file_code == "ymn2"; }},
      {"-ins birch -dir data -num 3 -cod \"../up\"", 1, "The Codefile names a file of the working directory",
       nullptr},
      {"-ins birch -dir data -num 3 -cod \"\"", 1, "The Codefile is empty!", nullptr},
      {"-ins birch -dir data -num 3 -tor 60", 0, "",
       [](const auto& o) { return o.normalisation == 60.0f && o.signed_normalisation == -60.0f; }},
      {"-ins birch -dir data -num 3 -nor", 1, "A value for Monitor normalization should be given!", nullptr},
      {"-ins birch -dir data -num 3 -lab x", 1, "At the moment the only option is -label T", nullptr},
      {"-ins birch -dir data -num 3 -det", 1, "Need the number of detector!", nullptr},
      {"-ins birch -dir data -num 3 -per", 1, "percentage of contributing vertical cells", nullptr},
      {"-ins birch -dir data -num 3 -cal \"cal.txt\"", 0, "",
       [](const auto& o) { return o.calibration_file == "cal.txt"; }},
      {"-ins birch -dir data -num 3 -cal none.txt", 1, "  The calibration file is not found in none.txt",
       nullptr},
      {"-ins birch -dir data -num 3 -mat", 0, "  The UB-matrix file does not exist!",
       [](const auto& o) { return !o.ub_read && o.ub_file == "ubfrom.raf"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Silent rows expect an empty screen, so the text of earlier rows must not be in the
    // recording.
    msg::Start_Recording();
    // EXPECT rather than ASSERT, so that one wrong row does not keep the rest of the table from
    // running.
    EXPECT_EQ(Parse_Command_Line(c.line), c.status);
    const std::string screen = msg::Recorded().screen;
    // The empty text needs its own branch: find("") succeeds at position 0 of any screen, so a
    // silent row would pass whatever was printed.
    if (*c.screen == '\0') {
      EXPECT_EQ(screen, "");
    } else {
      EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    }
    if (c.check) {
      EXPECT_TRUE(c.check(Options));
    }
  }
}

TEST_F(Options_Test, SomeSettingsCarryOverToTheNextCommandLineAndTheRestAreRestored) {
  ASSERT_EQ(
      Parse_Command_Line("-ins birch -dir data -num 3 -zer 0.5 -per 31.25 -add N 4 -dex 3 7 -fmt 0 -lab T"),
      0);
  // This line names none of the earlier settings except -add, and that without N, so the 4
  // expected in add_block can only come from the first line.
  ASSERT_EQ(Parse_Command_Line("-ins alder -dir data -num 4 -add"), 0);
  EXPECT_EQ(Options.zero_shift, 0.5f);
  EXPECT_EQ(Options.percentage, 31.25f);
  EXPECT_EQ(Options.add_block, 4);
  EXPECT_TRUE(Options.excluded_detectors[2] && Options.excluded_detectors[6]);
  EXPECT_FALSE(Options.format_given);
  // The first line chose format 0, which differs from the default, so a value left over would show
  // here.
  EXPECT_EQ(Options.format, Format_XYSigma);
  EXPECT_FALSE(Options.temperature_label);
}

// A matrix that cannot be read does not fail the command line: the status stays 0, and only
// ub_read and the screen tell of it.
TEST_F(Options_Test, UBFileIsReadOnItsOwn) {
  std::ofstream("ub.raf") << "0.1 0 0\n0 0.2 0\n0 0 0.3\n1.54\n";
  ASSERT_EQ(Parse_Command_Line("-ins beech -dir data -num 3 -mat ub.raf"), 0);
  EXPECT_TRUE(Options.ub_read && Options.ub_wavelength_read);
  EXPECT_EQ(Options.ub[1][1], 0.2f);
  EXPECT_EQ(Options.ub_wavelength, 1.54f);
  std::ofstream("bad.raf") << "0.1 0 0\nx\n";
  msg::Start_Recording();
  ASSERT_EQ(Parse_Command_Line("-ins beech -dir data -num 3 -mat bad.raf"), 0);
  // The parse before this one left ub_read true, so this also shows that a failed read takes the
  // flag back, although command lines do not restore it by themselves.
  EXPECT_FALSE(Options.ub_read);
  EXPECT_NE(msg::Recorded().screen.find("Error reading the UB-matrix!"), std::string::npos);
  // Each value wholly a number: a decimal comma, a word, "?" or nan is no
  // matrix; a plus sign, and the file saved by a Windows editor, read.
  for (const char* bad : {"0,2", "abc", "?", "nan"}) {
    // Only the middle element is replaced and the other values are good, so the refusal can come
    // from nothing else.
    std::ofstream("bad.raf") << "0.1 0 0\n0 " << bad << " 0\n0 0 0.3\n1.54\n";
    msg::Start_Recording();
    ASSERT_EQ(Parse_Command_Line("-ins beech -dir data -num 3 -mat bad.raf"), 0);
    EXPECT_FALSE(Options.ub_read) << bad;
    EXPECT_NE(msg::Recorded().screen.find("Error reading the UB-matrix!"), std::string::npos) << bad;
  }
  // The three leading bytes are the UTF-8 byte order mark, and the lines end in CR LF. The plus
  // sign also ends the last hex escape; a digit directly after \xBF would be taken into it. The
  // decimal comma in 1,54 spoils the wavelength alone, so the matrix must still count as read.
  std::ofstream("win.raf") << "\xEF\xBB\xBF+0.1 0 0\r\n0 0.2 0\r\n0 0 0.3\r\n1,54\r\n";
  msg::Start_Recording();
  ASSERT_EQ(Parse_Command_Line("-ins beech -dir data -num 3 -mat win.raf"), 0);
  EXPECT_TRUE(Options.ub_read);
  EXPECT_EQ(Options.ub[0][0], 0.1f);
  EXPECT_FALSE(Options.ub_wavelength_read);
  EXPECT_NE(msg::Recorded().screen.find("Error reading the wavelength of the UB-matrix file!"),
            std::string::npos);
}

// The commands of the example's instruction file with a number of an
// option written past its kind (below the smallest real, past 32 bits, a
// fraction where the option takes whole numbers), and with the command
// given twice on its line: refused naming the field or the option.
TEST_F(Options_Test, NumbersPastTheirKindAndOptionsGivenTwiceAreRefused) {
  Instruction_Lines lines;
  // The working directory is already the scratch one, so the example is reached through the source
  // directory the build passes in.
  ASSERT_TRUE(Read_Instruction_File(std::string(QS_SOURCE_DIR) + "/examples/runfetch/run_alder", lines));
  ASSERT_FALSE(lines.commands.empty());
  int refused = 0;
  for (const std::string& command : lines.commands) {
    SCOPED_TRACE(command);
    msg::Start_Recording();
    // Each command must pass unchanged first; otherwise a refusal below could have a cause other
    // than the altered number.
    ASSERT_EQ(Parse_Command_Line(command), 0) << msg::Recorded().screen;
    for (const std::string option : {"-num ", "-zer ", "-fmt "}) {
      const std::size_t at = command.find(option);
      if (at == std::string::npos) continue;
      const std::size_t from = at + option.size();
      // When the value ends the command, find gives npos and min turns it into the size, so
      // substr(to) is empty instead of throwing. In "-ins alder -dir data -num 4" the value starts
      // at 26 and to becomes 27. With "-num 1 3" only the 1 is replaced.
      const std::size_t to = std::min(command.find(' ', from), command.size());
      const bool whole = option != "-zer ";
      for (const std::string value : {"1e-400", "99999999999", "1.4"}) {
        // For -zer, which takes a real, 1.4 and 99999999999 are ordinary values, so only 1e-400 is
        // tried there.
        if (value == "1.4" && !whole) continue;
        if (value == "99999999999" && !whole) continue;
        const std::string changed = command.substr(0, from) + value + command.substr(to);
        SCOPED_TRACE(changed);
        msg::Start_Recording();
        EXPECT_NE(Parse_Command_Line(changed), 0);
        const std::string screen = msg::Recorded().screen;
        EXPECT_TRUE(screen.find("field 1, '" + value + "'") != std::string::npos ||
                    screen.find("(' " + value + "' is none)") != std::string::npos ||
                    screen.find("('" + value + "' is none)") != std::string::npos)
            << screen;
        ++refused;
      }
    }
    msg::Start_Recording();
    // Doubling the whole command repeats each option it holds.
    EXPECT_NE(Parse_Command_Line(command + " " + command), 0);
    EXPECT_NE(msg::Recorded().screen.find("stands twice in the command"), std::string::npos)
        << msg::Recorded().screen;
  }
  // Guards against passing without checking anything. An occurrence of -num or -fmt adds 3 and one
  // of -zer adds 1, so a single option in a single command is not enough.
  EXPECT_GT(refused, 4);
}

TEST_F(Options_Test, InstructionFilesJoinContinuedLinesAndEndAtCommentsOrBlankLines) {
  std::ofstream("run1") << "  -ins birch -dir data &  ignored after the ampersand\n"
                           "-num 1 3\n"
                           "-ins alder -dir data -num 4\n"
                           "\n"
                           "-ins maple -dir data -num 5\n";
  Instruction_Lines lines;
  ASSERT_TRUE(Read_Instruction_File("run1", lines));
  // The blank line ends the reading, so the maple command after it is not among them.
  ASSERT_EQ(lines.commands.size(), 2U);
  EXPECT_EQ(lines.commands[0], "-ins birch -dir data -num 1 3");
  EXPECT_EQ(lines.commands[1], "-ins alder -dir data -num 4");
  // Counted are "-num 1 3", the alder line and the blank line; the first line carries an "&" and
  // is left out.
  EXPECT_EQ(lines.processed, 3);
  std::ofstream("run2") << "! a comment first\n-ins birch -dir data -num 1\n";
  // The same object is passed again, so the checks below also show that the commands and the count
  // of run1 are gone. A comment at the top ends the reading as a success with no commands.
  ASSERT_TRUE(Read_Instruction_File("run2", lines));
  EXPECT_TRUE(lines.commands.empty());
  EXPECT_EQ(lines.processed, 0);
  std::ofstream("run3") << "-ins birch -dir data &\n";  // ends while collecting
  EXPECT_FALSE(Read_Instruction_File("run3", lines));
  std::string message;
  EXPECT_FALSE(Check_Instruction_File("", message));
  EXPECT_EQ(message, " Need the name of the file for Instructions!!");
  EXPECT_FALSE(Check_Instruction_File("none", message));
  EXPECT_EQ(message, " File with instructions to run the program not found: none");
  EXPECT_TRUE(Check_Instruction_File("run1", message));
}

}  // namespace
