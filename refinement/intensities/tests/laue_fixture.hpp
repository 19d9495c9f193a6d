/*
 * Builds a complete one-pattern run in the program's global state, so that a test can call the
 * Laue reader directly and compare the arrays it fills with numbers read from a text file. SetUp
 * resets the state, sizes and allocates the arrays, then fills in the phase and the pattern; a
 * test may change these before it reads. Output and stops go through two hooks that SetUp
 * installs, which turn a stop into an exception and keep the messages for the test to search.
 */
#pragma once
// The Laue run of the tests: PbSO4 (Pnma, neutrons) observed in two
// reflection files written by tools/intensities/make_laue_fixtures.py, with
// the script's expected rows, histogram and cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace laue_test {

using namespace qd;

struct Stopped {};
// Shared by the whole test program and emptied in SetUp; a test that provokes a second stop clears
// it first, or it would also find the earlier text.
inline std::vector<std::string> Messages;
inline void Record(std::string_view text) { Messages.emplace_back(text); }
// Throwing leaves the code that asked for the stop at once, as ending the program would; the exit
// code is dropped.
inline void Throw_Stop(int) { throw Stopped{}; }

inline std::string Data(const std::string& name) { return std::string(QS_TEST_DATA) + "/" + name; }

// Data lines of a fixture, its comment lines ("#") left out.
inline std::vector<std::string> Fixture_Lines(const std::string& name) {
  // A file that does not open gives an empty list and no error, so the caller has to check that it
  // got data.
  std::ifstream in(Data(name));
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

// The order of the rows in the file matters: a test expects row i, counted from 0, at array row
// MaxREFLX - i.
struct Expected_Row {
  int32_t set = 0, h = 0, k = 0, l = 0, icod = 0;
  double base = 0, F = 0, E = 0, y = 0, f2 = 0, icalc = 0;
  std::array<int32_t, 3> asu{};
};

struct Expected {
  std::vector<Expected_Row> rows;
  std::vector<int32_t> hist;
  int32_t unique = 0;
};

inline Expected Read_Expected() {
  Expected e;
  for (const std::string& line : Fixture_Lines("laue_pbso4_expected.txt")) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "row") {
      Expected_Row r;
      in >> r.set >> r.h >> r.k >> r.l >> r.icod >> r.base >> r.asu[0] >> r.asu[1] >> r.asu[2] >> r.F >>
          r.E >> r.y >> r.f2 >> r.icalc;
      e.rows.push_back(r);
    } else if (tag == "hist") {
      // Counts are appended, so the histogram may be spread over several "hist" lines.
      int32_t c = 0;
      while (in >> c) e.hist.push_back(c);
    } else if (tag == "unique") {
      in >> e.unique;
    }
  }
  return e;
}

// PbSO4 as the script places it (occupancies of the control file: the
// sites on the mirror have half the general multiplicity).
inline void Set_PbSO4(int32_t q) {
  Phase_Control& ph = Phase(q);
  ph = Phase_Control{};
  ph.Spg_Symbol = "P n m a";
  vdl::symmetry::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg);
  vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
  const struct {
    const char *label, *type;
    float x, y, z, b, occ;
  } atoms[] = {{"Pb", "PB", 0.1879f, 0.25f, 0.1667f, 1.4f, 0.5f},
               {"S", "S", 0.0654f, 0.25f, 0.6841f, 0.4f, 0.5f},
               {"O1", "O", 0.9082f, 0.25f, 0.5954f, 1.9f, 0.5f},
               {"O2", "O", 0.1940f, 0.25f, 0.5432f, 1.6f, 0.5f},
               {"O3", "O", 0.0811f, 0.0272f, 0.8086f, 1.3f, 1.0f}};
  // Numbering starts at 1 whatever q is, so a call for phase 2 writes atoms 1 to 5 again.
  int32_t a = 0;
  for (const auto& at : atoms) {
    Atom_Params& p = Atom(++a);
    p = Atom_Params{};
    p.Atom_Label = at.label;
    p.Atom_Type = at.type;
    p.Value[0] = at.x;
    p.Value[1] = at.y;
    p.Value[2] = at.z;
    p.Value[3] = at.b;
    p.Value[4] = at.occ;
  }
  ph.Nat = a;
  ph.Nsym = ph.Spg.Num_Reduced_Ops;
  // Primitive and centric at the origin, as the control-file reader sets it.
  ph.Cen = ph.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
  // Both factors follow from Cen and must be set after it: Cen = 2 gives 2 and 4.
  ph.Sf_Mult = static_cast<float>(ph.Cen);
  ph.Sf_Mult_Sq = ph.Cen * ph.Cen;
}

