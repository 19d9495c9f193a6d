// The column profile file of a pattern.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/profile_files.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::final_output {

namespace {

// Nothing here opens or closes this unit; every record of the file goes to it.
constexpr int Unit = 17;
const std::string Tab = "\t";

// The value in fW.d; one that does not fit loses decimals first and, with
// none left, gets the width it needs.
std::string Fixed(float value, int width, int decimals) {
  // Decimals go before width, so columns keep their width as long as possible: 12345.678 in width
  // 8 with 4 decimals needs 10 characters, then 9, and fits with 2 as 12345.68.
  for (int d = decimals; d >= 0; --d) {
    std::string s = records::Fixed_Field(value, width, d);
    if (s.find('*') == std::string::npos) return s;
  }
  for (int w = width + 1; w <= 60; ++w) {
    std::string s = records::Fixed_Field(value, w, 0);
    if (s.find('*') == std::string::npos) return s;
  }
  return records::Formatted_Text("(es14.6)", {value});
}

// The n lines line(1) .. line(n) formed on the threads in chunks of
// Lines_Per_Chunk and written in order, a batch of Lines_Per_Batch at a
// time.
constexpr int32_t Lines_Per_Chunk = 512;
// 65536 lines, which bounds the text held in memory however long the pattern is.
constexpr int32_t Lines_Per_Batch = 128 * Lines_Per_Chunk;
template <class Line>
void Write_Lines(int32_t n, const Line& line) {
  std::vector<std::string> lines;
  for (int32_t from = 0; from < n; from += Lines_Per_Batch) {
    const int32_t count = std::min(Lines_Per_Batch, n - from);
    // Emptied and resized for each batch, since the last one is usually shorter.
    lines.assign(static_cast<std::size_t>(count), std::string());
    // Each chunk fills only its own slots of lines, so no lock is needed; line itself is called
    // from several threads at once and must only read shared state.
    vdl::threads::For_Chunks(vdl::threads::Chunk_Count(count, Lines_Per_Chunk), [&](int32_t c) {
      const vdl::threads::Chunk_Range r = vdl::threads::Chunk_Of(c, count, Lines_Per_Chunk);
      for (int32_t t = r.first; t < r.last; ++t) lines[static_cast<std::size_t>(t)] = line(from + t + 1);
    });
    for (const std::string& l : lines) records::Write_Record(Unit, l);
  }
}

}  // namespace

namespace detail {

// For a magnetic group the text from "number:" on is cut and the rest trimmed, so "P n m a number:
// 5" gives "P n m a" padded to the symbol length. A symbol without that word is only padded.
std::string File_Group_Symbol(std::string_view symbol, bool magnetic_group) {
  std::string s(vdl::Used(symbol));
  if (magnetic_group)
    if (const std::size_t at = s.find("number:"); at != std::string::npos)
      s = vdl::Trimmed(s.substr(0, at), vdl::Trim::Both);
  return vdl::Padded(s, Spg_Symbol_Length);
}

// A leading COMM is dropped from the title. The cell and symbol are those of phase 1 and the
// temperature that of pattern 1, whichever pattern is being written.
std::string Title_Cell_Line() {
  std::string title = Pcr.Pcr_Title;
  if (title.compare(0, 4, "COMM") == 0) title = title.substr(4);
  const Phase_Control& p1 = Phase(1);
  const std::string spgr = "   SPGR: " + vdl::Padded(p1.Spg_Symbol, Spg_Symbol_Length) + "   TEMP:  ";
  const std::string cell = records::Formatted_Text(
      "(a,3f10.5,3f10.4,a,f8.2)",
      {"  CELL: ", p1.Cell.Cell_Lengths[0], p1.Cell.Cell_Lengths[1], p1.Cell.Cell_Lengths[2],
       p1.Cell.Cell_Angles[0], p1.Cell.Cell_Angles[1], p1.Cell.Cell_Angles[2], spgr, Pattern(1).TSAMP});
  return title + "  " + cell;
}

// All reflection counts come first, then all vector counts, not pairs per phase: two phases with
// 120 and 45 reflections and 0 and 1 vectors, the second with sign 'Y', give 120 45 0 -1.
std::vector<records::Item> Phase_Counts(int32_t ip, int32_t from, int32_t to) {
  std::vector<records::Item> items;
  for (int32_t ph = from; ph <= to; ++ph) items.emplace_back(Phase_Pat(ph, ip).Nrefl_Phase);
  for (int32_t ph = from; ph <= to; ++ph)
    items.emplace_back(Phase(ph).Nvk_Sign == 'Y' ? -Phase(ph).Nvk : Phase(ph).Nvk);
  return items;
}

}  // namespace detail

