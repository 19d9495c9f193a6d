// The reader of the instrumental resolution file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/irf/irf.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/values.hpp"

namespace qd::irf {

std::array<Irf_Pattern, 80> Irf_Data;
bool Irf_Shared = false;

namespace {

namespace vs = vdl::strings;

constexpr std::size_t Record_Length = 132;
constexpr int Listing = 7;

// The section being read: its pattern, file and line counter.
struct Section {
  int32_t n = 0;
  std::string file;
  int32_t line_no = 0;
  Echo_Routine echo = nullptr;
  bool long_line = false;               // the read stopped at a line longer than a record may be
  std::string refused;                  // the message of a value that does not read as written
  std::map<std::string, int32_t> once;  // the keywords that stand once met so far, by their line
};

// The keyword of the line, first of keywords it begins with (their longer
// forms before the shorter), that stands once in the section, met a second
// time: false with the file refused (s.refused) naming both lines. Two
// forms of one keyword (NPROF and PROF) are one by the name same gives.
// Tables that fill the same table (LISTALFBET and LIST_SIG_GAM_ALF_BET)
// are not told: each keyword is checked against its own kind alone.
bool First_Time(Section& s, std::string_view line, std::span<const std::string_view> keywords,
                std::string (*same)(std::string_view) = nullptr) {
  for (const std::string_view k : keywords) {
    if (line.substr(0, k.size()) != k) continue;
    const std::string key = same != nullptr ? same(k) : std::string(k);
    const auto [at, added] = s.once.emplace(key, s.line_no);
    if (!added) s.refused = vs::Twice_Message(s.file, key, at->second, s.line_no);
    return added;
  }
  return true;
}

bool Next_Line(Section& s, std::string& line) {
  std::string rec;
  const int status = records::Read_Record(Irf_Unit, rec);
  s.long_line = status == records::Err_Long_Record;
  if (status != records::Ok) return false;
  ++s.line_no;
  line = vdl::Fit(rec, Record_Length);
  return true;
}

bool Comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }
bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }
std::string_view From(std::string_view line, std::size_t col) {
  return col - 1 < line.size() ? line.substr(col - 1) : std::string_view{};
}

// The values of the keyword's line from column (1-based) on, read as every
// free-format line of numbers is: true when they all read with no number
// after them. A value that is no number, a number too many or a decimal
// comma refuses the file (s.refused, naming the file, the line and the
// field); a line of fewer values gives false alone.
bool Values(Section& s, std::string_view line, std::size_t column, std::string_view keyword,
            std::span<const records::Target> targets) {
  if (!s.refused.empty()) return false;
  const vs::Keyword_Values v = vs::Read_Keyword_Values(s.file, s.line_no, line, column - 1, targets, keyword,
                                                       vs::Comma_Named::As_Word);
  if (v.verdict == vs::Line_Verdict::Refused) s.refused = v.message;
  return v.verdict == vs::Line_Verdict::Read;
}

// Values into reals; all or nothing.
template <std::size_t N>
bool Read_Reals(Section& s, std::string_view line, std::size_t column, std::string_view keyword,
                std::array<float, N>& v) {
  std::array<float, N> t = v;
  const std::vector<records::Target> targets(t.begin(), t.end());
  if (!Values(s, line, column, keyword, targets)) return false;
  v = t;
  return true;
}

bool Read_Int(Section& s, std::string_view line, std::size_t column, std::string_view keyword, int32_t& v) {
  int32_t t = 0;
  const records::Target target(t);
  if (!Values(s, line, column, keyword, std::span<const records::Target>(&target, 1))) return false;
  v = t;
  return true;
}

// The first targets of the line that it holds, at least least of them
// (the values a keyword may end early): their number, 0 when the line
// holds fewer or refuses them.
std::size_t Leading_Values(Section& s, std::string_view line, std::size_t column, std::string_view keyword,
                           std::span<const records::Target> targets, std::size_t least) {
  for (std::size_t n = targets.size(); n >= least && n > 0 && s.refused.empty(); --n)
    if (Values(s, line, column, keyword, targets.first(n))) return n;
  return 0;
}

