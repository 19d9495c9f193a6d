// The preferences dialog and its environment page.
#include "plotter/operations/preferences_dialog.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/operations/internal.hpp"
#include "plotter/profiles/profiles.hpp"
#include "vdl/common/text.hpp"

namespace plotter::operations {

namespace {

namespace en = plotter::engine;

constexpr int Tabs = 1075;
constexpr int Environment = 118;

// The colours and choices of the plot pages while the dialog is open; Apply
// takes them into the record.
struct Working_Copy {
  // The order is fixed by position: Paint_Swatches, Plot_Page_Button and Apply_Plot_Pages all
  // index these four colours by number.
  std::array<int, 4> contour{}, surface{};  // background, foreground (lattice), min Z, max Z
  // bands is a multiple of 4 from 4 to 20; Fill_Plot_Pages and Plot_Page_Change both keep it so,
  // and the level buttons and Palette_A count on it.
  int contour_type = 1, bands = 20, surface_type = 1, background_3d = 0;
  // Always twenty colours, of which the first bands are in use. The rest keep their values when
  // fewer bands are chosen.
  std::array<std::int32_t, 20> custom{};
  std::array<int, 2> quick_view{};
  // Graphic 2D: background, foreground and the colours of the title, label
  // X, label Y, scale X and scale Y.
  std::array<int, 7> graph2d{};
  // Runs parallel to en::Profile_Rows: style k belongs to the controls of row k.
  std::array<en::Pref_Profile_Style, 12> profile_style{};
  decltype(en::Plot_Preferences::prf) prf{};
};
// Shared by all the functions below. Fill_Pages loads it whenever the dialog opens, so colours
// chosen but not applied are dropped when the dialog closes.
Working_Copy work;

constexpr int Page_2D = 111, Page_Profiles = 116, Page_Prf = 117;
// Swatches and buttons follow the order of Working_Copy::graph2d: entry 1 of each, 1058 and 1060,
// belongs to the foreground.
constexpr int Graph2d_Swatches[] = {1057, 1058, 1077, 1083, 1292, 1095, 1101};
constexpr int Graph2d_Buttons[] = {1059, 1060, 1078, 1084, 1090, 1096, 1102};
constexpr int All_Style = 1189, All_Pitch = 1190, All_Type = 1193;

// Record colours are red + 256 green + 65536 blue; the kit's 0xRRGGBB.
int Kit_Colour(int c) { return ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255); }
// The inverse of Kit_Colour: red and blue change places and green stays. Pure red is 0xFF0000 for
// the kit and 255 in the record.
int Record_Colour(int k) { return ((k >> 16) & 255) | (k & 0xFF00) | ((k & 255) << 16); }

// Leaves page selected. A caller that goes on with fields of another page has to select that page
// again.
void Swatch(int page, int field, int colour) {
  kit::WDialogSelect(page);
  kit::WDialogColour(field, -1, Kit_Colour(colour));
}

// 0xC0C0C0, which reads the same in both colour layouts as all three parts are equal.
constexpr int Grey = 192 + 256 * 192 + 65536 * 192;

// Repaints every swatch from the working copy, not from the preferences, so it shows choices not
// yet applied. It walks through all the plot pages and ends with the preferences dialog selected.
void Paint_Swatches() {
  for (int k = 0; k < 4; ++k) {
    Swatch(125, 1273 + k, work.contour[static_cast<std::size_t>(k)]);
    Swatch(114, 1061 + k, work.surface[static_cast<std::size_t>(k)]);
  }
  // With 8 bands the swatches 1444 to 1451 show their colours and 1452 to 1463 are grey.
  for (int i = 0; i < 20; ++i)
    Swatch(125, 1444 + i, i < work.bands ? work.custom[static_cast<std::size_t>(i)] : Grey);
  Swatch(112, 1073, work.background_3d);
  Swatch(113, 1069, work.quick_view[0]);
  Swatch(113, 1070, work.quick_view[1]);
  for (std::size_t k = 0; k < work.graph2d.size(); ++k) Swatch(Page_2D, Graph2d_Swatches[k], work.graph2d[k]);
  for (std::size_t k = 0; k < en::Profile_Rows.size(); ++k) {
    Swatch(Page_Profiles, en::Profile_Rows[k].line_swatch, work.profile_style[k].line_colour);
    Swatch(Page_Profiles, en::Profile_Rows[k].marker_swatch, work.profile_style[k].marker_colour);
  }
  Swatch(Page_Prf, 1251, work.prf.ycalc.colour);
  Swatch(Page_Prf, 1250, work.prf.ydif.colour);
  Swatch(Page_Prf, 1252, work.prf.reflection_colour);
  Swatch(Page_Prf, 1399, work.prf.excluded_colour);
  kit::WDialogSelect(en::Dialog_Preferences);
}

// A colour chooser on one working colour; true when confirmed.
bool Choose_Colour(int& colour) {
  // The colour is converted for the chooser and back again. A cancelled chooser leaves the
  // caller's colour untouched.
  int k = Kit_Colour(colour);
  kit::WSelectColour(k);
  if (kit::WInfoCommonDialog() != kit::Common_OK) return false;
  colour = Record_Colour(k);
  return true;
}

// A combo of the selected page offering the first entries of a list (never
// fewer than its option needs, so that the option is shown).
void Put_Combo(int field, const std::vector<std::string>& list, int offered, int option) {
  // Offering 4 entries with option 6 from a list of 9 puts 6 in the combo. The list must hold at
  // least one entry, since the clamp needs its upper bound to be no less than 1.
  const auto n = static_cast<std::size_t>(
      std::clamp(std::max(offered, option), 1, static_cast<int>(list.size())));
  kit::WDialogPutOptions(field, std::vector<std::string>(list.begin(), list.begin() + static_cast<long>(n)));
  kit::WDialogPutOption(field, option);
}
void Put_Combo(int field, en::Option_List list, int offered, int option) {
  Put_Combo(field, en::Option_Texts(list), offered, option);
}
// The extra first entry moves all the others down by one, so option 2 of such a combo is option 1
// of the plain list. Profiles_Change takes this shift off again.
std::vector<std::string> With_No_Change(const char* first, en::Option_List list) {
  std::vector<std::string> entries = {first};
  for (const std::string& e : en::Option_Texts(list)) entries.push_back(e);
  return entries;
}
// Gives 1, the first entry, should the kit store nothing for the field. Profiles_Change relies on
// a harmless default, since it reads the option before it knows whether the field is its own.
int Option(int field) {
  int option = 1;
  kit::WDialogGetMenu(field, option);
  return option;
}
int Integer(int field) {
  int value = 0;
  kit::WDialogGetInteger(field, value);
  return value;
}
bool Ticked(int field) {
  bool ticked = false;
  kit::WDialogGetCheckBox(field, ticked);
  return ticked;
}
int Field_State(bool enabled) { return enabled ? kit::Field_Enabled : kit::Field_Disabled; }

// ---- Graphic 2D -------------------------------------------------------------

struct Text_Fields_2D {
  // The four control numbers of one text and the list its position combo offers. One table serves
  // both filling and applying, so the two cannot use different controls.
  int position, font, style, size;
  en::Option_List positions;
};
constexpr Text_Fields_2D Title_2D{1080, 1079, 1081, 1088, en::Option_List::Position},
    Label_X{1085, 1086, 1087, 1296, en::Option_List::Position},
    Label_Y{1091, 1092, 1093, 1298, en::Option_List::Y_Label_Position},
    Legend{1302, 1303, 1295, 1297, en::Option_List::Legend_Position};
// In the order of Text_Fields_2D: position, font, style, size. The scales use only the last three.
constexpr int Scale_X[] = {1098, 1294, 1099, 1100}, Scale_Y[] = {1103, 1104, 1105, 1304};

void Fill_Graph2D() {
  const auto& g = en::Preferences().graph2d;
  // The order must be that of Graph2d_Swatches and Graph2d_Buttons, as the three are walked with
  // one index.
  work.graph2d = {g.background,     g.foreground,     g.title.colour,  g.label_x.colour,
                  g.label_y.colour, g.scale_x.colour, g.scale_y.colour};
  kit::WDialogSelect(Page_2D);
  kit::WDialogPutString(1301, vdl::Trimmed(g.single_title, vdl::Trim::Trailing));
  kit::WDialogPutString(1283, vdl::Trimmed(g.multi_title, vdl::Trim::Trailing));
  // The position list is offered whole, while fonts are held to four and text styles to nine
  // unless the stored option is higher.
  const auto put = [](const Text_Fields_2D& f, int position, int font, int style, int size) {
    Put_Combo(f.position, f.positions, static_cast<int>(en::Option_Texts(f.positions).size()), position);
    Put_Combo(f.font, en::Option_List::Font, 4, font);
    Put_Combo(f.style, en::Option_List::Text_Style, 9, style);
    kit::WDialogPutInteger(f.size, size);
  };
  put(Title_2D, g.title.position, g.title.font, g.title.style, g.title.size);
  put(Label_X, g.label_x.position, g.label_x.font, g.label_x.style, g.label_x.size);
  put(Label_Y, g.label_y.position, g.label_y.font, g.label_y.style, g.label_y.size);
  put(Legend, g.legend.position, g.legend.font, g.legend.style, g.legend.size);
  for (const auto& [fields, scale] : {std::pair{Scale_X, &g.scale_x}, std::pair{Scale_Y, &g.scale_y}}) {
    // A scale has no position to choose, so its first combo is emptied and disabled. Apply_Graph2D
    // does not read it back.
    kit::WDialogPutOptions(fields[0], {});
    kit::WDialogFieldState(fields[0], kit::Field_Disabled);
    Put_Combo(fields[1], en::Option_List::Font, 4, scale->font);
    Put_Combo(fields[2], en::Option_List::Text_Style, 9, scale->style);
    kit::WDialogPutInteger(fields[3], scale->size);
  }
}

void Apply_Graph2D() {
  auto& g = en::Preferences().graph2d;
  kit::WDialogSelect(Page_2D);
  kit::WDialogGetKeptString(1301, g.single_title, 50, "title of a single pattern", "the preferences file");
  kit::WDialogGetKeptString(1283, g.multi_title, 50, "title of several patterns", "the preferences file");
  // Colours come from the working copy because the swatches only display them. Texts, options and
  // sizes are read straight from the controls.
  g.background = work.graph2d[0], g.foreground = work.graph2d[1];
  const auto get = [](const Text_Fields_2D& f, std::int32_t& position, std::int32_t& font,
                      std::int32_t& style, std::int32_t& size) {
    position = Option(f.position), font = Option(f.font), style = Option(f.style), size = Integer(f.size);
  };
  get(Title_2D, g.title.position, g.title.font, g.title.style, g.title.size);
  get(Label_X, g.label_x.position, g.label_x.font, g.label_x.style, g.label_x.size);
  get(Label_Y, g.label_y.position, g.label_y.font, g.label_y.style, g.label_y.size);
  get(Legend, g.legend.position, g.legend.font, g.legend.style, g.legend.size);
  g.title.colour = work.graph2d[2], g.label_x.colour = work.graph2d[3], g.label_y.colour = work.graph2d[4];
  // fields[0] is skipped here because Fill_Graph2D left that combo empty.
  for (const auto& [fields, scale] : {std::pair{Scale_X, &g.scale_x}, std::pair{Scale_Y, &g.scale_y}})
    scale->font = Option(fields[1]), scale->style = Option(fields[2]), scale->size = Integer(fields[3]);
  g.scale_x.colour = work.graph2d[5], g.scale_y.colour = work.graph2d[6];
}

// ---- Profiles Data ----------------------------------------------------------

void Put_Row_Style(std::size_t k, int offered) {
  // Line styles start at -1 and combo options at 1, hence the + 2: style -1 is option 1 and style
  // 0 is option 2.
  Put_Combo(en::Profile_Rows[k].style, en::Option_List::Profile_Line_Style, offered,
            work.profile_style[k].line_style + 2);
}

// While a marker matches its line, its own colour button is disabled and it takes the line's
// colour. Its earlier colour is not kept, so unticking the box leaves it with the line's colour
// until another is chosen.
void Match_Row(std::size_t k) {
  en::Pref_Profile_Style& st = work.profile_style[k];
  kit::WDialogFieldState(en::Profile_Rows[k].marker_button, Field_State(!st.marker_matches_line));
  if (st.marker_matches_line) st.marker_colour = st.line_colour;
}

void Fill_Profiles() {
  const auto& styles = en::Preferences().profile_style;
  // The working copy is taken first, because Put_Row_Style and Match_Row read the row from it.
  work.profile_style = styles;
  kit::WDialogSelect(Page_Profiles);
  for (std::size_t k = 0; k < en::Profile_Rows.size(); ++k) {
    const en::Profile_Row& r = en::Profile_Rows[k];
    const en::Pref_Profile_Style& st = work.profile_style[k];
    Put_Row_Style(k, 5);
    Put_Combo(r.pitch, en::Option_List::Pitch, 5, st.line_pitch);
    // Style -1 disables the pitch combo of the row. Profiles_Change keeps the same rule when the
    // style changes.
    kit::WDialogFieldState(r.pitch, Field_State(st.line_style != -1));
    kit::WDialogPutCheckBox(r.match, st.marker_matches_line);
    Match_Row(k);
    // Row 7 (k = 6) is offered eight markers and the others six. A higher stored marker lengthens
    // the list through Put_Combo.
    Put_Combo(r.type, en::Option_List::Marker, k == 6 ? 8 : 6, styles[k].marker_type);
    kit::WDialogPutInteger(r.size, styles[k].marker_size);
  }
  // The three combos for all rows open on their first entry, which stands for no change. Their
  // counts include that entry: 7, 6 and 9 offer 6 styles, 5 pitches and 8 markers.
  Put_Combo(All_Style, With_No_Change("------", en::Option_List::Profile_Line_Style), 7, 1);
  Put_Combo(All_Pitch, With_No_Change("---", en::Option_List::Pitch), 6, 1);
  Put_Combo(All_Type, With_No_Change("--------", en::Option_List::Marker), 9, 1);
}

void Apply_Profiles() {
  auto& styles = en::Preferences().profile_style;
  kit::WDialogSelect(Page_Profiles);
  for (std::size_t k = 0; k < en::Profile_Rows.size(); ++k) {
    const en::Pref_Profile_Style& w = work.profile_style[k];
    en::Pref_Profile_Style& st = styles[k];
    // Colours, line style, pitch and the match flag were followed in the working copy as they
    // changed. Marker type and size are taken from the controls only now, so edits to them need no
    // handler.
    st.line_colour = w.line_colour, st.line_style = w.line_style, st.line_pitch = w.line_pitch;
    st.marker_colour = w.marker_colour, st.marker_matches_line = w.marker_matches_line;
    st.marker_type = Option(en::Profile_Rows[k].type);
    st.marker_size = Integer(en::Profile_Rows[k].size);
  }
}

// The page's combos and boxes; false for another field.
bool Profiles_Change(int field) {
  kit::WDialogSelect(Page_Profiles);
  // The option is read for whatever field is passed in, even one of another page; it is used only
  // once the field is recognised below.
  const int option = Option(field);
  if (field == All_Style || field == All_Pitch || field == All_Type) {
    // The "no change" entry was chosen: the field belongs to this page, but no row is touched.
    if (option < 2) return true;
    for (std::size_t k = 0; k < en::Profile_Rows.size(); ++k) {
      const en::Profile_Row& r = en::Profile_Rows[k];
      en::Pref_Profile_Style& st = work.profile_style[k];
      if (field == All_Style) {
        // Two shifts add up here: 1 for the "no change" entry and 2 for styles that start at -1.
        // Option 3 gives style 0, which Put_Row_Style shows as option 2 of the row.
        st.line_style = option - 3;
        Put_Row_Style(k, 6);
        // Option 2 here is style -1, the one that has no pitch to choose.
        kit::WDialogFieldState(r.pitch, Field_State(option != 2));
      } else if (field == All_Pitch) {
        // Only the "no change" entry has to be taken off: option 4 sets pitch 3 in every row.
        st.line_pitch = option - 1;
        Put_Combo(r.pitch, en::Option_List::Pitch, 5, st.line_pitch);
      } else {
        st.marker_type = option - 1;
        Put_Combo(r.type, en::Option_List::Marker, 8, st.marker_type);
      }
    }
    if (field == All_Style) kit::WDialogFieldState(All_Pitch, Field_State(option != 2));
    // Back to "no change", since the rows may be altered one by one afterwards and the combo
    // should not claim a common value. If this brings another change message, the option < 2 test
    // ends it.
    kit::WDialogPutOption(field, 1);
    return true;
  }
  for (std::size_t k = 0; k < en::Profile_Rows.size(); ++k) {
    const en::Profile_Row& r = en::Profile_Rows[k];
    en::Pref_Profile_Style& st = work.profile_style[k];
    if (field == r.style) {
      // The reverse of the + 2 in Put_Row_Style: option 1 stores style -1 and disables the pitch.
      st.line_style = option - 2;
      kit::WDialogFieldState(r.pitch, Field_State(option != 1));
    } else if (field == r.pitch) {
      st.line_pitch = option;
    } else if (field == r.match) {
      st.marker_matches_line = Ticked(r.match);
      // Match_Row may have changed the marker colour, so the swatches are painted after it.
      Match_Row(k);
      Paint_Swatches();
    } else {
      continue;
    }
    return true;
  }
  return false;
}

bool Profiles_Button(int button) {
  auto& styles = work.profile_style;
  // 1188 sets the line colour of every row and 1192 the marker colour. The chooser works on row 0,
  // whose new colour is then copied to the others.
  if (button == 1188 || button == 1192) {
    const bool lines = button == 1188;
    if (Choose_Colour(lines ? styles[0].line_colour : styles[0].marker_colour))
      for (std::size_t k = 0; k < styles.size(); ++k) {
        if (lines) {
          styles[k].line_colour = styles[0].line_colour;
          // Markers that match their line have to follow it here as well, or the flag and the
          // colour would disagree.
          if (styles[k].marker_matches_line) styles[k].marker_colour = styles[0].line_colour;
        } else if (k > 0 && !styles[k].marker_matches_line) {
          styles[k].marker_colour = styles[0].marker_colour;
        }
      }
    Paint_Swatches();
    return true;
  }
  for (std::size_t k = 0; k < en::Profile_Rows.size(); ++k) {
    en::Pref_Profile_Style& st = styles[k];
    if (button == en::Profile_Rows[k].line_button) {
      if (Choose_Colour(st.line_colour)) {
        // Same rule for a single row: a matching marker moves with its line before the swatches
        // are painted.
        if (st.marker_matches_line) st.marker_colour = st.line_colour;
        Paint_Swatches();
      }
      return true;
    }
    if (button == en::Profile_Rows[k].marker_button) {
      if (Choose_Colour(st.marker_colour)) Paint_Swatches();
      return true;
    }
  }
  return false;
}

// ---- Profile PRF ------------------------------------------------------------

void Fill_Prf() {
  const auto& prf = en::Preferences().prf;
  // The whole record is copied, including fields such as the marker types that Apply_Prf later
  // reads from the controls instead.
  work.prf = prf;
  kit::WDialogSelect(Page_Prf);
  const profiles::Plot_Profile_List& list = profiles::List();
  bool mono = false;
  // In PRF mode the active position is used as an index below, so a value outside 1 ... nperfiles
  // stops the program rather than reading a wrong entry.
  if (en::State().prf_mode) {
    const int active = list.profile_prf_active;
    if (active < 1)
      en::Stop_Program("Fault: /grafo_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (active > list.nperfiles)
      en::Stop_Program("Fault: /grafo_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    const profiles::Plot_Profile_File& f = list.files[static_cast<std::size_t>(active)];
    kit::WDialogPutString(1241, vdl::Fit(f.file_name, 250));
    // The profile's place among the 12 style rows, which repeat: position 12 shows 12 and position
    // 13 shows 1.
    kit::WDialogPutString(1240, records::Formatted_Text("(I5)", {(active - 1) % 12 + 1}));
    // The kind is brought to ten characters and stripped of blanks before it is compared, so
    // padding in the record does not matter.
    mono = vdl::Trimmed(vdl::Fit(f.kind, 10), vdl::Trim::Both) == "MONO";
  } else {
    kit::WDialogPutString(1241, "--- No file PRF loaded --");
    kit::WDialogPutString(1240, "---");
  }
  // For the kind MONO the line style and pitch of both curves cannot be chosen; their markers can.
  for (const int f : {1243, 1242, 1249, 1248}) kit::WDialogFieldState(f, Field_State(!mono));
  for (const auto& [curve, style, pitch, marker, size] :
       {std::tuple{&prf.ycalc, 1243, 1242, 1244, 1194}, std::tuple{&prf.ydif, 1249, 1248, 1247, 1245}}) {
    // These styles start at 0, so the shift is 1 and not the 2 of the profile rows; Prf_Change
    // takes it off again.
    Put_Combo(style, en::Option_List::Prf_Line_Style, 4, curve->line_style + 1);
    Put_Combo(pitch, en::Option_List::Pitch, 5, curve->pitch);
    Put_Combo(marker, en::Option_List::Marker, 8, curve->marker_type);
    kit::WDialogPutInteger(size, curve->marker_size);
  }
  Put_Combo(1253, en::Option_List::Pitch, 5, prf.reflection_pitch);
  kit::WDialogPutCheckBox(1260, prf.live_reflections);
  kit::WDialogPutCheckBox(1394, prf.show_excluded);
  kit::WDialogPutCheckBox(1396, prf.excluded_matches_foreground);
  // The excluded regions' own colour button is usable only while they do not follow the
  // foreground.
  kit::WDialogFieldState(1398, Field_State(!prf.excluded_matches_foreground));
  kit::WDialogPutCheckBox(1395, prf.ignore_excluded_at_sides);
  kit::WDialogPutCheckBox(1397, prf.hide_negative);
}

void Apply_Prf() {
  auto& prf = en::Preferences().prf;
  kit::WDialogSelect(Page_Prf);
  // Each tuple ties a curve of the record to its working copy and its two controls. Colour, style
  // and pitch come from the copy, marker type and size from the page.
  for (const auto& [curve, w, marker, size] : {std::tuple{&prf.ycalc, &work.prf.ycalc, 1244, 1194},
                                               std::tuple{&prf.ydif, &work.prf.ydif, 1247, 1245}}) {
    curve->colour = w->colour, curve->line_style = w->line_style, curve->pitch = w->pitch;
    curve->marker_type = Option(marker), curve->marker_size = Integer(size);
  }
  prf.reflection_colour = work.prf.reflection_colour, prf.reflection_pitch = work.prf.reflection_pitch;
  prf.live_reflections = work.prf.live_reflections, prf.excluded_colour = work.prf.excluded_colour;
  // These four boxes are read at Apply. Of them only 1396 is also followed while the dialog is
  // open, because it changes another control and a colour.
  prf.show_excluded = Ticked(1394), prf.excluded_matches_foreground = Ticked(1396);
  prf.ignore_excluded_at_sides = Ticked(1395), prf.hide_negative = Ticked(1397);
}

// The excluded regions take the working foreground while 1396 is ticked.
void Excluded_Follow_Foreground() {
  // Called both when box 1396 changes and when the foreground button is used, so the two agree
  // whichever comes first. The working foreground is graph2d[1].
  kit::WDialogSelect(Page_Prf);
  if (!Ticked(1396)) return;
  work.prf.excluded_colour = work.graph2d[1];
  Paint_Swatches();
}

// Stores a change of this page in the working copy only. False means the field is not handled
// here, so Plot_Page_Change goes on to its own fields.
bool Prf_Change(int field) {
  kit::WDialogSelect(Page_Prf);
  auto& w = work.prf;
  switch (field) {
    case 1243: w.ycalc.line_style = Option(field) - 1; break;
    case 1249: w.ydif.line_style = Option(field) - 1; break;
    case 1242: w.ycalc.pitch = Option(field); break;
    case 1248: w.ydif.pitch = Option(field); break;
    case 1253: w.reflection_pitch = Option(field); break;
    case 1260: w.live_reflections = Ticked(field); break;
    case 1396:
      // The button state is set before the colour follows, because painting the swatches selects
      // other pages.
      kit::WDialogFieldState(1398, Field_State(!Ticked(field)));
      Excluded_Follow_Foreground();
      break;
    default: return false;
  }
  return true;
}

// The colour buttons of Graphic 2D and Profile PRF; false for another.
bool Graph2D_Prf_Button(int button) {
  for (std::size_t k = 0; k < work.graph2d.size(); ++k)
    if (button == Graph2d_Buttons[k]) {
      const bool chosen = Choose_Colour(work.graph2d[k]);
      // 1060 is the foreground button. The excluded regions take the new colour before the repaint
      // below, so their swatch is right in the same pass.
      if (button == 1060) Excluded_Follow_Foreground();
      if (chosen) Paint_Swatches();
      return true;
    }
  // Maps the four PRF colour buttons to their working colours; a null pointer means that the
  // button belongs to some other page.
  int* colour = button == 1255   ? &work.prf.ycalc.colour
                : button == 1254 ? &work.prf.ydif.colour
                : button == 1256 ? &work.prf.reflection_colour
                : button == 1398 ? &work.prf.excluded_colour
                                 : nullptr;
  if (!colour) return false;
  if (Choose_Colour(*colour)) Paint_Swatches();
  return true;
}

// The level buttons of the bands in use; groups of four.
void Level_Buttons() {
  // With 12 bands the buttons 1464 to 1475 are enabled and 1476 to 1483 disabled, in step with the
  // grey swatches of Paint_Swatches.
  kit::WDialogSelect(125);
  for (int i = 0; i < 20; ++i)
    kit::WDialogFieldState(1464 + i, i < work.bands ? kit::Field_Enabled : kit::Field_Disabled);
}

// "Palette A": the custom colours of the bands in use.
void Palette_A() {
  // Builds colours in the record's layout, red lowest, because they go into work.custom and are
  // converted only for display.
  const auto rgb = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
  const std::vector<int> four = {rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0)};
  const std::vector<int> eight = {rgb(255, 255, 192), rgb(255, 255, 0), rgb(192, 255, 0), rgb(0, 255, 0),
                                  rgb(0, 128, 128),   rgb(0, 0, 255),   rgb(128, 0, 128), rgb(255, 0, 0)};
  const std::vector<int> twelve = {rgb(255, 255, 255), rgb(255, 255, 162), rgb(255, 255, 0), rgb(212, 255, 0),
                                   rgb(150, 255, 0),   rgb(0, 255, 0),     rgb(0, 192, 64),  rgb(0, 128, 128),
                                   rgb(0, 0, 255),     rgb(64, 0, 192),    rgb(128, 0, 128), rgb(255, 0, 0)};
  // The first eight colours of the table of twelve and eight more make sixteen; four further ones
  // make twenty. A change to the start of twelve therefore changes the longer palettes too.
  std::vector<int> sixteen(twelve.begin(), twelve.begin() + 8);
  for (const int c : {rgb(200, 193, 255), rgb(0, 169, 255), rgb(0, 0, 255), rgb(100, 0, 115),
                      rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)})
    sixteen.push_back(c);
  std::vector<int> twenty = sixteen;
  for (const int c : {rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)})
    twenty.push_back(c);
  // Each table has exactly as many colours as the band count that selects it, which keeps the copy
  // below inside the twenty entries of work.custom.
  const std::vector<int>* table = work.bands == 4    ? &four
                                  : work.bands == 8  ? &eight
                                  : work.bands == 12 ? &twelve
                                  : work.bands == 16 ? &sixteen
                                  : work.bands == 20 ? &twenty
                                                     : nullptr;
  if (!table) return;
  // Only the bands in use are replaced: with 8 bands, custom[8] to custom[19] keep their colours.
  for (std::size_t i = 0; i < table->size(); ++i) work.custom[i] = (*table)[i];
}

