// Wavefind's satellite file, search and listings.
#include "wavefind/search/search.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/records/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/questions.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace wavefind::search {

namespace {

namespace msg = vdl::messages;

// The full factor turns degrees into radians. The half factor takes a 2-theta in degrees straight
// to theta in radians, so 30 degrees of 2-theta gives 30 * 0.008726646 = 0.2618, which is 15
// degrees.
constexpr float Deg_To_Rad = 0.017453292f;
constexpr float Half_Deg_To_Rad = 0.008726646f;
constexpr float Two_Pi = 6.2831855f;
constexpr std::size_t Title_Length = 132;  // the title as the listing shows it
constexpr std::size_t Keyword_Length = 15;

// The records of a format, as a file gets them (trailing blanks kept).
std::vector<std::string> Records(std::string_view format, std::initializer_list<records::Item> items) {
  int status = 0;
  // The span only views the items of the caller's braces, which live until the calling statement
  // ends, so nothing built from it may be kept beyond this call. The status is dropped: the
  // callers get just the records that were made.
  return records::Write_Formatted_Records(format, std::span<const records::Item>(items.begin(), items.size()),
                                          &status, false);
}
// Writes to Result_Unit, so Wavefind_Main has to open the result file before Read_Sat_File or
// Search_Kvectors runs; the header and the listings all pass through here.
void File(std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& r : Records(format, items)) (void)records::Write_Record(Result_Unit, r);
}
void Screen(std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& r : Records(format, items)) msg::Write_Line(6, r);
}
void Both(std::string_view format, std::initializer_list<records::Item> items) {
  Screen(format, items);
  File(format, items);
}

// Returns false whatever the message, so that a reader can report, set the error and leave in a
// single return statement. It never clears the error; Read_Sat_File does that once, at its start.
bool Fail(bool& error, std::string_view message) {
  msg::Write_Line(6, message);
  error = true;
  return false;
}

// The values of a keyword that takes exactly the targets: false, with the
// message naming the line and showing the field, when a number is left over
// (a decimal comma), the values cannot be read or the line holds fewer.
bool Read_Keyword_Values(const std::vector<std::string>& lines, std::size_t i, const std::string& keyword,
                         const std::string& rest, std::initializer_list<records::Target> targets, bool& error,
                         std::string_view what) {
  // Success needs both a good status and nothing left over. For CELL 5,4 6 7 90 90 90 with a
  // decimal comma the targets may all fill, yet a value remains and the line is refused.
  const vdl::strings::Values_Read read = vdl::strings::Read_Line_Values(rest, targets);
  if (read.status == records::Ok && read.extra == 0) return true;
  // A line short of the values (a blank one) is said as what failed, and
  // named with its file and line.
  if (read.status != records::Ok && read.bad == 0) msg::Write_Line(6, what);
  // The difference of the two lengths is the column where the values start, which holds only if
  // rest is the tail of lines[i]. Read_List passes the whole line as rest, and the offset is then
  // 0.
  const std::string& line = lines[i];
  for (const std::string& l :
       vdl::strings::Values_Message(Input_File, static_cast<std::int32_t>(i + 1), line,
                                    line.size() - rest.size(), read, keyword, targets.size()))
    msg::Write_Line(6, l);
  error = true;
  return false;
}

// The values of a keyword's line as the line writes them: rest is read
// from a copy in capitals.
std::string As_Written(const std::string& line, const std::string& rest) {
  // Capitals change no lengths, so the last rest.size() characters of the original line are the
  // same fields as rest. For a line of 30 characters with a rest of 25, the text from offset 5 is
  // returned.
  return rest.size() <= line.size() ? line.substr(line.size() - rest.size()) : rest;
}

// The longest cell edge taken, A: far beyond any crystal's, and short
// enough for the bounds of the search's parent reflections to be numbers.
constexpr float Max_Cell_Edge = 1.0e4f;
// The shortest, A: far below any crystal's, and long enough for the
// reciprocal cell and the agreement of the solutions to be numbers.
constexpr float Min_Cell_Edge = 1.0e-2f;

// Whether the six values are the edges and angles of a cell.
bool Forms_A_Cell(const std::array<float, 6>& c) {
  // The ranges are written as negated conditions so that a value that is not a number, for which
  // each comparison is false, is refused as well.
  for (std::size_t k = 0; k < 3; ++k)
    if (!(c[k] >= Min_Cell_Edge && c[k] <= Max_Cell_Edge) || !(c[k + 3] > 0.0f && c[k + 3] < 180.0f))
      return false;
  // The sum below is the squared volume of a cell with unit edges, and it must be positive for the
  // three angles to close. Angles of 90, 90, 90 give 1. Angles of 60, 60, 130 give 1 - 0.25 - 0.25
  // - 0.413 - 0.321 = -0.235 and are refused, since 60 + 60 falls short of 130.
  const double ca = std::cos(c[3] * Deg_To_Rad), cb = std::cos(c[4] * Deg_To_Rad),
               cg = std::cos(c[5] * Deg_To_Rad);
  return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 0.0;
}

// Why the six values of the CELL line (written: its values as the line
// writes them) make no cell the search takes, naming the value at fault: a
// length outside the search's bounds, an angle no cell has, or the angles
// that close none; "" for a cell.
std::string Cell_Fault(const std::array<float, 6>& c, const std::string& written) {
  // The words are the fields as typed, numbered from 0 as Failed_Word takes them, so that a
  // message can quote the user's own text and not a value rounded to a real.
  std::array<std::string, 6> words;
  for (std::size_t k = 0; k < words.size(); ++k)
    words[k] = vdl::strings::Failed_Word(written, static_cast<std::int32_t>(k));
  // The tests run from the most particular to the most general, and the first one that fills the
  // text stops the others through fault.empty(). Forms_A_Cell comes last because it repeats the
  // range tests but can't tell which value is at fault.
  std::string fault = vdl::cell::Cell_Fault_Text({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, words);
  for (std::size_t k = 0; fault.empty() && k < 3; ++k)
    if (!(c[k] >= Min_Cell_Edge && c[k] <= Max_Cell_Edge))
      fault = "value " + std::to_string(k + 1) + ", '" + words[k] + "', is no length from 0.01 to 10000 A";
  for (std::size_t k = 3; fault.empty() && k < 6; ++k)
    if (!(c[k] >= 1.0e-5f))
      fault = "value " + std::to_string(k + 1) + ", '" + words[k] + "', is no angle of a cell (1e-5 to 180)";
  if (fault.empty() && !Forms_A_Cell(c)) fault = "the angles close no cell";
  return fault;
}

// Why a K_RANGE component is refused: each is taken within one period of
// the reciprocal cell; "" when all are.
std::string K_Range_Fault(const std::array<float, 6>& r, const std::string& written) {
  // Fields count from 1 in the message and from 0 in the array. The limits themselves are taken,
  // so -1 and 1 pass, and the negated test also refuses a value that is not a number. The order of
  // a pair's lower and upper limit is not examined here.
  for (std::size_t k = 0; k < r.size(); ++k)
    if (!(std::abs(r[k]) <= 1.0f))
      return "field " + std::to_string(k + 1) + " of K_RANGE, '" +
             vdl::strings::Failed_Word(written, static_cast<std::int32_t>(k)) +
             "', is no component of a k-vector (from -1 to 1)";
  return std::string();
}

// The keywords of the satellite file.
constexpr std::string_view Sat_Keywords[] = {
    "TITLE",          "SPGR",        "LONG-OUTPUT", "NO-OUTPUT", "SHORT-OUTPUT", "NSOL",
    "K_COMMENSURATE", "CWTOL",       "TOFTOL",      "CELL",      "HARMONIC",     "K_RANGE",
    "K_DIV",          "2THETA_LIST", "D*_LIST",     "Q_LIST",    "D_LIST",       "TOF_LIST"};

// The keyword of a line of the satellite file that sets one thing, "" for
// another line (a list's values, a keyword that may repeat).
std::string Once_Key(const std::string& line) {
  // The list keywords and the output switches are left out on purpose of the check: they may stand
  // more than once, and the later line then takes effect. A new keyword that sets a single value
  // belongs in this table as well as in Sat_Keywords.
  static constexpr std::string_view Once[] = {"TITLE",   "SPGR",  "CELL",  "NSOL",  "HARMONIC",
                                              "K_RANGE", "K_DIV", "CWTOL", "TOFTOL"};
  // The word is cut at its first blank, or kept whole when there is none, because min() turns a
  // failed find into the full length. So "  cell 5 5 5" gives CELL.
  std::string word = vdl::strings::Upper_Copy(vdl::Trimmed(line, vdl::Trim::Leading));
  word.resize(std::min(word.find(' '), word.size()));
  return std::find(std::begin(Once), std::end(Once), word) != std::end(Once) ? word : std::string();
}

}  // namespace

