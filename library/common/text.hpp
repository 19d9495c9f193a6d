#pragma once
// Texts of the library: a std::string holds a text without its trailing
// blanks. Where a result depends on the declared length of a text (a field of
// fixed width, a 150-character message), the length is passed explicitly and
// these helpers apply it.
#include <cstddef>
#include <string>
#include <string_view>

namespace vdl {

// Length of a library error message.
inline constexpr std::size_t Message_Length = 150;

// The used part of a text: everything up to its last non-blank character.
// Only the space character is a blank.
inline std::string_view Used(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// Which blanks Trimmed takes off a text.
enum class Trim { Leading, Trailing, Both };

// The text without its leading blanks, its trailing blanks or both; a text
// of blanks only gives the empty text. Only the space character is a blank.
inline std::string Trimmed(std::string_view text, Trim side) {
  std::size_t b = 0;
  std::size_t e = text.size();
  if (side != Trim::Trailing)
    while (b < e && text[b] == ' ') ++b;
  if (side != Trim::Leading)
    while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

// The text as a variable of declared length len holds it: cut on the right
// to len characters, trailing blanks dropped.
inline std::string Fit(std::string_view text, std::size_t len) {
  return std::string(Used(text.substr(0, len < text.size() ? len : text.size())));
}

// The text padded with blanks (or cut) to exactly len characters, for the
// few places that need the blank-padded form itself.
inline std::string Padded(std::string_view text, std::size_t len) {
  std::string s(text.substr(0, len < text.size() ? len : text.size()));
  s.resize(len, ' ');
  return s;
}

// Texts compare as blank-padded texts: trailing blanks do not count.
inline bool Same_Text(std::string_view a, std::string_view b) { return Used(a) == Used(b); }

// Stores text into a module's error message: 150 characters a line (a
// message that quotes the line at fault keeps that line and its caret).
inline void Set_Message(std::string& mess, std::string_view text) {
  mess.clear();
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = text.find('\n', at) < text.size() ? text.find('\n', at) : text.size();
    if (at > 0) mess += '\n';
    mess += Fit(text.substr(at, end - at), Message_Length);
    at = end + 1;
  }
}

}  // namespace vdl
