// Fits two PbSO4 reflections of the refinement profile with the plotter's
// embedded constant-wavelength fit, from the window 35.2 to 41.0 degrees:
// the fit peaks are detected there, the set-up dialog varies the
// background and fixes the shifts, and the fit runs; the user's answers
// are played by the kit's scripted view. Prints the refined positions
// beside the reflections of the profile file that lie in the window.
// fit_reflections <pbso4.prf>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/prf_reader.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/peakora.hpp"
#include "plotter/peakfit/setup_dialogs.hpp"
#include "plotter/peaks/detect.hpp"
#include "plotter/profiles/profiles.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fit_reflections pbso4.prf\n");
    return 2;
  }
  namespace en = plotter::engine;
  namespace pr = plotter::profiles;
  namespace sc = kit::scripted;
  en::Init_Configure();
  kit::Use_Resources(&en::Resources());
  if (!kit::WindowOpen("fit", 800, 500, en::Main_Menu)) return 1;
  en::Delete_All_Profiles();
  pr::Plot_Profile_List& list = pr::List();
  std::string message;
  if (!plotter::files::Read_Prf_File(argv[1], list.profiles[1], list.files[1], message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  list.nperfiles = 1;
  list.files[1].file_name = "pbso4.prf";
  en::Plot_State& s = en::State();
  s.plot_xmin = 35.2f, s.plot_xmax = 41.0f;
  // The instrument's Caglioti widths, the mixing refined.
  s.fit.glob = {0.15f, -0.4f, 0.35f, 0.0f, 0.5f, 0.0f};
  s.fit.glob_flag = {0, 0, 0, 0, 1, 0};
  s.fit.cycles = 200;
  sc::Start({sc::Press(1)});
  plotter::peaks::Detect_Fit_Peaks();
  sc::Start({sc::Press(1718), sc::Press(1733), sc::Press(1), sc::Answer_Box(kit::Button::OK)});
  if (!plotter::peakfit::Setup_CWL_Fit()) {
    std::fprintf(stderr, "the set-up was refused\n");
    return 1;
  }
  const int status = plotter::peakfit::Run_Peakora(list.files[1].file_name, list.profiles[1]);
  sc::Stop();
  if (status != 0) return 1;
  const pr::Plot_Profile_File& f = list.files[1];
  std::printf("fitted %d peaks:", f.nrefl);
  for (float p : f.refl_pos) std::printf(" %.3f", p);
  std::printf("\n");
  // Profile 1's reflections were replaced by the peaks: read them again.
  pr::Plot_Profile p;
  pr::Plot_Profile_File reflections;
  plotter::files::Read_Prf_File(argv[1], p, reflections, message);
  bool near = f.nrefl == 2;
  for (float fitted : f.refl_pos) {
    float best = 1e9f;
    for (float r : reflections.refl_pos) best = std::min(best, std::abs(r - fitted));
    near = near && best < 0.02f;
  }
  std::printf("%s\n", near ? "each within 0.02 degrees of a reflection" : "away from the reflections");
  en::Delete_All_Profiles();
  kit::headless::Reset();
  return 0;
}
