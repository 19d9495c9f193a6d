// The reflection layouts, the corrections made on reading and the order of
// the table.
#include "redux/reduction/input.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/records/format.hpp"
#include "redux/reduction/internal.hpp"
#include "redux/reduction/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace redux::reduction {

namespace {

using detail::Screen;
using detail::Stop;
using records::Target;

// Width to which Read_Reflections cuts the line it hands back in last, and to which Layout5_Format
// pads the first line before it looks at fixed columns. The numbers themselves are read from the
// uncut lines.
constexpr std::size_t Line_Length = 132;

// The data edits of a parsed format, one letter per use ('i', 'f', 'g',
// 'a', 'l'), groups expanded.
std::string Letters(const records::Parsed_Format& f, std::size_t from, std::size_t to) {
  std::string out;
  // Edits are walked in order up to the closing End edit, or up to the partner of the group that a
  // recursive call expands.
  for (std::size_t i = from; i < to && f.edits[i].kind != records::Edit_Kind::End; ++i) {
    const records::Edit& e = f.edits[i];
    using K = records::Edit_Kind;
    // A group is expanded by a call on the edits between its opening and its partner, and its
    // letters are added once per repeat. For instance 2(i4,f8.2) gives "ifif".
    if (e.kind == K::Open) {
      const auto end = static_cast<std::size_t>(e.partner);
      const std::string inner = Letters(f, i + 1, end);
      // A group repeated without end reads as many as there are; a long
      // count is cut to what any layout reads.
      for (std::int32_t r = 0; r < std::min<std::int32_t>(e.repeat, 16); ++r) out += inner;
      // Moves to the closing edit of the group; the loop's own increment then steps past it, so
      // the inner edits are not counted a second time.
      i = end;
      continue;
    }
    // Stays 0 for an edit that is none of the data edits below, and such an edit adds no letter.
    // Letter j of the result therefore belongs to data item j, which Format_Reads and Reads_By
    // rely on.
    char c = 0;
    switch (e.kind) {
      case K::I: c = 'i'; break;
      case K::F:
      case K::E:
      case K::ES:
      case K::EN:
      case K::D: c = 'f'; break;
      case K::G: c = 'g'; break;
      case K::A: c = 'a'; break;
      case K::L: c = 'l'; break;
      default: break;
    }
    // A repeat count becomes that many letters: 3i4 gives "iii". The clamp turns a negative count
    // into none, since the unsigned conversion would otherwise make it huge.
    if (c != 0) out.append(static_cast<std::size_t>(std::clamp<std::int32_t>(e.repeat, 0, 16)), c);
    // The longest item list asked for in these layouts has 11 entries, so stopping past 64 letters
    // loses nothing and bounds the work on large repeat counts.
    if (out.size() > 64) break;
  }
  return out;
}

bool Stored(std::size_t line_number) {
  // Tested before the reflection is added, so the table can reach Max_Reflections but not pass it.
  // Stop does not return, which is why Keep can ignore the result.
  if (Table.size() < Max_Reflections) return true;
  Stop(" => File " + Control.reflection_file + ", line " + std::to_string(line_number) + ": more than " +
       std::to_string(Max_Reflections) + " reflections, the capacity of the reflection table");
}

// Row i of the matrix gives new index i, the same orientation as the matrix printed by
// Write_Listing_Head.
Vec3R Times_T(const Vec3R& h) { return vdl::math3d::Mat_Vec(Control.trans, h); }

// Integer indices of the layouts 0, 3, 4 and 7.
Vec3R Integer_Indices(std::int32_t h, std::int32_t k, std::int32_t l, std::int32_t ivk) {
  Vec3R v = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
  // ivk counts from 1 and 0 means no propagation vector. With h k l = 1 0 0, ivk = 2 and a second
  // vector of (0, 0, 0.5), the indices become (1, 0, 0.5). An ivk beyond the list adds nothing
  // here, so Layout7 checks it before the call.
  if (Control.kvec_given && Control.hkl_t == 7 && ivk > 0 &&
      static_cast<std::size_t>(ivk) <= File_Kvecs.size())
    for (std::size_t i = 0; i < 3; ++i) v[i] += File_Kvecs[static_cast<std::size_t>(ivk - 1)][i];
  // The matrix acts on the sum, so the reflection and its propagation vector are transformed
  // together.
  return Control.trans_given ? Times_T(v) : v;
}

// Real indices: false when the reflection is dropped.
bool Real_Indices_Kept(Vec3R& h) {
  const Reduction_Control& c = Control;
  // Whole indices are kept whatever else was given. Without a matrix they are rounded to exact
  // whole numbers; with one, the product is kept as computed and may be fractional.
  if (vdl::numerics::Is_Integer_Vector(h)) {
    if (c.trans_given)
      h = Times_T(h);
    else
      for (float& x : h) x = std::round(x);
    return true;
  }
  // With a propagation vector, fractional indices are expected and are kept. One such reflection
  // is enough to set Real_Indices for the whole table. Layout 8 goes on to the stricter test
  // below.
  if (c.kvec_given && c.hkl_t != 8) {
    if (c.trans_given) h = Times_T(h);
    Real_Indices = true;
    return true;
  }
  // Without a propagation vector a matrix may still make the indices whole: (0.5, 0.5, 0) doubled
  // along each axis is (1, 1, 0). Layout 1 insists on that result, while the other layouts keep
  // the transformed indices even when they stay fractional.
  if (c.trans_given) {
    h = Times_T(h);
    if (c.hkl_t != 1 || vdl::numerics::Is_Integer_Vector(h)) return true;
  }
  // If a matrix was applied, the indices shown are the transformed ones. The callers go on to the
  // next reflection, so a removal does not end the list.
  Screen("(a,3f8.3)", {" => Removed reflection (non-integer): ", h[0], h[1], h[2]});
  return false;
}

float Two_Theta(const Vec3R& h) {
  // Bragg's law: sin(theta)/lambda times the wavelength is sin(theta), so a product of 0.5 gives
  // 2theta = 60 degrees. From 1 upwards the arcsine has no use, and the reflection gets the
  // largest angle, 180.
  const float s = vdl::reflections::Get_Hkl_S_R(h, Control.cell) * Control.wave;
  return s >= 1.0f ? 180.0f : 2.0f * vdl::numerics::Asind_sp(s);
}

// Settles the sort key first, then refuses values that are not finite, then raises weak values to
// a floor. The key has to come first because the finite test covers it too.
void Finish(Measured_Reflection& r, std::size_t line) {
  const Reduction_Control& c = Control;
  const int32_t t = c.hkl_t;
  // Layout 7 is ordered by the value of Get_Hkl_S_R itself, without a wavelength, because each of
  // its records carries its own lambda. Layouts 3, 4, 5, 6 and 9 keep the angle read from the file
  // unless both cell and wavelength were given.
  if (t == 7)
    r.key = vdl::reflections::Get_Hkl_S_R(r.h, c.cell);
  else if (t == 0 || t == 1 || t == 2 || t == 8 || (c.cell_given && c.wave_given))
    r.key = Two_Theta(r.h);
  // A value that is not a number would poison every average it enters;
  // one that is infinite is no weak reflection.
  const bool finite = std::isfinite(r.intensity) && std::isfinite(r.sigma) && std::isfinite(r.key) &&
                      std::isfinite(r.h[0]) && std::isfinite(r.h[1]) && std::isfinite(r.h[2]);
  // This must stand before the floors below: a comparison with NaN is false, so NaN would pass
  // through them unchanged. A NaN key would also break the ordering that Order_By_Key needs.
  if (!finite)
    Stop(" => File " + Control.reflection_file + ", line " + std::to_string(line) +
         ": the indices, intensity, sigma and angles must be finite numbers");
  // The intensity is raised before sigma is derived from it, so the square root has a positive
  // argument. An intensity of 100 with sigma 0 gets sigma 10; an intensity of -3 becomes 0.0001
  // and, with sigma 0, gets sigma 0.01.
  if (t == 0 || t == 1 || t == 7) {
    if (r.intensity < 1.0e-4f) r.intensity = 1.0e-4f;
    if (r.sigma < 1.0e-5f) r.sigma = std::sqrt(r.intensity);
  } else {
    // In the other layouts a small positive value stays as read, and only zero or negative ones
    // are replaced: -5.2 with sigma 0 becomes 0.001 with sigma 0.004.
    if (r.intensity <= 0.0f) r.intensity = 0.001f;
    if (r.sigma <= 0.0f) r.sigma = 0.004f;
  }
}

// The reflection of a line, checked and corrected, into the table.
void Keep(Measured_Reflection& r, std::size_t line) {
  // The line number passed in counts from 1, so callers with a zero-based index hand over i + 1.
  // Both calls may end the run, and then nothing is added.
  Stored(line);
  Finish(r, line);
  Table.push_back(r);
}

[[noreturn]] void Bad_Format(std::size_t line, const std::string& format, const std::string& reason) {
  Stop(" => File " + Control.reflection_file + ", line " + std::to_string(line) + ": the record format " +
       format + " " + reason);
}

// The field of the last reflection line that did not read as written.
records::Field_Fault Last_Fault;

bool Blank_Line(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// A reflection line read by its format, each number as written in its
// columns (a blank or comma among its digits, nan or infinity refused). A
// blank line, which fixed columns read as zeros, holds no reflection: it
// is the list's end, or a blank before more reflections (End_Of_List).
int Read_Fixed(std::string_view format, const std::string& line, std::initializer_list<Target> targets) {
  if (Blank_Line(line)) return records::End_Of_File;
  return records::Read_Formatted_As_Written(format, line, targets, Last_Fault);
}

// Whether line reads by format into its first count data fields (an
// integer for an I edit, a real for the others), with no decimal comma in
// it (a fixed-column read would take "1,5" for 1).
bool Reads_By(std::string_view format, std::size_t count, const std::string& line) {
  const auto parsed = records::Parse_Format(format);
  if (!parsed->ok) return false;
  const std::string letters = Letters(*parsed, 0, parsed->edits.size());
  // Both vectors get their full size before any target is made. The targets write into these
  // elements, so letting a vector grow afterwards would leave them pointing at released storage.
  std::vector<std::int32_t> ints(count);
  std::vector<float> reals(count);
  std::vector<Target> targets;
  // Item j uses either ints[j] or reals[j], and the other slot stays idle. An item beyond the
  // letters of the format gets a real target.
  for (std::size_t j = 0; j < count; ++j)
    if (j < letters.size() && letters[j] == 'i')
      targets.emplace_back(ints[j]);
    else
      targets.emplace_back(reals[j]);
  // A local record of the fault, so that trying other lines does not overwrite Last_Fault, which
  // End_Of_List is about to report.
  records::Field_Fault fault;
  return !Blank_Line(line) &&
         records::Read_Formatted_As_Written(format, line, targets, fault) == records::Ok &&
         vdl::strings::Decimal_Comma_Word(line) == 0;
}

// The reflection line i that did not read by format (count fields; an
// empty format: a free-format line of count values, read as read): the
// end of the list, or a reflection written wrongly (a value that is no
// number, a decimal comma), which stops the run naming the file and line.
void End_Of_List(const std::vector<std::string>& lines, std::size_t i, std::string_view format,
                 std::size_t count, const vdl::strings::Values_Read* read = nullptr) {
  // The test handed to List_Line_Refusal for deciding whether a given line is a readable
  // reflection. It has to follow the same rules as the real read, so a layout's format and count
  // here must match those of its reading loop.
  const auto reads = [&](const std::string& line) {
    if (!format.empty()) return Reads_By(format, count, line);
    std::vector<float> v(count);
    std::vector<Target> t(v.begin(), v.end());
    return vdl::strings::Read_Line_Values(line, t).status == records::Ok;
  };
  const std::string file = vdl::Trimmed(Control.reflection_file, vdl::Trim::Both);
  const std::string why = format.empty()
                              ? vdl::strings::List_Line_Refusal(file, lines, i, read, "the reflection", reads)
                              : vdl::strings::List_Line_Refusal(file, lines, i, Last_Fault, "the reflection",
                                                                reads);
  // An empty text means that the list simply ended; control returns and the caller leaves its loop
  // with the reflections stored so far.
  if (!why.empty()) Stop(why);
}

// Whether a fixed-column read of a reflection line went well: its status,
// and no decimal comma in the line.
bool Fixed_Read(int status, const std::string& line) {
  return status == records::Ok && vdl::strings::Decimal_Comma_Word(line) == 0;
}

// Run before the first reflection is read, so that an unsuitable format is reported as such and
// not taken for a list that ends at once.
void Check_Format(std::size_t line, const std::string& format, std::string_view kinds) {
  std::string reason;
  if (!Format_Reads(format, kinds, reason)) Bad_Format(line, format, reason);
}

// Shared by layouts 4, 5, 6 and 9, whose records have the same ten items: a number, three indices,
// intensity, sigma and four angles. They differ in the format and in whether the indices are
// integers.
void Fixed_Four_Angles(const std::vector<std::string>& lines, std::string_view format, bool integer_hkl,
                       std::string& last) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Set before the read, so the caller also gets the line at which the list stopped.
    last = vdl::Fit(lines[i], Line_Length);
    Measured_Reflection r;
    std::int32_t n = 0, h = 0, k = 0, l = 0;
    float a1 = 0;
    int st = 0;
    // The targets must agree in type with the format's edits, so integer indices go through h, k
    // and l and real ones straight into r.h.
    if (integer_hkl)
      st = Read_Fixed(format, lines[i],
                      {n, h, k, l, r.intensity, r.sigma, a1, r.angle[0], r.angle[1], r.angle[2]});
    else
      st = Read_Fixed(
          format, lines[i],
          {n, r.h[0], r.h[1], r.h[2], r.intensity, r.sigma, a1, r.angle[0], r.angle[1], r.angle[2]});
    if (!Fixed_Read(st, lines[i])) {
      End_Of_List(lines, i, format, 10);
      break;
    }
    // In the integer layout a record number of 0 closes the list. With real indices a 0 is stored
    // like another number.
    if (integer_hkl && n == 0) break;
    r.numor = n;
    // The first of the four angles serves as the key until Finish, which replaces it with a
    // computed 2theta when cell and wavelength are known.
    r.key = a1;
    if (integer_hkl)
      r.h = Integer_Indices(h, k, l, 0);
    else if (!Real_Indices_Kept(r.h))
      continue;
    Keep(r, i + 1);
  }
}

