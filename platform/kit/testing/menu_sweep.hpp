#pragma once
// The menu sweep of a windowed program: every command of its menus and
// toolbars is chosen from a fresh start on the scripted view, and the test
// fails for each command the program answers with nothing at all (no box,
// chooser, dialog, window, status text, menu state, drawing, program
// started or document opened, no file written, and the program still
// running), unless it is one the program leaves without action. A command
// greyed at the start is named too: a sweep from another start (its lead
// acts) tries it, or the start lists it as greyed. The script after the command
// closes what it opens: choosers are cancelled, boxes take their default
// button, a dialog shown is closed by its close box and the main window
// after it. Programs started meanwhile are only noted, never run (the
// print queue is one that is not there: printing fails and says so), and
// each start must pass its files after the end of the options (or as
// names no program takes for options), each document opened must be named
// from the root. The
// suite folder (QUANDREL) is the command's own fresh folder, so that the
// help commands look for their files (and say they are not there).
// QS_SWEEP_SHOW=1 in the environment prints each command's answer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/hardcopy.hpp"
#include "platform/kit/backend.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"

namespace kit::sweep {

namespace fs = std::filesystem;

// A command of the menus or toolbars and the text a user sees for it.
struct Command {
  int id = 0;
  std::string text;
  int resource = 0;  // the menu or toolbar that has it
};

struct Sweep {
  // Runs the program's session on the scripted view, started with the
  // script, in the folder given, the current folder (copy the example
  // the command acts on there first, or name it on the command line). A
  // program that starts the view itself is given Script_File(folder).
  std::function<void(const fs::path& folder)> start;
  // The commands the program leaves without action (greyed or doing
  // nothing by design).
  std::set<int> without_action;
  // The acts before the command (a file opened through the menu).
  std::vector<scripted::Act> lead;
  // Only these commands, and only those of these menus and toolbars
  // (empty: all of the table's).
  std::vector<int> only;
  std::vector<int> menus;
  // What the program's picture shows, told from its model after the
  // session (for a picture the view draws at its next frame, which the
  // scripted view does not draw): a command that changes it answers.
  std::function<std::string()> picture;
  // The commands greyed at this start (by the state the start leaves): each
  // must be refused; what they do is a sweep from another start's.
  std::set<int> greyed;
  // The acts after the command, before the close (none for the sweep; the
  // dialog table's OK and save).
  std::vector<scripted::Act> after;
};

// The commands of the table: the menu entries that open no popup (an
// entry followed by deeper ones opens one; one of the menu bar without any
// is a command of the bar itself), then the toolbar buttons that no menu
// has, each once, in table order.
inline std::vector<Command> Commands(const Resource_Table& table) {
  std::vector<Command> out;
  std::set<int> seen;
  for (const Menu_Resource& m : table.menus)
    for (std::size_t k = 0; k < m.entries.size(); ++k) {
      const Menu_Entry& e = m.entries[k];
      const bool popup = k + 1 < m.entries.size() && m.entries[k + 1].depth > e.depth;
      if (e.id == 0 || popup || !seen.insert(e.id).second) continue;
      out.push_back(Command{e.id, e.text, m.id});
    }
  for (const Toolbar_Resource& t : table.toolbars)
    for (const int id : t.commands) {
      if (id == 0 || !seen.insert(id).second) continue;
      std::string tip = "a toolbar button";
      for (const String_Resource& s : table.strings)
        if (s.id == id) tip = s.text + " (toolbar)";
      out.push_back(Command{id, tip, t.id});
    }
  return out;
}

// A word names a file when the file is there, or the files of a job of
// that code ("abc" for abc.pcr).
inline bool Names_A_File(const std::string& word) {
  std::error_code ec;
  if (fs::exists(fs::path(word), ec)) return true;
  const fs::path path(word);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string code = path.filename().string() + ".";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(code, 0) == 0) return true;
  return false;
}

