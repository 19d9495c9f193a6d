// One bank of a GSAS raw data file: STD, ESD and ALT data, CONST and RALF
// binning, constant wavelength or time of flight.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/patterns/internal.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::patterns {

using namespace detail;

namespace {

struct Bank_Line {
  std::int32_t words = 0;
  std::array<std::string, 12> word;
};

Bank_Line Split_Bank(const std::string& line) {
  Bank_Line b;
  strings::Split_Words(Columns(line, 5), b.word, b.words);
  return b;
}

bool Bank_Number_Is(const Bank_Line& b, std::int32_t wanted) {
  std::int32_t number = 0;
  return b.words >= 1 && Read_Integer(b.word[0], number) && number == wanted;
}

// Cuts the pattern to the points of the bank that were read.
void Cut_To(Diffraction_Pattern& pattern, std::size_t points) {
  pattern.n_points = static_cast<std::int32_t>(points);
  Fit_Arrays(pattern);
}

// Whether the line that stopped a bank's points is a line of numbers (one
// that does not read as written) rather than the next bank or a text: it is
// no BANK line, holds a digit, and opens with a sign, a point or a digit.
bool Numeric_Record(std::string_view line) {
  if (Starts_With(line, "BANK") || line.find_first_of("0123456789") == std::string_view::npos) return false;
  return std::string_view("+-.0123456789").find(line[line.find_first_not_of(' ')]) != std::string_view::npos;
}

}  // namespace

namespace {

// The BANK line of bank number bank (the title is the file's first line),
// split; false, the error set, when there is none.
bool Find_Bank(std::int32_t unit, std::int32_t bank, Diffraction_Pattern& pattern, Bank_Line& b) {
  std::string line;
  bool found = false;
  for (std::int32_t k = 0; k < 7 && !found; ++k) {
    if (Next_Line(unit, line) != records::Ok) break;
    if (k == 0) pattern.title = Fit(line, Title_Length);
    found = Starts_With(line, "BANK");
  }
  if (!found) {
    Set_Err_Pattern(" => Error in the input GSAS-file: BANK not found!");
    return false;
  }
  b = Split_Bank(line);
  // The first BANK line, which the refusal of a bank not found names.
  const std::int32_t first_line = Line_Of_Unit(unit);
  const std::string first_number(Used(b.word[0]));
  for (;;) {
    // A bank's number is one whole number as written: another word is
    // refused, never taken for another bank's.
    std::int32_t number = 0;
    if (b.words >= 1 && !strings::Read_One_Value(Used(b.word[0]), records::Target(number))) {
      Refuse_At(unit, strings::Not_A_Number("the BANK line", 1, Used(b.word[0])));
      return false;
    }
    if (Bank_Number_Is(b, bank)) break;
    bool next = false;
    while (!next && Next_Line(unit, line) == records::Ok) next = Starts_With(line, "BANK");
    if (!next) {
      const std::string said = " Error in Intensity file, BANK number: " +
                               records::Write_Formatted("(i2)", {bank})[0] + " not found!";
      Refuse_At(unit,
                "the first BANK line is of bank " + first_number + ", and no later one of bank " +
                    std::to_string(bank),
                first_line);
      Set_Err_Pattern(said + "\n" + Err_Pattern_Mess);
      return false;
    }
    b = Split_Bank(line);
  }
  return true;
}

// The abscissae and variances of the points read: a constant step from the
// bank's coefficients (divided by f) for STD and ESD data, the positions
// read for ALT data (RALF bins turned into intensities per unit of time).
// False, the error set, for a bin without a positive width.
bool Finish_Points(Diffraction_Pattern& pattern, bool alt, const std::string& type, const std::string& bintyp,
                   const std::array<float, 4>& bcoef, float f, std::vector<std::int32_t>& counts,
                   std::int32_t unit, std::int32_t first_line) {
  const auto m = static_cast<std::size_t>(pattern.n_points);
  if (!alt) {
    pattern.const_step = true;
    pattern.x_min = bcoef[0] / f;
    pattern.step = bcoef[1] / f;
    pattern.x_max = pattern.x_min + static_cast<float>(pattern.n_points - 1) * pattern.step;
    for (std::size_t i = 0; i < m; ++i) {
      if (type == "STD") {
        if (counts[i] == 0) counts[i] = 1;
        pattern.sigma[i] = Count_Variance(pattern.y[i]) / static_cast<float>(counts[i]);
      } else {
        pattern.sigma[i] = pattern.sigma[i] * pattern.sigma[i];
      }
      pattern.x[i] = pattern.x_min + static_cast<float>(i) * pattern.step;
    }
  } else {
    for (std::size_t i = 0; i < m; ++i) pattern.x[i] /= 32.0f;
    if (bintyp == "RALF") {
      pattern.const_step = false;
      for (std::size_t i = 0; i + 1 < m; ++i) {
        const float d = pattern.x[i + 1] - pattern.x[i];
        if (!(d > 0.0f)) {
          // The position that closes the bin, four points to a line.
          Refuse_At(unit,
                    "ALT data: bin " + std::to_string(i + 1) + " of the bank has no positive width" +
                        (d == 0.0f ? " (its positions are the same: a line given twice?)" : ""),
                    first_line + static_cast<std::int32_t>((i + 1) / 4));
          return false;
        }
        pattern.y[i] = 1000.0f * pattern.y[i] / d;
        const float s = 1000.0f * pattern.sigma[i] / d;
        pattern.sigma[i] = s * s;
      }
      // The last position only closes the last bin.
      Cut_To(pattern, m - 1);
      if (pattern.n_points < 1) {
        Set_Err_Pattern(Mess_Instr);
        return false;
      }
      pattern.x_min = bcoef[0] / 32.0f;
      pattern.step = bcoef[1] / 32.0f;
      pattern.x_max = pattern.x[m - 2];
    } else {
      pattern.const_step = true;
      for (std::size_t i = 0; i < m; ++i) pattern.sigma[i] = pattern.sigma[i] * pattern.sigma[i];
      pattern.x_min = bcoef[0];
      pattern.step = bcoef[1];
      pattern.x_max = pattern.x[m - 1];
    }
  }
  return true;
}

}  // namespace