// The first word of the text, without leading blanks.
std::string First_Word(std::string_view text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = text.find_first_of(" ,", b);
  return std::string(text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}
// Whether the first word of the line reads as a number.
bool Starts_With_Number(std::string_view line) {
  float v = 0.0f;
  return vs::Read_One_Value(First_Word(vs::Free_Format_Line(line)), records::Target(v));
}

// The keywords of each layout: those of the formula layout stand before its
// resolution line; S2ENRG is read by a table of kind 4 only.
constexpr std::array<std::string_view, 2> Table_Keywords = {"WAVE", "S2ENRG"};
constexpr std::array<std::string_view, 11> Formula_Keywords = {
    "JOBT", "WAVE", "THRG", "ENRG", "S2ENRG", "TWOTH", "CTHM", "RKK", "GEOM", "PROF", "ASYM"};
constexpr std::array<std::string_view, 19> Tof_Keywords = {"JOBT",
                                                           "NPROF",
                                                           "PROF",
                                                           "ZD2TOF",
                                                           "D2TOF",
                                                           "TOFRG",
                                                           "D2TOT",
                                                           "ZD2TOT",
                                                           "TWOTH",
                                                           "SIGMA",
                                                           "GAMMA",
                                                           "ALFBE",
                                                           "ALFBT",
                                                           "LIST_SIG_GAM_ALF_BET_SHIFT",
                                                           "LIST_SIG_GAM_ALF_BET",
                                                           "LISTALFBET",
                                                           "LIST_SHIFT",
                                                           "LISTSIGGAM",
                                                           "END"};

// The forms of one keyword of a layout, by one name.
std::string Formula_Same(std::string_view k) { return k == "ENRG" ? "THRG" : std::string(k); }
std::string Tof_Same(std::string_view k) {
  if (k == "NPROF") return "PROF";
  if (k == "ZD2TOF") return "D2TOF";
  if (k == "ZD2TOT") return "D2TOT";
  return std::string(k);
}

// The message of a line whose first word is one letter away from a keyword
// of the layout (WAVW for WAVE), which would else be taken for the
// resolution line; empty for any other line.
std::string Misspelt_Keyword(const Section& s, std::string_view line,
                             std::span<const std::string_view> keywords = Formula_Keywords) {
  std::string word = First_Word(line);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (Starts_With_Number(line) || vs::Near_Keyword(word, keywords).empty()) return {};
  return vs::Unknown_Keyword(s.file, s.line_no, word, keywords);
}

std::string Lower(std::string w) {
  for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return w;
}

// A failure of the read: the message goes to Msg (and to the listing when
// it is open), and the caller stops reading the control file.
int32_t Fail(const Section& s, const std::string& text) {
  Msg.Open_Error = true;
  Msg.Text = text;
  Msg.Reason.clear();
  if (s.long_line)
    Msg.Reason = "line " + std::to_string(s.line_no + 1) + " of " + s.file + " is longer than " +
                 std::to_string(records::Max_Record_Length) + " characters: no file of text lines";
  if (records::Is_Connected(Listing)) (void)records::Write_Formatted(Listing, "(a)", {text});
  (void)records::Close(Irf_Unit);
  Irf_Shared = false;
  return -1;
}
std::string Where(const Section& s) {
  return " (file " + s.file + ", line " + std::to_string(s.line_no) + ")";
}

// Checks the point count of a table about to be read.
bool Count_Ok(const Section& s, int32_t n, const char* what, int32_t& status) {
  if (n >= 1 && n <= Max_Irf_Points) return true;
  status = Fail(s, " => The " + std::string(what) + " table of the resolution file " + s.file + " has " +
                       std::to_string(n) + " points: 1 to " + std::to_string(Max_Irf_Points) +
                       " are allowed" + Where(s));
  return false;
}
bool Ascending(const Section& s, const Irf_Table& t, const char* what, int32_t& status) {
  for (int32_t i = 1; i < t.N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!(t.X[k] > t.X[k - 1])) {
      status = Fail(s, " => The " + std::string(what) + " table of the resolution file " + s.file +
                           " is not ascending at point " + std::to_string(i + 1));
      return false;
    }
  }
  return true;
}

