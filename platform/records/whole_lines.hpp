#pragma once
// Readable writes of the values a reader derives others from (the start,
// step and end of a pattern's range, from which it counts its points): as
// Add_Readable_Lines and Write_Readable (parted), but a real its field
// shows with fewer digits than it holds goes out as one its columns cannot
// hold (0.0166667 under F14.6 as 1.6666700E-02), so that the reader takes
// it back whole.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace records {

bool Add_Whole_Lines(std::string_view format, std::span<const Item> items, std::string_view what,
                     std::vector<std::string>& lines, std::string& refusal);
inline bool Add_Whole_Lines(std::string_view format, std::initializer_list<Item> items, std::string_view what,
                            std::vector<std::string>& lines, std::string& refusal) {
  return Add_Whole_Lines(format, std::span<const Item>(items.begin(), items.size()), what, lines, refusal);
}
int Write_Whole(int unit, std::string_view format, std::span<const Item> items, std::string_view what);
inline int Write_Whole(int unit, std::string_view format, std::initializer_list<Item> items,
                       std::string_view what) {
  return Write_Whole(unit, format, std::span<const Item>(items.begin(), items.size()), what);
}

}  // namespace records