// Loads the working copy from the preferences first and then the controls. The swatches are
// painted last, since they need every part of the copy filled.
void Fill_Plot_Pages() {
  en::Plot_Preferences& p = en::Preferences();
  auto& c = p.contour;
  work.contour = {c.background, c.foreground, c.min_z_colour, c.max_z_colour};
  work.contour_type = c.type;
  // Brought into 4 ... 20 and rounded down to a multiple of four: 2 becomes 4, 10 becomes 8 and 23
  // becomes 20.
  work.bands = std::clamp(c.bands, 4, 20) / 4 * 4;
  work.custom = c.custom_colours;
  // Corrected in the preferences themselves, not in the working copy, so a value outside 3 ... 50
  // is changed just by opening the dialog.
  c.granularity = std::clamp(c.granularity, 3, 50);
  const auto& sf = p.surface3d;
  work.surface = {sf.background, sf.lattice, sf.min_z_colour, sf.max_z_colour};
  work.surface_type = sf.type;
  work.background_3d = p.graph3d.background;
  work.quick_view = {p.quick_view.background, p.quick_view.foreground};
  Fill_Graph2D();
  Fill_Profiles();
  Fill_Prf();
  kit::WDialogSelect(125);
  kit::WDialogPutString(1286, vdl::Trimmed(c.title, vdl::Trim::Trailing));
  kit::WDialogPutOptions(1281, en::Option_Texts(en::Option_List::Contour_Type));
  kit::WDialogPutOption(1281, work.contour_type);
  kit::WDialogPutOptions(1442, en::Option_Texts(en::Option_List::Granularity));
  // The combo counts groups of four bands, so 12 bands select option 3; Plot_Page_Change
  // multiplies by 4 again.
  kit::WDialogPutOption(1442, work.bands / 4);
  kit::WDialogRangeInteger(1484, 3, 50);
  kit::WDialogPutInteger(1484, c.granularity);
  Level_Buttons();
  kit::WDialogSelect(112);
  kit::WDialogPutString(1284, vdl::Trimmed(p.graph3d.title, vdl::Trim::Trailing));
  kit::WDialogFieldState(1223, kit::Field_Disabled);
  kit::WDialogSelect(114);
  kit::WDialogPutString(1287, vdl::Trimmed(sf.title, vdl::Trim::Trailing));
  const std::vector<std::string>& types = en::Option_Texts(en::Option_List::Surface_Type);
  // At most the first four surface types are offered, or all of them if the list is shorter.
  kit::WDialogPutOptions(
      1222, std::vector<std::string>(types.begin(), types.begin() + std::min<std::size_t>(4, types.size())));
  kit::WDialogPutOption(1222, work.surface_type);
  Paint_Swatches();
}