void Size_Table(Irf_Table& t, int32_t n, int32_t columns) {
  t.N = n;
  t.X.assign(static_cast<std::size_t>(n), 0.0f);
  for (int32_t c = 0; c < 5; ++c)
    t.Col[static_cast<std::size_t>(c)].assign(c < columns ? static_cast<std::size_t>(n) : 0, 0.0f);
}

// n groups of 1 + columns reals from the lines that follow, as many to a
// line as it holds, each line read as a list of numbers is: a value that is
// no number or a decimal comma refuses the file (s.refused).
bool Read_Groups(Section& s, int32_t n, int32_t columns, std::vector<float>& v) {
  v.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(1 + columns), 0.0f);
  const std::vector<records::Target> targets(v.begin(), v.end());
  std::size_t filled = 0;
  std::string line;
  while (filled < targets.size() && Next_Line(s, line)) {
    std::size_t got = 0;
    bool ended = false;
    const vs::Values_Read r = vs::Read_List_Line(vs::Free_Format_Line(line),
                                                 std::span(targets).subspan(filled), got, ended);
    if (r.status != records::Ok && r.status != records::End_Of_File) {
      s.refused = vs::Joined_Lines(vs::Values_Message(s.file, s.line_no, line, 0, r, "the table", 0));
      return false;
    }
    filled += got;
    if (ended) break;
    if (r.extra > 0) {
      s.refused = vs::Joined_Lines(vs::Field_Message(
          s.file, s.line_no, line, r.extra, "the line holds more values than the points of the table"));
      return false;
    }
  }
  return filled == targets.size();
}

bool Fill_Table(Irf_Table& t, int32_t n, int32_t columns, const std::vector<float>& v) {
  Size_Table(t, n, columns);
  const auto w = static_cast<std::size_t>(1 + columns);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    t.X[i] = v[i * w];
    for (std::size_t c = 0; c < static_cast<std::size_t>(columns); ++c) t.Col[c][i] = v[i * w + 1 + c];
  }
  return true;
}

void Store_Wave(int32_t n, const std::array<float, 3>& v) {
  Pattern_Params& pp = Pattern(n);
  pp.Lambda1 = v[0];
  pp.Lambda2 = v[1];
  pp.Ratio = {1.0f, v[2]};
  Irf_Pat(n).Given.Wave = true;
}

// ---------------------------------------------------------- table layouts
int32_t Read_Table_Layout(Section& s) {
  const int32_t n = s.n;
  Irf_Pattern& ip = Irf_Pat(n);
  Irf_Values& iv = Irf(n);
  const int32_t kind = Pcr_Pat(n).IRESO;
  std::string line;
  int32_t count = 0;
  for (;;) {
    if (!Next_Line(s, line))
      return Fail(s, " => End of file before the point count of the resolution file " + s.file);
    if (Comment(line)) continue;
    if (!First_Time(s, line, Table_Keywords)) return Fail(s, s.refused);
    std::array<float, 3> v{};
    if (Starts(line, "WAVE")) {
      if (Read_Reals(s, line, 5, "WAVE", v)) Store_Wave(n, v);
      if (!s.refused.empty()) return Fail(s, s.refused);
      continue;
    }
    if (kind == 4 && Starts(line, "S2ENRG")) {
      if (Read_Reals(s, line, 7, "S2ENRG", v)) {
        iv.Dtt1_i = v[0];
        iv.Dtt2_i = v[1];
        iv.Zero_i = v[2];
      }
      if (!s.refused.empty()) return Fail(s, s.refused);
      continue;
    }
    if (const std::string near = Misspelt_Keyword(s, line, Table_Keywords); !near.empty())
      return Fail(s, near);
    if (!Read_Int(s, line, 1, "the number of points", count))
      return Fail(s, !s.refused.empty() ? s.refused
                                        : " => Error reading the number of points of the resolution file " +
                                              s.file + Where(s));
    break;
  }
  int32_t status = 0;
  if (!Count_Ok(s, count, "resolution", status)) return status;
  const int32_t columns = kind == 8 ? 4 : 2;
  std::vector<float> v;
  if (!Read_Groups(s, count, columns, v))
    return Fail(s, !s.refused.empty() ? s.refused
                                      : " => Error reading the " + std::to_string(count) +
                                            " points of the resolution file " + s.file + Where(s));
  Fill_Table(ip.Widths, count, columns, v);
  if (!Ascending(s, ip.Widths, "resolution", status)) return status;
  return 0;
}

