/*
 * Supplies the test programs with file paths, an emptied scratch directory, line-wise reading and
 * writing of text files, and expected values parsed from JSON. Load_Json drops the first line of a
 * fixture and hands the rest to Json_Reader, whose Value calls itself for nested values and
 * returns a tree of Json nodes held by value. Tests then walk that tree with the two index
 * operators.
 */
#pragma once
// Fixtures of the instrument-data tests: the data directory, scratch files,
// and a small reader of the JSON of expected values (objects, arrays,
// numbers, texts, null; no escapes beyond \" and \\).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fixture {

inline std::string Data(const std::string& name) { return std::string(QS_TEST_DATA) + "/" + name; }

// A scratch directory of the test, made empty.
inline std::filesystem::path Scratch(const std::string& name) {
  // The process id keeps test processes that run at once apart. Within one process a repeated name
  // gives the same directory, emptied again.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qs_instrument_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::vector<std::string> Lines_Of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Writes at most n lines, so a smaller n gives a file cut short and a larger one writes them all.
inline void Write_Lines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                        std::size_t n) {
  std::ofstream out(file);
  for (std::size_t k = 0; k < n && k < lines.size(); ++k) out << lines[k] << '\n';
}

struct Json {
  enum Kind { Null, Number, Text, Array, Object } kind = Null;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;
  // Both operators use at(), so a wrong key or index throws instead of yielding an empty value.
  const Json& operator[](const std::string& key) const { return members.at(key); }
  const Json& operator[](std::size_t k) const { return items.at(k); }
};

class Json_Reader {
 public:
  explicit Json_Reader(std::string s) : s_(std::move(s)) {}
  Json Value() {
    Skip();
    Json j;
    const char c = s_[k_];
    if (c == '{') {
      j.kind = Json::Object;
      ++k_;
      for (Skip(); s_[k_] != '}'; Skip()) {
        // A key is itself a quoted text, so Value reads it too.
        const std::string key = Value().text;
        Skip();
        ++k_;  // ':'
        j.members[key] = Value();
        Skip();
        if (s_[k_] == ',') ++k_;
      }
      ++k_;
    } else if (c == '[') {
      j.kind = Json::Array;
      ++k_;
      for (Skip(); s_[k_] != ']'; Skip()) {
        j.items.push_back(Value());
        Skip();
        if (s_[k_] == ',') ++k_;
      }
      ++k_;
    } else if (c == '"') {
      j.kind = Json::Text;
      for (++k_; s_[k_] != '"'; ++k_) {
        if (s_[k_] == '\\') ++k_;
        j.text += s_[k_];
      }
      ++k_;
    } else if (s_.compare(k_, 4, "null") == 0) {
      k_ += 4;
    } else {
      j.kind = Json::Number;
      std::size_t used = 0;
      // stod reports how much it consumed: for "12.5," used is 4, which leaves k_ on the comma.
      j.number = std::stod(s_.substr(k_, 40), &used);
      k_ += used;
    }
    return j;
  }

 private:
  void Skip() {
    while (k_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[k_]))) ++k_;
  }
  std::string s_;
  std::size_t k_ = 0;
};

// A JSON fixture: its first line names the script that wrote it.
inline Json Load_Json(const std::string& name) {
  std::ifstream in(Data(name));
  std::string first;
  std::getline(in, first);
  std::stringstream rest;
  rest << in.rdbuf();
  return Json_Reader(rest.str()).Value();
}

}  // namespace fixture
