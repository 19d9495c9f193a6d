// A run as a whole: the names taken from the command line, the message of
// every failing step and where it goes, the exit status, the files a run
// leaves, and the listing of the PbSO4 run against its golden file.
#include <array>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

#include "run_folder.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/threads/pool.hpp"

using namespace run_folder;
namespace calc = maps::calculator;

namespace {

// The listing in the file without what changes from run to run: dates,
// times and the processor time.
std::string Steady_Listing(const std::string& file) {
  std::string listing = Read(file);
  listing = std::regex_replace(listing, std::regex("Date: ../../....  "), "Date: dd/mm/yyyy  ");
  listing = std::regex_replace(listing, std::regex("Time: ..:..:.."), "Time: hh:mm:ss");
  return std::regex_replace(listing, std::regex("Cpu Time: +[0-9.]+ secs"), "Cpu Time: t secs");
}

}  // namespace

TEST(Command_Line, NamesComeFromTheControlFileNameWithoutItsExtension) {
  struct Case {
    std::vector<std::string> args;
    const char *input, *listing, *job;
  };
  const Case cases[] = {
      {{"x"}, "x.inp", "x.fout", "x"},
      {{"x.inp", "list"}, "x.inp", "list.fout", "x"},
      {{"x.inp", "list.txt"}, "x.inp", "list.txt", "x"},
      // The extension is the last dot of the name, never one of a folder.
      {{"a.b.inp"}, "a.b.inp", "a.b.fout", "a.b"},
      {{"../maps/x.inp"}, "../maps/x.inp", "../maps/x.fout", "../maps/x"},
      {{"run.d/x"}, "run.d/x.inp", "run.d/x.fout", "run.d/x"},
      {{"x", "out.d/list"}, "x.inp", "out.d/list.fout", "x"},
  };
  for (const Case& k : cases) {
    calc::Init_Run_Settings();
    calc::Read_Command_Line(k.args);
    const auto& c = calc::Run.Control;
    EXPECT_FALSE(calc::Run.Read_Error);
    EXPECT_EQ(c.Input_File, k.input);
    EXPECT_EQ(c.Output_File, k.listing);
    EXPECT_EQ(calc::Run.Job_Code, k.job);
    EXPECT_EQ(c.Bin_File, std::string(k.job) + ".bin");
    EXPECT_EQ(c.Peaks_File, std::string(k.job) + ".pks");
    EXPECT_EQ(c.Refl_File, std::string(k.job) + ".fou");
  }
}

TEST(Run, FailuresBeforeTheListingGoToTheScreenAndEndInError) {
  Folder f;
  Run_Result r = Densyn({"a", "b", "c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error: Wrong arguments in command line"), std::string::npos);
  EXPECT_NE(r.screen.find("Densyn Program finished in Error"), std::string::npos);

  r = Densyn({"nothere"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error: Input Control File does not exist: nothere.inp\n"),
            std::string::npos)
      << r.screen;
  EXPECT_FALSE(fs::exists("nothere.fout"));

  // No argument: the banner, the prompt, and an empty answer ends the run.
  r = Densyn({}, {""});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find("DENSYN MAPS CALCULATION PROGRAM"), std::string::npos);
  EXPECT_NE(r.screen.find(" Input Data File (.inp): "), std::string::npos);
  EXPECT_EQ(r.screen.find("Message Error"), std::string::npos);

  // The answers name the files as the arguments do.
  Copy_Data("pbso4.fou");
  Write("job.inp", Pbso4_Control("four fobs\nfile fou pbso4.fou\n"));
  r = Densyn({}, {"  job", "answer"});
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(fs::exists("answer.fout"));
  // A run that ends well says so on the screen, as its listing does.
  EXPECT_NE(r.screen.find("       Densyn Program finished OK\n"), std::string::npos) << r.screen;
}

