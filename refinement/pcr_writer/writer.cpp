// The frame of the control-file writer: the output file and its temporary,
// the values written in place of stored ones, the head, the job flags in
// both layouts, file names, output flags and the instrument blocks; the
// end-of-run save rule.
#include "qd/pcr_writer/pcr_writer.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/codes/codes.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::pcr_writer {

namespace fmt = vdl::strings;
using namespace detail;

namespace detail {

// Does nothing once Out.Status has failed, so the first formatting error is the one kept. Callers
// need not check after each record; Write_Pcr looks at the status once, before anything reaches
// the disk.
void Put(std::string_view format, std::span<const records::Item> items) {
  if (Out.Status != records::Ok) return;
  std::vector<records::Field_Place> places;
  int status = records::Ok;
  std::vector<std::string> lines = records::Write_Formatted_Records(format, items, &status, false, places);
  if (status != records::Ok) {
    Out.Status = status;
    return;
  }
  // Must run before the loop below, which moves the strings out of lines and leaves them unusable.
  Keep_Values(lines, places, items);
  for (std::string& line : lines) {
    // The latest record starting with '!' stays in Out.Header as the heading for the values that
    // follow. It is copied here because the next statement moves the string away.
    if (!line.empty() && line[0] == '!') Out.Header = line;
    Out.Records.push_back(std::move(line));
  }
}

void Line(std::string_view text) { Put("(a)", {text}); }

std::string Pad(std::string_view text, std::size_t length) { return vdl::Padded(text, length); }

// The sign of the written count carries a second setting: NBCKGD 6 with Nba_Sign -1 is written as
// -6.
int32_t Nba_Value(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  return c.Nba_Sign == -1 ? -c.NBCKGD : c.NBCKGD;
}

// In the multi-pattern layout a phase whose Jbt has the fixed-scale magnitude, of either sign, is
// written with 2 whatever its stored Irf. The single layout writes the stored value.
int32_t Irf_Value(int32_t j, int32_t p) {
  return !Now.Single && std::abs(Phase(j).Jbt) == Abs_Jbt_Fixed_Scale ? 2 : Phase_Pat(j, p).Irf;
}

// With Nvk_Sign 'Y' the file holds half the stored count, negated: 24 becomes -12. The division is
// on integers, so an odd count loses its remainder.
int32_t Nvk_Value(int32_t j) {
  const Phase_Control& ph = Phase(j);
  return ph.Nvk_Sign == 'Y' ? -(ph.Nvk / 2) : ph.Nvk;
}

}  // namespace detail

namespace {

constexpr int Output_Unit = 19;

// Entry 0 of File_Names is the code from which the .pcr and .new names are built; the data files
// of the patterns start at entry 1.
std::string Job_Code() { return std::string(vdl::Used(Pcr.File_Names[0])); }

// Replaces the whole shared message record with this one line, fitted to the message width, so
// earlier messages are lost. Save_Control_File prints the record when the write fails.
void Writer_Error(std::string_view text) {
  fmt::FindFMT_Error = 100;
  fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
  fmt::FindFMT_Message.count = 1;
  fmt::FindFMT_Message.lines[0] = vdl::Fit(text, fmt::FindFMT_Message_Width);
}

// Fills Now, which the block writers read, so it has to run before the first record is made. The
// single layout needs three things together: one pattern, the layout flag and a title starting
// with COMM.
void Prepare_Layout() {
  const std::string head = vdl::Padded(Pcr.Pcr_Title, 4).substr(0, 4);
  Now = Layout{};
  Now.Single = Dim.NPATT == 1 && Pcr.Single_Pattern_Layout && head == "COMM";
  Now.Nrefpar = Pcr.NREFPAR;
  Now.Aut_Value = Pcr.Aut ? 1 : 0;
  // With Aut set, one Jbt_Fixed_Scale phase having Irf 0 in some pattern is enough to write both
  // Aut and the number of refined parameters as 0. Only the copies in Now change; Pcr keeps its
  // own values.
  if (!Pcr.Aut) return;
  for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
    if (Phase(j).Jbt != Jbt_Fixed_Scale) continue;
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      if (Phase_Pat(j, p).Irf != 0) continue;
      Now.Aut_Value = 0;
      Now.Nrefpar = 0;
    }
  }
}

