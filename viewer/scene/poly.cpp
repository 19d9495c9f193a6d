// Coordination polyhedra: the hull of the far ends of the bonds from every
// orbit position of the atoms of a label, placed at every lattice
// translation that keeps its centre in the box.
#include <algorithm>
#include <cmath>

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
  // (CONN S O around the atom labelled S) gives its bonds once.
  for (const Scene_Atom* a : centres)
    for (const Bond_Set* s : Select_Bond_Sets(a->species))
      if (std::find(sets.begin(), sets.end(), s) == sets.end()) sets.push_back(s);
  if (sets.empty()) return false;
  Scene_Poly node;
  node.label = label;
  node.hidden = hidden;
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
      std::vector<V3> vertices;
      for (const Bond_Set* s : sets)
        for (const auto& seg : s->ends)
          if (vertices.size() < Max_Poly_Vertices &&
              Vector_Norm({c[0] - seg[0][0], c[1] - seg[0][1], c[2] - seg[0][2]}) < 1.0e-5f)
            vertices.push_back(seg[1]);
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
