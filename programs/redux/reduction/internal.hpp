#pragma once
// Shared writing helpers of the redux run: formatted records to the
// console and the output units, and the stop on a refused input.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/records/records.hpp"

namespace redux::reduction::detail {

inline constexpr int Listing = 2, Intensities = 3, Rejections = 4;

void Screen(std::string_view format, std::initializer_list<records::Item> items);
void File(int unit, std::string_view format, std::initializer_list<records::Item> items);
void Both(std::string_view format, std::initializer_list<records::Item> items);
// The message on the console, then the run ends with the error status.
[[noreturn]] void Stop(std::string_view message);

}  // namespace redux::reduction::detail
