// The final pass over the reflections of a phase in a pattern: the observed
// counts shared among the overlapping peaks give each reflection its
// observed intensity with its deviation; the phase's Bragg and
// structure-factor R-factors, the reflection table of the listing, the
// reflection file (Hkl), the reflection file of the map programs (Fou), the
// reflection file of a profile-matching phase and its extracted
// intensities follow from them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/console/output.hpp"
#include "qd/cycles/bragg_rfactors.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/microstructure_files.hpp"
#include "qd/final_output/pattern_exports.hpp"
#include "qd/final_output/reflection_files.hpp"
#include "qd/final_output/run_records.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::final_output {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Map_Unit = 9;
constexpr int Hkl_Unit = 10;
constexpr int Phase_Hkl_Unit = 16;
constexpr int32_t Table_Page = 60;            // records of the listing table under one header
constexpr float Fwhm_Per_Sigma = 2.3548200f;  // sqrt(8 ln 2)

bool Simulated(int32_t ip) {
  const int32_t job = Pcr_Pat(ip).JOBTYP;
  return std::abs(job) >= 2 && job != 4;
}

// sqrt(|a / b|), 0 when b is 0 (a phase of zero scale has no amplitudes).
float Root_Ratio(float a, float b) { return b != 0.0f ? std::sqrt(std::fabs(a / b)) : 0.0f; }
// a / b, 0 when b is 0.
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The listing table by the phase's profile function (the widths of
// profiles 7, 9, 10 and 13, the two halves of profile 11, the others), its
// kind (propagation vectors, crystal and magnetic, plain) and, for the
// widths, time of flight or not: the header texts on one line, and the
// format of its records.
enum class Widths { Pair, Halves, Shape };
enum class Table_Kind { Vectors, Magnetic, Plain };
enum class X_Kind { Tof_X, Other_X, Any_X };
struct Table_Layout {
  Widths widths;
  Table_Kind kind;
  X_Kind x;
  std::string header;
  const char* format;
};

