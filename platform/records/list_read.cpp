// List-directed reads from a text: values separated by blanks (or tabs),
// a comma or a semicolon with optional blanks around it, r*c repeats, r*
// and empty values as nulls that leave their targets unchanged, and "/"
// that ends the read.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/records/list_read.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"

namespace records {

namespace {

struct Value {
  bool null = true;
  bool quoted = false;
  std::string text;
};

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }
constexpr std::int64_t Max_Repeat_Count = 2147483647;

bool Ends_Value(char c) { return Is_Blank(c) || c == ',' || c == ';' || c == '/'; }

// The text read; a read from a unit takes the unit's next record (the end
// of a record reading as a blank) when the text runs out where a value, a
// separator or a string may go on, so a long read is one pass over it.
struct Scanner {
  std::string_view s;
  std::size_t i = 0;
  int unit = -1;              // no unit: the text is all there is
  std::string records;        // the records taken from the unit
  int failure = End_Of_File;  // why the unit gave no further record

  // True when s[i] exists, after taking records as needed.
  bool More() {
    while (i >= s.size()) {
      if (unit < 0) return false;
      std::string line;
      const int st = Read_Record(unit, line);
      if (st != Ok) {
        failure = st;
        unit = -1;
        return false;
      }
      records += ' ';
      records += line;
      s = records;
    }
    return true;
  }
  void Skip_Blanks(bool fetch = false) {
    for (;;) {
      while (i < s.size() && Is_Blank(s[i])) ++i;
      if (i < s.size() || !fetch || !More()) return;
    }
  }
  bool At_End_Of_Value() const { return i >= s.size() || Ends_Value(s[i]); }
  // The separator after a value: blanks, then at most one comma or semicolon.
  void Separator(bool fetch) {
    Skip_Blanks(fetch);
    if (i < s.size() && (s[i] == ',' || s[i] == ';')) ++i;
  }
  // A quoted string from s[i], doubled quotes standing for one; an
  // unterminated string runs to the end of the text.
  bool Quoted(Value& v) {
    const char quote = s[i++];
    v.quoted = true;
    v.null = false;
    while (i < s.size() || More()) {
      if (s[i] == quote) {
        if (i + 1 < s.size() && s[i + 1] == quote) {
          v.text += quote;
          i += 2;
          continue;
        }
        ++i;
        return At_End_Of_Value();
      }
      v.text += s[i++];
    }
    return true;
  }
  bool Bare_Or_Quoted(Value& v) {
    if (s[i] == '\'' || s[i] == '"') return Quoted(v);
    v.null = false;
    while (!At_End_Of_Value()) v.text += s[i++];
    return true;
  }
};

// strict: a real is taken only as written (Holds_As_Written).
int Assign(const Value& v, const Target& t, bool strict) {
  const auto& where = t.where;
  if (std::holds_alternative<std::string*>(where)) {
    std::string text = v.text.substr(0, std::min(v.text.size(), t.length));
    text.erase(text.find_last_not_of(' ') + 1);
    *std::get<std::string*>(where) = std::move(text);
    return Ok;
  }
  if (v.quoted || v.text.empty()) return Err_Conversion;
  if (std::holds_alternative<bool*>(where)) {
    std::size_t k = v.text[0] == '.' ? 1 : 0;
    const char c = k < v.text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(v.text[k])))
                                     : '\0';
    if (c != 'T' && c != 'F') return Err_Conversion;
    *std::get<bool*>(where) = c == 'T';
    return Ok;
  }
  if (std::holds_alternative<std::int32_t*>(where)) {
    std::size_t k = 0;
    bool minus = false;
    if (v.text[0] == '+' || v.text[0] == '-') minus = v.text[k++] == '-';
    if (k == v.text.size()) return Err_Conversion;
    std::int64_t n = 0;
    for (; k < v.text.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(v.text[k]))) return Err_Conversion;
      n = n * 10 + (v.text[k] - '0');
      if (n > std::int64_t{2147483648}) return Err_Conversion;
    }
    if (minus) n = -n;
    if (n > std::int64_t{2147483647}) return Err_Conversion;
    *std::get<std::int32_t*>(where) = static_cast<std::int32_t>(n);
    return Ok;
  }
  const bool single = std::holds_alternative<float*>(where);
  double x = 0;
  if (!Special_Real(v.text, x)) {
    Number_Parts p;
    if (!Split_List_Real(v.text, p)) return Err_Conversion;
    x = Decimal_To_Binary(p, p.exponent - p.after_point, single);
    if (strict && !Holds_As_Written(v.text, x)) return Err_Conversion;
  } else if (strict) {
    return Err_Conversion;
  }
  if (single)
    *std::get<float*>(where) = static_cast<float>(x);
  else
    *std::get<double*>(where) = x;
  return Ok;
}

}  // namespace

