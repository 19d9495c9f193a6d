// The files of the background patterns: the intensities of each at the
// observed points and, when given, its reflections for the profile file.
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/values.hpp"

namespace laminar::input {
namespace {

using records::Target;

// The lines of the file, each whole; false with why in reason when it
// cannot be read (a line too long named by its number).
bool Load_Lines(const std::string& name, std::vector<std::string>& lines, std::string& reason) {
  reason = records::Read_Text_Lines_Reason(name, lines);
  if (!reason.empty()) return false;
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = vdl::strings::Free_Format_Line(lines[k], k == 0);
  return true;
}

// The numbers of a line, separated by blanks or commas; false (with the
// offending field) when one does not read.
bool Line_Numbers(const std::string& line, std::vector<float>& out, std::string& field) {
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t b = line.find_first_not_of(" \t,", p);
    if (b == std::string::npos) break;
    const std::size_t e = line.find_first_of(" \t,", b);
    field = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    float v = 0.0f;
    if (!Read_Numbers(field, {Target(v)})) return false;
    out.push_back(v);
    p = e == std::string::npos ? line.size() : e;
  }
  return true;
}

std::string Where(const std::string& file, std::size_t line) {
  return " (file " + file + ", line " + std::to_string(line) + ")";
}

}  // namespace

bool Read_Background_Patterns(int32_t n_points) {
  const auto& m = model;
  const int32_t n = m.N_Bgr_Patterns;
  Bgr_Intensities.assign(n, std::vector<float>(n_points, 0.0f));
  Bgr_Reflections = Background_Reflections{};
  Bgr_Reflections.count.assign(n, 0);
  Bgr_Reflections.hkl.assign(n, {});
  Bgr_Reflections.two_theta.assign(n, {});
  std::vector<std::string> lines;
  for (int32_t j = 0; j < n; ++j) {
    const std::string& name = m.Bgr_Pattern_File[j];
    if (std::string why; !Load_Lines(name, lines, why))
      return Fail("ERROR: the background pattern file " + name + " cannot be opened: " + why);
    // The pattern files laminar writes itself open with a "!" line that
    // names the file; comments before the first record are passed over.
    std::size_t l = 0;
    while (l < lines.size() && Is_Blank_Or_Comment(lines[l])) ++l;
    float head[3] = {0.0f, 0.0f, 0.0f};
    if (l == lines.size() || !Read_Numbers(lines[l], {Target(head[0]), Target(head[1]), Target(head[2])}))
      return Fail("ERROR: the background pattern file " + name + " lacks its first record of three numbers");
    std::vector<float> values;
    std::string field;
    for (++l; l < lines.size() && static_cast<int32_t>(values.size()) < n_points; ++l)
      if (!Line_Numbers(lines[l], values, field))
        return Fail("ERROR reading the intensity " + field + " of the background pattern" +
                    Where(name, l + 1));
    if (static_cast<int32_t>(values.size()) < n_points)
      return Fail("ERROR: the background pattern file " + name + " holds " + std::to_string(values.size()) +
                  " intensities; the observed pattern has " + std::to_string(n_points) + " points");
    std::copy(values.begin(), values.begin() + n_points, Bgr_Intensities[j].begin());

    const std::string& hkl = m.Bgr_Hkl_File[j];
    if (Trim(hkl).empty()) continue;
    if (std::string why; !Load_Lines(hkl, lines, why))
      return Fail("ERROR: the reflection file " + hkl + " cannot be opened: " + why);
    for (std::size_t r = 3; r < lines.size(); ++r) {
      std::array<int32_t, 3> h{};
      int32_t mult = 0;
      float unused = 0.0f, tt = 0.0f;
      std::string text = lines[r];
      for (char& c : text)
        if (c == ',') c = ' ';
      if (!Read_Numbers(text,
                        {Target(h[0]), Target(h[1]), Target(h[2]), Target(mult), Target(unused), Target(tt)}))
        return Fail("ERROR reading the reflection of the background pattern" + Where(hkl, r + 1));
      Bgr_Reflections.hkl[j].push_back(h);
      Bgr_Reflections.two_theta[j].push_back(tt);
    }
    Bgr_Reflections.count[j] = static_cast<int32_t>(Bgr_Reflections.hkl[j].size());
  }
  return true;
}

}  // namespace laminar::input