// Each page is selected before its fields are read. Titles and granularity come from the controls,
// the rest of these pages from the working copy.
void Apply_Plot_Pages() {
  en::Plot_Preferences& p = en::Preferences();
  auto& c = p.contour;
  kit::WDialogSelect(112);
  kit::WDialogGetKeptString(1284, p.graph3d.title, 50, "title of the 3D graph", "the preferences file");
  p.graph3d.background = work.background_3d;
  kit::WDialogSelect(125);
  kit::WDialogGetKeptString(1286, c.title, 120, "title of the contour map", "the preferences file");
  c.background = work.contour[0], c.foreground = work.contour[1];
  c.min_z_colour = work.contour[2], c.max_z_colour = work.contour[3];
  c.type = work.contour_type, c.bands = work.bands, c.custom_colours = work.custom;
  kit::WDialogGetInteger(1484, c.granularity);
  kit::WDialogSelect(114);
  auto& sf = p.surface3d;
  kit::WDialogGetKeptString(1287, sf.title, 50, "title of the 3D surface", "the preferences file");
  sf.background = work.surface[0], sf.lattice = work.surface[1];
  sf.min_z_colour = work.surface[2], sf.max_z_colour = work.surface[3];
  sf.type = work.surface_type;
  p.quick_view.background = work.quick_view[0], p.quick_view.foreground = work.quick_view[1];
  Apply_Graph2D();
  Apply_Profiles();
  Apply_Prf();
  // The helpers above leave their own pages selected, so the preferences dialog is selected again
  // for the caller.
  kit::WDialogSelect(en::Dialog_Preferences);
}

