// Coordination polyhedra: the hull of the far ends of the bonds from every
// orbit position of the atoms of a label, placed at every lattice
// translation that keeps its centre in the box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "viewer/scene/hull.hpp"
#include "viewer/scene/internal.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

// The vertices one orbit position gathers at most; further bond ends are
// left out.
constexpr std::size_t Max_Poly_Vertices = 1000;

namespace {

std::vector<Scene_Poly> List;
uint32_t Master = 0;

// A bond end belongs to a centre's position when it starts within this
// distance of it (fractional).
constexpr float Same_Position = 1.0e-5f;

// A power of two, so that a bond start's cell is exact; cells beyond
// Cell_Reach from the origin share the outermost one.
constexpr double Start_Cell = 1.0 / 4096;
constexpr std::int64_t Cell_Reach = (std::int64_t{1} << 20) - 1;

std::int64_t Cell_Of(double v) {
  const double q = std::floor(v / Start_Cell);
  return q < static_cast<double>(-Cell_Reach)  ? -Cell_Reach
         : q > static_cast<double>(Cell_Reach) ? Cell_Reach
                                               : static_cast<std::int64_t>(q);
}

std::uint64_t Cell_Key(std::int64_t i, std::int64_t j, std::int64_t k) {
  const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v + Cell_Reach); };
  return (u(i) << 42) | (u(j) << 21) | u(k);
}

bool Finite(const V3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The bond ends of a list of sets by the cell of their start on a grid of
// fractional cells wider than twice the distance of a match, so that a
// position looks at the few ends of its own and its neighbouring cells
// instead of every end of every set: the polyhedra of n centres cost n
// lookups, not n times the bonds.
struct Start_Index {
  std::vector<const std::array<V3, 2>*> ends;  // in the order of the sets and of their ends
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
};

Start_Index Index_Starts(const std::vector<const Bond_Set*>& sets) {
  Start_Index x;
  for (const Bond_Set* s : sets) {
    // A pair without bonds holds a zero segment only: no vertex.
    if (s->ends.size() == 1 && s->ends[0][0] == s->ends[0][1]) continue;
    for (const auto& seg : s->ends) {
      // A start not finite matches no position.
      if (!Finite(seg[0])) continue;
      x.cells[Cell_Key(Cell_Of(seg[0][0]), Cell_Of(seg[0][1]), Cell_Of(seg[0][2]))].push_back(
          static_cast<std::uint32_t>(x.ends.size()));
      x.ends.push_back(&seg);
    }
  }
  return x;
}

// The far ends of the bonds that start at c, in the order of the sets and
// of their ends, at most limit of them.
std::vector<V3> Far_Ends(const Start_Index& x, const V3& c, std::size_t limit) {
  std::vector<V3> out;
  if (!Finite(c)) return out;
  // Twice the distance of a match: the rounding of a fractional difference
  // is far below it.
  constexpr double Margin = 2.0 * Same_Position;
  std::int64_t lo[3], hi[3];
  for (std::size_t a = 0; a < 3; ++a) {
    lo[a] = Cell_Of(static_cast<double>(c[a]) - Margin);
    hi[a] = Cell_Of(static_cast<double>(c[a]) + Margin);
  }
  std::vector<std::uint32_t> near;
  for (std::int64_t i = lo[0]; i <= hi[0]; ++i)
    for (std::int64_t j = lo[1]; j <= hi[1]; ++j)
      for (std::int64_t k = lo[2]; k <= hi[2]; ++k)
        if (const auto it = x.cells.find(Cell_Key(i, j, k)); it != x.cells.end())
          near.insert(near.end(), it->second.begin(), it->second.end());
  std::sort(near.begin(), near.end());
  for (const std::uint32_t e : near) {
    if (out.size() >= limit) break;
    const auto& seg = *x.ends[e];
    if (Vector_Norm({c[0] - seg[0][0], c[1] - seg[0][1], c[2] - seg[0][2]}) < Same_Position)
      out.push_back(seg[1]);
  }
  return out;
}

void Compile_Poly_List(const Scene_Poly& node) {
  const Draw_Table& d = Draw();
  const auto& b = Scene_Box();
  d.new_list(node.gl_list);
  for (int i = static_cast<int>(b[0]) - 1; i <= static_cast<int>(b[1]); ++i)
    for (int j = static_cast<int>(b[2]) - 1; j <= static_cast<int>(b[3]); ++j)
      for (int k = static_cast<int>(b[4]) - 1; k <= static_cast<int>(b[5]); ++k)
        for (const Polyhedron& p : node.polyhedra)
          for (std::size_t q = 0; q < p.centres.size(); ++q) {
            const V3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
            const V3& c = p.centres[q];
            if (!Inside_Box({c[0] + t[0], c[1] + t[1], c[2] + t[2]})) continue;
            const V3 shift = Frac_To_Cart(t);
            d.push();
            d.translate(shift[0], shift[1], shift[2]);
            d.call_list(p.gl_lists[q]);
            d.pop();
          }
  d.end_list();
}

void Release(const Polyhedron& p) {
  for (uint32_t l : p.gl_lists) Draw().delete_lists(l, 1);
}

}  // namespace

