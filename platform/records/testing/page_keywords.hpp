#pragma once
// The keywords a page of docs/ shows for a reader, compared both ways with
// the reader's own table: the first column of the page's tables under one
// heading holds the keywords in backticks, the first word of each span
// ("`MAP na nb nc`" shows MAP), several in a cell where the reader takes
// more than one spelling ("`LAMB`, `WAVE`").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

// The keywords of the tables under the heading (its whole line, as
// "## Keywords"), up to the next heading of its level or above; none when
// the page has no such heading.
inline std::vector<std::string> Page_Keywords(const std::filesystem::path& page, std::string_view heading) {
  std::ifstream in(page);
  std::vector<std::string> words;
  std::string line;
  std::size_t level = 0;
  bool within = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') {
      const std::size_t hashes = line.find_first_not_of('#');
      if (within && hashes <= level) break;
      if (line == heading) {
        within = true;
        level = hashes;
      }
      continue;
    }
    if (!within || line.empty() || line[0] != '|') continue;
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
      const std::size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string span = cell.substr(open + 1, close - open - 1);
      words.push_back(span.substr(0, span.find(' ')));
      open = cell.find('`', close + 1);
    }
  }
  return words;
}

// Every keyword the reader takes is on the page under the heading, every
// keyword there is one the reader takes, and none is shown twice.
inline void Expect_Page_Shows_Keywords(const std::filesystem::path& page, std::string_view heading,
                                       std::span<const std::string_view> taken) {
  std::map<std::string, int> shown;
  for (const std::string& w : Page_Keywords(page, heading)) ++shown[w];
  ASSERT_FALSE(shown.empty()) << page.filename().string() << " shows no keywords under \"" << heading << "\"";
  std::map<std::string, int> read;
  for (const std::string_view w : taken) ++read[std::string(w)];
  for (const auto& [word, times] : read)
    if (shown.count(word) == 0)
      ADD_FAILURE() << "the reader takes " << word << ", which " << page.filename().string()
                    << " does not show under \"" << heading << "\"";
  for (const auto& [word, times] : shown) {
    if (read.count(word) == 0)
      ADD_FAILURE() << page.filename().string() << " shows " << word << " under \"" << heading
                    << "\", which the reader does not take";
    if (times > 1) ADD_FAILURE() << page.filename().string() << " shows " << word << " " << times << " times";
  }
}

}  // namespace fixture