// Why a start passes a file where the program started could take it for
// an option, "" when it does not: every word of the start that names a file
// or folder there, or a job by its code (in the current folder, where the
// start runs), stands after the end of the options ("--"), or is a name no
// program reads as an option (from the root, or beginning with "."), so
// that a job named "-script=x.pcr" is a file to every program, whatever
// starts it.
inline std::string Start_Fault(const std::vector<std::string>& argv) {
  for (std::size_t k = 1; k < argv.size(); ++k) {
    const std::string& word = argv[k];
    if (word == "--") return {};
    if (word.empty() || word.front() == '/' || word.front() == '.' || !Names_A_File(word)) continue;
    std::string line;
    for (const std::string& w : argv) line += (line.empty() ? "" : " ") + w;
    return "the start \"" + line + "\" passes the file " + word + " before the end of the options";
  }
  return {};
}

// Why a document opened could be another than the program's own, "" when it
// cannot: a page found by a bare relative name is one of the current (the
// job's) folder, wherever the program's own pages are.
inline std::string Document_Fault(const std::string& path) {
  if (fs::path(path).is_absolute()) return {};
  return "the document \"" + path + "\" is opened by a relative name, from the current folder";
}

// The stand-ins of the sweep: programs started and documents opened are
// only noted as activity. Every start and document is held to the rules
// above, whatever command of whatever program makes it.
inline int Note_Start(const std::vector<std::string>& argv, bool) {
  if (const std::string why = Start_Fault(argv); !why.empty()) ADD_FAILURE() << why;
  scripted::Note_Activity("program \"" + (argv.empty() ? std::string() : argv[0]) + "\" asked to start");
  return 0;
}
inline bool Note_Document(const std::string& path) {
  if (const std::string why = Document_Fault(path); !why.empty()) ADD_FAILURE() << why;
  scripted::Note_Activity("document \"" + path + "\" asked to open");
  return true;
}

// The file beside the fresh start that holds the script, for a program
// that reads its script and starts the view itself.
inline fs::path Script_File(const fs::path& folder) { return folder / "sweep.acts"; }

// The script as a script file: the menu commands, closes, chooser and box
// answers, typed fields and pushed buttons it holds.
inline void Write_Script(const std::vector<scripted::Act>& acts, const fs::path& file) {
  std::ofstream out(file);
  for (const scripted::Act& a : acts) switch (a.kind) {
      case scripted::Act_Kind::Menu: out << "menu " << a.field << "\n"; break;
      case scripted::Act_Kind::Press: out << "press " << a.field << "\n"; break;
      case scripted::Act_Kind::Type: out << "type " << a.field << " " << a.text << "\n"; break;
      case scripted::Act_Kind::Choose: out << "choose " << a.field << " " << a.value << "\n"; break;
      case scripted::Act_Kind::Close: out << "close\n"; break;
      case scripted::Act_Kind::Timer: out << "timer\n"; break;
      case scripted::Act_Kind::File: out << "file " << (a.text.empty() ? "-" : a.text) << "\n"; break;
      case scripted::Act_Kind::Box:
        out << "box "
            << (a.button == Button::Cancel ? "cancel"
                : a.button == Button::Yes  ? "yes"
                : a.button == Button::No   ? "no"
                                           : "ok")
            << "\n";
        break;
      default: ADD_FAILURE() << "the sweep writes no script line for " << scripted::Describe(a);
    }
}

// The files of a folder and below (the script's aside) with their
// contents, the folder's own path in them put as "<folder>" (so that two
// fresh starts compare alike).
inline std::map<std::string, std::string> Files_In(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  const std::string path = folder.string();
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path() == Script_File(folder)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
      text.replace(at, path.size(), "<folder>");
    out[fs::relative(it->path(), folder, ec).string()] = std::move(text);
  }
  return out;
}

