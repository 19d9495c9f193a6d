// Jobs written with the irreps of the committed database (data/PIR_data.txt)
// and read by modalis: for twenty groups at k = 0 (k equivalent to -k),
// modalis decomposes the magnetic representation over the block's irreps
// exactly as over the irreps it builds itself. The block numbers its
// representations past 9 and writes non-integral matrices with F10.5.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "gmodalis/job/job.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace job = gmodalis::job;

fs::path Folder() {
  const fs::path d = fs::path(::testing::TempDir()) / ("gmodalis_round_trip_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The decomposition lines of a modalis listing.
std::vector<std::string> Decomposition(const fs::path& bsr) {
  std::ifstream in(bsr);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (line.find("GAMMA(Magnetic)") != std::string::npos) out.push_back(line);
  return out;
}

class Round_Trip : public ::testing::TestWithParam<const char*> {
 protected:
  static inline bool loaded_ = false;  // the database is read once
};

TEST_P(Round_Trip, ModalisDecomposesOverTheDatabaseIrrepsAsOverItsOwn) {
  const std::string group = GetParam();
  const fs::path d = Folder();
  const std::string prefix = std::string(QS_SOURCE_DIR) + "/data/";
  job::Smb_Job j;
  job::Reset_Job(j);
  j.title = "round trip " + group;
  j.space_group = group;
  j.zone_label = "GM";
  j.polar = 0;
  j.atom_count = 1;
  j.atoms[0] = {"Fe", 0.11f, 0.23f, 0.37f, ""};
  ASSERT_EQ(records::Write_Text_File((d / "own.smb").string(), job::Input_Lines(j, prefix, loaded_)),
            records::Ok);
  j.full_pir = 1;
  std::string message;
  const std::vector<std::string> lines = job::Input_Lines(j, prefix, loaded_, &message);
  ASSERT_TRUE(message.empty()) << message;
  ASSERT_EQ(records::Write_Text_File((d / "pir.smb").string(), lines), records::Ok);
  if (group == "F m -3 m") {
    // Ten irreps (IRREPR#10) and matrices of halves and sqrt(3)/2.
    bool tenth = false, reals = false;
    for (const std::string& l : lines) {
      tenth = tenth || l.rfind("IRREPR#10(", 0) == 0;
      reals = reals || l.find("  -0.50000   0.86603") != std::string::npos;
    }
    EXPECT_TRUE(tenth);
    EXPECT_TRUE(reals);
  }
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "own"}, screen), 0) << screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "pir"}, screen), 0) << screen;
  const std::vector<std::string> own = Decomposition(d / "own.bsr"), pir = Decomposition(d / "pir.bsr");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(pir, own);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(Groups, Round_Trip,
                         ::testing::Values("P -1", "P 2/m", "P 21/m", "C 2/m", "P 21/c", "P m m m", "P n m a",
                                           "C m c m", "C m m m", "I m m m", "P 4/m m m", "I 4/m m m",
                                           "P 42/m n m", "I 4/m c m", "R -3 m", "P 6/m m m", "P 63/m m c",
                                           "P m -3 m", "F m -3 m", "I m -3 m"));

// Points of the zone boundary: modalis decomposes over the database's
// representations, of the full group or of the extended little group, as
// over the small irreps it builds itself. The database's orbits are those of
// the larger group, so the multiplicities are compared summed over orbits.
struct Point_Case {
  const char* group;
  std::array<float, 3> k;
  const char* label;
  bool full;
  std::array<float, 3> atom = {0.11f, 0.23f, 0.37f};
  // The database joins complex irreps with their conjugates, so the
  // numbering differs from modalis's own: the modes are counted instead,
  // the multiplicities times the dimensions (the star has one arm).
  bool joined = false;
};
void PrintTo(const Point_Case& c, std::ostream* os) {
  *os << c.group << " at " << c.label << (c.full ? " full" : " extended") << " atom " << c.atom[0] << " "
      << c.atom[1] << " " << c.atom[2];
}

