#pragma once
// The words of a command line as a user types it into a setting (an editor,
// a browser, a console prefix): blanks separate them, a part between double
// quotes is one word with its blanks, the quotes themselves go. The words
// are then started as an argument vector (io.hpp), never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline std::vector<std::string> Command_Words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, in_word = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

}  // namespace kit
