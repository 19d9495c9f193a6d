#pragma once
// Shared by the tests that run qd2k on a copy of the PbSO4 example: the
// bytes and the lines of a file, a replacement that must find its text, the
// test's own folder with the example's neutron data and control file, a run
// of the program there (and of a single-crystal job on its intensities),
// the example's model on the X-ray pattern, the calculated profile of a
// column profile file and the final list of refined parameters of a
// listing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"

namespace qd2k_job {

namespace fs = std::filesystem;

inline std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A fresh, empty folder named by the prefix, the test and the process (the
// '/' of a parameterised test's name made '-': one folder, not two).
inline fs::path Fresh_Folder(const std::string& prefix) {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : test)
    if (c == '/') c = '-';
  const fs::path dir = fs::temp_directory_path() / (prefix + test + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A fresh folder with the example's neutron data; pcr receives the
// example's control file.
inline fs::path Job_Folder(const std::string& prefix, std::string& pcr) {
  const fs::path dir = Fresh_Folder(prefix);
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat", dir / "neutron.dat");
  pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  return dir;
}

// The words of a line, split at blanks.
inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream w(line);
  std::vector<std::string> v;
  for (std::string s; w >> s;) v.push_back(s);
  return v;
}

using fixture::Spawn_In;

// qd2k with the arguments (split at blanks) in the folder, its screen in
// qd2k.screen and its keyboard the lines of input; the exit status (-1 when
// it did not exit).
inline int Run(const fs::path& dir, const std::string& args, const std::string& input = "") {
  std::ofstream(dir / "qd2k.input", std::ios::binary) << input;
  std::vector<std::string> argv = Words(args);
  argv.insert(argv.begin(), QS_PROGRAM_PATH);
  const int st = Spawn_In(dir, argv, "qd2k.input", "qd2k.screen");
  return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// qd2k on a single-crystal job in the folder: the control file's text as
// job.pcr beside a copy of the intensity file as job.int; true when it ran
// (a failure shows qd2k's screen).
inline bool Run_Sxtal_Job(const fs::path& dir, const fs::path& data, const std::string& pcr) {
  fs::copy_file(data, dir / "job.int", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  const int rc = Run(dir, "job");
  EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
  return rc == 0;
}

// The calculated column (background included) of a column profile file.
inline std::vector<double> Calculated_Column(const std::string& prf) {
  std::istringstream in(prf);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  // Propagation vectors come as lines before the column titles.
  while (line.find("Ycal") == std::string::npos && std::getline(in, line)) {
  }
  std::vector<double> y;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    double t, obs, cal;
    if (!(w >> t >> obs >> cal) || line.find('(') != std::string::npos) break;
    y.push_back(cal);
  }
  return y;
}

// The example's model on the X-ray data: Cu K-alpha 1 and 2, profile 7
// with S_L and D_L, the U, V, W, Y of an X-ray pattern, fifteen cycles.
inline std::string Xray_Control(const std::string& example, int opt) {
  std::string s = example;
  Replace(s, "\n   1   0   0   0   0   0   0\n",
          "\n   1   0   0   0   0   " + std::to_string(opt) + "   0\n");
  Replace(s, "\n   1   5   0   0   0   0   0   0   0", "\n   0   7   0   0   0   0   0   0   0");
  Replace(s, "\nneutron.dat\n", "\nxray.dat\n");
  Replace(s, " 1.909000 1.909000  0.00000   70.000  8.0000  0.0000  0.0000   30.00",
          " 1.540560 1.544390  0.50000   70.000  8.0000  0.8000  0.0000   40.00");
  Replace(s, "    10.0000   0.050000   155.9500", "    10.0000   0.025000   160.0000");
  Replace(s, "    0.0 1.909000    0.00   0", "    0.0 1.540560    0.00   0");
  Replace(s, "   0   5    1      0      0", "   0   7    0      0      0");
  // Profile 7 has no Shape1: its code goes, and the codes after it move down.
  Replace(s, "  1.5000       0.50000", "  0.0007       0.00000");
  Replace(s, "   241.00000   251.000", "   241.00000     0.000");
  Replace(s, "      31    !Number", "      30    !Number");
  Replace(s, "   0.150000  -0.400000   0.350000   0.000000   0.000000",
          "   0.010000  -0.010000   0.010000   0.000000   0.050000");
  Replace(s, "    261.000    271.000    281.000", "    251.000    261.000    271.000");
  Replace(s, "  291.00000  301.00000  311.00000", "  281.00000  291.00000  301.00000");
  Replace(s, "\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n",
          "\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.03000  0.02000\n");
  return s;
}

// The example's phase given by its four operators and a centre at the
// origin (Isy -1, Nsym Cen Laue MagMat 4 2 3 0) instead of its symbol.
inline std::string Operators_Form(const std::string& example) {
  std::string s = example;
  Replace(s, "\n   5   0   0   0   0   0   0          0.0000   0   0\n",
          "\n   5   0   0   0  -1   0   0          0.0000   0   0\n");
  Replace(s, "P n m a                  <--Space group symbol\n",
          "P n m a                  <--Space group symbol\n!Nsym Cen Laue MagMat\n   4   2   3   0\n"
          "SYMM  x,y,z\nSYMM  -x+1/2,-y,z+1/2\nSYMM  -x,y+1/2,-z\nSYMM  x+1/2,-y+1/2,-z+1/2\n");
  return s;
}

// x y z of the atom lines of a control file by label (the first line of
// each label asked for).
inline std::map<std::string, std::array<double, 3>> Atoms_Of(const std::string& pcr,
                                                             const std::vector<std::string>& labels) {
  std::map<std::string, std::array<double, 3>> out;
  std::istringstream in(pcr);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string label, type;
    std::array<double, 3> x{};
    if (!(w >> label >> type >> x[0] >> x[1] >> x[2])) continue;
    for (const std::string& l : labels)
      if (l == label && !out.count(l)) out[l] = x;
  }
  return out;
}

// The lines of a listing block: those after the head line and the column
// line that follows it, while they are longer than 100 characters.
inline std::vector<std::string> Listing_Block(const std::string& out, const std::string& head) {
  const std::vector<std::string> lines = Lines(out);
  std::vector<std::string> v;
  auto at = std::find(lines.begin(), lines.end(), head);
  if (at == lines.end()) return v;
  for (at += 2; at != lines.end() && at->size() > 100; ++at) v.push_back(*at);
  return v;
}

// One reflection line of the final listing of a single-crystal F2 pattern.
struct Sxtal_Listed {
  std::array<int, 3> hkl{};
  int ivk = 0, code = 0;
  double fobs = 0, fcal = 0, fmag = 0, dsig = 0, corr = 0, stl = 0;
  bool excluded = false;
};

inline std::vector<Sxtal_Listed> Final_Sxtal_Listing(const std::string& out) {
  std::vector<Sxtal_Listed> v;
  for (const std::string& s : Listing_Block(out, " => F2cal= scale*Corr*F2")) {
    Sxtal_Listed l;
    std::istringstream head(s.substr(0, 22));
    head >> l.hkl[0] >> l.hkl[1] >> l.hkl[2] >> l.ivk >> l.code;
    l.fobs = std::stod(s.substr(22, 13));
    l.fcal = std::stod(s.substr(35, 13));
    l.fmag = std::stod(s.substr(48, 14));
    l.dsig = std::stod(s.substr(62, 14));
    l.corr = std::stod(s.substr(76, 12));
    l.excluded = s.substr(88, 5) == " Excl";
    l.stl = std::stod(s.substr(93, 14));
    v.push_back(l);
  }
  return v;
}

// qd2k on a single-crystal job at its model (the data file and the control
// text): every listed F2 is scale times the F2 of the "refl h k l s F2"
// lines of the fixture's expected values.
inline void Expect_Listed_F2_Are_The_Fixtures(const fs::path& dir, const fs::path& data,
                                              const std::string& pcr, const fs::path& expected,
                                              double scale) {
  std::map<std::array<int, 3>, double> f2;
  std::istringstream in(Bytes(expected));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    std::array<int, 3> h{};
    double s = 0, f = 0;
    if ((w >> tag) && tag == "refl" && (w >> h[0] >> h[1] >> h[2] >> s >> f)) f2[h] = f;
  }
  ASSERT_FALSE(f2.empty());
  ASSERT_TRUE(Run_Sxtal_Job(dir, data, pcr));
  const std::vector<Sxtal_Listed> listed = Final_Sxtal_Listing(Bytes(dir / "job.out"));
  ASSERT_EQ(listed.size(), f2.size());
  for (const Sxtal_Listed& l : listed) {
    const auto it = f2.find(l.hkl);
    ASSERT_NE(it, f2.end());
    EXPECT_NEAR(l.fcal, scale * it->second, 2e-4 * l.fcal + 2e-4)
        << l.hkl[0] << " " << l.hkl[1] << " " << l.hkl[2];
  }
}

// One observation line of the final listing of a Laue pattern: a harmonic
// partner has no observed intensity and no difference of its own.
struct Laue_Listed {
  std::array<int, 3> hkl{};
  int code = 0;
  bool partner = false, excluded = false;
  double iobs = 0, ical = 0, imag = 0, r = 0, corr = 0, stl = 0, lambda = 0;
};

// The observation lines of the final listing, in the order of the files.
inline std::vector<Laue_Listed> Final_Laue_Listing(const std::string& out) {
  std::vector<Laue_Listed> v;
  for (const std::string& s : Listing_Block(out, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2")) {
    Laue_Listed l;
    std::istringstream head(s.substr(0, 22));
    int ivk = 0;
    head >> l.hkl[0] >> l.hkl[1] >> l.hkl[2] >> ivk >> l.code;
    l.partner = s.substr(22, 13).find_first_not_of(' ') == std::string::npos;
    if (!l.partner) l.iobs = std::stod(s.substr(22, 13));
    l.ical = std::stod(s.substr(35, 13));
    l.imag = std::stod(s.substr(48, 14));
    if (!l.partner) l.r = std::stod(s.substr(62, 14));
    l.corr = std::stod(s.substr(76, 12));
    l.excluded = s.substr(88, 5) == " Excl";
    std::istringstream tail(s.substr(93));
    tail >> l.stl >> l.lambda;
    v.push_back(l);
  }
  return v;
}

// The value after the text on the first line that holds it.
inline double Value_After(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  if (at == std::string::npos) return NAN;
  return std::stod(text.substr(at + what.size(), 12));
}

// h k l -> F2 of the reflection records of an integrated-intensity file.
inline std::map<std::array<int, 3>, double> Int_Records(const fs::path& file) {
  std::map<std::array<int, 3>, double> v;
  for (const std::string& line : Lines(Bytes(file))) {
    if (line.empty() || line[0] == '!' || line.find('(') != std::string::npos) continue;
    std::istringstream w(line);
    std::array<int, 3> h{};
    double f = 0, s = 0;
    int code = 0;
    if (w >> h[0] >> h[1] >> h[2] >> f >> s >> code) v[h] = f;
  }
  return v;
}

// A single-crystal refinement control file turned into a simulation: Cry
// 4, no refined parameter (every code line cleared), 2theta from 5 to 60
// degrees, and the single-crystal controls after the phases (the
// wavelength given in F8.4, F2) in place of the plot lines.
inline std::string Simulation_Pcr(const std::string& refined, const std::string& lambda) {
  std::string out;
  const std::vector<std::string> lines = Lines(refined);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.find("Pattern to plot") != std::string::npos) break;  // the controls come before it
    const std::string before = i > 0 ? lines[i - 1] : "";
    if (before.rfind("!Job", 0) == 0) {
      std::vector<std::string> w = Words(line);
      w.at(14) = "4";
      line.clear();
      for (const std::string& s : w) line += std::string(4 - std::min<std::size_t>(4, s.size()), ' ') + s;
    } else if (before.rfind("!NCY", 0) == 0) {
      const std::vector<std::string> w = Words(line);
      line = " " + w.at(0) + "  " + w.at(1) +
             "  1.00  1.00  1.00  1.00      5.0000   0.100000    60.0000   0.000   0.000";
    } else if (line.find("!Number of refined parameters") != std::string::npos) {
      line = "       0    !Number of refined parameters";
    } else {
      // Code lines hold only multiples of ten with two decimals.
      const std::vector<std::string> w = Words(line);
      bool codes = !w.empty();
      for (const std::string& s : w) codes = codes && s.size() >= 4 && s.compare(s.size() - 3, 3, ".00") == 0;
      if (codes)
        for (char& c : line)
          if (c >= '1' && c <= '9') c = '0';
    }
    out += line + '\n';
  }
  return out + "!  Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n" + "  " + lambda +
         "       0       0   0.00000   0.00000    0\n";
}

