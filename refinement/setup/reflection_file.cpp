// Reflections of a phase read from a reflection file instead of being
// generated: the limits of sin(theta)/lambda and of the abscissa that the
// pattern keeps, the file's header and propagation vectors, then one record
// per reflection, each stored per wavelength with its position, widths and
// intensity factor, and the phase's entries ordered by position.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/reflection_records.hpp"
#include "qd/pattern_reflections/pattern_reflections.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/pattern_reflections/sort_reflections.hpp"
#include "qd/run_state/dimensions.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/strings/files.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Next reads from this unit alone, so both ways of opening in Open_File have to leave the file on
// it. Set_Reflection_Limits closes it after the last record, before another phase opens its own
// file.
constexpr int Refl_Unit = 15;

struct Reader {
  std::string file;
  // Records read so far, blank ones included, so a message from Refuse points at the last record
  // taken from the file.
  int32_t line = 0;
};

[[noreturn]] void Refuse(const Reader& r, const std::string& what) {
  Stop_Box(" Reflection file " + r.file + ", line " + std::to_string(r.line) + ": " + what);
  std::abort();  // a stop box that returns
}

// The next record; false at the end of the file.
bool Next(Reader& r, std::string& record) {
  if (records::Read_Record(Refl_Unit, record) != 0) return false;
  ++r.line;
  return true;
}

// For records the file must hold; the reflection loop calls Next directly, because there the end
// of the file is the normal way out.
void Need(Reader& r, std::string& record, const char* what) {
  if (!Next(r, record)) Refuse(r, std::string("end of file before the ") + what);
}

// An empty string counts as blank, and so does a lone carriage return left by a CRLF line end.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

// The abscissa window, the largest sin(theta)/lambda and the reflection
// density factor of a phase in a pattern.
struct Limits {
  float smax = 0.0f, xlo = 0.0f, xhi = 0.0f, nodes = 0.0f;
};

// The range starts as the one used for generated reflections; a user limit on d can then only
// narrow the abscissa window, never widen it.
Limits Pattern_Limits(int32_t pattern, int32_t phase) {
  const Pattern_Params& pat = Pattern(pattern);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(pattern - 1)];
  // The mean step over the measured points, e.g. 10 to 130 in 2401 points gives 120 / 2400 = 0.05.
  // With fewer than two points, or no abscissa array, the division is impossible and the pattern's
  // own step serves.
  const float step = npts > 1 && Arr.TXV.Allocated()
                         ? (Arr.TXV(npts, pattern) - Arr.TXV(1, pattern)) / static_cast<float>(npts - 1)
                         : pat.Step;
  const float l1 = pat.Lambda1, d0 = pp.Dlim;
  const int32_t unit = Pcr_Pat(pattern).IXUNIT;
  // The limits of the generated reflections: every reflection of the file
  // whose profile reaches into the pattern's range is read.
  const pattern_reflections::Generation_Range range = pattern_reflections::Pattern_Range(pattern, phase,
                                                                                         step);
  Limits lim{range.Smax, range.Xmin, range.Xmax, range.Nodes_Factor};
  // A Dlim of 0.001 or less means no user limit. Time of flight grows with d, so the smallest d
  // sets the lower end; energy and 2theta fall with d, so it sets the upper end. With l1 = d0 =
  // 1.54 the 2theta limit is 2 * asin(0.5) = 60 degrees.
  if (d0 > 0.001f) {
    Out(Listing, "(a,f10.5,a)", {" => Reading of reflections limited by user to d > ", d0, " Angtroms"});
    if (unit == 1) {
      lim.xlo = std::max(lim.xlo, d0 * pat.Dtt1_Eff);
      Out(Listing, "(a,f14.6,a)",
          {"                                T.O.F.(min) = ", lim.xlo, " micro-seconds "});
    } else if (unit == 2) {
      lim.xhi = std::min(lim.xhi, pat.Dtt1_Eff / d0);
      Out(Listing, "(a,f14.6,a)", {"                                Energy(max) = ", lim.xhi, " KeV "});
    } else if (unit == 0) {
      lim.xhi = std::min(lim.xhi, 2.0f * vdl::numerics::Asind_sp(l1 * 0.5f / d0));
      Out(Listing, "(a,f14.6,a)", {"                                2Theta(max) = ", lim.xhi, " degrees "});
    }
  }
  return lim;
}

