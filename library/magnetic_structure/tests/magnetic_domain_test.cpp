#include <gtest/gtest.h>

#include "vdl/magnetic_structure/magnetic_structure.hpp"

namespace ms = vdl::magnetic_structure;

// A fresh record is one domain, the identity with the whole population; the
// other 23 are empty.
TEST(Magnetic_Domain, FreshRecordIsOneIdentityDomain) {
  ms::Magnetic_Domain d;
  EXPECT_EQ(d.n_domains, 1);
  EXPECT_FALSE(d.chirality || d.xyz_matrices || d.twin_domains);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(d.domain_matrix[0][i][j], i == j ? 1 : 0);
      EXPECT_EQ(d.domain_matrix[23][i][j], 0);
    }
  EXPECT_EQ(d.population[0][0], 1.0f);
  EXPECT_EQ(d.population[0][1], 0.0f);
  EXPECT_EQ(d.population[1][0], 0.0f);
  EXPECT_TRUE(d.domain_label[0][0].empty());
}
