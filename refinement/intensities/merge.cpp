/*
 * Merges symmetry-equivalent reflections of a single-crystal list into weighted means and writes a
 * data reduction report. Merge_Equivalents drives the work: it reads the whole input unit, has
 * Parse_Merge_Records turn the lines into records and Merge_Records sort and group them, then
 * writes the report and puts the merged list back on the same unit. The grouping itself is in
 * Group_And_Average, which knows nothing of records: it works on columns sorted by s and reaches
 * the caller's data through callbacks. Reflection numbers passed between these steps count from 1
 * in the sorted order.
 */
#include "qd/intensities/merge.hpp"
#include "platform/records/unsound_fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/cell_records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/symmetry/listings.hpp"

namespace qd::intensities {
namespace {

constexpr int Mrg_Unit = 201;

}  // namespace

namespace detail {

void Print_Lines(std::string_view text) { Print_Message_Lines(text); }

// Callers go on without a check after this call, so it must not return. Merge_Equivalents relies
// on this before it overwrites its input.
[[noreturn]] void Stop_Box(std::string_view text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

// The sort works on a copy, so the caller's values keep their order. Its index counts from 1 and
// is lowered to count from 0: 2, 3, 1 becomes 1, 2, 0.
std::vector<std::size_t> Order_By_S(std::span<const float> s) {
  const int32_t n = static_cast<int32_t>(s.size());
  std::vector<float> values(s.begin(), s.end());
  std::vector<int32_t> index(s.size());
  vdl::numerics::SORT_R(values, n, index);
  std::vector<std::size_t> order(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) order[i] = static_cast<std::size_t>(index[i] - 1);
  return order;
}

// A format with a slash can give several records. They are joined by line breaks, with none added
// after the last, and Write_Lines takes them apart again.
std::string Line(std::string_view format, std::initializer_list<records::Item> items) {
  const std::vector<std::string> r = records::Write_Formatted(format, items);
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) out += (i ? "\n" : "") + r[i];
  return out;
}

void Write_Summary(int32_t unit, const Merge_Stats& st) {
  auto out = [unit](std::string_view format, std::initializer_list<records::Item> items) {
    records::Write_Formatted(unit, format, items);
  };
  out("(/,a,i6)", {" => Number of reflections read               : ", st.n});
  out("(a,i6)", {" => Number of valid independent   reflections: ", st.groups});
  out("(a,i6)", {" => Number of equivalent          reflections: ", st.equivalents});
  out("(a,f6.2)", {" => R-internal for equivalent reflections (%): ", st.r_internal});
  out("(a,f6.2)", {" => R-weighted for equivalent reflections (%): ", st.r_weighted});
  out("(a,f6.2)", {" => Average sigfob  equivalent reflections   : ", st.average_sigma});
}

// Empty pieces are written as blank records, which keeps the spacing made by a slash in the
// format. An empty string still writes one blank record.
void Write_Lines(int32_t unit, const std::string& lines) {
  std::size_t from = 0;
  while (true) {
    const std::size_t to = lines.find('\n', from);
    records::Write_Record(unit, lines.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
}

// The columns must be of equal length and sorted by s. For each group, member is called for the
// leading reflection and then for each equivalent, and group once afterwards with the finished
// mean, so text collected in the callbacks comes out in report order.
void Group_And_Average(std::span<const float> fobs, std::span<const float> sigma, std::span<const float> s,
                       const std::function<bool(int32_t, int32_t)>& equivalent,
                       const std::function<void(int32_t)>& member,
                       const std::function<void(const Merge_Group&)>& group, std::vector<Merge_Group>& groups,
                       Merge_Stats& stats) {
  const int32_t n = static_cast<int32_t>(s.size());
  groups.clear();
  stats = Merge_Stats{};
  stats.n = n;
  auto at = [](std::span<const float> v, int32_t i) { return v[static_cast<std::size_t>(i - 1)]; };
  // Holds 0 for a reflection not yet in a group, otherwise the number of the one that leads its
  // group.
  std::vector<int32_t> g(s.size(), 0);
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
      // Equivalent reflections have the same s, so in sorted order the first one that differs by
      // more than the tolerance ends the search. The comparison is with the leader: after 0.25000,
      // a value of 0.25002 stops it.
      if (std::abs(at(s, i) - at(s, j)) > 1.0e-5f) break;
      // Members of a group need not be adjacent, since different reflections can share one s.
      // Those already taken by another group are passed over.
      if (g[static_cast<std::size_t>(j - 1)] != 0) continue;
      if (equivalent(i, j)) {
        g[static_cast<std::size_t>(j - 1)] = i;
        ++grp.neqv;
        grp.fin = j;
        members.push_back(j);
        member(j);
      }
    }
    // Weights 1/sigma^2, or equal weights when a member has no sigma.
    const bool weighted = std::all_of(members.begin(), members.end(),
                                      [&](int32_t j) { return at(sigma, j) > 0.0f; });
    // One member without a positive sigma gives the whole group equal weights, which also avoids a
    // division by 0.
    auto weight = [&](int32_t j) { return weighted ? 1.0f / (at(sigma, j) * at(sigma, j)) : 1.0f; };
    float sum_w = 0.0f;
    for (const int32_t j : members) sum_w += weight(j);
    float mean = 0.0f;
    // Intensities of 100 and 110 with sigmas 1 and 2 have weights 1 and 0.25, which are 0.8 and
    // 0.2 of the sum, so the mean is 102.
    for (const int32_t j : members) mean += weight(j) / sum_w * at(fobs, j);
    float v = 0.0f;
    // The weighted scatter about the mean. In the same example it is 0.8 * 4 + 0.2 * 64 = 16, a
    // deviation of 4.
    for (const int32_t j : members) v += weight(j) / sum_w * (mean - at(fobs, j)) * (mean - at(fobs, j));
    float sig_sum = 0.0f;
    for (int32_t j = grp.ini; j <= grp.fin; ++j) sig_sum += at(sigma, j);
    const float sigma_a = sig_sum / static_cast<float>(std::max(1, grp.fin - grp.ini));
    grp.mean = mean;
    // The larger of the two estimates is kept, so a poor agreement between equivalents shows in
    // the sigma: 4 rather than 3 in the example. A lone reflection has no scatter and keeps its
    // own positive sigma.
    grp.sigma = std::max(sigma_a, std::sqrt(v));
    total += grp.sigma;
    group(grp);
    // A lone reflection agrees with itself and would only lower the R factors, so it stays out of
    // them and of the number of equivalents.
    if (grp.neqv >= 2) {
      for (const int32_t j : members) {
        ++e;
        a += std::abs(mean - at(fobs, j));
        b += at(fobs, j);
      }
      // Groups with equal weights enter R-internal but not R-weighted, which needs the sigma of
      // every member.
      if (weighted) {
        const float w = 1.0f / sum_w;
        for (const int32_t j : members) {
          const float s2 = at(sigma, j) * at(sigma, j);
          c += w * (mean - at(fobs, j)) * (mean - at(fobs, j)) / s2;
          d += w * at(fobs, j) * at(fobs, j) / s2;
        }
      }
    }
    groups.push_back(grp);
  }
  stats.groups = static_cast<int32_t>(groups.size());
  stats.equivalents = e;
  // The floor of 1 gives 0 instead of a division by 0 when no group has two members. For the
  // example alone, a is 10 and b is 210, so R-internal is 4.76 %.
  stats.r_internal = 100.0f * a / std::max(1.0f, b);
  stats.r_weighted = 100.0f * std::sqrt(c / std::max(1.0f, d));
  // Unlike the R factors, this average takes in the lone reflections too.
  stats.average_sigma = stats.groups > 0 ? total / static_cast<float>(stats.groups) : 0.0f;
}

}  // namespace detail

bool Parse_Merge_Records(std::span<const std::string> lines, const std::string& file,
                         std::vector<Merge_Record>& recs, std::string& message) {
  recs.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Merge_Record r;
    // A blank line reads as a record of zeros in fixed columns: it ends the
    // records after the last one, and stands before none.
    if (lines[i].find_first_not_of(" \t") == std::string::npos) {
      // The helper is given the rest of the list and a test for what reads as a reflection. An
      // empty message accepts the blank line as the end and keeps the records read so far;
      // otherwise the list is refused.
      message = vdl::strings::List_Line_Refusal(
          file, lines, i, records::Field_Fault{}, "the reflection", [](const std::string& l) {
            Merge_Record m;
            return records::Read_Formatted(
                       "(3i4,5f14.6)", l, {m.h[0], m.h[1], m.h[2], m.fcalc, m.phase, m.fobs, m.sigma, m.s}) ==
                   records::Ok;
          });
      return message.empty();
    }
    const int status = records::Read_Formatted(
        "(3i4,5f14.6)", lines[i], {r.h[0], r.h[1], r.h[2], r.fcalc, r.phase, r.fobs, r.sigma, r.s});
    // Only a positive status refuses the line. The message counts lines from 1, hence i + 1.
    if (status > 0) {
      message = " File " + file + ", line " + std::to_string(i + 1) +
                ": not a reflection record (3i4,5f14.6): " + std::string(records::Status_Text(status));
      return false;
    }
    recs.push_back(r);
  }
  return true;
}