struct Estimate {
  double value = 0.0, sigma = 0.0;
};

// Name -> value and sigma of the lines "->  Parameter number n : name value
// ( +/- sigma )" of a listing.
inline std::map<std::string, Estimate> Final_Parameters(const fs::path& listing) {
  std::map<std::string, Estimate> v;
  std::istringstream in(Bytes(listing));
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("->  Parameter number");
    const std::size_t pm = line.find("( +/-");
    if (at == std::string::npos || pm == std::string::npos) continue;
    std::istringstream w(line.substr(line.find(':', at) + 1));
    std::string name;
    Estimate e;
    w >> name >> e.value;
    e.sigma = std::stod(line.substr(pm + 5));
    v[name] = e;
  }
  return v;
}

// The abscissae and counts of a data file of X, Y, sigma columns after six
// comment lines.
inline std::vector<std::pair<double, double>> Data_Columns(const fs::path& file) {
  std::istringstream in(Bytes(file));
  std::vector<std::pair<double, double>> v;
  std::string line;
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  double t, y, s;
  while (in >> t >> y >> s) v.push_back({t, y});
  return v;
}

// The calculated column of the profile file in dir equals the counts of the
// data file there (of the given number of points) to 1e-4 of their largest.
inline void Expect_Calculated_Equals_Data(const fs::path& dir, const std::string& data, std::size_t points,
                                          const std::string& prf = "pbso4.prf") {
  const std::vector<std::pair<double, double>> want = Data_Columns(dir / data);
  ASSERT_EQ(want.size(), points);
  double top = 0.0;
  for (const auto& [t, y] : want) top = std::max(top, y);
  const std::vector<double> got = Calculated_Column(Bytes(dir / prf));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i].second, 1e-4 * top) << "x = " << want[i].first;
}

