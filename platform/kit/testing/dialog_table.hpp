#pragma once
// The dialogs of a windowed program opened and closed with OK, nothing
// typed: each command of its menus and toolbars that shows a dialog (one
// that the start itself does not show) is chosen after the lead acts, the
// dialog closed by its OK button, the document saved by the save acts and
// the program closed; the document must then hold every byte it held, as
// it does after the same session without the command. The commands are
// those of the program's resources (kit::sweep::Commands), each with the
// first table that tries it, so that a dialog added to a menu is in the
// table without a line for it here. On a window (an X display) each dialog
// the scripted view closed so is closed again through the Qt view's
// widgets, the same script played there: the document must hold every
// byte it holds after the window's session without the command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kit/testing/menu_sweep.hpp"

namespace kit::dialog_table {

namespace fs = std::filesystem;

struct Table {
  // The start, the lead acts (the document opened), the commands tried
  // (only, menus) and those left out (without_action: none of the
  // document's dialogs, or ones that end the session).
  sweep::Sweep sweep;
  // The acts that save the document once the dialog is closed.
  std::vector<scripted::Act> save;
  // The document, by its name in the start's folder.
  std::string document;
  // The button that closes the dialogs with their values taken.
  int ok = 1;
  // The start on a window: the session on the Qt view, playing the script
  // file of the folder (sweep::Script_File) through its widgets.
  std::function<void(const fs::path& folder)> window_start;
};

// The dialogs an activity shows ("dialog 1002 shown or changed").
inline std::set<std::string> Dialogs_Shown(const std::vector<std::string>& activity) {
  std::set<std::string> out;
  for (const std::string& a : activity)
    if (a.rfind("dialog ", 0) == 0) out.insert(a);
  return out;
}

// The faults of the tables: each command whose dialog, closed with OK and
// nothing typed, left the saved document changed, named with the dialogs
// it showed. tried: the commands whose dialog was closed with OK. On a
// window, those commands again through each table's window start.
inline std::vector<std::string> Faults(const Resource_Table& resources, const std::vector<Table>& tables,
                                       const std::string& program, std::vector<int>& tried,
                                       bool on_a_window = false) {
  std::vector<std::string> faults;
  const fs::path base = fs::path(::testing::TempDir()) /
                        ("dialog_table_" + program + "_" + std::to_string(::getpid()));
  std::vector<sweep::Outcome> starts(tables.size());
  std::vector<bool> started(tables.size(), false);
  std::vector<std::vector<sweep::Command>> closed(tables.size());
  for (const sweep::Command& c : sweep::Commands(resources)) {
    const auto t = std::find_if(tables.begin(), tables.end(), [&c](const Table& table) {
      return sweep::Covers(table.sweep, c) && !table.sweep.without_action.count(c.id) &&
             !table.sweep.greyed.count(c.id);
    });
    if (t == tables.end()) continue;
    const auto k = static_cast<std::size_t>(t - tables.begin());
    sweep::Sweep played = t->sweep;
    played.after = {scripted::Press(t->ok)};
    played.after.insert(played.after.end(), t->save.begin(), t->save.end());
    if (!started[k]) {
      // The start with the save alone, which keeps the document as the
      // start left it: the main window's own fields (a form) read back
      // and written as they stand.
      sweep::Sweep save_alone = t->sweep;
      save_alone.after = t->save;
      starts[k] = sweep::Session(save_alone, base / ("start" + std::to_string(k)), nullptr);
      started[k] = true;
      const sweep::Outcome as_started = sweep::Session(t->sweep, base / ("lead" + std::to_string(k)),
                                                       nullptr);
      const auto saved = starts[k].files.find(t->document);
      const auto read = as_started.files.find(t->document);
      if (saved == starts[k].files.end() || read == as_started.files.end())
        faults.push_back(program + ": the start leaves no " + t->document);
      else if (saved->second != read->second)
        faults.push_back(program + ": saved with nothing typed, " + t->document + " changed");
    }
    const sweep::Outcome& start = starts[k];
    const sweep::Outcome o = sweep::Session(played, base / std::to_string(c.id), &c);
    if (o.refused) continue;
    std::set<std::string> shown = Dialogs_Shown(o.activity);
    for (const std::string& d : Dialogs_Shown(start.activity)) shown.erase(d);
    if (shown.empty()) continue;
    const std::string ok = "press " + std::to_string(t->ok);
    if (std::find(o.transcript.begin(), o.transcript.end(), ok) == o.transcript.end()) continue;
    tried.push_back(c.id);
    closed[k].push_back(c);
    const auto before = start.files.find(t->document);
    const auto after = o.files.find(t->document);
    if (before == start.files.end()) continue;
    std::string dialogs;
    for (const std::string& d : shown) dialogs += (dialogs.empty() ? "" : ", ") + d;
    const std::string name = program + ": command " + std::to_string(c.id) + " \"" + c.text + "\" (" +
                             dialogs + ")";
    if (after == o.files.end())
      faults.push_back(name + ": " + t->document + " is gone");
    else if (after->second != before->second)
      faults.push_back(name + ": OK with nothing typed changed " + t->document);
  }
  for (std::size_t k = 0; on_a_window && k < tables.size(); ++k) {
    const Table& t = tables[k];
    if (closed[k].empty()) continue;
    if (!t.window_start) {
      faults.push_back(program + ": table " + std::to_string(k + 1) + " has no start on a window");
      continue;
    }
    sweep::Sweep save_alone = t.sweep;
    save_alone.start = t.window_start;
    save_alone.after = t.save;
    const sweep::Outcome start = sweep::Session(save_alone, base / ("window" + std::to_string(k)), nullptr);
    const auto before = start.files.find(t.document);
    if (before == start.files.end()) {
      faults.push_back(program + ": on a window, the start leaves no " + t.document);
      continue;
    }
    const std::string ok = "press " + std::to_string(t.ok);
    for (const sweep::Command& c : closed[k]) {
      sweep::Sweep played = save_alone;
      played.after = {scripted::Press(t.ok)};
      played.after.insert(played.after.end(), t.save.begin(), t.save.end());
      const sweep::Outcome o = sweep::Session(played, base / ("window_" + std::to_string(c.id)), &c);
      const std::string name = program + ": on a window, command " + std::to_string(c.id) + " \"" + c.text +
                               "\"";
      const auto after = o.files.find(t.document);
      if (o.refused || std::find(o.transcript.begin(), o.transcript.end(), ok) == o.transcript.end())
        faults.push_back(name + ": its dialog was not closed with " + ok);
      else if (after == o.files.end())
        faults.push_back(name + ": " + t.document + " is gone");
      else if (after->second != before->second)
        faults.push_back(name + ": OK with nothing typed changed " + t.document);
    }
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return faults;
}

// The test: no dialog closed with OK changes the document; at least
// `least` dialogs were closed so (the table is no empty one); on_a_window:
// on the scripted view and then on a window. QS_SWEEP_SHOW=1 in the
// environment prints the commands whose dialogs were closed.
inline void Expect_Dialogs_Keep_The_Document(const Resource_Table& resources,
                                             const std::vector<Table>& tables, const std::string& program,
                                             std::size_t least, bool on_a_window = false) {
  std::vector<int> tried;
  const std::vector<std::string> faults = Faults(resources, tables, program, tried, on_a_window);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
  if (std::getenv("QS_SWEEP_SHOW"))
    std::printf("%s: dialogs closed with OK: %s\n", program.c_str(), ::testing::PrintToString(tried).c_str());
  EXPECT_GE(tried.size(), least) << program
                                 << ": dialogs closed with OK: " << ::testing::PrintToString(tried);
}

}  // namespace kit::dialog_table
