#pragma once
// Shared by the calculator's tests: a fresh folder to run in, files written
// and read there, a run of the calculator with its screen recorded, and
// the fixture maps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "maps/calculator/calculator.hpp"
#include "platform/records/records.hpp"
#include "vdl/messages/recording.hpp"

namespace run_folder {

namespace fs = std::filesystem;

// The test works in a fresh folder, left when it ends.
struct Folder {
  fs::path old = fs::current_path();
  fs::path dir;
  Folder() {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test)
      if (c == '/') c = '-';
    dir = fs::temp_directory_path() / ("qs-densyn-" + test + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  ~Folder() {
    records::Close_All();
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

inline void Write(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string Read(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Copy_Data(const std::string& name) {
  fs::copy_file(fs::path(QS_TEST_DATA) / name, name, fs::copy_options::overwrite_existing);
}

// A run with its screen recorded; the answers feed the prompts.
struct Run_Result {
  int status = 0;
  std::string screen;
};

inline Run_Result Densyn(const std::vector<std::string>& args, const std::vector<std::string>& answers = {}) {
  vdl::messages::Start_Recording();
  for (const std::string& a : answers) vdl::messages::Recorded().answers.push_back(a);
  Run_Result r;
  r.status = maps::calculator::Densyn_Main(args);
  r.screen = vdl::messages::Recorded().screen;
  return r;
}

// A fixture map: its dimensions and values, x fastest.
struct Fixture_Map {
  int32_t n[3] = {0, 0, 0};
  std::vector<float> values;
};

inline Fixture_Map Read_Fixture_Map(const std::string& name) {
  const std::string bytes = Read(fs::path(QS_TEST_DATA) / name);
  const std::size_t first = bytes.find('\n'), second = bytes.find('\n', first + 1);
  Fixture_Map m;
  std::istringstream head(bytes.substr(first + 1, second - first - 1));
  head >> m.n[0] >> m.n[1] >> m.n[2];
  m.values.resize(static_cast<std::size_t>(m.n[0]) * static_cast<std::size_t>(m.n[1]) *
                  static_cast<std::size_t>(m.n[2]));
  std::memcpy(m.values.data(), bytes.data() + second + 1, 4 * m.values.size());
  return m;
}

// The control file of the PbSO4 reflection file with the given directives.
inline std::string Pbso4_Control(const std::string& extra) {
  return "titl PbSO4 map test\n"
         "cell 8.4651 5.3883 6.9472 90 90 90\n"
         "spgr P n m a\n" +
         extra + "end\n";
}

}  // namespace run_folder
