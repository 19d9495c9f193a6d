/*
 * Reads observation files into the lists the caller hands in and into the shared record
 * Observations, then lists observed against calculated values. Each reader takes the whole file as
 * lines through Read_Lines, converts them one by one, and reports failure through the Err_Observ
 * state. List_Ends separates a badly written observation, which stops the reading with an error,
 * from a line that merely ends the list. The listing routines depend on what the readers left
 * behind: the group listing needs Sum_Obs and the 1-based Ref_Index entries, and it sets the
 * Scale_Factor that the reflection listing divides by.
 */
#include "thermion/run/observations.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>

#include "platform/records/records.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/list_lines.hpp"
#include "vdl/strings/values.hpp"

namespace thermion::run {

namespace {

namespace str = vdl::strings;
using vdl::reflections::Hkl_I;
using vdl::reflections::Reflection;
using vdl::reflections::Reflection_List;

// Meant for indices already known to be 0 or more: a negative value would wrap to a huge one, so
// callers check the range first.
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// The lines of a file, or false (with the error set) when it cannot be opened.
bool Read_Lines(std::string_view file_name, std::vector<std::string>& lines, bool announce) {
  lines.clear();
  const int32_t unit = vdl::strings::Get_Free_Unit();
  if (announce) vdl::messages::Print_Text_Con(records::Write_List({"  Logical unit ", unit}));
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  if (unit < 0 || records::Open(unit, file_name, o) != records::Ok) {
    // A negative unit means no file was tried, so the open failure reason is added only when Open
    // itself failed.
    Set_Err_Observ("  Error opening the file: " + std::string(file_name) +
                   (unit < 0 ? std::string() : ": " + records::Open_Failure_Reason()));
    return false;
  }
  int status = records::Ok;
  // The status outlives the loop on purpose: it tells the code below whether reading stopped at
  // the end of the file or at a line that was too long.
  for (std::string line; (status = records::Read_Record(unit, line)) == records::Ok;) lines.push_back(line);
  records::Close(unit);
  // A line too long ends no file: it is refused, never taken for the end.
  if (status == records::Err_Long_Record) {
    Set_Err_Observ("  Error reading the file: " + std::string(file_name) + ": " +
                   records::Long_Line_Reason(static_cast<std::int64_t>(lines.size()) + 1));
    return false;
  }
  return true;
}

// Reads a positive wavelength from line 3 of the lines.
bool Wavelength(const std::vector<std::string>& lines, std::string_view file_name) {
  float w = 0.0f;
  // The size test comes first because lines[2] does not exist in a shorter file. Writing !(w > 0)
  // rather than w <= 0 also refuses a NaN.
  if (lines.size() < 3 || records::Read_List(lines[2], {w}) != records::Ok || !(w > 0.0f)) {
    Set_Err_Observ(" => " + std::string(file_name) + ", line 3: the wavelength must be a positive number");
    return false;
  }
  Observations.Obs_Wavelength = w;
  return true;
}

// Whether the observation line k (0-based), read as r, leaves the list
// going: true for a line that reads, or that ends the list (no observation
// follows it); false, the error set naming the file and the line, for an
// observation written wrongly (a value that is no number, a decimal comma).
bool List_Ends(std::string_view file_name, const std::vector<std::string>& lines, std::size_t k,
               const str::Values_Read& r, const std::function<bool(const std::string&)>& reads) {
  // A decimal comma can leave a line that still reads, with wrong values, so a status of Ok alone
  // does not settle it.
  if (r.status == records::Ok && str::Decimal_Comma_Word(lines[k]) == 0) return true;
  const std::string why = vdl::strings::List_Line_Refusal(file_name, lines, k, &r, "the observation", reads);
  // True here can also mean that the list ended at this line, so the caller must still look at
  // r.status before using the values.
  if (why.empty()) return true;
  Set_Err_Observ(why);
  return false;
}

// Comment lines ("!" or "#") before the first data line are passed over.
void Skip_Comments(const std::vector<std::string>& lines, std::size_t& first) {
  // The test for an empty line guards the [0] access and also ends the skipping. Only the first
  // character counts, so an indented "!" is not taken as a comment.
  while (first < lines.size() && !lines[first].empty() && (lines[first][0] == '!' || lines[first][0] == '#'))
    ++first;
}

// Index sort on increasing s (equal values keep their order).
std::vector<std::size_t> Order_By(const std::vector<float>& s) {
  // Returns positions instead of moving the values, so that one order can be applied to several
  // parallel vectors. For s = {0.3, 0.1, 0.2} the result is {1, 2, 0}.
  std::vector<std::size_t> order(s.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return s[a] < s[b]; });
  return order;
}

// Fills only the indices, multiplicity and s; observed values are left for the caller to set.
Reflection Record(const Hkl_I& h, float s, const vdl::symmetry::Space_Group& group, bool friedel) {
  Reflection r;
  r.Hkl = h;
  r.Mult = vdl::reflections::Get_Hkl_Multiplicity(h, group, friedel);
  r.Stl = s;
  return r;
}

// The radiation code of the listings: neutron headings for "NUC"/"nuc".
bool Neutrons(std::optional<std::string_view> radiation) {
  // With no radiation given the answer is false, so the listings fall back to their X-ray
  // headings.
  return radiation && (vdl::Same_Text(*radiation, "NUC") || vdl::Same_Text(*radiation, "nuc"));
}

}  // namespace

