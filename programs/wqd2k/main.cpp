// wqd2k: the windowed refinement program.
#include "platform/kit/qt/program.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/files.hpp"
#include "wqd2k/gui/main_gui.hpp"

int main(int argc, char** argv) {
  // An installed suite finds its data without QUANDREL.
  vdl::strings::Use_Installed_Suite_Folder();
  kit::qt::Program wqd2k{
      "wqd2k",
      "usage: wqd2k [job[.pcr] [data]] [view options]\n"
      "       wqd2k [view options] -- seq|cyc job data first last [flags] [start] [-temp file]\n"
      "  job   the control file job.pcr (without it the run asks for one)\n"
      "  data  the data file of the first pattern; looked for beside the\n"
      "        control file first, then in the current folder\n"
      "  seq   (or cyc) job.pcr refined over the numbered data files from\n"
      "        first to last, as qd2k's series; flags, y or n each, keep the\n"
      "        PRF, HKL, MIC/STR/SIZ, DIS and CALC files of every run; start\n"
      "        is the count to start from; -temp names the file of the\n"
      "        temperatures",
      2, [](const kit::qt::View_Start& start) { return wqd2k::gui::Refinement_Main_Gui(start.arguments); }};
  wqd2k.command_word = wqd2k::gui::Sequential_Word;
  const int status = kit::qt::Run_Program(wqd2k, argc, argv);
  if (status != 0) return status;
  // Every unit still open (a sequential series' log) is closed on the way out.
  vdl::messages::Stop_Program(vdl::messages::Stop_Normal);
}