void Merge_Records(std::vector<Merge_Record>& recs, const vdl::symmetry::Space_Group& group, bool friedel,
                   std::vector<Merge_Group>& groups, Merge_Stats& stats, std::vector<std::string>& lines) {
  std::vector<float> fobs, sigma, s;
  // The records and the three columns must share one order, because the callbacks below look up
  // record i for the number i of the columns. The caller's recs therefore come back sorted, and
  // ini and fin of the groups refer to that order.
  detail::Sort_By_S(recs, fobs, sigma, s);
  auto R = [&](int32_t i) -> const Merge_Record& { return recs[static_cast<std::size_t>(i - 1)]; };
  detail::Group_And_Average(
      fobs, sigma, s,
      [&](int32_t i, int32_t j) {
        return vdl::reflections::Are_Hkl_Equivalent(R(i).h, R(j).h, group, friedel);
      },
      [&](int32_t i) {
        const Merge_Record& r = R(i);
        lines.push_back(
            detail::Line("(i5,3i4,a,2f12.3,12x,f10.4)",
                         {i, r.h[0], r.h[1], r.h[2], std::string(18, ' '), r.fobs, r.sigma, r.s}));
      },
      [&](const Merge_Group& grp) {
        const Merge_Record& r = R(grp.ini);
        // The slash at the end of the format adds a blank line after each group. New text is
        // appended to lines, which is not cleared here.
        lines.push_back(detail::Line("(a,3i4,3i6,2f12.3,/)", {"   =>", r.h[0], r.h[1], r.h[2], grp.neqv,
                                                              grp.ini, grp.fin, grp.mean, grp.sigma}));
      },
      groups, stats);
}

