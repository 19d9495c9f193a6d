// The document: reset, open, the numbering of the codes on save, the code
// states, and the deletions.
#include "editor/document/document.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qd/run_state/editing.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace doc = editor::document;
namespace fs = std::filesystem;

// Runs the document layer on temporary copies of the example control files and checks both the run
// state in qd and the bytes on disk. That state is shared by the whole process, so the fixture
// clears it before and after its tests, and the plain tests further down clear it themselves
// before they open a file. The usual path is to open a copy, change qd values directly, save or
// delete, then compare. Patterns, phases, atoms and their value slots are numbered from 1.
class Document_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    // The test's name and the process id are part of the folder's name, so tests running in
    // parallel processes don't delete each other's files.
    dir_ = fs::temp_directory_path() /
           ("editor_document_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // A folder of this name may remain from a process that ended early; its files must not reach
    // this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path example = (fs::path(QS_TEST_DATA) / "../../../../examples/pbso4").lexically_normal();
    fs::copy_file(example / "neutron.dat", dir_ / "neutron.dat");
    fs::copy_file(example / "pbso4.pcr", dir_ / "pbso4.pcr");
    qd::Fresh_Run_State();
  }
  // The current folder is put back before the temporary one is removed, so the process isn't left
  // in a deleted folder.
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
    qd::Fresh_Run_State();
  }
  static std::string Text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // ASSERT_TRUE returns from this helper only; after a failure the calling test still runs on.
  void Open() {
    std::string error;
    ASSERT_TRUE(doc::Open_Document((dir_ / "pbso4.pcr").string(), error)) << error;
  }
  fs::path home_, dir_;
};

// A pattern, a phase and a phase value are dirtied first, so the checks can tell a real reset from
// values that were right already.
TEST_F(Document_Test, ResetGivesTheEmptyDocumentsDefaults) {
  qd::Pcr_Pat(2).JOBTYP = 0;
  qd::Phase(3).Nat = 7;
  qd::Phase_Value(1, 1, 1) = 5.0f;
  doc::Reset_PCR_Data();
  EXPECT_EQ(qd::Pcr.NPHASE, 1);
  EXPECT_EQ(qd::Pcr.NXT, 1);
  // Job type, profile and step are set for later patterns as well; the wavelength below is set for
  // pattern 1 and stays 0 in pattern 2.
  for (int p : {1, 2, 7}) {
    EXPECT_EQ(qd::Pcr_Pat(p).JOBTYP, 2) << p;
    EXPECT_EQ(qd::Pcr_Pat(p).NPROF, 7) << p;
    EXPECT_FLOAT_EQ(qd::Pattern(p).Step, 0.02f) << p;
  }
  EXPECT_FLOAT_EQ(qd::Pattern(1).Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(qd::Pattern(1).Ratio[1], 0.5f);
  EXPECT_FLOAT_EQ(qd::Pattern(2).Lambda1, 0.0f);
  EXPECT_EQ(qd::Phase(3).Nat, 0);
  // Phase 1 gets starting values while phase 2 stays at zero: Jtyp is 2 against 0, the first value
  // slot 0.001 against 0.
  EXPECT_EQ(qd::Phase_Pat(1, 1).Jtyp, 2);
  EXPECT_EQ(qd::Phase_Pat(2, 1).Jtyp, 0);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 1, 1), 0.001f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 3, 1), 0.004133f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 15, 1), 0.018961f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(2, 1, 1), 0.0f);
  EXPECT_EQ(qd::Phase_Pat(1, 1).Contrib, 0);
}

// A good file is opened first, so the failed open has something to clear: the old document must
// not survive behind the error.
TEST_F(Document_Test, OpenReadsTheFileAndABadFileLeavesTheDocumentEmpty) {
  Open();
  EXPECT_TRUE(doc::Document_Open);
  EXPECT_EQ(qd::Dim.NPATT, 1);
  EXPECT_EQ(qd::Phase(1).Nat, 5);
  EXPECT_EQ(qd::Atom(1).Atom_Label, "Pb");
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 1), 81.0f);

  std::string text = Text(dir_ / "pbso4.pcr");
  // Both symbols are seven characters long, so the columns hold and the space group is all that is
  // wrong with the file.
  text.replace(text.find("P n m a"), 7, "Q q q q");
  std::ofstream(dir_ / "bad.pcr", std::ios::binary) << text;
  std::string error;
  EXPECT_FALSE(doc::Open_Document((dir_ / "bad.pcr").string(), error));
  EXPECT_NE(error.find("bad.pcr"), std::string::npos) << error;
  EXPECT_FALSE(doc::Document_Open);
  // A failed open leaves no phase at all, unlike Reset_PCR_Data, which leaves one.
  EXPECT_EQ(qd::Dim.NPATT, 0);
  EXPECT_EQ(qd::Pcr.NPHASE, 0);
  EXPECT_FALSE(doc::Open_Document((dir_ / "none.pcr").string(), error));
  EXPECT_NE(error.find("none.pcr"), std::string::npos) << error;
}

