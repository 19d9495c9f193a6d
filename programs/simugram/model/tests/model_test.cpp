// Simugram's model without a window: the calculation file and its template,
// the random supercell, the checks before a calculation, and the pattern
// file and report.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/records/testing/field_table.hpp"
#include "simugram/model/model.hpp"
#include "vdl/threads/pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace simugram::model;

// Each test runs in a fresh directory of its own.
class Model : public ::testing::Test {
 protected:
  // The folder's name joins the test's name and the process number, so tests running at once in
  // separate processes do not share files. The test then moves into it, because the model reads
  // and writes names relative to the current directory.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("simugram_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // A folder left by an earlier run that had the same process number would bring old files into
    // the checks that a file does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    Set_Default_Settings(st);
  }
  // The old directory is restored first, so that the folder being removed is no longer the current
  // one.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the model reads it.
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  // Line ends are stripped, and a file that cannot be opened gives an empty list, so callers check
  // the size before they index.
  static std::vector<std::string> Lines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Takes the names from a path and then reads. The job code has to be set before the read, since
  // a file without a pattern name gets one built from it. Settings are not reset here: a test that
  // needs fresh ones calls Set_Default_Settings first.
  void Open(const std::string& name) {
    st.file_name = Bare_File_Name(name);
    st.job_code = Job_Code_Of(st.file_name);
    Read_Powder_Calc_File(st);
  }
  Simugram_State st;
  fs::path old_, dir_;
};

