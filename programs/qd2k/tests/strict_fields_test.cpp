// The reflection lists, resolution file and data of the examples as their
// authors may mistype them: a value written with a decimal comma in its
// fixed columns, a word in a free-format record, a value too many on a line
// of fixed count, each refused naming the file and the line; and the forms
// a user's tools write that read as written: values separated by commas,
// a remark after the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;
using qd2k_job::Lines;

// An example job: its folder, the files copied, the arguments of qd2k.
struct Example {
  std::string folder;
  std::vector<std::string> files;
  std::string args;
};

const Example Sxtal{"pbso4_sxtal", {"pbso4_sxtal.pcr", "pbso4_sxtal.int"}, "pbso4_sxtal"};
const Example Laue{"pbso4_laue", {"pbso4_laue.pcr", "laue_a.hkl", "laue_b.hkl", "flux.dat"}, "pbso4_laue"};
const Example Resolution{
    "pbso4_resolution", {"pbso4.pcr", "neutron_res.dat", "instrument.irf"}, "pbso4 neutron_res.dat"};
const Example Powder{"pbso4", {"pbso4.pcr", "neutron.dat"}, "pbso4 neutron.dat"};

// The job in a fresh folder with line (1-based) of file replaced by text.
fs::path Job(const Example& e, const std::string& file, std::size_t line, const std::string& text) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-strict-" + e.folder + "-");
  for (const std::string& f : e.files)
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples" / e.folder / f, dir / f);
  std::vector<std::string> lines = Lines(Bytes(dir / file));
  lines.at(line - 1) = text;
  std::ostringstream out;
  for (const std::string& l : lines) out << l << "\n";
  std::ofstream(dir / file, std::ios::binary) << out.str();
  return dir;
}

// Line (1-based) of an example's file.
std::string Line_Of(const Example& e, const std::string& file, std::size_t line) {
  return Lines(Bytes(fs::path(QS_SOURCE_DIR) / "examples" / e.folder / file)).at(line - 1);
}

