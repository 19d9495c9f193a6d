// The one save of a file a window read: the lines kept, the question
// before writing over an outside change, the line ends.
#include "platform/kit/saves.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/backend.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/io.hpp"
#include "platform/records/run_files.hpp"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A tagged keyword line that the writer never writes, for the own-line rule.
bool Keyword_Or_Comment(std::string_view line) {
  return line.rfind("POWfile", 0) == 0 || line.rfind("!", 0) == 0;
}

// The keyword of a line, for the keyed merge.
std::string First_Word(std::string_view line) {
  const std::size_t end = line.find(' ');
  return std::string(line.substr(0, end));
}

// The merge of the lines as read with the writer's lines before and after
// an edit, case by case.
TEST(Kit_Saves, KeepUneditedLinesCases) {
  struct Case {
    const char* what;
    V original, base, edited, want;
    kit::Line_Rules rules = {};
  };
  const std::vector<Case> cases = {
      {"nothing edited: the file as read, its comment and blanks kept",
       {"a  ", "! note", "b", "c"},
       {"a", "b", "!", "c"},
       {"a", "b", "!", "c"},
       {"a  ", "! note", "b", "c"}},
      {"a line changed", {"a  ", "b ", "c"}, {"a", "b", "c"}, {"a", "B", "c"}, {"a  ", "B", "c"}},
      {"a line added at the end and one removed",
       {"a", "b", "c"},
       {"a", "b", "c"},
       {"a", "c", "d"},
       {"a", "c", "d"}},
      {"a line the writer formats otherwise, edited: written once",
       {"x 1.0", "y"},
       {"x 1.00000", "y"},
       {"x 2.00000", "y"},
       {"x 2.00000", "y"}},
      {"a line the writer formats otherwise, not edited: as read",
       {"x 1.0", "y"},
       {"x 1.00000", "y"},
       {"x 1.00000", "Y"},
       {"x 1.0", "Y"}},
      {"a comment of the writer's beside a line it writes in a form of its own, the next line edited",
       {"MODES 2", "A1 0.12"},
       {"! modes", "MODES 2 -3", "A1 0.120000"},
       {"! modes", "MODES 2 -3", "A1 0.121000"},
       {"MODES 2", "A1 0.121000"}},
      {"as many lines besides the comments, but one of the same shape elsewhere: paired by shape",
       {"p 1", "q 2", "r 3"},
       {"! head", "q 2.0", "s", "r 3.0"},
       {"! head", "q 2.0", "s", "R"},
       {"q 2", "s", "R"}},
      {"lines added after an unedited line with a comment: the comment stays on it, the order kept",
       {"ATOM Mn1 Mn 0.0 0.0 0.0 ! first\r", "! the oxygens\r", "ATOM O1 O 0.2 0.2 0.2\r"},
       {"ATOM Mn1 Mn 0.00000 0.00000 0.00000", "ATOM O1 O 0.20000 0.20000 0.20000"},
       {"ATOM Mn1 Mn 0.00000 0.00000 0.00000", "ATOM O1 O 0.20000 0.20000 0.20000",
        "ATOM O2 O 0.50000 0.50000 0.50000"},
       {"ATOM Mn1 Mn 0.0 0.0 0.0 ! first\r", "! the oxygens\r", "ATOM O1 O 0.2 0.2 0.2\r",
        "ATOM O2 O 0.50000 0.50000 0.50000\r"}},
      {"mixed ends: an edited line takes the end of the line it replaces, a new one that of the line "
       "before it, the others keep theirs",
       {"a\r", "b\r", "c", "d"},
       {"a", "b", "c", "d"},
       {"a", "B", "C", "d", "e"},
       {"a\r", "B\r", "C", "d", "e"}},
      {"mixed ends: the lines replaced at the head take their own ends",
       {"a", "b\r", "c"},
       {"a", "b", "c"},
       {"A", "B", "c"},
       {"A", "B\r", "c"}},
      {"mixed ends, keyword lines: a changed line keeps the end of the one it replaces",
       {"TITLE x\r", "CELL 1 1 1", "SPGR P 1\r"},
       {"TITLE x", "CELL 1 1 1", "SPGR P 1"},
       {"TITLE x", "CELL 2 2 2", "SPGR P -1"},
       {"TITLE x\r", "CELL 2 2 2", "SPGR P -1\r"},
       {.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &First_Word}},
      {"a line of the user's the writer never writes stays where the next line is edited",
       {"Lambda 1.5", "POWfile mine.dat", "Atom Sr 0.5"},
       {"Lambda 1.50000", "Atom Sr 0.50000"},
       {"Lambda 1.50000", "Atom Sr 0.25000"},
       {"Lambda 1.5", "POWfile mine.dat", "Atom Sr 0.25000"},
       {.own_line = &Keyword_Or_Comment, .same_written = nullptr, .tag = "", .key = nullptr}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit::Keep_Unedited_Lines(c.original, c.base, c.edited, c.rules), c.want) << c.what;
}

class Kit_Save_Files : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    kit::headless::Reset();
    dir = fs::temp_directory_path() / ("kit_saves_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    kit::headless::Reset();
    fs::remove_all(dir);
  }
};

