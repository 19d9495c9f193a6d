#pragma once
// A checker of the grammar of IGOR text files for the tests of the files
// that the final output writes.
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace igor {

inline std::vector<std::string> Split_Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline bool Legal_Wave_Name(const std::string& name) {
  if (name.empty() || name.size() > 31 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The first fault of the text against the grammar of an IGOR text file
// ("" when there is none): the IGOR line; WAVES lines of legal, unique
// names, each followed by BEGIN, rows of one number per wave (or one empty
// row) and END; X lines whose strings are closed, with no ";" outside
// them, and whose command is one this writer gives. commands counts the X
// lines.
inline std::string Igor_Fault(const std::string& text, int& commands) {
  const std::vector<std::string> lines = Split_Lines(text);
  if (lines.empty() || lines[0] != "IGOR") return "no IGOR line";
  const std::set<std::string> known{"Silent",  "DefaultFont", "Display",     "Modify",   "SetAxis", "Append",
                                    "TextBox", "Label",       "TileWindows", "ShowInfo", "|",       "Beep"};
  std::set<std::string> waves;
  commands = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string at = " at line " + std::to_string(i + 1) + ": " + line;
    if (line.rfind("WAVES", 0) == 0) {
      std::vector<std::string> names;
      std::istringstream list(line.substr(5));
      for (std::string name; std::getline(list, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!Legal_Wave_Name(name) || !waves.insert(name).second) return "wave name '" + name + "'" + at;
        names.push_back(name);
      }
      if (++i >= lines.size() || lines[i] != "BEGIN") return "no BEGIN" + at;
      for (++i; i < lines.size() && lines[i] != "END"; ++i) {
        std::istringstream row(lines[i]);
        std::size_t count = 0;
        for (std::string word; row >> word; ++count) {
          char* end = nullptr;
          (void)std::strtod(word.c_str(), &end);
          if (*end != '\0') return "not a number: " + lines[i];
        }
        if (count != names.size() && count != 0)
          return "row of " + std::to_string(count) + " values: " + lines[i];
      }
      if (i >= lines.size()) return "no END" + at;
      continue;
    }
    if (line.rfind("X ", 0) != 0) return "not a command" + at;
    ++commands;
    const std::string word = line.substr(2, line.find_first_of(" /", 2) - 2);
    if (known.count(word) == 0) return "unknown command" + at;
    bool quoted = false;
    for (std::size_t c = 2; c < line.size(); ++c) {
      if (quoted && line[c] == '\\') {
        ++c;
        continue;
      }
      if (line[c] == '"') quoted = !quoted;
      if (!quoted && line[c] == ';') return "a second command" + at;
    }
    if (quoted) return "an open string" + at;
  }
  return "";
}

}  // namespace igor
