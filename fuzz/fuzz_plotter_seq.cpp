// Sequential-refinement files of the plotter's generic graphs: any text is
// read or refused with a message; a file read gives quantities whose values
// are found inside the file in every block, and curves of every quantity
// chosen within the tables made for them.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "plotter/graphs/gdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in{data, size};
  const int choice = static_cast<int>(in.Byte());
  std::vector<std::string> lines;
  std::istringstream text(in.Rest());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  namespace gr = plotter::graphs;
  std::string message;
  if (!gr::Read_Seq_Lines(lines, message)) {
    FUZZ_CHECK(!message.empty());
    return 0;
  }
  gr::Generic_Graph_State& g = gr::Graphs();
  gr::Seq_Tables& t = g.seq;
  const int n = static_cast<int>(t.names.size());
  FUZZ_CHECK(n >= 5 && !t.blocks.empty());
  for (int q = 0; q < n; ++q) {
    t.y_choice[static_cast<std::size_t>(q)] = (q + choice) % 3 == 0 ? 1 : 0;
    t.e_choice[static_cast<std::size_t>(q)] = 1;
  }
  t.x_choice.assign(t.x_choice.size(), 0);
  t.x_choice[static_cast<std::size_t>(choice % n)] = 1;
  gr::Build_Seq_Curves();
  FUZZ_CHECK(g.n_plots >= 0 && g.n_plots <= gr::Max_Curves);
  FUZZ_CHECK(g.rows == static_cast<int>(t.blocks.size()));
  for (int k = 0; k < g.n_plots; ++k)
    for (int b = 0; b < g.rows; ++b) FUZZ_CHECK(std::isfinite(g.Y(b, k)) && std::isfinite(g.Sig(b, k)));
  return 0;
}