// Every parameter of the model refined, within rel times its value plus abs.
inline void Expect_Near_Model(const std::map<std::string, Estimate>& got,
                              const std::map<std::string, double>& model, double rel, double abs = 0.0) {
  ASSERT_EQ(got.size(), model.size());
  for (const auto& [name, v] : model) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_NEAR(got.at(name).value, v, rel * std::fabs(v) + abs) << name;
  }
}

// The "param name value" lines of an expected-values fixture.
inline std::map<std::string, double> Model_Params(const fs::path& fixture) {
  std::map<std::string, double> m;
  std::istringstream in(Bytes(fixture));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag, name;
    double v = 0;
    if ((w >> tag >> name >> v) && tag == "param") m[name] = v;
  }
  return m;
}

// A single-crystal example refined in dir as job: its data file and its
// control file, run to a hundredth of a sigma; the final parameters (none
// when the run fails).
inline std::map<std::string, Estimate> Refine_Sxtal_Example(const fs::path& dir, const fs::path& data,
                                                            const fs::path& pcr_file) {
  std::string pcr = Bytes(pcr_file);
  Replace(pcr, "\n 15  0.10", "\n 30  0.01");
  if (!Run_Sxtal_Job(dir, data, pcr)) return {};
  return Final_Parameters(dir / "job.out");
}

