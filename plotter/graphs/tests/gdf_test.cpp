// The .gdf reader: the example of two curves, keywords in any case and
// place, options in column 1 only, pie charts with their labels, and each
// refusal with its message, the state holding nothing of an earlier file.
#include "plotter/graphs/gdf.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace gr = plotter::graphs;

// Splits at the newline only, so a CR before it stays in the line and the reader has to remove it.
// Empty text gives no lines at all, which is how the "No lines could be read" cases are made.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The curves differ in length on purpose: 3 points against 2 makes rows 3, so the tables hold 2 *
// 3 = 6 cells and the second curve has one cell without a point.
const char* Example =
    "TITLE  Lattice parameter against temperature\n"
    "N_PLOTS 2\n"
    "LEGEND_X Temperature (K)\n"
    "LEGEND_Y a (Angstrom)\n"
    "PLOT_TYPE polyline\n"
    "{/ heating\n"
    "N_POINTS 3\n"
    "  10.0  5.431\n"
    "  50.0  5.433\n"
    " 100.0  5.437\n"
    "legend\n"
    "/}\n"
    "{/ cooling\n"
    "N_POINTS 2\n"
    " 100.0  5.436  0.002\n"
    "  10.0  5.430  0.002\n"
    "marker\n"
    "errbar\n"
    "/}\n";

