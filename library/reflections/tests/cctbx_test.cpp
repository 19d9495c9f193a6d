// Absences, multiplicities and generated lists against cctbx (fixtures of
// tools/reflections/make_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.hpp"
#include "vdl/reflections/generation.hpp"

namespace vdl::reflections {
namespace {

// Indexed by (code % 20) / 2, so the order is part of the packing of the codes and must not
// change: 20 values over 2 give the indices 0 to 9, one for each entry.
constexpr int Mults[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};

TEST(CctbxSettings, AbsencesAndMultiplicitiesOfEveryHallSetting) {
  const auto settings = fixture::Hall_Settings();
  ASSERT_EQ(settings.size(), 530u);
  const auto box = fixture::Half_Box();
  int failures = 0;
  for (const auto& st : settings) {
    const Space_Group g = test_groups::Fixed_Group(st.ops);
    ASSERT_FALSE(vdl::symmetry::Err_Symmetry) << st.hall << ": " << vdl::symmetry::Err_Symmetry_Mess;
    ASSERT_EQ(g.General_Multiplicity, static_cast<int32_t>(st.ops.size())) << st.hall;
    ASSERT_EQ(st.codes.size(), box.size()) << st.hall;
    // The codes and the half box run in parallel, which is why their sizes are asserted first.
    // Once 20 failures are counted the loop ends here for the remaining settings too, though their
    // group checks still run.
    for (std::size_t i = 0; i < box.size() && failures < 20; ++i) {
      // A code holds three facts in one character. For 'K', 75 - 48 = 27: at least 20, so absent;
      // 27 % 20 = 7 and 7 / 2 = 3 give Mults[3] = 4 with Friedel's law; 27 is odd, so without it
      // the multiplicity is 4 / 2 = 2.
      const int code = st.codes[i] - '0';
      const bool absent = code >= 20;
      const int mult_f = Mults[(code % 20) / 2];
      const int mult_a = code % 2 ? mult_f / 2 : mult_f;
      // The fixture covers one member of each Friedel pair, so the negated index is held against
      // the same code.
      for (const Hkl_I& h : {box[i], Hkl_I{-box[i][0], -box[i][1], -box[i][2]}}) {
        const bool ok = Is_Hkl_Absent(h, g) == absent && Get_Hkl_Multiplicity(h, g, true) == mult_f &&
                        Get_Hkl_Multiplicity(h, g, false) == mult_a;
        if (!ok) {
          ++failures;
          ADD_FAILURE() << st.hall << " (" << h[0] << "," << h[1] << "," << h[2] << "): absent "
                        << Is_Hkl_Absent(h, g) << " vs " << absent << ", mult "
                        << Get_Hkl_Multiplicity(h, g, true) << "/" << Get_Hkl_Multiplicity(h, g, false)
                        << " vs " << mult_f << "/" << mult_a;
        }
      }
    }
  }
}

// The largest member of the orbit of h under the rotations of g (and
// their negatives with friedel).
Hkl_I Orbit_Key(const Hkl_I& h, const Space_Group& g, bool friedel) {
  // Arrays compare element by element, h first, so the result does not depend on which member of
  // the orbit is passed in. With the identity alone and friedel, (-1,2,3) and (1,-2,-3) both give
  // (1,-2,-3).
  Hkl_I best = h;
  for (int32_t i = 0; i < g.General_Multiplicity; ++i) {
    const Hkl_I img = Hkl_Times_Rot_I(h, g.Operators[static_cast<std::size_t>(i)].Rotation);
    best = std::max(best, img);
    if (friedel) best = std::max(best, Hkl_I{-img[0], -img[1], -img[2]});
  }
  return best;
}

TEST(CctbxLists, UniqueListsOfTheStandardGroupsMatchBuildSet) {
  const auto lists = fixture::Generated_Lists();
  ASSERT_EQ(lists.size(), 231u);
  for (const auto& ref : lists) {
    Space_Group g = test_groups::Fixed_Group(ref.ops);
    ASSERT_FALSE(vdl::symmetry::Err_Symmetry) << ref.number;
    // The table number and unique axis b of the standard settings choose
    // the asymmetric unit and the scan box.
    g.Group_Number = ref.number;
    g.Setting_Choice = "b";
    const auto cell = test_groups::Cell(ref.cell[0], ref.cell[1], ref.cell[2], ref.cell[3], ref.cell[4],
                                        ref.cell[5]);
    Reflection_List list;
    Init_Err_Reflections();
    Gen_Reflection_List(cell, g, ref.friedel, 0.0f, 0.5f, "s", 100000, list);
    EXPECT_FALSE(Err_Reflections);
    std::vector<fixture::Listed> ours;
    // The generator may choose another representative than the reference does; reducing each index
    // to its orbit key makes the two lists comparable.
    for (const Reflection& r : list.Refl) ours.push_back({Orbit_Key(r.Hkl, g, ref.friedel), r.Mult, r.Stl});
    // The rows are compared by position, so ours must follow ascending keys as the reference does.
    std::sort(ours.begin(), ours.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    ASSERT_EQ(ours.size(), ref.rows.size()) << "group " << ref.number << " friedel " << ref.friedel;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const auto& a = ours[i];
      const auto& b = ref.rows[i];
      ASSERT_EQ(a.key, b.key) << "group " << ref.number << " row " << i;
      EXPECT_EQ(a.mult, b.mult) << "group " << ref.number << " " << b.key[0] << b.key[1] << b.key[2];
      // The tolerance is relative, 2 parts in a million, which leaves room for the rounding of a
      // float s.
      EXPECT_NEAR(a.s, b.s, 2.0e-6 * b.s) << "group " << ref.number;
    }
  }
}

}  // namespace
}  // namespace vdl::reflections
