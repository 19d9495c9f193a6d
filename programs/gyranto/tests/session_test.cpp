// Gyranto's dialogs on the scripted view (and the Qt view where it shows
// them): each button with its checks and messages, dialog 103, the output
// file and the end of the session.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gyranto/gui/gui.hpp"
#include "gyranto/model/model.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace gui = gyranto::gui;

class Gyranto_Session : public ::testing::TestWithParam<bool> {
 protected:
  fs::path dir, back;
  void SetUp() override {
    ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
    dir = fs::temp_directory_path() /
          ("qs-gyranto-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    back = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(back);
    fs::remove_all(dir);
  }
  // The session over the acts on the scripted view, or on the Qt view; its
  // status.
  int Run(std::vector<sc::Act> acts, bool qt = false) {
    kit::headless::Reset();
    if (qt)
      kit::qt::Start(std::move(acts));
    else
      sc::Start(std::move(acts));
    const int status = gui::Run_Session();
    if (qt)
      kit::qt::Stop();
    else
      sc::Stop();
    return status;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) out.push_back(c.text);
    return out;
  }
  // A field of the main dialog, which stays loaded after the session.
  static std::string Field(int field) {
    std::string text;
    kit::WDialogSelect(gui::Dialog_Main);
    kit::WDialogGetString(field, text);
    return text;
  }
  static int Integer(int field) {
    int n = 0;
    kit::WDialogSelect(gui::Dialog_Main);
    kit::WDialogGetInteger(field, n);
    return n;
  }
};

TEST_P(Gyranto_Session, GoFillsTheInformationAndTheListingsFollow) {
  ASSERT_EQ(Run({sc::Type(gui::Field_Group, "Pn'ma"), sc::Press(gui::Button_Go), sc::Close()}, GetParam()),
            0);
  EXPECT_EQ(Field(gui::Field_BNS), "Pn'ma");
  EXPECT_EQ(Field(gui::Field_OG), "Pn'ma");
  EXPECT_EQ(Field(gui::Field_System), "Orthorhombic");
  EXPECT_EQ(Integer(gui::Field_Multiplicity), 8);
  EXPECT_GT(Integer(gui::Field_Number), 0);
  EXPECT_EQ(Field(gui::Field_Output), "\r\nSetting: a,b,c;0,0,0\r\n\r\n");
  EXPECT_TRUE(Boxes().empty());

  ASSERT_EQ(Run({sc::Type(gui::Field_Group, "Pnma1'"), sc::Press(gui::Button_Go),
                 sc::Press(gui::Button_Operators), sc::Close()},
                GetParam()),
            0);
  EXPECT_EQ(Field(gui::Field_Output)
                .rfind("\r\n Full List of Symmetry Operators and Symbols of Group: Pnma1'\r\n", 0),
            0u);

  // Dialog 103: Cancel still lists the system and type ticked.
  ASSERT_EQ(Run({sc::Press(gui::Button_List), sc::Tick(gui::Radio_Systems[6]), sc::Tick(gui::Radio_Types[4]),
                 sc::Press(gui::Button_Cancel), sc::Close()},
                GetParam()),
            0);
  EXPECT_EQ(Field(gui::Field_Output)
                .rfind("\r\n List of Magnetic Space Group of type: 4 for Crystal System: Cubic", 0),
            0u)
      << Field(gui::Field_Output).substr(0, 200);
  // Loaded afresh: the earlier choice is not kept.
  ASSERT_EQ(Run({sc::Press(gui::Button_List), sc::Press(gui::Button_OK), sc::Close()}, GetParam()), 0);
  EXPECT_EQ(Field(gui::Field_Output)
                .rfind("\r\n List of Magnetic Space Group of all types for Crystal System: Triclinic", 0),
            0u);
}

