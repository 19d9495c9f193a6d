// Bond rules: the bonds between the orbit positions of two groups of
// atoms (by label or by species) within a distance window, found once
// when the rule is made and drawn as two half cylinders.
#include <algorithm>
#include <cmath>

#include "viewer/scene/internal.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {

std::vector<Scene_Bond> List;
uint32_t Master = 0;

V3 Minus(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Plus(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// Draws one half of a bond from the point given. Read from the last transform back: the cylinder
// is stretched along x to half the length in angles[0], tilted about y, turned about z and moved
// to its start.
void Half(const V3& from, const V3& angles, const Rgba& colour, float radius, uint32_t cylinder) {
  const Draw_Table& d = Draw();
  d.push();
  d.translate(from[0], from[1], from[2]);
  d.rotate(angles[1], 0, 0, 1);
  d.rotate(-angles[2], 0, 1, 0);
  d.material(colour);
  d.scale(angles[0] / 2, radius, radius);
  d.call_list(cylinder);
  d.pop();
}

void Compile_Bond(const Scene_Bond& rule) {
  const Draw_Table& d = Draw();
  const auto& b = Scene_Box();
  // Fetched before new_list, so that no other list is begun inside this one.
  const uint32_t cylinder = Bond_Cylinder_List();
  d.new_list(rule.gl_list);
  for (const Bond_Set& set : rule.sets) {
    // A pair without bonds (its one zero segment) draws nothing.
    if (set.ends.size() == 1 && set.ends[0][0] == set.ends[0][1]) continue;
    // A first end reduced to [0, 1) cannot lie inside the box after a shift above the truncated
    // upper limit, so only the lower end is widened. Limits -0.15 and 1.15 give shifts -1, 0 and
    // 1.
    for (int i = static_cast<int>(b[0]) - 1; i <= static_cast<int>(b[1]); ++i)
      for (int j = static_cast<int>(b[2]) - 1; j <= static_cast<int>(b[3]); ++j)
        for (int k = static_cast<int>(b[4]) - 1; k <= static_cast<int>(b[5]); ++k)
          for (const auto& seg : set.ends) {
            const V3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
            const V3 e1 = Plus(seg[0], t), e2 = Plus(seg[1], t);
            // Bonds are not cut at the box: one from 0.95 to 1.10 is drawn with a limit of 1.15,
            // one reaching 1.20 is left out whole. The length test drops segments without a
            // direction.
            if (!Inside_Box(e1) || !Inside_Box(e2) || !(Vector_Norm(Minus(e1, e2)) > 0)) continue;
            const V3 c1 = Frac_To_Cart(e1), c2 = Frac_To_Cart(e2);
            const V3 m{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
            const V3 angles = Vector_To_Angles(Minus(c2, c1));
            // Both halves point from c1 to c2 and share the angles, so the first atom's colour
            // ends at the midpoint m, where the second begins.
            Half(c1, angles, set.colour1, rule.radius, cylinder);
            Half(m, angles, set.colour2, rule.radius, cylinder);
          }
  }
  d.end_list();
}

}  // namespace

// Returns one set for each pair of atoms examined, even a pair without bonds, and nothing when a
// group is empty. Ends are fractional; dmin and dmax are lengths after Frac_To_Cart.
std::vector<Bond_Set> Find_Bonds(const std::vector<const Scene_Atom*>& first,
                                 const std::vector<const Scene_Atom*>& second, float dmin, float dmax,
                                 bool by_species, const std::optional<Rgba>& colour) {
  std::vector<Bond_Set> out;
  if (first.empty() || second.empty()) return out;
  // The first members suffice, since callers pass groups selected by one name.
  const bool same = by_species ? first[0]->species == second[0]->species
                               : first[0]->label == second[0]->label;
  // A distance is at least a fractional difference along one axis times
  // the cell's height across it: the translations that cannot reach dmax
  // along some axis are left out before any length is measured.
  V3 height{1, 1, 1};
  // Volume over the area of the opposite face is the height: a right-angled 4 x 5 x 6 cell gives
  // 120 / 30 = 4 along the first axis. Without a cell the heights stay 1, matching Frac_To_Cart,
  // which then changes nothing.
  if (const Cell_Frame* c = Scene_Cell_Frame())
    for (std::size_t a = 0; a < 3; ++a) {
      const float across = Vector_Norm(Cross_Product(c->matrix[(a + 1) % 3], c->matrix[(a + 2) % 3]));
      if (across > 0) height[a] = c->volume / across;
    }
  // Slightly more than dmax, so rounding cannot discard a pair the exact test would accept: 2.0
  // becomes 2.0021.
  const float reach = dmax * 1.001f + 1e-4f;
  // With height 4 and reach 2.0021, a difference of 0.9 passes for t = 1 (0.4) but not for t = 0
  // (3.6).
  auto within = [&](float d, int t, std::size_t axis) {
    return std::fabs(d - static_cast<float>(t)) * height[axis] <= reach;
  };
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Scene_Atom& ai = *first[i];
    // Within one group the pairs (i, j) and (j, i) are the same, so j stops at i. Three atoms give
    // 6 pairs instead of 9. The pair of an atom with itself stays, for bonds between its own
    // images.
    const std::size_t jn = same ? std::min(i + 1, second.size()) : second.size();
    for (std::size_t j = 0; j < jn; ++j) {
      const Scene_Atom& aj = *second[j];
      // Measured in fractional coordinates; mainly true for an atom paired with itself.
      const bool coincident = Vector_Norm(Minus(ai.xyz, aj.xyz)) <= 0.01f;
      Bond_Set set;
      bool reachable = false;
      // A cheap first pass: if no two orbit positions can come within reach under any shift of -1,
      // 0 or 1, the full search below is skipped.
      for (std::size_t dpos = 0; dpos < ai.orbit.size() && !reachable; ++dpos)
        for (std::size_t e = 0; e < aj.orbit.size() && !reachable; ++e) {
          const V3 d = Minus(ai.orbit[dpos], aj.orbit[e]);
          bool all = true;
          for (std::size_t a = 0; a < 3 && all; ++a)
            all = within(d[a], -1, a) || within(d[a], 0, a) || within(d[a], 1, a);
          reachable = all;
        }
      for (std::size_t dpos = 0; reachable && dpos < ai.orbit.size(); ++dpos)
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              const V3 t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
              // Coincident atoms have their orbit pairs taken once, as with j above.
              const std::size_t en = coincident ? std::min(dpos + 1, aj.orbit.size()) : aj.orbit.size();
              for (std::size_t e = 0; e < en; ++e) {
                const V3 d = Minus(ai.orbit[dpos], aj.orbit[e]);
                if (!within(d[0], t1, 0) || !within(d[1], t2, 1) || !within(d[2], t3, 2)) continue;
                // The second end is shifted by t, so the difference is d - t. Positions 0.05 and
                // 0.95 give d = -0.9; with t = -1 they are 0.1 apart and the second end is stored
                // at -0.05.
                const float l = Vector_Norm(Frac_To_Cart(Minus(d, t)));
                // Both limits are inclusive. The 0.01 bound keeps an atom from bonding to itself
                // when dmin is 0.
                if (dmin <= l && l <= dmax && l > 0.01f)
                  set.ends.push_back({ai.orbit[dpos], Plus(aj.orbit[e], t)});
              }
            }
      // Compile_Bond knows this placeholder by its equal ends, which no accepted bond can have.
      if (set.ends.empty()) set.ends.push_back({V3{0, 0, 0}, V3{0, 0, 0}});
      // Colours are copied here, so recolouring an atom later does not reach existing bonds.
      set.colour1 = colour ? *colour : ai.colour;
      set.colour2 = colour ? *colour : aj.colour;
      out.push_back(std::move(set));
    }
  }
  return out;
}

