// The files of Laue data: the fixed incident-spectrum histogram and the
// reflection files, whose observations are stored in the rows of the
// pattern from MaxREFLX downwards, phase after phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/intensities/weights.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace qd::intensities {
namespace {

constexpr int Listing = 7;
constexpr int Laue_Unit = 15;

using detail::Stop_Box;

void Out(std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(Listing, format, items);
}

bool Starts(const std::string& line, std::string_view what) { return line.rfind(what, 0) == 0; }

// A line of a reflection file as it is read: without a carriage return, cut
// to 200 characters, tabs as blanks.
std::string Record_Text(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return vdl::strings::Free_Format_Line(line.substr(0, std::min<std::size_t>(line.size(), 200)));
}

std::string Where(const std::string& file, int32_t line) {
  return " File " + file + ", line " + std::to_string(line) + ": ";
}

// One observation with the number of its file.
struct Read_Row {
  Laue_Row row;
  int32_t set = 0;
  std::string file;
};

bool Laue_Phase_Of(int32_t phase, int32_t pattern) {
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  return pp.Contrib != 0 && std::abs(pp.Irf) == 4;
}

// Rows of the phases of the pattern before this one, and generated
// reflections before it.
void Rows_Before(int32_t phase, int32_t pattern, int32_t& m0, int32_t& o) {
  m0 = o = 0;
  for (int32_t q = 1; q < phase; ++q) {
    if (Laue_Phase_Of(q, pattern)) m0 += Int_Data(q, pattern).NREF;
    o += Phase_Pat(q, pattern).Nrefl_Phase;
  }
}

void Listing_Header(int32_t phase, int32_t pattern) {
  Out("(/,a,a,/)", {" => Reading Laue (or monochromatic) raw intensity data:"});
  const float dmin = Phase_Pat(phase, pattern).Dlim;
  if (dmin > 0.001f)
    Out("(a,f7.4,a)", {" => Only reflections with d > dmin: ", dmin, " Angstroms are considered"});
}

void Clear_Phase_Data(int32_t phase, int32_t pattern) {
  Int_Phase_Data& d = Int_Data(phase, pattern);
  const Int_Phase_Data kept = d;
  d = Int_Phase_Data{};
  d.UB_Matrix = kept.UB_Matrix;
  d.UB_Given = kept.UB_Given;
  d.VarCorr = kept.VarCorr;
}

// Stores the observations of one phase. first_read: the phase whose call
// read the files, for which an empty result stops the run.
void Store_Phase_Rows(int32_t pattern, int32_t phase, const std::vector<const Read_Row*>& rows,
                      bool first_read) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  const int32_t max_reflx = Dim.MaxREFLX;
  int32_t m0 = 0, o = 0;
  Rows_Before(phase, pattern, m0, o);
  Clear_Phase_Data(phase, pattern);
  Int_Phase_Data& d = Int_Data(phase, pattern);
  d.Itypdata = 0;
  int32_t m = m0;
  float var_sum = 0.0f;
  const float rmub = pp.RMub, dmin = pp.Dlim;
  // Without a wavelength band (a constant spectrum) no observation is
  // outside it.
  const bool band = pat.Lambda_max > pat.Lambda_min;
  const int32_t jbt = ph.Jbt;
  const int32_t sign = phase <= 8 ? 1 : -1;
  const int32_t pn = phase <= 8 ? phase : phase - 8;
  for (const Read_Row* rr : rows) {
    const Laue_Row& r = rr->row;
    if (dmin > r.d) continue;
    ++m;
    if (m + o > max_reflx) break;  // reported below, before any row is overwritten
    const int32_t n = std::max(0, max_reflx - m) + 1;
    Arr.IREFS(n, pattern) = sign * (pn * (1 << 27) + (1 << 24) + (r.h + 128) * 65536 + (r.k + 128) * 256 +
                                    (r.l + 128));
    Arr.FOBS(n, pattern) = r.I;
    const float sigma = r.sigma;  // positive: refused as read otherwise
    Arr.SIGM(n, pattern) = sigma;
    Arr.IHKL(n, pattern) = r.ivk;
    Arr.Code_ph(n, pattern) = static_cast<int8_t>(phase - 1);
    Arr.extraSXinfo(n, pattern).clear();
    int32_t icod = 1;
    const vdl::reflections::Hkl_I hkl{r.h, r.k, r.l};
    // A phase given by its magnetic space group forbids what its group
    // leaves without either part; a reflection without nuclear part stays.
    const bool group = detail::Magnetic_Group_Phase(ph);
    const bool absent = group ? vdl::reflections::Is_Hkl_Absent_Mag(hkl, ph.Mag_Spg)
                              : vdl::reflections::Is_Hkl_Absent(hkl, ph.Spg);
    if (absent && (group || jbt == Jbt_Crystal || jbt == Jbt_Rigid_Body || jbt == Jbt_Crystal_Magnetic)) {
      if (group ? !vdl::reflections::Check_Mag_Hkl(hkl, ph.Mag_Spg)
                : detail::Mag_Tag(ph) == 1 || ph.Ireps != 0) {
        icod = -1;
      } else {
        Out("(a,3i4,a,2(f12.2,a),i2,a)", {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", r.I, "(",
                                          r.sigma, ")  of set ", rr->set, " is forbidden (excluded)"});
        icod = 0;
      }
    }
    if (band && (r.lambda < pat.Lambda_min || r.lambda > pat.Lambda_max)) {
      icod = 0;
      Out("(a,3i4,a,2(f12.2,a),i2,a,/,a,f8.5)",
          {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", r.I, "(", r.sigma, ")  of set ", rr->set,
           " is excluded",
           "    because it is outside then considered wavelength range. Observed Lambda =", r.lambda});
    }
    Arr.ICOD(n, pattern) = icod;
    Arr.IWW(n, pattern) = rr->set;
    Arr.REFS(n, 4, pattern) = 0.5f / r.d;
    Arr.HALFG(n, pattern) = r.x1;
    Arr.HALFL(n, pattern) = r.d;
    Arr.ALFI(n, pattern) = r.x3;
    Arr.BETI(n, pattern) = r.nu;
    Arr.REFS(n, 5, pattern) = r.lambda;
    Arr.SL_I(n, pattern) = r.x6;
    Arr.DL_I(n, pattern) = r.x7;
    const float q = r.d / r.lambda;
    Arr.REFS(n, 3, pattern) = 4.0f * q * q;
    if (r.I >= rmub * sigma && icod != 0) {
      const float w = (r.I / sigma) * (r.I / sigma);
      ++d.Nobserv;
      d.SumF2 += r.I;
      d.SumF2w += w;
      var_sum += sigma * sigma;
      if (r.ivk == 0) {
        ++d.Nobserv_Fund;
        d.SumF2_Fund += r.I;
        d.SumF2w_Fund += w;
      } else {
        ++d.Nobserv_Sat;
        d.SumF2_Sat += r.I;
        d.SumF2w_Sat += w;
      }
    }
  }
  if (m + o > max_reflx ||
      o + Dim.MaxPOINT + m - max_reflx < Dim.NPTS[static_cast<std::size_t>(pattern - 1)]) {
    Out("(a,i4)", {" -> Too many reflections!!! More than :", max_reflx});
    Print_Message(" Too many reflections, more than :" + std::to_string(max_reflx));
    Print_Message(Raise_Dimension_Advice("MaxREFLX", max_reflx));
    Stop_Box(" Too many reflections ");
  }
  if (first_read && m <= 0) {
    Print_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Stop_Box(" Zero reflections!! ");
  }
  d.NREF = m - m0;
  detail::Finish_F2_Sums(pattern, max_reflx - m0, max_reflx - m + 1, rmub, var_sum, true, d);
  detail::List_Int_Statistics(pattern, rmub, d);
}

std::vector<std::string> Read_File(const std::string& name) {
  records::Open_Options opt;
  opt.status = records::Open_Status::Old;
  opt.action = records::Open_Action::Read;
  opt.position = records::Open_Position::Rewind;
  if (records::Open(Laue_Unit, name, opt) != records::Ok) {
    Print_Message(" The Laue reflection file " + name + " cannot be opened");
    Stop_Box(" Error opening a Laue reflection file ");
  }
  std::vector<std::string> lines;
  std::string line;
  int status = records::Ok;
  while ((status = records::Read_Record(Laue_Unit, line)) == records::Ok) lines.push_back(line);
  records::Close(Laue_Unit);
  if (status > 0) {
    const auto at = static_cast<int32_t>(lines.size()) + 1;
    Print_Message(status == records::Err_Long_Record
                      ? " File " + name + ", " + records::Long_Line_Reason(at)
                      : Where(name, at) + std::string(records::Status_Text(status)));
    Stop_Box(" Error reading a Laue reflection file ");
  }
  return lines;
}

}  // namespace

