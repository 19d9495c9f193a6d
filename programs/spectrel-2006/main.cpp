// spectrel-2006 [file [width height]]: the plotter of powder patterns and
// refinement profiles, in its Qt window.
#include <string>
#include <vector>

#include "platform/qt/qt_view.hpp"
#include "plotter/window/window.hpp"

int main(int argc, char** argv) {
  kit::qt::Start();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = plotter::window::Main(arguments);
  kit::qt::Stop();
  return status;
}