const Table_Layout& Table_Of(int32_t npr, const Phase_Control& pc, bool tof) {
  static const std::vector<Table_Layout> tables = {
      {Widths::Pair, Table_Kind::Vectors, X_Kind::Tof_X,
       "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
       "      Icalc       Iobs      Sigma     HwG       HwL       ETA  "
       "     H1        H2        H3        d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I5,I6,F8.3,F12.3,2F11.1,F11.3,3F8.3,3F8.4,F10.6,F14.6)"},
      {Widths::Pair, Table_Kind::Vectors, X_Kind::Other_X,
       "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
       "      Icalc       Iobs      Sigma     HwG       HwL       ETA  "
       "     H1        H2        H3        d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I5,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,3F10.4,F10.6,F14.6)"},
      {Widths::Pair, Table_Kind::Magnetic, X_Kind::Tof_X,
       "   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
       "      Icalc       Imag       Iobs      Sigma     HwG       HwL     "
       " ETA        d-hkl    CORR",
       "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,3F11.1,F11.3,3F8.3,F10.6,F14.6)"},
      {Widths::Pair, Table_Kind::Magnetic, X_Kind::Other_X,
       "   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
       "      Icalc       Imag       Iobs      Sigma     HwG       HwL     "
       " ETA        d-hkl    CORR",
       "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,3F11.1,F11.3,4F10.6,F14.6)"},
      {Widths::Pair, Table_Kind::Plain, X_Kind::Tof_X,
       "   No.  Code     H   K   L  Mult     Hw     2theta/TOF"
       "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR",
       "(1X,I6,I4,3X,3I4,I6,F10.3,F12.3,2F11.1,F11.3,3F8.3,3F10.6)"},
      {Widths::Pair, Table_Kind::Plain, X_Kind::Other_X,
       "   No.  Code     H   K   L  Mult     Hw         2theta"
       "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR",
       "(1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6)"},
      {Widths::Halves, Table_Kind::Vectors, X_Kind::Any_X,
       "   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF"
       "      Icalc       Iobs      Sigma    HwL     HwR     ETAL"
       "     ETAR     H1      H2      H3      d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I5,I6,F8.4,F12.3,2F11.1,F11.3,4F8.4,3F8.4,F10.6,F14.6)"},
      {Widths::Halves, Table_Kind::Magnetic, X_Kind::Any_X,
       "   No.  Code     H   K   L  Mult    Hw    2theta/TOF"
       "      Icalc       Imag       Iobs      Sigma    HwL     HwR     "
       "ETAL     ETAR      d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,3F11.1,F11.3,4F8.3,F10.6,F14.6)"},
      {Widths::Halves, Table_Kind::Plain, X_Kind::Any_X,
       "   No.  Code     H   K   L  Mult    Hw    2theta/TOF"
       "      Icalc       Iobs      Sigma    HwL     HwR     ETAL"
       "    ETAR       d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I6,F8.3,F12.3,2F11.1,F11.3,4F8.3,F10.6,F14.6)"},
      {Widths::Shape, Table_Kind::Vectors, X_Kind::Any_X,
       "   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    "
       "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I5,I6,2F10.6,F12.3,2F11.1,F11.3,3F8.4,F10.6,F14.6)"},
      {Widths::Shape, Table_Kind::Magnetic, X_Kind::Any_X,
       "   No.  Code     H   K   L  Mult      Hw      ETA/M    "
       "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR",
       "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,3F11.1,F11.3,F10.6,F14.6)"},
      {Widths::Shape, Table_Kind::Plain, X_Kind::Any_X,
       "   No.  Code     H   K   L  Mult      Hw      ETA/M    "
       "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR",
       "(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)"},
  };
  const Widths w = npr == 7 || npr == 9 || npr == 10 || npr == 13 ? Widths::Pair
                   : npr == 11                                    ? Widths::Halves
                                                                  : Widths::Shape;
  const Table_Kind k = pc.Nvk != 0                                    ? Table_Kind::Vectors
                       : std::abs(pc.Jbt) == Abs_Jbt_Crystal_Magnetic ? Table_Kind::Magnetic
                                                                      : Table_Kind::Plain;
  const X_Kind x = tof ? X_Kind::Tof_X : X_Kind::Other_X;
  for (const Table_Layout& t : tables)
    if (t.widths == w && t.kind == k && (t.x == X_Kind::Any_X || t.x == x)) return t;
  return tables.back();
}

// The propagation vectors of the phase: their count (after its text, or
// alone), then a line per vector.
void Write_Vectors(int unit, const Phase_Control& pc, bool with_text) {
  if (with_text)
    records::Write_Formatted(unit, "(a,i3)", {" Number of propagation vectors:", pc.Nvk});
  else
    records::Write_Formatted(unit, "(i4)", {pc.Nvk});
  for (int32_t v = 1; v <= pc.Nvk && v <= Max_Kvectors; ++v) {
    const Vec3R& k = pc.Prop_Vectors[static_cast<std::size_t>(v - 1)];
    records::Write_Formatted(unit, with_text ? "(i3,2x,3f10.5)" : "(i3,3f10.5)", {v, k[0], k[1], k[2]});
  }
}

// The least sigma of the Hkl 4 file: one unit of its four decimals.
constexpr float Hkl4_Least_Sigma = 1.0e-4f;

// The format line of an Hkl 4 file, which the integrated-intensity reader
// takes for its records: the records are written with the same fields.

const char* Hkl4_Format(bool vectors) { return vectors ? "(4i4,2f12.4,i4,3f8.0)" : "(3i4,2f12.4,i4,3f8.4)"; }

