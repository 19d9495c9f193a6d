// The browser, the script runner and the documents of the Help menu.
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>

#include "platform/os/os.hpp"
#include "platform/records/records.hpp"
#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace qdtoolbar::toolbar {

namespace {

// Without a window the desktop's viewer opens the document.
void Open_On_Desktop(const std::string& path) {
  Start_Argv(os::Start_On_Files({"xdg-open"}, {path}), Launch_Go_On);
}

// Never null, because Set_Document_Opener puts the desktop's opener back for a null one; Open_Help
// can call it without a test.
Document_Opener document_opener = Open_On_Desktop;

enum class Folder { Help, Docs };
enum class Way { Opener, Mac_Opener, Linux_Opener };  // the route off Windows

// One row of the document table. The folder decides which name counts: a Help row uses the stem
// and takes its ending from the platform, a Docs row uses the file as written.
struct Document {
  int id;
  Folder folder;
  const char* file;  // "*" for the help folder's "<stem>.chm" or "<stem>.html"
  const char* stem;
  Way way;
};

// The help files (from the help folder) and PDF manuals (from the docs
// folder). Opener: the opener everywhere; Mac_Opener: the opener on "MACO",
// the kit elsewhere; Linux_Opener: the kit on Windows, the opener elsewhere.
constexpr std::array<Document, 24> Documents = {{
    {40074, Folder::Help, "*", "modalis", Way::Linux_Opener},
    {40046, Folder::Help, "*", "valenz", Way::Linux_Opener},
    {40047, Folder::Help, "*", "redux", Way::Linux_Opener},
    {40083, Folder::Help, "*", "absentia", Way::Mac_Opener},
    {40086, Folder::Help, "*", "dicvol06", Way::Mac_Opener},
    {40092, Folder::Help, "*", "kadix", Way::Mac_Opener},
    {40062, Folder::Help, "*", "densyn", Way::Mac_Opener},
    {40090, Folder::Help, "*", "qdstudio", Way::Mac_Opener},
    {40077, Folder::Docs, "modalis.pdf", "", Way::Opener},
    {40080, Folder::Docs, "valenz.pdf", "", Way::Opener},
    {40075, Folder::Docs, "redux.pdf", "", Way::Mac_Opener},
    {40084, Folder::Docs, "absentia.pdf", "", Way::Mac_Opener},
    {40087, Folder::Docs, "dicvol06.pdf", "", Way::Mac_Opener},
    {40093, Folder::Docs, "kadix.pdf", "", Way::Opener},
    {40064, Folder::Docs, "laminar_Manual.pdf", "", Way::Opener},
    {40089, Folder::Docs, "densyn.pdf", "", Way::Opener},
    {40098, Folder::Docs, "Quandrel_Manual.pdf", "", Way::Mac_Opener},
    {40049, Folder::Docs, "Flipping_Ratios_in_Quandrel.pdf", "", Way::Mac_Opener},
    {40099, Folder::Docs, "TOF_Quandrel.pdf", "", Way::Mac_Opener},
    {40121, Folder::Docs, "Thermion.pdf", "", Way::Mac_Opener},
    {40008, Folder::Docs, "Short_guide_to_Nanopair.pdf", "", Way::Mac_Opener},
    {40137, Folder::Docs, "Computational_aspects_PDF_refinement.pdf", "", Way::Mac_Opener},
    {40091, Folder::Docs, "Manual_QD_Studio.pdf", "", Way::Mac_Opener},
    {40095, Folder::Docs, "spectrel.pdf", "", Way::Mac_Opener},
}};

// The plain-text notes and news of the docs folder, opened in the editor.
constexpr std::array<std::pair<int, const char*>, 13> Text_Files = {{
    {40079, "modalis.inf"},
    {40081, "valenz.inf"},
    {40082, "redux.inf"},
    {40085, "absentia.inf"},
    {40088, "dicvol06.inf"},
    {40054, "ito15.inf"},
    {40094, "Wavefind.inf"},
    {40058, "Orbilat.inf"},
    {40015, "Replicon.inf"},
    {40073, "treor90.inf"},
    {40096, "spectrel.inf"},
    {40061, "qd2k.inf"},
    {40097, "spectrel.new"},
}};

// The ending with its dot in lower case, so Manual.PDF gives .pdf; a name without an ending gives
// an empty string.
std::string Lower_Extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The character is taken as unsigned, since tolower is undefined for the negative values a plain
  // char may hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

void Open_In_Browser(std::string_view target) {
  const std::string& browser = Settings().browser_command;
  // With no browser set, nothing opens and no message is shown.
  if (Split_Words(browser).empty()) return;
  // An address of the web is no file: it goes as it is.
  if (std::string(target).find("://") == std::string::npos) {
    Launch_Program(browser, Launch_Go_On, {std::string(target)});
    return;
  }
  // The command is built without files and the address is added afterwards, because an argument
  // handed to Launch_Argv is treated as a file name.
  std::vector<std::string> argv = Launch_Argv(browser, {}, false);
  argv.emplace_back(target);
  Start_Argv(argv, Launch_Go_On);
}

// The console prefix's words followed by the script as one word: a prefix ending in "-e" and the
// name "run.sh" give "... -e ./run.sh" when that file is in the current directory.
std::vector<std::string> Script_Argv(std::string_view name) {
  std::vector<std::string> argv = Split_Words(Settings().console_prefix);
  std::string n(name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  while (!n.empty() && n.front() == ' ') n.erase(0, 1);
  // A blank name leaves the prefix alone; if that is empty too, Start_Argv starts nothing.
  if (n.empty()) return argv;
  std::error_code ec;
  // A bare name is normally searched on PATH, which need not hold the current directory, so a file
  // found here gets "./". A name with a slash, or one with no such file, stays as it is.
  if (n.find('/') == std::string::npos && std::filesystem::is_regular_file(n, ec)) n = "./" + n;
  argv.push_back(n);
  return argv;
}

void Run_Script(std::string_view name) { Start_Argv(Script_Argv(name), Launch_Go_On); }

// Turns a menu command into a path and a route, without opening it or checking that it exists;
// Open_Help does that. For an unknown id it returns false and leaves the target as it was.
bool Help_Document(int command, Help_Target& target) {
  const Toolbar_Settings& s = Settings();
  const std::string sep(1, s.separator);
  const bool mac = s.platform == "MACO", windows = s.platform == "WIND";
  const Help_Route mac_opener = mac ? Help_Route::Opener : Help_Route::Kit;
  for (const Document& d : Documents) {
    if (d.id != command) continue;
    if (d.folder == Folder::Help)
      target.path = s.help_folder + d.stem + (windows ? ".chm" : ".html");
    else
      target.path = s.docs_folder + d.file;
    // For example, 40074 (Linux_Opener) takes the opener on LINU and MACO and the kit on WIND;
    // 40083 (Mac_Opener) takes the opener on MACO and the kit on the other two.
    target.route = d.way == Way::Opener         ? Help_Route::Opener
                   : d.way == Way::Linux_Opener ? (windows ? Help_Route::Kit : Help_Route::Opener)
                                                : mac_opener;
    return true;
  }
  for (const auto& [id, file] : Text_Files)
    if (id == command) {
      target = {s.docs_folder + file, Help_Route::Editor};
      return true;
    }
  // The folder above the help folder (the suite's data folder): cut after
  // the separator before its last.
  std::string above = s.help_folder;
  // The last separator goes first, or the search below would find that one and cut nothing.
  if (!above.empty()) above.pop_back();
  // "/opt/qd/Html" becomes "/opt/qd/". With no separator left, the whole text is erased, and the
  // paths below become relative.
  above.erase(above.find_last_of(s.separator) == std::string::npos ? 0 : above.find_last_of(s.separator) + 1);
  // Built anew from the folder above, since on WIND the help folder itself is named Help.
  const std::string html = above + "Html" + sep;
  switch (command) {
    case 40100: target = {html + "Tessaro" + sep + "TESSARO_news.txt", Help_Route::Editor}; return true;
    case 40050: target = {above + "kadix_htman" + sep + "index.htm", mac_opener}; return true;
    case 40072: target = {html + "Tessaro" + sep + "tessaro.html", mac_opener}; return true;
    case 40060: target = {s.docs_folder + "Quandrel_News.htm", mac_opener}; return true;
    case 40068: target = {s.docs_folder + "spectrel_news.htm", mac_opener}; return true;
    case 40106:
      target = {std::string(Web_Site) + "/progs/tessaro/tessaro_main.htm", Help_Route::Browser};
      return true;
    case 40016:
      target = {std::string(Web_Site) + "/sites/quandrel/php/Quandrel_News.htm", Help_Route::Browser};
      return true;
    case 40013:
      target = {std::string(Web_Site) + "/sites/quandrel/php/downloads.html", Help_Route::Browser};
      return true;
    default: return false;
  }
}

// Lists the ids that Help_Document answers, built once on the first call and kept for later ones.
const std::vector<int>& Help_Commands() {
  static const std::vector<int> ids = [] {
    std::vector<int> v;
    for (const Document& d : Documents) v.push_back(d.id);
    for (const auto& t : Text_Files) v.push_back(t.first);
    // These are the cases of the switch in Help_Document, repeated by hand: a case added there
    // must be added here too.
    for (int id : {40100, 40050, 40072, 40106, 40060, 40068, 40016, 40013}) v.push_back(id);
    return v;
  }();
  return ids;
}

void Set_Document_Opener(Document_Opener opener) { document_opener = opener ? opener : Open_On_Desktop; }

// The tests run in a fixed order: the routes that need no local file leave first, then the file
// must exist, then its ending picks the viewer. The opener and kit routes differ here just in the
// record written.
void Open_Help(const Help_Target& target) {
  const Toolbar_Settings& s = Settings();
  // A text for the editor is not opened here; the caller has to act on this route itself.
  if (target.route == Help_Route::Editor) return;
  // This must come before the file test below, which a web address would fail.
  if (target.route == Help_Route::Browser) return Open_In_Browser(target.path);
  // The path goes as one argument, so it needs no quotes on any platform.
  if (target.route == Help_Route::Opener) {
    // Written before the file test, so the path is on record even when the file is missing.
    records::Write_Record(6, "WHelpfile: " + target.path);
    records::Flush_All();
  }
  if (std::error_code ec; !std::filesystem::is_regular_file(target.path, ec))
    return detail::Report("Help", "Help file not found: " + target.path);
  const std::string ext = Lower_Extension(target.path);
  // The last branch makes a temporary string, so the whole choice yields a copy; the reference
  // keeps it alive to the end of the function.
  const std::string& viewer = ext == ".html" || ext == ".htm" ? s.browser_command
                              : ext == ".pdf"                 ? s.pdf_viewer
                                                              : std::string();
  // An ending with no viewer of its own, or a viewer left unset such as an empty pdf_viewer, falls
  // to the document opener.
  if (!Split_Words(viewer).empty())
    Launch_Program(viewer, Launch_Go_On, {target.path});
  else
    document_opener(target.path);
}

}  // namespace qdtoolbar::toolbar