TEST_F(Model, TemplateReadsBackAndSaveRoundTripsEveryKeyword) {
  // The folders of the path do not exist; just its last part is used, and the file lands in the
  // test's folder.
  Write_Powder_Calc_Template(st, "/some/where/SrTiO3_Template.vdf");
  EXPECT_EQ(st.file_name, "SrTiO3_Template.vdf");
  EXPECT_EQ(st.job_code, "SrTiO3_Template");
  EXPECT_EQ(st.pattern_file, "SrTiO3_Template_simugram.dat");
  Simugram_State back;
  Set_Default_Settings(back);
  // These two are moved off their defaults, so the values checked below can come from nowhere but
  // the file.
  back.settings.title.clear(), back.settings.lambda = 0.0f;
  back.file_name = st.file_name, back.job_code = st.job_code;
  Read_Powder_Calc_File(back);
  ASSERT_EQ(back.run_state, 0) << back.message;
  const auto& s = back.settings;
  EXPECT_EQ(s.title, "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_EQ(s.kind, 1);
  EXPECT_FLOAT_EQ(s.lambda, 1.56f);
  EXPECT_FLOAT_EQ(s.U, 0.02f);
  EXPECT_FLOAT_EQ(s.V, -0.02f);
  EXPECT_FLOAT_EQ(s.W, 0.12f);
  EXPECT_FLOAT_EQ(s.X, 0.0015f);
  EXPECT_FLOAT_EQ(s.thmin, 1.0f);
  EXPECT_FLOAT_EQ(s.step, 0.05f);
  EXPECT_FLOAT_EQ(s.thmax, 140.0f);
  EXPECT_FLOAT_EQ(s.bkg, 20.0f);
  EXPECT_FLOAT_EQ(s.Ls, 4900.0f);
  EXPECT_FLOAT_EQ(s.Gs, 4900.0f);
  // The limit follows from the range's end: 0.5 x (140 + 10) = 75 degrees, and sin(75) / 1.56 =
  // 0.61918.
  EXPECT_FLOAT_EQ(s.stlmax, std::sin(75.0f * 3.14159265f / 180.0f) / 1.56f);
  EXPECT_EQ(back.atoms.N_Atoms, 3);
  // P m -3 m has 48 general positions, the number that the occupancies of the template are shares
  // of.
  EXPECT_EQ(back.group.General_Multiplicity, 48);
  EXPECT_EQ(back.pattern_file, "SrTiO3_Template_simugram.dat");

  // Change every keyword, save under the job code, open again.
  back.settings.title = "Changed title";
  back.settings.kind = 0;
  back.settings.lambda = 1.5406f;
  back.settings.U = 0.1f, back.settings.V = -0.05f, back.settings.W = 0.2f, back.settings.X = 0.01f;
  back.settings.thmin = 5.0f, back.settings.step = 0.025f,
  back.settings.thmax = 120.0f;  // 0.025 needs 3 decimals
  back.settings.bkg = 35.5f, back.settings.Ls = 1200.0f, back.settings.Gs = 800.0f;
  back.supercell = true, back.atom_list = true, back.refl_list = true;
  back.N1 = 2, back.N2 = 3, back.N3 = 1, back.box = 0.25f;
  // The job code, not the name the file was read from, decides where a save goes, so the template
  // stays as it was.
  back.job_code = "saved";
  Write_Powder_Calc_File(back);
  ASSERT_EQ(back.run_state, 0) << back.message;
  EXPECT_EQ(back.file_name, "saved.vdf");
  // A new state is used, so nothing set in the saved one can pass for a value read from the file.
  Simugram_State again;
  Set_Default_Settings(again);
  again.file_name = "saved.vdf", again.job_code = "saved";
  Read_Powder_Calc_File(again);
  ASSERT_EQ(again.run_state, 0) << again.message;
  const auto& a = again.settings;
  EXPECT_EQ(a.title, "Changed title");
  EXPECT_EQ(a.kind, 0);
  EXPECT_FLOAT_EQ(a.lambda, 1.5406f);
  EXPECT_FLOAT_EQ(a.U, 0.1f);
  EXPECT_FLOAT_EQ(a.V, -0.05f);
  EXPECT_FLOAT_EQ(a.W, 0.2f);
  EXPECT_FLOAT_EQ(a.X, 0.01f);
  // The range is compared exactly, unlike most values here: a step written with two decimals would
  // come back as 0.03 or 0.02 and shift the points.
  EXPECT_EQ(a.thmin, 5.0f);
  EXPECT_EQ(a.step, 0.025f);
  EXPECT_EQ(a.thmax, 120.0f);
  EXPECT_FLOAT_EQ(a.bkg, 35.5f);
  EXPECT_FLOAT_EQ(a.Ls, 1200.0f);
  EXPECT_FLOAT_EQ(a.Gs, 800.0f);
  EXPECT_TRUE(again.supercell && again.atom_list && again.refl_list);
  EXPECT_EQ(again.N1, 2);
  EXPECT_EQ(again.N2, 3);
  EXPECT_EQ(again.N3, 1);
  EXPECT_FLOAT_EQ(again.box, 0.25f);
  ASSERT_EQ(again.atoms.N_Atoms, 3);
  EXPECT_EQ(again.atoms.Atoms[2].Label, "O");
  // The oxygen site holds 3 of the 48 general positions, and 3 / 48 = 0.0625.
  EXPECT_FLOAT_EQ(again.atoms.Atoms[2].Occ, 0.0625f);
  EXPECT_FLOAT_EQ(again.atoms.Atoms[0].Biso, 0.44f);
  // The usual step keeps its two decimals.
  bool two = false;
  Write_Powder_Calc_Template(st, "t2.vdf");
  // The order on the line is start, step, end, not start, end, step.
  for (const auto& l : Lines("t2.vdf")) two = two || l == "Pattern         1.00        0.05      140.00";
  EXPECT_TRUE(two);
}

// Every number of the template as its authors may write it: written with a
// decimal comma, as a word, as "?", nan or infinity the file is refused
// naming its line; with a plus sign it reads as without; saved by a Windows
// editor (a byte-order mark, CR LF) it reads as written.
// The shipped example is the file the Template command writes, whose
// pattern the oracle tests hold to cctbx's and to its CIF's: an example
// left from an older template (occupancies 1, 1, 3 in place of the sites'
// shares of the general position) gives a pattern 48^2 too strong.
TEST_F(Model, TheShippedExampleIsTheTemplate) {
  namespace ft = fixture::field_table;
  Write_Powder_Calc_Template(st, "SrTiO3_Template.vdf");
  ASSERT_EQ(st.run_state, 0) << st.message;
  // The two files are compared as whole texts, so a change of the template's layout needs the
  // example to be written again too.
  EXPECT_EQ(ft::Text_Of("SrTiO3_Template.vdf"),
            ft::Text_Of(std::string(QS_TEST_DATA) + "/../../../../../examples/simugram/SrTiO3_Template.vdf"));
}

TEST_F(Model, EveryNumberOfTheTemplateIsReadAsWritten) {
  namespace ft = fixture::field_table;
  const std::string text = ft::Text_Of(std::string(QS_TEST_DATA) +
                                       "/../../../../../examples/simugram/SrTiO3_Template.vdf");
  ASSERT_FALSE(text.empty());
  // Resets the settings, reads the text as a file and returns a copy of the state, so the result
  // kept in clean is not changed by the later reads.
  const auto read = [&](const std::string& t) {
    Set_Default_Settings(st);
    Write("t.vdf", t);
    Open("t.vdf");
    return st;
  };
  const Simugram_State clean = read(text);
  ASSERT_EQ(clean.run_state, 0) << clean.message;
  const std::pair<int, int> fields[] = {{2, 2}, {2, 7}, {5, 2},  {6, 2},  {6, 5},  {7, 4},
                                        {8, 2}, {9, 3}, {11, 4}, {12, 7}, {13, 5}, {13, 8}};
  for (const auto& [line, word] : fields) {
    // Common number readers take "nan" and "-inf" as valid and stop at the comma of "1,5" with the
    // value 1, so each of these could slip through as a number.
    for (const std::string bad : {"1,5", "abc", "?", "nan", "-inf"}) {
      SCOPED_TRACE("line " + std::to_string(line) + ", word " + std::to_string(word) + ": " + bad);
      std::string t;
      ASSERT_TRUE(ft::With_Word(
          text, line, word, [&](const std::string&) { return bad; }, t));
      const Simugram_State s = read(t);
      EXPECT_EQ(s.run_state, 1);
      EXPECT_TRUE(ft::Names_Line(s.message, line)) << s.message;
    }
    SCOPED_TRACE("line " + std::to_string(line) + ", word " + std::to_string(word) + " with a plus");
    std::string t;
    ft::With_Word(
        text, line, word, [&](const std::string& w) { return "+" + w; }, t);
    const Simugram_State s = read(t);
    EXPECT_EQ(s.run_state, 0) << s.message;
    // Exact comparison is right here, because the digits are the same and just the sign character
    // is added.
    EXPECT_EQ(s.settings.lambda, clean.settings.lambda);
    EXPECT_EQ(s.settings.U, clean.settings.U);
    EXPECT_EQ(s.settings.V, clean.settings.V);
    EXPECT_EQ(s.settings.thmax, clean.settings.thmax);
    EXPECT_EQ(s.settings.bkg, clean.settings.bkg);
    EXPECT_EQ(s.settings.Gs, clean.settings.Gs);
    EXPECT_EQ(s.cell.Cell_Lengths, clean.cell.Cell_Lengths);
    EXPECT_EQ(s.cell.Cell_Angles, clean.cell.Cell_Angles);
    ASSERT_EQ(s.atoms.N_Atoms, clean.atoms.N_Atoms);
    for (int32_t k = 0; k < s.atoms.N_Atoms; ++k) {
      EXPECT_EQ(s.atoms.Atoms[k].Coords, clean.atoms.Atoms[k].Coords);
      EXPECT_EQ(s.atoms.Atoms[k].Biso, clean.atoms.Atoms[k].Biso);
      EXPECT_EQ(s.atoms.Atoms[k].Occ, clean.atoms.Atoms[k].Occ);
    }
  }
  // These three bytes are the UTF-8 byte-order mark; without special care they would become part
  // of the first keyword.
  std::string windows = "\xEF\xBB\xBF";
  for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Simugram_State s = read(windows);
  EXPECT_EQ(s.run_state, 0) << s.message;
  // The title is free text up to the end of its line, so a carriage return that was not removed
  // would show up here.
  EXPECT_EQ(s.settings.title, clean.settings.title);
  EXPECT_EQ(s.pattern_file, clean.pattern_file);
  EXPECT_EQ(s.settings.Ls, clean.settings.Ls);
  EXPECT_EQ(s.atoms.N_Atoms, clean.atoms.N_Atoms);
}

TEST_F(Model, ReaderKeywordsAndNames) {
  const std::string head = "Cell 3.9 3.9 3.9 90 90 90\nSpgr P m -3 m\n";
  const std::string atom = "Atom Ti Ti 0 0 0 0.3 1\n";
  struct Case {
    std::string lines;
    int kind;
    float U;
  };
  const Case cases[] = {
      {"Jobtype xray\n", 0, 0.7f},
      {"JOBTYPE  Neutron\n", 1, 0.7f},
      {"UVWX 0.5 0.1 0.1 0.1\n", 1, 0.7f},  // the value hides the keyword
      {"UVWX   0.5 0.1 0.1 0.1\n", 1, 0.5f},
      {"Atom Sr Sr 0.5 0.5 0.5 0.3 1\nJobtype   X-rays\n", 1, 0.7f},  // after the first atom: no effect
  };
  for (const Case& c : cases) {
    Set_Default_Settings(st);
    // 0.7 is neither the default nor a value in the cases, so a U still at 0.7 shows that the line
    // did not set it.
    st.settings.U = 0.7f;
    // The case's lines go before the common atom; the last case brings an atom of its own, which
    // puts its Jobtype line behind the first atom.
    Write("k.vdf", head + c.lines + atom);
    Open("k.vdf");
    ASSERT_EQ(st.run_state, 0) << c.lines << st.message;
    EXPECT_EQ(st.settings.kind, c.kind) << c.lines;
    EXPECT_FLOAT_EQ(st.settings.U, c.U) << c.lines;
  }
  // A value that is no number stops the reading, naming its line.
  Set_Default_Settings(st);
  Write("k.vdf", head + "UVWX   a b\n" + atom);
  Open("k.vdf");
  EXPECT_EQ(st.run_state, 1);
  // Searching backwards from position 0 can match at the start alone, so this tests how the
  // message begins and leaves the rest open.
  EXPECT_EQ(st.message.rfind(" => k.vdf, line 3: field 1 of UVWX, 'a', is not a number", 0), 0u)
      << st.message;
  // No extension: the CIF is preferred.
  Write("abc.vdf", head + "Title  from vdf\n" + atom);
  std::ifstream cif(std::string(QS_TEST_DATA) + "/SrTiO3_tausonite.cif");
  std::stringstream text;
  text << cif.rdbuf();
  Write("abc.cif", text.str());
  // The title tells which file was read: the .vdf file would replace it, while a CIF file gives
  // the structure alone and leaves the settings.
  st.settings.title = "kept";
  Open("abc");
  EXPECT_EQ(st.run_state, 0) << st.message;
  // The reader completes the name in the state, so later messages and saves see the extension it
  // chose.
  EXPECT_EQ(st.file_name, "abc.cif");
  EXPECT_EQ(st.settings.title, "kept");
  EXPECT_EQ(st.atoms.N_Atoms, 3);
  // Errors: unknown extension, blank name, a pattern file outside the folder.
  Open("abc.txt");
  EXPECT_EQ(st.run_state, 1);
  EXPECT_EQ(st.message, "Extention file unknown!");
  Open("");
  // A blank name is an end and not an error, hence -1 and not 1.
  EXPECT_EQ(st.run_state, -1);
  // A parent folder, an absolute path and a backslash: both kinds of separator are refused on any
  // platform.
  for (const std::string bad : {"../x.dat", "/tmp/x.dat", "sub\\x.dat"}) {
    Write("p.vdf", head + "POWfile " + bad + "\n" + atom);
    Open("p.vdf");
    EXPECT_EQ(st.run_state, 1) << bad;
    EXPECT_NE(st.message.find("not a bare file name"), std::string::npos) << bad;
  }
  EXPECT_EQ(Output_File_Name("abc", "j"), "abc.dat");
  // A name that holds ".dat" anywhere is kept as it is, here in the middle.
  EXPECT_EQ(Output_File_Name("abc.dat.old", "j"), "abc.dat.old");
  // The search for ".dat" minds case, so ".DAT" does not count and the ending is added.
  EXPECT_EQ(Output_File_Name("ABC.DAT", "j"), "ABC.DAT.dat");
  EXPECT_EQ(Output_File_Name("", "ni"), "ni_simugram.dat");
  EXPECT_EQ(Bare_File_Name("C:\\data\\abc.test.vdf"), "abc.test.vdf");
  // The cut is at the last dot, so earlier dots stay in the job code.
  EXPECT_EQ(Job_Code_Of("abc.test.vdf"), "abc.test");
  Write("p.vdf", head + "POWfile \n" + atom);
  Open("p.vdf");
  // A POWfile line with no value counts as no name, and the job code "p" gives the default one.
  EXPECT_EQ(st.pattern_file, "p_simugram.dat");
}

// The template's lines as a user may write them: a tab after a keyword, a
// byte-order mark at the start; a decimal comma, a mark glued to a
// keyword's value (its list of values holds no comment) and a keyword or the
// cell given twice are refused with the line.
TEST_F(Model, TabsMarksAndDecimalCommas) {
  Write_Powder_Calc_Template(st, "t.vdf");
  const std::vector<std::string> lines = Lines("t.vdf");
  const auto with = [&](const std::string& key, const std::string& line) {
    std::string text;
    for (const std::string& l : lines) text += (l.rfind(key, 0) == 0 ? line : l) + "\n";
    return text;
  };
  // The cases keep pointers into this string, so it has to outlive them and stay unchanged.
  const std::string title = "Powder diffraction pattern calculation for SrTiO3";
  const struct {
    const char* what;
    std::string text;
    const char* title;
    float lambda, U;
    const char* message;  // empty: read
  } cases[] = {
      {"tab after Title", with("Title", "Title\tTabbed title"), "Tabbed title", 1.56f, 0.02f, ""},
      {"tab after UVWX", with("UVWX", "UVWX\t0.5 -0.02 0.12 0.0015"), title.c_str(), 1.56f, 0.5f, ""},
      {"mark and tab", "\xEF\xBB\xBF" + with("Lambda", "Lambda\t1.54"), title.c_str(), 1.54f, 0.02f, ""},
      {"D exponent", with("Lambda", "Lambda 1.54D0"), title.c_str(), 1.54f, 0.02f, ""},
      {"decimal comma", with("Lambda", "Lambda 1,56000"), "", 0.0f, 0.0f,
       " => c.vdf, line 5: Lambda takes 1 value and the line holds more (numbers are written with a decimal "
       "point, not a comma)\n 'Lambda 1,56000'\n ---------^"},
      // A value beyond the reals of a float is refused with its file and
      // line, never shown in the dialog to fail there without either.
      {"beyond a float", with("UVWX", "UVWX         0.02000           1e39        0.12000        0.00150"),
       "", 0.0f, 0.0f,
       " => c.vdf, line 6: field 2 of UVWX, '1e39', is not a number\n 'UVWX         0.02000           1e39      "
       "  0.12000        0.00150'\n --------------------------------^"},
      {"fewer values", with("Size_LG", "Size_LG    4900.00"), "", 0.0f, 0.0f,
       " => c.vdf, line 9: Size_LG takes 2 values and the line holds fewer"},
      {"glued comment", with("Lambda", "Lambda 1.54!"), "", 0.0f, 0.0f,
       " => c.vdf, line 5: field 1 of Lambda, '1.54!', is not a number\n 'Lambda 1.54!'\n --------^"},
      {"a no-break space after a keyword", with("Jobtype", "Jobtype\u00a0neutrons"), "", 0.0f, 0.0f,
       " => c.vdf, line 4: unknown keyword JOBTYPE followed by U+00A0 (a no-break space), where a blank must "
       "stand"},
      {"lambda twice", with("Lambda", "Lambda 1.54\nLambda 1.56"), "", 0.0f, 0.0f,
       " => c.vdf, line 6: LAMBDA stands twice (line 5 gives it already); it may stand once"},
      {"cell twice", with("Cell", lines[1] + "\nCell 3.91 3.91 3.91 90 90 90"), "", 0.0f, 0.0f,
       " => c.vdf, line 3: CELL stands twice (line 2 gives it already); it may stand once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("c.vdf", c.text);
    Set_Default_Settings(st);
    Open("c.vdf");
    // A refused case is compared with the whole message, including the quoted line and its pointer
    // where there is one. Its expected values are placeholders, so the loop moves on before they
    // are looked at.
    if (*c.message != '\0') {
      EXPECT_EQ(st.run_state, 1);
      EXPECT_EQ(st.message, c.message);
      continue;
    }
    ASSERT_EQ(st.run_state, 0) << st.message;
    EXPECT_EQ(st.settings.title, c.title);
    // Covers the exponent written with D as well: 1.54D0 has to read as 1.54.
    EXPECT_FLOAT_EQ(st.settings.lambda, c.lambda);
    EXPECT_FLOAT_EQ(st.settings.U, c.U);
  }
}

TEST_F(Model, RandomSupercell) {
  Write_Powder_Calc_Template(st, "s.vdf");
  Read_Powder_Calc_File(st);
  ASSERT_EQ(st.run_state, 0) << st.message;
  // With a box of zero the atoms stay on their ideal positions, which makes this build the
  // reference for the random one.
  st.box = 0.0f;
  Build_Random_Supercell(st);
  // One cell holds 1 Sr, 1 Ti and 3 O, the images of three input atoms with the repeated positions
  // merged.
  ASSERT_EQ(st.calc_atoms.N_Atoms, 5);
  EXPECT_EQ(st.p1.General_Multiplicity, 1);
  int oxygens = 0;
  for (const auto& a : st.calc_atoms.Atoms) {
    // The label ends in two digits for each axis, the index of the cell counted from 0.
    EXPECT_EQ(a.Label.substr(a.Label.size() - 7), "_000000") << a.Label;
    EXPECT_NEAR(a.Occ, 1.0f, 2e-6f) << a.Label;  // G occ / s: Sr 48 x 1/48 / 1, O 48 x 3/48 / 3
    oxygens += a.Chem_Symbol == "O";
  }
  EXPECT_EQ(oxygens, 3);
  // A copy is needed, because the next build overwrites calc_atoms.
  const auto ideal = st.calc_atoms;

  st.N1 = st.N2 = st.N3 = 2;
  st.box = 0.5f;
  // Without a fixed pair each build draws from a fresh seed, and the comparison of two builds
  // below would fail.
  st.seed = std::make_pair(7, 11);
  Build_Random_Supercell(st);
  ASSERT_EQ(st.calc_atoms.N_Atoms, 40);
  EXPECT_FLOAT_EQ(st.super_cell.Cell_Lengths[0], 7.8f);
  for (int32_t i = 0; i < 40; ++i) {
    const auto& a = st.calc_atoms.Atoms[i];
    // Atoms come cell by cell, five to each, with the third axis running fastest: atom 27 is in
    // cell 5, so i1 = 1, i2 = 0, i3 = 1.
    const int cellno = i / 5;
    const int i1 = cellno / 4, i2 = (cellno / 2) % 2, i3 = cellno % 2;
    const auto& x = ideal.Atoms[i % 5].Coords;
    // Coordinates are fractions of the supercell. Multiplying by 2 turns them into units of the
    // small cell; taking off the cell's index and the ideal position leaves the random shift.
    const float shift[3] = {a.Coords[0] * 2 - i1 - x[0], a.Coords[1] * 2 - i2 - x[1],
                            a.Coords[2] * 2 - i3 - x[2]};
    // The shift is at most half the box: 0.25 / 3.9 = 0.0641 of the axis, with a little room for
    // rounding.
    for (const float d : shift) EXPECT_LE(std::fabs(d), 0.0641f + 1e-6f) << a.Label;
  }
  const auto first = st.calc_atoms;
  // The same seed has to give the same atoms again, so a build must not change the stored pair.
  Build_Random_Supercell(st);
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(st.calc_atoms.Atoms[i].Coords, first.Atoms[i].Coords);
  // The last atom is in cell 7, index 1 on each axis.
  EXPECT_EQ(first.Atoms[39].Label, "O_010101");

  // Refused: a supercell above the atom limit.
  st.N1 = st.N2 = st.N3 = 40;
  // 40 x 40 x 40 cells of 5 atoms are 320000, above the limit of 200000.
  Build_Random_Supercell(st);
  EXPECT_EQ(st.run_state, 1);
  EXPECT_NE(st.message.find("at most"), std::string::npos);
}

TEST_F(Model, SupercellPatternIsTheSameOnOneThreadAndOnEight) {
  Write_Powder_Calc_Template(st, "s.vdf");
  Read_Powder_Calc_File(st);
  ASSERT_EQ(st.run_state, 0) << st.message;
  st.supercell = true, st.N1 = st.N2 = st.N3 = 2, st.box = 0.5f;
  st.seed = std::make_pair(7, 11);
  std::vector<std::vector<float>> patterns;
  std::vector<float> fcalc;
  for (const int32_t threads : {1, 8}) {
    // The thread count belongs to the library and not to the state, so it outlasts this test
    // unless it is set again after the loop.
    vdl::threads::Set_Thread_Count(threads);
    Calc_Powder_Pattern_Job(st);
    ASSERT_EQ(st.run_state, 0) << st.message;
    patterns.push_back(st.pattern.y);
    // Both runs append to one list, the first run's values in the first half, so the halves can be
    // compared below.
    for (int32_t r = 0; r < st.reflections.Num_Refl; ++r) fcalc.push_back(st.reflections.Refl[r].Fcalc);
  }
  vdl::threads::Set_Thread_Count(0);
  // This stops the test on an empty pattern, for which the maximum below would have no element to
  // read.
  ASSERT_GT(patterns[0].size(), 1000u);
  EXPECT_GT(*std::max_element(patterns[0].begin(), patterns[0].end()), 0.0f);
  // Equality is exact, with no tolerance: splitting the work must not change even the rounding,
  // for example through another order of summation.
  EXPECT_EQ(patterns[0], patterns[1]);
  const std::size_t half = fcalc.size() / 2;
  EXPECT_TRUE(std::equal(fcalc.begin(), fcalc.begin() + half, fcalc.begin() + half));
}

TEST_F(Model, SettingsWithoutAWidthOrPointCountAreRefused) {
  Write_Powder_Calc_Template(st, "c.vdf");
  Read_Powder_Calc_File(st);
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas of the cases capture nothing.
    void (*change)(Simugram_State&);
    const char* message;
  };
  // Each case spoils one point of settings that are otherwise good. In the first, V = -1 against W
  // = 0.01 makes the squared Gaussian width negative within the range; in the reversed one the
  // end, 0.5, lies below the start, 1.
  const Case cases[] = {
      {"negative HG2", [](Simugram_State& s) { s.settings.V = -1.0f, s.settings.W = 0.01f; },
       "no Gaussian width"},
      {"zero size", [](Simugram_State& s) { s.settings.Gs = 0.0f; }, "sizes must be at least 1 angstrom"},
      {"zero step", [](Simugram_State& s) { s.settings.step = 0.0f; }, "step must be positive"},
      {"negative step", [](Simugram_State& s) { s.settings.step = -0.1f; }, "step must be positive"},
      {"reversed range", [](Simugram_State& s) { s.settings.thmax = 0.5f; }, "range"},
      {"pattern path", [](Simugram_State& s) { s.pattern_file = "../up.dat"; }, "bare file name"},
  };
  for (const Case& c : cases) {
    // Each case changes a copy, so the faults do not add up.
    Simugram_State t = st;
    c.change(t);
    Calc_Powder_Pattern_Job(t);
    EXPECT_EQ(t.run_state, 1) << c.what;
    EXPECT_NE(t.message.find(c.message), std::string::npos) << c.what << ": " << t.message;
    // A refusal has to come before the first output file is opened, so neither the report nor the
    // pattern may exist.
    EXPECT_FALSE(fs::exists("c.powder")) << c.what;
    EXPECT_FALSE(fs::exists("c_simugram.dat")) << c.what;
  }
}

// A setting of the calculation file that gives no pattern is named with
// its file, line and fields: a value at the edge of the reals, two values
// in the other order.
TEST_F(Model, SettingsThatGiveNoPatternNameTheirLine) {
  Write_Powder_Calc_Template(st, "e.vdf");
  const std::vector<std::string> plain = Lines("e.vdf");
  const struct {
    const char* key;
    const char* line;
    const char* message;
  } cases[] = {
      {"Pattern", "Pattern  1.00  140.00  0.05",
       "fields 1-3 of Pattern (1.00000000 140.000000 5.00000007E-02): The 2theta range must run upwards"},
      {"Pattern", "Pattern  1.00  1e-38  140.00",
       "fields 1-3 of Pattern (1.00000000 9.99999935E-39 140.000000): The 2theta range and step give"},
      {"Size_LG", "Size_LG  4900.00  1e-38",
       "fields 1-2 of Size_LG (4900.00000 9.99999935E-39): The Lorentzian and Gaussian sizes must be"},
      {"Lambda", "Lambda  1e-38", "field 1 of Lambda (9.99999935E-39): "},
  };
  for (const auto& c : cases) {
    std::string text;
    // Holds the changed line's number counted from 1, as in the messages; 0 means that the key was
    // not found.
    std::size_t at = 0;
    for (std::size_t k = 0; k < plain.size(); ++k) {
      const bool edited = plain[k].rfind(c.key, 0) == 0;
      if (edited) at = k + 1;
      text += (edited ? std::string(c.line) : plain[k]) + "\n";
    }
    ASSERT_GT(at, 0u) << c.key;
    Write("e.vdf", text);
    Simugram_State t;
    Set_Default_Settings(t);
    t.file_name = "e.vdf", t.job_code = "e";
    Read_Powder_Calc_File(t);
    // The file itself reads without error, because 1e-38 is a valid number, though below the
    // smallest normal float. The refusal comes later, from the calculation's checks, which have to
    // find the line again from the stored keyword values.
    ASSERT_EQ(t.run_state, 0) << t.message;
    Calc_Powder_Pattern_Job(t);
    EXPECT_EQ(t.run_state, 1) << c.line;
    EXPECT_NE(t.message.find("e.vdf, line " + std::to_string(at) + ": " + c.message), std::string::npos)
        << c.line << ": " << t.message;
  }
}

TEST_F(Model, PatternFileAndReportLayout) {
  Write_Powder_Calc_Template(st, "r.vdf");
  Read_Powder_Calc_File(st);
  Calc_Powder_Pattern_Job(st);
  ASSERT_EQ(st.run_state, 0) << st.message;
  // Both ends count: (140 - 1) / 0.05 = 2780 steps give 2781 points.
  EXPECT_EQ(st.pattern.n_points, 2781);
  const auto dat = Lines("r_simugram.dat");
  // Two heading lines, then 2781 intensities at eight a line: 347 full lines and one more.
  ASSERT_EQ(dat.size(), 2u + 348u);
  EXPECT_EQ(dat[0],
            "!Powder diffraction pattern calculation for SrTiO3  => lambda,Ls,Gs:  1.5600 4900.0 4900.0");
  EXPECT_EQ(dat[1], "    1.0000    0.0500  140.0000");
  // The last line holds the 5 points left over, 16 columns each, with no padding.
  EXPECT_EQ(dat.back().size(), 5u * 16u);
  EXPECT_EQ(dat[2].substr(0, 16), "         20.0000");  // background only at 1 degree
  const auto rep = Lines("r.powder");
  ASSERT_GT(rep.size(), 20u);
  EXPECT_EQ(rep[2], "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  // With the reflection list off, this line ends the report.
  EXPECT_EQ(rep.back(), " => Maximum sin(Theta)/Lambda (for generating reflections):    0.61918");
  bool supercell = false, neutron = false;
  for (const auto& l : rep) {
    supercell = supercell || l.find("SUPERCELL") != std::string::npos;
    neutron = neutron || l == " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN";
  }
  EXPECT_FALSE(supercell);
  EXPECT_TRUE(neutron);
  // Three points: 10 to 10.04 by 0.02.
  st.settings.thmin = 10.0f, st.settings.thmax = 10.04f, st.settings.step = 0.02f;
  // Just the profile is computed again, from the reflections already in the state.
  Calc_Pattern_Profile(st.settings, st.reflections, st.pattern);
  // As floats, 10.04 - 10 over 0.02 comes out slightly below 2, so cutting off the fraction would
  // lose the last point.
  EXPECT_EQ(st.pattern.n_points, 3);
}

}  // namespace
