#pragma once
// A keyword of a keyword file that may stand once, found on two lines: the
// second would add a record (a second pattern) or replace the first one's
// values without a word.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vdl::strings {

// How a reader tells the keywords of its lines that may stand once.
struct Once_Keywords {
  // The keyword of a line that may stand once in its part of the file, in
  // the form the messages name it ("CELL"; two spellings of one keyword
  // give one form); "" for a line of none (a comment, a keyword that may
  // repeat, text of a block).
  std::function<std::string(const std::string& line)> key;
  // Whether the line opens a new part of the file (a pattern or phase
  // block), in which the keywords of the parts before may stand again; its
  // own keyword ("PATTERN_1") may stand once in the whole file. Unset: the
  // file is one part. Set, it is asked of every line in turn, before key
  // is, so that a reader may keep where the line stands.
  std::function<bool(const std::string& line)> opens_part = {};
};

// The message of a keyword that may stand once met on line second (1-based)
// of file, first giving it already: " => <file>, line <second>: <key>
// stands twice (line <first> gives it already); it may stand once".
std::string Twice_Message(std::string_view file, std::string_view key, int first, int second);
// Its reason, for a reader that names the file and the line its own way:
// "<key> stands twice (line <first> gives it already); it may stand once".
std::string Twice_Reason(std::string_view key, int first);

// A keyword that may stand once found twice: its form and its two lines.
struct Keyword_Twice {
  std::string key;  // empty when none stands twice
  int first = 0, second = 0;
};
// The first keyword of the lines that stands twice in its part, as
// Repeated_Keyword finds it.
Keyword_Twice Keyword_Given_Twice(std::span<const std::string> lines, const Once_Keywords& once,
                                  int first_line = 1);

// The lines (0-based; the messages count them from first_line, 1-based)
// searched in order for a keyword that may stand once standing twice in its
// part: the message " => <file>, line <b>: <key> stands twice (line <a>
// gives it already); it may stand once", "" when none does.
std::string Repeated_Keyword(std::string_view file, std::span<const std::string> lines,
                             const Once_Keywords& once, int first_line = 1);

}  // namespace vdl::strings
