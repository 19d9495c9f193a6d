// The profile file of a pattern for the plotter.
#include <vector>

#include "final_output/final_output.hpp"
#include "final_output/internal.hpp"
#include "records/records.hpp"

namespace qd::final_output {

namespace {

constexpr int Unit = 17;

void Write(const std::string& format, const std::vector<records::Item>& items) {
  records::Write_Formatted(Unit, format, std::span<const records::Item>(items.data(), items.size()));
}

}  // namespace

void Write_Prf_File(int32_t ip, int32_t nvk_total, int32_t nref, float zero, float ymax) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pp = Pattern(ip);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  records::Write_Record(Unit, detail::Title_Cell_Line());
  Write("(a,f9.4)", {"3111   1.0000", zero});
  Write("(2f8.3,f8.5,2i8)", {pp.Thmax, pp.Thmin, pp.Step, 8, pc.IXUNIT});
  if (pc.IXUNIT == 0)
    Write("(i3,i7,5f10.5)", {Pcr.NPHASE, npts, pp.Lambda1, pp.Lambda2, Pattern_Value(1, ip),
                             Pattern_Value(2, ip), Pattern_Value(3, ip)});
  else
    Write("(i3,i7,5f10.5)", {Pcr.NPHASE, npts, pp.Lambda1, pp.Lambda2, Pattern_Value(1, ip) + Irf(ip).Zero_i,
                             pp.Dtt1_Eff, pp.Dtt2_Eff});
  if (Pcr.NPHASE <= 8) {
    Write("(16i5)", detail::Phase_Counts(ip, 1, Pcr.NPHASE));
  } else {
    Write("(16i5)", detail::Phase_Counts(ip, 1, 8));
    Write("(16i5)", detail::Phase_Counts(ip, 9, Pcr.NPHASE));
  }
  const double m = ymax;
  const int d = m < 1e2 ? 4 : m < 1e3 ? 3 : m < 1e4 ? 2 : m < 1e5 ? 1 : 0;
  const std::string block = "(8(f7." + std::to_string(d) + ",1x))";
  std::vector<records::Item> items;
  for (int32_t i = 1; i <= npts; ++i) items.emplace_back(Arr.Y(i, ip));
  Write(block, items);
  items.clear();
  for (int32_t i = 1; i <= npts; ++i) items.emplace_back(Arr.YC(i, ip));
  Write(block, items);
  items.clear();
  for (int32_t j = 1; j <= nref; ++j) items.emplace_back(Arr.IREFS(j, ip));
  Write("(8i10)", items);
  items.clear();
  for (int32_t j = 1; j <= nref; ++j) items.emplace_back(Arr.REFS(j, 2, ip));
  Write("(10f8.3)", items);
  Write("(i8)", {pc.NEXCRG});
  for (int32_t j = 0; j < pc.NEXCRG; ++j)
    Write("(2f8.2)", {pp.Excl_Low[static_cast<std::size_t>(j)], pp.Excl_High[static_cast<std::size_t>(j)]});
  if (nvk_total == 0) return;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
    for (int32_t v = 1; v <= Phase(ph).Nvk; ++v) {
      const Vec3R& k = Phase(ph).Prop_Vectors[static_cast<std::size_t>(v - 1)];
      Write("(3f10.5)", {k[0], k[1], k[2]});
    }
  items.clear();
  for (int32_t j = 1; j <= nref; ++j) items.emplace_back(Arr.IHKL(j, ip));
  Write("(24i3)", items);
}

}  // namespace qd::final_output
