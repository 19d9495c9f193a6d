// Reading and writing the control file of redux.
#include "gredux/control/control.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace gredux::control {

namespace {

constexpr int Write_Unit = 31;

std::string Left(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

std::string From(const std::string& line, std::size_t column) {
  return line.size() > column ? line.substr(column) : std::string();
}

// The text after the first blank of the line, left-adjusted.
std::string After_Blank(const std::string& line) {
  const std::size_t b = line.find(' ');
  return b == std::string::npos ? std::string() : Left(line.substr(b + 1));
}

// The keywords as written, in the order they are written, and the items
// of the twin-law block.
constexpr std::string_view Keywords[] = {"TITLE", "INPFIL", "OUTFIL", "CELL",   "SPGR",  "WAVE",
                                         "HKL_T", "TRANSF", "NFRDL",  "SCALE",  "STATI", "POWDER",
                                         "EPSIL", "WARN",   "KVEC",   "DOMAIN", "TWIN"};
constexpr std::string_view Items[] = {"TWIN_nam", "TWIN_typ", "TWIN_trf", "TWIN_mat", "TWIN_rot",
                                      "TWIN_ubm", "TWIN_mac", "TWIN_spg", "TWIN_end"};

// The words a misspelt keyword is named after: the keywords and the five
// letters each is read by (TRANS of TRANSF).
const std::vector<std::string_view>& Near_Words() {
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> w(std::begin(Keywords), std::end(Keywords));
    for (const std::string_view k : Keywords)
      if (k.size() > 5) w.push_back(k.substr(0, 5));
    return w;
  }();
  return words;
}

// The keyword of a line that may stand once, by the five letters it is
// read by, or the twin-law item that may (TWIN_mat and TWIN_rot, a domain
// each, repeat): a second would replace the first on reading and be lost
// on the next save.
std::string Once_Key(const std::string& text) {
  const std::string line = Left(text);
  if (line.rfind("TWIN_", 0) == 0) {
    const std::string item = line.substr(0, std::min<std::size_t>(8, line.size()));
    return item == "TWIN_mat" || item == "TWIN_rot" || item == "TWIN_end" ||
                   std::find(std::begin(Items), std::end(Items), item) == std::end(Items)
               ? std::string()
               : item;
  }
  const std::string key = vdl::Trimmed(
      vdl::strings::Upper_Copy(line.substr(0, std::min<std::size_t>(5, line.size()))), vdl::Trim::Trailing);
  for (const std::string_view k : Keywords)
    if (k.substr(0, 5) == key && (key.size() == 5 || k == key)) return std::string(k);
  return {};
}

// The keys of number lines and the count of numbers each takes.
struct Number_Key {
  std::string_view key;
  std::size_t count;
};
constexpr Number_Key Number_Keys[] = {{"KVEC ", 3}, {"TRANS", 9}, {"SCALE", 1}, {"EPSIL", 1},
                                      {"CELL ", 6}, {"WAVE ", 1}, {"HKL_T", 1}, {"WARN ", 1}};
constexpr Number_Key Twin_Number_Items[] = {
    {"TWIN_typ", 1}, {"TWIN_trf", 9}, {"TWIN_ubm", 9}, {"TWIN_mat", 9}, {"TWIN_rot", 4}};

bool Matrix(std::string_view text, Mat3& m) {
  Mat3 r{};
  const records::Target t[] = {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1],
                               r[1][2], r[2][0], r[2][1], r[2][2]};
  if (records::Read_List(text, t) != records::Ok) return false;
  m = r;
  return true;
}

std::string F(const char* format, std::initializer_list<records::Item> items) {
  return vdl::Trimmed(records::Formatted_Text(format, items), vdl::Trim::Trailing);
}

std::string Rows(const Mat3& m) {
  return F("(9f12.4)", {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]});
}

}  // namespace

std::span<const std::string_view> Control_Keywords() { return Keywords; }
std::span<const std::string_view> Twin_Items() { return Items; }

void Reset_Control_Data() { State = Red_File{}; }

std::string Job_Code(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  return vdl::Fit(dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot), 40);
}

