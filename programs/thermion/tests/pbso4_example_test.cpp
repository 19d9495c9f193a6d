// thermion run on copies of the PbSO4 example: the fixed-seed search finds
// the structure, a multi-configuration run writes its solutions, and the
// failures of a run end as the program says, with the keyboard closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/symmetry/operators.hpp"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a search for expected text then fails as
// not found instead of throwing.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test's name and the process number keep parallel runs apart. A second call in one test gets
// the same path and empties it first, so results of an earlier run cannot be mistaken for new
// ones, and the earlier folder is gone. An empty job_text copies the example's job unchanged.
fs::path Example_Folder(const std::string& job_text = "") {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const fs::path dir = fs::temp_directory_path() / ("thermion-" + test + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_thermion";
  fs::copy_file(example / "pbso4.hkl", dir / "pbso4.hkl");
  if (job_text.empty())
    fs::copy_file(example / "pbso4.vdf", dir / "pbso4.vdf");
  else
    std::ofstream(dir / "pbso4.vdf", std::ios::binary) << job_text;
  return dir;
}

// thermion in the folder with the arguments, the keyboard at its end at once;
// the exit status (-1 when it did not exit).
int Run_Thermion(const fs::path& dir, std::vector<std::string> args) {
  // An empty file as standard input makes a prompt meet the end of input at once, so no run can
  // hang waiting for a key.
  std::ofstream(dir / "keyboard", std::ios::binary) << "";
  args.insert(args.begin(), QS_PROGRAM_PATH);
  const int st = fixture::Spawn_In(dir, args, "keyboard", "screen");
  // A run ended by a signal has no exit status; -1 keeps it apart from the status 1 that the
  // failure tests expect.
  return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The example's job as text, which the tests change with Replace before they write it into a
// folder of their own.
std::string Example_Job() { return Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4_thermion/pbso4.vdf"); }

// Changes the first occurrence only and fails the test when there is none, so a test cannot
// silently run the unchanged job. The ASSERT leaves this function alone: the caller goes on with
// the text as it was.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The reference structure: labels with fractional coordinates, and the operators that generate
// their images. In an operator, entry 3 * i + j is row i, column j of the rotation and entry 9 + i
// is the translation along axis i.
struct Known {
  std::vector<std::pair<std::string, std::array<double, 3>>> atoms;
  std::vector<std::array<double, 12>> ops;  // rotation rows, then translation
};

// Each line begins with a word telling its kind; lines that are neither "atom" nor "op" are passed
// over.
Known Read_Known() {
  Known k;
  std::ifstream in(fs::path(QS_TEST_DATA) / "pbso4_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "atom") {
      std::string label;
      std::array<double, 3> x{};
      w >> label >> x[0] >> x[1] >> x[2];
      k.atoms.emplace_back(label, x);
    } else if (kind == "op") {
      std::array<double, 12> op{};
      for (double& v : op) w >> v;
      k.ops.push_back(op);
    }
  }
  return k;
}

// The shortest distance in angstrom (orthorhombic cell) from x to any
// image of y under the group, with the origin shifted by t.
double Distance(const std::array<double, 3>& x, const std::array<double, 3>& y, const Known& k,
                const std::array<double, 3>& t, const std::array<float, 3>& cell) {
  double best = 1e9;
  for (const auto& op : k.ops) {
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
      double g = op[9 + i] + t[static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j) g += op[3 * i + j] * y[static_cast<std::size_t>(j)];
      double d = x[static_cast<std::size_t>(i)] - g;
      // Takes the nearest lattice image along each axis: a difference of 0.9 becomes -0.1, which
      // on an 8.482 axis is 0.848 angstrom. Rounding the axes one by one finds the shortest vector
      // because they are at right angles.
      d -= std::round(d);
      d2 += d * d * cell[static_cast<std::size_t>(i)] * cell[static_cast<std::size_t>(i)];
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

// The largest misfit of the solution against the known structure for the
// best of the origins of P n m a, O1 and O2 taken either way.
double Misfit(const vdl::atoms::Atom_List& sol, const vdl::cell::Cell_Type& cell) {
  const Known k = Read_Known();
  double best = 1e9;
  for (int shift = 0; shift < 8; ++shift)
    for (const bool swap : {false, true}) {
      // The three bits of shift choose 0 or 1/2 along each axis, which covers eight origins: shift
      // 5, binary 101, gives (0.5, 0, 0.5).
      const std::array<double, 3> t{0.5 * (shift & 1), 0.5 * ((shift >> 1) & 1), 0.5 * ((shift >> 2) & 1)};
      // One origin and one labelling have to serve all atoms at once. The largest distance is
      // therefore taken within a trial and the smallest of these over the trials; choosing the
      // best origin atom by atom would hide wrong relative positions.
      double worst = 0.0;
      for (std::size_t a = 0; a < k.atoms.size(); ++a) {
        std::string label = k.atoms[a].first;
        if (swap && label == "O1")
          label = "O2";
        else if (swap && label == "O2")
          label = "O1";
        for (int32_t i = 0; i < sol.N_Atoms; ++i) {
          const auto& s = sol.Atoms[static_cast<std::size_t>(i)];
          if (s.Label != label) continue;
          const std::array<double, 3> x{s.Coords[0], s.Coords[1], s.Coords[2]};
          worst = std::max(worst, Distance(x, k.atoms[a].second, k, t, cell.Cell_Lengths));
        }
      }
      best = std::min(best, worst);
    }
  return best;
}

// The _gen.cif of a run, read by the library's CIF reader, holds the cell,
// group and atoms that gemmi reads from the committed copy of the example's
// file (tools/thermion/gen_cif_atoms.py).
void Expect_Gemmi_Atoms(const fs::path& cif) {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  vdl::structure_io::Read_Crystal_Structure(cif.string(), cell, group, atoms, "CIF");
  ASSERT_FALSE(vdl::structure_io::Err_Formats) << vdl::structure_io::Err_Formats_Mess;
  std::ifstream in(fs::path(QS_TEST_DATA) / "pbso4_gen_atoms.txt");
  // Counts the atom lines and is also the index of the next atom, so the CIF has to list its atoms
  // in the order of the reference file.
  int32_t n = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "cell") {
      for (std::size_t i = 0; i < 3; ++i) {
        float v = 0.0f;
        w >> v;
        EXPECT_NEAR(cell.Cell_Lengths[i], v, 1e-4f) << i;
      }
      for (std::size_t i = 0; i < 3; ++i) {
        float v = 0.0f;
        w >> v;
        EXPECT_NEAR(cell.Cell_Angles[i], v, 1e-4f) << i;
      }
    } else if (kind == "group") {
      std::string rest;
      std::getline(w, rest);
      // The symbol itself holds spaces, so the multiplicity is what follows the last one. For " P
      // n m a 8" the last space is at 8, substr(1, 7) gives "P n m a" and the rest gives 8.
      const std::size_t last = rest.find_last_of(' ');
      EXPECT_EQ(group.HM_Symbol, rest.substr(1, last - 1));
      EXPECT_EQ(group.General_Multiplicity, std::stoi(rest.substr(last + 1)));
    } else if (kind == "atom") {
      // Stops before the index below could run past the atoms that were read.
      ASSERT_LT(n, atoms.N_Atoms) << line;
      const auto& a = atoms.Atoms[static_cast<std::size_t>(n++)];
      std::string label;
      std::array<float, 3> x{};
      w >> label >> x[0] >> x[1] >> x[2];
      EXPECT_EQ(a.Label, label);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a.Coords[i], x[i], 1e-5f) << label << " " << i;
    }
  }
  // Without this count, a reference file that is missing or has no atom lines would leave nothing
  // compared.
  EXPECT_EQ(n, 5);
  EXPECT_EQ(atoms.N_Atoms, n);
}

TEST(Pbso4Example, FixedSeedFindsTheStructure) {
  const fs::path dir = Example_Folder();
  // The job is named with its extension here, while the other tests leave it off, so both ways of
  // naming it are run.
  ASSERT_EQ(Run_Thermion(dir, {"pbso4.vdf"}), 0) << Bytes(dir / "screen");
  const std::string screen = Bytes(dir / "screen");
  EXPECT_NE(screen.find(" Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES"), std::string::npos);
  EXPECT_NE(screen.find(" => Press <Enter> to finish ..."), std::string::npos);

  // The solution reads back; its title carries the cost C0 in percent.
  const std::string sol = Bytes(dir / "pbso4_sol.vdf");
  const std::size_t at = sol.find("cost=");
  ASSERT_NE(at, std::string::npos);
  // The 5 skips the length of "cost="; stod then reads the number and stops at the first character
  // that is not part of it.
  EXPECT_LT(std::stod(sol.substr(at + 5)), 1.0);
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  vdl::structure_io::Read_Crystal_Structure((dir / "pbso4_sol.vdf").string(), cell, group, atoms, "VDF");
  ASSERT_FALSE(vdl::structure_io::Err_Formats) << vdl::structure_io::Err_Formats_Mess;
  ASSERT_EQ(atoms.N_Atoms, 5);
  // A low cost alone does not prove the positions right, so they are also held against the known
  // structure, with no atom more than 0.05 angstrom away.
  EXPECT_LT(Misfit(atoms, cell), 0.05);

  const std::string out = Bytes(dir / "pbso4.out");
  EXPECT_NE(out.find("= Final Cost of minimized functions ="), std::string::npos);
  EXPECT_NE(out.find("SIMULATED ANNEALING STATE VECTOR: FINAL STATE"), std::string::npos);
  Expect_Gemmi_Atoms(dir / "pbso4_gen.cif");
  const std::string vesta = Bytes(dir / "pbso4.vesta");
  EXPECT_NE(vesta.find("IMPORT_STRUCTURE\npbso4_gen.cif\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "pbso4.qst"));  // no viewer commands
}

TEST(Pbso4Example, OneOfTenSeedsFindsTheStructure) {
  // The ten full searches run only when the environment variable is set, and are otherwise
  // reported as skipped rather than passed.
  if (!std::getenv("QS_LONG_TESTS")) GTEST_SKIP() << "ten annealing runs: set QS_LONG_TESTS to run them";
  int found = 0;
  for (int seed = 21; seed <= 30; ++seed) {
    std::string job = Example_Job();
    // The text must match the example's line to the space, or Replace fails the test.
    Replace(job, "SeedVal  7", "SeedVal  " + std::to_string(seed));
    const fs::path dir = Example_Folder(job);
    ASSERT_EQ(Run_Thermion(dir, {"pbso4"}), 0) << Bytes(dir / "screen");
    const std::string sol = Bytes(dir / "pbso4_sol.vdf");
    // Uses the same bar as the fixed-seed test, a cost below 1 percent.
    if (std::stod(sol.substr(sol.find("cost=") + 5)) < 1.0) ++found;
  }
  // An annealing can settle in a local minimum, so one success among the ten seeds is enough.
  EXPECT_GE(found, 1);
}

TEST(Pbso4Example, FourConfigurationsWithLocalOptimisation) {
  std::string job = Example_Job();
  // The second field is the number of configurations, raised from 1 to 4, and the third is cut
  // from 40 to 10. With 12 temperatures in place of 120, the four searches stay short.
  Replace(job, "Algor_T  0  1  40", "Algor_T  0  4  10");
  Replace(job, "TemParM  20.0  0.9  120", "TemParM  20.0  0.8  12");
  job += "LOCAL_OPT\nQST_CMD  box -0.1 1.1 -0.1 1.1 -0.1 1.1; conn S O 0.0 1.8; poly S\n";
  const fs::path dir = Example_Folder(job);
  ASSERT_EQ(Run_Thermion(dir, {"pbso4"}), 0) << Bytes(dir / "screen");
  // Each configuration writes a numbered solution of its own. A missing file reads as empty text
  // and fails the search, so this checks that the files exist too.
  for (const char* f : {"pbso4_sol01.vdf", "pbso4_sol02.vdf", "pbso4_sol03.vdf", "pbso4_sol04.vdf"})
    EXPECT_NE(Bytes(dir / f).find("found by SimAnneal_MultiConf,  cost="), std::string::npos) << f;
  EXPECT_NE(Bytes(dir / "pbso4.out").find("Cost# 4:"), std::string::npos);
  const std::string qst = Bytes(dir / "pbso4.qst");
  // Searching backwards from position 0 can match only at the start, so the title has to open the
  // file.
  EXPECT_EQ(qst.rfind("TITLE  QST-file generated with Write_QST\n", 0), 0u);
  EXPECT_NE(qst.find("\n conn S O 0.0 1.8\n poly S\n!\n"), std::string::npos);  // pieces as written
  const std::string vesta = Bytes(dir / "pbso4.vesta");
  // The box and the bond of the QST_CMD line must reach the .vesta file as well, in that file's
  // own layout.
  EXPECT_NE(vesta.find("\n -0.1 1.1 -0.1 1.1 -0.1 1.1\n"), std::string::npos);
  EXPECT_NE(vesta.find("\n  1  S O 0.0 1.8  0  1  1  0  1\n"), std::string::npos);
  EXPECT_NE(vesta.find("POLYS  1"), std::string::npos);
}

TEST(Pbso4Example, RestraintFileNamedAsWritten) {
  std::string job = Example_Job();
  // Adds a weighted distance term, so that the restraint file is needed for the cost and shows in
  // the listing.
  Replace(job, "Optimize  F2obs-F2cal  1.0",
          "Optimize  F2obs-F2cal  1.0  dis-restr 0.1\nRESTR_FILE  Restr.Txt");
  Replace(job, "TemParM  20.0  0.9  120", "TemParM  20.0  0.9  2");
  const fs::path dir = Example_Folder(job);
  // The mixed case is the point: where file names are case-sensitive, a name folded to one case
  // would not find this file.
  std::ofstream(dir / "Restr.Txt") << "DFIX 1.47 0.02 S O1 S O2\n";
  ASSERT_EQ(Run_Thermion(dir, {"pbso4"}), 0) << Bytes(dir / "screen");
  const std::string out = Bytes(dir / "pbso4.out");
  EXPECT_NE(out.find("Cost(dis-restr)"), std::string::npos);
  EXPECT_NE(out.find("   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma"), std::string::npos);
  // The screen is where a file that cannot be read would be named, so silence about it is part of
  // the check.
  EXPECT_EQ(Bytes(dir / "screen").find("Restr.Txt"), std::string::npos) << Bytes(dir / "screen");
}

// A job run from another folder reads the files it names beside it, else
// from the current folder, and writes its results beside it; the scene
// file names the CIF beside it, without the job's folder.
TEST(Pbso4Example, AJobInAnotherFolderFindsItsFilesBesideIt) {
  // The restraint file is added to the job so that two files named in it have to be found, the
  // reflections and the restraints.
  std::string job = Example_Job();
  Replace(job, "Optimize  F2obs-F2cal  1.0",
          "Optimize  F2obs-F2cal  1.0  dis-restr 0.1\nRESTR_FILE  restr.txt");
  Replace(job, "TemParM  20.0  0.9  120", "TemParM  20.0  0.9  2");
  const struct {
    const char* hkl;    // where the reflections are
    // The first case puts both files beside the job, the second leaves them in the current folder.
    // The dot in v1.2 also tries the handling of the job's name, since cutting it at the first dot
    // would lose the rest of the path.
    const char* restr;  // where the restraints are
  } cases[] = {{"v1.2/pbso4.hkl", "v1.2/restr.txt"}, {"pbso4.hkl", "restr.txt"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.hkl);
    const fs::path dir = Example_Folder(job);
    fs::create_directories(dir / "v1.2");
    fs::rename(dir / "pbso4.vdf", dir / "v1.2/pbso4.vdf");
    // In the second case both names are the same and the rename changes nothing.
    fs::rename(dir / "pbso4.hkl", dir / k.hkl);
    std::ofstream(dir / k.restr) << "DFIX 1.47 0.02 S O1 S O2\n";
    ASSERT_EQ(Run_Thermion(dir, {"v1.2/pbso4"}), 0) << Bytes(dir / "screen");
    for (const char* name : {"pbso4.out", "pbso4_sol.vdf", "pbso4_gen.cif", "pbso4.vesta"}) {
      EXPECT_TRUE(fs::exists(dir / "v1.2" / name)) << name;
      // Results must not appear in the current folder, even when the input files were read from
      // there.
      EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    EXPECT_NE(Bytes(dir / "v1.2/pbso4.out").find("Cost(dis-restr)"), std::string::npos);
    const std::string scene = Bytes(dir / "v1.2/pbso4.vesta");
    // The line break directly before the name shows that no folder precedes it.
    EXPECT_NE(scene.find("\npbso4_gen.cif"), std::string::npos) << scene;
  }
}

// A cost that is not a number stops the annealing where it is met, one
// configuration or several: the screen names the cost, its term and the
// field it comes from, the run ends in error and writes no solution,
// structure or viewer file; its listing ends with why it stopped.
TEST(Pbso4Example, ACostThatIsNotANumberStopsTheSearch) {
  for (const bool several : {false, true}) {
    SCOPED_TRACE(several ? "four configurations" : "one configuration");
    std::string job = Example_Job();
    // An occupancy of 1E19 still fits a single-precision real, but squares of structure factors of
    // that size soon do not: 2E19 squared is 4E38, past the limit of about 3.4E38. The sum is then
    // not finite and no scale can be formed from it.
    Replace(job, "Atom Pb   Pb   0.50000 0.25000 0.50000 1.48000 0.50000",
            "Atom Pb   Pb   0.50000 0.25000 0.50000 1.48000 1.0E+19");
    if (several) Replace(job, "Algor_T  0  1  40", "Algor_T  0  4  10");
    // Asks for viewer output, so that its absence below comes from the stop and not from a job
    // that never wanted it.
    job += "QST_CMD  box -0.1 1.1 -0.1 1.1 -0.1 1.1\n";
    const fs::path dir = Example_Folder(job);
    EXPECT_EQ(Run_Thermion(dir, {"pbso4"}), 1);
    const std::string screen = Bytes(dir / "screen");
    for (const char* named :
         {" => The cost F2obs-F2cal of a configuration is not a number (NaN): the annealing stops",
          "    The configuration: ", " => The value of the cost term f2obs-f2cal is not a number",
          "the largest field is Occ of Pb, 1.0000E+19"}) {
      EXPECT_NE(screen.find(named), std::string::npos) << named << "\n" << screen;
    }
    EXPECT_EQ(screen.find("NT:"), std::string::npos) << screen;  // no temperature of NaN listed
    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator(dir)) files.push_back(f.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with the full expected set.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"keyboard", "pbso4.hkl", "pbso4.out", "pbso4.vdf", "screen"}));
    const std::string listing = Bytes(dir / "pbso4.out");
    // Looks in the last 2000 bytes only, since the reason has to stand at the end. A shorter
    // listing is searched from its start, as the unsigned subtraction would wrap.
    EXPECT_NE(listing.find("is not a number", listing.size() > 2000 ? listing.size() - 2000 : 0),
              std::string::npos)
        << listing;
  }
}

TEST(Pbso4Example, FailuresEndAsTheProgramSays) {
  // Each row changes one stretch of the example job, or none, and gives the arguments, a piece of
  // text the screen must hold and the exit status. Rows may also succeed: the D exponents end with
  // status 0. The row with too many trial moves needs no more than 120 temperatures times
  // 100000000 cycles, 1.2E10, to pass the 2147483647 limit.
  const struct {
    const char* name;
    std::string from, to;  // the change of the job (none when from is empty)
    std::vector<std::string> args;
    std::string message;
    int status;
    // Whether the closing prompt for <Enter> must appear; it is checked both ways, so a prompt
    // that should be absent fails as well.
    bool waits;
  } cases[] = {
      {"no code at the prompt", "", "", {}, " => No answer: the input ended before one was given", 1, false},
      {"no job file", "", "", {"nojob"}, " File: nojob.cif (or .vdf) does'nt exist!", 1, true},
      {"empty job file", "", "", {"empty"}, "The file empty.vdf contains nothing", 1, true},
      {"unreadable cell",
       "Cell  8.4820 5.3980",
       "Cell  8.4820 x",
       {"pbso4"},
       " => pbso4.vdf, line 3: Bad Cell Parameters... the b (value 2), 'x', is not a number",
       1,
       true},
      // D exponents read as a list-directed read takes them: the run goes on.
      {"D exponents in the cell",
       "Cell  8.4820 5.3980",
       "Cell  8.4820D0 5.3980d0",
       {"pbso4"},
       "  CPU-Time: ",
       0,
       true},
      {"unknown group",
       "SpGR  P n m a",
       "SpGR  P q m a",
       {"pbso4"},
       " => The space group could not be built (pbso4.vdf, line 4: SpGR  P q m a)",
       1,
       true},
      {"vary line naming no atom",
       "vary xyz Pb",
       "vary xyz Px",
       {"pbso4"},
       " => pbso4.vdf, line 12: vary xyz Px 0 1 0.1 1 S",
       1,
       true},
      {"weight beyond the reals",
       "Optimize  F2obs-F2cal  1.0",
       "Optimize  F2obs-F2cal  5e55",
       {"pbso4"},
       " => Error in the Optimize line: the weight '5e55' of f2obs-f2cal is not a number (pbso4.vdf, line 14: "
       "Optimize  F2obs-F2cal  5e55)",
       1,
       true},
      {"nothing freed",
       "vary xyz",
       "!ary xyz",
       {"pbso4"},
       " => Nothing is free to anneal (no VARY line in pbso4.vdf)",
       1,
       true},
      {"no annealing block",
       "SIM_ANN",
       "Sim_ann",
       {"pbso4"},
       " => No Simulated Annealing conditions in input file",
       1,
       true},
      {"too many configurations",
       "Algor_T  0  1  40",
       "Algor_T  0  31  40",
       {"pbso4"},
       " => pbso4.vdf, line 20: field 2 of ALGOR_T, '31', the number of configurations (num_conf), must be "
       "from 1 to 30",
       1,
       true},
      {"more trial moves than a run counts",
       "Algor_T  0  1  40",
       "Algor_T  0  1  100000000",
       {"pbso4"},
       " trial moves, more than the 2147483647 a run can count: give fewer temperatures or Montecarlo cycles "
       "(pbso4.vdf, line 19: TemParM  20.0  0.9  120) (pbso4.vdf, line 20: Algor_T  0  1  100000000  3  0.001)",
       1,
       true},
      {"temperatures past the range of a real",
       "TemParM  20.0  0.9  120\nAlgor_T  0  1  40",
       "TemParM  20.0  0.9  100000000\nAlgor_T  0  1  100000000",
       {"pbso4"},
       " => The temperature falls below the range of a real after 857 temperatures: only those are used "
       "(pbso4.vdf, line 19: TemParM  20.0  0.9  100000000)",
       1,
       true},
      {"no reflection file",
       "HKL-OBS  pbso4.hkl",
       "HKL-OBS  none.hkl",
       {"pbso4"},
       " => The reflections none.hkl of the HKL-OBS line 15 cannot be read",
       1,
       true},
      {"reflections outside the job's folder",
       "HKL-OBS  pbso4.hkl",
       "HKL-OBS  ../pbso4.hkl",
       {"sub/pbso4"},
       " => HKL-OBS: the file ../pbso4.hkl is outside the working folder and is not read",
       1,
       true},
      {"reflections outside the folder",
       "HKL-OBS  pbso4.hkl",
       "HKL-OBS  ../pbso4.hkl",
       {"pbso4"},
       " => HKL-OBS: the file ../pbso4.hkl is outside the working folder and is not read",
       1,
       true},
      {"unreadable wavelength",
       "HKL-OBS  pbso4.hkl",
       "HKL-OBS  bad.int",
       {"pbso4"},
       " => bad.int, line 3: the wavelength must be a positive number",
       1,
       false},
      {"observations summing to zero",
       "HKL-OBS  pbso4.hkl",
       "HKL-OBS  zero.hkl",
       {"pbso4"},
       " => The observations of zero.hkl sum to zero: no agreement factor can be formed",
       1,
       true},
  };
  for (const auto& k : cases) {
    std::string job = Example_Job();
    if (!k.from.empty()) Replace(job, k.from, k.to);
    // This case carries a second change: the message about the reflections must appear even with
    // the SIM_ANN line altered.
    if (k.name == std::string("no reflection file")) Replace(job, "SIM_ANN", "sim_ann");
    const fs::path dir = Example_Folder(job);
    // The helper files below are made for every row, though a row uses at most a few of them. Here
    // the third line holds the wavelength, and its 0.0 is what the run has to refuse.
    std::ofstream(dir / "bad.int") << "title\n(3i4,2f14.4)\n  0.0\n   1   0   0   1.0  0.1  0 0 0 10.0\n";
    // Both observed values are zero, so their sum cannot serve as the divisor of an agreement
    // factor.
    std::ofstream(dir / "zero.hkl") << "0 0 2 0.0 0.5\n0 0 4 0.0 0.5\n";
    std::ofstream(dir / "empty.vdf") << "";
    fs::create_directories(dir / "sub");
    // Copied after the change, so the job in sub is the altered one. Its ../pbso4.hkl does exist,
    // which means the refusal comes from where the file lies and not from its absence.
    fs::copy_file(dir / "pbso4.vdf", dir / "sub/pbso4.vdf");
    EXPECT_EQ(Run_Thermion(dir, k.args), k.status) << k.name;
    const std::string screen = Bytes(dir / "screen");
    EXPECT_NE(screen.find(k.message), std::string::npos) << k.name << "\n" << screen;
    EXPECT_EQ(screen.find(" => Press <Enter> to finish ...") != std::string::npos, k.waits) << k.name;
  }
}

}  // namespace
