/*
 * Writes and reads the view's settings as text: two colours, a colour set, level styles and a
 * browser. Both functions depend on one fixed order of lines, since the browser line is the only
 * one found by name. The reader fills Settings and Map_View as it goes, so a file that ends early
 * leaves the later values as they were.
 */
#include <algorithm>

#include "maps/view/view.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/values.hpp"

namespace maps::view {

std::vector<std::string> Settings_Lines(const Settings& s, const Map_View& v) {
  std::vector<std::string> out;
  out.emplace_back("!---- Background /Foreground ----!");
  out.push_back(records::Formatted_Text("(2I20)", {s.Background, s.Foreground}));
  out.emplace_back("!---- Levels ----!");
  out.push_back(records::Formatted_Text("(I3)", {v.Colour_Set}));
  if (v.Colour_Set >= 1 && v.Colour_Set <= 3)
    for (std::size_t k = 0; k < Max_Levels; ++k) {
      const Line_Style& st = v.Level_Style[k];
      if (v.Colour_Set == 3) {
        const auto& c = v.User_Colours[k];
        out.push_back(
            records::Formatted_Text("(I15,2I5)", {Pack_Colour(c[0], c[1], c[2]), st.Type, st.Width}));
      } else {
        out.push_back(records::Formatted_Text("(2I5)", {st.Type, st.Width}));
      }
    }
  out.emplace_back("!---- Browser for Linux version ----!");
  out.push_back("  Browser = " + vdl::Padded(s.Browser, 150));
  out.emplace_back(" ");
  return out;
}

void Read_Settings(const std::string& file, Settings& s, Map_View& v) {
  // Cleared before the read, so an unreadable file leaves both colours 0 and the other settings
  // untouched.
  s.Background = s.Foreground = 0;
  // Read whole through the records: a pipe or a device is not read, and a
  // read the system fails is no end of the file.
  std::vector<std::string> lines;
  if (records::Read_Text_Lines(file, lines) != records::Ok) return;
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k] = vdl::Trimmed(vdl::Fit(vdl::strings::Free_Format_Line(lines[k], k == 0), 150),
                            vdl::Trim::Leading);
  std::size_t at = 0;
  // Gives the next line that is neither empty nor a '!' heading and steps past it; null at the
  // end. The pointer stays valid because lines is not resized afterwards.
  auto next_data = [&]() -> const std::string* {
    while (at < lines.size() && (lines[at].empty() || lines[at][0] == '!')) ++at;
    return at < lines.size() ? &lines[at++] : nullptr;
  };
  auto numbers = [](const std::string& line, std::array<int32_t, 10>& ints) {
    std::array<float, 10> reals{};
    int32_t count = 0;
    vdl::strings::GETNUM(line, reals, ints, count);
    return count;
  };
  std::array<int32_t, 10> ints{};
  const std::string* line = next_data();
  if (line == nullptr) return;
  numbers(*line, ints);
  s.Background = ints[0];
  s.Foreground = ints[1];
  if ((line = next_data()) == nullptr) return;
  // Without exactly one number the old Colour_Set stays and decides how the following lines are
  // read.
  if (numbers(*line, ints) == 1) v.Colour_Set = ints[0];
  if (v.Colour_Set == 1 || v.Colour_Set == 2 || v.Colour_Set == 3) {
    // Level lines must follow directly: nothing is skipped here, so a heading would count as a
    // level.
    for (std::size_t k = 0; k < Max_Levels && at < lines.size(); ++k, ++at) {
      numbers(lines[at], ints);
      std::size_t i = 0;
      if (v.Colour_Set == 3) {
        const int32_t c = ints[i++];
        // The low byte is the first component: 33023 gives {255, 128, 0}. Reading it moves i on,
        // so type and width come from the next two numbers.
        v.User_Colours[k] = {c & 255, (c >> 8) & 255, (c >> 16) & 255};
        v.User_Colours_Defined = true;
      }
      v.Level_Style[k].Type = std::clamp(ints[i], 0, 4);
      v.Level_Style[k].Width = std::clamp(ints[i + 1], 1, 5);
    }
  }
  for (; at < lines.size(); ++at) {
    const std::string& l = lines[at];
    // The first line starting with "Brow" ends the search, even when it has no '='.
    if (l.empty() || l[0] == '!' || l.rfind("Brow", 0) != 0) continue;
    const std::size_t eq = l.find('=');
    if (eq != std::string::npos)
      s.Browser = vdl::Fit(vdl::Trimmed(l.substr(eq + 1), vdl::Trim::Leading), 150);
    break;
  }
}

}  // namespace maps::view
