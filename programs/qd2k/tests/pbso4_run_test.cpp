// qd2k on a copy of the PbSO4 example: the refinement converges to the
// single-crystal structure, from the example and from moved coordinates,
// and every failure ends with a non-zero status, a message naming the file,
// and the user's files as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "qd/final_output/tests/igor_grammar.hpp"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Result {
  int status = -1;
  std::string screen;
};

// The refined model as the rewritten control file holds it.
struct Model {
  float chi2 = -1.0f;
  std::vector<float> cell;
  std::map<std::string, std::vector<float>> atoms;  // x, y, z
};

class PbSO4_Run : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qs-qd2k-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"pbso4.pcr", "neutron.dat"})
      fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4" / f, dir / f);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // qd2k pbso4 neutron.dat in the scratch directory, behind an optional
  // shell prefix (limits of the process).
  Result Run(const std::string& prefix = "") const {
    const std::string cmd = "cd '" + dir.string() + "' && bash -c \"" + prefix + " exec '" + QS_PROGRAM_PATH +
                            "' pbso4 neutron.dat\" 2>&1 </dev/null";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.screen.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
  }
  Model Read_Model() const {
    Model m;
    std::istringstream in(Bytes(dir / "pbso4.pcr"));
    std::string line;
    bool cell_next = false;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::string first;
      w >> first;
      if (line.rfind("! Current global Chi2", 0) == 0) m.chi2 = std::stof(line.substr(line.find('=') + 1));
      if (cell_next) {
        float v;
        while (!w.str().empty() && (w >> v)) m.cell.push_back(v);
        m.cell.insert(m.cell.begin(), std::stof(first));
        cell_next = false;
      }
      if (line.rfind("!     a ", 0) == 0) cell_next = true;
      for (const char* a : {"Pb", "S", "O1", "O2", "O3"})
        if (first == a) {
          std::string type;
          float x, y, z;
          w >> type >> x >> y >> z;
          m.atoms[a] = {x, y, z};
        }
    }
    return m;
  }
  // The control file pcr with the phase flags Nat Dis Ang Jbt set to flags
  // and the restraint line after the profile parameters.
  void Write_With_Restraint(std::string pcr, const std::string& flags, const std::string& line) const {
    const std::size_t at_flags = pcr.find('\n', pcr.find("!Nat Dis Ang")) + 1;
    ASSERT_EQ(pcr.compare(at_flags, 16, "   5   0   0   0"), 0);
    pcr.replace(at_flags, 16, flags);
    std::size_t at = pcr.find("!  Pref1");
    ASSERT_NE(at, std::string::npos);
    for (int k = 0; k < 3; ++k) at = pcr.find('\n', at) + 1;
    pcr.insert(at, line);
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  }
  // The coordinates of every atom moved by d (those fixed by symmetry kept).
  void Move_Coordinates(float d) const {
    std::string text = Bytes(dir / "pbso4.pcr"), out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::string label, type;
      w >> label >> type;
      if (label == "Pb" || label == "S" || label == "O1" || label == "O2" || label == "O3") {
        for (int c = 0; c < 3; ++c) {
          const std::size_t at = 13 + 9 * static_cast<std::size_t>(c);
          const float v = std::stof(line.substr(at, 9));
          if (std::abs(v - 0.25f) < 1e-6f) continue;
          char field[16];
          std::snprintf(field, sizeof field, "%9.5f", static_cast<double>(v + d));
          line.replace(at, 9, field);
        }
      }
      out += line + "\n";
    }
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << out;
  }
};

// The single-crystal structure of the fixture.
Model Reference() {
  Model m;
  std::ifstream in(std::string(QS_TEST_DATA) + "/miyake1978.txt");
  std::string line;
  std::getline(in, line);  // source
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string name;
    float a, b, c;
    w >> name >> a >> b >> c;
    if (name == "cell")
      m.cell = {a, b, c};
    else
      m.atoms[name] = {a, b, c};
  }
  return m;
}

void Expect_Structure(const Model& got, const Model& ref, float tolerance) {
  ASSERT_EQ(got.atoms.size(), ref.atoms.size());
  for (const auto& [name, xyz] : ref.atoms)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got.atoms.at(name)[static_cast<std::size_t>(c)], xyz[static_cast<std::size_t>(c)],
                  tolerance)
          << name << " coordinate " << c + 1;
}

