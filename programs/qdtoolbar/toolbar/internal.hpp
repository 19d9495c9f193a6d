#pragma once
// Shared by the toolbar model's files.
#include <string>
#include <string_view>

namespace qdtoolbar::toolbar::detail {

// Hands a message to the sink the window (or a test) set.
void Report(std::string_view title, std::string_view text);

}  // namespace qdtoolbar::toolbar::detail