TEST(Qd2k_Strict_Fields, ValuesWrittenWronglyAreRefusedWithTheirLine) {
  const std::string irf = Line_Of(Resolution, "instrument.irf", 3);
  const std::string counts = Line_Of(Powder, "neutron.dat", 293);
  const std::string atom = Line_Of(Powder, "pbso4.pcr", 49);
  const struct {
    const Example& job;
    std::string file;
    std::size_t line;
    std::string text;
    std::string says = {};  // what the screen must say of the field, when given
  } cases[] = {
      // F2obs with a decimal comma in its columns (same width).
      {Sxtal, "pbso4_sxtal.int", 4, "   0   0   2        7,5454        0.6509   1  0.0000  0.0000  0.0000"},
      // A blank between the digits of the sigma's field.
      {Sxtal, "pbso4_sxtal.int", 4, "   0   0   2        7.5454        0.65 9   1  0.0000  0.0000  0.0000"},
      // A Laue wavelength with a decimal comma, then an index that is a word.
      {Laue, "laue_a.hkl", 3,
       "   3  -1   3       56.79211    1.63584  0.0   1.701872 0.0    1.0973  1,331103 0.0 0.0"},
      {Laue, "laue_a.hkl", 4,
       " abc   1   1       58.52093    1.67042  0.0   3.810583 0.0    2.7426  1.039924 0.0 0.0"},
      // U of the resolution line with a decimal comma; a seventh value.
      {Resolution, "instrument.irf", 3, "  0,150000" + irf.substr(10)},
      {Resolution, "instrument.irf", 3, irf + "  0.1"},
      // A misspelt keyword where the resolution line stands.
      {Resolution, "instrument.irf", 3, "WAVW 1.909 1.909 0.0"},
      // A count past the points of the range.
      {Powder, "neutron.dat", 293, counts + "   300"},
      // A value past the fields of an atom line.
      {Powder, "pbso4.pcr", 49, atom + "  1.0"},
      // A pattern's flag other than 0 or 1; a flag more than the patterns
      // counted (pattern 2's lines would be read as others').
      {Powder, "pbso4.pcr", 2, "NPATT      1       2 <- Flags for patterns (1:refined, 0: excluded)",
       "The flag of pattern 1 on the NPATT line, 2, must be 0 (left out) or 1 (refined)"},
      {Powder, "pbso4.pcr", 2, "NPATT      1       1   1 <- Flags for patterns (1:refined, 0: excluded)",
       "The NPATT line gives more flags than its 1 pattern: '1'"},
      // A phase's contribution other than 0 or 1.
      {Powder, "pbso4.pcr", 40, " -1",
       "The contribution of phase 1 to pattern 1 (field 1 of the line), -1, must be 0 (none) or 1"},
      // A data format that leaves out the code after sigma.
      {Sxtal, "pbso4_sxtal.int", 2, "(3i4,2f14.4)",
       "the data format (3i4,2f14.4) gives the code (Cod), a whole number, the real field 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " line " + std::to_string(c.line) + ": " + c.text);
    const fs::path dir = Job(c.job, c.file, c.line, c.text);
    EXPECT_NE(qd2k_job::Run(dir, c.job.args), 0);
    const std::string screen = Bytes(dir / "qd2k.screen");
    EXPECT_NE(screen.find(c.file), std::string::npos) << screen;
    EXPECT_TRUE(screen.find("line " + std::to_string(c.line)) != std::string::npos ||
                screen.find("line: " + std::string(6 - std::to_string(c.line).size(), ' ') +
                            std::to_string(c.line)) != std::string::npos)
        << screen;
    EXPECT_NE(screen.find(c.says), std::string::npos) << screen;
    fs::remove_all(dir);
  }
}

// A control file that gives more patterns than its NPATT line counts (one
// flag, one weight, the job lines of two patterns) is refused where the job
// line of the second stands for the first's data file, never read as the
// name of a file.
TEST(Qd2k_Strict_Fields, MorePatternsThanNpattCountsAreRefused) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-strict-npatt-");
  std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data/pbso4_two_banks.pcr");
  qd2k_job::Replace(pcr, "NPATT      2       1 1", "NPATT      1       1  ");
  qd2k_job::Replace(pcr, "W_PAT   1.000 1.000", "W_PAT   1.000");
  std::ofstream(dir / "two.pcr", std::ios::binary) << pcr;
  EXPECT_NE(qd2k_job::Run(dir, "two"), 0);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(
      screen.find("A pattern's job line (Patt#: 2) stands where the data file of pattern 1 is named: the "
                  "file gives more patterns than NPATT 1"),
      std::string::npos)
      << screen;
  EXPECT_NE(screen.find("line:      9"), std::string::npos) << screen;
  fs::remove_all(dir);
}

