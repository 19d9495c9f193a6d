// Numbered runs into profiles, the Runfetch instruction file and the header
// listing, on the scripted kit.
#include "plotter/files/numors.hpp"
#include "plotter/files/gui/gui.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter_window.hpp"
#include "vdl/instrument/current_instrm.hpp"
#include "vdl/instrument/numor.hpp"
#include "vdl/instrument/state.hpp"
#include "vdl/instrument/summing.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = kit::scripted;
namespace ins = vdl::instrument;
using namespace plotter;

// The instrument module's run fixtures.
const fs::path Runs = fs::path(QS_FILES_DATA).parent_path().parent_path().parent_path().parent_path() /
                      "library/instrument/tests/data";

profiles::Plot_Profile_List& List() { return profiles::List(); }
// Slots count from 1, so the first run loaded is Profile(1) and its file entry is File(1). The
// index is not checked against the vector.
const profiles::Plot_Profile& Profile(int i) { return List().profiles[static_cast<std::size_t>(i)]; }
const profiles::Plot_Profile_File& File(int i) { return List().files[static_cast<std::size_t>(i)]; }

// A file that cannot be opened gives no lines, just as an empty one does. A last line without a
// newline still counts as a line.
std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A vector may hold more elements than its profile counts, so comparisons go through this cut. A
// vector shorter than n is taken whole, which makes the comparison fail instead of reading past
// the end.
std::vector<float> Head(const std::vector<float>& v, int n) {
  return std::vector<float>(v.begin(), v.begin() + std::min<std::ptrdiff_t>(n, std::ssize(v)));
}

// Each test gets a scratch archive, its own temporary directory and an open main window. Run puts
// numbered files into the archive, a script plays the dialog, and Expect_Run compares the loaded
// slots with what the instrument module makes of the same files.
class Numors_Test : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("plotter_numors_" + std::to_string(getpid()));
  // The last folder name matters: the file opener takes the instrument from it, so runs in here
  // open as PWK without a question.
  fs::path data = dir / "archive" / "data" / "PWK";
  // TEMP points here, so a test can tell from an empty folder that the working copies were
  // removed.
  fs::path temp = dir / "tmp";
  // The working directory before the test. SetUp and the folder dialog both change it, and
  // TearDown needs the old one back.
  fs::path here;
  // The folders must exist before they are used as TEMP and as the working directory. The list's
  // flag and the recent files start from known values, so a later change to them can be put down
  // to the command under test.
  void SetUp() override {
    fs::create_directories(data);
    fs::create_directories(temp);
    setenv("TEMP", temp.c_str(), 1);
    here = fs::current_path();
    fs::current_path(dir);
    ASSERT_TRUE(plotter_window::Open_Plotter_Window(dir));
    engine::Config().recent_files.fill("-");
    List().uniform_profiles = false;
  }
  // Runs after a failed ASSERT too, so it first stops a script the test may have left running. The
  // working directory moves back before the folder is removed, since the process would otherwise
  // stand in a directory that no longer exists.
  void TearDown() override {
    sc::Stop();
    fs::current_path(here);
    unsetenv("TEMP");
    fs::remove_all(dir);
    engine::Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  // A run fixture under the run file name of a number.
  fs::path Run(const std::string& fixture, int run) {
    // Number 100 becomes the file 000100 in the PWK folder. An earlier file of that number is
    // overwritten.
    const fs::path p = data / files::Numor_File_Name(run);
    fs::copy_file(Runs / fixture, p, fs::copy_options::overwrite_existing);
    return p;
  }
  // Texts come in the order the boxes were shown, counted from the last reset of the kit. Tests
  // that count boxes therefore reset between their cases.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const kit::headless::Call& c : kit::headless::Calls())
      if (c.kind == kit::headless::Call_Kind::Message_Box) texts.push_back(c.text);
    return texts;
  }
  // The pattern the instrument module makes of a run alone.
  static ins::Powder_Numor Read(const fs::path& p) {
    ins::Powder_Numor run;
    // The reader reports through a module-wide flag, so the flag is looked at before another read
    // can change it. EXPECT is used because a googletest ASSERT cannot stand in a function that
    // returns a value.
    ins::Read_Powder_Numor_File(p.string(), "PWK", run);
    EXPECT_FALSE(ins::Err_Instrm_Data) << ins::Err_Instrm_Data_Mess;
    return run;
  }
  // The expected points come from summing a list of one run, with its single active flag set. The
  // values are compared exactly, with no tolerance.
  static void Expect_Run(int slot, const ins::Powder_Numor& run) {
    vdl::patterns::Diffraction_Pattern want;
    const bool active[] = {true};
    ins::Sum_Numors_To_Pattern(std::span<const ins::Powder_Numor>(&run, 1), 1, active, want);
    const profiles::Plot_Profile& p = Profile(slot);
    // The cuts below rely on equal counts, so a mismatch ends this helper. It does not end the
    // calling test, which goes on with its next line.
    ASSERT_EQ(p.n_points, want.n_points) << slot;
    EXPECT_EQ(Head(p.x, p.n_points), Head(want.x, want.n_points)) << slot;
    EXPECT_EQ(Head(p.y, p.n_points), Head(want.y, want.n_points)) << slot;
    EXPECT_EQ(Head(p.sigma, p.n_points), Head(want.sigma, want.n_points)) << slot;
    EXPECT_EQ(p.title, want.title);
    EXPECT_EQ(File(slot).kind, "DATA");
    EXPECT_EQ(File(slot).format_name, "PWK");
  }
  // Runs the range dialog on the PWK entry (5th of the combo).
  static std::vector<sc::Act> Range_Script(const std::string& folder, int first, int last) {
    // The script stops short of OK, so callers can append further entries before they press button
    // 1. A later Type into the same field replaces the value given here.
    return {sc::Choose(1664, 5), sc::Type(1659, folder), sc::Type(1661, std::to_string(first)),
            sc::Type(1662, std::to_string(last))};
  }
};

