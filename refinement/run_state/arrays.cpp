#include "qd/run_state/arrays.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "qd/run_state/arrays_internal.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd {

namespace {

using detail::Counted;
using detail::Range;

int64_t Plus(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

int64_t Minus(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// Allocates one array with the given index ranges; false when the array is
// already allocated, the size does not fit the address range or the memory
// is not there. Every element starts at zero (flags false): several listings
// and kernels read a slot that no line of the control file filled, and that
// must read the same in every run, not what a freed array left behind.
template <typename T>
bool Allocate(Run_Array<T>& a, std::initializer_list<Range> ranges) {
  if (a.Allocated()) return false;
  std::size_t count = 1;
  std::array<int32_t, 3> lower{1, 1, 1};
  std::array<int32_t, 3> extent{1, 1, 1};
  int32_t d = 0;
  for (const Range& r : ranges) {
    int64_t n = std::max<int64_t>(0, int64_t{r.upper} - r.lower + 1);
    lower[d] = r.lower;
    extent[d] = static_cast<int32_t>(n);
    if (__builtin_mul_overflow(count, static_cast<std::size_t>(n), &count)) return false;
    ++d;
  }
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, sizeof(T), &bytes) || bytes > PTRDIFF_MAX) return false;
  if (!Take_Zeroed_Elements(a, count)) return false;
  a.Size = count;
  a.Rank = d;
  a.Lower = lower;
  a.Extent = extent;
  return true;
}

void Report(std::string_view name, int64_t allocated_bytes) {
  std::string first = " => Error allocating " + std::string(name.substr(0, name.find_last_not_of(' ') + 1));
  if (first.size() > 80) first.resize(80);
  // (a,i10,a): a count wider than ten digits shows as asterisks.
  std::string count = std::to_string(allocated_bytes);
  if (count.size() > 10) count = std::string(10, '*');
  count.insert(0, 10 - count.size(), ' ');
  Print_Message(first);
  Print_Message("    Already allocated memory: " + count + " bytes");
  Print_Message("    Deallocation of memory and stop proceeds");
}

[[noreturn]] void Stop_After_Report() {
  Deallocate_Refinement_Arrays();
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

}  // namespace

int64_t Counted_Array_Bytes() {
  int64_t sum = 0;
  detail::For_Each_Row([&](auto&, std::string_view, std::initializer_list<Range>, int64_t counted) {
    sum = Plus(sum, counted);
  });
  return sum;
}

int64_t Memory_The_Run_Can_Hold() {
  int64_t room = INT64_MAX;
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page > 0) room = detail::Counted(pages, {page});
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      room = std::min<int64_t>(room, static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)));
  }
  return room;
}

namespace {

std::string Megabytes(int64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// The dimensions of quandrel.dim above their standard values, those that
// save most when set back to it first.
std::vector<std::string> What_To_Lower(int64_t need) {
  struct Field {
    int32_t Run_Dimensions::*field;
    int32_t standard;
    const char* name;
  };
  const Field fields[] = {{&Run_Dimensions::MaxPOINT, Std_MaxPOINT, "MaxPOINT"},
                          {&Run_Dimensions::MaxREFLX, Std_MaxREFLX, "MaxREFLX"},
                          {&Run_Dimensions::MaxPARAM, Std_MaxPARAM, "MaxPARAM"},
                          {&Run_Dimensions::MaxOVERL, Std_MaxOVERL, "MaxOVERL"}};
  std::vector<std::pair<int64_t, std::string>> saved;
  for (const Field& f : fields) {
    const int32_t value = Dim.*f.field;
    if (value <= f.standard) continue;
    Dim.*f.field = f.standard;
    const int64_t with_standard = Counted_Array_Bytes();
    Dim.*f.field = value;
    saved.emplace_back(Minus(need, with_standard), "    Lower " + std::string(f.name) + " (" +
                                                       std::to_string(value) + " in quandrel.dim, standard " +
                                                       std::to_string(f.standard) + ")");
  }
  std::stable_sort(saved.begin(), saved.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> lines;
  for (const auto& s : saved) lines.push_back(s.second);
  return lines;
}

// Refuses the arrays of the current Dim, before any is allocated, when
// together they pass what the run can hold.
void Check_Arrays_Fit() {
  const int64_t room = Memory_The_Run_Can_Hold();
  const int64_t need = Counted_Array_Bytes();
  if (need <= room) return;
  int64_t counted = 0;
  std::string first_past;
  int64_t before = 0;
  detail::For_Each_Row([&](auto&, std::string_view name, std::initializer_list<Range>, int64_t bytes) {
    if (!first_past.empty()) return;
    before = counted;
    counted = Plus(counted, bytes);
    if (counted > room) first_past = name;
  });
  Report(first_past, Plus(Arr.Allocated_Bytes, before));
  Print_Message("    The arrays sized by quandrel.dim need " + Megabytes(need) + ", more than the " +
                Megabytes(room) + " this run can hold");
  for (const std::string& line : What_To_Lower(need)) Print_Message(line);
  Stop_After_Report();
}

}  // namespace

void Allocate_Refinement_Arrays() {
  Check_Arrays_Fit();
  detail::For_Each_Row(
      [](auto& a, std::string_view name, std::initializer_list<Range> ranges, int64_t counted) {
        if (!Allocate(a, ranges)) Alloc_Error(name, Arr.Allocated_Bytes);
        Arr.Allocated_Bytes = Plus(Arr.Allocated_Bytes, counted);
      });
  for (Wght_Record& w : Arr.WGHT) w = Wght_Record{};
}

void Deallocate_Refinement_Arrays() {
  detail::For_Each_Row([](auto& a, std::string_view, std::initializer_list<Range>, int64_t) {
    if (static_cast<const void*>(&a) != static_cast<const void*>(&Arr.WGHT)) a = {};
  });
  Arr.WGHT = {};
}

void Allocate_SimAnneal_Arrays() {
  if (Arr.Y.Allocated()) {
    Arr.Y = {};
    Arr.Allocated_Bytes = Minus(Arr.Allocated_Bytes, Counted(4, {Dim.MaxPOINT, Dim.NPATT}));
  }
  if (!Allocate(Arr.Y, {{1, Dim.MaxPOINT}, {1, 2}})) {
    Report("Y_SimAnneal", Arr.Allocated_Bytes);
    Stop_After_Report();
  }
  Arr.Allocated_Bytes = Plus(Arr.Allocated_Bytes, Counted(8, {Dim.MaxPOINT}));
}

void Alloc_Error(std::string_view name, int64_t allocated_bytes) {
  Report(name, allocated_bytes);
  Stop_After_Report();
}

}  // namespace qd