// The span refers to the constant table itself, which lasts as long as the program, so a caller
// may keep it.
std::span<const std::string_view> Sat_File_Keywords() { return Sat_Keywords; }

namespace {

// The d*, position and sigma of one value of a list of the kind given.
void Convert(std::int32_t kind, float raw, float& dstar, float& position, float& sigma) {
  // The wavelength, DTT1 and tolerance are taken as they stand when the list is reached. The CWTOL
  // or TOFTOL line therefore has to come before the list, since nothing converts the values again
  // afterwards.
  const Search_Settings& s = Settings;
  const float lambda = s.wavelength, t = s.tolerance, c = s.dtt1;
  if (kind == Two_Theta_List) {
    // Sigma is the tolerance carried through the derivative of d* = 2 sin(theta) / lambda, which
    // is cos(theta) / lambda per radian of 2-theta. With lambda 1.5, a 2-theta of 30 and a
    // tolerance of 0.3 degrees, d* is 0.3451 and sigma 0.00337.
    const float theta = raw * Half_Deg_To_Rad;
    dstar = 2.0f * std::sin(theta) / lambda;
    position = raw;
    sigma = std::cos(theta) * t * Deg_To_Rad / lambda;
    return;
  }
  if (kind == Tof_List) {
    // Time of flight is DTT1 times d, so d* is DTT1 over the time, and sigma is the size of its
    // derivative times the tolerance. With DTT1 5000, a time of 20000 and a tolerance of 20, d* is
    // 0.25 and sigma 20 * 5000 / 4e8 = 0.00025.
    dstar = c / raw;
    position = raw;
    sigma = t * c / (raw * raw);
    return;
  }
  // The remaining kinds give d* without the instrument: Q is 2 pi d*, and d is its inverse. The
  // instrument is needed only afterwards, to work back to the position it would measure and to the
  // error there.
  dstar = kind == Q_List ? raw / Two_Pi : kind == D_List ? 1.0f / raw : raw;
  if (s.cw) {
    position = 2.0f * std::asin(lambda * dstar / 2.0f) / Deg_To_Rad;
    // The root equals 2 cos(theta), because lambda d* is 2 sin(theta); with the half-degree factor
    // this is the same sigma as for a 2-theta list. A d* beyond 2 / lambda makes both the arcsine
    // and the root no number, which Read_List catches.
    sigma = std::sqrt(4.0f - (lambda * dstar) * (lambda * dstar)) * t * Half_Deg_To_Rad / lambda;
  } else {
    position = c / dstar;
    sigma = t * dstar * dstar / c;
  }
}

// Indexed by the list kind, so the order must follow the kinds from Two_Theta_List to Tof_List.
// The empty first entry fills index 0, which is no kind.
const char* const List_Names[] = {"", "2THETA_LIST", "D*_LIST", "Q_LIST", "D_LIST", "TOF_LIST"};

// A list: its count on the keyword line, then one value per line.
bool Read_List(std::int32_t kind, const std::string& rest, const std::vector<std::string>& lines,
               std::size_t& i, bool& error) {
  const std::string name = List_Names[kind];
  std::int32_t n = 0;
  if (!Read_Keyword_Values(lines, i, name, rest, {records::Target(n)}, error,
                           " => Error reading the number of observation in " + name))
    return false;
  if (n < 1 || n > Max_Satellites)
    return Fail(error, " => The number of observations in " + name + " must lie between 1 and " +
                           std::to_string(Max_Satellites));
  // The values wait in local arrays until the whole list has been read, so a list that ends early
  // or holds a bad value leaves Sat as it was. line_of remembers each value's line for the message
  // about impossible reflections.
  std::array<float, Max_Satellites> raw{};
  std::array<std::size_t, Max_Satellites> line_of{};
  for (std::int32_t k = 0; k < n; ++k) {
    if (i + 1 >= lines.size())
      return Fail(error, " => " + name + " ends before its observation " + std::to_string(k + 1));
    // The caller's line index moves along with the values. On return it stands on the last value,
    // and the caller's own loop step goes on to the line after the list.
    ++i;
    if (!Read_Keyword_Values(lines, i, "observation " + std::to_string(k + 1) + " of " + name, lines[i],
                             {records::Target(raw[static_cast<std::size_t>(k)])}, error,
                             " => Error reading observation " + std::to_string(k + 1) + " of " + name +
                                 " (line " + std::to_string(i + 1) + ")"))
      return false;
    line_of[static_cast<std::size_t>(k)] = i + 1;
  }
  // Sat must run with d* ascending, because Search_Kvectors takes the last entry as the largest
  // d*. Q, d* and 2-theta grow with d*, while d and time of flight fall. Only the two ends are
  // compared, so the list has to run one way. A D_LIST of 1, 2, 4 is turned round to 4, 2, 1,
  // giving d* 0.25, 0.5, 1.
  const bool increasing_dstar = kind == Two_Theta_List || kind == Dstar_List || kind == Q_List;
  const bool reverse = increasing_dstar ? raw[0] > raw[static_cast<std::size_t>(n - 1)]
                                        : raw[static_cast<std::size_t>(n - 1)] > raw[0];
  if (reverse) {
    std::reverse(raw.begin(), raw.begin() + n);
    // The line numbers are turned round with the values; otherwise a message would name the line
    // of another observation.
    std::reverse(line_of.begin(), line_of.begin() + n);
  }
  Settings.list_kind = kind;
  Sat.n = n;
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    Sat.raw[k] = raw[k];
    Convert(kind, raw[k], Sat.dstar[k], Sat.position[k], Sat.sigma[k]);
    // A value of no reflection (a d of 0, a 2-theta outside 0 to 180
    // degrees, a d* the wavelength cannot reach, a d longer than any cell
    // edge the search takes) would poison the search.
    const bool angle = kind != Two_Theta_List || (raw[k] > 0.0f && raw[k] < 180.0f);
    // The 2-theta range needs its own test because the sine of an angle beyond 180 degrees can
    // still give a finite d*. The lower limit of d* is 1 / 10000 = 0.0001, and the negated
    // comparisons also refuse values that are no numbers.
    if (!angle || !(Sat.dstar[k] >= 1.0f / Max_Cell_Edge) || !std::isfinite(Sat.dstar[k]) ||
        !std::isfinite(Sat.position[k]) || !(Sat.sigma[k] >= 0.0f) || !std::isfinite(Sat.sigma[k]))
      return Fail(error, " => " + Input_File + ", line " + std::to_string(line_of[k]) + ": observation " +
                             std::to_string(k + 1) + " of " + name + " (field 1), " +
                             vdl::Trimmed(records::Write_List({raw[k]}), vdl::Trim::Both) +
                             ", is no reflection of the instrument (a d-spacing up to 10000 A)");
  }
  return true;
}

