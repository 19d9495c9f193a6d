#pragma once
// The menu sweep of a windowed program: every command of its menus and
// toolbars is chosen from a fresh start on the scripted view, and the test
// fails for each command the program answers with nothing at all (no box,
// chooser, dialog, window, status text, menu state, drawing, program
// started or document opened, and the program still running), unless it is
// one the program leaves without action. The script after the command
// closes what it opens: choosers are cancelled, boxes take their default
// button, a dialog shown is closed by its close box and the main window
// after it. Programs started meanwhile are only noted, never run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/backend.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"

namespace kit::sweep {

namespace fs = std::filesystem;

// A command of the menus or toolbars and the text a user sees for it.
struct Command {
  int id = 0;
  std::string text;
};

struct Sweep {
  // Runs the program's session on the scripted view, started with the
  // script, in the folder given, the current folder (copy the example
  // the command acts on there first, or name it on the command line).
  std::function<void(const fs::path& folder)> start;
  // The commands the program leaves without action (greyed or doing
  // nothing by design).
  std::set<int> without_action;
  // The acts before the command (a file opened through the menu).
  std::vector<scripted::Act> lead;
  // Only these commands (empty: all of the table's).
  std::vector<int> only;
};

// The commands of the table: the menu entries that open no popup (an
// entry followed by deeper ones opens one; one of the menu bar without any
// is a command of the bar itself), then the toolbar buttons that no menu has, each once, in table order.
inline std::vector<Command> Commands(const Resource_Table& table) {
  std::vector<Command> out;
  std::set<int> seen;
  for (const Menu_Resource& m : table.menus)
    for (std::size_t k = 0; k < m.entries.size(); ++k) {
      const Menu_Entry& e = m.entries[k];
      const bool popup = k + 1 < m.entries.size() && m.entries[k + 1].depth > e.depth;
      if (e.id == 0 || popup || !seen.insert(e.id).second) continue;
      out.push_back(Command{e.id, e.text});
    }
  for (const Toolbar_Resource& t : table.toolbars)
    for (const int id : t.commands) {
      if (id == 0 || !seen.insert(id).second) continue;
      std::string tip = "toolbar button";
      for (const String_Resource& s : table.strings)
        if (s.id == id) tip = "toolbar \"" + s.text + "\"";
      out.push_back(Command{id, tip});
    }
  return out;
}

// Starts the scripted view with the script, programs started and documents
// opened only noted as activity.
inline void Start_Without_Programs(std::vector<scripted::Act> script) {
  scripted::Start(std::move(script));
  Backend b = Active_Backend();
  b.run_program = [](const std::vector<std::string>& argv, bool) {
    scripted::Note_Activity("program \"" + (argv.empty() ? std::string() : argv[0]) + "\" asked to start");
    return 0;
  };
  b.open_document = [](const std::string& path) {
    scripted::Note_Activity("document \"" + path + "\" asked to open");
    return true;
  };
  Set_Backend(b);
}

// What the program did in answer to one command from a fresh start ("refused"
// when the item was greyed, "the program ended" when it ended there).
inline std::vector<std::string> Answer_To(const Sweep& sweep, const Command& command, const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  headless::Reset();
  graphics::Reset_All();
  std::vector<scripted::Act> script = sweep.lead;
  const auto lead_acts = std::count_if(sweep.lead.begin(), sweep.lead.end(),
                                       [](const scripted::Act& a) { return !scripted::Is_Answer(a); });
  const int act = static_cast<int>(lead_acts) + 1;
  script.push_back(scripted::Menu(command.id));
  script.push_back(scripted::Close());
  Start_Without_Programs(std::move(script));
  sweep.start(folder);
  const int played = scripted::Acts_Played();
  std::vector<std::string> seen = scripted::Activity_Of(act);
  const std::vector<std::string>& said = scripted::Transcript();
  const std::string refused = "refused " + scripted::Describe(scripted::Menu(command.id));
  const bool greyed = std::find(said.begin(), said.end(), refused) != said.end();
  scripted::Stop();
  fs::current_path(back);
  if (greyed) return {"refused"};
  // The close after the command never came: the command ended the session.
  if (played == act) seen.emplace_back("the program ended");
  return seen;
}

// Sweeps the commands; each fault names the command (number and text).
inline std::vector<std::string> Sweep_Commands(const Resource_Table& table, const Sweep& sweep,
                                               const std::string& program) {
  std::vector<std::string> faults;
  const fs::path base = fs::path(::testing::TempDir()) / ("menu_sweep_" + program);
  for (const Command& c : Commands(table)) {
    if (!sweep.only.empty() && std::find(sweep.only.begin(), sweep.only.end(), c.id) == sweep.only.end())
      continue;
    if (sweep.without_action.count(c.id)) continue;
    const std::vector<std::string> seen = Answer_To(sweep, c, base / std::to_string(c.id));
    const std::string name = program + ": command " + std::to_string(c.id) + " \"" + c.text + "\"";
    if (seen.empty())
      faults.push_back(name + " does nothing");
    else if (seen.front() == "refused")
      faults.push_back(name + " is greyed at this start");
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return faults;
}

// The test: no command falls through to nothing.
inline void Expect_Every_Command_Acts(const Resource_Table& table, const Sweep& sweep, const std::string& program) {
  const std::vector<std::string> faults = Sweep_Commands(table, sweep, program);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
  EXPECT_FALSE(Commands(table).empty()) << program << ": no menu commands in the resources";
}

}  // namespace kit::sweep
