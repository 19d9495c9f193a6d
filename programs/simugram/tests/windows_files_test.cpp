// The example's script and template saved by a Windows editor (a byte-order
// mark, CR LF line ends) give the pattern and report of the plain files.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

TEST(Simugram_Windows_Files, ScriptAndTemplateReadAsWritten) {
  const fixture::Field_Job job = {QS_PROGRAM_PATH,
                                  QS_SOURCE_DIR "/examples/simugram",
                                  {"-scripted", "-script=calculate.txt"},
                                  "",
                                  {"SrTiO3_Template_simugram.dat", "SrTiO3_Template.powder"},
                                  {"CPU", "Date", "Time"}};
  fixture::Expect_Windows_Files_Read_As_Written(job, {"calculate.txt", "SrTiO3_Template.vdf"});
}

}  // namespace
