// A run started off its model forms again, before it declares convergence,
// what the set-up and the first cycle formed from the start values: the
// reflection list with its limits, and the ranges of points the peaks reach
// (over which the agreement factors are counted). It ends where a second
// run from the control file it rewrote starts: that run generates the same
// reflections, moves no parameter beyond a small fraction of its sigma and
// prints the same agreement factors.
//
// The PbSO4 example with W 0.21 for 0.35 (the windows of its peaks at the
// start held other points than those of the refined widths, which the
// agreement factors count); two time-of-flight banks of PbSO4 from a cell
// 0.35 % long (tools/qd2k/reformed_start_patterns.py, cctbx's structure
// factors), bank 2 ending at 2972 microseconds among its reflections; a
// CeO2 Cu K-alpha1/2 pattern of the same script started with widths two
// and a half times the model's and a long cell (the wider peaks of its start
// reached further: its list held a reflection more than the refined one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

struct Start_Case {
  const char* name;
  const char* code;                   // the control file's name without .pcr
  std::vector<const char*> files;     // beside it in the test data; none: the PbSO4 example
  std::vector<const char*> from, to;  // the lines of the model moved off
  const char* said;                   // what the run says it formed again
};

void PrintTo(const Start_Case& c, std::ostream* os) { *os << c.name; }

const char* const Reflections_Said =
    ": the reflections of the refined values are not those formed from the start";
const char* const Windows_Said =
    ": the windows of the peaks at the refined widths are not the points ordered";

// The reflections of the final listing of a run, pattern after pattern
// (each phase in each pattern):
// code, indices and multiplicity of each line under the listing's column
// heads, sorted within each pattern (reflections of one position may
// come in either order).
std::vector<std::vector<std::string>> Listed_Reflections(const fs::path& out) {
  std::vector<std::vector<std::string>> patterns;
  std::istringstream in(Bytes(out));
  bool in_table = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("No.  Code     H   K   L  Mult") != std::string::npos) {
      in_table = true;
      continue;
    }
    if (line.find(" Pattern#") != std::string::npos && line.find("Phase No:") != std::string::npos)
      patterns.emplace_back();
    if (!in_table) continue;
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    std::istringstream w(line);
    std::string no, code, h, k, l, m;
    if (!(w >> no >> code >> h >> k >> l >> m) || no.find_first_not_of("0123456789") != std::string::npos) {
      in_table = false;
      continue;
    }
    if (patterns.empty()) patterns.emplace_back();
    patterns.back().push_back(code + " " + h + " " + k + " " + l + " " + m);
  }
  std::erase_if(patterns, [](const std::vector<std::string>& p) { return p.empty(); });
  for (auto& p : patterns) std::sort(p.begin(), p.end());
  return patterns;
}

// The agreement lines of a summary: the numbers after " => Rp:" and after
// "(Bragg contrib.):", in order.
std::vector<std::string> Agreement_Figures(const fs::path& sum) {
  std::vector<std::string> v;
  std::istringstream in(Bytes(sum));
  for (std::string line; std::getline(in, line);) {
    if (line.find(" => Rp:") == std::string::npos && line.find("(Bragg contrib.)") == std::string::npos)
      continue;
    std::istringstream w(line.substr(line.find(':') + 1));
    for (std::string t; w >> t;)
      if (t.find_first_of("0123456789") == 0) v.push_back(t);
  }
  return v;
}

// The two figures as printed agree, to one unit of their last digit: the
// second run starts from the values the control file holds, rounded to its
// columns, and a cell to a float's last bits (the printed R-factors of two
// runs from one rewritten file differ so too).
bool Same_Printed(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::size_t dot = a.find('.'), e = a.find_first_of("Ee");
  const std::size_t digits = dot == std::string::npos ? 0 : (e == std::string::npos ? a.size() : e) - dot - 1;
  const double unit = std::pow(10.0, -static_cast<double>(digits));
  const double x = std::stod(a), y = std::stod(b);
  const double scale = e == std::string::npos ? 1.0 : std::pow(10.0, std::stoi(a.substr(e + 1)));
  return std::abs(x - y) <= 1.0001 * unit * scale;
}

