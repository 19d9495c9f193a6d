#pragma once
// The case every windowed program's help item must pass on a real display:
// with the suite folder the build made and the desktop's opener there, the
// help page is handed to the opener as one word and no box is shown; with
// a suite folder that lacks the page, and with no opener, a box titled
// "Help" says what is missing, and says it in words read back from its
// grab (when tesseract is installed).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/ocr.hpp"

namespace kit::qt::testing {

// Sessions of the program on the Qt view from folder in which the menu item
// is chosen in each setting: one session for them all (one_session: a
// program that reads QUANDREL when it is asked for help), else one each.
inline std::vector<Help_Seen> Help_Sessions(const std::filesystem::path& folder,
                                            const std::vector<Help_Setting>& settings, bool one_session,
                                            const QString& menu, const QString& item,
                                            const std::function<void()>& session) {
  const std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::vector<Help_Seen> seen;
  for (std::size_t k = 0; k < settings.size(); k += one_session ? settings.size() : 1) {
    const std::vector<Help_Setting> some(
        settings.begin() + static_cast<std::ptrdiff_t>(k),
        one_session ? settings.end() : settings.begin() + static_cast<std::ptrdiff_t>(k + 1));
    kit::headless::Reset();
    kit::qt::Start();
    for (Help_Seen& h : Choose_Help(folder, some, menu, item, kit::qt::Main_Window_Widget, session))
      seen.push_back(std::move(h));
    kit::qt::Stop();
  }
  std::filesystem::current_path(start);
  return seen;
}

// session() runs the program whose help item is menu > item; page is the
// help page's path below a suite folder ("Html/densyn.html"), made is the
// suite folder that the build made, which the program finds by itself when
// made_by_default (else QUANDREL names it); one_session as for
// Help_Sessions; the test's scratch folder is in the temporary folder,
// named from name.
inline void Help_Opens_Its_Page_Or_Says_What_Is_Missing(const std::function<void()>& session,
                                                        const QString& menu, const QString& item,
                                                        const std::string& page, const std::string& made,
                                                        bool made_by_default, bool one_session,
                                                        const std::string& name) {
  const std::filesystem::path folder = Scratch_Folder(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string tesseract = Find_Tesseract();
  const std::string suite = made_by_default ? "" : made, made_page = made + "/" + page;
  const std::string nowhere = (folder / "nowhere").string();
  // The page there and the opener; the page missing; the opener missing.
  const std::vector<Help_Setting> settings = {{suite, true}, {nowhere, true}, {suite, false}};
  const std::string messages[] = {
      // of the box; none when empty
      "", "Help file not found: " + nowhere + "/" + page,
      "No browser could be started for the help file " + made_page + ": is xdg-open installed?"};
  const std::vector<std::string> words[] = {
      {},
      {"Help file not found", std::filesystem::path(page).filename().string()},
      {"No browser could be started", "xdg-open installed"}};
  const std::vector<Help_Seen> seen = Help_Sessions(folder, settings, one_session, menu, item, session);
  ASSERT_EQ(seen.size(), settings.size());
  // The page the build made, handed to the opener as one word.
  EXPECT_TRUE(std::filesystem::is_regular_file(made_page)) << made_page;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const std::string& message = messages[k];
    const Help_Seen& h = seen[k];
    EXPECT_EQ(h.undone, "") << k;
    EXPECT_EQ(h.opened, message.empty() ? made_page + "\n" : "") << k;
    if (message.empty()) {
      EXPECT_TRUE(h.boxes.empty()) << h.boxes.front().text;
      continue;
    }
    ASSERT_EQ(h.boxes.size(), 1u) << message;
    EXPECT_EQ(h.boxes[0].title, "Help");
    EXPECT_EQ(h.boxes[0].text, message);
    if (tesseract.empty()) continue;
    const std::string read = Read_Text(h.boxes[0].image, tesseract);
    for (const std::string& w : words[k]) EXPECT_TRUE(Has_Word(read, w)) << w << " in:\n" << read;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace kit::qt::testing
