// Every number the example session types, as a user may type it: an answer
// written with a decimal comma, as a word, "?", nan or infinity is refused
// (said and asked again, or the option left), never read as another
// reflection, position, cell, direction or plane; with a plus sign it gives
// the screen of the value.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"

namespace {

namespace ft = fixture::field_table;

const fixture::Field_Job Job = {QS_PROGRAM_PATH, QS_SOURCE_DIR "/examples/orbicon", {}, "session.txt", {}};

// The lines of a screen that hold a result: the absences, multiplicities,
// cell, angle and zone-axis listings. Prompts and what is said of a refused
// answer are left out.
std::string Results(const std::string& screen) {
  static const std::regex result(
      "Systematic Absence$|Multiplicity( of reflection)?:|Volume|^ +(alpha|a) *=|First:|Second:|Angle:|"
      "^[ -]*[0-9][ 0-9-]*$");
  std::string kept;
  for (const std::string& l : ft::Lines_Of(screen))
    if (std::regex_search(l, result)) kept += l + "\n";
  return kept;
}

TEST(Orbicon_Fields, EveryNumberOfTheSessionIsReadAsTyped) {
  const std::string text = ft::Text_Of(Job.data / Job.keyboard);
  const ft::Outcome clean = ft::Run(Job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  const std::string results = Results(clean.screen);
  ASSERT_NE(results.find("Multiplicity:    8"), std::string::npos) << results;
  const struct {
    int line, word;
    const char* what;
  } answers[] = {
      {10, 2, "a reflection's k"}, {12, 2, "a reflection's k"}, {17, 3, "a reflection's l"},
      {24, 1, "the position's x"}, {24, 3, "the position's z"}, {33, 1, "the cell's a"},
      {33, 6, "the cell's gamma"}, {37, 1, "a direction's u"},  {38, 2, "a direction's v"},
      {42, 1, "a plane's h"},      {43, 3, "a plane's l"},
  };
  for (const auto& a : answers) {
    std::string same;
    ASSERT_TRUE(ft::With_Word(
        text, a.line, a.word, [](const std::string& w) { return w; }, same));
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      SCOPED_TRACE(std::string(a.what) + " (line " + std::to_string(a.line) + ") typed " + bad);
      std::string changed;
      ft::With_Word(
          text, a.line, a.word, [&](const std::string&) { return bad; }, changed);
      const ft::Outcome o = ft::Run(Job, {{Job.keyboard, changed}});
      EXPECT_EQ(o.status, 0);
      // Where the screen leaves the session's, it shows no result: the
      // answer was not taken for a number.
      const std::vector<std::string> want = ft::Lines_Of(clean.screen), got = ft::Lines_Of(o.screen);
      std::size_t at = 0;
      while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
      if (at == got.size()) {
        ADD_FAILURE() << "the screen of the value";
        continue;
      }
      EXPECT_EQ(Results(got[at]), "") << got[at];
    }
    SCOPED_TRACE(std::string(a.what) + " (line " + std::to_string(a.line) + ") with a plus sign");
    std::string plus;
    ft::With_Word(
        text, a.line, a.word, [](const std::string& w) { return "+" + w; }, plus);
    const ft::Outcome o = ft::Run(Job, {{Job.keyboard, plus}});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.screen, clean.screen);
  }
}

}  // namespace
