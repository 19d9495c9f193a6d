#pragma once
// The generic graphs: charts of data that are not diffraction patterns,
// held in one state (Generic_Graph_State) that the generic data file
// (.gdf) fills. A .gdf file has a header of keywords found anywhere in a
// line in any case (TITLE, N_PLOTS, LEGEND_X, LEGEND_Y, PLOT_TYPE; a line
// beginning with "!" is a comment) and one block per curve between a "{/
// name" line and a "/}" line: its N_POINTS line, the points on the lines
// that follow it (x [y [sigma]]; x, size and label for a pie chart) and the
// option words marker, scatter, errbar and legend in column 1.
#include <array>
#include <string>
#include <vector>

namespace plotter::graphs {

inline constexpr int Max_Curves = 40;
inline constexpr std::size_t Gdf_Line_Length = 132;
inline constexpr std::size_t Curve_Name_Length = 40;

struct Generic_Graph_State {
  int graph_window = 0;
  std::string plot_type = "polyl";  // polyl, scatt, histo, polar, piech
  int n_plots = 0;
  std::array<int, Max_Curves> n_points{};
  std::array<bool, Max_Curves> legend_flag{}, errbar_flag{}, marker_flag{}, scatter_flag{};
  // Per curve its legend; per slice its label in a pie chart.
  std::array<std::string, Max_Curves> curve_name{};
  std::string graph_title, legend_x, legend_y;  // 132 each
  std::string graph_file;
  // Point j of curve k at [k * rows + j] (rows: the longest curve).
  int rows = 0;
  std::vector<float> x_values, y_values, sig_values;
  std::vector<std::string> file_lines;

  float X(int j, int k) const { return x_values[static_cast<std::size_t>(k * rows + j)]; }
  float Y(int j, int k) const { return y_values[static_cast<std::size_t>(k * rows + j)]; }
  float Sig(int j, int k) const { return sig_values[static_cast<std::size_t>(k * rows + j)]; }
};

Generic_Graph_State& Graphs();

// Back to an empty chart of polylines (the value tables and the lines of
// the last file stay).
void Reset_Generic_Graphics();

// Reads a .gdf file into the state: true, or false with the message of the
// first fault (the state then holds what was set before it).
bool Read_Gdf_File(const std::string& file, std::string& message);
// The same on the lines of a file (cut to 132 characters).
bool Read_Gdf_Lines(std::vector<std::string> lines, std::string& message);

}  // namespace plotter::graphs