void Read_Observations(std::string_view file_name, const vdl::cell::Cell_Type& cell,
                       const vdl::symmetry::Space_Group& group, bool friedel, Reflection_List& reflections) {
  // Emptied before the file is opened, and filled only after all lines are read, so an early
  // return leaves an empty list. Nothing is returned, so the error state is what tells the caller
  // of a failure.
  reflections = Reflection_List{};
  std::vector<std::string> lines;
  if (!Read_Lines(file_name, lines, true)) return;
  const bool int_file = file_name.find(".int") != std::string_view::npos;
  std::size_t first = 0;
  if (int_file) {
    if (!Wavelength(lines, file_name)) return;
    first = 3;
  }
  std::vector<Hkl_I> h;
  std::vector<float> f, sigma, s;
  Observations.Refl_Two_Theta.clear();
  if (!int_file) Skip_Comments(lines, first);
  // A line of the list: the reflection's values read into the targets.
  const auto read = [&](const std::string& line, Hkl_I& hkl, float& fo, float& so, float& tt) {
    // Three values stand between sigma and 2theta in an .int line; they are read only to reach the
    // ninth value and are then dropped.
    float r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
    return int_file ? str::Read_Line_Values(line, {hkl[0], hkl[1], hkl[2], fo, so, r1, r2, r3, tt})
                    : str::Read_Line_Values(line, {hkl[0], hkl[1], hkl[2], fo, so});
  };
  // Tries a line with throwaway targets, so that List_Line_Refusal can test lines without any
  // value being stored.
  const auto reads = [&](const std::string& line) {
    Hkl_I hkl{};
    float fo = 0.0f, so = 0.0f, tt = 0.0f;
    return read(line, hkl, fo, so, tt).status == records::Ok;
  };
  for (std::size_t k = first; k < lines.size(); ++k) {
    Hkl_I hkl{};
    float fo = 0.0f, so = 0.0f, tt = 0.0f;
    const str::Values_Read r = read(lines[k], hkl, fo, so, tt);
    // The refusal test must come before the status test below: the other way round, a badly
    // written observation would quietly end the list as if it were complete.
    if (!List_Ends(file_name, lines, k, r, reads)) return;
    if (r.status != records::Ok) break;
    // Negative values of an .int file become a tiny positive number; zero stays zero, and a plain
    // file keeps its negative values.
    if (int_file && fo < 0.0f) fo = 1.0e-5f;
    h.push_back(hkl);
    f.push_back(fo);
    sigma.push_back(so);
    if (int_file) {
      Observations.Refl_Two_Theta.push_back(tt);
      // Half of 2theta, turned from degrees to radians, gives sin(theta)/lambda: 2theta = 60 with
      // wavelength 1.5 gives 0.5 / 1.5 = 0.333. The division relies on Wavelength having refused
      // zero.
      s.push_back(std::sin(tt * 0.5f * std::numbers::pi_v<float> / 180.0f) / Observations.Obs_Wavelength);
    } else {
      s.push_back(vdl::reflections::Get_Hkl_S(hkl, cell));
    }
  }
  std::vector<std::size_t> order(h.size());
  // An .int file keeps this identity order. Refl_Two_Theta was filled in file order, so sorting
  // only the reflections would pair them with the wrong angles in the profile file.
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (!int_file) order = Order_By(s);
  float sum = 0.0f;
  for (const std::size_t i : order) {
    Reflection r = Record(h[i], s[i], group, friedel);
    r.Fobs = f[i];
    r.SFobs = sigma[i];
    reflections.Refl.push_back(r);
    // Absolute values, since a plain file may hold negative ones that would otherwise cancel in
    // the sum.
    sum += std::abs(f[i]);
  }
  reflections.Num_Refl = static_cast<int32_t>(reflections.Refl.size());
  Observations.Sum_Obs = sum;
}

