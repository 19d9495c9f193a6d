#pragma once
// The set-up the operations' dialog tests share: the headless kit with the
// plotter's resources and main window, a fresh plot state and an empty
// list, and the texts of the message boxes shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"

namespace plotter::operations::cases {

class Dialog_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::headless::Reset();
    kit::Use_Resources(&engine::Resources());
    ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu));
    ASSERT_TRUE(engine::Init_Configure());
    engine::State() = engine::Plot_State{};
    engine::Delete_All_Profiles();
  }
  void TearDown() override {
    kit::scripted::Stop();
    engine::Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
    engine::State().plot_bitmap = 0;
    graphics::Release_Font_Caches();
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) texts.push_back(c.text);
    return texts;
  }
};

// The same in a fresh working folder (home), left and removed at the end.
class Folder_Dialog_Test : public Dialog_Test {
 protected:
  std::filesystem::path home = std::filesystem::temp_directory_path() /
                               ("plotter_operations_" + std::to_string(getpid()));
  std::filesystem::path was = std::filesystem::current_path();
  void SetUp() override {
    std::filesystem::create_directories(home);
    std::filesystem::current_path(home);
    Dialog_Test::SetUp();
  }
  void TearDown() override {
    Dialog_Test::TearDown();
    std::filesystem::current_path(was);
    std::filesystem::remove_all(home);
  }
};

}  // namespace plotter::operations::cases
