#pragma once
// Shared by the tests that compare the template's pattern with an outside
// calculation: a fresh folder of the process made current for a scope, and
// the template's neutron pattern calculated there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "simugram/model/model.hpp"

namespace template_run {

// The folder "<prefix><pid>" in the temporary folder, current until the
// scope ends; then the old current folder is back and the folder gone.
struct Scratch_Folder {
  std::filesystem::path old, dir;
  explicit Scratch_Folder(const std::string& prefix)
      : old(std::filesystem::current_path()),
        dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    std::filesystem::current_path(old, ec);
    std::filesystem::remove_all(dir, ec);
  }
};

// The template written to t.vdf, read back and calculated for the
// radiation (1 neutrons, 0 X-rays); a failure is the test's.
inline void Calculate_Template(simugram::model::Simugram_State& st, int kind = 1) {
  namespace sm = simugram::model;
  sm::Set_Default_Settings(st);
  sm::Write_Powder_Calc_Template(st, "t.vdf");
  sm::Read_Powder_Calc_File(st);
  ASSERT_EQ(st.run_state, 0) << st.message;
  st.settings.kind = kind;
  sm::Calc_Powder_Pattern_Job(st);
  ASSERT_EQ(st.run_state, 0) << st.message;
}

}  // namespace template_run