// A save with nothing edited writes the file back byte for byte, whatever
// its line ends; an edited line takes the file's ends.
TEST_F(Kit_Save_Files, UneditedSaveIsByteIdenticalAndAnEditKeepsTheEnds) {
  for (const std::string& bytes :
       {std::string("TITLE x  \n! note\nK 0 0 0\n"), std::string("TITLE x\r\n! note\r\nK 0 0 0\r\n"),
        std::string("TITLE x\n! note\nK 0 0 0")}) {
    SCOPED_TRACE(bytes);
    const fs::path file = dir / "job.smb";
    Put(file, bytes);
    kit::Text_File text;
    ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
    EXPECT_EQ(kit::Plain_Lines(text),
              (V{"TITLE x" + std::string(bytes[7] == ' ' ? "  " : ""), "! note", "K 0 0 0"}));
    text.base = {"TITLE x", "K 0.0 0.0 0.0"};
    std::string error;
    ASSERT_EQ(kit::Save_Read_File(text, file.string(), text.base, {}, error), kit::Saved::Written) << error;
    EXPECT_EQ(Bytes(file), bytes);
    ASSERT_EQ(kit::Save_Read_File(text, file.string(), {"TITLE y", "K 0.0 0.0 0.0"}, {}, error),
              kit::Saved::Written)
        << error;
    const std::string end = kit::Crlf_Ends(text) ? "\r\n" : "\n";
    EXPECT_EQ(Bytes(file), "TITLE y" + end + "! note" + end + "K 0 0 0" + (bytes.back() == '\n' ? end : ""));
    EXPECT_TRUE(kit::headless::Calls().empty());
  }
}

// A save over the file read after another program changed it asks: Cancel
// writes nothing, No writes over it, Yes asks for it to be read again. A
// save to another file asks nothing.
TEST_F(Kit_Save_Files, AnOutsideChangeAsksBeforeTheSave) {
  struct Case {
    kit::Button answer;
    kit::Saved saved;
  };
  for (const Case& c :
       {Case{kit::Button::Cancel, kit::Saved::Cancelled}, Case{kit::Button::No, kit::Saved::Written},
        Case{kit::Button::Yes, kit::Saved::Read_Again}}) {
    const fs::path file = dir / "job.red";
    Put(file, "TITLE x\nCELL 1 1 1\n");
    kit::Text_File text;
    ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
    text.base = {"TITLE x", "CELL 1 1 1"};
    Put(file, "TITLE x\nCELL 1 1 1\nOUTSIDE\n");
    EXPECT_TRUE(kit::Changed_On_Disk(text));
    kit::headless::Reset();
    kit::headless::Queue_Answer(c.answer);
    std::string error;
    const kit::Saved saved = kit::Save_Read_File(
        text, (dir / "." / "job.red").string(), {"TITLE y", "CELL 1 1 1"},
        {.what = "control file", .title = "Redux", .why = ""}, error);
    EXPECT_EQ(saved, c.saved);
    ASSERT_EQ(kit::headless::Calls().size(), 1u);
    EXPECT_EQ(kit::headless::Calls()[0].title, "Redux");
    EXPECT_NE(kit::headless::Calls()[0].text.find("was changed on disk since it was read"),
              std::string::npos);
    EXPECT_EQ(Bytes(file),
              c.saved == kit::Saved::Written ? "TITLE y\nCELL 1 1 1\n" : "TITLE x\nCELL 1 1 1\nOUTSIDE\n");
    ASSERT_EQ(kit::Save_Read_File(text, (dir / "other.red").string(), {"TITLE z"}, {}, error),
              kit::Saved::Written);
  }
  // The file read now a folder: changed on disk, and not written over.
  const fs::path file = dir / "gone.set";
  Put(file, "A 1\n");
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  fs::remove(file);
  fs::create_directories(file / "in");
  EXPECT_TRUE(kit::Changed_On_Disk(text));
  kit::headless::Reset();
  kit::headless::Queue_Answer(kit::Button::No);
  std::string error;
  EXPECT_EQ(kit::Save_Read_File(text, file.string(), {"A 2"}, {}, error), kit::Saved::Failed);
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(file / "in"));
}

}  // namespace

