// The start of a windowed program: the command lines answered with the
// usage, the arguments and view options its session is given, and the
// picture of -grab=.
#include "platform/kit/qt/program.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "platform/kit/dialogs.hpp"
#include "platform/kit/io.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/qt/qt_view.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/run_files.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr int Session_Status = 7;

int Sessions = 0;
kit::qt::View_Start Given;

int Record_Session(const kit::qt::View_Start& start) {
  ++Sessions;
  Given = start;
  kit::WindowOpen("Demo", 120, 80);
  return Session_Status;
}

// A program that draws its main window's picture itself, on the scripted
// view too.
const kit::qt::Program Demo{"demo", "usage: demo [file] [view options]", 1, Record_Session, false, true,
                            true};

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Run_Demo(const kit::qt::Program& program, const std::vector<std::string>& args) {
  Sessions = 0;
  Given = {};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = kit::qt::Run_Program(program, args);
  Outcome o{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  return o;
}

class Program_Test : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kit_program_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "acts.txt") << "# no acts\n";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Script() const { return "-script=" + (dir / "acts.txt").string(); }
};

TEST_F(Program_Test, HelpAndRefusedLinesAreAnsweredWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string shown;  // on standard output for help, on standard error otherwise
  };
  const std::vector<Case> cases = {
      {{"-h"}, 0, "usage: demo [file] [view options]\nview options:\n"},
      {{"a.txt", "--help"}, 0, "  -grab=<picture>  the window saved as a picture at the end\n"},
      {{"-verbose"}, kit::qt::Refused_Status, "demo: unknown option -verbose\nusage: demo"},
      {{"--script", "acts.txt"}, kit::qt::Refused_Status, "demo: unknown option --script\n"},
      {{"-scripted"}, kit::qt::Refused_Status, "demo: -scripted needs a script of acts (-script=<file>)\n"},
      {{"-script="}, kit::qt::Refused_Status, "demo: -script= names no file\n"},
      {{"-grab=", "a.txt"}, kit::qt::Refused_Status, "demo: -grab= names no file\n"},
      {{"a.txt", "b.txt"},
       kit::qt::Refused_Status,
       "demo: too many arguments (2): b.txt is not taken\nusage: demo"},
      {{"-h"}, 0, "  --               the end of the options: a file after it may begin with -\n"},
      // After the end of the options a word is a file, counted as one.
      {{"--", "-a", "-h"}, kit::qt::Refused_Status, "demo: too many arguments (2): -h is not taken\n"},
      {{"-x", "--", "a"}, kit::qt::Refused_Status, "demo: unknown option -x\n"},
      {{"a", "--", "-b"}, kit::qt::Refused_Status, "demo: too many arguments (2): -b is not taken\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome o = Run_Demo(Demo, c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE((c.status == 0 ? o.out : o.err).find(c.shown), std::string::npos) << o.out << o.err;
    EXPECT_EQ(Sessions, 0);
  }
}

