#pragma once
// Shared by the toolbar model's files.
#include <string>
#include <string_view>

namespace qdtoolbar::toolbar::detail {

// Hands a message to the sink the window (or a test) set.
void Report(std::string_view title, std::string_view text);
// Writes a file's text to a temporary renamed over it: the old file stays
// whole when the write fails. An empty text or the reason (the file named).
std::string Replace_File(const std::string& path, const std::string& text);

}  // namespace qdtoolbar::toolbar::detail
