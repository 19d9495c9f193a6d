// The plotter's peak fits from a .pik file of two background points, its
// shift of x and its own .dat and XYSIGMA files, on the scripted view: what
// the files written hold, read back as another program would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/failure_table.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path Data = fs::path(QS_SOURCE_DIR) / "programs" / "spectrel-2006" / "tests" / "data";

// A fresh folder of its own with HOME in it, the acts written to acts.txt.
struct Session {
  fs::path dir;
  explicit Session(const std::string& name)
      : dir(fs::temp_directory_path() / ("spectrel-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Session() { fs::remove_all(dir); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // The exit status; the screen into screen.
  int Run(const std::vector<std::string>& acts, std::string& screen, const std::string& pattern = "") const {
    std::ofstream out(dir / "acts.txt");
    for (const std::string& a : acts) out << a << "\n";
    out.close();
    const fixture::Scoped_Variable home("HOME", dir.c_str());
    std::vector<std::string> argv = {QS_PROGRAM_PATH};
    if (!pattern.empty()) argv.push_back(pattern);
    argv.insert(argv.end(), {"-scripted", "-script=acts.txt"});
    return fixture::Run_Program(dir, argv, screen);
  }
};

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The numbers of the lines that open with one, in order.
std::vector<std::vector<double>> Number_Rows(const fs::path& file) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : Lines(file)) {
    std::istringstream s(l);
    std::vector<double> row;
    for (double v; s >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The rows of a .pik file between two of its comment lines.
std::vector<std::vector<double>> Pik_Rows(const fs::path& file, const std::string& from,
                                          const std::string& to) {
  std::vector<std::vector<double>> rows;
  bool in = false;
  for (const std::string& l : Lines(file)) {
    if (l.find(from) != std::string::npos) in = true;
    if (l.find(to) != std::string::npos) in = false;
    if (!in || l.empty() || l[0] == '!') continue;
    std::istringstream s(l);
    std::vector<double> row;
    for (double v; s >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// A pattern file of x and y (and sigma), one point a line, after a title.
void Write_Pattern(const fs::path& file, const std::vector<double>& x, const std::vector<double>& y) {
  std::ofstream out(file);
  out << "synthetic pattern\n";
  out.precision(9);
  for (std::size_t i = 0; i < x.size(); ++i) out << x[i] << " " << y[i] << " " << std::sqrt(y[i]) << "\n";
}

// A .pik file of Nbac 2 fits and writes its two points, the constant-
// wavelength and the time-of-flight fit alike, to the heights and chi2 of
// scipy's least squares from the same start.
TEST(Spectrel2006_Fits, APikFileOfTwoBackgroundPointsFitsThoseTwo) {
  std::vector<std::vector<double>> expected;
  for (const std::string& l : Lines(Data / "two_point_fits.txt")) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l.substr(l.find(' ')));
    std::vector<double> row;
    for (double v; s >> v;) row.push_back(v);
    expected.push_back(row);
  }
  ASSERT_EQ(expected.size(), 2u);
  const struct {
    const char* name;
    const char* out;  // the .pik the fit writes
    double x[2];      // the background points' abscissae
  } cases[] = {{"two_point_cw", "two_point_cw-0200-0600.pik", {20, 60}},
               {"two_point_tof", "two_point_tof_01.pik", {6800, 12600}}};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.name);
    Session s(c.name);
    fs::copy_file(Data / (std::string(c.name) + ".xye"), s.dir / (std::string(c.name) + ".xye"));
    fs::copy_file(Data / (std::string(c.name) + ".pik"), s.dir / (std::string(c.name) + ".pik"));
    std::string screen;
    EXPECT_EQ(s.Run({"menu 40014", std::string("file ") + c.name + ".xye", "menu 40095", "menu 40224",
                     std::string("file ") + c.name + ".pik", "press 1", "box ok", "menu 40005"},
                    screen),
              0)
        << screen;
    std::string listing;
    for (const std::string& l : Lines(s.dir / (std::string(c.name) + "_pf.out"))) listing += l + "\n";
    EXPECT_NE(listing.find("Number of background points :     2"), std::string::npos) << listing;
    const auto rows = Pik_Rows(s.dir / c.out, "Background Parameters", "Reflection Parameters");
    ASSERT_EQ(rows.size(), 2u) << screen;
    for (std::size_t b = 0; b < 2; ++b) {
      ASSERT_GE(rows[b].size(), 2u);
      EXPECT_NEAR(rows[b][0], c.x[b], 1e-3);
      EXPECT_NEAR(rows[b][1], expected[k][b], 2e-3 * expected[k][b]);
    }
    const auto chi2 = Pik_Rows(s.dir / c.out, "Chi2", "no such line");
    std::string text;
    for (const std::string& l : Lines(s.dir / c.out)) text += l + "\n";
    const std::size_t at = text.find("Chi2 =");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(at + 6)), expected[k][2], 5e-3 * expected[k][2]) << text;
  }
}

