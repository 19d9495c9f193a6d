// nanopair: pair-distribution functions G(r) of molecules and nanocrystals
// from a VDF job file.
#include <string_view>

#include "nanopair/run/driver.hpp"
#include "vdl/strings/command_line.hpp"

namespace {

// Adjacent literals join into one text, so each line carries its own line end and the last has
// none. Nothing ties this text to the code that reads the arguments; a change there has to be
// repeated here by hand.
constexpr std::string_view Usage =
    "usage: nanopair [job[.vdf] [calc | calcp | new]]\n"
    "  job   the job file job.vdf (asked for when not given); its data files\n"
    "        are looked for beside it, then here, and the outputs are written\n"
    "        beside it. A job whose GVARY lines free parameters is refined\n"
    "        against its observed G(r): the listing job_pdf.out, the profile\n"
    "        job.prf, the structure job.cif and job.vesta and the refined job\n"
    "        job_new.vdf. Otherwise G(r) is calculated against the observed\n"
    "        curve: job_pdf.out, the pair list job_pairs.lst and job.prf\n"
    "  calc  calculate G(r) only, without the refinement the job asks for and\n"
    "        without observed data: job_pdf.out, job_pairs.lst and job.prf\n"
    "  calcp calculate only as calc, and write the calculated G(r) to\n"
    "        job_cmp_gr.dat\n"
    "  new   run as without a word, then write the job (with the refined\n"
    "        values after a fit) also to the first free numbered copy of\n"
    "        job000.vdf ... job999.vdf";

}  // namespace

int main(int argc, char** argv) {
  // The library runner gets the arguments, the usage text and the function that does the work, and
  // its result becomes the exit status. The designated initializers must follow the order of the
  // struct's fields.
  return vdl::strings::Run_Console_Program(
      argc, argv, {.name = "nanopair", .usage = Usage, .run = nanopair::run::Nanopair_Main});
}
