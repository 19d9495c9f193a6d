// Formatted writes: the items are converted by the edits of a parsed format
// into records held in memory or sent to a unit as they are finished.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/format.hpp"
#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "platform/records/whole_lines.hpp"

namespace records {

namespace {

// Positioning follows gfortran's bookkeeping: X, TR, T and TL move nothing
// at once but leave a pending move (skips) and the blanks it must write past
// the furthest character so far (pending), settled before the next field or
// literal. A T counts its column from the pending blanks, and a TL from the
// last settled position, so their columns are gfortran's also where the
// plain reading of the format differs (T5 after "A,10X" lands in column 11).
// A move to the right that nothing follows writes no blanks. Columns that a
// move passes without blanking them (gfortran leaves there whatever the
// buffer held) are blanks here.
struct Writer {
  std::vector<std::string> records;
  std::string record;        // the record being built
  std::int64_t at = 0;       // the settled position, 0-based
  std::int64_t skips = 0;    // pending move from there
  std::int64_t pending = 0;  // blanks the pending move writes at its end
  std::int64_t max_pos = 0;  // furthest settled position of the record
  std::int32_t scale = 0;
  Sign_Mode sign = Sign_Mode::Default;
  bool trim = true;                            // drop the blanks at the end of each record
  int unit = -1;                               // a unit takes each record as soon as it is finished
  std::vector<Field_Place>* places = nullptr;  // the place of each item's field, when asked for
  std::int64_t made = 0;                       // records finished by this write
  std::int64_t characters = 0;                 // their characters
  std::uint64_t noted = 0;                     // the note of the field just made, if any
  std::vector<Unsound_Place> unsound;          // the noted fields of the record being built
  bool starred = false;                        // an asterisk was put in a record
  std::size_t room = 0;                        // characters a record reserves when it is begun

  int End_Record() {
    if (trim) record.erase(record.find_last_not_of(' ') + 1);
    characters += static_cast<std::int64_t>(record.size());
    if (!unsound.empty()) {
      Place_Unsound_Fields(unsound, record);
      unsound.clear();
    }
    if (++made > Max_Records || characters > Max_Write_Characters) return Err_Too_Many;
    int st = Ok;
    if (unit >= 0)
      st = Write_Record(unit, record);
    else
      records.push_back(std::move(record));
    // The next record is most often as long as this one.
    if (unit < 0 && !records.empty()) room = records.back().size();
    record.clear();
    at = skips = pending = max_pos = 0;
    return st;
  }
  // digits: the field holds no asterisk (a number's digits, sign, point and blanks).
  int Put(std::string_view field, bool digits = false) {
    if (record.capacity() < room) record.reserve(room);
    if (skips > 0) {
      const std::int64_t end = at + skips;
      if (static_cast<std::int64_t>(record.size()) < end) record.resize(static_cast<std::size_t>(end), ' ');
      const std::int64_t blanks = std::clamp<std::int64_t>(pending, 0, skips);
      std::fill(record.begin() + (end - blanks), record.begin() + end, ' ');
      at = end;
      max_pos = std::max(max_pos, at);
    } else if (skips < 0) {
      // gfortran's left tabs can add up to a place before the record: it
      // reports the end of the file.
      if (at + skips < 0) return End_Of_File;
      at += skips;
    }
    skips = pending = 0;
    last_width = static_cast<std::int64_t>(field.size());
    const auto start = static_cast<std::size_t>(at);
    if (start + field.size() > Max_Record) return Err_Format;
    if (!digits && !starred) starred = field.find('*') != std::string_view::npos;
    if (record.size() == start)
      record.append(field);
    else {
      if (record.size() < start + field.size()) record.resize(start + field.size(), ' ');
      std::copy(field.begin(), field.end(), record.begin() + static_cast<std::ptrdiff_t>(start));
    }
    at += static_cast<std::int64_t>(field.size());
    max_pos = std::max(max_pos, at);
    return Ok;
  }
  int Tab(const Edit& ed) {
    const std::int64_t n = ed.w;
    std::int64_t p = 0;
    if (ed.kind == Edit_Kind::TL) {
      if (at == 0) {
        pending -= n;
        skips = std::max<std::int64_t>(skips - n, 0);
      }
      p = at - n;
    } else {
      p = n - pending - 1;
    }
    p = std::max<std::int64_t>(p, 0);
    skips += p - at;
    pending = std::max<std::int64_t>(pending + p - max_pos, 0);
    return at + skips > static_cast<std::int64_t>(Max_Record) ? Err_Format : Ok;
  }

