// Opening, closing, rewriting through a temporary, positioning and the
// inquiries of numbered units on sequential formatted files.
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/backups.hpp"
#include "platform/records/file_outcomes.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/testing/access_rules.hpp"
#include "units_fixture.hpp"

using namespace records;
using S = Open_Status;
using A = Open_Action;
using P = Open_Position;

TEST_F(Units_Test, OpenRefusesWhatCannotBeDone) {
  Make("there.txt", "x\n");
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    const char* what;
    int unit;
    std::string file;
    Open_Options options;
    int expected;
  } cases[] = {
      {"old on a missing file", 10, Path("missing.txt"), Opts(S::Old, A::Read), Err_Open},
      {"new on an existing file", 10, Path("there.txt"), Opts(S::New, A::Write), Err_Open},
      {"read of a missing file", 10, Path("missing.txt"), Opts(S::Unknown, A::Read), Err_Open},
      {"a directory", 10, Path("sub"), Opts(S::Unknown, A::Read_Write), Err_Open},
      {"a blank name", 10, "   ", Opts(S::Unknown, A::Write), Err_Open},
      {"a missing directory", 10, Path("nodir/a.txt"), Opts(S::New, A::Write), Err_Open},
      {"a negative unit", -1, Path("there.txt"), Opts(S::Old, A::Read), Err_Unit_Number},
      {"a unit too large", Max_Unit + 1, Path("there.txt"), Opts(S::Old, A::Read), Err_Unit_Number},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Open(c.unit, c.file, c.options), c.expected) << c.what;
    EXPECT_FALSE(Is_Connected(c.unit)) << c.what;
  }
  EXPECT_EQ(Entries().size(), 2u);  // nothing created, no temporary left
  EXPECT_EQ(Open(Max_Unit, Path("there.txt"), Opts(S::Old, A::Read)), Ok);
}