// The plot pages' buttons; false for another.
bool Plot_Page_Button(int button) {
  // Both helpers may leave another page selected, for example after a cancelled colour choice,
  // hence the selection that follows.
  if (Graph2D_Prf_Button(button) || Profiles_Button(button)) {
    kit::WDialogSelect(en::Dialog_Preferences);
    return true;
  }
  int* colour = nullptr;
  // Runs of consecutive buttons index their colours by the distance from the first: 1279 is
  // contour[2], the min Z colour, and 1466 is custom[2].
  if (button >= 1277 && button <= 1280) colour = &work.contour[static_cast<std::size_t>(button - 1277)];
  if (button >= 1065 && button <= 1068) colour = &work.surface[static_cast<std::size_t>(button - 1065)];
  if (button >= 1464 && button <= 1483) colour = &work.custom[static_cast<std::size_t>(button - 1464)];
  if (button == 1074) colour = &work.background_3d;
  if (button == 1071 || button == 1072) colour = &work.quick_view[static_cast<std::size_t>(button - 1071)];
  if (colour) {
    if (Choose_Colour(*colour)) Paint_Swatches();
    return true;
  }
  // 1506 is Palette A, the last button these pages own. False passes any other on to the switch in
  // Push_Button.
  if (button != 1506) return false;
  Palette_A();
  Paint_Swatches();
  return true;
}