TEST_F(PbSO4_Run, ConvergesToTheSingleCrystalStructure) {
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  for (const char* f : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  const Model m = Read_Model();
  const Model ref = Reference();
  EXPECT_GT(m.chi2, 0.0f);
  EXPECT_LT(m.chi2, 5.0f);
  ASSERT_GE(m.cell.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.cell[i], ref.cell[i], 0.003f * ref.cell[i]) << i;
  Expect_Structure(m, ref, 0.003f);

  // Two more runs from the rewritten file: the cycles have converged when
  // chi2 stays within 0.1% from one run to the next.
  ASSERT_EQ(Run().status, 0);
  const Model m2 = Read_Model();
  const Result last = Run();
  ASSERT_EQ(last.status, 0) << last.screen;
  const Model m3 = Read_Model();
  EXPECT_NEAR(m3.chi2, m2.chi2, 0.001f * m2.chi2);
  EXPECT_LT(m3.chi2, 5.0f);
  Expect_Structure(m3, ref, 0.003f);

  // The column file: every point and reflection, no field of asterisks,
  // and a difference curve without a systematic misfit (block means of
  // Yobs - Ycal within 2% of the observed intensity).
  std::istringstream prf(Bytes(dir / "pbso4.prf"));
  std::string line;
  int points = 0, reflections = 0;
  std::vector<double> diff, obs;
  while (std::getline(prf, line)) {
    ASSERT_EQ(line.find('*'), std::string::npos) << line;
    if (line.find('(') != std::string::npos && line.find("2Theta") == std::string::npos) ++reflections;
    double x, yo, yc;
    if (std::count(line.begin(), line.end(), '\t') == 4 &&
        std::sscanf(line.c_str(), "%lf %lf %lf", &x, &yo, &yc) == 3) {
      ++points;
      diff.push_back(yo - yc);
      obs.push_back(yo);
    }
  }
  EXPECT_EQ(points, 2920);
  EXPECT_GT(reflections, 150);
  const std::size_t block = diff.size() / 10;
  for (std::size_t b = 0; b < 10; ++b) {
    double d = 0.0, v = 0.0;
    for (std::size_t i = b * block; i < (b + 1) * block; ++i) {
      d += diff[i];
      v += obs[i];
    }
    EXPECT_LT(std::abs(d), 0.02 * v) << "block " << b;
  }
}

// Every coordinate moved by 0.01 refines back to the same values within
// their standard deviations (those of the final list of the first run).
TEST_F(PbSO4_Run, MovedCoordinatesRefineBack) {
  ASSERT_EQ(Run().status, 0);
  const Model refined = Read_Model();
  std::map<std::string, double> sigma;
  {
    std::istringstream out(Bytes(dir / "pbso4.out"));
    for (std::string line; std::getline(out, line);) {
      if (line.rfind("      ->  Parameter number ", 0) != 0 || line.find("( +/-") == std::string::npos)
        continue;
      std::istringstream w(line.substr(line.find(':') + 1));
      std::string name;
      w >> name;
      sigma[name] = std::stod(line.substr(line.find("+/-") + 3));
    }
  }
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr", dir / "pbso4.pcr",
                fs::copy_options::overwrite_existing);
  Move_Coordinates(0.01f);
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const Model back = Read_Model();
  int compared = 0;
  for (const auto& [atom, xyz] : refined.atoms)
    for (int c = 0; c < 3; ++c) {
      const auto it = sigma.find(std::string(1, "XYZ"[c]) + "_" + atom + "_ph1");
      if (it == sigma.end()) continue;  // fixed by symmetry
      ++compared;
      EXPECT_NEAR(back.atoms.at(atom)[static_cast<std::size_t>(c)], xyz[static_cast<std::size_t>(c)],
                  it->second)
          << atom << " coordinate " << c + 1;
    }
  EXPECT_EQ(compared, 11);
}

// The calculation modes of Opt 1 (here the neutron mode) refine to the same
// values and chi2 as the general one.
TEST_F(PbSO4_Run, OptimisedCalculationGivesTheSameRefinement) {
  const std::string pcr = Bytes(dir / "pbso4.pcr");
  ASSERT_EQ(Run().status, 0);
  const Model general = Read_Model();
  std::string opt = pcr;
  const std::string flags = "\n   1   0   0   0   0   0   0\n";
  ASSERT_NE(opt.find(flags), std::string::npos);
  opt.replace(opt.find(flags), flags.size(), "\n   1   0   0   0   0   1   0\n");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << opt;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(Bytes(dir / "pbso4.out").find("CM_NEUTRONS_N"), std::string::npos);
  const Model optimised = Read_Model();
  EXPECT_NEAR(optimised.chi2, general.chi2, 1e-4f * general.chi2);
  Expect_Structure(optimised, general, 2e-5f);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(optimised.cell[i], general.cell[i], 1e-5f * general.cell[i]);
}

