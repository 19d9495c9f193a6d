// The irreps block from a small PIR database of P-1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/pir/pir.hpp"

namespace {

namespace ir = gmodalis::irreps;

// The answers of a text, one a line.
ir::Answer_Reader Answers(std::istream& in) {
  return [&in](std::string& answer) { return static_cast<bool>(std::getline(in, answer)); };
}

const std::string Id = "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1";
const std::string Inv = "-1 0 0 0  0 -1 0 0  0 0 -1 0  0 0 0 1";
const std::string K0 = "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0";
const std::string Kx2 = "1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0";

// Entries 1-5 of P-1; entry 4 lists its operators in the other order.
std::vector<std::string> Database() {
  return {"a",
          "b",
          "c",
          "1 2 \"P-1\" \"GM1+\" 1 1 1 1 2",
          K0,
          Id,
          "1",
          Inv,
          "1",
          "2 2 \"P-1\" \"GM1-\" 1 1 1 1 2",
          K0,
          Id,
          "1",
          Inv,
          "-1",
          "3 2 \"P-1\" \"K1+\" 1 1 1 1 2",
          Kx2,
          Id,
          "1",
          Inv,
          "1",
          "4 2 \"P-1\" \"K1-\" 1 1 1 1 2",
          Kx2,
          Inv,
          "-1",
          Id,
          "1",
          "5 2 \"P-1\" \"L1\" 2 1 2 1 2",
          "1 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0",
          Id,
          "1 0 0 1",
          Inv,
          "1 0 0 -1",
          "6 1 \"P1\" \"GM1\" 1 1 1 1 1",
          K0,
          Id,
          "1"};
}

class Irreps_Block : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qs_gmodalis_irreps_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream f(dir_ / "PIR_data.txt");
    for (const std::string& l : Database()) f << l << '\n';
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  ir::Block Block(std::string_view symbol, const vdl::math3d::Vec3<float>& k, bool elg = false) {
    return ir::Write_Irreps_Block(dir_.string() + "/", symbol, k, loaded_, elg);
  }
  std::filesystem::path dir_;
  bool loaded_ = false;
};

TEST_F(Irreps_Block, RowsAndRanges) {
  ASSERT_TRUE(Block("2", {0, 0, 0}).ok);
  EXPECT_EQ(ir::Find_Row("14"), 14);
  EXPECT_EQ(ir::Find_Row("P 21/c"), 14);
  EXPECT_EQ(ir::Find_Row("P -1"), 2);
  EXPECT_EQ(ir::Find_Row("231"), 0);
  EXPECT_EQ(ir::Find_Row("P-42m"), 111);  // the compact symbol, as the table's
  EXPECT_EQ(ir::Find_Row("P-42q"), 0);
  EXPECT_EQ(ir::Find_Row("   "), 0);
  EXPECT_EQ(ir::Table_Symbol(90), "P42_12");
  EXPECT_EQ(ir::Row_Range(2), (std::pair<int32_t, int32_t>{1, 5}));
  EXPECT_EQ(ir::Row_Range(1), (std::pair<int32_t, int32_t>{6, 6}));
  EXPECT_FALSE(ir::Row_Range(14));
}

TEST_F(Irreps_Block, FullGroupLayout) {
  const ir::Block b = Block("P -1", {0.5f, 0, 0});
  ASSERT_TRUE(b.ok) << b.message;
  const std::vector<std::string> want = {
      "! Put the number of operators, irreps and dimensions of each irrep   P -1",
      "FULL_GROUP_IR    2   2  1  1",
      "SG_SYMM: x,y,z",
      "IRREPR#1(K1+):    1",
      "IRREPR#2(K1-):    1",
      "SG_SYMM: -x,-y,-z",
      "IRREPR#1(K1+):    1",
      "IRREPR#2(K1-):   -1",  // the matrix of -x,-y,-z although entry 4 lists it first
  };
  EXPECT_EQ(b.lines, want);
  // Two-dimensional, at k = (1/3, 0, 0) whose star has two arms.
  const ir::Block c = Block("2", {1.0f / 3, 0, 0});
  ASSERT_TRUE(c.ok) << c.message;
  EXPECT_EQ(c.lines[1], "FULL_GROUP_IR    2   1  2");
  EXPECT_EQ(c.lines[5], "IRREPR#1(L1):    1  0  0 -1");
}

TEST_F(Irreps_Block, RefusedWithAMessage) {
  struct Case {
    std::string symbol;
    vdl::math3d::Vec3<float> k;
    bool elg;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", {0, 0, 0}, false, "No space group"},
      {"P 21/c", {0, 0, 0}, false, "holds no entry of P2_1/c"},
      {"P 4 3 3", {0, 0, 0}, false, "not in the PIR table"},
      {"P -1", {0.25f, 0, 0}, false, "holds no irreps of P-1 for k = (0.2500,0.0000,0.0000)"},
      {"P 1", {0.25f, 0, 0}, true, "holds no irreps of P1 for k"},
  };
  for (const Case& c : cases) {
    const ir::Block b = Block(c.symbol, c.k, c.elg);
    EXPECT_FALSE(b.ok) << c.symbol;
    EXPECT_TRUE(b.lines.empty());
    EXPECT_NE(b.message.find(c.message), std::string::npos) << b.message;
  }
  bool loaded = false;
  const ir::Block missing = ir::Write_Irreps_Block("/nonexistent/", "2", {0, 0, 0}, loaded, false);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(loaded);
  EXPECT_NE(missing.message.find("/nonexistent/PIR_data.txt"), std::string::npos);
}