// The atom files qd2k writes, read for their atoms: the header records
// are passed over, and a magnetic atom's record or an ATOM line gives its
// position. The copies the group of the control file makes again are
// left out, and a generated atom ("Pb_1") goes by its own atom's name.
TEST(Run, AtomFilesOfTheRefinementProgramGiveTheirAtoms) {
  struct Case {
    const char *file, *cell_group;
    int count;
    const char *first, *last;
    std::array<float, 3> first_at, last_at;
  };
  const Case cases[] = {
      {"pbso41.atm",
       "cell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\n",
       5,
       "Pb",
       "O3",
       {0.18762f, 0.25f, 0.16743f},
       {0.08101f, 0.02684f, 0.80888f}},
      // In P 1 every copy is an atom: the first goes by its atom's name.
      {"pbso41.atm",
       "cell 8.4651 5.3883 6.9472 90 90 90\nspgr P 1\n",
       20,
       "Pb",
       "O3_4",
       {0.18762f, 0.25f, 0.16743f},
       {0.41899f, 0.97316f, 0.30888f}},
      {"mno2.atm",
       "cell 8.89 8.89 8.89 90 90 90\nspgr F -1\n",
       8,
       "Mn1",
       "Mn8",
       {0.0f, 0.0f, 0.0f},
       {0.25f, 0.25f, 0.5f}},
      {"mno2_moments.atm",
       "cell 8.89 8.89 8.89 90 90 90\nspgr F -1\n",
       8,
       "Mn1",
       "Mn8",
       {0.0f, 0.0f, 0.0f},
       {0.25f, 0.25f, 0.5f}},
  };
  for (const Case& k : cases) {
    Folder f;
    Copy_Data("pbso4.fou");
    Copy_Data(k.file);
    Write("job.inp", std::string("titl atoms\n") + k.cell_group + "file atom " + k.file +
                         "\nfour fobs\nfile fou pbso4.fou\nend\n");
    const Run_Result r = Densyn({"job"});
    EXPECT_EQ(r.status, 0) << k.file << r.screen;
    const vdl::atoms::Atom_List& atoms = calc::Run.Control.Atoms;
    ASSERT_EQ(atoms.N_Atoms, k.count) << k.file;
    const vdl::atoms::Atom& first = atoms.Atoms[0];
    const vdl::atoms::Atom& last = atoms.Atoms[static_cast<std::size_t>(k.count - 1)];
    EXPECT_EQ(vdl::Used(first.Label), k.first);
    EXPECT_EQ(vdl::Used(last.Label), k.last);
    const std::string last_label = k.last;
    EXPECT_EQ(vdl::Used(last.Chem_Symbol), last_label.substr(0, last_label.find_first_of("0123456789_")));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(first.Coords[i], k.first_at[static_cast<std::size_t>(i)], 1e-5f) << k.file;
      EXPECT_NEAR(last.Coords[i], k.last_at[static_cast<std::size_t>(i)], 1e-5f) << k.file;
    }
  }
  // A file of plain lines takes none of those layouts: a species after the
  // label stays a fault, whatever the numbers after it.
  Folder f;
  Copy_Data("pbso4.fou");
  Write("plain.atm", "Fe1 Fe 1 0 0.1 0.2 0.3 0.5 1.0\nFe2 0.5 0.5 0.5\n");
  Write("job.inp",
        "titl atoms\ncell 5 5 5 90 90 90\nspgr P 1\nfile atom plain.atm\nfour fobs\n"
        "file fou pbso4.fou\nend\n");
  const Run_Result r = Densyn({"job"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.screen.find("'Fe' is not a number (plain.atm, line 1)"), std::string::npos) << r.screen;
  // Blank lines after the last atom end the file.
  Write("plain.atm", "Fe1 0.1 0.2 0.3\nFe2 0.5 0.5 0.5\n\n \n");
  EXPECT_EQ(Densyn({"job"}).status, 0) << Read("job.fout");
  EXPECT_EQ(calc::Run.Control.Atoms.N_Atoms, 2);
}

