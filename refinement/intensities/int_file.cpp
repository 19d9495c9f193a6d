#include "qd/intensities/int_file.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/records/format.hpp"
#include "platform/records/records.hpp"
#include "qd/intensities/weights.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/values.hpp"

namespace qd::intensities {
namespace {

constexpr std::size_t Title_Length = 120;
constexpr std::size_t Extra_Length = 60;

// The line whole, however long, without a line end.
std::string Clean(std::string_view line) {
  std::string s(line);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// The format up to its first text (A) field: the numbers of a line end
// there, and what follows is text (the data reduction ends its flipping
// ratios with the dubious mark through an A field).
std::string Numeric_Part(std::string_view format) {
  std::string f(format);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (f.size() < 2) return f;
  int depth = 0;
  std::size_t item = 1;
  for (std::size_t i = 1; i + 1 <= f.size(); ++i) {
    const char c = f[i];
    if (c == '(') ++depth;
    if (c == ')') {
      if (depth == 0) break;
      --depth;
    }
    if (depth > 0) continue;
    if (c == ',' || c == ')') {
      item = i + 1;
      continue;
    }
    if ((c == 'a' || c == 'A') && f.find_first_not_of("0123456789 ", item) == i) {
      std::string head = f.substr(0, item);
      while (head.size() > 1 && (head.back() == ',' || head.back() == ' ')) head.pop_back();
      return head + ")";
    }
  }
  return f;
}

bool Meaningful(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] != '!' && line[first] != '#';
}

// The values of a line before a remark, as the free-format read takes
// them: blanks and commas separate them ("1, 0.0,0.0,0.0" holds four).
std::size_t Word_Count(std::string_view line) {
  line = line.substr(0, std::min(line.find('!'), line.size()));
  std::size_t words = 0;
  for (std::size_t i = 0; (i = line.find_first_not_of(" \t,", i)) != std::string_view::npos; ++words)
    i = std::min(line.find_first_of(" \t,", i), line.size());
  return words;
}

// The lines of the file in order, with the 1-based number of the current one.
struct Cursor {
  std::span<const std::string> lines;
  std::size_t next = 0;
  bool At_End() const { return next >= lines.size(); }
  int32_t Number() const { return static_cast<int32_t>(next); }  // of the line last taken
};

struct Reader {
  const Int_Context& ctx;
  Int_Header& header;
  Cursor cur;
  Int_Result result;
  // The data fields of the completed format in the order the items meet
  // them, true for a text field: a text field takes no number.
  std::vector<bool> text_field;

  bool Fail(int32_t line, std::string_view what, std::string_view stop_text = {}) {
    result.ok = false;
    result.message = " File " + ctx.file + ", line " + std::to_string(line) + ": " + std::string(what);
    result.stop_text = stop_text.empty() ? std::string(what) : std::string(stop_text);
    return false;
  }

  // The next meaningful line checked field by field and read with the
  // format that FindFMT builds; a value missing at the end reads as 0.
  bool Free_Line(std::string_view descriptor, std::span<const records::Target> targets,
                 std::string_view what) {
    while (!cur.At_End() && !Meaningful(Clean(cur.lines[cur.next]))) ++cur.next;
    if (cur.At_End())
      return Fail(static_cast<int32_t>(cur.lines.size()),
                  std::string(what) + ": end of file before the line");
    std::string line = vdl::Trimmed(Clean(cur.lines[cur.next++]), vdl::Trim::Both);
    std::string fmt;
    vdl::strings::FindFMT(0, line, descriptor, fmt);
    if (vdl::strings::FindFMT_Error != 0) {
      std::string text = std::string(what) + ": ";
      const int32_t code = vdl::strings::FindFMT_Error;
      if (code >= -2 && code <= vdl::strings::FindFMT_Last_Check)
        text += std::string(
            vdl::strings::FindFMT_Message_Table[static_cast<std::size_t>(std::max(code, -2) + 2)]);
      vdl::strings::FindFMT_Error = 0;
      Fail(cur.Number(), text);
      // The line quoted with the caret under the field, without the last
      // line's count of the lines that FindFMT was not given.
      const auto& m = vdl::strings::FindFMT_Message;
      for (std::int32_t k = 1; k + 1 < m.count; ++k)
        result.message += "\n" + m.lines[static_cast<std::size_t>(k)];
      return false;
    }
    const int status = records::Read_Formatted(fmt, line, targets);
    if (status > 0)
      return Fail(cur.Number(), std::string(what) + ": " + std::string(records::Status_Text(status)));
    return true;
  }

