// A calculation file without atoms or with an unknown species ends the
// session in error, said on the screen as well as in its box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

namespace {

// The example's script of acts on another calculation file.
std::string Script_For(const std::string& file) {
  std::string s = fixture::File_Bytes(std::filesystem::path(QS_SOURCE_DIR) /
                                      "examples/simugram/calculate.txt");
  const std::string name = "SrTiO3_Template.vdf";
  s.replace(s.find(name), name.size(), file);
  return s;
}

std::string Unknown_Species() {
  std::string s = fixture::File_Bytes(std::filesystem::path(QS_SOURCE_DIR) /
                                      "examples/simugram/SrTiO3_Template.vdf");
  const std::string sr = "Atom   Sr   Sr ";
  s.replace(s.find(sr), sr.size(), "Atom   Sr   Sq ");
  return s;
}

}  // namespace

TEST(Simugram_Failures, EachIsSaidAndEndsInError) {
  // No plotter to start when a pattern is calculated.
  const fixture::Scoped_Variable no_path("PATH", "/nonexistent");
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, std::filesystem::path(QS_SOURCE_DIR) / "examples/simugram",
                                {
                                    {"empty file",
                                     {},
                                     {{"empty.vdf", ""}, {"acts.txt", Script_For("empty.vdf")}},
                                     {},
                                     {"-scripted", "-script=acts.txt"},
                                     1,
                                     "empty.vdf contains nothing",
                                     {"empty_simugram.dat"}},
                                    {"unknown species",
                                     {},
                                     {{"sq.vdf", Unknown_Species()}, {"acts.txt", Script_For("sq.vdf")}},
                                     {},
                                     {"-scripted", "-script=acts.txt"},
                                     1,
                                     "Species SQ   was not found",
                                     {"sq_simugram.dat"}},
                                });
}