// Called as the last step of a successful read, because it prints Rexp, the lattice and the
// satellites in their final order. Most of it goes to the result file alone; the expected R-factor
// and the closing line also go to the screen.
void Write_Header() {
  const Search_Settings& s = Settings;
  File("(/,/,A,/,A,/,A,/,A,/,/,A,A)", {"   *********************************************",
                                       "   *            PROGRAM WAVEFIND               *",
                                       "   *********************************************",
                                       vdl::Padded("   Quandrel Suite, propagation-vector search", 50),
                                       " => Title: ", vdl::Padded(s.title, Title_Length)});
  File("(A,I5)", {" => NO. of observations:", Sat.n});
  if (s.cw) File("(A,F8.4)", {" => Angular tolerance (degrees 2theta):", s.tolerance});
  if (s.tof) File("(A,F12.4)", {" => TOF tolerance (micro-seconds):", s.tolerance});
  File("(A,/,3(A,F10.4),/,3(A,F10.4))",
       {" => Cell parameters", "              a=", s.cell[0], "    b=", s.cell[1], "      c=", s.cell[2],
        "          alpha=", s.cell[3], " beta=", s.cell[4], "  gamma=", s.cell[5]});
  if (s.cw) File("(A,F8.5)", {"     Wavelength=", s.wavelength});
  if (s.tof) File("(A,F12.3)", {"     TOF = dtt1 * d,  dtt1=", s.dtt1});
  File("(/,A,I2)", {" => Number of solutions to be retained: ", s.nsol});
  File("(A)", {" => Input superstructure reflections:"});
  File("(/,A)", {s.cw ? "     2*Theta      Dstar      Error(Dstar)"
                      : "             TOF       Dstar      Error(Dstar)"});
  // The number at the end of each row counts the satellites by ascending d*, which is the reverse
  // of the input order when Read_List has turned the list round.
  for (std::int32_t i = 0; i < Sat.n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    File(s.cw ? "(5X,F7.3,2(4X,F7.4),I5)" : "(5X,F12.3,2(4X,F7.4),I5)",
         {Sat.position[k], Sat.dstar[k], Sat.sigma[k], i + 1});
  }
  File("(/,A)", {" => The R_factor used below is defined as:"});
  File("(A,A)", {"    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]", "    S=2sin(Theta)/Lambda=1/d"});
  File("(A,I3,A)", {"    (where the sum is extended to", Sat.n, " terms)"});
  Both("(A,F10.4)", {" => The expected maximum R-factor for a solution is: ", Rexp});
  File("(/,2(A,I2))", {" => Lattice = ", s.lattice, " => Harmonic index = ", s.harmonic});
  static const char* const Lattices[] = {"",
                                         " => Primitive lattice",
                                         " => Rhombohedral lattice on hexagonal indices",
                                         " => F-Centered lattice",
                                         " => I-Centered lattice",
                                         " => C-Centered lattice",
                                         " => A-Centered lattice",
                                         " => B-Centered lattice"};
  // The lattice number indexes this table directly, so it must stay within 1 to 7, the same codes
  // that the SPGR line sets and that Allowed tests.
  File("(A)", {Lattices[s.lattice]});
  if (!s.commensurate) {
    const auto& r = s.k_range;
    File("(/,A)", {" => Propagation vector to be searched between:"});
    File("(A,2F8.4,A)", {"     (Kxmin, Kxmax) =  (", r[0], r[1], ")"});
    File("(A,2F8.4,A)", {"     (Kymin, Kymax) =  (", r[2], r[3], ")"});
    File("(A,2F8.4,A,/)", {"     (Kzmin, Kzmax) =  (", r[4], r[5], ")"});
  }
  Both("(/,A,/)", {" => Writing partial results ..."});
}

// The grid of general k-vectors that the search walks, checked before it
// starts: each axis divided into steps that the reals there can tell apart,
// and no more points than the search counts. The K_DIV line (else the
// K_RANGE line, else the defaults) is named when it is refused.
bool Grid_Fits(const std::vector<std::string>& lines, std::size_t range_line, std::size_t div_line,
               bool& error) {
  const Search_Settings& s = Settings;
  // Line numbers are kept from 1, so 0 can mean that the keyword was absent. K_DIV is named first
  // because the number of divisions is what the user would lower.
  const std::size_t named = div_line != 0 ? div_line : range_line;
  const std::string where = named != 0 ? " (line " + std::to_string(named) + ": " +
                                             vdl::Trimmed(lines[named - 1], vdl::Trim::Both) + ")"
                                       : std::string(" (the default K_RANGE and K_DIV)");
  double points = 1.0;
  for (std::size_t a = 0; a < 3; ++a) {
    const float low = s.k_range[2 * a], high = s.k_range[2 * a + 1];
    const float width = high - low;
    // An axis narrower than 1e-6, or one whose limits are reversed, counts as a single point and
    // isn't multiplied in. Search_Kvectors uses the same limit for its steps, and the two must
    // agree for the point count to hold.
    if (width < 1.0e-6f) continue;
    // Reals lie further apart as they grow, so the spacing is taken at the end farther from zero,
    // where it is widest. For 0 to 1 it is 2^-23, about 1.19e-7, which allows at most 8388608
    // divisions.
    const float far = std::max(std::abs(low), std::abs(high));
    const double spacing = static_cast<double>(std::nextafter(far, INFINITY)) - far;
    const double most = std::floor(static_cast<double>(width) / spacing);
    if (static_cast<double>(s.divisions[a]) > most)
      return Fail(error, " => " + std::to_string(s.divisions[a]) + " divisions of K" + "xyz"[a] + " from " +
                             vdl::Trimmed(records::Write_List({low}), vdl::Trim::Both) + " to " +
                             vdl::Trimmed(records::Write_List({high}), vdl::Trim::Both) +
                             " make steps finer than the reals there: at most " +
                             std::to_string(static_cast<std::int64_t>(most)) + " can be told apart" + where);
    // A range cut into n divisions has n + 1 points. The product is kept as a double so that it
    // can pass the 32-bit limit and be compared with it: 1289 divisions on each axis make 1290^3 =
    // 2146689000 points and fit, while 1290 divisions make 2151685171 and don't.
    points *= static_cast<double>(s.divisions[a]) + 1.0;
  }
  const double most_points = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  if (points > most_points)
    return Fail(error, " => The grid of k-vectors holds " + records::Formatted_Text("(es10.3)", {points}) +
                           " points, more than the " +
                           std::to_string(std::numeric_limits<std::int32_t>::max()) +
                           " a search counts: give fewer divisions" + where);
  return true;
}

}  // namespace

