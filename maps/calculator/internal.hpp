#pragma once
// The calculator's own output helpers, shared by its steps.
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace maps::calculator::detail {

// The unit of an optional unit argument: the screen when absent.
int Output_Unit(std::optional<int> unit);
// One record as it is.
void Put_Line(std::optional<int> unit, std::string_view line);
// One formatted write.
void Put(std::optional<int> unit, std::string_view format, std::initializer_list<records::Item> items);
// The message of a failing step (on the listing once it is open, on the
// screen before or when screen is true); sets Read_Error.
void Fail_Step(std::string_view message, bool screen = false);
// The message of a failing step of several lines (a field's message: the
// reason, then the line quoted with a caret under the field), each where
// Fail_Step writes it.
void Fail_Lines(std::string_view message);
// An information line on the listing (the screen before it is open).
void Info_Step(std::string_view message);
// An information on the screen and, when it is open, in the listing.
void Say_Step(std::string_view message);
// The table of the peaks found (count, heads, one line per peak), blank
// the text of its empty lines.
void Write_Peak_Table(std::optional<int> unit, std::string_view blank);
// The peaks found as x, y, z and the density of each.
std::vector<float> Peak_Positions_And_Heights();

}  // namespace maps::calculator::detail
