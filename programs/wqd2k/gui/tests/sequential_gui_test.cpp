// The windowed front end of sequential refinement: the command text and
// dialog 101 through a scripted dialog, over a fake run.
#include "wqd2k/gui/sequential_gui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/kit/dialogs.hpp"
#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/sequential/sequential.hpp"
#include "qd/sequential/testing/sequential_fixture.hpp"
#include "vdl/messages/recording.hpp"
#include "wqd2k/gui/resources.hpp"

namespace {

namespace fs = std::filesystem;
namespace seq = qd::sequential;
namespace win = wqd2k::gui;
namespace msg = vdl::messages;
using fixture::Bytes;
using fixture::Touch;

class Sequential_Gui_Test : public fixture::Sequential_Test {
 protected:
  // The base fixture is set up first and torn down last, so the resources are in use only while
  // its working state stands.
  void SetUp() override {
    fixture::Sequential_Test::SetUp();
    kit::Use_Resources(&win::Resources());
  }
  void TearDown() override {
    // Drops acts left over when a test fails halfway, so they cannot drive a dialog of the next
    // test.
    kit::scripted::Stop();
    kit::Use_Resources(nullptr);
    fixture::Sequential_Test::TearDown();
  }
};

TEST_F(Sequential_Gui_Test, WindowedCommandText) {
  Touch("job.pcr", "control\n");
  Touch("d7.xrdml");
  Touch("d8.xrdml");
  win::Gui_Run_Job = Fake_Run;
  // The two groups of letters are read as one row of five answers, y n n y n. The call changes the
  // string it is given: names, numbers and answers are taken off the front, and the rest stays for
  // the caller.
  std::string text = "job d.xrdml 7 8 yn nyn 5 -temp my temps.txt";
  win::Run_Sequential_Gui(text);
  EXPECT_EQ(text, "5 -temp my temps.txt");
  // The saved copy holds the control file's content from before the series.
  EXPECT_EQ(Bytes("job_init_save.pcr"), "control\n");
  EXPECT_EQ(Runs, (std::vector<std::string>{"d7.xrdml", "d8.xrdml"}));
  // The count is 7 although two files ran, so it is not just the number of runs made by this call.
  EXPECT_EQ(qd::Seq_File_Count, 7);
  EXPECT_TRUE(qd::Temp_File_Request);
  // The name after -temp may hold blanks: it runs to the end of the text.
  EXPECT_EQ(qd::Temp_File_Name, "my temps.txt");
  EXPECT_TRUE(fs::exists("d8.prf"));     // y
  EXPECT_FALSE(fs::exists("d8_1.hkl"));  // n
  EXPECT_TRUE(fs::exists("d8_1.dis"));   // y (the fifth, n, is CALC)
  const std::string screen = msg::Recorded().screen;
  EXPECT_NE(
      screen.find(" => Number of processed files:        7\n => Normal end...Details in job.log file\n"),
      std::string::npos);
  // Errors of the text end the program.
  std::string bad = "job d 7";
  // Clears the calls recorded so far, so the last one looked at below comes from the bad text.
  // That text has a first number, 7, but no last one.
  kit::headless::Reset();
  // While messages are recorded, a stop arrives as an exception in place of the end of the
  // process, which lets the test look at the box afterwards.
  EXPECT_THROW(win::Run_Sequential_Gui(bad), msg::Recorded_Stop);
  ASSERT_FALSE(kit::headless::Calls().empty());
  EXPECT_EQ(kit::headless::Calls().back().text, "Quandrel stopped!");
  EXPECT_EQ(kit::headless::Calls().back().flags[1], kit::Icon_Stop);
  EXPECT_NE(msg::Recorded().screen.find("  ==> Error in command line! cmd_line=7"), std::string::npos);
  // These are globals that outlive the fixture; left set, they would ask for a temperature file in
  // later tests.
  qd::Temp_File_Request = false;
  qd::Temp_File_Name.clear();
}

namespace sc = kit::scripted;

// Dialog 101 on a view: browse to the control file, type the rest, tick
// PRF, OK; the series runs over what the fields held.
void Drive_Options_Dialog(void (*start)(std::vector<sc::Act>), std::vector<std::string>& runs) {
  // The numbers in the names are filled to four digits, so 1 gives scan0001.xys.
  for (int n = 1; n <= 2; ++n) Touch("scan" + seq::Zero_Filled(n, 4) + ".xys");
  Touch("job.pcr");
  runs.clear();
  // The caller's start decides which view plays the acts, so both views are held to the same
  // steps. The script must be in place before the run, which does not return until the dialog has
  // ended. The file answer follows the Browse press because that press opens the file selector.
  start({sc::Press(win::Ctl_Browse), sc::Answer_File((fs::current_path() / "job.pcr").string()),
         sc::Type(win::Ctl_Data_Code, "scan"), sc::Type(win::Ctl_Extension, "xys"),
         sc::Type(win::Ctl_First, "2"), sc::Type(win::Ctl_Last, "1"), sc::Tick(win::Ctl_Save_Prf),
         sc::Press(win::Ctl_OK)});
  // An empty command text is what brings up the dialog.
  std::string text;
  win::Run_Sequential_Gui(text);
  // No act may be left over: a dialog that closed early would leave some unplayed.
  EXPECT_TRUE(sc::Script().empty());
  EXPECT_EQ(sc::Transcript()[1],
            "file \"Select PCR file\": \"" + (fs::current_path() / "job.pcr").string() + "\"");
  EXPECT_EQ(kit::Current_Dialog(), 0);
  // First is 2 and last is 1, so the series runs downwards.
  EXPECT_EQ(runs, (std::vector<std::string>{"scan0002.xys", "scan0001.xys"}));
  EXPECT_TRUE(fs::exists("scan0001.prf"));
  EXPECT_FALSE(fs::exists("job_init_save.pcr"));
  EXPECT_EQ(qd::Seq_File_Count, 2);
}

TEST_F(Sequential_Gui_Test, WindowedDialog) {
  win::Gui_Run_Job = Fake_Run;
  Drive_Options_Dialog(sc::Start, Runs);

  // Headless: the dialog ends with Cancel, nothing opened or run.
  sc::Stop();
  Runs.clear();
  // Starts the record afresh, because the screen is compared whole below and the first series has
  // already written to it.
  msg::Start_Recording();
  std::string text;
  win::Run_Sequential_Gui(text);
  EXPECT_TRUE(Runs.empty());
  EXPECT_EQ(msg::Recorded().screen, " =>   Sequential run of Quandrel cancelled!\n");
}

TEST_F(Sequential_Gui_Test, WindowedDialogOnQt) {
  win::Gui_Run_Job = Fake_Run;
  // The lambda captures nothing, so it converts to the plain function pointer that the driver
  // takes.
  Drive_Options_Dialog([](std::vector<sc::Act> script) { kit::qt::Start(std::move(script)); }, Runs);
  // TearDown stops only the scripted view, so the Qt one is stopped here.
  kit::qt::Stop();
}

// Every control the front end names is in dialog 101 of the resources,
// every menu command in menu 30001, and the dialog lays out cleanly.
TEST_F(Sequential_Gui_Test, ResourcesHoldWhatTheProgramNames) {
  const kit::Dialog_Resource* d = kit::Find_Dialog_Resource(win::Options_Dialog);
  ASSERT_NE(d, nullptr);
  // Each id must occur exactly once, as a duplicate would leave it unclear which control is meant;
  // for the menu below, presence is enough.
  for (int id : {win::Ctl_OK, win::Ctl_Cancel, win::Ctl_Save_Calc, win::Ctl_Browse, win::Ctl_Job_Code,
                 win::Ctl_Data_Code, win::Ctl_Extension, win::Ctl_First, win::Ctl_Last, win::Ctl_Save_Prf,
                 win::Ctl_Save_Hkl, win::Ctl_Save_Mic, win::Ctl_Save_Dis})
    EXPECT_EQ(std::count_if(d->controls.begin(), d->controls.end(),
                            [&](const kit::Control_Resource& c) { return c.id == id; }),
              1)
        << id;
  const kit::Menu_Resource* m = kit::Find_Menu_Resource(win::Main_Menu);
  ASSERT_NE(m, nullptr);
  for (int id : {win::Cmd_Load, win::Cmd_Mode, win::Cmd_Run, win::Cmd_Exit, win::Cmd_Sequential,
                 win::Cmd_Normal, win::Cmd_Edit_Pcr})
    EXPECT_TRUE(std::any_of(m->entries.begin(), m->entries.end(), [&](const kit::Menu_Entry& e) {
      return e.id == id;
    })) << id;
  kit::qt::Start();
  // Comparing with an empty list, not just testing for emptiness, prints the faults when the test
  // fails.
  EXPECT_EQ(kit::qt::Layout_Faults(win::Resources()), std::vector<std::string>{});
  kit::qt::Stop();
}

TEST_F(Sequential_Gui_Test, WindowedNamesRefusedOrNotFound) {
  win::Gui_Run_Job = Fake_Run;
  // The refusal comes before any log is opened, so none appears in the parent directory.
  std::string text = "../job d 1 2";
  win::Run_Sequential_Gui(text);
  EXPECT_NE(msg::Recorded().screen.find("The name ../job leaves the working directory: nothing is run"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("../job.log"));
  // No data file for the smaller number: the lines and the box, nothing run.
  text = "job none 3 4";
  kit::headless::Reset();
  // Unlike a malformed command, a missing data file ends in an error box and a normal return, with
  // no stop thrown. The text gives no extension, so the name looked for is none3.dat.
  win::Run_Sequential_Gui(text);
  EXPECT_TRUE(Runs.empty());
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_EQ(kit::headless::Calls()[0].title, "Error Message");
  EXPECT_EQ(kit::headless::Calls()[0].text, "Abnormal end... Illegal format of data files' names!: none0");
  EXPECT_NE(
      msg::Recorded().screen.find(" =>   Command line: job none 3 4\n =>   Initial file name: none3.dat\n"),
      std::string::npos);
}

}  // namespace
