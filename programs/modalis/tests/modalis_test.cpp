// Modalis run as a user runs it: its files and exit status, its codes, the
// end of input at its prompt, SHORT_OUTPUT, and the listing and block of
// the MnO example against a snapshot of their layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Modalis_Test : public fixture::Program_Test {
 protected:
  Modalis_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
};

// A block whose dimensions are written in the other order, and a k-vector
// with a component at the edge of the reals that the block was not written
// for: refused naming the header's or the KVEC's line and field.
TEST_F(Modalis_Test, ABlockThatDoesNotFitNamesTheLineThatAskedForIt) {
  const std::string joined = Read(dir / "joined.smb");
  const struct {
    const char* name;
    const char* from;
    const char* to;
    const char* screen;
  } cases[] = {
      {"order", "FULL_GROUP_IR    6   3  2  2  4", "FULL_GROUP_IR    6   3  2  4  2",
       "IRREPR#2(Kc2) (of dimension 4, field 4 of FULL_GROUP_IR, line 4) takes 16 values and the line holds fewer"},
      {"tiny", "KVEC   0.3333  0.3333", "KVEC   1e-38  0.3333",
       "(at the k-vector of edited_tiny.smb, line 29: '1e-38  0.3333  0.0000 K')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = joined;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    const std::string code = std::string("edited_") + c.name;
    std::ofstream(dir / (code + ".smb"), std::ios::binary) << text;
    std::string screen;
    EXPECT_EQ(Run({code}, screen), 1);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
  }
}

TEST_F(Modalis_Test, RunsAndExitStatus) {
  struct Case {
    const char* argument;
    int status;
    const char* listing;
    const char* screen;
  };
  const Case cases[] = {
      {"mno", 0, "mno.bsr", "Normal End ... Results in file: mno.bsr"},
      {"nokvec", 1, "nokvec.bsr", "no KVEC keyword given!"},
      // A run that read nothing writes nothing.
      {"absent", 1, nullptr, "  => Error opening the input file of code: absent"},
      {"mno ! a comment", 0, "mno.bsr", "Results in file: mno.bsr"},
      // Representations joined with the star of -k, which the star of k
      // does not hold: counted from their parts at k.
      {"joined", 0, "joined.bsr", "Normal End ... Results in file: joined.bsr"},
      // Blocks at k not equivalent to -k without the real form of such
      // representations: refused, naming the irrep.
      {"oddblock", 1, "oddblock.bsr",
       " => Irrep 1 (X1) of the irreps block has dimension 1: at k, not equivalent"},
      {"formblock", 1, "formblock.bsr",
       " => formblock.smb: Irrep 1 (X1) of the irreps block, operator 4, line 11: its block at k is not the real"
       " form (A, B; -B, A) of a representation at k, not equivalent to -k: values 1 and 4 (A and A) differ"},
      {"productblock", 1, "productblock.bsr",
       " => Irrep 1 (X1) of the irreps block: its matrices at k do not multiply as a representation"},
      // A full-group block over a star of two arms, k equivalent to -k,
      // whose rows of k an operator sending k to the other arm keeps.
      {"armblock", 1, "armblock.bsr",
       " => armblock.smb: Irrep 1 (X1) of the irreps block, operator 2, line 7: it sends k to another arm and keeps"
       " the block of k"},
      // Irreps under which the site's representation does not reduce: half
      // a share is refused, not rounded.
      {"notwhole", 1, "notwhole.bsr",
       " => Site 1: the magnetic representation holds Irep_k(1) 1.50000 times, which is no whole number"},
      // A SUBL block short of an atom of the orbit: the image of its atom is
      // named, no characters taken from a permutation that is none.
      {"partsite", 1, "partsite.bsr",
       " => Site 1: operator 2 (-x,-y,-z) takes atom Fe_1 to -0.1000 -0.2000 -0.3000, which is no atom of the site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string screen;
    EXPECT_EQ(Run({c.argument}, screen), c.status);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    if (c.listing)
      EXPECT_TRUE(fs::exists(dir / c.listing));
    else
      for (const char* made : {".bsr", ".qd"})
        EXPECT_FALSE(fs::exists(dir / (c.argument + std::string(made))));
  }
}

// A line longer than a record may hold stops the run naming the file and
// the line, not the rest of the file left unread. (Long lines below it are
// read whole: gmodalis's star test reads blocks of 256 values a line.)
TEST_F(Modalis_Test, ALineLongerThanARecordIsNamed) {
  const std::string plain = Read(dir / "mno.smb");
  std::string screen;
  std::ofstream(dir / "huge.smb") << "TITLE huge\n! " << std::string(std::size_t{1} << 21, 'x') << "\n"
                                  << plain;
  EXPECT_EQ(Run({"huge"}, screen), 1);
  EXPECT_NE(
      screen.find(" => huge.smb, line 2 is longer than the 1048576 characters a line of the input may hold"),
      std::string::npos)
      << screen;
}

// The MnO input as an editor may leave it: a byte-order mark at the start,
// tabs where blanks were; read as the plain file is. A decimal comma in k is
// refused with its line.
TEST_F(Modalis_Test, MarksTabsAndDecimalCommas) {
  const std::string plain = Read(dir / "mno.smb");
  std::string screen;
  ASSERT_EQ(Run({"mno"}, screen), 0) << screen;
  const std::string listing = Read(dir / "mno.bsr"), block = Read(dir / "mno.qd");
  std::string tabs = plain;
  std::replace(tabs.begin(), tabs.end(), ' ', '\t');
  std::string comma = plain;
  comma.replace(comma.find("KVEC  0.5 0.5 0.5"), 17, "KVEC  0,5 0,5 0,5");
  const struct {
    const char* code;
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"mark", "\xEF\xBB\xBF" + plain, 0, "Normal End"},
      {"tabs", tabs, 0, "Normal End"},
      {"comma", comma, 1,
       " => comma.smb, line 3: KVEC takes 3 values and the line holds more (numbers are written with a decimal "
       "point, not a comma)\n 'KVEC  0,5 0,5 0,5  L'\n --------^"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::ofstream(dir / (std::string(c.code) + ".smb"), std::ios::binary) << c.text;
    ASSERT_EQ(Run({c.code}, screen), c.status) << screen;
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    if (c.status != 0) continue;
    EXPECT_EQ(Read(dir / (std::string(c.code) + ".bsr")), listing);
    EXPECT_EQ(Read(dir / (std::string(c.code) + ".qd")), block);
  }
}

TEST_F(Modalis_Test, CodeIsTheFileNameAndTheOutputsGoBesideIt) {
  fs::create_directories(dir / "dir.old");
  fs::copy_file(dir / "mno.smb", dir / "dir.old" / "XX.smb");
  std::string screen;
  EXPECT_EQ(Run({"dir.old/XX.smb"}, screen), 0) << screen;
  EXPECT_TRUE(fs::exists(dir / "dir.old" / "XX.bsr"));
  EXPECT_TRUE(fs::exists(dir / "dir.old" / "XX.qd"));
  EXPECT_FALSE(fs::exists(dir / "XX.bsr"));
  EXPECT_FALSE(fs::exists(dir / "dir.bsr"));
  // A path longer than forty characters, absolute or relative, is read
  // whole and the outputs go beside the job.
  const fs::path deep = dir / "a_folder_with_a_rather_long_name" / "and_another_below_it";
  fs::create_directories(deep);
  fs::copy_file(dir / "mno.smb", deep / "long_job_code.smb");
  for (const fs::path& job : {deep / "long_job_code.smb", fs::relative(deep, dir) / "long_job_code"}) {
    SCOPED_TRACE(job.string());
    ASSERT_GT(job.string().size(), 40u);
    fs::remove(deep / "long_job_code.bsr");
    EXPECT_EQ(Run({job.string()}, screen), 0) << screen;
    EXPECT_TRUE(fs::exists(deep / "long_job_code.bsr"));
    EXPECT_TRUE(fs::exists(deep / "long_job_code.qd"));
  }
  // Both files there: the .vdf is read.
  EXPECT_EQ(Run({"both"}, screen), 0);
  EXPECT_NE(Read(dir / "both.bsr").find(" => Title:the vdf file"), std::string::npos);
}

TEST_F(Modalis_Test, PromptEndsAtTheEndOfInput) {
  std::string screen;
  EXPECT_EQ(Run({}, screen), 1);
  EXPECT_NE(screen.find(" => Code of the Input file (XX for XX.opr or XX.smb): "), std::string::npos);
  EXPECT_NE(screen.find("No code given before the end of the input"), std::string::npos) << screen;
}

TEST_F(Modalis_Test, SignLineAndShortOutput) {
  std::string screen;
  ASSERT_EQ(Run({"minus"}, screen), 0) << screen;
  EXPECT_NE(Read(dir / "minus.bsr").find("m(L,j) = Sk(j)(-1)^{-1 L1 + 0 L2 + 1 L3 }"), std::string::npos);
  ASSERT_EQ(Run({"short"}, screen), 0) << screen;
  const std::string listing = Read(dir / "short.bsr");
  EXPECT_EQ(listing.find("General information relating"), std::string::npos);
  EXPECT_EQ(listing.find("Exchange multiplets"), std::string::npos);
  EXPECT_NE(listing.find(" -> GAMMA(Mechanic):"), std::string::npos);
  // The screen says which representation was decomposed: without BASIR
  // AXIAL the mechanical one.
  EXPECT_NE(
      screen.find(" => Decomposing the mechanical representation (polar vectors): BASIR AXIAL gives the "
                  "magnetic one"),
      std::string::npos)
      << screen;
  ASSERT_EQ(Run({"mno"}, screen), 0) << screen;
  EXPECT_NE(screen.find(" => Decomposing the magnetic representation (axial vectors)"), std::string::npos);
}

// Twenty-seven basis vectors: every BASR and BASI line holds a group of
// three components for each of them, past column 256.
TEST_F(Modalis_Test, BlockLinesHoldEveryBasisVector) {
  std::string screen;
  ASSERT_EQ(Run({"cubic"}, screen), 0) << screen;
  std::istringstream qd(Read(dir / "cubic.qd"));
  std::string line;
  int32_t nb = -1, longest = 0, lines = 0;
  bool counts_next = false;
  while (std::getline(qd, line)) {
    if (counts_next) {
      std::istringstream s(line);
      for (int i = 0; i < 5; ++i) s >> nb;
    }
    counts_next = line.rfind("! Nsym", 0) == 0;
    if (line.rfind("BASR", 0) != 0 && line.rfind("BASI", 0) != 0) continue;
    std::istringstream s(line.substr(4));
    int32_t values = 0;
    std::string v;
    while (s >> v) ++values;
    EXPECT_EQ(values, 3 * nb) << line;
    longest = std::max(longest, static_cast<int32_t>(line.size()));
    ++lines;
  }
  EXPECT_GT(lines, 0);
  EXPECT_GT(longest, 256);
}

// The layout of the MnO listing and block file (QS_WRITE_GOLDEN=1 rewrites
// the snapshots; the irreps behind them are checked against GAP elsewhere).
TEST_F(Modalis_Test, MnoListingAndBlockKeepTheirLayout) {
  std::string screen;
  ASSERT_EQ(Run({"mno"}, screen), 0) << screen;
  for (const char* ext : {".bsr", ".qd"}) {
    const std::string golden = std::string(QS_SOURCE_DIR) + "/programs/modalis/tests/golden/mno" + ext;
    const std::string text = Read(dir / (std::string("mno") + ext));
    if (std::getenv("QS_WRITE_GOLDEN") != nullptr) {
      std::ofstream out(golden, std::ios::binary);
      out << "# Snapshot of modalis's own output (QS_WRITE_GOLDEN=1), guarding its layout; not an oracle.\n"
          << text;
      continue;
    }
    std::string expected = Read(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    expected = expected.substr(expected.find('\n') + 1);
    EXPECT_EQ(text, expected) << ext;
  }
}

}  // namespace
