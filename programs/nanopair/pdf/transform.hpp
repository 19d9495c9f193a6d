#pragma once
// Observed G(r) from structure-function data: the direct sine transform
// G(r) = 2/pi sum Q dQ (S(Q) - 1) sin(Q r) W(Q, r) on a pattern's grid, with
// the optional r-dependent window of MODIF; and the pair codes taken back
// apart into their four fields.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"

namespace nanopair::pdf {

// q and y (S(Q) - 1) of equally spaced, increasing Q (the step from the
// first two). Replaces pattern.Yobs by G on pattern.X; with the termination
// set and Qmax below 0.1, Qmax becomes the last Q. False with message for
// fewer than two rows or columns of different lengths.
bool Transform_Data_To_PDF(std::span<const float> q, std::span<const float> y, job::PDF_Pattern& pattern,
                           std::string& message);

struct Pair_Code_Fields {
  int32_t First = 0;
  int32_t Second = 0;
  int32_t Translation = 0;
  int32_t Multiplicity = 0;
};

Pair_Code_Fields Unpack_Pair_Code(uint64_t code);
std::vector<Pair_Code_Fields> Unpack_Pair_Codes(std::span<const uint64_t> codes);

}  // namespace nanopair::pdf