// Fields not named here keep their defaults, so each case below sets just what it is about.
files::Runfetch_Options Options(const char* instrument, const char* folder, int first, int last) {
  files::Runfetch_Options o;
  o.instrument = instrument;
  o.data_dir = folder;
  o.first = first;
  o.last = last;
  return o;
}

TEST(Runfetch, TheInstructionLineOfTheDialogsChoices) {
  // Shows the defaults: a monitor of 10000, format 1 and no -add part. The second number is
  // right-aligned in eight columns, hence the three blanks before 12387. The blank in the folder
  // name is why the line quotes it.
  files::Runfetch_Options defaults = Options("PWL", "/d/x y", 12341, 12387);
  files::Runfetch_Options inst5 = Options("PWK", "", 1, 2);
  // A monitor of 99 leaves -nor out of the line, while the 100 of the next case writes it.
  inst5.monitor = 99.0;
  inst5.xy_sigma = false;
  files::Runfetch_Options blocks = Options("PWN", "/d", 5, 9);
  blocks.monitor = 100.0;
  blocks.code_file = true;
  blocks.code_name = "codes.txt";
  blocks.label_temperature = true;
  // The kind picks the form of -add: 2 writes N and the block size, 3 writes -add alone, and 4
  // writes T and the temperature interval, here the default 0.500.
  blocks.add_kind = 2;
  blocks.block = 10;
  files::Runfetch_Options within = Options("PWP", "/d", 5, 9);
  within.monitor = 50.0;
  within.add_kind = 4;
  files::Runfetch_Options single = within;
  single.add_kind = 3;
  // Values too wide for their columns turn into asterisks: nine digits in eight columns,
  // 10000000000000.00 with its 17 characters in twelve, and 12345 in four.
  files::Runfetch_Options wide = Options("PWP", "/d", 123456789, 9);
  wide.monitor = 1.0e13;
  wide.add_kind = 2;
  wide.block = 12345;
  const std::pair<const files::Runfetch_Options*, const char*> cases[] = {
      {&defaults, "-ins PWL -dir \"/d/x y\" -num 12341   12387 -nor 10000.00 -fmt 1"},
      {&inst5, "-ins PWK -dir \"\" -num 1       2 -fmt 2"},
      {&blocks, "-ins PWN -dir \"/d\" -num 5       9 -nor 100.00 -fmt 1 -cod \"codes.txt\" -lab T -add N 10"},
      {&within, "-ins PWP -dir \"/d\" -num 5       9 -fmt 1 -add T 0.500"},
      {&single, "-ins PWP -dir \"/d\" -num 5       9 -fmt 1 -add"},
      {&wide, "-ins PWP -dir \"/d\" -num ********       9 -nor ************ -fmt 1 -add N ****"},
  };
  for (const auto& [o, line] : cases) EXPECT_EQ(files::Runfetch_Line(*o), line);
  EXPECT_EQ(files::Numor_File_Name(123), "000123");
  // Six digits are all a run file name holds, so a seven-digit number gives six asterisks.
  EXPECT_EQ(files::Numor_File_Name(1234567), "******");
}

