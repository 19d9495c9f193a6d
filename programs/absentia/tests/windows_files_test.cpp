// The example's script, job and reflection files saved by a Windows editor
// (a byte-order mark, CR LF line ends) give the list of groups of the plain
// files.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

TEST(Absentia_Windows_Files, ScriptJobAndReflectionsReadAsWritten) {
  const fixture::Field_Job job = {QS_PROGRAM_PATH,
                                  QS_SOURCE_DIR "/examples/absentia",
                                  {"thpp", "-scripted", "-script=run_thpp.txt"},
                                  "",
                                  {"thpp.spg"},
                                  {"Date", "Time", "CPU"}};
  fixture::Expect_Windows_Files_Read_As_Written(job, {"run_thpp.txt", "thpp.vdf", "thpp.hkl"});
}

}  // namespace
