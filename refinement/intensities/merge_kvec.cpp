// The merge of the integrated intensities of a magnetic phase into a new
// integrated-intensity file and its data-reduction listing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/records/records.hpp"
#include "platform/records/unsound_fields.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/merge.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::intensities {
namespace {

// Copies the reflections of one phase from the run arrays into records, merges them, and writes
// the result twice: as an intensity file on unit 15 and as a listing on unit 201. The checks on
// scale-factor and vector numbers run while the records are collected, before either file is
// opened, so a refusal leaves existing files untouched. Merging sorts the records in place, and
// the groups then refer to them by 1-based position, so the records must keep that order until
// both files are written. The listing is closed at the end, while unit 15 stays connected for the
// caller.
constexpr int Int_Unit = 15;
constexpr int Mrg_Unit = 201;

// Phase slot of the scale factor of each |cod| 0..24.
constexpr std::array<int32_t, 25> Scale_Slot_Table = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                      26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// A number too wide for its field is written as asterisks, which is what the search looks for.
// 999.5 fits f8.4 as 999.5000, but 1000 would need nine characters and overflows.
bool Overflows(std::string_view format, float value) {
  return records::Write_Formatted(format, {value}).front().find('*') != std::string::npos;
}

// The reflection of a merged record, as a refused file names it.
std::string What(const Kvec_Record& r) {
  return records::Formatted_Text("(a,3i4)", {"reflection", r.h[0], r.h[1], r.h[2]});
}

}  // namespace

// The sort has to come first: the callbacks below receive positions in the sorted order, and R
// turns such a 1-based position into an index of recs.
void Merge_Kvec_Records(std::vector<Kvec_Record>& recs, bool kv, std::vector<Merge_Group>& groups,
                        Merge_Stats& stats, std::vector<std::string>& lines) {
  std::vector<float> fobs, sigma, s;
  detail::Sort_By_S(recs, fobs, sigma, s);
  auto R = [&](int32_t i) -> const Kvec_Record& { return recs[static_cast<std::size_t>(i - 1)]; };
  // The tolerance is absolute, not relative: 5.00002 and 5.00005 can share a group, 5.0 and 5.001
  // cannot. From 1024 upwards neighbouring floats are more than 1e-4 apart, so there only
  // identical values match.
  detail::Group_And_Average(
      fobs, sigma, s, [&](int32_t i, int32_t j) { return std::abs(R(j).icalc - R(i).icalc) < 1.0e-4f; },
      [&](int32_t i) {
        const Kvec_Record& r = R(i);
        // The 18 blanks stand in for the three i6 columns of the group line (neqv, ini, fin), so
        // that observations and sigmas line up in both kinds of line.
        const std::string gap(18, ' ');
        lines.push_back(kv ? detail::Line("(i5,3i4,i3,a,2f12.3,12x,f10.4)",
                                          {i, r.h[0], r.h[1], r.h[2], r.ivk, gap, r.fobs, r.sigma, r.s})
                           : detail::Line("(i5,3i4,a,2f12.3,12x,f10.4)",
                                          {i, r.h[0], r.h[1], r.h[2], gap, r.fobs, r.sigma, r.s}));
      },
      [&](const Merge_Group& g) {
        const Kvec_Record& r = R(g.ini);
        lines.push_back(kv ? detail::Line("(a,3i4,i3,3i6,2f12.3,/)", {"   =>", r.h[0], r.h[1], r.h[2], r.ivk,
                                                                      g.neqv, g.ini, g.fin, g.mean, g.sigma})
                           : detail::Line("(a,3i4,3i6,2f12.3,/)", {"   =>", r.h[0], r.h[1], r.h[2], g.neqv,
                                                                   g.ini, g.fin, g.mean, g.sigma}));
      },
      groups, stats);
}

Merged_Formats Merged_Int_Formats(bool kv, bool wide) {
  if (!kv)
    return wide ? Merged_Formats{"(3i4,2f13.4,i3,f13.4,3f8.4)", "(3i4,2f13.4,i3,f13.4,3f8.4)"}
                : Merged_Formats{"(3i4,2f13.4,i3,4f8.4)", "(3i4,2f13.4,i3,4f8.4)"};
  // The two formats may differ in decimals but must agree in the widths of the columns they share:
  // a number written with its decimal point is read by that point, whatever decimals the format
  // names.
  return wide ? Merged_Formats{"(4i4,2f13.4,i3,f13.4,3f8.4)", "(4i4,2f13.4,i3,f13.2,f8.4,3f8.2)"}
              : Merged_Formats{"(4i4,2f13.4,i3,4f8.4)", "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)"};
}

