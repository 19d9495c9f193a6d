// The final listings and files of a phase of a Laue pattern: the
// reflection-by-reflection listing, the worst reflections, the plot file of
// observed against calculated intensities, the Fourier records with the
// merge of equivalents, and the table of corrections per observation.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/fourier_records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/intensities/merge.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::intensities {

namespace detail {

// Writes the final output of one phase in one pattern, with a heap-allocated writer carrying the
// state from call to call. Start_Laue_Final opens the units and prints the headings; a row then
// goes to Laue_Final_Partner or, when it ends its harmonic group, to Laue_Final_Closing, both
// reading the global arrays. Listing lines go out at once, while plot points wait in the writer
// until Laue_Final_Plot_File sorts them. That call has to come before Laue_Final_Merges, which
// closes the plot unit, and Finish_Laue_Final comes last because it deletes the writer.
struct Plot_Entry {
  float stl = 0, gobs = 0, gcal = 0, sigma = 0, r = 0;
  int32_t h = 0, k = 0, l = 0, iv = 0;
  std::string text;
};

struct Work_Entry {
  int32_t h = 0, k = 0, l = 0;
  float a = 0, b = 0, stl = 0, fcalc = 0, phase = 0, fobs = 0, sigma = 0;
};

// plot and bad_open also record whether the file could be opened, so a failed open silences the
// later rows and the close.
struct Laue_Final_Writer {
  int32_t ip = 0, d = 0;
  float threshold = 0;
  bool bad_open = false, plot = false, fourier = false;
  std::array<float, 25> fractions{};
  std::vector<Plot_Entry> plot_list;
};

}  // namespace detail

namespace {

constexpr int Listing = 7;
constexpr int Fourier_Unit = 9;
constexpr int Plot_Unit = 17;
constexpr int Bad_Unit = 77;

using detail::Laue_Final_Writer;

// Indices are packed as (h+128)*65536 + (k+128)*256 + (l+128), so each must lie in -128..127; the
// sign of the stored value is dropped first. For example 8486531 splits into 129, 126 and 131,
// giving 1 -2 3.
void Hkl_Of(int32_t a, int32_t ip, int32_t& h, int32_t& k, int32_t& l) {
  const int32_t v = std::abs(Arr.IREFS(a, ip));
  h = (v / 65536) % 256 - 128;
  k = (v / 256) % 256 - 128;
  l = v % 256 - 128;
}

std::string Flag(int32_t c) { return c == 0 ? " Excl" : "     "; }

std::string Job_Code() { return std::string(vdl::Used(Pcr.File_Names[0])); }

// The row of the structure-factor parts of an observation: the unique
// reflection it measures holds them.
int32_t Parts_Row(int32_t a, int32_t ip) {
  const int32_t j = Laue_KR(a, ip);
  return j > 0 ? j : a;
}

}  // namespace

