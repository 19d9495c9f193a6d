// Files of several patterns: the ISIS multi-bank time-of-flight profile
// file, one pattern per bank.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

constexpr std::string_view Mess_Data = " Error reading an ISIS profile DATA file";

// Bank lines are taken with or without leading blanks, in every pass.
bool Bank_Line(const std::string& line) { return Starts_With(Left_Adjusted(line), "BANK"); }

// The keyword of a BANK line (single-spaced) with its bank's number, as a
// message names it: "BANK 2".
std::string Bank_Key(const std::string& text) {
  const std::size_t end = text.find(' ', 5);
  return text.substr(0, end);
}

// Reads one bank's data lines from the line after its bank line; returns
// false on a line that does not read (the error set).
bool Read_Bank(std::int32_t unit, Diffraction_Pattern& p, std::int32_t count, bool binning, float factor) {
  std::size_t i = 0;
  float sum_var = 0.0f, sum_steps = 0.0f;
  bool ended_early = false, at_next_bank = false;
  std::string line;
  // A blank line ends the bank's points where no point follows it before
  // the next bank; a point after it is refused naming it. A point's time
  // moves on from the one before (the same time is a point given twice).
  std::int32_t blank = 0;
  Point_Line before;
  for (std::int32_t k = 0; k <= count; ++k) {
    if (Next_Line(unit, line) != records::Ok) {
      at_next_bank = true;
      break;
    }
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (Bank_Line(line)) {
      at_next_bank = true;
      break;
    }
    if (Used(line).empty()) {
      if (blank == 0) blank = Line_Of_Unit(unit);
      continue;
    }
    float x = 0.0f, y = 0.0f, e = 0.0f;
    const auto fail = [&] {
      p.n_points = static_cast<std::int32_t>(i);
      Fit_Arrays(p);
      Fail(Mess_Data);
      return false;
    };
    if (blank > 0) {
      Refuse_At(unit, "a blank line stands among the points of the bank; a blank line only ends them", blank);
      return fail();
    }
    if (i >= p.x.size() || !Read_Line_Checked(unit, line, {x, y, e}, "the time, intensity and error", true))
      return fail();
    // The line of zeros that ends the bank is no point to move on to.
    if (std::fabs(x) < 0.1f && y < 0.1f && e < 0.1f) {
      ended_early = true;
      break;
    }
    if (!X_Moves_On(unit, x, strings::Word_At(Left_Adjusted(line), 1), false, before)) return fail();
    p.x[i] = x;
    p.y[i] = y * factor;
    const float v = (e * factor) * (e * factor);
    sum_var += v;
    p.sigma[i] = v >= 0.1f ? v : factor;
    if (i > 0) sum_steps += p.x[i] - p.x[i - 1];
    ++i;
  }
  // The next bank starts at its bank line.
  if (ended_early && !at_next_bank)
    while (Next_Line(unit, line) == records::Ok && !Bank_Line(line)) {
    }
  std::size_t n = i;
  if (binning && i > 0) {
    for (std::size_t j = 0; j + 1 < i; ++j) {
      const float w = p.x[j + 1] - p.x[j];
      if (!(w > 0.0f)) {
        Set_Err_Pattern(std::string(Mess_Data) + ": a time bin of no width");
        return false;
      }
      p.y[j] = p.y[j] / w;
      p.sigma[j] = p.sigma[j] / w / w;
    }
    n = i - 1;  // the last boundary closes the last bin
  }
  p.n_points = static_cast<std::int32_t>(n);
  Fit_Arrays(p);
  p.x_min = n > 0 ? p.x[0] : 0.0f;
  p.x_max = n > 0 ? p.x[n - 1] : 0.0f;
  p.step = n > 1 ? sum_steps / static_cast<float>(n - 1) : 0.0f;
  if (sum_var < 0.1f) Set_Count_Variances(p, n);
  Set_Y_Limits(p);
  return true;
}

}  // namespace