namespace {

// The free-format lines of the file, read whole through the records: a
// pipe, a device or a folder is refused, and a read the system fails is no
// end of the file. False with the message when it cannot be read or gives a
// keyword twice.
bool Control_Lines(const std::string& path, std::vector<std::string>& lines, std::string& message) {
  if (!records::File_Exists(path)) {
    message = "Cannot Found the Input Redux File! (" + path + ")";
    return false;
  }
  if (const std::string reason = records::Read_Text_Lines_Reason(path, lines); !reason.empty()) {
    message = "The Input Redux File " + path + " cannot be read: " + reason;
    return false;
  }
  // Every line whole, however long: a value at its end is never lost.
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i] = std::string(vdl::Used(vdl::strings::Free_Format_Line(lines[i], i == 0)));
  if (const std::string twice = vdl::strings::Repeated_Keyword(path, lines, {Once_Key}); !twice.empty()) {
    message = vdl::Trimmed(twice, vdl::Trim::Leading);
    return false;
  }
  return true;
}

// The layout code of HKL_T's line i (0-based): a whole number ("0.4" or one
// past 32 bits is named as the field) from 0 to 9; false with the message.
bool Layout_Code(const std::string& path, std::size_t i, const std::string& line, int32_t& hkl_t,
                 std::string& message) {
  int32_t code = 0;
  const records::Target t[] = {code};
  const vdl::strings::Keyword_Values v = vdl::strings::Read_Keyword_Values(
      path, static_cast<std::int32_t>(i + 1), line, 5, t, "HKL_T",
      vdl::strings::Comma_Named::As_Value_Too_Many);
  if (v.verdict == vdl::strings::Line_Verdict::Refused) {
    message = vdl::Trimmed(v.message, vdl::Trim::Leading);
    return false;
  }
  if (v.verdict == vdl::strings::Line_Verdict::Short || code < 0 || code > 9) {
    message = path + ", line " + std::to_string(i + 1) + ": HKL_T: a layout code from 0 to 9 is needed";
    return false;
  }
  hkl_t = code;
  return true;
}

}  // namespace