// The CWTOL or TOFTOL line i: the wavelength or DIFC and the tolerance
// into the settings; false (error set) when its values do not read or give
// no positions.
bool Read_Tolerance(const std::vector<std::string>& lines, std::size_t i, const std::string& keyword,
                    const std::string& rest, bool& error) {
  Search_Settings& s = Settings;
  const bool cw = keyword == "CWTOL";
  float a = 0.0f, t = 0.0f;
  // The tolerance may be left out; a value that is no number may not.
  const std::string what = " => Error reading the values of " + keyword;
  // A trial read of both values tells a missing tolerance, which ends the line early, from one
  // that can't be read. The values are then read again through Read_Keyword_Values, which prints
  // the message and refuses leftovers. Without a tolerance, 0.3 degrees or 20 microseconds is
  // taken.
  if (vdl::strings::Read_Line_Values(rest, {records::Target(a), t}).status == records::End_Of_File) {
    if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(a)}, error, what)) return false;
    t = cw ? 0.3f : 20.0f;
  } else if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(a), t}, error, what)) {
    return false;
  }
  // A wavelength or a time-of-flight constant outside what an instrument
  // uses leaves the positions of the search no numbers.
  if (!(a >= 1.0e-3f && a <= (cw ? 1.0e3f : 1.0e7f)))
    return Fail(error, " => " + Input_File + ", line " + std::to_string(i + 1) + ": field 1 of " + keyword +
                           ", '" + vdl::strings::Failed_Word(As_Written(lines[i], rest), 0) + "', is no " +
                           (cw ? "wavelength (from 0.001 to 1000 A)"
                               : "DTT1 (from 0.001 to 1e7 microseconds per A)"));
  (cw ? s.wavelength : s.dtt1) = a;
  s.tolerance = t;
  s.cw = cw;
  s.tof = !cw;
  return true;
}

// Reads the file in one pass, line by line, then makes the checks that need the whole file, sets
// Rexp and R_Threshold and writes the header. On failure it returns at once with the message shown
// and error set; Settings and Sat may then be partly filled, and the caller must not start the
// search.
void Read_Sat_File(bool& error) {
  error = false;
  Search_Settings& s = Settings;
  // Only the settings copied here go back to their defaults. The cell, the k range, the divisions,
  // the commensurate flag and the output flags keep what they held until a line of the file sets
  // them; for the cell, cell_read insists on such a line.
  const Search_Settings fresh;
  s.title = fresh.title;
  s.list_kind = fresh.list_kind;
  s.nsol = fresh.nsol;
  s.wavelength = fresh.wavelength;
  s.cw = fresh.cw;
  s.tof = fresh.tof;
  s.harmonic = fresh.harmonic;
  s.lattice = fresh.lattice;
  s.tolerance = fresh.tolerance;
  Sat = Sat_Observations{};
  std::vector<std::string> lines;
  if (const std::string why = records::Read_Text_Lines_Reason(Input_File, lines); !why.empty()) {
    Fail(error, records::File_Exists(Input_File) ? " => The file " + Input_File + " cannot be read: " + why
                                                 : " => Warning! ... File: " + Input_File + ", not found! ");
    return;
  }
  // Every line whole, however long: a value at its end is never lost.
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k] = std::string(vdl::Used(vdl::strings::Free_Format_Line(lines[k], k == 0)));
  if (lines.empty()) {
    Fail(error, " => The file " + Input_File + " contains nothing");
    return;
  }
  // A keyword that sets one thing stands once: given twice, the second
  // would replace the first without a word.
  if (const std::string twice = vdl::strings::Repeated_Keyword(Input_File, lines, {Once_Key});
      !twice.empty()) {
    Fail(error, twice);
    return;
  }
  bool cell_read = false, list_read = false;
  std::size_t range_line = 0, div_line = 0, list_line = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Keywords are recognised in either case because they are compared in a copy in capitals. The
    // line in lines stays as written, for the messages that quote it.
    std::string line = vdl::strings::Upper_Copy(lines[i]);
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    const std::size_t blank = line.find(' ');
    const std::string keyword = vdl::Fit(line.substr(0, blank), Keyword_Length);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (keyword == "TITLE") {
      s.title = rest.empty() ? " " : rest;
    } else if (keyword == "SPGR") {
      const std::size_t k = rest.find_first_not_of(' ');
      const char c = k == std::string::npos ? ' ' : rest[k];
      // The place of the letter in this string plus 1 is the lattice number, so I, at index 3,
      // gives 4. Only the first letter of the symbol counts, and an unlisted letter leaves the
      // lattice as it was.
      const std::string codes = "PRFICAB";
      if (const std::size_t at = codes.find(c); at != std::string::npos && c != ' ')
        s.lattice = static_cast<std::int32_t>(at) + 1;
    } else if (keyword == "LONG-OUTPUT") {
      s.long_output = true;
      s.short_output = false;
    } else if (keyword == "NO-OUTPUT") {
      s.long_output = s.short_output = false;
    } else if (keyword == "SHORT-OUTPUT") {
      s.long_output = false;
      s.short_output = true;
    } else if (keyword == "NSOL") {
      std::int32_t n = 10;
      if (vdl::Trimmed(rest, vdl::Trim::Both).empty())
        n = 10;
      else if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(n)}, error,
                                    " => Error reading the NSOL value"))
        return;
      // The lower limit matters beyond the listing: nsol is the size of Best_Solutions, and
      // New_Best and Final_Listing use its first entry without asking whether there is one. A bare
      // NSOL keeps 10 solutions.
      if (n < 1 || n > Max_Solutions)
        return (void)Fail(error, " => NSOL must lie between 1 and " + std::to_string(Max_Solutions));
      s.nsol = n;
    } else if (keyword == "K_COMMENSURATE") {
      s.commensurate = true;
    } else if (keyword == "CWTOL" || keyword == "TOFTOL") {
      if (!Read_Tolerance(lines, i, keyword, rest, error)) return;
    } else if (keyword == "CELL") {
      auto& c = s.cell;
      if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(c[0]), c[1], c[2], c[3], c[4], c[5]},
                               error, " => Error reading the cell parameters"))
        return;
      if (const std::string fault = Cell_Fault(c, As_Written(lines[i], rest)); !fault.empty())
        return (void)Fail(error, " => " + Input_File + ", line " + std::to_string(i + 1) +
                                     ": the CELL values form no cell (lengths from 0.01 to 10000 A, "
                                     "angles within 0..180 degrees that close a cell): " +
                                     fault);
      cell_read = true;
    } else if (keyword == "HARMONIC") {
      if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(s.harmonic)}, error,
                               " => Error reading the HARMONIC value"))
        return;
    } else if (keyword == "K_RANGE") {
      auto& r = s.k_range;
      if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(r[0]), r[1], r[2], r[3], r[4], r[5]},
                               error, " => Error reading the k-vectors range values"))
        return;
      if (const std::string fault = K_Range_Fault(r, As_Written(lines[i], rest)); !fault.empty())
        return (void)Fail(error, " => " + Input_File + ", line " + std::to_string(i + 1) + ": " + fault);
      range_line = i + 1;
    } else if (keyword == "K_DIV") {
      auto& d = s.divisions;
      if (!Read_Keyword_Values(lines, i, keyword, rest, {records::Target(d[0]), d[1], d[2]}, error,
                               " => Error reading number of divisions of k-vector ranges"))
        return;
      if (d[0] < 1 || d[1] < 1 || d[2] < 1)
        return (void)Fail(error, " => The divisions of K_DIV must be at least 1");
      div_line = i + 1;
    } else if (!vdl::strings::Near_Keyword(keyword, Sat_Keywords).empty()) {
      return (void)Fail(error, vdl::strings::Unknown_Keyword(Input_File, static_cast<std::int32_t>(i + 1),
                                                             keyword, Sat_Keywords));
    } else if (float value = 0.0f; vdl::strings::Read_One_Value(vdl::Trimmed(keyword, vdl::Trim::Trailing),
                                                                records::Target(value))) {
      // A value where a keyword stands is one more than a list's count
      // (an observation given twice), never a note passed over.
      return (void)Fail(error, " => " + Input_File + ", line " + std::to_string(i + 1) + ": the value " +
                                   vdl::Trimmed(keyword, vdl::Trim::Trailing) +
                                   " stands where a keyword is expected" +
                                   (list_line > 0 ? ": the list of line " + std::to_string(list_line) +
                                                        " holds more values than its count"
                                                  : std::string()));
    } else {
      // A line that matches none of the names is passed over as a note. Read_List moves i past the
      // values it takes, so they are never looked at as keywords; a second list replaces the first
      // in Sat.
      for (std::int32_t kind = Two_Theta_List; kind <= Tof_List; ++kind) {
        if (keyword != List_Names[kind]) continue;
        list_line = i + 1;
        if (!Read_List(kind, rest, lines, i, error)) return;
        list_read = true;
      }
    }
  }
  if (!cell_read) return (void)Fail(error, " => No unit cell parameters have been provided!");
  if (!list_read) return (void)Fail(error, " => No list of satellite peak positions has been provided!");
  // The grid can be checked only after the last line, since K_RANGE and K_DIV may come in either
  // order and either may be missing. A commensurate search walks no grid and needs no check.
  if (!s.commensurate && !Grid_Fits(lines, range_line, div_line, error)) return;
  // Rexp is the R-factor of a solution in which each satellite is off by exactly its sigma.
  // Satellites at 0.1 and 0.2, both with sigma 0.001, give 100 * (0.01 + 0.005) = 1.5, and the
  // threshold is twice that, 3.
  float sum = 0.0f;
  for (std::size_t k = 0; k < static_cast<std::size_t>(Sat.n); ++k) sum += Sat.sigma[k] / Sat.dstar[k];
  Rexp = 100.0f * sum;
  // Positions so close to the origin that their relative errors pass the
  // range of a real leave no R-factor to compare with.
  if (!std::isfinite(2.0f * Rexp))
    return (void)Fail(error, " => The errors of the satellite positions give no finite expected R-factor");
  R_Threshold = 2.0f * Rexp;
  Write_Header();
}

