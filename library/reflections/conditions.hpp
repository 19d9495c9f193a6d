#pragma once
// The reflection conditions that a space group imposes, found by asking
// Is_Hkl_Absent about test reflections: a condition holds when every
// reflection of its zone or row (free indices from -6 to 6) that violates it
// is absent. The conditions that hold are listed with fixed texts in three
// blocks: centring (integral), glide-plane (zonal) and screw-axis (serial).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vdl/reflections/reflection.hpp"

namespace vdl::reflections {

inline constexpr std::size_t Num_Condition_Texts = 58;
inline constexpr std::size_t Condition_Text_Length = 80;

// Entries 1-6 the centring conditions, 7-39 the glide planes, 40-58 the
// screw axes (0-based inside: entry n is Condition_Texts[n - 1]).
inline std::array<std::string, Num_Condition_Texts> Condition_Texts;
inline bool Condition_Texts_Ready = false;

void Set_Condition_Texts();

// Each block: a blank line, its title, a rule and a blank line (written
// list-directed), then one line per condition that holds, or its closing
// line when none does. Without a unit the tests run and nothing is written.
void Search_Integral_Conditions(const Space_Group& group, std::optional<int> unit = std::nullopt);
void Search_Zonal_Conditions(const Space_Group& group, std::optional<int> unit = std::nullopt);
void Search_Serial_Conditions(const Space_Group& group, std::optional<int> unit = std::nullopt);

// The three blocks on the unit.
void Write_Reflection_Conditions(const Space_Group& group, int unit);

// The lines of the three blocks as they would be written, each without
// trailing blanks and cut to text_length; texts holds count of them.
void Search_Extinctions(const Space_Group& group, int32_t& count, std::vector<std::string>& texts,
                        std::size_t text_length = 132);

}  // namespace vdl::reflections
