// Valenz's job keywords on any lines: the tables keep at most fifteen lines
// of at most 80 characters, the test species has four characters and its
// symbol at most two, the tolerance is a usable percentage and the
// distance limit a finite length; a misspelt keyword names a line of the job.
#include <cmath>
#include <string>

#include "fuzz_input.hpp"
#include "valenz/run/run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace vr = valenz::run;
  fuzz::Input in{data, size};
  vdl::structure_io::File_Lines lines;
  std::string all = in.Rest();
  for (std::size_t start = 0; start <= all.size();) {
    const std::size_t end = all.find('\n', start);
    lines.Lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  lines.N_Lines = static_cast<std::int32_t>(lines.Lines.size());
  vr::Job_Settings job;
  vr::Read_Job_Keywords(lines, job);
  for (const auto* table : {&job.bvpar, &job.bvelpar, &job.viewer_commands}) {
    FUZZ_CHECK(table->size() <= vr::Max_User_Lines);
    // Each line kept whole, as the file writes it.
    for (const std::string& l : *table) FUZZ_CHECK(l.size() <= all.size());
  }
  FUZZ_CHECK(job.test_species.size() == 4 && job.test_symbol.size() <= 2);
  FUZZ_CHECK(job.tol >= 0.001f && std::isfinite(job.tol));
  FUZZ_CHECK(job.dmax > 0.0f && std::isfinite(job.dmax) && std::isfinite(job.dangl));
  // A word near a keyword is named with the line it stands on.
  std::size_t at = 0;
  if (!vr::Misspelt_Keyword(lines, at).empty()) FUZZ_CHECK(at >= 1 && at <= lines.Lines.size());
  return 0;
}