namespace {

// A UTF-8 byte-order mark is the file's, not its first line's: the lines
// read hold none, and a save writes it again before them, whether the
// writer's lines pair by key, by text or not at all (an edit of the first
// line, a file with nothing kept, an unedited save byte for byte).
TEST_F(Kit_Save_Files, AByteOrderMarkIsTheFilesNotItsFirstLines) {
  const std::string mark = "\xEF\xBB\xBF";
  const kit::Line_Rules keyed{.own_line = nullptr, .same_written = nullptr, .tag = "", .key = &First_Word};
  struct Case {
    const char* what;
    std::string read;
    V base, edited;
    kit::Line_Rules rules;
    std::string saved;
  };
  for (const Case& c :
       std::vector<Case>{{"keyed, its first line edited",
                          mark + "TITLE thpp\r\nINPFIL thpp.hkl\r\n",
                          {"TITLE thpp", "INPFIL thpp.hkl"},
                          {"TITLE Edited title", "INPFIL thpp.hkl"},
                          keyed,
                          mark + "TITLE Edited title\r\nINPFIL thpp.hkl\r\n"},
                         {"by text, its first line edited",
                          mark + "BOX 1 1 1\nCELL 2\n",
                          {"BOX 1 1 1", "CELL 2"},
                          {"BOX 3 3 3", "CELL 2"},
                          {},
                          mark + "BOX 3 3 3\nCELL 2\n"},
                         {"nothing edited",
                          mark + "Title  x\n! note\n",
                          {"Title  x"},
                          {"Title  x"},
                          keyed,
                          mark + "Title  x\n! note\n"},
                         {"the mark alone", mark, {}, {"Title  y"}, keyed, mark + "Title  y\n"}}) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "marked.red";
    Put(file, c.read);
    kit::Text_File text;
    ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
    EXPECT_TRUE(text.marked);
    EXPECT_TRUE(text.lines.empty() || text.lines.front().rfind(mark, 0) == std::string::npos);
    text.base = c.base;
    std::string error;
    ASSERT_EQ(kit::Save_Read_File(text, file.string(), c.edited, {}, error, c.rules), kit::Saved::Written)
        << error;
    EXPECT_EQ(Bytes(file), c.saved);
  }
}

// A file of mixed line ends keeps each line's own end: the edited line
// takes the end of the line it replaces, and no other line changes.
TEST_F(Kit_Save_Files, EachLineKeepsItsOwnEnd) {
  const fs::path file = dir / "mixed.pcr";
  Put(file, "COMM x\r\nTITLE x\r\n! note\nK 0 0 0\nL 1\n");
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  EXPECT_FALSE(kit::Crlf_Ends(text));
  text.base = {"COMM x", "TITLE x", "K 0.0 0.0 0.0", "L 1"};
  std::string error;
  ASSERT_EQ(
      kit::Save_Read_File(text, file.string(), {"COMM x", "TITLE y", "K 0.0 0.0 0.0", "L 2"}, {}, error),
      kit::Saved::Written)
      << error;
  EXPECT_EQ(Bytes(file), "COMM x\r\nTITLE y\r\n! note\nK 0 0 0\nL 2\n");
}

// A file whose lines end with a carriage return alone is read by its lines,
// as the records read it, and saved with those ends; a file of wide
// characters is refused, named with its encoding to the stop of failed
// reads.
std::string Refused;
void Note_Refusal(const std::string& failure) { Refused = failure; }

