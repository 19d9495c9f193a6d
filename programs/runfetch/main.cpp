// runfetch: extraction of the facility's raw-data runs.
#include <string>
#include <vector>

#include "platform/records/run_files.hpp"
#include "runfetch/extract/extract.hpp"
#include "runfetch/options/options.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  // No output of the run replaces a file it read.
  records::Guard_Inputs(true);
  vdl::messages::Stop_On_Read_Failures();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto check = vdl::strings::Check_Options(args, runfetch::options::Option_Words());
  if (check.asked == vdl::strings::Options_Asked::Help) {
    runfetch::options::Write_Usage();
    return vdl::strings::Help_Status;
  }
  if (check.asked == vdl::strings::Options_Asked::Unknown)
    return vdl::strings::Answer_Options(
        check, "runfetch",
        "usage: runfetch -ins instrument -num first [last [step]] [options] (runfetch -h lists them)");
  runfetch::extract::Runfetch_Main(args);
}