TEST_F(Irreps_Block, ExtendedLittleGroup) {
  // k = (1/2,0,0) is equivalent to -k and has one arm: the dimensions stay.
  const ir::Block b = Block("2", {0.5f, 0, 0}, true);
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.lines[1], "EXTENDED_LITTLE_GROUP    2   2  1  1");
}

TEST_F(Irreps_Block, ConsoleDialogue) {
  const std::string smb = (dir_ / "smb_file.smb").string();
  const auto file = [&] {
    std::ifstream f(smb);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
  };
  // Two groups in one file; elg picks the extended little group, the end of
  // input ends the dialogue as a blank answer does.
  std::istringstream in("P -1\n0.5 0 0\nelg\n1\n0 0 0\nFI\n");
  std::ostringstream out;
  ASSERT_TRUE(ir::Run_Irreps_Dialogue(Answers(in), out, dir_.string() + "/", smb));
  std::vector<std::string> lines = file();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "  SPACE GROUP SYMBOL: P-1");
  EXPECT_EQ(lines[1], "! Put the number of operators, irreps and dimensions of each irrep   P -1");
  EXPECT_EQ(lines[2], "EXTENDED_LITTLE_GROUP    2   2  1  1");
  EXPECT_EQ(lines[9], "  SPACE GROUP SYMBOL: P1");
  EXPECT_EQ(lines[11], "FULL_GROUP_IR    1   1  1");
  const std::string console = out.str();
  EXPECT_NE(console.find(" Irrep#    5: L1       Dimension:  2 k-vector:   0.3333  0.0000  0.0000"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(" => Star of +/-K : \n    k 1:   0.5000  0.0000  0.0000"), std::string::npos);
  EXPECT_NE(
      console.find(
          " =>  Irrep(K1-     )\n  1  x,y,z\n        P(R)-matrix:   1.00000\n  D(g={R|v})-matrix:   1.00000"),
      std::string::npos);
  // The P(R) of -x,-y,-z is the one entry 4 stores for that rotation.
  EXPECT_NE(console.find("  2  -x,-y,-z\n        P(R)-matrix:  -1.00000"), std::string::npos);
  // A k for which the database holds no irreps fails the dialogue with a
  // message naming the equivalent k it holds, if any; no group line is
  // written without its block, and the file of the groups before stays.
  struct Refused {
    std::string input, message;
  };
  const std::vector<Refused> refused = {
      {"2\n-0.5 0 0\nFI\n",
       " => The PIR database holds no irreps of P-1 for k = (-0.5000,0.0000,0.0000); it holds those of the "
       "equivalent k = (0.5000,0.0000,0.0000)\n => No irreps of P-1 are written\n"},
      {"2\n1.5 0 0\nelg\n", "for k = (1.5000,0.0000,0.0000); it holds those of the equivalent k = (0.5000,"},
      {"2\n0.25 0 0\nFI\nP1\n",
       " => The PIR database holds no irreps of P-1 for k = (0.2500,0.0000,0.0000)\n"},
      {"2\n0.5 x 0\n", " => Error reading the propagation vector: 0.5 x 0\n"},
      // A decimal comma is no two components, nan no number.
      {"2\n0,5 0 0\n", " => Error reading the propagation vector: 0,5 0 0\n"},
      {"2\n0.5 nan 0\n", " => Error reading the propagation vector: 0.5 nan 0\n"},
      {"P1\n0 0 0\nFI\nP 4 3 3\n", " => The space group P 4 3 3 is not in the PIR table\n"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.input);
    std::istringstream none(r.input);
    std::ostringstream said;
    EXPECT_FALSE(ir::Run_Irreps_Dialogue(Answers(none), said, dir_.string() + "/", smb));
    EXPECT_NE(said.str().find(r.message), std::string::npos) << said.str();
    EXPECT_EQ(file().size(), r.input.rfind("P1", 0) == 0 ? 5u : 14u);
  }
  // A blank first answer writes nothing: an earlier file stays.
  std::istringstream blank("\n");
  ASSERT_TRUE(ir::Run_Irreps_Dialogue(Answers(blank), out, dir_.string() + "/", smb));
  EXPECT_EQ(file().size(), 5u);
  std::filesystem::remove(smb);
  ASSERT_TRUE(ir::Run_Irreps_Dialogue(Answers(blank), out, dir_.string() + "/", smb));
  EXPECT_FALSE(std::filesystem::exists(smb));
  EXPECT_FALSE(ir::Run_Irreps_Dialogue(Answers(blank), out, "/nonexistent/", smb));
}

}  // namespace
