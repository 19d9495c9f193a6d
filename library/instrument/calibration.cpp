// Readers of the detector calibration files.
#include "vdl/instrument/calibration.hpp"

#include <array>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::instrument {

namespace {

// Turns the calibration files of four instruments into one Detector_Calibration of angles,
// efficiencies and in-use flags. The PWK, PWM and PWN readers load the file as lines and find
// their data by line number or by keyword, while the PWP reader takes its values in sequence from
// an open unit. Each reader first clears the calibration, the error and Calibration_Loaded, then
// sizes the arrays, fills them and switches off cells by their efficiency. Calibration_Loaded
// becomes true only as the last step, so an early return leaves it false.
constexpr std::int32_t PWM_Tubes = 128;
constexpr std::int32_t PWM_Cells = 128;
constexpr std::int32_t PWN_Detectors = 9;
constexpr std::int32_t PWN_Cells = 64;
// The largest count asked of Get_Numbers: with the extra place it takes 26 of the 27 in Numbers,
// so a larger count here needs larger arrays there.
constexpr std::int32_t PWK_Counters = 25;

// Assigning a fresh object drops the name, the dimensions and the arrays together, so nothing of
// an earlier file remains when a read stops early.
void Reset(Detector_Calibration& cal) { cal = Detector_Calibration{}; }

// Gives every cell the efficiency 1 and the same flag. PWM starts with all cells off, because its
// zones switch cells on; the other readers start with all cells on.
void Allocate(Detector_Calibration& cal, std::string_view name, std::int32_t n_det, std::int32_t n_cells,
              bool active) {
  cal.name = std::string(name);
  cal.n_det = n_det;
  cal.n_cells = n_cells;
  // Widened before multiplying, so that the product is not formed in 32 bits.
  const auto n = static_cast<std::size_t>(n_det) * static_cast<std::size_t>(n_cells);
  cal.positions.assign(static_cast<std::size_t>(n_det), 0.0f);
  cal.effic.assign(n, 1.0f);
  cal.active.assign(n, active ? 1 : 0);
  cal.allocated = true;
}

// Unlike Reset, this keeps the name and the dimensions; allocated is what tells that eff and on
// have nothing to index.
void Free_Arrays(Detector_Calibration& cal) {
  cal.positions.clear();
  cal.effic.clear();
  cal.active.clear();
  cal.allocated = false;
}

// Only values below zero switch a cell off: an efficiency of exactly 0 leaves the flag as it was.
// It must run after the efficiencies are stored, and it leaves the negative value itself in place.
void Switch_Off_Negative(Detector_Calibration& cal) {
  for (std::size_t k = 0; k < cal.effic.size(); ++k)
    if (cal.effic[k] < 0.0f) cal.active[k] = 0;
}

// The numbers of a line: room for one more than a reader uses, so that a
// line holding too many shows it by its count.
struct Numbers {
  std::array<float, 27> reals{};
  std::array<std::int32_t, 27> ints{};
  std::int32_t n = 0;
  // Whether the first count numbers are whole, as the cells and detectors
  // they number are ("12.5" numbers none).
  bool Whole(std::size_t count) const {
    // Stops at the first number that is not whole, so a caller may use the ints as indices only
    // after this returned true.
    for (std::size_t k = 0; k < count; ++k)
      if (!strings::Whole_Number(reals[k], ints[k])) return false;
    return true;
  }
};

// The spans are one longer than room: with room 6, a line of seven numbers can give n = 7 and fail
// the caller's test instead of passing as six. Room may be 26 at most.
Numbers Get_Numbers(std::string_view line, std::size_t room) {
  Numbers v;
  strings::GETNUM(line, std::span<float>(v.reals.data(), room + 1),
                  std::span<std::int32_t>(v.ints.data(), room + 1), v.n);
  return v;
}

// The lines of a calibration file, each whole; false with the instrument's
// message for a missing or empty file, and the reason of one that could
// not be read (a line too long, named by its number).
bool Load_Lines(std::string_view file_name, std::string_view code, std::vector<std::string>& lines) {
  const std::string why = records::Read_Text_Lines_Reason(Used(file_name), lines);
  if (!why.empty() || lines.empty()) {
    // The reason is added only when there is one and the file exists; a missing or empty file gets
    // the plain message.
    Set_Err_Instrm_Data(" Problems reading Calibration File for " + std::string(code) + " Instrument" +
                        (why.empty() || !records::File_Exists(std::string(Used(file_name)))
                             ? std::string()
                             : ": " + std::string(Used(file_name)) + ": " + why));
    return false;
  }
  return true;
}

// The 0-based index of the first line holding the keyword; -1 without one.
std::int64_t Keyword_Line(const std::vector<std::string>& lines, std::string_view key) {
  // The search is case-sensitive and matches anywhere in a line, so a keyword inside an earlier
  // heading or comment is taken first.
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find(key) != std::string::npos) return static_cast<std::int64_t>(k);
  return -1;
}

