#pragma once
// The commands a page of docs/ shows for a windowed program's scripts, the
// ids of "menu <id>" and "press <id>" acts, compared both ways with the
// program's resource table: a table under one heading whose first column
// holds the id in backticks and whose second the text the menu entry or
// the push button shows (a submenu's path before it, "File > Save", is read
// as its last part).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/kit/resources.hpp"
#include "platform/records/testing/page_keywords.hpp"

namespace fixture {

// The id and text of each row of the tables under the heading.
inline std::map<int, std::string> Page_Commands(const std::filesystem::path& page, std::string_view heading) {
  std::map<int, std::string> shown;
  for (const std::vector<std::string>& cells : Page_Table_Rows(page, heading)) {
    if (cells.size() < 2 || cells[0].size() < 3 || cells[0].front() != '`' || cells[0].back() != '`')
      continue;
    std::string text = cells[1];
    if (const std::size_t at = text.rfind(" > "); at != std::string::npos) text = text.substr(at + 3);
    shown[std::stoi(cells[0].substr(1, cells[0].size() - 2))] = text;
  }
  return shown;
}

// The text a command shows without its mnemonic marks.
inline std::string Shown_Text(std::string text) {
  std::string out;
  for (const char c : text)
    if (c != '&') out += c;
  return out;
}

inline void Expect_Same_Commands(const std::filesystem::path& page, std::string_view heading,
                                 const std::map<int, std::string>& taken, std::string_view what) {
  const std::map<int, std::string> shown = Page_Commands(page, heading);
  const std::string name = page.filename().string();
  ASSERT_FALSE(shown.empty()) << name << " shows no commands under \"" << heading << "\"";
  for (const auto& [id, text] : taken) {
    const auto at = shown.find(id);
    if (at == shown.end())
      ADD_FAILURE() << "the " << what << " " << id << " \"" << text << "\" is not shown under \"" << heading
                    << "\" of " << name;
    else if (at->second != text)
      ADD_FAILURE() << name << " shows " << id << " as \"" << at->second << "\", the " << what << " reads \""
                    << text << "\"";
  }
  for (const auto& [id, text] : shown)
    if (taken.count(id) == 0)
      ADD_FAILURE() << name << " shows " << id << " \"" << text << "\", which is no " << what
                    << " of the program";
}

// Every command of the table's menus (every entry with an id that opens no
// submenu) against the page.
inline void Expect_Page_Shows_Menus(const std::filesystem::path& page, std::string_view heading,
                                    const kit::Resource_Table& table) {
  std::map<int, std::string> taken;
  for (const kit::Menu_Resource& m : table.menus)
    for (std::size_t i = 0; i < m.entries.size(); ++i) {
      const kit::Menu_Entry& e = m.entries[i];
      const bool popup = i + 1 < m.entries.size() && m.entries[i + 1].depth > e.depth;
      if (e.id != 0 && !popup) taken[e.id] = Shown_Text(e.text);
    }
  Expect_Same_Commands(page, heading, taken, "menu entry");
}

// Every push button of the dialog against the page.
inline void Expect_Page_Shows_Buttons(const std::filesystem::path& page, std::string_view heading,
                                      const kit::Dialog_Resource& dialog) {
  std::map<int, std::string> taken;
  for (const kit::Control_Resource& c : dialog.controls)
    if (c.kind == kit::Control::Push || c.kind == kit::Control::Default_Push)
      taken[c.id] = Shown_Text(c.text);
  Expect_Same_Commands(page, heading, taken, "button");
}

}  // namespace fixture
