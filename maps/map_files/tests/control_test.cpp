// The control file: what each directive sets in the calculator's reader,
// where the viewer's reader differs, and the viewer's writer read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "maps/map_files/control.hpp"
#include "platform/records/records.hpp"

namespace mf = maps::map_files;
namespace fs = std::filesystem;

namespace {

// The tests put a control text through two readers and compare the Fourier_Control fields, or the
// message, with what each directive should give. Each test first makes a Work_Folder, because the
// helpers use bare file names and rely on the working directory it sets. Read_As_Calculator copies
// the text to job.inp and hands back the listing written beside it, while Read_As_Viewer uses
// view.inp and a message string. Both go through unit 41, so each helper closes it before the next
// call opens it. The last test starts from a filled structure, writes it and sends the result
// through both readers.
constexpr int Control = 41, Listing = 42;

// A fresh folder that the test works in.
struct Work_Folder {
  // Initialised before the constructor body changes directory, so it holds the folder to return
  // to.
  fs::path old = fs::current_path();
  fs::path dir;
  Work_Folder() {
    // The test name and the process number keep tests that run at the same time in separate
    // processes out of each other's folder.
    dir = fs::temp_directory_path() /
          ("qs-control-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    // Process numbers are reused, so a folder left by a run that was cut short could otherwise
    // lend its files to this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  // The order matters: units still open after an early return are closed first, then the process
  // leaves the folder, and only then is it deleted. Deleting first would leave the process in a
  // directory that no longer exists, or fail on platforms that keep an open or current one.
  ~Work_Folder() {
    records::Close_All();
    fs::current_path(old);
    fs::remove_all(dir);
  }
};

void Write(const std::string& name, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // reader opens the file. Binary mode keeps each newline as one byte.
  std::ofstream(name, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, which then shows up as a failed comparison
// in the caller.
std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

records::Open_Options Reading() {
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  return o;
}

// The calculator's reader on the text: its result, the listing written.
bool Read_As_Calculator(const std::string& text, mf::Fourier_Control& c, std::string& listing) {
  Write("job.inp", text);
  records::Open(Control, "job.inp", Reading());
  records::Open_Options w;
  // Each case starts an empty listing, so a message from the case before cannot satisfy a search.
  w.status = records::Open_Status::Replace;
  w.action = records::Open_Action::Write;
  records::Open(Listing, "job.fout", w);
  mf::Init_Calculator_Control(c);
  // Set after Init_Calculator_Control, so that the initialisation cannot overwrite the two names.
  c.Input_File = "job.inp";
  c.Refl_File = "job.fou";
  const bool ok = mf::Read_Control_File(c, {Control, Listing, 43, 44});
  records::Close(Control);
  // The listing has to be closed before Read opens it by name, or lines still buffered could be
  // missing. Units 43 and 44 were lent to the reader and are closed too, so that the next case
  // finds them free.
  records::Close(Listing);
  records::Close(43);
  records::Close(44);
  listing = Read("job.fout");
  return ok;
}

// No initialisation is done here: c goes to the loader as the caller left it, and a fault comes
// back in message instead of on a listing.
bool Read_As_Viewer(const std::string& text, mf::Fourier_Control& c, std::string& message) {
  Write("view.inp", text);
  records::Open(Control, "view.inp", Reading());
  const bool ok = mf::Load_Control_File(c, Control, message);
  records::Close(Control);
  return ok;
}

const std::string Base = "cell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\n";

// The lines after the cell and group of Base that they do not give
// themselves: a directive that sets one thing stands once.
std::string With_Base(const std::string& lines) {
  std::string text = lines;
  for (const char* key : {"spgr", "cell"}) {
    // Cuts one whole line out of Base with its newline. For spgr the line starts at 35 and its
    // newline is at 47, so 47 - 35 + 1 = 13 characters are taken.
    const std::string base_line = Base.substr(Base.find(key),
                                              Base.find('\n', Base.find(key)) - Base.find(key) + 1);
    // A key counts only at the start of the text or right after a newline. In "! cell 1 1 1 ..."
    // the commented key is therefore not a match, but the real cell line below it is. The
    // comparison is case-sensitive, so cases must write these two keys in lower case.
    if (text.rfind(key, 0) != 0 && text.find(std::string("\n") + key) == std::string::npos)
      text = base_line + text;
  }
  return text;
}

}  // namespace

TEST(Control_File, DirectivesSetTheirFields) {
  Work_Folder w;
  // The calculator refuses a file directive whose file is missing, so the files that the cases
  // name must exist first.
  Write("data.fou", "1 0 1 2.0 2.0 0.0\n");
  Write("Sites.ATM", "Pb 0.1 0.2 0.3\n");
  struct Case {
    const char* lines;
    std::function<void(const mf::Fourier_Control&)> check;
  };
  const Case cases[] = {
      {"Title My Map\n", [](auto& c) { EXPECT_EQ(c.Title, "my map"); }},
      {"titl\n", [](auto& c) { EXPECT_EQ(c.Title, " !****  Fourier Maps Calculations Program ****!"); }},
      {"! cell 1 1 1 90 90 90\ncell 10 11 12 90 90 120 ! a remark\n",
       [](auto& c) {
         // The first cell line is a comment and is ignored, and the remark after the second "!" is
         // cut off, so b is 11 and gamma is 120.
         EXPECT_FLOAT_EQ(c.Cell.Cell_Lengths[1], 11.0f);
         EXPECT_FLOAT_EQ(c.Cell.Cell_Angles[2], 120.0f);
       }},
      // The whole symbol: its first 12 characters name no group.
      {"spgr P 4ab 2ab -1ab\n",
       [](auto& c) {
         EXPECT_EQ(c.SpG.Group_Number, 129);
         EXPECT_EQ(c.SpG_Symbol, "p 4ab 2ab -1ab");
       }},
      {"atom O1xyz 0.1 0.2 0.3\natom Pb 0.5 0.25 0.5 0.7\natom S 0 0 0 1 2\n",
       [](auto& c) {
         ASSERT_EQ(c.Atoms.N_Atoms, 3);
         // Labels are cut to four characters, so "O1xyz" becomes "O1xy".
         EXPECT_EQ(c.Atoms.Atoms[0].Label, "O1xy");
         EXPECT_EQ(c.Atoms.Atoms[0].Chem_Symbol, "O");
         EXPECT_FLOAT_EQ(c.Atoms.Atoms[0].Occ, 1.0f);  // no occupancy: the site's share of 8
         EXPECT_FLOAT_EQ(c.Atoms.Atoms[1].Occ, 0.7f);
         // The point 0.5 0.25 0.5 lies on the mirror plane at y = 1/4 of P n m a, which halves the
         // general multiplicity of 8. The occupancy of 0.7 given on the line stays as written.
         EXPECT_EQ(c.Atoms.Atoms[1].Multiplicity, 4);
         // The origin is an inversion centre with multiplicity 4, so the share is 4 / 8 = 0.5 and
         // the extra "1 2" has no effect.
         EXPECT_FLOAT_EQ(c.Atoms.Atoms[2].Occ, 0.5f);  // five numbers: the occupancy is not read
       }},
      {"four patterson fosq\n", [](auto& c) { EXPECT_EQ(c.Fourier_Type, 4); }},
      {"four patt fcsq\n", [](auto& c) { EXPECT_EQ(c.Fourier_Type, 5); }},
      {"four user\n", [](auto& c) { EXPECT_EQ(c.Fourier_Type, 6); }},
      {"Fourier Difference\n", [](auto& c) { EXPECT_EQ(c.Fourier_Type, 3); }},
      {"four fobs msf sflist\n",
       [](auto& c) {
         EXPECT_TRUE(c.Msf_Option && c.SF_List_Option);
         EXPECT_FALSE(c.MEM_Option);
       }},
      {"tran matr 1 0 0\n0 1 0\n  0 0 2\n", [](auto& c) { EXPECT_FLOAT_EQ(c.Transform_Matrix[2][2], 2.0f); }},
      {"refl sran 0.5 0.1\nrefl sigm 3\n",
       [](auto& c) {
         // The two limits are put in order, whichever comes first on the line.
         EXPECT_FLOAT_EQ(c.S_Min, 0.1f);
         EXPECT_FLOAT_EQ(c.S_Max, 0.5f);
         EXPECT_FLOAT_EQ(c.Sigma_Cut, 3.0f);
       }},
      {"form h k l fobs fcalc phase\n",
       [](auto& c) {
         // Each slot stands for a quantity and holds the column it is read from, counted from 1,
         // with 0 for a quantity not given. The phase is the sixth word, so its slot, the seventh,
         // holds 6.
         EXPECT_EQ(c.Form_Columns, (std::array<int32_t, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
       }},
      {"form k h l a b h\n",
       [](auto& c) {
         // A name given twice takes its last column: h stands in columns 2 and 6 and ends as 6.
         EXPECT_EQ(c.Form_Columns, (std::array<int32_t, 9>{6, 1, 3, 0, 0, 0, 0, 4, 5}));
       }},
      {"file atom Sites.ATM\nfile fou data.fou\n",
       [](auto& c) {
         // Naming both an atom file and a reflection file gives 3; the last test gets 1 from a
         // reflection file alone.
         EXPECT_EQ(c.File_Mode, 3);
         EXPECT_EQ(c.Atom_File, "Sites.ATM");
       }},
      {"file bin mymap\n",
       [](auto& c) {
         EXPECT_EQ(c.Write_Binary, 1);
         EXPECT_EQ(c.Bin_File, "mymap.bin");
       }},
      {"file bin\n", [](auto& c) { EXPECT_EQ(c.Bin_File, "job.bin"); }},
      {"scan 12\nlist atom\nlist dist 3.0 1.0\n",
       [](auto& c) {
         EXPECT_EQ(c.N_Peaks, 12);
         // The atom and dist lists add up in one mode value, and the distances 3.0 1.0 are sorted.
         // With no third number the angle limit stays 0.
         EXPECT_EQ(c.List_Mode, 3);
         EXPECT_FLOAT_EQ(c.Dist_Min, 1.0f);
         EXPECT_FLOAT_EQ(c.Dist_Max, 3.0f);
         EXPECT_FLOAT_EQ(c.Angle_Dist_Max, 0.0f);
       }},
      {"grid 30 30 30\nend\ngrid 1 2\n", [](auto& c) { EXPECT_EQ(c.Grid_Dims[0], 30); }},
  };
  // The last case succeeds although "grid 1 2" is too short, because the end directive stops the
  // reading before it.
  for (const Case& k : cases) {
    mf::Fourier_Control c;
    c.Bin_File = "job.bin";
    std::string listing;
    EXPECT_TRUE(Read_As_Calculator(With_Base(k.lines), c, listing)) << k.lines << listing;
    k.check(c);
  }
}

TEST(Control_File, EveryFaultIsNamedOnTheListing) {
  Work_Folder w;
  // Each message is the beginning of the expected text, not always all of it. The folder holds no
  // data files here, so each file that a case names is missing; "file atom x.atm" must still be
  // refused for its clash with the atom line.
  const std::pair<const char*, const char*> cases[] = {
      {"cell 1 2 3 90 90\n", "Cell Parameters in Input File"},
      {"cell 1 2 3 90 90 200\n",
       " Bad cell parameters: impossible cell angles: value 6 (gamma), '200', is no angle between 0 and 180"},
      {"f000 1 2 3\n", "F000 Parameters in Input File"},
      {"spgr x y z\n", "The space group x y z cannot be built"},
      {"atom 12 0 0 0\n", "Name of the atom not found"},
      {"atom O1 0.1 0.2\n", "Coordinates of the atom are wrong"},
      {"four fobs mem nothere.mem\n", "File with Maximum Entropy Density doesn't exist!"},
      {"four patterson\n", "Patterson type wrong"},
      {"four fxyz\n", "Fourier Synthesis Type Wrong"},
      {"tran matr 1 2\n", "In U transformation matrix"},
      {"tran matr\n1 0 0\n! a comment\n", "Invalid format for transformation U matrix"},
      {"tran matr\n1 0 0\n", "Reading the Matrix..."},
      {"refl sran 0.1\n", "You must write the values for (Smax-Smin) range"},
      {"refl smax\n", "Write the value for Smax"},
      {"refl smin 1 2\n", "Write the value for Smin"},
      {"refl sigm\n", "Write the value for Sigma"},
      {"refl both 1\n", "In reflections limits"},
      {"grid 64 64\n", "In Grid values"},
      {"form\n", "You are using an incorrect format for reading data..."},
      {"form h k l f0 fc ph\n", "In the format instructions"},
      {"atom O1 0.1 0.2 0.3\nfile atom x.atm\n", "Atom command incompatible with atoms file"},
      {"file fou missing.fou\n", "Opening the HKL - F's Data File: missing.fou"},
      {"file atom missing.atm\n", "Opening the ATM Data File: missing.atm"},
      {"file what\n", "In File command..."},
      {"file bin ../elsewhere/map\n",
       "The binary map is written in the working folder, without a folder in its name: ../elsewhere/map"},
      {"file bin maps/x.bin\n",
       "The binary map is written in the working folder, without a folder in its name: maps/x.bin"},
      {"scan\n", "You need indicate the number of peaks to found..."},
      {"list dist 2\n", "In List Dist values"},
      {"list angles\n", "In List command..."},
      {"gird 64 32 32\n", "Unknown command name: gird"},
      // A directive that sets one thing stands once, an atom too; a count
      // or a division of the grid is a whole number.
      {"cell 1 2 3 90 90 90\ncell 2 3 4 90 90 90\n",
       "job.inp, line 3: Cell stands twice (line 2 gives it already); it may stand once"},
      {"spgr P n m a\nspgr P 1\n", "job.inp, line 3: Spgr stands twice (line 2 gives it already)"},
      {"grid 40 24 32\ngrid 20 12 16\n", "job.inp, line 4: Grid stands twice (line 3 gives it already)"},
      {"atom Pb 0.1 0.2 0.3\natom S 0 0 0\natom Pb 0.1 0.2 0.3\n",
       "job.inp, line 5: Atom Pb stands twice (line 3 gives it already)"},
      {"refl sran 0.1 0.5\nrefl smax 0.4\n",
       "job.inp, line 4: Refl smax stands twice (line 3 gives it already)"},
      {"file bin a\nfile bin b\n", "job.inp, line 4: File bin stands twice"},
      {"scan 5.9\n", "Scan: the number of peaks, '5.9', is not a whole number"},
      // A "!" glued to a value begins the comment there: the value it
      // takes is named.
      {"cell 8.4651! 5.39 6.95 90 90 90\n",
       "Cell Parameters in Input File: the b (value 2) is missing (the '!' of '8.4651!' begins a comment)"},
      {"grid 40! 24 32\n", "In Grid values: the ny (value 2) is missing (the '!' of '40!' begins a comment)"},
      {"atom O1 0.1 0.2! 0.3\n", "Coordinates of the atom are wrong: the z (value 3) is missing"},
      {"list dist 1.3! 3.0\n", "In List Dist values: the dmax (value 2) is missing"},
      {"grid 40 24.5 32\n", "Grid: division 2, '24.5', is not a whole number"},
      // A no-break space for the blank after a directive or a label.
      {"four\u00a0fobs\n",
       "Unknown command name: FOUR followed by U+00A0 (a no-break space), where a blank "
       "must stand"},
      {"title\u00a0PbSO4\n", "Unknown command name: TITLE followed by U+00A0"},
      {"atom S\u00a0 0.1 0.2 0.3\n",
       "The atom label 'S' is followed by U+00A0 (a no-break space), where a blank must stand"},
  };
  for (const auto& [lines, message] : cases) {
    // A fresh structure for each case keeps fields set before one fault from reaching the next.
    mf::Fourier_Control c;
    std::string listing;
    EXPECT_FALSE(Read_As_Calculator(With_Base(lines), c, listing)) << lines;
    // The message, then the line it is about.
    const std::size_t at = listing.find(std::string(" => Message Error: ") + message);
    // Stops the test here, since the search below starts from this position. Including the " =>
    // Message Error: " prefix in the search ties the expected text to the start of the message.
    ASSERT_NE(at, std::string::npos) << lines << listing;
    EXPECT_NE(listing.find("line ", at), std::string::npos) << lines << listing;
  }
}

TEST(Control_File, TheAtomLimitIsInformationAndReadingGoesOn) {
  Work_Folder w;
  std::string text = Base;
  // All these atoms share one position, so the numbered labels are what keeps them from being the
  // repeated atom that the reader refuses.
  for (int k = 0; k < mf::Max_Atoms + 2; ++k) text += "atom C" + std::to_string(k) + " 0.1 0.2 0.3\n";
  text += "scan 3\n";
  mf::Fourier_Control c;
  std::string listing;
  EXPECT_TRUE(Read_As_Calculator(text, c, listing));
  EXPECT_EQ(c.Atoms.N_Atoms, mf::Max_Atoms);
  // The scan line stands after the surplus atoms, so its value shows that reading went on past
  // them.
  EXPECT_EQ(c.N_Peaks, 3);
  EXPECT_NE(listing.find(" => You have exceeded the maximum number of atoms, skipping..."),
            std::string::npos);
}

TEST(Control_File, TheViewerPassesOverFaultsAndKeepsTheCaseOfFileNames) {
  Work_Folder w;
  mf::Fourier_Control c;
  std::string message;
  EXPECT_TRUE(
      Read_As_Viewer("Title Map\ncell 1 2 3\ngird 1\nfour patt xx\nfile fou PbSO4.fou\n"
                     "file atom Sites.ATM\nrefl what 1\nform h k l zz fo\nlist dist 1 2\n"
                     "atom Oxygen 0.1 0.2 0.3\n",
                     c, message));
  EXPECT_EQ(c.Title, "Map");  // title and labels keep their case too
  EXPECT_EQ(c.Refl_File, "PbSO4.fou");
  EXPECT_EQ(c.Atom_File, "Sites.ATM");
  // Three values are no cell, yet the viewer only leaves the flag at 0 and reads on, where the
  // calculator reports a fault.
  EXPECT_EQ(c.Has_Cell, 0);
  EXPECT_EQ(c.Fourier_Type, 1);
  EXPECT_EQ(c.Has_Refl, 1);
  // The unknown word zz fills no slot but still uses up column 4, so fo is column 5.
  EXPECT_EQ(c.Form_Columns, (std::array<int32_t, 9>{1, 2, 3, 5, 0, 0, 0, 0, 0}));
  // Two numbers give 2.0 here, the larger distance, while the calculator leaves this field at 0
  // for the same form.
  EXPECT_FLOAT_EQ(c.Angle_Dist_Max, 2.0f);
  ASSERT_EQ(c.Atoms.N_Atoms, 1);
  EXPECT_EQ(c.Atoms.Atoms.size(), 1u);
  EXPECT_EQ(c.Atoms.Atoms[0].Label, "Oxyg");
  // A malformed count or a value that is no number stops the reading,
  // naming its line; what was read stays.
  const struct {
    const char* bad;
    const char* line;
  } stops[] = {{"grid 1 2\n", "line 2: "},
               {"scan\n", "line 2: "},
               {"list dist 1 2 3 4\n", "line 2: "},
               {"atom 1 0 0 0\n", "line 2: "},
               {"tran matr\n1 2\n", "line 3: "},
               {"cell 8,5 5 6 90 90 90\n", "line 2: "},
               {"atom Pb abc 0 0\n", "line 2: "},
               {"scan 2.5\n", "line 2: "},
               {"cell 1 2 3 90 90 90\ncell 1 2 3 90 90 90\n", "line 3: Cell stands twice (line 2 "}};
  for (const auto& s : stops) {
    EXPECT_FALSE(Read_As_Viewer(std::string("titl kept\n") + s.bad + "titl lost\n", c, message)) << s.bad;
    EXPECT_EQ(message.rfind(s.line, 0), 0u) << s.bad << message;
    // The line number alone is not enough: some text must follow it.
    EXPECT_GT(message.size(), std::string(s.line).size()) << s.bad;
    EXPECT_EQ(c.Title, "kept") << s.bad;
  }
}

TEST(Control_File, WhatTheViewerWritesBothReadersReadBack) {
  Work_Folder w;
  // Only the calculator's pass at the end needs this file, because it checks that the reflection
  // file exists.
  Write("PbSO4.fou", "1 0 1 2.0 2.0 0.0\n");
  mf::Fourier_Control c;
  c.Title = "pbso4 map";
  c.Cell.Cell_Lengths = {8.4651f, 5.3883f, 6.9472f};
  c.Cell.Cell_Angles = {90.0f, 90.0f, 90.0f};
  c.SpG_Symbol = "p 4ab 2ab -1ab";
  // The list must have its two entries before they are filled by index below.
  vdl::atoms::Allocate_Atom_List(2, c.Atoms);
  c.Atoms.Atoms[0].Label = "Pb";
  c.Atoms.Atoms[0].Coords = {0.1876f, 0.25f, 0.1674f};
  c.Atoms.Atoms[0].Occ = 0.5f;
  c.Atoms.Atoms[1].Label = "O3";
  c.Atoms.Atoms[1].Coords = {0.081f, 0.0268f, 0.8089f};
  c.Fourier_Type = 4;
  c.Grid_Dims = {64, 32, 32};
  c.F000 = 12.5f;
  c.Scale = 2.0f;
  c.S_Min = 0.05f;
  c.S_Max = 0.6f;
  c.Sigma_Cut = 3.0f;
  c.Refl_File = "PbSO4.fou";
  c.Form_Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  c.List_Mode = 3;
  c.Dist_Min = 0.6f;
  c.Dist_Max = 2.6f;
  // Differs from Dist_Max on purpose of the check: a reader that took one limit for the other
  // would give 2.6 instead of 2.0.
  c.Angle_Dist_Max = 2.0f;
  c.N_Peaks = 5;
  std::string message;
  // The writer borrows the same unit that both read helpers open afterwards, so it has to be free
  // again when this returns.
  ASSERT_TRUE(mf::Write_Control_File(c, "written.inp", Control, message)) << message;
  const std::string text = Read("written.inp");
  mf::Fourier_Control v;
  ASSERT_TRUE(Read_As_Viewer(text, v, message)) << text;
  EXPECT_EQ(v.Title, c.Title);
  // Compared exactly, so the file must carry enough digits to give back the same float values.
  EXPECT_EQ(v.Cell.Cell_Lengths, c.Cell.Cell_Lengths);
  EXPECT_EQ(v.SpG_Symbol, c.SpG_Symbol);
  ASSERT_EQ(v.Atoms.N_Atoms, 2);
  EXPECT_EQ(v.Atoms.Atoms[0].Label, "Pb");
  EXPECT_FLOAT_EQ(v.Atoms.Atoms[0].Occ, 0.5f);
  // The second atom was given no occupancy, and the viewer reports 0 instead of working out the
  // site's share as the calculator does.
  EXPECT_FLOAT_EQ(v.Atoms.Atoms[1].Occ, 0.0f);
  EXPECT_EQ(v.Fourier_Type, 4);
  EXPECT_EQ(v.Grid_Dims, c.Grid_Dims);
  EXPECT_FLOAT_EQ(v.F000, 12.5f);
  EXPECT_FLOAT_EQ(v.Scale, 2.0f);
  EXPECT_FLOAT_EQ(v.S_Min, 0.05f);
  EXPECT_FLOAT_EQ(v.S_Max, 0.6f);
  EXPECT_FLOAT_EQ(v.Sigma_Cut, 3.0f);
  EXPECT_EQ(v.Refl_File, "PbSO4.fou");
  EXPECT_EQ(v.Form_Columns, c.Form_Columns);
  EXPECT_EQ(v.Write_Binary, 1);
  EXPECT_EQ(v.List_Mode, 3);
  EXPECT_FLOAT_EQ(v.Dist_Max, 2.6f);
  EXPECT_FLOAT_EQ(v.Angle_Dist_Max, 2.0f);
  EXPECT_EQ(v.N_Peaks, 5);
  mf::Fourier_Control d;
  std::string listing;
  // The text goes in without With_Base, since the written file already has its own cell and group,
  // and each of them may stand only once.
  EXPECT_TRUE(Read_As_Calculator(text, d, listing)) << listing;
  EXPECT_EQ(d.SpG.Group_Number, 129);
  EXPECT_EQ(d.File_Mode, 1);
}