void Start_Line_Reader(Detector_Calibration& cal) {
  Reset(cal);
  Init_Err_Instrm_Data();
  Calibration_Loaded = false;
}

}  // namespace

void Read_Detector_Calibration(std::string_view file_name, std::string_view instrument,
                               Detector_Calibration& cal) {
  Reset(cal);
  Init_Err_Instrm_Data();
  // Upper-casing lets "pwm" select the PWM reader; the error for an unknown code shows the
  // instrument as the caller wrote it.
  const std::string code = strings::Upper_Copy(Used(instrument));
  if (code == "PWK") {
    Read_Calibration_PWK(file_name, cal);
  } else if (code == "PWM") {
    Read_Calibration_PWM(file_name, cal);
  } else if (code == "PWN") {
    Read_Calibration_PWN(file_name, cal);
  } else if (code == "PWP") {
    Read_Calibration_PWP(file_name, cal);
  } else {
    Set_Err_Instrm_Data(" Problems reading Calibration File for " + std::string(Used(instrument)) +
                        " Instrument");
  }
}

void Read_Calibration_PWK(std::string_view file_name, Detector_Calibration& cal) {
  Start_Line_Reader(cal);
  std::vector<std::string> lines;
  if (!Load_Lines(file_name, "PWK", lines)) return;
  Allocate(cal, "PWK", PWK_Counters, 1, true);
  // Lines 2 and 3 that the file lacks read as lines without numbers.
  auto line = [&](std::size_t k) {
    return k < lines.size() ? std::string_view(lines[k]) : std::string_view();
  };
  Numbers v = Get_Numbers(line(1), PWK_Counters);
  // The count must be exact: 24 numbers and 26 numbers are both refused.
  if (v.n != PWK_Counters) {
    Set_Err_Instrm_Data(" Problems reading Positions of Detectors for PWK Instrument");
    return;
  }
  for (std::int32_t k = 0; k < PWK_Counters; ++k) cal.positions[static_cast<std::size_t>(k)] = v.reals[k];
  // Reuses v, which is safe to overwrite only because the positions were already copied out of it.
  v = Get_Numbers(line(2), PWK_Counters);
  if (v.n != PWK_Counters) {
    Set_Err_Instrm_Data(" Problems reading Efficiency values for Detectors of PWK Instrument");
    return;
  }
  // Each counter is a detector of one cell, so the cell index stays 0 and k runs over the
  // detectors.
  for (std::int32_t k = 0; k < PWK_Counters; ++k) cal.eff(0, k) = v.reals[static_cast<std::size_t>(k)];
  Switch_Off_Negative(cal);
  Calibration_Loaded = true;
}