TEST_F(PbSO4_Run, PlotterProfileFile) {
  std::string pcr = Bytes(dir / "pbso4.pcr");
  const std::string line = "   0   0   1   0   0   0   3   0   0   0   0";
  ASSERT_NE(pcr.find(line), std::string::npos);
  pcr.replace(pcr.find(line), line.size(), "   0   0   1   0   0   0   1   0   0   0   0");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  std::istringstream prf(Bytes(dir / "pbso4.prf"));
  std::string l1, l2, l3, l4;
  std::getline(prf, l1);
  std::getline(prf, l2);
  std::getline(prf, l3);
  std::getline(prf, l4);
  EXPECT_EQ(l2.substr(0, 13), "3111   1.0000");
  EXPECT_EQ(l3, " 155.950  10.000 0.05000       8       0");
  EXPECT_EQ(l4.substr(0, 10), "  1   2920");
}

TEST_F(PbSO4_Run, ReflectionFile) {
  std::string pcr = Bytes(dir / "pbso4.pcr");
  const std::string line = "   0   0   1   0   0   0   3   0   0   0   0";
  pcr.replace(pcr.find(line), line.size(), "   0   0   1   0   0   0   3   0   5   0   0");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  std::istringstream hkl(Bytes(dir / "pbso4.hkl"));
  std::string l;
  int records = 0;
  for (int n = 1; std::getline(hkl, l); ++n) {
    if (n <= 3) continue;
    int h, k, m, mult;
    double f, tt, d, q, f2;
    ASSERT_EQ(
        std::sscanf(l.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf", &h, &k, &m, &mult, &f, &tt, &d, &q, &f2), 9)
        << l;
    EXPECT_NEAR(f * f, f2, 1e-4 * f2 + 1e-4) << l;
    EXPECT_LE(tt, 155.95) << l;
    ++records;
  }
  EXPECT_GT(records, 150);
}

// The F^2 of the reflection file for a fixed model (the refined one, no
// parameter refined) against cctbx with the same scattering lengths.
TEST_F(PbSO4_Run, StructureFactorsAgreeWithCctbx) {
  fs::copy_file(std::string(QS_TEST_DATA) + "/pbso4_fixed.pcr", dir / "pbso4.pcr",
                fs::copy_options::overwrite_existing);
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  std::map<std::array<int, 3>, double> oracle;
  std::istringstream ref(Bytes(std::string(QS_TEST_DATA) + "/pbso4_f2_cctbx.txt"));
  std::string l;
  while (std::getline(ref, l)) {
    if (l[0] == '#') continue;
    int h, k, m;
    double f2;
    ASSERT_EQ(std::sscanf(l.c_str(), "%d %d %d %lf", &h, &k, &m, &f2), 4);
    oracle[{std::abs(h), std::abs(k), std::abs(m)}] = f2;
  }
  std::istringstream hkl(Bytes(dir / "pbso4.hkl"));
  int compared = 0;
  for (int n = 1; std::getline(hkl, l); ++n) {
    if (n <= 3) continue;
    int h, k, m, mult;
    double f, tt, d, q, f2;
    ASSERT_EQ(
        std::sscanf(l.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf", &h, &k, &m, &mult, &f, &tt, &d, &q, &f2),
        9);
    const auto it = oracle.find({std::abs(h), std::abs(k), std::abs(m)});
    ASSERT_NE(it, oracle.end()) << l;
    // 1e-4 relative; the file's five decimals bound the weakest ones.
    EXPECT_NEAR(f2, it->second, std::max(1e-4 * it->second, 1e-5)) << l;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

// The reflection table of the listing, on a pattern cut so that its last
// point falls on the peak of (8 2 0): every reflection in the pattern is
// listed once with a calculated intensity that is not negative (the last
// point weighs the step before it), and the Bragg R-factor of the summary
// block is the one the table's intensities give.
TEST_F(PbSO4_Run, ReflectionTableOfTheListing) {
  std::istringstream data(Bytes(dir / "neutron.dat"));
  std::string head, line;
  std::getline(data, head);
  head.replace(head.find("155.95"), 6, "151.35");
  std::vector<std::string> counts;
  for (std::string c; data >> c;) counts.push_back(c);
  std::ofstream cut(dir / "neutron.dat", std::ios::binary);
  cut << head << "\n";
  for (std::size_t i = 0; i < 2828; ++i)
    cut << counts[i] << ((i + 1) % 10 == 0 || i + 1 == 2828 ? "\n" : " ");
  cut.close();
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  std::istringstream out(Bytes(dir / "pbso4.out"));
  bool in_table = false, last_peak = false;
  int listed = 0;
  double sum_obs = 0.0, sum_diff = 0.0, rb = -1.0;
  while (std::getline(out, line)) {
    if (line.rfind("   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF", 0) == 0)
      in_table = true;
    if (line.rfind(" => Bragg R-factor: ", 0) == 0) rb = std::stod(line.substr(20));
    if (!in_table) continue;
    std::istringstream w(line);
    int no, code, h, k, l, mult;
    double hw, eta, tt, icalc, iobs;
    if (!(w >> no >> code >> h >> k >> l >> mult >> hw >> eta >> tt >> icalc >> iobs)) {
      if (!line.empty() && line.find("No.") == std::string::npos) in_table = false;
      continue;
    }
    EXPECT_EQ(no, ++listed) << line;
    EXPECT_GE(icalc, 0.0) << line;
    if (h == 8 && k == 2 && l == 0) {
      last_peak = true;
      EXPECT_GT(icalc, 10.0) << line;
      EXPECT_LT(icalc, 2.0 * iobs) << line;
    }
    sum_obs += iobs;
    sum_diff += std::abs(iobs - icalc);
  }
  EXPECT_TRUE(last_peak);
  EXPECT_EQ(listed, 198);
  EXPECT_NEAR(rb, 100.0 * sum_diff / sum_obs, 0.05);
}

// Rpa 2 and Hkl 1: the run-record file closes with the Bragg R-factors of
// the phase, and the saved-results file and the reflection file hold every
// reflection of the pattern with the intensities of the listing's table;
// the rewritten file runs again.
TEST_F(PbSO4_Run, RunRecordSavedResultsAndReflectionFile) {
  std::string pcr = Bytes(dir / "pbso4.pcr");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\n   0   1   0   0   0   0\n", "\n   0   1   0   2   0   0\n"},
        {"   0   0   1   0   0   0   3   0   0   0   0", "   0   0   1   0   0   0   3   0   1   0   0"}}) {
    ASSERT_NE(pcr.find(from), std::string::npos);
    pcr.replace(pcr.find(from), from.size(), to);
  }
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string rpa = Bytes(dir / "pbso4.rpa");
  const std::string end = std::string(80, '-') + "\n";
  ASSERT_GT(rpa.size(), end.size());
  EXPECT_EQ(rpa.substr(rpa.size() - end.size()), end);
  EXPECT_NE(rpa.find("\nBRAG1    4.0"), std::string::npos);
  // Observed intensities of the listing's table by reflection number.
  std::vector<std::string> table;
  {
    std::istringstream out(Bytes(dir / "pbso4.out"));
    bool in = false;
    for (std::string line; std::getline(out, line);) {
      if (line.find("StrFactor^2") != std::string::npos) in = true;
      std::istringstream w(line);
      std::vector<std::string> words{std::istream_iterator<std::string>(w), {}};
      if (in && words.size() == 15 && words[0] == std::to_string(table.size() + 1)) table.push_back(line);
    }
  }
  std::istringstream sav(Bytes(dir / "pbso4.sav"));
  std::string line;
  std::getline(sav, line);
  EXPECT_EQ(line.rfind(" PbSO4 (anglesite), D1A neutron data", 0), 0u) << line;
  std::getline(sav, line);
  EXPECT_EQ(line, "       1       0    0.00");
  std::size_t n = 0;
  while (std::getline(sav, line) && line != "-100") {
    ASSERT_LT(n, table.size());
    int h, k, l, m;
    double iobs;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d %lf", &h, &k, &l, &m, &iobs), 5) << line;
    std::istringstream w(table[n++]);
    int no, code, th, tk, tl, tm;
    double hw, eta, tt, icalc, tiobs;
    w >> no >> code >> th >> tk >> tl >> tm >> hw >> eta >> tt >> icalc >> tiobs;
    const bool same = h == th && k == tk && l == tl && m == tm;
    EXPECT_TRUE(same) << line << "\n" << table[n - 1];
    EXPECT_NEAR(iobs, tiobs, 0.051) << line;
  }
  EXPECT_EQ(line, "-100");
  EXPECT_EQ(n, table.size());
  std::istringstream hkl(Bytes(dir / "pbso4.hkl"));
  for (int skip = 0; skip < 3; ++skip) std::getline(hkl, line);
  EXPECT_EQ(line, " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic");
  n = 0;
  while (std::getline(hkl, line) && line != "        ") {
    ASSERT_LT(n, table.size());
    int code, h, k, l, m;
    double d, tt, hw, iobs, icalc;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d %d %lf %lf %lf %lf %lf", &code, &h, &k, &l, &m, &d, &tt,
                          &hw, &iobs, &icalc),
              10)
        << line;
    std::istringstream w(table[n++]);
    int no, tcode, th, tk, tl, tm;
    double thw, eta, ttt, ticalc, tiobs;
    w >> no >> tcode >> th >> tk >> tl >> tm >> thw >> eta >> ttt >> ticalc >> tiobs;
    EXPECT_TRUE(h == th && k == tk && l == tl && m == tm) << line << "\n" << table[n - 1];
    EXPECT_EQ(iobs, tiobs) << line;
    EXPECT_EQ(icalc, ticalc) << line;
  }
  EXPECT_EQ(line, "        ");
  EXPECT_EQ(n, table.size());
  const Result again = Run();
  EXPECT_EQ(again.status, 0) << again.screen;
}

// The rewritten control file reads back to the same model: a calculation
// (Job 3) from it, which moves nothing, rewrites every line of the model to
// the same bytes; only the lines a calculation sets itself differ (cycles,
// refined parameters, the R_Bragg comment, the profile kind of the phase)
// and the Chi2 line, which a calculation does not form.
TEST_F(PbSO4_Run, RewrittenFileReadsBackToTheSameModel) {
  ASSERT_EQ(Run().status, 0);
  std::string refined = Bytes(dir / "pbso4.pcr");
  const std::string job1 = "   1   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
  ASSERT_NE(refined.find(job1), std::string::npos);
  refined.replace(refined.find(job1), 4, "   3");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << refined;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  std::vector<std::string> before, after;
  for (auto [text, lines] : {std::pair{refined, &before}, std::pair{Bytes(dir / "pbso4.pcr"), &after}}) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("! Current global Chi2", 0) != 0) lines->push_back(l);
  }
  ASSERT_EQ(before.size(), after.size());
  int differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++differing;
    const bool expected = i + 1 < before.size() &&
                          (before[i].rfind(" 15  0.10", 0) == 0 ||
                           before[i].find("!Number of refined parameters") != std::string::npos ||
                           before[i].rfind("!  Data for PHASE number:", 0) == 0 ||
                           before[i - 1].rfind("!Irf Npr Jtyp", 0) == 0);
    EXPECT_TRUE(expected) << before[i] << "\n" << after[i];
  }
  EXPECT_EQ(differing, 4);
}

