/*
 * Changes how many patterns or phases a loaded job has room for. The pattern operations check the
 * request, let Remake build a second set of the per-pattern arrays from a rule that names the old
 * column for each new one, and let Commit swap it in; Copy_Pattern also carries the fixed record
 * through Get_Pattern_Slot and Put_Pattern_Slot. Copy_Phase leaves those arrays alone and works on
 * the fixed phase and atom tables, through temporary copies. Dim.NPATT and Pcr.NPHASE are read
 * here as the counts before the edit, so the caller must adjust them after each success and before
 * the next call.
 */
#include "qd/run_state/editing.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qd/run_state/arrays_internal.hpp"
#include "qd/run_state/pattern_set.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd {
namespace {

// Copy_Phase assigns these records by move after it has begun to change the state, and
// Put_Pattern_Slot does so inside a noexcept function. A member whose move assignment could throw
// would break both, so it stops the build here.
static_assert(std::is_nothrow_move_assignable_v<Phase_Control>);
static_assert(std::is_nothrow_move_assignable_v<Atom_Params>);
static_assert(std::is_nothrow_move_assignable_v<Phase_Pattern>);

constexpr int64_t Reflection_Slot_Bytes = 121;

// The last extent counts the columns, whether the array has two or three dimensions. An array not
// yet made has 0 columns, so Remake finds no source column in it and leaves its new columns zero.
int32_t Columns_Of(const auto& a) {
  return a.Allocated() ? a.Extent[static_cast<std::size_t>(a.Rank - 1)] : 0;
}

// Counts down the allocations still permitted: a negative count sets no limit, and 0 refuses this
// and all later requests. With 2, two arrays are made and the third is refused.
bool Allocation_Allowed() {
  int32_t& left = detail::Allocations_Before_Failure;
  if (left < 0) return true;
  if (left == 0) return false;
  --left;
  return true;
}

// The 30 arrays re-made in next with `columns` columns each (Y and VAR at
// least two): new column j takes old column source(j, old_columns) when
// that is one of the old array's columns, zero otherwise. The point arrays'
// change of columns is added to point_columns. False when an allocation
// fails; next then holds what was made and the state is untouched.
template <typename Source>
bool Remake(Refinement_Arrays& next, int32_t columns, Source source, int64_t& point_columns) {
  // The visitor has no way to stop the walk over the arrays, so after a failure this flag turns
  // the remaining visits into no-ops.
  bool ok = true;
  detail::For_Each_Pattern_Array(
      Arr, next, [&](auto& old, auto& out, int64_t rows, int64_t width, int32_t min_columns, bool point) {
        if (!ok) return;
        using T = std::remove_reference_t<decltype(*old.Data.get())>;
        // The leading extents stay those of the array; an array not made
        // yet takes them from the dimensions.
        const int64_t lead0 = old.Allocated() ? old.Extent[0] : std::max<int64_t>(rows, 0);
        // A width of 1 marks an array with one value per row and column; it is given rank 2 below,
        // the others rank 3.
        const int64_t lead1 = width == 1 ? 1 : old.Allocated() ? old.Extent[1] : width;
        const int32_t old_columns = Columns_Of(old);
        const int32_t cols = std::max(columns, min_columns);
        std::size_t column = 0, total = 0;
        // Allocation_Allowed stands last, so a size that overflows is refused without using up a
        // permitted allocation.
        if (__builtin_mul_overflow(static_cast<std::size_t>(lead0), static_cast<std::size_t>(lead1),
                                   &column) ||
            __builtin_mul_overflow(column, static_cast<std::size_t>(cols), &total) ||
            total > PTRDIFF_MAX / sizeof(T) || !Allocation_Allowed()) {
          ok = false;
          return;
        }
        if (!Take_Zeroed_Elements(out, total)) {
          ok = false;
          return;
        }
        out.Size = total;
        out.Rank = width == 1 ? 2 : 3;
        out.Lower = {1, 1, 1};
        out.Extent = width == 1 ? std::array<int32_t, 3>{static_cast<int32_t>(lead0), cols, 1}
                                : std::array<int32_t, 3>{static_cast<int32_t>(lead0),
                                                         static_cast<int32_t>(lead1), cols};
        for (int32_t j = 1; j <= cols; ++j) {
          // The rule may name a column outside the old array. That column is skipped and keeps the
          // zeros it was allocated with.
          const int32_t s = source(j, old_columns);
          if (s < 1 || s > old_columns) continue;
          const T* from = old.Data.get() + column * static_cast<std::size_t>(s - 1);
          std::copy(from, from + column, out.Data.get() + column * static_cast<std::size_t>(j - 1));
        }
        // Counted from the real columns, after the minimum is applied. Going from one pattern to
        // two, an array that already had two columns adds 0, one that had a single column adds 1.
        if (point) point_columns += int64_t{cols} - old_columns;
      });
  return ok;
}

// After the swap next holds the former arrays, which last until the caller's local goes out of
// scope. pattern_change is 1 or -1.
void Commit(Refinement_Arrays& next, int32_t pattern_change, int64_t point_columns) noexcept {
  detail::For_Each_Pattern_Array(
      Arr, next, [](auto& old, auto& out, int64_t, int64_t, int32_t, bool) { std::swap(old, out); });
  // The first factor is 64-bit, which keeps the whole product 64-bit. With MaxREFLX = 40000 one
  // pattern more adds 121 * 40000 = 4840000 bytes for the reflections.
  Arr.Allocated_Bytes += Reflection_Slot_Bytes * Dim.MaxREFLX * pattern_change +
                         4 * int64_t{Dim.MaxPOINT} * point_columns;
}

// Adds one column; copied is the pattern to repeat in it, or 0 for none.
bool Grow(int32_t copied) {
  const int32_t n = Dim.NPATT;
  Refinement_Arrays next;
  int64_t point_columns = 0;
  // With three patterns and copied = 2 the new columns take old columns 1, 2, 3, 2. With copied =
  // 0 column 4 asks for old column 4, which is normally absent and so stays zero.
  const auto source = [&](int32_t j, int32_t) { return j == n + 1 && copied > 0 ? copied : j; };
  if (!Remake(next, n + 1, source, point_columns)) {
    Print_Message(" => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  Commit(next, 1, point_columns);
  return true;
}

}  // namespace

bool Increase_Patterns() {
  if (Dim.NPATT > Max_Patterns - 1) {
    Print_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  return Grow(0);
}

bool Copy_Pattern(int32_t n) {
  if (Dim.NPATT > Max_Patterns - 1) {
    Print_Message(" => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (n < 1 || n > Dim.NPATT) {
    Print_Message(" => Error copying the Pattern. There is no Pattern#" + std::to_string(n));
    return false;
  }
  // The record is taken before the arrays grow because copying its strings and vectors can run out
  // of memory, while putting it back cannot.
  Pattern_Slot slot;
  try {
    slot = Get_Pattern_Slot(n);
  } catch (const std::bad_alloc&) {
    Print_Message(" => Error allocating Temporal Arrays");
    return false;
  }
  // Nothing below fails once the arrays are grown.
  if (!Grow(n)) return false;
  Put_Pattern_Slot(Dim.NPATT + 1, std::move(slot));
  return true;
}

bool Decrease_Patterns(int32_t k) {
  const int32_t n = Dim.NPATT;
  if (n <= 1) {
    Print_Message(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (k < 1 || k > n) {
    Print_Message(" => Error decreasing the number of Patterns. There is no Pattern#" + std::to_string(k));
    return false;
  }
  // The rule below closes the gap: with n = 4 and k = 2 the new columns 1, 2, 3 take old columns
  // 1, 3, 4. With n = 2 and k = 1, Y and VAR still have two columns, and both then hold old column
  // 2.
  Refinement_Arrays next;
  int64_t point_columns = 0;
  // Columns past the n - 1 patterns (of Y and VAR) keep their own content.
  const auto source = [&](int32_t j, int32_t) { return j < k ? j : j <= n - 1 ? j + 1 : j; };
  if (!Remake(next, n - 1, source, point_columns)) {
    Print_Message(" => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  Commit(next, -1, point_columns);
  return true;
}

bool Copy_Phase(int32_t n) {
  const int32_t nphase = Pcr.NPHASE;
  if (nphase > Max_Phases - 1) {
    Print_Message(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  if (n < 1 || n > nphase) {
    Print_Message(" => Error copying the Phase. There is no Phase#" + std::to_string(n));
    return false;
  }
  // T and S become zero-based offsets: the first free atom slot and the first atom of phase n.
  // With phases of 10, 20 and 5 atoms and n = 2, S = 10 and T = 35. A negative Nat counts as no
  // atoms.
  int64_t T = 0, S = 0;
  for (int32_t j = 1; j <= nphase; ++j) {
    const int32_t nat = std::max(Phase(j).Nat, 0);
    if (j < n) S += nat;
    T += nat;
  }
  const int32_t nat = std::max(Phase(n).Nat, 0);
  // Passing this test also keeps Max_Atoms - T from being negative when it is converted to an
  // unsigned size below.
  if (T + nat > Max_Atoms) {
    Print_Message(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  if (std::abs(Phase(n).Jbt) == Abs_Jbt_Modes) {
    Print_Message(" => Error copying the Phase. A phase described by symmetry modes cannot be copied");
    return false;
  }
  const int32_t t = nphase + 1;
  // In the example above 830 - 35 = 795 slots move, 11..805 to 36..830. The copy's own 20 atoms
  // come first; what follows them lies past the atoms in use.
  const std::size_t moved = static_cast<std::size_t>(Max_Atoms - T);
  const std::size_t from = static_cast<std::size_t>(S), to = static_cast<std::size_t>(T);

  // Everything copied, made before the state changes.
  Phase_Control phase;
  std::vector<Phase_Pattern> phase_pats;
  std::vector<float> values, codes;
  std::vector<int32_t> numbers;
  std::vector<Atom_Params> atoms;
  std::vector<int32_t> species;
  try {
    phase = Phase(n);
    phase_pats.reserve(Max_Patterns);
    // All Max_Patterns patterns are copied, not just the NPATT in use, so the new phase matches
    // its source in the unused pattern slots too.
    for (int32_t p = 1; p <= Max_Patterns; ++p) phase_pats.push_back(Phase_Pat(n, p));
    const std::size_t slots = static_cast<std::size_t>(Phase_Slots) * Max_Patterns;
    values.reserve(slots);
    codes.reserve(slots);
    numbers.reserve(slots);
    for (int32_t p = 1; p <= Max_Patterns; ++p)
      for (int32_t k = 1; k <= Phase_Slots; ++k) {
        values.push_back(Phase_Value(n, k, p));
        codes.push_back(Phase_Code(n, k, p));
        numbers.push_back(Phase_Param_No(n, k, p));
      }
    atoms.assign(Atoms.begin() + static_cast<std::ptrdiff_t>(from),
                 Atoms.begin() + static_cast<std::ptrdiff_t>(from + moved));
    species.reserve(moved * 2 * Max_Patterns);
    for (int32_t p = 1; p <= Max_Patterns; ++p)
      for (int32_t m = 1; m <= 2; ++m)
        for (std::size_t i = 0; i < moved; ++i)
          species.push_back(Atom_Species(static_cast<int32_t>(from + i) + 1, m, p));
  } catch (const std::bad_alloc&) {
    Print_Message(" => Error copying the Phase. Not enough memory for the copy");
    return false;
  }

  // What the copy does not take keeps the target's values.
  // A phase described by a magnetic group keeps that description (its
  // symmetry lines are copied with it): without it the copy would be
  // written with the operators of the group and read as no group.
  Phase_Control& target = Phase(t);
  phase.N_vector_modes = target.N_vector_modes;
  phase.N_magnetic_modes = target.N_magnetic_modes;
  phase.N_amplitudes = target.N_amplitudes;
  phase.N_magnetic_amplitudes = target.N_magnetic_amplitudes;
  phase.Amplitude_Flags = target.Amplitude_Flags;
  phase.Max_Amplitude = target.Max_Amplitude;
  phase.Max_Amplitude_Given = target.Max_Amplitude_Given;
  phase.Max_Mag_Amplitude = target.Max_Mag_Amplitude;
  phase.Max_Mag_Amplitude_Given = target.Max_Mag_Amplitude_Given;
  target = std::move(phase);
  Occ_Factor[static_cast<std::size_t>(t - 1)] = Occ_Factor[static_cast<std::size_t>(n - 1)];
  Phase_Calc_Mode[static_cast<std::size_t>(t - 1)] = Phase_Calc_Mode[static_cast<std::size_t>(n - 1)];
  // Walks the flat buffers in the order they were filled, pattern outside and slot inside; the two
  // loops must stay alike.
  std::size_t at = 0;
  for (int32_t p = 1; p <= Max_Patterns; ++p) {
    Phase_Pat(t, p) = std::move(phase_pats[static_cast<std::size_t>(p - 1)]);
    for (int32_t k = 1; k <= Phase_Slots; ++k, ++at) {
      Phase_Value(t, k, p) = values[at];
      Phase_Code(t, k, p) = codes[at];
      Phase_Param_No(t, k, p) = numbers[at];
    }
  }
  // The per-atom tables: the source range read whole before any slot is
  // written (the two ranges may overlap).
  std::move(atoms.begin(), atoms.end(), Atoms.begin() + static_cast<std::ptrdiff_t>(to));
  // Reads from a full copy of the table. Copying in place with S = 10 and T = 35 would write slot
  // 11 into slot 36, then read slot 36 again as the source for slot 61.
  const auto shift = [&](auto& table) {
    const auto keep = table;
    std::copy(keep.begin() + static_cast<std::ptrdiff_t>(from),
              keep.begin() + static_cast<std::ptrdiff_t>(from + moved),
              table.begin() + static_cast<std::ptrdiff_t>(to));
  };
  shift(Site_Mult);
  shift(Occ_Site);
  shift(Cov_Radius);
  shift(Site_Occ);
  // Same loop order as when species was filled; the + 1 turns the zero-based offset into an atom
  // number.
  at = 0;
  for (int32_t p = 1; p <= Max_Patterns; ++p)
    for (int32_t m = 1; m <= 2; ++m)
      for (std::size_t i = 0; i < moved; ++i, ++at)
        Atom_Species(static_cast<int32_t>(to + i) + 1, m, p) = species[at];
  return true;
}

}  // namespace qd
