// Charts a sequential-refinement file in the plotter's generic-graphs
// window: the refined cell length a of each run against the run, with its
// error bars, chosen in the file's choice dialog (the kit's scripted view
// plays the answers), then written to PostScript.
// chart_sequential <file.seq> <chart.ps>
#include <cstdio>
#include <string>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/charts/window.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/graphs/gdf.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: chart_sequential file.seq chart.ps\n");
    return 2;
  }
  namespace en = plotter::engine;
  namespace sc = kit::scripted;
  namespace gr = plotter::graphs;
  en::Init_Configure();
  en::Set_Default_Preferences();
  kit::Use_Resources(&en::Resources());
  if (!kit::WindowOpen("chart", 800, 500, en::Main_Menu)) return 1;
  kit::Child_Options o;
  o.width = 1000;
  o.height = 600;
  gr::Reset_Generic_Graphics();
  gr::Graphs().graph_window = kit::WindowOpenChild("Generic Graphics on Spectrel", o);
  // The X axis takes the global chi2 (row 2); the curve is the cell length
  // a (row 34, the 29th refined parameter), with error bars.
  sc::Start({sc::Answer_File(argv[1]), sc::Tick_Cell(1633, 1, 1, false), sc::Tick_Cell(1633, 1, 2),
             sc::Tick_Cell(1634, 1, 34), sc::Tick_Cell(1634, 3, 34), sc::Press(1)});
  if (plotter::charts::Ihand_Generic_Graphics(plotter::charts::Cmd_Open) != 0) {
    std::fprintf(stderr, "%s could not be charted\n", argv[1]);
    return 1;
  }
  const gr::Generic_Graph_State& g = gr::Graphs();
  std::printf("%s: %zu runs, %zu quantities; %s:", argv[1], g.seq.blocks.size(), g.seq.names.size(),
              g.curve_name[0].c_str());
  for (int b = 0; b < g.rows; ++b) std::printf(" %.5f(%.5f) at chi2 %.4f", g.Y(b, 0), g.Sig(b, 0), g.X(b, 0));
  sc::Start({sc::Answer_File(argv[2])});
  const std::string written = plotter::charts::Export_Generic_Graphics("ps");
  std::printf("; written %s\n", written.c_str());
  sc::Stop();
  plotter::charts::Ihand_Generic_Graphics(plotter::charts::Cmd_Exit);
  kit::headless::Reset();
  graphics::Release_Font_Caches();
  return written.empty() ? 1 : 0;
}
