#include "vdl/structure_io/line_place.hpp"

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::structure_io {

std::size_t Line_Starting(const File_Lines& lines, std::string_view word, std::size_t first) {
  for (std::size_t i = first > 0 ? first - 1 : 0; i < lines.Lines.size(); ++i) {
    const std::string up = vdl::Trimmed(strings::Upper_Copy(lines.Lines[i]), vdl::Trim::Leading);
    if (up.compare(0, word.size(), word) == 0) return i + 1;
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