// Called before a layout reads its first line, since Finish computes the key from the cell and,
// except in layout 7, from the wavelength.
void Require(bool cell, bool wave) {
  if (cell && !Control.cell_given) Stop(" => UNIT CELL not GIVEN! Modify your input file.");
  if (wave && !Control.wave_given) Stop(" => WAVELENGTH not GIVEN! Modify your input file.");
}

// Expects lines up to and including the record format, one further line, the propagation vectors
// if one was given in the control settings, and then the reflections. Header and remark lines go
// to the intensity file as they are met, so that unit must be open, and the records written later
// follow them.
void Layout7(const std::vector<std::string>& lines, std::string& last) {
  const Reduction_Control& c = Control;
  std::size_t i = 0;
  const auto copy = [&](std::size_t at) {
    (void)records::Write_Record(detail::Intensities, std::string(vdl::Used(lines[at])));
  };
  for (; i < lines.size(); ++i) {
    copy(i);
    const std::string t = vdl::Trimmed(lines[i], vdl::Trim::Both);
    // The first line whose first non-blank character is a parenthesis is the format, however many
    // lines stand before it. The break leaves i on that line, so i + 1 is its number in the
    // messages.
    if (!t.empty() && t[0] == '(') {
      Record_Format = t;
      break;
    }
  }
  if (i == lines.size())
    Stop(" => File " + c.reflection_file + ": no record format line (a line beginning with \"(\")");
  // With a propagation vector there is a fourth integer, the vector number, after h k l. The
  // integer that follows sigma is the code.
  Check_Format(i + 1, Record_Format, c.kvec_given ? "iiiiffiffff" : "iiiffiffff");
  ++i;
  // The line after the format is passed on to the intensity file without being interpreted.
  if (i < lines.size()) copy(i++);
  if (c.kvec_given && i < lines.size()) {
    copy(i);
    std::int32_t nk = 0;
    if (records::Read_List(lines[i], {Target(nk)}) != records::Ok)
      Stop(" => File " + c.reflection_file + ", line " + std::to_string(i + 1) +
           ": cannot read the number of propagation vectors");
    ++i;
    // i advances together with j, so after the loop it stands on the first line behind the
    // vectors. A count of zero or less reads none.
    for (std::int32_t j = 0; j < nk; ++j, ++i) {
      if (i >= lines.size())
        Stop(" => File " + c.reflection_file + ": the file ends within its propagation vectors");
      copy(i);
      // The number written in front of a vector is read and dropped: its position in the list
      // decides which ivk refers to it.
      std::int32_t dummy = 0;
      Vec3R k{};
      if (records::Read_List(lines[i], {dummy, k[0], k[1], k[2]}) != records::Ok)
        Stop(" => File " + c.reflection_file + ", line " + std::to_string(i + 1) +
             ": cannot read the propagation vector");
      File_Kvecs.push_back(k);
    }
    // Adding a vector to whole indices generally makes them fractional, so the table is treated as
    // real from here on, even if no reflection uses a vector.
    Real_Indices = true;
  }
  for (; i < lines.size(); ++i) {
    last = vdl::Fit(lines[i], Line_Length);
    const std::string t = vdl::Trimmed(lines[i], vdl::Trim::Leading);
    // Remark lines may stand anywhere among the reflections; they are copied out and do not end
    // the list.
    if (!t.empty() && (t[0] == '#' || t[0] == '!')) {
      copy(i);
      continue;
    }
    Measured_Reflection r;
    std::int32_t h = 0, k = 0, l = 0;
    int st = 0;
    if (c.kvec_given)
      st = Read_Fixed(
          Record_Format, lines[i],
          {h, k, l, r.ivk, r.intensity, r.sigma, r.code, r.lambda, r.two_theta, r.absorption, r.tbar});
    else
      st = Read_Fixed(Record_Format, lines[i],
                      {h, k, l, r.intensity, r.sigma, r.code, r.lambda, r.two_theta, r.absorption, r.tbar});
    if (!Fixed_Read(st, lines[i])) {
      End_Of_List(lines, i, Record_Format, c.kvec_given ? 11 : 10);
      break;
    }
    // Zero indices close the list, but with propagation vectors 0 0 0 with ivk = 1 is a genuine
    // reflection, at the vector itself, and is kept.
    if (h == 0 && k == 0 && l == 0 && (!c.kvec_given || r.ivk == 0)) break;
    if (c.kvec_given && (r.ivk < 0 || static_cast<std::size_t>(r.ivk) > File_Kvecs.size()))
      Stop(" => File " + c.reflection_file + ", line " + std::to_string(i + 1) +
           ": propagation vector number " + std::to_string(r.ivk) + " is not in the header");
    r.h = Integer_Indices(h, k, l, r.ivk);
    Keep(r, i + 1);
  }
}

}  // namespace

