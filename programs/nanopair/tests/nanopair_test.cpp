// The program run as a user runs it, with the keyboard closed: the command
// lines it accepts and what each writes, the ones it refuses and how, and a
// job compared with observed free-column data.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "nanopair/run/driver.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The atoms of a nickel cell of 2 x 2 x 2 face-centred cells written in
// P 1, as ATOM lines.
std::string Nickel_P1_Atoms() {
  std::ostringstream out;
  const double base[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  int k = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int l = 0; l < 2; ++l)
        for (const auto& b : base)
          out << "ATOM Ni" << ++k << " Ni " << (i + b[0]) / 2 << " " << (j + b[1]) / 2 << " "
              << (l + b[2]) / 2 << " 0.45\n";
  return out.str();
}

class Nanopair_Test : public fixture::Program_Test {
 protected:
  Nanopair_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
  void Fit_On_One_And_Eight_Threads(const std::string& vary);
};

TEST_F(Nanopair_Test, CommandLinesThatCalculate) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> written;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {{"abc.vdf", "calc"}, {"abc_pdf.out", "abc_pairs.lst", "abc.prf"}, {"abc_cmp_gr.dat"}},
      {{"abc", "calcp"}, {"abc_pdf.out", "abc_pairs.lst", "abc_cmp_gr.dat", "abc.prf"}, {}},
      {{"abc_new", "calc"}, {"abc_pdf.out", "abc_pairs.lst"}, {"abc_new_pdf.out"}},
  };
  fs::copy_file(dir / "abc.vdf", dir / "abc_new.vdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() != ".vdf" && e.path().extension() != ".dat") fs::remove(e.path());
    fs::remove(dir / "abc_cmp_gr.dat");
    std::string screen;
    ASSERT_EQ(Run(c.args, screen), 0) << screen;
    EXPECT_NE(screen.find(" => Nanopair Finished!"), std::string::npos);
    EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos);
    for (const std::string& f : c.written) EXPECT_TRUE(fs::exists(dir / f)) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(fs::exists(dir / f)) << f;
    // The repaired range: 0.1 to 20 by 0.01.
    if (c.args[1] == "calcp") {
      EXPECT_NE(Bytes(dir / "abc_cmp_gr.dat").find("NPOINTS:   1991"), std::string::npos);
    }
  }
  EXPECT_NE(Bytes(dir / "abc_pairs.lst").find("Ni-Ni"), std::string::npos);
}

TEST_F(Nanopair_Test, CommandLinesThatAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string ending;
  };
  const std::vector<Case> cases = {
      {{"a", "b", "c"},
       "You need 0, 1 (vdf file) or 2 (vdf file and 'calc' keyword) variables",
       "Program terminated!"},
      {{"missing"}, " File: missing.vdf doesn't exist!", "Nanopair aborted!"},
      {{"abc", "xyz"}, "ERROR! the keyword is wrong. Try again.", "Program terminated!"},
      {{"bad", "calc"}, "Unknown radiation type: electrons", "Nanopair aborted!"},
      // Nothing free and no observed curve: the comparison has nothing to
      // compare with, and new writes no copy of a run that stops.
      {{"abc"}, "Pattern 1 of abc.vdf names no observed G(r) (a PDFGETFILE line)", "Nanopair aborted!"},
      {{"abc", "new"}, "'nanopair abc calc' calculates G(r) alone", "Nanopair aborted!"},
  };
  std::ofstream(dir / "abc_pdf.out") << "the listing of the last run\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::string screen;
    EXPECT_EQ(Run(c.args, screen), 1) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.ending), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos) << screen;
    // The wrong keyword is refused before the listing is opened: the last
    // run's stays.
    if (c.args.size() == 2 && c.args[1] == "xyz") {
      EXPECT_EQ(Bytes(dir / "abc_pdf.out"), "the listing of the last run\n");
    }
  }
  EXPECT_FALSE(fs::exists(dir / "abc000.vdf"));
  // No word and no answer: the run ends at once, in error.
  std::string screen;
  EXPECT_EQ(Run({}, screen), 1);
  EXPECT_NE(screen.find(" => Code of the file xx.vdf (give xx): "), std::string::npos);
  EXPECT_EQ(screen.find("Finished"), std::string::npos);
}

