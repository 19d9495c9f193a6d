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

// A vary line given twice, a starting temperature at the edge of the reals
// and the first two values of ALGOR_T in the other order: each refused
// naming the file, the line and the field.
TEST(Thermion_Values, RepeatsAndValuesThatGiveNoAnnealingAreRefused) {
  const std::string vary = "vary xyz Pb 0 1 0.1 1 S 0 1 0.1 1 O1 0 1 0.1 1 O2 0 1 0.1 1 O3 0 1 0.1 1";
  fixture::Expect_Edits_Refused(
      QS_PROGRAM_PATH, std::filesystem::path(QS_SOURCE_DIR) / "examples/pbso4_thermion", {"pbso4"},
      {
          {"vary line twice",
           "pbso4.vdf",
           vary,
           vary + "\nvary xyz Pb 1 1 0.1 1 S 0 1 0.1 1 O1 0 1 0.1 1 O2 0 1 0.1 1 O3 0 1 0.1 1",
           {"line 13: VARY xyz Pb S O1 O2 O3 stands twice (line 12 gives it already)", "pbso4.vdf"}},
          {"starting temperature 1e-38",
           "pbso4.vdf",
           "TemParM  20.0",
           "TemParM  1e-38",
           {"pbso4.vdf, line 19: field 1 of TEMPARM, '1e-38', the starting temperature (T_ini)"}},
          {"ALGOR_T in the other order",
           "pbso4.vdf",
           "Algor_T  0  1",
           "Algor_T  1  0",
           {"pbso4.vdf, line 20: field 2 of ALGOR_T, '0', the number of configurations (num_conf)"}},
      });
}