// Takes j from 1 to N_Special without checking it. Probable_Special stores this number and
// Final_Listing turns it back into the vector, so the result depends on the order of the rows,
// also where two rows reach the same R-factor.
std::array<float, 3> Special_Kvector(std::int32_t j) {
  constexpr float T = 0.33333f, W = 0.66667f;
  static constexpr std::array<std::array<float, 3>, N_Special> Table = {{
      {0, 0, 0},
      {0.5f, 0, 0},
      {0, 0.5f, 0},
      {0, 0, 0.5f},
      {0.5f, 0.5f, 0},
      {0.5f, 0, 0.5f},
      {0, 0.5f, 0.5f},
      {0.5f, 0.5f, 0.5f},
      {0.25f, 0, 0},
      {0, 0.25f, 0},
      {0, 0, 0.25f},
      {0.25f, 0.25f, 0},
      {0.25f, 0, 0.25f},
      {0, 0.25f, 0.25f},
      {0.25f, 0.25f, 0.25f},
      {0.5f, 0.25f, 0.25f},
      {0.25f, 0.5f, 0.25f},
      {0.25f, 0.25f, 0.5f},
      {0.5f, 0.5f, 0.25f},
      {0.25f, 0.5f, 0.5f},
      {0.5f, 0.25f, 0.5f},
      {0.5f, 0, 0.25f},
      {0, 0.5f, 0.25f},
      {0.5f, 0.25f, 0},
      {0, 0.25f, 0.5f},
      {0.25f, 0, 0.5f},
      {0.25f, 0.5f, 0},
      {1.5f, 0, 0},
      {0, 1.5f, 0},
      {0, 0, 1.5f},
      {1, 0, 0},
      {0, 1, 0},
      {0, 0, 1},
      {T, 0, 0},
      {0, T, 0},
      {0, 0, T},
      {T, T, 0},
      {T, 0, T},
      {0, T, T},
      {T, T, T},
      {T, W, 0},
      {W, T, 0},
      {W, W, 0},
      {W, 0, W},
      {0, W, W},
      {W, T, W},
      {W, W, T},
      {T, W, W},
      {0.125f, 0, 0},
      {0, 0.125f, 0},
      {0, 0, 0.125f},
      {0.125f, 0.125f, 0},
      {0.125f, 0, 0.125f},
      {0, 0.125f, 0.125f},
      {0.125f, 0.125f, 0.125f},
      {0.125f, 0.25f, 0},
      {0.125f, 0, 0.25f},
      {0, 0.125f, 0.25f},
      {0.25f, 0.125f, 0},
      {0.25f, 0, 0.125f},
      {0, 0.25f, 0.125f},
      {0.25f, 0.25f, 0.125f},
      {0.25f, 0.125f, 0.25f},
      {0.125f, 0.25f, 0.25f},
      {0.125f, 0.25f, 0.125f},
      {0.125f, 0.125f, 0.25f},
      {0, 0.5f, 0.125f},
      {0.5f, 0, 0.125f},
      {0.5f, 0.125f, 0},
      {0, 0.125f, 0.5f},
      {0.125f, 0, 0.5f},
      {0.125f, 0.5f, 0},
      {0.125f, 0.5f, 0.5f},
      {0.5f, 0.125f, 0.5f},
      {0.5f, 0.5f, 0.125f},
      {0.5f, 0.125f, 0.125f},
      {0.125f, 0.5f, 0.125f},
      {0.125f, 0.125f, 0.5f},
      {T, 0.5f, 0},
      {T, 0, 0.5f},
      {0, T, 0.5f},
      {0.5f, T, 0},
      {0.5f, 0, T},
      {0, 0.5f, T},
      {0.5f, T, 0.5f},
      {0.5f, 0.5f, T},
      {T, 0.5f, 0.5f},
      {T, 0.5f, T},
      {T, T, 0.5f},
      {0.5f, T, T},
  }};
  return Table[static_cast<std::size_t>(j - 1)];
}

