// The profile file of a pattern for the plotter.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/profile_files.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::final_output {

namespace {

// Nothing here opens or closes this unit; it must be connected to the file before Write_Prf_File
// is called.
constexpr int Unit = 17;

}  // namespace

namespace detail {

// Writes the records in a fixed order that the plotter relies on. Titles, zero, constants and
// counts come from c, the rest from the state of pattern ip. The counts are fetched through
// c.Observed and c.Calculated by point number from 1, so a caller decides where they come from.
void Write_Prf_Lines(int unit, int32_t ip, const Prf_Content& c) {
  // The plotter reads the file in fixed columns: a value too wide for its
  // field goes out in a form of the same columns that reads back, or the
  // file is refused naming it (never asterisks).
  auto write = [unit](const std::string& format, const std::vector<records::Item>& items,
                      std::string_view what) {
    (void)records::Write_Readable(unit, format, std::span<const records::Item>(items.data(), items.size()),
                                  what);
  };
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pp = Pattern(ip);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  records::Write_Record(unit, c.Title);
  write("(a,f9.4)", {"3111   1.0000", c.Zero}, "the zero shift");
  write("(2f8.3,f8.5,2i8)", {pp.Thmax, pp.Thmin, pp.Step, 8, pc.IXUNIT}, "the range of the pattern");
  write("(i3,i7,5f10.5)",
        {Pcr.NPHASE, npts, pp.Lambda1, pp.Lambda2, c.Constants[0], c.Constants[1], c.Constants[2]},
        "the wavelengths and constants");
  // The reflection counts take at most eight phases in the first record: ten phases give a line of
  // eight and a line of two.
  if (Pcr.NPHASE <= 8) {
    write("(16i5)", Phase_Counts(ip, 1, Pcr.NPHASE), "a reflection count");
  } else {
    write("(16i5)", Phase_Counts(ip, 1, 8), "a reflection count");
    write("(16i5)", Phase_Counts(ip, 9, Pcr.NPHASE), "a reflection count");
  }
  const std::string block = "(8(f7." + std::to_string(c.Decimals) + ",1x))";
  std::vector<records::Item> items;
  for (int32_t i = 1; i <= npts; ++i) items.emplace_back(c.Observed(i));
  write(block, items, "an observed count");
  items.clear();
  for (int32_t i = 1; i <= npts; ++i) items.emplace_back(c.Calculated(i));
  write(block, items, "a calculated count");
  items.clear();
  for (int32_t j = 1; j <= c.Nref; ++j) items.emplace_back(Arr.IREFS(j, ip));
  write("(8i10)", items, "a reflection code");
  items.clear();
  for (int32_t j = 1; j <= c.Nref; ++j) items.emplace_back(Arr.REFS(j, 2, ip));
  write("(10f8.3)", items, "a reflection position");
  write("(i8)", {pc.NEXCRG}, "the count of excluded regions");
  for (int32_t j = 0; j < pc.NEXCRG; ++j)
    write("(2f8.2)", {pp.Excl_Low[static_cast<std::size_t>(j)], pp.Excl_High[static_cast<std::size_t>(j)]},
          "an excluded region");
  // Without propagation vectors the file ends after the excluded regions; the vectors and the
  // index list below are written together or not at all.
  if (c.Nvk_Total == 0) return;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
    for (int32_t v = 1; v <= Phase(ph).Nvk; ++v) {
      const Vec3R& k = Phase(ph).Prop_Vectors[static_cast<std::size_t>(v - 1)];
      write("(3f10.5)", {k[0], k[1], k[2]}, "a propagation vector");
    }
  items.clear();
  // One index per reflection, in the same order as the codes and positions above, since only the
  // place in the list links them.
  for (int32_t j = 1; j <= c.Nref; ++j) items.emplace_back(Arr.IHKL(j, ip));
  write("(24i3)", items, "a propagation vector's index");
}

}  // namespace detail

// Collects what depends on the kind of pattern into a Prf_Content and passes it on for writing;
// ymax only sets the number of decimals.
void Write_Prf_File(int32_t ip, int32_t nvk_total, int32_t nref, float zero, float ymax) {
  const Pattern_Params& pp = Pattern(ip);
  detail::Prf_Content c;
  c.Title = detail::Title_Cell_Line();
  c.Zero = zero;
  // The three constant fields change meaning with the abscissa: zero and two displacement terms
  // for an angular pattern, otherwise the zero with that of the resolution data added and the two
  // effective conversion constants.
  if (Pcr_Pat(ip).IXUNIT == 0)
    c.Constants = {Pattern_Value(Pat_Zero, ip), Pattern_Value(Pat_SyCos, ip), Pattern_Value(Pat_SySin, ip)};
  else
    c.Constants = {Pattern_Value(Pat_Zero, ip) + Irf(ip).Zero_i, pp.Dtt1_Eff, pp.Dtt2_Eff};
  const double m = ymax;
  // Gives up decimals as the counts grow, so that they fit seven columns: a ymax of 850 gets three
  // and fills the field as 850.000, while 200000 gets none and still needs its point.
  c.Decimals = m < 1e2 ? 4 : m < 1e3 ? 3 : m < 1e4 ? 2 : m < 1e5 ? 1 : 0;
  // These read Arr when called, not now, so the file shows the counts as they stand while the
  // lines are written.
  c.Observed = [ip](int32_t i) { return Arr.Y(i, ip); };
  c.Calculated = [ip](int32_t i) { return Arr.YC(i, ip); };
  c.Nref = nref;
  c.Nvk_Total = nvk_total;
  detail::Write_Prf_Lines(Unit, ip, c);
}

}  // namespace qd::final_output
