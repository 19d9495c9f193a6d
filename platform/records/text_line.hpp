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

}  // namespace records