// One session from a fresh start in a fresh folder with the script (the
// lead acts, the command when there is one, and a close): the activity of
// the act given, whether the session ended there, whether the command was
// refused, and the files left.
struct Outcome {
  std::vector<std::string> activity;
  bool ended = false;
  bool refused = false;
  std::map<std::string, std::string> files;
  std::string picture;
  std::vector<std::string> transcript;
};

inline Outcome Session(const Sweep& sweep, const fs::path& folder, const Command* command) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  const char* suite = std::getenv("QUANDREL");
  const std::string suite_before = suite ? suite : "";
  ::setenv("QUANDREL", folder.c_str(), 1);
  headless::Reset();
  graphics::Reset_All();
  graphics::Set_Print_Command({(folder / "no-print-queue").string()});
  std::vector<scripted::Act> script = sweep.lead;
  const auto lead_acts = std::count_if(sweep.lead.begin(), sweep.lead.end(),
                                       [](const scripted::Act& a) { return !scripted::Is_Answer(a); });
  const int act = static_cast<int>(lead_acts) + 1;
  if (command) script.push_back(scripted::Menu(command->id));
  script.insert(script.end(), sweep.after.begin(), sweep.after.end());
  script.push_back(scripted::Close());
  Write_Script(script, Script_File(folder));
  scripted::Set_Stand_Ins(Note_Start, Note_Document);
  scripted::Start(std::move(script));
  sweep.start(folder);
  scripted::Set_Stand_Ins(nullptr, nullptr);
  Outcome o;
  // The close after the command never came: the command ended the session.
  o.ended = scripted::Acts_Played() == act;
  o.activity = scripted::Activity_Of(act);
  o.transcript = scripted::Transcript();
  if (command) {
    const std::vector<std::string>& said = scripted::Transcript();
    const std::string refused = "refused " + scripted::Describe(scripted::Menu(command->id));
    o.refused = std::find(said.begin(), said.end(), refused) != said.end();
  }
  scripted::Stop();
  if (sweep.picture) o.picture = sweep.picture();
  graphics::Set_Print_Command({});
  // The fonts' caches go with the session (the leak check sees none left).
  graphics::Release_Font_Caches();
  if (suite)
    ::setenv("QUANDREL", suite_before.c_str(), 1);
  else
    ::unsetenv("QUANDREL");
  fs::current_path(back);
  o.files = Files_In(folder);
  return o;
}

// What the program did in answer to one command from a fresh start, files
// written or changed and the picture changed beside the start's included:
// "refused" when the item was greyed.
inline std::vector<std::string> Answer_To(const Sweep& sweep, const Command& command, const fs::path& folder,
                                          const Outcome& start) {
  const Outcome o = Session(sweep, folder, &command);
  if (o.refused) return {"refused"};
  std::vector<std::string> seen = o.activity;
  if (o.ended) seen.emplace_back("the program ended");
  if (o.picture != start.picture) seen.emplace_back("the picture changed");
  const auto& files = start.files;
  for (const auto& [name, text] : o.files) {
    const auto it = files.find(name);
    if (it == files.end() || it->second != text) seen.push_back("file \"" + name + "\" written");
  }
  for (const auto& [name, text] : files)
    if (!o.files.count(name)) seen.push_back("file \"" + name + "\" removed");
  return seen;
}

