#pragma once
// Reader of the gfortran fixtures in tests/data: blocks of lines separated by
// blank lines, each line a tag, a blank and its text (see
// tools/records/gfortran_cases.py). Texts that may end in blanks are closed
// by a '|'.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/records/records.hpp"

namespace fixture {

struct Line {
  char tag;
  std::string text;
};
using Block = std::vector<Line>;

inline std::vector<Block> Load(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<Block> blocks;
  Block block;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      if (!block.empty()) blocks.push_back(std::move(block));
      block.clear();
      continue;
    }
    if (line[0] == '#') continue;
    block.push_back({line[0], line.size() > 2 ? line.substr(2) : std::string()});
  }
  if (!block.empty()) blocks.push_back(std::move(block));
  return blocks;
}

// A text closed by '|'.
inline std::string Bar(const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); }

// "r 0.5", "s abc|", ... as an output item.
inline records::Item To_Item(const std::string& text) {
  const char kind = text[0];
  const std::string value = text.size() > 2 ? text.substr(2) : std::string();
  switch (kind) {
    case 'i': return records::Item(static_cast<std::int32_t>(std::stol(value)));
    case 'r': return records::Item(std::strtof(value.c_str(), nullptr));
    case 'd': return records::Item(std::strtod(value.c_str(), nullptr));
    case 'l': return records::Item(value == "T");
    default: return records::Item(Bar(value));
  }
}

inline int Status_Class(const std::string& text) {
  if (text.rfind("ok", 0) == 0) return records::Ok;
  if (text.rfind("eof", 0) == 0) return records::End_Of_File;
  return 1;  // any error
}

inline int Class_Of(int status) { return status > 0 ? 1 : status; }

// Input targets of a read case, with storage and the way gfortran printed them.
struct Targets {
  std::vector<std::string> kinds;
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
  std::vector<double> doubles;
  std::unique_ptr<bool[]> logicals;
  std::vector<std::string> texts;
  std::vector<records::Target> targets;

  explicit Targets(const std::vector<std::string>& k) : kinds(k) {
    ints.assign(k.size(), -777);
    reals.assign(k.size(), -777.0f);
    doubles.assign(k.size(), -777.0);
    logicals = std::make_unique<bool[]>(k.size());
    texts.assign(k.size(), "init");
    for (std::size_t n = 0; n < k.size(); ++n) {
      switch (k[n][0]) {
        case 'i': targets.emplace_back(ints[n]); break;
        case 'r': targets.emplace_back(reals[n]); break;
        case 'd': targets.emplace_back(doubles[n]); break;
        case 'l': targets.emplace_back(logicals[n]); break;
        default: targets.emplace_back(texts[n], static_cast<std::size_t>(std::stoul(k[n].substr(1))));
      }
    }
  }
  static std::string Hex(std::uint64_t bits, std::size_t width) {
    char buf[20];
    auto end = std::to_chars(buf, buf + sizeof buf, bits, 16).ptr;
    std::string s(buf, end);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(width - s.size(), '0') + s;
  }
  // The value of target n as the fixture writes it after "V <kind> ".
  std::string Shown(std::size_t n) const {
    switch (kinds[n][0]) {
      case 'i': return std::to_string(ints[n]);
      case 'r': {
        std::uint32_t bits;
        std::memcpy(&bits, &reals[n], 4);
        return Hex(bits, 8);
      }
      case 'd': {
        std::uint64_t bits;
        std::memcpy(&bits, &doubles[n], 8);
        return Hex(bits, 16);
      }
      case 'l': return logicals[n] ? "T" : "F";
      default: return texts[n] + "|";
    }
  }
};

}  // namespace fixture
