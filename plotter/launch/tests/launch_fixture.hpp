#pragma once
// A scratch working folder with the plotter started on the scripted kit,
// and stand-in programs that write their argument vector and working
// folder into a log, one line each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/window/window.hpp"

namespace launch_fixture {

namespace fs = std::filesystem;

inline std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Launch_Test : public ::testing::Test {
 protected:
  fs::path dir, suite, stubs, was;
  std::string saved_path;
  std::size_t calls_at_start = 0;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("qs-launch-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    suite = dir / "suite";
    stubs = dir / "bin";
    fs::create_directories(suite);
    fs::create_directories(stubs);
    fs::create_directories(dir / "work");
    was = fs::current_path();
    setenv("HOME", dir.c_str(), 1);
    unsetenv("QUANDREL");
    const char* p = std::getenv("PATH");
    saved_path = p ? p : "";
    setenv("PATH", (stubs.string() + ":" + saved_path).c_str(), 1);
    kit::headless::Reset();
    kit::scripted::Start({});
    ASSERT_TRUE(plotter::window::Start_Up({}));
    calls_at_start = kit::headless::Calls().size();
    fs::current_path(dir / "work");
    auto& e = plotter::engine::Preferences().environment;
    e.suite_directory = suite.string();
    e.console_prefix.clear();
    e.use_internal_editor = false;
  }
  void TearDown() override {
    kit::scripted::Stop();
    graphics::Release_Font_Caches();
    fs::current_path(was);
    setenv("PATH", saved_path.c_str(), 1);
    if (!HasFailure()) fs::remove_all(dir);
  }

  // A stand-in program in a folder: it logs "prog <path>", "cwd <folder>" and one
  // "arg <word>" a word into <log>.log of the scratch folder, then exits
  // with status.
  void Stub(const fs::path& folder, const std::string& name, int status = 0,
            const std::string& more = "") const {
    const fs::path file = folder / name;
    std::ofstream(file)
        << "#!/bin/sh\n"
        << "log='" << (dir / (name + ".log")).string() << "'\n"
        << "{ echo \"prog $0\"; echo \"cwd $PWD\"; for a in \"$@\"; do echo \"arg $a\"; done; } > \"$log.tmp\"\n"
        << more << "mv \"$log.tmp\" \"$log\"\n"
        << "exit " << status << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }
  // The log of a stand-in, waited for up to five seconds (a program that
  // runs beside the plotter may not have written it yet).
  std::vector<std::string> Log(const std::string& name) const {
    const fs::path file = dir / (name + ".log");
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The words a stand-in was given (its log without the folder line).
  std::vector<std::string> Args(const std::string& name) const {
    std::vector<std::string> words;
    for (const std::string& line : Log(name))
      if (line.rfind("arg ", 0) == 0) words.push_back(line.substr(4));
    return words;
  }
  std::string Logged(const std::string& name, const std::string& key) const {
    for (const std::string& line : Log(name))
      if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return {};
  }
  // The messages of the boxes shown since the plotter started.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    const auto& calls = kit::headless::Calls();
    for (std::size_t i = calls_at_start; i < calls.size(); ++i)
      if (calls[i].kind == kit::headless::Call_Kind::Message_Box) texts.push_back(calls[i].text);
    return texts;
  }
  bool Box_Shown(const std::string& part) {
    for (const std::string& t : Boxes())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace launch_fixture
