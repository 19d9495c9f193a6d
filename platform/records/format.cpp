// Parsing of edit-descriptor formats into a flat list of edits, with a cache
// keyed by the format text so that a format used in a loop is parsed once.
// The grammar is gfortran's: letters in either case, blanks ignored outside
// literals (also inside numbers: "i 1 2" is I12), commas optional between
// descriptors, and anything after the closing parenthesis ignored.
#include "platform/records/format.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/records/records.hpp"

namespace records {

std::string_view Status_Text(int status) {
  switch (status) {
    case Ok: return "no error";
    case End_Of_File: return "end of file";
    case End_Of_Record: return "end of record";
    case Err_Format: return "malformed format";
    case Err_Conversion: return "input field does not hold a value of its type";
    case Err_Item_Type: return "item does not suit its edit descriptor";
    case Err_No_Unit: return "unit not connected";
    case Err_Open: return "file cannot be opened as asked";
    case Err_Access: return "operation does not suit how the unit was opened";
    case Err_System: return "the operating system refused the operation";
    case Err_Bad_Record: return "damaged unformatted record";
    case Err_Unit_Number: return "unit number out of range or reserved";
    case Err_Too_Many: return "more records than a write may make";
    case Err_Long_Record: return "record longer than a record may be";
    case Err_Unreadable: return "a number does not fit its field";
    case Err_Encoding:
      return "the file is written in wide characters (UTF-16 or UTF-32), not as text of single bytes";
    default: return "unknown status";
  }
}

bool Is_Data_Edit(Edit_Kind kind) {
  switch (kind) {
    case Edit_Kind::I:
    case Edit_Kind::F:
    case Edit_Kind::E:
    case Edit_Kind::ES:
    case Edit_Kind::EN:
    case Edit_Kind::D:
    case Edit_Kind::G:
    case Edit_Kind::L:
    case Edit_Kind::A: return true;
    default: return false;
  }
}

namespace {

constexpr int Max_Depth = 200;
constexpr std::int32_t Max_Repeat = 1000000000;

// A field without a width (A, I0) is taken for a short word in the room of
// a record; room is reserved at once up to a listing's line, a longer record
// grows.
constexpr std::size_t Short_Word = 16;
constexpr std::size_t Most_Reserved = 256;

// The characters the fields, literals and moves of a format put in its
// first record (up to the first "/"), each group as often as it repeats, no
// more than Max_Record: a writer reserves them at once.
std::size_t First_Record(const std::vector<Edit>& edits) {
  std::vector<std::size_t> times{1};
  std::size_t n = 0;
  for (const Edit& ed : edits) {
    const std::size_t t = times.back();
    const auto count = [](std::int32_t k) { return static_cast<std::size_t>(std::max(k, 1)); };
    std::size_t add = 0;
    switch (ed.kind) {
      case Edit_Kind::Open: times.push_back(std::min(t * count(ed.repeat), Max_Record)); continue;
      case Edit_Kind::Close: times.pop_back(); continue;
      case Edit_Kind::Slash:
      case Edit_Kind::End: return n;
      case Edit_Kind::Literal: add = ed.text.size(); break;
      case Edit_Kind::X:
      case Edit_Kind::TR: add = count(ed.w); break;
      default:
        if (Is_Data_Edit(ed.kind)) add = (ed.w > 0 ? count(ed.w) : Short_Word) * count(ed.repeat);
    }
    n = std::min(n + t * std::min(add, Max_Record), Max_Record);
  }
  return n;
}

struct Parser {
  std::string_view s;
  std::size_t i = 0;
  Parsed_Format out;
  std::string error;

  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  void Skip_Blanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  // Next character that is not a blank, in upper case, without taking it; 0 at the end.
  char Peek() {
    Skip_Blanks();
    return i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))) : '\0';
  }
  bool Peek_Digit() { return std::isdigit(static_cast<unsigned char>(Peek())) != 0; }
  // A run of digits, blanks inside ignored. False with an error past the limit.
  bool Number(std::int32_t& value, std::int32_t limit) {
    std::int64_t v = 0;
    while (Peek_Digit()) {
      v = v * 10 + (s[i] - '0');
      ++i;
      if (v > limit) return Fail("number too large in format");
    }
    value = static_cast<std::int32_t>(v);
    return true;
  }
  bool Width(std::int32_t& w) {
    if (!Peek_Digit()) return Fail("nonnegative width required in format");
    return Number(w, Max_Field);
  }
  bool Point_Digits(std::int32_t& d) {
    if (Peek() != '.') return Fail("period required in format");
    ++i;
    if (!Peek_Digit()) return Fail("nonnegative width required in format");
    return Number(d, Max_Field);
  }
  // An optional Ee after w.d: an E followed by digits.
  bool Exponent_Digits(std::int32_t& e) {
    if (Peek() != 'E') return true;
    std::size_t save = i;
    ++i;
    if (!Peek_Digit()) {
      i = save;  // the E of the next descriptor
      return true;
    }
    return Number(e, Max_Field);
  }
  void Push(Edit edit) { out.edits.push_back(std::move(edit)); }

  bool Descriptor(std::int32_t repeat, bool counted) {
    Edit ed;
    ed.repeat = repeat;
    char c = Peek();
    ++i;
    switch (c) {
      case 'I':
        ed.kind = Edit_Kind::I;
        if (!Width(ed.w)) return false;
        if (Peek() == '.') {
          ++i;
          if (!Peek_Digit()) return Fail("nonnegative width required in format");
          if (!Number(ed.d, Max_Field)) return false;
          if (ed.w > 0 && ed.d > ed.w) return Fail("minimum digits exceeds field width");
        }
        break;
      case 'F':
        ed.kind = Edit_Kind::F;
        if (!Width(ed.w)) return false;
        if (ed.w == 0 && Peek() != '.') {
          ed.d = 0;  // F0 is F0.0
        } else if (!Point_Digits(ed.d)) {
          return false;
        }
        break;
      case 'E':
      case 'D': {
        ed.kind = c == 'D' ? Edit_Kind::D : Edit_Kind::E;
        if (c == 'E' && Peek() == 'S') {
          ed.kind = Edit_Kind::ES;
          ++i;
        } else if (c == 'E' && Peek() == 'N') {
          ed.kind = Edit_Kind::EN;
          ++i;
        }
        if (!Width(ed.w)) return false;
        // E0, ES0, EN0 and D0 may leave out the digits.
        if (ed.w > 0 || Peek() == '.') {
          if (!Point_Digits(ed.d)) return false;
        }
        if (ed.kind != Edit_Kind::D && !Exponent_Digits(ed.e)) return false;
        break;
      }
      case 'G':
        ed.kind = Edit_Kind::G;
        if (!Width(ed.w)) return false;
        if (ed.w > 0 || Peek() == '.') {
          if (!Point_Digits(ed.d) || !Exponent_Digits(ed.e)) return false;
        }
        break;
      case 'L':
        ed.kind = Edit_Kind::L;
        if (Peek_Digit() && !Number(ed.w, Max_Field)) return false;
        break;
      case 'A':
        ed.kind = Edit_Kind::A;
        if (Peek_Digit()) {
          if (!Number(ed.w, Max_Field)) return false;
          if (ed.w == 0) return Fail("zero width in format descriptor");
        }
        break;
      case 'X':
        ed.kind = Edit_Kind::X;
        ed.w = counted ? repeat : 1;
        ed.repeat = 1;
        break;
      case 'T':
        ed.kind = Edit_Kind::T;
        if (Peek() == 'L' || Peek() == 'R') {
          ed.kind = s[i] == 'L' || s[i] == 'l' ? Edit_Kind::TL : Edit_Kind::TR;
          ++i;
        }
        if (!Peek_Digit()) return Fail("positive integer required in format");
        if (!Number(ed.w, Max_Field)) return false;
        if (ed.w == 0) return Fail("positive integer required in format");
        break;
      case 'S':
        ed.kind = Edit_Kind::Sign_Default;
        if (Peek() == 'P')
          ed.kind = Edit_Kind::Sign_Plus, ++i;
        else if (Peek() == 'S')
          ed.kind = Edit_Kind::Sign_Suppress, ++i;
        break;
      case 'B':
        if (Peek() == 'N')
          ed.kind = Edit_Kind::Blank_Null;
        else if (Peek() == 'Z')
          ed.kind = Edit_Kind::Blank_Zero;
        else
          return Fail("unexpected element 'B' in format");
        ++i;
        break;
      case 'P': return Fail("P descriptor requires leading scale factor");
      default: --i; return Fail(std::string("unexpected element '") + (c ? c : ' ') + "' in format");
    }
    if (Is_Data_Edit(ed.kind)) {
      out.has_data = true;
    } else if (counted && ed.kind != Edit_Kind::X) {
      return Fail("repeat count before a descriptor that takes none");
    }
    Push(std::move(ed));
    return true;
  }

  bool Literal() {
    const char quote = s[i++];
    Edit ed;
    ed.kind = Edit_Kind::Literal;
    for (;;) {
      if (i >= s.size()) return Fail("unterminated character constant in format");
      if (s[i] == quote) {
        if (i + 1 < s.size() && s[i + 1] == quote) {
          ed.text += quote;
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      ed.text += s[i++];
    }
    Push(std::move(ed));
    return true;
  }

  // The items of a parenthesised list; the "(" is taken already.
  bool List(int depth) {
    if (depth > Max_Depth) return Fail("format nested too deeply");
    bool after_item = false;
    for (;;) {
      const char c = Peek();
      if (c == '\0') return Fail("missing closing parenthesis in format");
      if (c == ')') {
        ++i;
        return true;
      }
      if (c == ',') {
        if (!after_item) return Fail("unexpected element ',' in format");
        ++i;
        after_item = false;
        continue;
      }
      if (!Element(depth)) return false;
      after_item = true;
    }
  }

  bool Group(std::int32_t repeat, int depth) {
    ++i;  // the "("
    const std::size_t open = out.edits.size();
    Edit ed;
    ed.kind = Edit_Kind::Open;
    ed.repeat = repeat;
    Push(ed);
    if (depth == 1) out.reversion = open;
    if (!List(depth + 1)) return false;
    Edit close;
    close.kind = Edit_Kind::Close;
    close.partner = static_cast<std::int32_t>(open);
    out.edits[open].partner = static_cast<std::int32_t>(out.edits.size());
    Push(close);
    return true;
  }

  bool Element(int depth) {
    char c = Peek();
    if (c == '+' || c == '-') {
      const bool minus = c == '-';
      ++i;
      std::int32_t k = 0;
      if (!Peek_Digit()) return Fail("expected P edit descriptor in format");
      if (!Number(k, Max_Field)) return false;
      if (Peek() != 'P') return Fail("expected P edit descriptor in format");
      ++i;
      Edit ed;
      ed.kind = Edit_Kind::Scale;
      ed.w = minus ? -k : k;
      Push(ed);
      return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      std::int32_t n = 0;
      if (!Number(n, Max_Repeat)) return false;
      c = Peek();
      if (c == 'P') {
        ++i;
        if (n > Max_Field) return Fail("number too large in format");
        Edit ed;
        ed.kind = Edit_Kind::Scale;
        ed.w = n;
        Push(ed);
        return true;
      }
      if (c == 'X') {
        if (n > Max_Field) return Fail("number too large in format");
        if (n == 0) return Fail("positive integer required in format");
        return Descriptor(n, true);
      }
      if (n == 0) return Fail("expected P edit descriptor in format");
      if (c == '(') return Group(n, depth);
      if (c == '/') {
        ++i;
        Edit ed;
        ed.kind = Edit_Kind::Slash;
        ed.repeat = n;
        Push(ed);
        return true;
      }
      if (c == '\'' || c == '"' || c == ')' || c == ',' || c == ':' || c == '\0')
        return Fail(std::string("unexpected element '") + (c ? c : ' ') + "' in format");
      return Descriptor(n, true);
    }
    if (c == '(') return Group(1, depth);
    if (c == '\'' || c == '"') return Literal();
    if (c == '/' || c == ':') {
      ++i;
      Edit ed;
      ed.kind = c == '/' ? Edit_Kind::Slash : Edit_Kind::Colon;
      Push(ed);
      return true;
    }
    return Descriptor(1, false);
  }

  void Run() {
    if (Peek() != '(') {
      Fail("missing initial left parenthesis in format");
    } else {
      ++i;
      if (List(1)) {
        Edit end;
        end.kind = Edit_Kind::End;
        Push(end);
        for (std::size_t k = out.reversion; k < out.edits.size(); ++k)
          if (Is_Data_Edit(out.edits[k].kind)) out.reversion_has_data = true;
        out.first_record = std::min(First_Record(out.edits), Most_Reserved);
        out.ok = true;
        return;
      }
    }
    out = Parsed_Format{};
    out.message = error;
  }
};

constexpr std::size_t Max_Cached = 4096;

// The cache is looked up by the text of the format without copying it.
struct Text_Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Each thread keeps its own cache, so that records are formed on several
// threads at once.
std::shared_ptr<const Parsed_Format> Parse_Format(std::string_view text) {
  thread_local std::unordered_map<std::string, std::shared_ptr<const Parsed_Format>, Text_Hash,
                                  std::equal_to<>>
      cache;
  auto found = cache.find(text);
  if (found != cache.end()) return found->second;
  const std::string key(text);
  Parser p;
  p.s = text;
  p.Run();
  auto parsed = std::make_shared<const Parsed_Format>(std::move(p.out));
  // Formats built at run time could grow the cache without bound.
  if (cache.size() >= Max_Cached) cache.clear();
  cache.emplace(key, parsed);
  return parsed;
}

}  // namespace records