std::string Merged_Base_Name(int32_t phase, int32_t pattern) {
  return std::string(vdl::Used(Pcr.File_Names[0])) + "_" + std::to_string(phase) + "_" +
         std::to_string(pattern);
}

bool Merge_Equivalents_Kvec(int32_t pattern, int32_t phase, float& rf) {
  const Phase_Control& ph = Phase(phase);
  const bool kv = ph.Nvk != 0;
  const Int_Phase_Data& d = Int_Data(phase, pattern);
  const std::string where = " Merge of phase " + std::to_string(phase) + ", pattern " +
                            std::to_string(pattern);

  // The reflections of the phase, the highest slot first.
  int32_t before = 0;
  // Phases fill the arrays from the top row downwards, and the sum includes this phase, so first
  // is its lowest row. With MaxREFLX 400 and phases of 3 and 1 reflections, phase 1 holds rows 398
  // to 400 and phase 2 gets before = 4, hence row 397 alone.
  for (int32_t q = 1; q <= phase; ++q) before += Int_Data(q, pattern).NREF;
  const int32_t first = std::max(0, Dim.MaxREFLX - before) + 1;
  std::vector<Kvec_Record> recs;
  for (int32_t n = first + d.NREF - 1; n >= first; --n) {
    Kvec_Record r;
    // Each index is held in one byte, offset by 128, with h in the highest of the three. Bytes
    // 128, 128 and 130 give (0 0 2); the remainder by 256 drops whatever is packed above h.
    const int32_t c = std::abs(Arr.IREFS(n, pattern));
    r.h = {((c / 65536) % 256) - 128, ((c / 256) % 256) - 128, (c % 256) - 128};
    r.ivk = Arr.IHKL(n, pattern);
    r.fobs = Arr.FOBS(n, pattern);
    r.sigma = Arr.SIGM(n, pattern);
    r.s = Arr.REFS(n, 4, pattern);
    r.cod = Arr.ICOD(n, pattern);
    const std::string which = ": reflection " + std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " +
                              std::to_string(r.h[2]);
    // Scale_Slot_Table ends at entry 24, so a larger number would read past it. The sign is
    // ignored here and in the lookup, but r.cod keeps it for the output.
    if (std::abs(r.cod) > 24) {
      Print_Message(where + which + " has scale factor " + std::to_string(r.cod) +
                    ", above 24: nothing written");
      return false;
    }
    // The number later indexes Prop_Vectors as ivk - 1, so with vectors present 0 is refused too.
    if (kv && (r.ivk < 1 || r.ivk > ph.Nvk)) {
      Print_Message(where + which + " has propagation vector " + std::to_string(r.ivk) + ", not 1 to " +
                    std::to_string(ph.Nvk) + ": nothing written");
      return false;
    }
    // Codes 0 and 1 share slot 1, and a code of -7 takes slot 20. The scale brings the calculated
    // value to the level of the observations it is compared with.
    const float scale = Phase_Value(phase, Scale_Slot_Table[static_cast<std::size_t>(std::abs(r.cod))],
                                    pattern);
    r.icalc = Arr.FF(n, pattern) * scale * Arr.CORR(n, pattern);
    recs.push_back(r);
  }
  std::vector<Merge_Group> groups;
  Merge_Stats st;
  std::vector<std::string> lines;
  Merge_Kvec_Records(recs, kv, groups, st, lines);

  // The calculated intensity gets the wider field when a written one needs it.
  bool wide = false;
  for (const Merge_Group& g : groups) {
    const float icalc = recs[static_cast<std::size_t>(g.ini - 1)].icalc;
    // One oversized value widens the column for the whole file, because the format line stands
    // ahead of the records. Values up to 0.01 are ignored, as they are not written there. 1234.5
    // needs the wide field without vectors (f8.4), but fits f8.2 with them.
    if (icalc > 0.01f && Overflows(kv ? "(f8.2)" : "(f8.4)", icalc)) wide = true;
  }
  const Merged_Formats fmt = Merged_Int_Formats(kv, wide);

  // The merged file. Observations read as amplitudes are held as F^2 and
  // are written as such.
  if (records::Is_Connected(Int_Unit)) records::Close(Int_Unit);
  const std::string base = Merged_Base_Name(phase, pattern);
  records::Open_Options opt;
  opt.status = records::Open_Status::Replace;
  opt.action = records::Open_Action::Write;
  opt.position = records::Open_Position::Rewind;
  if (records::Open(Int_Unit, base + "_merged.int", opt) != records::Ok)
    detail::Stop_Box(" Error opening the merged intensity file " + base + "_merged.int");
  auto put = [](std::string_view format, std::initializer_list<records::Item> items) {
    records::Write_Formatted(Int_Unit, format, items);
  };
  // Left at 1, the type would make the reader square the values again: an amplitude of 3, held as
  // 9, would come back as 81.
  const int32_t itypdata = d.Itypdata == 1 ? 0 : d.Itypdata;
  put("(a)", {std::string(vdl::Used(Pcr.Pcr_Title))});
  put("(a)", {fmt.text});
  if (d.UB_Given) {
    put("(a)", {"!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat "});
    put("(f8.4,2i8,2f10.5,i5)", {d.Lambda, itypdata, d.iPow, d.polarp, d.polarm, 1});
  } else {
    put("(a)", {"!  Lambda  Itypdata  iPow "});
    put("(f8.4,2i8)", {d.Lambda, itypdata, d.iPow});
  }
  // X-ray peak clusters: the reader takes the cluster line next.
  if (std::abs(d.iPow) > 1 && Phase_Pat(phase, pattern).Jtyp == 0) put("(3f10.4)", {d.cos2thm, d.K, d.muR});
  if (d.UB_Given)
    for (const auto& row : d.UB_Matrix) put("(3f9.4)", {row[0], row[1], row[2]});
  if (kv) {
    put("(i5)", {ph.Nvk});
    for (int32_t v = 1; v <= ph.Nvk; ++v) {
      const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(v - 1)];
      put("(i5,3f10.5)", {v, k[0], k[1], k[2]});
    }
  }

  // The listing.
  records::Open_Options lo;
  lo.status = records::Open_Status::Replace;
  lo.action = records::Open_Action::Write;
  if (records::Open(Mrg_Unit, base + ".mrg", lo) != records::Ok)
    detail::Stop_Box(" Error opening the data-reduction file " + base + ".mrg");
  records::Mark_Report(Mrg_Unit);
  auto out = [](std::string_view format, std::initializer_list<records::Item> items) {
    records::Write_Listing(Mrg_Unit, format, items);
  };
  out("(a,/)", {" DATA REDUCTION FILE "});
  out("(/,a)", {"    DETAILED TREATMENT OF REFLECTIONS"});
  out("(a,/)", {"    ================================="});
  out("(a)", {kv ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
                 : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"});
  for (const std::string& l : lines) detail::Write_Lines(Mrg_Unit, l);
  out("(/,a)", {"  FINAL LIST OF UNIQUE REFLECTIONS"});
  out("(a,/)", {"  ================================"});
  out("(a)", {kv ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3"
                 : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda"});
  // These sums run over every group, including those left out of the intensity file. Means of 100
  // and 50 against calculated 90 and 55 give sd = 15 and sf = 150, so rf = 10. The floor of 1e-4
  // below keeps the divisor positive when the means sum to zero or less.
  float sf = 0.0f, sd = 0.0f;
  for (const Merge_Group& g : groups) {
    const Kvec_Record& r = recs[static_cast<std::size_t>(g.ini - 1)];
    sf += g.mean;
    sd += std::abs(g.mean - r.icalc);
    if (kv) {
      const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(r.ivk - 1)];
      const float h1 = static_cast<float>(r.h[0]) + k[0], h2 = static_cast<float>(r.h[1]) + k[1],
                  h3 = static_cast<float>(r.h[2]) + k[2];
      out("(4i4,2f13.4,i3,2f10.4,3f8.2)",
          {r.h[0], r.h[1], r.h[2], r.ivk, g.mean, g.sigma, r.cod, r.icalc, r.s, h1, h2, h3});
      // A group whose calculated intensity is 0.01 or less appears in the listing but not in the
      // merged file.
      if (r.icalc > 0.01f)
        (void)records::Write_Readable(
            Int_Unit, fmt.record,
            {r.h[0], r.h[1], r.h[2], r.ivk, g.mean, g.sigma, r.cod, r.icalc, r.s, h1, h2, h3}, What(r));
    } else {
      out("(3i4,2f13.4,i3,4f8.4)", {r.h[0], r.h[1], r.h[2], g.mean, g.sigma, r.cod, r.icalc, r.s});
      if (r.icalc > 0.01f)
        (void)records::Write_Readable(
            Int_Unit, fmt.record, {r.h[0], r.h[1], r.h[2], g.mean, g.sigma, r.cod, r.icalc, r.s}, What(r));
    }
  }
  rf = 100.0f * sd / std::max(sf, 1.0e-4f);
  detail::Write_Summary(Mrg_Unit, st);
  out("(a,f6.2)", {" => RF-factor (obs-calc) after averaging     : ", rf});
  records::Close(Mrg_Unit);
  return true;
}

}  // namespace qd::intensities