// Opening a document leaves the process's current folder as it was; the
// document keeps its own, from which a relative name to save or open is
// taken.
TEST_F(Document_Test, TheDocumentKeepsItsFolderAndTheProcessItsOwn) {
  Open();
  EXPECT_EQ(fs::current_path(), home_);
  EXPECT_EQ(fs::path(doc::Document_Folder), dir_);
  std::string error;
  ASSERT_TRUE(doc::Save_Document("copy.pcr", error)) << error;
  EXPECT_TRUE(fs::exists(dir_ / "copy.pcr"));
  EXPECT_FALSE(fs::exists(home_ / "copy.pcr"));
  // The process's own folder has no copy.pcr, as just checked, so this open succeeds only if the
  // name is taken from Document_Folder.
  ASSERT_TRUE(doc::Open_Document("copy.pcr", error)) << error;
  EXPECT_EQ(fs::path(doc::Current_File), dir_ / "copy.pcr");
  EXPECT_EQ(fs::current_path(), home_);
}

// A phase whose -k is added holds both halves (the reader's symmetry pass
// appends the opposite vectors); saved, it is written as given and reads
// back the same.
TEST_F(Document_Test, OppositeVectorsAreHeldAndWrittenAsGiven) {
  std::string text = Text(dir_ / "pbso4.pcr");
  // Old and new text are both 15 characters with the line end, so the columns stay in place. The
  // -1 stands for one vector given with its opposite to be added.
  text.replace(text.find("0.0000   0   0\n"), 15, "0.0000  -1   0\n");
  text += "  0.50000  0.00000  0.25000\n     0.00     0.00    41.00\n";
  std::ofstream(dir_ / "k.pcr", std::ios::binary) << text;
  std::string error;
  ASSERT_TRUE(doc::Open_Document((dir_ / "k.pcr").string(), error)) << error;
  const qd::Phase_Control& ph = qd::Phase(1);
  // The file gives (0.5, 0, 0.25) and the reader adds (-0.5, 0, -0.25), which makes two.
  ASSERT_EQ(ph.Nvk, 2);
  EXPECT_EQ(ph.Nvk_Sign, 'Y');
  EXPECT_FLOAT_EQ(ph.Prop_Vectors[1][0], -0.5f);
  EXPECT_FLOAT_EQ(ph.Prop_Vectors[1][2], -0.25f);
  // Code 41 is number 4 with multiplier 1. Another code has number 4 too, hence "refco" and not
  // "refin".
  EXPECT_EQ(doc::Get_Code_State(ph.Prop_Vector_Codes[0][2]), "refco");
  ASSERT_TRUE(doc::Save_Document((dir_ / "k2.pcr").string(), error)) << error;
  EXPECT_NE(Text(dir_ / "k2.pcr").find("0.0000  -1   0"), std::string::npos);
  ASSERT_TRUE(doc::Open_Document((dir_ / "k2.pcr").string(), error)) << error;
  // Still 2 and not 4: only the given half was written, so reading it back doesn't double the
  // pairs again.
  EXPECT_EQ(qd::Phase(1).Nvk, 2);
  EXPECT_FLOAT_EQ(qd::Phase(1).Prop_Vectors[0][2], 0.25f);
}

