// Listings of run records: the header of a powder or single-crystal run,
// and the full listings with their frames.
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/internal.hpp"
#include "vdl/instrument/numor.hpp"

namespace vdl::instrument {

namespace {

// Writes run records as fixed-layout text, one line at a time, to a numbered output unit. Each
// public routine wraps its unit in an Out and passes that to the shared helpers, so the order of
// the helper calls is the order of the lines on the page. Header listings stop after the run's
// conditions or orientation matrix, while the full listings go on to the counts frame by frame.
// The run is only read; the angle unit of single-crystal listings comes from the shared
// Current_Instrm.
const std::string Dashes76 = " " + std::string(75, '-');
// The number in the name includes the leading space: 1 + 38 dashes make 39 characters.
const std::string Dashes39 = " " + std::string(38, '-');

// The nearest integer of a value (halves away from zero) in an I8 field, or
// eight asterisks when it is no 32-bit integer.
std::string Int8(double value) {
  // Written as a negated "less than" so that NaN, which fails every comparison, also gives
  // asterisks. The test must come before the rounding, since the cast to 32 bits needs a value in
  // range; 2.5 passes and prints as 3.
  if (!(std::abs(value) < 2147483647.0)) return std::string(8, '*');
  return records::Formatted_Text("(i8)", {static_cast<std::int32_t>(std::lround(value))});
}

// Callable sink bound to one unit, so the helpers need not carry the unit number themselves.
struct Out {
  int unit;
  void operator()(const std::string& line) const { records::Write_Record(unit, line); }
};

std::string Value(std::string_view label, float v) {
  return std::string(label) + records::Formatted_Text("(f14.3)", {v});
}

// A template so that both run types share it; it needs only the members numor and instrument.
template <class Numor>
void Information_Lines(const Out& out, const Numor& num, std::string_view lead) {
  out(Dashes76);
  out(std::string(lead) + records::Formatted_Text("(i6)", {num.numor}) + " of instrument " + num.instrument);
  out(Dashes76);
  out(" ");
}

template <class Numor>
void Text_Lines(const Out& out, const Numor& num) {
  out("         HEADER: " + num.header);
  out("          TITLE: " + num.title);
  out("      INTRUMENT: " + num.instrument);
  out("      SCAN_TYPE: " + num.scan_type);
}

// Leaving out the voltmeter drops just conditions[3]; the magnetic field is still read from
// conditions[4].
template <class Numor>
void Condition_Lines(const Out& out, const Numor& num, bool voltmeter) {
  out(Value("    Temp-SETPNT: ", num.conditions[0]) + " Kelvin");
  out(Value("    Temp-REGUL.: ", num.conditions[1]) + " Kelvin");
  out(Value("    Temp-SAMPLE: ", num.conditions[2]) + " Kelvin");
  if (voltmeter) out(Value("      VOLTMETER: ", num.conditions[3]));
  out(Value(" Magnetic Field: ", num.conditions[4]));
}

// Read at the moment of listing from the current instrument, not from the run, so the same run can
// be listed with another unit after the instrument changes.
std::string Angle_Unit() { return " " + Padded(Current_Instrm.angl_units, 4); }

// The unit is appended directly after the number, so it has to bring its own leading space.
void Scan_Lines(const Out& out, const std::array<float, 3>& scan, const std::string& unit) {
  const char* labels[] = {"     SCAN_START: ", "     SCAN_STEP : ", "     SCAN_WIDTH: "};
  for (std::size_t k = 0; k < 3; ++k) out(Value(labels[k], scan[k]) + unit);
}

void Angle_Lines(const Out& out, const std::array<float, 5>& angles, const std::string& unit) {
  const char* labels[] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ",
                          "      ANGLE_PSI: "};
  for (std::size_t k = 0; k < 5; ++k) out(Value(labels[k], angles[k]) + unit);
}

void Ub_Lines(const Out& out, const std::array<float, 9>& ub) {
  out(" ");
  out("       ORIENTATION MATRIX  UB");
  out(Dashes39);
  out(" ");
  // The nine values are stored column by column, so a printed row takes every third one: the first
  // row is ub[0], ub[3], ub[6].
  for (std::size_t i = 0; i < 3; ++i)
    out("  " + records::Formatted_Text("(3f12.7)", {ub[i], ub[i + 3], ub[i + 6]}));
  out(" ");
}

// Ends with the heading of the counts, so the caller must write the frame lines straight after it.
template <class Numor>
void Count_Lines(const Out& out, const Numor& num) {
  out("  Calc. angl. type: " + records::Formatted_Text("(i6)", {num.angle_calc_type}));
  out("  Principal  angle: " + records::Formatted_Text("(i6)", {num.principal_angle}));
  out("  Number of frames: " + records::Formatted_Text("(i6)", {num.n_frames}));
  out("  Number of angles: " + records::Formatted_Text("(i6)", {num.n_angles}));
  out("  Number of pixels: " + records::Formatted_Text("(i6)", {num.n_pixels}));
  out(" ");
  out("  Profile with all counts in detector: ");
}

}  // namespace