void New_Bond(const std::string& name1, const std::string& name2, float dmin, float dmax, float radius,
              bool hidden, bool by_species, const std::optional<Rgba>& colour) {
  const auto first = by_species ? Select_Atoms_By_Species(name1) : Select_Atoms_By_Label(name1);
  const auto second = by_species ? Select_Atoms_By_Species(name2) : Select_Atoms_By_Label(name2);
  // A rule whose names select no atoms is not stored, and no list name is used up.
  if (first.empty() || second.empty()) return;
  Scene_Bond rule;
  rule.name1 = name1.substr(0, 10);
  rule.name2 = name2.substr(0, 10);
  rule.dmin = dmin;
  rule.dmax = dmax;
  rule.by_species = by_species;
  rule.own_colour = colour.has_value();
  rule.radius = radius;
  // The sets hold copies of positions and colours; the atom pointers are not needed after this
  // call.
  rule.sets = Find_Bonds(first, second, dmin, dmax, by_species, colour);
  rule.hidden = hidden;
  rule.gl_list = Draw().gen_lists(1);
  List.push_back(std::move(rule));
  Compile_Bond(List.back());
  detail::Build_Master_List(Master, List);
}

// Finds a name only as the first of a rule: A--B answers to A, not to B, and A--A to neither. The
// pointers hold until the rules in List change.
std::vector<const Bond_Set*> Select_Bond_Sets(const std::string& name) {
  std::vector<const Bond_Set*> out;
  for (const Scene_Bond& b : List)
    if (b.name1 == name && b.name2 != name && b.dmin < Flags().max_conn_dist)
      for (const Bond_Set& s : b.sets) out.push_back(&s);
  return out;
}

void Delete_All_Bonds() {
  for (const Scene_Bond& b : List) Draw().delete_lists(b.gl_list, 1);
  List.clear();
  if (Master != 0) Draw().delete_lists(Master, 1);
  Master = 0;
}

// n counts from 1. The rule's list is released while its name is still at hand, and the master
// list is built again after the erase.
void Delete_Bond_N(int n) {
  if (n < 1 || n > static_cast<int>(List.size())) return;
  Draw().delete_lists(List[static_cast<std::size_t>(n - 1)].gl_list, 1);
  List.erase(List.begin() + (n - 1));
  detail::Build_Master_List(Master, List);
}

std::vector<std::string> Bond_Names() {
  std::vector<std::string> out;
  // Two names of at most 10 characters and the dashes make 22, so nothing is cut.
  for (const Scene_Bond& b : List) out.push_back((b.name1 + "--" + b.name2).substr(0, 22));
  out.emplace_back("-New bond-");
  return out;
}

const std::vector<Scene_Bond>& Bonds() { return List; }

void Hide_All_Bonds(bool value) {
  for (Scene_Bond& b : List) b.hidden = value;
  detail::Build_Master_List(Master, List);
}

void Draw_Bonds() {
  // The segments are fractional: a new box or cell places them anew.
  if (Flags().box_changed || Flags().cell_changed)
    for (const Scene_Bond& b : List) Compile_Bond(b);
  if (Master != 0 && !List.empty()) Draw().call_list(Master);
}

uint32_t Bonds_Master_List() { return Master; }

// Makes no delete_lists call; the rules themselves are dropped along with the names.
void detail::Forget_Bond_Lists() {
  List.clear();
  Master = 0;
}

}  // namespace viewer::scene