Flux_Histogram Parse_Flux_Histogram(std::span<const std::string> lines, std::string_view file,
                                    std::string& refusal) {
  Flux_Histogram h;
  refusal.clear();
  int32_t last_line = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (Starts(line, "!") || Starts(line, "XY") || Starts(line, "TIT")) continue;
    const std::string text = Record_Text(
        std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 256)));
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    const auto number = static_cast<int32_t>(i + 1);
    float lambda = 0.0f, flux = 0.0f;
    vdl::strings::Values_Read read;
    // More numbers after the pair (a column of errors) are the file's own;
    // a decimal comma anywhere on the line is not.
    const vdl::strings::Line_Verdict verdict = vdl::strings::Judge_Line_Values(text, {lambda, flux}, false,
                                                                               read);
    const std::size_t remark = std::min(text.find_first_of("!#"), text.size());
    if (const std::size_t comma = vdl::strings::Decimal_Comma_Word(text.substr(0, remark)); comma > 0) {
      refusal = vdl::strings::Joined_Lines(
          vdl::strings::Decimal_Comma_Message(file, number, text, comma, "the wavelength and flux"));
      return h;
    }
    if (verdict != vdl::strings::Line_Verdict::Read) {
      refusal = vdl::strings::Joined_Lines(
          vdl::strings::Values_Message(file, number, text, 0, read, "the wavelength and flux", 2));
      return h;
    }
    // The flux between two wavelengths is interpolated on a table in
    // increasing order; equal wavelengths make a step.
    if (!h.lambda.empty() && lambda < h.lambda.back()) {
      const std::size_t at = text.find_first_not_of(' ') + 1;
      refusal = vdl::strings::Joined_Lines(vdl::strings::Field_Message(
          file, number, text, at,
          "the wavelength " + vdl::strings::Word_At(text, at) + " is below the one before it, " +
              records::Shortest_Holding_Text(h.lambda.back(), 6) + ", field 1 of line " +
              std::to_string(last_line) + " (the wavelengths go in increasing order)"));
      return h;
    }
    // A step has two fluxes at its wavelength: the same pair again is the
    // line of the point given twice.
    if (!h.lambda.empty() && lambda == h.lambda.back() && flux == h.flux.back()) {
      refusal = " => " + std::string(file) + ", line " + std::to_string(number) +
                ": the point repeats line " + std::to_string(last_line) + ", a line given twice";
      return h;
    }
    h.lambda.push_back(lambda);
    h.flux.push_back(flux);
    last_line = number;
  }
  return h;
}