// A line is read whole however long it is: the job line of a flipping-ratio,
// a single-crystal, a Laue and a powder job with 450 blanks before its last
// flag (Aut, or Ana) runs as the clean one and is written back with that
// flag; a line past the longest a record may hold is refused naming its
// line and that limit.
TEST(Qd2k_Strict_Fields, LinesAreReadWholeWhateverTheirLength) {
  const Example Flipping{
      "cu_quad_flipping", {"cu_quad_flipping.pcr", "cu_quad_flipping.int"}, "cu_quad_flipping"};
  const Example Iron{"fe_flipping", {"fe_flipping.pcr", "fe_flipping.int"}, "fe_flipping"};
  const auto padded = [](const Example& e, const std::string& file, std::size_t blanks) {
    const std::vector<std::string> lines = Lines(
        Bytes(fs::path(QS_SOURCE_DIR) / "examples" / e.folder / file));
    std::size_t k = 0;
    while (k < lines.size() && lines[k].rfind("!Job", 0) != 0) ++k;
    std::string flags = lines.at(k + 1);
    const std::size_t last = flags.find_last_of(' ');
    flags.insert(last, blanks, ' ');
    return std::make_pair(k + 2, flags);
  };
  for (const Example* e : {&Flipping, &Iron, &Sxtal, &Laue, &Powder}) {
    const std::string pcr = e->files.front();
    SCOPED_TRACE(e->folder);
    const auto [line, flags] = padded(*e, pcr, 450);
    const fs::path clean = Job(*e, pcr, line, Line_Of(*e, pcr, line));
    const fs::path dir = Job(*e, pcr, line, flags);
    ASSERT_EQ(qd2k_job::Run(clean, e->args), 0) << Bytes(clean / "qd2k.screen");
    ASSERT_EQ(qd2k_job::Run(dir, e->args), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(Bytes(dir / pcr), Bytes(clean / pcr));
    fs::remove_all(clean);
    fs::remove_all(dir);
  }
  const auto [line, flags] = padded(Powder, "pbso4.pcr", std::size_t{1} << 20);
  const fs::path dir = Job(Powder, "pbso4.pcr", line, flags);
  EXPECT_EQ(qd2k_job::Run(dir, Powder.args), 1);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(
      screen.find("Error reading the PCR file: pbso4.pcr\n => The line is longer than 1048576 characters, "
                  "the most a line may hold\n => Please check your input file at line:      " +
                  std::to_string(line) + " !"),
      std::string::npos)
      << screen;
  fs::remove_all(dir);
}

// The summary of a run without its clock.
std::string Summary(const fs::path& dir) {
  std::string kept;
  for (const std::string& l : Lines(Bytes(dir / "pbso4.sum")))
    if (l.find("Date") == std::string::npos && l.find("CPU") == std::string::npos &&
        l.find("minutes") == std::string::npos && l.find(".dat") == std::string::npos)
      kept += l + "\n";
  return kept;
}

// The PbSO4 counts as an X, Y, sigma file (Ins 10), the values separated as
// sep says, in a job of its own.
fs::path Xy_Job(const std::string& name, const std::string& sep) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-strict-xy-" + name + "-");
  std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  qd2k_job::Replace(pcr, "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1",
                    "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1");
  qd2k_job::Replace(pcr, "\nneutron.dat\n", "\nxy.dat\n");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const std::vector<std::string> lines = Lines(Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4/neutron.dat"));
  std::ostringstream xy;
  xy << "XYDATA\nPbSO4 as x, y, sigma\n\n\n\n\n";
  int i = 0;
  for (std::size_t k = 1; k < lines.size(); ++k)
    for (const std::string& w : qd2k_job::Words(lines[k])) {
      char buf[80];
      const double y = std::stod(w);
      std::snprintf(buf, sizeof buf, "%.3f%s%.1f%s%.2f", 10.0 + 0.05 * i++, sep.c_str(), y, sep.c_str(),
                    std::sqrt(y));
      xy << buf << "\n";
    }
  std::ofstream(dir / "xy.dat", std::ios::binary) << xy.str();
  return dir;
}

TEST(Qd2k_Strict_Fields, FormsOfOtherToolsReadAsWritten) {
  // Ins 10 points separated by commas, as numpy's savetxt writes them with
  // delimiter=',': the result of the same points separated by blanks.
  const fs::path blanks = Xy_Job("blanks", "  "), commas = Xy_Job("commas", ",");
  ASSERT_EQ(qd2k_job::Run(blanks, "pbso4 xy.dat"), 0) << Bytes(blanks / "qd2k.screen");
  ASSERT_EQ(qd2k_job::Run(commas, "pbso4 xy.dat"), 0) << Bytes(commas / "qd2k.screen");
  EXPECT_EQ(Summary(commas), Summary(blanks));
  // A fourth column is no point of X, Y and sigma.
  std::string xy = Bytes(commas / "xy.dat");
  qd2k_job::Replace(xy, "\n10.050,", "\n10.050,1.0,");
  std::ofstream(commas / "xy.dat", std::ios::binary) << xy;
  EXPECT_NE(qd2k_job::Run(commas, "pbso4 xy.dat"), 0);
  EXPECT_NE(Bytes(commas / "qd2k.screen").find("line: "), std::string::npos) << Bytes(commas / "qd2k.screen");
  // A remark after the counts of a line.
  const fs::path plain = Job(Powder, "neutron.dat", 2, Line_Of(Powder, "neutron.dat", 2));
  const fs::path remark = Job(Powder, "neutron.dat", 2,
                              Line_Of(Powder, "neutron.dat", 2) + "  ! the first ten");
  ASSERT_EQ(qd2k_job::Run(plain, Powder.args), 0);
  ASSERT_EQ(qd2k_job::Run(remark, Powder.args), 0) << Bytes(remark / "qd2k.screen");
  EXPECT_EQ(Summary(remark), Summary(plain));
  for (const fs::path& d : {blanks, commas, plain, remark}) fs::remove_all(d);
}

}  // namespace