// Lines gather in current and open until a positive G closes the group, and only then are they
// passed on to groups and members. Afterwards the members are taken in order of s to build the
// reflection list, and each one's index in that list is written back into its group.
void Read_Gobs_Observations(std::string_view file_name, const vdl::cell::Cell_Type& cell,
                            const vdl::symmetry::Space_Group& group, bool friedel,
                            std::vector<Gobs_Group>& groups, Reflection_List& reflections) {
  groups.clear();
  Observations.Num_Groups = 0;
  std::vector<std::string> lines;
  if (!Read_Lines(file_name, lines, false)) return;
  std::size_t first = 0;
  if (file_name.find(".int") != std::string_view::npos || file_name.find(".INT") != std::string_view::npos) {
    if (!Wavelength(lines, file_name)) return;
    first = 3;
  }
  Skip_Comments(lines, first);
  // A reflection line with the way back to its origin: group is the index in groups and place the
  // position inside that group, both from 0. They survive the sorting by s, so Ref_Index can be
  // filled in afterwards.
  struct Member {
    Hkl_I h;
    float s;
    std::size_t group, place;
  };
  // members holds lines of closed groups only; open holds those still waiting for a positive G.
  std::vector<Member> members, open;
  Gobs_Group current;
  for (std::size_t k = first; k < lines.size(); ++k) {
    Hkl_I hkl{};
    float g = 0.0f, sg = 0.0f;
    int32_t tag = 0;
    const str::Values_Read r = str::Read_Line_Values(lines[k], {hkl[0], hkl[1], hkl[2], g, sg, tag});
    if (!List_Ends(file_name, lines, k, r, [](const std::string& line) {
          Hkl_I h{};
          float x = 0.0f, y = 0.0f;
          int32_t t = 0;
          return str::Read_Line_Values(line, {h[0], h[1], h[2], x, y, t}).status == records::Ok;
        }))
      return;
    if (r.status != records::Ok) break;
    // groups.size() is the index the current group will get once it is pushed, and the place is
    // the size before the next line adds the reflection. If two lines form the first group, the
    // third line gets group 1, place 0.
    open.push_back({hkl, vdl::reflections::Get_Hkl_S(hkl, cell), groups.size(), current.Group_Hkl.size()});
    current.Group_Hkl.push_back(hkl);
    current.Group_Tags.push_back(tag);
    // Lines with G of zero or below only add members. G values 0, 0, 12.5 make one group with
    // Num_Refs 3 and Gobs 12.5, sigma being taken from the closing line.
    if (g > 0.0f) {
      current.Num_Refs = static_cast<int32_t>(current.Group_Hkl.size());
      current.Gobs = g;
      current.SGobs = sg;
      // Zero stands for "no reflection yet", as the real indices start at 1; Write_Gobs_FoFc
      // passes over such entries.
      current.Ref_Index.assign(current.Group_Hkl.size(), 0);
      groups.push_back(current);
      current = Gobs_Group{};
      members.insert(members.end(), open.begin(), open.end());
      open.clear();
    }
  }
  // These lines never reached members. Their group index points past the end of groups, so they
  // must stay out of the steps below.
  if (!open.empty())
    vdl::messages::Print_Text_Con(" => Warning: " + std::to_string(open.size()) +
                                  " observation lines after the last group of " + std::string(file_name) +
                                  " (no positive G closes them) are ignored");
  Observations.Num_Groups = static_cast<int32_t>(groups.size());
  float sum = 0.0f;
  for (const Gobs_Group& g : groups) sum += g.Gobs;
  Observations.Sum_Obs = sum;

  std::vector<float> s(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) s[i] = members[i].s;
  const std::vector<std::size_t> order = Order_By(s);
  reflections = Reflection_List{};
  std::size_t k = 0;
  const auto open_distinct = [&](const Member& m) {
    reflections.Refl.push_back(Record(m.h, m.s, group, friedel));
    // The size after the push is the 1-based index of the new record, so the first record is
    // stored as 1.
    groups[m.group].Ref_Index[m.place] = static_cast<int32_t>(reflections.Refl.size());
  };
  while (k < order.size()) {
    const Member& head = members[order[k]];
    open_distinct(head);
    ++k;
    while (k < order.size() &&
           vdl::reflections::Are_Hkl_Equivalent(members[order[k]].h, head.h, group, friedel)) {
      const Member& m = members[order[k]];
      groups[m.group].Ref_Index[m.place] = static_cast<int32_t>(reflections.Refl.size());
      ++k;
    }
    if (k < order.size()) {
      open_distinct(members[order[k]]);
      ++k;
    }
  }
  reflections.Num_Refl = static_cast<int32_t>(reflections.Refl.size());
}