TEST_P(Gyranto_Session, ChecksOfEachCommand) {
  const struct {
    std::vector<sc::Act> acts;
    const char* message;
  } cases[] = {
      {{sc::Press(gui::Button_Go)}, "The symbol or the number of a group must be given"},
      {{sc::Type(gui::Field_Group, "Xyz"), sc::Press(gui::Button_Go)}, nullptr},
      {{sc::Press(gui::Button_BNS_Family)}, "The symbol of a Crystallographic Space Group must be given!"},
      {{sc::Press(gui::Button_OG_Family)}, "The symbol of a Crystallographic Space Group must be given!"},
      {{sc::Press(gui::Button_Full_Info)}, "Bad Magnetic Space Group Number"},
      {{sc::Type(gui::Field_Number, "1652"), sc::Press(gui::Button_Full_Info)},
       "Bad Magnetic Space Group Number"},
      {{sc::Press(gui::Button_Metrics)}, "The unit cell parameters must be given"},
      {{sc::Type(gui::Field_Axes, "5 5"), sc::Press(gui::Button_Metrics)},
       "Bad unit cell parameters!\nCell axes takes 3 values and holds fewer"},
      {{sc::Press(gui::Button_Orbit)},
       "The coordinates in (x,y,z)-field are not correct!\nfield 1 of x  y  z    mx  my mz, 'Enter', is not a "
       "number"},
  };
  for (const auto& c : cases) {
    auto acts = c.acts;
    acts.push_back(sc::Answer_Box(kit::Button::OK));
    acts.push_back(sc::Close());
    ASSERT_EQ(Run(acts, GetParam()), 0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << sc::Describe(c.acts.back());
    if (c.message) {
      EXPECT_EQ(boxes[0], c.message);
    }
    // A rejected group shows the group before it again: here the empty one.
    EXPECT_EQ(Field(gui::Field_Output), c.message ? "" : "\r\nSetting:\r\n\r\n");
  }
}

// A script that runs out, or is empty, ends the session.
TEST_P(Gyranto_Session, AnEmptyScriptEndsTheSession) {
  EXPECT_EQ(Run({}, GetParam()), 0);
  EXPECT_EQ(Run({sc::Type(gui::Field_Group, "Pnma"), sc::Press(gui::Button_Go)}, GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(Views, Gyranto_Session, ::testing::Values(false, true),
                         [](const auto& view) { return view.param ? "Qt" : "Scripted"; });

using Gyranto_Run = Gyranto_Session;

TEST_F(Gyranto_Run, FileKeepsOnlyWhatWasWrittenWhileFirstTicked) {
  ASSERT_EQ(Run({sc::Tick(gui::Check_File), sc::Type(gui::Field_Group, "Pnma"), sc::Press(gui::Button_Go),
                 sc::Press(gui::Button_BNS_Family), sc::Tick(gui::Check_File, false),
                 sc::Tick(gui::Check_File), sc::Press(gui::Button_Operators), sc::Close()}),
            0);
  std::ifstream in{std::string(gyranto::model::Output_File)};
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text,
            "  ---------------------------------------------\n        Output of the program Gyranto\n\n"
            "  ---------------------------------------------\n\n\r\nSetting: a,b,c;0,0,0\r\n\r\n\n");
}

TEST_F(Gyranto_Run, MetricsFillsABlankSettingAndExitEndsAtOnce) {
  ASSERT_EQ(Run({sc::Type(gui::Field_Setting, ""), sc::Type(gui::Field_Axes, "10 10 10"),
                 sc::Type(gui::Field_Angles, "90 90 90"), sc::Press(gui::Button_Metrics),
                 sc::Press(gui::Button_Exit), sc::Press(gui::Button_Go)}),
            0);
  EXPECT_EQ(Field(gui::Field_Setting), "a,b,c;0,0,0");
  EXPECT_EQ(Field(gui::Field_Output).rfind(" => Direct cell parameters:\r\n", 0), 0u);
  for (const auto& line : sc::Transcript()) EXPECT_NE(line, "press 1009");  // Go was never played
}

TEST_F(Gyranto_Run, MissingDatabaseEndsAfterItsBox) {
  ::setenv("QUANDREL", dir.c_str(), 1);
  EXPECT_EQ(Run({sc::Answer_Box(kit::Button::OK), sc::Press(gui::Button_Go)}), 1);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Error opening the data base"), std::string::npos) << boxes[0];
}

// Every number of the dialog as a user may type it: each value of the cell
// axes, the cell angles and the atom's position and moment typed with a
// decimal comma, as a word, "?", nan or infinity is refused with a box
// naming its field, and Sigilor.txt gets no listing of it; with a plus
// sign it gives the listings of the value. One session tries every refused
// value, each field's command after its typing; another every value with a
// plus sign, against the session of the values as they are.
TEST_F(Gyranto_Run, EveryNumberOfTheDialogIsReadAsTyped) {
  const std::vector<std::vector<std::string>> words = {
      {"5.43", "7.12", "9.87"}, {"90", "90", "90"}, {"0.1", "0.25", "0.3", "1", "2", "3"}};
  const std::vector<std::string> names = {"Cell axes", "Cell angles", "x  y  z    mx  my mz"};
  // The acts of field f typed with its word w as value, then its command.
  const auto typed = [&](std::size_t f, std::size_t w, const std::string& value) {
    std::vector<std::string> t;
    for (std::size_t g = 0; g < words.size(); ++g) {
      std::string text;
      for (std::size_t k = 0; k < words[g].size(); ++k)
        text += (k > 0 ? " " : "") + (g == f && k == w ? value : words[g][k]);
      t.push_back(text);
    }
    return f < 2 ? std::vector<sc::Act>{sc::Type(gui::Field_Axes, t[0]), sc::Type(gui::Field_Angles, t[1]),
                                        sc::Press(gui::Button_Metrics)}
                 : std::vector<sc::Act>{sc::Type(gui::Field_Atom, t[2]), sc::Press(gui::Button_Orbit)};
  };
  // Pn'ma written into Sigilor.txt, then the acts: the file.
  const auto file_of = [&](const std::vector<sc::Act>& acts) {
    fs::remove(std::string(gyranto::model::Output_File));
    std::vector<sc::Act> all = {sc::Tick(gui::Check_File), sc::Type(gui::Field_Group, "Pn'ma"),
                                sc::Press(gui::Button_Go)};
    all.insert(all.end(), acts.begin(), acts.end());
    all.push_back(sc::Press(gui::Button_Exit));
    EXPECT_EQ(Run(all), 0);
    std::ifstream in{std::string(gyranto::model::Output_File)};
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string group = file_of({});
  std::vector<sc::Act> refused, plus, plain;
  std::vector<std::size_t> fields;
  for (std::size_t f = 0; f < words.size(); ++f)
    for (std::size_t w = 0; w < words[f].size(); ++w) {
      for (const char* bad : {"1,5", "abc", "?", "nan", "-inf"}) {
        const auto a = typed(f, w, bad);
        refused.insert(refused.end(), a.begin(), a.end());
        fields.push_back(f);
      }
      const auto p = typed(f, w, "+" + words[f][w]), q = typed(f, w, words[f][w]);
      plus.insert(plus.end(), p.begin(), p.end());
      plain.insert(plain.end(), q.begin(), q.end());
    }
  EXPECT_EQ(file_of(refused), group);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
    EXPECT_NE(boxes[i].find(names[fields[i]]), std::string::npos) << i << ": " << boxes[i];
  const std::string clean = file_of(plain);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  ASSERT_NE(clean.find("  M= "), std::string::npos) << clean;
  EXPECT_EQ(file_of(plus), clean);
  EXPECT_TRUE(Boxes().empty());
}

TEST(Gyranto_Resources, LayOutCleanly) {
  kit::qt::Start();
  const auto faults = kit::qt::Layout_Faults(gui::Gyranto_Resources());
  kit::qt::Stop();
  for (const auto& f : faults) ADD_FAILURE() << f;
}

}  // namespace
