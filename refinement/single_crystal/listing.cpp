// The final listings and files of an integrated-intensity or flipping-ratio
// phase: the listing of every reflection, the reflections that deviate
// most, the flipping-ratio reflection file, the profile file and the
// Fourier records with the merges of equivalents.
#include "qd/single_crystal/listing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/intensities/fourier_records.hpp"
#include "qd/intensities/merge.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/sorting.hpp"

namespace qd::single_crystal::detail {
namespace {

// Record units that the routines below share. The listing unit is neither opened nor closed here,
// and only the unit of the deviating reflections is opened directly; the others go through the
// job-file routine.
constexpr int Listing = 7;
constexpr int Fourier_Unit = 9;
constexpr int Flip_Unit = 10;
constexpr int Profile_Unit = 17;
constexpr int Bad_Unit = 77;
constexpr float Degrees = 57.29578f;

std::string Job_Code() { return std::string(vdl::Used(Pcr.File_Names[0])); }

std::string Extra(int32_t k, int32_t ip) {
  return std::string(vdl::Used("  " + Arr.extraSXinfo(k, ip).Text()));
}

// The real and imaginary parts of a complex 3-vector, x first.
void Push_Vector(std::vector<records::Item>& items, const std::array<std::complex<float>, 3>& v) {
  // Gives six items, real before imaginary for x, y and z, which is what each 6f12.5 group in the
  // formats below takes.
  for (const std::complex<float>& c : v) {
    items.emplace_back(c.real());
    items.emplace_back(c.imag());
  }
}

void Write(int unit, std::string_view format, const std::vector<records::Item>& items) {
  (void)records::Write_Formatted(unit, format, std::span<const records::Item>(items.data(), items.size()));
}

using intensities::Fourier_Record;

void Unpack(int32_t k, int32_t ip, Fourier_Record& e) {
  // The indices are packed as (h+128)*65536 + (k+128)*256 + (l+128), so each lies between -128 and
  // 127. For 8486531 the three bytes are 129, 126 and 131, giving (1, -2, 3). The sign of IREFS is
  // no part of the indices and is dropped first.
  const int32_t v = std::abs(Arr.IREFS(k, ip));
  e.h = (v / 65536) % 256 - 128;
  e.k = (v / 256) % 256 - 128;
  e.l = v % 256 - 128;
}

// The Fourier entries of an observation: for flipping ratios the magnetic
// structure factor of the slot; otherwise every contributing slot of the
// group, its calculated amplitude scaled by the observed over the
// calculated sum.
void Fourier_Entries(Final_Writer& w, const Slot_Values& v) {
  const int32_t ip = w.ip;
  // Only the size of JFOU selects the record layout; its sign is ignored here.
  const int32_t layout = std::abs(Pcr_Pat(ip).JFOU);
  const std::string text9 = "    " + v.mark;
  if (w.flipping) {
    Fourier_Record e;
    Unpack(v.k, ip, e);
    e.a = Arr.ASFA(v.k, ip);
    e.b = Arr.BSFA(v.k, ip);
    // A flipping ratio gives no observed amplitude, so Fo is set equal to Fc: parts 3 and 4 give 5
    // for both.
    e.fc = e.fo = std::sqrt(e.a * e.a + e.b * e.b);
    e.phase = Arr.FHASEN(v.k, ip) * Degrees;
    e.stl = v.stl;
    e.sigma = 1.0e-6f;  // no amplitude error of a flipping ratio
    (void)intensities::Write_Fourier_Record(Fourier_Unit, layout, e, text9);
    return;
  }
  // A non-positive observed sum has no amplitude: Fo = 0 and the error is
  // that of the square root of sigma.
  const bool positive = v.gobs > 0.0f;
  // One factor serves the whole group, so its slots share the observed sum in proportion to their
  // calculated parts: observed 90 over calculated 40 gives r = 1.5, and a slot with Fc = 10 gets
  // Fo = 15. Without a positive calculated sum there is nothing to scale by, and r = 1 keeps Fo =
  // Fc.
  const float r = v.sum > 0.0f ? (positive ? std::sqrt(v.gobs / v.sum) : 0.0f) : 1.0f;
  // The relative error of a square root is half that of its argument: an observed sum of 100 with
  // sigma 4 gives 0.02. The test on positive also keeps a zero sum out of the division.
  const float c = positive ? v.sigma / (2.0f * v.gobs) : 0.0f;
  for (const auto& [j, mj] : w.group) {
    // Slots with code 0 get no Fourier record.
    if (Arr.ICOD(j, ip) == 0) continue;
    Fourier_Record e;
    Unpack(j, ip, e);
    e.a = Arr.ASFA(j, ip);
    e.b = Arr.BSFA(j, ip);
    e.stl = Arr.REFS(j, 4, ip);
    // A negative FF would make the root a NaN, so it counts as zero.
    e.fc = std::sqrt(std::max(Arr.FF(j, ip), 0.0f));
    e.fo = r * e.fc;
    e.phase = Arr.FHASEN(j, ip) * Degrees;
    const float mc = mj * Arr.CORR(j, ip);
    float s = 0.0f;
    if (mc > 0.0f) s = positive ? c * r / mc : std::sqrt(std::max(v.sigma, 0.0f) / mc);
    // The error is kept to at least a thousandth of Fo, so Fo = 50 has at least 0.05. This also
    // covers a slot whose multiplicity times correction is not positive, where s stays 0.
    e.sigma = std::max(0.001f * e.fo, s);
    (void)intensities::Write_Fourier_Record(Fourier_Unit, layout, e, text9);
  }
}

}  // namespace

// Has to run before any reflection is listed: it opens the files, writes their headings and sets
// the flags prf_open, fourier, flip_file and bad_open that the later steps go by.
void Start_Final(Final_Writer& w) {
  const int32_t ip = w.ip, ph = w.ph;
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  if (pc.PL_PRF != 0) {
    // The error flag is shared by the whole run, so it is cleared first; otherwise an earlier
    // failure would be taken for one of this file.
    Msg.Open_Error = false;
    console::Open_Job_Files_Con(11, ip, -ph);
    if (Msg.Open_Error) console::Open_Error_Message_Con(1);
    w.prf_open = !Msg.Open_Error;
    std::string title = Pcr.Pcr_Title;
    // The keyword COMM at the start of the title is cut off: "COMM Sample" leaves " Sample".
    if (title.rfind("COMM", 0) == 0) title = title.substr(4);
    records::Write_Record(Profile_Unit, std::string(vdl::Used(title)));
    records::Write_Record(Profile_Unit,
                          " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                          "        Additional information            ");
  }
  w.fourier = pc.JFOU != 0;
  // The Fourier file may still be open from an earlier phase; it is then kept, and the records of
  // this phase follow those already there.
  if (w.fourier && !records::Is_Connected(Fourier_Unit)) console::Open_Job_Files_Con(7, ip, 0);
  // Only layouts 1 and 2, of either sign, get a heading line for the phase from here.
  if (std::abs(pc.JFOU) == 1 || std::abs(pc.JFOU) == 2)
    records::Write_Formatted(Fourier_Unit, "(a,i3,1x,a)",
                             {" Phase no.: ", ph, vdl::Fit(Phase(ph).Phase_Name, 30)});
  const std::string magnetic =
      "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz"
      "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  const std::string flip_head =
      "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)"
      "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";
  // The headings have to stay in step with the formats in List_Member and List_Observation. An
  // ipow of 2 or -2 is tested before the flipping ratios and so takes precedence.
  if (w.ipow == 2) {
    records::Write_Record(Listing, " => Ical= scale*j*LP*Corr*F2  (C.W.)");
    records::Write_Record(Listing,
                          "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)"
                          "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb" +
                              magnetic);
  } else if (w.ipow == -2) {
    records::Write_Record(Listing, " => Ical=  j*F2  (T.O.F.)");
    records::Write_Record(Listing,
                          "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)"
                          "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb" +
                              magnetic);
  } else if (w.flipping) {
    records::Write_Record(Listing, " => Flipping Ratios (I+/I-):");
    records::Write_Record(Listing, flip_head);
    if (pc.JLKH == 2) {
      Msg.Open_Error = false;
      console::Open_Job_Files_Con(8, ip, 0);
      // If the file cannot be opened, the flipping ratios still go to the main listing and only
      // the separate copy is left out.
      w.flip_file = !Msg.Open_Error;
      if (w.flip_file) {
        records::Write_Record(Flip_Unit, " => Flipping Ratios (I+/I-):");
        records::Write_Record(Flip_Unit,
                              "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)"
                              "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)");
      }
    }
  } else {
    records::Write_Record(Listing, " => F2cal= scale*Corr*F2");
    records::Write_Record(Listing,
                          "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)"
                          "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" +
                              magnetic);
  }
  if (Pcr.ICRYG != 4) {
    records::Open_Options opt;
    opt.status = records::Open_Status::Unknown;
    opt.action = records::Open_Action::Write;
    // A failed opening is not reported; bad_open stays false and the deviating reflections are
    // then not written.
    w.bad_open = records::Open(Bad_Unit, Job_Code() + "_bad_refl.hkl", opt) == records::Ok;
    if (w.bad_open) {
      // The 0.60 here is text only. The limit applied is w.threshold, which none of these routines
      // sets, so it must be in place before the observations are listed.
      records::Write_Record(Bad_Unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      records::Write_Record(Bad_Unit, "  ------------------------------------------------------------");
      records::Write_Record(Bad_Unit, "  => PCR-file:" + Job_Code() + ".pcr");
      records::Write_Record(Bad_Unit, "  => F2cal= scale*Corr*F2");
      records::Write_Record(Bad_Unit, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
    }
  }
}

// Lists a slot with its calculated values only. It adds nothing to the profile, the Fourier
// records or the list of deviating reflections; that is left to List_Observation.
void List_Member(Final_Writer& w, const Slot_Values& v) {
  const int32_t ip = w.ip, k = v.k;
  std::vector<records::Item> items{v.h, v.kk, v.l, v.ivk};
  if (std::abs(w.ipow) == 2) {
    items.insert(items.end(), {Arr.MLT(k, ip), v.gcal, v.gmag, Arr.FF(k, ip), Arr.CORR(k, ip), v.stl});
    Push_Vector(items, v.ms);
    Push_Vector(items, v.miv);
    items.emplace_back(Extra(k, ip));
    // The blanks of 13x and 20x stand where the observed intensity and the deviation have their
    // columns, so the calculated values stay under their headings.
    Write(Listing, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5,2x,a)", items);
    return;
  }
  items.insert(items.end(), {v.cod, v.gcal, v.gmag, Arr.CORR(k, ip), v.mark, v.stl, v.c2});
  Push_Vector(items, v.ms);
  Push_Vector(items, v.miv);
  items.emplace_back(Extra(k, ip));
  // Same columns as the single-reflection format in List_Observation, with 13x in place of the
  // observed value and 14x in place of the deviation.
  Write(Listing, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5,2x,a)", items);
}

// Lists a slot together with the observation it belongs to, then passes the observation on to the
// list of deviating reflections, the profile buffer and the Fourier records, as the flags of
// Start_Final allow.
void List_Observation(Final_Writer& w, const Slot_Values& v) {
  const int32_t ip = w.ip, k = v.k;
  float dev = v.dsig;
  std::vector<records::Item> items{v.h, v.kk, v.l, v.ivk};
  // Stays false for ipow 1, 2 and -2, whose observations are compared with a calculated sum; these
  // never reach the file of deviating reflections.
  bool bad_kind = false;
  if (w.ipow == 1) {
    items.insert(items.end(), {v.cod, v.gcal, v.gmag, Arr.CORR(k, ip), v.mark, v.stl, v.c2});
    Push_Vector(items, v.ms);
    Push_Vector(items, v.miv);
    Write(Listing, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", items);
    // The second line skips 22 columns, the width of four indices and the code (4*4 + 6), and puts
    // the observed value, the calculated sum and the deviation under their headings.
    records::Write_Formatted(Listing, "(22x,2f13.4,14x,f14.4)", {v.gobs, v.sum, v.dsig});
  } else if (std::abs(w.ipow) == 2) {
    items.insert(items.end(), {Arr.MLT(k, ip), v.gcal, v.gmag, Arr.FF(k, ip), Arr.CORR(k, ip), v.stl});
    Push_Vector(items, v.ms);
    Push_Vector(items, v.miv);
    Write(Listing, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", items);
    records::Write_Formatted(Listing, "(22x,2f13.4,14x,f14.4,a)", {v.gobs, v.sum, v.dsig, v.mark});
  } else if (w.flipping) {
    // The deviation of the observed from the calculated ratio itself.
    dev = v.sigma > 0.0f ? (v.gobs - Arr.FF(k, ip)) / v.sigma : 0.0f;
    // Used for both outputs, so the two lines cannot drift apart: eight numbers for 8f12.4, the
    // mark, then two for 2f14.5. The separate file only leaves out ivk in front of it.
    const std::vector<records::Item> tail{
        v.gobs,          Arr.FF(k, ip),   dev,    Arr.GGI(k, ip), Arr.CCI(k, ip), Arr.ASFA(k, ip),
        Arr.BSFA(k, ip), Arr.CORR(k, ip), v.mark, v.stl,          Arr.GAM(k, ip)};
    items.emplace_back(v.cod);
    items.insert(items.end(), tail.begin(), tail.end());
    Write(Listing, "(4i4,i6,8f12.4,a,2f14.5)", items);
    if (w.flip_file) {
      std::vector<records::Item> f{v.h, v.kk, v.l, v.cod};
      f.insert(f.end(), tail.begin(), tail.end());
      Write(Flip_Unit, "(3i4,i6,8f12.4,a,2f14.5)", f);
    }
    bad_kind = true;
  } else {
    items.insert(items.end(), {v.cod, v.gobs, v.gcal, v.gmag, v.dsig, Arr.CORR(k, ip), v.mark, v.stl, v.c2});
    Push_Vector(items, v.ms);
    Push_Vector(items, v.miv);
    Write(Listing, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", items);
    bad_kind = true;
  }
  // The comparison is strict and ignores the sign; a deviation equal to the threshold is not
  // listed.
  if (bad_kind && w.bad_open && std::abs(dev) > w.threshold)
    records::Write_Formatted(Bad_Unit, "(4i4,i6,2f13.4,f14.4)",
                             {v.h, v.kk, v.l, v.ivk, v.cod, v.gobs, v.gcal, dev});
  // Only observations whose mark is five blanks go into the profile. They are buffered here
  // because the file is written in sorted order at the end.
  if (w.prf_open && v.mark == "     ")
    w.profile.push_back({v.stl, v.gobs, w.flipping ? Arr.FF(k, ip) : v.sum, v.sigma, v.dsig, v.h, v.kk, v.l,
                         v.ivk, vdl::Fit("  " + Arr.extraSXinfo(k, ip).Text(), 60)});
  if (w.fourier) Fourier_Entries(w, v);
}

// Runs once all reflections of the phase are listed: it writes the buffered profile, finishes the
// Fourier file and closes what Start_Final opened, so nothing may be listed for the phase
// afterwards.
void Finish_Final(Final_Writer& w) {
  const int32_t ip = w.ip, ph = w.ph;
  if (w.prf_open) {
    std::vector<float> s;
    for (const Profile_Record& r : w.profile) s.push_back(r.stl);
    std::vector<int32_t> order(s.size());
    // Sorts by sin(theta)/lambda through an index list; the records themselves stay where they
    // are. The indices count from 1, hence the i - 1 below.
    vdl::numerics::SORT_R(s, static_cast<int32_t>(s.size()), order);
    // Ratios get six decimals, since differences between them would be lost in the two that do for
    // intensities.
    const char* format = w.flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)";
    for (int32_t i : order) {
      const Profile_Record& r = w.profile[static_cast<std::size_t>(i - 1)];
      records::Write_Formatted(
          Profile_Unit, format,
          {r.stl, r.gobs, r.gcal, r.sigma, r.dsig, r.h, r.k, r.l, r.ivk, std::string(vdl::Used(r.text))});
    }
  }
  // Waits for the last phase, so the merge sees the records of all phases that share the file. The
  // test is on 5 itself, not on its size, and with other values the unit is left open here.
  if (Pcr_Pat(ip).JFOU == 5 && ph == Pcr.NPHASE && records::Is_Connected(Fourier_Unit)) {
    // The merge reads back every record written and writes the merged
    // list in their place, on the unit's temporary: the file is put in
    // place once, whole, when the unit is closed. A file refused for a
    // value it cannot hold has nothing to merge.
    if (!records::Is_Refused(Fourier_Unit)) intensities::Merge_Equivalents(Fourier_Unit, 1);
    records::Close(Fourier_Unit);
  }
  if (w.bad_open) records::Close(Bad_Unit);
  if (w.prf_open) records::Close(Profile_Unit);
  if (w.flip_file) records::Close(Flip_Unit);
  const int32_t jbt = std::abs(Phase(ph).Jbt);
  // Both signs of the two magnetic kinds qualify, but only when the phase asks for the merge.
  if ((jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic) && Phase(ph).Mag_Merge) {
    // Needed only as a place for the result of the merge; nothing here reads it.
    float rf = 0.0f;
    (void)intensities::Merge_Equivalents_Kvec(ip, ph, rf);
  }
}

}  // namespace qd::single_crystal::detail
