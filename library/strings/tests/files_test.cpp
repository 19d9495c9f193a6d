/*
 * Checks the file helpers against real files in a scratch folder, and the splitting of file names
 * and command lines against tables of cases. The file tests share the process-wide table of record
 * units, so the fixture closes every unit before and after a test; counts such as "the lowest free
 * unit is 1" rest on that. Arrays and texts are filled with a marker such as "old" before a call,
 * which shows what a failed or short read left alone. The error state is read straight after the
 * call that sets it.
 */
#include "vdl/strings/files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/state.hpp"

using namespace vdl::strings;

namespace {

// Gives a test a folder of its own, named after the test and the process id so that runs side by
// side do not meet, and an empty unit table.
class Files : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    // Connected units outlive a test, so one left open earlier would shift the unit numbers
    // expected here.
    records::Close_All();
    dir = std::filesystem::temp_directory_path() /
          ("qs-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The units are closed before their files are removed with the folder.
    records::Close_All();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The stream is a temporary that ends with its statement, so the bytes are flushed and the file
  // closed before the path is returned. Binary mode keeps the line ends exactly as given.
  std::string Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, which goes on and fails
  // at its own checks.
  static void Open_Scratch(int unit) {
    records::Open_Options o;
    o.status = records::Open_Status::Scratch;
    ASSERT_EQ(records::Open(unit, "", o), records::Ok);
  }
};

}  // namespace

// With units 1 to 3 taken the answer is 4. Once 4 is taken too, the next is the first unconnected
// unit above it, and closing 2 makes 2 the answer again, so the search starts from the bottom at
// each call.
TEST_F(Files, FreeUnitIsTheLowestUnconnected) {
  for (int u = 1; u <= 3; ++u) Open_Scratch(u);
  EXPECT_EQ(Get_Free_Unit(), 4);
  Open_Scratch(4);
  // Units 5 and 6 may stand for standard input and output: they are passed
  // over while connected.
  const std::int32_t next = Get_Free_Unit();
  EXPECT_GT(next, 4);
  EXPECT_FALSE(records::Is_Connected(next));
  for (int u = 5; u < next; ++u) EXPECT_TRUE(records::Is_Connected(u)) << u;
  records::Close(2);
  EXPECT_EQ(Get_Free_Unit(), 2);
}

// Fills every unit up to Last_Free_Unit. The file exists and has two lines, so the count of 0 and
// the error come from the lack of a unit alone.
TEST_F(Files, NoFreeUnit) {
  const std::string file = Make("a.txt", "x\ny\n");
  // Units that are connected already, as standard input and output may be, are left as they are.
  for (int u = 1; u <= Last_Free_Unit; ++u)
    if (!records::Is_Connected(u)) Open_Scratch(u);
  EXPECT_EQ(Get_Free_Unit(), -1);
  EXPECT_EQ(Count_File_Lines(file), 0);
  std::vector<std::string> lines(2, "untouched");
  Read_Text_File(file, 2, lines);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(lines[0], "untouched");
}

TEST_F(Files, CountFileLines) {
  const std::string three = Make("three.txt", "a\n  b\nc\n");
  const std::string ended = Make("end.txt", "line 1\nline 2\n  END\nline 4\n");
  const std::string empty = Make("empty.txt", "");
  EXPECT_EQ(Count_File_Lines(three), 3);
  EXPECT_EQ(Count_File_Lines(Make("no_newline.txt", "a\nb")), 2);
  EXPECT_EQ(Count_File_Lines(empty), 0);
  EXPECT_EQ(Count_File_Lines(Path("missing.txt")), 0);
  EXPECT_EQ(Count_File_Lines(ended, "end"), 2);
  EXPECT_EQ(Count_File_Lines(ended, "end   "), 2);
  EXPECT_EQ(Count_File_Lines(three, "end"), 3);
  EXPECT_EQ(Count_File_Lines(three, "B"), 1);  // after left-adjusting
  EXPECT_EQ(Count_File_Lines(three, ""), 0);   // a blank stop text matches at once
  EXPECT_EQ(Get_Free_Unit(), 1);               // every unit was closed again
}

