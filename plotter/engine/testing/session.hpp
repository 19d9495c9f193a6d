#pragma once
// What the tests of the plotter's tools set up around each case: the main
// window on the kit's headless view with the plotter's resources, an empty
// plot state and profile list, and a working folder of their own for the
// files the tools write. Both undo themselves when they go.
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
#include "plotter/profiles/profiles.hpp"

namespace plotter::engine::cases {

// The end of a test's window session: the script stopped, the profiles
// deleted, the headless view and the plot's picture and fonts let go.
inline void Close_Window_Session() {
  kit::scripted::Stop();
  Delete_All_Profiles();
  kit::headless::Reset();
  State().plot_bitmap = 0;
  graphics::Release_Font_Caches();
}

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
    Close_Window_Session();
    kit::Use_Resources(nullptr);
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

// Profile 1 alone: the points with their variances, in the x variable,
// read from the file name.
inline profiles::Plot_Profile& Load_Profile_1(const std::vector<float>& x, const std::vector<float>& y,
                                              const std::vector<float>& variances,
                                              const std::string& x_variable, const std::string& file_name) {
  profiles::Plot_Profile_List& list = profiles::List();
  list.nperfiles = 1;
  profiles::Plot_Profile& p = list.profiles[1];
  p.x = x, p.y = y, p.sigma = variances;
  p.alloc_x = p.alloc_y = p.alloc_sigma = true;
  p.n_points = static_cast<std::int32_t>(x.size());
  p.x_variable = x_variable;
  list.files[1].file_name = file_name;
  return p;
}

// The fit of pbso4.prf's reflections at 37.08 and 40.47 degrees: the fit
// sub-mode with no peaks or background points yet, the window 35.2 to
// 41.0 degrees, the instrument's Caglioti widths with the mixing refined.
inline void Two_Reflection_Fit_Window() {
  Plot_State& s = State();
  Set_Mode_Calculation(Calc_Profile_Fit);
  s.peaks.clear();
  s.background_points.clear();
  s.plot_xmin = 35.2f, s.plot_xmax = 41.0f;
  s.fit.glob = {0.15f, -0.4f, 0.35f, 0.0f, 0.5f, 0.0f};
  s.fit.glob_flag = {0, 0, 0, 0, 1, 0};
  s.fit.cycles = 200;
}

}  // namespace plotter::engine::cases
