// Simugram's calculation-file reader on files of any content: it reads or
// refuses with a message, never leaves a pattern file outside the working
// folder, and the checks before a calculation take whatever it read.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_input.hpp"
#include "simugram/model/model.hpp"

namespace sm = simugram::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool in_folder = [] {
    const char* dir = "qs_fuzz_simugram";
    std::error_code e;
    std::filesystem::create_directories(dir, e);
    return !e && chdir(dir) == 0;
  }();
  if (!in_folder) return 0;
  if (std::FILE* f = std::fopen("job.vdf", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  sm::Simugram_State st;
  sm::Set_Default_Settings(st);
  st.file_name = "job.vdf";
  st.job_code = "job";
  sm::Read_Powder_Calc_File(st);
  FUZZ_CHECK(st.run_state == 0 || st.run_state == 1);
  if (st.run_state == 1) {
    FUZZ_CHECK(!st.message.empty());
    return 0;
  }
  const std::string& pf = st.pattern_file;
  FUZZ_CHECK(pf.find('/') == std::string::npos && pf.find("..") == std::string::npos);
  st.atoms.N_Atoms = std::min(st.atoms.N_Atoms, static_cast<int32_t>(st.atoms.Atoms.size()));
  if (sm::Check_Calc_Settings(st)) FUZZ_CHECK(st.settings.step > 0.0f && st.settings.Gs > 0.0f);
  return 0;
}
