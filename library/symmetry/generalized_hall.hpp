#pragma once
// The generalized Hall symbol of a list of operator texts: the lattice part
// ("P", "-I", "F"), one token per generator from its symmetry-element symbol
// ("2", "4-", "2(0,0,1/2)", "n(1/2,0,1/2)"), and an inversion centre off the
// origin as "-1(1/4,1/4,1/4)".
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vdl::symmetry {

// texts[0..n-1]; the first text may instead hold a lattice prefix ("-F",
// "I"). The symbol is cut to length characters. Reading errors of the texts
// are not tested.
std::string Get_Generalized_Hall_Symbol(std::span<const std::string> texts, int32_t n,
                                        std::size_t length = 90);

}  // namespace vdl::symmetry