TEST_F(Program_Test, SessionIsGivenThePlainArgumentsAndTheViewOptions) {
  const std::string grab = (dir / "window.png").string();
  Outcome o = Run_Demo(Demo, {"-scripted", "-5", Script(), "-grab=" + grab});
  EXPECT_EQ(o.status, Session_Status) << o.err;
  ASSERT_EQ(Sessions, 1);
  // A negative number is an argument, not an option.
  EXPECT_EQ(Given.arguments, std::vector<std::string>{"-5"});
  EXPECT_TRUE(Given.scripted);
  EXPECT_EQ(Given.script, (dir / "acts.txt").string());
  EXPECT_EQ(Given.grab, grab);

  kit::qt::Program any = Demo;
  any.most_arguments = kit::qt::Any_Number_Of_Arguments;
  o = Run_Demo(any, {"a", "-scripted", "b", Script(), "-", "c"});
  EXPECT_EQ(o.status, Session_Status) << o.err;
  EXPECT_EQ(Given.arguments, (std::vector<std::string>{"a", "b", "-", "c"}));

  // A file named as an option (a job "-script=x.pcr") after the end of the
  // options is the session's file, not a view option.
  o = Run_Demo(Demo, {Script(), "-scripted", "--", "-script=x.pcr"});
  EXPECT_EQ(o.status, Session_Status) << o.err;
  EXPECT_EQ(Given.arguments, std::vector<std::string>{"-script=x.pcr"});
  EXPECT_EQ(Given.script, (dir / "acts.txt").string());
  o = Run_Demo(any, {Script(), "--", "-grab=x.png", "--", "-scripted"});
  EXPECT_EQ(o.status, Session_Status) << o.err;
  EXPECT_EQ(Given.arguments, (std::vector<std::string>{"-grab=x.png", "--", "-scripted"}));
  EXPECT_FALSE(Given.scripted);
  EXPECT_TRUE(Given.grab.empty());

  const kit::qt::View_Start split = kit::qt::Split_View_Options({"x", "-grab=g.bmp", "-script=s.txt", "y"});
  EXPECT_EQ(split.arguments, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(split.script, "s.txt");
  EXPECT_EQ(split.grab, "g.bmp");
  EXPECT_FALSE(split.scripted);
}

// A run without a window prints the boxes its window would show, and
// names a program it would start beside the window instead of starting it,
// while one it waits for runs; its status is its session's.
int Box_Session(const kit::qt::View_Start& start) {
  kit::WindowOpen("Demo", 120, 80);
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Information, 1, "Two lines\r\nof a note", "Note");
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Stop, 1, "The file x.out could not be written",
                   "Error Message");
  const std::string& started = start.arguments.at(0);
  kit::IOsCommand({"touch", started + ".beside"});
  kit::IOsCommand({"touch", started + ".waited"}, kit::Process_Wait);
  return 1;
}

TEST_F(Program_Test, RunWithoutAWindowPrintsItsBoxesAndStartsNoWindowProgram) {
  kit::qt::Program boxes = Demo;
  boxes.session = Box_Session;
  const std::string base = (dir / "started").string();
  const Outcome o = Run_Demo(boxes, {"-scripted", Script(), base});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_NE(
      o.out.find(" => Note:\n    Two lines\n    of a note\n => Error Message:\n    The file x.out could not "
                 "be written\n"),
      std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find(" => Not started without a window: touch " + base + ".beside"), std::string::npos)
      << o.out;
  EXPECT_FALSE(fs::exists(base + ".beside"));
  EXPECT_TRUE(fs::exists(base + ".waited"));
}

