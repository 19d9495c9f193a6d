/*
 * Finds the line of a held file that a message should point to, and words that place. Both
 * searches walk the lines in order and return a 1-based number, which leaves 0 free to mean no
 * match; the wording step tests for that 0 before it indexes the lines.
 */
#include "vdl/structure_io/line_place.hpp"

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::structure_io {

std::size_t Line_Starting(const File_Lines& lines, std::string_view word, std::size_t first) {
  // A first of 0 or 1 starts at the top. The match is a bare prefix, so word must come in upper
  // case, and CELL also matches a line beginning CELLS.
  for (std::size_t i = first > 0 ? first - 1 : 0; i < lines.Lines.size(); ++i) {
    const std::string up = vdl::Trimmed(strings::Upper_Copy(lines.Lines[i]), vdl::Trim::Leading);
    if (up.compare(0, word.size(), word) == 0) return i + 1;
  }
  return 0;
}

std::size_t Atom_Line(const File_Lines& lines, std::string_view label) {
  const std::string want = strings::Upper_Copy(vdl::Trimmed(label, vdl::Trim::Both).substr(0, 5));
  for (std::size_t i = 0; i < lines.Lines.size(); ++i) {
    std::string rest = lines.Lines[i], word, name;
    strings::Cut_First_Word(rest, nullptr, &word);
    if (strings::Upper_Copy(word) != "ATOM") continue;
    // A label is read to its first five characters.
    strings::Cut_First_Word(rest, nullptr, &name, nullptr, 5);
    if (strings::Upper_Copy(name) == want) return i + 1;
  }
  return 0;
}

std::string Line_Where(std::string_view file, const File_Lines& lines, std::string_view word,
                       std::size_t first) {
  const std::size_t n = Line_Starting(lines, word, first);
  if (n == 0) return " (no " + std::string(word) + " line in " + std::string(file) + ")";
  return " (" + std::string(file) + ", line " + std::to_string(n) + ": " +
         vdl::Trimmed(lines.Lines[n - 1], vdl::Trim::Both) + ")";
}

}  // namespace vdl::structure_io
