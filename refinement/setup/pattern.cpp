// The pattern block of the set-up: background points and excluded regions,
// scattering data, the global parameters with their codes, the data read
// or the grid of a calculated pattern, the temperature of a sequential
// run, and the point limit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// Patterns count from 1 and the array from 0. The reference lets Build_Calculated_Grid store the
// count through the same name.
int32_t& Npts(int32_t p) { return Dim.NPTS[static_cast<std::size_t>(p - 1)]; }
// V and C return copies, for reading only. A code is changed through Pattern_Code itself, as
// Write_Background_Points does.
float V(int32_t k, int32_t p) { return Pattern_Value(k, p); }
float C(int32_t k, int32_t p) { return Pattern_Code(k, p); }

// The intensity-correction function of form 1 (polynomial) or form 2 (a
// Maxwellian-type term and Gaussians) at x, with its variance from the
// standard deviations of the coefficients, to first order.
bool Correction(const Pcr_Pattern& pc, float x, float& value, float& error) {
  // Bounds the count by the table size, so the coefficient lookups below stay inside the arrays.
  const int32_t n = std::min(pc.NCorr, Corr_Table_Size);
  // Coefficients come from Corr_B and their standard deviations from Corr_A. Both are asked for by
  // numbers from 1, to match c(1), c(2) in the formulas.
  auto c = [&](int32_t j) { return pc.Corr_B[static_cast<std::size_t>(j - 1)]; };
  auto s = [&](int32_t j) { return pc.Corr_A[static_cast<std::size_t>(j - 1)]; };
  value = 0.0f;
  error = 0.0f;
  if (pc.Corr_Kind == 1) {
    // xp holds x to the power j - 1, and each term adds (s(j) * xp)^2 to the variance. With c =
    // (1, 0.5), s = (0.1, 0.2) and x = 2 the value is 1 + 1 = 2 and the variance 0.01 + 0.04 * 4 =
    // 0.17.
    float xp = 1.0f;
    for (int32_t j = 1; j <= n; ++j) {
      value += c(j) * xp;
      error += s(j) * s(j) * xp * xp;
      xp *= x;
    }
    return true;
  }
  // Form 2 needs an odd count of at least three (checked when the file is read).
  if (pc.Corr_Kind != 2 || n < 3 || n % 2 == 0 || x == 0.0f) return false;
  const float x2 = x * x;
  // The zero test above is needed because both factors divide by a power of x.
  const float t = std::exp(-c(3) / x2) / std::pow(x, 5.0f);
  value = c(1) + c(2) * t;
  const float dt3 = c(2) * t / x2;  // |d value / d c(3)|
  // Each deviation is squared together with the derivative of the value by its coefficient: 1 for
  // c(1), t for c(2) and dt3 for c(3). The signs of the derivatives drop out in the squares.
  error = s(1) * s(1) + t * t * s(2) * s(2) + dt3 * dt3 * s(3) * s(3);
  // Each Gaussian takes a height and a width: c(4) and c(5) for j = 1, c(6) and c(7) for j = 2. So
  // n = 7 gives two Gaussians, and n = 3 gives none and leaves the first term alone.
  for (int32_t j = 1; 2 * j + 3 <= n; ++j) {
    const float g = std::exp(-c(2 * j + 3) * x2);
    value += c(2 * j + 2) * g;
    const float dw = c(2 * j + 2) * g * x2;  // |d value / d width|
    error += g * g * s(2 * j + 2) * s(2 * j + 2) + dw * dw * s(2 * j + 3) * s(2 * j + 3);
  }
  return true;
}

