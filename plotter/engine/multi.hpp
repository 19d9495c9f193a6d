#pragma once
// Views of a series of loaded patterns as one picture: the 3D waterfall of
// the profiles themselves, the grid of the
// patterns on their common x values (built once when a view is chosen),
// the 2D contour map of intensity over x and pattern, and the shaded 3D
// surface of the same map.
#include <string>
#include <vector>

namespace plotter::engine {

// The grid: x of profile 1 inside the window, one second-axis value a
// pattern of the range (its temperature, or its number), and the
// intensities z(i, j) at z[i + nx j].
struct Multi_Grid {
  int nx = 0, ny = 0;
  std::vector<double> x, y, z;
  std::string y_title;  // "Temperature" or "Pattern"
};
Multi_Grid& Grid();

// Builds the grid of patterns first ... last over the points strictly
// inside xmin ... xmax; false with the reason (the grid left as it was).
bool Set_Multi_Grid(float xmin, float xmax, int first, int last, std::string& message);

// The levels of a custom filled contour ("Fill custom"): the band count
// held to 4 ... 20 and down to a multiple of 4, the granularity to 3 ...
// 50, both written back into the preferences; levels zmin + k (zmax -
// zmin) / n, k = 1 ... n.
std::vector<double> Custom_Contour_Levels(double zmin, double zmax);
// The key labels of n levels: "1 Min", "2", ..., "n Max".
std::vector<std::string> Contour_Key_Labels(int n);

// The stored grid as a contour map (the drawn limits are the arguments),
// and as a surface seen at the angles.
void Plot_Graph2DContour(float xmin, float xmax, int first, int last);
void Plot_Graph3DSurf(float rotation, float elevation);
// The waterfall: profiles 1 ... n, each a line at depth i - 1 through its
// first m points (m the shortest profile's count, whatever the window), in
// the colour of its curve style; x over xmin ... xmax, intensity over zmin
// ... zmax, seen at the angles.
void Plot_Graph3D(int n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation);

}  // namespace plotter::engine
