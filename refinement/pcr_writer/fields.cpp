// Values that read back: a real given with more digits than its field
// shows, one of which the field would show nothing (0.0001 under f5.2) and
// one it could not hold (asterisks, after which the next run stops at that
// line) are rewritten in another form of the same columns, so that the next
// run reads the value back; a value of the run keeps every digit a real
// holds for sure (a background coefficient of 1.2E-04 under f12.3, which
// shows -0.000, multiplies a fifth power of 6.6E+05). Where no form of the
// columns holds the value, it goes out wider, after a blank: the control
// file is read in free format.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/values_read.hpp"

namespace qd::pcr_writer::detail {

namespace {

// The value a field gives when the control-file reader reads it (a real of
// the field's width), or nothing when it holds no number.
template <typename T>
std::optional<T> Read_Back(const std::string& field) {
  if (field.find('*') != std::string::npos || field.find_first_not_of(' ') == std::string::npos)
    return std::nullopt;
  T v{};
  const std::string format = "(f" + std::to_string(field.size()) + ".0)";
  if (records::Read_Formatted(format, field, {v}) != records::Ok) return std::nullopt;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The significant digits of a decimal text of v (shortest: the fewest that
// read back as v; exact: v's own binary value).
template <typename T>
int Significant_Digits(T v, bool exact) {
  char buf[128];
  const auto end = exact ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 60).ptr
                         : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  std::string mantissa;
  for (const char* c = buf; c != end && *c != 'e'; ++c)
    if (*c >= '0' && *c <= '9') mantissa += *c;
  const std::size_t last = mantissa.find_last_not_of('0');
  return last == std::string::npos ? 0 : static_cast<int>(last + 1);
}

// A value as a user writes it: one of at most the six digits a real keeps
// for sure (an occupancy 0.0208333), or one that is itself a short binary
// fraction (a code with the multiplier 1/64, 30.015625). A value of a
// refinement has some nine digits, and keeps the digits of its field.
template <typename T>
bool Given_Value(T v) {
  constexpr int sure = std::is_same_v<T, float> ? 6 : 15;
  return Significant_Digits(v, false) <= sure || Significant_Digits(v, true) <= sure + 3;
}

// The edit of a real field of width w with d digits.
std::string Edit_Of(const records::Field_Place& p, int d) {
  const std::string letter = p.edit == 'S' ? "ES" : p.edit == 'N' ? "EN" : std::string(1, p.edit);
  const std::string exponent = p.e > 0 ? "e" + std::to_string(p.e) : "";
  return letter + std::to_string(p.width) + "." + std::to_string(d) + exponent;
}

// The item written in edit when that fills the columns of field p, after a
// blank where blank_first asks for one; nothing otherwise.
std::optional<std::string> Written_In(const records::Field_Place& p, const std::string& edit,
                                      const records::Item& item, bool blank_first) {
  const std::vector<records::Item> items{item};
  std::vector<std::string> out = records::Write_Formatted_Records("(" + edit + ")", items, nullptr, false);
  if (out.size() != 1 || out[0].size() != p.width || (blank_first && out[0][0] != ' ')) return std::nullopt;
  return std::move(out[0]);
}

// The other forms of a real field of width w, in the order they are tried:
// the same edit with more digits, with fewer, then the exponent forms. Each
// goes to take until it takes one (true then, false when none is taken).
template <typename Take>
bool Take_Other_Form(const records::Field_Place& p, Take&& take) {
  const int w = static_cast<int>(p.width);
  for (int d = p.d + 1; d < w; ++d)
    if (take(Edit_Of(p, d))) return true;
  for (int d = p.d - 1; d >= (p.edit == 'F' ? 0 : 1); --d)
    if (take(Edit_Of(p, d))) return true;
  for (int e = 1; e <= 2; ++e)
    for (int d = 0; d + 4 + e < w; ++d)
      if (take("es" + std::to_string(w) + "." + std::to_string(d) + "e" + std::to_string(e))) return true;
  return false;
}

// The word of the header line over the columns of a field (the one that
// covers most of them, or the nearest one before them): what the user
// knows the value by.
std::string Header_Word(const std::string& header, std::size_t column, std::size_t width) {
  std::string best;
  std::size_t best_overlap = 0, best_end = 0;
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t first = header.find_first_not_of(" !", at);
    if (first == std::string::npos) break;
    std::size_t last = header.find_first_of(' ', first);
    if (last == std::string::npos) last = header.size();
    const std::size_t lo = std::max(first, column), hi = std::min(last, column + width);
    const std::size_t overlap = hi > lo ? hi - lo : 0;
    if (overlap > best_overlap || (best_overlap == 0 && last <= column + width && last >= best_end)) {
      best = header.substr(first, last - first);
      best_overlap = overlap;
      best_end = last;
    }
    at = last;
  }
  return best;
}

// Reports a value whose columns cannot hold it readably.
void Unwritable(const records::Field_Place& p, const std::string& value, std::size_t line) {
  std::string name = Header_Word(Out.Header, p.column, p.width);
  if (name.empty())
    name = "the value in columns " + std::to_string(p.column + 1) + "-" + std::to_string(p.column + p.width);
  Out.Unwritable.push_back(name + " = " + value + " (line " + std::to_string(line) + ") does not fit its " +
                           std::to_string(p.width) + " columns");
}

// A float the run left as the control file gave it goes out from the value
// of the text it was read from, which the float may not show to the
// field's last digit (55.300000 for the float 55.29999924): in its own
// edit when that reads back as the float, else in the first other form of
// its columns that does (4800.1234 under f10.3 as 4800.1234), else rounded
// to the field's digits as typed (4800.1234 as 4800.123, never the
// float's 4800.124). True when the field then reads back as the float.
bool Write_As_Read(std::string& record, const records::Field_Place& p, float v) {
  const std::optional<double> given = Value_As_Read(v);
  if (!given || p.d < 0) return false;
  const bool blank_kept = record[p.column] == ' ' || (p.column > 0 && record[p.column - 1] != ' ');
  std::string rounded;
  // The value in edit written into the record when it reads back as v; the
  // field's own edit (own) rounded to its digits is kept for the end.
  auto take = [&](const std::string& edit, bool own) {
    const std::optional<std::string> out = Written_In(p, edit, *given, blank_kept);
    if (!out) return false;
    const std::optional<float> r = Read_Back<float>(*out);
    if (own && r) rounded = *out;
    if (!r || *r != v) return false;
    record.replace(p.column, p.width, *out);
    return true;
  };
  if (take(Edit_Of(p, p.d), true) || Take_Other_Form(p, [&](const std::string& e) { return take(e, false); }))
    return true;
  if (!rounded.empty()) record.replace(p.column, p.width, rounded);
  return false;
}

// The most decimals a value written wider is given in fixed form (the
// exponent form is taken when it is shorter).
constexpr std::int32_t Wider_Decimals = 20;

// The field of a value replaced by a wider text, after a blank: the
// control file is read in free format. A value of the run keeps the digits
// its type holds for sure, a value as given reads back as itself (the
// shortest text that does: 30.015625, a code of the multiplier 1/64).
template <typename T>
bool Write_Wider(std::string& record, const records::Field_Place& p, T v, bool given) {
  std::string text;
  if (given) {
    char value[64];
    const auto end = std::to_chars(value, value + sizeof value, v).ptr;
    text.assign(value, end);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
  } else {
    text = records::Shortest_Holding_Text(v, Wider_Decimals);
  }
  if (text.empty()) return false;
  record.replace(p.column, p.width, " " + text);
  return true;
}

template <typename T>
void Keep_Value(std::string& record, const records::Field_Place& p, T v, std::size_t line) {
  // A float written as it was read, in a form that reads back as itself,
  // is settled.
  if constexpr (std::is_same_v<T, float>)
    if (Write_As_Read(record, p, v)) return;
  // A form that fills its columns is read with the number before it when
  // no blank parts them.
  const bool blank_first = p.column > 0 && record[p.column - 1] != ' ';
  const std::string field = record.substr(p.column, p.width);
  // The value the field reads back as, when it reads (now).
  bool now = false;
  T shown{};
  if (!blank_first || field[0] == ' ')
    if (const std::optional<T> r = Read_Back<T>(field)) {
      now = true;
      shown = *r;
    }
  if (now && shown == v) return;
  // A value of the run (refined, or formed from others) keeps every digit
  // its type holds for sure: the field as it is when it shows them, else
  // the first other form of its columns that does (0.2345678 under f10.5
  // as 0.234568, -0.000123456 under f12.3 as -0.000123456), else the value
  // written wider. A value as given that the field does not show as it is
  // (rounded, nothing of 0.0001 under f5.2, or asterisks) goes out in
  // another form of its columns that reads back as the value, else wider.
  // A comment line (the results of the run) is read by no run: its values
  // of the run go out in their edits, one its field shows nothing of or
  // cannot hold as another form of its columns that reads back as it, or
  // the closest.
  const bool given = Given_Value(v);
  const bool comment = record.rfind('!', 0) == 0;
  if (!given && now && (comment ? shown != 0 || v == 0 : records::Text_Holds_Digits(v, field))) return;
  struct Form {
    std::string text;
    T value;
  };
  // The first form that reads back and holds the value (its digits, for a
  // value of the run outside a comment) is written; those that only read
  // back are kept for a comment.
  std::vector<Form> readable;
  const bool digits = !given && !comment;
  if (std::isfinite(v) && Take_Other_Form(p, [&](const std::string& edit) {
        std::optional<std::string> out = Written_In(p, edit, v, blank_first);
        if (!out) return false;
        const std::optional<T> r = Read_Back<T>(*out);
        if (!r) return false;
        if (digits ? records::Text_Holds_Digits(v, *out) : *r == v) {
          record.replace(p.column, p.width, *out);
          return true;
        }
        readable.push_back({std::move(*out), *r});
        return false;
      }))
    return;
  // A value its field shows stands in a comment; elsewhere a value that no
  // form of its columns holds goes out wider, given or of the run, so that
  // whether a computed value happens to have few digits changes nothing
  // (0.0268109 under f9.5 right after another number, where f9.7 would
  // join the two).
  if (now && comment) return;
  if (comment) {
    const Form* best = nullptr;
    for (const Form& f : readable)
      if (!best || std::fabs(f.value - v) < std::fabs(best->value - v)) best = &f;
    if (best) {
      record.replace(p.column, p.width, best->text);
      return;
    }
  } else if (std::isfinite(v) && Write_Wider(record, p, v, given)) {
    return;
  }
  char value[64];
  const auto end = std::to_chars(value, value + sizeof value, v).ptr;
  Unwritable(p, std::string(value, end), line);
}

}  // namespace

void Keep_Values(std::vector<std::string>& records, std::span<const records::Field_Place> places,
                 std::span<const records::Item> items) {
  // From the last field back, so that a field written wider moves only
  // the columns of those already settled after it.
  for (std::size_t k = std::min(places.size(), items.size()); k-- > 0;) {
    const records::Field_Place& p = places[k];
    if (p.edit == 'A' || p.edit == 'L' || p.record >= records.size()) continue;
    std::string& record = records[p.record];
    if (p.column + p.width > record.size()) continue;
    const std::size_t line = Out.Records.size() + p.record + 1;
    const auto& v = items[k].value;
    if (const auto* f = std::get_if<float>(&v)) {
      Keep_Value(record, p, *f, line);
    } else if (const auto* d = std::get_if<double>(&v)) {
      Keep_Value(record, p, *d, line);
    } else if (std::holds_alternative<std::int32_t>(v) &&
               record.compare(p.column, p.width, std::string(p.width, '*')) == 0) {
      Unwritable(p, std::to_string(std::get<std::int32_t>(v)), line);
    }
  }
}

}  // namespace qd::pcr_writer::detail
