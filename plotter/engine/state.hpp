#pragma once
// The drawing state of the plotter's main window (Plot_State), its plot
// modes and calculation sub-modes, and the resets that bring the window back
// to its empty state. A mode switch changes the mode, the enabled entries of
// the main menu, the toolbars, the mouse messages reported, the cursor and
// the mode shown in the status bar; it draws nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plotter::engine {

// The plot modes, as plot_mode holds them.
inline constexpr const char* Mode_None = "none";
inline constexpr const char* Mode_Single = "single";
inline constexpr const char* Mode_Multi = "multi";
inline constexpr const char* Mode_Calculation = "calculation";
inline constexpr const char* Mode_Contour = "graph2dcontour";
inline constexpr const char* Mode_3D = "graph3d";
inline constexpr const char* Mode_3D_Surface = "graph3dsurf";

// Calculation sub-modes.
inline constexpr int Calc_None = 0;
inline constexpr int Calc_Profile_Fit = 1;
inline constexpr int Calc_Peaks = 2;
inline constexpr int Calc_Background = 3;
inline constexpr int Calc_Hkl_Gen = 4;

// Toolbars: the main toolbars of the empty window, of one profile and of
// several, and the navigation toolbar (0: none shown).
inline constexpr int Toolbar_Empty = 30101;
inline constexpr int Toolbar_Single = 30102;
inline constexpr int Toolbar_Multi = 30103;
inline constexpr int Toolbar_Navigation = 30104;

// The phases whose tick rows are laid out (a profile file holds at most so
// many).
inline constexpr int Max_Tick_Phases = 16;

struct Detected_Peak {
  float x = 0, height = 0, third = 0;
};
struct Point {
  float x = 0, y = 0;
};

// One peak of the embedded profile fit. The shifts are the constant-
// wavelength FWHM and eta shifts, or the time-of-flight sigma, alpha, beta
// and eta shifts; flags are those of position, intensity and the shifts
// (1 refined, 0 fixed).
struct Fit_Peak {
  std::string label;  // 10
  float position = 0, height = 0;
  bool defined = false;
  // The left half-maximum point (constant wavelength), or the alpha and
  // beta shifts (time of flight).
  Point half_width;
  float shf_width = 0, shf_eta = 0;
  bool half_width_defined = false;
  std::int32_t in_use = 1;  // > 0: the peak takes part in the fit
  std::array<std::int32_t, 6> flags{1, 1, 1, 1, 0, 0};
};

inline constexpr int Max_Fit_Peaks = 300;

// The starting values of the embedded fits (the fields of the fit that
// does not run are kept as they are).
struct Profile_Fit_State {
  int cycles = 30;
  float d_to_tof = 0;
  int npeaks = 0;
  std::string title;  // 150
  int nbac = 0;
  std::array<float, 2> lambda{};  // lambda1, lambda2
  float ka_ratio = 0;
  std::int32_t ka_ratio_flag = 0;
  std::array<float, 2> asym{};  // S_L, D_L
  std::array<std::int32_t, 2> asym_flag{};
  // CW: U, V, W, Z, Eta0, X; TOF: alpha, beta, Sig-2, Sig-1, Sig-0, eta.
  std::array<float, 6> glob{};
  std::array<std::int32_t, 6> glob_flag{};
  std::vector<std::int32_t> bac_flag = std::vector<std::int32_t>(Max_Fit_Peaks);
  int wave_mode = 0;  // 0 one wavelength, 1 (or 3) the K-alpha doublet
  bool pik_read = false;
  std::vector<Fit_Peak> peaks = std::vector<Fit_Peak>(Max_Fit_Peaks);
  Point line1, line2;  // the two ends of the straight background line
  bool line1_defined = false, line2_defined = false;
  bool done = false;
};

struct Plot_State {
  std::string plot_mode = Mode_None;  // 20
  int calc_mode = Calc_None;
  int move_mode = 0;
  std::string xspace = "----";  // 20
  float plot_xmin = 0, plot_xmax = 0, plot_ymin = 0, plot_ymax = 0;
  float data_xmin = 0, data_xmax = 0, data_ymin = 0, data_ymax = 0;
  float prf_ymin = 0, diff_offset = 0, tick_zone = 0, tick_step = 0;
  std::array<float, 16> tick_top{}, tick_bottom{};
  int nphases = 0;
  int first_pattern = 1, last_pattern = 0;
  int plot_bitmap = 0;
  std::string xtitle, ytitle;  // 40 each
  bool prf_mode = false;
  bool mixed_xspace = false;
  bool centre_cross = false;
  bool show_calc = true, show_diff = true, show_bgr = false, show_refl = true;
  int window_id = 0;
  bool qv_open = false;
  bool hklgen_open = false, clipboard_open = false;
  float shift_x = 0, shift_y = 0;
  // The spectral-line markers at the pointer: on, and which of K-alpha1,
  // K-alpha2, K-beta and L-alpha1 (W) are shown.
  bool spectral_lines_on = false;
  std::array<bool, 4> line_shown{};
  float drawn_xmin = 0, drawn_xmax = 0, drawn_ymin = 0, drawn_ymax = 0;
  float view_rotation = 0, view_elevation = 22;
  // The overlays of the calculation sub-modes.
  std::vector<Detected_Peak> peaks;
  std::vector<Point> background_points;
  std::vector<std::array<float, 10>> generated_reflections;  // x and intensity first
  std::vector<std::string> generated_labels;                 // " h k l", one per reflection
  // The editing flags of peak detection and background: insert and delete
  // a peak, insert and delete a background point.
  bool insert_peak = false, delete_peak = false, insert_point = false, delete_point = false;
  // The toolbars shown (0 none).
  int main_toolbar = Toolbar_Empty;
  int second_toolbar = 0;
  Profile_Fit_State fit;
  // A file the session was to write could not be written (said in a box):
  // the session then ends with status 1.
  bool unwritten = false;
};

// The process-wide state.
Plot_State& State();

// Mode switches. Set_Mode_Single clears the profile fit unless keep_fit is
// given (its value does not count).
void Set_Mode_Single(const bool* keep_fit = nullptr);
void Set_Mode_Multi();
void Set_Mode_Graph2DContour();
void Set_Mode_Graph3D();
void Set_Mode_Graph3DSurf();
void Set_Mode_Calculation(int sub_mode);
// Set_Mode_Calculation(0), then the empty window: mode "none" with its
// menus and toolbar; the profile records are not touched.
void Reset_Menu_State();
// Clears every loaded profile and the per-profile state; the mode, menus and
// picture stay (callers follow with Reset_Menu_State and a redraw).
void Delete_All_Profiles();
void Reset_Profile_Fit_State();
// What the fit's range (its line's ends, both set) holds, in ascending
// position: the selected peaks, and the background points with the line's
// ends first and last.
std::vector<Detected_Peak> Peaks_In_Fit_Range();
std::vector<Point> Background_In_Fit_Range();

// Whether plot_mode is the mode (blank-padded comparison).
bool In_Mode(const char* mode);

}  // namespace plotter::engine
