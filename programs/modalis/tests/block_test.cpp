// The block of lines that modalis writes for a control file, pasted into
// the MnO control file in place of its basis-function lines, is read by the
// refinement program's reader with the same basis vectors, real and
// imaginary parts, for each irrep of the Mn site.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, not an error: an empty template then fails
// the ASSERT_GT on its line indices, an empty mno.qd the count of blocks at the end.
std::vector<std::string> Lines_Of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

// Drops the four-character tag (BASR or BASI) and reads up to the first word that is not a number.
// The line must hold at least four characters, or substr throws.
std::vector<float> Numbers(const std::string& line) {
  std::istringstream s(line.substr(4));
  std::vector<float> v;
  float x = 0;
  while (s >> x) v.push_back(x);
  return v;
}

class Block_Test : public fixture::Program_Test {
 protected:
  Block_Test() : Program_Test(QS_PROGRAM_PATH, QS_TEST_DATA) {}
};

TEST_F(Block_Test, PastedBlockReadsWithTheSameBasisVectors) {
  std::string screen;
  ASSERT_EQ(Run({"mno"}, screen), 0) << screen;
  const std::vector<std::string> qd = Lines_Of(dir / "mno.qd");
  const std::vector<std::string> tpl = Lines_Of(dir / "mno_template.pcr");
  std::size_t first_tpl = 0, last_tpl = 0;
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (tpl[i].rfind("F -1", 0) == 0) first_tpl = i;
    if (tpl[i].rfind("BASR", 0) == 0) last_tpl = i;
  }
  // Fails too when the template has no BASR line, since last_tpl then stays 0.
  ASSERT_GT(last_tpl, first_tpl);
  int blocks = 0;
  for (std::size_t i = 0; i < qd.size(); ++i) {
    if (qd[i].find("Block-of-lines for PCR start") == std::string::npos) continue;
    std::vector<std::string> block;
    for (std::size_t j = i + 1; j < qd.size() && qd[j].find("End-of-block") == std::string::npos; ++j)
      block.push_back(qd[j]);
    std::string text;
    // Template lines first_tpl to last_tpl, both included, give way to the block; those before and
    // after are kept.
    for (std::size_t j = 0; j < first_tpl; ++j) text += tpl[j] + "\n";
    for (const std::string& l : block) text += l + "\n";
    for (std::size_t j = last_tpl + 1; j < tpl.size(); ++j) text += tpl[j] + "\n";
    const fs::path work = dir / ("read" + std::to_string(blocks));
    fs::create_directories(work);
    const fs::path here = fs::current_path();
    fs::current_path(work);
    // The temporary stream closes at the end of its statement, so the file is on disk before the
    // reader runs.
    std::ofstream("mno.dat") << "";
    std::ofstream("job.pcr") << text;
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.File_Names[1] = "mno";
    qd::Pcr_Pat(1).Data_Ext = ".dat";
    qd::pcr_reader::Read_Pcr("job.pcr");
    (void)records::Close(1);
    // Restored ahead of the next ASSERT, which on failure returns from the test at once and would
    // leave the process in the work folder.
    fs::current_path(here);
    ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << text;
    // A later BASR or BASI line replaces an earlier one, so the last of each is compared.
    std::vector<float> re, im;
    for (const std::string& l : block) {
      if (l.rfind("BASR", 0) == 0) re = Numbers(l);
      if (l.rfind("BASI", 0) == 0) im = Numbers(l);
    }
    ASSERT_EQ(re.size() % 3, 0u);
    const int32_t nb = static_cast<int32_t>(re.size() / 3);
    ASSERT_EQ(qd::Phase(2).N_Bas, nb);
    for (int32_t b = 1; b <= nb; ++b)
      for (std::size_t a = 0; a < 3; ++a) {
        // Vectors count from 1 in the index but lie flat from 0 in re: b = 2, a = 1 is re[4].
        EXPECT_NEAR(qd::Basr[qd::Basis_Index(1, b, 1)][a], re[3 * static_cast<std::size_t>(b - 1) + a], 1e-4);
        EXPECT_NEAR(qd::Basi[qd::Basis_Index(1, b, 1)][a], im[3 * static_cast<std::size_t>(b - 1) + a], 1e-4);
      }
    ++blocks;
  }
  // Without this count a listing with no block would pass, the loop having compared nothing.
  EXPECT_EQ(blocks, 2);
}

}  // namespace
