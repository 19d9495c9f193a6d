#pragma once
// What the tests of the plotter's tools set up around each case: the main
// window on the kit's headless view with the plotter's resources, an empty
// plot state and profile list, and a working folder of their own for the
// files the tools write. Both undo themselves when they go.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"

namespace plotter::engine::cases {

// The main window of 800 x 500 and empty state; opened tells whether the
// window could be made.
struct Window_Session {
  bool opened = false;
  Window_Session() {
    kit::headless::Reset();
    kit::Use_Resources(&Resources());
    opened = kit::WindowOpen("Spectrel", 800, 500, Main_Menu) && Init_Configure();
    State() = Plot_State{};
    Delete_All_Profiles();
  }
  ~Window_Session() {
    kit::scripted::Stop();
    Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
    State().plot_bitmap = 0;
    graphics::Release_Font_Caches();
  }
  Window_Session(const Window_Session&) = delete;
  Window_Session& operator=(const Window_Session&) = delete;
};

// A fresh folder under the temporary one, the working folder while it
// lives.
struct Work_Folder {
  std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::path dir;
  explicit Work_Folder(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Work_Folder() {
    std::filesystem::current_path(was);
    std::filesystem::remove_all(dir);
  }
  Work_Folder(const Work_Folder&) = delete;
  Work_Folder& operator=(const Work_Folder&) = delete;
};

}  // namespace plotter::engine::cases