TEST_F(Kit_Save_Files, OldMacLineEndsAreKeptAndWideCharactersRefused) {
  const fs::path file = dir / "mac.pcr";
  Put(file, "TITLE x\r! note\rK 0 0 0\rL 1\r");
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  EXPECT_EQ(kit::Plain_Lines(text), (V{"TITLE x", "! note", "K 0 0 0", "L 1"}));
  text.base = {"TITLE x", "K 0.0 0.0 0.0", "L 1"};
  std::string error;
  ASSERT_EQ(kit::Save_Read_File(text, file.string(), {"TITLE y", "K 0.0 0.0 0.0", "L 2"}, {}, error),
            kit::Saved::Written)
      << error;
  EXPECT_EQ(Bytes(file), "TITLE y\r! note\rK 0 0 0\rL 2\r");
  const fs::path wide = dir / "wide.pcr";
  Put(wide, std::string("\xFF\xFET\0I\0\r\0\n\0", 10));
  const records::Read_Failure_Stop kept = records::Set_Read_Failure_Stop(Note_Refusal);
  Refused.clear();
  EXPECT_FALSE(kit::Read_Text_File(wide.string(), text));
  records::Set_Read_Failure_Stop(kept);
  EXPECT_EQ(Refused, wide.string() +
                         ": it is written in UTF-16 (little-endian, with a byte-order mark), not as "
                         "text of single bytes: save it as ASCII or UTF-8");
}

// What a cut save of a file with other names left (the file emptied or
// written in part, the whole text beside it in its saved text) is put in
// place when the file is next read, under both names, and said; a saved
// text the file already holds goes without a word; one over a file changed
// since is kept and named; one a live save holds is left alone.
TEST_F(Kit_Save_Files, ACutSaveIsFinishedWhenTheFileIsReadAgain) {
  const std::string whole = "TITLE y\nCELL 2 2 2\n";
  struct Case {
    const char* what;
    std::string file;  // what the cut save left in the file
    bool held;         // a live save holds the saved text
    std::string read;  // what the file holds when read
    bool saved_text_left;
    const char* said;  // the box, blank: none
  };
  for (const Case& c :
       std::vector<Case>{{"emptied", "", false, whole, false, "was cut off before its end"},
                         {"written in part", "TITLE y\nCE", false, whole, false, "is now in the file"},
                         {"written whole", whole, false, whole, false, ""},
                         {"changed since", "TITLE z\n", false, "TITLE z\n", true, "was changed since"},
                         {"a save under way", "", true, "", true, ""}}) {
    SCOPED_TRACE(c.what);
    kit::headless::Reset();
    const fs::path file = dir / "job.red", other = dir / "second.red";
    fs::remove(file);
    fs::remove(other);
    Put(file, c.file);
    fs::create_hard_link(file, other);
    const fs::path saved = dir / ".job.red.quandrel-saved.a1B2c3";
    Put(saved, whole);
    const int hold = c.held ? ::open(saved.c_str(), O_RDONLY) : -1;
    if (c.held) {
      ASSERT_EQ(::flock(hold, LOCK_EX), 0);
    }
    // A save of another file beside it removes the temporaries of killed
    // runs there, never a saved text.
    std::string error;
    kit::Text_File beside;
    ASSERT_TRUE(kit::Write_Text_File(beside, (dir / "beside.red").string(), {"A"}, {}, error)) << error;
    kit::Text_File text;
    ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
    if (hold >= 0) ::close(hold);
    EXPECT_EQ(text.bytes, c.read);
    EXPECT_EQ(Bytes(other), c.read) << "the file's other name";
    EXPECT_EQ(fs::exists(saved), c.saved_text_left);
    const std::vector<kit::headless::Call>& calls = kit::headless::Calls();
    if (std::string(c.said).empty()) {
      EXPECT_TRUE(calls.empty()) << calls.front().text;
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_NE(calls[0].text.find(c.said), std::string::npos) << calls[0].text;
      EXPECT_NE(calls[0].text.find(saved.string()), std::string::npos) << calls[0].text;
    }
    fs::remove(saved);
  }
}