namespace {

// The state of one search.
struct Search_State {
  // The reciprocal metric, in 1/A^2, filled once by Search_Kvectors before the first call of
  // Dstar. For axes at right angles g11 is 1 / a^2 and the mixed terms vanish.
  float g11 = 0, g22 = 0, g33 = 0, g12 = 0, g13 = 0, g23 = 0;
  // parents and parent_hkl run in parallel: the same index is the same reflection, as reals for
  // the distances and as integers for the listing. They don't change once the search begins.
  std::vector<std::array<float, 3>> parents;  // h, k, l as reals
  std::vector<std::array<std::int32_t, 3>> parent_hkl;
  // The first parents.size() entries belong to k itself and the next equally many to its harmonic.
  // The candidate arrays refer to these entries by numbers counted from 1.
  std::vector<float> calc;  // d*calc, 1..M in [0..M-1]
  std::int32_t m = 0;
  std::array<std::int32_t, Max_Satellites> count{};
  std::array<std::array<std::int32_t, Max_Candidates>, Max_Satellites> candidates{};
  std::array<float, Max_Satellites> closest{};  // the least |dstar - d*calc| of each satellite
  // The snapshot of the best solution.
  std::array<std::int32_t, Max_Satellites> best_count{};
  std::array<std::array<std::int32_t, Max_Candidates>, Max_Satellites> best_candidates{};
  std::vector<float> best_calc;
  // Starts at 30, so a k-vector with a larger R-factor never becomes the best one, and no snapshot
  // is taken of it.
  float r_best = 30.0f;
  // Counts the k-vectors that index all the satellites, whatever their R-factor; Accepted counts
  // those that also pass R_Threshold.
  std::int32_t s = 0;
  float probable_r = 0.0f;
};

// The mixed terms count twice because the metric is symmetric. With right angles and a = 10, g11
// is 0.01, and the reflection (1,0,0) less k = (0.25,0,0) lies at sqrt(0.01 * 0.75^2) = 0.075.
float Dstar(const Search_State& st, float x1, float x2, float x3) {
  return std::sqrt(st.g11 * x1 * x1 + st.g22 * x2 * x2 + st.g33 * x3 * x3 + 2.0f * st.g12 * x1 * x2 +
                   2.0f * st.g13 * x1 * x3 + 2.0f * st.g23 * x2 * x3);
}

// The conditions test a remainder against zero, which also holds for negative sums, where the
// remainder in C++ may be negative. Numbers outside 2 to 7 allow each reflection, as the primitive
// lattice does.
bool Allowed(std::int32_t lattice, std::int32_t h, std::int32_t k, std::int32_t l) {
  switch (lattice) {
    case 2: return (-h + k + l) % 3 == 0;
    case 3: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
    case 4: return (h + k + l) % 2 == 0;
    case 5: return (h + k) % 2 == 0;
    case 6: return (k + l) % 2 == 0;
    case 7: return (h + l) % 2 == 0;
    default: return true;
  }
}

// Only H - k is calculated. H + k has the same length as -H - k, and -H is in the parents' box
// too, which lies evenly about the origin. The calc array must already have room for two entries
// per parent. st.m tells Index_Satellites how many are valid this time.
void Satellites(Search_State& st, const std::array<float, 3>& k, bool with_harmonic) {
  const auto p = st.parents.size();
  const std::int32_t n = Settings.harmonic;
  st.m = static_cast<std::int32_t>(with_harmonic && n != 0 ? 2 * p : p);
  for (std::size_t e = 0; e < p; ++e) {
    const auto& h = st.parents[e];
    st.calc[e] = Dstar(st, h[0] - k[0], h[1] - k[1], h[2] - k[2]);
  }
  if (st.m > static_cast<std::int32_t>(p)) {
    const float fn = static_cast<float>(n);
    for (std::size_t e = 0; e < p; ++e) {
      const auto& h = st.parents[e];
      st.calc[p + e] = Dstar(st, h[0] - fn * k[0], h[1] - fn * k[1], h[2] - fn * k[2]);
    }
  }
}

// Every satellite within its sigma of some calculated one: the first 24
// candidates of each are kept, and the closest of all of them.
bool Index_Satellites(Search_State& st) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(Sat.n); ++i) {
    const float d = Sat.dstar[i], sg = Sat.sigma[i];
    std::int32_t c = 0;
    // The value -1 marks that no candidate has been met yet; a true difference can't be negative,
    // so an exact hit of 0 isn't mistaken for it.
    float best = -1.0f;
    for (std::int32_t e = 0; e < st.m; ++e) {
      const float diff = std::abs(st.calc[static_cast<std::size_t>(e)] - d);
      if (diff > sg) continue;
      // The count stops at Max_Candidates, but the closest distance goes on being updated, so a
      // full list doesn't spoil the R-factor.
      if (c < Max_Candidates) st.candidates[i][static_cast<std::size_t>(c++)] = e + 1;
      if (best < 0.0f || diff < best) best = diff;
    }
    st.count[i] = c;
    st.closest[i] = best;
    // The first satellite without a candidate rejects the k-vector and saves the remaining
    // comparisons. The counts and distances of the later satellites then still belong to an
    // earlier k-vector, so they may be read only after a true return.
    if (c == 0) return false;
  }
  return true;
}

// Valid only right after Index_Satellites has returned true. The sum isn't divided by the number
// of satellites, in the same way as Rexp, so the two can be compared. Each distance is at most its
// sigma, which keeps the result within Rexp apart from rounding.
float Calc_Sat_Rfactor(const Search_State& st) {
  float r = 0.0f;
  for (std::size_t i = 0; i < static_cast<std::size_t>(Sat.n); ++i) r += st.closest[i] / Sat.dstar[i];
  return 100.0f * r;
}

// Moves the list down by one, which drops its last entry, and puts the new solution first. The
// candidates and calculated values are copied in the same step, because Final_Listing pairs them
// with the first entry, and st is overwritten by the next k-vector.
void New_Best(Search_State& st, const std::array<float, 3>& k, float r) {
  st.r_best = r;
  auto& list = Best_Solutions;
  if (list.size() > 1) std::move_backward(list.begin(), list.end() - 1, list.end());
  list[0] = {k, r};
  st.best_count = st.count;
  st.best_candidates = st.candidates;
  st.best_calc.assign(st.calc.begin(), st.calc.begin() + st.m);
}

// Starts at the second entry, since the first belongs to New_Best and its snapshot. The comparison
// is strict, so among equal R-factors the earlier solution stays ahead. A solution no better than
// the last entry is dropped, and with nsol 1 nothing is stored here.
void By_Position(const std::array<float, 3>& k, float r) {
  auto& list = Best_Solutions;
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i].r > r) {
      std::move_backward(list.begin() + static_cast<std::ptrdiff_t>(i), list.end() - 1, list.end());
      list[i] = {k, r};
      return;
    }
  }
}

void Final_Listing(const Search_State& st) {
  const Search_Settings& s = Settings;
  // Without an accepted solution there is neither a first entry worth printing nor a snapshot, so
  // the rest must not run.
  if (Accepted == 0) {
    Both("(A,F12.4)", {" => No solution found within the given tolerance: Error <", s.tolerance});
    return;
  }
  Both("(/,2(A,I2),A)", {" => List of the best ", s.nsol, " solutions for ", Sat.n, " satellites"});
  Both("(/,A)", {"       Kx          Ky          Kz         R-factor "});
  for (const Solution& e : Best_Solutions) {
    // The entries stand in order of rising R-factor, so the first one above 29 ends the list;
    // entries that were never filled are meant to stop it here too.
    if (e.r > 29.0f) break;
    Both("(3F12.6,F14.6)", {e.k[0], e.k[1], e.k[2], e.r});
  }
  // The special vector is reported with its own R-factor even if the general grid has since found
  // a better solution, because New_Best doesn't touch either value.
  if (Probable_Special > 0) {
    const auto ks = Special_Kvector(Probable_Special);
    Both("(/,A,3F8.4,A)", {" => A probable solution is the special kvector ks =(", ks[0], ks[1], ks[2], ")"});
    Both("(A,F12.4,/)", {" => The corresponding R-factor is: ", st.probable_r});
  }
  const auto& k = Best_Solutions[0].k;
  File("(/,A,/)", {" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:"});
  File("(3(4X,A,F7.4),/)", {"   Kx=", k[0], "Ky=", k[1], "Kz=", k[2]});
  if (s.cw) {
    File("(A,/,A)", {"     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ",
                     "     " + std::string(73, '-') + " "});
  } else {
    File("(A,/,A)", {"     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ",
                     "     " + std::string(77, '-') + " "});
  }
  const auto p = static_cast<std::int32_t>(st.parents.size());
  for (std::size_t i = 0; i < static_cast<std::size_t>(Sat.n); ++i) {
    const std::int32_t c = st.best_count[i];
    if (c < 1) continue;
    const std::int32_t e = st.best_candidates[i][static_cast<std::size_t>(c - 1)];
    // Entries above the number of parents are harmonics of the same parents in the same order.
    // With 100 parents, entry 130 is parent 30 taken with the harmonic, and entry 30 is that
    // parent with k itself.
    const std::int32_t parent = e > p ? e - p : e;
    const std::int32_t order = e > p ? s.harmonic : 1;
    const auto& h = st.parent_hkl[static_cast<std::size_t>(parent - 1)];
    const float dc = st.best_calc[static_cast<std::size_t>(e - 1)];
    if (s.cw) {
      // The factor is 360 / pi, which takes theta in radians to 2-theta in degrees. With a
      // wavelength of 1.54 and d* 0.1, the arcsine of 0.077 gives 8.832 degrees.
      const float tc = std::asin(s.wavelength * dc / 2.0f) * 114.59156f;
      File("(3X,3I3,I4,5(4X,F8.4))",
           {h[0], h[1], h[2], order, dc, Sat.dstar[i], tc, Sat.position[i], Sat.position[i] - tc});
    } else {
      const float tc = s.dtt1 / dc;
      File("(3X,3I3,I4,2(4X,F8.4),3(2X,F12.3))",
           {h[0], h[1], h[2], order, dc, Sat.dstar[i], tc, Sat.position[i], Sat.position[i] - tc});
    }
  }
  File("(/,A,F8.4,A)", {" =>  Best R-factor:", st.r_best, " %  for propagation vector: "});
  File("(A,3F8.4,A)", {"                                   k  = (", k[0], k[1], k[2], ") "});
  if (s.harmonic != 0) {
    const auto fn = static_cast<float>(s.harmonic);
    File("(A,I2,A,3F8.4,A)",
         {"     and its harmonic of order ", s.harmonic, ", kn = (", fn * k[0], fn * k[1], fn * k[2], ") "});
  }
}

}  // namespace