namespace {

// The line at (0-based) of a Laue file that did not read as a reflection of
// count values: "" at the end of the list (a blank line, closing text),
// otherwise the message naming its line and field.
std::string Row_Refusal(std::span<const std::string> lines, std::size_t at,
                        const vdl::strings::Values_Read& read, const std::string& file, std::size_t count) {
  std::vector<std::string> cut;
  for (const std::string& l : lines) cut.push_back(Record_Text(l));
  return vdl::strings::List_Line_Refusal(
      file, cut, at, &read, "the reflection", [count](const std::string& l) {
        std::vector<float> v(count);
        std::vector<records::Target> t(v.begin(), v.end());
        vdl::strings::Values_Read r;
        return vdl::strings::Judge_Line_Values(l, t, true, r) == vdl::strings::Line_Verdict::Read;
      });
}

// Whether the line begins with the indices h, k, l (and the vector
// number) all zero: the mark of the end of the list.
bool Null_Indices(const std::string& text, bool vectors) {
  std::array<int32_t, 4> hkl{1, 1, 1, 1};
  std::vector<records::Target> t{hkl[0], hkl[1], hkl[2]};
  if (vectors) t.emplace_back(hkl[3]);
  vdl::strings::Values_Read r;
  return vdl::strings::Judge_Line_Values(text, t, false, r) == vdl::strings::Line_Verdict::Read &&
         hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0 && (!vectors || hkl[3] == 0);
}

}  // namespace