  bool Title_And_Format() {
    if (cur.At_End())
      return Fail(0, "the file is empty", "Error reading the format item in the integrated intensity file");
    header.title = vdl::Fit(Clean(cur.lines[cur.next++]), Title_Length);
    while (!cur.At_End()) {
      std::string f = vdl::Trimmed(Clean(cur.lines[cur.next++]), vdl::Trim::Both);
      if (!f.empty() && f.front() == '(' && f.back() == ')') {
        header.format = f;
        header.format_line = cur.Number();
        const auto parsed = records::Parse_Format(f);
        if (!parsed->ok) return Fail(cur.Number(), "data format " + f + ": " + parsed->message);
        return true;
      }
    }
    return Fail(cur.Number(), "no data format line",
                "Error reading the format item in the integrated intensity file");
  }

  bool Control() {
    std::array<float, 3> r{};
    std::array<int32_t, 5> i{};
    const records::Target t[] = {r[0], i[0], i[1], r[1], r[2], i[2], i[3], i[4]};
    if (!Free_Line("fiiffiii", t,
                   "control line (Lambda, Itypdata, iPow, polarp, polarm, UB_mat, iExt, iNuc)"))
      return false;
    header.Lambda = r[0];
    header.Itypdata = i[0];
    header.iPow = i[1];
    header.polarp = r[1];
    header.polarm = r[2];
    header.UB_mat = i[2];
    header.iExt = (i[3] < 0 || i[3] > 4) ? 0 : i[3];
    header.iNuc = i[4];
    if (header.Itypdata == 2) header.iPow = 0;
    header.muR = header.polarp;
    return true;
  }

  bool Options() {
    if (std::abs(header.iPow) > 1) {
      header.Itypdata = 0;
      if (ctx.Jtyp == 0) {
        const records::Target t[] = {header.cos2thm, header.K, header.muR};
        if (!Free_Line("fff", t, "X-ray line (cos2(2theta_M), K, muR)")) return false;
        header.xray_line = true;
      }
    }
    if (header.UB_mat == 1) {
      for (std::size_t row = 0; row < 3; ++row) {
        auto& u = header.UB[row];
        const records::Target t[] = {u[0], u[1], u[2]};
        if (!Free_Line("fff", t, "row " + std::to_string(row + 1) + " of the orientation matrix"))
          return false;
      }
    }
    if (header.Itypdata == 2 && std::abs(header.polarp) < 1.0e-5f) header.polarp = 1.0f;
    if (header.Itypdata == 2 && std::abs(header.polarm) < 1.0e-5f) header.polarm = 1.0f;
    return Vectors();
  }

