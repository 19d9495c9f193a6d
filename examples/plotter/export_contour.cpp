// Loads a series of pattern files as one selection of the plotter's "Open
// Pattern file", builds the grid of the series as the Plot menu's "Graph 2D
// Contour" does and exports the contour map:
// export_contour <folder> <picture> [xmin xmax]. The picture's ending
// chooses the format (.ps, .svg, .png, .bmp, .pcx, .dxf or .cgm).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/multi.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/gui/gui.hpp"
#include "plotter/profiles/profiles.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: export_contour folder picture [xmin xmax]\n");
    return 2;
  }
  namespace en = plotter::engine;
  namespace fs = std::filesystem;
  const std::string folder = argv[1], picture = argv[2];
  en::Init_Configure();
  en::Set_Default_Preferences();
  if (!kit::WindowOpen("contour", 800, 500)) return 1;
  en::Delete_All_Profiles();
  en::Reset_Menu_State();
  // A selection is read from its last name on: the names in reverse order
  // give the profiles in the folder's order.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  if (error || names.empty()) {
    std::fprintf(stderr, "%s holds no pattern files\n", folder.c_str());
    return 1;
  }
  std::sort(names.rbegin(), names.rend());
  std::string selection = folder;
  for (const std::string& n : names) selection += std::string(1, '\0') + n;
  plotter::files::gui::Open_Pattern_Files(selection);
  en::Plot_ReMake();
  en::Plot_State& s = en::State();
  if (argc > 4) s.plot_xmin = std::strtof(argv[3], nullptr), s.plot_xmax = std::strtof(argv[4], nullptr);
  const int n = plotter::profiles::List().nperfiles;
  std::string message;
  if (!en::Set_Multi_Grid(s.plot_xmin, s.plot_xmax, 1, n, message)) {
    std::fprintf(stderr, "ERROR: %s\n", message.c_str());
    return 1;
  }
  en::Set_Mode_Graph2DContour();
  en::Plot_Graph2DContour(s.plot_xmin, s.plot_xmax, 1, n);
  const en::Export_Format format = en::Export_Format_Of(picture);
  if (!en::Export_Plot_To(format, picture)) {
    std::fprintf(stderr, "%s could not be written\n", picture.c_str());
    return 1;
  }
  const en::Multi_Grid& g = en::Grid();
  std::printf("%d patterns, grid %d x %d over %.2f to %.2f by %s %g to %g; written %s\n", n, g.nx, g.ny,
              g.x.front(), g.x.back(), g.y_title.c_str(), g.y.front(), g.y.back(), picture.c_str());
  en::Delete_All_Profiles();
  kit::headless::Reset();
  return 0;
}
