// The listings of the refined parameters at the end of a run; expected
// lines from gfortran (tools/pcr_writer/gfortran_lines.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/records/records.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "writer_fixture.hpp"

namespace {

// Runs write with unit 7 open on a scratch file and returns the lines it left there. The writers
// passed in take no arguments, so their output has to go to unit 7 to be seen here; a writer that
// prints nothing gives an empty vector.
std::vector<std::string> Listing_Of(const std::function<void()>& write) {
  // The process id keeps test processes running at the same time off each other's file.
  const std::string file = ::testing::TempDir() + std::to_string(::getpid()) + "_final_listing.txt";
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  records::Open(7, file, o);
  write();
  // Closed before the file is read back, so that buffered lines are on disk.
  records::Close(7);
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  std::remove(file.c_str());
  return lines;
}

// Three parameters: 1 and 2 correlated by +50.5% (listed as 51%), 1 and 3 by
// +50.4% (not listed), 2 and 3 by -95% (negative, not listed).
void Three_Parameters() {
  qd::Deallocate_Refinement_Arrays();
  qd::Allocate_Refinement_Arrays();
  qd::Arr.NPAR_Varied = 3;
  const float m[3][3] = {{200.0f, 101.0f, 100.8f}, {101.0f, 200.0f, -190.0f}, {100.8f, -190.0f, 200.0f}};
  // RJAC counts from 1 and m from 0, hence the offsets.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) qd::Arr.RJAC(i, j) = m[i - 1][j - 1];
  qd::Arr.VX(1) = 0.00125f;
  qd::Arr.NAMPAR(1) = "Scale1";
  qd::Arr.NAMPAR(2) = "Zero_1";
  qd::Arr.NAMPAR(3) = "Biso_Pb";
  qd::Arr.VALX(1) = 1.52345f;
  qd::Arr.SVALX(1) = 0.00123f;
}

TEST(FinalListing, MatrixCorrelationsAndFinalValues) {
  Three_Parameters();
  qd::Pcr.MAT = 3;
  qd::Pcr.ICRYG = 0;
  const std::vector<std::string> g = fixture::Gfortran_Lines("matrix_listing");
  ASSERT_EQ(g.size(), 3u);
  const std::vector<std::string> matrix = Listing_Of(qd::pcr_writer::Write_Matrix_Listing);
  // Eleven lines make matrix[10] the last one, so a second correlated pair would fail here.
  ASSERT_EQ(matrix.size(), 11u);
  EXPECT_EQ(matrix[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
  EXPECT_EQ(matrix[3], g[0]);
  EXPECT_EQ(matrix[4], g[1]);
  EXPECT_EQ(matrix[9], " => Parameters with Correlation greater that 50% ==>");
  EXPECT_EQ(matrix[10], g[2]);

  qd::Pcr.MAT = 1;
  EXPECT_EQ(Listing_Of(qd::pcr_writer::Write_Matrix_Listing).size(), 4u);  // correlations only
  // A single parameter has no pair to correlate, and MAT is still 1, so nothing is printed.
  qd::Arr.NPAR_Varied = 1;
  EXPECT_TRUE(Listing_Of(qd::pcr_writer::Write_Matrix_Listing).empty());

  // NPAR_Varied is still 1 here, so last[5], the closing line, is the one for Scale1.
  const std::vector<std::string> last = Listing_Of(qd::pcr_writer::Write_Final_Listing);
  ASSERT_EQ(last.size(), 6u);
  EXPECT_EQ(last[1], "     " + std::string(65, '-'));
  EXPECT_EQ(last[2], "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  EXPECT_EQ(last[5], fixture::Gfortran_Lines("final_listing").at(0));
  // With ICRYG 3 the rule grows from 65 to 87 dashes.
  qd::Pcr.ICRYG = 3;
  EXPECT_EQ(Listing_Of(qd::pcr_writer::Write_Final_Listing)[1], "     " + std::string(87, '-'));
  // The run state is global and outlives this test.
  qd::Pcr.ICRYG = 0;
}

}  // namespace