void Read_Pattern_ISIS(std::int32_t unit, std::span<Diffraction_Pattern> patterns, std::int32_t& n) {
  Init_Err_Pattern();
  float factor = 1000.0f;
  std::vector<std::int32_t> counts;
  std::int32_t banks = 0;
  std::string line;
  // A bank's line stands once: a BANK line given twice would read as an
  // empty bank and shift the banks after it.
  std::vector<std::pair<std::string, std::int32_t>> bank_lines;
  std::int32_t number = 0;
  while (Next_Line(unit, line) == records::Ok) {
    ++number;
    if (Bank_Line(line)) {
      const std::string text = strings::Single_Spaced(Left_Adjusted(line));
      // A bank's number stands once: a BANK line of a number given before
      // is one given twice (another value written in it).
      const std::string key = Bank_Key(text);
      for (const auto& [earlier, at] : bank_lines)
        if (Bank_Key(earlier) == key && earlier != text) {
          Refuse_At(unit, strings::Twice_Reason(key, at), number);
          return;
        }
      for (const auto& [earlier, at] : bank_lines)
        if (earlier == text) {
          Refuse_At(unit, "the BANK line stands twice (line " + std::to_string(at) + " gives it already)",
                    number);
          return;
        }
      bank_lines.emplace_back(text, number);
      ++banks;
      if (banks <= n) counts.push_back(0);
    } else if (banks > 0 && banks <= n) {
      ++counts.back();
    }
  }
  records::Rewind(unit);
  for (auto& p : patterns) {
    p.const_step = false;
    Zero_Conditions(p);
  }
  const auto room = std::min<std::int32_t>(n, static_cast<std::int32_t>(patterns.size()));
  if (n < 1 || banks > room) {
    Set_Err_Pattern(" Error in Intensity file, wrong number of patterns !");
    return;
  }
  if (banks == 0) {
    Set_Err_Pattern(std::string(Mess_Data) + ": no BANK line");
    return;
  }
  n = banks;
  for (std::int32_t k = 0; k < banks; ++k) {
    auto& p = patterns[static_cast<std::size_t>(k)];
    const std::int32_t c = counts[static_cast<std::size_t>(k)];
    if (c > Max_Pattern_Points) {
      Refuse_Too_Many(c);
      return;
    }
    p.n_points = c;
    if (c > 0) Allocate_Diffraction_Pattern(p);
  }
  bool first = true;
  for (;;) {
    if (Next_Line(unit, line) != records::Ok) break;
    if (first) patterns[0].title = Fit(line, Title_Length);
    first = false;
    if (Bank_Line(line)) break;
    if (const auto at = line.find("fac_y"); at != std::string::npos) {
      // The number after it; a word or a decimal comma there is refused.
      float f = 0.0f;
      strings::Values_Read r;
      const strings::Line_Verdict v = strings::Judge_Line_Values(std::string_view(line).substr(at + 5), {f},
                                                                 false, r);
      if (v == strings::Line_Verdict::Refused) {
        Refuse_Line(unit, line, at + 5, r, "fac_y", 1);
        return;
      }
      if (v == strings::Line_Verdict::Read) factor = f;
    }
  }
  const bool binning = Contains(line, "RALF");
  for (std::int32_t k = 0; k < banks; ++k) {
    auto& p = patterns[static_cast<std::size_t>(k)];
    p.title = patterns[0].title;
    if (!Read_Bank(unit, p, counts[static_cast<std::size_t>(k)], binning, factor)) return;
  }
}

void Read_Multi_Pattern(std::string_view filename, std::span<Diffraction_Pattern> patterns, std::int32_t& n,
                        std::optional<std::string_view> mode) {
  Init_Err_Pattern();
  const std::string name(filename);
  const std::int32_t unit = Open_Existing(name, " Error opening the file ");
  if (unit < 0) return;
  const auto at = name.rfind('\\');
  for (auto& p : patterns) {
    p.file_name = Fit(at == std::string::npos ? name : name.substr(at + 1), Path_Length);
    p.file_dir = at == std::string::npos ? std::string(".\\") : Fit(name.substr(0, at + 1), Path_Length);
  }
  if (mode) {
    const std::string word = strings::Upper_Copy(Used(*mode));
    if (word == "ISIS") {
      Read_Pattern_ISIS(unit, patterns, n);
      for (auto& p : patterns) {
        p.data_kind = "neutrons_tof";
        p.x_variable = "TOF";
        p.x_label = "TOF (micro-seconds)";
        p.y_label = "Intensity (arb. units)";
        p.format_tag = Fit(" 14  - " + std::string(*mode), Tag_Length);
      }
    } else if (word != "XYSIGMA" && word != "GSAS") {
      Set_Err_Pattern("Invalid Mode");
    }
  }
  if (records::Close(unit) != records::Ok) Set_Err_Pattern(" Problems closing data file");
}

}  // namespace vdl::patterns
