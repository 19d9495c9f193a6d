// Draws a refinement profile file as the plotter shows it, off-screen, and
// exports the picture: export_picture <file.prf> <picture> [width height].
// The picture's ending chooses the format: .ps, .svg, .png, .bmp, .pcx,
// .dxf or .cgm.
#include <cstdio>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/run_files.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/profiles/profiles.hpp"

namespace {

// The profile file drawn in the open window and exported to picture; the
// exit status.
int Draw_And_Export(const std::string& prf, const std::string& picture, int width, int height) {
  namespace en = plotter::engine;
  en::Delete_All_Profiles();
  en::Reset_Menu_State();
  if (!plotter::files::gui::Open_Prf_File(prf)) {
    std::fprintf(stderr, "%s could not be read\n", prf.c_str());
    return 1;
  }
  en::Plot_ReMake();
  const en::Export_Format format = en::Export_Format_Of(picture);
  if (!en::Export_Plot_To(format, picture)) {
    std::fprintf(stderr, "%s could not be written\n", picture.c_str());
    return 1;
  }
  const plotter::profiles::Plot_Profile_File& f = plotter::profiles::List().files[1];
  std::printf("%s: %d points, %d reflections of %d phase(s), window %.2f to %.2f; written %s (%d x %d)\n",
              f.file_name.c_str(), plotter::profiles::List().profiles[1].n_points, f.nrefl, f.nphases,
              en::State().plot_xmin, en::State().plot_xmax, picture.c_str(), width, height);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: export_picture file.prf picture [width height]\n");
    return 2;
  }
  const std::string prf = argv[1], picture = argv[2];
  // The picture replaces no file the run reads, whatever its name.
  records::Guard_Inputs(true);
  const int width = argc > 4 ? std::atoi(argv[3]) : 800, height = argc > 4 ? std::atoi(argv[4]) : 500;
  namespace en = plotter::engine;
  en::Init_Configure();
  en::Set_Default_Preferences();
  if (!kit::WindowOpen("export", width, height)) return 1;
  const int status = Draw_And_Export(prf, picture, width, height);
  // The fonts the picture drew with go before the leak check of the
  // sanitizer builds.
  kit::headless::Reset();
  graphics::Release_Font_Caches();
  return status;
}
