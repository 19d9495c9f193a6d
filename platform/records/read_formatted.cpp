// Internal formatted reads: fields are cut from records held in memory by
// the edits of a parsed format and converted into the targets. A field is
// cut short at the end of its record. Blanks inside a numeric field are ignored (BN, the
// default) or read as zeros (BZ); an all-blank numeric field is zero.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/records/format.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"

namespace records {

namespace {

struct Reader {
  std::span<const std::string> records;
  std::size_t rec = 0;
  int unit = -1;        // a unit's read takes its next record when it needs one
  std::string current;  // the unit's record being read
  std::size_t pos = 0;
  std::int32_t scale = 0;
  bool blank_zero = false;
  // A read as written: a comma does not end a numeric field, and a field
  // whose text is not one number as written fails the read, told here.
  Field_Fault* strict = nullptr;
  std::size_t item = 0;      // the item being read
  std::size_t field_at = 0;  // the first column of the field cut last
  // The numeric field read last, as written, and where it ends: a number
  // never runs on into a column the format skips or into a text after it.
  Field_Fault number;
  std::size_t number_end = std::string::npos;

  // Whether the number read last runs on past its columns into the column
  // now read (a digit or a point right after its field): the read fails,
  // the number's field told with what runs on.
  int Past_Number() {
    const std::size_t end = number_end;
    number_end = std::string::npos;
    if (strict == nullptr || end != pos || rec >= records.size()) return Ok;
    const std::string& r = records[rec];
    std::size_t run = pos;
    while (run < r.size() && (std::isdigit(static_cast<unsigned char>(r[run])) || r[run] == '.')) ++run;
    if (run == pos) return Ok;
    *strict = number;
    strict->width += run - pos;
    strict->text += r.substr(pos, run - pos);
    return Err_Conversion;
  }

  // The next w columns of the record, as gfortran reads a line of a file: a
  // field that runs past the end of the record is only the characters that
  // are there, and a comma ends a numeric or logical field early (the next
  // field starts after it).
  std::string Field(std::int32_t w, bool comma_ends) {
    const std::string& r = records[rec];
    const std::size_t start = std::min(pos, r.size());
    field_at = pos;
    if (strict != nullptr) comma_ends = false;
    std::string f = r.substr(start, std::min(static_cast<std::size_t>(w), r.size() - start));
    const std::size_t comma = comma_ends ? f.find(',') : std::string::npos;
    if (comma != std::string::npos) {
      f.resize(comma);
      pos = start + comma + 1;
    } else {
      pos += static_cast<std::size_t>(w);
    }
    return f;
  }

  int Next_Record() {
    pos = 0;
    if (unit < 0) return ++rec >= records.size() ? End_Of_File : Ok;
    return Take_Record();
  }
  int Take_Record() {
    const int st = Read_Record(unit, current);
    records = std::span<const std::string>(&current, 1);
    return st;
  }

  int Control(const Edit& ed) {
    switch (ed.kind) {
      case Edit_Kind::X:
      case Edit_Kind::TR:
        if (const int st = Past_Number(); st != Ok) return st;
        pos = std::min(pos + static_cast<std::size_t>(ed.w), Max_Record);
        return Ok;
      case Edit_Kind::T: pos = static_cast<std::size_t>(ed.w) - 1; return Ok;
      case Edit_Kind::TL: pos -= std::min(pos, static_cast<std::size_t>(ed.w)); return Ok;
      case Edit_Kind::Slash:
        for (std::int32_t k = 0; k < ed.repeat; ++k)
          if (const int st = Next_Record(); st != Ok) return st;
        return Ok;
      case Edit_Kind::Literal: return Err_Format;  // a character constant cannot be read into
      case Edit_Kind::Scale: scale = ed.w; return Ok;
      case Edit_Kind::Blank_Null: blank_zero = false; return Ok;
      case Edit_Kind::Blank_Zero: blank_zero = true; return Ok;
      default: return Ok;
    }
  }

