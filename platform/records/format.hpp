#pragma once
// Internals of the formatted conversions: the parsed form of an edit-descriptor
// format, the cache that parses each format text once, and the number-to-text
// conversions shared by the formatted and list-directed writes. Not part of
// the records interface; the units layer and the tests may use it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace records {

// One edit of a parsed format. Groups are flattened: Open and Close mark
// their ends and point at each other, End is the closing parenthesis of the
// whole format.
enum class Edit_Kind : std::uint8_t {
  I,
  F,
  E,
  ES,
  EN,
  D,
  G,
  L,
  A,  // data edit descriptors
  X,
  T,
  TL,
  TR,  // positioning (X and TR move right, T is absolute, TL moves left)
  Slash,
  Colon,
  Scale,
  Sign_Plus,
  Sign_Suppress,
  Sign_Default,
  Blank_Null,
  Blank_Zero,
  Literal,
  Open,
  Close,
  End
};

struct Edit {
  Edit_Kind kind = Edit_Kind::End;
  std::int32_t repeat = 1;   // data descriptors, "/", groups
  std::int32_t w = -1;       // field width; -1 when absent (A, G0); also n of nX, Tn, TLn, TRn and k of kP
  std::int32_t d = -1;       // digits after the point, or m of Iw.m; -1 when absent
  std::int32_t e = -1;       // exponent digits of Ew.dEe; -1 when absent
  std::int32_t partner = 0;  // index of the matching Close (for Open) or Open (for Close)
  std::string text;          // the characters of a literal
};

struct Parsed_Format {
  bool ok = false;
  std::string message;              // why the text is not a format
  std::vector<Edit> edits;          // ends with End
  std::size_t reversion = 0;        // where reversion restarts: the last top-level group or 0
  bool has_data = false;            // any data descriptor at all
  bool reversion_has_data = false;  // a data descriptor from the reversion point on
  std::size_t first_record = 0;     // room to reserve for a record: what the first one takes, up to a line's
};

// Parses the format text, or returns the copy parsed before on the same
// thread. A malformed text gives ok == false with the reason; the result is
// never null.
std::shared_ptr<const Parsed_Format> Parse_Format(std::string_view text);

bool Is_Data_Edit(Edit_Kind kind);

// Walks a parsed format for a transfer. Next runs the control edits up to the
// next data edit through control(edit) and hands that edit out; at the end of
// the format with items left it reverts (control sees a "/" for the new
// record), and with no items left it stops at a data edit, a ":" or the end
// and hands out nullptr. control returns a status; a failure ends the walk.
struct Format_Walk {
  const Parsed_Format* format = nullptr;
  std::size_t pc = 0;
  std::int32_t repeat_left = 0;  // further uses of the data edit just handed out
  const Edit* current = nullptr;
  struct Loop {
    std::size_t open;
    std::int32_t left;
  };
  std::vector<Loop> loops;
  // Control edits run since the last data edit: nested repeat counts could
  // otherwise spin for ever over edits that move nothing, as (999999999(''))
  std::int64_t steps = 0;
  static constexpr std::int64_t Max_Steps = 10000000;

  template <class Control>
  int Next(bool items_left, Control&& control, const Edit*& out) {
    static const Edit new_record = [] {
      Edit e;
      e.kind = Edit_Kind::Slash;
      return e;
    }();
    out = nullptr;
    if (repeat_left > 0) {
      if (!items_left) return 0;
      --repeat_left;
      out = current;
      return 0;
    }
    for (;;) {
      if (++steps > Max_Steps) return Err_Format;
      const Edit& ed = format->edits[pc];
      switch (ed.kind) {
        case Edit_Kind::Open:
          loops.push_back({pc, ed.repeat});
          ++pc;
          break;
        case Edit_Kind::Close:
          if (--loops.back().left > 0) {
            pc = loops.back().open + 1;
          } else {
            loops.pop_back();
            ++pc;
          }
          break;
        case Edit_Kind::End: {
          if (!items_left) return 0;
          // A format whose reversion part has no data edit would never take the items.
          if (!format->reversion_has_data) return Err_Format;
          const int st = control(new_record);
          if (st != 0) return st;
          loops.clear();
          pc = format->reversion;
          break;
        }
        case Edit_Kind::Colon:
          if (!items_left) return 0;
          ++pc;
          break;
        default:
          if (Is_Data_Edit(ed.kind)) {
            if (!items_left) return 0;
            current = &ed;
            steps = 0;
            repeat_left = ed.repeat - 1;
            ++pc;
            out = current;
            return 0;
          } else {
            const int st = control(ed);
            if (st != 0) return st;
            ++pc;
          }
      }
    }
  }
};

// Longest record a formatted write builds and widest field a format may ask
// for; beyond them the transfer fails instead of allocating without bound.
inline constexpr std::int32_t Max_Field = 65535;
inline constexpr std::size_t Max_Record = 1u << 20;

// ---------------------------------------------------------------------------
// Number conversions. `single` marks a real(4) value (held exactly in the
// double): the digits are the exact ones of the value in either case, but the
// choices made by comparisons (the G form, the list form) are done in the
// value's own precision. A field that does not fit is w asterisks; w = 0
// asks for the narrowest field.
enum class Sign_Mode { Default, Plus };

std::string Write_Integer_Field(std::int32_t value, std::int32_t w, std::int32_t m, Sign_Mode sign);
std::string Write_Logical_Field(bool value, std::int32_t w);
std::string Write_Text_Field(std::string_view value, std::int32_t w);

// The F, E, ES, EN, D and G forms of a real. Returns false when the scale
// factor does not suit the descriptor (an error of the transfer).
bool Write_Real_Field(double value, bool single, const Edit& edit, std::int32_t scale, Sign_Mode sign,
                      std::string& field);

// The Fw.d field of a finite real without a scale factor, made without the
// general conversion where the value times 10^d is exact in a double (a
// real(4) value and at most Most_Exact_Decimals decimals, the scaled value
// below 2^52) and the field fits in w <= Widest_Exact_Field columns: its
// characters into out (of Widest_Exact_Field characters, those after the
// field left blank) and their count (w); 0 otherwise, where
// Write_Real_Field makes the field. The same characters as Write_Real_Field
// wherever it gives a count.
inline constexpr std::int32_t Most_Exact_Decimals = 12;
inline constexpr std::int32_t Widest_Exact_Field = 64;
std::size_t Write_Exact_Fixed_Field(double value, std::int32_t w, std::int32_t d, Sign_Mode sign, char* out);

// The Iw field of an integer (no minimum of digits, w <= Widest_Exact_Field)
// made in place: its characters into out (of Widest_Exact_Field characters,
// those after the field left blank) and their count (w); 0 where it does
// not fit, where Write_Integer_Field makes the field. The same characters
// as Write_Integer_Field wherever it gives a count.
std::size_t Write_Plain_Integer_Field(std::int32_t value, std::int32_t w, Sign_Mode sign, char* out);

// The list-directed form of a real without its separator: 1PG16.9 for a
// real(4), 1PG25.17 with three exponent digits for a double, trailing
// blanks of the fixed form included.
std::string Write_List_Real(double value, bool single);

}  // namespace records