TEST_F(Units_Test, FileOnTwoUnitsIsRefusedAndReopeningAUnitClosesItsFile) {
  Make("a.txt", "a\n");
  ASSERT_EQ(Open(10, Path("a.txt"), Opts(S::Unknown, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "new a"), Ok);
  // The same file by another spelling of its path is the same file.
  std::string other_spelling = (dir / "." / "a.txt").string();
  EXPECT_EQ(Open(11, other_spelling, Opts(S::Old, A::Read)), Err_Open);
  EXPECT_FALSE(Is_Connected(11));
  EXPECT_EQ(Open(10, other_spelling, Opts(S::Old, A::Read)), Ok);  // already there
  EXPECT_EQ(Unit_Of_File(other_spelling), 10);

  // Unit 10 moves to b.txt: a.txt is closed with keep first.
  ASSERT_EQ(Open(10, Path("b.txt"), Opts(S::New, A::Write)), Ok);
  EXPECT_EQ(Bytes("a.txt"), "new a\n");
  EXPECT_EQ(Unit_Of_File(Path("a.txt")), -1);
  EXPECT_EQ(File_Of_Unit(10), Path("b.txt"));
}

TEST_F(Units_Test, RewriteKeepsTheOldFileUntilCloseWithKeep) {
  Make("job.out", "old 1\nold 2\n");
  ASSERT_EQ(Open(10, Path("job.out"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "new"), Ok);
  Flush_All();
  EXPECT_EQ(Bytes("job.out"), "old 1\nold 2\n");
  EXPECT_TRUE(File_Exists(Path("job.out")));
  ASSERT_EQ(Entries().size(), 2u);  // the temporary sits beside the file
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("job.out"), "new\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"job.out"});

  // A new file does not exist under its name until it is closed.
  ASSERT_EQ(Open(11, Path("fresh.out"), Opts(S::New, A::Write)), Ok);
  ASSERT_EQ(Write_Record(11, "x"), Ok);
  EXPECT_FALSE(File_Exists(Path("fresh.out")));
  ASSERT_EQ(Close(11), Ok);
  EXPECT_EQ(Bytes("fresh.out"), "x\n");
}

// A write the file-size limit stops fails the close, keeps the old file and
// is listed with its reason, however many writes came after it.
TEST_F(Units_Test, AFailedWriteFailsTheCloseAndIsListed) {
  Make("job.out", "old\n");
  const std::size_t before = Write_Failures().size();
  ASSERT_EQ(Open(10, Path("job.out"), Opts(S::Replace, A::Write)), Ok);
  int closed = Ok;
  Under_Size_Limit([&] {
    for (int i = 0; i < 2000; ++i) (void)Write_Record(10, "a line of the listing");
    closed = Close(10);
  });
  EXPECT_NE(closed, Ok);
  EXPECT_EQ(Bytes("job.out"), "old\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"job.out"});
  const std::vector<std::string> failed = Write_Failures();
  ASSERT_EQ(failed.size(), before + 1);
  EXPECT_EQ(failed.back(), Path("job.out") + ": file too large");
}

TEST_F(Units_Test, CloseWithDeleteOrWithoutWritingLeavesTheOldFile) {
  Make("keep.txt", "precious\n");
  ASSERT_EQ(Open(10, Path("keep.txt"), Opts(S::Unknown, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "half"), Ok);
  ASSERT_EQ(Close(10, true), Ok);
  EXPECT_EQ(Bytes("keep.txt"), "precious\n");
  EXPECT_EQ(Entries().size(), 1u);

  // Opened for writing but never written: the file stays as it was ...
  ASSERT_EQ(Open(10, Path("keep.txt"), Opts(S::Old, A::Write)), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("keep.txt"), "precious\n");
  // ... unless it was opened to be replaced.
  ASSERT_EQ(Open(10, Path("keep.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("keep.txt"), "");
  EXPECT_EQ(Entries().size(), 1u);

  // Delete on a file connected in place removes it.
  ASSERT_EQ(Open(10, Path("keep.txt"), Opts(S::Old, A::Read)), Ok);
  ASSERT_EQ(Close(10, true), Ok);
  EXPECT_FALSE(File_Exists(Path("keep.txt")));
}

TEST_F(Units_Test, RewrittenFileKeepsItsPermissions) {
  Make("mode.txt", "x\n");
  ASSERT_EQ(::chmod(Path("mode.txt").c_str(), 0640), 0);
  ASSERT_EQ(Open(10, Path("mode.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "y"), Ok);
  ASSERT_EQ(Close(10), Ok);
  struct stat st;
  ASSERT_EQ(::stat(Path("mode.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Units_Test, ReadOnlyFileIsNeitherReplacedNorWrittenButStillRead) {
  const struct {
    Open_Options options;
    const char* what;
  } writes[] = {
      {Opts(S::Replace, A::Write), "replace"},
      {Opts(S::Unknown, A::Write), "unknown, write"},
      {Opts(S::Old, A::Write), "old, write"},
      {Opts(S::Old, A::Write, P::Append), "append"},
  };
  Make("kept.txt", "mine\n");
  ASSERT_EQ(::chmod(Path("kept.txt").c_str(), 0444), 0);
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    EXPECT_EQ(Open(10, Path("kept.txt"), w.options), Err_Open);
    EXPECT_EQ(Open_Failure_Reason(), "permission denied");
    EXPECT_FALSE(Is_Connected(10));
  }
  EXPECT_NE(Write_Text_File(Path("kept.txt"), std::vector<std::string>{"theirs"}), Ok);
  EXPECT_EQ(Bytes("kept.txt"), "mine\n");
  EXPECT_EQ(Entries().size(), 1u);
  ASSERT_EQ(Open(10, Path("kept.txt"), Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Records(10), (std::vector<std::string>{"mine"}));
}

TEST_F(Units_Test, ReplacedFilesAreKeptOnceWhileAsked) {
  Make("run.out", "first run\n");
  records::Keep_Replaced_Files(true);
  ASSERT_EQ(Write_Text_File(Path("run.out"), std::vector<std::string>{"second run"}), Ok);
  ASSERT_EQ(Write_Text_File(Path("run.out"), std::vector<std::string>{"second run, again"}), Ok);
  ASSERT_EQ(Write_Text_File(Path("new.out"), std::vector<std::string>{"new"}), Ok);
  records::Keep_Replaced_Files(false);
  EXPECT_EQ(Bytes("run.out.bak"), "first run\n");
  EXPECT_EQ(Bytes("run.out"), "second run, again\n");
  EXPECT_EQ(Entries().size(), 3u);
  ASSERT_EQ(Write_Text_File(Path("new.out"), std::vector<std::string>{"plain"}), Ok);
  EXPECT_EQ(Entries().size(), 3u);
}

// A backup replaces no file: a folder, a protected file or a link (to an
// input of the run) of its name stays, and the old file is kept under the
// next free name; where none is free, or the folder takes no new name, the
// old file stays where it is, both named. The second name of a backup that
// a killed run left goes, old file or not.
TEST_F(Units_Test, ABackupReplacesNoFileAndOneThatCannotBeMadeKeepsTheOldFile) {
  records::Guard_Inputs(true);
  records::Keep_Replaced_Files(true);
  Make("data.dat", "the data\n");
  ASSERT_EQ(Open(11, Path("data.dat"), Opts(S::Old, A::Read)), Ok);
  ASSERT_EQ(Close(11), Ok);
  std::filesystem::create_directories(dir / "a.out.bak");
  Make("b.out.bak", "protected\n");
  std::filesystem::permissions(Path("b.out.bak"), std::filesystem::perms::owner_read);
  std::filesystem::create_symlink(Path("data.dat"), Path("c.out.bak"));
  Make("c.out.bak2", "the user's second backup\n");
  const std::string mark(records::Temporary_Mark);
  Make(".d.out.bak" + mark + "Ab12Cd", "a killed run's second name\n");
  for (const auto& [name, backup] : std::vector<std::pair<std::string, std::string>>{
           {"a.out", "a.out.bak2"}, {"b.out", "b.out.bak2"}, {"c.out", "c.out.bak3"}}) {
    SCOPED_TRACE(name);
    Make(name, "the old " + name + "\n");
    EXPECT_EQ(Write_Text_File(Path(name), std::vector<std::string>{"new"}), Ok);
    EXPECT_EQ(Bytes(name), "new\n");
    EXPECT_EQ(Bytes(backup), "the old " + name + "\n");
    EXPECT_EQ(records::Backup_Of(Path(name)), Path(backup));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a.out.bak"));
  EXPECT_EQ(Bytes("b.out.bak"), "protected\n");
  EXPECT_EQ(Bytes("c.out.bak2"), "the user's second backup\n");
  EXPECT_EQ(Bytes("data.dat"), "the data\n");
  EXPECT_EQ(Write_Text_File(Path("d.out"), std::vector<std::string>{"new"}), Ok);
  EXPECT_FALSE(std::filesystem::exists(Path(".d.out.bak" + mark + "Ab12Cd")));
  // Every name taken: refused, the file and the names named.
  Make("e.out", "the old e.out\n");
  Make("e.out.bak", "1\n");
  for (int k = 2; k <= records::Most_Backups; ++k) Make("e.out.bak" + std::to_string(k), "k\n");
  Write_Failures(true);
  EXPECT_NE(Write_Text_File(Path("e.out"), std::vector<std::string>{"new"}), Ok);
  EXPECT_EQ(Bytes("e.out"), "the old e.out\n");
  std::vector<std::string> failed = Write_Failures(true);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find(": its old content cannot be kept: the names " + Path("e.out") + ".bak to " +
                           Path("e.out") + ".bak99 are all taken"),
            std::string::npos)
      << failed[0];
  records::Keep_Replaced_Files(false);
  // A name given ahead (the screen says it first) that another program
  // takes meanwhile is refused, never replaced.
  Make("f.out", "the old f.out\n");
  EXPECT_EQ(records::Keep_Replaced_File(Path("f.out")), Path("f.out.bak"));
  Make("f.out.bak", "taken meanwhile\n");
  EXPECT_NE(Write_Text_File(Path("f.out"), std::vector<std::string>{"new"}), Ok);
  EXPECT_EQ(Bytes("f.out"), "the old f.out\n");
  EXPECT_EQ(Bytes("f.out.bak"), "taken meanwhile\n");
  failed = Write_Failures(true);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find(": its old content cannot be kept as " + Path("f.out") +
                           ".bak: a file of that name is there, which is kept"),
            std::string::npos)
      << failed[0];
  records::Guard_Inputs(false);
}

TEST_F(Units_Test, AppendAndReadWriteWorkInPlace) {
  Make("log.txt", "a\n");
  ASSERT_EQ(Open(10, Path("log.txt"), Opts(S::Old, A::Write, P::Append)), Ok);
  ASSERT_EQ(Write_Record(10, "b"), Ok);
  Flush_All();
  EXPECT_EQ(Bytes("log.txt"), "a\nb\n");
  EXPECT_EQ(Entries().size(), 1u);
  ASSERT_EQ(Close(10), Ok);

  // Read-write: a write after reading the first record ends the file there.
  Make("rw.txt", "1\n2\n3\n");
  ASSERT_EQ(Open(11, Path("rw.txt"), Opts(S::Old, A::Read_Write)), Ok);
  std::string r;
  ASSERT_EQ(Read_Record(11, r), Ok);
  ASSERT_EQ(Write_Record(11, "x"), Ok);
  Flush_All();
  EXPECT_EQ(Bytes("rw.txt"), "1\nx\n");
  ASSERT_EQ(Rewind(11), Ok);
  EXPECT_EQ(Records(11), (std::vector<std::string>{"1", "x"}));
}

TEST_F(Units_Test, RewindBackspaceAndEndFile) {
  ASSERT_EQ(Open(10, Path("seq.txt"), Opts(S::New, A::Read_Write)), Ok);
  for (const char* r : {"one", "two", "three"}) ASSERT_EQ(Write_Record(10, r), Ok);
  std::string r;
  EXPECT_EQ(Read_Record(10, r), End_Of_File);  // a write leaves the unit at the end
  ASSERT_EQ(Rewind(10), Ok);
  int end = Ok;
  EXPECT_EQ(Records(10, &end), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(end, End_Of_File);
  EXPECT_EQ(Read_Record(10, r), End_Of_File);

  // After the end, backspace steps back over the end only: a write appends.
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Write_Record(10, "four"), Ok);
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Read_Record(10, r), Ok);
  EXPECT_EQ(r, "three");

  ASSERT_EQ(Rewind(10), Ok);
  ASSERT_EQ(Read_Record(10, r), Ok);
  ASSERT_EQ(End_File(10), Ok);
  EXPECT_EQ(Read_Record(10, r), End_Of_File);
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Backspace(10), Ok);  // back to the start of the only record
  EXPECT_EQ(Backspace(10), Ok);  // at the start: nothing to do
  EXPECT_EQ(Records(10), std::vector<std::string>{"one"});
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("seq.txt"), "one\n");
}

// A carriage return alone ends a line as a line feed does, and so does a
// carriage return before a line feed.
TEST_F(Units_Test, WindowsLineEndsAndAnUnterminatedLastLine) {
  Make("dos.dat", "a\r\nb \r\n\r\n\rc\nlast");
  ASSERT_EQ(Open(10, Path("dos.dat"), Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Records(10), (std::vector<std::string>{"a", "b ", "", "", "c", "last"}));
  ASSERT_EQ(Backspace(10), Ok);  // over the end
  ASSERT_EQ(Backspace(10), Ok);  // over the unterminated line
  EXPECT_EQ(Records(10), std::vector<std::string>{"last"});
  ASSERT_EQ(Close(10), Ok);

  Make("empty.dat", "");
  ASSERT_EQ(Open(10, Path("empty.dat"), Opts(S::Old, A::Read)), Ok);
  int end = Ok;
  EXPECT_TRUE(Records(10, &end).empty());
  EXPECT_EQ(end, End_Of_File);
}

namespace {

// The bytes of a pipe as a unit opens it (a file that cannot be read again
// from a place, as the keyboard's): written whole, then its writing end
// closed. The reading end is the caller's to close.
int Pipe_Of(const std::string& bytes, std::string& name) {
  int fd[2];
  if (::pipe(fd) != 0) return -1;
  (void)!::write(fd[1], bytes.data(), bytes.size());
  ::close(fd[1]);
  name = "/proc/self/fd/" + std::to_string(fd[0]);
  return fd[0];
}

std::string Failure;
void Note_Failure(const std::string& failure) { Failure = failure; }

}  // namespace

// Whatever its line ends (line feeds, a carriage return before each, a
// carriage return alone, or a mix), a file has the same records, read one
// by one from a file or a pipe, at once (Read_Rest), or whole
// (Read_Text_Lines); a backspace steps over one record. A file that never
// ends its lines so is never one record.
TEST_F(Units_Test, EveryLineEndGivesTheSameRecords) {
  const std::vector<std::string> lines = {
      "title", "  1.0 2.0", "", std::string("a\0b", 3), std::string(300, 'x') + "y", "last"};
  for (const std::string end : {"\n", "\r\n", "\r", "mixed"})
    for (const bool final_end : {true, false}) {
      SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : end == "mixed" ? end : "CR LF");
      SCOPED_TRACE(final_end);
      std::string bytes;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string e = end != "mixed" ? end : k % 3 == 0 ? "\r" : k % 3 == 1 ? "\n" : "\r\n";
        bytes += lines[k] + (k + 1 < lines.size() || final_end ? e : "");
      }
      Make("ends.txt", bytes);
      ASSERT_EQ(Open(10, Path("ends.txt"), Opts(S::Old, A::Read)), Ok);
      EXPECT_EQ(Records(10), lines);
      ASSERT_EQ(Backspace(10), Ok);  // over the end
      ASSERT_EQ(Backspace(10), Ok);  // over the last record
      ASSERT_EQ(Backspace(10), Ok);  // and the one before it
      EXPECT_EQ(Records(10), (std::vector<std::string>{lines[4], lines[5]}));
      ASSERT_EQ(Close(10), Ok);
      ASSERT_EQ(Open(10, Path("ends.txt"), Opts(S::Old, A::Read)), Ok);
      Records_Text rest;
      ASSERT_EQ(Read_Rest(10, rest), Ok);
      std::vector<std::string> at_once;
      for (std::string_view v; Next_Record(rest, v) == Ok;) at_once.emplace_back(v);
      EXPECT_EQ(at_once, lines);
      ASSERT_EQ(Close(10), Ok);
      std::vector<std::string> whole;
      ASSERT_EQ(Read_Text_Lines(Path("ends.txt"), whole), Ok);
      EXPECT_EQ(whole, lines);
      std::string pipe;
      const int fd = Pipe_Of(bytes, pipe);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(Open(11, pipe, Opts(S::Old, A::Read)), Ok);
      EXPECT_EQ(Records(11), lines);
      ASSERT_EQ(Close(11), Ok);
      ::close(fd);
    }
  // A file of carriage returns alone longer than a record may be is read by
  // its lines, never refused as one line too long.
  std::string many;
  for (int k = 0; k < 200000; ++k) many += "1.0 2.0 3.0\r";
  Make("many.txt", many);
  std::vector<std::string> whole;
  ASSERT_EQ(Read_Text_Lines(Path("many.txt"), whole), Ok);
  EXPECT_EQ(whole.size(), 200000u);
  ASSERT_EQ(Open(10, Path("many.txt"), Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Records(10).size(), 200000u);
}

// A file of wide characters (UTF-16 or UTF-32, by its byte-order mark or by
// the NUL bytes beside its characters) is refused at its first read, named
// to the run's stop with its encoding, and at every read after it: never
// read as one line or none. A NUL byte among bytes is no such file.
TEST_F(Units_Test, AFileOfWideCharactersIsRefusedNamingItsEncoding) {
  const auto wide = [](const std::string& text, int width, bool big, std::string mark) {
    std::string out = std::move(mark);
    for (const char c : text) {
      std::string unit(static_cast<std::size_t>(width), '\0');
      unit[big ? unit.size() - 1 : 0] = c;
      out += unit;
    }
    return out;
  };
  const std::string text = "title\r\n1.0 2.0\r\n";
  const struct {
    std::string bytes, encoding;
  } cases[] = {
      {wide(text, 2, false, "\xFF\xFE"), "UTF-16 (little-endian, with a byte-order mark)"},
      {wide(text, 2, true, "\xFE\xFF"), "UTF-16 (big-endian, with a byte-order mark)"},
      {wide(text, 4, false, std::string("\xFF\xFE\0\0", 4)),
       "UTF-32 (little-endian, with a byte-order mark)"},
      {wide(text, 4, true, std::string("\0\0\xFE\xFF", 4)), "UTF-32 (big-endian, with a byte-order mark)"},
      {wide(text, 2, false, ""), "UTF-16 (little-endian)"},
      {wide(text, 2, true, ""), "UTF-16 (big-endian)"},
      {wide(text, 4, false, ""), "UTF-32 (little-endian)"},
  };
  const Read_Failure_Stop kept = Set_Read_Failure_Stop(Note_Failure);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    Make("wide.txt", c.bytes);
    const std::string reason = "it is written in " + c.encoding +
                               ", not as text of single bytes: save it as ASCII or UTF-8";
    ASSERT_EQ(Open(10, Path("wide.txt"), Opts(S::Old, A::Read)), Ok);
    Failure.clear();
    std::string r;
    EXPECT_EQ(Read_Record(10, r), Err_Encoding);
    EXPECT_EQ(Failure, Path("wide.txt") + ": " + reason);
    EXPECT_EQ(Read_Record(10, r), Err_Encoding);
    Records_Text rest;
    EXPECT_EQ(Read_Rest(10, rest), Err_Encoding);
    ASSERT_EQ(Close(10), Ok);
    std::vector<std::string> lines;
    EXPECT_EQ(Read_Text_Lines_Reason(Path("wide.txt"), lines), reason);
    EXPECT_TRUE(lines.empty());
    std::string pipe;
    const int fd = Pipe_Of(c.bytes, pipe);
    ASSERT_EQ(Open(11, pipe, Opts(S::Old, A::Read)), Ok);
    EXPECT_EQ(Read_Record(11, r), Err_Encoding);
    ASSERT_EQ(Close(11), Ok);
    ::close(fd);
  }
  Set_Read_Failure_Stop(kept);
  // A NUL byte in a number of the first line, a UTF-8 mark and Latin-1.
  for (const std::string& bytes : {std::string("1\0.5 2\n", 7), std::string("\xEF\xBB\xBFt\xE9st\n3\n")}) {
    Make("bytes.txt", bytes);
    std::vector<std::string> lines;
    EXPECT_EQ(Read_Text_Lines_Reason(Path("bytes.txt"), lines), "");
    EXPECT_EQ(lines.size(), 1u + (bytes[0] != '1'));
  }
}

TEST_F(Units_Test, TransfersThatDoNotSuitTheUnit) {
  Make("in.txt", "x\n");
  ASSERT_EQ(Open(10, Path("in.txt"), Opts(S::Old, A::Read)), Ok);
  ASSERT_EQ(Open(11, Path("out.txt"), Opts(S::New, A::Write)), Ok);
  ASSERT_EQ(Open(12, Path("bin.dat"), Opts(S::New, A::Read_Write, P::As_Is, Open_Form::Unformatted)), Ok);
  std::string r;
  std::int32_t i = 0;
  Target t[] = {Target(i)};
  Item item[] = {Item(std::int32_t{1})};
  EXPECT_EQ(Write_Record(10, "no"), Err_Access);
  EXPECT_EQ(End_File(10), Err_Access);
  EXPECT_EQ(Read_Record(11, r), Err_Access);
  EXPECT_EQ(Read_Record(12, r), Err_Access);
  EXPECT_EQ(Write_Record(12, "no"), Err_Access);
  EXPECT_EQ(Write_Unformatted(11, item), Err_Access);
  EXPECT_EQ(Read_Unformatted(10, t), Err_Access);
  EXPECT_EQ(Read_Record(13, r), Err_No_Unit);
  EXPECT_EQ(Write_Record(13, "x"), Err_No_Unit);
  EXPECT_EQ(Rewind(13), Err_No_Unit);
  EXPECT_EQ(Write_Record(-5, "x"), Err_Unit_Number);
  EXPECT_EQ(Close(13), Ok);  // closing a unit that is not connected does nothing
  EXPECT_EQ(Write_Record(5, "x"), Err_Access);
  EXPECT_EQ(Read_Record(6, r), Err_Access);
}

TEST_F(Units_Test, InquiriesByUnitAndByName) {
  EXPECT_TRUE(Is_Connected(0));
  EXPECT_TRUE(Is_Connected(5));
  EXPECT_TRUE(Is_Connected(6));
  EXPECT_FALSE(Is_Connected(10));
  EXPECT_FALSE(Is_Connected(-1));

  Make("data.txt", "x\n");
  std::filesystem::create_directory(dir / "sub");
  EXPECT_TRUE(File_Exists(Path("data.txt")));
  // Blanks at the end of a name are part of it: that is another file.
  EXPECT_FALSE(File_Exists(Path("data.txt") + "   "));
  EXPECT_FALSE(File_Exists(Path("none.txt")));
  EXPECT_FALSE(File_Exists(Path("sub")));
  EXPECT_FALSE(File_Exists(""));
  for (const std::string& d : {Path("sub"), Path("sub") + "/", Path("sub") + "\\"})
    EXPECT_TRUE(Directory_Exists(d)) << d;
  EXPECT_FALSE(Directory_Exists(Path("sub") + "  "));
  EXPECT_FALSE(Directory_Exists(Path("data.txt")));
  EXPECT_FALSE(Directory_Exists(Path("none")));
  EXPECT_FALSE(Directory_Exists("  "));

  // By a relative name from the working directory.
  auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ASSERT_EQ(Open(10, "data.txt", Opts(S::Old, A::Read)), Ok);
  std::filesystem::current_path(here);
  EXPECT_EQ(Unit_Of_File(Path("data.txt")), 10);
  EXPECT_EQ(File_Of_Unit(10), "data.txt");
  EXPECT_EQ(Unit_Of_File(Path("none.txt")), -1);
  EXPECT_EQ(File_Of_Unit(11), "");
}

TEST_F(Units_Test, ScratchFilesLeaveNothingBehind) {
  ASSERT_EQ(Open(10, "", Opts(S::Scratch, A::Read_Write)), Ok);
  ASSERT_EQ(Write_Record(10, "work"), Ok);
  ASSERT_EQ(Rewind(10), Ok);
  EXPECT_EQ(Records(10), std::vector<std::string>{"work"});
  EXPECT_EQ(File_Of_Unit(10), "");
  EXPECT_EQ(Close(10), Ok);
  EXPECT_FALSE(Is_Connected(10));
}

TEST_F(Units_Test, CloseAllPutsRewrittenFilesInPlaceAndKeepsTheStandardUnits) {
  Make("a.txt", "old\n");
  ASSERT_EQ(Open(10, Path("a.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Open(999, Path("b.txt"), Opts(S::New, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "new a"), Ok);
  ASSERT_EQ(Write_Record(999, "new b"), Ok);
  Close_All();
  EXPECT_FALSE(Is_Connected(10));
  EXPECT_FALSE(Is_Connected(999));
  EXPECT_TRUE(Is_Connected(6));
  EXPECT_EQ(Bytes("a.txt"), "new a\n");
  EXPECT_EQ(Bytes("b.txt"), "new b\n");
}

TEST_F(Units_Test, ProgramEndClosesUnitsButACrashLeavesTheOldFile) {
  Make("ends.txt", "old\n");
  Make("dies.txt", "old\n");
  std::string ends = Path("ends.txt");
  std::string dies = Path("dies.txt");
  EXPECT_EXIT(
      {
        Open(10, ends, Opts(S::Replace, A::Write));
        Write_Record(10, "new");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Bytes("ends.txt"), "new\n");
  EXPECT_DEATH(
      {
        Open(10, dies, Opts(S::Replace, A::Write));
        Write_Record(10, "new");
        Flush_All();
        std::abort();
      },
      "");
  EXPECT_EQ(Bytes("dies.txt"), "old\n");
}

TEST_F(Units_Test, StandardInputEndsWithEndOfFile) {
  Make("stdin.txt", "typed\n");
  ASSERT_NE(std::freopen(Path("stdin.txt").c_str(), "r", stdin), nullptr);
  std::string r;
  ASSERT_EQ(Read_Record(5, r), Ok);
  EXPECT_EQ(r, "typed");
  EXPECT_EQ(Read_Record(5, r), End_Of_File);
  EXPECT_EQ(Read_Record(5, r), End_Of_File);
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
}

namespace {

// The ways a file is written from its start: a unit opened to replace it,
// one opened to write an old file from its start, the whole text at once
// and the bytes of a writer of its own (Replace_File).
struct Rewrite {
  const char* what;
  std::function<bool(const std::string&, std::string&)> write;  // true when written; the reason
};

std::vector<Rewrite> Rewrites() {
  const auto on_unit = [](S status) {
    return [status](const std::string& file, std::string& reason) {
      if (Open(10, file, Opts(status, A::Write)) != Ok) {
        reason = Open_Failure_Reason();
        return false;
      }
      (void)Write_Record(10, "new");
      return Close(10) == Ok;
    };
  };
  return {
      {"a unit replacing it", on_unit(S::Replace)},
      {"a unit writing it from its start", on_unit(S::Old)},
      {"its whole text",
       [](const std::string& file, std::string& reason) {
         if (Write_Text_File(file, std::vector<std::string>{"new"}) == Ok) return true;
         reason = Open_Failure_Reason();
         return false;
       }},
      {"a writer of its own",
       [](const std::string& file, std::string& reason) { return Replace_File(file, "new\n", &reason); }},
  };
}

// Runs check in a child process as a user the modes of a folder bind (the
// superuser made nobody); its failures come back as text. Empty *skipped
// when it ran.
std::string As_A_Bound_User(const std::function<std::string()>& check, std::string* skipped) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string said;
    constexpr uid_t Nobody = 65534;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
      said = "skip: the superuser could not become nobody";
    else
      said = check();
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (said.rfind("skip: ", 0) == 0) {
    *skipped = said.substr(6);
    return {};
  }
  return said;
}

}  // namespace

// A folder this user cannot write into takes no temporary: a writable file
// there is refused, never rewritten in place, and keeps every byte; the
// reason names the folder. Run as a user the folder's modes bind: the
// superuser is made nobody in a child process for it.
TEST_F(Units_Test, AFileInAFolderThatCannotBeWrittenIsRefusedAndKept) {
  std::filesystem::create_directory(dir / "locked");
  Make("locked/a.txt", "old 1\nold 2\n");
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Path("locked/a.txt").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
  std::string skipped;
  const std::string faults = As_A_Bound_User(
      [this] {
        if (::access((dir / "locked").c_str(), W_OK) == 0)
          return std::string("skip: the folder's modes do not bind");
        std::string found;
        for (const Rewrite& r : Rewrites()) {
          std::string reason;
          if (r.write(Path("locked/a.txt"), reason)) found += std::string(r.what) + ": written\n";
          if (reason !=
              "no temporary can be made beside it: its folder cannot be written (permission denied)")
            found += std::string(r.what) + ": the reason is '" + reason + "'\n";
        }
        // Nor is a new file made there.
        if (Open(10, Path("locked/b.txt"), Opts(S::New, A::Write)) != Err_Open)
          found += "a new file is opened\n";
        return found;
      },
      &skipped);
  ::chmod((dir / "locked").c_str(), 0755);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  EXPECT_EQ(faults, "");
  EXPECT_EQ(Bytes("locked/a.txt"), "old 1\nold 2\n");
  EXPECT_EQ(Entries("locked"), std::vector<std::string>{"a.txt"});
}

namespace {

std::vector<std::string> Notices;
void Note_Notice(const std::string& line) { Notices.push_back(line); }

// The rewrites of a file's rules: those of Rewrites(), a unit of a stage
// whose files go in place together, and a copy of another file over it.
std::vector<Rewrite> Rule_Rewrites(const std::string& from) {
  std::vector<Rewrite> all = Rewrites();
  all.push_back({"a unit of a stage", [](const std::string& file, std::string& reason) {
                   Hold_Every_Replacement();
                   if (Open(10, file, Opts(S::Replace, A::Write)) != Ok) {
                     reason = Open_Failure_Reason();
                     (void)Release_Held_Replacements(false);
                     return false;
                   }
                   (void)Write_Record(10, "new");
                   return Close(10) == Ok && Release_Held_Replacements(true).empty();
                 }});
  all.push_back({"a copy of another file", [from](const std::string& file, std::string& reason) {
                   return Copy_File(from, file, &reason);
                 }});
  return all;
}

std::string Joined_Notices() {
  std::string all;
  for (const std::string& n : Notices) all += n + "\n";
  return all;
}

}  // namespace

// A rewritten file keeps its access-control list (named users denied and
// let write: its mask and the mode's group bits one thing), its extended
// attributes and its mode, whichever way it is written, and nothing is
// said; a list the folder gives new files is not given to a file that had
// none. Where a rule cannot be kept, the run says so just before the file
// is put in place: another owner (the superuser rewriting nobody's file),
// a file capability (a privilege, never kept), and, as nobody rewriting the
// superuser's file, an attribute this user may not set and the group.
TEST_F(Units_Test, ARewrittenFileKeepsItsAccessRulesOrSaysWhatItCouldNot) {
  if (const std::string why = fixture::No_Access_Rules_In(dir); !why.empty()) GTEST_SKIP() << why;
  Make("from.txt", "new\n");
  const records::Notice_Sink was = Set_Notice_Sink(Note_Notice);
  int k = 0;
  for (const Rewrite& r : Rule_Rewrites(Path("from.txt"))) {
    SCOPED_TRACE(r.what);
    const std::string file = Path("ruled" + std::to_string(++k));
    Make("ruled" + std::to_string(k), "old\n");
    ASSERT_EQ(::chmod(file.c_str(), 04640), 0);
    ASSERT_TRUE(fixture::Give_Access_Rules(file, "kept " + std::to_string(k)));
    fixture::Access_Rules want = fixture::Rules_Of(file);
    want.mode &= 0777;
    EXPECT_EQ(want.mode, 0660u);
    std::string reason;
    Notices.clear();
    ASSERT_TRUE(r.write(file, reason)) << reason;
    EXPECT_EQ(Bytes("ruled" + std::to_string(k)), "new\n");
    EXPECT_EQ(fixture::Rules_Of(file), want)
        << fixture::Shown(fixture::Rules_Of(file)) << "\nnot " << fixture::Shown(want);
    EXPECT_EQ(Joined_Notices(), "");
  }
  // A folder whose new files take a list of its own.
  std::filesystem::create_directory(dir / "giving");
  ASSERT_TRUE(fixture::Set_Attribute(dir / "giving", fixture::Default_Acl_Name,
                                     fixture::Access_List(7, 5, 5, {{1, 7}})));
  Make("giving/plain.txt", "old\n");
  ASSERT_EQ(::lremovexattr(Path("giving/plain.txt").c_str(), fixture::Acl_Name), 0);
  ASSERT_TRUE(Replace_File(Path("giving/plain.txt"), "new\n"));
  bool listed = true;
  (void)fixture::Attribute(Path("giving/plain.txt"), fixture::Acl_Name, &listed);
  EXPECT_FALSE(listed) << "a list the file did not have";
  if (::geteuid() == 0) {
    // Nobody's file rewritten by the superuser, and a file capability.
    constexpr uid_t Nobody = 65534;
    Make("nobodys.txt", "old\n");
    ASSERT_EQ(::chown(Path("nobodys.txt").c_str(), Nobody, Nobody), 0);
    ASSERT_TRUE(fixture::Give_Access_Rules(Path("nobodys.txt"), "nobody's"));
    const fixture::Access_Rules rules = fixture::Rules_Of(Path("nobodys.txt"));
    // Version 2, the permitted set holding the binding of low ports.
    const std::string capability(
        "\x00\x00\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
    Make("privileged.txt", "old\n");
    ASSERT_TRUE(fixture::Set_Attribute(Path("privileged.txt"), "security.capability", capability));
    Notices.clear();
    ASSERT_TRUE(Replace_File(Path("nobodys.txt"), "new\n"));
    ASSERT_TRUE(Replace_File(Path("privileged.txt"), "new\n"));
    EXPECT_EQ(fixture::Rules_Of(Path("nobodys.txt")), rules);
    bool capable = true;
    (void)fixture::Attribute(Path("privileged.txt"), "security.capability", &capable);
    EXPECT_FALSE(capable);
    EXPECT_EQ(Joined_Notices(), " => The file " + Path("nobodys.txt") +
                                    ", owned by nobody, is rewritten owned by root\n => The file " +
                                    Path("privileged.txt") +
                                    " is rewritten without its extended attribute security.capability: a "
                                    "rewritten file keeps no privilege, as it keeps no set-user-id bit\n");
  }
  Set_Notice_Sink(was);
  // What was said went to the listings too: none are open.
  Clear_Listing_Notices();
  // The superuser's file of a folder nobody may write into, rewritten by
  // nobody: the list and the note kept, the attribute of the security
  // namespace and the group not, and said.
  std::filesystem::create_directory(dir / "shared");
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
  Make("shared/roots.txt", "old\n");
  ASSERT_EQ(::chmod(Path("shared/roots.txt").c_str(), 0666), 0);
  // The user bin (2) denied, nobody one of the others.
  ASSERT_TRUE(fixture::Give_Access_Rules(Path("shared/roots.txt"), "root's", 2));
  const bool secured = fixture::Set_Attribute(Path("shared/roots.txt"), "security.note", "root's");
  const fixture::Access_Rules rules = fixture::Rules_Of(Path("shared/roots.txt"));
  std::string skipped;
  const std::string faults = As_A_Bound_User(
      [&] {
        if (!secured) return std::string("skip: the security attribute of the case cannot be set here");
        Notices.clear();
        (void)Set_Notice_Sink(Note_Notice);
        std::string found;
        if (!Replace_File(Path("shared/roots.txt"), "new\n")) found += "not rewritten\n";
        if (!(fixture::Rules_Of(Path("shared/roots.txt")) == rules))
          found += "the list or the note is lost\n";
        const std::string said = Joined_Notices();
        for (const std::string& line :
             {" => The file " + Path("shared/roots.txt") +
                  " is rewritten without its extended attribute security.note: operation not permitted\n",
              " => The file " + Path("shared/roots.txt") +
                  ", owned by root (group root), is rewritten owned by nobody (group nogroup): operation "
                  "not permitted\n"})
          if (said.find(line) == std::string::npos) found += "not said: " + line;
        return found.empty() ? found : found + "said:\n" + said;
      },
      &skipped);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  EXPECT_EQ(faults, "");
}

// A name that leaves no room for the mark of a temporary beside it is
// refused the same way: the file keeps its bytes, and the reason says why.
TEST_F(Units_Test, AFileWhoseNameLeavesNoRoomForATemporaryIsRefusedAndKept) {
  const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 40);
  // The longest name that fits, and the one a temporary's mark just fits.
  const std::size_t mark = 1 + Temporary_Mark.size() + 6;
  const std::string longest_name(static_cast<std::size_t>(longest) - 4, 'x');
  const std::string fitting(static_cast<std::size_t>(longest) - mark - 4, 'y');
  for (const Rewrite& r : Rewrites()) {
    SCOPED_TRACE(r.what);
    Make(longest_name + ".out", "old\n");
    std::string reason;
    EXPECT_FALSE(r.write(Path(longest_name + ".out"), reason));
    EXPECT_EQ(reason, "no temporary can be made beside it: its name of " + std::to_string(longest) +
                          " bytes is too long for the " + std::to_string(mark) +
                          " more of a temporary's (file name too long)");
    EXPECT_EQ(Bytes(longest_name + ".out"), "old\n");
    Make(fitting + ".out", "old\n");
    EXPECT_TRUE(r.write(Path(fitting + ".out"), reason)) << reason;
    EXPECT_EQ(Bytes(fitting + ".out"), "new\n");
  }
  EXPECT_EQ(Entries().size(), 2u);
}

// A symbolic link in an output's place is replaced by the file: the file
// it led to is not written through it.
TEST_F(Units_Test, AnOutputThatIsALinkIsReplacedNotWrittenThrough) {
  std::filesystem::create_directories(dir / "elsewhere");
  for (const Rewrite& r : Rewrites()) {
    SCOPED_TRACE(r.what);
    Make("elsewhere/flux.dat", "the flux\n");
    std::filesystem::remove(Path("out.dat"));
    std::filesystem::create_symlink("elsewhere/flux.dat", Path("out.dat"));
    std::string reason;
    EXPECT_TRUE(r.write(Path("out.dat"), reason)) << reason;
    EXPECT_FALSE(std::filesystem::is_symlink(Path("out.dat")));
    EXPECT_EQ(Bytes("out.dat"), "new\n");
    EXPECT_EQ(Bytes("elsewhere/flux.dat"), "the flux\n");
  }
  EXPECT_EQ(Entries("elsewhere"), std::vector<std::string>{"flux.dat"});
}

// A run that fails replaces no file it had not finished: the units still
// open keep their old files, a file closed with keep before the failure
// is in place, and one appended to keeps what was added.
TEST_F(Units_Test, AFailedRunKeepsTheFilesItHadNotFinished) {
  Make("open.txt", "old open\n");
  Make("closed.txt", "old closed\n");
  Make("log.txt", "old log\n");
  Make("held.txt", "old held\n");
  ASSERT_EQ(Open(10, Path("closed.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "new closed"), Ok);
  ASSERT_EQ(Close(10), Ok);
  ASSERT_EQ(Open(11, Path("open.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Write_Record(11, "half of open"), Ok);
  ASSERT_EQ(Open(12, Path("new.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Open(13, Path("log.txt"), Opts(S::Unknown, A::Write, P::Append)), Ok);
  ASSERT_EQ(Write_Record(13, "added"), Ok);
  Hold_Replacement(Path("held.txt"));
  ASSERT_EQ(Open(14, Path("held.txt"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Write_Record(14, "new held"), Ok);
  ASSERT_EQ(Close(14), Ok);
  EXPECT_EQ(Drop_Unfinished_Outputs(), (std::vector<std::string>{Path("open.txt"), Path("held.txt")}));
  Close_All();
  EXPECT_EQ(Bytes("open.txt"), "old open\n");
  EXPECT_EQ(Bytes("closed.txt"), "new closed\n");
  EXPECT_EQ(Bytes("log.txt"), "old log\nadded\n");
  EXPECT_EQ(Bytes("held.txt"), "old held\n");
  EXPECT_FALSE(std::filesystem::exists(Path("new.txt")));
  EXPECT_EQ(Entries().size(), 4u);
}

// The outputs of a stage replace their files together or not at all: each
// waits once closed (read back as the run wrote it) with its old file in
// place, and the release puts them all in place, the file held by name
// last, or, when the stage's outputs were not all written, none of them
// but the listing.
TEST_F(Units_Test, TheOutputsOfAStageReplaceTheirFilesTogetherOrNotAtAll) {
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "all written" : "one not written");
    Make("a.out", "old a\n");
    Make("run.lst", "old listing\n");
    std::filesystem::remove(Path("b.out"));
    Hold_Every_Replacement();
    Hold_Replacement(Path("job.ctl"));
    ASSERT_EQ(Open(20, Path("run.lst"), Opts(S::Replace, A::Write)), Ok);
    Mark_Listing(20);
    ASSERT_EQ(Write_Text_File(Path("job.ctl"), std::vector<std::string>{"new control"}), Ok);
    ASSERT_EQ(Write_Text_File(Path("a.out"), std::vector<std::string>{"new a"}), Ok);
    // Written whole twice, it waits once.
    ASSERT_EQ(Write_Text_File(Path("b.out"), std::vector<std::string>{"first b"}), Ok);
    ASSERT_EQ(Write_Text_File(Path("b.out"), std::vector<std::string>{"new b"}), Ok);
    std::vector<std::string> lines;
    ASSERT_EQ(Read_Text_Lines(Path("a.out"), lines), Ok);
    EXPECT_EQ(lines, std::vector<std::string>{"new a"});
    EXPECT_EQ(Bytes("a.out"), "old a\n");
    EXPECT_FALSE(std::filesystem::exists(Path("b.out")));
    ASSERT_EQ(Write_Record(20, "the listing"), Ok);
    ASSERT_EQ(Close(20), Ok);
    EXPECT_EQ(Bytes("run.lst"), "old listing\n");
    EXPECT_EQ(Entries().size(), 6u);
    const std::vector<std::string> kept = Release_Held_Replacements(made);
    EXPECT_EQ(kept, made ? std::vector<std::string>{} : std::vector<std::string>{Path("a.out")});
    EXPECT_EQ(Bytes("a.out"), made ? "new a\n" : "old a\n");
    EXPECT_EQ(std::filesystem::exists(Path("b.out")), made);
    EXPECT_EQ(made ? Bytes("b.out") : "new b\n", "new b\n");
    EXPECT_EQ(std::filesystem::exists(Path("job.ctl")), made);
    EXPECT_EQ(Bytes("run.lst"), "the listing\n");
    EXPECT_EQ(Entries(), made ? (std::vector<std::string>{"a.out", "b.out", "job.ctl", "run.lst"})
                              : (std::vector<std::string>{"a.out", "run.lst"}));
    std::filesystem::remove(Path("job.ctl"));
  }
}

// A failed run's listing ends with what the screen said since a listing
// last took a record (what stopped the run), the other outputs closed
// first; what the screen said before the listing's last record is not
// written twice.
TEST_F(Units_Test, AFailedRunsListingEndsWithWhatTheScreenSaid) {
  ASSERT_EQ(Open(20, Path("run.lst"), Opts(S::Replace, A::Write)), Ok);
  Mark_Listing(20);
  ASSERT_EQ(Open(21, Path("data.out"), Opts(S::Replace, A::Write)), Ok);
  Note_Screen_Line(" => Reading the data");
  ASSERT_EQ(Write_Record(20, " the data read"), Ok);
  Note_Screen_Line(" => data.dat, line 7: field 1, '197A', is not a number");
  Note_Screen_Line(" =>  Program interrupted");
  ASSERT_EQ(Write_Record(21, "half of the results"), Ok);
  EXPECT_TRUE(Drop_Unfinished_Outputs().empty());
  Close_All_But_Listings();
  EXPECT_FALSE(std::filesystem::exists(Path("data.out")));
  End_Listings();
  Close_All();
  EXPECT_EQ(
      Bytes("run.lst"),
      " the data read\n => data.dat, line 7: field 1, '197A', is not a number\n =>  Program interrupted\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"run.lst"});
}

TEST_F(Units_Test, RecordsAcrossTheReadBlocksComeWhole) {
  // Lengths about the reader's blocks of 255 characters, NULs at their
  // edges, an empty record and a last line without its line end.
  std::vector<std::string> lines;
  for (std::size_t n : {0, 1, 254, 255, 256, 509, 510, 511, 765, 1000}) {
    std::string l(n, 'a');
    for (std::size_t at : {std::size_t{0}, n / 2, n - 1, std::size_t{254}, std::size_t{255}})
      if (at < n) l[at] = '\0';
    lines.push_back(l);
  }
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\n";
  bytes += std::string(255, 'z') + "\r\n" + std::string(300, 'e');
  lines.push_back(std::string(255, 'z'));
  lines.push_back(std::string(300, 'e'));
  Make("blocks.txt", bytes);
  ASSERT_EQ(Open(10, Path("blocks.txt"), Opts(S::Old, A::Read)), Ok);
  std::string r;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(Read_Record(10, r), Ok) << k;
    EXPECT_EQ(r, lines[k]) << k;
  }
  EXPECT_EQ(Read_Record(10, r), End_Of_File);
  ASSERT_EQ(Close(10), Ok);
}

TEST_F(Units_Test, RecordsReadAreBounded) {
  // A record of the longest length is read whole, a NUL and a CR line end
  // included; one character more is refused, and so is a file that never
  // ends its line.
  const std::string longest(Max_Record_Length - 2, 'x');
  Make("long.txt", longest + std::string(1, '\0') + "y\r\n" + longest + "zzz\nlast");
  ASSERT_EQ(Open(10, Path("long.txt"), Opts(S::Old, A::Read)), Ok);
  std::string r;
  ASSERT_EQ(Read_Record(10, r), Ok);
  EXPECT_EQ(r.size(), Max_Record_Length);
  EXPECT_EQ(r.substr(Max_Record_Length - 2), std::string(1, '\0') + "y");
  EXPECT_EQ(Read_Record(10, r), Err_Long_Record);
  EXPECT_EQ(Status_Text(Err_Long_Record), "record longer than a record may be");
  ASSERT_EQ(Close(10), Ok);
  ASSERT_EQ(Open(11, "/dev/zero", Opts(S::Old, A::Read)), Ok);
  EXPECT_EQ(Read_Record(11, r), Err_Long_Record);
  EXPECT_LE(r.size(), Max_Record_Length + 1);
  ASSERT_EQ(Close(11), Ok);
}

TEST_F(Units_Test, RecordsOfATextReadAtOnceAreTheRecordsOfTheUnit) {
  // Each file read by Read_Record and, from the same position, at once:
  // the same records and the same status at their end.
  const std::string longest(Max_Record_Length, 'x');
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"lines", "a\n\n  b c  \n"},
      {"CR line ends and no last line end", "a\r\nb\r\r\n\r\nlast"},
      {"NUL bytes", std::string("a\0b\n\0\n", 6)},
      {"the longest record", "1\n2\n" + longest + "\r\nafter\n"},
      {"a record too long", "1\n2\n" + longest + "y\nafter\n"},
  };
  for (const Case& c : cases) {
    Make("by_record.txt", c.bytes);
    Make("at_once.txt", c.bytes);
    for (int skip : {0, 2}) {
      ASSERT_EQ(Open(10, Path("by_record.txt"), Opts(S::Old, A::Read)), Ok);
      ASSERT_EQ(Open(11, Path("at_once.txt"), Opts(S::Old, A::Read)), Ok);
      std::string r;
      for (int k = 0; k < skip; ++k) {
        (void)Read_Record(10, r);
        (void)Read_Record(11, r);
      }
      Records_Text rest;
      ASSERT_EQ(Read_Rest(11, rest), Ok) << c.what;
      std::string_view v;
      int a = Ok, b = Ok;
      for (int k = 0; a == Ok && b == Ok; ++k) {
        a = Read_Record(10, r);
        b = Next_Record(rest, v);
        EXPECT_EQ(a, b) << c.what << " record " << k;
        if (a == Ok && b == Ok) {
          EXPECT_EQ(r, v) << c.what << " record " << k;
        }
      }
      if (b == End_Of_File) {
        EXPECT_EQ(Read_Record(11, r), End_Of_File) << c.what;
      }
      ASSERT_EQ(Close(10), Ok);
      ASSERT_EQ(Close(11), Ok);
    }
  }
  // A file that never ends its line is read no further than a record.
  ASSERT_EQ(Open(12, "/dev/zero", Opts(S::Old, A::Read)), Ok);
  Records_Text rest;
  ASSERT_EQ(Read_Rest(12, rest), Ok);
  std::string_view v;
  EXPECT_EQ(Next_Record(rest, v), Err_Long_Record);
  EXPECT_LE(rest.text.size(), Max_Record_Length + (std::size_t{1} << 17));
  ASSERT_EQ(Close(12), Ok);
}

namespace {

// A whole text file written at once: its lines replace the old content, the
// unit used is free again, and a file that cannot be created keeps nothing
// half-written.
TEST_F(Units_Test, TextFileIsWrittenWholeOrNotAtAll) {
  Make("t.txt", "old\n");
  const std::vector<std::string> lines = {"first", "", "  third"};
  ASSERT_EQ(records::Write_Text_File(Path("t.txt"), lines), records::Ok);
  EXPECT_EQ(Bytes("t.txt"), "first\n\n  third\n");
  EXPECT_FALSE(records::Is_Connected(records::Max_Unit));
  EXPECT_NE(records::Write_Text_File(Path("no/such/folder/t.txt"), lines), records::Ok);
  EXPECT_FALSE(std::filesystem::exists(Path("no")));
  ASSERT_EQ(records::Write_Text_File(Path("t.txt"), {}), records::Ok);
  EXPECT_EQ(Bytes("t.txt"), "");
}

}  // namespace

// A file read back by another reader: a real too large for its field goes
// out in an exponent form of the same columns, with a blank before it, that
// the field's own edit reads back; a number no form of its columns holds
// (NaN, infinity, an integer too long) writes nothing of its record and
// refuses the file, which then keeps its old content and is listed.
TEST_F(Units_Test, AReadableWriteKeepsEveryFieldReadable) {
  struct Case {
    float fo;
    int32_t h;
    const char* written;  // empty: refused
  };
  const Case cases[] = {{163.579742f, 1, "   1    163.579742\n"},
                        {3.2200448e7f, 1, "   1 3.2200448E+07\n"},
                        {-4.5e12f, 1, "   1 -4.500000E+12\n"},
                        {NAN, 1, ""},
                        {INFINITY, 1, ""},
                        {1.0f, 12345, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fo);
    Make("job.fou", "old\n");
    const std::size_t before = Write_Failures().size();
    ASSERT_EQ(Open(10, Path("job.fou"), Opts(S::Replace, A::Write)), Ok);
    const int st = Write_Readable(10, "(i4,f14.6)", {c.h, c.fo}, "reflection 1 0 0");
    const int closed = Close(10);
    if (*c.written) {
      EXPECT_EQ(st, Ok);
      EXPECT_EQ(closed, Ok);
      EXPECT_EQ(Bytes("job.fou"), c.written);
      float back = 0.0f;
      int32_t h = 0;
      ASSERT_EQ(Read_Formatted("(i4,f14.6)", std::string(c.written).substr(0, 18), {h, back}), Ok);
      EXPECT_NEAR(back, c.fo, 1e-6 * std::fabs(c.fo));
      EXPECT_EQ(Write_Failures().size(), before);
    } else {
      EXPECT_EQ(st, Err_Unreadable);
      EXPECT_NE(closed, Ok);
      EXPECT_EQ(Bytes("job.fou"), "old\n");
      const std::vector<std::string> failed = Write_Failures();
      ASSERT_EQ(failed.size(), before + 1);
      EXPECT_EQ(failed.back().rfind(Path("job.fou") + ": reflection 1 0 0: ", 0), 0u) << failed.back();
      EXPECT_NE(failed.back().find("does not fit its field"), std::string::npos) << failed.back();
    }
  }
}

// A form that replaces a field holds every digit the value holds in its
// type (six for a float): in its own columns when some form does, the
// exponent form before fewer decimals; for a file read in free format
// (parted) wider, after a blank, when none does, as is an integer that
// fills its columns after a number; for a file read in its
// columns, a whole number that fills an Fw.0 field without its point;
// otherwise refused. A two-digit " 1.3E+06" for 1253638.3 is never written.
TEST(Readable_Records, EveryReplacedFieldKeepsTheDigitsOfItsType) {
  struct Case {
    const char* format;
    std::vector<Item> items;
    bool parted;
    const char* written;  // nullptr: refused
  };
  const Case cases[] = {
      {"(i4,f8.2)", {1, 123456.78f}, false, "   1 123457."},
      {"(i4,f8.2)", {1, 1.0e6f}, false, "   1 1.0E+06"},
      {"(i4,f8.2)", {1, 1234567.8f}, false, nullptr},
      {"(f7.0,1x,f7.0)", {1033270.56f, 12.0f}, false, "1033271     12."},
      {"(f7.0)", {12345678.0f}, false, nullptr},
      {"(f7.0,1x,f7.0)", {12.0f, 1033270.56f}, true, "    12.  1033271."},
      {"(3f8.1)", {150044.8f, 1253638.3f, -3.2e15f}, true, "150044.8 1253638. -3.2E+15"},
      {"(3f8.1)", {123456.7f, 1253638.3f, 654321.2f}, true, "123456.7 1253638. 654321."},
      {"(3f15.5)", {40.0f, 3.57e10f, -1.0e9f}, true, "       40.00000 3.56999987E+10 -1.0000000E+09"},
      {"(i3,f8.1)", {12345, 1.5f}, true, " 12345     1.5"},
      {"(2i4,i3)", {1234, 5678, 12}, true, "1234 5678 12"},
      {"(f8.1,f8.1)", {1.0f, NAN}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> lines;
    std::string refusal;
    const int st = Readable_Records(c.format, c.items, "a point", lines, refusal, c.parted);
    if (!c.written) {
      EXPECT_EQ(st, Err_Unreadable);
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(refusal.rfind("a point: ", 0), 0u) << refusal;
      continue;
    }
    ASSERT_EQ(st, Ok) << refusal;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.written);
    // Read back in free format, every real is its value to six digits.
    std::vector<float> back(c.items.size());
    std::vector<Target> targets(back.begin(), back.end());
    ASSERT_EQ(Read_List(lines[0], targets), Ok);
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      if (const auto* f = std::get_if<float>(&c.items[k].value)) {
        EXPECT_NEAR(back[k], *f, 5e-6 * std::fabs(*f)) << k;
      }
    }
  }
}