namespace {

constexpr std::string_view PWM_Angles = " Problems reading Angles positions for Detectors in PWM Instrument";
constexpr std::string_view PWM_Zones = " Problems reading Zones values for Detectors in PWM Instrument";
constexpr std::string_view PWM_Active = " Problems reading active zones for Detectors in PWM Instrument";
constexpr std::string_view PWM_Effic =
    " Problems reading Efficiencies values for Detectors in PWM Instrument";

// The three sections of a PWM file; false with the error set.
bool Read_PWM_Sections(const std::vector<std::string>& lines, Detector_Calibration& cal) {
  const auto nl = static_cast<std::int64_t>(lines.size());
  // Angles: numbers appended up to 128; a line that would carry past them
  // is refused.
  std::int64_t k = Keyword_Line(lines, "angles");
  // The comma expression sets the error and then yields false, so message and result leave in one
  // statement.
  if (k < 0) return Set_Err_Instrm_Data(PWM_Angles), false;
  std::int32_t stored = 0;
  // Ends at 128 angles or at the end of the file; a shorter section is accepted and the remaining
  // angles stay 0.
  for (std::int64_t l = k + 1; l < nl && stored < PWM_Cells; ++l) {
    const Numbers v = Get_Numbers(lines[static_cast<std::size_t>(l)], 6);
    if (v.n < 1 || v.n > 6 || stored + v.n > PWM_Cells) return Set_Err_Instrm_Data(PWM_Angles), false;
    for (std::int32_t i = 0; i < v.n; ++i) cal.positions[static_cast<std::size_t>(stored++)] = v.reals[i];
  }
  // Zones: one line per pair of tubes.
  k = Keyword_Line(lines, "zones");
  if (k < 0) return Set_Err_Instrm_Data(PWM_Zones), false;
  // Line m after the keyword serves tubes 2m-2 and 2m-1, 0-based: the first line sets tubes 0 and
  // 1, the 64th sets tubes 126 and 127. Blank lines are not skipped here, as the line number
  // itself selects the pair.
  for (std::int32_t m = 1; m <= PWM_Tubes / 2 && k + m < nl; ++m) {
    const Numbers v = Get_Numbers(lines[static_cast<std::size_t>(k + m)], 6);
    const std::int32_t c1 = v.ints[0], c2 = v.ints[1], c3 = v.ints[2], c4 = v.ints[3];
    // The first two numbers bound a zone in cells 1 to 128 of the even tube, the last two a zone
    // in 129 to 256 of the odd one.
    if (v.n != 4 || !v.Whole(4) || c1 < 1 || c2 > 128 || c3 < 129 || c4 > 256)
      return Set_Err_Instrm_Data(PWM_Active), false;
    for (std::int32_t c = c1; c <= c2; ++c) cal.set_on(c - 1, 2 * m - 2, true);
    // The odd tube is numbered from its far end, so the range is mirrored: 135 to 250 becomes
    // cells 7 to 122, stored at 6 to 121.
    for (std::int32_t c = 257 - c4; c <= 257 - c3; ++c) cal.set_on(c - 1, 2 * m - 1, true);
  }
  // Efficiencies: lines of 6 values, a line of 2 closes a tube; a tube of
  // more than 128 values is refused.
  k = Keyword_Line(lines, "efficiencies");
  if (k < 0) return Set_Err_Instrm_Data(PWM_Effic), false;
  std::array<float, PWM_Cells> buffer{};
  std::int32_t filled = 0;
  std::int32_t tube = 0;
  // Counts closed tubes, not lines; tubes the file does not reach keep the efficiency 1 from
  // Allocate.
  for (std::int64_t l = k + 1; l < nl && tube < PWM_Tubes; ++l) {
    const Numbers v = Get_Numbers(lines[static_cast<std::size_t>(l)], 6);
    // A full tube is 21 lines of 6 and one of 2, that is 126 + 2 = 128 values. Testing the sum
    // before storing keeps filled within the buffer.
    if ((v.n != 6 && v.n != 2) || filled + v.n > PWM_Cells) return Set_Err_Instrm_Data(PWM_Effic), false;
    for (std::int32_t i = 0; i < v.n; ++i) buffer[static_cast<std::size_t>(filled++)] = v.reals[i];
    if (v.n == 2) {
      // Odd tubes are stored reversed, matching the mirrored zones: cell 0 takes buffer[127] and
      // cell 127 takes buffer[0].
      for (std::int32_t c = 0; c < PWM_Cells; ++c)
        cal.eff(c, tube) = tube % 2 == 0 ? buffer[static_cast<std::size_t>(c)]
                                         : buffer[static_cast<std::size_t>(PWM_Cells - 1 - c)];
      // Cleared so that a next tube closed early is padded with zeros and not with values of this
      // one.
      buffer.fill(0.0f);
      filled = 0;
      ++tube;
    }
  }
  return true;
}

constexpr std::string_view PWN_Angles = " Problems reading Angles positions for Detectors in PWN Instrument";
constexpr std::string_view PWN_Effic =
    " Problems reading Efficiencies values for Detectors in PWN Instrument";

// A line of a PWN section, left-adjusted; empty for a line to skip
// (blank, or a comment opening with "#").
std::string PWN_Line(const std::string& line) {
  // Left-adjusting first lets an indented "#" count as a comment and a line of blanks come out
  // empty.
  std::string t = detail::Left_Adjusted(line);
  if (!t.empty() && t[0] == '#') t.clear();
  return t;
}

bool Read_PWN_Sections(const std::vector<std::string>& lines, Detector_Calibration& cal) {
  const auto nl = static_cast<std::int64_t>(lines.size());
  std::int64_t k = Keyword_Line(lines, "angles");
  if (k < 0) return Set_Err_Instrm_Data(PWN_Angles), false;
  std::int32_t stored = 0;
  for (std::int64_t l = k + 1; l < nl && stored < PWN_Detectors; ++l) {
    const std::string t = PWN_Line(lines[static_cast<std::size_t>(l)]);
    if (t.empty()) continue;
    const Numbers v = Get_Numbers(t, 6);
    if (v.n != 2) return Set_Err_Instrm_Data(PWN_Angles), false;
    // Only the second number is kept; detectors are filled in the order of the lines, whatever the
    // first number says.
    cal.positions[static_cast<std::size_t>(stored++)] = v.reals[1];
  }
  k = Keyword_Line(lines, "effic");
  if (k < 0) return Set_Err_Instrm_Data(PWN_Effic), false;
  // Runs to the end of the file, so the efficiencies must be the last section. Cells without a
  // line keep 1, and a repeated cell takes its last value.
  for (std::int64_t l = k + 1; l < nl; ++l) {
    const std::string t = PWN_Line(lines[static_cast<std::size_t>(l)]);
    if (t.empty()) continue;
    const Numbers v = Get_Numbers(t, 6);
    const std::int32_t d = v.ints[0], c = v.ints[1];
    // A detector or cell outside the 9 x 64 is refused, never stored.
    if (v.n != 3 || !v.Whole(2) || d < 1 || d > PWN_Detectors || c < 1 || c > PWN_Cells)
      return Set_Err_Instrm_Data(PWN_Effic), false;
    // The file counts from 1 and the arrays from 0: "2 5 0.9" sets cell 4 of detector 1.
    cal.eff(c - 1, d - 1) = v.reals[2];
  }
  return true;
}

}  // namespace

