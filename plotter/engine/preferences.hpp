#pragma once
// The plotter's preferences (Plot_Preferences), their option lists and the
// preferences file of 59 lines in nine sections. Colours are red + 256 green
// + 65536 blue; option indexes count from 1 in their lists.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plotter::engine {

struct Pref_Profile_Style {
  std::int32_t line_colour = 0;
  std::int32_t line_style = 0;  // -1 none, 0 solid ... 4 dot-dot-dash
  std::int32_t line_pitch = 1;  // 1 ... 5
  std::int32_t marker_colour = 0;
  std::int32_t marker_type = 2;  // option of the marker list
  std::int32_t marker_size = 5;
  bool marker_matches_line = true;
};

struct Pref_Text_Style {
  std::int32_t colour = 0, position = 1, font = 1, style = 1, size = 10;
};
struct Pref_Legend_Style {
  std::int32_t position = 3, font = 1, style = 1, size = 10;
};
struct Pref_Scale_Style {
  std::int32_t colour = 0, format = 0, font = 1, style = 1, size = 12;
};
struct Pref_Curve_Style {
  std::int32_t colour = 0, line_style = 0, pitch = 1, marker_type = 2, marker_size = 5;
};

struct Plot_Preferences {
  struct {
    std::int32_t width = 800, height = 500;
    std::int32_t start_background = 0, start_foreground = 0;
    bool window_flag = true;
  } main_window;
  struct {
    bool always_save_context = false;
    bool use_internal_editor = true;
    std::string suite_directory;                                                                     // 512
    std::string text_editor, web_navigator, pdf_reader, cif_viewer, ps_viewer, compression_program;  // 200
    std::string refinement_program;                                                                  // 30
    std::string console_prefix;                                                                      // 30
  } environment;
  std::array<Pref_Profile_Style, 12> profile_style{};
  struct {
    std::string single_title, multi_title;  // 50
    std::int32_t background = 0, foreground = 0;
    Pref_Text_Style title, label_x, label_y;
    Pref_Legend_Style legend;
    Pref_Scale_Style scale_x, scale_y;
  } graph2d;
  struct {
    Pref_Curve_Style ycalc, ydif;
    std::int32_t reflection_colour = 0, reflection_pitch = 1;
    bool live_reflections = false;
    std::int32_t excluded_colour = 0;
    bool show_excluded = true, excluded_matches_foreground = true, ignore_excluded_at_sides = false,
         hide_negative = true;
  } prf;
  struct {
    std::string title;  // 120
    std::int32_t background = 0, foreground = 0, min_z_colour = 0, max_z_colour = 0;
    // The band count of a custom filled contour (4 ... 20 by fours, the
    // file's "granularity") and the kit's fill granularity (3 ... 50, the
    // dialog's "# Levels").
    std::int32_t type = 1, bands = 20, granularity = 30;
    std::array<std::int32_t, 20> custom_colours{};
  } contour;
  struct {
    std::string title;  // 50
    std::int32_t background = 0;
  } graph3d;
  struct {
    std::string title;  // 50
    std::int32_t background = 0, lattice = 0, min_z_colour = 0, max_z_colour = 0, type = 1;
  } surface3d;
  struct {
    std::int32_t background = 0, foreground = 0;
    bool show_excluded = true;
    std::int32_t excluded_colour = 0;
  } quick_view;
};

// The process-wide record.
Plot_Preferences& Preferences();

// ---- option lists ------------------------------------------------------------
// The entries of a list as the dialog shows them, and the code the drawing
// takes for an option. An option outside its list is held to the nearest end.
enum class Option_List {
  Profile_Line_Style,
  Prf_Line_Style,
  Pitch,
  Marker,
  Font,
  Text_Style,
  Position,
  Y_Label_Position,
  Legend_Position,
  Contour_Type,
  Granularity,
  Surface_Type,
};
const std::vector<std::string>& Option_Texts(Option_List list);
int Clamped_Option(Option_List list, int option);
// Marker codes 0, 221 ... 227; fonts 101 ... 104; text style bits (1 bold,
// 2 italic, 4 underline, 8 opaque); other lists: the option itself.
int Option_Code(Option_List list, int option);
// Positions: 'N', 'L', 'C', 'R'; Y-label positions: "--", "TV", "TR",
// "T9", "CV", "CR", "C9", "BV", "BR", "B9".
std::string Position_Code(Option_List list, int option);

// Holds every option index, width and size of the record to its list or
// range (a file may hold any number there).
void Clamp_Options(Plot_Preferences& p);

// ---- the file -------------------------------------------------------------------
// Reads the file into Preferences(): true when all 59 lines were read; on
// failure message names the section and the fields read before keep their
// new values. The options read are held to their lists either way.
bool Read_Preferences(const std::string& path, std::string& message);
// Writes the record to path through a temporary renamed over it; false with
// "Unable to write setting file".
bool Write_Preferences_To(const std::string& path, std::string& message);
// The 59 lines of the file for the record.
std::vector<std::string> Preferences_Lines(const Plot_Preferences& p);

}  // namespace plotter::engine
