#pragma once
// For the tests of the pages and the shell: the PbSO4 example opened as the
// document in a folder of the test's own, on the scripted view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/resources.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::testing {

namespace fs = std::filesystem;

// The source tree, from a module's test data folder.
inline fs::path Source_Root(const char* test_data) {
  fs::path p = fs::path(test_data);
  while (!p.empty() && !fs::exists(p / "examples/pbso4/pbso4.pcr")) p = p.parent_path();
  return p;
}

class Page_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    root_ = Source_Root(QS_TEST_DATA);
    dir_ = fs::temp_directory_path() /
           ("editor_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"neutron.dat", "xray.dat", "pbso4.pcr"})
      fs::copy_file(root_ / "examples/pbso4" / f, dir_ / f);
    qd::Fresh_Run_State();
    kit::headless::Reset();
    kit::Use_Resources(&pages::Editor_Resources());
  }
  void TearDown() override {
    kit::scripted::Stop();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
    fs::current_path(home_);
    fs::remove_all(dir_);
    qd::Fresh_Run_State();
  }
  void Open(const std::string& name = "pbso4.pcr") {
    std::string error;
    ASSERT_TRUE(document::Open_Document((dir_ / name).string(), error)) << error;
  }
  static kit::model::Grid& Grid_Of(int dialog, int grid) {
    return kit::model::Find_Dialog(dialog)->Find(grid)->grid;
  }
  // The messages of the boxes shown so far: their first lines (a box of
  // cells that did not read names the cell on its second line).
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const std::string& t : Box_Texts()) out.push_back(t.substr(0, t.find('\n')));
    return out;
  }
  // The whole texts of the boxes shown so far.
  static std::vector<std::string> Box_Texts() {
    std::vector<std::string> out;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.text);
    return out;
  }
  fs::path home_, root_, dir_;
};

}  // namespace editor::testing