void Read_Calibration_PWM(std::string_view file_name, Detector_Calibration& cal) {
  Start_Line_Reader(cal);
  std::vector<std::string> lines;
  if (!Load_Lines(file_name, "PWM", lines)) return;
  Allocate(cal, "PWM", PWM_Tubes, PWM_Cells, false);
  // A section may fail after others were stored, so the arrays are emptied to keep half-read data
  // from being used.
  if (!Read_PWM_Sections(lines, cal)) {
    Free_Arrays(cal);
    return;
  }
  Switch_Off_Negative(cal);
  Calibration_Loaded = true;
}

void Read_Calibration_PWN(std::string_view file_name, Detector_Calibration& cal) {
  Start_Line_Reader(cal);
  std::vector<std::string> lines;
  if (!Load_Lines(file_name, "PWN", lines)) return;
  Allocate(cal, "PWN", PWN_Detectors, PWN_Cells, true);
  if (!Read_PWN_Sections(lines, cal)) {
    Free_Arrays(cal);
    return;
  }
  Switch_Off_Negative(cal);
  Calibration_Loaded = true;
}

namespace {

// Reads count reals in free format from the unit into values.
bool Read_Free_Reals(int unit, std::vector<float>& values) {
  // A detector of zero cells has nothing to read and counts as success.
  if (values.empty()) return true;
  std::vector<records::Target> targets;
  targets.reserve(values.size());
  // The targets refer to the floats of values itself, so the vector must not be resized before the
  // read is done.
  for (float& v : values) targets.emplace_back(v);
  return records::Read_List(unit, targets) == records::Ok;
}

}  // namespace