void Headers(int32_t ip, int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, ip);
  const Pattern_Params& pat = Pattern(ip);
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  const std::string spg(vdl::Used(pc.Spg_Symbol));
  if (std::abs(pc.Jbt) == Abs_Jbt_Fixed_Scale) {
    records::Write_Formatted(
        Phase_Hkl_Unit, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)",
        {" Pattern#", ip, " Phase No: ", ph, vdl::Padded(pc.Phase_Name, 20).substr(0, 20),
         " Lambda: ", detail::Radiation_Of(ph, ip).Wavelength.value_or(pat.Lambda1), " CELL: ", len[0],
         len[1], len[2], ang[0], ang[1], ang[2]});
    records::Write_Formatted(Phase_Hkl_Unit, "(2i8,f8.2,3a)",
                             {pp.Nrefl_Phase, pat.Numor, pat.TSAMP, "  SPGr: ", spg,
                              "  <-- The number of effective reflections may be lower"});
    if (pc.Nvk != 0) Write_Vectors(Phase_Hkl_Unit, pc, true);
  }
  const std::string rule = " " + std::string(110, '-');
  records::Write_Record(Listing_Unit, "");
  records::Write_Record(Listing_Unit, rule);
  records::Write_Formatted(
      Listing_Unit, "(2(a,i3),a,a30)",
      {" Pattern#", ip, " Phase No: ", ph, " Phase name: ", vdl::Padded(pc.Phase_Name, 30).substr(0, 30)});
  records::Write_Record(Listing_Unit, rule);
  const int32_t jfou = Pcr_Pat(ip).JFOU;
  if (Writes_Map_File(ip) && jfou != 7)
    records::Write_Formatted(Map_Unit, "(a,i3,1x,a30)",
                             {" Phase no.: ", ph, vdl::Padded(pc.Phase_Name, 30).substr(0, 30)});
  const int32_t jlkh = Pcr_Pat(ip).JLKH;
  if (!Writes_Hkl_File(ip)) return;
  if (jlkh != -2) {
    records::Write_Formatted(
        Hkl_Unit, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)",
        {">Phase no.: ", ph, vdl::Padded(pc.Phase_Name, 15).substr(0, 15), pp.Nrefl_Phase,
         " reflections, N&T: ", pat.Numor, pat.TSAMP, "    (The # of eff. reflections may be lower)"});
    records::Write_Formatted(
        Hkl_Unit, "(a,6f12.5)",
        {"!  SPGR: " + spg + ";  CELL: ", len[0], len[1], len[2], ang[0], ang[1], ang[2]});
  }
  switch (jlkh) {
    case 1:
      records::Write_Record(
          Hkl_Unit,
          Simulated(ip)
              ? "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )"
              : " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic");
      break;
    case 2:
      records::Write_Record(Hkl_Unit, "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
      break;
    case -2: records::Write_Record(Hkl_Unit, ">  h   k   l          Fwhm         F2 "); break;
    case 3:
    case -3:
      records::Write_Record(Hkl_Unit,
                            "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
      break;
    case 4:
      records::Write_Record(Hkl_Unit, Hkl4_Format(pc.Nvk != 0));
      records::Write_Formatted(Hkl_Unit, "(f8.4,a)",
                               {detail::Radiation_Of(ph, ip).Wavelength.value_or(pat.Lambda1), "   0   0"});
      if (pc.Nvk != 0) Write_Vectors(Hkl_Unit, pc, false);
      break;
    case 5:
      if (pc.Nvk != 0) {
        records::Write_Record(
            Hkl_Unit,
            "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        Write_Vectors(Hkl_Unit, pc, true);
      } else {
        records::Write_Formatted(
            Hkl_Unit, "(a,f15.4)",
            {"   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
             pc.ATZ});
      }
      break;
    default: break;
  }
}

struct Sums {
  double i_obs = 0, d_i = 0, chi = 0, f_obs = 0, d_f = 0;
};

}  // namespace

namespace {

// The largest observed count of the pattern, as the shares scale it.
float Observed_Ymax(int32_t ip) {
  float ymax = Pattern(ip).Ymax_Obs;
  if (ymax <= 0.0f)
    for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(ip - 1)]; ++i)
      ymax = std::max(ymax, Arr.Y(i, ip));
  return ymax;
}

}  // namespace

float Observed_F2(int32_t ip, int32_t r) {
  const float f2 = Arr.FF(r, ip);
  if (Simulated(ip)) return f2;
  const int32_t ph = detail::Decode_Refl_Word(Arr.IREFS(r, ip)).ph;
  if (ph < 1 || ph > Max_Phases) return 0.0f;
  const cycles::Reflection_Share share = cycles::Share_Observed_Counts(ip, ph, r, Observed_Ymax(ip),
                                                                       {true, true});
  return share.In_Pattern && share.C > 0.0f ? f2 * share.O / share.C : 0.0f;
}

