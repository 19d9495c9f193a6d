/*
 * Turns the numbers of one input line into the caller's targets and sorts the outcome into read,
 * short or refused. Read_Line_Of looks for a decimal comma before it hands the text to the
 * free-format reader, and builds a message only for a refusal. Value_Fault gives the same kind of
 * message to a caller that already holds the bad word. No state is kept between calls.
 */
#include "plotter/peakfit/line_values.hpp"

#include <algorithm>
#include <vector>

#include "vdl/strings/values.hpp"

namespace plotter::peakfit::detail {

namespace vs = vdl::strings;

namespace {

std::string Decimal_Comma_Fault(std::string_view file, std::int32_t line_number, std::string_view line,
                                std::size_t at, std::string_view what) {
  // at counts from 1 and must not be 0: in "2.5 0,25 3", at = 5 picks "0,25". A word that ends the
  // line has no blank after it, so min turns npos into the line's length.
  const std::size_t end = std::min(line.find_first_of(" \t", at - 1), line.size());
  const std::string word(line.substr(at - 1, end - (at - 1)));
  return vs::Joined_Lines(vs::Field_Message(file, line_number, line, at,
                                            std::string(what) + ": '" + word +
                                                "' is written with a decimal comma (numbers are written "
                                                "with a decimal point)"));
}

}  // namespace

std::string Value_Fault(std::string_view file, std::int32_t line_number, std::string_view line,
                        std::size_t at, std::string_view what, std::size_t field, std::string_view word) {
  if (vs::Decimal_Comma_Word(word) > 0) return Decimal_Comma_Fault(file, line_number, line, at, what);
  return vs::Joined_Lines(
      vs::Field_Message(file, line_number, line, at, vs::Not_A_Number(what, field, word)));
}

Line_Read Read_Line_Of(std::string_view file, std::int32_t line_number, std::string_view line,
                       std::size_t column, std::span<const records::Target> targets, std::string_view what,
                       std::string& fault) {
  fault.clear();
  // substr throws for a start beyond the end; the clamp leaves an empty text instead.
  column = std::min(column, line.size());
  const std::string_view text = line.substr(column);
  // "0,25" is a quarter written with a decimal comma, not the two values 0
  // and 25 that a free-format read makes of it; a comment may hold one.
  if (const std::size_t at = vs::Decimal_Comma_Word(text.substr(0, text.find_first_of("!#"))); at > 0) {
    fault = Decimal_Comma_Fault(file, line_number, line, column + at, what);
    return Line_Read::Refused;
  }
  const vs::Values_Read r = vs::Read_Line_Values(text, targets);
  if (r.status == records::Ok && r.extra == 0) return Line_Read::Read;
  // A short line is no refusal: fault stays empty and the caller decides what it means.
  if (r.status != records::Ok && r.status != records::Err_Conversion) return Line_Read::Short;
  fault = vs::Joined_Lines(vs::Values_Message(file, line_number, line, column, r, what, targets.size()));
  return Line_Read::Refused;
}

}  // namespace plotter::peakfit::detail
