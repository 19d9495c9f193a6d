// The preferences record, its option lists and its file.
#include "plotter/engine/preferences.hpp"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "platform/kit/saves.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace plotter::engine {

Plot_Preferences& Preferences() {
  static Plot_Preferences p;
  return p;
}

// ---- option lists ---------------------------------------------------------------

const std::vector<std::string>& Option_Texts(Option_List list) {
  static const std::vector<std::vector<std::string>> texts = {
      {"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"},
      {"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"},
      {"1", "2", "3", "4", "5"},
      {"-none-", "circle", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6"},
      {"Courier", "Helvetica/Arial", "Times Roman", "Symbol"},
      {"Normal", "Bold", "Italic", "Underline", "Opaque", "B+I", "B+I+U", "I+U", "B+U"},
      {"-none-", "Left", "Centre", "Right"},
      {"-none-", "Top/Vert", "Top/Rot-", "Top/Rot+", "Cent/Vert", "Cent/Rot-", "Cent/Rot+", "Bott/Vert",
       "Bott/Rot-", "Bott/Rot+"},
      {"No leyend", "In left", "In right", "Out right"},
      {"Line base - fine", "Line base - gross", "Fill base - granulated", "Fill base - smooth",
       "Fill custom - granulated"},
      {"4", "8", "12", "16", "20"},
      {"Graduated contouring, smooth shading", "Uniform colour", "Graduated colour", "Variable"},
  };
  return texts[static_cast<std::size_t>(list)];
}

int Clamped_Option(Option_List list, int option) {
  return std::clamp(option, 1, static_cast<int>(Option_Texts(list).size()));
}

int Option_Code(Option_List list, int option) {
  const int k = Clamped_Option(list, option);
  switch (list) {
    case Option_List::Marker: return k == 1 ? 0 : 219 + k;
    case Option_List::Font: return 100 + k;
    case Option_List::Text_Style: {
      constexpr int bits[] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
      return bits[k - 1];
    }
    default: return k;
  }
}

std::string Position_Code(Option_List list, int option) {
  const int k = Clamped_Option(list, option);
  if (list == Option_List::Y_Label_Position) {
    static const char* codes[] = {"--", "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
    return codes[k - 1];
  }
  return std::string(1, "NLCR"[std::min(k, 4) - 1]);
}

void Clamp_Options(Plot_Preferences& p) {
  auto hold = [](std::int32_t& v, int lo, int hi) { v = std::clamp(v, lo, hi); };
  for (Pref_Profile_Style& s : p.profile_style) {
    hold(s.line_style, -1, 4);
    hold(s.line_pitch, 1, 5);
    hold(s.marker_type, 1, 8);
    hold(s.marker_size, 1, 30);
  }
  auto& g = p.graph2d;
  for (Pref_Text_Style* t : {&g.title, &g.label_x, &g.label_y}) {
    hold(t->position, 1, t == &g.label_y ? 10 : 4);
    hold(t->font, 1, 4);
    hold(t->style, 1, 9);
    if (t == &g.title)
      hold(t->size, 10, 60);
    else
      hold(t->size, 1, 40);
  }
  hold(g.legend.position, 1, 4);
  hold(g.legend.font, 1, 4);
  hold(g.legend.style, 1, 9);
  hold(g.legend.size, 1, 30);
  for (Pref_Scale_Style* t : {&g.scale_x, &g.scale_y}) {
    hold(t->font, 1, 4);
    hold(t->style, 1, 9);
    hold(t->size, 1, 30);
  }
  for (Pref_Curve_Style* c : {&p.prf.ycalc, &p.prf.ydif}) {
    hold(c->line_style, 0, 4);
    hold(c->pitch, 1, 5);
    hold(c->marker_type, 1, 8);
    hold(c->marker_size, 1, 30);
  }
  hold(p.prf.reflection_pitch, 1, 5);
  hold(p.contour.type, 1, 5);
  hold(p.contour.bands, 4, 20);
  p.contour.bands -= p.contour.bands % 4;
  hold(p.contour.granularity, 3, 50);
  hold(p.surface3d.type, 1, 4);
}

// ---- the file ---------------------------------------------------------------------

namespace {

const char* const Section_Titles[] = {
    "<-- Main window Preferences -->",   "<-- Environment Preferences -->",
    "<-- Profile Data Preferences -->",  "<-- Graph 2D Preferences -->",
    "<-- Preferences Profile PRF-->",    "<-- Graph 2D Contour Preferences -->",
    "<-- Graph 3D Preferences -->",      "<-- Graph 3D Surface Preferences -->",
    "<-- QuickView PRF Preferences -->",
};

std::string Line(std::string_view format, std::initializer_list<records::Item> items) {
  return records::Formatted_Text(format, items);
}

}  // namespace

std::vector<std::string> Preferences_Lines(const Plot_Preferences& p) {
  std::vector<std::string> out;
  const auto& m = p.main_window;
  const auto& e = p.environment;
  const auto& g = p.graph2d;
  out.push_back("<<<<< Preferences setting file (do not edit and modify) >>>>>");
  out.push_back("Spectrel-2006 Version: 0.50 June 2013");
  out.push_back(Section_Titles[0]);
  out.push_back(
      Line("(2i5,2i10,l3)", {m.width, m.height, m.start_background, m.start_foreground, m.window_flag}));
  out.push_back(Section_Titles[1]);
  out.push_back(Line("(2l3)", {e.always_save_context, e.use_internal_editor}));
  out.push_back(vdl::Trimmed(e.suite_directory, vdl::Trim::Both));
  for (const std::string* t :
       {&e.text_editor, &e.web_navigator, &e.pdf_reader, &e.cif_viewer, &e.ps_viewer, &e.compression_program})
    out.push_back(vdl::Padded(*t, 200));
  out.push_back(vdl::Trimmed(e.refinement_program, vdl::Trim::Both));
  out.push_back(vdl::Trimmed(e.console_prefix, vdl::Trim::Both));
  out.push_back(Section_Titles[2]);
  for (const Pref_Profile_Style& s : p.profile_style)
    out.push_back(Line("(6i10,l3)", {s.line_colour, s.line_style, s.line_pitch, s.marker_colour,
                                     s.marker_type, s.marker_size, s.marker_matches_line}));
  out.push_back(Section_Titles[3]);
  out.push_back(vdl::Padded(g.single_title, 50));
  out.push_back(vdl::Padded(g.multi_title, 50));
  out.push_back(Line("(3i10,l3)", {g.background, g.foreground, p.prf.excluded_colour, p.prf.show_excluded}));
  for (const Pref_Text_Style* t : {&g.title, &g.label_x, &g.label_y})
    out.push_back(Line("(5i10)", {t->colour, t->position, t->font, t->style, t->size}));
  out.push_back(Line("(4i10)", {g.legend.position, g.legend.font, g.legend.style, g.legend.size}));
  for (const Pref_Scale_Style* t : {&g.scale_x, &g.scale_y})
    out.push_back(Line("(5i10)", {t->colour, t->format, t->font, t->style, t->size}));
  out.push_back(Section_Titles[4]);
  for (const Pref_Curve_Style* c : {&p.prf.ycalc, &p.prf.ydif})
    out.push_back(Line("(5i10)", {c->colour, c->line_style, c->pitch, c->marker_type, c->marker_size}));
  out.push_back(Line("(2i10,l3)", {p.prf.reflection_colour, p.prf.reflection_pitch, p.prf.live_reflections}));
  out.push_back(Line("(i10,4l3)", {p.prf.excluded_colour, p.prf.show_excluded, p.prf.ignore_excluded_at_sides,
                                   p.prf.excluded_matches_foreground, p.prf.hide_negative}));
  out.push_back(Section_Titles[5]);
  out.push_back(vdl::Padded(p.contour.title, 120));
  out.push_back(Line("(4i10)", {p.contour.background, p.contour.foreground, p.contour.min_z_colour,
                                p.contour.max_z_colour}));
  out.push_back(Line("(3i10)", {p.contour.type, p.contour.bands, p.contour.granularity}));
  std::vector<records::Item> colours(p.contour.custom_colours.begin(), p.contour.custom_colours.end());
  out.push_back(records::Formatted_Text("(20i10)", colours));
  out.push_back(Section_Titles[6]);
  out.push_back(vdl::Padded(p.graph3d.title, 50));
  out.push_back(Line("(i10)", {p.graph3d.background}));
  out.push_back(Section_Titles[7]);
  out.push_back(vdl::Padded(p.surface3d.title, 50));
  out.push_back(Line("(4i10)", {p.surface3d.background, p.surface3d.lattice, p.surface3d.min_z_colour,
                                p.surface3d.max_z_colour}));
  out.push_back(Line("(i10)", {p.surface3d.type}));
  out.push_back(Section_Titles[8]);
  out.push_back(Line("(2i10)", {p.quick_view.background, p.quick_view.foreground}));
  out.push_back(Line("(l3)", {p.quick_view.show_excluded}));
  out.push_back(Line("(i10)", {p.quick_view.excluded_colour}));
  return out;
}

bool Write_Preferences_To(const std::string& path, std::string& message) {
  // As every settings file: through a temporary and a rename, a link in
  // its place replaced (never written through), the line ends of the file
  // as it was.
  kit::Text_File as_read;
  (void)kit::Read_Text_File(path, as_read);
  std::string error;
  const kit::Saved saved = kit::Save_Settings_File(
      as_read, path, Preferences_Lines(Preferences()),
      {.what = "preferences file", .title = "Preferences", .why = ""}, error);
  if (saved == kit::Saved::Written) return true;
  message = "Unable to write setting file: " +
            (saved == kit::Saved::Failed ? error : path + " was left as another program wrote it");
  return false;
}

namespace {

// The lines of the file, read one at a time; a step back takes a line again.
struct Line_Reader {
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::size_t tried = 0;  // the line read last or sought past the end, from 1
  bool Next(std::string& line) {
    tried = at + 1;
    if (at >= lines.size()) return false;
    line = lines[at++];
    return true;
  }
  void Back() { --at; }
  // A read of the next line by a format: false when there is none or a
  // field does not convert.
  bool Read(std::string_view format, std::initializer_list<records::Target> targets) {
    std::string line;
    if (!Next(line)) return false;
    return records::Read_Formatted(format, line, targets) == records::Ok;
  }
  bool Text(std::string& field, std::size_t length) {
    std::string line;
    if (!Next(line)) return false;
    field = vdl::Fit(line, length);
    return true;
  }
};

}  // namespace

namespace {

bool Read_Lines(const std::string& path, std::string& message) {
  Line_Reader r;
  const std::string file = vdl::Trimmed(path, vdl::Trim::Both);
  // Read whole through the records: a folder, a pipe or a device is
  // refused, and a read the system fails is no end of the file.
  if (records::Read_Text_Lines(file, r.lines) != records::Ok) {
    message = "Unable to read setting file " + file;
    return false;
  }
  Plot_Preferences& p = Preferences();
  auto& m = p.main_window;
  auto& e = p.environment;
  auto& g = p.graph2d;
  std::string scratch;
  // The message names the line at fault and the file.
  auto fail = [&](const char* text) {
    const std::string where = r.tried > r.lines.size() ? "the file ends before line " : "line ";
    message = std::string(text) + " (" + where + std::to_string(r.tried) + " of " + file + ")";
    return false;
  };
  if (!r.Text(scratch, 100)) return fail("Error reading line 1 of header");
  if (!r.Text(scratch, 100)) return fail("Error reading line 2 of header");
  if (!r.Text(scratch, 100)) return fail("Error reading line 1 of main window preferences values");
  if (!r.Read("(2i5,2i10,l3)", {m.width, m.height, m.start_background, m.start_foreground, m.window_flag}))
    return fail("Error reading main window preferences values");
  if (!r.Text(scratch, 100)) return fail("Error reading title section environment");
  r.Read("(2l3)", {e.always_save_context, e.use_internal_editor});
  r.Text(e.suite_directory, 512);
  for (std::string* t : {&e.text_editor, &e.web_navigator, &e.pdf_reader, &e.cif_viewer, &e.ps_viewer})
    r.Text(*t, 200);
  if (!r.Text(e.compression_program, 200)) return fail("Error reading enviroment preferences values");
  // The refinement program and the console prefix may be missing.
  if (!r.Next(scratch)) return fail("Error reading enviroment preferences values");
  if (scratch.find("qd2k") != std::string::npos)
    e.refinement_program = vdl::Fit(scratch, 30);
  else
    r.Back();
  if (!r.Next(scratch)) return fail("Error reading enviroment preferences values");
  if (scratch.find('<') != std::string::npos)
    r.Back();
  else if (!vdl::Used(scratch).empty())
    e.console_prefix = vdl::Fit(scratch, 30);
  if (!r.Text(scratch, 100)) return fail("Error reading title section profiles data");
  for (Pref_Profile_Style& s : p.profile_style)
    if (!r.Read("(6i10,l3)", {s.line_colour, s.line_style, s.line_pitch, s.marker_colour, s.marker_type,
                              s.marker_size, s.marker_matches_line}))
      return fail("Error reading setting of profiles data");
  if (!r.Text(scratch, 100)) return fail("Error reading title section graphic 2D");
  r.Text(g.single_title, 50);
  r.Text(g.multi_title, 50);
  r.Read("(3i10,l3)", {g.background, g.foreground, p.prf.excluded_colour, p.prf.show_excluded});
  for (Pref_Text_Style* t : {&g.title, &g.label_x, &g.label_y})
    r.Read("(5i10)", {t->colour, t->position, t->font, t->style, t->size});
  r.Read("(4i10)", {g.legend.position, g.legend.font, g.legend.style, g.legend.size});
  r.Read("(5i10)", {g.scale_x.colour, g.scale_x.format, g.scale_x.font, g.scale_x.style, g.scale_x.size});
  if (!r.Read("(5i10)",
              {g.scale_y.colour, g.scale_y.format, g.scale_y.font, g.scale_y.style, g.scale_y.size}))
    return fail("Error reading graphic 2D preferences values");
  r.Text(scratch, 100);
  for (Pref_Curve_Style* c : {&p.prf.ycalc, &p.prf.ydif})
    r.Read("(5i10)", {c->colour, c->line_style, c->pitch, c->marker_type, c->marker_size});
  r.Read("(2i10,l3)", {p.prf.reflection_colour, p.prf.reflection_pitch, p.prf.live_reflections});
  if (!r.Read("(i10,4l3)", {p.prf.excluded_colour, p.prf.show_excluded, p.prf.ignore_excluded_at_sides,
                            p.prf.excluded_matches_foreground, p.prf.hide_negative}))
    return fail("Error reading PRF preferences values");
  r.Text(scratch, 100);
  r.Text(p.contour.title, 120);
  r.Read("(4i10)",
         {p.contour.background, p.contour.foreground, p.contour.min_z_colour, p.contour.max_z_colour});
  r.Read("(3i10)", {p.contour.type, p.contour.bands, p.contour.granularity});
  {
    std::string line;
    std::vector<records::Target> targets(p.contour.custom_colours.begin(), p.contour.custom_colours.end());
    if (!r.Next(line) || records::Read_Formatted("(20i10)", line, targets) != records::Ok)
      return fail("Error reading graphic 2D contour preferences values");
  }
  r.Text(scratch, 100);
  r.Text(p.graph3d.title, 50);
  if (!r.Read("(i10)", {p.graph3d.background})) return fail("Error reading graphic 3D preferences values");
  r.Text(scratch, 100);
  r.Text(p.surface3d.title, 50);
  r.Read("(4i10)",
         {p.surface3d.background, p.surface3d.lattice, p.surface3d.min_z_colour, p.surface3d.max_z_colour});
  if (!r.Read("(i10)", {p.surface3d.type}))
    return fail("Error reading graphic 3D Surface preferences values");
  r.Text(scratch, 100);
  r.Read("(2i10)", {p.quick_view.background, p.quick_view.foreground});
  r.Read("(l3)", {p.quick_view.show_excluded});
  if (!r.Read("(i10)", {p.quick_view.excluded_colour}))
    return fail("Error reading QuickView preferences values");
  return true;
}

}  // namespace

bool Read_Preferences(const std::string& path, std::string& message) {
  const bool ok = Read_Lines(path, message);
  Clamp_Options(Preferences());
  return ok;
}

}  // namespace plotter::engine