  int Control(const Edit& ed) {
    switch (ed.kind) {
      case Edit_Kind::X:
      case Edit_Kind::TR:
        skips += ed.w;
        pending = at + skips - max_pos;
        return at + skips > static_cast<std::int64_t>(Max_Record) ? Err_Format : Ok;
      case Edit_Kind::T:
      case Edit_Kind::TL: return Tab(ed);
      case Edit_Kind::Slash:
        for (std::int32_t k = 0; k < ed.repeat; ++k)
          if (const int st = End_Record(); st != Ok) return st;
        return Ok;
      case Edit_Kind::Literal: return Put(ed.text);
      case Edit_Kind::Scale: scale = ed.w; return Ok;
      case Edit_Kind::Sign_Plus: sign = Sign_Mode::Plus; return Ok;
      case Edit_Kind::Sign_Suppress:
      case Edit_Kind::Sign_Default: sign = Sign_Mode::Default; return Ok;
      default: return Ok;  // BN and BZ act on input only
    }
  }

  int Data(const Edit& ed, const Item& item) {
    noted = 0;
    const int st = Convert(ed, item);
    if (st == Ok && noted != 0) unsound.push_back({noted, static_cast<std::size_t>(at - last_width)});
    if (st == Ok && places) {
      Field_Place f;
      f.record = static_cast<std::size_t>(made);
      f.width = static_cast<std::size_t>(last_width);
      f.column = static_cast<std::size_t>(at) - f.width;
      f.edit = Edit_Letter(ed.kind);
      f.w = ed.w;
      f.d = ed.d;
      f.e = ed.e;
      places->push_back(f);
    }
    return st;
  }

  static char Edit_Letter(Edit_Kind kind) {
    switch (kind) {
      case Edit_Kind::I: return 'I';
      case Edit_Kind::F: return 'F';
      case Edit_Kind::E: return 'E';
      case Edit_Kind::ES: return 'S';
      case Edit_Kind::EN: return 'N';
      case Edit_Kind::D: return 'D';
      case Edit_Kind::G: return 'G';
      case Edit_Kind::L: return 'L';
      default: return 'A';
    }
  }

  std::int64_t last_width = 0;  // width of the last field put

  // A number's field that holds no number (a real not finite, asterisks)
  // is noted, its value and edit told.
  const std::string& Noted(const std::string& field, const Edit& ed, const Item& item) {
    const auto& v = item.value;
    const bool single = std::holds_alternative<float>(v);
    const bool real = single || std::holds_alternative<double>(v);
    const double x = single ? static_cast<double>(std::get<float>(v)) : real ? std::get<double>(v) : 0.0;
    if ((real && !std::isfinite(x)) || field.find('*') != std::string::npos) {
      std::string value = real ? Write_List_Real(x, single) : std::to_string(std::get<std::int32_t>(v));
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(' ') + 1);
      noted = Note_Unsound_Field(field, std::move(value), Edit_Name(Edit_Letter(ed.kind), ed.w, ed.d, ed.e));
    }
    return field;
  }