// The save rule compares the end of the run with its start, not with the
// Chi2 line of the file: a file whose line claims a far better fit than the
// run reaches is still rewritten when the run has improved its own model.
TEST_F(PbSO4_Run, SaveRuleComparesWithTheRunsInitialChi2) {
  std::string pcr = Bytes(dir / "pbso4.pcr");
  pcr.insert(pcr.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =      0.0100\n");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_FALSE(fs::exists(dir / "pbso4.new"));
  EXPECT_EQ(r.screen.find("not saved to the current PCR file"), std::string::npos) << r.screen;
  EXPECT_GT(Read_Model().chi2, 0.1f);  // the run's own Chi2 line
}

// A limits line on the occupancy of Pb, started too low: every cycle stops
// it at its upper limit and lists it, and the rewritten control file holds
// the limit with the limits line.
TEST_F(PbSO4_Run, LimitsLineClipsAnOccupancy) {
  std::string pcr = Bytes(dir / "pbso4.pcr");
  const std::pair<std::string, std::string> edits[] = {
      {"\n   1   0   0   0   0   0   0\n", "\n   1   0   0   1   0   0   0\n"},
      {"      31    !Number", "      32    !Number"},
      {"  1.40000   0.50000", "  1.40000   0.40000"},
      {"    91.00   101.00      0.00", "    91.00   101.00    321.00"}};
  for (const auto& [from, to] : edits) {
    ASSERT_NE(pcr.find(from), std::string::npos) << from;
    pcr.replace(pcr.find(from), from.size(), to);
  }
  pcr += "! Limits for selected parameters :\n  32    0.300000    0.450000    0.0000   0  Occ_Pb\n";
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string out = Bytes(dir / "pbso4.out");
  EXPECT_NE(out.find("  -> Parameter no.:   32 Limits:     0.3000    0.4500"), std::string::npos);
  const std::string clipped =
      " => WARNING!! the following parameters have gone out of limits!\n\n"
      "  -> Parameter no.:  32 Fixed to:     0.4500\n";
  std::size_t listed = 0;
  for (std::size_t at = out.find(clipped); at != std::string::npos; at = out.find(clipped, at + 1)) ++listed;
  // Every cycle and the listing of the model they leave: the occupancy never
  // comes back inside.
  EXPECT_EQ(listed, 16u);
  EXPECT_NE(Bytes(dir / "pbso4.sum").find(clipped), std::string::npos);
  EXPECT_NE(out.find(":           Occ_Pb_ph1    0.44999999    ( +/-"), std::string::npos);
  const std::string rewritten = Bytes(dir / "pbso4.pcr");
  const std::size_t pb = rewritten.find("\nPb ");
  ASSERT_NE(pb, std::string::npos);
  EXPECT_EQ(rewritten.substr(pb + 1 + 51, 8), " 0.45000") << rewritten.substr(pb, 80);
  EXPECT_NE(
      rewritten.find("! Limits for selected parameters :\n  32      0.3000      0.4500      0.0000   0"),
      std::string::npos);
}

TEST_F(PbSO4_Run, FailuresEndNonZeroAndLeaveTheFiles) {
  struct Case {
    const char* what;
    const char* file;  // the file to spoil, or nothing
    std::string from, to;
    const char* prefix;  // shell prefix of the run
    std::vector<const char*> messages;
    // An output that cannot be opened: a folder in its place, or a file
    // made read-only.
    const char* folder = nullptr;
    const char* protect = nullptr;
  };
  const std::string pcr = Bytes(dir / "pbso4.pcr"), dat = Bytes(dir / "neutron.dat");
  const Case cases[] = {
      {"bad number",
       "pbso4.pcr",
       " 1.909000 1.909000",
       " 1.9x9000 1.909000",
       "",
       {"Error reading the PCR file: pbso4.pcr", "line:     18"}},
      {"truncated data", "neutron.dat", dat, dat.substr(0, 9000), "", {"Data file: neutron.dat  line: 149"}},
      // Files may not grow past 3 kB: the rewritten control file cannot be
      // written, nor the profile file or the listing.
      {"failed rewrite",
       nullptr,
       "",
       "",
       "trap '' XFSZ; ulimit -f 3;",
       {"Error writing file: pbso4.pcr", "Error writing the profile file: pbso4.prf"}},
      // Room for the control file but not for the listing and the profile:
      // the control file is not replaced by the refined one.
      {"outputs cut short",
       nullptr,
       "",
       "",
       "trap '' XFSZ; ulimit -f 8;",
       {" => The file pbso4.out could not be written: file too large",
        " => The control file pbso4.pcr is kept as it was: the outputs of the run could not all be written"}},
      {"profile a folder",
       nullptr,
       "",
       "",
       "",
       {"Reason: is a directory",
        " => The control file pbso4.pcr is kept as it was: the outputs of the run could not all be written"},
       "pbso4.prf"},
      {"profile read-only",
       nullptr,
       "",
       "",
       "",
       {"Reason: permission denied",
        " => The control file pbso4.pcr is kept as it was: the outputs of the run could not all be written"},
       nullptr,
       "pbso4.prf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    std::ofstream(dir / "neutron.dat", std::ios::binary) << dat;
    std::string spoiled;
    if (c.file) {
      spoiled = Bytes(dir / c.file);
      const std::size_t at = spoiled.find(c.from);
      ASSERT_NE(at, std::string::npos);
      spoiled.replace(at, c.from.size(), c.to);
      std::ofstream(dir / c.file, std::ios::binary) << spoiled;
    }
    if (c.folder) fs::create_directory(dir / c.folder);
    if (c.protect) {
      std::ofstream(dir / c.protect) << "earlier\n";
      fs::permissions(dir / c.protect,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const Result r = Run(c.prefix);
    if (c.folder) fs::remove(dir / c.folder);
    if (c.protect) {
      EXPECT_EQ(Bytes(dir / c.protect), "earlier\n");
      fs::permissions(dir / c.protect, fs::perms::owner_all);
      fs::remove(dir / c.protect);
    }
    EXPECT_NE(r.status, 0) << r.screen;
    for (const char* m : c.messages) EXPECT_NE(r.screen.find(m), std::string::npos) << m << "\n" << r.screen;
    EXPECT_EQ(Bytes(dir / "pbso4.pcr"), c.file && std::string(c.file) == "pbso4.pcr" ? spoiled : pcr);
    EXPECT_EQ(Bytes(dir / "neutron.dat"), c.file && std::string(c.file) == "neutron.dat" ? spoiled : dat);
  }
}

}  // namespace

// A soft S-O1 distance restraint 0.03 A off the free value pulls the bond to
// its target with a small sigma (the profile, weighed against the restraint
// by the cycle's Chi2 of about 0.85, keeps it some 0.002 A short) and leaves
// the free result with a large one.
TEST_F(PbSO4_Run, DistanceRestraintPullsTheBondToItsTarget) {
  ASSERT_EQ(Run().status, 0);
  // S and the O1 of the cell before it: an orthorhombic cell.
  auto s_o1 = [](const Model& m) {
    const std::vector<float>& s = m.atoms.at("S");
    const std::vector<float>& o = m.atoms.at("O1");
    double d2 = 0.0;
    for (std::size_t c = 0; c < 3; ++c) {
      const double dc = (s[c] - (o[c] - (c == 0 ? 1.0 : 0.0))) * m.cell.at(c);
      d2 += dc * dc;
    }
    return std::sqrt(d2);
  };
  const Model free_model = Read_Model();
  const double free_d = s_o1(free_model);
  ASSERT_GT(free_d, 1.3);
  ASSERT_LT(free_d, 1.6);
  const std::string refined = Bytes(dir / "pbso4.pcr");
  for (const auto& [sigma, target, tolerance] :
       {std::tuple{0.001, free_d + 0.03, 0.003}, std::tuple{1.0, free_d + 0.03, 0.002}}) {
    char line[128];
    std::snprintf(line, sizeof line, "S      O1       1  -1.00000   0.00000   0.00000 %10.5f %10.5f\n",
                  target, sigma);
    ASSERT_NO_FATAL_FAILURE(Write_With_Restraint(refined, "   5   1   0   0", line));
    // Two runs, the second from the rewritten file with its restraint.
    ASSERT_EQ(Run().status, 0);
    const Result r = Run();
    ASSERT_EQ(r.status, 0) << r.screen;
    // The restraint in the listing and the summary.
    for (const char* f : {"pbso4.out", "pbso4.sum"}) {
      const std::string listing = Bytes(dir / f);
      EXPECT_NE(listing.find(" => Distance  restraints:      Dobs     Dcalc  diff/sigma\n"),
                std::string::npos)
          << f;
      EXPECT_NE(listing.find("\n    (S      - O1    ):       "), std::string::npos) << f;
      EXPECT_NE(listing.find(" => Restraints(dist):\n         Sum{W(Dobs-Dcal)**2}/  1 ="), std::string::npos)
          << f;
      EXPECT_NE(listing.find("   Rms=Sqrt{Sum[Dobs-Dcal]**2/  1}="), std::string::npos) << f;
    }
    // The restraint line, whose first word is an atom label, out of the
    // way of the model reader.
    std::string out = Bytes(dir / "pbso4.pcr");
    const std::size_t head = out.find("! Soft distance constraints:");
    ASSERT_NE(head, std::string::npos);
    const std::size_t restraint = out.find('\n', head) + 1;
    out.erase(restraint, out.find('\n', restraint) + 1 - restraint);
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << out;
    const double d = s_o1(Read_Model());
    if (sigma < 0.01)
      EXPECT_NEAR(d, target, tolerance)
          << r.screen.substr(r.screen.size() > 2000 ? r.screen.size() - 2000 : 0);
    else
      EXPECT_NEAR(d, free_d, tolerance);
  }
}

// B(O1) - B(O2) = 0 as a linear restraint of small sigma gives equal B.
TEST_F(PbSO4_Run, LinearRestraintGivesEqualB) {
  std::string pcr = Bytes(dir / "pbso4.pcr");
  const std::size_t options = pcr.find('\n', pcr.find("!Mat Pcr NLI")) + 1;
  ASSERT_EQ(pcr.compare(options, 12, "   0   1   0"), 0);
  pcr.replace(options, 12, "   0   1   1");
  pcr += "B_equal      2  0.0000  0.0001\n 1.0 16 -1.0 19\n";
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const Result r = Run();
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string listing = Bytes(dir / "pbso4.out");
  EXPECT_NE(listing.find(" ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm"),
            std::string::npos);
  EXPECT_NE(listing.find("    - Equation# 1 ->    1.00000*"), std::string::npos);
  EXPECT_NE(listing.find(" => Sum Restraints(linear):"), std::string::npos);
  // The B of O1 and O2 from the rewritten file (the fifth number of the atom line).
  std::istringstream in(Bytes(dir / "pbso4.pcr"));
  std::map<std::string, float> b;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string label, type;
    float x, y, z, biso;
    if ((w >> label >> type >> x >> y >> z >> biso) && (label == "O1" || label == "O2")) b[label] = biso;
  }
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(b["O1"], b["O2"], 0.002f);
  EXPECT_GT(b["O1"], 0.5f);
}

// A soft O1-S-O2 angle restraint half a degree off the free value: reached
// with a sigma of 0.1 degree (through the rewritten file as well), free with
// a large one. (Far stiffer angle restraints converge slowly: the shifts
// oscillate and are halved from cycle to cycle.)
TEST_F(PbSO4_Run, AngleRestraintPullsTheAngleToItsTarget) {
  ASSERT_EQ(Run().status, 0);
  // O1, S + (1, 0, 0) and O2 + (1, 0, 0) in the orthorhombic cell.
  auto angle = [](const Model& m) {
    std::array<double, 3> u{}, v{};
    for (std::size_t c = 0; c < 3; ++c) {
      const double s = m.atoms.at("S")[c] + (c == 0 ? 1.0 : 0.0);
      u[c] = (m.atoms.at("O1")[c] - s) * m.cell.at(c);
      v[c] = (m.atoms.at("O2")[c] + (c == 0 ? 1.0 : 0.0) - s) * m.cell.at(c);
    }
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    return std::acos(dot / std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) *
                                     (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]))) *
           180.0 / M_PI;
  };
  const double free_phi = angle(Read_Model());
  ASSERT_GT(free_phi, 100.0);
  ASSERT_LT(free_phi, 120.0);
  const std::string refined = Bytes(dir / "pbso4.pcr");
  for (const auto& [sigma, expected, tolerance] :
       {std::tuple{0.1, free_phi + 0.5, 0.1}, std::tuple{9.0, free_phi, 0.1}}) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "O1   S    O2      1   1  1.0000 0.0000 0.0000  1.0000 0.0000 0.0000 %7.2f %5.2f\n",
                  free_phi + 0.5, sigma);
    ASSERT_NO_FATAL_FAILURE(Write_With_Restraint(refined, "   5   0   1   0", line));
    ASSERT_EQ(Run().status, 0);
    const Result r = Run();
    ASSERT_EQ(r.status, 0) << r.screen;
    std::string out = Bytes(dir / "pbso4.pcr");
    EXPECT_NE(Bytes(dir / "pbso4.out").find(" => Restraints(Angles):"), std::string::npos);
    const std::size_t head = out.find("! Soft angle constraints:");
    ASSERT_NE(head, std::string::npos);
    const std::size_t restraint = out.find('\n', head) + 1;
    out.erase(restraint, out.find('\n', restraint) + 1 - restraint);
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << out;
    EXPECT_NEAR(angle(Read_Model()), expected, tolerance) << sigma;
  }
}