// The sum of multiplicity times dimension over a listing's decomposition.
int32_t Modes(const fs::path& bsr, const std::map<int32_t, int32_t>& totals) {
  std::ifstream in(bsr);
  std::vector<int32_t> dims;
  for (std::string line; std::getline(in, line);)
    if (line.find("Dimensions of Ir(reps):") != std::string::npos) {
      std::istringstream w(line.substr(line.find(':') + 1));
      for (int32_t x = 0; w >> x;) dims.push_back(x);
    }
  int32_t modes = 0;
  for (const auto& [r, m] : totals) modes += m * (r >= 1 && r <= int32_t(dims.size()) ? dims[r - 1] : 0);
  return modes;
}

// The number of basis functions over a block file's sites and irreps.
int32_t Basis_Functions(const fs::path& qd) {
  std::ifstream in(qd);
  int32_t n = 0;
  for (std::string line; std::getline(in, line);)
    if (const std::size_t at = line.find("Number of basis functions:"); at != std::string::npos)
      n += std::stoi(line.substr(at + 26));
  return n;
}

// The multiplicity of each irrep over the decomposition lines.
std::map<int32_t, int32_t> Totals(const std::vector<std::string>& lines) {
  std::map<int32_t, int32_t> out;
  for (const std::string& l : lines) {
    std::istringstream in(l.substr(l.find(':') + 1));
    for (std::string word; in >> word;) {
      if (word == "+") continue;
      int32_t n = std::stoi(word), r = 0;
      in >> word;  // "Irep_k(" or "Irep_k(nn)"
      if (word.back() != ')')
        in >> r;
      else
        r = std::stoi(word.substr(word.find('(') + 1));
      if (word.back() != ')') in >> word;
      out[r] += n;
    }
  }
  return out;
}

class Point_Round_Trip : public ::testing::TestWithParam<Point_Case> {
 protected:
  static inline bool loaded_ = false;
};

// A job of one iron site at a point k of a group, without irreps block.
job::Smb_Job Point_Job(const char* group, const std::array<float, 3>& k, const char* label,
                       const std::array<float, 3>& atom) {
  job::Smb_Job j;
  job::Reset_Job(j);
  j.title = std::string("point ") + group;
  j.space_group = group;
  j.zone_label = label;
  j.k = k;
  j.polar = 0;
  j.atom_count = 1;
  j.atoms[0] = {"Fe", atom[0], atom[1], atom[2], ""};
  return j;
}

// One job run over modalis's own irreps and over the database's block of
// the full group or of the extended little group.
struct Both_Runs {
  std::string message;  // why there is no block, if there is none
  std::vector<std::string> own, pir;
  int32_t own_modes = 0, pir_modes = 0, own_basis = 0, pir_basis = 0;
  bool at_k = false;  // the block's representations taken at k
  std::string pir_screen;
};

