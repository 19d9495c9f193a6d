#pragma once
// Console dialogues of the kernel: the intensity and its intermediate
// quantities at points the user enters, and the intensity integrated along
// l over entered intervals. Replies are read line by line from in; the end
// of the input ends a dialogue as a "no" would. Output goes to the unit.
#include <iostream>

#include "laminar/kernel/kernel.hpp"

namespace laminar::interactive {

// ok false when a point's 1/d^2 is negative or a solve fails.
void POINT(bool& ok, std::istream& in = std::cin, int unit = 6);

// One interval with the integrator; ok false when the integrator failed.
// False when the input ended before an interval was read.
bool Integrate_Interval(kernel::Integrator integrator, bool& ok, std::istream& in = std::cin, int unit = 6);
void Run_Interval_Integration(bool& ok, std::istream& in = std::cin, int unit = 6);

}  // namespace laminar::interactive