// A stop of the core (here: arrays larger than the run can hold) ends the
// reading, not the editor: Open reports what the core said.
TEST_F(Document_Test, ACoreStopEndsTheOpenWithItsText) {
  // The sizes are taken from this file beside the control file, and arrays this large make the
  // allocation fail.
  std::ofstream(dir_ / "quandrel.dim")
      << "MaxPOINT = 2000000000 !\nMaxREFLX = 2000000000 !\nMaxPARAM = 500 !\n"
         "MaxOVERL = 2024 !\n";
  std::string error;
  EXPECT_FALSE(doc::Open_Document((dir_ / "pbso4.pcr").string(), error));
  EXPECT_NE(error.find("pbso4.pcr"), std::string::npos) << error;
  EXPECT_NE(error.find("Error allocating"), std::string::npos) << error;
  EXPECT_FALSE(doc::Document_Open);
  EXPECT_EQ(qd::Pcr.NPHASE, 0);
  // With the size file gone the same document must open, which shows that the stop left the core
  // able to read again.
  fs::remove(dir_ / "quandrel.dim");
  EXPECT_TRUE(doc::Open_Document((dir_ / "pbso4.pcr").string(), error)) << error;
}

// A code packs a parameter number and a multiplier: 81 is number 8 with multiplier 1. Zero and
// 0.0005 count as fixed, while 1 and -1 have no number yet but already count as refined.
TEST_F(Document_Test, CodeStatesCountTheSharedNumbers) {
  Open();
  // Pb x has 81 alone; a second code on number 8 makes both "refco".
  struct Case {
    float code;
    const char* state;
  } cases[] = {{0.0f, "fixed"},  {0.0005f, "fixed"}, {1.0f, "refin"}, {-1.0f, "refin"},
               {81.0f, "refin"}, {5.0f, "refin"},    {11.0f, "refin"}};
  for (const Case& c : cases) EXPECT_EQ(doc::Get_Code_State(c.code), c.state) << c.code;
  // The count is of the other uses: number 8 has one owner, so 81 gives 0. A code with no number
  // and a multiplier of 0.5 gives -1.
  EXPECT_EQ(doc::Count_Code_Uses(81.0f), 0);
  EXPECT_EQ(doc::Count_Code_Uses(0.5f), -1);
  // 80.5 is number 8 with multiplier 0.5. Sharing goes by the number, so the two are tied although
  // their multipliers differ.
  qd::Atom_Code(2, 2) = 80.5f;
  EXPECT_EQ(doc::Get_Code_State(81.0f), "refco");
  EXPECT_EQ(doc::Count_Code_Uses(81.0f), 1);
  int32_t n = 0;
  float m = 0.0f;
  // The size 12.5 is 10 * 1 + 2.5, and the sign goes to the multiplier. Make_Code works the other
  // way: 3 and -0.5 give -(30 + 0.5).
  doc::Split_Code(-12.5f, n, m);
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(m, -2.5f);
  EXPECT_FLOAT_EQ(doc::Make_Code(3, -0.5f), -30.5f);
  EXPECT_FLOAT_EQ(doc::Make_Code(3, 1.0f), 31.0f);
}

