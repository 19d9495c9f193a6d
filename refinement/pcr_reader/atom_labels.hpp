#pragma once
// The two label tests that give an atom of a rigid-body phase its role: a
// label without any of the digits 1-9 is a free atom, a label numbered 1
// starts a group, any other label is a member of the group before it. The
// reader, the writer and the run set-up decide alike.
#include <string_view>

namespace qd::pcr_reader {

// True when no character of label up to its last non-blank is one of the
// digits 1 to 9 (0 does not count); an empty label gives true.
bool Lacks_Digit(std::string_view label);

// True when the number of the label is exactly 1: read from the second
// character when that is a digit 1-9, else from the third when that is
// one; false otherwise or when the rest is no plain integer.
bool Label_Index_Is_One(std::string_view label);

}  // namespace qd::pcr_reader