TEST_F(Numors_Test, ARangeLoadsEachRunAsAProfileUntilAReadFails) {
  const ins::Powder_Numor a = Read(Run("sum_pwk1.dat", 100));
  const ins::Powder_Numor b = Read(Run("sum_pwk2.dat", 101));
  // 102 is missing: the read error ends the load, the two runs stay.
  std::vector<sc::Act> script = Range_Script(data.string(), 100, 102);
  script.push_back(sc::Press(1));
  sc::Start(script);
  files::gui::Open_Instrument_Numors();
  sc::Stop();
  // The last box is printed on failure, since it usually carries the reason why a run did not
  // load.
  ASSERT_EQ(List().nperfiles, 2) << (Boxes().empty() ? "" : Boxes().back());
  Expect_Run(1, a);
  Expect_Run(2, b);
  // A range load stores the full path as the file name, unlike the chosen files further down,
  // which keep the bare name.
  EXPECT_EQ(File(1).file_name, (data / "000100").string());
  // The run loaded last stands first; the missing 102 never gets into the list.
  EXPECT_EQ(engine::Config().recent_files[0], (data / "000101").string());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_FALSE(List().uniform_profiles);  // no post-load step after the error

  // A complete range: post-load step; a fresh list each time.
  kit::headless::Reset();
  // The reset drops the box of the failed range, so the check for no boxes below is about this
  // load alone. The main window is then opened again.
  kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu);
  script = Range_Script(data.string(), 101, 101);
  script.push_back(sc::Press(1));
  sc::Start(script);
  files::gui::Open_Instrument_Numors();
  sc::Stop();
  // One and not three: the two runs of the first range were replaced.
  ASSERT_EQ(List().nperfiles, 1);
  Expect_Run(1, b);
  EXPECT_TRUE(List().uniform_profiles);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Numors_Test, BrowsingShowsTheFoldersRunRangeAndAnEmptyRangeKeepsTheList) {
  // The higher number is written first and a text file lies beside the runs, so the range must
  // come from comparing run numbers, with other names passed over.
  Run("sum_pwk1.dat", 120);
  Run("sum_pwk2.dat", 7);
  std::ofstream(data / "notes.txt") << "x\n";
  sc::Start({sc::Press(1660), sc::Answer_File(data.string()), sc::Press(1)});
  files::Numor_Range r = files::gui::Select_Instrument_Numors();
  sc::Stop();
  EXPECT_EQ(r.first, 7);
  EXPECT_EQ(r.last, 120);
  // The script chooses no instrument, and browsing to a folder called PWK does not change the
  // dialog's choice.
  EXPECT_EQ(r.instrument, "PWL");
  EXPECT_EQ(fs::current_path(), data);  // the chosen folder stays current
  // Back to the scratch folder, because the dialog left the process inside the archive.
  fs::current_path(dir);

  // A folder without runs shows 999999 and 0: an empty range, whose OK
  // leaves the profiles loaded before.
  fs::create_directories(dir / "empty");
  List().nperfiles = 1;
  List().profiles[1].n_points = 5;
  sc::Start({sc::Press(1660), sc::Answer_File((dir / "empty").string()), sc::Press(1)});
  files::gui::Open_Instrument_Numors();
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "No Numors for allocating are present!!!");
}

TEST_F(Numors_Test, SaveOnlyWritesTheRunfetchFileAndLoadsNothing) {
  Run("sum_pwk1.dat", 100);
  fs::create_directories(dir / "out");
  // An older file of that name, with a second name: replaced after Yes,
  // both names holding the new line.
  std::ofstream(dir / "out" / "job.inp") << "an older, longer file\nof two lines\n";
  // A hard link tells the two ways of saving apart. Writing into the existing file changes what
  // both names show, whereas renaming a new file over job.inp would leave the old text under
  // second.inp.
  fs::create_hard_link(dir / "out" / "job.inp", dir / "out" / "second.inp");
  List().nperfiles = 1;
  std::vector<sc::Act> script = Range_Script(data.string(), 100, 100);
  // The answer to the box comes after OK, because the question about replacing is raised by OK.
  // The interval 0.25 ends up in the line as -add T 0.250.
  for (const sc::Act& a :
       {sc::Press(1678), sc::Answer_File((dir / "out").string()), sc::Type(1670, "job.inp"), sc::Tick(1680),
        sc::Tick(1684), sc::Type(1672, "0.25"), sc::Press(1), sc::Answer_Box(kit::Button::Yes)})
    script.push_back(a);
  sc::Start(script);
  files::gui::Open_Instrument_Numors();
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 1);
  const std::string line = "-ins PWK -dir \"" + data.string() +
                           "\" -num 100     100 -nor 10000.00 -fmt 1 -add T 0.250";
  EXPECT_EQ(Lines(dir / "out" / "job.inp"), std::vector<std::string>{line});
  EXPECT_EQ(Lines(dir / "out" / "second.inp"), std::vector<std::string>{line});
  // The question comes first and the confirmation second; a third box would mean that something
  // was reported besides.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_NE(Boxes()[0].find("job.inp is there already.\nReplace it?"), std::string::npos) << Boxes()[0];
  EXPECT_EQ(Boxes()[1],
            "Input File for Runfetch: job.inp has been created \rThe directory to store data files is: \r" +
                (dir / "out").string() + "\rThe written command line is: \r" + line);
  // No temporary left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator{}), 2);
}

