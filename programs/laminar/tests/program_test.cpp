// laminar as a user runs it, with the standard input closed: the example's
// three results (the powder listing against its golden file), the names of
// the result files, and a table of failing runs, each with its message and
// the abnormal end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Laminar_Test : public fixture::Program_Test {
 protected:
  Laminar_Test() : Program_Test(QS_PROGRAM_PATH, std::string(QS_SOURCE_DIR) + "/examples/laminar_zns") {}
  void SetUp() override {
    Program_Test::SetUp();
    setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
    setenv("LAMINAR_SEED", "90", 1);
  }
  // The example's powder input (or another of its inputs) with one piece
  // replaced, written as name.
  void Variant(const std::string& name, const std::string& from, const std::string& to,
               const std::string& source = "zns_powder.lmnr") {
    std::string text = Bytes(dir / source);
    // "a|b" replaces a first and then b.
    std::istringstream f(from), t(to);
    for (std::string a, b; std::getline(f, a, '|') && std::getline(t, b, '|');) {
      const std::size_t at = text.find(a);
      ASSERT_NE(at, std::string::npos) << a;
      text.replace(at, a.size(), b);
    }
    std::ofstream(dir / name) << text;
  }
};

std::vector<std::string> Lines_Of(const fs::path& p) {
  std::vector<std::string> out;
  std::istringstream in(Bytes(p));
  for (std::string l; std::getline(in, l);)
    if (l.find("Total CPU-time") == std::string::npos) out.push_back(l);
  return out;
}

TEST_F(Laminar_Test, ExampleWritesItsThreeResults) {
  std::string screen;
  for (const char* job : {"zns_powder.lmnr", "zns_streak.lmnr", "zns_sadp.lmnr"}) {
    ASSERT_EQ(Run({job}, screen), 0) << screen;
    EXPECT_NE(screen.find(" => LAMINAR ended normally...."), std::string::npos) << job;
    EXPECT_NE(screen.find(" => Diffraction point symmetry is 6/MMM"), std::string::npos) << job;
    EXPECT_NE(screen.find(" => Press <Enter> to finish ..."), std::string::npos) << job;
  }
  fixture::Expect_Golden_Listing(Lines_Of(dir / "zns_powder.out"),
                                 std::string(QS_TEST_DATA) + "/../golden/zns_powder.out");
  // The powder file: its name line, range line and 1201 counts eight to a line.
  const auto dat = Lines_Of(dir / "zns_powder.dat");
  ASSERT_EQ(dat.size(), 2u + 151u);
  EXPECT_EQ(dat[0], " !zns_powder.dat");
  EXPECT_EQ(dat[1], "     20.0000      0.0500     80.0000");
  const auto streak = Lines_Of(dir / "zns_streak.dat");
  ASSERT_GE(streak.size(), 6u);
  EXPECT_EQ(streak[4], "! zns_streak.dat     h =    1  k =    0");
  EXPECT_EQ(streak[5], "    0.0000    0.0200    4.0000");
  EXPECT_EQ(streak.size(), 6u + (201u + 7u) / 8u);
  EXPECT_EQ(fs::file_size(dir / "zns_sadp.sadp"), 131072u);
}

TEST_F(Laminar_Test, ResultsAreTheSameOnOneThreadAndOnEight) {
  // The powder pattern (its widths and the records of its counts formed in
  // several chunks) and a streak of 2001 points: the screen, the listing
  // and the pattern file, the CPU time aside.
  Variant("fine.lmnr", "SIMULATION\nPOWDER  20.0  80.0  0.05  BCKG_LEVEL 20  SCALEF 0.02",
          "STREAK  1  1  0  0.0  4.0  0.002");
  for (const std::string job : {"zns_powder", "fine"}) {
    SCOPED_TRACE(job);
    std::vector<std::vector<std::string>> runs;
    for (const char* threads : {"1", "8"}) {
      setenv("QUANDREL_THREADS", threads, 1);
      std::string screen;
      const int status = Run({job + ".lmnr"}, screen);
      unsetenv("QUANDREL_THREADS");
      ASSERT_EQ(status, 0) << screen;
      std::vector<std::string> kept = Lines_Of(dir / "screen.txt");
      for (const std::string& l : Lines_Of(dir / (job + ".out"))) kept.push_back(l);
      kept.push_back(Bytes(dir / (job + ".dat")));
      runs.push_back(kept);
    }
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_GT(runs[0].back().size(), job == "fine" ? 2001u * 16u : 1201u * 14u);
  }
}

