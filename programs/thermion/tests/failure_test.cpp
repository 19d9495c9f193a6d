// Runs that cannot go on say why and end in error: a closed keyboard at the
// prompt, and a CIF its owner made read-only, which is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Thermion_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/pbso4_thermion";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"closed keyboard", {}, {}, {}, {}, 1, "the input ended before one was given"},
                                    {"protected CIF",
                                     {"pbso4.vdf", "pbso4.hkl"},
                                     {{"pbso4_gen.cif", "mine\n"}},
                                     {"pbso4_gen.cif"},
                                     {"pbso4"},
                                     1,
                                     "pbso4_gen.cif cannot be written: permission denied"},
                                });
}
