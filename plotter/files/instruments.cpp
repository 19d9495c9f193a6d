// Finding the instrument of a numbered run file.
#include "plotter/files/instruments.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "plotter/engine/config.hpp"
#include "vdl/common/text.hpp"

namespace plotter::files {

namespace {

// The facility's instruments by group and type. The keywords the library's
// run readers know (powder PWK ... PWP, single-crystal SXK ... SXP) stand
// where their lists are; the other entries name the facility's remaining
// instruments, which have no reader yet.
struct Instrument_Type {
  const char* name;
  std::vector<const char*> keywords;
};
// The table is built on the first call and kept for the later ones. Its indices run from 0, so
// callers subtract 1 from group and type. The second type of the fourth group is a filler with a
// blank name and no keywords, which gives an empty list.
const std::array<std::array<Instrument_Type, 2>, 4>& Groups() {
  static const std::array<std::array<Instrument_Type, 2>, 4> groups = {{
      {{{"Powder Diffractometers", {"PWK", "PWL", "PWM", "PWN", "PWP", "PWK70"}},
        {"Single-crystal Diffractometers",
         {"SXK", "SXL", "SXN", "SXP", "SXK-LT", "SXL-HP", "SXN-LAUE", "SXP-CYCLOPS", "SXK-POLARISED"}}}},
      {{{"Large-scale structure Diffractometers", {"LSS1", "LSS2", "LSS3", "LSS4-GIS"}},
        {"Reflectometers", {"REF1", "REF2", "REF3-PLUS"}}}},
      {{{"Time of Flight Spectrometers", {"TOF1", "TOF2", "TOF3", "TOF4", "TOF5B"}},
        {"High-resolution Spectometers", {"HRS1", "HRS2", "HRS3", "HRS4", "HRS5-B"}}}},
      {{{"Three-axis Spectrometers", {"TAS1", "TAS2", "TAS3", "TAS4", "TAS5", "TAS6-P"}}, {"", {}}}},
  }};
  return groups;
}

// A first pass finds the longest text and a second fills the others with blanks up to it: beside
// "TAS6-P", "TAS1" gets two blanks. No texts give an empty list.
std::vector<std::string> Padded(const std::vector<std::string>& texts) {
  std::size_t width = 0;
  for (const std::string& t : texts) width = std::max(width, t.size());
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(t + std::string(width - t.size(), ' '));
  return out;
}

}  // namespace

std::vector<std::string> Instrument_List(int group, int type) {
  // The check stands before the casts below, where a group of 0 would wrap to a huge index.
  if (group < 1 || group > 4 || type < 1 || type > 2) return {};
  std::vector<std::string> list;
  for (const char* k :
       Groups()[static_cast<std::size_t>(group - 1)][static_cast<std::size_t>(type - 1)].keywords)
    list.emplace_back(k);
  return Padded(list);
}

std::vector<std::string> Instrument_Types(int group) {
  if (group < 1 || group > 4) return {};
  const auto& g = Groups()[static_cast<std::size_t>(group - 1)];
  // For group 4 the blank second name comes back as 24 blanks, not as an empty string.
  return Padded({g[0].name, g[1].name});
}

// The first folder that matches decides, and the component after it is cut to four characters
// without a look at the keyword lists. With '/' as separator, "/net/data/pwk70/000123" gives
// "pwk7". Text before the first separator is not examined.
std::string Instrument_From_Path(std::string_view path) {
  const char sep = engine::Config().path_separator;
  const std::string text = vdl::Trimmed(path, vdl::Trim::Trailing);
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size() && at.size() < 30; ++i)
    if (text[i] == sep) at.push_back(i);
  // Component i runs from behind separator i to the next one, or to the end of the text after the
  // last one held.
  auto component = [&](std::size_t i) {
    const std::size_t from = at[i] + 1;
    const std::size_t to = i + 1 < at.size() ? at[i + 1] : text.size();
    return text.substr(from, to - from);
  };
  for (std::size_t i = 0; i < at.size(); ++i) {
    const std::string c = component(i).substr(0, 6);
    // Two separators in a row leave an empty component, which is passed over.
    if (c.empty()) continue;
    const std::string trimmed = vdl::Trimmed(c, vdl::Trim::Both);
    // Three digits from 001 to 999 make a cycle; "000" does not. The digits are tested before
    // std::stoi, which would throw on a word.
    const bool cycle = c.size() == 3 &&
                       std::all_of(c.begin(), c.end(),
                                   [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) &&
                       std::stoi(c) >= 1;
    if (trimmed == "data" || c == "data-1" || cycle) {
      // A matching folder that ends the path has nothing below it, so the search stops with a
      // blank.
      if (i + 1 >= at.size()) return "";
      return component(i + 1).substr(0, 4);
    }
  }
  return "";
}

}  // namespace plotter::files
