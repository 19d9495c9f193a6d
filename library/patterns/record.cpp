// The pattern record: allocation, release by use, and the helpers of the
// readers.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/text_line.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::patterns {

namespace {

template <class T>
void Refill(std::vector<T>& v, std::int32_t n, T value) {
  v.assign(static_cast<std::size_t>(n), value);
}

template <class T>
void Free(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, std::optional<std::int32_t> n) {
  if (n) pattern.n_points = *n;
  const std::int32_t count = pattern.n_points;
  if (count < 1) {
    Set_Err_Pattern(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  if (count > Max_Pattern_Points) {
    Set_Err_Pattern(" Attempt to allocate Diffraction_Pattern with more than " +
                    std::to_string(Max_Pattern_Points) + " points ");
    return;
  }
  Refill(pattern.y, count, 0.0f);
  pattern.use_y = pattern.alloc_y = true;
  Refill(pattern.y_calc, count, 0.0f);
  pattern.use_ycalc = pattern.alloc_ycalc = true;
  Refill(pattern.background, count, 0.0f);
  pattern.use_bgr = pattern.alloc_bgr = true;
  Refill(pattern.x, count, 0.0f);
  pattern.alloc_x = true;
  Refill(pattern.sigma, count, 0.0f);
  pattern.use_sigma = pattern.alloc_sigma = true;
  Refill(pattern.point_status, count, std::int32_t{1});
  pattern.alloc_status = true;
  Refill(pattern.contrib_count, count, std::int32_t{0});
}

void Release_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view use) {
  const std::string word = strings::Upper_Copy(Used(use));
  const bool data = word == "DATA", datas = word == "DATAS", rietv = word == "RIETV", graph = word == "GRAPH";
  if (data || datas || graph) {
    Free(pattern.y_calc);
    pattern.use_ycalc = pattern.alloc_ycalc = false;
    Free(pattern.background);
    pattern.use_bgr = pattern.alloc_bgr = false;
  }
  if (data) {
    Free(pattern.sigma);
    pattern.use_sigma = pattern.alloc_sigma = false;
  }
  if (data || datas || rietv) {
    Free(pattern.point_status);
    pattern.alloc_status = false;
  }
}

std::string Keyword_Text(std::string_view after_keyword) {
  std::string_view text = after_keyword;
  const std::size_t first = text.find_first_not_of(' ');
  if (first != std::string_view::npos && std::string_view(":=,").find(text[first]) != std::string_view::npos)
    text.remove_prefix(first + 1);
  return detail::Left_Adjusted(text);
}

namespace detail {

std::string Columns(std::string_view line, std::size_t from, std::size_t to) {
  if (from < 1 || line.size() < from || to < from) return std::string();
  return std::string(line.substr(from - 1, to == std::string::npos ? std::string::npos : to - from + 1));
}

std::string Left_Adjusted(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(Used(text.substr(first)));
}

bool Starts_With(std::string_view line, std::string_view text) { return line.substr(0, text.size()) == text; }

bool Contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

bool Read_Real(std::string_view text, float& value) {
  float v = 0.0f;
  if (records::Read_List(text, {v}) != records::Ok) return false;
  value = v;
  return true;
}

bool Read_Integer(std::string_view text, std::int32_t& value) {
  std::int32_t v = 0;
  if (records::Read_List(text, {v}) != records::Ok) return false;
  value = v;
  return true;
}

std::vector<records::Target> Targets(std::span<float> values) {
  std::vector<records::Target> t;
  t.reserve(values.size());
  for (float& v : values) t.emplace_back(v);
  return t;
}

bool Read_Reals(std::string_view text, std::span<float> values) {
  const auto t = Targets(values);
  return records::Read_List(text, t) == records::Ok;
}

std::int32_t Line_Of_Unit(std::int32_t unit) { return Line_At(unit, records::Unit_Bytes_Left(unit)); }

std::int32_t Line_At(std::int32_t unit, std::size_t left) {
  const std::string name = records::File_Of_Unit(unit);
  if (name.empty() || left == SIZE_MAX) return 0;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  if (ec || left > size) return 0;
  // Only the bytes the unit read before its place are counted; a read the
  // system fails there is no line 0 of the message but the run's stop.
  const auto at = static_cast<std::size_t>(size - left);
  std::string text(at, '\0');
  std::ifstream in(name, std::ios::binary);
  if (!in.read(text.data(), static_cast<std::streamsize>(at))) {
    if (in.bad()) records::Read_Failed(name, EIO);
    return 0;
  }
  // The line ends as the unit met them (a carriage return alone ends a
  // line too).
  const std::size_t ends = records::Line_Ends(text);
  const bool open_line = at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r';
  return static_cast<std::int32_t>(ends + (open_line ? 1 : 0));
}

namespace {

// The file of the unit as the message names it: its name without the
// folders (the message has room for one line).
std::string Named_File(std::int32_t unit) {
  const std::string file = records::File_Of_Unit(unit);
  const std::size_t slash = file.find_last_of("/\\");
  return file.empty() ? std::string("the data file")
                      : file.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The whole of a field message: its first line names the file and the
// line, the quoted line with a caret under it below shows the field.
void Set_Field_Message(const std::vector<std::string>& message) {
  Set_Err_Pattern(strings::Joined_Lines(message));
}

bool Blank_Line(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// The lines of a list read in turn, and the first of them that repeats the
// line before it word for word: a line given twice shifts every value
// after it, and the fault it makes shows lines later, where the refusal
// names it too.
struct Repeat_Watch {
  std::string before;
  std::optional<std::size_t> left;  // the bytes of the unit left after the repeated line
  void See(std::int32_t unit, std::string_view line) {
    if (!left && !Blank_Line(line) && line == before) left = records::Unit_Bytes_Left(unit);
    before = std::string(line);
  }
  // The line given twice added to the error set by a refusal of a later line.
  void Hint(std::int32_t unit) const {
    if (!left || !Err_Pattern || *left == records::Unit_Bytes_Left(unit)) return;
    const std::int32_t at = Line_At(unit, *left);
    if (at < 2) return;
    Set_Err_Pattern(Err_Pattern_Mess + "\n => line " + std::to_string(at) + " repeats line " +
                    std::to_string(at - 1) + ": a line given twice?");
  }
};

}  // namespace

void Refuse_At(std::int32_t unit, std::string_view what, std::int32_t line_number) {
  if (line_number == 0) line_number = Line_Of_Unit(unit);
  Set_Err_Pattern(" => " + Named_File(unit) + ", line " + std::to_string(line_number) + ": " +
                  std::string(what));
}

void Refuse_Field(std::int32_t unit, std::string_view line, std::size_t position, std::string_view what,
                  std::int32_t line_number) {
  if (line_number == 0) line_number = Line_Of_Unit(unit);
  Set_Field_Message(strings::Field_Message(Named_File(unit), line_number, line, position, what));
}

void Refuse_Line(std::int32_t unit, std::string_view line, std::size_t offset,
                 const strings::Values_Read& read, std::string_view what, std::size_t count,
                 std::int32_t line_number) {
  if (line_number == 0) line_number = Line_Of_Unit(unit);
  Set_Field_Message(strings::Values_Message(Named_File(unit), line_number, line, offset, read, what, count));
}

bool Read_Line_Checked(std::int32_t unit, std::string_view text, std::span<const records::Target> targets,
                       std::string_view what, bool exact, std::string_view line, std::size_t offset) {
  if (line.empty()) line = text;
  strings::Values_Read r;
  const strings::Line_Verdict v = strings::Judge_Line_Values(text, targets, exact, r);
  if (v == strings::Line_Verdict::Refused) Refuse_Line(unit, line, offset, r, what, targets.size());
  return v == strings::Line_Verdict::Read;
}

namespace {

// Sets the error naming the value at position (1-based) of the unit's line
// read last, a value after the count of a list that takes count; a
// decimal comma before it ("1,5", which a free-format read takes for two
// values) is named instead, the most likely fault.
void Refuse_Values_After(std::int32_t unit, std::string_view line, std::size_t position,
                         std::string_view what, std::size_t count) {
  const std::string head = std::string(what) + " holds more than its " + std::to_string(count) + " values: '";
  if (const std::size_t comma = strings::Decimal_Comma(line.substr(0, position)); comma > 0) {
    const std::size_t before = line.find_last_of(" \t,", comma - 2);
    const std::size_t at = before == std::string_view::npos ? 1 : before + 2;
    Refuse_Field(unit, line, at,
                 head + strings::Word_At(line, at) +
                     "' is written with a decimal comma (numbers are written with a decimal point)");
    return;
  }
  Refuse_Field(unit, line, position, head + strings::Word_At(line, position) + "' follows them");
}

}  // namespace

int Read_Unit_List(std::int32_t unit, std::span<const records::Target> targets, std::string_view what,
                   List_End end) {
  std::string line;
  std::size_t done = 0;
  Repeat_Watch watch;
  const auto refused = [&] {
    watch.Hint(unit);
    return records::Err_Conversion;
  };
  while (done < targets.size()) {
    const int st = Next_Line(unit, line);
    if (st != records::Ok) return st == records::End_Of_File ? st : records::Err_Conversion;
    watch.See(unit, line);
    std::size_t filled = 0;
    bool ended = false;
    const strings::Values_Read r = strings::Read_List_Line(line, targets.subspan(done), filled, ended);
    if (r.status != records::Ok) {
      Refuse_Line(unit, line, 0, r, what, targets.size() - done);
      return refused();
    }
    done += filled;
    if (ended) return records::Ok;
    if (end != List_End::Rest_Skipped && done == targets.size() && r.extra > 0) {
      Refuse_Values_After(unit, line, r.extra, what, targets.size());
      return refused();
    }
  }
  if (end != List_End::Whole) return records::Ok;
  return No_Records_After(
             unit, std::string(what) + " holds more than its " + std::to_string(targets.size()) + " values")
             ? records::Ok
             : refused();
}

bool No_Records_After(std::int32_t unit, std::string_view what) {
  std::string line;
  while (Next_Line(unit, line) == records::Ok) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    float first = 0.0f;
    const std::size_t end = std::min(line.find_first_of(" \t,;", at), line.size());
    if (!strings::Read_One_Value(line.substr(at, end - at), records::Target(first))) {
      (void)records::Backspace(unit);
      return true;
    }
    Set_Field_Message(strings::Field_Message(Named_File(unit), Line_Of_Unit(unit), line, at + 1,
                                             std::string(what) + ": '" + strings::Word_At(line, at + 1) +
                                                 "' follows them (a line given twice, or one too many?)"));
    return false;
  }
  return true;
}

bool X_Moves_On(std::int32_t unit, float x, std::string_view x_text, bool rising, Point_Line& before,
                std::int32_t line_number) {
  if (line_number == 0) line_number = Line_Of_Unit(unit);
  if (before.line > 0 && (x == before.x || (rising && !(x > before.x)))) {
    const std::string earlier = "line " + std::to_string(before.line);
    Refuse_At(unit,
              "the point's x, " + std::string(x_text) +
                  (x == before.x ? ", is the x of " + earlier + " (a point given twice)"
                                 : ", is below the x of " + earlier + ", " + before.text +
                                       ": the points' x must increase"),
              line_number);
    return false;
  }
  const float step = x - before.x;
  if (before.line > 0 && Step_Far_Past(step, before.widest)) {
    Refuse_At(
        unit,
        "the point's x, " + std::string(x_text) + ", " + Far_Step_Reason(step, before.line, before.widest),
        line_number);
    return false;
  }
  const float widest = before.line > 0 ? std::max(before.widest, std::abs(step)) : 0.0f;
  before = {x, line_number, std::string(x_text), widest};
  return true;
}

bool List_Ends_At(std::int32_t unit, const std::function<bool(const std::string&)>& reads,
                  std::string_view what, std::string_view closing) {
  const std::int32_t number = Line_Of_Unit(unit);
  // The file's lines as its unit reads them (it is open on that unit, which
  // no other unit may share).
  std::ifstream in(records::File_Of_Unit(unit), std::ios::binary);
  if (number < 1 || !in) return true;
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> lines;
  for (const std::string_view read : records::Text_Lines(text)) {
    const std::string_view line = records::Text_Line(read, lines.empty());
    // The list's lines end where a later list begins.
    if (static_cast<std::int32_t>(lines.size()) >= number && !closing.empty() && Starts_With(line, closing))
      break;
    lines.emplace_back(line);
  }
  const auto at = static_cast<std::size_t>(number - 1);
  if (at >= lines.size()) return true;
  const std::string message = strings::List_Line_Refusal(Named_File(unit), lines, at, nullptr, what, reads);
  if (message.empty()) return true;
  Set_Err_Pattern(message);
  return false;
}

void Fail(std::string_view message) {
  if (!Err_Pattern) Set_Err_Pattern(message);
}

int Next_Line(std::int32_t unit, std::string& line) {
  const int st = records::Read_Record(unit, line);
  // A line too long ends no data: the unit stands within it, the line
  // Line_Of_Unit names.
  if (st == records::Err_Long_Record) Refuse_Long_Line(unit, Line_Of_Unit(unit));
  return st;
}

void Refuse_Long_Line(std::int32_t unit, std::int32_t line_number) {
  Set_Err_Pattern(" => " + Named_File(unit) + ", " + records::Long_Line_Reason(line_number));
}

std::int32_t Open_Existing(const std::string& name, std::string_view open_message) {
  if (!records::File_Exists(name)) {
    Set_Err_Pattern(" The file " + name + " doesn't exist");
    return -1;
  }
  const std::int32_t unit = strings::Get_Free_Unit();
  records::Open_Options options;
  options.status = records::Open_Status::Old;
  options.action = records::Open_Action::Read;
  options.position = records::Open_Position::Rewind;
  if (unit < 0) {
    Set_Err_Pattern(std::string(open_message) + name);
    return -1;
  }
  if (records::Open(unit, name, options) != records::Ok) {
    Set_Err_Pattern(std::string(open_message) + name + ": " + records::Open_Failure_Reason());
    return -1;
  }
  return unit;
}

std::int64_t Saturated_Count(float value) {
  constexpr float top = 9.0e18f;
  if (std::isnan(value) || value < 0.0f) return 0;
  return value < top ? static_cast<std::int64_t>(value) : INT64_MAX;
}

bool Refuse_Too_Many(std::int64_t count) {
  Set_Err_Pattern(" Error in Intensity file, " + std::to_string(count) + " points exceed the limit of " +
                  std::to_string(Max_Pattern_Points) + "!");
  return false;
}

bool Check_Count(std::int64_t count, std::string_view message) {
  if (count < 1) {
    Set_Err_Pattern(message);
    return false;
  }
  if (count > Max_Pattern_Points) return Refuse_Too_Many(count);
  return true;
}

std::optional<std::int32_t> Range_Count(float x_min, float step, float x_max, float add,
                                        std::string_view message) {
  if (!std::isfinite(step) || !(step > 0.0f) || !std::isfinite(x_min) || !std::isfinite(x_max)) {
    Set_Err_Pattern(message);
    return std::nullopt;
  }
  const float q = (x_max - x_min) / step + add;
  if (std::isnan(q) || q < 1.0f) {
    Set_Err_Pattern(message);
    return std::nullopt;
  }
  if (!(q < static_cast<float>(Max_Pattern_Points) + 1.0f)) {
    Refuse_Too_Many(Saturated_Count(q));
    return std::nullopt;
  }
  return static_cast<std::int32_t>(q);
}

std::string Range_Fault(float x_min, float step, float x_max) {
  if (!std::isfinite(x_min) || !std::isfinite(step) || !std::isfinite(x_max)) return "is not finite";
  if (!(x_max >= x_min)) return "ends before its start: its last x must stand above its first";
  if (!(step > 0.0f)) return "has no positive step";
  return "";
}

std::string Step_Fault(float x_min, float step, float x_max) {
  const float far = std::max(std::fabs(x_min), std::fabs(x_max));
  if (far + step == far) return "has a step too small to move its x (below what a real resolves there)";
  return "";
}

void Refuse_Range(std::int32_t unit, std::string_view message, float x_min, float step, float x_max,
                  std::string_view why, std::int32_t line_number) {
  if (line_number == 0) line_number = Line_Of_Unit(unit);
  const auto shown = [](float v) { return records::Shortest_Holding_Text(v, 6); };
  std::string said(message);
  if (!said.empty()) said += "\n";
  Set_Err_Pattern(said + " => " + Named_File(unit) + ", line " + std::to_string(line_number) +
                  ": the range from " + shown(x_min) + " by " + shown(step) + " to " + shown(x_max) + " " +
                  std::string(why));
}

std::optional<std::int32_t> Range_Count_At(std::int32_t unit, std::int32_t line_number, float x_min,
                                           float step, float x_max, float add, std::string_view message) {
  const std::string fault = Range_Fault(x_min, step, x_max);
  if (!fault.empty()) {
    Refuse_Range(unit, message, x_min, step, x_max, fault, line_number);
    return std::nullopt;
  }
  const auto n = Range_Count(x_min, step, x_max, add, message);
  if (!n) {
    Refuse_Range(unit, Err_Pattern_Mess, x_min, step, x_max, "cannot give its points", line_number);
    return n;
  }
  if (const std::string coarse = Step_Fault(x_min, step, x_max); !coarse.empty()) {
    Refuse_Range(unit, message, x_min, step, x_max, coarse, line_number);
    return std::nullopt;
  }
  return n;
}

void Set_Y_Limits(Diffraction_Pattern& pattern) {
  pattern.y_min = Huge_Real;
  pattern.y_max = -Huge_Real;
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(pattern.n_points, 0)), pattern.y.size());
  for (std::size_t i = 0; i < n; ++i) {
    pattern.y_min = std::min(pattern.y_min, pattern.y[i]);
    pattern.y_max = std::max(pattern.y_max, pattern.y[i]);
  }
}

void Fit_Arrays(Diffraction_Pattern& pattern) {
  const auto n = static_cast<std::size_t>(std::max(pattern.n_points, 0));
  auto cut = [n](auto& v) {
    if (v.size() > n) {
      v.resize(n);
      v.shrink_to_fit();
    }
  };
  cut(pattern.x);
  cut(pattern.y);
  cut(pattern.sigma);
  cut(pattern.point_status);
  cut(pattern.y_calc);
  cut(pattern.background);
  cut(pattern.contrib_count);
}

void Finish_Read(Diffraction_Pattern& pattern) {
  Fit_Arrays(pattern);
  Set_Y_Limits(pattern);
}

float Count_Variance(float count) { return count == 0.0f ? 1.0f : std::fabs(count); }

void Set_Count_Variances(Diffraction_Pattern& pattern, std::size_t n) {
  n = std::min({n, pattern.y.size(), pattern.sigma.size()});
  for (std::size_t i = 0; i < n; ++i) pattern.sigma[i] = Count_Variance(pattern.y[i]);
}

void Zero_Conditions(Diffraction_Pattern& pattern) {
  pattern.t_sample = pattern.t_setting = pattern.scale = pattern.monitor = 0.0f;
}

std::size_t Read_Columns(std::string_view line, std::span<const Column_Field> fields,
                         std::span<const records::Target> targets) {
  const std::size_t n = std::min(fields.size(), targets.size());
  for (std::size_t k = 0; k < n; ++k) {
    // Each number as written in its columns: a blank among its digits (two
    // numbers of a row of separated counts glued into one), a comma, a
    // word, nan or a number beyond the reals fails the field.
    const std::string text = Columns(line, fields[k].first, fields[k].first + fields[k].width - 1);
    records::Field_Fault fault;
    if (records::Read_Formatted_As_Written(fields[k].format, text, {targets[k]}, fault) != records::Ok)
      return k;
  }
  return n;
}

void Refuse_Column(std::int32_t unit, std::string_view line, const Column_Field& field, std::size_t k) {
  const std::string text = Columns(line, field.first, field.first + field.width - 1);
  const std::size_t at = text.find_first_not_of(' ');
  Set_Field_Message(strings::Field_Message(Named_File(unit), Line_Of_Unit(unit), line,
                                           field.first + (at == std::string::npos ? 0 : at),
                                           strings::Not_A_Number("the line", k + 1, Left_Adjusted(text))));
}

namespace {

// Whether nothing but blanks (or a remark after a blank and a "!") follows the last of
// the fields of the unit's line read last, where its fields hold the whole
// record: a number there (a fraction or a digit that spills past a count's
// columns, a value too many) is refused naming it (false, the error set).
bool Nothing_After_Fields(std::int32_t unit, std::string_view line, const Column_Field& last,
                          std::size_t count) {
  const std::size_t end = last.first - 1 + last.width;
  const std::size_t after = end < line.size() ? line.find_first_not_of(" \t\r", end) : std::string::npos;
  // A remark is set apart by a blank: a "!" glued to the last field is
  // the number's own.
  if (after == std::string::npos || (line[after] == '!' && after > end)) return true;
  const std::size_t word_end = std::min(line.find_first_of(" \t\r", after), line.size());
  Refuse_Field(unit, line, after + 1,
               "'" + std::string(line.substr(after, word_end - after)) +
                   "' stands after the last field of the line (field " + std::to_string(count) +
                   ", columns " + std::to_string(last.first) + "-" + std::to_string(end) + ")");
  return false;
}

}  // namespace

bool Heading_Line_Once(std::int32_t unit, std::string_view line, std::string& before) {
  const bool repeated = !Blank_Line(line) && line == before;
  before = std::string(line);
  if (!repeated) return true;
  const std::int32_t number = Line_Of_Unit(unit);
  Refuse_At(unit,
            "the line repeats line " + std::to_string(number - 1) + ", a line of the heading given twice",
            number);
  return false;
}

bool Row_Once(std::int32_t unit, std::string_view line, std::string& before,
              std::span<const records::Target> values) {
  std::vector<float> counts;
  for (const records::Target& t : values)
    if (const auto* v = std::get_if<float*>(&t.where)) counts.push_back(**v);
  const bool repeated = Row_Repeated(line, before, counts);
  before = std::string(line);
  if (!repeated) return true;
  const std::int32_t number = Line_Of_Unit(unit);
  Refuse_At(unit, Repeated_Row_Reason(number - 1), number);
  return false;
}

bool Columns_Read(std::int32_t unit, std::string_view line, std::span<const Column_Field> fields,
                  std::span<const records::Target> targets) {
  const std::size_t n = std::min(fields.size(), targets.size());
  if (n == 0) return true;
  // A blank line is no line of zeros.
  if (Blank_Line(line)) {
    Refuse_At(unit, "the line is blank where a line of numbers stands");
    return false;
  }
  const std::size_t got = Read_Columns(line, fields, targets);
  if (got < n) {
    Refuse_Column(unit, line, fields[got], got);
    return false;
  }
  // Fields of the line beyond the targets (a last line filled out to the
  // width of the others) are not read: each is blank or a number as a
  // writer of the layout puts it, ending in the field's last column; digits
  // that start at the first column of the next field are those of the last
  // number read, spilling past its columns.
  for (std::size_t k = n; k < fields.size(); ++k) {
    const std::string text = Columns(line, fields[k].first, fields[k].first + fields[k].width - 1);
    if (Used(text).empty()) continue;
    if (text.size() < fields[k].width || text.back() == ' ') {
      const std::size_t from = text.find_first_not_of(' ');
      Refuse_Field(unit, line, fields[k].first + from,
                   "'" + std::string(Used(Left_Adjusted(text))) +
                       "' stands after the last field of the line (field " + std::to_string(n) +
                       ", columns " + std::to_string(fields[n - 1].first) + "-" +
                       std::to_string(fields[n - 1].first + fields[n - 1].width - 1) + ")");
      return false;
    }
  }
  return Nothing_After_Fields(unit, line, fields.back(), fields.size());
}

std::vector<Column_Field> Repeat_Fields(std::span<const Column_Field> group, std::size_t group_width,
                                        std::size_t count) {
  std::vector<Column_Field> out;
  for (std::size_t g = 0; g < count; ++g)
    for (const Column_Field& f : group) out.push_back({f.first + g * group_width, f.width, f.format});
  return out;
}

int Read_Fixed_List(std::int32_t unit, std::span<const Column_Field> line_fields,
                    std::span<const records::Target> targets, std::size_t& stored, Stop_Field* stop,
                    bool rows_once) {
  stored = 0;
  if (line_fields.empty()) return targets.empty() ? records::Ok : records::Err_Format;
  std::string line, before;
  Repeat_Watch watch;
  const auto refused = [&] {
    watch.Hint(unit);
    return records::Err_Conversion;
  };
  while (stored < targets.size()) {
    const int st = Next_Line(unit, line);
    if (st != records::Ok) return st == records::End_Of_File ? st : records::Err_Conversion;
    watch.See(unit, line);
    const std::size_t want = std::min(line_fields.size(), targets.size() - stored);
    // A blank line is no record of zeros: it stops the list at its first
    // field.
    const bool blank = Blank_Line(line);
    const std::size_t got =
        blank ? 0 : Read_Columns(line, line_fields.subspan(0, want), targets.subspan(stored, want));
    stored += got;
    // What follows the last field read is no value of the list: a number
    // there (or a fraction that spills past its field) is refused, naming
    // it; a blank, or a comment a blank and a "!" open, is not looked at.
    if (got == want && want > 0 &&
        (!Nothing_After_Fields(unit, line, line_fields[want - 1], want) ||
         (rows_once && !Row_Once(unit, line, before, targets.subspan(stored - got, got)))))
      return refused();
    if (got < want) {
      if (stop != nullptr) {
        *stop = {true, std::move(line), got};
        return records::Err_Conversion;
      }
      if (blank)
        Refuse_At(unit, "a blank line stands among the records of numbers; a blank line only ends them");
      else
        Refuse_Column(unit, line, line_fields[got], got);
      return refused();
    }
  }
  return records::Ok;
}

}  // namespace detail

bool Row_Repeated(std::string_view line, std::string_view before, std::span<const float> counts) {
  const bool counted = std::any_of(counts.begin(), counts.end(), [](float v) { return v != 0.0f; });
  return counted && !detail::Blank_Line(line) && line == before;
}

std::string Repeated_Row_Reason(std::int32_t line_before) {
  return "the row of counts repeats line " + std::to_string(line_before) + " (a line given twice?)";
}

bool Step_Far_Past(float step, float widest) {
  return widest > 0.0f && std::abs(step) > Far_Step_Factor * widest;
}

std::string Far_Step_Reason(float step, std::int32_t line_before, float widest) {
  // Four digits tell the step and the widest step apart.
  const auto shown = [](float v) {
    if (!(v > 0.0f) || !std::isfinite(v)) return records::Shortest_Holding_Text(v, 6);
    const float scale = std::pow(10.0f, 3.0f - std::floor(std::log10(v)));
    std::string t = records::Shortest_Holding_Text(std::round(v * scale) / scale, 6);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
  };
  return "lies " + shown(std::abs(step)) + " past line " + std::to_string(line_before) + ", over " +
         std::to_string(static_cast<int>(Far_Step_Factor)) + " times the widest step before it (" +
         shown(widest) + "): its numbers swapped?";
}

}  // namespace vdl::patterns