TEST_F(Laminar_Test, ResultNamesAreNumberedUnlessReplaced) {
  Variant("mix_new.lmnr", "REPLACE_FILES", "! numbered results");
  std::ofstream(dir / "mix1.out") << "an earlier run\n";
  std::string screen;
  ASSERT_EQ(Run({"mix_new.lmnr"}, screen), 0) << screen;
  EXPECT_TRUE(fs::exists(dir / "mix2.out"));
  EXPECT_TRUE(fs::exists(dir / "mix2.dat"));
  EXPECT_EQ(Bytes(dir / "mix1.out"), "an earlier run\n");
  // A name in another folder: the results go beside it, named after the
  // input less its last extension (layered.v1 and layered.v2 are two jobs).
  fs::create_directories(dir / "in.d");
  fs::copy_file(dir / "zns_powder.lmnr", dir / "in.d" / "layered.v2.lmnr");
  std::ofstream(dir / "in.d" / "layered.v1.out") << "the other job\n";
  ASSERT_EQ(Run({"in.d/layered.v2.lmnr"}, screen), 0) << screen;
  EXPECT_TRUE(fs::exists(dir / "in.d" / "layered.v2.out"));
  EXPECT_TRUE(fs::exists(dir / "in.d" / "layered.v2.dat"));
  EXPECT_FALSE(fs::exists(dir / "in.d" / "layered.out"));
  EXPECT_EQ(Bytes(dir / "in.d" / "layered.v1.out"), "the other job\n");
  EXPECT_FALSE(fs::exists(dir / "layered.v2.out"));
}