TEST(Run, EveryFaultOfTheInputStepsIsNamedOnTheListing) {
  Folder f;
  Copy_Data("pbso4.fou");
  Write("bad_label.atm", "12 0.1 0.2 0.3\n");
  Write("bad_coords.atm", "O1 0.1 0.2\n");
  Write("texts.fou", "one\ntwo\nthree\n1 0 0 1 1 0\nfour\n");
  Write("far.fou", "1 0 0 10.0 0.5 0.0\n32768 0 0 1.0 0.1 0.0\n");
  Write("empty.fou", "");
  // An index written as a number no real holds, which GETNUM refuses where
  // a word of text would stop the numbers too.
  Write("nan.fou", "1 0 0 10.0 0.5 0.0\nnan 0 0 1.0 0.1 0.0\n");
  Write("below.fou", "1 0 0 10.0 0.5 0.0\n1e-400 0 0 1.0 0.1 0.0\n");
  Write("comments.fou", "! nothing but a comment\n");
  // A short line among the reflections is a reflection written wrongly.
  Write("gap.fou", "1 0 1 5 5 0\n1 0\n0 1 1 5 5 0\n");
  Write("word.fou", "1 0 1 5 5 0\nabc\n0 1 1 5 5 0\n");
  // A reflection of five numbers among those of six.
  Write("short.fou", "1 0 1 5 5 0\n0 1 1 5 5 0\n2 0 0 5 5\n");
  // The atom file holds one atom a line: a blank line among them is named,
  // and so is an atom given twice.
  Write("blank.atm", "Pb 0.1 0.2 0.3\n\nS 0 0 0\n");
  Write("twice.atm", "Pb 0.1 0.2 0.3\nS 0 0 0\nPb 0.1 0.2 0.3\n");
  Write("glued.atm", "Pb 0.1 0.2 0.3\nS\u00a0 0 0 0\n");
  const std::string cell = "cell 8.4651 5.3883 6.9472 90 90 90\n", group = "spgr P n m a\n",
                    fou = "file fou pbso4.fou\n";
  const std::pair<std::string, std::string> cases[] = {
      {group + "four fobs\n" + fou, "You must provide cell parameters"},
      {cell + "four fobs\n" + fou, "You must provide the symbol of the Space Group"},
      {cell + group + "file atom bad_label.atm\nfour fobs\n" + fou,
       "Name of the atom not found (bad_label.atm, line 1)"},
      {cell + group + "file atom bad_coords.atm\nfour fobs\n" + fou,
       "In coordinates of the atom O1: the z (value 3) is missing (bad_coords.atm, line 1)"},
      {cell + group + "file atom blank.atm\nfour fobs\n" + fou,
       "Name of the atom not found: a blank line stands before the atom of line 3 (blank.atm, line 2)"},
      {cell + group + "file atom twice.atm\nfour fobs\n" + fou,
       "twice.atm, line 3: The atom Pb stands twice (line 1 gives it already); it may stand once"},
      {cell + group + "file atom glued.atm\nfour fobs\n" + fou,
       "The atom label 'S' is followed by U+00A0 (a no-break space), where a blank must stand (glued.atm, line "
       "2)"},
      {cell + group + fou, "You need give the type of Fourier synthesis"},
      {cell + group + "four fobs\n", "You must provide a Reflections File"},
      {cell + group + "four fobs\n" + fou + "form fo fc ph h k\n", "No defined HKL-index"},
      {cell + group + "four fobs\nfile fou texts.fou\n",
       "In the Reflections File... (texts.fou, line 5: a fourth line of text beside the reflections)"},
      {cell + group + "four fobs\n" + fou + "scan 0\n", "Number of peaks to found is zero"},
      {cell + "spgr P 1\nfour fobs\n" + fou + "grid 4096 4096 4096\n",
       "The grid 4096 4096 4096 cannot be used: each division a power of two from 8 to 8192, at most "
       "134217728 points"},
      // An index no map can hold, refused before any grid is made.
      {cell + group + "four fobs\nfile fou far.fou\n",
       "Reflection 32768 0 0 at line 2 of far.fou: a map holds indices from -4095 to 4095"},
      {cell + group + "four fobs\nfile fou nan.fou\n",
       "nan.fou, line 2: field 1 of the reflection, 'nan', is not a number"},
      {cell + group + "four fobs\nfile fou below.fou\n",
       "below.fou, line 2: field 1 of the reflection, '1e-400', is not a number"},
      // No reflection gives no map, not one of zeros.
      {cell + group + "four fobs\nfile fou empty.fou\n",
       "The reflection file empty.fou holds no reflection: there is no map to make"},
      {cell + group + "four fobs\nfile fou comments.fou\n",
       "The reflection file comments.fou holds no reflection: there is no map to make"},
      {cell + group + "four fobs\nfile fou gap.fou\n",
       "Reflection at line 2 of gap.fou: 2 numbers where a reflection holds h, k, l and its values (at least 5)"},
      {cell + group + "four fobs\nfile fou word.fou\n",
       "word.fou, line 2: field 1 of the reflection, 'abc', is not a number"},
      // A column the layout reads past the numbers of the file: every
      // phase would read 0.
      {cell + group + "four fobs\n" + fou + "form h k l fo fc si ph\n",
       "pbso4.fou, line 2: the reflection holds 6 numbers, and the columns of the reflections (Form h k l fo fc "
       "si ph) read ph from number 7"},
      {cell + group + "four fobs\nfile fou short.fou\n",
       "short.fou, line 3: the reflection holds 5 numbers, and the columns of the reflections (Form h k l fo fc "
       "ph) read ph from number 6"},
  };
  for (const auto& [text, message] : cases) {
    for (const char* name : {"job.vts", "job.pdb", "job.pgrid"}) fs::remove(name);
    Write("job.inp", "titl x\n" + text);
    const Run_Result r = Densyn({"job"});
    EXPECT_EQ(r.status, 1) << message;
    const std::string listing = Read("job.fout");
    EXPECT_NE(listing.find(" => Message Error: " + message + "\n"), std::string::npos) << message << listing;
    EXPECT_NE(r.screen.find(" => Message Error: " + message + "\n"), std::string::npos)
        << message << r.screen;
    // The end banner comes after the header banner written again.
    EXPECT_NE(listing.rfind("DENSYN MAPS CALCULATION PROGRAM"),
              listing.find("DENSYN MAPS CALCULATION PROGRAM"));
    EXPECT_NE(listing.find("Densyn Program finished in Error"), std::string::npos);
    // The screen ends with the reason and the same last word.
    EXPECT_NE(r.screen.find("       Densyn Program finished in Error\n"), std::string::npos) << r.screen;
    // Only a map is exported.
    const bool mapped = message == "Number of peaks to found is zero";
    for (const char* name : {"job.vts", "job.pdb", "job.pgrid"})
      EXPECT_EQ(fs::exists(name), mapped) << message;
  }
  // A fault of the control file names its line, on the screen too.
  Write("job.inp", "titl x\n" + cell + "spgr P q m a\nfour fobs\n" + fou);
  const Run_Result typo = Densyn({"job"});
  EXPECT_EQ(typo.status, 1);
  EXPECT_NE(typo.screen.find(" => Message Error: The space group P q m a cannot be built"), std::string::npos)
      << typo.screen;
  EXPECT_NE(typo.screen.find("(job.inp, line 3)"), std::string::npos) << typo.screen;
  // Information goes on the listing and the run goes on.
  Write("job.inp", Pbso4_Control("four fobs\n" + fou + "grid 8 8 8\n"));
  EXPECT_EQ(Densyn({"job"}).status, 0);
  EXPECT_NE(Read("job.fout").find(" => Modifying your Grid dimensions: Grid > 2 H max"), std::string::npos);
  // A peaks file that cannot be made is named on the screen.
  fs::create_directory("job.pks");
  Write("job.inp", Pbso4_Control("four fobs\n" + fou + "scan 3\n"));
  const Run_Result r = Densyn({"job"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error: Opening the Peaks Information File: job.pks"),
            std::string::npos);
}

// Distances past the cell's longest diagonal are cut to it, and a map
// whose files are large has its size said first; both runs end normally.
TEST(Run, LongDistancesAreCutAndALargeMapIsSaidFirst) {
  Folder f;
  Copy_Data("pbso4.fou");
  Write("job.inp", Pbso4_Control("four fobs\nfile fou pbso4.fou\nscan 3\nlist dist 0.6 999\n"));
  Run_Result r = Densyn({"job"});
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string cut =
      "Distances are listed up to 12.21 angstroms, the cell's longest diagonal (job.inp, line 7: List dist)";
  EXPECT_NE(r.screen.find(cut), std::string::npos) << r.screen;
  EXPECT_NE(Read("job.fout").find(cut), std::string::npos);
  EXPECT_NE(Read("job.fout").find("Distances less than 12.2100"), std::string::npos);
  // One index of 999 asks for a grid of 2048 along a.
  Write("big.fou", "999 0 0 10.0 10.0 0.0\n1 1 1 5.0 5.0 0.0\n");
  Write("job.inp", Pbso4_Control("four fobs\nfile fou big.fou\n"));
  r = Densyn({"job"});
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" => The grid 2048 32 32 holds 2097152 points: the map files take about 40 MB"),
            std::string::npos)
      << r.screen;
}

