/*
 * Holds the text helpers of the structure readers: trimming, matching, quotes, chemical symbols
 * and lookup of lines by the user's 1-based numbers. Name_The_File works on the shared error
 * state, rewriting a message already set there. The Pcr functions scan a control file in two
 * steps: Pcr_Phase_Count gives a number of phases, and Pcr_Phase_Starts takes such a count as its
 * limit when looking for their first lines.
 */
#include "vdl/structure_io/internal.hpp"

#include <algorithm>
#include <array>

#include "vdl/common/text.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_io/state.hpp"

namespace vdl::structure_io::detail {

std::string Left_Adjust(std::string_view text) {
  const std::size_t k = text.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(vdl::Used(text.substr(k)));
}

// A blank text matches only an empty prefix.
bool Begins_No_Case(std::string_view text, std::string_view prefix) {
  const std::size_t k = text.find_first_not_of(' ');
  if (k == std::string_view::npos) return prefix.empty();
  text.remove_prefix(k);
  if (text.size() < prefix.size()) return false;
  return strings::Lower_Copy(text.substr(0, prefix.size())) == strings::Lower_Copy(prefix);
}

bool Quoted_Text(std::string_view text, std::string& inside) {
  for (const char q : {'\'', '"'}) {
    // The outermost pair is taken, so quotes of the same kind in between stay in the result. A
    // lone quote gives i equal to j and the search moves on to the double quotes.
    const std::size_t i = text.find(q), j = text.rfind(q);
    if (i != std::string_view::npos && j > i) {
      inside = std::string(text.substr(i + 1, j - i - 1));
      return true;
    }
  }
  return false;
}

// "FE2+" gives "Fe" and "O1" gives "O". A text that is empty or starts with a blank gives an empty
// symbol.
std::string Chem_Symbol_Of(std::string_view species) {
  std::string s;
  if (species.empty() || species[0] == ' ') return s;
  s += static_cast<char>(species[0] >= 'a' && species[0] <= 'z' ? species[0] - 32 : species[0]);
  if (species.size() > 1) {
    const char c = species[1];
    if (std::string_view("1234567890+- ").find(c) == std::string_view::npos)
      s += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return s;
}

std::string_view Line_At(std::span<const std::string> lines, int64_t k) {
  if (k < 1 || k > static_cast<int64_t>(lines.size())) return {};
  return lines[static_cast<std::size_t>(k - 1)];
}

int32_t Last_In(std::span<const std::string> lines, int32_t last) {
  return static_cast<int32_t>(std::min<int64_t>(last, static_cast<int64_t>(lines.size())));
}

void Name_The_File(std::string_view file_name) {
  if (!Err_Formats) return;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  const std::string name(
      vdl::Used(file_name.substr(std::min(file_name.size(), file_name.find_last_of('/') + 1))));
  std::string message(vdl::Used(Err_Formats_Mess));
  // Also makes a second call harmless, since the name is then already in the message.
  if (name.empty() || message.find(name) != std::string::npos) return;
  message = vdl::Trimmed(message, vdl::Trim::Leading);
  if (message.rfind("=>", 0) == 0) message = vdl::Trimmed(message.substr(2), vdl::Trim::Leading);
  if (message.rfind("Line ", 0) == 0)
    Set_Err_Formats(" => " + name + ", line " + message.substr(5));
  else
    Set_Err_Formats(" => " + name + ": " + message);
}

}  // namespace vdl::structure_io::detail

namespace vdl::structure_io::detail {

bool Pcr_Active(std::string_view line) {
  const std::string t = Left_Adjust(line);
  return !t.empty() && t[0] != '!';
}

int32_t Pcr_Phase_Count(std::span<const std::string> lines, int32_t n) {
  std::array<float, 30> r{};
  std::array<int32_t, 30> iv{};
  int32_t count = 0;
  bool multi = false;
  for (int32_t k = 1; k <= n && !multi; ++k)
    multi = Pcr_Active(Line_At(lines, k)) && Line_At(lines, k).find("NPATT ") != std::string_view::npos;
  if (multi) {
    // Stops one short of n because the count stands on the line after "!Nph".
    for (int32_t k = 1; k < n; ++k) {
      if (Left_Adjust(Line_At(lines, k)).rfind("!Nph", 0) != 0) continue;
      strings::GETNUM(Line_At(lines, k + 1), r, iv, count);
      // A count written as a fraction counts no phase: the file is refused.
      if (count > 1) return strings::Whole_Number(r[0], iv[0]) ? iv[0] : 0;
    }
    return 0;
  }
  for (int32_t k = 2; k <= n; ++k) {
    if (!Pcr_Active(Line_At(lines, k))) continue;
    strings::GETNUM(Line_At(lines, k), r, iv, count);
    if (count > 3) return strings::Whole_Number(r[2], iv[2]) ? iv[2] : 0;
  }
  return 0;
}

std::vector<int32_t> Pcr_Phase_Starts(std::span<const std::string> lines, int32_t n, int32_t count) {
  std::vector<int32_t> starts;
  bool searching = true;
  for (int32_t k = 1; k <= n && static_cast<int32_t>(starts.size()) < count; ++k) {
    const std::string_view l = Line_At(lines, k);
    if (searching) {
      if (l.find("Data for PHASE") != std::string_view::npos) searching = false;
      continue;
    }
    // Comment lines between the marker and the data are passed over, but a blank line is not: it
    // counts as the start of the phase.
    if (!Left_Adjust(l).empty() && Left_Adjust(l)[0] == '!') continue;
    starts.push_back(k);
    searching = true;
  }
  return starts;
}

}  // namespace vdl::structure_io::detail
