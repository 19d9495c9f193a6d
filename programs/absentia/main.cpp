// absentia: proposes the space groups compatible with the systematic
// absences of a reflection list.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "absentia/model/model.hpp"

int main(int argc, char** argv) {
  namespace m = absentia::model;
  m::Init_Run_Settings();
  if (argc > 1) {
    const std::string folder = m::Take_Command_Argument(argv[1]);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      std::fprintf(stderr, "absentia: cannot enter the folder %s\n", folder.c_str());
      return 1;
    }
    m::Read_Input_Data();
  }
  int status = 0;
  if (m::Settings.Error == 0 && !m::Settings.Input_File.empty())
    status = m::Select_Space_Groups() < 0 ? 1 : 0;
  for (const auto& line : m::Screen) std::printf("%s\n", line.c_str());
  for (const auto& msg : m::Messages) std::fprintf(stderr, "%s\n", msg.text.c_str());
  return m::Settings.Error != 0 ? 1 : status;
}