// Divides the intensities of the pattern by the correction function in place, so a second call
// would correct them twice. It acts only when ICORR and Corr_State are both 2 and the form is one
// that Correction knows.
void Apply_Corrections(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (pc.ICORR != 2 || pc.Corr_State != 2 || (pc.Corr_Kind != 1 && pc.Corr_Kind != 2)) return;
  if (pc.NCorr < 1) {
    Line(Listing, " => WARNING: the intensity-correction table is empty: no correction applied");
    return;
  }
  int32_t zero_f = 0, zero_y = 0;
  for (int32_t i = 1; i <= Npts(p); ++i) {
    float f = 0.0f, e = 0.0f;
    // Correction runs first and fills f; the tests after it catch a factor that cannot divide.
    // Such a point keeps its intensity and variance and is only counted, so one bad point does not
    // end the pass.
    if (!Correction(pc, Arr.TXV(i, p), f, e) || f == 0.0f || !std::isfinite(f)) {
      ++zero_f;
      continue;
    }
    const float y = Arr.Y(i, p);
    // A zero intensity cannot serve as divisor in the next line, so the term from e is left out
    // there and the point is counted for the warning.
    if (y == 0.0f) ++zero_y;
    Arr.VAR(i, p) = Arr.VAR(i, p) / (f * f) + (y != 0.0f ? e / y : 0.0f);
    Arr.Y(i, p) = y / f;
  }
  // Counted over the whole pattern and reported once, so that a long pattern does not flood the
  // listing.
  if (zero_f > 0)
    Out(Listing, "(a,i8,a)",
        {" => WARNING: the intensity correction is zero or undefined at", zero_f,
         " points: left uncorrected"});
  if (zero_y > 0)
    Out(Listing, "(a,i8,a)",
        {" => WARNING: zero intensity at", zero_y, " points: no variance of the correction added"});
}

void Range_Listing(int32_t p) {
  const Pattern_Params& pat = Pattern(p);
  const int32_t unit = Pcr_Pat(p).IXUNIT;
  // Sends the same record to the summary and to the listing, so the two cannot drift apart.
  auto both = [](std::string_view fmt, std::initializer_list<records::Item> items) {
    Out(Summary, fmt, items);
    Out(Listing, fmt, items);
  };
  // Unit 1 is time of flight and 2 is energy; anything else is listed as angles, the one case that
  // also shows the step.
  if (unit == 1) {
    both("(a)", {" ==> T.O.F. range, and number of points:"});
    both("(2(a,f14.6),/,a,i6)",
         {"    TOFmin: ", pat.Thmin, "  TOFmax: ", pat.Thmax, "    No. of points: ", Npts(p)});
  } else if (unit == 2) {
    both("(a)", {" ==> Energy range, and number of points:"});
    both("(2(a,f14.6),/,a,i6)",
         {"   Emin: ", pat.Thmin, "  Emax: ", pat.Thmax, "    No. of points: ", Npts(p)});
  } else {
    both("(a)", {" ==> Angular range, step and number of points:"});
    both("(3(a,f14.6),a,i6)", {"     2Thmin: ", pat.Thmin, "  2Thmax: ", pat.Thmax, "  Step: ", pat.Step,
                               "  No. of points: ", Npts(p)});
  }
}

}  // namespace

// Only prints the message: it neither stops the run nor returns a status, so the caller has to
// decide how to go on.
void Not_Yet_Supported(const std::string& what) { console::Print_Message_Con(what + ": not yet supported"); }

// Besides listing, this changes the refinement: background points inside an excluded region lose
// their code. Nothing happens for an integrated-intensity pattern or when ICRYG is not 0.
void Write_Background_Points(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  Pattern_Params& pat = Pattern(p);
  if (Pcr.ICRYG != 0 || pc.Int_Pattern) return;
  const int32_t nb = std::min(pc.NBCKGD, Max_Bck_Points);
  // Points are listed from six upwards, and not when Bkg_File_Flag is set. The excluded regions
  // below are handled in either case.
  if (nb >= 6 && !pc.Bkg_File_Flag) {
    std::vector<records::Item> items{" => Background ==> ", "    Position   Intensity"};
    for (int32_t k = 1; k <= nb; ++k) {
      items.emplace_back(pat.Bck_Pos[static_cast<std::size_t>(k - 1)]);
      // The height of background point k is pattern parameter 13 + k, so point 1 is parameter 14,
      // while its position sits at index k - 1 of Bck_Pos.
      items.emplace_back(V(13 + k, p));
      items.emplace_back(C(13 + k, p));
    }
    (void)records::Write_Formatted(Listing, "(a,/,a,/,20(3f12.2,/))", items);
    Line(Listing, " ");
  }
  const int32_t nex = std::min(pc.NEXCRG, Max_Excluded);
  if (nex < 1) return;
  if (pat.Bkg_Points_Refined) {
    for (int32_t k = 1; k <= nb; ++k) {
      const float pos = pat.Bck_Pos[static_cast<std::size_t>(k - 1)];
      for (int32_t e = 0; e < nex; ++e) {
        // Both limits belong to the region: with a region from 20 to 25, a point at 25.0 is fixed
        // and one at 25.1 stays free.
        if (pos < pat.Excl_Low[static_cast<std::size_t>(e)] ||
            pos > pat.Excl_High[static_cast<std::size_t>(e)])
          continue;
        // A code of 0 takes the height out of the refinement. With the data around it excluded,
        // little would be left to determine it.
        Pattern_Code(13 + k, p) = 0.0f;
        Out(Listing, "(2(a,f12.2))",
            {" => Background height fixed to", V(13 + k, p), " at point (in excluded region): ", pos});
      }
    }
  }
  std::vector<records::Item> items{" => Excluded regions for Pattern#", p, "    From     to"};
  for (int32_t e = 0; e < nex; ++e) {
    items.emplace_back(pat.Excl_Low[static_cast<std::size_t>(e)]);
    items.emplace_back(pat.Excl_High[static_cast<std::size_t>(e)]);
  }
  (void)records::Write_Formatted(Listing, "(/,a,i3,/,a,/,20(2f12.4,/))", items);
}

