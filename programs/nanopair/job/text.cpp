#include "nanopair/job/text.hpp"

#include "vdl/common/text.hpp"

namespace nanopair::job {

namespace {

unsigned char Code(char c) { return static_cast<unsigned char>(c); }

std::string Left(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

}  // namespace

bool Is_Letter_Char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Is_Digit_Char(char c) { return c >= '0' && c <= '9'; }

std::string Squeeze_Blanks(std::string_view text) {
  std::string out;
  bool in_run = true;  // leading blanks go
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!in_run) out.push_back(' ');
      in_run = true;
    } else if (Code(c) >= 33) {
      out.push_back(c);
      in_run = false;
    }
  }
  return vdl::Trimmed(out, vdl::Trim::Trailing);
}

std::string Strip_Blanks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (Code(c) >= 33) out.push_back(c);
  return out;
}

std::string Remove_Escapes(std::string_view text) {
  const std::string t = Left(text);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\') {
      if (i + 1 < t.size()) out.push_back(t[++i]);
    } else {
      out.push_back(t[i]);
    }
  }
  return Left(out);
}

namespace {

std::string Case_Unquoted(std::string_view text, bool upper) {
  std::string out = vdl::Trimmed(text, vdl::Trim::Trailing);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = out.find(c, i + 1);
      if (close == std::string::npos) break;
      i = close;
    } else if (upper && c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (!upper && c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace

std::string Upper_Unquoted(std::string_view text) { return Case_Unquoted(text, true); }

std::string Lower_Unquoted(std::string_view text) { return Case_Unquoted(text, false); }

void Delete_Substring(std::string& text, std::string_view substring) {
  // The text is blank-padded as far as the substring reaches.
  const std::string padded = text + std::string(substring.size(), ' ');
  const std::size_t at = substring.empty() ? std::string::npos : padded.find(substring);
  if (at == std::string::npos || at >= text.size()) return;
  text.erase(at, vdl::Trimmed(substring, vdl::Trim::Trailing).size());
  text = vdl::Trimmed(text, vdl::Trim::Trailing);
}

void Delete_All_Substrings(std::string& text, std::string_view substring) {
  if (vdl::Trimmed(substring, vdl::Trim::Both).empty()) return;
  for (std::size_t before = text.size() + 1; text.size() < before;) {
    before = text.size();
    Delete_Substring(text, substring);
  }
}

void Split_At_Delimiter(std::string& text, std::string_view delimiters, std::string& before,
                        char* separator) {
  if (separator) *separator = ' ';
  text = Squeeze_Blanks(text);
  if (text.empty()) return;
  before.clear();
  std::size_t k = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      before.push_back(c);
      if (i + 1 >= text.size()) {
        text.clear();
        return;
      }
      before.push_back(text[++i]);
    } else if (delimiters.find(c) != std::string_view::npos) {
      k = i;
      break;
    } else {
      before.push_back(c);
    }
  }
  before = vdl::Trimmed(before, vdl::Trim::Trailing);
  if (k == std::string::npos) {
    text.clear();
    return;
  }
  std::size_t rest = k + 1;
  char sep = text[k];
  if (sep == ' ' && k + 1 < text.size() && delimiters.find(text[k + 1]) != std::string_view::npos) {
    sep = text[k + 1];
    rest = k + 2;
  }
  if (separator) *separator = sep;
  text = Left(rest < text.size() ? std::string_view(text).substr(rest) : std::string_view());
}

std::vector<std::string> Split_Arguments(std::string_view text, std::string_view delimiters,
                                         std::size_t width) {
  std::string copy = Squeeze_Blanks(text);
  std::vector<std::string> args;
  while (!copy.empty()) {
    std::string arg;
    Split_At_Delimiter(copy, delimiters, arg);
    args.push_back(vdl::Fit(Remove_Escapes(arg), width));
  }
  return args;
}

}  // namespace nanopair::job