  // Whether the text of a numeric field is one number as written: blank,
  // or a sign, digits (with a point and an exponent for a real) and no
  // blank, comma or other character among them.
  static bool As_Written(std::string_view f, bool integer) {
    const std::size_t first = f.find_first_not_of(' ');
    if (first == std::string_view::npos) return true;
    const std::string_view t = f.substr(first, f.find_last_not_of(' ') + 1 - first);
    Number_Parts parts;
    if (integer) {
      const std::size_t digits = t.front() == '+' || t.front() == '-' ? 1 : 0;
      return t.size() > digits &&
             std::all_of(t.begin() + static_cast<std::ptrdiff_t>(digits), t.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    }
    return Split_List_Real(t, parts);
  }

  // Whether a real field has an exponent and no point under an edit that
  // implies digits after the point: "1e39" under F16.8 reads as 1e31, never
  // the number written.
  static bool Implied_Point_Exponent(std::string_view f, std::int32_t d) {
    return d > 0 && f.find('.') == std::string_view::npos &&
           f.find_first_of("eEdDqQ") != std::string_view::npos;
  }

  int Refuse(const std::string& f, std::int32_t w) const {
    strict->item = item;
    strict->column = field_at;
    strict->width = static_cast<std::size_t>(std::max(w, 0));
    strict->text = f;
    return Err_Conversion;
  }

  int Integer(const std::string& f, std::int32_t& out) const {
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    bool minus = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) minus = f[i++] == '-';
    // A sign that ends the field is a bad value (a sign with blanks after it is zero).
    if (i == f.size() && i > 0 && (f[i - 1] == '+' || f[i - 1] == '-')) return Err_Conversion;
    std::int64_t v = 0;
    for (; i < f.size(); ++i) {
      const char c = f[i];
      if (c == ' ' && !blank_zero) continue;
      if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) return Err_Conversion;
      v = v * 10 + (c == ' ' ? 0 : c - '0');
      if (v > std::int64_t{2147483648}) return Err_Conversion;
    }
    if (minus) v = -v;
    if (v > std::int64_t{2147483647}) return Err_Conversion;
    out = static_cast<std::int32_t>(v);
    return Ok;
  }

  int Logical(const std::string& f, bool& out) const {
    std::size_t i = f.find_first_not_of(' ');
    if (i != std::string::npos && f[i] == '.') ++i;
    if (i == std::string::npos || i >= f.size()) return Err_Conversion;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
    if (c != 'T' && c != 'F') return Err_Conversion;
    out = c == 'T';
    return Ok;
  }

  // A real field: a decimal point in the field overrides d; without an
  // exponent the scale factor divides by 10^k.
  int Real(const std::string& f, std::int32_t d, bool single, double& out) const {
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    std::string_view rest(f.data() + i, f.size() - i);
    if (Special_Real(rest, out)) return Ok;
    Number_Parts p;
    if (!Split_Fixed_Field(rest, blank_zero, p)) return Err_Conversion;
    // A sign alone reads as a plain zero.
    if (p.digits.empty() && !p.has_point && !p.has_exponent) p.minus = false;
    std::int64_t shift = p.exponent - (p.has_point ? p.after_point : d);
    if (!p.has_exponent) shift -= scale;
    out = Decimal_To_Binary(p, shift, single);
    return Ok;
  }