void Write_Reflections_FoFc(int32_t unit, const Reflection_List& reflections,
                            std::optional<std::string_view> radiation) {
  const bool nuc = Neutrons(radiation);
  const std::string title = nuc ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
                                : "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  // The two blank lines before the title are written only when a radiation code is given.
  records::Write_Formatted(unit, radiation ? "(/,/,a)" : "(a)", {title});
  // 51 and 49 are the title lengths without the four leading blanks; a changed title needs a
  // changed count.
  records::Write_Formatted(unit, "(a)", {"    " + std::string(nuc ? 51 : 49, '=')});
  records::Write_Formatted(
      unit, "(/,a,/)",
      {"   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta     Delta/Sigma"});
  const float k = Observations.Scale_Factor;
  float sum_delta = 0.0f, sum_obs = 0.0f;
  for (int32_t i = 0; i < reflections.Num_Refl; ++i) {
    const Reflection& r = reflections.Refl[U(i)];
    // The difference is on the scale of Fobs, while the printed |Fobs| is divided by k to stand
    // beside |Fc|. With k = 2, Fobs = 10 and Fcalc = 4, delta is 2 and the printed |Fobs| is 5.
    const float delta = r.Fobs - k * r.Fcalc;
    records::Write_Formatted(unit, "(3i4,i5,6f12.5)",
                             {r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.Stl, r.Fobs / k, r.SFobs, r.Fcalc,
                              delta, delta / std::max(r.SFobs, 1.0e-4f)});
    sum_delta += std::abs(delta);
    sum_obs += r.Fobs;
  }
  // An empty list, or one whose observed values sum to zero, gives 0 instead of a division by
  // zero.
  const float rf = sum_obs != 0.0f ? 100.0f * sum_delta / sum_obs : 0.0f;
  records::Write_Formatted(unit, "(a,f12.5)", {"  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ", rf});
}