// The second argument is the number of lines wanted; elements past the lines read keep their old
// text. The long line has 604 characters, with its last value far to the right, so a cut would
// show.
TEST_F(Files, ReadTextFile) {
  const std::string long_line = "1 2" + std::string(600, ' ') + "3";
  const std::string file = Make("job.vdf", "  Title  one\nshort\n" + long_line + "\n");
  std::vector<std::string> lines(4, "old");
  Read_Text_File(file, 3, lines);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(lines, (std::vector<std::string>{"  Title  one", "short", long_line, "old"}));
  // Count_File_Lines sees the stop text however far the blanks push it.
  EXPECT_EQ(Count_File_Lines(Make("far.txt", "a\n" + std::string(300, ' ') + "END\nb\n"), "end"), 1);
  // A line past the longest a record may hold is said with its number.
  const std::string longest = Make("longest.txt", "a\n" + std::string(records::Max_Record_Length + 1, 'x'));
  std::vector<std::string> cut(3, "old");
  Read_Text_File(longest, 3, cut);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "The file " + longest +
                                  ": line 2 is longer than 1048576 characters, the most a "
                                  "line may hold");
  EXPECT_EQ(cut, (std::vector<std::string>{"a", "old", "old"}));

  // More lines asked than the file or the array holds.
  std::vector<std::string> two(2, "old");
  Read_Text_File(file, 10, two);
  EXPECT_EQ(two, (std::vector<std::string>{"  Title  one", "short"}));
  // Asking for 5 lines of a file of 3 is no error: the read ends at the end of the file and
  // five[3] keeps "old".
  std::vector<std::string> five(5, "old");
  Read_Text_File(file, 5, five);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(five[2], long_line);
  EXPECT_EQ(five[3], "old");
  EXPECT_EQ(Get_Free_Unit(), 1);
}

// A missing file sets the error state and leaves the array alone; the next good read clears the
// state by itself, without a call to Init_Err_Strings.
TEST_F(Files, ReadTextFileOfAMissingFile) {
  std::vector<std::string> lines(1, "old");
  Read_Text_File("qs_no_such_data.txt", 1, lines);
  EXPECT_TRUE(Err_Strings);
  EXPECT_EQ(Err_Strings_Mess, "The fileqs_no_such_data.txt does not exist");
  EXPECT_EQ(lines[0], "old");
  // A later good call clears the state.
  Read_Text_File(Make("ok.txt", "x\n"), 1, lines);
  EXPECT_FALSE(Err_Strings);
  EXPECT_EQ(lines[0], "x");
}

// A slash, a backslash or blanks at the end of the name do not matter. A plain file is not a
// directory, and a blank name is none either.
TEST_F(Files, DirectoryExists) {
  const std::string d = Path("sub");
  std::filesystem::create_directories(d);
  EXPECT_TRUE(Directory_Exists(d));
  EXPECT_TRUE(Directory_Exists(d + "/"));
  EXPECT_TRUE(Directory_Exists(d + "\\"));
  EXPECT_TRUE(Directory_Exists(d + "   "));
  EXPECT_FALSE(Directory_Exists(Make("plain.txt", "x")));
  EXPECT_FALSE(Directory_Exists(Path("none")));
  EXPECT_FALSE(Directory_Exists("   "));
}

