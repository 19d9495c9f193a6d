#include "intensities/merge.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cell/cell_records.hpp"
#include "common/text.hpp"
#include "numerics/sorting.hpp"
#include "records/records.hpp"
#include "reflections/reflection_queries.hpp"
#include "run_state/run_messages.hpp"
#include "run_state/run_state.hpp"
#include "symmetry/listings.hpp"

namespace qd::intensities {
namespace {

constexpr int Mrg_Unit = 201;

[[noreturn]] void Stop_Box(std::string_view text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

std::string Line(std::string_view format, std::initializer_list<records::Item> items) {
  const std::vector<std::string> r = records::Write_Formatted(format, items);
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) out += (i ? "\n" : "") + r[i];
  return out;
}

}  // namespace

void Merge_Records(std::vector<Merge_Record>& recs, const vdl::symmetry::Space_Group& group, bool friedel,
                   std::vector<Merge_Group>& groups, Merge_Stats& stats, std::vector<std::string>& lines) {
  const int32_t n = static_cast<int32_t>(recs.size());
  groups.clear();
  stats = Merge_Stats{};
  stats.n = n;
  {
    std::vector<float> s(recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i) s[i] = recs[i].s;
    std::vector<int32_t> index(recs.size());
    vdl::numerics::SORT_R(s, n, index);
    std::vector<Merge_Record> sorted(recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i) sorted[i] = recs[static_cast<std::size_t>(index[i] - 1)];
    recs.swap(sorted);
  }
  auto R = [&](int32_t i) -> const Merge_Record& { return recs[static_cast<std::size_t>(i - 1)]; };
  auto member = [&](int32_t i) {
    const Merge_Record& r = R(i);
    lines.push_back(Line("(i5,3i4,a,2f12.3,12x,f10.4)",
                         {i, r.h[0], r.h[1], r.h[2], std::string(18, ' '), r.fobs, r.sigma, r.s}));
  };
  std::vector<int32_t> g(recs.size(), 0);
  float total = 0.0f, a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  int32_t e = 0;
  std::vector<int32_t> members;
  for (int32_t i = 1; i <= n; ++i) {
    if (g[static_cast<std::size_t>(i - 1)] != 0) continue;
    Merge_Group grp;
    grp.ini = grp.fin = i;
    grp.neqv = 1;
    g[static_cast<std::size_t>(i - 1)] = i;
    members.assign(1, i);
    member(i);
    for (int32_t j = i + 1; j <= n; ++j) {
      if (std::abs(R(i).s - R(j).s) > 1.0e-5f) break;
      if (g[static_cast<std::size_t>(j - 1)] != 0) continue;
      if (vdl::reflections::Are_Hkl_Equivalent(R(i).h, R(j).h, group, friedel)) {
        g[static_cast<std::size_t>(j - 1)] = i;
        ++grp.neqv;
        grp.fin = j;
        members.push_back(j);
        member(j);
      }
    }
    // Weights 1/sigma^2, or equal weights when a member has no sigma.
    const bool weighted = std::all_of(members.begin(), members.end(),
                                      [&](int32_t j) { return R(j).sigma > 0.0f; });
    float sum_w = 0.0f;
    for (const int32_t j : members) sum_w += weighted ? 1.0f / (R(j).sigma * R(j).sigma) : 1.0f;
    float mean = 0.0f;
    for (const int32_t j : members)
      mean += (weighted ? 1.0f / (R(j).sigma * R(j).sigma) : 1.0f) / sum_w * R(j).fobs;
    float v = 0.0f;
    for (const int32_t j : members)
      v += (weighted ? 1.0f / (R(j).sigma * R(j).sigma) : 1.0f) / sum_w * (mean - R(j).fobs) *
           (mean - R(j).fobs);
    float sig_sum = 0.0f;
    for (int32_t j = grp.ini; j <= grp.fin; ++j) sig_sum += R(j).sigma;
    const float sigma_a = sig_sum / static_cast<float>(std::max(1, grp.fin - grp.ini));
    grp.mean = mean;
    grp.sigma = std::max(sigma_a, std::sqrt(v));
    total += grp.sigma;
    lines.push_back(Line("(a,3i4,3i6,2f12.3,/)", {"   =>", R(i).h[0], R(i).h[1], R(i).h[2], grp.neqv, grp.ini,
                                                  grp.fin, grp.mean, grp.sigma}));
    if (grp.neqv >= 2) {
      for (const int32_t j : members) {
        ++e;
        a += std::abs(mean - R(j).fobs);
        b += R(j).fobs;
      }
      if (weighted) {
        const float w = 1.0f / sum_w;
        for (const int32_t j : members) {
          const float s2 = R(j).sigma * R(j).sigma;
          c += w * (mean - R(j).fobs) * (mean - R(j).fobs) / s2;
          d += w * R(j).fobs * R(j).fobs / s2;
        }
      }
    }
    groups.push_back(grp);
  }
  stats.groups = static_cast<int32_t>(groups.size());
  stats.equivalents = e;
  stats.r_internal = 100.0f * a / std::max(1.0f, b);
  stats.r_weighted = 100.0f * std::sqrt(c / std::max(1.0f, d));
  stats.average_sigma = stats.groups > 0 ? total / static_cast<float>(stats.groups) : 0.0f;
}

void Merge_Equivalents(int32_t unit, int32_t phase) {
  const bool friedel = Pcr_Pat(1).JOBTYP != 0;
  const std::string file = records::File_Of_Unit(unit);
  std::vector<Merge_Record> recs;
  records::Rewind(unit);
  std::string line;
  int32_t number = 0;
  while (records::Read_Record(unit, line) == records::Ok) {
    ++number;
    Merge_Record r;
    const int status = records::Read_Formatted(
        "(3i4,5f14.6)", line, {r.h[0], r.h[1], r.h[2], r.fcalc, r.phase, r.fobs, r.sigma, r.s});
    if (status > 0)
      Stop_Box(" File " + file + ", line " + std::to_string(number) +
               ": not a reflection record (3i4,5f14.6): " + std::string(records::Status_Text(status)));
    recs.push_back(r);
  }
  const Phase_Control& ph = Phase(phase);
  std::vector<Merge_Group> groups;
  Merge_Stats st;
  std::vector<std::string> lines;
  Merge_Records(recs, ph.Spg, friedel, groups, st, lines);

  const std::string mrg = std::string(vdl::Used(Pcr.File_Names[0])) + ".mrg";
  records::Open_Options opt;
  opt.status = records::Open_Status::Replace;
  opt.action = records::Open_Action::Write;
  if (records::Open(Mrg_Unit, mrg, opt) != records::Ok)
    Stop_Box(" Error opening the data-reduction file " + mrg);
  auto out = [](std::string_view format, std::initializer_list<records::Item> items) {
    records::Write_Formatted(Mrg_Unit, format, items);
  };
  out("(a,/)", {" DATA REDUCTION FILE "});
  vdl::symmetry::Write_SpaceGroup(ph.Spg, Mrg_Unit, true);
  vdl::cell::Write_Crystal_Cell(ph.Cell, Mrg_Unit);
  out("(/,a)", {"    DETAILED TREATMENT OF REFLECTIONS"});
  out("(a,/)", {"    ================================="});
  out("(a)", {"  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"});
  for (const std::string& l : lines) {
    std::size_t from = 0;
    while (true) {
      const std::size_t to = l.find('\n', from);
      records::Write_Record(Mrg_Unit,
                            l.substr(from, to == std::string::npos ? std::string::npos : to - from));
      if (to == std::string::npos) break;
      from = to + 1;
    }
  }
  out("(/,a)", {"  FINAL LIST OF UNIQUE REFLECTIONS"});
  out("(a,/)", {"  ================================"});
  out("(a)", {"   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda"});
  records::Rewind(unit);
  for (const Merge_Group& grp : groups) {
    const Merge_Record& r = recs[static_cast<std::size_t>(grp.ini - 1)];
    records::Write_Formatted(unit, "(3i4,2f14.8,f12.4)",
                             {r.h[0], r.h[1], r.h[2], grp.mean, r.fcalc, r.phase});
    out("(3i4,5f14.8)", {r.h[0], r.h[1], r.h[2], grp.mean, grp.sigma, r.fcalc, r.phase, r.s});
  }
  if (groups.empty()) records::End_File(unit);
  out("(/,a,i6)", {" => Number of reflections read               : ", st.n});
  out("(a,i6)", {" => Number of valid independent   reflections: ", st.groups});
  out("(a,i6)", {" => Number of equivalent          reflections: ", st.equivalents});
  out("(a,f6.2)", {" => R-internal for equivalent reflections (%): ", st.r_internal});
  out("(a,f6.2)", {" => R-weighted for equivalent reflections (%): ", st.r_weighted});
  out("(a,f6.2)", {" => Average sigfob  equivalent reflections   : ", st.average_sigma});
  records::Close(Mrg_Unit);
}

}  // namespace qd::intensities