// The plot pages' combos.
void Plot_Page_Change(int field) {
  // The two pages with many fields are asked first; the few combos of the contour and surface
  // pages follow.
  if (Profiles_Change(field) || Prf_Change(field)) {
    kit::WDialogSelect(en::Dialog_Preferences);
    return;
  }
  int option = 1;
  if (field == 1281 || field == 1442) {
    kit::WDialogSelect(125);
    kit::WDialogGetMenu(field, option);
    if (field == 1281) work.contour_type = option;
    if (field == 1442) {
      // Option 3 gives 12 bands. The clamp keeps the count in 4 ... 20, so indexing by band stays
      // inside the twenty custom colours.
      work.bands = 4 * std::clamp(option, 1, 5);
      // A new band count changes which levels can be edited and which swatches are grey, so both
      // are brought up to date.
      Level_Buttons();
      Paint_Swatches();
    }
  } else if (field == 1222) {
    kit::WDialogSelect(114);
    kit::WDialogGetMenu(field, option);
    work.surface_type = option;
    Paint_Swatches();
  }
  kit::WDialogSelect(en::Dialog_Preferences);
}

// The environment's text fields and their record fields and widths.
std::string& Environment_Text(int field) {
  // Returns a reference into the preferences, so writing to it changes them directly with no
  // working copy between. Every number not listed, 1576 among them, means the console prefix.
  auto& e = en::Preferences().environment;
  switch (field) {
    case 1232: return e.suite_directory;
    case 1563: return e.refinement_program;
    case 1233: return e.text_editor;
    case 1234: return e.web_navigator;
    case 1387: return e.pdf_reader;
    case 1389: return e.cif_viewer;
    case 1391: return e.ps_viewer;
    case 1645: return e.compression_program;
    default: return e.console_prefix;
  }
}