TEST(Run, AFinishedRunLeavesItsMapPeaksAndExports) {
  Folder f;
  Copy_Data("pbso4.fou");
  Write("job.inp", Pbso4_Control("four fobs\nfile fou pbso4.fou\nscan 2\nfile bin\n"));
  EXPECT_EQ(Densyn({"job"}).status, 0);
  for (const char* name : {"job.fout", "job.pks", "job.bin", "job.vts", "job.pdb", "job.pgrid"})
    EXPECT_TRUE(fs::exists(name)) << name;
  const std::string peaks = Read("job.pks");
  EXPECT_EQ(peaks.substr(0, 31), "       Number of Peaks =     2\n");
  EXPECT_NE(peaks.find("\n       Pk_1    0.1859    0.2500    0.1694    0.5000    3.1200\n"),
            std::string::npos)
      << peaks;
}

// A job in another folder finds the files it names beside it, else in the
// current folder, and writes its outputs beside it.
TEST(Run, AJobInAnotherFolderFindsItsFilesBesideItAndWritesThere) {
  struct Case {
    const char* fou_line;  // the control file's reflection line
    const char* fou_at;    // where the reflections are
  };
  const Case cases[] = {
      {"file fou pbso4.fou\n", "v1.2/pbso4.fou"},
      {"file fou pbso4.fou\n", "pbso4.fou"},
      {"file fou\n", "v1.2/job.fou"},
      {"file fou\n", "job.fou"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.fou_line) + " at " + k.fou_at);
    Folder f;
    fs::create_directories("v1.2");
    fs::copy_file(fs::path(QS_TEST_DATA) / "pbso4.fou", k.fou_at);
    Write("v1.2/job.inp", Pbso4_Control(std::string("four fobs\n") + k.fou_line + "scan 2\nfile bin map\n"));
    const Run_Result r = Densyn({"v1.2/job"});
    EXPECT_EQ(r.status, 0) << r.screen << Read("v1.2/job.fout");
    for (const char* name : {"job.fout", "job.pks", "map.bin", "job.vts", "job.pgrid"}) {
      EXPECT_TRUE(fs::exists(fs::path("v1.2") / name)) << name;
      EXPECT_FALSE(fs::exists(name)) << name;
    }
  }
}