// Shift X of the Multiply/Shift dialog moves every point and the profile's
// range with them: the XY export keeps all 400 points, moved, and the .dat
// header follows, none invented past the data.
TEST(Spectrel2006_Fits, ShiftXMovesThePointsAndTheRangeTogether) {
  std::vector<double> x, y;
  for (int i = 0; i < 400; ++i) x.push_back(10 + 0.05 * i), y.push_back(100 + 50 * std::sin(0.1 * i));
  for (const double shift : {0.125, -0.125}) {
    SCOPED_TRACE(shift);
    Session s("shift");
    Write_Pattern(s.dir / "p.xye", x, y);
    std::string screen;
    EXPECT_EQ(s.Run({"menu 40014", "file p.xye", "menu 40162", "press 1332",
                     "type 1530 " + std::to_string(shift), "press 1528", "press 1532", "press 1533",
                     "menu 40209", "press 1", "file out.xys", "menu 40208", "file out.dat", "menu 40005"},
                    screen),
              0)
        << screen;
    std::vector<std::vector<double>> xy;
    for (const auto& r : Number_Rows(s.dir / "out.xys"))
      if (r.size() >= 2) xy.push_back(r);
    ASSERT_EQ(xy.size(), 400u) << screen;
    EXPECT_NEAR(xy.front()[0], 10 + shift, 1e-4);
    EXPECT_NEAR(xy.back()[0], 29.95 + shift, 1e-4);
    const auto dat = Number_Rows(s.dir / "out.dat");
    ASSERT_FALSE(dat.empty());
    ASSERT_GE(dat[0].size(), 3u);
    EXPECT_NEAR(dat[0][0], 10 + shift, 1e-4);
    EXPECT_NEAR(dat[0][1], 0.05, 1e-6);
    EXPECT_NEAR(dat[0][2], 29.95 + shift, 1e-4);
    std::size_t counts = 0;
    for (std::size_t r = 1; r < dat.size(); ++r) counts += dat[r].size();
    EXPECT_EQ(counts, 400u);
  }
}

// The plotter's own .dat opened again: steps its header's columns show
// with fewer digits than they hold give back every point at its x.
TEST(Spectrel2006_Fits, ItsOwnDatFileReadsBackWhole) {
  const struct {
    int n;
    double start, step;
  } cases[] = {{3000, 10.0, 0.0166667}, {600, 1.0, 0.000234567}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Session s("dat");
    std::vector<double> x, y;
    for (int i = 0; i < c.n; ++i)
      x.push_back(c.start + c.step * i), y.push_back(200 + 100 * std::cos(0.01 * i));
    Write_Pattern(s.dir / "p.xye", x, y);
    std::string screen;
    EXPECT_EQ(s.Run({"menu 40014", "file p.xye", "menu 40208", "file out.dat", "menu 40005"}, screen), 0)
        << screen;
    // Opened alone in a session of its own, as free format (Inst. 0).
    EXPECT_EQ(s.Run({"menu 40014", "file out.dat", "tick 1002", "press 1", "menu 40209", "press 1",
                     "file back.xys", "menu 40005"},
                    screen),
              0)
        << screen;
    std::vector<std::vector<double>> back;
    for (const auto& r : Number_Rows(s.dir / "back.xys"))
      if (r.size() >= 2) back.push_back(r);
    ASSERT_EQ(back.size(), static_cast<std::size_t>(c.n)) << screen;
    EXPECT_NEAR(back.back()[0], x.back(), 1e-4);
    EXPECT_NEAR(back[c.n / 2][0], x[static_cast<std::size_t>(c.n / 2)], 1e-4);
    // The counts of the .dat file, not the sigmas of the pattern first read.
    EXPECT_NEAR(back.front()[2], std::sqrt(back.front()[1]), 1e-3);
  }
}

// An XYSIGMA file of exactly 2,000,000 points after its title is taken; a
// count of 1e38 (a file's 1e19 multiplied by 1e19: no reader takes a real
// whose square passes the reals) is exported to the .dat file and read
// back, no overflow of the resampling taken for a value that is not a
// number.
TEST(Spectrel2006_Fits, TheLargestPatternsAndCountsAreTaken) {
  {
    Session s("limit");
    {
      std::ofstream out(s.dir / "big.xye");
      out << "two million points\n";
      out.precision(9);
      for (int i = 0; i < 2000000; ++i) out << 5 + 0.00005 * i << " 100 10\n";
    }
    std::string screen;
    EXPECT_EQ(s.Run({"menu 40014", "file big.xye", "menu 40005"}, screen), 0) << screen;
    EXPECT_EQ(screen.find("exceed"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("ERROR"), std::string::npos) << screen;
  }
  // On a grid the counts are written as they are; off it the resampling
  // between counts near the top of single precision stays finite.
  for (const bool grid : {true, false}) {
    SCOPED_TRACE(grid);
    Session s("huge");
    std::vector<double> x, y;
    for (int i = 0; i < 50; ++i)
      x.push_back(10 + 0.1 * i + (grid ? 0.0 : 0.03 * std::sin(i))), y.push_back(i == 25 ? 1e19 : 100 + i);
    Write_Pattern(s.dir / "p.xye", x, y);
    std::string screen;
    EXPECT_EQ(s.Run({"menu 40014", "file p.xye", "menu 40162", "press 1332",
                     std::string("type 1531 ") + (grid ? "1e19" : "1e18"), "press 1529", "press 1532",
                     "press 1533", "menu 40208", "file out.dat", "menu 40005"},
                    screen),
              0)
        << screen;
    EXPECT_EQ(screen.find("NaN"), std::string::npos) << screen;
    const auto dat = Number_Rows(s.dir / "out.dat");
    std::vector<double> counts;
    for (std::size_t r = 1; r < dat.size(); ++r) counts.insert(counts.end(), dat[r].begin(), dat[r].end());
    ASSERT_EQ(counts.size(), 50u) << screen;
    if (grid) {
      EXPECT_NEAR(counts[25] / 1e38, 1.0, 1e-6);
      EXPECT_NEAR(counts[24] / 1e19, 124, 1e-3);
    } else {
      const double top = *std::max_element(counts.begin(), counts.end());
      EXPECT_GT(top, 0.5e37);
      EXPECT_LT(top, 2e37);
    }
  }
}

}  // namespace
