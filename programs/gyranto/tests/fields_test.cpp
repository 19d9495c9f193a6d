// Every number of Gyranto's dialog as a user may type it: each value of the
// cell axes, the cell angles and the atom's position and moment written
// with a decimal comma, as a word, "?", nan or infinity is refused with a
// box naming its field, and Sigilor.txt holds the session's listings but
// the refused one; with a plus sign it gives the listings of the value.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gyranto::gui;

struct Seen {
  std::vector<std::string> boxes;
  std::string file;  // Sigilor.txt
};

// The fields of numbers, their words and the names their boxes give them.
const std::vector<std::vector<std::string>> Words = {
    {"5.43", "7.12", "9.87"}, {"90", "90", "90"}, {"0.1", "0.25", "0.3", "1", "2", "3"}};
const std::vector<std::string> Names = {"Cell axes", "Cell angles", "x  y  z    mx  my mz"};

class Gyranto_Fields : public ::testing::Test {
 protected:
  fs::path dir, back;
  void SetUp() override {
    ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
    dir = fs::temp_directory_path() / ("qs-gyranto-fields-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    back = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(back);
    fs::remove_all(dir);
  }
  // Pn'ma written into Sigilor.txt, then the commands of the fields of texts
  // typed: the metrics for the cell (fields 0 and 1), the orbit for the atom
  // (field 2).
  static Seen Session(const std::vector<std::pair<std::size_t, std::vector<std::string>>>& commands) {
    fs::remove("Sigilor.txt");
    std::vector<sc::Act> acts = {sc::Tick(gui::Check_File), sc::Type(gui::Field_Group, "Pn'ma"),
                                 sc::Press(gui::Button_Go)};
    for (const auto& [field, texts] : commands)
      if (field < 2)
        acts.insert(acts.end(), {sc::Type(gui::Field_Axes, texts[0]), sc::Type(gui::Field_Angles, texts[1]),
                                 sc::Press(gui::Button_Metrics)});
      else
        acts.insert(acts.end(), {sc::Type(gui::Field_Atom, texts[2]), sc::Press(gui::Button_Orbit)});
    acts.push_back(sc::Press(gui::Button_Exit));
    kit::headless::Reset();
    sc::Start(std::move(acts));
    const int status = gui::Run_Session();
    sc::Stop();
    EXPECT_EQ(status, 0);
    Seen seen;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) seen.boxes.push_back(c.text);
    std::ifstream in("Sigilor.txt", std::ios::binary);
    seen.file = std::string(std::istreambuf_iterator<char>(in), {});
    return seen;
  }
  // The texts of the fields with word of field (0-based) typed as value.
  static std::vector<std::string> Texts(std::size_t field, std::size_t word, const std::string& value) {
    std::vector<std::string> t;
    for (std::size_t f = 0; f < Words.size(); ++f) {
      std::string text;
      for (std::size_t w = 0; w < Words[f].size(); ++w)
        text += (w > 0 ? " " : "") + (f == field && w == word ? value : Words[f][w]);
      t.push_back(text);
    }
    return t;
  }
};

// One session tries every refused value, each field's command after its
// typing; another every value with a plus sign, against the session of the
// values as they are.
TEST_F(Gyranto_Fields, EveryNumberOfTheDialogIsReadAsTyped) {
  using Commands = std::vector<std::pair<std::size_t, std::vector<std::string>>>;
  const Seen group = Session({});
  ASSERT_TRUE(group.boxes.empty()) << group.boxes.front();
  Commands refused, plus, plain;
  std::vector<std::string> tried;
  for (std::size_t f = 0; f < Words.size(); ++f)
    for (std::size_t w = 0; w < Words[f].size(); ++w) {
      for (const char* bad : {"1,5", "abc", "?", "nan", "-inf"}) {
        refused.push_back({f, Texts(f, w, bad)});
        tried.push_back(Names[f] + " value " + std::to_string(w + 1) + " typed " + bad);
      }
      plus.push_back({f, Texts(f, w, "+" + Words[f][w])});
      plain.push_back({f, Texts(f, w, Words[f][w])});
    }
  // Each refused with a box naming its field; no listing written.
  const Seen r = Session(refused);
  ASSERT_EQ(r.boxes.size(), refused.size());
  for (std::size_t i = 0; i < refused.size(); ++i)
    EXPECT_NE(r.boxes[i].find(Names[refused[i].first]), std::string::npos) << tried[i] << ": " << r.boxes[i];
  EXPECT_EQ(r.file, group.file);
  // With a plus sign, the listings of the values.
  const Seen p = Session(plus), clean = Session(plain);
  ASSERT_TRUE(clean.boxes.empty()) << clean.boxes.front();
  ASSERT_NE(clean.file.find("  M= "), std::string::npos) << clean.file;
  EXPECT_TRUE(p.boxes.empty()) << p.boxes.front();
  EXPECT_EQ(p.file, clean.file);
}

}  // namespace