void Open_File(int32_t pattern, int32_t phase, Reader& r) {
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  if (!Blank(pp.HKL_File)) {
    // Beside the control file first, then from the working folder.
    r.file = vdl::strings::Beside_Job(vdl::strings::Split_File_Name(vdl::Used(Pcr.File_Names[0])).folder,
                                      vdl::Used(pp.HKL_File));
    records::Open_Options o;
    o.status = records::Open_Status::Old;
    o.action = records::Open_Action::Read;
    o.position = records::Open_Position::Rewind;
    if (records::Open(Refl_Unit, r.file, o) != 0) Stop_Box(" => Error opening the file " + r.file);
    Line(Listing, " => Reflections file name: " + r.file);
    return;
  }
  // The flag is shared run state, so it is cleared first; otherwise an error left by an earlier
  // open would be taken for one of this file.
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(6, pattern, phase);
  if (Msg.Open_Error) console::Open_Error_Message_Con(1);
  r.file = console::Open_File_Name;
}

// Header lines, the ATZ it may give and the propagation vectors.
void Read_Header(int32_t pattern, int32_t phase, Reader& r) {
  Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  std::string header, second;
  Need(r, header, "header");
  Need(r, second, "header");
  // The first record is passed over and the second is the header, unless it starts with '!', in
  // which case the third is.
  header = second;
  if (!second.empty() && second[0] == '!') Need(r, header, "header");
  if (header.size() > 132) header.resize(132);
  intensities::Header_ATZ(header, ph.ATZ);
  const int32_t jbt = std::abs(ph.Jbt);
  // With Irf 1, magnetic and crystal+magnetic phases have one more record before the propagation
  // vectors and another before the reflections. Without vectors only the latter is passed over.
  const bool skip = pp.Irf == 1 && (jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_Crystal_Magnetic);
  std::string record;
  if (ph.Nvk != 0) {
    Need(r, record, "count of propagation vectors");
    int32_t m = 0;
    // The phase files the run writes label the count: " Number of
    // propagation vectors:  1".
    const std::size_t colon = record.find(':');
    const std::string count = colon == std::string::npos ? record : record.substr(colon + 1);
    if (records::Read_List(count, {records::Target(m)}) != 0)
      Refuse(r, "unreadable count of propagation vectors");
    // The counts have to agree: the loop below indexes the phase's own vectors by the file's
    // count.
    if (m != ph.Nvk) {
      console::Print_Message_Con(" => Header: " + std::string(vdl::Used(header)));
      Stop_Box(" Wrong number of k-vectors!! ");
    }
    if (skip) Need(r, record, "propagation vectors");
    for (int32_t i = 1; i <= m; ++i) {
      Need(r, record, "propagation vectors");
      int32_t number = 0;
      float k[3] = {};
      if (records::Read_List(record, {records::Target(number), records::Target(k[0]), records::Target(k[1]),
                                      records::Target(k[2])}) != 0)
        Refuse(r, "unreadable propagation vector");
      const auto& kv = ph.Prop_Vectors[static_cast<std::size_t>(i - 1)];
      // The vectors of the file are only compared, not stored; the reflections are built with
      // those of the phase. A component of 0.5 against 0.50005 passes silently, 0.5 against 0.501
      // gives the warning.
      if ((std::abs(k[0] - kv[0]) >= 1.0e-4f || std::abs(k[1] - kv[1]) >= 1.0e-4f ||
           std::abs(k[2] - kv[2]) >= 1.0e-4f) &&
          !Quiet_Listing)
        console::Print_Message_Number_Con(" Warning! difference between read and supplied K-vectors:", number,
                                          0.0f, 1);
    }
  }
  if (skip) Need(r, record, "reflections");
}

