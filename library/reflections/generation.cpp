#include "vdl/reflections/generation.hpp"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "vdl/reflections/asu.hpp"
#include "vdl/reflections/internal.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::reflections {

namespace {

using detail::Candidate;

struct Shell {
  float s_min = 0.0f;
  float s_max = 0.0f;
};

// The shell of the two limits; false (with the error state set) when they
// cannot be used.
bool Shell_Of(std::string_view routine, float value1, float value2, std::string_view mode, Shell& shell) {
  if (!detail::Limits_Finite(routine, value1, value2)) return false;
  const float lo = std::min(value1, value2), hi = std::max(value1, value2);
  const bool d_spacings = !mode.empty() && (mode[0] == 'r' || mode[0] == 'R');
  if (d_spacings) {
    if (!(lo > 0.0f)) {
      Set_Err_Reflections(" " + std::string(routine) + ": d-spacing limits must be positive");
      return false;
    }
    shell.s_min = 1.0f / (2.0f * hi);
    shell.s_max = 1.0f / (2.0f * lo);
  } else {
    shell.s_min = lo;
    shell.s_max = hi;
  }
  return true;
}

// The monoclinic unique-axis letter: first of the first two characters of
// the setting choice, the second when the first is "-"; the array member
// reads it after leading blanks.
char Monoclinic_Letter(const std::string& setting, bool skip_blanks) {
  std::string two = setting.substr(0, 2);
  if (skip_blanks) {
    const std::size_t p = two.find_first_not_of(' ');
    two = p == std::string::npos ? std::string() : two.substr(p);
  }
  if (two.empty()) return ' ';
  if (two[0] == '-') return two.size() > 1 ? two[1] : ' ';
  return two[0];
}

// The tests of the scan for unique reflections, chosen once for a group.
struct Unique_Test {
  const Cell_Type& cell;
  const Space_Group& group;
  const Shell& shell;
  bool drop_mates;
  int32_t asu_class;
  detail::Absence_Table absences;
};

// Boxes of at least this many index triples are scanned on the threads, an
// h plane to a chunk, when the result's capacity leaves the store uncut.
constexpr int64_t Parallel_Box = int64_t{1} << 15;
// Reflections per chunk of their multiplicities on the threads.
constexpr int32_t Records_Per_Chunk = 4096;

// The reflections of the plane h = i of the box (k from k0 to km, l from l0
// to lm) that the tests accept, to add in scan order.
template <typename Add>
void Scan_Plane(const Unique_Test& u, int32_t i, const std::array<int32_t, 4>& kl, Add&& add) {
  // The tests are independent of one another, so the cheapest come first:
  // most of the box lies outside the asymmetric unit, and the absence test
  // reads only the operators with a translation.
  Hkl_I h{i, 0, 0};
  for (int32_t j = kl[0]; j <= kl[1]; ++j) {
    h[1] = j;
    for (int32_t m = kl[2]; m <= kl[3]; ++m) {
      h[2] = m;
      if (i == 0 && j == 0 && m == 0) continue;
      const Hkl_I r = detail::Asu_Of_Class(u.asu_class, h);
      if (detail::Same(r, Hkl_I{})) continue;
      const bool mate = !detail::Same(r, h);
      if (mate && u.drop_mates) continue;
      const float s = Get_Hkl_S(h, u.cell);
      if (s > u.shell.s_max || s < u.shell.s_min) continue;
      if (detail::Absent(u.absences, h)) continue;
      // The Friedel mate is the representative: without Friedel's law h is
      // a set of its own unless a rotation maps it onto the mate.
      if (mate && Are_Hkl_Equivalent(h, r, u.group, false)) continue;
      add(Candidate{h, s});
    }
  }
}

// The planes h0..hm of the box scanned on the threads, each into a list of
// its own, joined in plane order: the scan order of one thread.
void Scan_Planes_On_Threads(const Unique_Test& u, int32_t h0, int32_t hm, const std::array<int32_t, 4>& kl,
                            detail::Found& found) {
  std::vector<std::vector<Candidate>> planes(static_cast<std::size_t>(hm - h0 + 1));
  vdl::threads::For_Chunks(static_cast<int32_t>(planes.size()), [&](int32_t c) {
    std::vector<Candidate>& plane = planes[static_cast<std::size_t>(c)];
    Scan_Plane(u, h0 + c, kl, [&](const Candidate& x) { plane.push_back(x); });
  });
  std::vector<std::size_t> start(planes.size() + 1, found.kept.size());
  for (std::size_t c = 0; c < planes.size(); ++c) start[c + 1] = start[c] + planes[c].size();
  found.total += static_cast<int64_t>(start.back() - start.front());
  found.kept.resize(start.back());
  vdl::threads::For_Chunks(static_cast<int32_t>(planes.size()), [&](int32_t c) {
    const auto& plane = planes[static_cast<std::size_t>(c)];
    std::copy(plane.begin(), plane.end(),
              found.kept.begin() + static_cast<std::ptrdiff_t>(start[static_cast<std::size_t>(c)]));
  });
}

// Scan of the box that holds the asymmetric unit of the group's Laue class.
// array_member: the rules of Gen_Unique_Hkl_Array (Friedel mates never
// kept, l >= 0 for group 1, the monoclinic letter read after leading blanks).
// False, with nothing found, when the box is too large to scan.
bool Scan_Unique(std::string_view routine, const Cell_Type& cell, const Space_Group& group, bool friedel,
                 const Shell& shell, bool array_member, detail::Found& found) {
  const int32_t hm = detail::Index_Max(cell.Cell_Lengths[0], shell.s_max);
  const int32_t km = detail::Index_Max(cell.Cell_Lengths[1], shell.s_max);
  const int32_t lm = detail::Index_Max(cell.Cell_Lengths[2], shell.s_max);
  int32_t h0 = 0, k0 = 0, l0 = 0;
  const int32_t n = group.Group_Number;
  if (n == 1) {
    h0 = -hm;
    k0 = -km;
    l0 = (friedel || array_member) ? 0 : -lm;
  } else if (n == 2 || n < 1 || n > 230) {
    h0 = -hm;
    k0 = -km;
  } else if (n <= 15) {
    // A letter other than a, b, c gets the unique axis b from the
    // asymmetric-unit test, so it scans the box of b: a box of h >= 0 alone
    // would lose the reflections of that unit with negative h.
    const char letter = Monoclinic_Letter(group.Setting_Choice, array_member);
    if (letter == 'a')
      k0 = -km;
    else
      h0 = -hm;
  } else if (detail::Rhombohedral_Axes(group)) {
    k0 = -km;
    l0 = -lm;
  } else if (n >= 143 && n <= 148) {
    k0 = -km;
  } else if (n == 149 || n == 151 || n == 153 || n == 157 || n == 159 || n == 162 || n == 163) {
    l0 = -lm;
  }
  if (!detail::Box_Fits(routine, {h0, k0, l0, hm, km, lm})) return false;
  const Unique_Test u{cell,
                      group,
                      shell,
                      friedel || array_member,
                      detail::Asu_Class_Of(group),
                      detail::Make_Absence_Table(group)};
  const std::array<int32_t, 4> kl{k0, km, l0, lm};
  // Without a cut of the store on the way (it holds every reflection of the
  // box), the planes may be scanned apart.
  const int64_t box = std::max<int64_t>(int64_t{hm} - h0 + 1, 0) *
                      std::max<int64_t>(int64_t{km} - k0 + 1, 0) * std::max<int64_t>(int64_t{lm} - l0 + 1, 0);
  if (box >= Parallel_Box && (found.capacity >= (int64_t{1} << 40) || box < 2 * found.capacity + 4096)) {
    Scan_Planes_On_Threads(u, h0, hm, kl, found);
    return true;
  }
  for (int32_t i = h0; i <= hm; ++i) Scan_Plane(u, i, kl, [&](const Candidate& x) { found.Add(x); });
  return true;
}

// The list emptied as Allocate_Reflection_List leaves it, its storage kept
// for the records of this call (lists are generated again and again).
void Reset_List(Reflection_List& list) {
  list.Refl.clear();
  list.Num_Refl = 0;
}

// The found reflections cut to the capacity (keeping the lowest s), in the
// order asked for.
std::vector<Candidate> Finish(std::string_view routine, detail::Found& found, bool sort) {
  detail::Apply_Capacity(routine, found);
  if (!sort) return std::move(found.kept);
  const std::vector<int32_t> order = detail::Order_By_S(found.kept);
  std::vector<Candidate> sorted(order.size());
  const auto n = static_cast<int32_t>(order.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Records_Per_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, n, Records_Per_Chunk);
    for (auto k = static_cast<std::size_t>(range.first); k < static_cast<std::size_t>(range.last); ++k)
      sorted[k] = found.kept[static_cast<std::size_t>(order[k])];
  });
  return sorted;
}

