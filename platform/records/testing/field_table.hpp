#pragma once
// The numbers of a program's input files as their authors may write them,
// tried on the program as a user runs it: a field of a line written "1,5",
// "abc", "?", "nan", "-inf" or "1e20" is refused naming its line (a non-zero exit,
// "line <n>" on the screen), the field's value with a leading "+" gives the same result as
// the value, a field of a free-format line pushed past column 600 by
// blanks before it gives that result too (the line is read whole) or is
// refused naming its line, and every file saved with a byte-order mark and
// Windows line ends gives the result of the plain file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"

namespace fixture {

namespace field_table {

// What a table writes each field as to be refused: a decimal comma, words,
// nan, infinity, a number below the smallest float (read as 0 it would be
// a value no one wrote) and one whose square passes the reals (it gives no
// finite result).
inline const std::vector<std::string> Not_Numbers = {"1,5", "abc", "?", "nan", "-inf", "1e-400", "1e20"};

// Those and a NUL among a number's digits, which an editor may leave in it:
// a reader that refuses the words refuses it too. A job lists them in its
// not_numbers when its readers are held to them.
inline std::vector<std::string> With_Nul_Form(std::vector<std::string> forms = Not_Numbers) {
  forms.push_back(
      std::string("0.4\0"
                  "5",
                  4));
  return forms;
}

}  // namespace field_table

// A job of a program: the folder whose files it reads (copied afresh for
// every run), its arguments, the file of that folder its keyboard reads
// ("" for none) and the files it writes that make its result, compared
// byte for byte between runs that must agree.
struct Field_Job {
  std::string program;
  std::filesystem::path data;
  std::vector<std::string> args;
  std::string keyboard;
  std::vector<std::string> results;
  // Lines of the results holding one of these texts (times, dates) are
  // left out of the comparison.
  std::vector<std::string> varying = {};
  // What each field is written as to be refused ("inf" for a program whose
  // "-inf" is an option).
  std::vector<std::string> not_numbers = field_table::Not_Numbers;
};

// A number of an input file: the file (in the job's folder), its line and
// the word of the line (both 1-based; words are separated by blanks).
struct Field {
  std::string file;
  int line = 0, word = 0;
};

namespace field_table {

inline std::string Text_Of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A fresh empty folder of the test's own for a job's files, named by what.
inline std::filesystem::path Fresh_Folder(const std::string& what) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qs-" + what + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The outcome of one run: the exit status, the screen and the results.
struct Outcome {
  int status = -1;
  std::string screen;
  std::vector<std::string> results;
};

// The job run in a fresh folder with the files given replacing theirs.
inline Outcome Run(const Field_Job& job, const std::vector<std::pair<std::string, std::string>>& files) {
#ifdef QS_SOURCE_DIR
  if (::getenv("QUANDREL") == nullptr) ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
#endif
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qs-fields-" + std::filesystem::path(job.program).filename().string() +
                                     "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::copy(job.data, dir, std::filesystem::copy_options::recursive);
  for (const auto& [name, text] : files) std::ofstream(dir / name, std::ios::binary) << text;
  std::vector<std::string> argv = job.args;
  argv.insert(argv.begin(), job.program);
  const std::string keyboard = job.keyboard.empty() ? "/dev/null" : (dir / job.keyboard).string();
  const std::string screen = (dir / "qs-screen.txt").string();
  Outcome o;
  const int st = Spawn_In(dir, argv, keyboard, screen);
  o.status = st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  o.screen = Text_Of(screen);
  for (const std::string& r : job.results) {
    std::string kept;
    for (const std::string& l : Lines_Of(Text_Of(dir / r)))
      if (std::none_of(job.varying.begin(), job.varying.end(),
                       [&](const std::string& v) { return l.find(v) != std::string::npos; }))
        kept += l + "\n";
    o.results.push_back(kept);
  }
  std::filesystem::remove_all(dir);
  return o;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The text with word (1-based) of line (1-based) given to change; false
// when the line has no such word.
template <typename Change>
bool With_Word(const std::string& text, int line, int word, Change change, std::string& out) {
  std::vector<std::string> lines = Lines_Of(text);
  if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return false;
  std::string& l = lines[static_cast<std::size_t>(line - 1)];
  std::size_t at = 0;
  for (int w = 1;; ++w) {
    at = l.find_first_not_of(" \t", at);
    if (at == std::string::npos) return false;
    const std::size_t end = std::min(l.find_first_of(" \t", at), l.size());
    if (w == word) {
      l.replace(at, end - at, change(l.substr(at, end - at)));
      out = Joined(lines);
      return true;
    }
    at = end;
  }
}

inline std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

// The results without the lines that hold one of the texts.
inline std::vector<std::string> Without(const std::vector<std::string>& results,
                                        const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& r : results) {
    std::string kept;
    for (const std::string& l : Lines_Of(r))
      if (std::none_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return !t.empty() && l.find(t) != std::string::npos; }))
        kept += l + "\n";
    out.push_back(kept);
  }
  return out;
}

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether the screen names the line: "line 7", "Line 7", "line:    7", or
// "lines 6-7" of a command continued over lines.
inline bool Names_Line(const std::string& screen, int line) {
  if (std::regex_search(screen,
                        std::regex("line[: ]*" + std::to_string(line) + "([^0-9]|$)", std::regex::icase)))
    return true;
  const std::regex range("lines ([0-9]+)-([0-9]+)");
  for (auto m = std::sregex_iterator(screen.begin(), screen.end(), range); m != std::sregex_iterator(); ++m)
    if (std::stoi((*m)[1]) <= line && line <= std::stoi((*m)[2])) return true;
  return false;
}

}  // namespace field_table