// Whether a sweep tries a command.
inline bool Covers(const Sweep& sweep, const Command& c) {
  const auto in = [](const std::vector<int>& ids, int id) {
    return ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  return in(sweep.only, c.id) && in(sweep.menus, c.resource);
}

// Sweeps the commands, each with the first sweep that tries it; each fault
// names the command (number and text). A command that no sweep tries and
// none leaves without action is a fault too. part: only the commands of
// that sweep (counted from 0; the commands of no sweep go with part 0),
// so that a long sweep is cut into tests of their own; -1 all.
inline std::vector<std::string> Sweep_Commands(const Resource_Table& table, const std::vector<Sweep>& sweeps,
                                               const std::string& program, int part = -1) {
  std::vector<std::string> faults;
  // A folder of this process and part: the parts may run side by side.
  const fs::path base = fs::path(::testing::TempDir()) /
                        ("menu_sweep_" + program + "_" + std::to_string(part + 1) + "_" +
                         std::to_string(::getpid()));
  // What each sweep's start with its lead acts and a close leaves.
  std::map<std::size_t, Outcome> starts;
  for (const Command& c : Commands(table)) {
    const std::string name = program + ": command " + std::to_string(c.id) + " \"" + c.text + "\"";
    if (std::any_of(sweeps.begin(), sweeps.end(),
                    [&c](const Sweep& s) { return s.without_action.count(c.id); }))
      continue;
    const auto sweep = std::find_if(sweeps.begin(), sweeps.end(),
                                    [&c](const Sweep& s) { return Covers(s, c); });
    if (sweep == sweeps.end()) {
      if (part <= 0) faults.push_back(name + " is in no sweep");
      continue;
    }
    const auto k = static_cast<std::size_t>(sweep - sweeps.begin());
    if (part >= 0 && k != static_cast<std::size_t>(part)) continue;
    if (!starts.count(k)) starts[k] = Session(*sweep, base / ("start" + std::to_string(k)), nullptr);
    const bool show = std::getenv("QS_SWEEP_SHOW") != nullptr;
    if (show) std::printf("%s:", name.c_str()), std::fflush(stdout);
    const std::vector<std::string> seen = Answer_To(*sweep, c, base / std::to_string(c.id), starts[k]);
    if (show) {
      std::string line;
      for (const std::string& w : seen) line += " [" + w + "]";
      std::printf("%s\n", line.c_str());
    }
    const bool refused = !seen.empty() && seen.front() == "refused";
    if (sweep->greyed.count(c.id)) {
      if (!refused) faults.push_back(name + " is not greyed at this start");
    } else if (seen.empty()) {
      faults.push_back(name + " does nothing");
    } else if (refused) {
      faults.push_back(name + " is greyed at this start");
    }
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return faults;
}

inline std::vector<std::string> Sweep_Commands(const Resource_Table& table, const Sweep& sweep,
                                               const std::string& program) {
  return Sweep_Commands(table, std::vector<Sweep>{sweep}, program);
}

// The test: no command falls through to nothing.
inline void Expect_Every_Command_Acts(const Resource_Table& table, const std::vector<Sweep>& sweeps,
                                      const std::string& program, int part = -1) {
  const std::vector<std::string> faults = Sweep_Commands(table, sweeps, program, part);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
  EXPECT_FALSE(Commands(table).empty()) << program << ": no menu commands in the resources";
}

inline void Expect_Every_Command_Acts(const Resource_Table& table, const Sweep& sweep,
                                      const std::string& program) {
  Expect_Every_Command_Acts(table, std::vector<Sweep>{sweep}, program);
}

// A program whose windows carry no menu or toolbar: none in its resources,
// and its main window, as the session opens it, without a menu or toolbar,
// so that no command can fall through to nothing.
inline void Expect_No_Commands(const Resource_Table& table, const std::function<void()>& session,
                               const std::string& program) {
  EXPECT_TRUE(Commands(table).empty()) << program << ": commands in the resources";
  EXPECT_TRUE(table.menus.empty() && table.toolbars.empty())
      << program << ": a menu or toolbar in the resources";
  headless::Reset();
  scripted::Start({});
  session();
  scripted::Stop();
  int mains = 0;
  for (const headless::Call& c : headless::Calls())
    if (c.kind == headless::Call_Kind::Open_Main) {
      ++mains;
      EXPECT_EQ(c.flags, std::vector<int>{0}) << program << ": the main window opens with a menu";
    }
  EXPECT_EQ(mains, 1) << program << ": one main window";
  EXPECT_EQ(Toolbar_In(1), 0) << program << ": a toolbar";
  EXPECT_EQ(Toolbar_In(2), 0) << program << ": a toolbar";
}

}  // namespace kit::sweep