// Writes Hkl, Mult (with the flag given) and Stl of the found reflections
// into the first records; count is the number written.
template <typename Record>
void Fill(const std::vector<Candidate>& found, const Space_Group& group, bool friedel,
          std::span<Record> records, int32_t& count) {
  const detail::Multiplicity_Table mult = detail::Make_Multiplicity_Table(group, friedel);
  const auto n = static_cast<int32_t>(found.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Records_Per_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, n, Records_Per_Chunk);
    for (auto k = static_cast<std::size_t>(range.first); k < static_cast<std::size_t>(range.last); ++k) {
      Record& r = records[k];
      r.Hkl = found[k].Hkl;
      r.Mult = detail::Multiplicity(mult, found[k].Hkl, group, friedel);
      r.Stl = found[k].Stl;
    }
  });
  count = n;
}

}  // namespace

void Gen_Reflection_List(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                         float value2, std::string_view mode, int32_t max_refl, Reflection_List& list,
                         std::optional<bool> no_order) {
  Reset_List(list);
  Shell shell;
  if (!Shell_Of("Gen_Reflection_List", value1, value2, mode, shell)) return;
  detail::Found scan(std::max<int64_t>(max_refl, 0));
  if (!Scan_Unique("Gen_Reflection_List", cell, group, friedel, shell, false, scan)) return;
  const std::vector<Candidate> found = Finish("Gen_Reflection_List", scan, !no_order.value_or(false));
  list.Refl.assign(found.size(), Reflection{});
  Fill(found, group, friedel, std::span<Reflection>(list.Refl), list.Num_Refl);
}