// What the field names, for the box of a text cut to its width.
const char* Environment_Name(int field) {
  switch (field) {
    case 1232: return "suite folder";
    case 1563: return "refinement program";
    case 1233: return "text editor";
    case 1234: return "web browser";
    case 1387: return "PDF reader";
    case 1389: return "CIF viewer";
    case 1391: return "PostScript viewer";
    case 1645: return "compression program";
    default: return "console prefix";
  }
}

// The most characters kept for a field: 512 for the suite folder, 30 for the refinement program
// and the console prefix, 200 for the others.
int Width(int field) { return field == 1232 ? 512 : field == 1563 || field == 1576 ? 30 : 200; }

// Drives both filling and applying the page. A field added here also needs a case in
// Environment_Text and Environment_Name, or it would be taken for the console prefix.
constexpr int Text_Fields[] = {1232, 1563, 1233, 1234, 1387, 1389, 1391, 1645, 1576};

// With the internal editor in use, the text editor's name (1233) and its choose button (1238) are
// both disabled.
void Editor_State(bool internal) {
  for (const int f : {1233, 1238})
    kit::WDialogFieldState(f, internal ? kit::Field_Disabled : kit::Field_Enabled);
}

// Puts the current preferences into all pages, when the dialog opens and again after Load_Local.
void Fill_Pages() {
  const auto& e = en::Preferences().environment;
  kit::WDialogSelect(Environment);
  for (const int f : Text_Fields)
    kit::WDialogPutString(f, vdl::Trimmed(Environment_Text(f), vdl::Trim::Trailing));
  kit::WDialogPutCheckBox(1235, e.always_save_context);
  kit::WDialogPutCheckBox(1236, e.use_internal_editor);
  Editor_State(e.use_internal_editor);
  kit::WDialogSelect(en::Dialog_Preferences);
  Fill_Plot_Pages();
}

