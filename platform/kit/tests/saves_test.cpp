// The one save of a file a window read: the lines kept, the question
// before writing over an outside change, the line ends.
#include "platform/kit/saves.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"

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
        "ATOM O2 O 0.50000 0.50000 0.50000"}},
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