void Write_Scattering_Data(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (pc.NSCAT == 0) return;
  // The sign of NSCAT chooses the layout, negative for interpolation tables, and its size is the
  // number of species.
  const int32_t n = std::min(std::abs(pc.NSCAT), Max_Scatt_Species);
  const int32_t job = pc.JOBTYP;
  const bool neutron = std::abs(job) == 1 || std::abs(job) == 3;
  bool all_names = true;
  // This pass prepares the species before anything is listed, since it may change their symbols
  // and runs the coefficient check for type 2. It also finds out whether all of them have
  // Scat_Type 0, which the choice of layout below needs.
  for (int32_t k = 1; k <= n; ++k) {
    Scatt_Tables& s = Scatt(p, k);
    if (s.Scat_Type == 0 && !neutron) vdl::strings::To_Lower(s.Scat_Symbol);
    if (s.Scat_Type == 2) structure_factors::Check_Scatt_Coeffs(k, p);
    all_names = all_names && s.Scat_Type == 0;
  }
  // Scattering lengths are listed when every species has type 0 and the job is none of 0, 2, 4 and
  // -4. A single species of another type sends the whole set to the scattering factors below.
  if (job != 0 && job != 2 && std::abs(job) != 4 && all_names) {
    Line(Listing, " => Scattering lengths (real & imaginary parts) ==>");
    for (int32_t k = 1; k <= n; ++k)
      Out(Listing, "(a,a,1x,2f10.6)",
          {"    For ", vdl::Padded(Scatt(p, k).Scat_Symbol, 4), Scatt(p, k).Scat_Val1,
           Scatt(p, k).Scat_Val2});
    return;
  }
  Line(Listing, " => Scattering factors ==>");
  if (pc.NSCAT < 0) {
    Out(Listing, "(/,a,/)", {"     *(Tables for Linear Interpolation)*"});
    for (int32_t k = 1; k <= n; ++k) {
      const Scatt_Tables& s = Scatt(p, k);
      Out(Listing, "(' => For ',A,' Dfp=',F10.6,' Dfpp=',F10.6,/,' =>  R*=1000/d       F(R*)   ',/)",
          {vdl::Padded(s.Scat_Symbol, 4), s.Scat_Val1, s.Scat_Val2});
      for (int32_t i = 0; i < std::min(s.Scat_Npts, Max_Scatt_Points); ++i)
        Out(Listing, "(2(4x,f10.5))",
            {s.Scat_Abscissa[static_cast<std::size_t>(i)], s.Scat_Table_Value[static_cast<std::size_t>(i)]});
      Line(Listing, " ");
    }
    return;
  }
  if (std::abs(job) == 4) {
    Line(Listing,
         " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
    Line(Listing,
         "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
    // Clears the two dispersion terms in the shared tables, not just in print, so the lines below
    // show zeros for an electron pattern.
    for (int32_t k = 1; k <= n; ++k) Scatt(p, k).Scat_Val1 = Scatt(p, k).Scat_Val2 = 0.0f;
  }
  for (int32_t k = 1; k <= n; ++k) {
    const Scatt_Tables& s = Scatt(p, k);
    std::vector<records::Item> items{vdl::Padded(s.Scat_Symbol, 4), s.Scat_Val1, s.Scat_Val2};
    // In this layout the first nine entries of Scat_Table_Value are coefficients; in the table
    // layout above the same array holds the F(R*) values.
    for (int32_t c = 0; c < 9; ++c) items.emplace_back(s.Scat_Table_Value[static_cast<std::size_t>(c)]);
    (void)records::Write_Formatted(
        Listing, "(' -> For ',a,' Dfp=',f10.6,' Dfpp=',f10.6,/,'    Coefficients: ',9f10.6)", items);
  }
}

// For a refined wavelength this also updates Lambda1 and Lambda2, so it is more than a listing. A
// pattern with IXUNIT 10 goes to Write_Laue_Setup and skips all the rest.
void Write_Pattern_Parameters(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  Pattern_Params& pat = Pattern(p);
  Out(Listing, "(/,a)", {" =>--------------------------->"});
  Out(Listing, "(a,i3)", {" =>------->  PATTERN number:", p});
  Line(Listing, " =>--------------------------->");
  if (pc.IXUNIT == 10) {
    Write_Laue_Setup(p);
    return;
  }
  Out(Listing, "(a,/,a,2f10.4)",
      {" => Global parameters and codes ==>", " => Zero-point: ", V(Pat_Zero, p), C(Pat_Zero, p)});
  // The wavelength counts as refined when its code is above 0.5 and a usable value is present, and
  // only for IXUNIT 0.
  if (C(Pat_Lambda, p) > 0.5f && V(Pat_Lambda, p) > 0.01f && pc.IXUNIT == 0) {
    // A refined wavelength keeps the ratio of the two wavelengths.
    const float ratio = pat.Lambda1 != 0.0f ? pat.Lambda2 / pat.Lambda1 : 1.0f;
    // The ratio has to be taken before this line overwrites Lambda1. With 1.5406 and 1.5444 the
    // ratio is 1.002467, so a refined 1.5410 gives a second wavelength of 1.5448. A Lambda1 of 0
    // would divide by zero, hence the ratio of 1 in that case.
    pat.Lambda1 = V(Pat_Lambda, p);
    pat.Lambda2 = V(Pat_Lambda, p) * ratio;
    Line(Summary, " => Wavelength is refined");
    Out(Listing, "(a,f9.6,f8.2)", {" => Refined Wavelength: ", V(Pat_Lambda, p), C(Pat_Lambda, p)});
  }
  if ((pat.MORE == 1 || pat.MORE == 3) && (pc.ILOR == 0 || pc.ILOR == 3 || pc.ILOR == -1)) {
    Line(Summary, " => Microabsorption is refined");
    Out(Listing, "(a,3(f8.4,f8.2))",
        {" => Microabsorption parameters P0,Cp,Tau: ", V(Pat_P0, p), C(Pat_P0, p), V(Pat_Cp, p), C(Pat_Cp, p),
         V(Pat_Tau, p), C(Pat_Tau, p)});
  }
  Write_Background_Parameters(p);
  if (pc.IXUNIT == 1 || pc.IXUNIT == 2) {
    const bool tof = pc.IXUNIT == 1;
    // Time of flight and energy share this write: tof picks the labels, while the values and their
    // order stay the same.
    Out(Listing, "(a,2f10.3,/,a,2f10.3,/,a,f10.3)",
        {tof ? " => D-spacing to T.O.F. coefficient dtt1 and code: "
             : " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ",
         pat.Dtt1_Eff, C(Pat_Dtt1, p),
         tof ? " => D-spacing to T.O.F. coefficient dtt2 and code: "
             : " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ",
         pat.Dtt2_Eff, C(Pat_Dtt2, p),
         tof ? " => T.O.F. 2theta average detector angle      : "
             : " => X-rays Energy Dispersive 2theta detector angle: ",
         pat.Bank_2Theta});
    if (tof && pc.NPROF == 10)
      Out(Listing, "(5(a,2f10.3,/))",
          {" => T.O.F. Zero for Thermal spectrum and code : ", V(Pat_Zerot, p), C(Pat_Zerot, p),
           " => D-spacing to T.O.F. coefficient 1 and code: ", pat.Dtt1t_Eff, C(Pat_Dtt1t, p),
           " => D-spacing to T.O.F. coefficient 2 and code: ", pat.Dtt2t_Eff, C(Pat_Dtt2t, p),
           " => Cross-over position in s=1/d      and code: ", V(Pat_X_Cross, p), C(Pat_X_Cross, p),
           " => Width of the cross-over region    and code: ", V(Pat_Width, p), C(Pat_Width, p)});
  } else if (pc.Perp_Displacement) {
    // The same two parameters, SyCos and SySin, are listed under other names here and in the
    // branch below; Perp_Displacement decides how they are labelled.
    Out(Listing, "(a,2f8.2,/,a,2f8.2)",
        {" => Perpendicular Displacement parameter and code: ", V(Pat_SyCos, p), C(Pat_SyCos, p),
         " => Parallel      Displacement parameter and code: ", V(Pat_SySin, p), C(Pat_SySin, p)});
  } else {
    Out(Listing, "(a,2f8.2,/,a,2f8.2)",
        {" => Displacement peak-shift parameter and code: ", V(Pat_SyCos, p), C(Pat_SyCos, p),
         " => Transparency peak-shift parameter and code: ", V(Pat_SySin, p), C(Pat_SySin, p)});
  }
}

void Read_Pattern_Data(int32_t p) {
  Pcr_Pattern& pc = Pcr_Pat(p);
  Pattern_Params& pat = Pattern(p);
  std::string text =
      records::Write_Formatted("(a,i2)", {" => Reading intensity file of pattern ", p}).front();
  text += "  " + std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)]));
  if (!vdl::Used(pc.Data_Ext).empty()) text += std::string(vdl::Used(pc.Data_Ext));
  console::Print_Message_Con(text);
  // On failure the function returns at once, so no step below works on data that were not read.
  if (profile_data::Read_Profile_Data(p) != profile_data::Read_Status::Read) {
    Stop_Box(profile_data::Status_Text);
    return;
  }
  // Has to come before the weighting: with IWGT 2 the variances are then replaced by 1, while the
  // corrected intensities stay.
  Apply_Corrections(p);
  // A plot setting of 1 is changed to -3 when the data have no equal step.
  if (pat.Equal_Step == 0 && pc.PL_PRF == 1) pc.PL_PRF = -3;
  if (pc.IWGT == 2) {
    for (int32_t i = 1; i <= Npts(p); ++i) Arr.VAR(i, p) = 1.0f;
  } else if (pc.IWGT == 3) {
    profile_data::Correct_Variances(p, Npts(p));
  }
  if (pc.ISTEP > 1)
    Out(Listing, "(a,i2)", {" => The number of data points has been reduced by a factor of ", pc.ISTEP});
  Range_Listing(p);
}