// The data-file name of pattern p; in a sequence of multi-pattern runs,
// with advance, the next file of the sequence.
std::string Data_File_Name(int32_t p, bool advance = false) {
  // The advanced name is only returned, not stored, so asking twice gives the same next file. The
  // extension is added after the number has been raised, since the number must end the name.
  std::string name(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)]));
  if (advance && pcr_reader::Caller.Sequential_Mode && pcr_reader::Caller.Multi_Pattern_Seq)
    name = Next_Sequence_Name(name);
  return name + std::string(vdl::Used(Pcr_Pat(p).Data_Ext));
}

void Write_Wght(int32_t p) {
  // Without an allocated WGHT array a default record is written, so the line is present whenever
  // the weighting choice calls for it.
  const Wght_Record w = Arr.WGHT.Allocated() ? Arr.WGHT(p) : Wght_Record{};
  const auto& c = w.Wght_Coeff;
  Put("(a,6f9.4,a)", {"WGHT ", c[0], c[1], c[2], c[3], c[4], c[5], w.Wght_Refine ? "  refine" : "  fixed"});
}

// The single layout puts all the flags in one row of 19. The other layout splits them: values
// common to the run go in one row, then each pattern has its own row.
void Write_Job_Flags() {
  const int32_t npatt = Dim.NPATT;
  const int32_t opt = Pcr.Opt ? 1 : 0;
  if (Now.Single) {
    const Pcr_Pattern& c = Pcr_Pat(1);
    Put("(a,a)", {"!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut"});
    Put("(19i4)",
        {c.JOBTYP, c.NPROF, Pcr.NPHASE, Nba_Value(1), c.NEXCRG, c.NSCAT, c.NORI, Pcr.IDUM, c.IWGT, c.ILOR,
         Pcr.IASG, c.IRESO, c.ISTEP, Pcr.NRELL, Pcr.ICRYG, c.IXUNIT, c.ICORR, opt, Now.Aut_Value});
    if (c.IWGT == 3) Write_Wght(1);
    return;
  }
  std::vector<records::Item> items{"NPATT  ", npatt};
  for (int32_t p = 1; p <= npatt; ++p) items.emplace_back(Pcr_Pat(p).Pattern_Flag);
  // Formatted directly and not through Put, because the explanatory note has to be joined to the
  // same record before it is added.
  const std::vector<std::string> flags = records::Write_Formatted("(a,i5,6x,90i2)", items);
  Line((flags.empty() ? std::string() : flags.front()) + " <- Flags for patterns (1:refined, 0: excluded)");
  items = {"W_PAT  "};
  for (int32_t p = 1; p <= npatt; ++p) items.emplace_back(Pcr_Pat(p).Pattern_Weight);
  Put("(a,90f6.3)", items);
  Line("!Nph Dum Ias Nre Cry Opt Aut");
  Put("(17i4)", {Pcr.NPHASE, Pcr.IDUM, Pcr.IASG, Pcr.NRELL, Pcr.ICRYG, opt, Now.Aut_Value});
  Put("(a,a)", {"!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int"});
  for (int32_t p = 1; p <= npatt; ++p) {
    const Pcr_Pattern& c = Pcr_Pat(p);
    Put("(14i4,a,i2)", {c.JOBTYP, c.NPROF, Nba_Value(p), c.NEXCRG, c.NSCAT, c.NORI, c.IWGT, c.ILOR, c.IRESO,
                        c.ISTEP, c.IXUNIT, c.ICORR, c.Anm, c.Int_Flag ? 1 : 0, "  !-> Patt#:", p});
  }
  Line("!");
  for (int32_t p = 1; p <= npatt; ++p)
    if (Pcr_Pat(p).IWGT == 3) Write_Wght(p);
  Line("!File names of data(patterns) files");
  for (int32_t p = 1; p <= npatt; ++p) Line(Data_File_Name(p, true));
}