// The file has 31 numbers, loses 10 and 21 and gains one bare code: 31 - 2 + 1 = 30. Limits and
// restraints refer to parameters by number, so the save has to renumber them along with the codes.
TEST_F(Document_Test, SaveNumbersBareCodesClosesHolesAndDropsLimitsOnLostNumbers) {
  Open();
  ASSERT_EQ(qd::Pcr.NREFPAR, 31);
  qd::Atom_Code(1, 4) = 0.0f;     // Pb B (101): number 10 is lost
  qd::Atom_Code(5, 2) = 0.0f;     // O3 y (211): number 21 is lost
  qd::Pattern_Code(2, 1) = 1.0f;  // SyCos: a bare code
  // NRELL is the count of entries used in ILI, which holds parameter numbers. VLIM1 and VLIM2 are
  // indexed by the parameter number itself, so their values must move when it changes.
  qd::Pcr.NRELL = 2;
  qd::Arr.ILI(1) = 10;  // on a lost number: dropped
  qd::Arr.ILI(2) = 31;  // on the last number: follows it into the hole
  qd::Arr.VLIM1(31) = 0.1f;
  qd::Arr.VLIM2(31) = 0.9f;
  qd::Lin_Restraint r;
  r.Restr_Name = "sum";
  r.Restr_Ncoef = 2;
  r.Restr_Sigma = 0.01f;
  r.Restr_Coef = {1.0f, 1.0f};
  // With number 10 lost, one of the two coefficients remains, and its 31 must become the new
  // number.
  r.Restr_Par = {10, 31};
  qd::Pcr.Lin_Restraints = {r};
  qd::Pcr.NLIN = 1;
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "saved.pcr").string(), error)) << error;
  const int32_t after = 30;
  EXPECT_EQ(qd::Pcr.NREFPAR, after);
  // The numbers in use are 1..n with no hole; the bare code took the first
  // free one.
  std::vector<int> seen(static_cast<std::size_t>(after) + 1, 0);
  // Marks the number of a code as used and fails on one above 30. Number 0, from a fixed
  // parameter, is passed over.
  auto see = [&](float c) {
    int32_t n = 0;
    float m = 0.0f;
    doc::Split_Code(c, n, m);
    if (n >= 1 && n <= after) seen[static_cast<std::size_t>(n)] = 1;
    EXPECT_LE(n, after) << c;
  };
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= 64; ++k) see(qd::Atom_Code(a, k));
  for (int k = 1; k <= 1800; ++k) see(qd::Phase_Code(1, k, 1));
  for (int k = 1; k <= 300; ++k) see(qd::Pattern_Code(k, 1));
  for (int n = 1; n <= after; ++n) EXPECT_EQ(seen[static_cast<std::size_t>(n)], 1) << n;
  // The first hole is 10, so the bare 1 becomes 10 * 10 + 1 = 101. Number 31 then fills the other
  // hole, 21, as the limits and the restraint below show.
  EXPECT_FLOAT_EQ(qd::Pattern_Code(2, 1), 101.0f);
  ASSERT_EQ(qd::Pcr.NRELL, 1);
  EXPECT_EQ(qd::Arr.ILI(1), 21);
  EXPECT_FLOAT_EQ(qd::Arr.VLIM1(21), 0.1f);
  EXPECT_FLOAT_EQ(qd::Arr.VLIM2(21), 0.9f);
  ASSERT_EQ(qd::Pcr.NLIN, 1);
  EXPECT_EQ(qd::Pcr.Lin_Restraints[0].Restr_Ncoef, 1);
  EXPECT_EQ(qd::Pcr.Lin_Restraints[0].Restr_Par[0], 21);
  // The file reads back with the same codes, whatever NXT held.
  qd::Pcr.NXT = 0;
  ASSERT_TRUE(doc::Save_Document((dir_ / "again.pcr").string(), error)) << error;
  ASSERT_TRUE(doc::Open_Document((dir_ / "again.pcr").string(), error)) << error;
  EXPECT_FLOAT_EQ(qd::Pattern_Code(2, 1), 101.0f);
  EXPECT_EQ(qd::Pcr.NREFPAR, after);
}

// The atoms of all phases lie in one array, phase after phase: with 2, 3 and 4 atoms, phase 2
// starts at atom 3 and phase 3 at atom 6. A resize has to shift everything behind it.
TEST_F(Document_Test, ResizingAPhaseKeepsTheLaterPhasesAtoms) {
  qd::Pcr.NPHASE = 3;
  const int nat[] = {2, 3, 4};
  int a = 0;
  for (int j = 1; j <= 3; ++j) {
    qd::Phase(j).Nat = nat[j - 1];
    for (int i = 0; i < nat[j - 1]; ++i)
      qd::Atom(++a).Atom_Label = "P" + std::to_string(j) + std::to_string(i);
  }
  ASSERT_TRUE(doc::Resize_Phase_Atoms(2, 5));
  // Phase 3 now starts at 2 + 5 + 1 = 8, with its four atoms in their old order.
  EXPECT_EQ(qd::Atom(qd::First_Atom(3)).Atom_Label, "P30");
  EXPECT_EQ(qd::Atom(qd::First_Atom(3) + 3).Atom_Label, "P33");
  // Atom 6 held P30 before the shift. It is now the fourth atom of phase 2 and must be blank, not
  // a leftover copy.
  EXPECT_EQ(qd::Atom(6).Atom_Label, "");
  ASSERT_TRUE(doc::Resize_Phase_Atoms(2, 1));
  // Shrinking keeps the first atoms of the phase and draws phase 3 back to atom 4.
  EXPECT_EQ(qd::Atom(3).Atom_Label, "P20");
  EXPECT_EQ(qd::Atom(4).Atom_Label, "P30");
  EXPECT_EQ(doc::Total_Atoms(), 7);
  // 830 atoms and the five of the other phases don't fit; the refused call must leave Nat as it
  // was.
  EXPECT_FALSE(doc::Resize_Phase_Atoms(1, 830));
  EXPECT_EQ(qd::Phase(1).Nat, 2);
}

