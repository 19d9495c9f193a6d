// Limits of a vary request the wrong way round (low above high, and the
// periodic range of a position run backwards) hold no value: refused
// naming the file, the line and the atom, never searched outside them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/edit_table.hpp"

TEST(Thermion_Values, LimitsTheWrongWayRoundAreRefused) {
  const std::string line = "pbso4.vdf, line 12: vary xyz Pb ";
  fixture::Expect_Edits_Refused(QS_PROGRAM_PATH,
                                std::filesystem::path(QS_SOURCE_DIR) / "examples/pbso4_thermion", {"pbso4"},
                                {
                                    {"O3 from 1 to 0",
                                     "pbso4.vdf",
                                     "O3 0 1 0.1 1",
                                     "O3 1 0 0.1 1",
                                     {line, "the limits of O3, '1' and '0', are the wrong way round"}},
                                    {"O3 from 1000000 to 1",
                                     "pbso4.vdf",
                                     "O3 0 1 0.1 1",
                                     "O3 1000000 1 0.1 1",
                                     {line, "the limits of O3, '1000000' and '1', are the wrong way round"}},
                                    {"periodic Pb from 1 to 0",
                                     "pbso4.vdf",
                                     "Pb 0 1 0.1 1",
                                     "Pb 1 0 0.1 1",
                                     {line, "the limits of Pb, '1' and '0', are the wrong way round"}},
                                    {"periodic O3 from 0.6 to 0.4",
                                     "pbso4.vdf",
                                     "O3 0 1 0.1 1",
                                     "O3 0.6 0.4 0.05 1",
                                     {line, "the limits of O3, '0.6' and '0.4', are the wrong way round"}},
                                });
}