void Build_Calculated_Grid(int32_t p) {
  Pattern_Params& pat = Pattern(p);
  pat.Equal_Step = 1;
  // Written as negated comparisons so that a NaN in the step or the limits is refused too.
  if (!(pat.Step > 0.0f) || !(pat.Thmax > pat.Thmin)) {
    console::Print_Message_Con(" => Range of pattern " + std::to_string(p) + " in file " +
                               std::string(vdl::Used(Pcr.File_Names[0])) + ".pcr");
    Stop_Box(" Invalid range of the pattern: Step <= 0 or Thmax <= Thmin ");
    return;
  }
  // The 1 counts the first point and the 0.5 rounds to the nearest step. From 10 to 100 in steps
  // of 0.05 this is 1800 + 1.5, cut to 1801 points.
  const float v = (pat.Thmax - pat.Thmin) / pat.Step + 1.5f;
  // Converting a float beyond the int32 range is undefined. 2147483520 is the largest float below
  // 2^31, so anything from there on becomes INT32_MAX, which the limit check then refuses.
  const int32_t n = v < 2147483520.0f ? static_cast<int32_t>(v) : INT32_MAX;
  Npts(p) = n;
  // Stands before the loop below, which writes n + 1 rows.
  Check_Point_Limit(p);
  // Possible even with Thmax above Thmin: from 10 to 10.02 in steps of 0.05 the sum is 0.4 + 1.5 =
  // 1.9, cut to 1 point.
  if (n < 2) {
    console::Print_Message_Con(" => Range of pattern " + std::to_string(p) + " in file " +
                               std::string(vdl::Used(Pcr.File_Names[0])) + ".pcr");
    Stop_Box(" Fewer than two points in the range of the pattern ");
    return;
  }
  // Each position is computed from its index, not by adding steps up, so rounding errors do not
  // build up along the grid. Row n + 1 is filled as well, one step past the last point.
  for (int32_t j = 1; j <= n + 1; ++j) Arr.TXV(j, p) = pat.Thmin + static_cast<float>(j - 1) * pat.Step;
}