// Builds the metric and the parents, tries the special k-vectors and then, unless the search is
// commensurate, the grid. Both loops take the same path: Satellites, Index_Satellites,
// Calc_Sat_Rfactor, then New_Best or By_Position. Needs Settings, Sat and R_Threshold from a
// successful Read_Sat_File.
void Search_Kvectors() {
  const Search_Settings& s = Settings;
  Search_State st;
  const float a = s.cell[0], b = s.cell[1], c = s.cell[2];
  const float ca = std::cos(s.cell[3] * Deg_To_Rad), cb = std::cos(s.cell[4] * Deg_To_Rad),
              cg = std::cos(s.cell[5] * Deg_To_Rad);
  const float sa = std::sin(s.cell[3] * Deg_To_Rad), sb = std::sin(s.cell[4] * Deg_To_Rad),
              sgm = std::sin(s.cell[5] * Deg_To_Rad);
  // The squared volume of the cell with unit edges. It divides each term of the metric and must be
  // above zero, which Forms_A_Cell has tested when the CELL line was read.
  const float kk = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float v = a * b * c * std::sqrt(kk);
  st.g11 = sa * sa / (a * a * kk);
  st.g22 = sb * sb / (b * b * kk);
  st.g33 = sgm * sgm / (c * c * kk);
  st.g12 = (ca * cb - cg) / (a * b * kk);
  st.g13 = (ca * cg - cb) / (a * c * kk);
  st.g23 = (cb * cg - ca) / (b * c * kk);
  const float q = Sat.dstar[static_cast<std::size_t>(Sat.n - 1)];
  const float cas = (cb * cg - ca) / (sb * sgm), cbs = (ca * cg - cb) / (sa * sgm),
              cgs = (ca * cb - cg) / (sa * sb);
  // The absolute value keeps a root from becoming no number when rounding pushes a squared cosine
  // slightly above 1.
  const float sas = std::sqrt(std::abs(1.0f - cas * cas)), sbs = std::sqrt(std::abs(1.0f - cbs * cbs)),
              sgs = std::sqrt(std::abs(1.0f - cgs * cgs));
  const float la = sgm * b * c / v, lb = sb * a * c / v, lc = sa * a * b / v;
  // Bounds past the parents' room are cut (the list holds 50000 at most).
  const auto trunc = [](float x) {
    // The clamp comes before the cast because converting a real outside the range of the integer
    // is undefined. It lets a value that is no number through, so that case is taken first and
    // gives 0.
    return std::isnan(x) ? 0 : static_cast<std::int32_t>(std::clamp(x, -1000.0f, 1000.0f));
  };
  // A satellite |H - k| within Q needs parents up to Q plus the reach of k
  // along each axis: the box of Q alone misses H = (1,0,0) for k = (0.2,0,0)
  // when Q is below a*.
  const auto reach = [&](std::size_t axis) {
    // A range within -0.5 to 0.5 leaves 0.66667 as the farthest, which truncates to 0 and gives a
    // reach of 1. A range that touches 1 or -1 gives 2.
    const float far = std::max({std::abs(s.k_range[2 * axis]), std::abs(s.k_range[2 * axis + 1]), 0.66667f});
    return 1 + trunc(far);
  };
  const std::int32_t hmax = std::max(trunc(q * sbs / la), trunc(q * sgs / la)) + reach(0);
  const std::int32_t kmax = std::max(trunc(q * sas / lb), trunc(q * sgs / lb)) + reach(1);
  const std::int32_t lmax = std::max(trunc(q * sas / lc), trunc(q * sbs / lc)) + reach(2);
  File("(/,A,3I3)", {" => Calculated H,K,L(MAX) =", hmax, kmax, lmax});
  // Each loop tests the room again, so that reaching Max_Parents ends all three and not only the
  // innermost. As h rises in the outer loop, the reflections cut off are those with the highest h.
  for (std::int32_t h = -hmax; h <= hmax && st.parents.size() < Max_Parents; ++h)
    for (std::int32_t k = -kmax; k <= kmax && st.parents.size() < Max_Parents; ++k)
      for (std::int32_t l = -lmax; l <= lmax && st.parents.size() < Max_Parents; ++l)
        if (Allowed(s.lattice, h, k, l)) {
          st.parents.push_back({static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)});
          st.parent_hkl.push_back({h, k, l});
        }
  File("(A,I8)",
       {" => Total number of generated parent reflections: ", static_cast<std::int32_t>(st.parents.size())});
  // Sized once, when the number of parents is final: Satellites writes by index and never enlarges
  // it. The second half is the room for the harmonic.
  st.calc.assign(2 * st.parents.size(), 0.0f);
  // By_Position overwrites an entry only if its R-factor is larger, so the entries made here count
  // on Solution's default being above that of a real solution.
  Best_Solutions.assign(static_cast<std::size_t>(s.nsol), Solution{});
  Accepted = 0;
  Probable_Special = 0;
  Screen("(A)", {" => Testing 90 internal k-vectors"});
  for (std::int32_t j = 1; j <= N_Special; ++j) {
    const auto k = Special_Kvector(j);
    // For a primitive lattice, (1,0,0) differs from (0,0,0) by a reciprocal lattice point and
    // (1.5,0,0) from (0.5,0,0) likewise. In a body-centred lattice (1,0,0) is no such point, as h
    // + k + l is odd, so there these rows are tested. The limit of 0.51 leaves the halves in.
    if (s.lattice == 1 && (k[0] > 0.51f || k[1] > 0.51f || k[2] > 0.51f)) continue;
    Satellites(st, k, false);
    if (!Index_Satellites(st)) continue;
    const float r = Calc_Sat_Rfactor(st);
    ++st.s;
    Screen("(A,I8,A,3F7.4,A,F8.4)", {"     Solution:", st.s, " k =(", k[0], k[1], k[2], ")  R-F: ", r});
    if (r > R_Threshold) continue;
    File("(A,I8,A,3F7.4,A,F8.4)",
         {"     Solution: ", st.s, "   k =(", k[0], k[1], k[2], ")    R-Factor: ", r});
    ++Accepted;
    // On an equal R-factor the later row becomes the probable special vector, while the strict
    // test that follows leaves the earlier one as best solution. This must come before New_Best,
    // which lowers r_best to r.
    if (r <= st.r_best) {
      Probable_Special = j;
      st.probable_r = r;
    }
    if (r < st.r_best) {
      New_Best(st, k, r);
    } else {
      By_Position(k, r);
    }
  }
  if (st.s > 0) {
    Both("(A)", {" => Special k-vector solutions found! "});
    if (!s.commensurate) {
      File("(A)", {"    Try these solutions before others with better R-factors!"});
      Screen("(A)", {"    Try these solutions before others with better R-factors!"});
    }
  }
  if (s.commensurate) {
    if (st.s == 0) {
      Both("(A)", {" => No solutions found! for commensurate special k-vectors"});
      Both("(A)", {"    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!"});
      return;
    }
    Final_Listing(st);
    return;
  }
  Screen("(A)", {" => End special k-vectors test ... continuing with general k-vectors"});
  const auto& rg = s.k_range;
  const float wx = rg[1] - rg[0], wy = rg[3] - rg[2], wz = rg[5] - rg[4];
  // Zero steps on an axis still give one pass of its loop, with that component held at the lower
  // limit. Three axes of 10 divisions make 11 * 11 * 11 = 1331 points.
  const std::int32_t nx = wx < 1.0e-6f ? 0 : s.divisions[0], ny = wy < 1.0e-6f ? 0 : s.divisions[1],
                     nz = wz < 1.0e-6f ? 0 : s.divisions[2];
  // Within 32 bits: the grid was checked when the file was read.
  const std::int32_t total = (nx + 1) * (ny + 1) * (nz + 1);
  Screen("(A,I12)", {" =>  Total number of points in the grid :", total});
  File("(/,A,I12)", {" =>  Total number of points in the grid :", total});
  File("(/,5X,A,I5,A,I9,A,2F8.4,A)", {"I from", 0, " to", nx, "  for (Kxmin, Kxmax) = (", rg[0], rg[1], ")"});
  File("(5X,A,I5,A,I9,A,2F8.4,A)", {"J from", 0, " to", ny, "  for (Kymin, Kymax) = (", rg[2], rg[3], ")"});
  File("(5X,A,I5,A,I9,A,2F8.4,A,/)", {"K from", 0, " to", nz, "  for (Kzmin, Kzmax) = (", rg[4], rg[5], ")"});
  std::int64_t points = 0;
  std::int32_t progress = 0;
  for (std::int32_t i = 0; i <= nx; ++i) {
    // Each component is worked out from its index and not by adding steps, so rounding doesn't
    // build up along the axis. From 0 to 0.5 in 10 divisions, index 3 gives 0.15 and index 10
    // gives the upper limit.
    const float kx = nx == 0 ? rg[0]
                             : static_cast<float>(i) * wx / static_cast<float>(s.divisions[0]) + rg[0];
    for (std::int32_t j = 0; j <= ny; ++j) {
      const float ky = ny == 0 ? rg[2]
                               : static_cast<float>(j) * wy / static_cast<float>(s.divisions[1]) + rg[2];
      for (std::int32_t l = 0; l <= nz; ++l) {
        const float kz = nz == 0 ? rg[4]
                                 : static_cast<float>(l) * wz / static_cast<float>(s.divisions[2]) + rg[4];
        const std::array<float, 3> k{kx, ky, kz};
        // Counted before any test can skip the point, so that the percentage shows how far the
        // grid has been walked and not how many points fit.
        ++points;
        Satellites(st, k, true);
        if (!Index_Satellites(st)) continue;
        const float r = Calc_Sat_Rfactor(st);
        ++st.s;
        ++progress;
        const auto percent = static_cast<float>(100.0 * static_cast<double>(points) / total);
        const auto progress_line = [&] {
          Screen("(F7.2,A,I8,A,3F7.4,2(A,F8.4))",
                 {percent, "%  S:", st.s, " k =(", kx, ky, kz, ")  R-F: ", r, "   R-best:", st.r_best});
        };
        bool record = false;
        if (s.long_output) {
          progress_line();
          record = true;
        } else if (s.short_output) {
          // Progress counts indexed k-vectors, not grid points. The 99th may be recorded in the
          // file, the 100th is shown on the screen and sets the counter back to 0, and the cycle
          // starts again. With neither output flag set, nothing is shown or recorded along the
          // way.
          if (progress == 100) {
            progress_line();
            progress = 0;
          }
          record = progress == 99;
        }
        if (r > R_Threshold) continue;
        if (record)
          File("(A,I8,A,3F7.4,A,F8.4)", {"  Solution: ", st.s, "   k =(", kx, ky, kz, ")    R-Factor: ", r});
        ++Accepted;
        // Unlike the special vectors, a grid point that equals the best R-factor takes the first
        // place, and the former best moves to second.
        if (r <= st.r_best) {
          New_Best(st, k, r);
        } else {
          By_Position(k, r);
        }
      }
    }
  }
  Final_Listing(st);
}