class Formed_Again : public ::testing::TestWithParam<Start_Case> {};

TEST_P(Formed_Again, ASecondRunFromTheRewrittenFileMovesNothing) {
  const Start_Case& c = GetParam();
  const std::string code = c.code;
  std::string pcr;
  fs::path dir;
  if (c.files.empty()) {
    dir = qd2k_job::Job_Folder("qs-qd2k-formed-again-", pcr);
  } else {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-formed-again-");
    const fs::path data = fs::path(QS_TEST_DATA);
    for (const char* f : c.files) fs::copy_file(data / f, dir / f);
    pcr = Bytes(data / (code + ".pcr"));
  }
  // Every line of the model moved (the cell of each bank).
  for (std::size_t k = 0; k < c.from.size(); ++k) {
    Replace(pcr, c.from[k], c.to[k]);
    for (std::size_t at = pcr.find(c.from[k]); at != std::string::npos; at = pcr.find(c.from[k]))
      pcr.replace(at, std::string(c.from[k]).size(), c.to[k]);
  }
  std::ofstream(dir / (code + ".pcr"), std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, code), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  const auto first = qd2k_job::Final_Parameters(dir / (code + ".out"));
  const auto first_reflections = Listed_Reflections(dir / (code + ".out"));
  const auto first_figures = Agreement_Figures(dir / (code + ".sum"));

  ASSERT_EQ(qd2k_job::Run(dir, code), 0) << Bytes(dir / "qd2k.screen");
  const std::string again = Bytes(dir / "qd2k.screen");
  EXPECT_EQ(again.find(Reflections_Said), std::string::npos) << again;
  const auto second = qd2k_job::Final_Parameters(dir / (code + ".out"));
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [name, e] : second) {
    ASSERT_TRUE(first.count(name)) << name;
    // A tenth of a sigma, or a float's last bits of the value.
    const double room = std::max(0.1 * e.sigma,
                                 4.0 * std::numeric_limits<float>::epsilon() * std::abs(e.value));
    EXPECT_LE(std::abs(first.at(name).value - e.value), room) << name;
  }
  const auto second_reflections = Listed_Reflections(dir / (code + ".out"));
  ASSERT_FALSE(first_reflections.empty());
  EXPECT_EQ(second_reflections, first_reflections);
  const auto second_figures = Agreement_Figures(dir / (code + ".sum"));
  ASSERT_FALSE(first_figures.empty());
  ASSERT_EQ(second_figures.size(), first_figures.size());
  for (std::size_t k = 0; k < first_figures.size(); ++k)
    EXPECT_TRUE(Same_Printed(first_figures[k], second_figures[k]))
        << "figure " << k + 1 << ": " << first_figures[k] << " then " << second_figures[k];
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, Formed_Again,
    ::testing::Values(Start_Case{"PbSO4NarrowW",
                                 "pbso4",
                                 {},
                                 {"   0.150000  -0.400000   0.350000", "\n 15  0.10"},
                                 {"   0.150000  -0.400000   0.210000", "\n 40  0.10"},
                                 Windows_Said},
                      Start_Case{"TwoTofBanksLongCell",
                                 "pbso4_two_banks",
                                 {"pbso4_two_banks.pcr", "pbso4_bank1.dat", "pbso4_bank2.dat"},
                                 {"   8.482000   5.398000   6.959000"},
                                 {"   8.512000   5.418000   6.984000"},
                                 Reflections_Said},
                      Start_Case{"Ceo2KalphaWideStart",
                                 "ceo2_kalpha",
                                 {"ceo2_kalpha.pcr", "ceo2_kalpha.dat"},
                                 {"   0.020000  -0.010000   0.012000", "   5.411300   5.411300   5.411300"},
                                 {"   0.040000  -0.010000   0.030000", "   5.414000   5.414000   5.414000"},
                                 Reflections_Said}),
    [](const ::testing::TestParamInfo<Start_Case>& p) { return std::string(p.param.name); });

}  // namespace
