// wqd2k: the windowed refinement program.
#include <string>
#include <vector>

#include "platform/qt/qt_view.hpp"
#include "qd/windowed/main_gui.hpp"
#include "vdl/messages/sink.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  kit::qt::Start();
  qd::windowed::Refinement_Main_Gui(words);
  kit::qt::Stop();
  // Every unit still open (a sequential series' log) is closed on the way out.
  vdl::messages::Stop_Program(vdl::messages::Stop_Normal);
}