namespace field_table {

// The text as a Windows editor saves it: a byte-order mark, CR LF line ends.
inline std::string Windows_Text(const std::string& text) {
  std::string windows = "\xEF\xBB\xBF";
  for (const char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return windows;
}

// A field a table tries: its file (for a job), its line (1-based), how the
// traces name it ("line 3, word 2"), its value as written, whether it is
// also tried with a plus before it, and edit(text, value): the text with
// the field written value. A field of a free-format line (no room) is also
// tried with Long_Blanks blanks before it.
struct Spot {
  std::string file;
  int line = 0;
  std::string where;
  std::string value;
  bool plus = true;
  std::function<std::string(const std::string& text, const std::string& value)> edit;
  // The characters the field holds (its columns): a form written wider is
  // not tried there.
  std::size_t room = std::string::npos;
};

// The blanks put before a field of a free-format line: past every width a
// reader of old took its lines at (80, 132, 256, 512 columns).
inline constexpr std::size_t Long_Blanks = 600;

// The field pushed past column Long_Blanks by blanks before it; empty for
// a field of fixed columns, which blanks would move out of them.
inline std::string Long_Form(const Spot& s) {
  return s.room == std::string::npos ? std::string(Long_Blanks, ' ') + s.value : std::string();
}

// The table on a job: each spot written as each of the job's not-numbers
// is refused naming its line, written with a plus it gives the clean run's
// results (without the lines echoing the spot's line when echoes_differ:
// a listing that echoes a line shows it as written).
inline void Expect_Spots_Read_As_Written(const Field_Job& job, const Outcome& clean,
                                         const std::vector<Spot>& spots, bool echoes_differ) {
  for (const Spot& f : spots) {
    const std::string text = Text_Of(job.data / f.file);
    for (const std::string& bad : job.not_numbers) {
      if (bad.size() > f.room) continue;
      SCOPED_TRACE(f.file + ", " + f.where + " (" + f.value + ") written " + bad);
      const Outcome o = Run(job, {{f.file, f.edit(text, bad)}});
      EXPECT_NE(o.status, 0) << o.screen;
      EXPECT_TRUE(Names_Line(o.screen, f.line)) << o.screen;
    }
    if (const std::string wide = Long_Form(f); !wide.empty()) {
      // The line is read whole: the run is the clean one (its listing may
      // echo the line as written), or the line is refused naming it.
      SCOPED_TRACE(f.file + ", " + f.where + " (" + f.value + ") after " + std::to_string(Long_Blanks) +
                   " blanks");
      const std::string changed = f.edit(text, wide);
      const Outcome o = Run(job, {{f.file, changed}});
      const std::string line = Lines_Of(changed)[static_cast<std::size_t>(f.line - 1)];
      const std::vector<std::string> echoes = {Trimmed(Lines_Of(text)[static_cast<std::size_t>(f.line - 1)]),
                                               Trimmed(line), Trimmed(line.substr(0, line.find(wide)))};
      if (o.status != 0 && clean.status == 0)
        EXPECT_TRUE(Names_Line(o.screen, f.line)) << o.screen;
      else
        EXPECT_EQ(Without(o.results, echoes), Without(clean.results, echoes)) << o.screen;
    }
    if (!f.plus) continue;
    SCOPED_TRACE(f.file + ", line " + std::to_string(f.line) + ": +" + f.value);
    const std::string plus = f.edit(text, "+" + f.value);
    const Outcome o = Run(job, {{f.file, plus}});
    EXPECT_EQ(o.status, clean.status) << o.screen;
    if (!echoes_differ) {
      EXPECT_EQ(o.results, clean.results);
      continue;
    }
    const std::vector<std::string> echoes = {Trimmed(Lines_Of(text)[static_cast<std::size_t>(f.line - 1)]),
                                             Trimmed(Lines_Of(plus)[static_cast<std::size_t>(f.line - 1)])};
    EXPECT_EQ(Without(o.results, echoes), Without(clean.results, echoes));
  }
}

// The table on a reader in the process: read(text, message) gives what it
// made of the text as a comparable text, "" when it refused it. Each spot
// written as each not-number is refused naming its line, with a plus it
// reads as written, and the text saved by a Windows editor reads as the
// plain one.
template <typename Read>
void Expect_Spots_Read(const std::string& text, const std::vector<Spot>& spots, Read read,
                       const std::vector<std::string>& not_numbers = Not_Numbers) {
  std::string message;
  const std::string clean = read(text, message);
  ASSERT_FALSE(clean.empty()) << message;
  for (const Spot& s : spots) {
    for (const std::string& bad : not_numbers) {
      if (bad.size() > s.room) continue;
      SCOPED_TRACE(s.where + " written " + bad);
      message.clear();
      EXPECT_EQ(read(s.edit(text, bad), message), "");
      EXPECT_TRUE(Names_Line(message, s.line)) << message;
    }
    EXPECT_EQ(read(s.edit(text, "+" + s.value), message), clean) << s.where << " with a plus: " << message;
    // The line is read whole: as the clean text, or refused naming it.
    if (const std::string wide = Long_Form(s); !wide.empty()) {
      message.clear();
      const std::string got = read(s.edit(text, wide), message);
      if (got.empty())
        EXPECT_TRUE(Names_Line(message, s.line)) << s.where << " after blanks: " << message;
      else
        EXPECT_EQ(got, clean) << s.where << " after " << Long_Blanks << " blanks: " << message;
    }
  }
  EXPECT_EQ(read(Windows_Text(text), message), clean) << "with a byte-order mark and CR LF: " << message;
}

// The spot of word (1-based) of line (1-based) of text: false when the
// line has no such word.
inline bool Word_Spot(const std::string& text, const std::string& file, int line, int word, Spot& spot) {
  spot.file = file;
  spot.line = line;
  spot.where = "line " + std::to_string(line) + ", word " + std::to_string(word);
  std::string same;
  if (!With_Word(
          text, line, word, [&](const std::string& w) { return spot.value = w; }, same))
    return false;
  spot.edit = [line, word](const std::string& t, const std::string& v) {
    std::string out;
    With_Word(
        t, line, word, [&](const std::string&) { return v; }, out);
    return out;
  };
  return true;
}

}  // namespace field_table

// Every field: "1,5", "abc", "?", nan and infinity refused with its line; "+" before the
// value the result of the value. The job as given must end with exit 0.
inline void Expect_Fields_Read_As_Written(const Field_Job& job, const std::vector<Field>& fields) {
  namespace ft = field_table;
  const ft::Outcome clean = ft::Run(job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  std::vector<ft::Spot> spots;
  for (const Field& f : fields) {
    ft::Spot s;
    ASSERT_TRUE(ft::Word_Spot(ft::Text_Of(job.data / f.file), f.file, f.line, f.word, s))
        << f.file << " has no word " << f.word << " on line " << f.line;
    s.plus = !s.value.empty() && s.value[0] != '-' && s.value[0] != '+';
    spots.push_back(s);
  }
  ft::Expect_Spots_Read_As_Written(job, clean, spots, true);
}

// A number of a file of fixed columns: the file, its line (1-based) and the
// columns [from, from + width) (0-based) of its field.
struct Column_Field {
  std::string file;
  int line = 0;
  std::size_t from = 0, width = 0;
};

// The table for files of fixed columns: each field written "1,5", "abc",
// "?", nan and infinity, right-justified in its columns, is refused naming
// its line; written with a plus sign in the blank before it, it gives the
// result of the value.
inline void Expect_Columns_Read_As_Written(const Field_Job& job, const std::vector<Column_Field>& fields) {
  namespace ft = field_table;
  const ft::Outcome clean = ft::Run(job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  std::vector<ft::Spot> spots;
  for (const Column_Field& f : fields) {
    const std::vector<std::string> lines = ft::Lines_Of(ft::Text_Of(job.data / f.file));
    ASSERT_LE(static_cast<std::size_t>(f.line), lines.size()) << f.file;
    const std::string& row = lines[static_cast<std::size_t>(f.line - 1)];
    ASSERT_LE(f.from + f.width, row.size()) << f.file << ", line " << f.line;
    ft::Spot s;
    s.file = f.file;
    s.line = f.line;
    s.where = "line " + std::to_string(f.line) + ", columns " + std::to_string(f.from + 1) + "-" +
              std::to_string(f.from + f.width);
    s.value = ft::Trimmed(row.substr(f.from, f.width));
    s.plus = !s.value.empty() && s.value[0] != '-' && s.value.size() < f.width;
    s.room = f.width;
    s.edit = [f](const std::string& text, const std::string& v) {
      std::vector<std::string> changed = ft::Lines_Of(text);
      std::string& l = changed[static_cast<std::size_t>(f.line - 1)];
      l = l.substr(0, f.from) + std::string(f.width - std::min(v.size(), f.width), ' ') + v +
          l.substr(f.from + f.width);
      return ft::Joined(changed);
    };
    spots.push_back(s);
  }
  ft::Expect_Spots_Read_As_Written(job, clean, spots, false);
}

// The same table for a reader tried in the process: read(text, message)
// gives what it made of the text as a comparable text, "" when it refused
// it (message then naming the line). Each field (line, word) written
// "1,5", "abc", "?", nan and infinity is refused naming its line, with a
// "+" it reads as written, and the text saved by a Windows editor (a
// byte-order mark, CR LF line ends) reads as the plain one.
template <typename Read>
void Expect_Read_Fields(const std::string& text, const std::vector<std::pair<int, int>>& fields, Read read,
                        const std::vector<std::string>& not_numbers = field_table::Not_Numbers) {
  namespace ft = field_table;
  std::vector<ft::Spot> spots;
  for (const auto& [line, word] : fields) {
    ft::Spot s;
    ASSERT_TRUE(ft::Word_Spot(text, "", line, word, s)) << "no word " << word << " on line " << line;
    spots.push_back(s);
  }
  ft::Expect_Spots_Read(text, spots, read, not_numbers);
}

// A number of a layout of fixed columns: its line (1-based) and its text
// there (the nth time it occurs), which the blanks before it widen to the
// columns that may hold it.
struct Column_Text {
  int line;
  std::string value;
  int occurrence = 1;
};

namespace field_table {

// Where the number stands in its line: the first of the columns that may
// hold it (the blanks before it) and their count; npos when it is not there.
inline std::pair<std::size_t, std::size_t> Column_Place(const std::string& l, const Column_Text& c) {
  std::size_t at = l.find(c.value);
  for (int k = 1; k < c.occurrence && at != std::string::npos; ++k) at = l.find(c.value, at + 1);
  if (at == std::string::npos) return {at, 0};
  std::size_t first = at;
  while (first > 0 && l[first - 1] == ' ') --first;
  return {first, at + c.value.size() - first};
}

// The text with the columns of the number replaced by value, right-adjusted
// in them.
inline std::string With_Column(const std::string& text, const Column_Text& c, const std::string& value) {
  std::vector<std::string> lines = Lines_Of(text);
  std::string& l = lines.at(static_cast<std::size_t>(c.line - 1));
  const auto [first, width] = Column_Place(l, c);
  EXPECT_NE(first, std::string::npos) << c.value << " on line " << c.line;
  if (first == std::string::npos) return text;
  EXPECT_LE(value.size(), width) << value << " for " << c.value << " on line " << c.line;
  l.replace(first, width, std::string(width - std::min(width, value.size()), ' ') + value);
  return Joined(lines);
}

}  // namespace field_table

// Expect_Read_Fields for the numbers of fixed columns: each written "1,5",
// "abc", "?", nan and infinity in its columns is refused naming its line,
// with a "+" it reads as written (the blanks before it make room), and the
// text saved by a Windows editor reads as the plain one.
template <typename Read>
void Expect_Read_Columns(const std::string& text, const std::vector<Column_Text>& columns, Read read,
                         const std::vector<std::string>& not_numbers = field_table::Not_Numbers) {
  namespace ft = field_table;
  std::vector<ft::Spot> spots;
  const std::vector<std::string> lines = ft::Lines_Of(text);
  for (const Column_Text& c : columns) {
    ft::Spot s;
    s.line = c.line;
    s.where = "line " + std::to_string(c.line) + ", " + c.value;
    s.value = c.value;
    if (static_cast<std::size_t>(c.line) <= lines.size())
      s.room = ft::Column_Place(lines[static_cast<std::size_t>(c.line - 1)], c).second;
    s.edit = [c](const std::string& t, const std::string& v) { return ft::With_Column(t, c, v); };
    spots.push_back(s);
  }
  ft::Expect_Spots_Read(text, spots, read, not_numbers);
}

// Each file saved by a Windows editor (a byte-order mark, CR LF line ends)
// gives the result of the plain file.
inline void Expect_Windows_Files_Read_As_Written(const Field_Job& job,
                                                 const std::vector<std::string>& files) {
  namespace ft = field_table;
  const ft::Outcome clean = ft::Run(job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  for (const std::string& f : files) {
    SCOPED_TRACE(f + " with a byte-order mark and CR LF");
    const ft::Outcome o = ft::Run(job, {{f, ft::Windows_Text(ft::Text_Of(job.data / f))}});
    EXPECT_EQ(o.status, clean.status) << o.screen;
    EXPECT_EQ(o.results, clean.results);
  }
}

}  // namespace fixture
