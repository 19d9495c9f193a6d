#pragma once
// The reals of the control file as its text gives them. A real is kept as
// a float, which does not hold every value of six decimals (55.300000 is
// the float 55.29999924, which f11.6 shows as 55.299999): what the run
// writes back of a value it left as it was read takes the digits it was
// read with. The reader notes each real it reads; a float that two texts
// of different value gave is noted as none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qd {

// Notes that the text value read gave the float value.
void Note_Value_Read(float value, double text_value);

// The value of the text that gave this float, when one text alone gave it.
std::optional<double> Value_As_Read(float value);

// The line of the control file and the field of it (1 the first value)
// a slot of the run state (a real or an integer) was read from.
struct Place_Read {
  std::int32_t Line = 0;
  std::int32_t Field = 0;
};

// Notes that slot was read from field of line.
void Note_Place_Read(const void* slot, std::int32_t line, std::int32_t field);

// The place slot was last read from, when the reader noted one.
std::optional<Place_Read> Place_Of(const void* slot);

// Forgets every value and place noted (a new control file is read).
void Forget_Values_Read();

// The control file the places were read from, as it was opened; empty
// before one is noted (or after Forget_Values_Read).
void Note_Places_File(std::string_view file);
const std::string& Places_File();

}  // namespace qd
