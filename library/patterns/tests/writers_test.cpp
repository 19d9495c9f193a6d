// The writers: their layouts, output ranges and excluded points, and the
// round trips through the readers of their layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "vdl/patterns/pattern.hpp"

namespace vdl::patterns {
namespace {

// A newline at the end of the file adds no empty line, so the size is the number of lines written;
// blank lines inside do count.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream s(fixture::Read_All(path));
  for (std::string ln; std::getline(s, ln);) out.push_back(ln);
  return out;
}

// A rising line, so the range and y_max come from the end points. The sigma of 4 is a variance:
// the writers print its root, 2. With 25 points x runs from 10 to 22 and y from 100 to 124.
Diffraction_Pattern Ramp(int n) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  p.title = "ramp";
  p.step = 0.5f;
  p.const_step = true;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.x[k] = 10.0f + 0.5f * static_cast<float>(i);
    p.y[k] = 100.0f + static_cast<float>(i);
    p.sigma[k] = 4.0f;
  }
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_max = p.y.back();
  return p;
}

TEST(Write_Pattern_Free, LayoutRangeAndRounding) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p = Ramp(25);
  // Halves round away from zero, to 3 and -3; rounding to even would give 2 and -2.
  p.y[0] = 2.5f;
  p.y[1] = -2.5f;
  const std::string out = scratch.File("free.dat");
  Write_Pattern_Free(out, p);
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  auto lines = Lines(out);
  // One heading line, then ten counts to a line: 25 points take 10 + 10 + 5.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      10.000000       0.500000      22.000000  ramp");
  EXPECT_EQ(lines[1].substr(0, 16), "       3      -3");
  EXPECT_EQ(lines[3], "     120     121     122     123     124");
  // Bounds between points narrow to the points inside; bounds beyond every
  // point leave the range whole.
  Write_Pattern_Free(out, p, std::nullopt, 14.6f, 19.8f);
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 2u);
  // Points lie every 0.5, so 14.6 moves up to 15.0 (index 10, count 110) and 19.8 down to 19.5
  // (index 19, count 119).
  EXPECT_EQ(lines[0], "      15.000000       0.500000      19.500000  ramp");
  EXPECT_EQ(lines[1], "     110     111     112     113     114     115     116     117     118     119");
  Write_Pattern_Free(out, p, std::nullopt, 30.0f, 5.0f);
  EXPECT_EQ(Lines(out).size(), 4u);
}

TEST(Write_Pattern_Free, ExcludedPointsAreSmoothedFromIncludedNeighbours) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p = Ramp(8);
  p.y[3] = 999.0f;
  p.y[0] = 555.0f;
  p.y[1] = 777.0f;
  // Points 1 and 2 have no included point below them; the first point of
  // the range is never smoothed; the mask stops short of the pattern.
  const std::vector<bool> mask{true, true, false, true, true};
  // A vector of bool does not store real bool values in a row, so the mask is copied to an array
  // that a span can view.
  const bool flags[] = {mask[0], mask[1], mask[2], mask[3], mask[4]};
  Write_Pattern_Free(scratch.File("x.dat"), p, std::span<const bool>(flags));
  ASSERT_FALSE(Err_Pattern);
  EXPECT_EQ(p.y[0], 555.0f);
  EXPECT_EQ(p.y[1], 777.0f);
  // The writer changes the caller's pattern, not just the file. Points 3 and 4 both take the mean
  // of the nearest included counts, 102 and 105, which is 103.5; point 5 lies past the end of the
  // mask and counts as included.
  EXPECT_EQ(p.y[3], (p.y[2] + p.y[5]) * 0.5f);
  EXPECT_EQ(p.y[4], (p.y[2] + p.y[5]) * 0.5f);
}

TEST(Write_Pattern_Counts_Monitor, LayoutAndWarning) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p = Ramp(10);
  p.data_kind = "neutrons_cw";
  p.x_variable = "2theta";
  p.instr_const[0] = 1.5f;
  p.norm_monitor = 1000.0f;
  p.monitor = 500.0f;
  const std::string out = scratch.File("cm.dat");
  Write_Pattern_Counts_Monitor(out, p);
  auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "neutrons_cw 2theta, Wavelength (angstroms):    1.50000");
  EXPECT_EQ(lines[3], "    10      0.000     0.000    0            1000.0             500.0");
  EXPECT_EQ(lines[4], "    10.00000     0.50000    14.50000");
  // The warning goes by the stored y_max, as no count here comes near it. The file is still
  // written in full, with the warning as an extra line and the sigmas after the counts.
  p.y_max = 2.0e9f;
  Write_Pattern_Counts_Monitor(out, p, std::nullopt, std::nullopt, std::nullopt, true);
  EXPECT_TRUE(Err_Pattern);
  EXPECT_EQ(Err_Pattern_Mess, " Too high counts ... format error in the file: " + out + " at writing!");
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[3].substr(0, 20), "!  Warning! Maximum ");
  EXPECT_EQ(lines[9], "          2.00          2.00");
  Init_Err_Pattern();
}

