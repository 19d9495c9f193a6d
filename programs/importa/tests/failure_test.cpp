// A resolution file that is not there is refused before a control file
// names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Importa_Failures, EachIsSaidAndEndsInError) {
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, QS_TEST_DATA,
                                {
                                    {"missing resolution file",
                                     {"TiO2_rutile.cif"},
                                     {},
                                     {},
                                     {"TiO2_rutile.cif", "1", "nosuch.irf"},
                                     1,
                                     "the resolution file nosuch.irf does not exist",
                                     {"TiO2_rutile.pcr"}},
                                });
}
