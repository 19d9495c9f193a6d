#pragma once
// A line of a text file as its author wrote it, whatever the editor that
// saved it: the UTF-8 byte-order mark some editors put before the file's
// first line and the carriage return of a Windows line end are no part of
// it, and a file whose lines end with a carriage return alone (an old
// Mac's) has the same lines as one of line feeds. Every text file read line
// by line outside the record units (which do the same) goes through this;
// a file of wide characters (UTF-16, UTF-32) is no file of lines, and is
// refused naming its encoding (Wide_Encoding).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace records {

constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

// Where the line that begins at at (0-based) of text ends, and in next where
// the line after it begins: at a line feed, at a carriage return with the
// line feed after it (a Windows end), at a carriage return alone (an old
// Mac's end), or at the end of the text (next is then past it). lf is the
// place of the first line feed at or after at, or text.size() when none
// follows: a caller that splits a whole text keeps it from one line to the
// next, so that a text of no line feed is searched for one once.
std::size_t Line_End(std::string_view text, std::size_t at, std::size_t& next, std::size_t& lf);

// The lines of a whole text as Line_End parts them (none for an empty text;
// a last line without its end is a line).
std::vector<std::string_view> Text_Lines(std::string_view text);

// The count of the line ends in text (Line_End's): the number of the line
// (1-based) that begins after it.
std::size_t Line_Ends(std::string_view text);

// Whether text holds a carriage return that ends a line alone.
bool Has_Lone_Carriage_Return(std::string_view text);

// How many bytes of the start of a file Wide_Encoding is given.
inline constexpr std::size_t Encoding_Probe_Bytes = 16;
// The encoding of a text whose first bytes are start (Encoding_Probe_Bytes
// of them, or the whole text when it is shorter) when its characters are
// two or four bytes wide, which no reader of lines takes: told by its
// byte-order mark, or by a NUL byte beside every character of its start
// (the NUL bytes of UTF-16 or UTF-32 text of ASCII characters), as
// "UTF-16 (little-endian, with a byte-order mark)", "UTF-32 (big-endian)"
// and so on; "" for a text of bytes (ASCII, UTF-8, Latin-1), in which a
// NUL byte may stand alone.
std::string Wide_Encoding(std::string_view start);
// Why a file of that encoding is not read, as a refusal names it after the
// file: "it is written in UTF-16 (little-endian, with a byte-order mark),
// not as text of single bytes: save it as ASCII or UTF-8".
std::string Wide_Encoding_Reason(std::string_view encoding);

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