// Records are marked with their phase or atom number, so a shift by the wrong distance shows.
// Phase 2 owns atoms 3 to 5, so the atoms behind it move down by three.
TEST_F(Document_Test, DeletingTheMiddlePhaseMovesTheLaterOnesAndTheirAtoms) {
  qd::Pcr.NPHASE = 3;
  const int nat[] = {2, 3, 4};
  int a = 0;
  for (int j = 1; j <= 3; ++j) {
    qd::Phase(j).Nat = nat[j - 1];
    qd::Phase(j).Phase_Name = "phase" + std::to_string(j);
    qd::Phase_Pat(j, 5).Contrib = j;
    qd::Phase_Code(j, 1, 2) = 10.0f * static_cast<float>(j) + 1.0f;
    for (int i = 0; i < nat[j - 1]; ++i) {
      ++a;
      qd::Atom(a).Atom_Label = "A" + std::to_string(a);
    }
  }
  // This atom lies far beyond the nine in use. It turns up at 830 - 3 = 827, which shows that the
  // move covers the array to its end.
  qd::Atom(830).Atom_Label = "last";
  // A shaped form factor in each phase: the middle one's record goes.
  for (int s : {1, 4, 7}) {
    // Atoms 1, 4 and 7 lie in phases 1, 2 and 3. The shape records are kept in a list of their own
    // in atom order, and N_Terms carries the atom number as a mark, so 1 and 7 should survive.
    qd::Atom(s).Atom_Type = "SASH";
    qd::Atom(s).N_t = 4;
    qd::Sash_Objects.push_back(qd::Sash_Object{});
    qd::Sash_Objects.back().N_Terms = s;
  }
  // Crystal and magnetic phases with a multipole atom each: the middle
  // one's local frame goes too.
  for (int j = 1; j <= 3; ++j) qd::Phase(j).Jbt = qd::Jbt_Crystal_Magnetic;
  for (int f : {2, 5, 8}) {
    // Likewise for atoms 2, 5 and 8: the record marked 5 belongs to phase 2, which leaves 2 and 8.
    qd::Atom(f).Atom_Type = "MULT";
    qd::Atom(f).N_t = 4;
    qd::Ff_Objects.push_back(qd::Ff_Object{});
    qd::Ff_Objects.back().Ff_Exponents[0] = f;
  }
  doc::Delete_Phase(2);
  ASSERT_EQ(qd::Sash_Objects.size(), 2u);
  EXPECT_EQ(qd::Sash_Objects[1].N_Terms, 7);
  ASSERT_EQ(qd::Ff_Objects.size(), 2u);
  EXPECT_EQ(qd::Ff_Objects[0].Ff_Exponents[0], 2);
  EXPECT_EQ(qd::Ff_Objects[1].Ff_Exponents[0], 8);
  EXPECT_EQ(qd::Phase(2).Phase_Name, "phase3");
  // The place that phase 3 moved out of isn't cleared, so NPHASE, not the contents, tells which
  // phases exist.
  EXPECT_EQ(qd::Phase(3).Phase_Name, "phase3");
  EXPECT_EQ(qd::Phase(2).Nat, 4);
  EXPECT_EQ(qd::Phase_Pat(2, 5).Contrib, 3);
  EXPECT_FLOAT_EQ(qd::Phase_Code(2, 1, 2), 31.0f);
  EXPECT_EQ(qd::Atom(2).Atom_Label, "A2");
  EXPECT_EQ(qd::Atom(3).Atom_Label, "A6");
  EXPECT_EQ(qd::Atom(6).Atom_Label, "A9");
  EXPECT_EQ(qd::Atom(827).Atom_Label, "last");
  EXPECT_EQ(qd::Atom(830).Atom_Label, "last");
  // With no phase to delete, the call changes no phase and leaves one stub line; the list is
  // cleared first so that the count is exact.
  qd::Pcr.NPHASE = 0;
  doc::Clear_Stub_Lines();
  doc::Delete_Phase(1);
  ASSERT_EQ(doc::Stub_Lines().size(), 1u);
  EXPECT_EQ(qd::Phase(1).Phase_Name, "phase1");
}

