/*
 * Edits, searches and splits texts whose trailing blanks carry no meaning, and lays out one real
 * value in a field of fixed width. Routines mostly reduce their inputs with vdl::Used first, and
 * those with a declared length pass their result through vdl::Fit. Split_Words takes unquoted
 * words through Cut_First_Word, and Replace_Substring chooses between two strategies that must not
 * be swapped. Split_Words also reports through the module's error strings, which it resets on
 * entry; the other routines answer through their arguments and return values.
 */
#include "vdl/strings/text.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace vdl::strings {

namespace {

constexpr char Blank = ' ';
constexpr char Quote = '"';

// The text moved left past its leading blanks, trailing blanks dropped.
std::string_view Left_Adjusted(std::string_view text) {
  // A text of blanks alone runs k up to size(), where substr gives an empty view instead of
  // throwing. The result views the caller's characters, so it must not outlive them.
  std::size_t k = 0;
  while (k < text.size() && text[k] == Blank) ++k;
  return vdl::Used(text.substr(k));
}

}  // namespace

// ---------------------------------------------------------------------------
// Case and blanks

void To_Lower(std::string& text) {
  // Comparing with the ASCII ranges keeps the result independent of the locale and leaves bytes
  // from 0x80 up, such as UTF-8 sequences, as they are.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void To_Upper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Unlike To_Lower, which keeps the length of its argument, the copy loses its trailing blanks.
std::string Lower_Copy(std::string_view text) {
  std::string copy(vdl::Used(text));
  To_Lower(copy);
  return copy;
}

std::string Upper_Copy(std::string_view text) {
  std::string copy(vdl::Used(text));
  To_Upper(copy);
  return copy;
}

std::string Remove_Blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != Blank) out.push_back(c);
  return out;
}

