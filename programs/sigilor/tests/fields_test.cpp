// Every number of a session's answers as a user may type it: the Litvin
// number of a group, a component of a new setting's origin and the number
// of a space group's family written with a decimal comma, as a word, "?"
// (nan and infinity too where a number stands alone) are refused, never
// read as another group, origin or family; with a plus sign they give the
// session of the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace ft = fixture::field_table;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// uvw operators; group 444 by its Litvin number (line 3) in the setting
// c,a,b with the origin 0,0,1/2 (line 4); the pause; the OG family of
// space group 62 (line 8); the menu left.
constexpr const char* Keys = "1\n1\n444\nc,a,b;0,0,1/2\nd\n\n6\n62\n\n0\n";
constexpr const char* Described = "Magnetic Group Symbols: ";

class Sigilor_Fields : public ::testing::Test {
 protected:
  fs::path data;
  fixture::Field_Job job;
  ft::Outcome clean;
  void SetUp() override {
    data = ft::Fresh_Folder("sigilor-fields");
    std::ofstream(data / "keys.txt") << Keys;
    job = {QS_PROGRAM_PATH, data, {}, "keys.txt", {"sigilor_results.txt"}};
    clean = ft::Run(job, {});
    ASSERT_EQ(clean.status, 0) << clean.screen;
    // The group in both settings, then its family.
    ASSERT_EQ(Count(clean.results[0], Described), 2) << clean.screen;
    ASSERT_GT(Count(clean.screen, " -> Group Number: "), 1);
  }
  void TearDown() override { fs::remove_all(data); }
  // The answers with word of line (both 1-based) written as value.
  std::string With(int line, int word, const std::string& value) const {
    std::string text;
    EXPECT_TRUE(ft::With_Word(
        Keys, line, word, [&](const std::string&) { return value; }, text));
    return text;
  }
  // The same with the word a component (1-based) of a comma-separated word.
  std::string With_Component(int line, std::size_t component, const std::string& value) const {
    std::string text;
    EXPECT_TRUE(ft::With_Word(
        Keys, line, 1,
        [&](const std::string& w) {
          std::size_t from = w.find(';') + 1;
          for (std::size_t c = 1; c < component; ++c) from = w.find(',', from) + 1;
          const std::size_t to = std::min(w.find(',', from), w.size());
          return w.substr(0, from) + value + w.substr(to);
        },
        text));
    return text;
  }
  void Expect_As_Clean(const std::string& keys) const {
    const ft::Outcome o = ft::Run(job, {{"keys.txt", keys}});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.screen, clean.screen);
    EXPECT_EQ(o.results, clean.results);
  }
};

const std::vector<std::string> Not_Numbers = {"1,5", "abc", "?", "nan", "-inf"};

// A Litvin number that does not read ends the query in error: no group is
// described.
TEST_F(Sigilor_Fields, TheLitvinNumberIsReadAsTyped) {
  for (const std::string& bad : Not_Numbers) {
    SCOPED_TRACE("typed " + bad);
    const ft::Outcome o = ft::Run(job, {{"keys.txt", With(3, 1, bad)}});
    EXPECT_EQ(o.status, 0);
    EXPECT_GE(Count(o.screen, " => Error in the previous command ..."), 1) << o.screen;
    EXPECT_EQ(Count(o.results[0], Described), 0);
  }
  Expect_As_Clean(With(3, 1, "+444"));
}

// An origin component that does not read is said and the setting asked
// again: the group is described in its standard setting alone.
TEST_F(Sigilor_Fields, TheOriginOfANewSettingIsReadAsTyped) {
  for (std::size_t component : {1u, 2u, 3u})
    for (const std::string bad : {"1,5", "abc", "?"}) {
      SCOPED_TRACE("origin component " + std::to_string(component) + " typed " + bad);
      const ft::Outcome o = ft::Run(job, {{"keys.txt", With_Component(4, component, bad)}});
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(Count(o.screen, " => The setting cannot be read: "), 1) << o.screen;
      EXPECT_EQ(Count(o.screen, " => Enter a new BNS setting"), 2) << o.screen;
      EXPECT_EQ(Count(o.results[0], Described), 1);
    }
  Expect_As_Clean(With_Component(4, 1, "+0"));
  Expect_As_Clean(With_Component(4, 3, "+1/2"));
}

// A family number that does not read is said and asked again: the number
// typed after it lists the family of the session.
TEST_F(Sigilor_Fields, TheNumberOfAFamilyIsReadAsTyped) {
  const std::vector<std::string> keys = ft::Lines_Of(Keys);
  for (const std::string& bad : Not_Numbers) {
    SCOPED_TRACE("typed " + bad);
    std::vector<std::string> typed = keys;
    typed.insert(typed.begin() + 7, bad);
    const ft::Outcome o = ft::Run(job, {{"keys.txt", ft::Joined(typed)}});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(Count(o.screen, " => The reply '" + bad + "' is no space group"), 1) << o.screen;
    EXPECT_EQ(Count(o.screen, " -> Group Number: "), Count(clean.screen, " -> Group Number: "));
    EXPECT_EQ(o.results, clean.results);
  }
  Expect_As_Clean(With(8, 1, "+62"));
}

}  // namespace