// A reflection of the PbSO4 file written wrongly, on its first line or its
// last, or given twice, is refused naming the file, the line and the value:
// passed over, the map would be made of the others and the run end well. Written with
// the same numbers in another form it gives the same map.
TEST(Run, AReflectionWrittenWronglyIsRefusedWithItsFileLineAndField) {
  Folder f;
  Copy_Data("pbso4.fou");
  const std::string clean = Read("pbso4.fou");
  Write("job.inp", Pbso4_Control("four fobs\nfile fou job.fou\nscan 5\n"));
  // The file with the first word of line (1-based) changed, or the whole line.
  const auto with = [&](int line, const std::function<std::string(const std::string&)>& change) {
    std::istringstream in(clean);
    std::string text;
    int n = 0;
    for (std::string l; std::getline(in, l);) text += (++n == line ? change(l) : l) + "\n";
    return text;
  };
  const auto h_as = [](const std::string& h) {
    return [h](const std::string& l) {
      const std::size_t at = l.find_first_not_of(' ');
      return l.substr(0, at) + h + l.substr(l.find(' ', at));
    };
  };
  Write("job.fou", clean);
  ASSERT_EQ(Densyn({"job"}).status, 0);
  const std::string peaks = Read("job.pks");
  EXPECT_NE(Read("job.fout").find("Reflections used:      201"), std::string::npos);
  const struct {
    const char* what;
    std::string h;
    const char* said;
  } refused[] = {
      {"a word", "abc", "field 1 of the reflection, 'abc', is not a number"},
      {"a letter after the digit", "0A", "field 1 of the reflection, '0A', is not a number"},
      {"a comment character glued to it", "1#", "field 1 of the reflection, '1#', is not a number"},
      {"a decimal comma", "1,5", "the reflection holds a decimal comma"},
      {"a NUL inside it", std::string("1\0", 2), "field 1 of the reflection, '1"},
      {"a fraction", "1.5",
       "field 1 of the reflection, '1.5', is an index and not a whole number of 32 bits"},
  };
  for (const int line : {2, 202})
    for (const auto& k : refused) {
      Write("job.fou", with(line, h_as(k.h)));
      const Run_Result r = Densyn({"job"});
      EXPECT_EQ(r.status, 1) << k.what << " at line " << line;
      EXPECT_NE(r.screen.find(" => Message Error: job.fou, line " + std::to_string(line) + ": " + k.said),
                std::string::npos)
          << k.what << r.screen;
      EXPECT_EQ(r.screen.find("Densyn Program finished OK"), std::string::npos) << k.what;
    }
  // A reflection given twice would count twice in the map.
  Write("job.fou", with(3, [](const std::string& l) { return l + "\n" + l; }));
  const Run_Result twice = Densyn({"job"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.screen.find(" => Message Error: job.fou, line 4: The reflection 0 1 1 stands twice (line 3 "
                              "gives it already)"),
            std::string::npos)
      << twice.screen;
  // The same numbers as another writer may put them.
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> change;
  } same[] = {
      {"an index written with its point", h_as("1.0")},
      {"a comma after each number",
       [](const std::string& l) { return std::regex_replace(l, std::regex("([0-9]) "), "$1, "); }},
      {"tabs between the numbers",
       [](const std::string& l) { return std::regex_replace(l, std::regex(" +"), "\t"); }},
  };
  for (const auto& k : same) {
    Write("job.fou", with(2, k.change));
    ASSERT_EQ(Densyn({"job"}).status, 0) << k.what << Read("job.fout");
    EXPECT_EQ(Read("job.pks"), peaks) << k.what;
  }
}

