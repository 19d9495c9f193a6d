// A stop of the cycles on a model that reads (two numbers of a control file
// written in the other order) names, after its own lines, where the control
// file gives the parameter it comes from: the parameter of the singular
// row, the one of the value that is no number, or at a divergence and a
// pulse that is not sound the one of the largest last shift beside its
// sigma; its value's line and field and its code's, on the screen (in the
// stop's box) and in the listing; then each atom the swap put too near its
// own image or another atom, or onto its image with the occupation of a
// larger site, with the line and fields of its coordinates (those of a
// rigid group's atom where its group places it),
// each coordinate refined that its site's symmetry fixes, with the line
// and field of its code, and where the width parameters of a Gaussian
// width that went negative are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

struct Origin_Case {
  const char* name;
  const char* folder;             // of the source tree
  std::vector<const char*> data;  // the files beside the control file
  const char* code;               // the control file's code
  const char* args;
  const char* written;  // its text, and the same in the other order
  const char* swapped;
  const char* stop;            // the box of the stop, as the screen shows it after " =>"
  const char* origin;          // the line after it
  const char* note = nullptr;  // the line after that: an atom too near an image, a width
};

void PrintTo(const Origin_Case& c, std::ostream* os) { *os << c.name; }

class Stop_Origin : public ::testing::TestWithParam<Origin_Case> {};

