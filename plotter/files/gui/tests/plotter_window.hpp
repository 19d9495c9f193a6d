#pragma once
// The plotter's main window opened afresh on the scripted view for a test of
// the files' gui module: the view and its resources reset, the settings read
// anew with their recent folder at folder, no profiles and a fresh plot
// state. False when the window or the settings cannot be made.
#include <filesystem>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"

namespace plotter_window {

inline bool Open_Plotter_Window(const std::filesystem::path& folder) {
  namespace engine = plotter::engine;
  kit::headless::Reset();
  kit::Use_Resources(&engine::Resources());
  if (!kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu) || !engine::Init_Configure()) return false;
  engine::Config().recent_folder = folder.string();
  engine::State() = engine::Plot_State{};
  engine::Delete_All_Profiles();
  return true;
}

}  // namespace plotter_window