TEST_F(Laminar_Test, FailingRunsSayWhyAndEndAbnormally) {
  struct Case {
    std::string from, to, message;
  };
  const std::vector<Case> cases = {
      {"WAVELENGTH  1.5406  0.0  0.0", "WAVELENGTH  1.5406  0.0",
       " => ERROR in bad.lmnr: ERROR reading ratio (line 7)"},
      {"NLAYERS  2", "NLAYERS  0", "ERROR reading number of layer types. It can not be zero."},
      {"LAYER 2 = 1", "LAYER 2 = 2", "cannot be equal to layer"},
      {"RECURSIVE\nINFINITE", "EXPLICIT\nRANDOM 0", "ERROR :  Number of layers is missing"},
      {"LT  0.8  2/3  1/3  1.0\n  0  0  0  0\nLT  0.8", "LT  0.7  2/3  1/3  1.0\n  0  0  0  0\nLT  0.8",
       " => Stacking probabilities from LAYER   1 do not sum  1."},
      {"POWDER  20.0  80.0  0.05", "POWDER  0 180 0.0005", "at most 200001 points"},
      // A value out of its range is named with its file, line and field.
      {"POWDER  20.0  80.0  0.05", "POWDER  20.0  80.0  -0.05",
       " => ERROR in bad.lmnr: ERROR: Negative (or zero) value for 2theta increment. (line 43): field 3, '-0.05'"},
      {"POWDER  20.0  80.0  0.05", "POWDER  20.0  190.0  0.05",
       " => ERROR in bad.lmnr: ERROR: 2theta max exceeds 180 degrees. (line 43): field 2, '190.0'"},
      {"ATOM  S   2", "ATOM  Qz  2", "=> ERROR: Data for atom 'QZ"},
      {"RECURSIVE\nINFINITE|LT  0.2  1/3|LT  0.8  2/3",
       "EXPLICIT\nSPECIFIC\n1 2 1 1|LT  0.0  1/3|LT  1.0  2/3",
       " ERROR: Layer  1 cannot stack after layer  1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Variant("bad.lmnr", c.from, c.to);
    std::string screen;
    EXPECT_EQ(Run({"bad.lmnr"}, screen), 1) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Press <Enter> to finish ..."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bad.dat"));
  }
  std::string screen;
  Variant("bad.lmnr", "SADP  1  4.0  0  1.0", "SADP  1  4.0  0  -1.0", "zns_sadp.lmnr");
  EXPECT_EQ(Run({"bad.lmnr"}, screen), 1) << screen;
  EXPECT_NE(
      screen.find(" => ERROR in bad.lmnr: ERROR: Illegal value for brightness. Must be positive (line 43): "
                  "field 4, '-1.0'"),
      std::string::npos)
      << screen;
  // A width law that gives no width along the streak is named where the
  // input gives it.
  Variant("bad.lmnr", "0.02  -0.01  0.01", "0.02  0.01  -0.01", "zns_streak.lmnr");
  EXPECT_EQ(Run({"bad.lmnr"}, screen), 1) << screen;
  EXPECT_NE(screen.find("   u, v, w parameters are illegal (bad.lmnr, line 8, fields 1 to 3: u, v, w)."),
            std::string::npos)
      << screen;
  EXPECT_EQ(Run({"none.lmnr"}, screen), 1);
  EXPECT_NE(screen.find(" => ERROR in none.lmnr: ERROR :  The file none.lmnr doesn't exist"),
            std::string::npos)
      << screen;
  // Without an argument the name is asked for; the end of the input gives none.
  EXPECT_EQ(Run({}, screen), 1);
  EXPECT_NE(screen.find(" => Enter the complete name of the structure input file: "), std::string::npos)
      << screen;
  // Without the scattering-factor file.
  setenv("QUANDREL", (dir / "nowhere").c_str(), 1);
  EXPECT_EQ(Run({"zns_powder.lmnr"}, screen), 1);
  EXPECT_NE(screen.find("data.sfc cannot be opened"), std::string::npos) << screen;
}