void Read_Pattern_GSAS(std::int32_t unit, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> bank_text) {
  Init_Err_Pattern();
  Zero_Conditions(pattern);
  std::int32_t bank = 1;
  const float f = bank_text ? 1.0f : 100.0f;
  if (bank_text) {
    const std::string_view text = Used(*bank_text);
    std::int32_t number = 0;
    if (text.size() > 3 && Read_Integer(text.substr(3), number)) bank = number;
  }
  Bank_Line b;
  if (!Find_Bank(unit, bank, pattern, b)) return;
  const std::int32_t bank_line = Line_Of_Unit(unit);
  // Each number of the BANK line is one number as written: "1,5" is no
  // count and no coefficient.
  // Nothing is read between here and a refusal: the unit's last line is
  // the BANK line.
  const auto refused = [&](std::size_t k) {
    Refuse_At(unit, strings::Not_A_Number("the BANK line", k + 2, Used(b.word[k])));
  };
  std::int32_t n = 0;
  if (b.words >= 2 && !strings::Read_One_Value(Used(b.word[1]), records::Target(n))) {
    refused(1);
    return;
  }
  if (b.words < 2 || n < 1) {
    Set_Err_Pattern(Mess_Instr);
    return;
  }
  pattern.n_points = n;
  if (!Check_Count(n, Mess_Instr)) return;
  const std::string bintyp = b.words >= 4 ? Fit(b.word[3], 8) : std::string();
  std::array<float, 4> bcoef{};
  for (std::int32_t k = 0; k < 4 && 4 + k < b.words; ++k)
    if (!strings::Read_One_Value(Used(b.word[static_cast<std::size_t>(4 + k)]),
                                 records::Target(bcoef[static_cast<std::size_t>(k)]))) {
      refused(static_cast<std::size_t>(4 + k));
      return;
    }
  const std::string type = b.words >= 9 ? Fit(b.word[8], 8) : std::string("STD");

  Allocate_Diffraction_Pattern(pattern);
  if (Err_Pattern) return;
  const auto np = static_cast<std::size_t>(n);
  std::vector<std::int32_t> counts(np, 1);
  std::vector<records::Target> targets;
  std::vector<Column_Field> fields;
  std::size_t per_point = 1;
  auto group = [&fields](std::initializer_list<Column_Field> g, std::size_t width, std::size_t count) {
    fields = Repeat_Fields(std::span<const Column_Field>(g.begin(), g.size()), width, count);
  };
  const bool alt = type == "ALT";
  if (type == "STD") {
    if (bintyp != "CONST") {
      Set_Err_Pattern(" => Only BINTYP=CONST is allowed for STD data");
      return;
    }
    if (bank_text) {
      group({{1, 8, "(f8.0)"}}, 8, 10);
      for (std::size_t i = 0; i < np; ++i) targets.emplace_back(pattern.y[i]);
    } else {
      per_point = 2;
      group({{1, 2, "(i2)"}, {3, 6, "(f6.0)"}}, 8, 10);
      for (std::size_t i = 0; i < np; ++i) {
        targets.emplace_back(counts[i]);
        targets.emplace_back(pattern.y[i]);
      }
    }
  } else if (type == "ESD") {
    if (bintyp != "CONST") {
      Set_Err_Pattern(" => Only BINTYP=CONST is allowed for ESD data");
      return;
    }
    per_point = 2;
    group({{1, 8, "(f8.0)"}, {9, 8, "(f8.0)"}}, 16, 5);
    for (std::size_t i = 0; i < np; ++i) {
      targets.emplace_back(pattern.y[i]);
      targets.emplace_back(pattern.sigma[i]);
    }
  } else if (alt) {
    if (bintyp != "RALF" && bintyp != "CONST") {
      Set_Err_Pattern(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
      Set_Y_Limits(pattern);
      return;
    }
    per_point = 3;
    group({{1, 8, "(f8.0)"}, {9, 7, "(f7.0)"}, {16, 5, "(f5.0)"}}, 20, 4);
    for (std::size_t i = 0; i < np; ++i) {
      targets.emplace_back(pattern.x[i]);
      targets.emplace_back(pattern.y[i]);
      targets.emplace_back(pattern.sigma[i]);
    }
  } else {
    Set_Err_Pattern(" => Unknown GSAS data type: " + type + " (STD, ESD or ALT expected)");
    return;
  }

  // The data end at the end of the file or at the first line that is not
  // numeric (the next bank): the bank is the points read.
  // Rows of counts of a bank that stops short of its count are told apart
  // by nothing else: a row given twice is refused.
  std::size_t stored = 0;
  Stop_Field stop;
  if (Read_Fixed_List(unit, fields, targets, stored, &stop, true) != records::Ok) {
    // The line that stops them is the next bank's (or a text), no fault; a
    // line of numbers that does not read as written is one.
    // A text ends the points, or a blank line after the last of them; a
    // line of numbers that does not read as written, a record whose first
    // value is a word, or a blank line before more points of the bank, is
    // refused.
    if (stop.met && !Starts_With(stop.line, "BANK") &&
        (Numeric_Record(stop.line) || !List_Ends_At(
                                          unit, [](const std::string& line) { return Numeric_Record(line); },
                                          "the bank's points", "BANK"))) {
      if (stop.line.find_first_not_of(" \t") != std::string::npos) {
        Init_Err_Pattern();
        Refuse_Column(unit, stop.line, fields[stop.field], stop.field);
      }
      return;
    }
    if (Err_Pattern) return;
    records::Backspace(unit);
    Cut_To(pattern, stored / per_point);
    if (pattern.n_points < 1) {
      // The next bank's line right after this one's: a BANK line given
      // twice, or a bank of no points.
      Refuse_At(unit,
                Starts_With(stop.line, "BANK")
                    ? "the bank holds no point before the BANK line of line " +
                          std::to_string(bank_line + 1) + " (a BANK line given twice?)"
                    : std::string(Used(Mess_Instr)),
                bank_line);
      return;
    }
  }
  if (!Finish_Points(pattern, alt, type, bintyp, bcoef, f, counts, unit, bank_line + 1)) return;
  Finish_Read(pattern);
}

}  // namespace vdl::patterns
