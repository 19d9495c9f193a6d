// The resolution file read for the peak fits' set-up.
#include "plotter/peakfit/irf.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace plotter::peakfit {

namespace {

namespace vs = vdl::strings;

// Lines are read into 150 characters; longer lines are cut.

// The keywords of the file; a line of any other first word is a line of
// numbers.
constexpr std::string_view Keywords[] = {"JOBT",  "GEOM",  "PROF",  "THRG", "TOFRG", "WAVE",
                                         "CTHM",  "RKK",   "TWOTH", "ASYM", "D2TOF", "D2TOT",
                                         "SIGMA", "GAMMA", "ALFBE", "ALFBT"};

std::string Upper(std::string t) {
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// The text from column (1-based) on.
std::string From(const std::string& line, std::size_t column) {
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// The line of the file being read, for the refusal of a value.
struct Line_At {
  const std::string& file;
  std::int32_t number;
  const std::string& text;
};

// Reads the targets from the line from column (1-based) on: true when they
// are all there. A value that does not read as written refuses the file
// (fault set).
bool Targets(const Line_At& at, std::size_t column, std::string_view keyword,
             std::span<const records::Target> targets, std::string& fault) {
  const vs::Keyword_Values v = vs::Read_Keyword_Values(at.file, at.number, at.text, column - 1, targets,
                                                       keyword, vs::Comma_Named::As_Word);
  fault = v.message;
  return v.verdict == vs::Line_Verdict::Read;
}

// Reads count reals of the line from column (1-based) on into values, as
// Targets does.
template <typename T, std::size_t N>
bool Values(const Line_At& at, std::size_t column, std::string_view keyword, std::array<T, N>& values,
            std::string& fault, std::size_t count = N) {
  std::vector<records::Target> t;
  for (std::size_t k = 0; k < count; ++k) t.emplace_back(values[k]);
  return Targets(at, column, keyword, t, fault);
}

// The message of the word at position at (1-based) of the line that does
// not read as field (from 1) of what: its decimal comma, or that it is not
// a number.
std::string Value_Fault(const Line_At& at, std::size_t position, std::string_view what, std::size_t field,
                        std::string_view word) {
  return vs::Joined_Lines(
      vs::Decimal_Comma_Word(word) > 0
          ? vs::Decimal_Comma_Message(at.file, at.number, at.text, position, what)
          : vs::Field_Message(at.file, at.number, at.text, position, vs::Not_A_Number(what, field, word)));
}

// The resolution kind of the title: the number after the word "ireso", in
// either case, written "ireso 6", "ireso=6" or "ireso: 6", read whole as a
// whole number. A word there that is not one ("1.5", "abc") refuses the
// file (fault set); a title without the word, or without a word after it,
// leaves the kind 0.
void Read_Ireso(const Line_At& title, std::int32_t& ireso, std::string& fault) {
  // A tab after "ireso" is a blank, as on every free-format line.
  const std::string text = vs::Free_Format_Line(title.text);
  const Line_At at{title.file, title.number, text};
  const std::string lower = vs::Lower_Copy(text);
  const auto letter = [&](std::size_t k) {
    return k < text.size() && std::isalnum(static_cast<unsigned char>(text[k]));
  };
  std::size_t found = lower.find("ireso");
  while (found != std::string::npos && ((found > 0 && letter(found - 1)) || letter(found + 5)))
    found = lower.find("ireso", found + 1);
  if (found == std::string::npos) return;
  std::size_t from = text.find_first_not_of(' ', found + 5);
  if (from != std::string::npos && (text[from] == '=' || text[from] == ':'))
    from = text.find_first_not_of(' ', from + 1);
  if (from == std::string::npos) return;
  const std::string word = text.substr(from, text.find(' ', from) - from);
  std::int32_t value = 0;
  if (vs::Read_One_Value(word, records::Target(value))) {
    ireso = value;
    return;
  }
  float real = 0;
  fault = vs::Decimal_Comma_Word(word) > 0 || !vs::Read_One_Value(word, records::Target(real))
              ? Value_Fault(at, from + 1, "ireso", 1, word)
              : vs::Joined_Lines(vs::Field_Message(at.file, at.number, at.text, from + 1,
                                                   "ireso: '" + word + "' is not a whole number"));
}

// A line of numbers alone (before a comment, which opens a word), its numbers separated by
// blanks or by a comma after a value, given back in numbers separated by
// blanks: false when its first word is no number, the line of a keyword of
// another reader. A further word that is not a number, a number written
// with a decimal comma, and a first word that is no number where the
// numbers after it make the rest of a row of the tables (two or five) or
// that no keyword can be (not a word of letters: "?"), refuse the file
// (fault set).
bool Number_Line(const Line_At& at, std::string& numbers, std::string& fault) {
  // A comment opens a word: a mark glued to a value ("0.15#9") is the
  // value's own, which then is no number.
  std::size_t remark = at.text.find_first_of("!#");
  while (remark != std::string::npos && remark > 0 && at.text[remark - 1] != ' ')
    remark = at.text.find_first_of("!#", remark + 1);
  const std::string text = at.text.substr(0, remark);
  // A decimal comma is a fault wherever it stands.
  for (std::size_t begin = text.find_first_not_of(' '); begin != std::string::npos;
       begin = text.find_first_not_of(' ', begin)) {
    const std::size_t end = std::min(text.find(' ', begin), text.size());
    const std::string word = text.substr(begin, end - begin);
    if (vs::Decimal_Comma_Word(word) > 0) {
      fault = Value_Fault(at, begin + 1, "the line of numbers", 0, word);
      return false;
    }
    begin = end;
  }
  struct Word {
    std::string text;
    std::size_t at;  // 1-based
  };
  std::vector<Word> words;
  for (std::size_t begin = text.find_first_not_of(" ,"); begin != std::string::npos;
       begin = text.find_first_not_of(" ,", begin)) {
    const std::size_t end = std::min(text.find_first_of(" ,", begin), text.size());
    words.push_back({text.substr(begin, end - begin), begin + 1});
    begin = end;
  }
  if (words.empty()) return false;
  const auto is_number = [](const std::string& w) {
    float value = 0;
    return vs::Read_One_Value(w, value);
  };
  numbers.clear();
  for (std::size_t k = 0; k < words.size(); ++k) {
    const Word& w = words[k];
    if (is_number(w.text)) {
      numbers += (k > 0 ? " " : "") + w.text;
      continue;
    }
    records::Number_Parts parts;
    double special = 0;
    if (k == 0 && !records::Split_List_Real(w.text, parts) && !records::Special_Real(w.text, special)) {
      // A first word that is not written as a number starts the line of
      // another keyword, unless it stands where the first number of a row
      // of the tables does or is no word of letters.
      const std::size_t rest = static_cast<std::size_t>(
          std::count_if(words.begin() + 1, words.end(), [&](const Word& x) { return is_number(x.text); }));
      const bool row = rest + 1 == words.size() && (rest == 2 || rest == 5);
      if (!row && std::isalpha(static_cast<unsigned char>(w.text[0]))) return false;
    }
    fault = Value_Fault(at, w.at, "the line of numbers", k + 1, w.text);
    return false;
  }
  return true;
}

// The keywords of the resolution file, those read here and those of the
// other layouts that the fits pass over.
constexpr std::array<std::string_view, 26> Irf_Keywords = {
    "JOBT",  "JOBTYPE", "GEOM",  "PROF",   "NPROF",      "THRG",       "ENRG",       "TOFRG",  "WAVE",
    "CTHM",  "RKK",     "TWOTH", "ASYM",   "D2TOF",      "ZD2TOF",     "D2TOT",      "ZD2TOT", "SIGMA",
    "GAMMA", "ALFBE",   "ALFBT", "S2ENRG", "LISTALFBET", "LIST_SHIFT", "LISTSIGGAM", "END"};

// Whether the first word of the line is one letter away from a keyword
// (WAVW or WAVES for WAVE), which would be passed over as another
// reader's line: fault names the line and the word.
bool Misspelt(const Line_At& at, std::string& fault) {
  std::string word;
  std::string words = at.text;
  vs::Cut_First_Word(words, nullptr, &word);
  word = Upper(word);
  if (vs::Near_Keyword(word, Irf_Keywords).empty()) return false;
  fault = vs::Unknown_Keyword(at.file, at.number, word, Irf_Keywords);
  return true;
}

// A keyword stands once in a pattern's section of the file (a section ends
// at END, of time of flight, or after its resolution line of six numbers,
// of constant wavelength, where the caller clears once): false, fault set
// naming both lines, for the second.
bool First_In_Section(const Line_At& at, const std::string& key, std::map<std::string, std::int32_t>& once,
                      std::string& fault) {
  if (Upper(at.text.substr(0, at.text.find(' '))) == "END") once.clear();
  if (key.empty()) return true;
  const auto [first, added] = once.emplace(key, at.number);
  if (!added) fault = vs::Twice_Message(at.file, key, first->second, at.number);
  return added;
}

}  // namespace

std::span<const std::string_view> Irf_Keywords() { return Keywords; }

Fit_Irf& Irf() {
  static Fit_Irf irf;
  return irf;
}

bool Read_Fit_IRF_File(const std::string& given, std::string& message) {
  Fit_Irf& r = Irf();
  r = Fit_Irf{};
  const std::string name = vs::Split_File_Name(given).extension.empty() ? given + ".irf" : given;
  // Read whole through the records: a read the system fails is no end of
  // the file.
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(name, lines); !why.empty()) {
    message = "Error when openning the IRF File: " + name + ": " + why;
    return false;
  }
  if (lines.empty()) {
    message = "Error reading IRF File: " + name;
    return false;
  }
  // The title as written; the further lines free-format, a tab a blank,
  // each whole however long.
  std::string line = lines[0];
  r.title = vdl::Trimmed(line, vdl::Trim::Both);
  std::string fault;
  std::int32_t number = 1;
  const auto Refuse = [&]() {
    r = Fit_Irf{};
    message = fault;
    return false;
  };
  Read_Ireso({name, number, line}, r.ireso, fault);
  if (!fault.empty()) return Refuse();
  std::size_t threes = 0;
  std::map<std::string, std::int32_t> once;  // the keywords of the section read, by their line
  for (std::size_t next = 1; next < lines.size(); ++next) {
    ++number;
    line = vdl::Trimmed(vs::Free_Format_Line(lines[next]), vdl::Trim::Leading);
    if (vdl::Trimmed(line, vdl::Trim::Trailing).empty() || line[0] == '!' || line[0] == '#') continue;
    const Line_At at{name, number, line};
    std::string key = line.substr(0, std::min<std::size_t>(5, line.size()));
    if (const std::size_t blank = key.find(' '); blank != std::string::npos) key.resize(blank);
    key = Upper(key);
    if (std::find(std::begin(Keywords), std::end(Keywords), key) == std::end(Keywords)) key.clear();
    if (!First_In_Section(at, key, once, fault)) return Refuse();
    if (key == "JOBT") {
      std::string words = From(line, 5), word, second;
      vs::Cut_First_Word(words, nullptr, &word);
      vs::Cut_First_Word(words, nullptr, &second);
      const std::string w = vdl::Padded(Upper((second.empty() ? word : second).substr(0, 4)), 4);
      int type = 0;
      if (w.substr(0, 3) == "XR ") type = 1;
      if (w.substr(0, 3) == "XRC") type = 2;
      if (w == "NEUT") type = 3;
      if (w == "NEUC") type = 4;
      if (w == "TOF ") type = 5;
      if (w == "TOFC") type = 6;
      if (type != 0) r.job_type = type;
      if (type != 0 || r.job_type != 0) r.has_jobt = 1;
    } else if (key == "GEOM") {
      std::string words = From(line, 5), word;
      vs::Cut_First_Word(words, nullptr, &word);
      if (word.empty()) continue;
      const std::string w = Upper(word.substr(0, 4));
      if (w == "BRAG") r.geometry = 1;
      if (w == "DEBY") r.geometry = 2;
      if (w == "SYNC") r.geometry = 3;
      if (w.rfind("PSD", 0) == 0) r.geometry = 4;
      if (w == "TRMB") r.geometry = 5;
      if (w == "TRMF") r.geometry = 6;
      std::array<float, 1> g{};
      if (r.geometry == 3 || r.geometry == 4 || r.geometry == 5) {
        if (Values(at, r.geometry == 4 ? 10 : 11, "GEOM", g, fault)) r.geom_value = g[0];
        if (!fault.empty()) return Refuse();
      }
      r.has_geom = 1;
      continue;
    }
    // The keywords of numbers: their values and their found-marks.
    std::int32_t* found = nullptr;
    bool read = false;
    if (key == "PROF") {
      std::array<std::int32_t, 1> type{r.prof_type};
      std::vector<records::Target> t = {type[0], r.prof_values[0], r.prof_values[1], r.prof_values[2]};
      read = Targets(at, 5, key, t, fault);
      r.prof_type = type[0];
      found = &r.has_prof;
    } else if (key == "THRG" || key == "TOFRG") {
      read = Values(at, key.size() + 1, key, r.range, fault);
      found = key == "THRG" ? &r.has_thrg : &r.has_tofrg;
    } else if (key == "WAVE") {
      read = Values(at, 5, key, r.wave, fault);
      found = &r.has_wave;
    } else if (key == "CTHM" || key == "RKK" || key == "TWOTH") {
      std::array<float, 1> v{};
      read = Values(at, key.size() + 1, key, v, fault);
      float& value = key == "CTHM" ? r.cthm : key == "RKK" ? r.rkk : r.twoth;
      found = key == "CTHM" ? &r.has_cthm : key == "RKK" ? &r.has_rkk : &r.has_twoth;
      if (read) value = v[0];
    } else if (key == "ASYM") {
      read = Values(at, 5, key, r.asym, fault);
      found = &r.has_asym;
    } else if (key == "D2TOF") {
      // Two values; without ireso 6 the second, when the line holds it, is
      // not kept.
      std::array<float, 2> v = r.d2tof;
      read = Values(at, 6, key, v, fault);
      if (!read && fault.empty() && r.ireso != 6) read = Values(at, 6, key, v, fault, 1);
      r.d2tof[0] = v[0];
      if (r.ireso == 6) r.d2tof[1] = v[1];
      found = &r.has_d2tof;
    } else if (key == "D2TOT") {
      read = Values(at, 6, key, r.d2tot, fault);
      found = &r.has_d2tot;
    } else if (key == "SIGMA") {
      read = Values(at, 6, key, r.sigma, fault);
      found = &r.has_sigma;
    } else if (key == "GAMMA") {
      read = Values(at, 6, key, r.gamma, fault);
      found = &r.has_gamma;
    } else if (key == "ALFBE") {
      read = Values(at, 6, key, r.alfbe, fault);
      found = &r.has_alfbe;
    } else if (key == "ALFBT") {
      read = Values(at, 6, key, r.alfbt, fault);
      found = &r.has_alfbt;
    }
    if (!fault.empty()) return Refuse();
    if (found) {
      if (read) *found = 1;
      continue;
    }
    std::string numbers;
    if (!Number_Line(at, numbers, fault)) {
      if (!fault.empty()) return Refuse();
      if (Misspelt(at, fault)) return Refuse();
      continue;
    }
    std::array<float, 10> v{};
    std::array<std::int32_t, 10> iv{};
    std::int32_t count = 0;
    vs::GETNUM(numbers, v, iv, count);
    if (vs::Err_Strings) continue;
    if (count == 1) r.single_value = iv[0];
    // Rows beyond the tables' room are not kept.
    if (count == 3 && threes < r.three_value_rows.size())
      std::copy_n(v.begin(), 3, r.three_value_rows[threes++].begin());
    if (count == 6) once.clear();
    if (count == 6 && r.n_six_value_rows < 2) {
      std::copy_n(v.begin(), 6, r.six_value_rows[static_cast<std::size_t>(r.n_six_value_rows++)].begin());
      r.has_six_values = 1;
    }
  }
  return true;
}

}  // namespace plotter::peakfit