[[noreturn]] void Too_Many(int32_t pattern) {
  Out(Listing, "(1x,i8,a)", {Dim.MaxREFLX, "  Too many reflections"});
  console::Print_Message_Number_Con(" Too many reflections: more than MaxREFLX =", Dim.MaxREFLX, 0.0f, 1);
  console::Print_Message_Number_Con(" For pattern number: ", pattern, 0.0f, 1);
  console::Print_Message_Con(Raise_Dimension_Advice("MaxREFLX", Dim.MaxREFLX));
  Stop_Box(" Too many reflections ");
  std::abort();
}

}  // namespace

// The earlier phases of the pattern must be set up already, since their counts fix where this
// one's entries begin. The intensity factor is left without the multiplicity, which
// With_Multiplicities applies after the return.
void Set_Reflection_Limits(int32_t pattern, int32_t capacity, int32_t phase) {
  namespace pr = pattern_reflections;
  Phase_Control& ph = Phase(phase);
  Phase_Pattern& pp = Phase_Pat(phase, pattern);
  const Pattern_Params& pat = Pattern(pattern);
  if (pp.Irf < 1 || pp.Irf > 3) {
    Stop_Box(" Reflections read from a file need IRF = 1, 2 or 3, phase " + std::to_string(phase));
    return;
  }
  pr::Check_Supported(pattern, phase, true);
  // Entries and Nsp_Ref totals of the phases before this one: with 120 and 80 entries in phases 1
  // and 2, phase 3 starts at entry 201.
  int32_t n0 = 0, s0 = 0;
  for (int32_t q = 1; q < phase; ++q) {
    n0 += Phase_Pat(q, pattern).Nrefl_Phase;
    s0 += Phase_Pat(q, pattern).Nsp_Ref;
  }
  const Limits lim = Pattern_Limits(pattern, phase);
  Out(Listing, "(a,a5,a)",
      {" => Given Laue symmetry ", vdl::Padded(ph.Spg.Laue_Class, 5), " Indices are read from file"});
  Reader r;
  Open_File(pattern, phase, r);
  Read_Header(pattern, phase, r);

  const int32_t jbt = std::abs(ph.Jbt);
  const int32_t unit = Pcr_Pat(pattern).IXUNIT;
  const bool tof = unit == 1;
  const float l1 = pat.Lambda1, l2 = pat.Lambda2;
  // Time of flight and energy have no second wavelength.
  const int32_t nw = tof || unit == 2 || std::abs(l2) < 0.001f || std::abs(l2 - l1) < 1.0e-6f ? 1 : 2;
  const pr::Entry_Window window{lim.xlo, lim.xhi, lim.nodes, s0, Dim.MaxREFLX};
  const float scale = Phase_Value(phase, Ph_Scale, pattern);
  // The last filled entry. Store_Reflection takes it by reference and advances it, so after a
  // successful call the arrays below are addressed with n itself.
  int32_t n = n0;
  std::string text;
  while (Next(r, text)) {
    if (Blank(text)) continue;
    intensities::Reflection_Record c;
    const std::string wrong = intensities::Parse_Reflection_Record(text, pp.Irf, ph.Nvk,
                                                                   pp.Refl_Phase_Column == 1, c);
    if (!wrong.empty()) Refuse(r, wrong);
    vdl::math3d::Vec3<float> hkl = {static_cast<float>(c.h), static_cast<float>(c.k),
                                    static_cast<float>(c.l)};
    // ivk counts from 1, and 0 marks a reflection without a propagation vector. Indices (1,0,0)
    // with k = (0.5,0,0) become (1.5,0,0), and s is computed from that sum.
    if (c.ivk != 0)
      for (std::size_t q = 0; q < 3; ++q) hkl[q] += ph.Prop_Vectors[static_cast<std::size_t>(c.ivk - 1)][q];
    const float s = vdl::reflections::Get_Hkl_S_R(hkl, ph.Cell);
    // This cut comes before the capacity test, so reflections beyond the range cannot trigger the
    // stop.
    if (s > lim.smax) continue;
    // Leaves room for one entry per wavelength: with MaxREFLX = 1000, n = 998 still passes and may
    // fill 999 and 1000, while n = 999 stops.
    if (n > Dim.MaxREFLX - 2) Too_Many(pattern);
    for (int32_t w = 1; w <= nw; ++w) {
      pr::Peak_Values v;
      float total = 0.0f;
      // A refusal concerns this wavelength only; the other may still put the same reflection
      // inside the window.
      if (!pr::Store_Reflection(pattern, phase, w, {c.h, c.k, c.l}, c.ivk, hkl, s, c.mult, window, n, v,
                                total))
        continue;
      const float corr = Arr.REFS(n, 3, pattern);
      const float ratio = pat.Ratio[static_cast<std::size_t>(w - 1)];
      if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) {
        // For these Jbt values the file gives F, and FF holds its square. The assignments at the
        // end of the loop test for other Jbt or Irf values and leave it as it is.
        if (ph.Jbt == Jbt_Variable_Scale_F2 || (ph.Jbt == Jbt_Fixed_Scale_F2 && pp.Irf == 2))
          Arr.FF(n, pattern) = c.F * c.F;
        // As s = sin(theta)/lambda = 1/(2d), the argument 4s² is 1/d²: d = 2 gives s = 0.25 and
        // 4s² = 0.25.
        float po = 0.0f;
        const auto metric = pr::Phase_Metric(phase, pattern);
        // Q and 1/d patterns carry no preferred orientation.
        if (tof)
          pr::Calc_Pref_Orient_TOF(pattern, n, phase, 4.0f * s * s, s * s, hkl, metric, po, 0);
        else if (unit == 2)
          pr::Calc_Pref_Orient(pattern, n, phase, 4.0f * s * s, s * s, hkl, metric, po, 0);
        else if (unit == 0)
          pr::Calc_Pref_Orient_CW(pattern, w, n, phase, 4.0f * s * s, s * s, hkl, metric, v.Sin_T, po, 0);
      } else if (pp.Irf == 2) {
        Arr.REFS(n, 3, pattern) = corr * c.F;
      }
      if (pp.Irf == 3) {
        Arr.ASFA(n, pattern) = c.A;
        Arr.BSFA(n, pattern) = c.B;
      }
      // Turns a file intensity back into FF by dividing out the factors that multiply it. F =
      // 1200, ratio 1, multiplicity 6, corr 2 and CORR 1 give 1200 / 12 = 100, or 200 when a fixed
      // scale of 0.5 is divided out too. The multiplicity stands here explicitly because corr does
      // not contain it yet. A zero product skips the division.
      const float denominator = static_cast<float>(c.mult) * corr * Arr.CORR(n, pattern);
      if (ph.Jbt == Jbt_Variable_Scale && denominator != 0.0f)
        Arr.FF(n, pattern) = c.F * ratio / denominator;
      else if (ph.Jbt == Jbt_Fixed_Scale && pp.Irf == 2 && denominator * scale != 0.0f)
        Arr.FF(n, pattern) = c.F * ratio / (denominator * scale);
      else if (jbt == Abs_Jbt_Fixed_Scale && pp.Irf == 1)
        Arr.FF(n, pattern) = pr::Starting_Intensity(pattern, phase, n, w, hkl, s, total, v) * ratio;
    }
  }
  records::Close(Refl_Unit);
  // Counts stored entries, not records: a reflection kept at both wavelengths counts twice. Later
  // phases and Phase_Entries derive their positions from this number.
  pp.Nrefl_Phase = n - n0;
  Out(Listing, "(a,i3,a,i3,a,i7)",
      {" => The Number of Reflections read for phase ", phase, " and pattern# ", pattern,
       " is: ", pp.Nrefl_Phase});
  Line(Listing, "");
  // Sorting comes last, because the loop addresses each entry by the order in which it was stored.
  pr::Sort_Reflections(pattern, capacity, phase);
}

}  // namespace qd::setup