bool Writes_Hkl_File(int32_t ip) { return Pcr_Pat(ip).JLKH != 0 && Pcr_Pat(ip).JLKH != 10; }

bool Writes_Map_File(int32_t ip) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  return pc.JFOU != 0 && pc.IXUNIT != 10 && !pc.Int_Pattern;
}

namespace {

// The values of a reflection that its records take.
struct Reflection_Values {
  detail::Refl_Word c{};
  int32_t r = 0, mult = 0, ivk = 0;
  std::array<float, 3> hr{};  // the real indices (satellites: plus their vector)
  float s = 0, t = 0, f2 = 0, k = 0, h = 0, d = 0, tt = 0, q = 0;
  float u = 0, i_calc = 0, i_obs = 0, sigma = 0, f_obs = 0, f_calc = 0, sig_f = 0, kappa = 1, i_mag = 0;
  float sf2 = 0;  // the deviation of F^2: Sigma / (T S K)
};

// The record of a code-1 reflection in the map programs' file, by Fou; o
// and var are the observed share of the reflection and its variance.
void Map_Record(int32_t ip, const Phase_Control& pc, const Reflection_Values& v, float o, float var) {
  const detail::Refl_Word& c = v.c;
  const float a = Arr.ASFA(v.r, ip), b = Arr.BSFA(v.r, ip), phase = Arr.FHASEN(v.r, ip);
  const int32_t jbt = std::abs(pc.Jbt);
  // The amplitudes of the structure factor itself, scaled by the share.
  float fc = 0.0f, fo = 0.0f, sp = 0.0f;
  if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) {
    fc = fo = std::sqrt(std::fabs(Ratio(v.f2, v.kappa)));
  } else {
    fc = std::sqrt(a * a + b * b);
    sp = Ratio(0.5f * std::sqrt(std::fabs(var)), o * v.kappa) * fc;
    fo = Ratio(fc, v.kappa);
  }
  if (sp < 0.01f && fo < 0.01f) sp = 1.0f;
  // The map coefficients read back: a value past its field refuses the file.
  const std::string what = records::Formatted_Text("(a,3i4)", {"reflection", c.h, c.k, c.l});
  switch (Pcr_Pat(ip).JFOU) {
    case 1:
      (void)records::Write_Readable(Map_Unit, "(3i5,4f10.4)",
                                    {c.h, c.k, c.l, v.f_calc, phase, v.f_obs, v.sig_f}, what);
      break;
    case -1:
      (void)records::Write_Readable(Map_Unit, "(3i5,4f10.4)", {c.h, c.k, c.l, fc, phase, fo, sp}, what);
      break;
    case 2:
    case 7:
      (void)records::Write_Readable(Map_Unit, "(3i4,2f8.2)", {c.h, c.k, c.l, v.f_obs, v.sig_f}, what);
      break;
    case -2: (void)records::Write_Readable(Map_Unit, "(3i4,2f8.2)", {c.h, c.k, c.l, fo, sp}, what); break;
    case 3:
    case -3:
      (void)records::Write_Readable(Map_Unit, "(3i4,3f12.4,f8.5)",
                                    {c.h, c.k, c.l, a, b, fo, Ratio(0.5f, v.d)}, what);
      break;
    case 4:
    case -4:
      (void)records::Write_Readable(Map_Unit, "(3i4,3f12.4)", {c.h, c.k, c.l, fo, fc, phase * 57.29578f},
                                    what);
      break;
    case 6:
      (void)records::Write_Readable(Map_Unit, "(3i4,3f12.4)",
                                    {c.h, c.k, c.l, fo * std::cos(phase), fo * std::sin(phase), sp}, what);
      break;
    case -6: (void)records::Write_Readable(Map_Unit, "(3i4,3f12.4)", {c.h, c.k, c.l, a, b, sp}, what); break;
    default: break;  // the header alone
  }
}

