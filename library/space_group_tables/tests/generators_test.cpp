/*
 * Checks the generator lookup and the table behind it: first which inputs find a row and what a
 * failure leaves behind, then the layout of the 230 rows and the groups that their texts generate.
 * Lookup wraps Get_IT_Generators, and its callers read the shared error flag afterwards; each
 * lookup clears that flag first, so a check speaks for the latest call alone. Tests that read a
 * table directly build it first, since neither table is filled at program start.
 */
#include "vdl/space_group_tables/generators.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "test_support.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/strings/text.hpp"

namespace sgt = vdl::space_group_tables;

namespace {

const std::string Message = " Error in the symbol or number of the space group";
const std::string G14 = " -x,y+1/2,-z+1/2; -x,-y,-z";

// The text in before shows whether a failed lookup wrote to its output. The default len of 140
// exceeds the 109 characters of columns 12-120, so nothing is cut.
std::string Lookup(std::string_view symbol, std::string before = "previous", std::size_t len = 140) {
  std::string out = std::move(before);
  sgt::Get_IT_Generators(symbol, out, len);
  return out;
}

}  // namespace

TEST(Generators, NumbersAndSymbolsFindTheRow) {
  const char* group14[] = {"14",     "  14  ", "+14",    "14 P 21/c",   "14,3",
                           "P 21/c", "P 21/C", "p 21/c", "P 21/c      "};
  for (const char* s : group14) {
    EXPECT_EQ(Lookup(s), G14) << '"' << s << '"';
    EXPECT_FALSE(sgt::Err_Symmetry_Tables) << s;
  }
  // "C 2 2 2" is the beginning of "C 2 2 21", which stands one row earlier. Matching by prefix
  // would stop at row 20, so whole symbols must be compared.
  EXPECT_EQ(Lookup("C 2 2 2"), Lookup("21"));
  EXPECT_EQ(Lookup("C 2 2 21"), Lookup("20"));
  EXPECT_EQ(Lookup("c m c a"), Lookup("64"));
  EXPECT_EQ(Lookup("A b m 2"), Lookup("39"));
  EXPECT_FALSE(sgt::Err_Symmetry_Tables);
}

TEST(Generators, FailuresSetTheErrorState) {
  // Numbers outside 1-230 give the identity text of group 1.
  for (const char* s : {"0", "-5", "231"}) {
    EXPECT_EQ(Lookup(s), " x,y,z") << s;
    EXPECT_TRUE(sgt::Err_Symmetry_Tables) << s;
    EXPECT_EQ(sgt::Err_Symmetry_Tables_Mess, Message);
  }
  // Unknown symbols (and numbers beyond 32 bits) leave the output as it was.
  for (const char* s :
       {"", "   ", "99999999999", "P21/c", " P 21/c", "P 1 21/C 1", "C m c e", "14.0", "P 21/c     x"}) {
    // "14.0" and the 11-digit number do not read as 32-bit integers and are sought as symbols. The
    // x in the last text lies beyond the ten symbol columns and must still prevent a match.
    EXPECT_EQ(Lookup(s), "previous") << '"' << s << '"';
    EXPECT_TRUE(sgt::Err_Symmetry_Tables) << s;
  }
  Lookup("14");
  EXPECT_FALSE(sgt::Err_Symmetry_Tables);
  // Success clears the flag but keeps the old message, so only the flag tells whether the latest
  // lookup failed.
  EXPECT_EQ(sgt::Err_Symmetry_Tables_Mess, Message);
}

TEST(Generators, OutputIsCutToItsLength) {
  EXPECT_EQ(Lookup("14", "", 8), " -x,y+1/");
  const std::string full = Lookup("227");
  EXPECT_EQ(full.size(), 103u);
  EXPECT_EQ(Lookup("227", "", 103), full);
  // No blank follows this semicolon, so texts must be split at ";" alone.
  EXPECT_NE(full.find("z+1/2;-x+1/4"), std::string::npos);
  EXPECT_FALSE(sgt::Err_Symmetry_Tables);
}

TEST(Generators, RowsHaveTheirLayout) {
  sgt::Set_IT_Generators_Table();
  auto names = sgt_test::Read_Tsv("printed_generator_names.tsv");
  ASSERT_EQ(names.size(), 230u);
  std::map<std::string, int> upper;
  for (int n = 1; n <= 230; ++n) {
    const std::string& row = sgt::IT_Generators_Table[n - 1];
    SCOPED_TRACE(row);
    EXPECT_EQ(vdl::Used(std::string_view(row).substr(0, 10)), names[n - 1][1]);
    EXPECT_EQ(row.substr(10, 2), ": ");
    EXPECT_LE(row.size(), sgt::IT_Generators_Row_Length);
    // The lookup ignores case and stops at the first match, so two symbols equal in upper case
    // would hide the later row.
    EXPECT_TRUE(upper.emplace(vdl::strings::Upper_Copy(row.substr(0, 10)), n).second);
  }
  for (const auto& f : sgt_test::Read_Tsv("printed_generators.tsv"))
    EXPECT_EQ(Lookup(f[0]), " " + f[2]) << f[0];
}