TEST(Run, TheReflectionsReadEndAtTheZeroIndexOrTheNextPhase) {
  Folder f;
  struct Case {
    const char* what;
    std::string fou;
    std::vector<std::array<int32_t, 4>> kept;  // h, k, l and the phase
  };
  const std::string five = "1 0 1 5 5 0\n0 1 1 5 5 0\n1 1 0 5 5 0\n2 0 0 5 5 0\n0 2 0 5 5 0\n";
  const Case cases[] = {
      {"comments, a few short lines and line ends of two characters",
       "! a comment\r\nshort\r\n1 0 1 5 5 -90\r\n# another\n0 1 1 5.0 5.0 540\nclosing text\n",
       {{1, 0, 1, 270}, {0, 1, 1, 180}}},
      {"the zero index", "1 0 1 5 5 0\n0 0 0 0 0 0\n0 1 1 5 5 0\n", {{1, 0, 1, 0}}},
      {"the zero index on a line of fewer numbers than a reflection's",
       "1 0 1 5 5 0\n0 0 0 0 0\n2 0 0 5 5\n",
       {{1, 0, 1, 0}}},
      {"a phase named from the sixth line counted",
       "Phase 1\n" + five + "Phase 2\n3 0 0 5 5 0\n",
       {{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}}},
      {"a phase of one reflection, the next phase's line among the first five",
       "Phase 1\n1 0 1 5 5 0\nPhase 2\n3 0 0 5 5 0\n",
       {{1, 0, 1, 0}}},
  };
  for (const Case& k : cases) {
    Write("job.fou", k.fou);
    Write("job.inp", "cell 8.4651 5.3883 6.9472 90 90 90\nspgr P n m a\nfour fobs\nfile fou job.fou\n");
    ASSERT_EQ(Densyn({"job"}).status, 0) << k.what << Read("job.fout");
    std::vector<std::array<int32_t, 4>> kept;
    for (const calc::Fourier_Reflection& r : calc::Run.Reflections)
      kept.push_back({r.H[0], r.H[1], r.H[2], static_cast<int32_t>(r.Phase)});
    EXPECT_EQ(kept, k.kept) << k.what;
  }
}