TEST_F(Numors_Test, ANumberThatDoesNotReadIsNamedAndTheDialogStays) {
  Run("sum_pwk1.dat", 100);
  // Each case spoils one field with a text that a lenient reader might accept in part, such as the
  // 1 of "1,5", or as a special value, such as "nan".
  const struct {
    int field;
    const char* text;
    const char* caption;
  } cases[] = {{1661, "1,5", "Initial Numor"},
               {1662, "abc", "Final Numor"},
               {1668, "1,5", "Monitor for normalization in Runfetch"},
               {1672, "nan", "Temperature interval to add numors (in K)"},
               {1672, "?", "Temperature interval to add numors (in K)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
    kit::headless::Reset();
    std::vector<sc::Act> script = Range_Script(data.string(), 100, 100);
    // The ticks and the file name are the same in all cases, so the spoiled field is what differs.
    // It is typed after the valid range and so replaces it. OK is refused with a box, and button 2
    // then leaves the dialog that stayed open.
    for (const sc::Act& a : {sc::Tick(1667), sc::Type(1670, "job.inp"), sc::Tick(1684),
                             sc::Type(c.field, c.text), sc::Press(1), sc::Press(2)})
      script.push_back(a);
    sc::Start(script);
    files::gui::Open_Instrument_Numors();
    sc::Stop();
    EXPECT_EQ(List().nperfiles, 0);
    // The scratch folder is the working directory, so an instruction file given by bare name would
    // appear here.
    EXPECT_FALSE(fs::exists(dir / "job.inp"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "\"" + std::string(c.caption) + "\" holds '" + c.text + "', which is not a number");
  }
  // A sign is a number: the range loads.
  kit::headless::Reset();
  std::vector<sc::Act> script = Range_Script(data.string(), 100, 100);
  script.push_back(sc::Type(1661, "+100"));
  script.push_back(sc::Press(1));
  sc::Start(script);
  files::gui::Open_Instrument_Numors();
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 1) << (Boxes().empty() ? "" : Boxes().back());
}

TEST_F(Numors_Test, ChosenFilesLoadByBareNameAndACompressedRunExpands) {
  const ins::Powder_Numor a = Read(Run("sum_pwk1.dat", 100));
  const ins::Powder_Numor b = Read(Run("sum_pwk2.dat", 101));
  // 000101.Z made by compress; the plain 000101 goes.
  ASSERT_EQ(kit::headless::Spawn({"compress", "-f", (data / "000101").string()}, true), 0);
  ASSERT_TRUE(fs::exists(data / "000101.Z"));
  EXPECT_EQ(engine::Preferences().environment.compression_program, "gzip -d");
  // The form of a multiple selection: the folder, then the names, each ended by a NUL, with one
  // more NUL at the end. The NULs are added as characters, because appending the literal "\\0"
  // would add nothing.
  const std::string selection = data.string() + '\0' + "000100" + '\0' + "000101.Z" + '\0' + '\0';
  files::gui::Open_Numor_File(selection);
  ASSERT_EQ(List().nperfiles, 2) << (Boxes().empty() ? "" : Boxes().back());
  Expect_Run(1, a);
  Expect_Run(2, b);
  EXPECT_EQ(File(1).file_name, "000100");
  // The name of the expanded run is listed, without its .Z ending.
  EXPECT_EQ(File(2).file_name, "000101");
  EXPECT_EQ(engine::Config().recent_files[0], "000101");
  EXPECT_TRUE(fs::is_empty(temp));  // the copy and its expansion are gone
  EXPECT_TRUE(fs::exists(data / "000101.Z"));

  // gzip without -d leaves a ".Z" name as it is: refused with the program
  // named, nothing left in the temporary directory.
  engine::Preferences().environment.compression_program = "gzip";
  kit::headless::Reset();
  files::gui::Open_Numor_File((data / "000101.Z").string());
  // The two runs from above are gone: the list is emptied before the new file is read, so a
  // refused file leaves it empty.
  EXPECT_EQ(List().nperfiles, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("not expanded by \"gzip\""), std::string::npos) << Boxes()[0];
  EXPECT_TRUE(fs::is_empty(temp));

  // A folder naming no instrument asks for it; cancelled, nothing happens.
  fs::copy_file(data / "000100", dir / "000100");
  List().nperfiles = 2;
  sc::Start({sc::Press(2)});
  files::gui::Open_Numor_File((dir / "000100").string());
  sc::Stop();
  EXPECT_EQ(List().nperfiles, 2);
}

TEST_F(Numors_Test, HeadersAreListedAsTheModuleListsThemAndTheListingGoes) {
  Run("pwk.dat", 1234);
  Run("pwk.dat", 1235);
  std::vector<std::string> golden = Lines(Runs / "pwk_header.lst");
  // The first line of the stored listing is not part of what is written, so it is dropped before
  // comparing.
  golden.erase(golden.begin());
  const fs::path listing = dir / "listing.txt";
  // The instrument keyword is given in lower case here and in upper case below; both find their
  // listing.
  ASSERT_TRUE(files::gui::Write_Numor_Headers(data.string(), {"001234", "001235"}, "pwk", listing));
  std::vector<std::string> twice = golden;
  twice.insert(twice.end(), golden.begin(), golden.end());
  EXPECT_EQ(Lines(listing), twice);

  // A single-crystal run by its own listing (the scan's units from the
  // module's default instrument).
  ins::Set_Default_Instrm();
  fs::copy_file(Runs / "sxk.dat", data / "004711");
  std::vector<std::string> sxk = Lines(Runs / "sxk_header.lst");
  sxk.erase(sxk.begin());
  ASSERT_TRUE(files::gui::Write_Numor_Headers(data.string(), {"004711"}, "SXK", listing))
      << (Boxes().empty() ? "" : Boxes().back());
  EXPECT_EQ(Lines(listing), sxk);

  // A keyword without a listing ends the list with its notice.
  ASSERT_TRUE(files::gui::Write_Numor_Headers(data.string(), {"001234"}, "PWK7", listing));
  // The file held the single-crystal listing a moment ago, so no lines means it was written anew.
  // The call still returns true, and the notice is the sign that nothing was listed.
  EXPECT_TRUE(Lines(listing).empty());
  EXPECT_EQ(Boxes().back(), "Impossible to read Numor of Instrument PWK7");

  // The viewer: one window with the listing of a fresh temporary file, gone
  // after the window closes; a failed read shows no window.
  kit::headless::Reset();
  kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu);
  // Viewing headers must not touch the loaded profiles, so their count is compared afterwards.
  const std::size_t before = List().nperfiles;
  // The script closes the viewer, which lets the call return.
  sc::Start({sc::Close()});
  files::gui::View_Numor_Header(data.string() + '\0' + "001234" + '\0' + "001235" + '\0');
  sc::Stop();
  std::string shown;
  int opened = 0;
  for (const kit::headless::Call& c : kit::headless::Calls()) {
    if (c.kind == kit::headless::Call_Kind::Open_Child && c.title == "Internal Viewer Window") ++opened;
    // The text of an Edit_File call is the path of the file on show. It is kept to check that the
    // file lay in TEMP and is now gone.
    if (c.kind == kit::headless::Call_Kind::Edit_File) shown = c.text;
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(fs::path(shown).parent_path(), temp);
  EXPECT_FALSE(fs::exists(shown));
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_EQ(static_cast<std::size_t>(List().nperfiles), before);

  kit::headless::Reset();
  kit::WindowOpen("Spectrel", 800, 500, engine::Main_Menu);
  // No run has the number 9999, so the read fails before a window is opened.
  files::gui::View_Numor_Header((data / "009999").string());
  EXPECT_EQ(Boxes().size(), 1u);
  for (const kit::headless::Call& c : kit::headless::Calls())
    EXPECT_NE(c.kind, kit::headless::Call_Kind::Open_Child);
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
