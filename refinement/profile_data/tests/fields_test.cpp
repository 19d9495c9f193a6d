// The numbers of the data files as their authors may write them, in each
// layout the run reads: a field written "1,5", "abc", "?", nan or infinity
// stops the run naming the file and the line, a "+" before it reads as
// without, and the file saved with a byte-order mark and Windows line ends
// reads as the plain one.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/testing/field_table.hpp"
#include "run_fixture.hpp"

using namespace qd::profile_data;
using namespace fixture;

namespace {

std::string Exactly(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

class Fields_Test : public fixture::Run_Test {
 protected:
  // What the run made of the data file d1 with the extension in the
  // layout: its range and points, or "" with the screen in message when it
  // stopped.
  static std::string Read(int32_t instr, const std::string& ext, const std::string& text, std::string& message) {
    Make_Run(1, 200);
    msg::Start_Recording();
    qd::Pcr_Pat(1).INSTR = instr;
    qd::Pcr_Pat(1).Data_Ext = ext;
    Write_File("d1" + ext, text);
    message.clear();
    try {
      if (Read_Profile_Data(1) != Read_Status::Read) {
        message = msg::Recorded().screen;
        records::Close_All();
        return std::string();
      }
    } catch (const msg::Recorded_Stop&) {
      message = msg::Recorded().screen;
      records::Close_All();
      return std::string();
    }
    records::Close_All();
    const qd::Pattern_Params& pat = qd::Pattern(1);
    const int32_t n = qd::Dim.NPTS[0];
    std::string d = std::to_string(n) + " " + Exactly(pat.Thmin) + " " + Exactly(pat.Step) + " " +
                    Exactly(pat.Thmax) + " " + Exactly(pat.TSAMP) + "\n";
    for (int32_t i = 1; i <= n; ++i)
      d += Exactly(qd::Arr.TXV(i, 1)) + " " + Exactly(qd::Arr.Y(i, 1)) + " " + Exactly(qd::Arr.VAR(i, 1)) + "\n";
    return d;
  }

  static void Expect_Fields(int32_t instr, const std::string& ext, const std::string& text,
                            const std::vector<std::pair<int, int>>& fields) {
    SCOPED_TRACE("layout " + std::to_string(instr) + " " + ext);
    fixture::Expect_Read_Fields(text, fields, [&](const std::string& t, std::string& message) {
      return Read(instr, ext, t, message);
    });
  }
};

TEST_F(Fields_Test, FreeFormat) {
  Expect_Fields(0, ".dat",
                "! TSAMP 295\n10.0 0.5 15.0 a title\n  12   14  16  18\n  20   22  24  26\n  28   30  32\n",
                {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 2}, {5, 3}});
  Expect_Fields(0, ".dat", "BANK 1 12 2 CONS" + std::string(30, ' ') + "1000.0 2.0 0 0 STD\n1 2 3 4 5 6\n7 8 9 10 11 12\n",
                {{1, 2}, {1, 3}, {1, 6}, {1, 7}, {2, 4}, {3, 6}});
}

TEST_F(Fields_Test, XYSigma) {
  Expect_Fields(10, ".dat",
                "XYDATA\nTITLE columns\nCOND: none\nFILE: xy.dat\nTEMP 295.5\n"
                "INTER 1.0 2.0 0 0.0\n10.0 100.0 10.0\n10.5 120.0 11.0\n11.0 90.0 9.5\n",
                {{5, 2}, {6, 2}, {6, 3}, {7, 3}, {8, 1}, {8, 2}, {9, 3}});
  // The first line that opens with two numbers is the first point: one
  // that does not is the heading's.
  Expect_Fields(10, ".dat", "plain\n2\n3\n4\n5\n6\n10.0 100.0\n10.5 120.0\n11.0 90.0\n", {{8, 1}, {8, 2}, {9, 2}});
}

}  // namespace