bool Read_Red_File(const std::string& path, std::string& message) {
  std::vector<std::string> lines;
  if (!Control_Lines(path, lines, message)) return false;
  Red_File& s = State;
  const auto fail = [&](std::size_t i, const std::string& what) {
    message = path + ", line " + std::to_string(i + 1) + ": " + what;
    return false;
  };
  // A line of numbers holding a value that is no number (a word, "?", nan,
  // infinity) or a number after those its key takes (a decimal comma,
  // "6,9196" read as 6 and 9196) is refused naming the line and the field.
  const auto refused = [&](std::size_t i, const std::string& line, std::size_t column, std::size_t count,
                           std::string_view keyword, const std::string& what) {
    const std::vector<std::string> m = vdl::strings::Number_Line_Message(
        path, static_cast<std::int32_t>(i + 1), line, std::min(column, line.size()), count, keyword);
    if (m.empty()) return false;
    const std::string field = vdl::Trimmed(vdl::strings::Joined_Lines(m), vdl::Trim::Leading);
    // The key's own message first, where it has one.
    if (what.empty())
      message = field;
    else
      fail(i, what + "\n" + field);
    return true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Left(lines[i]);
    if (line.empty() || line[0] == '!') continue;
    const std::string key = vdl::Padded(
        vdl::strings::Upper_Copy(line.substr(0, std::min<std::size_t>(5, line.size()))), 5);
    const std::string values = From(line, 5);
    for (const Number_Key& k : Number_Keys)
      if (k.key == key) {
        const std::size_t column = key == "TRANS" ? line.find(' ') : 5;
        if (refused(i, line, column == std::string::npos ? line.size() : column, k.count,
                    vdl::Trimmed(key, vdl::Trim::Trailing),
                    key == "KVEC " ? "KVEC: Error reading the propagation vector!" : ""))
          return false;
      }
    const auto one = [&](float& v, bool& given) {
      if (records::Read_List(values, {records::Target(v)}) != records::Ok) return false;
      given = true;
      return true;
    };
    if (key == "TITLE") {
      s.title = vdl::Fit(Left(values), 80);
    } else if (key == "INPFI") {
      s.reflection_file = After_Blank(line);
    } else if (key == "OUTFI") {
      s.output_code = After_Blank(line);
    } else if (key == "KVEC ") {
      if (records::Read_List(values, {s.kvec[0], s.kvec[1], s.kvec[2]}) != records::Ok)
        return fail(i, "KVEC: Error reading the propagation vector!");
      s.kvec_given = true;
    } else if (key == "TRANS") {
      if (!Matrix(After_Blank(line), s.trans)) return fail(i, "TRANS: nine numbers by rows are needed");
      s.trans_given = true;
    } else if (key == "SCALE") {
      if (!one(s.scale, s.scale_given)) return fail(i, "SCALE: its value cannot be read");
    } else if (key == "EPSIL") {
      if (!one(s.epsil, s.epsil_given)) return fail(i, "EPSIL: its value cannot be read");
    } else if (key == "WARN ") {
      if (!one(s.warn, s.warn_given)) return fail(i, "WARN: its value cannot be read");
    } else if (key == "STATI") {
      s.stati = true;
    } else if (key == "SPGR ") {
      s.space_group = vdl::Fit(Left(values), 60);
    } else if (key == "NFRDL") {
      s.friedel = false;
    } else if (key == "CELL ") {
      std::array<float, 6>& c = s.cell;
      if (records::Read_List(values, {c[0], c[1], c[2], c[3], c[4], c[5]}) != records::Ok)
        return fail(i, "CELL: six numbers are needed");
      s.cell_given = true;
    } else if (key == "WAVE ") {
      if (!one(s.wave, s.wave_given)) return fail(i, "WAVE: its value cannot be read");
    } else if (key == "HKL_T") {
      if (!Layout_Code(path, i, line, s.hkl_t, message)) return false;
    } else if (key == "POWDE") {
      s.powder = true;
    } else if (key == "DOMAI") {
      s.domain = true;
    } else if (key == "TWIN ") {
      s.n_domains = 0;
      s.rotations.clear();
      for (++i; i < lines.size(); ++i) {
        const std::string t = Left(lines[i]);
        if (t.empty() || t[0] == '!' || t[0] == '#') continue;
        const std::string item = t.substr(0, std::min<std::size_t>(8, t.size()));
        std::string value = From(t, 8);
        const std::size_t bang = value.find('!');
        if (bang != std::string::npos) value = value.substr(0, bang);
        value = vdl::Trimmed(value, vdl::Trim::Trailing);
        if (item == "TWIN_end") break;
        for (const Number_Key& k : Twin_Number_Items)
          if (k.key == item &&
              refused(i, t, 8, k.count, item, "Error reading the TWIN law file, item: " + item))
            return false;
        if (item == "TWIN_nam") {
          // Left-adjusted, so that the blank written after the item does not
          // grow the name on every save.
          s.twin_name = vdl::Fit(Left(From(t, 8)), 80);
        } else if (item == "TWIN_typ") {
          if (records::Read_List(value, {records::Target(s.twin_type)}) != records::Ok)
            return fail(i, "Error reading the TWIN law file, item: TWIN_typ");
          if (s.twin_type < 1 || s.twin_type > 4)
            return fail(i, "Illegal TWIN_typ: It should be 1, 2, 3 or 4!");
        } else if (item == "TWIN_trf") {
          s.ub_trf_given = true;
          if (!Matrix(value, s.ub_trf)) return fail(i, "Error reading the TWIN law file, item: TWIN_trf");
        } else if (item == "TWIN_ubm") {
          s.ub_given = true;
          if (!Matrix(value, s.ub)) return fail(i, "Error reading the TWIN law file, item: TWIN_ubm");
        } else if (item == "TWIN_mat" || item == "TWIN_rot") {
          if (s.n_domains + static_cast<int32_t>(s.rotations.size()) >= Max_Domains)
            return fail(i, item + ": more than 24 twin domains");
          if (item == "TWIN_mat") {
            if (!Matrix(value, s.domains[static_cast<std::size_t>(s.n_domains)]))
              return fail(i, "Error reading the TWIN law file, item: TWIN_mat");
            ++s.n_domains;
          } else {
            std::array<float, 4> r{};
            if (records::Read_List(value, {r[0], r[1], r[2], r[3]}) != records::Ok)
              return fail(i, "Error reading the TWIN law file, item: TWIN_rot");
            s.rotations.push_back(r);
          }
        } else if (item == "TWIN_mac") {
          s.diffractometer = vdl::Fit(Left(value), 20);
        } else if (item == "TWIN_spg") {
          s.twin_spg = vdl::Fit(Left(value), 40);
          s.twin_spg_given = !s.twin_spg.empty();
        }
      }
      s.twin = true;
    } else {
      // A word one letter away from a keyword is that keyword misspelt:
      // passed over, its value would be lost on the next save.
      const std::string word = vdl::strings::Upper_Copy(line.substr(0, line.find(' ')));
      if (!vdl::strings::Near_Keyword(word, Near_Words()).empty())
        return fail(i, "unknown keyword " + vdl::strings::Unknown_Word_Text(word, Near_Words()));
    }
  }
  return true;
}

