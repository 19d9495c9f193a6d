#pragma once
// Line handling shared by the section readers: trimming, upper case, the
// keyword and its values, and the walk through a section's lines.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "laminar/input/input.hpp"
#include "platform/records/records.hpp"

namespace laminar::input {

std::string Left_Trim(const std::string& s);
std::string Trim(const std::string& s);
std::string Upper(std::string s);

// Lines first..last (1-based, inclusive) of Input_Lines; empty when first > last.
struct Section_Range {
  int32_t first = 1;
  int32_t last = 0;
};
// The lines of section s (0 TITLE .. 7 EXPERIMENTAL) after its head, or
// from its head on; up to the next head, or to the end of the file when the
// next head is missing.
Section_Range Section(int32_t s, bool include_head = false);

// One keyword line: the keyword (first word, upper case, 25 characters),
// the rest upper-cased and as written, both left-trimmed.
struct Keyword_Line {
  std::string key;
  std::string rest;
  std::string rest_raw;
  std::string raw;  // the line left-trimmed, case kept
};
// False for a blank or comment line.
bool Split_Keyword(const std::string& line, Keyword_Line& out);
bool Is_Blank_Or_Comment(const std::string& line);

// Reads the targets from text as every number of the file is read:
// list-directed, and false for a value that is not a finite number of its
// field (a word, "?", nan, infinity) or a line with a decimal comma
// ("0,6" read as two values). The value at fault is kept for the next
// At_Line to name.
bool Read_Numbers(std::string_view text, std::span<const records::Target> targets);
inline bool Read_Numbers(std::string_view text, std::initializer_list<records::Target> targets) {
  return Read_Numbers(text, std::span<const records::Target>(targets.begin(), targets.size()));
}
// Read_Numbers of a line that holds exactly those values: a number after
// them fails it too, told by At_Line.
bool Read_Exact_Numbers(std::string_view text, std::span<const records::Target> targets);
inline bool Read_Exact_Numbers(std::string_view text, std::initializer_list<records::Target> targets) {
  return Read_Exact_Numbers(text, std::span<const records::Target>(targets.begin(), targets.size()));
}
// A refinement code is 10 x its parameter's number plus the multiplier:
// this far from 0 it is no code.
inline constexpr float Most_Code = 1.0e6f;
// Whether every code read from text is below Most_Code; false, naming the
// field and its word for At_Line, when one is not.
bool Codes_In_Range(std::string_view text, std::span<const float> codes);

// Whether the last read that failed did on a value written wrongly (a word,
// nan, a decimal comma, a number too many), not on a line of fewer values.
bool Value_Refused();

// A keyword of line i that is none of the section's: false (the failure
// set) when it is one letter away from one of them, a misspelling;
// otherwise a warning naming it and its line, and true.
bool Unknown_Keyword(int32_t i, const std::string& key, std::span<const std::string_view> known);

// True when key is one of the section's keywords.
bool Takes(std::span<const std::string_view> keywords, std::string_view key);
// The names of the keywords of the calculation section.
std::span<const std::string_view> Calculation_Keyword_Names();

// Sets Err_Lmnr and its message; false.
bool Fail(const std::string& message);
// A console line; false (the message stays as it was).
bool Fail_Console(const std::string& line);
// Fails naming the line of the file where the reader stopped, and the
// value at fault of the last Read_Numbers that failed on one.
std::string At_Line(int32_t line);
// Fails on a value of keyword line i (1-based) out of its range: "ERROR:
// <what> (line <i>): field <k>, '<value>'", the value as written (word k of
// the values after the keyword).
bool Fail_Value(int32_t i, const Keyword_Line& kl, std::size_t field, const std::string& what);
// Fails on a field of keyword line i (1-based) at position (1-based in the
// values after the keyword): the message, the line number, and the line
// quoted with a caret under the field.
bool Fail_Field(int32_t i, const Keyword_Line& kl, std::size_t position, const std::string& message);

// A layer's atoms and the vectors between layers lie within this many cells
// of the origin: a phase of a larger coordinate is no longer a real's to
// follow, and the integration along the streaks only slows with it.
inline constexpr float Max_Coordinate = 100.0f;

}  // namespace laminar::input
