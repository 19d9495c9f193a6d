#include "vdl/magnetic/shubnikov_listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "platform/records/testing/listing_capture.hpp"

namespace mag = vdl::magnetic;
using fixture::Capture;

namespace {

mag::Shubnikov_Group Group(const char* symbol) {
  mag::Shubnikov_Group s;
  mag::Magnetic_Symmetry model;
  mag::Set_Magnetic_Symmetry_From_Symbol(symbol, s, model);
  return s;
}

// The lines from the centring header to the operator heading.
std::vector<std::string> Centring_Block(const std::vector<std::string>& lines) {
  std::vector<std::string> block;
  bool in = false;
  for (const auto& l : lines) {
    if (l.find("Centring vectors:") != std::string::npos) in = true;
    if (l == " => List of all Symmetry Operators and Symmetry Symbols") break;
    if (in) block.push_back(l);
  }
  if (!block.empty() && block.back().empty()) block.pop_back();
  return block;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Fixed-width items keep their widths: the symbol line is 58 characters and
// the setting-type line 118; a primitive group shows no centring entry but
// one blank line, and every operator comes with its symbol from column 50.
TEST(WriteShubnikovGroup, PrimitiveGroupLayout) {
  const auto lines = Capture([](int u) { mag::Write_Shubnikov_Group(Group("P n' m a"), u); });
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "        Information on Space Group: ");
  EXPECT_EQ(lines[3], "        --------------------------- ");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], " =>       Shubnikov Symbol: P n' m a" + Blanks(22));
  EXPECT_EQ(lines[6], " =>  Number of Space group:  62");
  EXPECT_EQ(lines[7], " => Hermann-Mauguin Symbol: P n m a" + Blanks(13));
  EXPECT_EQ(lines[10].size(), 118u);
  EXPECT_EQ(lines[10].substr(0, 28), " =>           Setting Type: ");
  EXPECT_EQ(lines[11], " =>         Crystal System: Orthorhombic");
  EXPECT_EQ(lines[14], " =>        Bravais Lattice: P");
  EXPECT_EQ(lines[15], " =>         Lattice Symbol: oP");
  EXPECT_EQ(lines[16], " => Reduced Number of S.O.:   4");
  EXPECT_EQ(lines[17], " =>   General multiplicity:   8");
  EXPECT_EQ(lines[18].size(), 108u);
  EXPECT_EQ(lines[19], " => Generators (exc. -1&L):   2");
  EXPECT_EQ(lines[20].substr(0, 28), " =>        Asymmetric unit: ");
  EXPECT_EQ(lines[21].substr(0, 29), Blanks(28) + " ");
  EXPECT_EQ(lines[21].substr(34, 9), " <= y <= ");
  EXPECT_EQ(Centring_Block(lines), (std::vector<std::string>{" => Centring vectors:  0", Blanks(100)}));
  const auto ops = std::find(lines.begin(), lines.end(),
                             " => List of all Symmetry Operators and Symmetry Symbols");
  ASSERT_NE(ops, lines.end());
  ASSERT_EQ(lines.end() - ops, 10);
  EXPECT_EQ(*(ops - 1), "");
  EXPECT_EQ(*(ops + 1), "");
  EXPECT_EQ(*(ops + 2), " => SYMM(  1): x,y,z" + Blanks(29) + "Symbol: 1");
  for (auto it = ops + 2; it != lines.end(); ++it) EXPECT_EQ(it->substr(49, 8), "Symbol: ") << *it;
}

TEST(WriteShubnikovGroup, CentringAndCentre) {
  // I: one entry in columns 1-50 of a single line.
  auto lines = Capture([](int u) { mag::Write_Shubnikov_Group(Group("I 4' /m m m'"), u); });
  EXPECT_EQ(Centring_Block(lines), (std::vector<std::string>{" => Centring vectors:  1",
                                                             " => Latt( 1): (1/2,1/2,1/2)" + Blanks(73)}));
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("Centre at") != std::string::npos; }));

  // F: three entries, the third starting the second line.
  lines = Capture([](int u) { mag::Write_Shubnikov_Group(Group("F m' m m"), u); });
  const std::vector<std::string> f = Centring_Block(lines);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], " => Centring vectors:  3");
  EXPECT_EQ(f[1], " => Latt( 1): (1/2,1/2,0)" + Blanks(25) + " => Latt( 2): (1/2,0,1/2)" + Blanks(25));
  EXPECT_EQ(f[2], " => Latt( 3): (0,1/2,1/2)" + Blanks(75));

  // A centre away from the origin (origin choice 1 of P n n n).
  lines = Capture([](int u) { mag::Write_Shubnikov_Group(Group("P n n' n:1"), u); });
  EXPECT_NE(std::find(lines.begin(), lines.end(), " =>              Centre at: (1/4,1/4,1/4)"), lines.end());

  // A non-conventional lattice counts every vector; two entries fill the
  // first line and a blank line follows.
  mag::Shubnikov_Group z = Group("P 1");
  z.Group.Lattice_Letter = "Z";
  z.Group.Num_Centring_Vectors = 3;
  z.Group.Centring_Vectors = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0.5f}};
  lines = Capture([&](int u) { mag::Write_Shubnikov_Group(z, u); });
  EXPECT_EQ(Centring_Block(lines), (std::vector<std::string>{" => Non-conventional Centring vectors:  3",
                                                             " => Latt( 1): (1/2,0,0)" + Blanks(27) +
                                                                 " => Latt( 2): (0,1/2,1/2)" + Blanks(25),
                                                             Blanks(100)}));
}

// The whole block of a hexagonal group, against a snapshot.
TEST(WriteShubnikovGroup, GoldenListing) {
  const auto lines = Capture([](int u) { mag::Write_Shubnikov_Group(Group("P 63'/m' m' c"), u); });
  fixture::Expect_Golden_Listing(lines, std::string(QS_TEST_DATA) + "/shubnikov_listing.txt");
}

}  // namespace
