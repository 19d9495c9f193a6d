#pragma once
// Work data of the space-group options: the generator texts of the last
// entry and the shared generator dialogue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/symmetry/operators.hpp"

namespace orbicon::groups::detail {

inline constexpr std::size_t Generator_Length = 30;
inline constexpr int32_t Max_Generators = 10;

struct Generator_Set {
  std::vector<std::string> texts;  // at most 10, 30 characters each
};
extern Generator_Set Generators;

struct Entry_Prompts {
  std::string_view yes_no;
  std::string_view symbol;
  std::size_t symbol_length;
  std::string_view count;
};

// Given: Generators holds the texts; Leave: the count was not positive;
// Restart: an unknown tabulated group was reported.
enum class Entry { Given, Leave, Restart };
// The generator dialogue; symbol receives the symbol answer of the
// tabulated path.
Entry Enter_Generators(const Entry_Prompts& prompts, std::string& symbol);

// Set_SpaceGroup on the generators with the option text; a rejected set is
// reported (message and pause) and gives false.
bool Build_From_Generators(std::string_view symbol, vdl::symmetry::Space_Group& group,
                           std::string_view option);

}  // namespace orbicon::groups::detail
