// The global search and the global restraints, the side files, the
// input/output options of the run with the instrument lines of every
// pattern, and the refinement controls.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/listing.hpp"
#include "qd/setup/setup.hpp"
#include "vdl/common/text.hpp"

namespace qd::setup {

using namespace detail;

namespace {

// The unit of Write_Rpa_Header, which runs only when JCIL > 0, after Open_Side_File(4) has been
// called under the same condition.
constexpr int Rpa_Unit = 2;

// Called once with 2 and once with 3, and silent unless ICRYG is that number. The two calls stand
// on either side of Write_Restraints, which puts the Monte Carlo line before the restraints and
// the annealing line after them.
void Announce_Search(int32_t icryg) {
  if (Pcr.ICRYG != icryg) return;
  const bool mc = icryg == 2;
  Out78("(a,i3,a)",
        {mc ? " => Montecarlo search for a number of " : " => Simulated Annealing for a number of ",
         Pcr.NRELL, " parameters"});
  // A search over no parameters has nothing to vary, so it ends in the stop box, after the line
  // above has shown the count of 0.
  if (Pcr.NRELL == 0)
    Stop_Box(mc ? "Montecarlo search for 0 parameters???" : "Simulated Annealing for 0 parameters???");
}

void Write_Restraints() {
  if (Pcr.NLIN < 1) return;
  Out(Listing, "(/,a,/)", {" ==>  GLOBAL LINEAR RESTRAINTS"});
  Out(Listing, "(a,i2,a)", {" =>  A set of ", Pcr.NLIN, " linear restraints have been provided:"});
  // Bounded by both the count given and the restraints held, so the index below stays inside
  // Lin_Restraints.
  const int32_t n = std::min<int32_t>(Pcr.NLIN, static_cast<int32_t>(Pcr.Lin_Restraints.size()));
  for (int32_t r = 0; r < n; ++r) {
    const Lin_Restraint& lr = Pcr.Lin_Restraints[static_cast<std::size_t>(r)];
    Out(Listing, "(a,a,a,i3,a)",
        {"    Restraint named: ", vdl::Padded(lr.Restr_Name, 8), " with ", lr.Restr_Ncoef, " coefficients"});
    std::vector<records::Item> items;
    // The clamp holds k below Max_Restraint_Terms, and a negative count gives no terms.
    for (int32_t k = 0; k < std::clamp(lr.Restr_Ncoef, 0, Max_Restraint_Terms); ++k) {
      items.emplace_back(lr.Restr_Coef[static_cast<std::size_t>(k)]);
      items.emplace_back(" * Par(");
      items.emplace_back(lr.Restr_Par[static_cast<std::size_t>(k)]);
      items.emplace_back(") +");
    }
    // A term such as "  1.0000 * Par( 12) +" is 8 + 7 + 3 + 3 = 21 characters wide, so a record of
    // ten terms takes 210 and fits the 256 of the buffer.
    std::vector<std::string> rec = records::Write_Formatted("(10(f8.4,a,i3,a))", items);
    std::string buffer = vdl::Fit(rec.empty() ? std::string() : rec.front(), 256);
    // Calling back() on an empty string is undefined, hence the test. The last character becomes
    // '-' and '>' follows it, which makes the arrow in front of the restraint's value.
    if (!buffer.empty()) {
      buffer.back() = '-';
      buffer += '>';
    }
    Out(Listing, "(a,f10.5,a,f10.5)", {buffer, lr.Restr_Value, "+/-", lr.Restr_Sigma});
  }
}

void Open_Side_File(int32_t option) {
  // The flag is shared state and may still be set from an earlier file, so it is cleared before
  // the call whose outcome it reports.
  Msg.Open_Error = false;
  console::Open_Job_Files_Con(option, 0, 0);
  if (Msg.Open_Error) console::Open_Error_Message_Con(1);
}

void Write_Rpa_Header() {
  const int u = Rpa_Unit;
  const int32_t n = Dim.NPATT;
  // Writes one row per pattern: the head, then the numbers that the given function picks from that
  // pattern. The REM line before each call names the columns, so a value added to a list needs a
  // label there too.
  auto per_pattern = [&](std::string_view fmt, std::string_view head, auto values) {
    for (int32_t p = 1; p <= n; ++p) {
      std::vector<records::Item> items{std::string(head)};
      for (int32_t v : values(Pcr_Pat(p))) items.emplace_back(v);
      (void)records::Write_Formatted(u, fmt, items);
    }
  };
  Out(u, "(a,a)", {"TITL ", Title_Text()});
  Out(u, "(a,a)", {"FILES => PCR-file : ", std::string(vdl::Used(Pcr.File_Names[0]))});
  std::vector<records::Item> files{"FILES => DAT-files: "};
  // Entry 0 of File_Names is the PCR file, so pattern p has its name at index p, without the usual
  // shift by one.
  for (int32_t p = 1; p <= n; ++p)
    files.emplace_back(vdl::Padded(Pcr.File_Names[static_cast<std::size_t>(p)], File_Name_Length));
  (void)records::Write_Formatted(u, "(a,20a)", files);
  Out(u, "(a,a)", {"DATE & TIME ", console::Date_Time_Line});
  Line(u, "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  Out(u, "(a,5(i5,3x))", {"GLB1 ", Pcr.NPHASE, Pcr.IDUM, Pcr.IASG, Pcr.NRELL, Pcr.ICRYG});
  Line(u, "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  per_pattern("(a,6(i5,3x))", "GLB1 ", [](const Pcr_Pattern& c) {
    return std::vector<int32_t>{c.JOBTYP, c.NPROF, c.NBCKGD, c.NEXCRG, c.NSCAT, c.NORI};
  });
  Line(u, "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  per_pattern("(a,6(i5,3x))", "GLB2 ", [](const Pcr_Pattern& c) {
    return std::vector<int32_t>{c.IWGT, c.ILOR, c.IRESO, c.ISTEP, c.IXUNIT, c.ICORR};
  });
  Out(u, "(a,a)", {"REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF"});
  per_pattern("(a,10(i4,2x))", "OUT1 ", [](const Pcr_Pattern& c) {
    return std::vector<int32_t>{c.IOT,  c.IPL,  c.IPC,  Pcr.MAT,  Pcr.NXT,
                                c.LST1, c.LST2, c.LST3, Pcr.NLIN, c.PL_PRF};
  });
  Out(u, "(a,a)", {"REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly"});
  per_pattern("(a,7(i4,2x))", "OUT2 ", [](const Pcr_Pattern& c) {
    return std::vector<int32_t>{c.INSTR, Pcr.JCIL, Pcr.JSY, c.JLKH, c.JFOU, Pcr.ISHOR, c.IANALY};
  });
  Line(u, "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  // From here the output options are written again, sorted by scope: those of the run once, those
  // of each pattern in OUT2 and OUT3. The heads OUT1 and OUT2 thus occur twice with different
  // columns, and the REM line above each tells which is meant.
  Out(u, "(a,6(i4,2x))", {"OUT1 ", Pcr.MAT, Pcr.NXT, Pcr.NLIN, Pcr.JCIL, Pcr.JSY, Pcr.ISHOR});
  Line(u, "REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  // Six values for a repeat of ten: the format stops where its values run out.
  per_pattern("(a,10(i4,2x))", "OUT2 ", [](const Pcr_Pattern& c) {
    return std::vector<int32_t>{c.IOT, c.IPL, c.IPC, c.LST1, c.LST2, c.LST3};
  });
  Line(u, "REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  per_pattern("(a,10(i4,2x))", "OUT3 ", [](const Pcr_Pattern& c) {
    return std::vector<int32_t>{c.PL_PRF, c.INSTR, c.JLKH, c.JFOU, c.IANALY};
  });
}

// Gives an empty view for 0 and for numbers without a text, so the caller has to test for 0 before
// it takes empty to mean invalid. The views point at literals and stay valid after the return.
std::string_view Format_Text(int32_t instr) {
  switch (instr) {
    case 1: return " => Data in early TWO-AXIS format for pattern:";
    case 2: return " => Data in early PSD format for pattern:";
    case 3: return " => Data in TWO-AXIS format with run header for pattern:";
    case 4:
    case -4: return " => Data in BNBL(Synchrotron) format for pattern:";
    case 5: return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
    case 6: return " => Data in monitor-ratio TWO-AXIS format for pattern:";
    case 7: return " => Data in synchrotron (X,Y,sigma) triplet format for pattern:";
    case 8: return " => Data in DMC format at Wurenlingen for pattern:";
    case 9: return " => UXD data from Socabim Eva-2 Software for pattern:";
    case 10: return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
    case 11:
    case -11: return " => Variable time data collection (format as LHPM) for pattern:";
    case 12: return " => Data read from GSAS file for pattern:";
    default: return {};
  }
}

void Write_Instrument_Lines(int32_t p) {
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const Pattern_Params& pat = Pattern(p);
  Out78("(a,2f8.5)", {" => Wavelengths: ", pat.Lambda1, pat.Lambda2});
  Out(Listing, "(a,f8.4)", {" => Alpha2/Alpha1 ratio: ", pat.Ratio[1]});
  if (pc.Lambda2_Widths == 1) Line(Listing, " => Different U,V,W parameters for Lambda(2) will be read");
  // Polarization is listed for 4 alone; -4 shares the format text of 4 but takes the other branch.
  if (pc.INSTR == 4)
    Out78("(a,f8.4,/,a,f8.4)",
          {" => Cos(Monochromator angle)= ", pat.Cthm, " => Polarization= ", pat.Rpolarz});
  else
    Out78("(a,f8.4)", {" => Cos(Monochromator angle)= ", pat.Cthm});
  Out(Listing, "(a,f8.3,a)", {" => Asymmetry correction for angles lower than ", pat.AsyLim, " degrees"});
  Out78("(a,2f8.4)", {" => Absorption correction (AC), muR-eff = ", pat.muR[0], pat.muR[1]});
  // With muR-eff at or below 1.0e-6 the correction counts as absent and no formula is named.
  if (pat.muR[0] <= 1.0e-6f) return;
  switch (pat.Iabscor) {
    case 1: Line78(" => AC : Transmission geometry (STOE)"); break;
    case 2: Line78(" => AC : Cylinder Debye-Scherrer (Hewat formula)"); break;
    case 4: Line78(" => AC : Cylinder Debye-Scherrer (Lobanov & Alte da Veiga formula)"); break;
    default: break;
  }
}

// ICRYG stands in the loop condition although the loop does not change it: unless it is 0 no
// pattern is visited, and only the two run-wide lines at the end can appear.
void Write_Output_Choices() {
  for (int32_t p = 1; p <= Dim.NPATT && Pcr.ICRYG == 0; ++p) {
    const Pcr_Pattern& pc = Pcr_Pat(p);
    if (pc.Int_Pattern) continue;
    if (pc.IOT != 0) Line(Listing, " => Output Obs and Calc intensities on last cycle");
    if (pc.IPL == 1) Line(Listing, " => Generate line printer plot");
    if (pc.IPL == 2) Line(Listing, " => Generate bacground file *.bac");
    if (pc.IPL == 3) Line(Listing, " => Difference curve in file *.bac ");
    if (pc.PL_PRF != 0) Line(Listing, " => Generate file *.PRF for plot");
    if (pc.IPC != 0) Line(Listing, " => Output Integrated Intensities");
    if (pc.LST1 != 0) Line(Listing, " => Print reflection list");
  }
  // Correlations need at least two varied parameters.
  if (Pcr.MAT != 0 && Arr.NPAR_Varied > 1) Line(Listing, " => Output Correlation Matrix");
  if (Pcr.NXT != 0) Line(Listing, " => Generate new input file *.PCR");
}

void Write_Data_Formats() {
  for (int32_t p = 1; p <= Dim.NPATT && Pcr.ICRYG == 0; ++p) {
    Pcr_Pattern& pc = Pcr_Pat(p);
    if (pc.Int_Pattern) continue;
    const std::string_view text = Format_Text(pc.INSTR);
    // Zero is free format, a number known to Format_Text gives its text, and any other, 13 for
    // instance, is noted in the summary as invalid while the listing goes on.
    if (pc.INSTR == 0)
      Out78("(/,' => Data supplied in free format for pattern:',i3)", {p});
    else if (!text.empty())
      Out78("(/,a,i3)", {text, p});
    else
      Out(Summary, "(a,i3)", {" => Invalid instr parameter for pattern:", p});
    if (Pcr.NPHASE != 1 && pc.LST3 != 0) Line(Listing, " => Print merged reflection list");
    if (pc.LST2 == 1) Line(Listing, " => Print corrected data");
    if (std::abs(pc.LST2) == 4) Line(Listing, " => Plot pattern at each cycle");
    if (pc.IANALY == 1) Line(Summary, " => Analysis of refinement at the end");
    if (pc.IXUNIT <= 0)
      Write_Instrument_Lines(p);
    else
      Out78("(a,i2)", {" => Absorption correction type:", Pattern(p).Iabscor});
    Out78("(a,f8.2)", {" => Base of peaks: 2.0*HW*", Pattern(p).Wdt});
  }
}

}  // namespace

// The order of the steps matters: the side files are opened before anything is written to them,
// and LST3 and NCY are settled before the lines that depend on them.
void Write_Options_Listing() {
  Announce_Search(2);
  Write_Restraints();
  Announce_Search(3);
  if (Pcr.JSY > 0) Open_Side_File(3);
  if (Pcr.JCIL > 0) Open_Side_File(4);
  Out(Listing, "(/,a,/)", {" ==> INPUT/OUTPUT OPTIONS:"});
  if (Pcr.JSY == 1) Out(Sym_Unit, "(1x,a)", {Title_Text()});
  // Comes before LST3 is cleared below, so the header shows LST3 as it was given.
  if (Pcr.JCIL > 0) Write_Rpa_Header();
  Write_Output_Choices();
  // A single phase leaves nothing to merge. The switch is cleared in the shared state, not just
  // for this listing.
  if (Pcr.NPHASE == 1)
    for (int32_t p = 1; p <= Dim.NPATT; ++p) Pcr_Pat(p).LST3 = 0;
  Write_Data_Formats();
  bool calculation = false;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    // Job types 0, 1 and 4 of either sign leave the cycle count alone. Any other, such as 2 or -3,
    // in even one pattern sets NCY to 1 for the whole run.
    const int32_t job = std::abs(Pcr_Pat(p).JOBTYP);
    calculation = calculation || (job != 0 && job != 1 && job != 4);
  }
  if (Pcr.ICRYG >= 2 || calculation) Pcr.NCY = 1;
  Out(Listing, "(/,a,i4)", {" => Number of cycles: ", Pcr.NCY});
  // With a nonzero ICRYG the factors for halfwidths and lattice constants are left out of the
  // listing.
  if (Pcr.ICRYG != 0)
    Out(Listing, "(a,a,f5.2,/,a,f5.2)",
        {" => Relaxation factors ==>", "    for coordinates: ", Pcr.R_at,
         " => for anisotropic temperature factors: ", Pcr.R_an});
  else
    Out(Listing, "(a,a,f5.2,/,a,f5.2,/,a,f5.2,/,a,f5.2)",
        {" => Relaxation factors ==>", "    for coordinates: ", Pcr.R_at,
         " => for anisotropic temperature factors: ", Pcr.R_an, " => for halfwidth/strain/size parameters: ",
         Pcr.R_pr, " => for lattice constants and propagation vectors: ", Pcr.R_gl});
  if (std::abs(Pcr.ICRYG) < 2)
    Out(Listing, "(a,f6.1)", {" => EPS-value for convergence: ", Pcr.Eps < 0.001f ? 0.01f : Pcr.Eps});
}

}  // namespace qd::setup
