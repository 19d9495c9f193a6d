// The lines of a text whatever its line ends, and the encodings of wide
// characters that no reader of lines takes.
#include "platform/records/text_line.hpp"

#include <cstring>

namespace records {

std::size_t Line_End(std::string_view text, std::size_t at, std::size_t& next, std::size_t& lf) {
  const std::size_t size = text.size();
  if (at >= size) {
    next = size + 1;
    return size;
  }
  if (lf < at || lf > size) {
    const void* found = std::memchr(text.data() + at, '\n', size - at);
    lf = found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  }
  // A carriage return before the line feed ends the line there: a Windows
  // end when the line feed follows it, a line of its own otherwise.
  const void* cr = std::memchr(text.data() + at, '\r', lf - at);
  if (cr == nullptr) {
    next = lf + 1;
    return lf;
  }
  const auto end = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
  next = end + 1 == lf ? lf + 1 : end + 1;
  return end;
}

std::vector<std::string_view> Text_Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t lf = std::string_view::npos;
  for (std::size_t at = 0, next = 0; at < text.size(); at = next) {
    const std::size_t end = Line_End(text, at, next, lf);
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

std::size_t Line_Ends(std::string_view text) {
  std::size_t n = 0, lf = std::string_view::npos;
  for (std::size_t at = 0, next = 0; at < text.size(); at = next)
    if (Line_End(text, at, next, lf) < text.size()) ++n;
  return n;
}

bool Has_Lone_Carriage_Return(std::string_view text) {
  for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
    if (at + 1 == text.size() || text[at + 1] != '\n') return true;
  return false;
}

namespace {

// Whether every unit of width bytes of start (its whole units, at least
// two of them) holds one byte that is no NUL, at place, among NUL bytes.
bool Nul_Beside_Each(std::string_view start, std::size_t width, std::size_t place) {
  const std::size_t units = start.size() / width;
  if (units < 2) return false;
  for (std::size_t u = 0; u < units; ++u)
    for (std::size_t b = 0; b < width; ++b)
      if ((start[u * width + b] == '\0') == (b == place)) return false;
  return true;
}

}  // namespace

std::string Wide_Encoding(std::string_view start) {
  const auto starts = [start](std::string_view mark) { return start.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE\0\0"sv)) return "UTF-32 (little-endian, with a byte-order mark)";
  if (starts("\0\0\xFE\xFF"sv)) return "UTF-32 (big-endian, with a byte-order mark)";
  if (starts("\xFF\xFE"sv)) return "UTF-16 (little-endian, with a byte-order mark)";
  if (starts("\xFE\xFF"sv)) return "UTF-16 (big-endian, with a byte-order mark)";
  if (Nul_Beside_Each(start, 4, 0)) return "UTF-32 (little-endian)";
  if (Nul_Beside_Each(start, 4, 3)) return "UTF-32 (big-endian)";
  if (Nul_Beside_Each(start, 2, 0)) return "UTF-16 (little-endian)";
  if (Nul_Beside_Each(start, 2, 1)) return "UTF-16 (big-endian)";
  return {};
}

std::string Wide_Encoding_Reason(std::string_view encoding) {
  return "it is written in " + std::string(encoding) +
         ", not as text of single bytes: save it as ASCII or UTF-8";
}

}  // namespace records
