// Reading the control file and the interactive questions.
#include "redux/reduction/control.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "redux/reduction/internal.hpp"
#include "redux/reduction/state.hpp"
#include "redux/twin/twin.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace redux::reduction {

namespace {

namespace msg = vdl::messages;
using detail::Screen;
using detail::Stop;

constexpr std::size_t Title_Length = 132;  // the title, as the listings show it

std::string Left(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Both); }

// Columns from (0-based) of the line, cut to the record length.
std::string From(const std::string& line, std::size_t column) {
  return line.size() > column ? line.substr(column) : std::string();
}

[[noreturn]] void Bad_Value(std::size_t line, const std::string& key, std::string_view what) {
  Stop(" => File " + Control.control_file + ", line " + std::to_string(line + 1) + ", " + Left(key) +
       ": cannot read " + std::string(what));
}

// The keywords of the control file, as written in full (EPSIL and HKL_T
// are written so: the values start after the five letters).
constexpr std::string_view Control_Keywords[] = {
    "TITLE", "INPFIL", "OUTFIL", "KVEC",  "TRANS", "SCALE",  "STATI", "SPGR",   "EPSIL",
    "NFRDL", "CELL",   "WAVE",   "HKL_T", "WARN",  "POWDER", "TWIN",  "DOMAIN", "STATISTICS"};

// The keys of numbers, the column (0-based) their values start in and how
// many they take.
struct Number_Key {
  std::string_view key;
  std::size_t column, count;
};
constexpr Number_Key Number_Keys[] = {{"KVEC ", 5, 3}, {"TRANS", 6, 9}, {"SCALE", 5, 1}, {"EPSIL", 5, 1},
                                      {"CELL ", 5, 6}, {"WAVE ", 5, 1}, {"HKL_T", 5, 1}, {"WARN ", 5, 1}};

// The values of key's line i (0-based) into the targets, as written from
// the key's column on: a value that is no number of its target (a word,
// "?", nan, infinity, a fraction or a number past 32 bits in HKL_T), a
// number after the ones the key takes (a decimal comma, "6,9196" read as 6
// and 9196) or fewer values stop the run naming the file, the line and the
// field, with a caret (fewer values with what they are, or the caller's
// message when what is empty: false).
bool Read_Key(const std::string& line, std::size_t i, const std::string& key,
              std::span<const records::Target> targets, std::string_view what) {
  const Number_Key* k = std::find_if(std::begin(Number_Keys), std::end(Number_Keys),
                                     [&](const Number_Key& n) { return n.key == key; });
  const std::string name = vdl::Trimmed(key, vdl::Trim::Trailing);
  const vdl::strings::Keyword_Values v = vdl::strings::Read_Keyword_Values(
      "File " + Control.control_file, static_cast<std::int32_t>(i + 1), line, k->column, targets, name,
      vdl::strings::Comma_Named::As_Value_Too_Many);
  if (v.verdict == vdl::strings::Line_Verdict::Refused) Stop(v.message);
  if (v.verdict == vdl::strings::Line_Verdict::Short && !what.empty()) Bad_Value(i, key, what);
  return v.verdict == vdl::strings::Line_Verdict::Read;
}

void Read_One(const std::string& line, std::size_t i, const std::string& key, const records::Target& value) {
  (void)Read_Key(line, i, key, std::span<const records::Target>(&value, 1), "its value");
}

// A first word of a line that is one letter away from a keyword stops the
// run naming the word and the line (0-based).
void Refuse_Misspelt(const std::string& line, std::size_t i) {
  const std::string word = vdl::strings::Upper_Copy(line.substr(0, line.find(' ')));
  if (!vdl::strings::Near_Keyword(word, Control_Keywords).empty())
    Stop(vdl::strings::Unknown_Keyword("File " + Control.control_file, static_cast<std::int32_t>(i + 1), word,
                                       Control_Keywords));
}

}  // namespace

std::span<const std::string_view> Control_File_Keywords() { return Control_Keywords; }

std::string Read_Lines(const std::string& file, std::vector<std::string>& lines) {
  if (std::string why = records::Read_Text_Lines_Reason(file, lines); !why.empty()) return why;
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = vdl::strings::Free_Format_Line(lines[k], k == 0);
  return {};
}