// Each text closes to the group of its number's standard setting (cctbx's
// operators of the standard Hall symbol).
TEST(Generators, TextsCloseToTheirGroups) {
  sgt::Set_Settings_Table();
  std::map<std::string, sgt_test::Hall_Group> groups;
  for (auto& [hall, g] : sgt_test::Read_Hall_Operators()) groups[hall] = g;
  std::map<int, std::string> standard;
  // Keeps the first row of each number unless a later one has exactly the label "2".
  for (const auto& r : sgt::Settings_Table)
    if (!standard.count(r.Number) || r.Setting_Code == "2") standard[r.Number] = r.Hall_Symbol;
  for (int n = 1; n <= 230; ++n) {
    std::vector<sgt_test::Op> gens;
    for (const std::string& s : sgt_test::Split(Lookup(std::to_string(n)), ';')) {
      sgt_test::Op op;
      ASSERT_TRUE(sgt_test::Parse_Op(s, op)) << n << " " << s;
      gens.push_back(op);
    }
    const auto& ref = groups.at(standard[n]).ops;
    std::set<sgt_test::Op> expected(ref.begin(), ref.end());
    EXPECT_EQ(sgt_test::Closure(gens), expected) << "group " << n;
  }
}

// The layout every text shares: the centring translations of its lattice
// first, no identity (group 1 alone is "x,y,z"), the pure inversion last in
// every centrosymmetric group, triplets without blanks; and the counts of
// the table as a whole.
TEST(Generators, TextsFollowTheConstructionRule) {
  sgt::Set_IT_Generators_Table();
  // Keyed by the first letter of the symbol. F lists two translations because their sum gives the
  // third: (1/2,1/2,0) + (1/2,0,1/2) = (1,1/2,1/2), which is (0,1/2,1/2) modulo whole cells.
  const std::map<char, std::vector<std::string>> centring = {{'P', {}},
                                                             {'C', {"x+1/2,y+1/2,z"}},
                                                             {'A', {"x,y+1/2,z+1/2"}},
                                                             {'I', {"x+1/2,y+1/2,z+1/2"}},
                                                             {'F', {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}},
                                                             {'R', {"x+1/3,y+2/3,z+2/3"}}};
  std::map<std::size_t, int> by_count;
  int full_symbols = 0;
  std::size_t longest = 0;
  int longest_row = 0;
  for (int n = 1; n <= 230; ++n) {
    const std::string& row = sgt::IT_Generators_Table[n - 1];
    const std::string text = row.substr(11);
    SCOPED_TRACE(row);
    std::vector<std::string> gens;
    for (const std::string& g : sgt_test::Split(text, ';'))
      gens.push_back(g.substr(g.find_first_not_of(' ')));
    for (const std::string& g : gens) EXPECT_EQ(g.find(' '), std::string::npos);
    const std::vector<std::string>& lattice = centring.at(row[0]);
    // Has to end the test on failure, because the range built from gens below would otherwise run
    // past its end.
    ASSERT_GE(gens.size(), lattice.size());
    EXPECT_EQ(std::vector<std::string>(gens.begin(), gens.begin() + lattice.size()), lattice);
    if (n > 1) {
      EXPECT_EQ(std::count(gens.begin(), gens.end(), "x,y,z"), 0);
    }

    std::vector<sgt_test::Op> ops;
    for (const std::string& g : gens) {
      sgt_test::Op op;
      ASSERT_TRUE(sgt_test::Parse_Op(g, op)) << g;
      ops.push_back(op);
    }
    // Judged from the closed group and by the rotation part alone, so an inversion with a
    // translation counts too and then demands the pure inversion as last generator.
    bool centric = false;
    for (const sgt_test::Op& op : sgt_test::Closure(ops))
      centric |= op.r == std::array<int, 9>{-1, 0, 0, 0, -1, 0, 0, 0, -1};
    if (centric) {
      EXPECT_EQ(gens.back(), "-x,-y,-z");
    }
    EXPECT_EQ(std::count(gens.begin(), gens.end(), "-x,-y,-z"), centric ? 1 : 0);

    ++by_count[gens.size()];
    full_symbols += row[9] != ' ';
    if (text.size() > longest) longest = text.size(), longest_row = n;
  }
  // Centring translations count as generators here. The expected counts cover the whole table: 9 +
  // 45 + 89 + 58 + 17 + 8 + 4 = 230.
  EXPECT_EQ(by_count,
            (std::map<std::size_t, int>{{1, 9}, {2, 45}, {3, 89}, {4, 58}, {5, 17}, {6, 8}, {7, 4}}));
  EXPECT_EQ(full_symbols, 14);
  EXPECT_EQ(longest, 103u);
  EXPECT_EQ(longest_row, 227);
}
