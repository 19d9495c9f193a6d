#pragma once
// Values written to be read again: as many decimals as a value needs to
// read back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vdl::strings {

// The decimals, at least at_least and at most Max_Kept_Decimals, with which
// the value written in F format reads back as the same float.
inline constexpr std::int32_t Max_Kept_Decimals = 12;
std::int32_t Kept_Decimals(float value, std::int32_t at_least);

// The value as Format_Value_Sigma writes it, with as many decimals as it
// needs to read back as itself (at least those its standard deviation
// gives, and five when it has none) and the standard deviation in units of
// the last of them: " 0.0120345(600000)" where Format_Value_Sigma writes
// " 0.01(6)". The form of a file that is read again.
std::string Format_Value_Sigma_Kept(float value, float sigma, std::size_t text_length);

}  // namespace vdl::strings
