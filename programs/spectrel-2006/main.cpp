// spectrel-2006 [file [width height]]: the plotter of powder patterns and
// refinement profiles, in its Qt window.
#include <string>
#include <vector>

#include "platform/kit/qt/qt_view.hpp"
#include "plotter/window/window.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> given(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(given); check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(
        check, "spectrel-2006",
        "usage: spectrel-2006 [file [width height]]\n"
        "  file  a profile (.prf) or pattern file to show; its kind is its extension");
  kit::qt::Start();
  const int status = plotter::window::Main(given);
  kit::qt::Stop();
  return status;
}