void Write_Output_Flags() {
  // JCIL values -5 and -3 are both written as -2; other values pass unchanged.
  const int32_t rpa = Pcr.JCIL == -5 || Pcr.JCIL == -3 ? -2 : Pcr.JCIL;
  if (Now.Single) {
    const Pcr_Pattern& c = Pcr_Pat(1);
    Put("(a,a)", {"!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana"});
    Put("(17I4)", {c.IOT, c.IPL, c.IPC, Pcr.MAT, Pcr.NXT, c.LST1, c.LST2, c.LST3, Pcr.NLIN, c.PL_PRF, c.INSTR,
                   rpa, Pcr.JSY, c.JLKH, c.JFOU, Pcr.ISHOR, c.IANALY});
    // The extra file name belongs to IOT -2 only, and follows directly on the row of flags that
    // announces it.
    if (c.IOT == -2) {
      Line("!  File name (or filecode) of the *.spr file containing profile points information");
      Line(Pad(c.Spr_File_Names, File_Name_Length));
    }
  } else {
    Line("!Mat Pcr NLI Rpa Sym Sho");
    Put("(6i4)", {Pcr.MAT, Pcr.NXT, Pcr.NLIN, rpa, Pcr.JSY, Pcr.ISHOR});
    Line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int32_t p = 1; p <= Dim.NPATT; ++p) {
      const Pcr_Pattern& c = Pcr_Pat(p);
      Put("(11i4,a,i2)", {c.IOT, c.IPL, c.IPC, c.LST1, c.LST2, c.LST3, c.PL_PRF, c.INSTR, c.JLKH, c.JFOU,
                          c.IANALY, "  !-> Patt#:", p});
      if (c.IOT == -2) {
        Line("!  File name of the *.spr file containing profile points information");
        Line(Pad(c.Spr_File_Names, File_Name_Length));
      }
    }
  }
  Line("!");
}

// The stored line is written back as text, preceded by a '!' separator; without Vary_Given neither
// appears.
void Write_Vary(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  if (!c.Vary_Given) return;
  Line("!");
  Line(vdl::Used(c.Vary_Line));
}

void Write_Fix(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  if (c.Fix_Given) Line(vdl::Used(c.Fix_Line));
}

