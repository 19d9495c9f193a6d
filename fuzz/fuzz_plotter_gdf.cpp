// Generic data files of the plotter's generic graphs: any text is read or
// refused with a message; a file read gives curves within the tables made
// for them, each point's values finite.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "plotter/graphs/gdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  std::vector<std::string> lines;
  std::istringstream text(in.Rest());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  namespace gr = plotter::graphs;
  std::string message;
  if (!gr::Read_Gdf_Lines(lines, message)) {
    FUZZ_CHECK(!message.empty());
    return 0;
  }
  const gr::Generic_Graph_State& g = gr::Graphs();
  FUZZ_CHECK(g.n_plots >= 1 && g.n_plots <= gr::Max_Curves);
  FUZZ_CHECK(g.rows >= 1 && g.rows <= static_cast<int>(lines.size()));
  const auto cells = static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(g.n_plots);
  FUZZ_CHECK(g.x_values.size() == cells && g.y_values.size() == cells && g.sig_values.size() == cells);
  for (int k = 0; k < g.n_plots; ++k) {
    const int n = g.n_points[static_cast<std::size_t>(k)];
    FUZZ_CHECK(n >= 0 && n <= g.rows);
    for (int j = 0; j < n; ++j) FUZZ_CHECK(std::isfinite(g.X(j, k)) && std::isfinite(g.Sig(j, k)));
  }
  for (const std::string& name : g.curve_name) FUZZ_CHECK(name.size() <= gr::Curve_Name_Length);
  // The title is kept whole, as the file writes it.
  FUZZ_CHECK(g.graph_title.size() <= size);
  return 0;
}