Both_Runs Run_Both(job::Smb_Job j, bool full, bool& loaded, const fs::path& d) {
  Both_Runs r;
  const std::string prefix = std::string(QS_SOURCE_DIR) + "/data/";
  EXPECT_EQ(records::Write_Text_File((d / "own.smb").string(), job::Input_Lines(j, prefix, loaded)),
            records::Ok);
  (full ? j.full_pir : j.extended) = 1;
  const std::vector<std::string> lines = job::Input_Lines(j, prefix, loaded, &r.message);
  if (!r.message.empty()) return r;
  EXPECT_EQ(records::Write_Text_File((d / "pir.smb").string(), lines), records::Ok);
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(d, {QS_MODALIS, "own"}, screen), 0) << screen;
  EXPECT_EQ(fixture::Run_Program(d, {QS_MODALIS, "pir"}, r.pir_screen), 0) << r.pir_screen;
  r.own = Decomposition(d / "own.bsr");
  r.pir = Decomposition(d / "pir.bsr");
  r.own_modes = Modes(d / "own.bsr", Totals(r.own));
  r.pir_modes = Modes(d / "pir.bsr", Totals(r.pir));
  r.own_basis = Basis_Functions(d / "own.qd");
  r.pir_basis = Basis_Functions(d / "pir.qd");
  std::ifstream listing(d / "pir.bsr");
  const std::string text((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
  r.at_k = text.find("each representation is taken at k") != std::string::npos;
  return r;
}

// Where the representations are taken at k: every multiplicity an integer,
// every mode at k found by the projections.
void Expect_Whole_At_K(const Both_Runs& r) {
  if (!r.at_k) return;
  EXPECT_EQ(r.pir_basis, r.own_basis);
  for (const char* w : {"Non-integer", "Imaginary N_nu", "less basis functions", "more basis functions"})
    EXPECT_EQ(r.pir_screen.find(w), std::string::npos) << r.pir_screen;
}

TEST_P(Point_Round_Trip, ModalisDecomposesOverTheDatabaseIrrepsAsOverItsOwn) {
  const Point_Case c = GetParam();
  const fs::path d = Folder();
  const Both_Runs r = Run_Both(Point_Job(c.group, c.k, c.label, c.atom), c.full, loaded_, d);
  ASSERT_TRUE(r.message.empty()) << r.message;
  ASSERT_FALSE(r.own.empty());
  const std::string both = "own:\n" + testing::PrintToString(r.own) + "\ndatabase:\n" +
                           testing::PrintToString(r.pir);
  if (c.joined)
    EXPECT_EQ(r.pir_modes, r.own_modes) << both;
  else
    EXPECT_EQ(Totals(r.pir), Totals(r.own)) << both;
  Expect_Whole_At_K(r);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(
    Points, Point_Round_Trip,
    ::testing::Values(
        // k equivalent to -k.
        Point_Case{"P m m m", {0.5f, 0, 0}, "X", false}, Point_Case{"P m m m", {0.5f, 0, 0}, "X", true},
        Point_Case{"P n m a", {0, 0, 0.5f}, "Z", false}, Point_Case{"P 21/c", {0.5f, 0, 0.5f}, "E", false},
        Point_Case{"P 4/m m m", {0.5f, 0.5f, 0}, "M", false},
        Point_Case{"P 4/m m m", {0.5f, 0.5f, 0}, "M", true},
        Point_Case{"P 4/m m m", {0.5f, 0.5f, 0.5f}, "A", false},
        Point_Case{"F m -3 m", {1, 0, 0}, "X", false},
        Point_Case{"F m -3 m", {1, 0, 0}, "X", true, {0, 0, 0}},
        Point_Case{"F m -3 m", {0.5f, 0.5f, 0.5f}, "L", false},
        Point_Case{"I m -3 m", {0, 0, 1}, "H", true, {0.1f, 0.1f, 0.1f}},
        Point_Case{"P 63/m m c", {0.5f, 0, 0}, "M", false},
        Point_Case{"P m -3 m", {0, 0.5f, 0.5f}, "M", false},
        Point_Case{"R -3 m", {0.5f, 0, 0.5f}, "L", false},
        Point_Case{"I 4/m m m", {0.5f, 0.5f, 0}, "X", false}, Point_Case{"F d -3 m", {1, 0, 0}, "X", false},
        // k not equivalent to -k: -k in the star, or joined with -k's star.
        Point_Case{"P 6/m m m", {1 / 3.0f, 1 / 3.0f, 0}, "K", false},
        Point_Case{"P 6/m m m", {1 / 3.0f, 1 / 3.0f, 0}, "K", true, {0, 0, 0}},
        Point_Case{"P 6/m m m", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false},
        Point_Case{"I m -3 m", {0.5f, 0.5f, 0.5f}, "P", false, {0.25f, 0.25f, 0.25f}},
        Point_Case{"P 4/m", {0, 0, 0}, "GM", true, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P 4/m", {0.5f, 0.5f, 0}, "M", true, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P m -3", {0.5f, 0.5f, 0.5f}, "R", false, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"F m -3 m", {0.5f, 0, 1}, "W", true, {0, 0, 0}},
        // Joined representations at k not equivalent to -k, counted from
        // their parts at k: complex with -k in the star, quaternionic, and
        // joined with the star of -k.
        Point_Case{"P 6", {1 / 3.0f, 1 / 3.0f, 0}, "K", true, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P 6", {1 / 3.0f, 1 / 3.0f, 0}, "K", false, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P 6/m", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P 63", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", true, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P 3 c 1", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {0.11f, 0.23f, 0.37f}, true},
        Point_Case{"P 3 2 1", {1 / 3.0f, 1 / 3.0f, 0}, "K", true},
        Point_Case{"P 3 2 1", {1 / 3.0f, 1 / 3.0f, 0}, "K", false},
        Point_Case{"P -6", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", true},
        Point_Case{"P 6", {1 / 3.0f, 1 / 3.0f, 0}, "K", true, {1 / 3.0f, 2 / 3.0f, 0.1f}, true},
        Point_Case{"P 63", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", true, {1 / 3.0f, 2 / 3.0f, 0.1f}, true},
        Point_Case{"P 63/m m c", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", true, {1 / 3.0f, 2 / 3.0f, 0.25f}},
        Point_Case{"P 63/m m c", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {1 / 3.0f, 2 / 3.0f, 0.25f}},
        Point_Case{"P 63/m m c", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {1 / 3.0f, 2 / 3.0f, 0.1f}},
        Point_Case{"P 63/m m c", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {0, 0, 0}},
        Point_Case{"P 63 m c", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {1 / 3.0f, 2 / 3.0f, 0.1f}, true},
        Point_Case{"P 63 2 2", {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", false, {1 / 3.0f, 2 / 3.0f, 0.25f}, true}));

// A sweep of points with k not equivalent to -k: every hexagonal and
// trigonal group at K and H, the body-centred groups at P and the
// face-centred cubic ones at W, one iron atom. Each job the database holds
// a block for decomposes over the representations of the full group and of
// the extended little group into the modes of modalis's own irreps, with
// integral multiplicities and as many basis functions.
struct Sweep_Points {
  int32_t first, last;
  char lattice;  // 0: any
  std::array<float, 3> k;
  const char* label;
  int32_t jobs;  // at least
};
void PrintTo(const Sweep_Points& c, std::ostream* os) {
  *os << "groups " << c.first << "-" << c.last << " at " << c.label;
}

class Point_Sweep : public ::testing::TestWithParam<Sweep_Points> {};

TEST_P(Point_Sweep, JoinedAndRealRepresentationsAtKNotEquivalentToMinusK) {
  const Sweep_Points p = GetParam();
  vdl::space_group_tables::Set_Settings_Table();
  bool loaded = false;
  const fs::path d = Folder();
  int32_t jobs = 0;
  for (int32_t n = p.first; n <= p.last; ++n) {
    std::string symbol;
    for (const auto& row : vdl::space_group_tables::Settings_Table)
      if (row.Number == n) {
        // Upper case in the table: the glides and mirrors as written.
        symbol = vdl::Trimmed(row.HM_Symbol, vdl::Trim::Both);
        for (std::size_t i = 1; i < symbol.size(); ++i)
          symbol[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[i])));
        break;
      }
    if (symbol.empty() || (p.lattice != 0 && symbol[0] != p.lattice)) continue;
    // On a mirror or an axis where a general position would pass the 36
    // basis functions of a site.
    std::array<float, 3> atom = {0.11f, 0.23f, 0.37f};
    if (n >= 195) atom = {0.11f, 0.11f, 0.11f};
    if (n == 191 || n == 192) atom[2] = 0;
    if (n == 193 || n == 194) atom[2] = 0.25f;
    // I 41/a c d and F d -3 c, named by their first origin: a general
    // orbit of the whole group would pass the 36 basis functions of a site.
    if (n == 142 || n == 228) atom = {0, 0, 0};
    for (bool full : {true, false}) {
      SCOPED_TRACE(symbol + (full ? ", full group" : ", extended little group"));
      const Both_Runs r = Run_Both(Point_Job(symbol.c_str(), p.k, p.label, atom), full, loaded, d);
      if (!r.message.empty()) continue;
      ++jobs;
      EXPECT_TRUE(r.at_k);
      EXPECT_EQ(r.pir_modes, r.own_modes) << testing::PrintToString(r.own) << testing::PrintToString(r.pir);
      Expect_Whole_At_K(r);
    }
  }
  EXPECT_GE(jobs, p.jobs);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(Points, Point_Sweep,
                         ::testing::Values(Sweep_Points{143, 194, 0, {1 / 3.0f, 1 / 3.0f, 0}, "K", 68},
                                           Sweep_Points{143, 194, 0, {1 / 3.0f, 1 / 3.0f, 0.5f}, "H", 68},
                                           Sweep_Points{79, 230, 'I', {0.5f, 0.5f, 0.5f}, "P", 52},
                                           Sweep_Points{195, 230, 'F', {0.5f, 0, 1}, "W", 12}));

}  // namespace

// Every example job of modalis and two jobs written by hand, loaded into gmodalis and
// saved with a new title: the file keeps every other line, and modalis
// reads it as it read the original, its listing differing only in the
// title.
TEST(Loaded_Job, ModalisReadsTheSavedJobAsTheOriginal) {
  const fs::path d = Folder();
  const fs::path source(QS_SOURCE_DIR);
  // (The gmodalis example asks for its irreps block by its header alone:
  // gmodalis writes the block, as the example's own test shows.)
  std::vector<fs::path> files = {source / "examples/modalis/mno.smb"};
  for (const auto& e : fs::directory_iterator(source / "programs/modalis/tests/data"))
    if (e.path().extension() == ".smb") files.push_back(e.path());
  const std::vector<std::pair<std::string, std::vector<std::string>>> own = {
      {"nolabel.smb", {"TITLE MnO", "SPGR  F m -3 m", "KVEC 0.5 0.5 0.5", "BASIR AXIAL", "ATOM Mn Mn 0 0 0"}},
      {"catio3.smb",
       {"TITLE CaTiO3 orthorhombic perovskite, octahedral tilts at the X point of the Brillouin zone, k=(0,0,1/2)",
        "SPGR  P n m a", "KVEC 0 0 0.5", "BASIR POLAR", "ATOM Ca1 Ca 0.0065 0.0349 0.25",
        "ATOM O1  O  0.5711 -0.0161 0.25"}}};
  for (const auto& [name, lines] : own) {
    ASSERT_EQ(records::Write_Text_File((d / name).string(), lines), records::Ok);
    files.push_back(d / name);
  }
  const auto Read = [](const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const auto Listing = [&](const std::string& code, std::string& screen) {
    const int status = fixture::Run_Program(d, {QS_MODALIS, code}, screen);
    std::vector<std::string> out;
    // A refusal names the file and its line, which the added title moves,
    // and a failed run's listing ends naming the job's files it kept.
    for (const std::string& l : Read(d / (code + ".bsr")))
      if (l.find("Title") == std::string::npos && l.find(code + ".smb") == std::string::npos &&
          l.find(code + ".qd") == std::string::npos)
        out.push_back(l);
    return std::make_pair(status, out);
  };
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    const std::vector<std::string> original = Read(f);
    job::Smb_Job j;
    job::Reset_Job(j);
    std::string message;
    ASSERT_TRUE(job::Read_Input_Lines(original, f.string(), j, message)) << message;
    bool loaded = true;  // no irreps block is written anew
    ASSERT_EQ(job::Input_Lines(j, "", loaded), original);
    j.title = "saved by gmodalis";
    std::vector<std::string> saved = job::Input_Lines(j, "", loaded);
    ASSERT_EQ(saved.size(), original.size() + (j.as_read.front().title.empty() ? 1 : 0));
    ASSERT_EQ(records::Write_Text_File((d / "a.smb").string(), original), records::Ok);
    ASSERT_EQ(records::Write_Text_File((d / "b.smb").string(), saved), records::Ok);
    std::string screen_a, screen_b;
    const auto a = Listing("a", screen_a);
    const auto b = Listing("b", screen_b);
    EXPECT_EQ(b.first, a.first) << screen_b;
    EXPECT_EQ(b.second, a.second);
  }
  fs::remove_all(d);
}
