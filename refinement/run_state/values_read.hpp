#pragma once
// The reals of the control file as its text gives them. A real is kept as
// a float, which does not hold every value of six decimals (55.300000 is
// the float 55.29999924, which f11.6 shows as 55.299999): what the run
// writes back of a value it left as it was read takes the digits it was
// read with. The reader notes each real it reads; a float that two texts
// of different value gave is noted as none.
#include <optional>

namespace qd {

// Notes that the text value read gave the float value.
void Note_Value_Read(float value, double text_value);

// The value of the text that gave this float, when one text alone gave it.
std::optional<double> Value_As_Read(float value);

// Forgets every value noted (a new control file is read).
void Forget_Values_Read();

}  // namespace qd