void Gen_Unique_Hkl_Sorted(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                           float value2, std::string_view mode, int32_t& count,
                           std::span<Reflection_Basic> refs, std::optional<bool> no_order) {
  count = 0;
  std::fill(refs.begin(), refs.end(), Reflection_Basic{});
  Shell shell;
  if (!Shell_Of("Gen_Unique_Hkl_Sorted", value1, value2, mode, shell)) return;
  detail::Found scan(static_cast<int64_t>(refs.size()));
  if (!Scan_Unique("Gen_Unique_Hkl_Sorted", cell, group, friedel, shell, false, scan)) return;
  const std::vector<Candidate> found = Finish("Gen_Unique_Hkl_Sorted", scan, !no_order.value_or(false));
  Fill(found, group, friedel, refs, count);
}

void Gen_Unique_Reflection_Sorted(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                                  float value2, std::string_view mode, int32_t& count,
                                  std::span<Reflection> refs, std::optional<bool> no_order) {
  count = 0;
  Shell shell;
  if (!Shell_Of("Gen_Unique_Reflection_Sorted", value1, value2, mode, shell)) return;
  detail::Found scan(static_cast<int64_t>(refs.size()));
  if (!Scan_Unique("Gen_Unique_Reflection_Sorted", cell, group, friedel, shell, false, scan)) return;
  const std::vector<Candidate> found = Finish("Gen_Unique_Reflection_Sorted", scan,
                                              !no_order.value_or(false));
  Fill(found, group, friedel, refs, count);
}

void Gen_Unique_Hkl_Array(const Cell_Type& cell, const Space_Group& group, bool friedel, float value1,
                          float value2, int32_t& count, std::span<Reflection_Basic> refs) {
  count = 0;
  std::fill(refs.begin(), refs.end(), Reflection_Basic{});
  Shell shell;
  if (!Shell_Of("Gen_Unique_Hkl_Array", value1, value2, "s", shell)) return;
  detail::Found scan(static_cast<int64_t>(refs.size()));
  if (!Scan_Unique("Gen_Unique_Hkl_Array", cell, group, friedel, shell, true, scan)) return;
  const std::vector<Candidate> found = Finish("Gen_Unique_Hkl_Array", scan, false);
  Fill(found, group, friedel, refs, count);
}

void Gen_Reflection_List_Range(const Cell_Type& cell, const Space_Group& group, float s_min, float s_max,
                               int32_t& count, Reflection_List& list,
                               std::optional<std::array<int32_t, 3>> order,
                               std::optional<std::array<int32_t, 6>> limits) {
  Reset_List(list);
  count = 0;
  if (!detail::Limits_Finite("Gen_Reflection_List_Range", s_min, s_max)) return;
  const auto sphere = detail::Default_Box(cell, s_max);
  if (!detail::Box_Fits("Gen_Reflection_List_Range", limits ? *limits : sphere)) return;
  // (2 h_max + 1)(2 k_max + 1)(2 l_max + 1), saturated: the sides of a box
  // of a very large s_max reach 2^31 each.
  int64_t capacity = 1;
  for (int i = 0; i < 3; ++i) {
    const int64_t side = std::max<int64_t>(2 * int64_t{sphere[i + 3]} + 1, 0);
    capacity = side != 0 && capacity > INT64_MAX / side ? INT64_MAX : capacity * side;
  }
  detail::Found scan(capacity);
  if (!detail::Scan_Range_Box(cell, group, s_min, s_max, order.value_or(std::array<int32_t, 3>{3, 2, 1}),
                              limits ? *limits : sphere, scan)) {
    Set_Err_Reflections(" Gen_Reflection_List_Range: the loop order is not a permutation of 1, 2, 3");
    return;
  }
  const std::vector<Candidate> found = Finish("Gen_Reflection_List_Range", scan, false);
  list.Refl.assign(found.size(), Reflection{});
  Fill(found, group, false, std::span<Reflection>(list.Refl), list.Num_Refl);
  count = list.Num_Refl;
}

}  // namespace vdl::reflections