  int Convert(const Edit& ed, const Item& item) {
    std::string field;
    const auto& v = item.value;
    switch (ed.kind) {
      case Edit_Kind::I:
        if (!std::holds_alternative<std::int32_t>(v)) return Err_Item_Type;
        if (ed.d < 0) {
          char text[Widest_Exact_Field];
          if (const std::size_t n = Write_Plain_Integer_Field(std::get<std::int32_t>(v), ed.w, sign, text);
              n != 0)
            return Put(std::string_view(text, n), true);
        }
        return Put(Noted(Write_Integer_Field(std::get<std::int32_t>(v), ed.w, ed.d, sign), ed, item));
      case Edit_Kind::L:
        if (!std::holds_alternative<bool>(v)) return Err_Item_Type;
        return Put(Write_Logical_Field(std::get<bool>(v), ed.w));
      case Edit_Kind::A:
        if (!std::holds_alternative<std::string>(v)) return Err_Item_Type;
        return Put(Write_Text_Field(std::get<std::string>(v), ed.w));
      case Edit_Kind::G:
        // G takes every kind of item: integers as Iw, logicals as Lw, texts as Aw.
        if (std::holds_alternative<std::int32_t>(v))
          return Put(Noted(Write_Integer_Field(std::get<std::int32_t>(v), ed.w, -1, sign), ed, item));
        if (std::holds_alternative<bool>(v)) return Put(Write_Logical_Field(std::get<bool>(v), ed.w));
        if (std::holds_alternative<std::string>(v))
          return Put(Write_Text_Field(std::get<std::string>(v), ed.w == 0 ? -1 : ed.w));
        break;
      default:
        if (!std::holds_alternative<float>(v) && !std::holds_alternative<double>(v)) return Err_Item_Type;
    }
    const bool single = std::holds_alternative<float>(v);
    const double x = single ? static_cast<double>(std::get<float>(v)) : std::get<double>(v);
    if (ed.kind == Edit_Kind::F && scale == 0) {
      char text[Widest_Exact_Field];
      if (const std::size_t n = Write_Exact_Fixed_Field(x, ed.w, ed.d, sign, text); n != 0)
        return Put(std::string_view(text, n), true);
    }
    // A scale factor that does not suit an E or D field is an error of the format.
    if (!Write_Real_Field(x, single, ed, scale, sign, field)) return Err_Format;
    return Put(Noted(field, ed, item));
  }
};

}  // namespace

std::vector<std::string> Write_Formatted(std::string_view format, std::span<const Item> items, int* status) {
  return Write_Formatted_Records(format, items, status, true);
}

std::string Formatted_Text(std::string_view format, std::span<const Item> items, int* status) {
  std::vector<std::string> lines = Write_Formatted(format, items, status);
  return lines.empty() ? std::string() : std::move(lines.front());
}

namespace {

// Runs the write through out; the record being built when the walk stops
// is left to the caller.
int Transfer(const Parsed_Format& format, std::span<const Item> items, Writer& out) {
  Format_Walk walk;
  walk.format = &format;
  std::size_t next = 0;
  auto control = [&out](const Edit& ed) { return out.Control(ed); };
  for (;;) {
    const Edit* ed = nullptr;
    int st = walk.Next(next < items.size(), control, ed);
    if (st != Ok || ed == nullptr) return st;
    st = out.Data(*ed, items[next++]);
    if (st != Ok) return st;
  }
}

}  // namespace

namespace {

// starred, when given: whether an asterisk stands in any record.
std::vector<std::string> Write_To_Records(std::string_view format, std::span<const Item> items, int* status,
                                          bool trim, std::vector<Field_Place>* places,
                                          bool* starred = nullptr) {
  const auto parsed = Parse_Format(format);
  if (status) *status = Ok;
  if (!parsed->ok) {
    if (status) *status = Err_Format;
    return {};
  }
  Writer out;
  out.room = parsed->first_record;
  out.trim = trim;
  out.places = places;
  int st = Transfer(*parsed, items, out);
  const int end = out.End_Record();
  if (status) *status = st != Ok ? st : end;
  if (starred) *starred = out.starred;
  return std::move(out.records);
}

}  // namespace

std::vector<std::string> Write_Formatted_Records(std::string_view format, std::span<const Item> items,
                                                 int* status, bool trim) {
  return Write_To_Records(format, items, status, trim, nullptr);
}

std::vector<std::string> Write_Formatted_Records(std::string_view format, std::span<const Item> items,
                                                 int* status, bool trim, std::vector<Field_Place>& places) {
  places.clear();
  return Write_To_Records(format, items, status, trim, &places);
}

