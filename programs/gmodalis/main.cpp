// gmodalis: the windowed front end of modalis (its one argument is an
// input file to open), and with -dialogue the console dialogue over the
// database of physically irreducible representations.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gmodalis/gui/gui.hpp"
#include "gmodalis/irreps/irreps.hpp"
#include "platform/kit/qt/program.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/files.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "-dialogue") {
    const char* suite = std::getenv("QUANDREL");
    std::string prefix;
    if (suite != nullptr && *suite != '\0') prefix = std::string(suite) + "/";
    // The answers and the database are read through the records: a read
    // the system fails stops the dialogue naming the file, never taken for
    // the end of the answers.
    vdl::messages::Stop_On_Read_Failures();
    const auto answer = [](std::string& a) { return vdl::messages::Read_Answer(a); };
    return gmodalis::irreps::Run_Irreps_Dialogue(answer, std::cout, prefix, "smb_file.smb") ? 0 : 1;
  }
  return kit::qt::Run_Program(gmodalis::gui::Windowed_Program, args);
}