// ------------------------------------------------------ time-of-flight layout
int32_t Read_Long_Table(Section& s, std::string_view line, bool with_shift) {
  Irf_Pattern& ip = Irf_Pat(s.n);
  const std::string err =
      with_shift
          ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
          : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
  if (s.echo) s.echo(line);
  int32_t count = 0;
  if (!Read_Int(s, line, with_shift ? 27 : 21, "the number of points", count))
    return Fail(s, s.refused.empty() ? err + Where(s) : s.refused);
  int32_t status = 0;
  if (!Count_Ok(s, count, "lookup", status)) return status;
  Size_Table(ip.Sig_Gam, count, 2);
  Size_Table(ip.Alf_Bet, count, 2);
  Size_Table(ip.Shift, count, 1);
  for (int32_t i = 0; i < count; ++i) {
    std::string rec;
    if (!Next_Line(s, rec)) return Fail(s, err + Where(s));
    if (s.echo) {
      const auto head = records::Write_Formatted("(i8)", {i + 1});
      s.echo((head.empty() ? std::string() : head[0]) + rec);
    }
    std::array<float, 6> v{};
    bool ok = false;
    if (with_shift) {
      ok = Read_Reals(s, rec, 1, "the lookup point", v);
    } else {
      std::array<float, 5> w{};
      ok = Read_Reals(s, rec, 1, "the lookup point", w);
      std::copy(w.begin(), w.end(), v.begin());
    }
    if (!ok) return Fail(s, s.refused.empty() ? err + Where(s) : s.refused);
    const auto k = static_cast<std::size_t>(i);
    ip.Sig_Gam.X[k] = ip.Alf_Bet.X[k] = ip.Shift.X[k] = v[0];
    ip.Sig_Gam.Col[0][k] = v[1];
    ip.Sig_Gam.Col[1][k] = v[2];
    ip.Alf_Bet.Col[0][k] = v[3];
    ip.Alf_Bet.Col[1][k] = v[4];
    ip.Shift.Col[0][k] = v[5];
  }
  if (!Ascending(s, ip.Sig_Gam, "lookup", status)) return status;
  ip.Given.Sig_Gam = ip.Given.Alf_Bet = ip.Given.Shift = true;
  return 0;
}

// The short layouts: groups of d and the table's values over as many lines
// as they take. A table without its count, or cut off by the end of the
// file, stops the run naming the file and the table's line, as the long
// table does: a run without the table the file gives would look like one
// with it.
int32_t Read_Short_Table(Section& s, std::string_view line, Irf_Table& t, int32_t columns, bool& given,
                         const char* what) {
  const std::string where = Where(s);
  int32_t count = 0;
  if (!Read_Int(s, line, 11, what, count))
    return Fail(s, s.refused.empty() ? " => Error reading the number of points of the " + std::string(what) +
                                           " table of the resolution file " + s.file + where
                                     : s.refused);
  int32_t status = 0;
  if (!Count_Ok(s, count, what, status)) return status;
  std::vector<float> v;
  if (!Read_Groups(s, count, columns, v))
    return Fail(s, s.refused.empty() ? " => The resolution file " + s.file + " ends before the " +
                                           std::to_string(count) + " points of the " + what + " table" + where
                                     : s.refused);
  Fill_Table(t, count, columns, v);
  if (!Ascending(s, t, what, status)) return status;
  given = true;
  return 0;
}