void List_Numor_Header_Powder(const Powder_Numor& num, std::optional<std::int32_t> unit) {
  // Without a unit from the caller, the lines go to unit 6.
  const Out out{unit.value_or(6)};
  Information_Lines(out, num, " ---  Header Information about the NUMOR: ");
  Text_Lines(out, num);
  out(Value("     SCAN_START: ", num.scan[0]));
  out(Value("     SCAN_STEP : ", num.scan[1]));
  out(Value("      MONITOR: ", num.monitor));
  out(Value("    TIME(seg): ", num.time));
  Condition_Lines(out, num, false);
  out(" ");
}

void List_Numor_Header_SXTAL(const SXTAL_Numor& num, std::optional<std::int32_t> unit) {
  const Out out{unit.value_or(6)};
  Information_Lines(out, num, " ---  Information about the NUMOR: ");
  Text_Lines(out, num);
  out("      HKL(Min.): " +
      records::Formatted_Text("(3f8.3)", {num.hkl_min[0], num.hkl_min[1], num.hkl_min[2]}));
  out("      HKL(Max.): " +
      records::Formatted_Text("(3f8.3)", {num.hkl_max[0], num.hkl_max[1], num.hkl_max[2]}));
  Scan_Lines(out, num.scan, num.scan_type == "phi" ? std::string(" r.l.u.") : Angle_Unit());
  Condition_Lines(out, num, true);
  Ub_Lines(out, num.ub);
}

void List_Numor_Full_SXTAL(const SXTAL_Numor& num, std::optional<std::int32_t> unit) {
  const Out out{unit.value_or(6)};
  Information_Lines(out, num, " ---  Information about the NUMOR: ");
  Text_Lines(out, num);
  out("  COUPLING_FACT: " + records::Formatted_Text("(f8.3)", {num.coupling_factor}));
  out("      HKL(Min.): " +
      records::Formatted_Text("(3f8.3)", {num.hkl_min[0], num.hkl_min[1], num.hkl_min[2]}));
  out("      HKL(Max.): " +
      records::Formatted_Text("(3f8.3)", {num.hkl_max[0], num.hkl_max[1], num.hkl_max[2]}));
  out("      DELTA-hkl: " +
      records::Formatted_Text("(3f8.3)", {num.delta_hkl[0], num.delta_hkl[1], num.delta_hkl[2]}));
  Angle_Lines(out, num.angles, Angle_Unit());
  Scan_Lines(out, num.scan, num.scan_type == "phi" ? std::string(" r.l.u.") : Angle_Unit());
  out(Value("         PRESET: ", num.preset));
  Condition_Lines(out, num, true);
  Ub_Lines(out, num.ub);
  Count_Lines(out, num);
  const auto& t = num.frame_table;
  // A table with fewer rows prints 0 for the missing ones. Only the row is checked here; the loop
  // below keeps the column in range.
  const auto row = [&](std::int32_t r, std::int32_t j) { return r < t.rows ? t.at(r, j) : 0.0f; };
  // Bounded by the stored columns as well as the declared frames: 5 frames with 3 columns give 3
  // lines.
  for (std::int32_t j = 0; j < num.n_frames && j < t.columns; ++j) {
    // Added in double, because a single-precision total stops growing by single counts at
    // 16777216.
    double sum = 0;
    // A frame without a column of counts is still listed, with a sum of 0.
    if (j < num.counts.columns)
      for (std::int32_t k = 0; k < num.n_pixels && k < num.counts.rows; ++k) sum += num.counts.at(k, j);
    // Table row 2 is printed out of sequence, as a rounded integer after rows 0, 1, 3 and 4 and
    // just before the sum.
    out(records::Formatted_Text("(4f12.2)", {row(0, j), row(1, j), row(3, j), row(4, j)}) + Int8(row(2, j)) +
        Int8(sum));
  }
}

void List_Numor_Full_Powder(const Powder_Numor& num, std::optional<std::int32_t> unit) {
  const Out out{unit.value_or(6)};
  Information_Lines(out, num, " ---  Information about the NUMOR: ");
  // The texts are passed through Padded with their declared lengths here, whereas Text_Lines
  // writes them as stored.
  out("         HEADER: " + Padded(num.header, Numor_Header_Length));
  out("          TITLE: " + Padded(num.title, Numor_Title_Length));
  out("      INTRUMENT: " + Padded(num.instrument, Numor_Instrument_Length));
  out("      SCAN_TYPE: " + Padded(num.scan_type, Numor_Scan_Type_Length));
  Angle_Lines(out, num.angles, std::string());
  Scan_Lines(out, num.scan, std::string());
  out(Value("      MONITOR: ", num.monitor));
  out(Value("    TIME(min): ", num.time));
  Condition_Lines(out, num, true);
  out(" ");
  Count_Lines(out, num);
  const auto& c = num.counts;
  for (std::int32_t j = 0; j < num.n_frames && j < c.columns; ++j) {
    std::string line;
    for (std::int32_t k = 0; k < num.n_pixels && k < c.rows; ++k) {
      line += Int8(c.at(k, j));
      // Ten fields of eight characters fill an 80-character line. With 64 cells, a frame takes six
      // full lines and one of four values.
      if ((k + 1) % 10 == 0) {
        out(line);
        line.clear();
      }
    }
    // Writes the incomplete last line, so the next frame starts on a new one. When the cells are a
    // multiple of ten nothing is left over, and the test avoids a blank line.
    if (!line.empty()) out(line);
  }
}

}  // namespace vdl::instrument
