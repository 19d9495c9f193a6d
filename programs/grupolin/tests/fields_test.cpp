// Every number of Grupolin's dialog as a user may type it: each value of
// the cell axes, the cell angles and the orbit's position written with a
// decimal comma, as a word, "?", nan or infinity is refused with a box
// naming its field, the listing left as it was; with a plus sign it gives
// the listing of the value. The example's script saved by a Windows editor
// plays as the plain one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grupolin/gui/gui.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace sc = kit::scripted;
namespace gui = grupolin::gui;

struct Seen {
  std::vector<std::string> boxes;
  std::string output;
};

// The boxes and the listing a session of the acts leaves.
Seen Played(std::vector<sc::Act> acts) {
  kit::headless::Reset();
  sc::Start(std::move(acts));
  gui::Run_Session();
  sc::Stop();
  Seen seen;
  for (const auto& c : kit::headless::Calls())
    if (c.kind == kit::headless::Call_Kind::Message_Box) seen.boxes.push_back(c.text);
  kit::WDialogSelect(gui::Dialog_Main);
  kit::WDialogGetString(gui::Field_Output, seen.output);
  return seen;
}

// The three fields of numbers of a session: the cell's axes and angles
// listed by Metrics, then P 21/c's orbit of the position (a box takes its
// default answer).
Seen Session(const std::vector<std::string>& texts) {
  return Played({sc::Type(gui::Field_Symbol, "P 21/c"), sc::Press(gui::Button_Go),
                 sc::Type(gui::Field_Axes, texts[0]), sc::Type(gui::Field_Angles, texts[1]),
                 sc::Press(gui::Button_Metrics), sc::Type(gui::Field_Position, texts[2]),
                 sc::Press(gui::Button_Orbit), sc::Close()});
}

TEST(Grupolin_Fields, EveryNumberOfTheDialogIsReadAsTyped) {
  const std::vector<std::vector<std::string>> words = {
      {"5.43", "7.12", "9.87"}, {"90", "104.3", "90"}, {"0.1", "0.2", "0.3"}};
  const std::vector<std::string> names = {"Cell axes", "Cell angles", "(x, y, z)"};
  const auto texts = [&](std::size_t field, std::size_t word, const std::string& value) {
    std::vector<std::string> t;
    for (std::size_t f = 0; f < words.size(); ++f) {
      std::string text;
      for (std::size_t w = 0; w < words[f].size(); ++w)
        text += (w > 0 ? " " : "") + (f == field && w == word ? value : words[f][w]);
      t.push_back(text);
    }
    return t;
  };
  const Seen clean = Session(texts(words.size(), 0, ""));
  ASSERT_TRUE(clean.boxes.empty()) << clean.boxes.front();
  ASSERT_NE(clean.output.find("  4:"), std::string::npos);  // the orbit of the last command
  // The metrics alone: the listing a refused position leaves.
  std::vector<std::string> no_position = texts(words.size(), 0, "");
  no_position[2] = "";
  const Seen metrics = Session(no_position);
  ASSERT_EQ(metrics.boxes.size(), 1u);

  for (std::size_t f = 0; f < words.size(); ++f)
    for (std::size_t w = 0; w < words[f].size(); ++w) {
      for (const char* bad : {"1,5", "abc", "?", "nan", "-inf"}) {
        SCOPED_TRACE(names[f] + " value " + std::to_string(w + 1) + " typed " + bad);
        const Seen s = Session(texts(f, w, bad));
        ASSERT_EQ(s.boxes.size(), 1u);
        EXPECT_NE(s.boxes[0].find(names[f]), std::string::npos) << s.boxes[0];
        // A refused cell lists no metrics: the orbit is the listing, as in
        // the clean session.
        EXPECT_EQ(s.output, f == 2 ? metrics.output : clean.output);
      }
      SCOPED_TRACE(names[f] + " value " + std::to_string(w + 1) + " with a plus sign");
      const Seen plus = Session(texts(f, w, "+" + words[f][w]));
      EXPECT_TRUE(plus.boxes.empty());
      EXPECT_EQ(plus.output, clean.output);
    }
}

// The dialog a script file leaves: the group's symbol, boxes and listing.
Seen Scripted(const std::string& script) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("qs-grupolin-script-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file, std::ios::binary) << script;
  std::vector<sc::Act> acts;
  std::string error;
  const bool read = sc::Read_Script(file.string(), acts, error);
  std::filesystem::remove(file);
  EXPECT_TRUE(read) << error;
  Seen seen = Played(std::move(acts));
  std::string symbol;
  kit::WDialogGetString(gui::Field_HM, symbol);
  seen.output = symbol + "\n" + seen.output;
  return seen;
}

TEST(Grupolin_Fields, TheScriptSavedOnWindowsPlaysAsWritten) {
  std::ifstream in(QS_SOURCE_DIR "/examples/grupolin/p21n.txt", std::ios::binary);
  const std::string plain(std::istreambuf_iterator<char>(in), {});
  std::string windows = "\xEF\xBB\xBF";
  for (const char c : plain) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Seen a = Scripted(plain), b = Scripted(windows);
  ASSERT_TRUE(a.boxes.empty()) << a.boxes.front();
  ASSERT_NE(a.output.find("l+h=2n"), std::string::npos) << a.output;
  EXPECT_EQ(b.boxes, a.boxes);
  EXPECT_EQ(b.output, a.output);
}

}  // namespace