// The record of a reflection in the reflection file, by Hkl.
void Hkl_Record(int32_t ip, const Phase_Control& pc, const Reflection_Values& v, bool simulated, bool tof) {
  const detail::Refl_Word& c = v.c;
  const float f = std::sqrt(std::fabs(v.f2));
  const bool vectors = pc.Nvk != 0;
  // The reflection file read back: a value past its field refuses the file.
  const std::string what = records::Formatted_Text("(a,3i4)", {"reflection", c.h, c.k, c.l});
  switch (Pcr_Pat(ip).JLKH) {
    case 1:
      if (simulated) {
        if (c.code == 1)
          (void)records::Write_Readable(Hkl_Unit, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)",
                                        {c.h, c.k, c.l, v.mult, v.i_calc, f, v.tt, v.d, v.q}, what);
      } else if (vectors) {
        (void)records::Write_Readable(
            Hkl_Unit, tof ? "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)" : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)",
            {c.code, v.hr[0], v.hr[1], v.hr[2], v.mult, v.d, v.tt, v.h, v.i_obs, v.i_calc}, what);
      } else {
        (void)records::Write_Readable(
            Hkl_Unit, tof ? "(i3,3i4,i6,f10.6,2f10.3,3f9.1)" : "(i3,3i4,i6,f10.6,f10.3,f10.6,3f12.1)",
            {c.code, c.h, c.k, c.l, v.mult, v.d, v.tt, v.h, v.i_obs, v.i_calc, v.i_obs - v.i_calc}, what);
      }
      break;
    case 2:
      (void)records::Write_Readable(Hkl_Unit, "(3i4,i8,f10.5,f10.4,f10.5,f12.3,f12.3)",
                                    {c.h, c.k, c.l, v.mult, Ratio(0.5f, v.d), v.tt, v.h, v.f2, v.sf2}, what);
      break;
    case -2:
      (void)records::Write_Readable(Hkl_Unit, "(3i4,f15.6,f15.4)", {c.h, c.k, c.l, v.h, v.f2}, what);
      break;
    case 3:
    case -3:
      (void)records::Write_Readable(
          Hkl_Unit, "(3i4,i8,3f12.4,f16.4,i5)",
          {c.h, c.k, c.l, v.mult, Arr.ASFA(v.r, ip), Arr.BSFA(v.r, ip), v.tt, v.i_calc, Arr.ICOD(v.r, ip)},
          what);
      break;
    case 4: {
      // The fields of the format line the file declares, so that it reads
      // back as an integrated-intensity file, which takes no sigma of 0: a
      // sigma below the field's last digit (a calculated pattern's, which
      // has none) is written as that digit.
      const float sigma = std::max(v.sf2, Hkl4_Least_Sigma);
      if (vectors)
        (void)records::Write_Readable(Hkl_Unit, "(4i4,2f12.4,a)", {c.h, c.k, c.l, v.ivk, v.f2, sigma, "   1"},
                                      what);
      else
        (void)records::Write_Readable(Hkl_Unit, "(3i4,2f12.4,a)", {c.h, c.k, c.l, v.f2, sigma, "   1"}, what);
      break;
    }
    case 5:
      if (vectors)
        (void)records::Write_Readable(Hkl_Unit, "(4i4,i5,f14.5,f14.4,2f14.5,f14.5)",
                                      {c.h, c.k, c.l, v.ivk, v.mult, f, v.tt, v.d, v.q, v.f2}, what);
      else
        (void)records::Write_Readable(Hkl_Unit, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)",
                                      {c.h, c.k, c.l, v.mult, f, v.tt, v.d, v.q, v.f2}, what);
      break;
    default: break;  // the phase's header alone
  }
}