// The reading is passed in, so the expected text is fixed. The whole text has 40 characters; a
// length of 20 cuts it just after the date.
TEST_F(Files, DateStamp) {
  const Clock_Reading at{"20240303", "140509.123"};
  std::string text;
  Print_Date_Time(at, std::nullopt, &text);
  EXPECT_EQ(text, "#   Date: 03/03/2024  Time: 14:05:09.123");
  Print_Date_Time(at, std::nullopt, &text, 20);
  EXPECT_EQ(text, "#   Date: 03/03/2024");

  records::Open_Options w;
  w.status = records::Open_Status::Replace;
  w.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(30, Path("out.txt"), w), records::Ok);
  // Written to a unit, the stamp begins with an empty line and " => " in place of the "#" of the
  // text form.
  Print_Date_Time(at, 30);
  // The unit is closed first so that its records are in the file when the stream reads it.
  ASSERT_EQ(records::Close(30), records::Ok);
  std::ifstream in(Path("out.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "\n => Date: 03/03/2024  Time: 14:05:09.123\n");
}

// The clock moves, so only the layout is checked: eight digits of date, then hours, minutes and
// seconds with three decimals. The stamp made from such a reading is 28 characters up to the time
// and 12 for the time, 40 in all.
TEST_F(Files, CurrentDateAndTimeHaveTheServiceLayout) {
  const Clock_Reading now = Current_Date_Time();
  EXPECT_TRUE(std::regex_match(now.date, std::regex("20[0-9]{2}(0[1-9]|1[0-2])[0-3][0-9]"))) << now.date;
  EXPECT_TRUE(std::regex_match(now.time, std::regex("[0-2][0-9][0-5][0-9][0-6][0-9]\\.[0-9]{3}")))
      << now.time;
  std::string text;
  Print_Date_Time(std::nullopt, &text);
  EXPECT_EQ(text.size(), 40u);
}

// Only dots after the last slash can start an extension, and of several the last one does:
// "pbso4.new.pcr" gives ".pcr", while the dot of "v1.2/" belongs to the folder. ".." and
// ".profile" stay whole in the code.
TEST(File_Names, FolderCodeAndExtension) {
  struct Case {
    const char *name, *folder, *code, *extension;
  };
  const Case cases[] = {
      {"pbso4", "", "pbso4", ""},
      {"pbso4.pcr", "", "pbso4", ".pcr"},
      {"./pbso4", "./", "pbso4", ""},
      {"v1.2/pbso4", "v1.2/", "pbso4", ""},
      {"../x/pbso4", "../x/", "pbso4", ""},
      {"/home/u/.cache/run.1/pbso4.new.pcr", "/home/u/.cache/run.1/", "pbso4.new", ".pcr"},
      {"..", "", "..", ""},
      {"x/.profile", "x/", ".profile", ""},
      {"dir/", "dir/", "", ""},
  };
  for (const Case& c : cases) {
    const File_Name_Parts parts = Split_File_Name(c.name);
    EXPECT_EQ(parts.folder, c.folder) << c.name;
    EXPECT_EQ(parts.code, c.code) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    // The folder keeps its slash and the extension its dot, so the three parts joined give back
    // the name.
    EXPECT_EQ(parts.folder + parts.code + parts.extension, c.name);
  }
  EXPECT_EQ(Without_Extension("v1.2/pbso4.pcr"), "v1.2/pbso4");
}

// a.dat stands only in the job's folder and b.dat only in the current one. A name found in neither
// place comes back as given, as does one with an absolute path or with no job folder.
TEST_F(Files, AJobsFilesAreFoundBesideItFirst) {
  std::filesystem::create_directories(dir / "job");
  std::ofstream(dir / "job" / "a.dat") << "1\n";
  std::ofstream(dir / "b.dat") << "1\n";
  const std::filesystem::path here = std::filesystem::current_path();
  // The relative names are resolved from the current folder, which belongs to the whole process.
  // The checks below are EXPECTs, so a failed one still reaches the line that restores it.
  std::filesystem::current_path(dir);
  EXPECT_EQ(Beside_Job("job/", "a.dat"), "job/a.dat");
  EXPECT_EQ(Beside_Job("job/", "b.dat"), "b.dat");
  EXPECT_EQ(Beside_Job("job/", "none.dat"), "none.dat");
  EXPECT_EQ(Beside_Job("", "a.dat"), "a.dat");
  EXPECT_EQ(Beside_Job("job/", "/abs/a.dat"), "/abs/a.dat");
  std::filesystem::current_path(here);
}

TEST(Command_Line, OptionsAskedFor) {
  constexpr std::size_t Any = Any_Number_Of_Arguments;
  struct Case {
    std::vector<std::string> args;
    std::size_t most;
    Options_Asked asked;
    const char* word;
  };
  // The program knows "-fmt", which must match whole ("-fmtx" is unknown), and "-threads=", which
  // a value follows. A lone "-" and negative numbers are plain arguments. Help and unknown options
  // win over too many arguments, and the word reported for Too_Many is the first one past the
  // limit: "b" for a, b, c with a limit of 1.
  const Case cases[] = {
      {{"job", "data.dat"}, Any, Options_Asked::Run, ""},
      {{"job", "-", "-5", "-0.25", "-.5"}, Any, Options_Asked::Run, ""},
      {{"job", "-fmt", "9", "-threads=2"}, Any, Options_Asked::Run, ""},
      {{"job", "--help"}, Any, Options_Asked::Help, "--help"},
      {{"-x", "-h"}, Any, Options_Asked::Help, "-h"},
      {{"--verbose", "job"}, Any, Options_Asked::Unknown, "--verbose"},
      {{"job", "-thread=2"}, Any, Options_Asked::Unknown, "-thread=2"},
      {{"job", "-fmtx"}, Any, Options_Asked::Unknown, "-fmtx"},
      // Plain arguments past the most a program takes; blank ones are none,
      // a negative number is one.
      {{"x"}, 0, Options_Asked::Too_Many, "x"},
      {{"a", "b", "c"}, 1, Options_Asked::Too_Many, "b"},
      {{"a", " ", "", "-5"}, 2, Options_Asked::Run, ""},
      {{"a", "-5", "b"}, 2, Options_Asked::Too_Many, "b"},
      {{"a", "b", "--help"}, 1, Options_Asked::Help, "--help"},
      {{"a", "b", "-q"}, 1, Options_Asked::Unknown, "-q"},
      // After "--" every word is plain: a file "-script=x.pcr", "-h", a
      // second "--"; the words before it are still options.
      {{"--", "-script=x.pcr"}, 1, Options_Asked::Run, ""},
      {{"-fmt", "--", "-h", "--help", "--"}, 3, Options_Asked::Run, ""},
      {{"--", "-a", "-b"}, 1, Options_Asked::Too_Many, "-b"},
      {{"-q", "--", "x"}, 1, Options_Asked::Unknown, "-q"},
      {{"-h", "--", "x"}, 1, Options_Asked::Help, "-h"},
  };
  for (const Case& c : cases) {
    const Options_Check check = Check_Options(c.args, {"-fmt", "-threads="}, c.most);
    // The failure text takes the last argument, so a case needs at least one.
    EXPECT_EQ(check.asked, c.asked) << c.args.back();
    if (c.asked != Options_Asked::Run) {
      EXPECT_EQ(check.word, c.word);
    }
  }
}

// Only the first "--" ends the options and is dropped; a later one is a plain argument and stays.
TEST(Command_Line, TheEndOfTheOptionsGoesOnce) {
  EXPECT_EQ(Without_End_Of_Options(std::vector<std::string>{"a", "--", "-x", "--"}),
            (std::vector<std::string>{"a", "-x", "--"}));
  EXPECT_EQ(Without_End_Of_Options(std::vector<std::string>{"-x"}), std::vector<std::string>{"-x"});
}

// Blank arguments are dropped before places are given out, so after " " the next word is the job,
// the one after it the data file, and the others go to rest.
TEST(Command_Line, JobArguments) {
  struct Case {
    std::vector<std::string> args;
    const char *job_code, *job_extension, *data_code, *data_extension;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{}, "", "", "", "", {}},
      {{"  ", ""}, "", "", "", "", {}},
      // A name's blanks at its ends are the name's: " neutron.dat " is not
      // neutron.dat.
      {{"v1.2/pbso4.pcr", " neutron.dat ", "a", "", "b c"},
       "v1.2/pbso4",
       ".pcr",
       " neutron",
       ".dat ",
       {"a", "b c"}},
      {{" ", "my \"job", "../d/x"}, "my \"job", "", "x", "", {}},
      {{"/home/u/.cache/r.1/job"}, "/home/u/.cache/r.1/job", "", "", "", {}},
  };
  for (const Case& c : cases) {
    const Job_Arguments a = Parse_Job_Arguments(c.args);
    SCOPED_TRACE(c.job_code);
    // Job_Code keeps the folder ("v1.2/pbso4"), while data_parts.code is the bare name: "../d/x"
    // gives "x".
    EXPECT_EQ(Job_Code(a), c.job_code);
    EXPECT_EQ(a.job_parts.extension, c.job_extension);
    EXPECT_EQ(a.data_parts.code, c.data_code);
    EXPECT_EQ(a.data_parts.extension, c.data_extension);
    EXPECT_EQ(a.data, a.data_parts.folder + a.data_parts.code + a.data_parts.extension);
    EXPECT_EQ(a.rest, c.rest);
  }
}