TEST(Gdf, ExampleFillsTheState) {
  // The state is one static object shared by every test in the process, and a read without
  // PLOT_TYPE keeps the kind it finds there.
  gr::Reset_Generic_Graphics();
  std::string message;
  ASSERT_TRUE(gr::Read_Gdf_Lines(Lines(Example), message)) << message;
  // A reference, not a copy: the checks after the later reads see the new contents through it.
  const gr::Generic_Graph_State& g = gr::Graphs();
  EXPECT_EQ(g.graph_title, "Lattice parameter against temperature");
  EXPECT_EQ(g.legend_x, "Temperature (K)");
  EXPECT_EQ(g.legend_y, "a (Angstrom)");
  // The reader cuts the value to 7 characters, then lowers it and keeps 5: "polyline" becomes
  // "polylin", then "polyl".
  EXPECT_EQ(g.plot_type, "polyl");
  ASSERT_EQ(g.n_plots, 2);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.n_points[0], 3);
  EXPECT_EQ(g.n_points[1], 2);
  EXPECT_EQ(g.curve_name[0], "heating");
  EXPECT_EQ(g.curve_name[1], "cooling");
  EXPECT_FLOAT_EQ(g.X(2, 0), 100.0f);
  // Point 1 of curve 1 lies in cell 1 * 3 + 1 = 4. Points count from 0 and keep the order of the
  // file, so this is the 10.0 line of the cooling curve.
  EXPECT_FLOAT_EQ(g.Y(1, 1), 5.430f);
  EXPECT_FLOAT_EQ(g.Sig(0, 1), 0.002f);
  EXPECT_FLOAT_EQ(g.Sig(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(g.X(2, 1), 0.0f);  // past the second curve's end
  EXPECT_TRUE(g.legend_flag[0]);
  EXPECT_FALSE(g.legend_flag[1]);
  EXPECT_TRUE(g.marker_flag[1] && g.errbar_flag[1]);
  EXPECT_FALSE(g.scatter_flag[1]);

  // A second file keeps nothing of the first's options or counts, and
  // without PLOT_TYPE keeps the kind of before.
  ASSERT_TRUE(
      gr::Read_Gdf_Lines(Lines("PLOT_TYPE Histogram\nn_plots 1\n{/ a\nN_POINTS 1\n 1 2\n/}\n"), message));
  ASSERT_TRUE(gr::Read_Gdf_Lines(Lines("! TITLE old\nn_plots 1\r\n{/title\r\n"
                                       "N_POINTS 2\r\n 7\r\n 8 9\r\nMARKER\r\n markers\r\n/}\r\n"),
                                 message))
      << message;
  // Left by the Histogram text, as the last one names no kind.
  EXPECT_EQ(g.plot_type, "histo");
  EXPECT_EQ(g.n_points[1], 0);
  EXPECT_FALSE(g.legend_flag[0]);
  EXPECT_TRUE(g.marker_flag[0]);
  EXPECT_FALSE(g.errbar_flag[1]);
  EXPECT_EQ(g.curve_name[0], "");    // "{/title" has no name
  EXPECT_EQ(g.graph_title, "");      // the block line holds the keyword: its value follows the word
  EXPECT_FLOAT_EQ(g.Y(0, 0), 0.0f);  // a single number: y is 0
  EXPECT_FLOAT_EQ(g.Y(1, 0), 9.0f);
}

// An empty curve is accepted as long as another has points, and scatter implies marker. In a pie
// chart the single block holds all slices, and their labels take the places of the curve names.
TEST(Gdf, ScatterAndPieCharts) {
  std::string message;
  ASSERT_TRUE(gr::Read_Gdf_Lines(
      Lines("N_PLOTS 2\n{/ e\nN_POINTS 0\n/}\n{/ f\nN_POINTS 2\n1 1\n2 2\nscatter\n/}\n"), message))
      << message;
  const gr::Generic_Graph_State& g = gr::Graphs();
  EXPECT_EQ(g.n_points[0], 0);
  EXPECT_TRUE(g.scatter_flag[1] && g.marker_flag[1]);
  // The three slices cover the label forms: a bare word, a quoted text with a blank after
  // comma-separated numbers, and none. The block's own name, "shares", is not stored for a pie.
  ASSERT_TRUE(gr::Read_Gdf_Lines(
      Lines(
          "PLOT_TYPE piechart\nN_PLOTS 1\n{/ shares\nN_POINTS 3\n1 30 Pb\n2, 20, 'S O'\n3 50\nlegend\n/}\n"),
      message))
      << message;
  EXPECT_EQ(g.plot_type, "piech");
  EXPECT_EQ(g.curve_name[0], "Pb");
  EXPECT_EQ(g.curve_name[1], "S O");
  EXPECT_EQ(g.curve_name[2], "");
  EXPECT_FLOAT_EQ(g.Y(2, 0), 50.0f);
}

// Each text must pass every check before the one it aims at, since the reader stops at its first
// fault.
TEST(Gdf, RefusalsNameTheFault) {
  // 41 is one more than Max_Curves; the refusal comes at the 41st opening line, before any points
  // are read.
  std::string many_blocks = "N_PLOTS 41\n";
  for (int k = 0; k < 41; ++k) many_blocks += "{/ c\nN_POINTS 1\n1\n/}\n";
  std::string pie = "PLOT_TYPE piech\nN_PLOTS 1\n{/ p\nN_POINTS 41\n";
  for (int k = 0; k < 41; ++k) pie += "1 1 s\n";
  pie += "/}\n";
  // Where N_POINTS also stands on the opening line, the search for the longest curve starts there
  // and finds 1, while the search for the curve's own count starts one line later. That is how the
  // two counts can disagree. The pie texts come last because their kind stays in the state for any
  // later text without PLOT_TYPE.
  const std::pair<std::string, const char*> cases[] = {
      {"", "No lines could be read"},
      {"TITLE x\n{/ a\nN_POINTS 1\n1\n/}\n", "Error reading the number of Plots!"},
      {"N_PLOTS 1 2\n{/ a\nN_POINTS 1\n1\n/}\n", "Error reading the number of Plots!"},
      {"N_PLOTS 0\n", "Number of plots to draw is zero!"},
      {"N_PLOTS 2\n{/ a\nN_POINTS 1\n1\n/}\n{/ b\nN_POINTS 1\n1\n",
       "Plot information incompatible with the number of curves!"},
      // The first block is left open: curve 1 would have no end.
      {"N_PLOTS 1\n{/ a\n{/ b\nN_POINTS 1\n1\n/}\n",
       "Plot information incompatible with the number of curves!"},
      {many_blocks, "Plot information incompatible with the number of curves!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 0\n/}\n", "Error reading the maximum points for curves!"},
      {"N_PLOTS 1\n{/ a N_POINTS 1\nN_POINTS 2 3\n1\n/}\n",
       "Error in the number of points for this data set"},
      // A count inside the block above the one the tables were made for.
      {"N_PLOTS 1\n{/ a N_POINTS 1\nN_POINTS 3\n1\n2\n3\n/}\n",
       "Error in the number of points for this data set"},
      {"N_PLOTS 1\n{/ a\nN_POINTS -2\n/}\n", "Error reading the maximum points for curves!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 3\n1\n2\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 2000000\n1\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 1\nx 1\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 1\nnan 1\n/}\n", "Error reading data!"},
      // Numbers no real holds, and a number of another notation.
      {"N_PLOTS 1\n{/ a\nN_POINTS 1\n1e-400 1\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 1\n1 1e39\n/}\n", "Error reading data!"},
      {"N_PLOTS 1\n{/ a\nN_POINTS 1\n0x10 1\n/}\n", "Error reading data!"},
      {pie, "Error reading data!"},
      {"PLOT_TYPE piech\nN_PLOTS 1\n{/ p\nN_POINTS 1\n1 s\n/}\n", "Error reading data!"},
  };
  for (const auto& [text, expected] : cases) {
    std::string message;
    EXPECT_FALSE(gr::Read_Gdf_Lines(Lines(text), message)) << text;
    EXPECT_EQ(message, expected) << text;
  }
  std::string message;
  // The read stops before the line parser, so the message comes from the file reading and the
  // state is not touched.
  EXPECT_FALSE(gr::Read_Gdf_File("/nonexistent/x.gdf", message));
  EXPECT_EQ(message, "The file /nonexistent/x.gdf cannot be read: no such file or directory");
}

}  // namespace