  bool Vectors() {
    if (ctx.Nvk == 0) return true;
    int32_t n = 0;
    const records::Target t[] = {n};
    if (!Free_Line("i", t, "number of propagation vectors")) return false;
    if (n != ctx.Nvk) return Fail(cur.Number(), " Wrong number of k-vectors!! ");
    for (int32_t v = 1; v <= n; ++v) {
      int32_t index = 0;
      std::array<float, 3> k{};
      while (!cur.At_End() && !Meaningful(Clean(cur.lines[cur.next]))) ++cur.next;
      if (cur.At_End()) return Fail(cur.Number(), " Error reading the k-vectors!! ");
      const std::string line = vdl::Trimmed(Clean(cur.lines[cur.next++]), vdl::Trim::Both);
      // The vector with its number before it, or alone: three values or
      // four, each as written.
      const std::string what = "k-vector " + std::to_string(v);
      const records::Target with_index[] = {index, k[0], k[1], k[2]};
      const records::Target alone[] = {k[0], k[1], k[2]};
      index = v;
      const std::span<const records::Target> targets = Word_Count(line) > 3
                                                           ? std::span<const records::Target>(with_index)
                                                           : alone;
      vdl::strings::Values_Read r;
      if (vdl::strings::Judge_Line_Values(line, targets, true, r) != vdl::strings::Line_Verdict::Read) {
        const std::string why = vdl::strings::Text_Values_Refusal(line, targets, what);
        return Fail(cur.Number(), " Error reading the k-vectors!! " + (why.empty() ? what : why));
      }
      header.kvec.push_back(k);
      const std::size_t s = static_cast<std::size_t>(v - 1);
      if (s < ctx.kvec.size())
        for (std::size_t c = 0; c < 3; ++c)
          if (std::abs(k[c] - ctx.kvec[s][c]) >= 1.0e-4f) {
            header.notes.push_back(" Difference between read and supplied K-vectors: " +
                                   std::to_string(index));
            break;
          }
    }
    return true;
  }

  void Layout() {
    if (ctx.Nvk == 0) {
      if (header.Itypdata != 2)
        header.layout = ctx.Jtyp == -1 ? Int_Layout::B : Int_Layout::A;
      else
        header.layout = header.iNuc == 0 ? Int_Layout::C : Int_Layout::D;
    } else {
      header.layout = ctx.Jtyp == -1 ? Int_Layout::F : Int_Layout::E;
    }
    switch (header.layout) {
      case Int_Layout::A:
      case Int_Layout::E: header.n_final = 3; break;
      case Int_Layout::B:
      case Int_Layout::F: header.n_final = 4; break;
      case Int_Layout::C: header.n_final = 5; break;
      case Int_Layout::D: header.n_final = 6; break;
    }
  }

  bool Completion() {
    header.nF = Count_Real_Fields(header.format);
    int32_t columns = 0;
    vdl::strings::NumCol_from_NumFmt(Numeric_Part(header.format), columns);
    header.extra_column = columns + 1;
    int32_t need = 5;
    std::string first =
        " WARNING: For integrated intensity data the program expect to read 3 final real numbers";
    if (header.Itypdata == 2) {
      need = header.iNuc == 0 ? 7 : 8;
      first = header.iNuc == 0
                  ? " WARNING: For flipping ratio data the program expect to read 5 final real numbers"
                  : " WARNING: For flipping ratio data the program expect to read 6 final real numbers";
    }
    header.completed_format = header.format;
    if (header.nF < need) {
      header.missing = need - header.nF;
      header.completed_format = Complete_Format(header.format, header.missing);
      header.notes.push_back(first);
      header.notes.push_back(" WARNING: The format has been changed accordingly to: " +
                             header.completed_format);
    }
    const auto parsed = records::Parse_Format(header.completed_format);
    if (!parsed->ok)
      return Fail(header.format_line,
                  "completed data format " + header.completed_format + ": " + parsed->message);
    const bool kv = header.layout == Int_Layout::E || header.layout == Int_Layout::F;
    const int32_t numbers = (kv ? 7 : 6) + header.n_final;
    records::Format_Walk walk;
    walk.format = parsed.get();
    text_field.clear();
    // The items in the order the fields take them: the whole numbers (the
    // indices, the vector and the code) need I fields, the others real
    // ones; a format that runs out before them starts the next record.
    const std::size_t code = kv ? 6 : 5;
    const auto item = [&](std::size_t n) -> std::string {
      const std::size_t i = !kv && n >= 3 ? n + 1 : n;
      static constexpr std::array<std::string_view, 7> names = {
          "h", "k", "l", "the vector number (ivk)", "the intensity", "sigma", "the code (Cod)"};
      return i < names.size() ? std::string(names[i])
                              : "value " + std::to_string(i - names.size() + 1) + " after the code";
    };
    const auto whole = [&](std::size_t n) { return n < (kv ? 4u : 3u) || n == code; };
    bool reverted = false;
    for (int32_t n = 0; n < numbers && text_field.size() < 1000;) {
      const records::Edit* ed = nullptr;
      const auto control = [&](const records::Edit&) {
        if (walk.pc < parsed->edits.size() && parsed->edits[walk.pc].kind == records::Edit_Kind::End)
          reverted = true;
        return 0;
      };
      if (walk.Next(true, control, ed) != 0 || ed == nullptr) break;
      const bool text = ed->kind == records::Edit_Kind::A;
      text_field.push_back(text);
      if (text) continue;
      const auto u = static_cast<std::size_t>(n);
      const std::string field = "field " + std::to_string(n + 1) + " of " + header.completed_format;
      if (reverted)
        return Fail(header.format_line, "the data format " + header.format + " holds no field for " +
                                            item(u) + " (" + std::to_string(n) + " fields for " +
                                            std::to_string(numbers) + " values)");
      const bool integer_field = ed->kind == records::Edit_Kind::I || ed->kind == records::Edit_Kind::G;
      const bool real_field = ed->kind != records::Edit_Kind::I && ed->kind != records::Edit_Kind::L;
      if (whole(u) ? !integer_field : !real_field)
        return Fail(header.format_line, "the data format " + header.format + " gives " + item(u) +
                                            (whole(u) ? ", a whole number," : "") + " the " +
                                            (whole(u) ? "real" : "integer") + " " + field +
                                            (u == code ? " (the code, an I field, follows sigma)" : ""));
      ++n;
    }
    return true;
  }