// The records of number no of the listing table, as a write to the
// listing would send them.
std::vector<std::string> Table_Records(const Table_Layout& t, int32_t no, const Reflection_Values& v,
                                       const cycles::Reflection_Share& share, int32_t ip) {
  const int32_t r = v.r;
  const bool vectors = t.kind == Table_Kind::Vectors, magnetic = t.kind == Table_Kind::Magnetic;
  std::vector<records::Item> items = {no, magnetic ? v.ivk : v.c.code, v.c.h, v.c.k, v.c.l};
  if (vectors) items.emplace_back(v.ivk);
  items.emplace_back(v.mult);
  auto intensities = [&] {
    items.emplace_back(v.i_calc);
    if (magnetic) items.emplace_back(v.i_mag);
    items.insert(items.end(), {v.i_obs, v.sigma});
  };
  switch (t.widths) {
    case Widths::Pair: {
      // A time-of-flight reflection keeps the variance of its Gaussian.
      const float hwg = t.x == X_Kind::Tof_X ? Fwhm_Per_Sigma * std::sqrt(std::fabs(Arr.HALFG(r, ip)))
                                             : Arr.HALFG(r, ip);
      items.insert(items.end(), {v.h, v.tt});
      intensities();
      items.insert(items.end(), {hwg, Arr.HALFL(r, ip), Arr.GAM(r, ip)});
      break;
    }
    case Widths::Halves:
      items.insert(items.end(), {v.h, v.tt});
      intensities();
      items.insert(items.end(), {v.h, Arr.HALFL(r, ip), share.Shape, share.Shape_Right});
      break;
    case Widths::Shape:
      items.insert(items.end(), {v.h, share.Shape, v.tt});
      intensities();
      if (t.kind == Table_Kind::Plain) items.emplace_back(v.f2);
      break;
  }
  if (vectors) items.insert(items.end(), {v.hr[0], v.hr[1], v.hr[2]});
  items.emplace_back(v.d);
  if (t.widths == Widths::Pair && t.kind == Table_Kind::Plain && t.x == X_Kind::Tof_X)
    items.insert(items.end(), {Arr.REFS(r, 5, ip), Arr.REFS(r, 6, ip)});
  else
    items.emplace_back(v.k);
  // A person reads the table by its columns: a number too wide for its
  // field, or one that fills it right after a number, goes out with a blank
  // before it (wider, or with fewer decimals), as a file read in free format
  // takes it; every other row as the format writes it.
  std::vector<std::string> lines;
  std::string refusal;
  if (records::Readable_Records(t.format, items, "the reflection list", lines, refusal, true) == records::Ok)
    return lines;
  // A value no form holds (not finite) is left to the unit, which stops
  // naming the field.
  int status = records::Ok;
  lines = records::Write_Formatted_Records(t.format, items, &status, false);
  // A write that fails sends none of the record it was making.
  if (status != records::Ok && !lines.empty()) lines.pop_back();
  return lines;
}

// A record of the listing table to write: its reflection's values, its
// share and its number.
struct Table_Row {
  Reflection_Values v;
  std::size_t share = 0;
  int32_t no = 0;
};

// The rows of the table, a header before every Table_Page of them: their
// records formed on the threads, in chunks of Rows_Per_Chunk, and written
// in order.
constexpr int32_t Rows_Per_Chunk = 128;
void Write_Table(const Table_Layout& t, const std::vector<Table_Row>& rows,
                 const std::vector<cycles::Reflection_Share>& shares, int32_t ip) {
  const int32_t n = static_cast<int32_t>(rows.size());
  std::vector<std::vector<std::string>> texts(rows.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Rows_Per_Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, n, Rows_Per_Chunk);
    for (int32_t k = range.first; k < range.last; ++k) {
      const Table_Row& row = rows[static_cast<std::size_t>(k)];
      texts[static_cast<std::size_t>(k)] = Table_Records(t, row.no, row.v, shares[row.share], ip);
    }
  });
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if ((rows[k].no - 1) % Table_Page == 0) {
      records::Write_Record(Listing_Unit, "");
      records::Write_Record(Listing_Unit, t.header);
      records::Write_Record(Listing_Unit, "");
    }
    for (const std::string& line : texts[k]) records::Write_Record(Listing_Unit, line);
  }
}

}  // namespace