// A pattern's data are spread over Pcr_Pat, Pattern_Code, Phase_Pat and File_Names. A mark in each
// shows that they move together.
TEST_F(Document_Test, DeletingAPatternMovesItsWholeRecord) {
  Open();
  // A second pattern made from the first, told apart by its weight, its
  // Anm and its zero code.
  ASSERT_TRUE(qd::Copy_Pattern(1));
  // The copy fills the second record; the test raises the pattern count itself.
  qd::Dim.NPATT = 2;
  qd::Pcr_Pat(2).Pattern_Weight = 0.25f;
  qd::Pcr_Pat(2).Anm = 3;
  qd::Pcr_Pat(2).Pattern_Flag = 0;
  qd::Pattern_Code(1, 2) = 51.0f;
  qd::Phase_Pat(1, 2).Contrib = 0;
  qd::Pcr.File_Names[2] = "other";
  doc::Delete_Pattern(1);
  EXPECT_FLOAT_EQ(qd::Pcr_Pat(1).Pattern_Weight, 0.25f);
  EXPECT_EQ(qd::Pcr_Pat(1).Anm, 3);
  EXPECT_EQ(qd::Pcr_Pat(1).Pattern_Flag, 0);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(1, 1), 51.0f);
  EXPECT_EQ(qd::Phase_Pat(1, 1).Contrib, 0);
  EXPECT_EQ(qd::Pcr.File_Names[1], "other");
  EXPECT_FLOAT_EQ(qd::Pattern_Code(1, 2), 51.0f);  // the last place keeps its copy
}

}  // namespace

namespace {

// A file opened and saved unchanged keeps its lines: the plot flag Ls2 of
// the plotted pattern stays 0 (a run of the refinement program takes 4).
TEST_F(Document_Test, SavingKeepsThePlotFlagOfTheFile) {
  Open();
  EXPECT_EQ(qd::Pcr_Pat(1).LST2, 0);
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "saved.pcr").string(), error)) << error;
  std::ifstream a(dir_ / "pbso4.pcr"), b(dir_ / "saved.pcr");
  std::string la, lb;
  for (int k = 0; k < 15; ++k) {
    std::getline(a, la);
    std::getline(b, lb);
  }
  EXPECT_EQ(lb, la);  // "   0   0   1   0   0   0   3 ..." under "!Ipr Ppl Ioc Ls1 Ls2 ..."
}

}  // namespace