void Merge_Equivalents(int32_t unit, int32_t phase) {
  // A nonzero JOBTYP of the first pattern makes Friedel mates count as equivalent.
  const bool friedel = Pcr_Pat(1).JOBTYP != 0;
  const std::string file = records::File_Of_Unit(unit);
  std::vector<std::string> text;
  records::Rewind(unit);
  std::string line;
  int status = records::Ok;
  while ((status = records::Read_Record(unit, line)) == records::Ok) text.push_back(line);
  // A line too long ends no list: the reflections after it would be lost.
  if (status == records::Err_Long_Record)
    detail::Stop_Box(" File " + file + ", " +
                     records::Long_Line_Reason(static_cast<std::int64_t>(text.size()) + 1));
  std::vector<Merge_Record> recs;
  std::string message;
  // A list that is refused stops the run while the input unit still has its old contents.
  if (!Parse_Merge_Records(text, file, recs, message)) detail::Stop_Box(message);
  const Phase_Control& ph = Phase(phase);
  std::vector<Merge_Group> groups;
  Merge_Stats st;
  std::vector<std::string> lines;
  Merge_Records(recs, ph.Spg, friedel, groups, st, lines);

  const std::string mrg = std::string(vdl::Used(Pcr.File_Names[0])) + ".mrg";
  records::Open_Options opt;
  opt.status = records::Open_Status::Replace;
  opt.action = records::Open_Action::Write;
  // The report is opened before the input is rewritten, so a failure here does not cost the
  // reflections.
  if (records::Open(Mrg_Unit, mrg, opt) != records::Ok)
    detail::Stop_Box(" Error opening the data-reduction file " + mrg);
  records::Mark_Report(Mrg_Unit);
  auto out = [](std::string_view format, std::initializer_list<records::Item> items) {
    records::Write_Formatted(Mrg_Unit, format, items);
  };
  out("(a,/)", {" DATA REDUCTION FILE "});
  vdl::symmetry::Write_SpaceGroup(ph.Spg, Mrg_Unit, true);
  vdl::cell::Write_Crystal_Cell(ph.Cell, Mrg_Unit);
  out("(/,a)", {"    DETAILED TREATMENT OF REFLECTIONS"});
  out("(a,/)", {"    ================================="});
  out("(a)", {"  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"});
  for (const std::string& l : lines) detail::Write_Lines(Mrg_Unit, l);
  out("(/,a)", {"  FINAL LIST OF UNIQUE REFLECTIONS"});
  out("(a,/)", {"  ================================"});
  out("(a)", {"   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda"});
  // From here on the input is overwritten by the merged list. This is possible because all its
  // lines were read into memory first.
  records::Rewind(unit);
  for (const Merge_Group& grp : groups) {
    // The leading reflection stands for its group: indices, Fcalc, phase and s are its own, and
    // only the intensity and sigma come from the whole group.
    const Merge_Record& r = recs[static_cast<std::size_t>(grp.ini - 1)];
    (void)records::Write_Readable(unit, "(3i4,2f14.8,f12.4)",
                                  {r.h[0], r.h[1], r.h[2], grp.mean, r.fcalc, r.phase},
                                  records::Formatted_Text("(a,3i4)", {"reflection", r.h[0], r.h[1], r.h[2]}));
    out("(3i4,5f14.8)", {r.h[0], r.h[1], r.h[2], grp.mean, grp.sigma, r.fcalc, r.phase, r.s});
  }
  // Without groups nothing has been written after the rewind, so the end of file is set explicitly
  // to remove the old contents.
  if (groups.empty()) records::End_File(unit);
  detail::Write_Summary(Mrg_Unit, st);
  records::Close(Mrg_Unit);
}

}  // namespace qd::intensities
