#pragma once
// Check of one generator text ("x+1/2,-y,z" style): its linear part must be
// an integer matrix with determinant +1 or -1. On request the kind of its
// symmetry element is named, without its location ("2 or 21  [undet. loc.]").
#include <string>
#include <string_view>

namespace vdl::symmetry {

// ok is true only when the generator passes. The error state is cleared on
// entry; a failure sets it with "The matrix corresponding to a generator
// has non-integer values!" or "The matrix corresponding to a generator has
// a determinant with absolute value different of 1.0". The label, when
// asked for, is written first (also for a failing generator) and cut to
// label_length characters.
void Check_Generator(std::string_view generator, bool& ok, std::string* label = nullptr,
                     std::size_t label_length = 150);

}  // namespace vdl::symmetry