// Refinement lines that leave nothing free (a special position) give the
// calculation against the observed curve.
TEST_F(Nanopair_Test, RefinementWithNothingFreeCalculates) {
  std::string screen;
  ASSERT_EQ(Run({"refine"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => NO parameter to refine!"), std::string::npos) << screen;
  EXPECT_NE(Bytes(dir / "refine.prf").find("NPOINTS:    951"), std::string::npos);
}

// The word new writes numbered copies of the job, the first free number each
// time.
TEST_F(Nanopair_Test, NumberedCopiesTakeTheFirstFreeNumber) {
  for (const char* copy : {"obs000.vdf", "obs001.vdf"}) {
    std::string screen;
    ASSERT_EQ(Run({"obs", "new"}, screen), 0) << screen;
    EXPECT_NE(screen.find(std::string(" => Numbered copy of the job file written: ") + copy),
              std::string::npos)
        << screen;
    EXPECT_NE(Bytes(dir / copy).find("PDFGETFILE obs.dat"), std::string::npos);
  }
}

// After a fit the word new copies the refined job, without its Chi2 line,
// beside the refined job, the structure and its scene that every fit writes.
TEST_F(Nanopair_Test, NewAfterAFitCopiesTheRefinedJob) {
  const fs::path example = fs::path(QS_TEST_DATA) / ".." / ".." / ".." / ".." / "examples" /
                           "nanopair_refine";
  for (const char* f : {"ni_fit.vdf", "ni_gr.dat"}) fs::copy_file(example / f, dir / f);
  for (const char* copy : {"ni_fit000.vdf", "ni_fit001.vdf"}) {
    std::string screen;
    ASSERT_EQ(Run({"ni_fit", "new"}, screen), 0) << screen;
    EXPECT_NE(screen.find(std::string(" => Numbered copy of the job file written: ") + copy),
              std::string::npos)
        << screen;
    std::string refined = Bytes(dir / "ni_fit_new.vdf");
    const std::size_t chi2 = refined.find("! => Current Chi2:");
    ASSERT_NE(chi2, std::string::npos) << refined;
    refined.erase(chi2, refined.find('\n', chi2) + 1 - chi2);
    EXPECT_EQ(Bytes(dir / copy), refined);
  }
  EXPECT_NE(Bytes(dir / "ni_fit.cif").find("data_phase_01"), std::string::npos);
  EXPECT_NE(Bytes(dir / "ni_fit.vesta").find("ni_fit.cif"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "ni_fit_pairs.lst"));
}

// A fit of a job named as its refined job (x_new.vdf) writes its refined
// job over the job read only when that is a refined job of an earlier run:
// a job of the user's own is refused before anything is written, and keeps
// its bytes; the refined job, run again, replaces itself, kept aside.
TEST_F(Nanopair_Test, AJobOfTheUsersOwnNamedAsItsRefinedJobIsLeftAsItIs) {
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples" / "nanopair_refine";
  fs::copy_file(example / "ni_gr.dat", dir / "ni_gr.dat");
  const std::string own = Bytes(example / "ni_fit.vdf");
  std::ofstream(dir / "ni_new.vdf", std::ios::binary) << own;
  std::string screen;
  EXPECT_EQ(Run({"ni_new"}, screen), 1) << screen;
  EXPECT_NE(
      screen.find("The refined job ni_new.vdf would replace the job this run read, which is no refined job "
                  "of nanopair: it is left as it is"),
      std::string::npos)
      << screen;
  EXPECT_EQ(Bytes(dir / "ni_new.vdf"), own);
  for (const char* absent : {"ni_pdf.out", "ni.prf", "ni_new.vdf.bak"})
    EXPECT_FALSE(fs::exists(dir / absent));
  fs::copy_file(example / "ni_fit.vdf", dir / "ni_fit.vdf");
  ASSERT_EQ(Run({"ni_fit"}, screen), 0) << screen;
  const std::string refined = Bytes(dir / "ni_fit_new.vdf");
  ASSERT_EQ(Run({"ni_fit_new"}, screen), 0) << screen;
  EXPECT_NE(
      screen.find(" => The refined job replaces ni_fit_new.vdf, the job this run read: that job is kept as "
                  "ni_fit_new.vdf.bak"),
      std::string::npos)
      << screen;
  EXPECT_EQ(Bytes(dir / "ni_fit_new.vdf.bak"), refined);
  // The results of the first run it replaced are named, each as kept.
  EXPECT_NE(screen.find(" => The file ni_fit_pdf.out of the earlier run is kept as ni_fit_pdf.out.bak"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("<name>"), std::string::npos) << screen;
}

TEST_F(Nanopair_Test, ObservedColumnsAreComparedWithTheModel) {
  std::string screen;
  ASSERT_EQ(Run({"obs"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Reading the data G(r) (ascii format) file"), std::string::npos);
  EXPECT_NE(screen.find(" => NO parameter to refine!"), std::string::npos);
  const std::string prf = Bytes(dir / "obs.prf");
  EXPECT_NE(prf.find("NPOINTS:    951"), std::string::npos) << prf.substr(0, 400);  // 0.5 .. 10.0
  // The first point keeps the observed sin(0.5).
  EXPECT_NE(prf.find("     0.5000    0.479430"), std::string::npos) << prf.substr(0, 600);
}

// The refinement example's job with lines added after its PATTERN_1 line
// and at its end: what JUST_CALC, PATT_NOACTIVE and the NOREST directives
// leave of the fit.
TEST_F(Nanopair_Test, DirectivesThatShapeTheFit) {
  const fs::path example = fs::path(QS_TEST_DATA) / ".." / ".." / ".." / ".." / "examples" /
                           "nanopair_refine";
  fs::copy_file(example / "ni_gr.dat", dir / "ni_gr.dat");
  std::ofstream(dir / "ni.rst") << "DFIX 3.52387 1.0 Ni Ni_1.565\nAFIX 90.0 5.0 Ni Ni_1.655 Ni_1.565\n"
                                   "TFIX 0.0 5.0 Ni Ni_1.655 Ni_1.565 Ni_1.556\n";
  struct Case {
    std::vector<std::string> pattern_lines, end_lines;
    std::vector<std::string> said, not_said;
  };
  const std::string rows = " => Restraint rows of the fit: ";
  const std::vector<Case> cases = {
      {{}, {}, {rows + "     0", " => Refined job file written: ni_fit_new.vdf"}, {"JUST_CALC"}},
      {{"JUST_CALC"}, {}, {"JUST_CALC: the model is calculated without a fit", "ni_fit_new.vdf"}, {}},
      // Column data make their pattern active whatever the job says.
      {{"PATT_NOACTIVE"}, {}, {" => Refined job file written"}, {"PATT_NOACTIVE directive has been found"}},
      {{},
       {"RESTR_FILE ni.rst"},
       {rows + "     2", " => Phase 1: 1 torsion restraints are read and left out of the fit"},
       {"NOREST"}},
      {{},
       {"RESTR_FILE ni.rst", "NOREST_DIST"},
       {rows + "     1",
        "Distance restraints not applied because NOREST_DIST directive has been found for phase: 1"},
       {"Angle restraints not applied"}},
      {{},
       {"RESTR_FILE ni.rst", "NOREST_DIST", "NOREST_ANGL"},
       {rows + "     0",
        "No restraints are applied because NOREST_DIST+NOREST_ANGL directives have been found for phase: 1"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern_lines.size() + c.end_lines.size()
                     ? (c.pattern_lines.empty() ? "" : c.pattern_lines[0]) +
                           (c.end_lines.empty() ? "" : c.end_lines.back())
                     : "plain");
    fs::remove(dir / "ni_fit_new.vdf");
    {
      std::ifstream in(example / "ni_fit.vdf");
      std::ofstream out(dir / "ni_fit.vdf");
      std::string line;
      while (std::getline(in, line)) {
        out << line << "\n";
        if (line.rfind("PATTERN_1", 0) == 0)
          for (const std::string& e : c.pattern_lines) out << e << "\n";
      }
      for (const std::string& e : c.end_lines) out << e << "\n";
    }
    std::string screen;
    ASSERT_EQ(Run({"ni_fit"}, screen), 0) << screen;
    const std::string listing = Bytes(dir / "ni_fit_pdf.out");
    for (const std::string& t : c.said)
      EXPECT_NE((screen + listing).find(t), std::string::npos) << t << "\n" << screen;
    for (const std::string& t : c.not_said) EXPECT_EQ(screen.find(t), std::string::npos) << t;
    EXPECT_TRUE(fs::exists(dir / "ni_fit_new.vdf"));
    EXPECT_NE(listing.find(" LIST OF ALL PARAMETERS OF THE MODEL TOGETHER WITH CODES AND FREE STATUS"),
              std::string::npos);
  }
}

// The value and standard deviation of the first number after a keyword of
// a refined job ("DAMP   0.0300(12)"), the keyword's line missing: NaN.
std::pair<double, double> Value_Of(const std::string& job, const std::string& key) {
  const std::size_t at = job.find("\n" + key + " ");
  if (at == std::string::npos) return {std::nan(""), 0.0};
  std::istringstream in(job.substr(at + key.size() + 2));
  std::string word;
  in >> word;
  const std::size_t open = word.find('(');
  const double value = std::stod(word.substr(0, open));
  if (open == std::string::npos) return {value, 0.0};
  const std::size_t dot = word.find('.');
  const int decimals = dot == std::string::npos || dot > open ? 0 : static_cast<int>(open - dot - 1);
  return {value, std::stod(word.substr(open + 1)) * std::pow(10.0, -decimals)};
}

// A refined job is a job: run again, it refines from its own values to the
// same model within their standard deviations, and it is rewritten in place.
TEST_F(Nanopair_Test, TemporariesOfAKilledRunGoAtTheNext) {
  // What a run killed while it rewrote its outputs leaves, and files like
  // them that are not its own.
  const std::string mark(records::Temporary_Mark);
  const std::vector<std::string> stale = {".abc_pdf.out" + mark + "a1B2c3", ".abc.prf" + mark + "ZZ9x0Q",
                                          ".abc_pairs.lst" + mark + "000000",
                                          ".abc_new.vdf" + mark + "Qw3rty"};
  // A user's hidden files of the same names carry no mark: ".abc.prf.before"
  // is no temporary, whatever its six letters.
  const std::vector<std::string> kept = {".abc_pdf.out" + mark + "short",
                                         ".abd.prf" + mark + "a1B2c3",
                                         ".abc.vdf" + mark + "a1B2c3",
                                         "abc.prf" + mark + "a1B2c3",
                                         ".other_pdf.out" + mark + "a1B2c3",
                                         ".abc.prf.before",
                                         ".abc_pdf.out.a1B2c3"};
  for (const std::string& f : stale) std::ofstream(dir / f) << "cut short";
  for (const std::string& f : kept) std::ofstream(dir / f) << "kept";
  fs::create_directory(dir / (".abc.prf" + mark + "folder"));
  std::string screen;
  ASSERT_EQ(Run({"abc", "calc"}, screen), 0) << screen;
  for (const std::string& f : stale) EXPECT_FALSE(fs::exists(dir / f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_TRUE(fs::is_directory(dir / (".abc.prf" + mark + "folder")));
}

TEST_F(Nanopair_Test, RefinedJobRefinesAgain) {
  const fs::path example = fs::path(QS_TEST_DATA) / ".." / ".." / ".." / ".." / "examples" /
                           "nanopair_refine";
  for (const char* f : {"ni_gr.dat", "ni_fit.vdf"}) fs::copy_file(example / f, dir / f);
  std::string screen;
  ASSERT_EQ(Run({"ni_fit"}, screen), 0) << screen;
  const std::string first = Bytes(dir / "ni_fit_new.vdf");
  EXPECT_EQ(first.rfind("! Automatic vdf file with refined parameters\n! Created on ", 0), 0u) << first;
  EXPECT_NE(first.find("\n! => Current Chi2: "), std::string::npos);
  EXPECT_NE(Bytes(dir / "ni_fit_pdf.out").find(" => Iteration:   1  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|): "),
            std::string::npos);
  ASSERT_EQ(Run({"ni_fit_new"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Refined job file written: ni_fit_new.vdf"), std::string::npos) << screen;
  const std::string second = Bytes(dir / "ni_fit_new.vdf");
  EXPECT_NE(second, first);  // the date may match, the Chi2 does not
  for (const char* key : {"SCALE_FACTOR", "DAMP", "BROAD", "DELTAS"}) {
    const auto [v1, s1] = Value_Of(first, key);
    const auto [v2, s2] = Value_Of(second, key);
    ASSERT_FALSE(std::isnan(v1) || std::isnan(v2)) << key << "\n" << first;
    EXPECT_GT(s1, 0.0) << key;
    EXPECT_LE(std::fabs(v2 - v1), std::max(s1, s2)) << key << ": " << v1 << " " << v2;
  }
  EXPECT_NE(second.find("\ngvary scalef qdamp qbroad\n"), std::string::npos) << second;
  EXPECT_NE(second.find("\ngvary delta1\n"), std::string::npos) << second;
}

// A job giving its group by SYMM lines: the refined job names the group
// by the symbol of the table's setting of them, or gives the lines again
// when they are no setting, and is read back as a job.
TEST_F(Nanopair_Test, RefinedJobOfSymmLinesReadsBack) {
  const fs::path example = fs::path(QS_TEST_DATA) / ".." / ".." / ".." / ".." / "examples" /
                           "nanopair_refine";
  fs::copy_file(example / "ni_gr.dat", dir / "ni_gr.dat");
  const std::string job = Bytes(example / "ni_fit.vdf");
  const std::string spgr = "\nSPGR  F m -3 m\n";
  ASSERT_NE(job.find(spgr), std::string::npos);
  const struct {
    const char* symm;
    const char* written;
  } cases[] = {{"SYMM x,y,z\nSYMM -x,-y,-z", "\nSpgr  P -1 "},
               {"SYMM x,y,z\nSYMM -x+1/2,-y,-z", "\nSymm  x,y,z\nSymm  -x+1/2,-y,-z\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symm);
    std::string symm = job;
    symm.replace(symm.find(spgr), spgr.size(), "\n" + std::string(c.symm) + "\n");
    std::ofstream(dir / "symm.vdf", std::ios::binary) << symm;
    std::string screen;
    ASSERT_EQ(Run({"symm"}, screen), 0) << screen;
    const std::string refined = Bytes(dir / "symm_new.vdf");
    EXPECT_NE(refined.find(c.written), std::string::npos) << refined;
    EXPECT_EQ(Run({"symm_new"}, screen), 0) << screen;
  }
}

// A fit of scale, damping, broadening and correlated motion on a nickel
// cell of 2 x 2 x 2 face-centred cells written in P 1 (its pairs merged in
// several chunks), then with the coordinates of an atom (its pairs summed
// block by block), run on one thread and on eight: the refined values and
// their sigmas, the listing, the profile and the refined job are the same
// bytes, less the lines of the clock (the time used, the date of the job).
TEST_F(Nanopair_Test, FitKeepsItsBitsOnAnyNumberOfThreads) {
  for (const char* atoms : {"", "VARY xyz Ni2\n"}) {
    SCOPED_TRACE(atoms);
    Fit_On_One_And_Eight_Threads(atoms);
  }
}

void Nanopair_Test::Fit_On_One_And_Eight_Threads(const std::string& vary) {
  const fs::path example = fs::path(QS_TEST_DATA) / ".." / ".." / ".." / ".." / "examples" /
                           "nanopair_refine";
  fs::copy_file(example / "ni_gr.dat", dir / "ni_gr.dat", fs::copy_options::overwrite_existing);
  {
    std::ofstream job(dir / "ni_p1.vdf");
    job << "PATTERN_1 1.0\nJOBTYPE N\nPDF_RANGE 0.5 0.01 8.0\nPDFGETFILE ni_gr.dat\nPDFFORMAT free\n"
           "SCALE_FACTOR 0.8\nDAMP 0.036\nBROAD 0.015\nGVARY Scalef Qdamp Qbroad\nPHASE_1 1.0\n"
           "CELL 7.04774 7.04774 7.04774 90 90 90\nSPGR P 1\n";
    job << Nickel_P1_Atoms();
    job << "DELTAS 1.0 0.0\nRCUT 3.0\nSRATIO 0.9\nSPHSIZE 3 60.0\nGVARY delta1\n" << vary;
  }
  const auto clockless = [](const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.find("CPU-time") == std::string::npos && line.rfind("! Created on ", 0) != 0)
        kept += line + "\n";
    return kept;
  };
  const std::vector<std::string> outputs = {"ni_p1_pdf.out", "ni_p1.prf", "ni_p1_new.vdf", "screen.txt"};
  std::vector<std::vector<std::string>> runs;
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(threads);
    for (const std::string& f : outputs) fs::remove(dir / f);
    ::setenv("QUANDREL_THREADS", threads, 1);
    std::string screen;
    const int status = Run({"ni_p1"}, screen);
    ::unsetenv("QUANDREL_THREADS");
    ASSERT_EQ(status, 0) << screen;
    std::vector<std::string> texts;
    for (const std::string& f : outputs) texts.push_back(clockless(Bytes(dir / f)));
    runs.push_back(texts);
  }
  const std::string& listing = runs[0][0];
  const std::size_t at = listing.find("   Refined parameters:\n");
  ASSERT_NE(at, std::string::npos) << listing;
  for (const char* name : {"Scalef_01", "Qdamp_01", "Qbroad_01", "delta1_01"})
    EXPECT_NE(listing.find(name, at), std::string::npos) << name;
  EXPECT_NE(runs[0][2].find("SCALE_FACTOR"), std::string::npos);
  for (std::size_t f = 0; f < outputs.size(); ++f) EXPECT_TRUE(runs[0][f] == runs[1][f]) << outputs[f];
}

// A refined job (xx_new) names its results after the first job; a folder
// whose name holds "_new" does not make one.
TEST(Nanopair_Output, TheCodeIsCutAtNewInTheJobsNameOnly) {
  const std::pair<const char*, const char*> cases[] = {{"ni", "ni"},
                                                       {"ni_new", "ni"},
                                                       {"run/ni_new", "run/ni"},
                                                       {"/tmp/x_new/ni", "/tmp/x_new/ni"},
                                                       {"/tmp/x_new/ni_new", "/tmp/x_new/ni"}};
  for (const auto& [code, out] : cases) EXPECT_EQ(nanopair::run::Output_Code(code), out) << code;
}

}  // namespace

namespace {

// A pair file that the disk cannot hold (a limit on the size of a file, as
// a full disk does): the run says which file and why, ends in error, and
// keeps the old pair file, no part of the new one left.
TEST_F(Nanopair_Test, APairFileTheDiskCannotHoldKeepsTheOldOne) {
  if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
  {
    std::ofstream job(dir / "ni_p1.vdf");
    job << "PATTERN_1 1.0\nJOBTYPE N\nPDF_RANGE 0.5 0.01 8.0\nPHASE_1 1.0\n"
           "CELL 7.04774 7.04774 7.04774 90 90 90\nSPGR P 1\n";
    job << Nickel_P1_Atoms();
  }
  std::ofstream(dir / "ni_p1_pairs.lst") << "an earlier run\n";
  // The limit's signal ignored, as a full disk sends none: the write fails.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  std::string screen;
  const int status = fixture::Run_Program(
      dir, {"/usr/bin/prlimit", "--fsize=65536", QS_PROGRAM_PATH, "ni_p1", "calc"}, screen);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(status, 1) << screen;
  EXPECT_NE(screen.find("Error writing the file: ni_p1_pairs.lst"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ni_p1_pairs.lst could not be written: file too large"), std::string::npos) << screen;
  EXPECT_EQ(Bytes(dir / "ni_p1_pairs.lst"), "an earlier run\n");
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".ni_p1_pairs.lst"), std::string::npos) << e.path();
}

}  // namespace