// Every parameter of the model refined, with a sigma, within three sigmas
// of its model value.
inline void Expect_Within_Three_Sigma(const std::map<std::string, Estimate>& got,
                                      const std::map<std::string, double>& model) {
  ASSERT_EQ(got.size(), model.size());
  for (const auto& [name, v] : model) {
    ASSERT_TRUE(got.count(name)) << name;
    const Estimate& e = got.at(name);
    EXPECT_GT(e.sigma, 0.0) << name;
    EXPECT_LE(std::abs(e.value - v), 3.0 * e.sigma) << name << " " << e.value << " +/- " << e.sigma;
  }
}

// The example's control file with the distance, angle and bond-valence
// calculation of its phase: Jdi 3 (distances, angles and their CIF), the
// ions Pb+2, S+6 and O-2 as the species of the atoms, distances to 3.2 A
// and angles to 3.0 A.
inline void Add_Distances(std::string& pcr) {
  Replace(pcr, "   5   0   0   0   0   0   0          0.0000   0   0",
          "   5   0   0   0   0   0   0          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n"
          "   0   3   0   0   0   0   0");
  for (const auto& [atom, spc] : std::vector<std::pair<std::string, char>>{{"Pb     PB ", '1'},
                                                                           {"S      S  ", '2'},
                                                                           {"O1     O  ", '3'},
                                                                           {"O2     O  ", '3'},
                                                                           {"O3     O  ", '3'}}) {
    const std::size_t a = pcr.find("\n" + atom);
    ASSERT_NE(a, std::string::npos) << atom;
    pcr[pcr.find('\n', a + 1) - 1] = spc;
  }
  Replace(pcr, "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n",
          "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
          "!  Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.2000   3.0000  BVS\n"
          "!   N_cations   N_anions  Tolerance(%)\n   2   1  20.00\n!Cations\nPB+2 S+6\n!Anions\nO-2\n");
}

// The model of the antiferromagnet of examples/afm_domains_sxtal (its
// control file) of kind jbt, the moment of its iron atoms refined (code 11
// on Fe1, -11 on Fe2): moments along a as components (10) or in spherical
// form, the modulus with phi 0 and theta 90 (-10).
inline void Afm_Moment_Refined(std::string& pcr, const std::string& jbt) {
  Replace(pcr, " 1.0  10   4  ", " 1.0 " + std::string(3 - jbt.size(), ' ') + jbt + "   4  ");
  const std::string theta = jbt == "-10" ? "  90.00000" : "   0.00000";
  for (const std::string m : {"     4.00000", "    -4.00000"}) {
    const std::string line = m + "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n        0.00";
    const std::string code = m[4] == '-' ? "      -11.00" : "       11.00";
    Replace(pcr, line, m + "   0.00000" + theta + "   0.00000   0.00000   0.00000   0.00000\n" + code);
  }
}

}  // namespace qd2k_job
