#pragma once
// For tests of a program that starts another without waiting: the test
// waits for what the started program leaves (a file written whole, lines
// of a log) for as long as that takes. The time allowed only bounds a
// failing test, and is long enough for a machine whose cores all run
// other tests; a passing test waits no longer than the program takes.
#include <chrono>
#include <filesystem>
#include <thread>

namespace kit::testing {

inline constexpr std::chrono::seconds Longest_Await{60};
inline constexpr std::chrono::milliseconds Await_Poll{10};

// Whether done() holds, asked again until it does or the time allowed is
// over.
template <class Done>
[[nodiscard]] bool Await(const Done& done) {
  const auto until = std::chrono::steady_clock::now() + Longest_Await;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(Await_Poll);
  }
  return true;
}

// Whether the file is there, waited for.
[[nodiscard]] inline bool Await_File(const std::filesystem::path& file) {
  return Await([&file] { return std::filesystem::exists(file); });
}

}  // namespace kit::testing
