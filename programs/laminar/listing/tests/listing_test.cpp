// Random layer sequences (strict alternation, a fixed run that cannot follow
// moved down, a failed draw), the overlap check's reports, and the numbered
// result names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "laminar/kernel/model.hpp"
#include "laminar/listing/listing.hpp"

namespace {

namespace lk = laminar::kernel;
namespace ll = laminar::listing;

void Two_Types(double a11, double a12, double a21, double a22, float count) {
  lk::Reset_Model();
  lk::layer.n_layers = 2;
  lk::layer.existence_prob = {1.0, 0.0};
  lk::stacking.alpha[0] = {a11, a12};
  lk::stacking.alpha[1] = {a21, a22};
  lk::stacking.l_cnt = count;
  setenv("LAMINAR_SEED", "5", 1);
}

TEST(Sequences, DrawsFollowTheStackingProbabilities) {
  Two_Types(0.0, 1.0, 1.0, 0.0, 7.5);  // strict alternation, 8 layers
  ASSERT_TRUE(ll::GETLAY());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lk::stacking.layer_sequence[i], i % 2 + 1) << i;
  EXPECT_EQ(lk::stacking.layer_sequence[8], 0);
  // A second call keeps the complete sequence.
  ASSERT_TRUE(ll::GETLAY());
  EXPECT_EQ(lk::stacking.layer_sequence[7], 2);
  // Layer 2 cannot follow layer 1: the fixed run 2 2 at positions 5-6 after
  // a drawn 1 moves down by one, and position 6 is drawn after it.
  Two_Types(1.0, 0.0, 0.5, 0.5, 8.0);
  lk::stacking.layer_sequence[4] = lk::stacking.layer_sequence[5] = 2;
  ASSERT_TRUE(ll::GETLAY());
  EXPECT_EQ(lk::stacking.layer_sequence[2], 1);
  EXPECT_EQ(lk::stacking.layer_sequence[3], 2);
  EXPECT_EQ(lk::stacking.layer_sequence[4], 2);
  EXPECT_NE(lk::stacking.layer_sequence[5], 0);
  // Weights that add up to less than the draw fail with the position.
  Two_Types(0.0, 0.0, 0.0, 0.0, 4.0);
  EXPECT_FALSE(ll::GETLAY());
}

TEST(Overlap, ReportsAtomsOnEachOtherAndLayersReachingIn) {
  lk::Reset_Model();
  auto& L = lk::layer;
  L.n_layers = L.n_unique_layers = 1;
  L.layer_equiv = {1};
  L.cell_a = L.cell_b = 3.0;
  L.cell_c = 10.0;
  L.layer_n_atoms[0] = 2;
  L.atom_name[0] = {"A", "B"};
  L.atom_pos[0][0] = {0.999995, 0.5, 0.1};
  L.atom_pos[0][1] = {0.0, 0.5, 0.1};
  L.Occ[0][0] = 0.6;
  L.Occ[0][1] = 0.5;
  testing::internal::CaptureStdout();
  ll::Check_Layer_Atom_Overlap();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Their combined occupancy is   1.1000"), std::string::npos) << out;
  EXPECT_EQ(out.find("No overlap"), std::string::npos);
  L.Occ[0][0] = 0.5;
  testing::internal::CaptureStdout();
  ll::Check_Layer_Atom_Overlap();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" => No overlap of atoms has been detected"), std::string::npos) << out;
}

TEST(Names, NumberedUnlessReplaced) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qs_laminar_names_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "quartz").string();
  EXPECT_EQ(ll::Get_New_File_Name(base + ".lmnr", ".out", false), base + "1.out");
  std::ofstream(base + "1.out") << "x";
  std::ofstream(base + "2.out") << "x";
  EXPECT_EQ(ll::Get_New_File_Name(base, ".out", false), base + "3.out");
  EXPECT_EQ(ll::Get_New_File_Name(base, ".out", true), base + ".out");
  EXPECT_EQ(ll::Get_New_File_Name("a.b.lmnr", ".out", true), "a.b.out");
  std::filesystem::remove_all(dir);
}

}  // namespace
