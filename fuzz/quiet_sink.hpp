#pragma once
// A message sink that says nothing, answers no prompt and ends the run on a
// stop: the program's stops are broken invariants for a driver.
#include <cstdlib>
#include <string>
#include <string_view>

#include "vdl/messages/sink.hpp"

namespace fuzz {

inline const vdl::messages::Message_Sink Quiet_Sink = {[](std::string_view, bool) {},
                                                       [](std::string_view) {},
                                                       [](std::string_view) {},
                                                       [](std::string&) { return false; },
                                                       [](std::string_view) { return true; },
                                                       [](int) { std::abort(); }};

}  // namespace fuzz
