#pragma once
// Lines of a program's input files as a hand may change them, tried on the
// program as a user runs it: a blank line put before a record, or after
// the last line of a file, a line that may stand once written twice, and a
// line written in forms its reader must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"

namespace fixture {

// A line of an input file of a job: the file (in the job's folder) and the
// line (1-based).
struct Line_Spot {
  std::string file;
  int line = 0;
};

namespace line_table {

// The text with a blank line put before line (1-based; one past the last
// line puts it after the last).
inline std::string With_Blank_Before(const std::string& text, int line) {
  std::vector<std::string> lines = field_table::Lines_Of(text);
  const std::size_t at = std::min(static_cast<std::size_t>(line - 1), lines.size());
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "");
  return field_table::Joined(lines);
}

// The text with line (1-based) written twice.
inline std::string With_Line_Twice(const std::string& text, int line) {
  std::vector<std::string> lines = field_table::Lines_Of(text);
  const std::size_t at = static_cast<std::size_t>(line - 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
  return field_table::Joined(lines);
}

}  // namespace line_table

// The lines of the file of a job's folder whose first word (from column 1,
// as written) is one of the words, as spots.
inline std::vector<Line_Spot> Lines_Beginning(const Field_Job& job, const std::string& file,
                                              const std::vector<std::string>& words) {
  std::vector<Line_Spot> spots;
  const std::vector<std::string> lines = field_table::Lines_Of(field_table::Text_Of(job.data / file));
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::find(words.begin(), words.end(), lines[i].substr(0, lines[i].find_first_of(" \t"))) !=
        words.end())
      spots.push_back({file, static_cast<int>(i + 1)});
  return spots;
}

// A blank line before each spot is passed over (the clean run's exit and
// results) or refused naming its line (a non-zero exit, "line <n>" on the
// screen), never an end of the data nor a record; a blank line after the
// last line of each spot's file is passed over. The job as given must end
// with exit 0.
inline void Expect_Blank_Lines_Passed_Or_Refused(const Field_Job& job, const std::vector<Line_Spot>& spots) {
  namespace ft = field_table;
  const ft::Outcome clean = ft::Run(job, {});
  ASSERT_EQ(clean.status, 0) << clean.screen;
  std::vector<std::string> files;
  for (const Line_Spot& s : spots) {
    const std::string text = ft::Text_Of(job.data / s.file);
    SCOPED_TRACE(s.file + ": a blank line before line " + std::to_string(s.line));
    const ft::Outcome o = ft::Run(job, {{s.file, line_table::With_Blank_Before(text, s.line)}});
    if (o.status == 0)
      EXPECT_EQ(o.results, clean.results) << o.screen;
    else
      EXPECT_TRUE(ft::Names_Line(o.screen, s.line)) << o.screen;
    if (std::find(files.begin(), files.end(), s.file) == files.end()) files.push_back(s.file);
  }
  for (const std::string& f : files) {
    const std::string text = ft::Text_Of(job.data / f);
    SCOPED_TRACE(f + ": a blank line after the last");
    const ft::Outcome o = ft::Run(
        job, {{f, line_table::With_Blank_Before(text, static_cast<int>(ft::Lines_Of(text).size()) + 1)}});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.results, clean.results) << o.screen;
  }
}

// Each spot, a line that may stand once, written twice is refused naming
// both lines (a non-zero exit, "line <n>" and "line <n + 1>" on the screen).
inline void Expect_Repeated_Lines_Refused(const Field_Job& job, const std::vector<Line_Spot>& spots) {
  namespace ft = field_table;
  for (const Line_Spot& s : spots) {
    const std::string text = ft::Text_Of(job.data / s.file);
    SCOPED_TRACE(s.file + ": line " + std::to_string(s.line) + " written twice");
    const ft::Outcome o = ft::Run(job, {{s.file, line_table::With_Line_Twice(text, s.line)}});
    EXPECT_NE(o.status, 0) << o.screen;
    EXPECT_TRUE(ft::Names_Line(o.screen, s.line)) << o.screen;
    EXPECT_TRUE(ft::Names_Line(o.screen, s.line + 1)) << o.screen;
  }
}

// The spot's line written as each form's text is refused naming the line
// (a non-zero exit, "line <n>" on the screen) and the form's quote, when
// it has one (the value refused, as the screen must show it).
struct Line_Form {
  std::string text, quote;
};
inline void Expect_Line_Forms_Refused(const Field_Job& job, const Line_Spot& spot,
                                      const std::vector<Line_Form>& forms) {
  namespace ft = field_table;
  const std::vector<std::string> lines = ft::Lines_Of(ft::Text_Of(job.data / spot.file));
  for (const Line_Form& f : forms) {
    SCOPED_TRACE(spot.file + ": line " + std::to_string(spot.line) + " written '" + f.text + "'");
    std::vector<std::string> changed = lines;
    changed[static_cast<std::size_t>(spot.line - 1)] = f.text;
    const ft::Outcome o = ft::Run(job, {{spot.file, ft::Joined(changed)}});
    EXPECT_NE(o.status, 0) << o.screen;
    EXPECT_TRUE(ft::Names_Line(o.screen, spot.line)) << o.screen;
    if (!f.quote.empty()) {
      EXPECT_NE(o.screen.find(f.quote), std::string::npos) << o.screen;
    }
  }
}

}  // namespace fixture