bool New_Polyhedra(const std::string& label, bool hidden, const std::optional<Rgba>& colour, bool edges,
                   const std::array<float, 3>& edge_colour, float edge_width) {
  // The centres are the atoms of the label; when no atom carries it and it
  // is a species, the atoms of that species: the stacking-fault program
  // labels the atoms of its stack itself and passes its POLY commands,
  // which name a species, into the viewer file as written.
  std::vector<const Scene_Atom*> centres = Select_Atoms_By_Label(label);
  if (centres.empty()) centres = Select_Atoms_By_Species(label);
  if (centres.empty()) return false;
  std::vector<const Bond_Set*> sets = Select_Bond_Sets(label);
  // A rule found both by the label and by a species of the same name
  // (CONN S O around the atom labelled S) gives its bonds once; each
  // species is asked once, whatever the count of its centres.
  std::unordered_set<const Bond_Set*> taken(sets.begin(), sets.end());
  std::unordered_set<std::string> species_asked;
  for (const Scene_Atom* a : centres)
    if (species_asked.insert(a->species).second)
      for (const Bond_Set* s : Select_Bond_Sets(a->species))
        if (taken.insert(s).second) sets.push_back(s);
  if (sets.empty()) return false;
  Scene_Poly node;
  node.label = label;
  node.hidden = hidden;
  const Start_Index index = Index_Starts(sets);
  const Draw_Table& d = Draw();
  bool last_has_vertices = false;
  for (const Scene_Atom* a : centres) {
    Polyhedron p;
    p.colour = colour ? *colour : a->colour;
    p.edges = edges;
    p.edge_colour = edge_colour;
    p.edge_width = edge_width;
    p.centres = a->orbit;
    for (const V3& c : a->orbit) {
      // Every position keeps the vertices it gathered.
      std::vector<V3> vertices = Far_Ends(index, c, Max_Poly_Vertices);
      last_has_vertices = !vertices.empty();
      std::vector<V3> cartesian;
      for (const V3& v : vertices) cartesian.push_back(Frac_To_Cart(v));
      const uint32_t list = d.gen_lists(1);
      d.new_list(list);
      Convex_Hull_Draw(cartesian, p.colour, p.edges, p.edge_colour, p.edge_width);
      d.end_list();
      p.gl_lists.push_back(list);
      p.vertices.push_back(std::move(vertices));
    }
    node.polyhedra.push_back(std::move(p));
  }
  if (!last_has_vertices) {
    for (const Polyhedron& p : node.polyhedra) Release(p);
    return false;
  }
  node.gl_list = d.gen_lists(1);
  List.push_back(std::move(node));
  Compile_Poly_List(List.back());
  detail::Build_Master_List(Master, List);
  return true;
}

void Delete_All_Polyhedra() {
  for (const Scene_Poly& n : List) {
    Draw().delete_lists(n.gl_list, 1);
    for (const Polyhedron& p : n.polyhedra) Release(p);
  }
  List.clear();
  if (Master != 0) Draw().delete_lists(Master, 1);
  Master = 0;
}

const std::vector<Scene_Poly>& Polyhedra() { return List; }

void Draw_Polyhedra() {
  const Scene_Flags& f = Flags();
  if (f.symmetry_changed || f.box_changed || f.cell_changed)
    for (const Scene_Poly& n : List) Compile_Poly_List(n);
  if (Master != 0 && !List.empty()) Draw().call_list(Master);
}

uint32_t Polyhedra_Master_List() { return Master; }

void detail::Forget_Poly_Lists() {
  List.clear();
  Master = 0;
}

}  // namespace viewer::scene