bool Format_Reads(std::string_view format, std::string_view kinds, std::string& reason) {
  const auto parsed = records::Parse_Format(format);
  if (!parsed->ok) {
    reason = "does not parse: " + parsed->message;
    return false;
  }
  const std::string letters = Letters(*parsed, 0, parsed->edits.size());
  // Fewer letters than items is refused; surplus fields at the end of the format are accepted and
  // ignored.
  if (letters.size() < kinds.size()) {
    reason = "has " + std::to_string(letters.size()) + " data fields, " + std::to_string(kinds.size()) +
             " are read";
    return false;
  }
  // A g edit suits either kind. The format (3i4,2f8.2) gives "iiiff" and satisfies those kinds,
  // while (3f4.0,2f8.2) is refused at item 1.
  for (std::size_t j = 0; j < kinds.size(); ++j) {
    const char l = letters[j];
    const bool ok = l == 'g' || l == kinds[j];
    if (!ok) {
      reason = "gives item " + std::to_string(j + 1) + (kinds[j] == 'i' ? " (an integer)" : " (a real)") +
               " a field of the wrong kind";
      return false;
    }
  }
  return true;
}

std::string Layout5_Format(const std::string& first_line) {
  // The padding guarantees that column 10 exists, even for a short or empty line.
  const std::string line = vdl::Padded(vdl::Fit(first_line, Line_Length), Line_Length);
  // After i6 the first f6.2 field covers columns 7 to 12, which puts its decimal point in column
  // 10, index 9 here.
  if (line[9] == '.') return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  const std::size_t p1 = line.find('.');
  if (p1 == std::string::npos) return {};
  const std::size_t p2 = line.find('.', p1 + 1);
  if (p2 == std::string::npos) return {};
  // The distance between two neighbouring points is the field width w, and p is the column of the
  // first point counted from 1.
  const auto p = static_cast<std::int32_t>(p1 + 1), w = static_cast<std::int32_t>(p2 - p1);
  // The first index field ends in column 6 + w, so the columns behind its point are the decimals.
  // Points in columns 11 and 19 give w = 8 and d = 3, hence 3f8.3.
  const std::int32_t d = w - p + 6;
  // At least one column must be left for the point itself, so d must be less than w. Anything out
  // of range returns an empty format, on which the caller stops.
  if (w < 1 || w > 99 || d < 0 || d > 9 || d >= w) return {};
  return "(i6,3f" + std::to_string(w) + "." + std::to_string(d) + ",2f10.2,4f8.2)";
}