// A file with other names (hard links) and a mode of its own keeps both
// through a save, and no saved text stays beside it.
TEST_F(Kit_Save_Files, AFileWithOtherNamesKeepsThemAndItsMode) {
  const fs::path file = dir / "job.smb", other = dir / "copy.smb";
  Put(file, "TITLE x\n");
  fs::create_hard_link(file, other);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  std::string error;
  ASSERT_EQ(kit::Save_Lines(text, file.string(), {"TITLE y"}, {}, error), kit::Saved::Written) << error;
  EXPECT_EQ(Bytes(other), "TITLE y\n");
  EXPECT_TRUE(fs::equivalent(file, other));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A message box that, the first time it is shown, lets another program
// write the file (as one that saves it just then), and answers No: write
// over it.
fs::path Written_Meanwhile;
int Boxes_Shown = 0;
kit::Button Writes_Meanwhile(const kit::Box_Request&) {
  if (++Boxes_Shown == 1) Put(Written_Meanwhile, "TITLE x\nWRITTEN MEANWHILE\n");
  return kit::Button::No;
}

// Two saves of one file at once never land one over the other unasked: a
// save checks the file again under the hold every save takes, just before
// it writes, and asks again when the file changed after the question; a
// file another save holds is not written.
TEST_F(Kit_Save_Files, TwoSavesAtOnceNeverLoseOneUnasked) {
  const fs::path file = dir / "thpp.red";
  Put(file, "TITLE x\n");
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  std::string error;
  {
    // Another save holds the file.
    const int other = ::open(file.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_EQ(kit::Save_Lines(text, file.string(), {"TITLE y"}, {}, error), kit::Saved::Failed);
    EXPECT_NE(error.find("is being saved by another program just now: it was not saved"), std::string::npos)
        << error;
    ::close(other);
    EXPECT_EQ(Bytes(file), "TITLE x\n");
  }
  // Written by another program after this one read it: a write without
  // the question is refused.
  Put(file, "TITLE x\nOTHER\n");
  EXPECT_FALSE(kit::Write_Text_File(text, file.string(), {"TITLE y"}, {}, error));
  EXPECT_NE(error.find("was changed on disk by another program while it was being saved"), std::string::npos)
      << error;
  EXPECT_EQ(Bytes(file), "TITLE x\nOTHER\n");
  // Written again between the question and the write: asked again.
  Written_Meanwhile = file;
  Boxes_Shown = 0;
  kit::Backend b = kit::Headless_Backend();
  b.message_box = &Writes_Meanwhile;
  kit::Set_Backend(b);
  const kit::Saved saved = kit::Save_Lines(text, file.string(), {"TITLE y"}, {}, error);
  kit::Set_Backend(kit::Headless_Backend());
  EXPECT_EQ(saved, kit::Saved::Written) << error;
  EXPECT_EQ(Boxes_Shown, 2);
  EXPECT_EQ(Bytes(file), "TITLE y\n");
}

// A file removed from outside is said to be gone: Yes saves it there
// again, No leaves it gone.
TEST_F(Kit_Save_Files, AFileGoneIsSaidGoneAndMaybeSavedAgain) {
  for (const kit::Button answer : {kit::Button::No, kit::Button::Yes}) {
    const fs::path file = dir / "job.qst";
    Put(file, "BOX 1 1 1\n");
    kit::Text_File text;
    ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
    fs::remove(file);
    EXPECT_TRUE(kit::Changed_On_Disk(text));
    kit::headless::Reset();
    kit::headless::Queue_Answer(answer);
    std::string error;
    const kit::Saved saved = kit::Save_Lines(text, file.string(), {"BOX 2 2 2"},
                                             {.what = "file", .title = "Save", .why = ""}, error);
    ASSERT_EQ(kit::headless::Calls().size(), 1u);
    const std::string& box = kit::headless::Calls()[0].text;
    EXPECT_NE(box.find("is gone from the disk since it was read"), std::string::npos) << box;
    EXPECT_NE(box.find("Yes: save it there again"), std::string::npos) << box;
    EXPECT_EQ(box.find("read it again"), std::string::npos) << box;
    if (answer == kit::Button::Yes) {
      EXPECT_EQ(saved, kit::Saved::Written) << error;
      EXPECT_EQ(Bytes(file), "BOX 2 2 2\n");
    } else {
      EXPECT_EQ(saved, kit::Saved::Cancelled);
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

// An export goes by the rule of the saves: a new file is written, one
// there already only after Yes, a link's target through the link (which
// stays), a file with other names in place; a folder and a read-only file
// are refused in a box.
TEST_F(Kit_Save_Files, AnExportAsksKeepsLinksAndRefusesWhatItMayNotWrite) {
  Put(dir / "target.png", "old");
  fs::create_symlink(dir / "target.png", dir / "link.png");
  Put(dir / "linked.png", "old");
  fs::create_hard_link(dir / "linked.png", dir / "second.png");
  Put(dir / "kept.png", "old");
  fs::permissions(dir / "kept.png", fs::perms::owner_read);
  fs::create_directories(dir / "folder.png");
  // Links in a loop: said as such, never taken for a file not there.
  fs::create_symlink("loop2", dir / "loop");
  fs::create_symlink("loop", dir / "loop2");
  fs::create_symlink("loop/x.png", dir / "into_loop.png");
  struct Case {
    std::string chosen;
    kit::Button answer;
    kit::Exported exported;
    std::string written;  // the file that holds the new bytes; blank: none
    std::string box;      // the start of the box's text's part that matters
  };
  for (const Case& c : std::vector<Case>{
           {"new.png", kit::Button::None, kit::Exported::Written, "new.png", ""},
           {"target.png", kit::Button::No, kit::Exported::Declined, "", "is there already.\nReplace it?"},
           {"target.png", kit::Button::Yes, kit::Exported::Written, "target.png", "Replace it?"},
           {"link.png", kit::Button::Yes, kit::Exported::Written, "target.png", "(a link to "},
           {"linked.png", kit::Button::Yes, kit::Exported::Written, "second.png", "Replace it?"},
           {"folder.png", kit::Button::None, kit::Exported::Declined, "", "is not a regular file"},
           {"none/x.png", kit::Button::None, kit::Exported::Declined, "", "the folder"},
           {"loop/x.png", kit::Button::None, kit::Exported::Declined, "",
            "was not written: too many levels of symbolic links"},
           {"into_loop.png", kit::Button::None, kit::Exported::Declined, "",
            "was not written: too many levels of symbolic links"}}) {
    SCOPED_TRACE(c.chosen);
    kit::headless::Reset();
    if (c.answer != kit::Button::None) kit::headless::Queue_Answer(c.answer);
    std::string file, given;
    const kit::Exported exported = kit::Write_Export((dir / c.chosen).string(),
                                                     {.what = "picture", .title = "Export", .why = ""},
                                                     [&given](const std::string& path) {
                                                       given = path;
                                                       return records::Replace_File(path, "new");
                                                     },
                                                     file);
    EXPECT_EQ(exported, c.exported);
    if (!c.written.empty()) {
      EXPECT_EQ(Bytes(dir / c.written), "new");
      // A writer that takes its format from the name's ending finds it, a
      // file with other names written apart under its own name.
      EXPECT_EQ(fs::path(given).filename(), fs::path(file).filename()) << given;
    }
    if (c.box.empty()) {
      EXPECT_TRUE(kit::headless::Calls().empty());
    } else {
      ASSERT_EQ(kit::headless::Calls().size(), 1u);
      EXPECT_NE(kit::headless::Calls()[0].text.find(c.box), std::string::npos)
          << kit::headless::Calls()[0].text;
    }
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_TRUE(fs::equivalent(dir / "linked.png", dir / "second.png"));
  // A save through the loop says it too.
  kit::Text_File none;
  std::string error;
  EXPECT_EQ(kit::Save_Lines(none, (dir / "into_loop.png").string(), {"x"}, {}, error), kit::Saved::Failed);
  EXPECT_NE(error.find("was not saved: too many levels of symbolic links"), std::string::npos) << error;
  kit::headless::Reset();
  std::string file;
  EXPECT_EQ(kit::Write_Export((dir / "kept.png").string(), {}, [](const std::string&) { return true; }, file),
            kit::Exported::Declined);
  EXPECT_EQ(Bytes(dir / "kept.png"), "old");
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_NE(kit::headless::Calls()[0].text.find("is read-only: it was not written"), std::string::npos);
}

// A settings file is the program's own in its own place: a symbolic link
// there (to a user's file, a read-only one, to nothing, to itself) or a
// name of a file with other names is replaced by the settings, never
// written through, and what it led to keeps its bytes; the lines read
// through it are not written into the settings. A loop of links on the way
// to its folder is said with its reason, the file left as it was.
TEST_F(Kit_Save_Files, ASettingsFileTakesTheLinksPlaceAndKeepsWhatItLedTo) {
  Put(dir / "user.txt", "! the user's own\nLastDirectory = /mine\n");
  Put(dir / "read_only.txt", "kept\n");
  fs::permissions(dir / "read_only.txt", fs::perms::owner_read);
  Put(dir / "shared.txt", "shared\n");
  fs::create_hard_link(dir / "shared.txt", dir / "hard.set");
  fs::create_symlink(dir / "user.txt", dir / "link.set");
  fs::create_symlink("read_only.txt", dir / "protected.set");
  fs::create_symlink("nothing.txt", dir / "dangling.set");
  fs::create_symlink("self.set", dir / "self.set");
  const auto key = [](std::string_view line) {
    return std::string(line.find("LastDirectory") == std::string_view::npos ? "" : "lastd");
  };
  const kit::Line_Rules rules{.own_line = nullptr, .same_written = nullptr, .tag = "", .key = +key};
  for (const char* name : {"link.set", "protected.set", "dangling.set", "self.set", "hard.set"}) {
    SCOPED_TRACE(name);
    kit::headless::Reset();
    kit::Text_File text;
    (void)kit::Read_Text_File((dir / name).string(), text);
    text.base = {"LastDirectory = /mine"};
    std::string error;
    EXPECT_EQ(
        kit::Save_Settings_File(text, (dir / name).string(), {"LastDirectory = /here"},
                                {.what = "settings file", .title = "Settings", .why = ""}, error, rules),
        kit::Saved::Written)
        << error;
    EXPECT_FALSE(fs::is_symlink(dir / name));
    EXPECT_EQ(Bytes(dir / name), "LastDirectory = /here\n");
    EXPECT_EQ(fs::hard_link_count(dir / name), 1u);
    EXPECT_TRUE(kit::headless::Calls().empty());
  }
  EXPECT_EQ(Bytes(dir / "user.txt"), "! the user's own\nLastDirectory = /mine\n");
  EXPECT_EQ(Bytes(dir / "read_only.txt"), "kept\n");
  EXPECT_EQ(Bytes(dir / "shared.txt"), "shared\n");
  EXPECT_FALSE(fs::exists(dir / "nothing.txt"));
  // The file now in its place is read and saved as any of its own.
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File((dir / "link.set").string(), text));
  EXPECT_EQ(kit::Write_Settings_File(text, (dir / "link.set").string(), {"LastDirectory = /there"},
                                     "settings file"),
            "");
  EXPECT_EQ(Bytes(dir / "link.set"), "LastDirectory = /there\n");

  fs::create_symlink("loop2", dir / "loop");
  fs::create_symlink("loop", dir / "loop2");
  kit::headless::Reset();
  kit::Text_File none;
  const std::string said = kit::Write_Settings_File(none, (dir / "loop/x.set").string(), {"a"},
                                                    "settings file");
  EXPECT_NE(said.find("was not saved: too many levels of symbolic links"), std::string::npos) << said;
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::headless::Calls()[0].text, said);
}

// A remembered folder whose name no line can hold is said and not written;
// one that ends in a blank is written so that it reads back as itself.
TEST_F(Kit_Save_Files, AFolderFileRemembersTheFolderAsItIsOrSaysWhyNot) {
  const fs::path file = dir / "last.dir";
  Put(file, "/before\n");
  kit::Text_File text;
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  const std::string said = kit::Write_Folder_File(text, file.string(), "/a/job\nx", "last-directory file");
  EXPECT_NE(said.find("The folder /a/job?x is not remembered"), std::string::npos) << said;
  EXPECT_EQ(Bytes(file), "/before\n");
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::Write_Folder_File(text, file.string(), "/a/job ", "last-directory file"), "");
  EXPECT_EQ(Bytes(file), "\"/a/job \"\n");
  ASSERT_TRUE(kit::Read_Text_File(file.string(), text));
  EXPECT_EQ(kit::Remembered_Folder(kit::Plain_Lines(text)[0]), "/a/job ");
}

}  // namespace
