// Status texts and the reset of the view state.
#include <gtest/gtest.h>

#include "orbilat/view/view.hpp"

namespace {

namespace v = orbilat::view;

TEST(Status_Texts, CellGroupAndIndices) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90, 90, 90}, cell);
  EXPECT_EQ(v::Cell_Status_Text(cell), "      8.4820      5.3980      6.9590   90.00   90.00   90.00");

  vdl::symmetry::Space_Group g;
  EXPECT_EQ(v::Group_Status_Text(g), "Unknown");
  // HM_Symbol is still blank here, so the Hall symbol is the fallback, and its leading blank must
  // be gone from the result.
  g.Hall_Symbol = " -P 2ac 2n";
  EXPECT_EQ(v::Group_Status_Text(g), "-P 2ac 2n");
  g.HM_Symbol = " P n m a   ";
  // Once both symbols are set, the Hermann-Mauguin one wins; its outer blanks go, the inner ones
  // stay.
  EXPECT_EQ(v::Group_Status_Text(g), "P n m a");

  EXPECT_EQ(v::Hkl_Status_Text(1, 0, -2), "1  0  -2");
  // Each index fills all five columns, so the text is 5 + 2 + 5 + 2 + 5 = 19 characters and just
  // escapes the cut at 20.
  EXPECT_EQ(v::Hkl_Status_Text(-1234, 99999, -9999), "-1234  99999  -9999");
}

TEST(Reset_State, KeepsWhatOutlivesAJob) {
  v::View_Settings s;
  s.Plane_View = true;
  s.Zoom_Factor = 3.0f;
  s.Mouse = v::Mouse_Mode::Zoom;
  s.N_Circles = 2;
  s.Circle_D[0] = 2.0f;
  s.Zone_Axis = {1, 1, 0};
  s.Picked_Hkl = {1, 2, 3};
  s.Lattice_Window = 7;
  v::Reset_State(s);
  EXPECT_FALSE(s.Plane_View);
  EXPECT_FLOAT_EQ(s.Zoom_Factor, 1.0f);
  EXPECT_EQ(s.Mouse, v::Mouse_Mode::None);
  EXPECT_EQ(s.N_Circles, 0);
  EXPECT_FLOAT_EQ(s.Circle_D[0], -1.0f);
  EXPECT_EQ(s.Circle_Colour[6], v::Rgb(255, 0, 0));
  // From here on the values set before the call must survive it, except Move_Cell, which was never
  // changed and shows its default.
  EXPECT_EQ(s.Zone_Axis, (std::array<int32_t, 3>{1, 1, 0}));
  EXPECT_EQ(s.Picked_Hkl, (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(s.Lattice_Window, 7);
  EXPECT_EQ(s.Move_Cell, (std::array<bool, 3>{true, true, true}));
}

}  // namespace