// Writes the header records, then points and reflection marks in one of two layouts: PL_PRF 3
// lists the reflections after the points, -3 puts them beside the points on the same lines. Any
// other value writes nothing.
void Write_XY_Bragg_File(int32_t ip, int32_t nref, int32_t nvk_total, float ymin, float ymax) {
  Pcr_Pattern& pc = Pcr_Pat(ip);
  Pattern_Params& pp = Pattern(ip);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  int32_t total = 0;
  for (int32_t ph = 1; ph <= Max_Phases; ++ph) total += Phase_Pat(ph, ip).Nrefl_Phase;
  // Side by side there is room for only one reflection per point, so with more reflections than
  // points the layout falls back to 3. The change is made in the pattern's own settings and
  // outlasts this call.
  if (total > npts && pc.PL_PRF == -3) pc.PL_PRF = 3;
  if (pc.PL_PRF != 3 && pc.PL_PRF != -3) return;
  const bool joint = pc.PL_PRF == -3;

  // Scales intensities by tens until the maximum is below 1e6: a ymax of 2.5e7 gives fac 0.01 and
  // m 250000.
  float fac = 1.0f;
  while (ymax * fac >= 1.0e6f) fac *= 0.1f;
  const float m = ymax * fac;
  const int32_t n16 = static_cast<int32_t>(m * 0.0625f);
  // Chosen so that the maximum takes at most 7 of the 8 characters, leaving one for a sign:
  // 9999.99 with 2 decimals, 99999.9 with 1.
  const int decimals = m < 100.0f ? 4 : m < 1000.0f ? 3 : m < 10000.0f ? 2 : m < 100000.0f ? 1 : 0;

  // Header.
  records::Write_Record(Unit, detail::Title_Cell_Line());
  if (pc.IXUNIT == 0)
    records::Write_Formatted(Unit, "(i3,i7,5f12.5,i5)",
                             {Pcr.NPHASE, npts, pp.Lambda1, pp.Lambda2, Pattern_Value(Pat_Zero, ip),
                              Pattern_Value(Pat_SyCos, ip), Pattern_Value(Pat_SySin, ip), 0});
  else
    records::Write_Formatted(
        Unit, "(i3,i7,5f12.5,i5)",
        {Pcr.NPHASE, npts, pp.Lambda1, pp.Lambda2, Pattern_Value(Pat_Zero, ip) + Irf(ip).Zero_i, pp.Dtt1_Eff,
         pp.Dtt2_Eff, pc.IXUNIT});
  const std::string iw = joint ? "i5" : "i6";
  // Sixteen fields hold two counts for each of 8 phases; the seventeenth takes the number of
  // excluded regions.
  auto counts = [&](int32_t from, int32_t to, bool with_excluded) {
    std::vector<records::Item> items = detail::Phase_Counts(ip, from, to);
    if (with_excluded) items.emplace_back(pc.NEXCRG);
    records::Write_Formatted(Unit, "(" + std::to_string(with_excluded ? 17 : 16) + iw + ")", items);
  };
  if (Pcr.NPHASE <= 8) {
    counts(1, Pcr.NPHASE, true);
  } else {
    // Only the last record carries the excluded regions: 10 phases give 16 numbers, then 5.
    counts(1, 8, false);
    counts(9, Pcr.NPHASE, true);
  }
  if (nvk_total != 0)
    for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
      for (int32_t v = 1; v <= Phase(ph).Nvk; ++v) {
        const Vec3R& k = Phase(ph).Prop_Vectors[static_cast<std::size_t>(v - 1)];
        records::Write_Formatted(Unit, "(3f10.5)", {k[0], k[1], k[2]});
      }
  for (int32_t j = 0; j < pc.NEXCRG; ++j)
    records::Write_Formatted(
        Unit, "(2f14.5)",
        {pp.Excl_Low[static_cast<std::size_t>(j)], pp.Excl_High[static_cast<std::size_t>(j)]});
  const char* first = pc.IXUNIT == 0   ? " 2Theta"
                      : pc.IXUNIT == 1 ? " T.O.F."
                      : pc.IXUNIT == 2 ? " Energy"
                                       : nullptr;
  // With any other IXUNIT there is no heading line at all.
  if (first) {
    std::string t = first;
    for (const char* s : {"Yobs", "Ycal", "Yobs-Ycal", "Backg"}) t += Tab + s;
    if (joint) t += Tab + "Bragg";
    for (const char* s : {"Posr", "(hkl)", "K"}) t += Tab + s;
    records::Write_Record(Unit, t);
  }

  // The difference is zeroed inside excluded regions, limits included, before it is lowered by a
  // quarter of the maximum, so there it runs flat at -m/4. With m = 8000 a scaled difference of
  // 150 is written as -1850.00.
  auto point = [&](int32_t i) {
    const float x = Arr.TXV(i, ip);
    const float bg = peak_shapes::Get_Background_Point(i, ip);
    float d = (Arr.Y(i, ip) - Arr.YC(i, ip)) * fac;
    for (int32_t j = 0; j < pc.NEXCRG; ++j)
      if (pp.Excl_Low[static_cast<std::size_t>(j)] <= x && x <= pp.Excl_High[static_cast<std::size_t>(j)])
        d = 0.0f;
    return Fixed(x, 12, 4) + Tab + Fixed(Arr.Y(i, ip) * fac, 8, decimals) + Tab +
           Fixed(Arr.YC(i, ip) * fac, 8, decimals) + Tab + Fixed(d - m / 4.0f, 8, decimals) + Tab +
           Fixed(bg * fac - 0.25f * fac * ymin, 8, decimals);
  };
  // Moves the stored position by the zero shift and the corrections of the axis unit, so that the
  // mark falls where the peak lies on the measured axis.
  auto position = [&](int32_t j, const detail::Refl_Word& c) {
    const float t = Arr.REFS(j, 2, ip), d = Arr.REFS(j, 4, ip);
    if (pc.IXUNIT == 1)
      return pc.NPROF == 10 ? t : t + Pattern_Value(Pat_Zero, ip) + Irf(ip).Zero_i + pp.Dtt2_Eff * d * d;
    if (pc.IXUNIT == 2) return t + Pattern_Value(Pat_Zero, ip) + pp.Dtt2_Eff / (d * d);
    // A decoded phase number out of range takes the shifts of phase 1 instead of indexing outside
    // the phase values.
    const int32_t ph = c.ph >= 1 && c.ph <= Max_Phases ? c.ph : 1;
    const float z = Pattern_Value(Pat_Zero, ip) + Phase_Value(ph, Ph_Zero, ip);
    const float cs = Pattern_Value(Pat_SyCos, ip) + Phase_Value(ph, Ph_SyCos, ip);
    const float sn = Pattern_Value(Pat_SySin, ip) + Phase_Value(ph, Ph_SySin, ip);
    // Degrees to radians, for the sine and cosine only; the shifts are added to t in its own unit.
    const float r = t / 57.2958f;
    return pc.Perp_Displacement ? t + z + cs * std::cos(r) + sn * std::sin(r)
                                : t + z + cs * std::cos(r / 2.0f) + sn * std::sin(r);
  };
  auto reflection = [&](int32_t j) {
    const detail::Refl_Word c = detail::Decode_Refl_Word(Arr.IREFS(j, ip));
    // Each phase gets its own row of marks, a sixteenth of the maximum below the one before: with
    // m = 8000 phase 1 lies at 0, phase 2 at -500 and phase 3 at -1000.
    const int32_t level = -(c.ph - 1) * n16;
    return std::pair<float, std::string>(
        position(j, c), records::Formatted_Text("(i8,a,3i3,a,2i3)", {level, Tab + "(", c.h, c.k, c.l,
                                                                     ")" + Tab, Arr.IHKL(j, ip), c.code}));
  };

  // Four of these stand in for the observed, calculated, difference and background columns on a
  // reflection's line, which keeps its mark under the right heading.
  const std::string blank8 = Tab + std::string(8, ' ');
  if (!joint) {
    Write_Lines(npts + nref, [&](int32_t n) {
      if (n <= npts) return point(n);
      const auto [x, rest] = reflection(n - npts);
      return Fixed(x, 12, 4) + blank8 + blank8 + blank8 + blank8 + Tab + rest;
    });
  } else {
    const int32_t nj = std::min(npts, nref);
    Write_Lines(nj + std::max(npts - nref, 0), [&](int32_t n) {
      if (n > nj) return point(n - nj + nref);
      const auto [x, rest] = reflection(n);
      return point(n) + Tab + Fixed(x, 12, 4) + Tab + rest;
    });
  }
}

}  // namespace qd::final_output