// One Laue pattern of phase 1, read and assigned; the working directory is
// the scratch folder (the histogram file is written there).
class Laue_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    Print_Message = Record;
    Stop_Run = Throw_Stop;
    Messages.clear();
    // This holds for the whole process, so the paths that Data gives must not be relative.
    std::filesystem::current_path(fixture::Scratch_Dir());
    // The dimensions have to be set before the arrays are allocated from them.
    Dim.MaxPOINT = 400;
    Dim.MaxREFLX = 400;
    Dim.MaxPARAM = 12;
    Dim.MaxOVERL = 5;
    Dim.NPATT = 1;
    Allocate_Refinement_Arrays();
    Pcr.NPHASE = 1;
    Pcr.ICRYG = 1;
    intensities::Reset_Int_Data();
    // The reader remembers that a pattern's files are read; without the reset a later test would
    // get no rows.
    intensities::Reset_Laue_State();
    Set_PbSO4(1);
    Phase_Pattern& pp = Phase_Pat(1, 1);
    pp.Irf = 4;
    pp.Contrib = 1;
    pp.RMub = 2.0f;
    pp.RMua = 1.0f;
    pp.Jtyp = 1;
    Phase_Value(1, 1, 1) = 2.5f;
    Pcr_Pat(1).IXUNIT = 10;
    Pcr_Pat(1).JOBTYP = 1;
    Pattern_Params& pat = Pattern(1);
    // Kept equal to the number of file names below; tests that replace the list set both.
    pat.N_Sets = 2;
    pat.Int_File_Names = {Data("laue_pbso4_a.hkl"), Data("laue_pbso4_b.hkl")};
    pat.Thmin = 0.08f;
    pat.Thmax = 0.42f;
    pat.Delta_Stl = 0.01f;
    // The band fixes the header of the histogram file: 100 bins from 0.8 to 2.0 give a step of 1.2
    // / 99 = 0.01212, which a test compares as text.
    pat.Lambda_min = 0.8f;
    pat.Lambda_max = 2.0f;
    pat.Lambda_norm = 1.3f;
    records::Close(7);
    records::Open(7, fixture::Scratch_Dir() + "/laue.out");
  }
  void TearDown() override { records::Close(7); }

  static void Read_And_Assign() {
    intensities::Read_Laue_Intensities(1, 1);
    intensities::Setup_Wavelength_Histogram();
  }

  // Takes the atom count from phase 1, so Set_PbSO4 must have run; afterwards unit 7 writes to
  // laue_cycle.out.
  static void Set_Scattering() {
    records::Close(structure_factors::Listing_Unit);
    records::Open(structure_factors::Listing_Unit, fixture::Scratch_Dir() + "/laue_sf.out");
    structure_factors::Set_Scatt_Coeffs(1, 1, Phase(1).Nat, 0, 1, 1);
    records::Close(structure_factors::Listing_Unit, true);
    // The listing goes on in a file of its own.
    records::Open(7, fixture::Scratch_Dir() + "/laue_cycle.out");
  }

  // Takes a plain function pointer, so a lambda passed here cannot capture; exceptions other than
  // Stopped pass through.
  static bool Stops(void (*f)()) {
    try {
      f();
    } catch (const Stopped&) {
      return true;
    }
    return false;
  }

  static std::string All_Messages() {
    std::string all;
    for (const auto& m : Messages) all += m + "\n";
    return all;
  }
};

}  // namespace laue_test