std::string Single_Spaced(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (c == Blank || c == '\t') {
      // A gap is only remembered here and written once a further character arrives, so trailing
      // blanks never reach out; leading ones leave gap false because out is still empty.
      gap = !out.empty();
      continue;
    }
    if (gap) out += Blank;
    gap = false;
    out += c;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Words

void Cut_First_Word(std::string& line, std::int32_t* rest_length, std::string* word,
                    std::int32_t* word_length, std::size_t word_declared_length) {
  if (rest_length) *rest_length = 0;
  if (word_length) *word_length = 0;
  // word must not be the same string as line, since it is cleared before line is read. Clearing
  // the outputs first also settles them for a blank line.
  if (word) word->clear();

  std::string adjusted(Left_Adjusted(line));
  if (adjusted.empty()) {
    line.clear();
    return;
  }
  // The adjusted text has no trailing blank: a blank inside it ends the
  // word; without one the word is all of it.
  const std::size_t b = adjusted.find(Blank);
  // For "  ab  cd " the adjusted text is "ab  cd", so b and n are 2, the word is "ab" and the rest
  // becomes "cd".
  const std::size_t n = b == std::string::npos ? adjusted.size() : b;
  if (word) *word = vdl::Fit(std::string_view(adjusted).substr(0, n), word_declared_length);
  if (word_length) *word_length = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
  line = b == std::string::npos ? std::string()
                                : std::string(Left_Adjusted(std::string_view(adjusted).substr(b)));
  if (rest_length) *rest_length = static_cast<std::int32_t>(std::min<std::size_t>(line.size(), INT32_MAX));
}

void Split_Words(std::string_view line, std::span<std::string> words, std::int32_t& count,
                 std::size_t element_length) {
  Init_Err_Strings();
  count = 0;
  const std::size_t capacity = words.size();
  std::string work(vdl::Used(line));

  for (;;) {
    // Left-adjusting in each round brings an opening quote to index 0, the one place where it is
    // recognised. A quote inside a word is an ordinary character: ab"c d" splits into ab"c and d".
    work = std::string(Left_Adjusted(work));
    std::string word;
    if (!work.empty() && work[0] == Quote) {
      const std::size_t close = work.find(Quote, 1);
      if (close == std::string::npos) {
        Set_Err_Strings("Non balanced quotes!");
        return;
      }
      // Blanks after the opening quote stay, blanks before the closing one go.
      word = std::string(vdl::Used(std::string_view(work).substr(1, close - 1)));
      work.erase(0, close + 1);
    } else {
      Cut_First_Word(work, nullptr, &word, nullptr);
    }
    // An empty word ends the splitting, whether the line is used up or the quotes held nothing but
    // blanks.
    if (word.empty()) return;
    // Tested only once a further word is in hand, so a line with exactly as many words as there is
    // room raises no error.
    if (static_cast<std::size_t>(count) >= capacity) {
      Set_Err_Strings("Dimension of DIRE exceeded");
      return;
    }
    words[static_cast<std::size_t>(count)] = vdl::Fit(word, element_length);
    ++count;
  }
}

// ---------------------------------------------------------------------------
// Positions, counts, replacement

void Get_Separator_Positions(std::string_view text, std::string_view separator,
                             std::span<std::int32_t> positions, std::int32_t& count) {
  count = 0;
  const std::string_view used = vdl::Used(text);
  const char s = separator.empty() ? Blank : separator[0];
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (used[i] == Quote) {
      const std::size_t close = used.find(Quote, i + 1);
      if (close == std::string_view::npos) return;  // unclosed: nothing more is reported
      // i now stands on the closing quote; the separator test below sees that character, and the
      // loop then steps past it.
      i = close;
    }
    if (used[i] == s) {
      if (static_cast<std::size_t>(count) >= positions.size()) return;
      positions[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(i + 1);
      ++count;
    }
  }
}

void Get_Substring_Positions(std::string_view text, std::string_view substring,
                             std::span<std::int32_t> positions, std::int32_t& count) {
  count = 0;
  const std::string_view used = vdl::Used(text);
  const std::string_view sub = vdl::Used(substring);
  if (sub.size() > used.size()) return;
  // Advancing by one finds overlaps: "aa" in "aaa" gives 1 and 2. A blank substring matches at
  // every index, and the second condition keeps those positions inside the used text.
  for (std::size_t i = 0; i + sub.size() <= used.size() && i < used.size(); ++i) {
    if (used.compare(i, sub.size(), sub) != 0) continue;
    if (static_cast<std::size_t>(count) >= positions.size()) return;
    positions[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(i + 1);
    ++count;
  }
}

std::int32_t Count_Substring(std::string_view text, std::string_view substring) {
  const std::string_view used = vdl::Used(text);
  const std::string_view sub = vdl::Used(substring);
  // An empty sub would also keep the loop below from ending, because p + sub.size() would not
  // advance.
  if (sub.empty()) return 0;
  std::int32_t n = 0;
  for (std::size_t p = used.find(sub); p != std::string_view::npos; p = used.find(sub, p + sub.size())) ++n;
  return n;
}

namespace {

constexpr std::size_t Piece_Length = 1024;

// Each repetition of the direct replacement makes progress; this bounds a
// chain of replacements that keeps re-forming old at a junction.
constexpr std::size_t Max_Direct_Replacements = 1u << 20;

// Replacement when new_text does not contain old_text: replace the first
// occurrence until there is none, searching the whole text each time.
void Replace_Direct(std::string& text, std::size_t text_length, std::string_view old_text,
                    std::string_view new_text) {
  for (std::size_t round = 0; round < Max_Direct_Replacements; ++round) {
    // The text as its declared length holds it, blank-padded far enough that
    // an old text with trailing blanks is found at the end of the used part.
    std::size_t span = text.size() + old_text.size();
    // The padding stops at the declared length: ", " is found at the end of "a," when the length
    // is 3, but not when it is 2.
    if (text_length != Unlimited) span = std::min(span, text_length);
    const std::string padded = vdl::Padded(text, span);
    // Searching from the start again catches matches formed by the last replacement: with "ab"
    // replaced by "b", "aab" becomes "ab" and then "b".
    const std::size_t p = padded.find(old_text);
    if (p == std::string::npos) return;
    std::string next = padded.substr(0, p);
    next.append(new_text);
    next.append(vdl::Used(std::string_view(padded).substr(p + old_text.size())));
    next = vdl::Fit(next, text_length);
    if (next == text) return;  // a fixed point: nothing more can change
    text = std::move(next);
  }
}

// Replacement when new_text contains old_text: cut the text into the pieces
// around the occurrences of old_text and rebuild it once.
void Replace_By_Pieces(std::string& text, std::size_t text_length, std::string_view old_text,
                       std::string_view new_text, std::string& warning) {
  const std::string_view old_used = vdl::Used(old_text);
  const std::string source(vdl::Used(text));
  // All starts are taken from the original text, so an old text inside an inserted new_text is
  // never matched: "a" replaced by "aa" in "aba" has starts 0 and 2 and gives "aabaa".
  std::vector<std::size_t> starts;
  for (std::size_t p = source.find(old_used); p != std::string::npos;
       p = source.find(old_used, p + old_used.size()))
    starts.push_back(p);
  if (starts.empty()) return;

  auto piece = [&](std::size_t from, std::size_t to) {
    std::string_view s = std::string_view(source).substr(from, to - from);
    return vdl::Used(s.substr(0, std::min(s.size(), Piece_Length)));
  };
  for (std::size_t k = 1; k < starts.size(); ++k)
    if (starts[k] - starts[k - 1] > Piece_Length)
      warning = " => Warning! ... string too long to be fetch into the splitted_string";

  std::string out;
  std::size_t from = 0;
  for (std::size_t p : starts) {
    std::string next(vdl::Used(out));
    next.append(piece(from, p));
    next.append(new_text);
    out = vdl::Fit(next, text_length);
    from = p + old_used.size();
  }
  std::string next(vdl::Used(out));
  next.append(piece(from, source.size()));
  text = vdl::Fit(next, text_length);
}

}  // namespace

void Replace_Substring(std::string& text, std::size_t text_length, std::string_view old_text,
                       std::string_view new_text, std::string& warning) {
  warning.clear();
  // Both helpers rely on a text no longer than text_length. As text is rewritten here, old_text
  // and new_text must not be views into it.
  text = vdl::Fit(text, text_length);
  if (vdl::Used(old_text).empty()) return;
  // A new_text that holds old_text would hand Replace_Direct a fresh match in each round, so that
  // case goes to the single pass over the original.
  if (new_text.find(old_text) == std::string_view::npos)
    Replace_Direct(text, text_length, old_text, new_text);
  else
    Replace_By_Pieces(text, text_length, old_text, new_text, warning);
}

// ---------------------------------------------------------------------------
// Parts of a text

std::string Get_Text_Before_Last(std::string_view text, std::string_view substring) {
  const std::string_view used = vdl::Used(text);
  const std::string_view sub = vdl::Used(substring);
  if (sub.empty()) return std::string(used);
  const std::size_t p = used.rfind(sub);
  if (p == std::string_view::npos) return std::string(used);
  // Blanks before the substring go too: "a / b" cut at "/" gives "a", while Get_Text_After_Last
  // would keep the blank and give " b".
  return std::string(vdl::Used(used.substr(0, p)));
}

std::string Get_Text_After_Last(std::string_view text, std::string_view separator) {
  const std::string_view used = vdl::Used(text);
  const std::string_view sep = vdl::Used(separator);
  if (sep.empty()) return std::string();
  const std::size_t p = used.rfind(sep);
  if (p == std::string_view::npos) return std::string(used);
  return std::string(used.substr(p + sep.size()));
}

std::string Get_Path_Directory(std::string_view path) {
  const std::string_view used = vdl::Used(path);
  const std::size_t p = used.rfind('\\');
  if (p == std::string_view::npos) return std::string(used);
  return std::string(vdl::Used(used.substr(0, p)));
}

std::string Get_File_Extension(std::string_view name, bool with_dot) {
  const std::string_view used = vdl::Used(name);
  // The last point of the whole text counts, even one in a directory name. For "name." the result
  // is "." or, without the dot, empty.
  const std::size_t p = used.rfind('.');
  if (p == std::string_view::npos) return std::string();
  return std::string(used.substr(with_dot ? p : p + 1));
}

// ---------------------------------------------------------------------------
// Sets and numbers

bool Same_Text_Sets(std::span<const std::string> list1, std::size_t length1, std::int32_t count1,
                    std::span<const std::string> list2, std::size_t length2, std::int32_t count2) {
  if (count1 != count2 || length1 != length2) return false;
  // Must come before the casts below, which would turn a negative count into a huge size.
  if (count1 <= 0) return true;
  const std::size_t n1 = std::min(static_cast<std::size_t>(count1), list1.size());
  const std::size_t n2 = std::min(static_cast<std::size_t>(count2), list2.size());
  for (std::size_t i = 0; i < n1; ++i) {
    // Entries are compared as their declared length holds them: with length 3, "abcd" and "abce"
    // are the same text.
    const std::string a = vdl::Fit(list1[i], length1);
    bool found = false;
    for (std::size_t j = 0; j < n2 && !found; ++j) found = vdl::Fit(list2[j], length2) == a;
    if (!found) return false;
  }
  return true;
}

namespace {

// 10^k in real arithmetic (infinity once it overflows).
float Real_Power_Of_Ten(int k) {
  float p = 1.0f;
  for (int i = 0; i < k; ++i) p *= 10.0f;
  return p;
}

}  // namespace

std::string Format_Real_Field(float value, std::int32_t width) {
  const int w = std::clamp<int>(width, 3, 40);
  if (std::isnan(value)) return vdl::Padded("", static_cast<std::size_t>(w - 3)) + "NaN";
  // Infinity has to leave here: at width 40 the limit for a positive value is infinite as well,
  // and the division loop below would never end. Negative infinity gives "INF" too.
  if (std::isinf(value)) return vdl::Padded("", static_cast<std::size_t>(w - 3)) + "INF";

  // g only chooses the layout; the number written is value itself. The small offset makes zero
  // count as positive.
  const float g = value + 0.001f;
  const bool positive = g > 0.0f;
  // The largest magnitude whose whole digits fit beside the point and, for a negative value, the
  // sign: width 6 gives 99999 or 9999.
  const float limit = Real_Power_Of_Ten(positive ? w - 1 : w - 2) - 1.0f;
  float m = positive ? g : std::fabs(g);

  std::string format;
  if (m > limit) {
    // An E edit needs at least one digit after the point: the record layer
    // refuses E6.0 and would leave the field blank, so d = 0 is written as
    // d = 1 (".1E+06" in six columns).
    int d = positive ? w - 6 : w - 7;
    if (d <= 0) d = 1;
    format = "(E" + std::to_string(w) + "." + std::to_string(d) + ")";
  } else {
    // n counts the whole digits plus two columns, for the point and a sign. With 123.4 in width 8
    // the loop divides three times, n ends at 5 and the format is F8.3. At the limit n can pass w,
    // hence the lower bound of 0 on d.
    int n = 2;
    do {
      m = m / 10.0f;
      ++n;
    } while (m > 1.0f);
    const int d = std::max(w - n, 0);
    format = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
  }
  const std::vector<std::string> records = records::Write_Formatted(format, {value});
  const std::string field = records.empty() ? std::string() : records.front();
  return vdl::Fit(field, static_cast<std::size_t>(w));
}

}  // namespace vdl::strings