TEST(Run, EveryFileIsTheSameOnOneThreadAndOnEight) {
  Folder f;
  Copy_Data("pbso4.fou");
  Write("job.inp", Pbso4_Control("four fobs\nfile fou pbso4.fou\ngrid 64 64 64\nscan 5\nfile bin\n"));
  // The listing holds the map's statistics, summed beside the peak search.
  const char* names[] = {"job.pks", "job.bin", "job.vts", "job.pdb", "job.pgrid", "job.fout"};
  std::vector<std::string> first;
  for (const int32_t threads : {1, 8}) {
    vdl::threads::Set_Thread_Count(threads);
    ASSERT_EQ(Densyn({"job"}).status, 0);
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const std::string bytes = i + 1 < std::size(names) ? Read(names[i]) : Steady_Listing(names[i]);
      if (threads == 1)
        first.push_back(bytes);
      else
        EXPECT_TRUE(bytes == first[i]) << names[i];
    }
  }
  vdl::threads::Set_Thread_Count(0);
  EXPECT_GT(first[2].size(), std::size_t{64 * 64 * 64 * 16});
}

TEST(Run, APeakCountBeyondTheGridIsCutToItsPoints) {
  Folder f;
  Write("one.fou",
        "   1   0   0   5.0   5.0   0.0\n   0   1   0   5.0   5.0   0.0\n   0   0   1   5.0   5.0   0.0\n");
  Write("job.inp", "cell 2 2 2 90 90 90\nspgr P 1\nfour fobs\nfile fou one.fou\nscan 2000000000\n");
  ASSERT_EQ(Densyn({"job"}).status, 0) << Read("job.fout");
  EXPECT_LE(calc::Run.N_Found, 8 * 8 * 8);
  EXPECT_GE(calc::Run.N_Found, 1);
}

TEST(Listing, ThePbso4ListingMatchesItsGoldenFile) {
  Folder f;
  Copy_Data("pbso4.fou");
  Write("pbso4.inp", Pbso4_Control("atom Pb 0.18762 0.25000 0.16742\natom O3 0.08100 0.02684 0.80888\n"
                                   "four fobs sflist\nfile fou pbso4.fou\nform h k l fo fc phase\n"
                                   "list atom\nlist dist 0.6 2.6\nscan 5\nfile bin\n"));
  ASSERT_EQ(Densyn({"pbso4"}).status, 0);
  const std::string listing = Steady_Listing("pbso4.fout");
  const std::string head =
      "# Snapshot written by densyn itself (QS_WRITE_GOLDEN=1 rewrites it), not an oracle result.\n";
  const fs::path golden = fs::path(QS_TEST_DATA) / "pbso4_listing.golden";
  if (std::getenv("QS_WRITE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << head << listing;
  const std::string expected = Read(golden);
  ASSERT_GT(expected.size(), head.size());
  EXPECT_EQ(listing, expected.substr(head.size()));
}
