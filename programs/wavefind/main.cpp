// wavefind: the propagation vector of a superstructure from its satellites.
#include <string_view>

#include "vdl/strings/command_line.hpp"
#include "wavefind/search/search.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: wavefind [file[.sat]]\n"
    "  file  the satellites file (asked for when not given); the result\n"
    "        file file.kup is written beside it";

}  // namespace

int main(int argc, char** argv) {
  return vdl::strings::Run_Console_Program(
      argc, argv,
      {.name = "wavefind", .usage = Usage, .most_arguments = 1, .run = wavefind::search::Wavefind_Main});
}
