// A value whose code is 0 comes back in the rewritten control file as it
// was typed, on every line whose layout writes fewer decimals than the
// user gave (the time-of-flight lines write three) or where the field
// would join the number before it; the rewritten file reads back. Each
// case is one fixed value of an example's control file given with more
// decimals, run for one cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;
using qd2k_job::Words;

struct Fixed_Case {
  const char* name;
  const char* example;  // folder under examples/, its control file of the same name
  const char* data;     // the data file on the command line, or none
  const char* from;     // the text of the example
  const char* to;       // the same with the fixed value as the case gives it
  const char* word;     // the value's word in the header line over it
  const char* back;     // what the rewritten file holds
};

// The text under the word of the last header line holding it, by the
// header's words (the values' line has one per word).
std::string Value_Under(const std::string& pcr, const std::string& word) {
  const std::vector<std::string> lines = Lines(pcr);
  std::string found;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '!') continue;
    std::vector<std::string> head = Words(lines[i].substr(1));
    for (std::size_t k = 0; k < head.size(); ++k) {
      if (head[k] != word) continue;
      const std::vector<std::string> values = Words(lines[i + 1]);
      found = k < values.size() ? values[k] : "(no value)";
    }
  }
  return found;
}

void PrintTo(const Fixed_Case& c, std::ostream* os) { *os << c.name; }

class Fixed_Values : public ::testing::TestWithParam<Fixed_Case> {};

TEST_P(Fixed_Values, ComeBackAsTypedAndReadBack) {
  const Fixed_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-fixed-values-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples" / c.example;
  for (const auto& entry : fs::directory_iterator(example))
    if (entry.path().extension() != ".pcr" && entry.path().extension() != ".md")
      fs::copy_file(entry.path(), dir / entry.path().filename());
  std::string pcr = Bytes(example / (std::string(c.example) + ".pcr"));
  // One cycle: the count that opens the line under !NCY.
  const std::size_t header = pcr.find("\n!NCY");
  ASSERT_NE(header, std::string::npos);
  pcr.replace(pcr.find('\n', header + 1) + 1, 3, "  1");
  Replace(pcr, c.from, c.to);
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  const std::string args = std::string("job ") + c.data;
  ASSERT_EQ(qd2k_job::Run(dir, args), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_EQ(Value_Under(Bytes(dir / "job.pcr"), c.word), c.back);
  EXPECT_EQ(qd2k_job::Run(dir, args), 0) << Bytes(dir / "qd2k.screen");
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Fixed_Values,
    ::testing::Values(
        // The time-of-flight instrument line: Dtt1 and the bank's angle.
        Fixed_Case{"Tof_Dtt1", "pbso4_tof", "", "  5.00000   11.0 4800.0000   0.0",
                   "  5.00000   11.0 4800.1234   0.0", "Dtt1", "4800.1234"},
        Fixed_Case{"Tof_Bank_Angle", "pbso4_tof", "", " 145.00000    0.00   0", " 145.12345    0.00   0",
                   "2ThetaBank", "145.12345"},
        // The time-of-flight peak-shape line.
        Fixed_Case{"Tof_Sig0", "pbso4_tof", "", "  36.000000   2.000000", "  36.000000   2.345678", "Sig-0",
                   "2.345678"},
        // A value that fills its columns after a number: one more blank,
        // one decimal fewer.
        Fixed_Case{"Str3_Filling_Its_Columns", "pbso4", "neutron.dat", "   0.00000   0.00000       0\n",
                   "   0.00000 1234.56789       0\n", "Str3", "1234.5679"}),
    [](const ::testing::TestParamInfo<Fixed_Case>& p) { return std::string(p.param.name); });

}  // namespace