bool Output_Code_Stays_Here(const std::string& code) {
  return code.find('/') == std::string::npos && code.find('\\') == std::string::npos &&
         code.find("..") == std::string::npos;
}

void Read_Control_File(const std::vector<std::string>& lines) {
  Reduction_Control& c = Control;
  if (lines.size() < 3)
    Stop(" => File " + c.control_file + ": the title, INPFIL and OUTFIL lines (lines 1 to 3) are required");
  c.title = vdl::Fit(lines[0], Title_Length);
  // Every keyword sets one thing: given twice, the second would replace the
  // first (a second INPFIL or OUTFIL was passed over). The title line is
  // text, and the lines of a twin law are the law's.
  const std::string twice = vdl::strings::Repeated_Keyword(
      c.control_file, std::span<const std::string>(lines).subspan(1), {[](const std::string& text) {
        const std::string line = Left(text);
        const std::string key = vdl::Trimmed(
            vdl::strings::Upper_Copy(line.substr(0, std::min<std::size_t>(5, line.size()))),
            vdl::Trim::Trailing);
        for (const std::string_view k : Control_Keywords)
          if (k.substr(0, 5) == key && (key.size() == 5 || k == key)) return std::string(k);
        return std::string();
      }},
      2);
  if (!twice.empty()) Stop(twice);
  Refuse_Misspelt(Left(lines[1]), 1);
  Refuse_Misspelt(Left(lines[2]), 2);
  // Lines 2 and 3 are what their keywords say: another word there would be
  // read as a file name.
  for (const auto& [n, keyword] : {std::pair<std::size_t, std::string_view>{1, "INPFIL"}, {2, "OUTFIL"}})
    if (vdl::strings::Upper_Copy(vdl::Fit(lines[n], keyword.size())) != keyword)
      Stop(" => File " + c.control_file + ", line " + std::to_string(n + 1) + ": the line must begin with " +
           std::string(keyword) + ", not: " + vdl::Trimmed(lines[n], vdl::Trim::Both));
  // The names whole, however long: a name cut would be another file.
  c.reflection_file = Left(From(lines[1], 6));
  Screen("(a,a)", {" => Name of the input file: ", c.reflection_file});
  c.output_code = Left(From(lines[2], 6));
  Screen("(a,a)", {" => Code of the output file: ", c.output_code});
  // An empty code would name hidden files ".out", ".int" and ".rej".
  if (vdl::Used(c.output_code).empty())
    Stop(" => File " + c.control_file + ", line 3, OUTFIL: the code of the output files is missing");
  if (!Output_Code_Stays_Here(c.output_code))
    Stop(" => File " + c.control_file + ", line 3, OUTFIL: the output code " + c.output_code +
         " must name files of the working folder (no separator, no \"..\")");
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string line = Left(lines[i]);
    if (line.empty() || line[0] == '!') continue;
    const std::string key = vdl::Padded(
        vdl::strings::Upper_Copy(line.substr(0, std::min<std::size_t>(5, line.size()))), 5);
    const std::string values = From(line, 5);
    if (key == "KVEC ") {
      Vec3R k{};
      const records::Target t[] = {k[0], k[1], k[2]};
      if (!Read_Key(line, i, key, t, ""))
        Stop(" => Error reading the propagation vector (file " + c.control_file + ", line " +
             std::to_string(i + 1) + ")");
      c.kvec = k;
      c.kvec_given = true;
    } else if (key == "TRANS") {
      Mat3R& m = c.trans;
      const records::Target t[] = {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1],
                                   m[1][2], m[2][0], m[2][1], m[2][2]};
      (void)Read_Key(line, i, key, t, "the nine matrix elements");
      c.trans_given = true;
    } else if (key == "SCALE") {
      Read_One(line, i, key, c.scale);
      c.scale_given = true;
    } else if (key == "STATI") {
      c.stati = true;
    } else if (key == "SPGR ") {
      // The symbol from the whole line, its blanks as one.
      c.spgr = vdl::Fit(vdl::strings::Single_Spaced(values), 20);
      c.spgr_line = static_cast<int32_t>(i + 1);
    } else if (key == "EPSIL") {
      Read_One(line, i, key, c.epsil);
      c.epsil_given = true;
    } else if (key == "NFRDL") {
      c.friedel = false;
    } else if (key == "CELL ") {
      Vec3R a{}, b{};
      const records::Target t[] = {a[0], a[1], a[2], b[0], b[1], b[2]};
      (void)Read_Key(line, i, key, t, "the six cell parameters");
      vdl::cell::Init_Err_Cell();
      vdl::cell::Set_Crystal_Cell(a, b, c.cell);
      if (vdl::cell::Err_Cell) {
        // The value no cell holds, named as written.
        const int bad = vdl::cell::Bad_Cell_Value(a, b);
        std::string words = values, word;
        for (int w = 0; w <= bad; ++w) vdl::strings::Cut_First_Word(words, nullptr, &word);
        Stop(" => File " + c.control_file + ", line " + std::to_string(i + 1) +
             ", CELL:" + vdl::cell::Err_Cell_Mess +
             (bad < 0 ? std::string() : ": " + vdl::cell::Bad_Cell_Value_Text(bad, word)));
      }
      c.cell_given = true;
    } else if (key == "WAVE ") {
      Read_One(line, i, key, c.wave);
      c.wave_given = true;
    } else if (key == "HKL_T") {
      Read_One(line, i, key, c.hkl_t);
    } else if (key == "WARN ") {
      Read_One(line, i, key, c.warn);
    } else if (key == "POWDE") {
      c.powder = true;
    } else if (key == "TWIN ") {
      std::size_t next = i + 1;
      bool error = false;
      std::string message;
      twin::Read_Twin_Law(lines, next, c.control_file, error, message);
      if (error) Stop(message);
      c.twin = true;
      if (twin::Law.ub_given) twin::Law.wavelength = c.wave;
      i = next - 1;
    } else if (key == "DOMAI") {
      c.domain = true;
    } else {
      Refuse_Misspelt(line, i);
    }
  }
}

