// Loads a free-format pattern file as the plotter's "Open Pattern file"
// does and converts it to d-spacing from the X-space menu, the user's
// answers played by the kit's scripted view: the format dialog takes
// "Free Format", the wavelength grid "Set all" with the wavelength.
// convert_pattern <pattern.dat> <wavelength>
#include <cstdio>
#include <string>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter/xspace/conversions.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convert_pattern pattern.dat wavelength\n");
    return 2;
  }
  namespace en = plotter::engine;
  namespace sc = kit::scripted;
  en::Init_Configure();
  kit::Use_Resources(&en::Resources());
  if (!kit::WindowOpen("convert", 800, 500, en::Main_Menu)) return 1;
  en::Delete_All_Profiles();
  sc::Start({sc::Tick(1002), sc::Press(1)});
  plotter::files::gui::Open_Pattern_Files(argv[1]);
  const plotter::profiles::Plot_Profile& p = plotter::profiles::List().profiles[1];
  if (plotter::profiles::List().nperfiles != 1) {
    std::fprintf(stderr, "%s could not be read\n", argv[1]);
    return 1;
  }
  const float xmin = p.x_min, xmax = p.x_max;
  sc::Start({sc::Type(1327, argv[2]), sc::Press(1328), sc::Press(1)});
  std::string message;
  if (!plotter::xspace::Convert_Xspace("d-space", message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  sc::Stop();
  std::printf("%s: %d points, 2theta %.3f to %.3f; %s %.4f to %.4f (lambda %.4f)\n",
              plotter::profiles::List().files[1].file_name.c_str(), p.n_points, xmin, xmax,
              en::State().xspace.c_str(), p.x_min, p.x_max, p.instr_const[0]);
  // The window and its image go before the program ends.
  en::Delete_All_Profiles();
  kit::headless::Reset();
  return 0;
}