TEST_F(Program_Test, ScriptThatCannotBeReadStopsBeforeTheSession) {
  const Outcome o = Run_Demo(Demo, {"-scripted", "-script=" + (dir / "missing.txt").string()});
  EXPECT_EQ(o.status, kit::qt::Refused_Status);
  EXPECT_EQ(o.err.rfind("demo: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("missing.txt"), std::string::npos) << o.err;
  EXPECT_EQ(Sessions, 0);
}

// The main window is saved after the session unless the program saves its
// own picture; a picture that cannot be saved ends the run in error.
TEST_F(Program_Test, GrabSavesTheMainWindowAfterTheSession) {
  const fs::path picture = dir / "window.png";
  Outcome o = Run_Demo(Demo, {"-scripted", Script(), "-grab=" + picture.string()});
  EXPECT_EQ(o.status, Session_Status) << o.err;
  EXPECT_TRUE(fs::exists(picture));
  EXPECT_GT(fs::file_size(picture), 0u);

  kit::qt::Program own = Demo;
  own.saves_grab = true;
  fs::remove(picture);
  o = Run_Demo(own, {"-scripted", Script(), "-grab=" + picture.string()});
  EXPECT_EQ(o.status, Session_Status) << o.err;
  EXPECT_FALSE(fs::exists(picture));

  // The picture never replaces an input of the run, told by the file it
  // is: a session that read a picture keeps it as it was, and ends in
  // error.
  kit::qt::Program reading = Demo;
  reading.session = [](const kit::qt::View_Start& start) {
    Record_Session(start);
    records::Note_Input(start.arguments.at(0));
    return 0;
  };
  const fs::path input = dir / "input.png", link = dir / "link.png";
  ASSERT_EQ(Run_Demo(Demo, {"-scripted", Script(), "-grab=" + input.string()}).status, Session_Status);
  fs::create_symlink(input, link);
  const std::string before = Bytes(input);
  for (const fs::path& grab : {input, link}) {
    o = Run_Demo(reading, {"-scripted", Script(), input.string(), "-grab=" + grab.string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("demo: the picture could not be saved in " + grab.string() +
                         ": it is also the input " + input.string() + " of this run"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Bytes(input), before);
  }
  EXPECT_TRUE(fs::is_symlink(link));
}

// A picture that cannot be written whole (the disk full, here the size a
// process may write) leaves the earlier picture as it was, on a window as
// on the scripted view, and the run ends in error.
TEST_F(Program_Test, PictureThatCannotBeWrittenWholeKeepsTheEarlierOne) {
  const fs::path picture = dir / "window.png";
  // A window drawn with lines of many colours, a picture of a few
  // kilobytes.
  kit::qt::Program ending = Demo;
  ending.session = [](const kit::qt::View_Start& start) {
    Record_Session(start);
    graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
    constexpr int Lines = 60;
    for (int k = 0; k < Lines; ++k) {
      graphics::IGrColour(graphics::Rgb(k * 4, 255 - k * 4, (k * 37) % 256));
      graphics::IGrJoin(0.0, k / double(Lines), 1.0, 1.0 - k / double(Lines));
    }
    return 0;
  };
  for (const bool scripted : {true, false}) {
    SCOPED_TRACE(scripted ? "scripted view" : "window");
    std::vector<std::string> args = {Script(), "-grab=" + picture.string()};
    if (scripted) args.insert(args.begin(), "-scripted");
    ASSERT_EQ(Run_Demo(ending, args).status, 0);
    const std::string before = Bytes(picture);
    // Room for the lines the run prints, not for the picture.
    ASSERT_GT(before.size(), 1000u);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = before.size() - 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome o = Run_Demo(ending, args);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("demo: the picture could not be saved in " + picture.string() + ": file too large"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Bytes(picture), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "a temporary left beside the picture";
  }
}

// A relative picture lands in the folder the program started in, though
// the session moves to another (a remembered folder, the job's); the
// session is given it from there.
TEST_F(Program_Test, RelativeGrabIsThePictureOfTheStartingFolder) {
  fs::create_directories(dir / "start");
  fs::create_directories(dir / "elsewhere");
  kit::qt::Program moving = Demo;
  moving.session = [](const kit::qt::View_Start& start) {
    kit::IOsDirChange("../elsewhere");
    Record_Session(start);
    return 0;
  };
  const fs::path back = fs::current_path();
  fs::current_path(dir / "start");
  const Outcome o = Run_Demo(moving, {"-scripted", Script(), "-grab=shot.png"});
  fs::current_path(back);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Given.grab, fs::canonical(dir / "start").string() + "/shot.png");
  EXPECT_TRUE(fs::exists(dir / "start" / "shot.png"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "shot.png"));
}

// A picture that cannot be written, and a scripted view on which the
// program draws no picture, are refused before the session; a read-only
// picture is kept as it was.
TEST_F(Program_Test, GrabThatCannotBeSavedIsRefusedBeforeTheSession) {
  const fs::path kept = dir / "kept.png";
  std::ofstream(kept) << "old";
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(dir / "folder.png");
  kit::qt::Program dialogs = Demo;
  dialogs.scripted_picture = false;
  struct Case {
    const kit::qt::Program& program;
    std::vector<std::string> args;
    std::string said;
  };
  const std::string missing = (dir / "none").string();
  // A name that does not end as a picture, and a picture's name that leads
  // to a file of another kind (an input's), are not written.
  std::ofstream(dir / "data.hkl") << "   1   0   0  12.5   0.4\n";
  fs::create_symlink(dir / "data.hkl", dir / "shot.png");
  // Links in a loop, as a folder and as the picture: said as such.
  fs::create_symlink("l2", dir / "l1");
  fs::create_symlink("l1", dir / "l2");
  fs::create_symlink("l1/x.png", dir / "loop.png");
  const std::string loop = "too many levels of symbolic links";
  for (const Case& c : std::vector<Case>{
           {Demo, {"-grab=" + (dir / "data.hkl").string()}, "a picture is saved as .png, .bmp or .pcx"},
           {Demo, {"-grab=" + (dir / "shot.png").string()}, "the file there holds no picture; it is kept"},
           {Demo, {"-scripted", Script(), "-grab=" + kept.string()}, "the file is read-only; it is kept"},
           {Demo, {Script(), "-grab=" + kept.string()}, "the file is read-only; it is kept"},
           {Demo, {"-grab=" + missing + "/x.png"}, "the folder " + missing + " does not exist"},
           {Demo, {"-grab=" + (dir / "folder.png").string()}, "names a folder"},
           {Demo,
            {"-grab=" + (dir / "l1/x.png").string()},
            "the folder " + (dir / "l1").string() + ": " + loop},
           {Demo, {"-grab=" + (dir / "loop.png").string()}, (dir / "loop.png").string() + ": " + loop},
           {dialogs,
            {"-scripted", Script(), "-grab=" + (dir / "new.png").string()},
            "demo: -grab= needs a window: on the scripted view (-scripted) demo draws no picture"}}) {
    const Outcome o = Run_Demo(c.program, c.args);
    EXPECT_EQ(o.status, kit::qt::Refused_Status) << c.said;
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    EXPECT_EQ(Sessions, 0) << c.said;
  }
  EXPECT_FALSE(fs::exists(dir / "new.png"));
  EXPECT_EQ(Bytes(kept), "old");
  EXPECT_EQ(Bytes(dir / "data.hkl"), "   1   0   0  12.5   0.4\n");
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Without -scripted the program draws its windows: the pair is taken.
  const Outcome o = Run_Demo(dialogs, {"-grab=" + (dir / "new.png").string(), Script()});
  EXPECT_NE(o.status, kit::qt::Refused_Status) << o.err;
}

// A session that paints its main window blue and shows a dialog over it
// until the script has run out.
int Dialog_Session(const kit::qt::View_Start&) {
  static const kit::Resource_Table table = [] {
    kit::Resource_Table t;
    kit::Dialog_Resource d;
    d.id = 1;
    d.caption = "Over the window";
    d.controls = {kit::Control_At(2, kit::Control::Label, "A dialog to see"),
                  kit::Control_At(3, kit::Control::Push, "OK")};
    t.dialogs.push_back(d);
    return t;
  }();
  kit::Use_Resources(&table);
  kit::WindowOpen("Demo", 420, 300);
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::IGrBackground(graphics::Rgb(0, 0, 255));
  graphics::IGrAreaClear();
  kit::WDialogLoad(1);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  while (kit::WMessage().type != kit::Close_Request) {
  }
  kit::WDialogUnload(1);
  kit::Use_Resources(nullptr);
  return 0;
}

// On a window the picture of -grab= is what the user saw when the script
// ran out: the main window with its drawing and the dialog over it.
TEST(Screen_Test, GrabIsTheWindowWithTheDialogOverIt) {
  const fs::path dir = fs::temp_directory_path() / ("kit_grab_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "acts.txt") << "# no acts\n";
  const fs::path picture = dir / "window.png";
  const kit::qt::Program demo{"demo", "usage: demo [view options]", 0, Dialog_Session};
  ASSERT_EQ(
      kit::qt::Run_Program(demo, {"-script=" + (dir / "acts.txt").string(), "-grab=" + picture.string()}), 0);
  QImage im(QString::fromStdString(picture.string()));
  fs::remove_all(dir);
  ASSERT_FALSE(im.isNull());
  EXPECT_GE(im.width(), 420);
  EXPECT_GE(im.height(), 300);
  int blue = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const QRgb p = im.pixel(x, y);
      colours.insert(p);
      blue += qBlue(p) > 200 && qRed(p) < 40 && qGreen(p) < 40;
    }
  EXPECT_GT(blue, 420 * 100) << "the window's drawing";
  EXPECT_GT(colours.size(), 4u) << "the bars and the dialog's text";
  // The dialog stands over the middle of the drawing.
  const QRgb middle = im.pixel(im.width() / 2, im.height() / 2);
  EXPECT_FALSE(qBlue(middle) > 200 && qRed(middle) < 40) << "the dialog is not in the picture";
}

// A session that shows a dialog over its blue main window and a red child
// window over the dialog's middle, the child opened after the dialog or
// before it; when its script has run out it notes where they stand and
// what the screen shows in the middle of the part they share.
bool Child_Last = true;
QRect Covered, Shared;
QRgb Screen_There = 0;
bool Screen_Known = false;

int Stacked_Session(const kit::qt::View_Start&) {
  static const kit::Resource_Table table = [] {
    kit::Resource_Table t;
    kit::Dialog_Resource d;
    d.id = 1;
    d.caption = "Under or over";
    d.width = 160;
    d.height = 90;
    d.controls = {kit::Control_At(2, kit::Control::Label, "The dialog", 10, 10, 100, 10),
                  kit::Control_At(3, kit::Control::Push, "OK", 10, 60, 50, 14)};
    t.dialogs.push_back(d);
    return t;
  }();
  kit::Use_Resources(&table);
  kit::WindowOpen("Demo", 480, 360);
  graphics::IGrSelect(graphics::Target_Window, kit::Main_Window);
  graphics::IGrBackground(graphics::Rgb(0, 0, 255));
  graphics::IGrAreaClear();
  int child = 0;
  const auto open_child = [&child] {
    child = kit::WindowOpenChild("Red", kit::Child_Options{.x = 170, .y = 130, .width = 140, .height = 100});
    graphics::IGrSelect(graphics::Target_Window, child);
    graphics::IGrBackground(graphics::Rgb(255, 0, 0));
    graphics::IGrAreaClear();
  };
  if (!Child_Last) open_child();
  kit::WDialogLoad(1);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  kit::Serve_Painting();  // the dialog on the screen before the child comes
  if (Child_Last) open_child();
  while (kit::WMessage().type != kit::Close_Request) {
  }
  const auto on_screen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  const QRect main = on_screen(kit::qt::Main_Window_Widget()), dialog = on_screen(kit::qt::Dialog_Widget(1)),
              red = on_screen(kit::qt::Window_Widget(child));
  Covered = main | dialog | red;
  Shared = dialog & red;
  Screen_Known = QGuiApplication::platformName() == "xcb";
  if (Screen_Known) {
    // What the windows drew reaches the screen first (a window just put on
    // the screen shows what was there until it is painted).
    constexpr int Rounds = 20, Milliseconds = 10;
    for (int k = 0; k < Rounds; ++k) QApplication::processEvents(QEventLoop::AllEvents, Milliseconds);
    Screen_There = QGuiApplication::primaryScreen()
                       ->grabWindow(0, Shared.center().x(), Shared.center().y(), 1, 1)
                       .toImage()
                       .pixel(0, 0);
  }
  kit::WDialogUnload(1);
  kit::Use_Resources(nullptr);
  return 0;
}

// The picture of -grab= stacks the windows as the screen does: a window
// shown over a dialog is over it in the picture, a dialog shown over a
// window is over that one; on an X display the picture there is the
// screen's pixel.
TEST(Screen_Test, GrabStacksTheWindowsAsTheScreenDoes) {
  const fs::path dir = fs::temp_directory_path() / ("kit_stacked_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "acts.txt") << "# no acts\n";
  const kit::qt::Program demo{"demo", "usage: demo [view options]", 0, Stacked_Session};
  for (const bool child_last : {true, false}) {
    SCOPED_TRACE(child_last ? "the child window shown last" : "the dialog shown last");
    Child_Last = child_last;
    const fs::path picture = dir / "stacked.png";
    ASSERT_EQ(
        kit::qt::Run_Program(demo, {"-script=" + (dir / "acts.txt").string(), "-grab=" + picture.string()}),
        0);
    const QImage im(QString::fromStdString(picture.string()));
    ASSERT_FALSE(im.isNull());
    ASSERT_FALSE(Shared.isEmpty()) << "the child window does not stand over the dialog";
    EXPECT_EQ(im.size(), Covered.size());
    const QPoint at = Shared.center() - Covered.topLeft();
    const QRgb p = im.pixel(at);
    const bool red = qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    EXPECT_EQ(red, child_last) << "the picture at the middle of the shared part: " << std::hex << p;
    if (Screen_Known) {
      const bool red_on_screen = qRed(Screen_There) > 200 && qGreen(Screen_There) < 60 &&
                                 qBlue(Screen_There) < 60;
      EXPECT_EQ(red, red_on_screen) << "the screen there: " << std::hex << Screen_There;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
