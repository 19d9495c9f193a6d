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
#include <utility>
#include <vector>

namespace plotter::graphs {

inline constexpr int Max_Curves = 40;
inline constexpr std::size_t Gdf_Line_Length = 132;  // the titles and legends a chart keeps
inline constexpr std::size_t Curve_Name_Length = 40;

// The tables of a sequential-refinement file: its blocks (first and last
// line, 0-based), its phases, the names of its quantities (temperature,
// global chi2, three of the first phase, then the refined parameters) and
// the user's choices on them (1 chosen): the X quantity, the curves and
// their error bars, markers and legends.
struct Seq_Tables {
  std::vector<std::pair<int, int>> blocks;
  int n_phases = 0;
  std::vector<std::string> names;
  std::vector<int> x_choice, y_choice, e_choice, m_choice, l_choice;
};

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
  Seq_Tables seq;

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

// Reads the lines of a sequential-refinement file (each block begins with a
// line starting NEW_REF in any case; the first block's NUMPAR, N_PATT,
// NPHASE and GLOBAL_CHI_2 lines fix where every block holds its values)
// into the tables, the choices back to temperature as X and no curve.
// False with the message of the first fault.
bool Read_Seq_Lines(std::vector<std::string> lines, std::string& message);
// Reads a sequential-refinement file so: true, or false with the message
// of the first fault (a file that cannot be read named with why).
bool Read_Seq_File(const std::string& file, std::string& message);
// The value and standard deviation of quantity q (from 0) in block b (a
// word that is no number counts 0).
void Seq_Value(int q, int b, float& value, float& sigma);
// The curves of the choices: X the first quantity chosen as X (temperature
// when none), one curve a chosen quantity, one point a block.
void Build_Seq_Curves();

}  // namespace plotter::graphs