namespace {

// A block of a .seq file with nphase phases and the parameters given.
std::string Seq_Block(const std::string& code, int nphase, const std::vector<std::string>& parameters,
                      double chi2) {
  // The order of these six lines is fixed: the reader takes temperature from the fifth line and
  // chi2 from the sixth by position, and refuses a block whose GLOBAL_CHI_2 is not five lines
  // below its start.
  std::string b = "NEW_REFINEMENT  " + code + "\nNUMPAR " + std::to_string(parameters.size()) +
                  "\nN_PATT 1\nNPHASE " + std::to_string(nphase) + "\nPARVAL 1 300.0 0\nGLOBAL_CHI_2 " +
                  std::to_string(chi2) + "\n";
  // Number, name, value and deviation make the four words the reader demands; a blank inside a
  // name would make five.
  for (int f = 1; f <= nphase; ++f)
    b += " " + std::to_string(f) + " R_Bragg(%): 4.1 2.6\n " + std::to_string(f) +
         " Unit_Cell_Volume: 316.8 0.01\n " + std::to_string(f) + " Weight_Fraction: 100 0.7\n";
  // The value carries the parameter's position, 1.5 for the first and 2.5 for the second, so a
  // read from the wrong line shows.
  int k = 0;
  for (const std::string& p : parameters) {
    ++k;
    b += " " + std::to_string(k) + " " + p + " " + std::to_string(k) + ".5 0.25\n";
  }
  return b;
}

TEST(Seq, QuantitiesAndTheirValuesByPosition) {
  std::string message;
  const std::string text = Seq_Block("a", 2, {"Zero", "Cell_A"}, 1.5) +
                           Seq_Block("b", 2, {"Zero", "Cell_A"}, 1.25);
  ASSERT_TRUE(gr::Read_Seq_Lines(Lines(text), message)) << message;
  const gr::Seq_Tables& t = gr::Graphs().seq;
  EXPECT_EQ(t.blocks.size(), 2u);
  // Two fixed names, three from the first phase and two parameters; the second phase adds none.
  EXPECT_EQ(t.names, (std::vector<std::string>{"Temperature", "Global Chi**2", "R_Bragg(%)",
                                               "Unit_Cell_Volume", "Weight_Fraction", "Zero", "Cell_A"}));
  float v = 0, s = 0;
  gr::Seq_Value(6, 1, v, s);  // the second parameter: phase 2's lines skipped
  EXPECT_FLOAT_EQ(v, 2.5f);
  EXPECT_FLOAT_EQ(s, 0.25f);
  gr::Seq_Value(1, 1, v, s);
  EXPECT_FLOAT_EQ(v, 1.25f);
  EXPECT_FLOAT_EQ(s, 0.0f);
  // Temperature is the third word of its line, chi2 the second of its own; neither has a
  // deviation, so sigma is set to 0.
  gr::Seq_Value(0, 0, v, s);
  EXPECT_FLOAT_EQ(v, 300.0f);

  const std::pair<std::string, const char*> cases[] = {
      {"", "No lines could be read"},
      {" " + Seq_Block("a", 1, {"Zero"}, 1), "No Sequential Blocks was found!"},
      {"NEW_REFINEMENT x\nN_PATT 1\nNPHASE 1\n", "Error reading the number of Parameters!"},
      {"NEW_REFINEMENT x\nNUMPAR 1\nNPHASE 1\n", "Error reading the number of Patterns!"},
      {"NEW_REFINEMENT x\nNUMPAR 1\nN_PATT 1\nNPHASE one\n", "Error reading the number of Phases!"},
      // The parameters reach past the block.
      {Seq_Block("a", 1, {"Zero"}, 1).substr(0, Seq_Block("a", 1, {"Zero"}, 1).rfind(" 1 Zero")),
       "Error reading the Plot Parameters!"},
      {"NEW_REFINEMENT x\nNUMPAR 0\nN_PATT 1\nNPHASE 1\nPARVAL 1 0 0\nGLOBAL_CHI_2 1\n 1 R: 1\n 1 V: 1 1\n 1 W: 1 1\n",
       "Error reading the Phase Parameters!"},
  };
  for (const auto& [bad, expected] : cases) {
    EXPECT_FALSE(gr::Read_Seq_Lines(Lines(bad), message)) << bad;
    EXPECT_EQ(message, expected) << bad;
  }
}

}  // namespace