Phase_Agreement Final_Reflection_Pass(int32_t ip, int32_t ph, int32_t nref) {
  const Phase_Control& pc = Phase(ph);
  const Pcr_Pattern& cp = Pcr_Pat(ip);
  const int32_t npr = Phase_Pat(ph, ip).Npr;
  const int32_t jtyp = Phase_Pat(ph, ip).Jtyp;
  const bool simulated = Simulated(ip);
  const bool tof = cp.IXUNIT == 1;
  const int32_t jbt = std::abs(pc.Jbt);
  const float jbt_signed = static_cast<float>(pc.Jbt);
  const bool grouped = jbt == Abs_Jbt_Fixed_Scale && (std::abs(pc.Jvi) == 11 || std::abs(pc.Jvi) == 12);
  const bool map = Writes_Map_File(ip), hkl = Writes_Hkl_File(ip);
  const float ymax = Observed_Ymax(ip);
  Headers(ip, ph);
  const Table_Layout& table = Table_Of(npr, pc, tof);
  Sums sums;
  Phase_Agreement a;
  int32_t listed = 0;
  std::vector<int32_t> own;
  for (int32_t r = 1; r <= nref; ++r)
    if (detail::Decode_Refl_Word(Arr.IREFS(r, ip)).ph == ph) own.push_back(r);
  const std::vector<cycles::Reflection_Share> shares = cycles::Share_Observed_Counts_Of(ip, ph, own, ymax,
                                                                                        {true, true});
  std::vector<Table_Row> table_rows;
  for (std::size_t n = 0; n < own.size(); ++n) {
    const int32_t r = own[n];
    Reflection_Values v;
    v.c = detail::Decode_Refl_Word(Arr.IREFS(r, ip));
    const detail::Refl_Word& c = v.c;
    const cycles::Reflection_Share& share = shares[n];
    if (!share.In_Pattern) continue;
    v.r = r;
    v.s = Phase_Value(ph, Ph_Scale, ip);
    v.t = Arr.REFS(r, 3, ip);
    v.f2 = Arr.FF(r, ip);
    v.k = Arr.CORR(r, ip);
    v.h = Arr.REFS(r, 1, ip);
    v.d = Arr.REFS(r, 4, ip);
    v.tt = Arr.REFS(r, 2, ip);
    v.mult = Arr.MLT(r, ip);
    v.ivk = Arr.IHKL(r, ip);
    v.hr = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
    if (pc.Nvk != 0 && v.ivk >= 1 && v.ivk <= std::min(pc.Nvk, Max_Kvectors))
      for (std::size_t i = 0; i < 3; ++i) v.hr[i] += pc.Prop_Vectors[static_cast<std::size_t>(v.ivk - 1)][i];
    const float g = jbt == Abs_Jbt_Crystal_Magnetic ? structure_factors::Magnetic_Part(r, ip) : 0.0f;
    float o = 1.0f, var = 0.0f;  // the observed share and its variance
    if (simulated) {
      v.u = v.s * v.t * v.f2 * v.k;
      v.i_calc = v.i_obs = v.u;
      v.f_obs = v.f_calc = v.f2;
      v.sig_f = 0.5f * std::sqrt(std::fabs(v.f2));
      v.i_mag = v.t * v.s * g * v.k;
    } else {
      o = share.O;
      var = share.V;
      v.kappa = share.Kappa;
      v.u = std::fabs(v.s * v.t * v.f2 * v.k);
      v.i_calc = share.C * v.u;
      v.i_obs = share.O * v.u;
      const float di = v.i_obs - v.i_calc;
      v.sigma = std::sqrt(v.i_calc * v.i_calc * std::fabs(share.V) + share.O * share.O * di * di);
      v.f_obs = Root_Ratio(v.i_obs, v.t * v.s);
      v.f_calc = Root_Ratio(v.i_calc, v.t * v.s);
      v.sig_f = v.t * v.s != 0.0f
                    ? std::sqrt(std::fabs(std::fabs(share.V) / v.t / v.s + v.f_calc * v.f_calc)) - v.f_calc
                    : 0.0f;
      v.i_mag = v.t * share.C * v.s * g * v.k;
      sums.i_obs += v.i_obs;
      sums.d_i += std::fabs(di);
      if (v.sigma > 1.0e-6f) sums.chi += (di / v.sigma) * (di / v.sigma);
      sums.f_obs += v.f_obs;
      sums.d_f += std::fabs(v.f_obs - v.f_calc);
    }
    v.q = static_cast<float>(2.0 * 3.14159265358979 / v.d);
    v.sf2 = Ratio(v.sigma, v.t * v.s * v.k);
    const bool first = c.code == 1;
    if (map && first) Map_Record(ip, pc, v, o, var);
    if (hkl && (first || cp.JLKH == 1)) Hkl_Record(ip, pc, v, simulated, tof);
    if (jbt == Abs_Jbt_Fixed_Scale && first) {
      if (grouped) {
        // The extracted value of the reflection and its deviation, by the
        // kind of data the grouped file will hold.
        const float f2k = std::max(Ratio(v.f2, v.kappa), 1.0e-4f), sf2 = std::max(v.sf2, 2.0e-4f);
        float value = 0.0f, sigma = 0.0f;
        if (jtyp == -1) {
          value = f2k;
          sigma = sf2;
        } else if (pc.Jvi == -11) {
          value = std::sqrt(f2k);
          sigma = 0.5f * sf2 / value;
        } else if (std::abs(pc.Jvi) == 12) {
          value = static_cast<float>(v.mult) * f2k;
          sigma = static_cast<float>(v.mult) * sf2;
        } else {
          value = std::max(Ratio(v.u, v.kappa), 1.0e-4f);
          sigma = std::max(v.sigma, 2.0e-4f);
        }
        a.Grouped_Refl.push_back(r);
        a.Grouped_Value.push_back(value);
        a.Grouped_Sigma.push_back(sigma);
      }
      const float p1 = std::max(Ratio(v.u, v.kappa), 1.0e-6f) * (0.5f + jbt_signed / 4.0f) +
                       std::sqrt(std::fabs(Ratio(v.f2, v.kappa))) * (0.5f - jbt_signed / 4.0f);
      const float p2 = (0.5f - jbt_signed / 4.0f) * v.sig_f + (0.5f + jbt_signed / 4.0f) * v.sigma;
      const float p1w = std::max(p1, 0.001f), p2w = std::max(p2, 0.002f);
      if (pc.Nvk != 0)
        records::Write_Formatted(Phase_Hkl_Unit, "(4i4,i5,2f15.3,2(1x,f12.4))",
                                 {c.h, c.k, c.l, v.ivk, v.mult, p1w, p2w, v.tt, v.h});
      else
        records::Write_Formatted(Phase_Hkl_Unit, "(3i4,i5,2f15.3,2(1x,f12.4))",
                                 {c.h, c.k, c.l, v.mult, p1w, p2w, v.tt, v.h});
    }
    if (Pcr.JCIL == 2 && Pattern(ip).Plot_Range[0] <= v.tt && v.tt <= Pattern(ip).Plot_Range[1])
      records::Write_Formatted(Saved_Results_Unit, "(4i4,f14.3,f12.4,f12.6)",
                               {c.h, c.k, c.l, v.mult, std::max(v.i_obs, 0.001f), v.tt, v.d});
    if (cp.IPC == 0 || (c.code == 2 && cp.IPC < 2)) continue;
    // The listing takes nothing else in this loop: its table is written
    // after it.
    table_rows.push_back({v, n, ++listed});
    if (npr == 7 || npr == 9 || npr == 10 || npr == 13) {
      Mic_Reflection(ip, r, v.i_calc, v.i_obs);
      Tof_Irf_Reflection(ip, ph, r);
    }
  }
  Write_Table(table, table_rows, shares, ip);
  if (simulated) {
    sums.i_obs = 1.0;
    sums.f_obs = 1.0;
  } else if (std::fabs(sums.i_obs) < 1.0e-6) {
    console::Print_Message_Con("Sum(Iobs)=0 for one of the phases: have you really reflections?");
    sums.i_obs = 1.0;
  }
  if (cp.JLKH == 1) records::Write_Record(Hkl_Unit, "        ");
  a.R_Bragg = static_cast<float>(100.0 * sums.d_i / std::max(1.0, sums.i_obs));
  a.R_F = static_cast<float>(100.0 * sums.d_f / std::max(1.0, sums.f_obs));
  a.Chi2_Sum = static_cast<float>(sums.chi);
  a.Sum_Iobs = static_cast<float>(sums.i_obs);
  Phase_Pat(ph, ip).R_Bragg = a.R_Bragg;
  Phase_Pat(ph, ip).R_F = a.R_F;
  return a;
}

}  // namespace qd::final_output