int32_t Read_Tof_Layout(Section& s) {
  const int32_t n = s.n;
  Irf_Pattern& ip = Irf_Pat(n);
  Irf_Values& iv = Irf(n);
  Pcr_Pattern& pc = Pcr_Pat(n);
  Pattern_Params& pp = Pattern(n);
  const int32_t kind = pc.IRESO;
  std::string line;
  while (Next_Line(s, line)) {
    if (Starts(line, "END")) break;
    if (Comment(line) || vdl::Used(line).empty()) continue;
    if (!First_Time(s, line, Tof_Keywords, Tof_Same)) return Fail(s, s.refused);
    int32_t status = 0;
    if (Starts(line, "JOBT")) {
      const std::string w = First_Word(From(line, 5));
      if (Starts(w, "tof")) pc.JOBTYP = -1;
      if (Starts(w, "TOF") && pc.JOBTYP != -3) pc.JOBTYP = -1;
      if (Starts(w, "tofc") || Starts(w, "TOFC")) pc.JOBTYP = -3;
    } else if (Starts(line, "NPROF") || Starts(line, "PROF")) {
      (void)Read_Int(s, line, 6, line.substr(0, Starts(line, "NPROF") ? 5 : 4), pc.NPROF);
    } else if (Starts(line, "ZD2TOF")) {
      if (kind == 5) {
        std::array<float, 3> v{};
        if (Read_Reals(s, line, 7, "ZD2TOF", v)) iv.Zero_i = v[0], iv.Dtt1_i = v[1], iv.Dtt2_i = v[2];
      } else if (kind == 6) {
        std::array<float, 2> v{};
        if (Read_Reals(s, line, 7, "ZD2TOF", v)) iv.Zero_i = v[0], iv.Dtt1_i = v[1], iv.Dtt2_i = 0.0f;
      }
    } else if (Starts(line, "D2TOF")) {
      if (kind == 6) {
        pc.NPROF = 10;
      } else if (kind == 5) {
        std::array<float, 3> v{};
        const std::vector<records::Target> t(v.begin(), v.end());
        const std::size_t got = Leading_Values(s, line, 6, "D2TOF", t, 2);
        if (got >= 2) iv.Dtt1_i = v[0], iv.Dtt2_i = v[1];
        if (got == 3) iv.Zero_i = v[2];
      }
    } else if (Starts(line, "TOFRG")) {
      std::array<float, 3> v{};
      if (Read_Reals(s, line, 6, "TOFRG", v)) {
        pp.Thmin = v[0], pp.Step = v[1], pp.Thmax = v[2];
        iv.TOFRG_Min = v[0], iv.TOFRG_Max = v[2];
        // The range is also the window of the data points read.
        iv.Data_Window = {v[0], v[2]};
        ip.Given.Range = true;
      }
    } else if (Starts(line, "D2TOT")) {
      std::array<float, 4> v{};
      if (Read_Reals(s, line, 6, "D2TOT", v))
        iv.Dtt1t_i = v[0], iv.Dtt2t_i = v[1], iv.xcross_i = v[2], iv.wcross_i = v[3];
    } else if (Starts(line, "ZD2TOT")) {
      std::array<float, 5> v{};
      if (Read_Reals(s, line, 7, "ZD2TOT", v))
        iv.Zerot_i = v[0], iv.Dtt1t_i = v[1], iv.Dtt2t_i = v[2], iv.xcross_i = v[3], iv.wcross_i = v[4];
    } else if (Starts(line, "TWOTH")) {
      std::array<float, 1> v{};
      if (Read_Reals(s, line, 6, "TWOTH", v)) iv.TwoThetaBank = v[0];
    } else if (Starts(line, "SIGMA")) {
      (void)Read_Reals(s, line, 6, "SIGMA", iv.Sigma);
    } else if (Starts(line, "GAMMA")) {
      (void)Read_Reals(s, line, 6, "GAMMA", iv.Gamma);
    } else if (Starts(line, "ALFBE")) {
      (void)Read_Reals(s, line, 6, "ALFBE", iv.Alfbe);
    } else if (Starts(line, "ALFBT")) {
      (void)Read_Reals(s, line, 6, "ALFBT", iv.Alfbt);
    } else if (Starts(line, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
      status = Read_Long_Table(s, line, true);
    } else if (Starts(line, "LIST_SIG_GAM_ALF_BET")) {
      status = Read_Long_Table(s, line, false);
    } else if (Starts(line, "LISTALFBET")) {
      status = Read_Short_Table(s, line, ip.Alf_Bet, 2, ip.Given.Alf_Bet, "alpha-beta");
    } else if (Starts(line, "LIST_SHIFT")) {
      status = Read_Short_Table(s, line, ip.Shift, 1, ip.Given.Shift, "shift");
    } else if (Starts(line, "LISTSIGGAM")) {
      status = Read_Short_Table(s, line, ip.Sig_Gam, 2, ip.Given.Sig_Gam, "sigma-gamma");
    } else if (const std::string near = Misspelt_Keyword(s, line, Tof_Keywords); !near.empty()) {
      return Fail(s, near);
    }
    if (status != 0) return status;
    if (!s.refused.empty()) return Fail(s, s.refused);
  }
  iv.Irf_List_Sig_Gam = ip.Given.Sig_Gam;
  iv.Irf_List_Alf_Bet = ip.Given.Alf_Bet;
  return 0;
}

// -------------------------------------------------- constant-wavelength layout
void Read_Geom(Section& s, int32_t n, std::string_view line) {
  Pcr_Pattern& pc = Pcr_Pat(n);
  Pattern_Params& pp = Pattern(n);
  Irf_Pattern& ip = Irf_Pat(n);
  const std::string w = Lower(First_Word(From(line, 5)));
  // The real that follows the word (in either case) anywhere in the line.
  auto value_after = [&](std::string_view lower, std::string_view upper, float& target) {
    std::size_t at = line.find(lower);
    if (at == std::string_view::npos) at = line.find(upper);
    if (at == std::string_view::npos) return false;
    std::array<float, 1> v{};
    if (!Read_Reals(s, line, at + lower.size() + 1, "GEOM", v)) return false;
    target = v[0];
    return true;
  };
  if (w.substr(0, 4) == "brag") {
    pc.ILOR = 0;
  } else if (w.substr(0, 4) == "deby") {
    pc.ILOR = -2;
  } else if (w.substr(0, 4) == "sync") {
    pc.ILOR = 3;
    if (value_after("sync", "SYNC", pp.Rpolarz)) ip.Given.Polar = true;
  } else if (w.substr(0, 3) == "psd") {
    pc.ILOR = 1;
    (void)value_after("psd", "PSD", pp.PSD);
  } else if (w.substr(0, 4) == "trmb") {
    pc.ILOR = 2;
  } else if (w.substr(0, 4) == "trmf") {
    pc.ILOR = 4;
    (void)value_after("trmf", "TRMF", pp.PSD);
  } else {
    return;
  }
  ip.Given.Geom = true;
}

// The Gaussian widths of a resolution line read at line_no (its U, V and W
// first): an empty text when HG^2 = U x^2 + V x + W is above zero for
// every x > 0 (x the tan(theta), or 2theta or energy, of the pattern's
// resolution kind), else the refusal naming the file, the line and the
// fields, for a width of no number there.
std::string Gaussian_Widths_Refused(const Section& s, int32_t line_no, std::string_view line,
                                    const std::array<float, 6>& r) {
  const double u = r[0], v = r[1], w = r[2];
  // Whether HG^2 comes to zero or below for some x > 0, and the x where it
  // is least (or first zero).
  bool bad = false;
  double at = 0.0;
  if (u < 0.0) {
    bad = true;
    at = (v + std::sqrt(std::max(0.0, v * v - 4.0 * u * w))) / (-2.0 * u);
  } else if (u == 0.0) {
    bad = v < 0.0 || (v == 0.0 && w <= 0.0) || w < 0.0;
    at = v < 0.0 ? -w / v : 0.0;
  } else if (v < 0.0) {
    at = -v / (2.0 * u);
    bad = w - v * v / (4.0 * u) <= 0.0;
  } else {
    bad = w < 0.0;
  }
  if (!bad) return {};
  // U, V and W as written: the first three words of the line.
  std::string written;
  std::size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    from = std::min(line.find_first_not_of(" \t,", from), line.size());
    const std::size_t end = std::min(line.find_first_of(" \t,", from), line.size());
    written += (k > 0 ? " " : "") + std::string(line.substr(from, end - from));
    from = end;
  }
  // x is tan(theta), or 2theta or the energy as the pattern's resolution
  // kind takes it: the same polynomial in each.
  const std::string where = at > 0.0 && at < 1e6
                                ? "at x = " + records::Formatted_Text("(f0.4)", {static_cast<float>(at)})
                                : std::string("as x comes to 0");
  return " => The resolution file " + s.file + ", line " + std::to_string(line_no) +
         ": U, V and W (fields 1 to 3), '" + written + "', give HG^2 = U x^2 + V x + W at or below zero (" +
         where + ", x the tan(theta), 2theta or energy of the pattern): no instrumental width there";
}