namespace {

int Read_Values(Scanner& in, std::span<const Target> targets, bool strict = false) {
  Value repeated;
  std::int64_t repeat_left = 0;
  std::size_t repeated_kind = 0;
  for (std::size_t n = 0; n < targets.size(); ++n) {
    const Target& t = targets[n];
    if (repeat_left > 0) {
      --repeat_left;
      // As in gfortran, a repeated value serves only targets of the type
      // and kind of the first one it was read for.
      if (!repeated.null && t.where.index() != repeated_kind) return Err_Conversion;
      if (!repeated.null) {
        const int st = Assign(repeated, t, strict);
        if (st != Ok) return st;
      }
      continue;
    }
    in.Skip_Blanks(true);
    if (in.i >= in.s.size()) return in.failure;
    const std::string_view text = in.s;
    const char c = text[in.i];
    if (c == '/') return Ok;
    if (c == ',' || c == ';') {  // a null value
      ++in.i;
      continue;
    }
    // r*c and r*: digits and a star before the value.
    std::size_t k = in.i;
    std::int64_t r = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) && r <= Max_Repeat_Count)
      r = r * 10 + (text[k++] - '0');
    Value v;
    if (k > in.i && k < text.size() && text[k] == '*') {
      if (r == 0 || r > Max_Repeat_Count) return Err_Conversion;
      in.i = k + 1;
      if (!in.At_End_Of_Value() && !in.Bare_Or_Quoted(v)) return Err_Conversion;
      repeat_left = r - 1;
      repeated = v;
      repeated_kind = t.where.index();
    } else if (!in.Bare_Or_Quoted(v)) {
      return Err_Conversion;
    }
    // The separator may go on in the next record only when a target is
    // left that the repeat does not serve.
    in.Separator(static_cast<std::int64_t>(targets.size() - n - 1) > repeat_left);
    if (!v.null) {
      const int st = Assign(v, t, strict);
      if (st != Ok) return st;
    }
  }
  return Ok;
}

}  // namespace

int Read_List(std::string_view text, std::span<const Target> targets) {
  std::size_t next = 0;
  return Read_List(text, targets, next);
}

int Read_List(std::string_view text, std::span<const Target> targets, std::size_t& next) {
  Scanner in;
  in.s = text;
  const int st = Read_Values(in, targets);
  next = std::min(in.i, text.size());
  return st;
}

int Read_List_As_Written(std::string_view text, std::span<const Target> targets, std::size_t& next) {
  Scanner in;
  in.s = text;
  const int st = Read_Values(in, targets, true);
  next = std::min(in.i, text.size());
  return st;
}

// A list-directed read goes on over the following records until its targets
// are filled or a "/" ends it; the end of a record separates values as a
// blank does.
int Read_List(int unit, std::span<const Target> targets) {
  Scanner in;
  const int st = Read_Record(unit, in.records);
  if (st != Ok) return st;
  in.s = in.records;
  in.unit = unit;
  return Read_Values(in, targets);
}

}  // namespace records