TEST_P(Stop_Origin, NamesWhereTheControlFileGivesTheParameter) {
  const Origin_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-stop-origin-");
  const fs::path from = fs::path(QS_SOURCE_DIR) / c.folder;
  for (const char* file : c.data) fs::copy_file(from / file, dir / file);
  const std::string code = c.code;
  std::string pcr = Bytes(from / (code + ".pcr"));
  ASSERT_NO_FATAL_FAILURE(Replace(pcr, c.written, c.swapped));
  std::ofstream(dir / (code + ".pcr"), std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, c.args), 1);
  const std::vector<std::string> screen = Lines(Bytes(dir / "qd2k.screen"));
  const std::string stop = std::string(" =>") + c.stop, origin = std::string(" => ") + c.origin;
  const std::string note = c.note ? std::string(" => ") + c.note : std::string();
  bool seen = false;
  // A stop that ends the program may be the screen's last lines.
  for (std::size_t i = 0; i + 1 < screen.size(); ++i)
    if (screen[i] == stop) {
      const std::string after = i + 2 < screen.size() ? screen[i + 2] : std::string();
      seen = screen[i + 1] == origin &&
             (note.empty() ? after.find(" lies ") == std::string::npos &&
                                 after.find("Gaussian width") == std::string::npos &&
                                 after.find(" is refined, ") == std::string::npos
                           : after == note);
    }
  EXPECT_TRUE(seen) << Bytes(dir / "qd2k.screen");
  const std::vector<std::string> listing = Lines(Bytes(dir / (code + ".out")));
  EXPECT_NE(std::find(listing.begin(), listing.end(), origin), listing.end());
  if (!note.empty()) {
    EXPECT_NE(std::find(listing.begin(), listing.end(), note), listing.end());
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, Stop_Origin,
    ::testing::Values(
        // Ce at the origin of F m -3 m with its z refined: no derivative.
        Origin_Case{
            "Singular",
            "programs/qd2k/tests/data",
            {"ceo2_neutron.dat"},
            "ceo2_neutron",
            "ceo2_neutron",
            "0.00     0.00     0.00    71.00",
            "0.00     0.00    71.00     0.00",
            "  Singular Matrix!!",
            "Parameter 7: Z_Ce_ph1, read from ceo2_neutron.pcr line 33, field 5 (its code: line 34, "
            "field 3)",
            "z of Ce (ceo2_neutron.pcr line 34, field 3) is refined, but its site's symmetry fixes it"},
        // Pb's codes of y and z swapped: y refined on the mirror; the
        // model runs away and the stop is another parameter's.
        Origin_Case{
            "RefinedOnItsMirror",
            "programs/qd2k/tests/data",
            {"pbso4_cw_cut.dat"},
            "pbso4_cw_cut",
            "pbso4_cw_cut",
            "81.00     0.00    91.00",
            "81.00    91.00     0.00",
            "  Singular Matrix!!",
            "Parameter 1: Zero_pat1, read from pbso4_cw_cut.pcr line 19, field 1 (its code: line 19, "
            "field 2)",
            "y of Pb (pbso4_cw_cut.pcr line 35, field 2) is refined, but its site's symmetry fixes it"},
        // Pb off its mirror (x and y swapped): the matrix's condition
        // passes the reals, a stop with no row to name, so the atom's note
        // comes first; the S, O1 and O2 left on the mirror with the
        // occupation of their sites are named as nothing.
        Origin_Case{
            "ConditionPastTheReals",
            "programs/qd2k/tests/data",
            {"pbso4_cw_cut.dat"},
            "pbso4_cw_cut",
            "pbso4_cw_cut",
            "Pb     PB      0.18800  0.25000",
            "Pb     PB      0.25000  0.18800",
            "  Singular Matrix!!",
            "Pb (pbso4_cw_cut.pcr line 34, fields 3-5) lies 0.67 A from its image by x,-y+1/2,z: off its "
            "special position?"},
        // S off its mirror (x and y swapped): x runs away.
        Origin_Case{
            "Divergence",
            "examples/pbso4",
            {"neutron.dat"},
            "pbso4",
            "pbso4 neutron.dat",
            "S      S       0.06300  0.25000",
            "S      S       0.25000  0.06300",
            " Unrecoverable divergence!!",
            "The largest last shift beside its sigma was that of X_S_ph1, read from pbso4.pcr line 51, "
            "field 3 (its code: line 52, field 1)"},
        // The same on integrated intensities: the structure factors of the
        // thirteenth cycle are no numbers.
        Origin_Case{
            "NotANumber",
            "programs/qd2k/tests/data",
            {"pbso4_weak_f.int"},
            "pbso4_weak_f",
            "pbso4_weak_f",
            "S      S       0.07540  0.25000",
            "S      S       0.25000  0.07540",
            " A computed value is not a number: the run stops",
            "The largest last shift beside its sigma was that of X_S, read from pbso4_weak_f.pcr line "
            "26, field 3 (its code: line 27, field 1)"},
        // Pb off its mirror at y = 1/4 (x and y swapped): the fixed y shows
        // only through the atom's distance to its image.
        Origin_Case{
            "OffItsMirror",
            "examples/pbso4_energy",
            {"energy5.dat"},
            "pbso4_energy5",
            "pbso4_energy5",
            "Pb     PB      0.18800  0.25000",
            "Pb     PB      0.25000  0.18800",
            " Unrecoverable divergence!!",
            "The largest last shift beside its sigma was that of Bck_0_pat1, read from "
            "pbso4_energy5.pcr line 38, field 1 (its code: line 39, field 1)",
            "Pb (pbso4_energy5.pcr line 57, fields 3-5) lies 0.67 A from its image by x,-y+1/2,z: off "
            "its special position?"},
        // O1 onto O3 (y and z swapped).
        Origin_Case{
            "OntoAnotherAtom",
            "examples/pbso4_inputs",
            {"neutron.dat", "pbso4_cor.cor"},
            "pbso4_cor",
            "pbso4_cor neutron.dat",
            "0.90800  0.25000  0.59500",
            "0.90800  0.59500  0.25000",
            " Unrecoverable divergence!!",
            "The largest last shift beside its sigma was that of Z_S_ph1, read from pbso4_cor.pcr line "
            "51, field 5 (its code: line 52, field 3)",
            "O1 (pbso4_cor.pcr line 53, fields 3-5) lies 0.56 A from O3 (line 57, fields 3-5) by "
            "-x,y+1/2,-z: onto another atom?"},
        // A group atom's phi and the X0 after it swapped: the atom of the
        // rigid group, placed on the mirror, doubles there.
        Origin_Case{
            "GroupAtomOntoItsMirror",
            "examples/rigid_body",
            {"tls_so4.dat"},
            "tls_so4",
            "tls_so4 tls_so4.dat",
            "0.94365 -1.66292  0.00000",
            "0.94365 0.00000  -1.66292",
            " A computed value is not a number: the run stops",
            "The largest last shift beside its sigma was that of X_RGB_S1_ph1, read from tls_so4.pcr "
            "line 38, field 4 (its code: line 39, field 4)",
            "S4 (tls_so4.pcr line 50, fields 1-3) lies on its image by x,-y+1/2,z with the occupation "
            "1.00000 of a site of 8 points, where its own has 4: onto a special position?"},
        // V and W swapped: the Gaussian width goes negative at low angles.
        Origin_Case{
            "NegativeWidth",
            "examples/pbso4_inputs",
            {"neutron.dat", "pbso4_bac.bac"},
            "pbso4_bac",
            "pbso4_bac neutron.dat",
            "-0.400000   0.350000",
            "0.350000   -0.400000",
            " Unrecoverable divergence!!",
            "The largest last shift beside its sigma was that of Z_O3_ph1, read from pbso4_bac.pcr line "
            "57, field 5 (its code: line 58, field 3)",
            "The square of the Gaussian width of pattern 1 went negative at some reflection: the U, V, W "
            "of phase 1 are read from pbso4_bac.pcr line 64, fields 1-3"},
        // Sig-2 and Sig-1 swapped: the pulse of the second cycle.
        Origin_Case{
            "Pulse",
            "examples/pbso4_tof",
            {"tof.dat"},
            "pbso4_tof",
            "pbso4_tof tof.dat",
            "   0.000000  36.000000   2.000000",
            "   36.000000  0.000000   2.000000",
            " A pulse width of the time-of-flight profile is not positive",
            "The largest last shift beside its sigma was that of Sig-1_ph1_pat1, read from pbso4_tof.pcr "
            "line 64, field 2 (its code: line 65, field 2)"}),
    [](const ::testing::TestParamInfo<Origin_Case>& p) { return std::string(p.param.name); });

}  // namespace