detail::Laue_Final_Writer* detail::Start_Laue_Final(int32_t ip, int32_t d, float threshold) {
  auto* w = new Laue_Final_Writer;
  w->ip = ip;
  w->d = d;
  w->threshold = threshold;
  w->fractions = Domain_Fractions(ip, d);
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  if (pc.PL_PRF != 0) {
    // Cleared first, so that a failure left by an earlier open is not taken for one of the plot
    // file.
    Msg.Open_Error = false;
    console::Open_Job_Files_Con(11, ip, -d);
    if (Msg.Open_Error) console::Open_Error_Message_Con(1);
    w->plot = !Msg.Open_Error;
    std::string title = Pcr.Pcr_Title;
    if (title.rfind("COMM", 0) == 0) title = title.substr(4);
    records::Write_Record(Plot_Unit, std::string(vdl::Used(title)));
    records::Write_Record(Plot_Unit,
                          " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                          "        Additional information            ");
  }
  const int32_t jfou = pc.JFOU;
  w->fourier = jfou != 0 && Pcr.ICRYG != 0;
  // A unit still connected from an earlier phase is kept, and the records of this phase follow.
  // The 7 selects a job file and is not the unit number.
  if (w->fourier && !records::Is_Connected(Fourier_Unit)) console::Open_Job_Files_Con(7, ip, 0);
  if (jfou == 1 || jfou == 2 || jfou == -1 || jfou == -2)
    records::Write_Formatted(Fourier_Unit, "(a,i3,1x,a)",
                             {" Phase no.: ", d, vdl::Fit(Phase(d).Phase_Name, 30)});
  records::Write_Record(Listing, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  records::Write_Record(Listing,
                        "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)"
                        "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
  if (Pcr.ICRYG != 4) {
    records::Open_Options opt;
    opt.status = records::Open_Status::Unknown;
    opt.action = records::Open_Action::Write;
    w->bad_open = records::Open(Bad_Unit, Job_Code() + "_bad_refl.hkl", opt) == records::Ok;
    if (w->bad_open) {
      records::Write_Record(Bad_Unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      records::Write_Record(Bad_Unit, "  ------------------------------------------------------------");
      records::Write_Record(Bad_Unit, "  => PCR-file:" + Job_Code() + ".pcr");
      records::Write_Record(Bad_Unit, "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
      records::Write_Record(Bad_Unit, "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
    }
  }
  return w;
}

// A partner has no measured intensity of its own, so the format skips 13 columns for Iobs and 14
// for Dif/sig, keeping the other values under their headings.
void detail::Laue_Final_Partner(Laue_Final_Writer& w, int32_t a, int32_t c, float ic, float im) {
  const int32_t ip = w.ip;
  int32_t h = 0, k = 0, l = 0;
  Hkl_Of(a, ip, h, k, l);
  std::string extra = "  " + Arr.extraSXinfo(a, ip).Text();
  records::Write_Formatted(Listing, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)",
                           {h, k, l, Arr.IHKL(a, ip), c, ic, im, Arr.CORR(a, ip), Flag(c), Arr.REFS(a, 4, ip),
                            Arr.REFS(a, 5, ip), std::string(vdl::Used(extra))});
}

// ic and im belong to row a alone, while b is the calculated value set against the observed
// intensity of the whole group. The group runs from group_first down to a, its lowest row.
void detail::Laue_Final_Closing(Laue_Final_Writer& w, int32_t a, int32_t c, float ic, float im, float b,
                                float r, bool included, int32_t group_first) {
  const int32_t ip = w.ip, d = w.d;
  int32_t h = 0, k = 0, l = 0;
  Hkl_Of(a, ip, h, k, l);
  const int32_t ivk = Arr.IHKL(a, ip);
  const float iobs = Arr.FOBS(a, ip), sigma = Arr.SIGM(a, ip), stl = Arr.REFS(a, 4, ip);
  const std::string flag = included ? "     " : " Excl";
  if (w.plot && included)
    w.plot_list.push_back(
        {stl, iobs, b, sigma, r, h, k, l, ivk, vdl::Fit("  " + Arr.extraSXinfo(a, ip).Text(), 60)});
  if (Int_Data(d, ip).iPow != 1) {
    records::Write_Formatted(
        Listing, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)",
        {h, k, l, ivk, c, iobs, ic, im, r, Arr.CORR(a, ip), flag, stl, Arr.REFS(a, 5, ip)});
    if (std::abs(r) > w.threshold && w.bad_open && included)
      records::Write_Formatted(Bad_Unit, "(4i4,i6,2f13.4,f14.4)", {h, k, l, ivk, c, iobs, ic, r});
  } else {
    records::Write_Formatted(Listing, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)",
                             {h, k, l, ivk, c, ic, im, Arr.CORR(a, ip), flag, stl, Arr.REFS(a, 5, ip)});
    // The line of the group: 22x passes over the indices and code (4*4+6), so that iobs and b
    // stand under Iobs and Ical.
    records::Write_Formatted(Listing, "(22x,2f13.4,14x,f14.4)", {iobs, b, r});
  }
  if (!w.fourier || Int_Data(d, ip).Itypdata == 2) return;
  // The observed intensity of the group shared in proportion to the
  // calculated ones; slots of scale code 0 add no entry.
  const float g = b > 0.0f ? std::sqrt(iobs / b) : 1.0f;
  const float rs = iobs > 0.0f ? g * sigma / (2.0f * iobs) : 0.0f;
  std::vector<detail::Work_Entry> store;
  for (int32_t j = group_first; j >= a; --j) {
    const int32_t cj = Arr.ICOD(j, ip);
    if (cj == 0) continue;
    detail::Work_Entry e;
    Hkl_Of(j, ip, e.h, e.k, e.l);
    const int32_t row = Parts_Row(j, ip);
    e.a = Arr.ASFA(row, ip);
    e.b = Arr.BSFA(row, ip);
    e.stl = Arr.REFS(j, 4, ip);
    e.fcalc = std::sqrt(std::max(Arr.FF(j, ip), 0.0f));
    e.fobs = g * e.fcalc;
    // The phase of the unique reflection's parts, in 0 .. 360 degrees.
    float phi = e.a * e.a + e.b * e.b > 1.0e-10f ? std::atan2(e.b, e.a) : 0.0f;
    // atan2 gives -pi to pi: a = 0 and b = -2 yield -1.5708, shifted to 4.7124 and so 270 degrees.
    if (phi < 0.0f) phi += 6.2831853f;
    e.phase = phi * 57.29578f;
    const float sc = Slot_Scale(ip, d, cj, w.fractions) * Arr.CORR(j, ip);
    // The floor of 0.1 percent of fobs keeps sigma above zero for a non-zero amplitude, even when
    // sc or rs is zero.
    e.sigma = std::max(0.001f * e.fobs, sc != 0.0f ? rs / sc : 0.0f);
    store.push_back(e);
  }
  const int32_t layout = std::abs(Pcr_Pat(ip).JFOU);
  for (const detail::Work_Entry& e : store)
    if (layout <= 5)
      (void)Write_Fourier_Record(Fourier_Unit, layout,
                                 {e.h, e.k, e.l, e.fcalc, e.phase, e.fobs, e.sigma, e.a, e.b, e.stl});
}

void detail::Laue_Final_Plot_File(Laue_Final_Writer& w) {
  if (!w.plot) return;
  std::vector<float> s;
  for (const detail::Plot_Entry& e : w.plot_list) s.push_back(e.stl);
  for (std::size_t i : Order_By_S(s)) {
    const detail::Plot_Entry& e = w.plot_list[i];
    records::Write_Formatted(
        Plot_Unit, "(f12.5,4f12.2,3i4,i5,a)",
        {e.stl, e.gobs, e.gcal, e.sigma, e.r, e.h, e.k, e.l, e.iv, std::string(vdl::Used(e.text))});
  }
}

void detail::Laue_Final_Merges(Laue_Final_Writer& w) {
  const int32_t ip = w.ip, d = w.d;
  // Done only at the last phase, since phases share this unit and closing it earlier would cut off
  // the records still to come. JFOU = -5 writes the same layout but is not merged.
  if (Pcr_Pat(ip).JFOU == 5 && Pcr.ICRYG != 0 && d == Pcr.NPHASE && records::Is_Connected(Fourier_Unit)) {
    // The merge reads back every record written and writes the merged
    // list in their place, on the unit's temporary: the file is put in
    // place once, whole, when the unit is closed. A file refused for a
    // value it cannot hold has nothing to merge.
    if (!records::Is_Refused(Fourier_Unit)) Merge_Equivalents(Fourier_Unit, 1);
    records::Close(Fourier_Unit);
  }
  if (w.bad_open) records::Close(Bad_Unit);
  w.bad_open = false;
  if (w.plot) records::Close(Plot_Unit);
  const int32_t jbt = std::abs(Phase(d).Jbt);
  if ((jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic) && Phase(d).Mag_Merge) {
    float rf = 0.0f;
    (void)Merge_Equivalents_Kvec(ip, d, rf);
  }
}

// w must not be used after this call. Its phase and pattern are read before the delete, and c
// refers to the stored columns, not to the writer.
void detail::Finish_Laue_Final(Laue_Final_Writer* w) {
  const Laue_Obs_Columns& c = Laue_Obs(w->d, w->ip);
  delete w;
  records::Open_Options opt;
  opt.status = records::Open_Status::Replace;
  opt.action = records::Open_Action::Write;
  // Takes the first free unit from 90 up; if the open then fails, the table is skipped without a
  // message here.
  int unit = 90;
  while (unit < 999 && records::Is_Connected(unit)) ++unit;
  if (records::Open(unit, "correction_file.inf", opt) != records::Ok) return;
  records::Write_Record(unit, "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  // Collecting observations grows the columns but does not shrink them, so Count limits the rows:
  // with Count 40 and 60 entries, 40 are written. A negative Count gives none.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(c.Count, 0)),
                                              c.Lambda.size());
  for (std::size_t i : Order_By_S(std::span<const float>(c.Lambda.data(), n)))
    records::Write_Formatted(
        unit, "(3i4,5f12.5)",
        {c.Hkl[i][0], c.Hkl[i][1], c.Hkl[i][2], c.Lambda[i], c.Flux[i], c.Abs[i], c.Eff[i], c.Ext[i]});
  records::Close(unit);
}

}  // namespace qd::intensities
