#pragma once
// A line of a text file as its author wrote it, whatever the editor that
// saved it: the UTF-8 byte-order mark some editors put before the file's
// first line and the carriage return of a Windows line end are no part of
// it. Every text file read line by line outside the record units (which do
// the same) goes through this.
#include <string_view>

namespace records {

constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

// The line without a byte-order mark at its start when first is true (the
// file's first line) and without a carriage return at its end.
inline std::string_view Text_Line(std::string_view line, bool first) {
  if (first && line.substr(0, Byte_Order_Mark.size()) == Byte_Order_Mark)
    line.remove_prefix(Byte_Order_Mark.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The keyword of a line of a file of keyword lines, as the windows that
// write such files back find it: its first word, the blanks and tabs
// before it and a carriage return after it none of it; blank for a blank
// line and for a comment (a first word that begins with "!" or "#"). A
// byte-order mark is the file's, never a line's: a line read through
// Text_Line (or a saved window's file, kit::Text_File) holds none.
inline std::string_view Line_Keyword(std::string_view line) {
  constexpr std::string_view Blanks = " \t\r";
  const std::size_t first = line.find_first_not_of(Blanks);
  if (first == std::string_view::npos || line[first] == '!' || line[first] == '#') return {};
  const std::size_t end = line.find_first_of(Blanks, first);
  return line.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first);
}

}  // namespace records
