// The peak and fit commands of the main menu on the scripted kit: a peak
// clicked in, the background detected and saved, peaks to fit detected,
// fitted, and fitted again from the .pik the fit wrote; a .pik that cannot
// be written is said.
#include "plotter/window/peak_commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/engine/testing/session.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/window/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace hl = kit::headless;
namespace en = plotter::engine;
using namespace plotter;

const std::string Prf = (fs::path(QS_TEST_DATA).parent_path().parent_path().parent_path() /
                         "files/tests/data/pbso4.prf")
                            .string();

bool Menu(int command) { return window::Handle_Root(kit::Message{kit::Menu_Select, command, 0, 0, 0, 0, 0}); }

TEST(Peak_Commands, PeaksAreDetectedFittedSavedAndReloaded) {
  const fs::path home = fs::temp_directory_path() / ("plotter_peak_commands_" + std::to_string(getpid()));
  const fs::path was = fs::current_path();
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  unsetenv("QUANDREL");
  hl::Reset();
  sc::Start({});
  ASSERT_TRUE(window::Start_Up({Prf, "800", "500"}));
  fs::current_path(home);
  en::Plot_State& s = en::State();

  // A click in the peak mode inserts a peak there.
  en::Set_Mode_Calculation(en::Calc_Peaks);
  s.insert_peak = true;
  const int column = static_cast<int>(120 + 560 * (37.0 - s.drawn_xmin) / (s.drawn_xmax - s.drawn_xmin));
  window::Handle_Root(kit::Message{kit::Mouse_Button_Down, 1, 0, column, 250, 0, 0});
  window::Handle_Root(kit::Message{kit::Mouse_Button_Up, 1, 0, column, 250, 0, 0});
  ASSERT_EQ(s.peaks.size(), 1u);
  EXPECT_NEAR(s.peaks[0].x, 37, 0.3);

  // The background detected over the whole pattern and saved.
  en::Set_Mode_Calculation(en::Calc_Background);
  sc::Start({sc::Press(1), sc::Answer_File("pbso4.bgr")});
  EXPECT_TRUE(Menu(en::Cmd_Detect_Background));
  EXPECT_GT(s.background_points.size(), 10u);
  EXPECT_TRUE(Menu(en::Cmd_Save_Background));
  EXPECT_TRUE(fs::exists("pbso4.bgr"));

  // Peaks to fit between 35.2 and 41 degrees, then the fit.
  en::cases::Two_Reflection_Fit_Window();
  sc::Start({sc::Press(1)});
  EXPECT_TRUE(Menu(en::Cmd_Detect_Fit_Peaks));
  ASSERT_EQ(s.fit.npeaks, 2);
  sc::Start({sc::Press(1718), sc::Press(1733), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Start));
  EXPECT_TRUE(s.fit.done);
  ASSERT_EQ(profiles::List().files[1].nrefl, 2);
  const float first = profiles::List().files[1].refl_pos[0];
  EXPECT_NEAR(first, 37.08, 0.02);
  ASSERT_TRUE(fs::exists("pbso4-0352-0410.pik"));

  // The written file starts the fit again from the refined values.
  s.fit.peaks[0].position = 36.5f;
  sc::Start({sc::Answer_File("pbso4-0352-0410.pik"), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Load_Pik));
  EXPECT_NEAR(profiles::List().files[1].refl_pos[0], first, 0.002);

  // A file it refuses is said in one box, which names the file, the line
  // and the field (a count of background points past the fits' room).
  {
    std::ifstream in("pbso4-0352-0410.pik");
    std::ofstream out("bad.pik");
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      if (++n == 3) line.replace(line.find("     3 "), 7, "   121 ");
      out << line << "\n";
    }
  }
  const std::size_t before = hl::Calls().size();
  sc::Start({sc::Answer_File("bad.pik"), sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Load_Pik));
  std::vector<std::string> boxes;
  for (std::size_t k = before; k < hl::Calls().size(); ++k)
    if (hl::Calls()[k].kind == hl::Call_Kind::Message_Box) boxes.push_back(hl::Calls()[k].text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Error Reading the PIK file!"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("bad.pik, line 3: field 3, '121'"), std::string::npos) << boxes[0];

  // A .pik that cannot be written (a folder of its name) is said in a box
  // naming it and why, the folder kept, and the session ends 1.
  fs::rename("pbso4-0352-0410.pik", "fitted.pik");
  fs::create_directory("pbso4-0352-0410.pik");
  EXPECT_FALSE(s.unwritten);
  const std::size_t fitted = hl::Calls().size();
  sc::Start({sc::Press(1718), sc::Press(1733), sc::Press(1), sc::Answer_Box(kit::Button::OK),
             sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Start));
  boxes.clear();
  for (std::size_t k = fitted; k < hl::Calls().size(); ++k)
    if (hl::Calls()[k].kind == hl::Call_Kind::Message_Box) boxes.push_back(hl::Calls()[k].text);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "The peak-fit file pbso4-0352-0410.pik could not be written: is a directory");
  EXPECT_TRUE(fs::is_directory("pbso4-0352-0410.pik"));
  EXPECT_TRUE(s.unwritten);
  sc::Stop();

  // A NUL inside a number is refused so too, the box showing it and the
  // line quoted after it.
  {
    std::ifstream in("fitted.pik");
    std::ofstream out("nul.pik");
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      if (++n == 3) line.insert(line.find_first_not_of(' ') + 1, 1, '\0');
      out << line << "\n";
    }
  }
  const std::size_t after = hl::Calls().size();
  sc::Start({sc::Answer_File("nul.pik"), sc::Answer_Box(kit::Button::OK)});
  EXPECT_TRUE(Menu(en::Cmd_Fit_Load_Pik));
  boxes.clear();
  for (std::size_t k = after; k < hl::Calls().size(); ++k)
    if (hl::Calls()[k].kind == hl::Call_Kind::Message_Box) boxes.push_back(hl::Calls()[k].text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nul.pik, line 3: field 1 of the value line, '3\\05.2000'"), std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[0].find("\\0"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].find('\0'), std::string::npos) << boxes[0];
  sc::Stop();

  fs::current_path(was);
  en::Delete_All_Profiles();
  hl::Reset();
  en::State().plot_bitmap = 0;
  graphics::Release_Font_Caches();
  fs::remove_all(home);
}

}  // namespace