Laue_Parse_Result Parse_Laue_File(std::span<const std::string> lines, int32_t nvk, bool multiphase,
                                  const std::string& file, std::vector<Laue_Row>& rows) {
  rows.clear();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string text = Record_Text(lines[i]);
    if (!text.empty() && (text[0] == '!' || text[0] == '#')) continue;
    Laue_Row r;
    r.line = static_cast<int32_t>(i + 1);
    std::vector<records::Target> t{r.h, r.k, r.l};
    if (nvk != 0) t.emplace_back(r.ivk);
    for (float* v : {&r.I, &r.sigma, &r.x1, &r.d, &r.x3, &r.nu, &r.lambda, &r.x6, &r.x7}) t.emplace_back(*v);
    if (multiphase) t.emplace_back(r.code);
    vdl::strings::Values_Read read;
    if (vdl::strings::Judge_Line_Values(text, t, true, read) != vdl::strings::Line_Verdict::Read) {
      // Null indices alone end the list, as a null reflection does.
      if (Null_Indices(text, nvk != 0)) break;
      const std::string why = Row_Refusal(lines, i, read, file, t.size());
      if (why.empty()) break;
      return {false, why};
    }
    if (r.h == 0 && r.k == 0 && r.l == 0 && r.ivk == 0) break;
    auto fail = [&](const std::string& what) { return Laue_Parse_Result{false, Where(file, r.line) + what}; };
    for (int32_t v : {r.h, r.k, r.l})
      if (v < -128 || v > 127) return fail("the indices h, k, l must lie within -128..127");
    if (r.ivk < 0 || r.ivk > nvk)
      return fail("the propagation-vector number must lie within 0.." + std::to_string(nvk));
    if (const std::string why = Sigma_Refusal(r.sigma, r.h, r.k, r.l); !why.empty()) return fail(why);
    if (!(r.d > 0.0f)) return fail("the d-spacing must be positive");
    if (!(r.lambda > 0.0f)) return fail("the wavelength must be positive");
    rows.push_back(r);
  }
  return {};
}

void Laue_Rows(int32_t phase, int32_t pattern, int32_t& first, int32_t& last) {
  int32_t s = 0;
  for (int32_t q = 1; q <= phase; ++q)
    if (Laue_Phase_Of(q, pattern) || Pcr.ICRYG == 4) s += Int_Data(q, pattern).NREF;
  first = std::max(0, Dim.MaxREFLX - s) + 1;
  last = first - 1 + Int_Data(phase, pattern).NREF;
}

void Read_Laue_Intensities(int32_t pattern, int32_t phase) {
  Listing_Header(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  if (Laue_Files_Read(pattern)) {
    // The files went to the phases when they were read: a multiphase file
    // has given this phase its own rows, a plain one gave every row to the
    // first phase.
    if (!pat.Multiphase) {
      Clear_Phase_Data(phase, pattern);
      detail::List_Int_Statistics(pattern, Phase_Pat(phase, pattern).RMub, Int_Data(phase, pattern));
    }
    return;
  }
  const int32_t nvk = Phase(phase).Nvk;
  std::vector<Read_Row> all;
  const int32_t sets = std::min<int32_t>(pat.N_Sets, static_cast<int32_t>(pat.Int_File_Names.size()));
  for (int32_t i = 1; i <= sets; ++i) {
    const std::string& name = pat.Int_File_Names[static_cast<std::size_t>(i - 1)];
    const std::vector<std::string> lines = Read_File(name);
    Print_Message(" => Reading Laue intensities from file " + name);
    std::vector<Laue_Row> rows;
    const Laue_Parse_Result res = Parse_Laue_File(lines, nvk, pat.Multiphase, name, rows);
    if (!res.ok) {
      detail::Print_Lines(res.message);
      Stop_Box(" Error in a Laue reflection file ");
    }
    // A set without reflections is refused, as an empty intensity file is.
    if (rows.empty()) {
      Print_Message(" No reflection read from the Laue reflection file " + name);
      Stop_Box(" Zero reflections!! ");
    }
    for (const Laue_Row& r : rows) all.push_back({r, i, name});
  }
  Laue_Files_Read(pattern) = true;
  if (!pat.Multiphase) {
    std::vector<const Read_Row*> mine;
    for (const Read_Row& r : all) mine.push_back(&r);
    Store_Phase_Rows(pattern, phase, mine, true);
    return;
  }
  // Each observation goes to the phase its code names: one of the Laue
  // phases of the pattern (this one is the first of them).
  std::vector<std::vector<const Read_Row*>> by_phase(static_cast<std::size_t>(Pcr.NPHASE + 1));
  for (const Read_Row& r : all) {
    const float c = r.row.code;
    const int32_t q = std::isfinite(c) && std::abs(c) < 1000.0f ? static_cast<int32_t>(c) : -1;
    if (q < phase || q > Pcr.NPHASE || !Laue_Phase_Of(q, pattern)) {
      Print_Message(Where(r.file, r.row.line) +
                    "the phase code must name a phase of integrated intensities in pattern " +
                    std::to_string(pattern));
      Stop_Box(" Error in a Laue reflection file ");
    }
    by_phase[static_cast<std::size_t>(q)].push_back(&r);
  }
  Store_Phase_Rows(pattern, phase, by_phase[static_cast<std::size_t>(phase)], all.empty());
  for (int32_t q = phase + 1; q <= Pcr.NPHASE; ++q)
    if (Laue_Phase_Of(q, pattern)) Store_Phase_Rows(pattern, q, by_phase[static_cast<std::size_t>(q)], false);
}

}  // namespace qd::intensities