int32_t Read_Cw_Layout(Section& s) {
  const int32_t n = s.n;
  Irf_Pattern& ip = Irf_Pat(n);
  Irf_Values& iv = Irf(n);
  Pcr_Pattern& pc = Pcr_Pat(n);
  Pattern_Params& pp = Pattern(n);
  std::string line;
  for (;;) {
    if (!Next_Line(s, line))
      return Fail(
          s, " => End of file before the resolution line (U,V,W,X,Y,Z) of the resolution file " + s.file);
    if (Comment(line)) continue;
    if (!First_Time(s, line, Formula_Keywords, Formula_Same)) return Fail(s, s.refused);
    std::array<float, 3> v{};
    std::array<float, 1> one{};
    if (Starts(line, "JOBT")) {
      const std::string w = First_Word(From(line, 5));
      const std::string lw = Lower(w);
      if (Starts(w, "neuc") || Starts(w, "NEUC")) pc.JOBTYP = 3;
      if (Starts(w, "neut")) pc.JOBTYP = 1;
      if (Starts(w, "NEUT") && pc.JOBTYP != 3) pc.JOBTYP = 1;
      if (Starts(w, "xr")) pc.JOBTYP = 0;
      if (Starts(w, "XR") && pc.JOBTYP != 2) pc.JOBTYP = 0;
      if (Starts(lw, "xrc") && (Starts(w, "XRC") || Starts(w, "xrc"))) pc.JOBTYP = 2;
    } else if (Starts(line, "WAVE")) {
      if (Read_Reals(s, line, 5, "WAVE", v)) Store_Wave(n, v);
    } else if (Starts(line, "THRG") || Starts(line, "ENRG")) {
      if (Read_Reals(s, line, 5, line.substr(0, 4), v)) {
        pp.Thmin = v[0], pp.Step = v[1], pp.Thmax = v[2];
        ip.Given.Range = true;
      }
    } else if (Starts(line, "S2ENRG")) {
      if (Read_Reals(s, line, 7, "S2ENRG", v)) iv.Dtt1_i = v[0], iv.Dtt2_i = v[1], iv.Zero_i = v[2];
    } else if (Starts(line, "TWOTH")) {
      if (Read_Reals(s, line, 6, "TWOTH", one)) iv.TwoThetaBank = one[0];
    } else if (Starts(line, "CTHM")) {
      if (Read_Reals(s, line, 5, "CTHM", one)) {
        pp.Cthm = one[0];
        ip.Given.Cthm = true;
      }
    } else if (Starts(line, "RKK")) {
      if (Read_Reals(s, line, 4, "RKK", one)) {
        pp.Rpolarz = one[0];
        ip.Given.Polar = true;
      }
    } else if (Starts(line, "GEOM")) {
      Read_Geom(s, n, line);
    } else if (Starts(line, "PROF")) {
      int32_t npr = 0;
      float shape = 0.0f, x = 0.0f, y = 0.0f;
      const std::vector<records::Target> t = {npr, shape, x, y};
      const std::size_t got = Leading_Values(s, line, 5, "PROF", t, 1);
      if (got > 0) pc.NPROF = npr;
      if (got == t.size() && npr != 7)
        for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
          Phase_Value(j, Ph_Shape1, n) = shape;
          Phase_Value(j, Ph_X, n) = x;
          Phase_Value(j, Ph_Y, n) = y;
        }
    } else if (Starts(line, "ASYM")) {
      std::array<float, 2> a{};
      if (Read_Reals(s, line, 5, "ASYM", a)) {
        ip.Asym = a;
        ip.Given.Asym = true;
      }
    } else {
      break;
    }
    if (!s.refused.empty()) return Fail(s, s.refused);
  }
  std::array<float, 6> r1{}, r2{};
  if (const std::string near = Misspelt_Keyword(s, line); !near.empty()) return Fail(s, near);
  if (!Read_Reals(s, line, 1, "the resolution line (U,V,W,X,Y,Z)", r1))
    return Fail(s, !s.refused.empty()
                       ? s.refused
                       : " => Error reading the resolution line (U,V,W,X,Y,Z) of the resolution file " +
                             s.file + Where(s));
  // A second resolution line of numbers, when there is one, is the
  // second wavelength's.
  const int32_t first_line = s.line_no;
  const std::string first = line;
  std::string second;
  const bool two = Next_Line(s, second) && Starts_With_Number(second) &&
                   Read_Reals(s, second, 1, "the second resolution line (U,V,W,X,Y,Z)", r2);
  if (!two) r2 = r1;
  if (!s.refused.empty()) return Fail(s, s.refused);
  if (std::string refused = Gaussian_Widths_Refused(s, first_line, first, r1); !refused.empty())
    return Fail(s, refused);
  if (std::string refused = two ? Gaussian_Widths_Refused(s, s.line_no, second, r2) : std::string();
      !refused.empty())
    return Fail(s, refused);
  const std::array<std::array<float, 6>, 2> r{r1, r2};
  for (std::size_t k = 0; k < 2; ++k) {
    iv.U[k] = r[k][0], iv.V[k] = r[k][1], iv.W[k] = r[k][2];
    iv.X[k] = r[k][3], iv.Y[k] = r[k][4], iv.Z[k] = r[k][5];
  }
  return 0;
}

}  // namespace

