// The program run as a user runs it, with the keyboard closed: the command
// lines it accepts and what each writes, the ones it refuses and how, and a
// job compared with observed free-column data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Nanopair_Test : public fixture::Program_Test {
 protected:
  Nanopair_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::string screen;
    EXPECT_EQ(Run(c.args, screen), 1) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.ending), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Press <enter> to finish"), std::string::npos) << screen;
  }
  // The wrong keyword comes after the listing has its banner.
  EXPECT_NE(Bytes(dir / "abc_pdf.out").find("PROGRAM: Nanopair"), std::string::npos);
  // No word and no answer: the run ends at once.
  std::string screen;
  EXPECT_EQ(Run({}, screen), 0);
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
// time, before the run goes on.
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

}  // namespace