  // The targets of the fields of a reflection line into row, in the order
  // the completed format meets them; texts holds its text fields.
  std::vector<records::Target> Row_Targets(Int_Row& row, std::vector<std::string>& texts) const {
    auto& c = row.c;
    std::vector<records::Target> numbers = {row.h, row.k, row.l};
    const bool kv = header.layout == Int_Layout::E || header.layout == Int_Layout::F;
    if (kv) numbers.emplace_back(row.ivk);
    numbers.emplace_back(row.value);
    numbers.emplace_back(row.sigma);
    numbers.emplace_back(row.cod);
    for (int32_t j = 0; j < header.n_final; ++j) numbers.emplace_back(c[static_cast<std::size_t>(j)]);
    // A text field of the format is passed over: one without a width
    // takes the rest of the line, so the numbers after it read as absent.
    texts.assign(static_cast<std::size_t>(std::count(text_field.begin(), text_field.end(), true)), {});
    std::vector<records::Target> t;
    std::size_t number = 0, text = 0;
    for (const bool is_text : text_field) {
      if (is_text)
        t.emplace_back(texts[text++], records::Max_Record_Length);
      else if (number < numbers.size())
        t.push_back(numbers[number++]);
    }
    while (number < numbers.size()) t.push_back(numbers[number++]);
    return t;
  }

  // The line just taken did not read as a reflection: the end of the data
  // when it is closing text or a blank line after the last reflection,
  // otherwise a reflection written wrongly or a blank line before more
  // reflections, which stops the read naming its line (and field).
  void Refuse_Row(const records::Field_Fault& fault) {
    std::vector<std::string> lines(cur.lines.begin(), cur.lines.end());
    for (std::string& l : lines) l = Clean(l);
    const std::string why = vdl::strings::List_Line_Refusal(
        ctx.file, lines, cur.next - 1, fault, "the reflection", [&](const std::string& l) {
          Int_Row row;
          std::vector<std::string> texts;
          const std::vector<records::Target> t = Row_Targets(row, texts);
          records::Field_Fault ignored;
          return records::Read_Formatted_As_Written(header.completed_format, l, t, ignored) == records::Ok;
        });
    if (why.empty()) return;
    result.ok = false;
    result.message = why;
    result.stop_text = why.substr(0, why.find('\n'));
  }

