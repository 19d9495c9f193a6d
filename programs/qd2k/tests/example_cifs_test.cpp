// Every CIF that qd2k writes for the examples (Rpa -1, nothing refined; and
// the PbSO4 example with its distances) is one a CIF program reads: its
// first line that is not a comment is a data_ line, a report of one phase
// is one data block (a structure reader takes no other; a report of several
// phases has one block for each), and its R factors are fractions. The
// committed fixture holds what python3-gemmi and python3-pycifrw found in
// the files of the same runs (tools/qd2k/example_cifs_readback.py): this
// test finds the same files, blocks, sites and R factors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "example_runs.hpp"
#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using example_runs::Control;
using qd2k_job::Bytes;

// What the outside readers found in one CIF.
struct Found {
  int blocks = 0, pycifrw = 0, fractions = 0, r_items = 0;
  std::string first, structure;
};

// Fixture lines by example control file and CIF name.
std::map<std::string, std::map<std::string, Found>> Readback() {
  std::map<std::string, std::map<std::string, Found>> v;
  std::ifstream in(std::string(QS_TEST_DATA) + "/example_cifs_readback.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("cif ", 0) != 0) continue;
    std::istringstream w(line);
    std::string key, example, file, k1, k2, k3, k4, k5, of;
    Found f;
    w >> key >> example >> file >> k1 >> f.blocks >> k2 >> f.first >> k3 >> f.structure >> k4 >> f.pycifrw >>
        k5 >> f.fractions >> of >> f.r_items;
    v[example][file] = f;
  }
  return v;
}

// The CIF as this test reads it: its data blocks, first line that is not a
// comment, rows of its atom-site loop, and its R-factor items with values.
struct Read {
  int blocks = 0;
  std::vector<int> sites;  // per block with an atom-site loop
  std::string first = "none";
  std::vector<std::pair<std::string, double>> r_items;
};

Read Read_Cif(const std::string& text) {
  Read r;
  const std::regex r_item(R"(^_(refine_ls_w?R_|pd_proc_ls_prof_c?w?R_)\S*\s+([-+0-9.]+))");
  bool in_sites = false, header = false;
  for (const std::string& raw : qd2k_job::Lines(text)) {
    std::string l = raw;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::size_t b = l.find_first_not_of(' ');
    if (b == std::string::npos || l[b] == '#') continue;
    const std::string s = l.substr(b);
    if (r.first == "none") r.first = s.rfind("data_", 0) == 0 ? "data_" : "other";
    if (s.rfind("data_", 0) == 0) ++r.blocks;
    std::smatch m;
    if (std::regex_search(s, m, r_item)) r.r_items.emplace_back(s.substr(0, s.find(' ')), std::stod(m[2]));
    if (s.rfind("loop_", 0) == 0) {
      in_sites = false;
      header = true;
      continue;
    }
    if (header && s[0] == '_') {
      if (s.rfind("_atom_site_fract_x", 0) == 0) {
        in_sites = true;
        r.sites.push_back(0);
      }
      continue;
    }
    header = false;
    if (s[0] == '_' || s.rfind("data_", 0) == 0) {
      in_sites = false;
      continue;
    }
    if (in_sites) ++r.sites.back();
  }
  return r;
}

// The structure column of the fixture for what this test read: the sites of
// each block, joined by "+", or "-" without atoms.
std::string Sites(const Read& r) {
  if (r.sites.empty()) return "-";
  std::string s;
  for (const int n : r.sites) s += (s.empty() ? "" : "+") + std::to_string(n);
  return s;
}

// The CIFs of the run in dir against what the outside readers found in
// those of the same run (example: the fixture's name of the run).
void Expect_Readable(const fs::path& dir, const std::string& example) {
  const auto readback = Readback();
  ASSERT_FALSE(readback.empty());
  const auto want_it = readback.find(example);
  std::set<std::string> written, expected;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".cif") written.insert(f.path().filename().string());
  if (want_it != readback.end())
    for (const auto& [file, found] : want_it->second) expected.insert(file);
  ASSERT_EQ(written, expected);
  for (const std::string& file : written) {
    SCOPED_TRACE(file);
    const Found& want = want_it->second.at(file);
    const Read got = Read_Cif(Bytes(dir / file));
    EXPECT_EQ(got.first, "data_");
    EXPECT_EQ(want.first, "data_");
    EXPECT_EQ(got.blocks, want.blocks);
    EXPECT_EQ(got.blocks, want.pycifrw);
    // A report of one phase is one block, which gemmi's structure reader
    // took with the sites the file lists; one of several phases has a
    // block of its sites for each.
    EXPECT_EQ(Sites(got), want.structure);
    if (got.sites.size() == 1) {
      EXPECT_EQ(got.blocks, 1);
    }
    EXPECT_EQ(static_cast<int>(got.r_items.size()), want.r_items);
    EXPECT_EQ(want.fractions, want.r_items);
    for (const auto& [name, value] : got.r_items) EXPECT_LT(value, 1.0) << name;
  }
}

std::string Cif_Control(const Control& c) {
  return example_runs::Set_Flag(
      example_runs::Short_Search(example_runs::Nothing_Refined(Bytes(example_runs::Source / c.pcr))), "Rpa",
      -1);
}

class Example_Cifs : public ::testing::TestWithParam<Control> {};

TEST_P(Example_Cifs, AreReadAsCifProgramsReadThem) {
  const Control& c = GetParam();
  const fs::path dir = example_runs::Folder_For(c, "qd2k_cifs_");
  ASSERT_EQ(example_runs::Run_Job(dir, Cif_Control(c)), 0) << Bytes(dir / "qd2k.screen");
  Expect_Readable(dir, c.pcr);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Every_Example, Example_Cifs, ::testing::ValuesIn(example_runs::Controls(false)),
                         [](const ::testing::TestParamInfo<Control>& i) {
                           return example_runs::Name_Of(i.param);
                         });

// The PbSO4 example with its distances and angles adds the distance CIF,
// which opens with its data block too.
TEST(Example_Cifs_Distances, DistanceCifIsOneDataBlock) {
  const Control c{"examples/pbso4/pbso4.pcr", "examples/pbso4", {}};
  const fs::path dir = example_runs::Folder_For(c, "qd2k_cifs_");
  std::string pcr = Cif_Control(c);
  qd2k_job::Add_Distances(pcr);
  ASSERT_EQ(example_runs::Run_Job(dir, pcr), 0) << Bytes(dir / "qd2k.screen");
  ASSERT_TRUE(fs::exists(dir / "job_1_dis.cif"));
  Expect_Readable(dir, c.pcr + "+distances");
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