  int Data(const Edit& ed, const Target& t) {
    const auto& where = t.where;
    Edit_Kind kind = ed.kind;
    if (kind == Edit_Kind::G) {
      if (std::holds_alternative<std::int32_t*>(where))
        kind = Edit_Kind::I;
      else if (std::holds_alternative<bool*>(where))
        kind = Edit_Kind::L;
      else if (std::holds_alternative<std::string*>(where))
        kind = Edit_Kind::A;
    }
    switch (kind) {
      case Edit_Kind::I: {
        if (!std::holds_alternative<std::int32_t*>(where)) return Err_Item_Type;
        if (ed.w <= 0) return Err_Format;
        std::int32_t v = 0;
        const std::string f = Field(ed.w, true);
        if (strict != nullptr && !As_Written(f, true)) return Refuse(f, ed.w);
        const int st = Integer(f, v);
        if (st != Ok && strict != nullptr) return Refuse(f, ed.w);
        if (st == Ok) *std::get<std::int32_t*>(where) = v;
        Note_Number(f, ed.w);
        return st;
      }
      case Edit_Kind::L: {
        if (!std::holds_alternative<bool*>(where)) return Err_Item_Type;
        bool v = false;
        const int st = Logical(Field(std::max(ed.w, 1), true), v);
        if (st == Ok) *std::get<bool*>(where) = v;
        return st;
      }
      case Edit_Kind::A: {
        if (!std::holds_alternative<std::string*>(where)) return Err_Item_Type;
        if (const int st = Past_Number(); st != Ok) return st;
        const auto len = static_cast<std::int32_t>(std::min<std::size_t>(t.length, Max_Record));
        const std::int32_t w = ed.w < 0 ? len : ed.w;
        std::string f = Field(w, false);
        // A field wider than the variable leaves its rightmost characters.
        if (f.size() > static_cast<std::size_t>(len)) f = f.substr(f.size() - static_cast<std::size_t>(len));
        f.erase(f.find_last_not_of(' ') + 1);
        *std::get<std::string*>(where) = std::move(f);
        return Ok;
      }
      default: break;
    }
    const bool single = std::holds_alternative<float*>(where);
    if (!single && !std::holds_alternative<double*>(where)) return Err_Item_Type;
    if (ed.w <= 0) return Err_Format;
    double v = 0;
    const std::string f = Field(ed.w, true);
    if (strict != nullptr && (!As_Written(f, false) || Implied_Point_Exponent(f, ed.d)))
      return Refuse(f, ed.w);
    const int st = Real(f, std::max(ed.d, 0), single, v);
    if (strict != nullptr && (st != Ok || !Holds_As_Written(f, v))) return Refuse(f, ed.w);
    if (st != Ok) return st;
    if (single)
      *std::get<float*>(where) = static_cast<float>(v);
    else
      *std::get<double*>(where) = v;
    Note_Number(f, ed.w);
    return Ok;
  }

  // The numeric field just read, for Past_Number (a read as written only).
  void Note_Number(const std::string& f, std::int32_t w) {
    if (strict == nullptr) return;
    number = {item, field_at, static_cast<std::size_t>(std::max(w, 0)), f};
    number_end = pos;
  }
};

}  // namespace

namespace {

int Transfer(const Parsed_Format& format, Reader& in, std::span<const Target> targets) {
  Format_Walk walk;
  walk.format = &format;
  auto control = [&in](const Edit& ed) { return in.Control(ed); };
  std::size_t next = 0;
  for (;;) {
    const Edit* ed = nullptr;
    int st = walk.Next(next < targets.size(), control, ed);
    if (st != Ok || ed == nullptr) return st;
    in.item = next;
    st = in.Data(*ed, targets[next++]);
    if (st != Ok) return st;
  }
}

}  // namespace

int Read_Formatted(std::string_view format, std::span<const std::string> records,
                   std::span<const Target> targets) {
  const auto parsed = Parse_Format(format);
  if (!parsed->ok) return Err_Format;
  if (records.empty()) return End_Of_File;
  Reader in;
  in.records = records;
  return Transfer(*parsed, in, targets);
}

// A format can take further records ("/", reversion): the read takes the
// unit's records one at a time as it comes to them.
int Read_Formatted(int unit, std::string_view format, std::span<const Target> targets) {
  const auto parsed = Parse_Format(format);
  Reader in;
  in.unit = unit;
  if (const int st = in.Take_Record(); st != Ok) return st;
  if (!parsed->ok) return Err_Format;
  return Transfer(*parsed, in, targets);
}

int Read_Formatted(std::string_view format, std::string_view record, std::span<const Target> targets) {
  const std::string one(record);
  return Read_Formatted(format, std::span<const std::string>(&one, 1), targets);
}

int Read_Formatted_As_Written(std::string_view format, std::string_view record,
                              std::span<const Target> targets, Field_Fault& fault, bool whole) {
  fault = Field_Fault{};
  const auto parsed = Parse_Format(format);
  if (!parsed->ok) return Err_Format;
  const std::string one(record);
  Reader in;
  in.records = std::span<const std::string>(&one, 1);
  in.strict = &fault;
  const int status = Transfer(*parsed, in, targets);
  if (status != Ok || !whole || in.rec != 0) return status;
  // Nothing but blanks after the fields of a record that holds them alone.
  const std::size_t end = std::min(in.pos, one.size());
  const std::size_t after = one.find_first_not_of(' ', end);
  if (after == std::string::npos) return Ok;
  fault.item = targets.size();
  fault.column = end;
  fault.width = one.size() - end;
  fault.text = one.substr(end);
  return Err_Conversion;
}

}  // namespace records
