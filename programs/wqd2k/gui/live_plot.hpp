#pragma once
// The live plot of the windowed program: one pattern of the job after the
// latest cycle in the plot pane, drawn into an off-screen bitmap that is
// then copied into the pane: observed points (red), the calculated curve
// (black) and the difference (blue) about ymin - 2 margin, a green tick
// under ymin for each reflection, the excluded regions blanked, axes and a
// title with the cycle and Chi2. The main window's zoom changes the ranges
// and draws again through the same routines.
#include <cstdint>
#include <string>
#include <vector>

namespace wqd2k::gui {

struct Live_Plot_Record {
  float xmin = 0.0f, xmax = 0.0f;  // plotted x range, in the pattern's x unit
  float ymin = 0.0f, ymax = 0.0f;  // intensity range of the curves
  float margin = 0.0f;             // 0.08 (ymax - ymin): the height unit below ymin
  bool opened = false;             // set up once
  bool refresh = false;            // set after every job: the next update sets up again
  int bitmap = 0;                  // the bitmap of the last drawing (0 none)
  // The cycle counter at the last update of a run: the cycle the title
  // names, also in a redraw after the run, when the driver has set the
  // counter to the number of cycles asked for (convergence) or past it (a
  // finish request).
  int32_t cycle = 0;
};
inline Live_Plot_Record Live_Plot_State;

// The entry of the run's writers (console::Hooks.Update_Live_Plot): sets the
// plot up at the first call and after a refresh, then draws when n > 0.
void Update_Live_Plot_Gui(int32_t& n);

// The ranges from the data of the pattern to plot.
void Init_Live_Plot_Gui();

// The plot pane cleared, the plot area 0.15 ... 0.85 of it and the plot
// units from the ranges: x from xmin to xmax, y from ymin - 3 margin to
// ymax + margin.
void Set_Plot_Area_Gui();

// Draws the plot into a new bitmap of the pane's size and copies it into
// the pane. calc_complete: YC already holds the background (the zoom and
// the redraws); otherwise the background is added for the drawing. A plot
// with no point in range (xmin not below xmax, or no margin) gets its frame
// and title only.
void Draw_Live_Plot_Gui(bool calc_complete);

// The tick of one reflection: its drawn x and the phase.
struct Bragg_Tick {
  float x = 0.0f;
  int32_t phase = 0;
};
// The ticks of the reflections of pattern p whose position t lies strictly
// inside xmin ... xmax, in reflection order, x shifted by the zero and the
// displacement terms of the pattern's x unit.
std::vector<Bragg_Tick> Bragg_Ticks(int32_t p);
// The height step of the ticks: margin / max(4, NPHASE + 1); phase n's
// tick runs from ymin - n h down to ymin - (n + 2) h.
float Tick_Step();

// The title line of pattern p (without trailing blanks).
std::string Live_Plot_Title(int32_t p);

}  // namespace wqd2k::gui
