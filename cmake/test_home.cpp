// Every test executable runs under a HOME of its own, made when it starts
// and removed when it ends: the settings files the programs write there
// (last folders, recent files, the toolbar's settings) never reach another
// test running beside it, nor the user's own. A test that needs another
// HOME sets it itself.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct Own_Home {
  std::string folder;
  pid_t owner = ::getpid();
  Own_Home() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    std::string name = base + "/qs-home-" + std::to_string(owner) + "-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) return;
    folder = name;
    ::setenv("HOME", folder.c_str(), 1);
  }
  // Only the process that made it removes it: a child forked by a test
  // and ending through exit() leaves it to its parent.
  ~Own_Home() {
    if (folder.empty() || ::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  Own_Home(const Own_Home&) = delete;
  Own_Home& operator=(const Own_Home&) = delete;
};

const Own_Home own_home;

}  // namespace
