// The dimensions block at the end of the listing: the standard run
// dimensions, the fixed limits, and a memory count too wide for its field.
#include "qd/final_output/final_output.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"

using namespace fixture;

namespace {

class Dimensions_Report_Test : public Run_Test {};

// Unit 7 is closed before the file is read back, so that the text compared is the whole report.
// Status Replace lets a second call start from an empty file. The checks are EXPECT because
// gtest's ASSERT macros need a function returning void.
std::string Report() {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  EXPECT_EQ(records::Open(7, "job.out", o), 0);
  qd::final_output::Write_Dimensions_Report(7);
  EXPECT_EQ(records::Close(7), 0);
  return Bytes("job.out");
}

TEST_F(Dimensions_Report_Test, StandardDimensionsAndFixedLimits) {
  // The expected text spells these limits as literals (70000, 20000, 2024), so changing one of
  // those constants fails here.
  qd::Dim.MaxPOINT = qd::Std_MaxPOINT;
  qd::Dim.MaxREFLX = qd::Std_MaxREFLX;
  qd::Dim.MaxPARAM = qd::Std_MaxPARAM;
  qd::Dim.MaxOVERL = qd::Std_MaxOVERL;
  // Nine digits, exactly filling the count's field.
  qd::Arr.Allocated_Bytes = 123456789;
  const std::string d66 = " " + std::string(66, '-') + "\n", d58 = " " + std::string(58, '-') + "\n";
  const std::string text = Report();
  const std::string head = "\n" + d66 + " => Number of bytes for floating point variables: 4\n" +
                           " => Dimensions of dynamic allocated arrays in this run of Quandrel:\n" + d66 +
                           "\n => Total approximate array memory (dynamic + static): 123456789 bytes\n\n" +
                           "    MaxPOINT=    70000 Max.num. of points(+int. Inten.)/diffraction pattern" +
                           std::string(7, ' ') + "\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Each entry is searched for on its own, so their order is not checked; the MaxOVERL entry also
  // ties the blank line, the short rule and the heading of the fixed limits to its end.
  for (const std::string& line :
       {"    MaxREFLT=    20000 Max.num. of reflections/diffraction pattern" + std::string(15, ' ') + "\n",
        "    MaxOVERL=     2024 Max.num. of overlapping reflections" + std::string(23, ' ') + "\n\n" + d58 +
            " => Number of bytes for floating point arrays: 4\n",
        "    NATS    =      830 Max.num. of atoms (all kind) in asymmetric unit" + std::string(12, ' ') +
            "\n",
        std::string(
            "    N_EQ    =      384 Max.num. of user-supplied symmetry operators/propagation vectors\n"),
        "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs" +
            std::string(3, ' ') + "\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // 82 characters and the newline: nothing may follow the NSOL line.
  EXPECT_EQ(text.substr(text.size() - 83),
            "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   \n");
  // The line total catches an added or dropped line that the searches above would miss.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 38);

  // Ten digits no longer fit the nine columns, which fill with asterisks as in a Fortran integer
  // field.
  qd::Arr.Allocated_Bytes = 1000000000;
  EXPECT_NE(Report().find("(dynamic + static): ********* bytes\n"), std::string::npos);
}

}  // namespace