void Check_Point_Limit(int32_t p) {
  // One row beyond the last point is always in use.
  const int32_t room = Dim.MaxPOINT - 1;
  // With a MaxPOINT of 1000, 999 points pass and 1000 do not.
  if (Npts(p) <= room) return;
  Out(Listing, "(a,i5,a,/,5x,i5,a)",
      {" => Program can handle only", room, " points", Npts(p), " points were input"});
  console::Print_Message_Con(" Too many data points NPTS>MaxPOINT!");
  Stop_Box(" Too many data points ");
}

namespace {

// The stop of a temperatures file that cannot give the temperature of a
// pattern: the lines that say why, then the box.
void Temperature_Stop(const std::vector<std::string>& why) {
  for (const std::string& line : why) console::Print_Message_Con(line);
  Stop_Box(" Error reading the temperatures file of the sequential run ");
}

// Whether a word of the line names the data file (key, its folder aside).
bool Names_Data_File(std::string_view line, std::string_view key) {
  for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
       at = line.find_first_not_of(' ', at)) {
    // find gives npos for the last word of the line, and min turns that into the end of the line.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    // The key d001.dat is matched by d001.dat and data/d001.dat but not by xd001.dat. The size
    // test comes first, so that the index of the character before the key cannot wrap below zero.
    if (word == key ||
        (word.size() > key.size() && word.ends_with(key) && word[word.size() - key.size() - 1] == '/'))
      return true;
    at = end;
  }
  return false;
}