void Read_Calibration_PWP(std::string_view file_name, Detector_Calibration& cal) {
  Start_Line_Reader(cal);
  const std::string name(Used(file_name));
  const std::string count_failure =
      " Problem reading the number of points of the PWP detector in calibration file: " + name;
  const int unit = strings::Get_Free_Unit();
  records::Open_Options options;
  options.status = records::Open_Status::Old;
  options.action = records::Open_Action::Read;
  options.position = records::Open_Position::Rewind;
  if (unit < 0 || !records::File_Exists(name) || records::Open(unit, name, options) != records::Ok) {
    Set_Err_Instrm_Data(" Problems reading Calibration File: " + name + ", for PWP Instrument");
    return;
  }
  // Closes the unit on every return below; it is declared only after Open succeeded.
  struct Closer {
    int unit;
    ~Closer() { records::Close(unit); }
  } closer{unit};

  std::string line;
  if (records::Read_Record(unit, line) != records::Ok) {
    Set_Err_Instrm_Data(count_failure);
    return;
  }
  // The count stands in parentheses: "Cells (640)" gives open 6, close 10 and the text "640".
  // Without "(" the text from the line's start up to ")" is used.
  const std::size_t open = line.find('(');
  const std::size_t close = line.find(')');
  const std::size_t from = open == std::string::npos ? 0 : open + 1;
  std::int32_t n = 0;
  if (close == std::string::npos || close < from ||
      records::Read_List(std::string_view(line).substr(from, close - from), {n}) != records::Ok || n < 0) {
    Set_Err_Instrm_Data(count_failure);
    return;
  }
  const std::string positions_failure =
      " Problem reading cell positions of PWP detector in calibration file: " + name;
  // Every position takes at least two characters of what the file still
  // holds: a larger count cannot be read, and is refused before anything is
  // allocated for it.
  const std::size_t left = records::Unit_Bytes_Left(unit);
  // With 10 bytes left, a count of 7 is refused, since 10 / 2 + 1 = 6. SIZE_MAX skips the test.
  if (left != SIZE_MAX && static_cast<std::size_t>(n) > left / 2 + 1) {
    Set_Err_Instrm_Data(positions_failure);
    return;
  }
  Allocate(cal, "PWP", n, 1, true);
  Position_Order.assign(static_cast<std::size_t>(n), 0);
  // Positions come before efficiencies in the file, and both reads continue on the same unit, so
  // their order cannot change.
  if (!Read_Free_Reals(unit, cal.positions)) {
    Set_Err_Instrm_Data(positions_failure);
    return;
  }
  if (!Read_Free_Reals(unit, cal.effic)) {
    Set_Err_Instrm_Data(" Problem reading efficiencies of PWP detector in calibration file: " + name);
    return;
  }
  numerics::SORT_R(cal.positions, n, Position_Order);
  // The file's values are turned into reciprocals: 0.8 becomes 1.25. Zero or negative ones switch
  // the cell off first, which also avoids dividing by zero.
  for (std::int32_t k = 0; k < n; ++k) {
    float& e = cal.eff(0, k);
    if (e <= 0.0f)
      cal.set_on(0, k, false);
    else
      e = 1.0f / e;
  }
  Calibration_Loaded = true;
}

}  // namespace vdl::instrument
