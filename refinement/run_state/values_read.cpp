/*
 * Keeps, in three file-level objects, the text value behind a float, the place behind a slot and
 * the name of the control file. The Note_ functions fill them, the lookups leave them unchanged,
 * and Forget_Values_Read empties them together.
 */
#include "qd/run_state/values_read.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace qd {

namespace {

// By the bits of the float; NaN for a float that texts of different value
// gave.
std::unordered_map<std::uint32_t, double> Values_Read;

// The address serves only as a key; the slot is not read through it.
std::unordered_map<const void*, Place_Read> Places_Read;

std::string Places_File_Name;

}  // namespace

void Note_Value_Read(float value, double text_value) {
  if (!std::isfinite(value) || !std::isfinite(text_value)) return;
  const auto [at, fresh] = Values_Read.try_emplace(std::bit_cast<std::uint32_t>(value), text_value);
  // NaN is unequal to every number, so a float once marked stays marked whatever text follows.
  if (!fresh && at->second != text_value) at->second = NAN;
}

std::optional<double> Value_As_Read(float value) {
  const auto at = Values_Read.find(std::bit_cast<std::uint32_t>(value));
  if (at == Values_Read.end() || std::isnan(at->second)) return std::nullopt;
  return at->second;
}

void Note_Place_Read(const void* slot, std::int32_t line, std::int32_t field) {
  // A slot noted twice keeps the later place.
  Places_Read[slot] = Place_Read{line, field};
}

std::optional<Place_Read> Place_Of(const void* slot) {
  const auto at = Places_Read.find(slot);
  if (at == Places_Read.end()) return std::nullopt;
  return at->second;
}

void Forget_Values_Read() {
  Values_Read.clear();
  Places_Read.clear();
  Places_File_Name.clear();
}

void Note_Places_File(std::string_view file) { Places_File_Name = file; }

const std::string& Places_File() { return Places_File_Name; }

}  // namespace qd
