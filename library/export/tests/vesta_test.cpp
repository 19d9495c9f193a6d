/*
 * Checks the scene records as text, first for a scene with only a title and a structure file, then
 * for the same scene with every optional part filled in. The first list is compared whole; the
 * second is checked by its length and by the lines that change, so the positions used there depend
 * on the order of the fixed lines.
 */
#include "vdl/export/vesta.hpp"

#include <gtest/gtest.h>

namespace ex = vdl::exports;

namespace {

TEST(VestaScene, FixedLinesAroundTheStructureBoxAndBonds) {
  ex::Vesta_Scene scene;
  scene.title = "PbSO4";
  scene.structure_file = "pbso4_gen.cif";
  std::vector<std::string> lines = ex::Vesta_Scene_Lines(scene);
  const std::vector<std::string> plain = {"#VESTA_FORMAT_VERSION 3.1.9",
                                          " ",
                                          " ",
                                          "CRYSTAL",
                                          "TITLE",
                                          "  PbSO4",
                                          " ",
                                          "IMPORT_STRUCTURE",
                                          "pbso4_gen.cif",
                                          " ",
                                          " ",
                                          "BOUND",
                                          "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ",
                                          "  0   0   0   0  0",
                                          "SBOND",
                                          "  0 0 0 0",
                                          " ",
                                          "STYLE",
                                          "MODEL   2  1  0",
                                          "SURFS   0  1  1",
                                          "SECTS  96  0",
                                          "POLYS  0"};
  EXPECT_EQ(lines, plain);

  scene.density_line = "+1.000000E+000 job.pgrid";
  scene.box = " -0.2 1.2 -0.2 1.2 -0.2 1.2";
  scene.bonds = {{"S O 0.0 2.0", true}, {"Pb O 0.0 3.0", false}};
  scene.polyhedra = true;
  lines = ex::Vesta_Scene_Lines(scene);
  // The density block puts three lines where one blank stood, and each of the two bonds adds one:
  // 22 + 2 + 2 = 26.
  ASSERT_EQ(lines.size(), plain.size() + 4);
  EXPECT_EQ(lines[10], "IMPORT_DENSITY 1");
  EXPECT_EQ(lines[11], "+1.000000E+000 job.pgrid");
  EXPECT_EQ(lines[14], " -0.2 1.2 -0.2 1.2 -0.2 1.2");
  // Of the five numbers after the text only the third follows the polyhedron flag, as the next
  // bond shows with 0.
  EXPECT_EQ(lines[17], "  1  S O 0.0 2.0  0  1  1  0  1");
  EXPECT_EQ(lines[18], "  2  Pb O 0.0 3.0  0  1  0  0  1");
  EXPECT_EQ(lines.back(), "POLYS  1");
}

}  // namespace
