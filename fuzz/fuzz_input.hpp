#pragma once
// What every driver shares: the fuzzer's bytes taken a piece at a time, and
// the check that stops the run on a broken invariant.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Pieces of the input from its start; past the end every piece is zero and
// every text empty, so any input drives the whole driver.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  template <class T>
  T Value() {
    T v{};
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  // A number from 0 to n - 1.
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : Value<std::uint16_t>() % n; }
  // The next text up to a zero byte (or the end), at most max_length long.
  std::string Text(std::size_t max_length = 4096) {
    std::string s;
    while (at < size && data[at] != 0 && s.size() < max_length) s += static_cast<char>(data[at++]);
    if (at < size && data[at] == 0) ++at;
    return s;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(data + at), size - at);
    at = size;
    return s;
  }
  // The rest as lines split at each newline; a last line without one is
  // kept when it is not empty.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : Rest()) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
  bool Empty() const { return at >= size; }
};

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz

// The driver is named without its folder, which differs from checkout to
// checkout, so that a driver's constants lie where they do on any machine.
#define FUZZ_CHECK(condition)                                            \
  do {                                                                   \
    if (!(condition)) ::fuzz::Fail(#condition, __FILE_NAME__, __LINE__); \
  } while (0)