  // False at the end of the data (end of file, blank line or closing text,
  // null indices); a stop, a reflection written wrongly among them, is
  // reported through result.
  bool Row(Int_Row& row) {
    while (!cur.At_End()) {
      const std::string line = Clean(cur.lines[cur.next++]);
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      row = Int_Row{};
      row.line = cur.Number();
      std::vector<std::string> texts;
      const std::vector<records::Target> t = Row_Targets(row, texts);
      const bool kv = header.layout == Int_Layout::E || header.layout == Int_Layout::F;
      records::Field_Fault fault;
      // A blank line reads as null indices in fixed columns: it ends the
      // data only after the last reflection.
      const bool blank = line.find_first_not_of(" \t") == std::string::npos;
      if (blank ||
          records::Read_Formatted_As_Written(header.completed_format, line, t, fault) != records::Ok) {
        Refuse_Row(fault);
        return false;
      }
      if (row.h == 0 && row.k == 0 && row.l == 0 && row.ivk == 0) return false;
      for (const int32_t v : {row.h, row.k, row.l})
        if (v < -128 || v > 127) {
          Fail(row.line, "reflection indices " + std::to_string(row.h) + " " + std::to_string(row.k) + " " +
                             std::to_string(row.l) + " outside -128 to 127");
          return false;
        }
      if (const std::string why = Sigma_Refusal(row.sigma, row.h, row.k, row.l); !why.empty()) {
        Fail(row.line, why);
        return false;
      }
      if (kv && (row.ivk < 0 || row.ivk > ctx.Nvk)) {
        Fail(row.line, "propagation-vector number " + std::to_string(row.ivk) + " outside 0 to " +
                           std::to_string(ctx.Nvk));
        return false;
      }
      // The extra information ends where a comment begins, a mark glued to
      // the last number too.
      const std::size_t col = static_cast<std::size_t>(std::max(header.extra_column, 1) - 1);
      const std::size_t end = std::min(vdl::strings::Comment_Start(line), line.size());
      if (col < end) row.extra = vdl::Fit(line.substr(col, std::min(end - col, Extra_Length)), Extra_Length);
      return true;
    }
    return false;
  }
};

}  // namespace

int32_t Count_Real_Fields(std::string_view format) {
  std::string f(format);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  const std::size_t n = f.size();
  int32_t count = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (f[i] != 'f' && f[i] != 'F') continue;
    std::size_t start = f.rfind(',', i - 1);
    start = start == std::string::npos ? 1 : start + 1;  // after the comma, or after "("
    const std::string_view between = std::string_view(f).substr(start, i - start);
    int32_t repeat = 1;
    if (!between.empty() && between.size() <= 9 && std::all_of(between.begin(), between.end(), [](char ch) {
          return std::isdigit(static_cast<unsigned char>(ch));
        }))
      repeat = std::atoi(std::string(between).c_str());
    count += repeat;
  }
  return count;
}

std::string Complete_Format(std::string_view format, int32_t missing) {
  std::string f(format);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (missing <= 0 || f.empty() || f.back() != ')') return f;
  f.pop_back();
  return f + "," + std::to_string(missing) + "f8.0)";
}

Int_Result Parse_Int_File(std::span<const std::string> lines, const Int_Context& ctx, Int_Header& header,
                          std::vector<Int_Row>& rows) {
  header = Int_Header{};
  rows.clear();
  Reader r{ctx, header, Cursor{lines}, {}, {}};
  if (!r.Title_And_Format() || !r.Control() || !r.Options()) return r.result;
  r.Layout();
  if (!r.Completion()) return r.result;
  Int_Row row;
  while (r.Row(row)) rows.push_back(row);
  return r.result;
}

}  // namespace qd::intensities
