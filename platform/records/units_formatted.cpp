// Formatted reads and list-directed transfers on numbered units, built on
// the internal reads: a read hands the internal read as many records as it
// takes. (The formatted write to a unit lives beside the internal write.)
#include "records/records.hpp"

#include <string>
#include <vector>

namespace records {

// A format can take further records ("/", reversion); the internal read
// reports End_Of_File while it has too few, so records are added one at a
// time until it is satisfied or the unit runs out.
int Read_Formatted(int unit, std::string_view format, std::span<const Target> targets) {
  std::vector<std::string> lines;
  for (;;) {
    std::string line;
    int st = Read_Record(unit, line);
    if (st != Ok) return st;
    lines.push_back(std::move(line));
    st = Read_Formatted(format, std::span<const std::string>(lines), targets);
    if (st != End_Of_File) return st;
  }
}

// A list-directed read goes on over the following records until its targets
// are filled or a "/" ends it; the end of a record separates values as a
// blank does.
int Read_List(int unit, std::span<const Target> targets) {
  std::string text;
  bool first = true;
  for (;;) {
    std::string line;
    int st = Read_Record(unit, line);
    if (st != Ok) return st;
    if (!first) text += ' ';
    text += line;
    first = false;
    st = Read_List(std::string_view(text), targets);
    if (st != End_Of_File) return st;
  }
}

int Write_List(int unit, std::span<const Item> items) { return Write_Record(unit, Write_List(items)); }

}  // namespace records