// The files for outside plotters and the refinement analysis of the run,
// one Prf at a time: the IGOR file in place of the profile file, the plot
// file pairs with a line per point and per reflection, the Grace project
// file with its four sets.
TEST_F(PbSO4_Run, PlotterFilesAndAnalysis) {
  const std::string start = Bytes(dir / "pbso4.pcr");
  const std::string flags = "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1";
  const std::size_t at = start.find(flags);
  ASSERT_NE(at, std::string::npos);
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  for (int prf : {2, 4, 5, 6, 7}) {
    std::string pcr = start;
    pcr.replace(at, flags.size(),
                "   0   0   1   0   0   0   " + std::to_string(prf) + "   0   0   0   1  !-> Patt#: 1");
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    const Result r = Run();
    ASSERT_EQ(r.status, 0) << prf << r.screen;
    if (prf == 2) {
      const std::string igor = Bytes(dir / "pbso4.prf");
      int commands = 0;
      EXPECT_EQ(igor::Igor_Fault(igor, commands), "");
      EXPECT_EQ(commands, 21);  // one phase, no excluded region
    }
    if (prf >= 4 && prf <= 6) {
      EXPECT_EQ(lines(Bytes(dir / "pbso4.pl1")), 2920) << prf;
      EXPECT_GE(lines(Bytes(dir / "pbso4.pl2")), 210) << prf;
    }
    if (prf == 7) {
      const std::string agr = Bytes(dir / "pbso4.agr");
      for (const char* set : {"@target G0.S0", "@target G0.S1", "@target G0.S2", "@target G0.S3"})
        EXPECT_NE(agr.find(set), std::string::npos) << set;
      // A tick per listed reflection: the 201 in the range and the 16 past
      // its end whose peaks may reach into it.
      EXPECT_EQ(lines(agr), 448 + 3 * (2 + 2920) + 2 + 217);
    }
    const std::string sum = Bytes(dir / "pbso4.sum");
    EXPECT_NE(sum.find("       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -"), std::string::npos)
        << prf;
    EXPECT_NE(sum.find(" => Total number of \"independent\" reflections:    201"), std::string::npos) << prf;
  }
}