// Takes over the plot pages first and then the environment texts. The two environment check boxes
// are missing here because Field_Changed stores them as soon as they are ticked.
void Apply() {
  Apply_Plot_Pages();
  kit::WDialogSelect(Environment);
  for (const int f : Text_Fields) {
    kit::WDialogGetKeptString(f, Environment_Text(f), static_cast<std::size_t>(Width(f)), Environment_Name(f),
                              "the preferences file");
  }
  kit::WDialogSelect(en::Dialog_Preferences);
  // The range is set again and the plot redrawn in every mode but this one, whose plot is left as
  // it is.
  if (!en::In_Mode("graph_2dcontour")) {
    en::Plot_Set_XRange();
    en::Plot_Refresh();
  }
}

// A program chosen for a field of the page: the record at once.
void Choose_Program(int field, const char* filter, const char* title) {
  std::string& target = Environment_Text(field);
  std::string name = target.substr(0, 180);
  kit::WSelectFile(filter, kit::Load_Dialog, name, title);
  // A cancelled choice returns before the preferences or the field are touched.
  if (kit::WInfoCommonDialog() != kit::Common_OK) return;
  target = name.substr(0, std::min<std::size_t>(180, static_cast<std::size_t>(Width(field))));
  kit::WDialogSelect(Environment);
  // The page shows the text as stored, after any cut, so that a later Apply reads the same name
  // back.
  kit::WDialogPutString(field, target);
  kit::WDialogSelect(en::Dialog_Preferences);
}

