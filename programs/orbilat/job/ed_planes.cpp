// The block grammar of an electron-diffraction file: settings in keyword
// mode, then one plane per line after "reciprocal_bases".
#include <algorithm>
#include <cctype>
#include <cmath>

#include "orbilat/job/internal.hpp"
#include "orbilat/job/job.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace orbilat::job {

namespace {

using detail::Lower;
using detail::Trim;

std::string Line_Ref(std::string_view file, std::size_t line) {
  return std::string(file) + ", line " + std::to_string(line) + ": ";
}

// A setting's one value, or false with the error naming the line.
template <typename T>
bool Read_Setting(std::string_view rest, std::string_view name, std::string_view file, std::size_t line,
                  T& value, std::string& error) {
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(rest, {records::Target(value)});
  if (r.status == records::Ok && r.extra == 0) return true;
  error = Line_Ref(file, line) + (r.status == records::Ok ? vdl::strings::Too_Many_Values(name, 1) + ": '" +
                                                                vdl::strings::Word_At(rest, r.extra) + "'"
                                  : r.bad > 0 ? vdl::strings::Not_A_Number(name, r.field, r.value)
                                              : std::string(name) + " takes 1 value");
  return false;
}

// The words of a free-format text: blanks, tabs or a comma between them.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t,", at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \t,", at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Whether the word is wholly a finite number, read into value.
bool Number(std::string_view word, float& value) {
  float v = 0.0f;
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(word, {records::Target(v)});
  if (r.status != records::Ok || r.extra != 0) return false;
  value = v;
  return true;
}

// Whether a length (a plane's basis vector, a camera constant) gives
// results: positive, finite and not below records::Smallest_Input_Length.
bool Length_Given(float length) { return std::isfinite(length) && length >= records::Smallest_Input_Length; }
constexpr const char* Least_Length_Text = "5.4E-20";

// The first key of the block's settings given twice (each sets one thing),
// its message naming both lines; "" when none is.
std::string Setting_Twice(std::span<const std::string> lines, std::string_view file) {
  const auto key = [](const std::string& line) {
    const std::string text = Trim(Lower(line));
    const std::string word = text.substr(0, text.find_first_of(" \t"));
    for (const std::string_view k : {"camera_constant", "max_unindexed", "angular_tolerance",
                                     "reciprocal_length_tolerance", "reciprocal_bases"})
      if (word == k) return word;
    return std::string();
  };
  // The block's lines up to its end: the planes are no settings.
  std::size_t end = 0;
  while (end < lines.size() && Trim(Lower(lines[end])).rfind("end_reciprocal_bases", 0) != 0) ++end;
  std::string twice = vdl::strings::Repeated_Keyword(file, lines.first(end), {key});
  if (twice.rfind(" => ", 0) == 0) twice.erase(0, 4);
  return twice;
}

// Why a plane read gives no net: a basis vector too short for its
// inverse to be squared (named by its field of words), an angle or a
// reference angle that is no number; "" when it gives one.
std::string Plane_Fault(const ED_Plane& p, float ref_angle, const std::vector<std::string>& words) {
  if (const int bad = !Length_Given(p.m1) ? 1 : !Length_Given(p.m2) ? 2 : 0; bad > 0)
    return std::string("the lengths of the basis vectors must be positive numbers, at least ") +
           Least_Length_Text + ": field " + std::to_string(bad) + ", '" +
           words[static_cast<std::size_t>(bad - 1)] + "'";
  if (!std::isfinite(p.angle) || !std::isfinite(ref_angle))
    return "the angle and the reference angle must be numbers";
  return {};
}

// The camera constant scales every plane: the refusal naming its line
// (camera_line, 1-based; 0 when none is given) when a plane comes out
// shorter than a length that gives results, "" when none does.
std::string Camera_Fault(std::span<const std::string> lines, std::string_view file, std::size_t camera_line,
                         float camera, const std::array<ED_Plane, Max_Planes>& planes, int32_t n_planes) {
  for (int32_t i = 0; camera_line > 0 && i < n_planes; ++i) {
    const ED_Plane& p = planes[static_cast<std::size_t>(i)];
    if (Length_Given(camera) && Length_Given(p.m1 * camera) && Length_Given(p.m2 * camera)) continue;
    const std::string text = Trim(Lower(lines[camera_line - 1]));
    return Line_Ref(file, camera_line) + "camera_constant, field 1, '" +
           vdl::strings::Failed_Word(text.substr(std::string_view("camera_constant").size()), 0) +
           "', makes a basis vector of the planes shorter than " + Least_Length_Text +
           ": the camera constant must be positive and the lengths it gives at least that";
  }
  return {};
}

// Scales the planes by the camera constant, then orders them by m1; the
// leading run of equal m1 is ordered by m2.
void Scale_And_Order(std::array<ED_Plane, Max_Planes>& planes, std::array<std::string, Max_Planes>& labels,
                     int32_t n_planes, float camera) {
  for (int32_t i = 0; i < n_planes; ++i) {
    planes[static_cast<std::size_t>(i)].m1 *= camera;
    planes[static_cast<std::size_t>(i)].m2 *= camera;
  }
  if (n_planes > 0) {
    std::vector<float> key(static_cast<std::size_t>(n_planes));
    std::vector<int32_t> index(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = planes[i].m1;
    vdl::numerics::SORT_R(key, n_planes, index);
    std::vector<std::size_t> order(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) order[i] = static_cast<std::size_t>(index[i] - 1);
    std::size_t run = 1;
    while (run < order.size() && std::fabs(planes[order[run]].m1 - planes[order[run - 1]].m1) <= 1.0e-5f)
      ++run;
    if (run >= 2) {
      std::vector<float> m2(run);
      std::vector<int32_t> sub(run);
      for (std::size_t i = 0; i < run; ++i) m2[i] = planes[order[i]].m2;
      vdl::numerics::SORT_R(m2, static_cast<int32_t>(run), sub);
      std::vector<std::size_t> head(run);
      for (std::size_t i = 0; i < run; ++i) head[i] = order[static_cast<std::size_t>(sub[i] - 1)];
      std::copy(head.begin(), head.end(), order.begin());
    }
    std::array<ED_Plane, Max_Planes> sorted = planes;
    std::array<std::string, Max_Planes> sorted_labels = labels;
    for (std::size_t i = 0; i < order.size(); ++i) {
      sorted[i] = planes[order[i]];
      sorted_labels[i] = labels[order[i]];
    }
    planes = sorted;
    labels = sorted_labels;
  }
}

// Whether the blank line k of a block's planes stands before more planes
// (up to end_reciprocal_bases), which is refused: the refusal's first line,
// in the form of the block's other refusals ("<file>, line <n>: ..."), is
// left in error.
bool Blank_Before_Planes(std::span<const std::string> lines, std::size_t k, std::string_view file,
                         std::string& error) {
  std::size_t end = k + 1;
  while (end < lines.size() && Trim(Lower(lines[end])).rfind("end_reciprocal_bases", 0) != 0) ++end;
  const auto begins_with_number = [](const std::string& l) {
    const std::vector<std::string> w = Words(l.substr(0, l.find('!')));
    float x = 0.0f;
    return !w.empty() && Number(w[0], x);
  };
  const std::string refusal = vdl::strings::List_Line_Refusal(file, lines.first(end), k, nullptr, "the plane",
                                                              begins_with_number);
  if (refusal.empty()) return false;
  error = refusal.substr(0, refusal.find('\n'));
  if (error.rfind(" => ", 0) == 0) error.erase(0, 4);
  return true;
}

// What a plane line short of its values lacks (count the numbers read of
// its words): a word that is no number, or the first value missing; values
// after a "!" glued to one are the label's, never the plane's, and are
// refused so. "" for a line of three or four values.
std::string Short_Plane(const std::string& line, const std::vector<std::string>& words, std::size_t count) {
  const bool cut = count < 4 && vdl::strings::Values_After_Glued_Comment(line, "!");
  if (!(count < 3 || (count == 3 && words.size() > 3) || cut)) return "";
  if (count < words.size()) return vdl::strings::Not_A_Number("a plane", count + 1, words[count]);
  return std::string(cut ? "a plane: " : "a plane takes 3 or 4 values: ") +
         vdl::strings::Missing_Value(line, {}, static_cast<int32_t>(count), "!");
}

}  // namespace

std::span<const std::string_view> ED_Block_Keywords() {
  static constexpr std::string_view Keywords[] = {"camera_constant",   "max_unindexed",
                                                  "angular_tolerance", "reciprocal_length_tolerance",
                                                  "reciprocal_bases",  "end_reciprocal_bases"};
  return Keywords;
}

bool Read_ED_Block(std::span<const std::string> lines, std::string_view file, Job_Data& job,
                   std::string& error) {
  // Planes are read into a copy: a refused line leaves the job as it was.
  std::array<ED_Plane, Max_Planes> planes = job.planes;
  std::array<std::string, Max_Planes> labels = job.plane_labels;
  int32_t n_planes = job.n_planes;
  float camera = job.camera_constant, angular = job.angular_tolerance;
  float length_tol = job.reciprocal_length_tolerance;
  int32_t unindexed = job.max_unindexed;

  if (std::string twice = Setting_Twice(lines, file); !twice.empty()) {
    error = std::move(twice);
    return false;
  }
  bool plane_mode = false;
  std::size_t camera_line = 0;
  std::vector<std::pair<std::string, std::size_t>> plane_lines;  // a plane's key and line
  int32_t stored = 0;
  float r = 0.0f;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];  // whole, however long
    if (plane_mode) {
      const int32_t n = stored + 1;
      std::string numbers = line;
      std::string label;
      if (const auto bang = line.find('!'); bang != std::string::npos) {
        label = Trim(std::string_view(line).substr(bang + 1));
        numbers = line.substr(0, bang);
      } else {
        label = " Input plane number: " + records::Formatted_Text("(i3)", {n});
      }
      // A line that does not begin with a number ends the block; one that
      // does holds three numbers, or four and a centring letter.
      const std::vector<std::string> words = Words(numbers);
      std::array<float, 5> v{};  // a fifth number is one too many
      std::size_t count = 0;
      while (count < words.size() && count < v.size() && Number(words[count], v[count])) ++count;
      // Numbers after a first word that is none: a plane written wrongly,
      // not the end of the block.
      float probe = 0.0f;
      if (count == 0 && words.size() >= 3 && Number(words[1], probe) && Number(words[2], probe)) {
        error = Line_Ref(file, k + 1) + vdl::strings::Not_A_Number("a plane", 1, words[0]);
        return false;
      }
      if (count == 0) {
        // A blank line ends the planes only after the last of them (up to
        // end_reciprocal_bases): before more it is refused.
        if (words.empty() && Blank_Before_Planes(lines, k, file, error)) return false;
        plane_mode = false;
        continue;
      }
      if (count == v.size()) {
        // The word of a decimal comma, else the value too many.
        std::string extra = words[v.size() - 1];
        if (const std::size_t at = vdl::strings::Decimal_Comma_Word(numbers); at > 0)
          extra = numbers.substr(at - 1, numbers.find_first_of(" \t", at - 1) - (at - 1));
        error = Line_Ref(file, k + 1) + vdl::strings::Too_Many_Values("a plane", v.size() - 1) + ": '" +
                extra + "'";
        return false;
      }
      if (const std::string fault = Short_Plane(line, words, count); !fault.empty()) {
        error = Line_Ref(file, k + 1) + fault;
        return false;
      }
      // A plane stands once: its label (after "!") or, without one, its
      // numbers met on an earlier line is a line given twice.
      const std::string key = line.find('!') != std::string::npos ? "the plane '" + label + "'"
                                                                  : "the plane '" + Trim(numbers) + "'";
      if (const auto seen = std::find_if(plane_lines.begin(), plane_lines.end(),
                                         [&](const auto& e) { return e.first == key; });
          seen != plane_lines.end()) {
        error = Line_Ref(file, k + 1) + key + " stands twice (line " + std::to_string(seen->second) +
                " gives it already)";
        return false;
      }
      plane_lines.emplace_back(key, k + 1);
      const float d1 = v[0], d2 = v[1], a = v[2];
      r = count == 4 ? v[3] : r + 10.0f;
      const std::string c = count == 4 && words.size() > 4 ? words[4].substr(0, 1) : std::string("P");
      const char letter = c.empty() ? ' ' : c[0];
      ED_Plane& p = planes[static_cast<std::size_t>(n - 1)];
      switch (letter) {
        case 'P':
        case 'p': p.m1 = d1, p.m2 = d2, p.angle = a; break;
        case 'C':
        case 'c':
          p.m1 = 2.0f * d1;
          p.m2 = std::sqrt(d1 * d1 + d2 * d2);
          p.angle = std::atan2(d2, d1) * (180.0f / 3.14159265f);
          break;
        case 'L':
        case 'l': p.m1 = 2.0f * d1, p.m2 = d2, p.angle = a; break;
        default:
          error = Line_Ref(file, k + 1) + "centring letter \"" + c + "\" is not P, C or L";
          return false;
      }
      if (const std::string fault = Plane_Fault(p, r, words); !fault.empty()) {
        error = Line_Ref(file, k + 1) + fault;
        return false;
      }
      p.ref_angle = r;
      p.centring = 'P';
      labels[static_cast<std::size_t>(n - 1)] = label;
      stored = n;
      n_planes = n;
      if (n_planes == Max_Planes) plane_mode = false;
      continue;
    }
    const std::string text = Trim(Lower(line));
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    const auto blank = text.find(' ');
    const std::string key = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank);
    bool read = true;
    if (key == "max_unindexed") {
      read = Read_Setting(rest, key, file, k + 1, unindexed, error);
    } else if (key == "camera_constant") {
      read = Read_Setting(rest, key, file, k + 1, camera, error);
      camera_line = k + 1;
    } else if (key == "angular_tolerance") {
      read = Read_Setting(rest, key, file, k + 1, angular, error);
    } else if (key == "reciprocal_length_tolerance") {
      read = Read_Setting(rest, key, file, k + 1, length_tol, error);
    } else if (key == "reciprocal_bases") {
      plane_mode = true;
      plane_lines.clear();
      stored = 0;
      r = -10.0f;
    } else if (key == "end_reciprocal_bases") {
      break;
    }
    if (!read) return false;
  }

  if (std::string fault = Camera_Fault(lines, file, camera_line, camera, planes, n_planes); !fault.empty()) {
    error = std::move(fault);
    return false;
  }
  Scale_And_Order(planes, labels, n_planes, camera);
  for (int32_t i = 0; i < n_planes; ++i) planes[static_cast<std::size_t>(i)].visible = true;

  job.planes = planes;
  job.plane_labels = labels;
  job.n_planes = n_planes;
  job.camera_constant = camera;
  job.angular_tolerance = angular;
  job.reciprocal_length_tolerance = length_tol;
  job.max_unindexed = unindexed;
  return true;
}

void List_ED_Planes(const Job_Data& job) {
  Console(" => List of processed Electron Diffraction reciprocal experimental planes");
  Console("   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
  for (int32_t i = 0; i < job.n_planes; ++i) {
    const ED_Plane& p = job.planes[static_cast<std::size_t>(i)];
    Console(records::Formatted_Text("(4f13.4,10x,a)",
                                    {p.m1, p.m2, p.angle, p.ref_angle, std::string(1, p.centring)}));
  }
}

}  // namespace orbilat::job