std::vector<std::string> Red_File_Lines() {
  const Red_File& s = State;
  const auto trim = [](const std::string& t) { return vdl::Trimmed(t, vdl::Trim::Trailing); };
  std::vector<std::string> l;
  l.push_back("TITLE " + trim(s.title));
  l.push_back("INPFIL " + trim(s.reflection_file));
  l.push_back("OUTFIL " + trim(s.job_code));
  if (s.cell_given)
    l.push_back("CELL " +
                F("(3f12.6,3f12.4)", {s.cell[0], s.cell[1], s.cell[2], s.cell[3], s.cell[4], s.cell[5]}));
  if (!trim(s.space_group).empty()) l.push_back("SPGR " + trim(s.space_group));
  if (s.wave_given) l.push_back("WAVE " + F("(f12.5)", {s.wave}));
  l.push_back("HKL_T " + F("(i4)", {s.hkl_t}));
  if (s.trans_given) l.push_back("TRANSF " + Rows(s.trans));
  if (!s.friedel) l.push_back("NFRDL ");
  if (s.scale_given) l.push_back("SCALE " + F("(g12.4)", {s.scale}));
  if (s.stati) l.push_back("STATI ");
  if (s.powder) l.push_back("POWDER ");
  if (s.epsil_given) l.push_back("EPSIL " + F("(f12.4)", {s.epsil}));
  if (s.warn_given) l.push_back("WARN " + F("(f12.4)", {s.warn}));
  if (s.kvec_given) l.push_back("KVEC " + F("(3f12.4)", {s.kvec[0], s.kvec[1], s.kvec[2]}));
  if (s.domain) l.push_back("DOMAIN ");
  if (s.twin) {
    l.push_back("TWIN ");
    l.push_back("TWIN_nam " + trim(s.twin_name));
    l.push_back("TWIN_typ " + F("(i4)", {s.twin_type}));
    if (s.ub_trf_given) l.push_back("TWIN_trf " + Rows(s.ub_trf));
    for (int32_t j = 0; j < s.n_domains; ++j)
      l.push_back("TWIN_mat " + Rows(s.domains[static_cast<std::size_t>(j)]));
    for (const auto& r : s.rotations) l.push_back("TWIN_rot " + F("(4f12.4)", {r[0], r[1], r[2], r[3]}));
    if (s.ub_given) l.push_back("TWIN_ubm " + Rows(s.ub));
    l.push_back("TWIN_mac " + trim(s.diffractometer));
    if (s.twin_spg_given) l.push_back("TWIN_spg " + trim(s.twin_spg));
    l.push_back("TWIN_end ");
  }
  return l;
}

bool Write_Red_File(const std::string& path, std::string& message) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Write_Unit, path, o) != records::Ok) {
    message = "Save procedure was impossible for the Input Redux File! (" + path + ": " +
              records::Open_Failure_Reason() + ")";
    return false;
  }
  bool ok = true;
  for (const std::string& line : Red_File_Lines())
    ok = ok && records::Write_Record(Write_Unit, line) == records::Ok;
  // A failed write leaves the old file as it was.
  ok = records::Close(Write_Unit, !ok) == records::Ok && ok;
  if (!ok) message = "Save procedure was impossible for the Input Redux File! (" + path + ")";
  return ok;
}

std::string Matrix_Text(const Mat3& m, const char* format) {
  return F(format, {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]});
}

bool Read_Numbers(const std::string& text, std::size_t n, std::vector<float>& values, bool& given) {
  values.assign(n, 0.0f);
  given = false;
  if (Left(text).empty()) return true;
  std::vector<records::Target> t;
  std::vector<float> v(n, 0.0f);
  for (float& x : v) t.emplace_back(x);
  // Exactly n numbers, and nothing after them but blanks.
  if (!vdl::strings::Text_Values_Refusal(text, t, "the numbers").empty()) return false;
  values.assign(v.begin(), v.begin() + static_cast<long>(n));
  given = true;
  return true;
}

}  // namespace gredux::control