// A unit gets each record when it is finished, so a long write holds one
// record at a time. As gfortran does, a failure drops the record being
// built and leaves the finished ones in the file.
namespace {

// The text of one item under an edit ("(f8.0)"), as a record keeps it.
template <typename T>
std::string One_Field(std::string_view edit, T v) {
  const std::vector<std::string> out = Write_Formatted_Records(edit, std::vector<Item>{Item(v)}, nullptr,
                                                               false);
  return out.size() == 1 ? out[0] : std::string();
}

// Whether text, read back as a value of v's type, holds every decimal
// digit v holds in that type (numeric_limits' digits10: 6 for a float, 15
// for a double): it lies no farther from v than v rounded to those digits.
template <typename T>
bool Holds_Digits(T v, std::string_view text) {
  constexpr int digits = std::numeric_limits<T>::digits10;
  T back{}, rounded{};
  if (text.find('*') != std::string_view::npos || Read_List(text, {back}) != Ok) return false;
  const std::string shortened = One_Field("(es40." + std::to_string(digits - 1) + "e3)", v);
  if (Read_List(shortened, {rounded}) != Ok) return false;
  const auto off = [v](T w) { return std::fabs(static_cast<double>(w) - static_cast<double>(v)); };
  return off(back) <= off(rounded);
}

// A real under Fw.d in fewer decimals with a blank before it that holds
// its digits; empty when no count of decimals does.
template <typename T>
std::string Fewer_Decimals(T v, const Field_Place& p) {
  for (int d = p.d - 1; d >= 0; --d) {
    const std::string out = One_Field("(f" + std::to_string(p.width) + "." + std::to_string(d) + ")", v);
    if (out.size() == p.width && out[0] == ' ' && out.find('*') == std::string::npos)
      return Holds_Digits(v, out) ? out : std::string();
  }
  return {};
}

// A finite real that its field of w columns cannot hold in its own edit, in
// the exponent form of the most digits that leaves a blank before it (a
// reader of free format would take a full field with the number before
// it), when that holds its digits; empty otherwise.
template <typename T>
std::string Exponent_Form(T v, std::size_t w) {
  if (!std::isfinite(v)) return {};
  for (int d = static_cast<int>(w) - 7; d >= 0; --d) {
    const std::string out = One_Field("(es" + std::to_string(w) + "." + std::to_string(d) + "e2)", v);
    if (out.size() == w && out[0] == ' ' && out.find('*') == std::string::npos)
      return Holds_Digits(v, out) ? out : std::string();
  }
  return {};
}

std::string Without_Blanks(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string()
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// For a file read in free format: the shortest text of a finite real that
// holds its digits, in fixed form of at most the edit's decimals or in the
// exponent form (the fixed one when both are as short); empty when none.
template <typename T>
std::string Shortest_Holding(T v, std::int32_t decimals) {
  if (!std::isfinite(v)) return {};
  std::string fixed, exponent;
  for (int d = 0; d <= std::max(decimals, 0) && fixed.empty(); ++d) {
    const std::string text = Without_Blanks(One_Field("(f80." + std::to_string(d) + ")", v));
    if (Holds_Digits(v, text)) fixed = text;
  }
  const double a = std::fabs(static_cast<double>(v));
  const char* e = a != 0 && (a >= 1e99 || a < 1e-99) ? "e3)" : "e2)";
  for (int d = 0; d < std::numeric_limits<T>::digits10 + 3 && exponent.empty(); ++d) {
    const std::string text = Without_Blanks(One_Field("(es40." + std::to_string(d) + e, v));
    if (Holds_Digits(v, text)) exponent = text;
  }
  if (fixed.empty() || (!exponent.empty() && exponent.size() < fixed.size())) return exponent;
  return fixed;
}

// The form in the same columns of a field that a reader would not take
// back as written (too large for its edit, or, in a file read in free
// format, filling its columns right after a word): the same edit with
// fewer decimals, or an exponent form, each with a blank before it and
// every digit the value holds; empty when none.
template <typename T>
std::string Same_Columns(T v, const Field_Place& p, bool joined, bool overflow) {
  std::string form;
  if (joined && !overflow && p.edit == 'F') form = Fewer_Decimals(v, p);
  if (form.empty()) form = Exponent_Form(v, p.width);
  if (form.empty() && overflow && p.edit == 'F') form = Fewer_Decimals(v, p);
  return form;
}

// A real too large for an Fw.0 edit whose whole number fills the w columns
// exactly, written without its point ("1033271" for 1033270.56 under
// F7.0): the edit reads it back as that number, for a file read in its
// columns only (a reader of free format would join it to the number
// before it); empty otherwise.
template <typename T>
std::string Whole_Without_Point(T v, const Field_Place& p) {
  if (p.edit != 'F' || p.d != 0 || !std::isfinite(v)) return {};
  std::string out = One_Field("(f80.0)", v);
  out = Without_Blanks(out);
  if (!out.empty() && out.back() == '.') out.pop_back();
  if (out.size() != p.width || out.find('*') != std::string::npos) return {};
  return Holds_Digits(v, out) ? out : std::string();
}

// The replacement of the field of item k of a write, or empty when none
// holds it: in its own columns, or, parted, a blank and the shortest text
// of the value in columns of their own.
std::string Readable_Form(const Item& item, const Field_Place& p, bool joined, bool overflow, bool parted) {
  const auto* f = std::get_if<float>(&item.value);
  const auto* d = std::get_if<double>(&item.value);
  if (!f && !d) {
    const auto* i = std::get_if<std::int32_t>(&item.value);
    return parted && i ? " " + std::to_string(*i) : std::string();
  }
  std::string form = f ? Same_Columns(*f, p, joined, overflow) : Same_Columns(*d, p, joined, overflow);
  if (form.empty() && overflow && !parted) form = f ? Whole_Without_Point(*f, p) : Whole_Without_Point(*d, p);
  if (form.empty() && parted) {
    form = f ? Shortest_Holding(*f, p.d) : Shortest_Holding(*d, p.d);
    if (!form.empty()) form.insert(0, 1, ' ');
  }
  return form;
}

std::string Refusal_Text(const Item& item, const Field_Place& p, std::string_view what) {
  const std::vector<std::string> value = Write_Formatted_Records("(g0)", std::span<const Item>(&item, 1),
                                                                 nullptr, true);
  const std::string edit = Edit_Name(p.edit, static_cast<std::int32_t>(p.width), p.d, -1);
  return std::string(what) + ": " + (value.empty() ? std::string("a value") : value[0]) +
         " does not fit its field " + edit + ", where no reader would take it back";
}

}  // namespace

bool Text_Holds_Digits(float v, std::string_view text) { return Holds_Digits(v, text); }
bool Text_Holds_Digits(double v, std::string_view text) { return Holds_Digits(v, text); }
std::string Shortest_Holding_Text(float v, std::int32_t decimals) { return Shortest_Holding(v, decimals); }
std::string Shortest_Holding_Text(double v, std::int32_t decimals) { return Shortest_Holding(v, decimals); }

namespace {

int Readable_Made(std::string_view format, std::span<const Item> items, std::string_view what,
                  std::vector<std::string>& records, std::string& refusal, bool parted, bool whole);

// Readable_Records; whole: a real its field shows with fewer digits than
// it holds (0.0166667 under F14.6) is replaced as one too large for it.
int Readable_Kind(std::string_view format, std::span<const Item> items, std::string_view what,
                  std::vector<std::string>& records, std::string& refusal, bool parted, bool whole) {
  // A field that holds no number is written again in a form that does, or
  // the output refused: none of them is left for the records' check.
  const bool allowed = Allow_Unsound_Fields(true);
  const int status = Readable_Made(format, items, what, records, refusal, parted, whole);
  Allow_Unsound_Fields(allowed);
  return status;
}

int Readable_Made(std::string_view format, std::span<const Item> items, std::string_view what,
                  std::vector<std::string>& records, std::string& refusal, bool parted, bool whole) {
  int status = Ok;
  std::vector<Field_Place> places;
  records = Write_Formatted_Records(format, items, &status, false, places);
  if (status != Ok) return status;
  // From the last field back, so that a field written wider moves only
  // the columns of those already settled after it.
  for (std::size_t k = std::min(places.size(), items.size()); k-- > 0;) {
    const Field_Place& p = places[k];
    if (p.edit == 'A' || p.edit == 'L' || p.width == 0 || p.record >= records.size()) continue;
    std::string& record = records[p.record];
    const auto* f = std::get_if<float>(&items[k].value);
    const auto* d = std::get_if<double>(&items[k].value);
    // NaN and Infinity are no numbers the readers take.
    const bool finite = f ? std::isfinite(*f) : d ? std::isfinite(*d) : true;
    const bool overflow = record.compare(p.column, p.width, std::string(p.width, '*')) == 0;
    // For a reader of free format, a number that fills its columns right
    // after a word (a number, its point, the field of one not yet written
    // again, a letter) is read with it; a sign of its own ("=") parts them.
    const char before = p.column > 0 ? record[p.column - 1] : ' ';
    const bool joined = parted &&
                        (std::isalnum(static_cast<unsigned char>(before)) || before == '.' ||
                         before == '*') &&
                        record[p.column] != ' ';
    bool coarse = false;
    if (whole && finite && !overflow && (f || d)) {
      const std::string_view shown = std::string_view(record).substr(p.column, p.width);
      coarse = f ? !Holds_Digits(*f, shown) : !Holds_Digits(*d, shown);
    }
    if (finite && !overflow && !joined && !coarse) continue;
    const std::string form = finite ? Readable_Form(items[k], p, joined, overflow, parted) : std::string();
    if (!form.empty()) {
      record.replace(p.column, p.width, form);
      continue;
    }
    refusal = Refusal_Text(items[k], p, what);
    records.clear();
    return Err_Unreadable;
  }
  return Ok;
}

}  // namespace

int Readable_Records(std::string_view format, std::span<const Item> items, std::string_view what,
                     std::vector<std::string>& records, std::string& refusal, bool parted) {
  return Readable_Kind(format, items, what, records, refusal, parted, false);
}

namespace {

// The records of a readable write onto the unit, or its refusal there.
int Write_Kind(int unit, std::string_view format, std::span<const Item> items, std::string_view what,
               bool parted, bool whole) {
  std::vector<std::string> out;
  std::string refusal;
  const int status = Readable_Kind(format, items, what, out, refusal, parted, whole);
  if (status == Err_Unreadable) Refuse_Output(unit, refusal);
  if (status != Ok) return status;
  for (const std::string& record : out)
    if (const int st = Write_Record(unit, record); st != Ok) return st;
  return Ok;
}

// The records of a readable write for a file read in free format, without
// their trailing blanks, added to lines.
bool Add_Kind(std::string_view format, std::span<const Item> items, std::string_view what,
              std::vector<std::string>& lines, std::string& refusal, bool whole) {
  std::vector<std::string> out;
  if (Readable_Kind(format, items, what, out, refusal, true, whole) != Ok) return false;
  for (std::string& r : out) {
    r.erase(r.find_last_not_of(' ') + 1);
    lines.push_back(std::move(r));
  }
  return true;
}

}  // namespace

int Write_Whole(int unit, std::string_view format, std::span<const Item> items, std::string_view what) {
  return Write_Kind(unit, format, items, what, true, true);
}

bool Add_Whole_Lines(std::string_view format, std::span<const Item> items, std::string_view what,
                     std::vector<std::string>& lines, std::string& refusal) {
  return Add_Kind(format, items, what, lines, refusal, true);
}

int Write_Readable(int unit, std::string_view format, std::span<const Item> items, std::string_view what,
                   bool parted) {
  return Write_Kind(unit, format, items, what, parted, false);
}

bool Add_Readable_Lines(std::string_view format, std::span<const Item> items, std::string_view what,
                        std::vector<std::string>& lines, std::string& refusal) {
  return Add_Kind(format, items, what, lines, refusal, false);
}

std::string Readable_Line(std::string_view format, std::span<const Item> items, std::string_view what,
                          std::string& refusal, bool parted) {
  std::vector<std::string> out;
  std::string why;
  const int status = Readable_Records(format, items, what, out, why, parted);
  if (status != Ok || out.empty()) {
    if (refusal.empty())
      refusal = why.empty() ? std::string(what) + ": " + std::string(Status_Text(status)) : why;
    return {};
  }
  out[0].erase(out[0].find_last_not_of(' ') + 1);
  return out[0];
}

namespace {

int Write_Formatted_As_Is(int unit, std::string_view format, std::span<const Item> items) {
  const auto parsed = Parse_Format(format);
  if (!parsed->ok) return Err_Format;
  Writer out;
  out.room = parsed->first_record;
  out.trim = false;
  out.unit = unit;
  const int st = Transfer(*parsed, items, out);
  return st != Ok ? st : out.End_Record();
}

// Whether a field the write placed holds asterisks: a number too wide for
// its columns.
bool Holds_Stars(const std::vector<std::string>& records, const std::vector<Field_Place>& places) {
  for (const Field_Place& p : places)
    if (p.width > 0 && p.record < records.size() && p.column <= records[p.record].size() &&
        records[p.record].compare(p.column, p.width, std::string(p.width, '*')) == 0)
      return true;
  return false;
}

// The records of a listing's write that holds a number too wide for its
// columns: true, lines holding them with that number wider after a blank;
// false when every number fits or the write fails (status). The records as
// the format writes them are left in plain, starred when an asterisk
// stands in them (only then are the fields' places looked at).
bool Widened_Records(std::string_view format, std::span<const Item> items, int& status,
                     std::vector<std::string>& lines, std::vector<std::string>& plain, bool& starred) {
  const bool allowed = Allow_Unsound_Fields(true);
  std::vector<Field_Place> places;
  plain = Write_To_Records(format, items, &status, false, nullptr, &starred);
  if (status == Ok && starred) plain = Write_Formatted_Records(format, items, &status, false, places);
  Allow_Unsound_Fields(allowed);
  std::string refusal;
  return status == Ok && starred && Holds_Stars(plain, places) &&
         Add_Readable_Lines(format, items, "the listing", lines, refusal);
}

// Whether records the format wrote hold nothing a unit would take as a field
// of no number: every real is finite and no asterisk stands anywhere. The
// unit then takes them as they are, as from a write of its own. Unless
// starred, no asterisk was ever put in them.
bool Sound_As_Written(const std::vector<std::string>& records, bool starred, std::span<const Item> items) {
  for (const Item& item : items) {
    if (const auto* f = std::get_if<float>(&item.value); f && !std::isfinite(*f)) return false;
    if (const auto* d = std::get_if<double>(&item.value); d && !std::isfinite(*d)) return false;
  }
  if (starred)
    for (const std::string& r : records)
      if (r.find('*') != std::string::npos) return false;
  return true;
}

int Write_Records(int unit, const std::vector<std::string>& records) {
  for (const std::string& r : records)
    if (const int st = Write_Record(unit, r); st != Ok) return st;
  return Ok;
}

// The records of a listing's write when they go out as they are made here:
// the lines holding each number too wide for its columns wider, else the
// records as the format writes them when the unit would take them as they
// are. False when the write fails or a field of no number stands in them.
bool Listing_Lines(std::string_view format, std::span<const Item> items, std::vector<std::string>& lines) {
  int status = Ok;
  bool starred = false;
  std::vector<std::string> plain;
  if (Widened_Records(format, items, status, lines, plain, starred)) return true;
  if (status != Ok || !Sound_As_Written(plain, starred, items)) return false;
  lines = std::move(plain);
  return true;
}

}  // namespace

int Write_Listing(int unit, std::string_view format, std::span<const Item> items) {
  std::vector<std::string> lines;
  if (Listing_Lines(format, items, lines)) return Write_Records(unit, lines);
  // Every other record as the format writes it onto the unit (a value not
  // finite is stopped by the unit).
  return Write_Formatted_As_Is(unit, format, items);
}

std::vector<std::string> Listing_Records(std::string_view format, std::span<const Item> items, int* status) {
  std::vector<std::string> lines;
  if (Listing_Lines(format, items, lines)) {
    if (status) *status = Ok;
    return lines;
  }
  // The records as the format writes them, a field of no number noted for
  // the unit they are sent to, which stops it.
  return Write_Formatted_Records(format, items, status, false);
}

int Write_Formatted(int unit, std::string_view format, std::span<const Item> items) {
  // The run's account and the screen are read by a person: a number too
  // wide for its columns is shown wider there.
  return Writes_Listing(unit) ? Write_Listing(unit, format, items)
                              : Write_Formatted_As_Is(unit, format, items);
}

}  // namespace records
