// Builds a space group from its Hermann-Mauguin symbol and lists it: the
// group's symbols, its operators with their symmetry elements and its
// special positions, as the programs write them into their listings.
//
//   space_group_listing ["P 21/c"]
#include <cstdio>
#include <string>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/state.hpp"

int main(int argc, char** argv) {
  namespace sym = vdl::symmetry;
  const std::string symbol = argc > 1 ? argv[1] : "P 21/c";
  sym::Space_Group group;
  sym::Set_SpaceGroup(symbol, group);
  if (sym::Err_Symmetry) {
    std::fprintf(stderr, "%s: %s\n", symbol.c_str(), sym::Err_Symmetry_Mess.c_str());
    return 1;
  }
  std::printf("%s (Hall %s): %s, Laue class %s, %d operators\n", group.HM_Symbol.c_str(),
              group.Hall_Symbol.c_str(), group.Crystal_System.c_str(), group.Laue_Class.c_str(),
              group.General_Multiplicity);
  std::fflush(stdout);
  sym::Write_SpaceGroup(group, std::nullopt, true);  // the long listing on standard output
  return 0;
}