// The position of the word TSAMP of the line, npos when it holds none.
std::size_t Tsamp_Word(std::string_view line) {
  // The word needs a blank or an end of the line on both sides, so TSAMPLE is passed over and the
  // search goes on one character later. In "d001.dat  TSAMP  295.4" the result is 10, and the
  // value is read from 10 + 5 = 15.
  for (std::size_t at = line.find("TSAMP"); at != std::string_view::npos; at = line.find("TSAMP", at + 1))
    if ((at == 0 || line[at - 1] == ' ') && (at + 5 == line.size() || line[at + 5] == ' ')) return at;
  return std::string_view::npos;
}

}  // namespace

void Read_Temperature(int32_t p) {
  if (!Temp_File_Request) return;
  const std::string file(vdl::Used(Temp_File_Name));
  Line(Listing, " => Trying to read temperature in the external file: " + file);
  // The temperature of the data file stands on the one line naming it,
  // after the word TSAMP: "d001.dat  TSAMP  295.4". Every value is read as
  // a free-format line is, and a file that gives none, or gives it twice,
  // stops the run naming it.
  std::vector<std::string> lines;
  if (const std::string reason = records::Read_Text_Lines_Reason(file, lines); !reason.empty())
    return Temperature_Stop({" => The temperatures file " + file + " could not be read: " + reason});
  const std::string key = std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) +
                          std::string(vdl::Used(Pcr_Pat(p).Data_Ext));
  int32_t named = 0;
  float t = 0.0f;
  // The loop goes on after the match, because only a full pass can show that the file names the
  // data file twice.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string line = vdl::strings::Free_Format_Line(lines[k], k == 0);
    if (!Names_Data_File(line, key)) continue;
    const auto number = static_cast<int32_t>(k + 1);
    // named holds the number of the line that matched, counted from 1, so 0 can stand for none
    // yet.
    if (named > 0) return Temperature_Stop({vdl::strings::Twice_Message(file, key, named, number)});
    named = number;
    const std::size_t at = Tsamp_Word(line);
    if (at == std::string::npos)
      return Temperature_Stop({" => " + file + ", line " + std::to_string(number) + ": the line naming " +
                               key + " holds no TSAMP before its temperature"});
    vdl::strings::Values_Read r;
    if (vdl::strings::Judge_Line_Values(std::string_view(line).substr(at + 5), {t}, false, r) !=
        vdl::strings::Line_Verdict::Read)
      return Temperature_Stop(vdl::strings::Values_Message(file, number, line, at + 5, r, "TSAMP", 1));
  }
  if (named == 0)
    return Temperature_Stop({" => The temperatures file " + file + " names no data file " + key +
                             " (a line \"" + key + "  TSAMP  <temperature>\" gives its temperature)"});
  // Stored only after the whole file has passed, so a stop on the way leaves TSAMP as it was.
  Pattern(p).TSAMP = t;
  Out(Listing, "(a,i3,a,f8.2)", {" => The temperature of pattern ", p, " is ", t});
}

}  // namespace qd::setup
