#pragma once
// Sorting routines of the numerics module.
//
// The index sorts leave the values in place and return a permutation that
// orders them ascending: values(index(1)) <= values(index(2)) <= ... The
// permutation holds 1-based positions (index[k-1] = position of the k-th
// smallest value, counted from 1), as every caller of the library reads it.
// The order given to equal values is fixed by the algorithm (quicksort with
// median-of-three partitioning and straight insertion for short ranges) and
// never changes: reflection lists depend on it. Input in descending order
// costs this scheme time quadratic in n.
#include <cstdint>
#include <span>
#include <string>

namespace vdl::numerics {

// Sorts values(1..n) into index(1..n); elements of index beyond n are not
// touched, n <= 0 touches nothing. Clears the module error state on entry;
// a full range stack sets " NSTACK too small in SORT" (index is then a
// partly ordered permutation). A count beyond the extents is cut to them.
void SORT_I(std::span<const int32_t> values, int32_t n, std::span<int32_t> index);
void SORT_R(std::span<const float> values, int32_t n, std::span<int32_t> index);

// Sorts fixed-length texts in place, compared byte by byte as unsigned codes
// as blank-padded texts, so blanks sort before digits, digits before upper
// case, upper case before lower case, and a missing trailing blank compares
// as a blank (code 32). The recursion depth stays below log2 of the count,
// also on ordered input.
void Sort_Strings(std::span<std::string> texts);

// One partition step of Sort_Strings on the whole list with texts(1) as
// pivot: afterwards texts(1..marker-1) <= pivot <= texts(marker..n).
// marker counts from 1; a one-element list gives 2, an empty one 1.
void Split_Strings_At_Pivot(std::span<std::string> texts, int32_t& marker);

// Stable counting sort: order_out(1..n) receives the indices order_in(1..n)
// (1-based positions in keys) arranged by ascending keys. The key range is
// taken over all of keys. Nothing is written when keys is empty or an index
// lies outside keys.
void Sort_By_Counting_I(std::span<const int32_t> keys, int32_t n, std::span<const int32_t> order_in,
                        std::span<int32_t> order_out);

}  // namespace vdl::numerics