TEST(Write_Pattern_XYSigma, ExcludedPointsAndTheWavelengthLine) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p = Ramp(9);
  p.x_variable = "TOF";
  p.instr_const = {7000.0f, -1.5f, 0, 0, 0};
  bool flags[9] = {};
  flags[4] = flags[6] = true;
  const std::string out = scratch.File("xy.dat");
  Write_Pattern_XYSigma(out, p, std::span<const bool>(flags));
  auto lines = Lines(out);
  // Ten heading lines, then one line for each of the 7 points left of 9.
  ASSERT_EQ(lines.size(), 10u + 7u);
  EXPECT_EQ(lines[3], "FILE: " + out + "   TOF Dtt1, Dtt2:  7.00E+03 -1.50000");
  EXPECT_EQ(lines[5].substr(0, 28), "INTER   1.0000  1.0000  2 0.");
  EXPECT_EQ(lines[6], "! MONITOR & N POINTS         0.00       7");
  // The heading numbers points from 1, so indexes 4 and 6 appear as 5 and 7.
  EXPECT_EQ(lines[8], "! Excluded points (absent in the file):     5     7");
  EXPECT_EQ(lines[9], "!     TOF               Y          Sigma ");
  EXPECT_EQ(lines[10], "      10.00000     100.00000       2.00000");
  p.x_variable = "2theta";
  Write_Pattern_XYSigma(out, p);
  // The same constants are now labelled as wavelengths, three of them instead of two: x_variable
  // alone decides how they are shown.
  EXPECT_EQ(Lines(out)[3], "FILE: " + out + "   Wavelengths:  7.00E+03 -1.50000  0.00000");
}

// From the second write on, reading and writing give the file back.
template <class Write, class Read>
void Round_Trip(const std::string& source, std::optional<const char*> mode, Write write, Read read) {
  const fixture::Scratch scratch;
  Diffraction_Pattern p;
  if (mode)
    Read_Diffraction_Pattern(source, p, std::string_view(*mode));
  else
    Read_Diffraction_Pattern(source, p);
  // A failed ASSERT leaves only this helper; the test that called it goes on with its next
  // statement.
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  // One file rewritten each time: its name is part of the XYSIGMA header.
  const std::string file = scratch.File("trip.dat");
  std::string written[3];
  write(file, p);
  written[0] = fixture::Read_All(file);
  for (int k = 1; k < 3; ++k) {
    // A fresh record for each pass, so nothing can reach the next file except through the one just
    // read.
    Diffraction_Pattern q;
    read(file, q);
    ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
    write(file, q);
    written[k] = fixture::Read_All(file);
  }
  // The first file is left out of the comparison, because writing may round what the source held.
  // What is read back from it must then come through unchanged.
  EXPECT_EQ(written[1], written[2]);
  // Two empty files would also be equal.
  EXPECT_FALSE(written[1].empty());
}

TEST(Round_Trip, FreeOnNeutronDat) {
  Round_Trip(
      fixture::Data("neutron.dat"), std::nullopt,
      [](const std::string& f, Diffraction_Pattern& p) { Write_Pattern_Free(f, p); },
      [](const std::string& f, Diffraction_Pattern& p) { Read_Diffraction_Pattern(f, p); });
  // The title after the range comes back without the separating blanks.
  const fixture::Scratch scratch;
  Diffraction_Pattern p, q;
  Read_Diffraction_Pattern(fixture::Data("neutron.dat"), p);
  Write_Pattern_Free(scratch.File("a.dat"), p);
  Read_Diffraction_Pattern(scratch.File("a.dat"), q);
  EXPECT_EQ(q.title, p.title);
  // Exact equality needs whole counts in the source, since this layout rounds each count.
  EXPECT_EQ(q.y, p.y);
}

TEST(Round_Trip, XYSigma) {
  Round_Trip(
      fixture::Data("columns.dat"), "XYSIGMA",
      [](const std::string& f, Diffraction_Pattern& p) { Write_Pattern_XYSigma(f, p); },
      [](const std::string& f, Diffraction_Pattern& p) { Read_Diffraction_Pattern(f, p, "XYSIGMA"); });
}

TEST(Round_Trip, CountsWithMonitorSigmasAndRange) {
  Round_Trip(
      fixture::Data("neutron.dat"), std::nullopt,
      [](const std::string& f, Diffraction_Pattern& p) {
        // Set before each write, the first included, so the files compared share one
        // normalisation.
        p.norm_monitor = 1.0e5f;
        Write_Pattern_Counts_Monitor(f, p, std::nullopt, 20.0f, 120.0f, true);
      },
      [](const std::string& f, Diffraction_Pattern& p) { Read_Diffraction_Pattern(f, p, "LBL"); });
  const fixture::Scratch scratch;
  Diffraction_Pattern p, q;
  Read_Diffraction_Pattern(fixture::Data("neutron.dat"), p);
  p.norm_monitor = 1.0e5f;
  // The two monitors differ, so a reader or writer that swapped them would be caught.
  p.monitor = 2.5e4f;
  Write_Pattern_Counts_Monitor(scratch.File("m.dat"), p, std::nullopt, 20.0f, 120.0f, true);
  Read_Diffraction_Pattern(scratch.File("m.dat"), q, "LBL");
  ASSERT_FALSE(Err_Pattern) << Err_Pattern_Mess;
  EXPECT_EQ(q.norm_monitor, 1.0e5f);
  EXPECT_EQ(q.monitor, 2.5e4f);
  // From 20 to 120 in steps of 0.05, both ends included: 100 / 0.05 + 1.
  EXPECT_EQ(q.n_points, 2001);
  EXPECT_EQ(q.x_min, 20.0f);
}

}  // namespace
}  // namespace vdl::patterns
