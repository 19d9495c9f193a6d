// The example's script saved by a Windows editor (a byte-order mark, CR LF
// line ends) gives the listing of the plain script: the typed group is
// Pn'ma, not "Pn'ma" with a carriage return after it.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

TEST(Gyranto_Windows_Files, ScriptReadAsWritten) {
  const fixture::Field_Job job = {QS_PROGRAM_PATH,
                                  QS_SOURCE_DIR "/examples/gyranto",
                                  {"-scripted", "-script=run_pnma.txt"},
                                  "",
                                  {"Sigilor.txt"}};
  fixture::Expect_Windows_Files_Read_As_Written(job, {"run_pnma.txt"});
}

}  // namespace
