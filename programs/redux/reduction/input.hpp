#pragma once
// The reflection files of redux in their ten layouts, and the ordering of
// the table by its 2theta key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace redux::reduction {

// Reads Control.reflection_file in layout Control.hkl_t into Table (layout
// 7 copies its header to the intensity file, which is open). A format read
// from the file that does not parse or cannot read the layout's items, or
// more than 400000 reflections, stop the run naming the file and line.
// last_line receives the last line read.
void Read_Reflections(const std::vector<std::string>& lines, std::string& last_line);

// Whether the format (a record format read from a file) parses and reads
// the items of kinds ('i' integer, 'f' real), in order, within one pass of
// its data edits; the reason when it does not.
bool Format_Reads(std::string_view format, std::string_view kinds, std::string& reason);

// The layout-5 format from the first line of the file; empty when the line
// does not give one.
std::string Layout5_Format(const std::string& first_line);

// Stable ascending order of the table by its key.
void Order_By_Key();

}  // namespace redux::reduction