void Read_Reflections(const std::vector<std::string>& lines, std::string& last) {
  Reduction_Control& c = Control;
  // All results of an earlier read are cleared first, since the layouts below append to the table
  // and to the vectors and set Real_Indices without resetting it.
  Table.clear();
  File_Kvecs.clear();
  Real_Indices = false;
  switch (c.hkl_t) {
    case 0:
      Require(true, true);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        last = vdl::Fit(lines[i], Line_Length);
        std::int32_t h = 0, k = 0, l = 0;
        Measured_Reflection r;
        if (!Fixed_Read(Read_Fixed("(3i4,2f8.2)", lines[i], {h, k, l, r.intensity, r.sigma}), lines[i])) {
          End_Of_List(lines, i, "(3i4,2f8.2)", 5);
          break;
        }
        // A line of zero indices closes the list, whatever intensity it carries.
        if (h == 0 && k == 0 && l == 0) break;
        r.h = Integer_Indices(h, k, l, 0);
        Keep(r, i + 1);
      }
      break;
    case 1:
      Require(true, true);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        last = vdl::Fit(lines[i], Line_Length);
        // Blank lines are passed over in free format and do not end the list.
        if (vdl::Trimmed(lines[i], vdl::Trim::Both).empty()) continue;
        Measured_Reflection r;
        const vdl::strings::Values_Read read = vdl::strings::Read_Line_Values(
            lines[i], {r.h[0], r.h[1], r.h[2], r.intensity, r.sigma});
        if (read.status != records::Ok || vdl::strings::Decimal_Comma_Word(lines[i]) > 0) {
          // The empty format selects the free-format test, and the result of this read is passed
          // along because Last_Fault belongs to the fixed-column reads.
          End_Of_List(lines, i, "", 5, &read);
          break;
        }
        if (!Real_Indices_Kept(r.h)) continue;
        Keep(r, i + 1);
      }
      break;
    case 2:
      Require(true, true);
      // Each reflection takes two lines and the second is skipped unread. The step sits in the
      // loop header so that a dropped reflection, which uses continue, keeps the pairs aligned.
      for (std::size_t i = 0; i < lines.size(); i += 2) {
        last = vdl::Fit(lines[i], Line_Length);
        Measured_Reflection r;
        if (!Fixed_Read(Read_Fixed("(i6,3f7.3,2f10.2,3f8.2)", lines[i],
                                   {r.numor, r.h[0], r.h[1], r.h[2], r.intensity, r.sigma, r.angle[0],
                                    r.angle[1], r.angle[2]}),
                        lines[i])) {
          End_Of_List(lines, i, "(i6,3f7.3,2f10.2,3f8.2)", 9);
          break;
        }
        if (!Real_Indices_Kept(r.h)) continue;
        Keep(r, i + 1);
      }
      break;
    case 3: {
      if (lines.size() < 3)
        Stop(" => File " + c.reflection_file + ": the title, format and wavelength lines are required");
      Record_Format = vdl::Trimmed(lines[1], vdl::Trim::Both);
      last = vdl::Fit(lines[1], Line_Length);
      Check_Format(2, Record_Format, "iiiffiffff");
      float w = 0;
      if (records::Read_List(lines[2], {Target(w)}) != records::Ok)
        Stop(" => File " + c.reflection_file + ", line 3: cannot read the wavelength");
      // The wavelength of the file replaces the one in Control, so the header of the intensity
      // file shows this value.
      c.wave = w;
      // The code column is read to keep the items in step and is not stored. Zero indices do not
      // close this list.
      for (std::size_t i = 3; i < lines.size(); ++i) {
        last = vdl::Fit(lines[i], Line_Length);
        std::int32_t h = 0, k = 0, l = 0, code = 0;
        Measured_Reflection r;
        if (!Fixed_Read(
                Read_Fixed(Record_Format, lines[i],
                           {h, k, l, r.intensity, r.sigma, code, r.key, r.angle[0], r.angle[1], r.angle[2]}),
                lines[i])) {
          End_Of_List(lines, i, Record_Format, 10);
          break;
        }
        r.h = Integer_Indices(h, k, l, 0);
        Keep(r, i + 1);
      }
      break;
    }
    case 4: Fixed_Four_Angles(lines, "(i6,3i4,2f10.2,4f8.2)", true, last); break;
    case 5: {
      if (lines.empty()) break;
      // The first line alone decides the format for the whole file, so all its lines must share
      // those columns.
      Record_Format = Layout5_Format(lines[0]);
      if (Record_Format.empty())
        Stop(" => File " + c.reflection_file +
             ", line 1: the indices' field width and decimals cannot be found "
             "from its decimal points");
      Check_Format(1, Record_Format, "ifffffffff");
      Screen("(a,a)", {"=> Will use format ", vdl::Padded(Record_Format, 50)});
      Fixed_Four_Angles(lines, Record_Format, false, last);
      break;
    }
    case 6: Fixed_Four_Angles(lines, "(i4,3f6.2,2f10.2,4f8.2)", false, last); break;
    case 7:
      Require(true, false);
      Layout7(lines, last);
      break;
    case 8:
      Require(true, true);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        last = vdl::Fit(lines[i], Line_Length);
        Measured_Reflection r;
        float om = 0, ga = 0, nu = 0;
        if (!Fixed_Read(Read_Fixed("(i8,6f8.3,2f10.2)", lines[i],
                                   {r.numor, r.h[0], r.h[1], r.h[2], om, ga, nu, r.intensity, r.sigma}),
                        lines[i])) {
          End_Of_List(lines, i, "(i8,6f8.3,2f10.2)", 9);
          break;
        }
        // The file gives omega, gamma, nu but they are stored as omega, nu, gamma. Plain picks
        // them from these positions, so the two places must change together.
        r.angle = {om, nu, ga};
        if (!Real_Indices_Kept(r.h)) continue;
        Keep(r, i + 1);
      }
      break;
    case 9: Fixed_Four_Angles(lines, "(i6,3f10.4,2f10.2,4f8.2)", false, last); break;
    default: break;
  }
}

// Sorts positions and then copies the records in that order; equal keys keep their file order.
// Group ranges refer to table positions, so any made before this call would no longer fit.
void Order_By_Key() {
  std::vector<std::size_t> order(Table.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [](std::size_t a, std::size_t b) { return Table[a].key < Table[b].key; });
  std::vector<Measured_Reflection> sorted;
  sorted.reserve(Table.size());
  for (std::size_t i : order) sorted.push_back(Table[i]);
  Table = std::move(sorted);
}

}  // namespace redux::reduction