std::span<const std::string_view> Irf_Keywords(Irf_Layout layout) {
  switch (layout) {
    case Irf_Layout::Table: return Table_Keywords;
    case Irf_Layout::Time_Of_Flight: return Tof_Keywords;
    case Irf_Layout::Formula: return Formula_Keywords;
  }
  return {};
}

int32_t Read_IRF_File(int32_t n, Echo_Routine echo) {
  if (n > 80 || n < 1) {
    Msg.Open_Error = true;
    Msg.Text = records::Write_Formatted(
        "(a,i3,a)", {"The external instrumental function can be given only for ", 80, " patterns!"})[0];
    return -1;
  }
  Pcr_Pattern& pc = Pcr_Pat(n);
  Irf_Pattern& ip = Irf_Pat(n);
  Section s{n, std::string(vdl::Used(pc.Irf_File_Names)), 0, echo, false, {}, {}};
  if (!Irf_Shared || !records::Is_Connected(Irf_Unit)) {
    Irf_Shared = false;
    Msg.Open_Error = false;
    console::Open_Job_Files_Con(13, n, 0);
    if (Msg.Open_Error) return -1;
    std::string title;
    ip.Title = Next_Line(s, title) ? title : std::string();
  } else {
    ip.Title.clear();
  }
  ip.Given = Irf_Given{};
  int32_t status = 0;
  if (pc.IRESO == 4 || pc.IRESO == 8)
    status = Read_Table_Layout(s);
  else if (pc.IXUNIT == 1)
    status = Read_Tof_Layout(s);
  else
    status = Read_Cw_Layout(s);
  if (status != 0) return status;
  // The file stays open only for a next pattern that reads it.
  const bool next_reads = Dim.NPATT >= 2 && n < Dim.NPATT && Pcr_Pat(n + 1).IRESO != 0 &&
                          vdl::Same_Text(Pcr_Pat(n + 1).Irf_File_Names, pc.Irf_File_Names);
  if (next_reads) {
    Irf_Shared = true;
  } else {
    (void)records::Close(Irf_Unit);
    Irf_Shared = false;
  }
  const int32_t job = std::abs(pc.JOBTYP);
  if (job == 1 || job == 3) Pattern(n).Cthm = 0.0f;
  return job & ~2;
}

int32_t Count_Separated_Words(std::string_view text, char separator) {
  if (separator == '\0') separator = ' ';
  std::string_view t = vdl::Used(text);
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  t = t.substr(b);
  int32_t count = 1;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == separator && t[i + 1] != separator) ++count;
  return count;
}

}  // namespace qd::irf