void Ask_Control() {
  Reduction_Control& c = Control;
  const auto ask = [](std::string_view q) {
    std::string a;
    if (!msg::Ask(q, a)) Stop(" => End of the console input before the answer");
    return a;
  };
  // An answer of numbers read wholly ("0,5" is no 0 and 5): one that is
  // not stops the run with the reason.
  const auto values = [](const std::string& answer, std::span<const records::Target> targets,
                         std::string_view stop) {
    if (const std::string why = vdl::strings::Text_Values_Refusal(answer, targets, "the answer");
        !why.empty())
      Stop(std::string(stop) + ": " + why);
  };
  c.reflection_file = vdl::Fit(Left(ask(" => Give the name of the input file: ")), 256);
  c.output_code = vdl::Fit(Left(ask(" => Give the code of the output file (xx for xx.out,xx.int): ")), 256);
  if (vdl::Used(c.output_code).empty()) Stop(" => The code of the output files is missing");
  if (!Output_Code_Stays_Here(c.output_code))
    Stop(" => The output code " + c.output_code + " must name files of the working folder");
  std::string a = Left(ask(" => Is there a propagation vector?:"));
  if (!a.empty() && (a[0] == 'y' || a[0] == 'Y')) {
    Vec3R k{};
    const records::Target t[] = {k[0], k[1], k[2]};
    values(ask(" => Give the propagation vector: "), t, " => Error reading the propagation vector");
    c.kvec = k;
    c.kvec_given = true;
  }
  a = Left(ask(" => Do you want to change the indexation?:"));
  if (!a.empty() && (a[0] == 'y' || a[0] == 'Y')) {
    Mat3R& m = c.trans;
    const records::Target t[] = {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1],
                                 m[1][2], m[2][0], m[2][1], m[2][2]};
    values(ask(" => Give the transformation matrix (by rows):"), t,
           " => Error reading the transformation matrix");
    c.trans_given = true;
  }
  const records::Target layout[] = {c.hkl_t};
  values(ask(" => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): "),
         layout, " => Error reading the layout code");
}

}  // namespace redux::reduction
