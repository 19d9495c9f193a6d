// The start-up configuration, the default preferences and the recent-files
// menu.
#include "plotter/engine/config.hpp"

#include <filesystem>
#include <vector>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/saves.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "vdl/common/text.hpp"

namespace plotter::engine {

namespace fs = std::filesystem;

namespace {

// Packs red into the lowest byte, then green, then blue: Rgb(130, 200, 130) is 130 + 51200 +
// 8519680 = 8571010. Each part must lie in 0 to 255, or it spills into the next.
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

std::string Environment(const char* name) {
  std::string value;
  kit::IOsVariable(name, value);
  return vdl::Trimmed(value, vdl::Trim::Both);
}

bool Is_Folder(const std::string& path) {
  // The error_code form reports an unreadable path as false instead of throwing.
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// Needs a settings folder that is not empty; with an empty one the result would be a name in the
// root, such as "/tqd.set". Both callers test for that before they come here.
std::string In_Settings(const char* name) {
  const Configuration& c = Config();
  return c.settings_folder + c.path_separator + name;
}

// The lines of a settings file, read whole through the records: none of one
// that cannot be read (a pipe or a device is not waited on).
std::vector<std::string> Settings_File_Lines(const std::string& path) {
  std::vector<std::string> lines;
  // Lines collected before a failed read are dropped, so callers see either the whole file or
  // nothing.
  if (records::Read_Text_Lines(path, lines) != records::Ok) lines.clear();
  return lines;
}

// The first line of a file, and the second when asked (blank when there is
// none); false when the file has no line.
bool First_Lines(const std::string& path, std::string& first, std::string* second = nullptr) {
  const std::vector<std::string> lines = Settings_File_Lines(path);
  // On false neither output is touched, so the caller's values stand.
  if (lines.empty()) return false;
  first = lines[0];
  if (second) *second = lines.size() > 1 ? lines[1] : std::string();
  return true;
}

void Change_To(const std::string& folder) {
  // A blank folder changes nothing. The error state is cleared in either case, so a remembered
  // folder that no longer exists does not leave an error for later code to find.
  if (!vdl::Used(folder).empty()) kit::IOsDirChange(folder);
  kit::WClearError();
}

}  // namespace

// Made at the first call and shared by all callers through the reference, so a change made by one
// is seen by the others.
Configuration& Config() {
  static Configuration c;
  return c;
}

bool Init_Configure() {
  Configuration& c = Config();
  // Resets every field, folders and recent files included. This function therefore has to run
  // before Read_Startup_Directories, whose results it would wipe.
  c = Configuration{};
  Plot_Preferences& p = Preferences();
  p.main_window.width = 800;
  p.main_window.height = 500;
  p.main_window.start_background = Rgb(130, 200, 130);
  p.main_window.start_foreground = Rgb(0, 0, 255);
  p.main_window.window_flag = true;
#if defined(__APPLE__)
  c.os_tag = "MACO";
#else
  c.os_tag = "LINU";
#endif
  c.path_separator = '/';
  auto& e = p.environment;
  // Follows the tag set above when the program is compiled, so the commands fit the system it was
  // built for and not one detected at run time.
  const bool mac = c.os_tag == "MACO";
  e.text_editor = mac ? "bbedit" : "gedit";
  e.web_navigator = mac ? "open -a firefox" : "firefox";
  e.pdf_reader = mac ? "open -a acroread" : "acroread";
  e.cif_viewer.clear();
  e.ps_viewer.clear();
  // "gzip" alone refuses a ".Z" name ("already has .Z suffix"): it must be
  // told to expand.
  e.compression_program = mac ? "" : "gzip -d";
  e.console_prefix = "xterm -e";
  e.refinement_program = "wqd2k";
  c.editor_program = "kadix";
  c.viewer_program = "qd_studio";
  c.bond_valence_program = "gvalenz";
  c.modes_program = "gmodalis";
  c.maps_program = "mapdens";
  c.dicvol_program = "dicvol06";
  c.wavefind_program = "wavefind";
  c.treor_program = "treor90";
  c.runfetch_program = "Runfetch";
  c.ito_program = "ito15";
  c.pair_distribution_program = "Nanopair";
  // Taken before Read_Startup_Directories, which may change the working folder to the last
  // directory used.
  kit::IOsDirName(c.recent_folder);
  // "sptrl", the digit before the version's point and the two after it.
  const std::size_t point = c.program_version.rfind('.');
  // A point at index 0 has no digit before it, and point - 1 would wrap round to a huge position.
  if (point == std::string::npos || point == 0) return false;
  // In "Version: 0.50" the point is at index 10, so index 9 gives "0" and the two characters from
  // 11 give "50": the name is "sptrl050.set". A new version text thus means another preferences
  // file.
  c.preferences_file_name = "sptrl" + c.program_version.substr(point - 1, 1) +
                            c.program_version.substr(point + 1, 2) + ".set";
  c.recent_files.fill("-");
  return true;
}

// Finds the folders first and then the remembered places. The order matters, since In_Settings
// builds its paths from the settings folder with the ending separators already removed.
void Read_Startup_Directories() {
  Configuration& c = Config();
  // A suite folder that already exists is kept; the environment variable is asked only otherwise.
  // Its value is tested in turn, and a folder that does not exist ends as an empty text.
  if (!Is_Folder(c.suite_folder)) c.suite_folder = Environment("QUANDREL");
  if (!Is_Folder(c.suite_folder)) c.suite_folder.clear();
  Preferences().environment.suite_directory = c.suite_folder;
  // No settings folder (HOME unset or empty): the settings stay in memory.
  c.settings_folder = kit::Settings_Folder();
  if (!c.settings_folder.empty()) {
    std::error_code ec;
    // A failure to create the folder is not reported here; the settings files below are then
    // simply not found.
    if (!Is_Folder(c.settings_folder)) fs::create_directories(c.settings_folder, ec);
  }
  c.last_job.clear();
  c.last_directory.clear();
  while (c.suite_folder.size() > 1 && c.suite_folder.back() == c.path_separator) c.suite_folder.pop_back();
  // The size test keeps a lone "/" from being emptied. "/home/u/.qds//" becomes "/home/u/.qds", to
  // which In_Settings adds its own separator.
  while (c.settings_folder.size() > 1 && c.settings_folder.back() == c.path_separator)
    c.settings_folder.pop_back();
  // Without the suite's folder no settings file is read.
  if (c.suite_folder.empty() || c.settings_folder.empty()) return;

  const std::string tqd = In_Settings("tqd.set");
  std::error_code ec;
  // When tqd.set exists it alone decides: spectrel.dir is not consulted, even if no line in
  // tqd.set gives a directory.
  if (fs::exists(tqd, ec)) {
    for (std::string line : Settings_File_Lines(tqd)) {
      line = vdl::Trimmed(line, vdl::Trim::Leading);
      if (line.empty() || line[0] == '!') continue;
      // Only the first five letters count, in any case, so "LastDir = /data/run" matches. Shorter
      // lines give a shorter key and are passed over.
      std::string key = line.substr(0, 5);
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (key != "LASTD") continue;
      const std::size_t eq = line.find('=');
      // Only the text after the first "=" is handed on. Without one the directory stays empty and
      // Change_To does not move.
      if (eq != std::string::npos) c.last_directory = kit::Remembered_Folder(line.substr(eq + 1));
      Change_To(c.last_directory);
      // The first matching line ends the search; later ones have no effect.
      break;
    }
  } else {
    std::string first;
    if (First_Lines(In_Settings("spectrel.dir"), first)) {
      c.last_directory = kit::Remembered_Folder(first);
      Change_To(c.last_directory);
    }
  }

  std::string first, second;
  if (First_Lines(In_Settings("quandrel.dir"), first, &second)) {
    // The second line names the job. With a separator, as in "/data/run/pb", it is taken as it
    // stands; a bare "pb" is appended to the folder from the first line, with no separator put
    // between them.
    second = vdl::Trimmed(vdl::Fit(second, 132), vdl::Trim::Both);
    if (second.empty())
      c.last_job.clear();
    else if (second.find(c.path_separator) != std::string::npos)
      c.last_job = second;
    else
      c.last_job = kit::Remembered_Folder(first) + second;
  }
}

// Fields are set one by one and p is never replaced as a whole, so the window size and program
// commands that Init_Configure stored in it are kept.
void Set_Default_Preferences() {
  Plot_Preferences& p = Preferences();
  p.environment.always_save_context = false;
  p.environment.use_internal_editor = true;
  const int colours[6] = {Rgb(255, 0, 0), Rgb(0, 0, 255),   Rgb(255, 255, 0),
                          Rgb(0, 255, 0), Rgb(255, 0, 255), Rgb(0, 255, 255)};
  // The six colours repeat, so the seventh style is red again like the first. Any number of styles
  // can be filled this way.
  for (std::size_t s = 0; s < p.profile_style.size(); ++s)
    p.profile_style[s] = Pref_Profile_Style{colours[s % 6], 0, 1, colours[s % 6], 2, 5, true};
  auto& g = p.graph2d;
  g.single_title.clear();
  g.multi_title = "Plot multi file";
  g.background = Rgb(150, 200, 150);
  g.foreground = Rgb(235, 235, 235);
  g.title = Pref_Text_Style{Rgb(128, 0, 64), 3, 1, 1, 20};
  g.label_x = Pref_Text_Style{Rgb(0, 64, 128), 3, 1, 1, 15};
  g.label_y = Pref_Text_Style{Rgb(0, 64, 128), 7, 1, 1, 15};
  g.scale_x = g.scale_y = Pref_Scale_Style{0, 0, 1, 1, 12};
  g.legend = Pref_Legend_Style{3, 1, 1, 10};
  auto& prf = p.prf;
  prf.ycalc = Pref_Curve_Style{Rgb(0, 0, 0), 0, 1, 2, 5};
  prf.ydif = Pref_Curve_Style{Rgb(0, 0, 255), 0, 1, 2, 5};
  prf.reflection_colour = Rgb(0, 128, 0);
  prf.reflection_pitch = 1;
  prf.live_reflections = false;
  prf.show_excluded = true;
  prf.excluded_colour = Rgb(192, 192, 192);
  prf.excluded_matches_foreground = true;
  prf.hide_negative = true;
  prf.ignore_excluded_at_sides = false;
  auto& ct = p.contour;
  ct.title = "Plot 2D contour multi file";
  ct.background = Rgb(214, 214, 214);
  ct.foreground = Rgb(255, 255, 202);
  ct.min_z_colour = Rgb(50, 50, 235);
  ct.max_z_colour = Rgb(235, 50, 50);
  ct.type = 1;
  // Twenty bands of level colours; the fill granularity 30.
  ct.bands = 20;
  ct.granularity = 30;
  // Twenty entries, as many as ct.bands above, running from dark blue through green and yellow to
  // red. A change of one number calls for a look at the other.
  ct.custom_colours = {Rgb(0, 0, 191),     Rgb(0, 0, 251),    Rgb(23, 23, 255),   Rgb(62, 62, 255),
                       Rgb(31, 131, 184),  Rgb(78, 176, 214), Rgb(128, 128, 255), Rgb(3, 222, 222),
                       Rgb(103, 254, 213), Rgb(10, 245, 169), Rgb(10, 245, 128),  Rgb(16, 248, 33),
                       Rgb(135, 222, 18),  Rgb(199, 247, 53), Rgb(234, 234, 0),   Rgb(255, 255, 0),
                       Rgb(255, 62, 62),   Rgb(255, 60, 60),  Rgb(255, 0, 0),     Rgb(223, 0, 0)};
  p.graph3d.title = "Plot 3D multi file";
  p.graph3d.background = Rgb(220, 200, 253);
  p.surface3d.title = "Plot 3D surface multi file";
  p.surface3d.background = Rgb(193, 193, 132);
  p.surface3d.lattice = Rgb(198, 255, 198);
  p.surface3d.min_z_colour = Rgb(128, 0, 0);
  p.surface3d.max_z_colour = Rgb(255, 255, 0);
  p.surface3d.type = 1;
  p.quick_view.background = Rgb(164, 202, 246);
  p.quick_view.foreground = Rgb(255, 255, 255);
  p.quick_view.excluded_colour = Rgb(192, 192, 192);
  p.quick_view.show_excluded = true;
}

// The menu gets its own texts, so this has to be called again after recent_files changes.
void Update_Recent_Menu() {
  const Configuration& c = Config();
  for (int k = 0; k < 5; ++k) {
    const std::string& name = c.recent_files[static_cast<std::size_t>(k)];
    const std::string number = std::to_string(k + 1) + ". ";
    // The "-" mark decides both the text and the state. For k = 1, " a.prf " gives "2. a.prf"
    // enabled and "-" gives "2. <Empty>" disabled, so an empty entry cannot be chosen.
    const bool empty = vdl::Same_Text(name, "-");
    kit::WMenuSetString(Cmd_Recent[k],
                        number + (empty ? std::string("<Empty>") : vdl::Trimmed(name, vdl::Trim::Both)));
    kit::WMenuSetState(Cmd_Recent[k], kit::Item_Enabled, empty ? 0 : 1);
  }
}

std::string Startup_Preferences_Path() {
  const Configuration& c = Config();
  return c.settings_folder + c.path_separator + c.preferences_file_name;
}

// Every save goes to the settings folder, where start-up reads it.
std::string Preferences_Path(std::string_view) { return Startup_Preferences_Path(); }

bool Write_Preferences(std::string_view scope, std::string& message) {
  // Tested before any path is built, because an empty folder would make the preferences path point
  // into the root.
  if (Config().settings_folder.empty()) {
    message = "Unable to write setting file";
    return false;
  }
  std::error_code ec;
  // Done at every save, since the folder may have been removed since start-up or not created then.
  // The error code is ignored: if the folder is still missing, the write itself has to report it.
  fs::create_directories(Config().settings_folder, ec);
  return Write_Preferences_To(Preferences_Path(scope), message);
}

bool Write_Last_Directory(const std::string& folder) {
  if (Config().settings_folder.empty()) return false;
  const std::string file = In_Settings("spectrel.dir");
  // The present content is read first and handed to the writer with the new folder. The result of
  // the read is ignored, as the file need not exist yet.
  kit::Text_File as_read;
  (void)kit::Read_Text_File(file, as_read);
  return kit::Write_Folder_File(as_read, file, folder, "last-directory file").empty();
}

void Say_Saved(std::string_view file) {
  std::error_code ec;
  // A relative name is resolved against the current working folder, which start-up may have
  // changed. Normalising works on the text alone: from /data/run, "../out/a.set" gives "Saved
  // a.set in /data/out".
  const fs::path path = fs::absolute(fs::path(file), ec).lexically_normal();
  kit::WindowOutStatusBar(1, "Saved " + path.filename().string() + " in " + path.parent_path().string());
}

}  // namespace plotter::engine