// A random or semi-random stacking is drawn by the program: the streak is
// calculated on a sequence of the layer types the model has, the layers a SEQ
// line fixes in place, and a long sequence repeats a layer as often as the
// stacking probability of a layer after its own kind says (0.2 here).
TEST_F(Laminar_Test, RandomAndSemiRandomSequencesAreDrawnAndRun) {
  struct Case {
    std::string stacking;
    int count;
    std::vector<int> fixed;  // layers 2, 3, ... as the SEQ line fixes them
  };
  const Case cases[] = {
      {"EXPLICIT\nRANDOM 10", 10, {}},
      {"EXPLICIT\nRANDOM 1000", 1000, {}},
      {"EXPLICIT\nSEMIRANDOM 100\nSEQ 2 5 1 2", 100, {1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stacking);
    Variant("drawn.lmnr", "RECURSIVE\nINFINITE", c.stacking, "zns_streak.lmnr");
    std::string screen;
    ASSERT_EQ(Run({"drawn.lmnr"}, screen), 0) << screen;
    EXPECT_NE(screen.find(" => Generating a random sequence of"), std::string::npos) << screen;
    EXPECT_TRUE(fs::exists(dir / "drawn.dat"));
    // The sequence as the listing gives it, 25 layers a row.
    std::istringstream out(Bytes(dir / "drawn.out"));
    std::vector<int> seq;
    bool in_sequence = false;
    for (std::string l; std::getline(out, l);) {
      if (l.find("layers is:") != std::string::npos) {
        in_sequence = true;
        continue;
      }
      if (!in_sequence) continue;
      std::istringstream row(l);
      int before = static_cast<int>(seq.size());
      for (int t; row >> t;) seq.push_back(t);
      if (static_cast<int>(seq.size()) == before) break;
    }
    ASSERT_EQ(static_cast<int>(seq.size()), c.count);
    int repeats = 0;
    for (std::size_t i = 0; i < seq.size(); ++i) {
      EXPECT_TRUE(seq[i] == 1 || seq[i] == 2) << i + 1;
      if (i > 0 && seq[i] == seq[i - 1]) ++repeats;
    }
    for (std::size_t i = 0; i < c.fixed.size(); ++i) EXPECT_EQ(seq[i + 1], c.fixed[i]) << i + 2;
    if (c.count >= 1000) {
      EXPECT_NEAR(repeats / double(c.count - 1), 0.2, 0.04);
    }
  }
}

// The refinement example: the faulted pattern simulated with its seed,
// turned into counts with sigmas, refined; the listing (the model, the
// iterations and the final least-squares report) against its golden file.
class Refine_Example_Test : public fixture::Program_Test {
 protected:
  Refine_Example_Test()
      : Program_Test(QS_PROGRAM_PATH, std::string(QS_SOURCE_DIR) + "/examples/laminar_refine") {}
  void SetUp() override {
    Program_Test::SetUp();
    setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
    setenv("LAMINAR_SEED", "91", 1);
  }
  // The simulated zns_fault10.dat turned into the observed zns_fault10.xys.
  void Write_Observed_Counts();
};

TEST_F(Refine_Example_Test, ListingOfTheRefinement) {
  std::string screen;
  ASSERT_EQ(Run({"zns_fault10.lmnr"}, screen), 0) << screen;
  Write_Observed_Counts();
  ASSERT_EQ(Run({"zns_refine.lmnr"}, screen), 0) << screen;
  fixture::Expect_Golden_Listing(Lines_Of(dir / "zns_refine.out"),
                                 std::string(QS_TEST_DATA) + "/../golden/zns_refine.out");
}

// The local optimiser reads its observed pattern as a refinement does, so a
// pattern that is not there stops the run; with it, the run says that the
// mode makes no calculation and ends normally.
TEST_F(Refine_Example_Test, TheLocalOptimiserReadsItsPattern) {
  std::string text = Bytes(dir / "zns_refine.lmnr");
  const std::string lma = "LMA\nCORRMAX  50\nMAXFUN  80\nTOL  0.0001\nNPRINT  0\n";
  const std::size_t at = text.find(lma);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, lma.size(), "LOCAL_OPTIMIZER  SIMPLEX\nMXFUN  200\nEPS  0.001\nIOUT  0\nACC  0.0001\n");
  std::ofstream(dir / "local.lmnr") << text;
  std::string screen;
  EXPECT_EQ(Run({"local.lmnr"}, screen), 1) << screen;
  EXPECT_NE(screen.find("zns_fault10.xys"), std::string::npos) << screen;
  ASSERT_EQ(Run({"zns_fault10.lmnr"}, screen), 0) << screen;
  Write_Observed_Counts();
  EXPECT_EQ(Run({"local.lmnr"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Problems reading mode "), std::string::npos) << screen;
}

void Refine_Example_Test::Write_Observed_Counts() {
  // The counts as x, y, sigma: line 2 holds 2theta min, step and max.
  {
    std::ifstream dat(dir / "zns_fault10.dat");
    std::ofstream xys(dir / "zns_fault10.xys");
    std::string line;
    std::getline(dat, line);
    std::getline(dat, line);
    std::istringstream range(line);
    double x = 0.0, step = 0.0;
    range >> x >> step;
    xys << "! counts of zns_fault10.dat\n";
    char out[80];
    for (double y; dat >> y; x += step) {
      std::snprintf(out, sizeof out, "%10.4f %14.2f %12.4f\n", x, y, std::sqrt(y > 1 ? y : 1.0));
      xys << out;
    }
  }
}

}  // namespace