int Wavefind_Main(const std::vector<std::string>& args) {
  Screen("(/,/,A,/,A,/,A,/,A,/)",
         {"   *******************************************", "   *            PROGRAM WAVEFIND             *",
          "   *******************************************",
          vdl::Padded("   Quandrel Suite, k-vector search", 42)});
  const vdl::strings::Job_Arguments given = vdl::strings::Parse_Job_Arguments(args);
  const std::string& arg = given.job;
  if (arg.empty()) {
    // A blank reply takes the default name; a closed keyboard ends the run
    // before any file is written.
    std::string name;
    if (!msg::Ask_Code(" => Name of the  input file: ", name)) return 1;
    // Both names have their own default, so a blank reply to the second question gives
    // wavefind.kup whatever input file was named.
    Input_File = name.empty() ? "wavefind.sat" : name;
    if (!msg::Ask_Code(" => Name of the output file: ", name)) return 1;
    Result_File = name.empty() ? "wavefind.kup" : name;
  } else if (!given.job_parts.extension.empty()) {
    Input_File = arg;
    Result_File = vdl::strings::Job_Code(given) + ".kup";
  } else {
    // An argument without an extension names both files: "data" reads data.sat and writes
    // data.kup.
    Input_File = arg + ".sat";
    Result_File = arg + ".kup";
  }
  // The clock starts after the questions and measures processor time, covering the reading of the
  // file as well as the search.
  const std::clock_t start = std::clock();
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // The result file is opened before the input is read because Read_Sat_File ends by writing the
  // header to it.
  if (records::Open(Result_Unit, Result_File, o) != records::Ok) {
    msg::Write_Line(6, " => The result file " + Result_File + " cannot be created");
    msg::Write_Line(6, "");
    msg::Write_Line(6, " => Press <enter> to finish ");
    (void)msg::Read_Answer();
    records::Close_All();
    return 1;
  }
  bool error = false;
  Read_Sat_File(error);
  if (error) {
    // A job that cannot be read leaves no result file (an earlier one stays).
    records::Close(Result_Unit, true);
    msg::Write_Line(6, " => Some errors have been found ");
  } else {
    Search_Kvectors();
    const auto sec = static_cast<float>(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    // The times are written twice by the same statements, first to the screen and then to the
    // result file; Screen and File share a signature, so a pointer to either will do.
    for (int pass = 0; pass < 2; ++pass) {
      auto out = pass == 0 ? Screen : File;
      out("(/,A,/)", {"                  Total CPU-Time "});
      out("(A,F14.2)", {"             CPU-seconds: ", sec});
      out("(A,F14.2)", {"             CPU-minutes: ", sec / 60.0f});
      out("(A,F14.2)", {"             CPU-hours  : ", sec / 3600.0f});
    }
  }
  msg::Write_Line(6, "");
  msg::Write_Line(6, " => Press <enter> to finish ");
  (void)msg::Read_Answer();
  return msg::Report_Write_Failures(error ? 1 : 0);
}

}  // namespace wavefind::search
