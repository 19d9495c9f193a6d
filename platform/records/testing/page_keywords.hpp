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

// The rows of the tables under the heading (its whole line, as
// "## Keywords"), up to the next heading of its level or above, each as its
// cells with their blanks trimmed; the header and rule rows of a table are
// left out. None when the page has no such heading.
inline std::vector<std::vector<std::string>> Page_Table_Rows(const std::filesystem::path& page,
                                                             std::string_view heading) {
  std::ifstream in(page);
  std::vector<std::string> lines;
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
      lines.emplace_back();
      continue;
    }
    if (within) lines.push_back(line);
  }
  const auto is_row = [](const std::string& l) { return !l.empty() && l[0] == '|'; };
  const auto is_rule = [&](const std::string& l) {
    return is_row(l) && l.find_first_not_of("|-: ") == std::string::npos;
  };
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!is_row(lines[i]) || is_rule(lines[i]) || (i + 1 < lines.size() && is_rule(lines[i + 1]))) continue;
    std::vector<std::string> cells;
    const std::string& l = lines[i];
    for (std::size_t at = 1; at < l.size();) {
      const std::size_t bar = l.find('|', at);
      const std::string cell = l.substr(at, (bar == std::string::npos ? l.size() : bar) - at);
      const std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

// The keywords of the first column of those rows: the first word of each
// span in backticks.
inline std::vector<std::string> Page_Keywords(const std::filesystem::path& page, std::string_view heading) {
  std::vector<std::string> words;
  for (const std::vector<std::string>& cells : Page_Table_Rows(page, heading)) {
    if (cells.empty()) continue;
    const std::string& cell = cells[0];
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
