// The chemical-information menu: lookups by symbol and by number, and the
// answers that find nothing, in one whole run with its golden screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orbicon_run.hpp"

namespace {

using namespace orbicon_run;

TEST(ChemicalMenu, LooksUpBySymbolOrNumberAsTheAnswerReads) {
  // Answers in order, and the element each should show ("" for none).
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"1", "Hydrogen"},   {"h", "Hydrogen"}, {" Fe", "Iron"},   {"fe", "Iron"},
      {"Iron", "Iridium"}, {"26.7", ""},      {"26 27", ""},     {"C1", ""},
      {"0", ""},           {"200", ""},       {"n", "Nitrogen"}, {"D", "Deuterium"},
  };
  std::string input = "4\n1\n";
  for (const auto& a : answers) input += a.first + "\n\n";
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, input);
  EXPECT_EQ(r.status, 0);
  // Split the screen at the element prompts: each piece is one answer.
  const std::string prompt = " => Enter chemical symbol or atomic number of the Element: ";
  std::vector<std::string> pieces;
  for (std::size_t at = r.screen.find(prompt); at != std::string::npos;) {
    const std::size_t next = r.screen.find(prompt, at + 1);
    pieces.push_back(r.screen.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(pieces.size(), answers.size() + 1);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::size_t name = pieces[i].find("                 Name: ");
    if (answers[i].second.empty()) {
      EXPECT_EQ(name, std::string::npos) << answers[i].first;
      EXPECT_NE(pieces[i].find(" => No element has the "), std::string::npos) << answers[i].first;
    } else {
      ASSERT_NE(name, std::string::npos) << answers[i].first;
      EXPECT_EQ(pieces[i].substr(name + 23, answers[i].second.size()), answers[i].second) << answers[i].first;
    }
  }
  Expect_Golden(r.screen, "chemistry.screen");
  fs::remove_all(dir);
}

TEST(SpaceGroupMenu, AnUnknownSymbolIsNamed) {
  const fs::path dir = Fresh_Folder();
  const Run_Result r = Run_With(dir, "1\n6\nP 63/q m c\n\n\n0\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.screen.find(" 'P 63/q m c' is no Hermann-Mauguin symbol (The symbol: Q is not allowed) nor a "
                          "Hall symbol"),
            std::string::npos)
      << r.screen;
  fs::remove_all(dir);
}

}  // namespace