namespace {

namespace doc = editor::document;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The line without its trailing blanks and carriage return.
std::string Trimmed_End(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// Splits at line feeds only, so a carriage return stays on its line. Whether the text ends in a
// line feed can't be seen from the result; comparing bytes shows that.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A save keeps the file as read where nothing was edited: every example's
// control file saved unedited is the same bytes, and an edited atom
// changes its own line only.
TEST(Document_Save, UneditedLinesStayAsTheyWereRead) {
  const fs::path examples = (fs::path(QS_TEST_DATA) / "../../../../examples").lexically_normal();
  const fs::path dir = fs::temp_directory_path() / ("editor_save_" + std::to_string(::getpid()));
  const fs::path home = fs::current_path();
  int saved = 0;
  for (const char* job :
       {"pbso4/pbso4.pcr", "mno_magnetic/mno.pcr", "c60_tof/c60.pcr", "pbso4_sxtal/pbso4_sxtal.pcr",
        "fe_flipping/fe_flipping.pcr", "modulated_third/modulated.pcr"}) {
    SCOPED_TRACE(job);
    fs::remove_all(dir);
    fs::copy(fs::path(examples / job).parent_path(), dir, fs::copy_options::recursive);
    const fs::path file = dir / fs::path(job).filename();
    qd::Fresh_Run_State();
    std::string error;
    ASSERT_TRUE(doc::Open_Document(file.string(), error)) << error;
    // Saved under another name, so the file as read is still there to compare with.
    ASSERT_TRUE(doc::Save_Document((dir / "saved.pcr").string(), error)) << error;
    EXPECT_EQ(Bytes(dir / "saved.pcr"), Bytes(file));
    ++saved;
  }
  EXPECT_EQ(saved, 6);
  // One coordinate edited: its line changes, no other.
  fs::remove_all(dir);
  fs::copy(examples / "pbso4", dir, fs::copy_options::recursive);
  qd::Fresh_Run_State();
  std::string error;
  ASSERT_TRUE(doc::Open_Document((dir / "pbso4.pcr").string(), error)) << error;
  qd::Atom_Value(1, 1) = 0.25f;
  ASSERT_TRUE(doc::Save_Document((dir / "edited.pcr").string(), error)) << error;
  const std::vector<std::string> before = Lines(Bytes(dir / "pbso4.pcr")),
                                 after = Lines(Bytes(dir / "edited.pcr"));
  // Asserted before the loop, which indexes both lists with one counter.
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_NE(after[changed[0]].find("0.25"), std::string::npos) << after[changed[0]];
  fs::current_path(home);
  fs::remove_all(dir);
  qd::Fresh_Run_State();
}

// What a save keeps of the file it replaces, case by case: its permissions,
// a symbolic link (written through to its target, once), the lines no edit
// touched, and its line ends.
TEST(Document_Save, SavesKeepModeLinkUntouchedLinesAndLineEnds) {
  const fs::path examples = (fs::path(QS_TEST_DATA) / "../../../../examples").lexically_normal();
  const fs::path dir = fs::temp_directory_path() / ("editor_keep_" + std::to_string(::getpid()));
  // Gives line numbers from 1, as the cases list them. Lines that one text has beyond the end of
  // the other count as changed.
  const auto changed_lines = [](const std::string& a, const std::string& b) {
    const std::vector<std::string> x = Lines(a), y = Lines(b);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i)
      if (i >= x.size() || i >= y.size() || x[i] != y[i]) changed.push_back(i + 1);
    return changed;
  };
  const auto first_atom_of = [](int32_t phase) {
    int32_t a = 1;
    for (int32_t j = 1; j < phase; ++j) a += qd::Phase(j).Nat;
    return a;
  };
  // Finds a slot by the value it holds, within 1e-5 to allow for float rounding; 0 means that none
  // matched.
  const auto slot_of = [](int32_t atom, float value) {
    for (int32_t k = 1; k <= qd::Atom_Slots; ++k)
      if (std::abs(qd::Atom_Value(atom, k) - value) < 1e-5f) return k;
    return 0;
  };
  struct Case {
    const char* what;
    const char* job;                               // the example's control file
    // A plain function pointer accepts only lambdas without captures, so whatever prepare and edit
    // share is static.
    std::string (*prepare)(const fs::path& file);  // changes the copy; returns the name to save to
    void (*edit)();
    bool saved;
    // Not compared for the refused save or the one with two patterns, which leave the loop body
    // earlier.
    std::vector<std::size_t> changed;  // the lines that differ from the file as read
  };
  static const auto to_crlf = [](const fs::path& file) {
    std::string text = Bytes(file), out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(file, std::ios::binary) << out;
  };
  // Filled in after each open, before edit reads them: the first atom of phase 1, the slot of the
  // moment and the first atom of phase 2. The last two are 0 in a document of one phase.
  static int32_t pb = 0, moment = 0, mn1 = 0;
  const std::vector<Case> cases = {
      {"a private file stays private",
       "pbso4/pbso4.pcr",
       [](const fs::path& file) {
         fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
         return file.string();
       },
       [] { qd::Atom_Value(pb, 1) = 0.25f; },
       true,
       {49}},
      {"a read-only file is refused and left as it was",
       "pbso4/pbso4.pcr",
       [](const fs::path& file) {
         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return file.string();
       },
       [] { qd::Atom_Value(pb, 1) = 0.25f; },
       false,
       {}},
      {"a link is written through to its target, and stays a link",
       "pbso4/pbso4.pcr",
       [](const fs::path& file) {
         // The target is given relative to the link's own folder.
         fs::create_symlink(file.filename(), file.parent_path() / "link.pcr");
         return (file.parent_path() / "link.pcr").string();
       },
       [] { qd::Atom_Value(pb, 1) = 0.25f; },
       true,
       {49}},
      {"a file with carriage returns keeps them on the edited line",
       "pbso4/pbso4.pcr",
       [](const fs::path& file) {
         to_crlf(file);
         return file.string();
       },
       [] { qd::Atom_Value(pb, 1) = 0.25f; },
       true,
       {49}},
      {"codes fixed: the code lines change, the values of other lines stay as read",
       "pbso4_tof/pbso4_tof.pcr",
       [](const fs::path& file) {
         std::string text = Bytes(file);
         // Both strings have the same width. The new digits run to the last decimal, so rounding
         // on a save would alter the line.
         const std::string from = "  36.000000   2.000000", to = "  36.123456   2.345678";
         text.replace(text.find(from), from.size(), to);
         std::ofstream(file, std::ios::binary) << text;
         return file.string();
       },
       [] {
         // Fixing these codes frees their numbers, and closing the holes can change codes outside
         // the atoms too.
         for (int32_t a = pb; a < pb + qd::Phase(1).Nat; ++a)
           for (int32_t k = 1; k <= qd::Atom_Slots; ++k) qd::Atom_Code(a, k) = 0.0f;
       },
       true,
       {25, 50, 52, 54, 56, 58, 62, 65, 71, 74}},
      {"a file with another name (a hard link) keeps it: both names hold the saved text",
       "pbso4/pbso4.pcr",
       [](const fs::path& file) {
         // Both names share one file, so the save must write into it; a new file put in its place
         // would leave the old text under other.pcr.
         fs::create_hard_link(file, file.parent_path() / "other.pcr");
         return file.string();
       },
       [] { qd::Atom_Value(pb, 1) = 0.25f; },
       true,
       {49}},
      {"a file of one pattern in its own layout keeps it under a new title",
       "afm_domains_sxtal/afm_domains.pcr",
       [](const fs::path& file) { return file.string(); },
       [] { qd::Pcr.Pcr_Title = "COMM A new title"; },
       true,
       {1}},
      {"a file of one pattern given a second is written with its data files named as they were",
       "pbso4/pbso4_single.pcr",
       [](const fs::path& file) { return file.string(); },
       [] {
         ASSERT_TRUE(qd::Copy_Pattern(1));
         qd::Dim.NPATT = 2;
         EXPECT_EQ(qd::Pcr.File_Names[1], "pbso4_single");
       },
       true,
       {}},
      {"one moment of a magnetic atom: its line alone",
       "mno_magnetic/mno.pcr",
       [](const fs::path& file) { return file.string(); },
       [] { qd::Atom_Value(mn1, moment) = 2.0f; },
       true,
       {66}},
  };
  const fs::path home = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::copy(fs::path(examples / c.job).parent_path(), dir, fs::copy_options::recursive);
    const fs::path file = dir / fs::path(c.job).filename();
    const std::string name = c.prepare(file);
    // Read after prepare, so the baseline includes its new text, line ends and permissions.
    const std::string before = Bytes(file);
    const fs::perms mode = fs::status(file).permissions();
    qd::Fresh_Run_State();
    std::string error;
    ASSERT_TRUE(doc::Open_Document(name, error)) << error;
    pb = first_atom_of(1);
    mn1 = qd::Pcr.NPHASE >= 2 ? first_atom_of(2) : 0;
    moment = mn1 > 0 ? slot_of(mn1, 1.877942f) : 0;
    c.edit();
    // Counted after prepare, so its links are in both counts and a temporary file left by the save
    // would show.
    std::size_t files_before = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++files_before;
    EXPECT_EQ(doc::Save_Document(name, error), c.saved) << error;
    std::size_t files_after = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++files_after;
    EXPECT_EQ(files_after, files_before) << "a file left over or lost";
    EXPECT_EQ(fs::status(file).permissions(), mode);
    // The link case is the one whose name differs from the file's, so this expects a link there
    // and a plain file elsewhere.
    EXPECT_EQ(fs::is_symlink(name), name != file.string());
    const std::string after = Bytes(file);
    if (!c.saved) {
      EXPECT_NE(error.find("read-only"), std::string::npos) << error;
      EXPECT_EQ(after, before);
      continue;
    }
    if (fs::exists(dir / "other.pcr")) {
      EXPECT_EQ(fs::hard_link_count(file), 2u);
      EXPECT_EQ(Bytes(dir / "other.pcr"), after);
    }
    if (qd::Dim.NPATT == 2) {
      // Written in the layout of several patterns: no path of this machine.
      EXPECT_EQ(after.find(dir.string()), std::string::npos) << after;
      continue;
    }
    EXPECT_EQ(changed_lines(before, after), c.changed) << after;
    if (before.find('\r') != std::string::npos) {
      // Equal counts show that no line was written with a bare line feed among the others.
      EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(after.begin(), after.end(), '\r'));
    }
    const std::vector<std::string> read = Lines(before);
    // A line must be one of those read or have no trailing blanks. Trimming also takes the
    // carriage return, so 1 is added back: "ab\r" gives 2 + 1 = 3, its own size, but "ab \r" gives
    // 3 against 4.
    for (const std::string& line : Lines(after))
      EXPECT_TRUE(line.empty() || std::find(read.begin(), read.end(), line) != read.end() ||
                  Trimmed_End(line).size() + (line.back() == '\r' ? 1 : 0) == line.size())
          << "trailing blanks added: \"" << line << "\"";
  }
  fs::current_path(home);
  fs::remove_all(dir);
  qd::Fresh_Run_State();
}

}  // namespace