void Load_Local() {
  // With an error code the file system calls report failure instead of throwing, so an unreadable
  // path ends in the message box below.
  std::error_code ec;
  const std::string path = vdl::Trimmed(std::filesystem::current_path(ec).string(), vdl::Trim::Both) +
                           en::Config().path_separator +
                           vdl::Trimmed(en::Config().preferences_file_name, vdl::Trim::Both);
  if (!std::filesystem::exists(path, ec)) {
    // Missing, or a name the system could not look at (a loop of links).
    const bool missing = std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found;
    kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                     missing ? std::string("ERROR: Local preferences file not found")
                             : "ERROR: " + kit::Unreadable_File(path),
                     "Loading preferences file");
  } else {
    std::string message;
    // A file that cannot be read leads to the default preferences instead of whatever a partial
    // read may have left.
    if (!en::Read_Preferences(path, message)) {
      kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                       "ERROR: Reading local preferences file.\r" + vdl::Trimmed(message, vdl::Trim::Both) +
                           "The preferences default will be restore",
                       "Loading preferences file");
      en::Set_Default_Preferences();
    }
  }
  // Runs on every outcome, even when no file was found: the working copy is loaded again, so
  // colours chosen but not applied are lost.
  Fill_Pages();
  en::Plot_Refresh();
}

void Push_Button(int button) {
  // The plot pages take their own buttons first; the switch sees only what they refuse.
  if (Plot_Page_Button(button)) return;
  std::string message;
  switch (button) {
    case 1: Apply(); break;
    case 1076:
    case 1321:
      // 1076 writes the global preferences and 1321 the local ones.
      if (!en::Write_Preferences(button == 1076 ? "global" : "local", message))
        detail::Error_Box("Trouble saving preferences! Check file!");
      break;
    case 1393: Load_Local(); break;
    case 1237: {
      auto& dir = en::Preferences().environment.suite_directory;
      std::string folder = vdl::Trimmed(dir, vdl::Trim::Both);
      kit::WSelectDir(folder, "Select Quandrel Directory");
      if (kit::WInfoCommonDialog() != kit::Common_OK) break;
      // The limit of 512 is the width that Width gives field 1232, so Apply keeps the same text.
      // The folder counts at once, without Apply.
      dir = folder.substr(0, 512);
      kit::WDialogSelect(Environment);
      kit::WDialogPutString(1232, dir);
      kit::WDialogSelect(en::Dialog_Preferences);
      break;
    }
    case 1564:
      Choose_Program(1563, "Input executable Quandrel File |*.exe|", "Select Quandrel Executable file");
      break;
    case 1238: Choose_Program(1233, "Programs files|*.exe;*|", "Select text editor program"); break;
    case 1239: Choose_Program(1234, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1388: Choose_Program(1387, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1390: Choose_Program(1389, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1392: Choose_Program(1391, "Programs files|*.exe;*|", "Select web navigator program"); break;
    case 1646: Choose_Program(1645, "Programs files|*.exe;*|", "Select Compression program"); break;
    default: break;
  }
}

void Field_Changed(const kit::Message& m) {
  // Only messages that carry the same field in both values are treated as a change of that field.
  if (m.value1 != m.value2) return;
  Plot_Page_Change(m.value1);
  auto& e = en::Preferences().environment;
  kit::WDialogSelect(Environment);
  // These two boxes go straight into the preferences, so they hold even if the dialog is closed
  // without Apply.
  if (m.value1 == 1235) kit::WDialogGetCheckBox(1235, e.always_save_context);
  if (m.value1 == 1236) {
    kit::WDialogGetCheckBox(1236, e.use_internal_editor);
    Editor_State(e.use_internal_editor);
  }
  kit::WDialogSelect(en::Dialog_Preferences);
}

}  // namespace

// Opens the dialog on the page that fits the current plot: 117 for a single or multiple plot in
// PRF mode, 111 without PRF, and the environment page when no mode matches.
int Preferences_Start_Page() {
  const en::Plot_State& s = en::State();
  int page = Environment;
  if (en::In_Mode(en::Mode_Single) || en::In_Mode(en::Mode_Multi))
    page = s.prf_mode ? 117 : 111;
  else if (en::In_Mode(en::Mode_Contour) || en::In_Mode("graph_2dcontour"))
    page = 125;
  else if (en::In_Mode(en::Mode_3D))
    page = 112;
  else if (en::In_Mode(en::Mode_3D_Surface))
    page = 114;
  // An open quick view wins over every plot mode.
  return s.qv_open ? 113 : page;
}

void Edit_Preferences() {
  kit::WDialogLoad(en::Dialog_Preferences);
  // All pages are filled before the dialog appears, which also loads the working copy that the
  // handlers need.
  Fill_Pages();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  kit::WDialogSetTab(Tabs, Preferences_Start_Page());
  // In the contour and 3D modes the profile and PRF pages are closed. Preferences_Start_Page never
  // picks either of them in these modes, so the opening tab stays usable.
  if (en::In_Mode(en::Mode_Contour) || en::In_Mode("graph_2dcontour") || en::In_Mode(en::Mode_3D) ||
      en::In_Mode(en::Mode_3D_Surface))
    for (const int page : {116, 117}) kit::WDialogTabState(Tabs, page, kit::Field_Disabled);
  // The loop reads its messages itself instead of through Next_Message, because a repaint of the
  // main window must also repaint the swatches here.
  for (;;) {
    kit::Message m = kit::WMessage();
    // Handlers and the plot may leave something else selected, so each message starts from the
    // preferences dialog.
    kit::WDialogSelect(en::Dialog_Preferences);
    if (m.type < 0 || m.type == kit::Close_Request) break;
    if (m.type == kit::Push_Button) {
      if (m.value1 == 2) break;
      Push_Button(m.value1);
    } else if (m.type == kit::Field_Changed) {
      Field_Changed(m);
    } else if (m.type == kit::Expose && m.window == kit::Main_Window) {
      Paint_Swatches();
      en::Plot_Restore();
    }
  }
  kit::WDialogUnload(en::Dialog_Preferences);
}

}  // namespace plotter::operations