void Write_Gobs_FoFc(int32_t unit, const std::vector<Gobs_Group>& groups, const Reflection_List& reflections,
                     std::optional<std::string_view> radiation) {
  float fc_sum = 0.0f;
  for (int32_t i = 0; i < reflections.Num_Refl; ++i) fc_sum += std::abs(reflections.Refl[U(i)].Fcalc);
  // Scales the total of the observed groups to the total |Fc|: 300 against 150 gives 2. If the
  // calculated sum is practically zero the scale is 1, which keeps the divisions by k below
  // finite.
  Observations.Scale_Factor = fc_sum > 1.0e-7f ? Observations.Sum_Obs / fc_sum : 1.0f;
  const float k = Observations.Scale_Factor;
  const bool nuc = Neutrons(radiation);
  const std::string title = nuc ? "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(NEUTRONS)"
                                : "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(X-RAYS)";
  records::Write_Formatted(unit, radiation ? "(/,/,a)" : "(a)", {title});
  records::Write_Formatted(unit, "(a)", {"    " + std::string(nuc ? 67 : 65, '=')});
  records::Write_Formatted(
      unit, "(/,a,/)",
      {"   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       Delta    Delta/Sigma"});
  float sum_delta = 0.0f, sum_obs = 0.0f;
  for (const Gobs_Group& g : groups) {
    float fc = 0.0f;
    for (std::size_t m = 0; m < g.Ref_Index.size(); ++m) {
      const int32_t ri = g.Ref_Index[m];
      // Skips members without an index and keeps U(ri - 1) inside the list.
      if (ri < 1 || ri > reflections.Num_Refl) continue;
      const Reflection& r = reflections.Refl[U(ri - 1)];
      // The 24 blanks span the two 12-wide columns of Gobs and SGobs, which belong to the group
      // and not to a single reflection.
      records::Write_Formatted(unit, "(3i4,i5,f12.5,24x,f12.5)",
                               {r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.Stl, r.Fcalc});
      fc += r.Fcalc;
    }
    // Here everything is on the calculated scale: Gobs = 20 with k = 2 gives 10, and members of 6
    // and 3 give fc = 9, so delta is 1.
    const float go = g.Gobs / k, so = g.SGobs / k, delta = go - fc;
    // The 29 blanks cover H, K, L, Mult and SinTh/Lda (12 + 5 + 12), which puts the totals under
    // their columns. The floor of 1.0e-4 keeps a zero sigma from dividing.
    records::Write_Formatted(unit, "(29x,5f12.5)", {go, so, fc, delta, delta / std::max(so, 1.0e-4f)});
    sum_delta += std::abs(delta);
    sum_obs += go;
  }
  const float rf = sum_obs != 0.0f ? 100.0f * sum_delta / sum_obs : 0.0f;
  records::Write_Formatted(unit, "(a,f12.5)", {"  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = ", rf});
}

bool Read_Profile_Observations(const std::string& given) {
  const std::string name = vdl::strings::Split_File_Name(given).extension.empty() ? given + ".spr" : given;
  std::vector<std::string> lines;
  if (!Read_Lines(name, lines, false)) {
    // A file opened whose line is too long keeps that reason.
    if (Err_Observ_Mess.find("  Error reading the file: ") != 0)
      Set_Err_Observ(" Error reading the profile intensity file: " + name);
    return false;
  }
  constexpr int32_t Reference = 1000000000;  // the ends of each record are counted back from it
  qd::spr_file::Spr_Data data;
  std::string message;
  if (!qd::spr_file::Parse_Spr_Lines(lines, name, Observations.Num_Kept, Reference, data, message)) {
    Set_Err_Observ(message);
    return false;
  }
  Observation_Set& obs = Observations;
  obs.Spr_Refs = data.M;
  // A count set earlier is kept; only zero takes over the number found in the file.
  if (obs.Num_Kept == 0) obs.Num_Kept = data.M;
  if (lines.size() > 1) {
    const std::string l2 = vdl::Trimmed(lines[1], vdl::Trim::Trailing);
    obs.Spr_Label = vdl::Fit(
        l2.substr(l2.find_last_of(' ') == std::string::npos ? 0 : l2.find_last_of(' ') + 1), 6);
  }
  // Cleared only after the file has parsed, so a failed read leaves the earlier points in place.
  obs.Points.clear();
  for (int32_t k = 0; k < data.count && U(k) < data.records.size(); ++k) {
    const auto& r = data.records[U(k)];
    Profile_Point p;
    p.Yobs = r.V1;
    p.Variance = r.V2;
    p.Ycalc = r.V3;
    p.Aux_Value = r.V4;
    p.Two_Theta = r.V5;
    // Turns the counted-back ends into 1-based indices: j1 = 1000000000 gives 1 and j2 = 999999998
    // gives 3, so the point has 3 contributing reflections. The same Reference must have been
    // given to the parser.
    p.First_Ref = Reference + 1 - r.j1;
    p.Last_Ref = Reference + 1 - r.j2;
    p.Num_Contrib = p.Last_Ref - p.First_Ref + 1;
    p.Shape = r.profile;
    obs.Points.push_back(std::move(p));
  }
  obs.Num_Points = static_cast<int32_t>(obs.Points.size());
  obs.Sum_Yobs = data.sum_v1;
  obs.Mean_Variance = data.mean_v2;
  return true;
}

}  // namespace thermion::run
