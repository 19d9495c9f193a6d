// wqd2k: the windowed refinement program.
#include <string>
#include <vector>

#include "platform/kit/qt/qt_view.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/command_line.hpp"
#include "vdl/strings/files.hpp"
#include "wqd2k/gui/main_gui.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  std::vector<std::string> words(argv + 1, argv + argc);
  if (const auto check = vdl::strings::Check_Options(words); check.asked != vdl::strings::Options_Asked::Run)
    return vdl::strings::Answer_Options(check, "wqd2k",
                                        "usage: wqd2k [job[.pcr] [data]]\n"
                                        "  job   the control file job.pcr (without it the run asks for one)\n"
                                        "  data  the data file of the first pattern; looked for beside the\n"
                                        "        control file first, then in the current folder");
  kit::qt::Start();
  wqd2k::gui::Refinement_Main_Gui(words);
  kit::qt::Stop();
  // Every unit still open (a sequential series' log) is closed on the way out.
  vdl::messages::Stop_Program(vdl::messages::Stop_Normal);
}
