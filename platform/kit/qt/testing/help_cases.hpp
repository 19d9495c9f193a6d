#pragma once
// The case every windowed program's help item must pass on a real display:
// with the suite folder the build made and the desktop's opener there, the
// help page is handed to the opener as one word and no box is shown; with
// a suite folder that lacks the page, and with no opener, a box titled
// "Help" says what is missing, and says it in words read back from its
// grab (when tesseract is installed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/qt/testing/boxes.hpp"
#include "platform/kit/qt/testing/ocr.hpp"

namespace kit::qt::testing {

// A session of the program on the Qt view from folder, the suite folder
// suite (QUANDREL; unset when empty), in which the menu item is chosen
// (Choose_Help).
inline Help_Seen Help_Session(const std::filesystem::path& folder, const std::string& suite, bool opener,
                              const QString& menu, const QString& item, const std::function<void()>& session) {
  if (suite.empty())
    ::unsetenv("QUANDREL");
  else
    ::setenv("QUANDREL", suite.c_str(), 1);
  const std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  kit::headless::Reset();
  kit::qt::Start();
  const Help_Seen seen = Choose_Help(folder, opener, menu, item, kit::qt::Main_Window_Widget, session);
  kit::qt::Stop();
  std::filesystem::current_path(start);
  ::unsetenv("QUANDREL");
  return seen;
}

// session() runs the program whose help item is menu > item; page is the
// help page's path below a suite folder ("Html/densyn.html"), made is the
// suite folder that the build made or that the program finds when there
// is none (QUANDREL unset: made_by_default); the test's scratch folder is
// the temporary folder's name.
inline void Help_Opens_Its_Page_Or_Says_What_Is_Missing(const std::function<void()>& session, const QString& menu,
                                                         const QString& item, const std::string& page,
                                                         const std::string& made, bool made_by_default,
                                                         const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto choose = [&](const std::string& suite, bool opener) {
    return Help_Session(folder, suite.empty() && !made_by_default ? made : suite, opener, menu, item, session);
  };
  const std::string tesseract = Find_Tesseract();
  Help_Seen seen = choose("", true);
  const std::string made_page = made + "/" + page;
  EXPECT_EQ(seen.undone, "");
  EXPECT_TRUE(seen.boxes.empty()) << seen.boxes.front().text;
  EXPECT_EQ(seen.opened, made_page + "\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(made_page)) << made_page;
  const std::string nowhere = (folder / "nowhere").string();
  const struct {
    std::string suite;
    bool opener;
    std::string message;
    std::vector<std::string> words;
  } cases[] = {
      {nowhere, true, "Help file not found: " + nowhere + "/" + page,
       {"Help file not found", std::filesystem::path(page).filename().string()}},
      {"", false, "No browser could be started for the help file " + made_page + ": is xdg-open installed?",
       {"No browser could be started", "xdg-open installed"}}};
  for (const auto& c : cases) {
    seen = choose(c.suite, c.opener);
    EXPECT_EQ(seen.undone, "") << c.message;
    EXPECT_EQ(seen.opened, "") << c.message;
    ASSERT_EQ(seen.boxes.size(), 1u) << c.message;
    EXPECT_EQ(seen.boxes[0].title, "Help");
    EXPECT_EQ(seen.boxes[0].text, c.message);
    if (tesseract.empty()) continue;
    const std::string read = Read_Text(seen.boxes[0].image, tesseract);
    for (const std::string& w : c.words) EXPECT_TRUE(Has_Word(read, w)) << w << " in:\n" << read;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace kit::qt::testing