void Write_Constant_Wavelength(int32_t p) {
  const Pattern_Params& q = Pattern(p);
  // Two choices have no column of their own here and travel as signs: Lambda2_Widths 1 negates the
  // ratio, so 0.5 is written as -0.5, and Iabscor 4 negates the first muR. Write_Dispersive, in
  // contrast, writes Iabscor as a number.
  const float ratio = Pcr_Pat(p).Lambda2_Widths == 1 ? -q.Ratio[1] : q.Ratio[1];
  const float mur = q.Iabscor == 4 ? -q.muR[0] : q.muR[0];
  Put("(a,a,i2)", {"! Lambda1  Lambda2    Ratio",
                   "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p});
  Put("(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)",
      {q.Lambda1, q.Lambda2, ratio, q.Bkpos, q.Wdt, q.Cthm, mur, q.AsyLim, q.Rpolarz, q.muR[1]});
  Write_Vary(p);
  Write_Fix(p);
  Line("!");
}

void Write_Dispersive(int32_t p) {
  const Pattern_Params& q = Pattern(p);
  Put("(a,i3)", {"!  Bkpos        Wdt    Iabscor for Pattern#", p});
  Put("(f12.3,f8.2,i6)", {q.Bkpos, q.Wdt, q.Iabscor});
  Write_Vary(p);
  Write_Fix(p);
}

// Writes the consecutive slots first to first + 5 of the pattern on one row: first 41 gives 41 to
// 46.
void Six_Values(int32_t p, int32_t first) {
  std::vector<records::Item> v;
  for (int32_t k = first; k < first + 6; ++k) v.emplace_back(Pattern_Value(k, p));
  Put("(6f12.5)", v);
}

void Write_Laue(int32_t p) {
  const Pcr_Pattern& c = Pcr_Pat(p);
  const Pattern_Params& q = Pattern(p);
  // Only the headings depend on this test; the row of numbers below has the same form in both
  // cases.
  if (q.Inc_Spect == 0 && q.Abs_Model == 0 && q.Det_Eff == 0) {
    Line("!   Information about Monochromatic multiphasic single crystals");
    Line(
        "! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  } else {
    Line("!   Information about Laue patterns");
    Line(
        "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  }
  Put("(4i10,3f17.5)", {q.N_Sets, q.Inc_Spect, q.Abs_Model, q.Det_Eff, q.Thmin, q.Thmax, q.Delta_Stl});
  Line("!   List of Intensity files:");
  // Bounded by the stored list as well as by N_Sets, so a count larger than the list cannot index
  // past its end.
  for (int32_t k = 0; k < q.N_Sets && k < static_cast<int32_t>(q.Int_File_Names.size()); ++k)
    Line("     " + std::string(vdl::Used(q.Int_File_Names[static_cast<std::size_t>(k)])));
  Write_Vary(p);
  if (c.Fix_Given) {
    Line(vdl::Used(c.Fix_Line));
    Line("!");
  }
  // Inc_Spect is a choice and a count in one: 2 means a histogram file, 1 means Chebychev
  // coefficients, and another nonzero value is the number of table points. The two special values
  // must therefore be tested first.
  if (q.Inc_Spect == 2) {
    Line("! The incident spectrum is fixed and stored in the file below");
    Line("W_HISTOGRAM  " + std::string(vdl::Used(q.Histogram_File)));
    Line("!");
  } else if (q.Inc_Spect == 1) {
    Line("!");
    Line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    Line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    Line("!   Lambda_min     Lambda_max    Lambda_norm");
    Put("(3f15.5)", {q.Lambda_min, q.Lambda_max, q.Lambda_norm});
    Line("!");
    // Ten rows of six, starting at 41, 47 and so on to 95, cover slots 41 to 100: the 60 values
    // the heading speaks of.
    for (int32_t k = 41; k <= 95; k += 6) Six_Values(p, k);
  } else if (q.Inc_Spect != 0) {
    Line("!");
    Line("! Histogram coefficients for interpolating the incident spectrum ");
    Line("!    Wavelength         Flux             Code");
    // Point k takes its position from Bck_Pos[k - 1] and its flux and code from slot 40 + k, so
    // point 1 uses Bck_Pos[0] and slot 41. Both limits keep the indices inside their arrays, and a
    // negative Inc_Spect writes no rows.
    for (int32_t k = 1; k <= std::min(q.Inc_Spect, Max_Bck_Points); ++k)
      if (40 + k <= Pattern_Slots)
        Put("(2f15.5,f15.2)",
            {q.Bck_Pos[static_cast<std::size_t>(k - 1)], Pattern_Value(40 + k, p), Pattern_Code(40 + k, p)});
  }
  // The meaning of a slot depends on Abs_Model. Model 2 reads slots 13 to 18, while model 1 uses
  // 17 to 28 for the horizontal series and 29 to 40 for the vertical one, so 17 and 18 serve both
  // models.
  if (q.Abs_Model == 2) {
    Line("!");
    Line("! Absorption Coefficients for pseudo-spherical correction ");
    Six_Values(p, 13);
    Put("(6f12.2)",
        {Pattern_Code(Pat_Abs_Sph1, p), Pattern_Code(Pat_Abs_Sph2, p), Pattern_Code(Pat_Abs_Sph3, p),
         Pattern_Code(Pat_Abs_Sph4, p), Pattern_Code(Pat_Abs_Sph5, p), Pattern_Code(Pat_Abs_Sph6, p)});
  } else if (q.Abs_Model == 1) {
    Line("!");
    Line("! Coefficients for modelling the absorption correction");
    Line("! A, B, C, D coefficients (exponential) and codes");
    Put("(4f12.5)", {Pattern_Value(Pat_Abs_A, p), Pattern_Value(Pat_Abs_B, p), Pattern_Value(Pat_Abs_C, p),
                     Pattern_Value(Pat_Abs_D, p)});
    Put("(4f12.2)", {Pattern_Code(Pat_Abs_A, p), Pattern_Code(Pat_Abs_B, p), Pattern_Code(Pat_Abs_C, p),
                     Pattern_Code(Pat_Abs_D, p)});
    Line("! Absorption Chebychev coefficients for horizontal variable ");
    Line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    Six_Values(p, 17);
    Six_Values(p, 23);
    Line("! Absorption Chebychev coefficients for vertical variable ");
    Six_Values(p, 29);
    Six_Values(p, 35);
    Line("!");
  }
  // The twelve efficiency coefficients are in slots 1 to 12, below those of the absorption models.
  if (q.Det_Eff == 1) {
    Line("!");
    Line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (c.JOBTYP == 0 || c.JOBTYP == 2) Line("! The First coefficient is the synchrotron polarisation: rho ");
    Six_Values(p, 1);
    Six_Values(p, 7);
  }
}

void Write_Instruments() {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    const Pcr_Pattern& c = Pcr_Pat(p);
    // A pattern with Int_Flag set, or any pattern when ICRYG is nonzero, gets no instrument block
    // unless its IXUNIT is 10, the Laue form. For the rest, IXUNIT 1 and 2 choose the dispersive
    // block and other values the constant-wavelength one.
    if (c.Int_Flag && c.IXUNIT != 10) continue;
    if (Pcr.ICRYG != 0 && c.IXUNIT != 10) continue;
    if (c.IXUNIT == 1 || c.IXUNIT == 2)
      Write_Dispersive(p);
    else if (c.IXUNIT == 10)
      Write_Laue(p);
    else
      Write_Constant_Wavelength(p);
  }
}

// Opens the output on a temporary beside the file; false (reported with
// the reason) when none can be made there.
bool Open_Output(const std::string& file) {
  const int other = records::Unit_Of_File(file);
  // The reader may still hold this very file open, and its unit is released before the file is
  // replaced. Output_File_Name asks that unit for the name, so the name has to be obtained before
  // this point.
  if (other == pcr_reader::Pcr_Unit) records::Close(other);
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(Output_Unit, file, o) != records::Ok) {
    Writer_Error("Error opening file: " + file + ": " + records::Open_Failure_Reason());
    return false;
  }
  return true;
}

// The file as written in memory sent to the output file; false (reported)
// when it cannot be written.
bool Send_Output(const std::string& file) {
  if (!Open_Output(file)) return false;
  int status = records::Ok;
  // The side file of a run that stops at the values its columns cannot
  // hold shows them as asterisks, each named before the stop.
  const bool allowed = records::Allow_Unsound_Fields(!Out.Unwritable.empty());
  for (const std::string& r : Out.Records)
    if (status == records::Ok) status = records::Write_Record(Output_Unit, r);
  records::Allow_Unsound_Fields(allowed);
  if (status != records::Ok) {
    // Taken before Close, which may change errno.
    const int e = errno;
    // Closed as one not written: the old file stays, and the run counts it
    // among the outputs it could not write.
    (void)records::Close(Output_Unit);
    std::string reason = e != 0 ? std::strerror(e) : std::string(records::Status_Text(status));
    // The reason follows a colon, so its first letter is lowered. The cast to unsigned char is
    // needed because tolower is undefined for negative values other than EOF.
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    Writer_Error("Error writing file: " + file + ": " + reason);
    return false;
  }
  // A close can fail even though each record was accepted, so success is reported only after it.
  if (records::Close(Output_Unit) != records::Ok) {
    // The close says why (a full disk, a file-size limit) in its failure.
    const std::vector<std::string> failed = records::Write_Failures();
    // Keeps the last failure from its first ": " onwards, colon included, which is why the text is
    // joined to the file name without a separator.
    const std::size_t colon = failed.empty() ? std::string::npos : failed.back().find(": ");
    Writer_Error("Error writing file: " + file +
                 (colon == std::string::npos ? "" : failed.back().substr(colon)));
    return false;
  }
  return true;
}

}  // namespace

namespace detail {

// Records are appended to Out in the order of the calls, so this sequence is the order of the
// file.
void Write_Head_And_Patterns() {
  Line(vdl::Used(Pcr.Pcr_Title));
  // A zero, negative or NaN Chi2 leaves the line out.
  if (Pcr.Chi2_Global > 0.0f)
    Put("(a,g14.4)", {"! Current global Chi2 (Bragg contrib.) = ", Pcr.Chi2_Global});
  if (Now.Single) Put("(a,a,a,a)", {"! Files => DAT-file: ", Data_File_Name(1), ",  PCR-file: ", Job_Code()});
  Write_Job_Flags();
  Line("!");
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (Pcr_Pat(p).IRESO == 0) continue;
    Put("(a,i3)", {"!  Resolution file for Pattern# ", p});
    Line(vdl::Used(Pcr_Pat(p).Irf_File_Names));
  }
  Write_Output_Flags();
  Write_Instruments();
}

}  // namespace detail

const std::vector<Phase_Records>& Records_Of_Phases() { return detail::Phase_Records_Taken; }

// NXT 1 rewrites the control file itself; other values lead to the .new file beside it.
std::string Output_File_Name() {
  if (Pcr.NXT != 1) return Job_Code() + ".new";
  // In place: the control file the reader read, when its unit is still open.
  const std::string open = records::File_Of_Unit(pcr_reader::Pcr_Unit);
  return open.empty() ? Job_Code() + ".pcr" : open;
}

// Finds the width that just fits a positive number: 42 fails the range 1 to 9, fits 10 to 99, and
// gives "(a,i2)". Zero, negative numbers and those of nine or more digits keep the default width
// 9. The digits pointer may be null.
std::string Get_Int_Format_Pcr(int32_t n, int32_t* digits) {
  int32_t k = 9;
  int64_t low = 1;
  for (int32_t d = 1; d <= 8; ++d, low *= 10) {
    if (n >= low && n <= low * 10 - 1) {
      k = d;
      break;
    }
  }
  if (digits) *digits = k;
  return "(a,i" + std::to_string(k) + ")";
}

// Raises the number after the last underscore: run_9 gives 10, and the format is chosen after the
// increment, so the result is run_10.
std::string Next_Sequence_Name(const std::string& name) {
  const std::size_t m = name.find_last_of('_');
  if (m == std::string::npos) return name;
  int32_t n = 0;
  const std::string tail(vdl::Used(std::string_view(name).substr(m + 1)));
  // A name comes back unchanged when its tail is empty, is not read as an integer or is negative.
  // INT32_MAX is refused because the increment would overflow.
  if (tail.empty() || records::Read_List(tail, {n}) != records::Ok || n < 0 || n == INT32_MAX) return name;
  ++n;
  const std::vector<std::string> out = records::Write_Formatted(Get_Int_Format_Pcr(n),
                                                                {name.substr(0, m + 1), n});
  return out.empty() ? name : out.front();
}

// Builds the whole file in memory first and only then chooses where it goes, so a formatting
// failure leaves the disk untouched. True means the intended file was written; false always comes
// with a message in the shared record.
bool Write_Pcr() {
  const std::string file = Output_File_Name();
  // Checked before the loops use these counts as indices into the pattern and phase tables.
  if (Dim.NPATT < 1 || Dim.NPATT > Max_Patterns || Pcr.NPHASE < 0 || Pcr.NPHASE > Max_Phases) {
    Writer_Error("Error writing file: " + file + ": " + std::to_string(Dim.NPATT) + " patterns and " +
                 std::to_string(Pcr.NPHASE) + " phases are out of range");
    return false;
  }
  // Clears what an earlier write left behind. A failed Status in particular would make Put ignore
  // each new record.
  Out = Output{};
  Prepare_Layout();
  if (Pcr.Codes_Decoded) codes::Reset_Unrefined_Codes();

  Write_Head_And_Patterns();
  Write_Pattern_Blocks();
  for (int32_t j = 1; j <= Pcr.NPHASE; ++j) Write_Phase(j);
  Write_Closing_Blocks();

  if (Out.Status != records::Ok) {
    Writer_Error("Error writing file: " + file);
    return false;
  }
  // A value its columns cannot hold would stop the next run at its line:
  // the control file stays as it was and the new one goes beside it.
  if (Out.Unwritable.empty()) return Send_Output(file);
  // Even when the side file is written the result is false, since the intended file could not be
  // given all its values and the caller has to print the list built below.
  const std::string side = Job_Code() + ".new";
  if (!Send_Output(side)) return false;
  fmt::FindFMT_Error = 100;
  fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
  auto add = [](const std::string& text) {
    auto& m = fmt::FindFMT_Message;
    if (m.count < static_cast<int32_t>(fmt::FindFMT_Message_Capacity))
      m.lines[static_cast<std::size_t>(m.count++)] = vdl::Fit(text, fmt::FindFMT_Message_Width);
  };
  // Stops one short of the capacity to keep room for the closing line: with space for 10 lines, at
  // most 9 values would be named.
  for (std::size_t k = 0; k < Out.Unwritable.size() && k + 1 < fmt::FindFMT_Message_Capacity; ++k)
    add(" => Cannot write " + Out.Unwritable[k]);
  add(file == side ? " => The values that cannot be read back are written as asterisks in " + side
                   : " => " + file + " is not replaced: the new control file is " + side);
  return false;
}

// NXT 0 asks for no saving and counts as success. Otherwise the fit decides whether the control
// file is replaced or the results go to the .new file.
bool Save_Control_File(float chi2_initial, float chi2_final) {
  if (Pcr.NXT == 0) return true;
  bool all_refinement = true;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    const Pcr_Pattern& c = Pcr_Pat(p);
    // Only patterns with Pattern_Flag 1 count; an excluded one cannot switch off the Chi2 test
    // below.
    if (c.Pattern_Flag == 1 && !Fitted_Job(c.JOBTYP)) all_refinement = false;
  }
  bool side_file = false;
  if (std::abs(Pcr.ICRYG) < 2 && all_refinement && Pcr.NXT != 2 && !pcr_reader::Caller.Sequential_Mode) {
    // A NaN on either side goes to the side file.
    side_file = !(1.2f * chi2_initial > chi2_final);
    // Set before the name is asked for and the file written, since both read NXT. With an initial
    // Chi2 of 2.0 the limit is about 2.4: a final 2.3 is saved in place, while 2.5 goes to the
    // .new file. The new value also appears in the written flags and stays in Pcr afterwards.
    if (side_file) Pcr.NXT = 2;
  }
  // The control file read is rewritten with the results on purpose.
  records::Forget_Input(Output_File_Name());
  if (!Write_Pcr()) {
    for (int32_t k = 0; k < fmt::FindFMT_Message.count; ++k)
      Print_Message(fmt::FindFMT_Message.lines[static_cast<std::size_t>(k)]);
    return false;
  }
  // Printed after the write has succeeded, so the warning does not announce a file that was not
  // made.
  if (side_file) {
    Print_Message(" W A R N I N G! ");
    Print_Message(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
    Print_Message(" Current parameters are saved in a file of extension NEW ");
  }
  return true;
}

}  // namespace qd::pcr_writer
