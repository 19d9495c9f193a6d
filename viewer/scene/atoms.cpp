// The atom list: each atom with its orbit in the cell, drawn as spheres at
// every copy inside the box.
#include <algorithm>
#include <cmath>

#include "vdl/symmetry/orbits.hpp"
#include "viewer/scene/elements.hpp"
#include "viewer/scene/internal.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {

// An orbit image keeps no coordinate below this floor: 0.00003 is lifted to 0.0001.
constexpr float Orbit_Floor = 1.0e-4f;
// Compared with the sum of the three absolute coordinate differences, not with a Cartesian length.
constexpr float Orbit_Tolerance = 2.0e-4f;

std::vector<Scene_Atom> List;
uint32_t Master = 0;

// Fills the atom's own display list. The list keeps its name when compiled again, so lists that
// call it need no change.
void Compile_Atom(Scene_Atom& a) {
  const Draw_Table& d = Draw();
  const auto& b = Scene_Box();
  // The orbit is fractional and independent of box and cell, so only a symmetry change makes it
  // stale.
  if (Flags().symmetry_changed) a.orbit = Orbit_Positions(a.xyz, Scene_Space_Group(), Flags().molecule_mode);
  // Fetched before new_list: OpenGL refuses a list begun while another is being compiled.
  const uint32_t sphere = Atom_Sphere_List();
  d.new_list(a.gl_list);
  d.material(a.colour);
  auto put = [&](const V3& q) {
    const V3 c = Frac_To_Cart(q);
    d.push();
    // The last transform acts first on the sphere: it is scaled by the radius about its own centre
    // and then moved, so the radius does not stretch the position.
    d.translate(c[0], c[1], c[2]);
    d.scale(a.radius, a.radius, a.radius);
    d.call_list(sphere);
    d.pop();
  };
  if (Flags().molecule_mode) {
    // Orbit_Positions returns at least one position, so front() exists. The box is not consulted
    // for a molecule.
    put(a.orbit.front());
  } else {
    // The casts cut towards zero, so the range is widened by one cell at both ends and Inside_Box
    // decides. With limits -0.15 and 1.15, i runs from -1 to 2, and an atom at 0.9 also appears at
    // -0.1.
    for (int i = static_cast<int>(b[0]) - 1; i <= static_cast<int>(b[1]) + 1; ++i)
      for (int j = static_cast<int>(b[2]) - 1; j <= static_cast<int>(b[3]) + 1; ++j)
        for (int k = static_cast<int>(b[4]) - 1; k <= static_cast<int>(b[5]) + 1; ++k)
          for (const V3& p : a.orbit) {
            const V3 q{p[0] + static_cast<float>(i), p[1] + static_cast<float>(j),
                       p[2] + static_cast<float>(k)};
            if (Inside_Box(q)) put(q);
          }
  }
  d.end_list();
}

// The pointers lead into List and hold only until atoms are added or removed. The match is exact
// against the stored, shortened text, so a label longer than 10 characters finds nothing.
std::vector<const Scene_Atom*> Select(const std::string& name, bool by_species) {
  std::vector<const Scene_Atom*> out;
  for (const Scene_Atom& a : List)
    if ((by_species ? a.species : a.label) == name) out.push_back(&a);
  return out;
}

}  // namespace

V3 Reduce_Mod1(const V3& x) {
  V3 r{};
  for (std::size_t i = 0; i < 3; ++i) {
    r[i] = (x[i] + 10.0f) - std::trunc(x[i] + 10.0f);
    // Below -10 the shift by 10 is not enough: the plain fractional part.
    if (!(r[i] >= 0.0f && r[i] < 1.0f)) r[i] = x[i] - std::floor(x[i]);
    // NaN and infinities fail both tests and end as 0, which is why the tests are written negated.
    if (!(r[i] >= 0.0f && r[i] < 1.0f)) r[i] = 0.0f;
  }
  return r;
}

// Returns the distinct images of x in one cell, with the reduced x first. A molecule keeps its
// position unreduced and alone.
std::vector<V3> Orbit_Positions(const V3& x, const vdl::symmetry::Space_Group& group, bool molecule) {
  if (molecule) return {x};
  V3 p1 = Reduce_Mod1(x);
  if (p1[0] + p1[1] + p1[2] < Orbit_Floor) p1 = {Orbit_Floor, Orbit_Floor, Orbit_Floor};
  std::vector<V3> work{p1};
  const int n = std::min(group.General_Multiplicity, static_cast<int32_t>(group.Operators.size()));
  // Starts at 1 because p1 already stands for operator 0, taken as the identity.
  for (int k = 1; k < n; ++k) {
    const auto image = vdl::symmetry::Apply_Op(group.Operators[static_cast<std::size_t>(k)],
                                               {p1[0], p1[1], p1[2]});
    V3 q = Reduce_Mod1({image[0], image[1], image[2]});
    for (float& c : q)
      if (c < Orbit_Floor) c = Orbit_Floor;
    bool seen = false;
    // An atom on a symmetry element maps onto itself and is kept once: inversion takes (0.5, 0.5,
    // 0.5) to -0.5, reduced to 0.5 again.
    for (const V3& w : work)
      if (std::fabs(w[0] - q[0]) + std::fabs(w[1] - q[1]) + std::fabs(w[2] - q[2]) < Orbit_Tolerance) {
        seen = true;
        break;
      }
    if (!seen) work.push_back(q);
  }
  return work;
}

void New_Atom(const std::string& label, const std::string& species, const V3& xyz, float radius, bool hidden,
              const std::optional<Rgba>& colour) {
  Scene_Atom a;
  a.label = label.substr(0, 10);
  a.species = species.substr(0, 2);
  a.radius = radius;
  a.default_colour = !colour;
  // Looked up with the species already cut to two characters.
  a.colour = colour ? *colour : Element_Colour(a.species);
  a.xyz = Flags().molecule_mode ? xyz : Reduce_Mod1(xyz);
  a.orbit = Orbit_Positions(a.xyz, Scene_Space_Group(), Flags().molecule_mode);
  a.hidden = hidden;
  a.gl_list = Draw().gen_lists(1);
  List.push_back(std::move(a));
  // Compiles the stored element, since a has been moved from. The master list comes last, when the
  // atom's own list has content.
  Compile_Atom(List.back());
  detail::Build_Master_List(Master, List);
}

void Delete_Atom_N(int n) {
  // n counts from 1; a number outside the list is ignored.
  if (n < 1 || n > static_cast<int>(List.size())) return;
  Draw().delete_lists(List[static_cast<std::size_t>(n - 1)].gl_list, 1);
  List.erase(List.begin() + (n - 1));
}

void Delete_All_Atoms() {
  for (const Scene_Atom& a : List) Draw().delete_lists(a.gl_list, 1);
  List.clear();
  if (Master != 0) Draw().delete_lists(Master, 1);
  Master = 0;
}

const std::vector<Scene_Atom>& Atoms() { return List; }

std::vector<const Scene_Atom*> Select_Atoms_By_Label(const std::string& label) {
  return Select(label, false);
}
std::vector<const Scene_Atom*> Select_Atoms_By_Species(const std::string& species) {
  return Select(species, true);
}

void Hide_All_Atoms(bool value) {
  // The atoms' own lists stay as compiled; only the master list is built again.
  for (Scene_Atom& a : List) a.hidden = value;
  detail::Build_Master_List(Master, List);
}

void Hide_Hydrogen_Atoms(bool value) {
  for (Scene_Atom& a : List)
    if (a.species == "H" || a.species == "D") a.hidden = value;
  detail::Build_Master_List(Master, List);
}

void Set_Atom(int n, const Atom_Change& change) {
  if (n < 1 || n > static_cast<int>(List.size())) return;
  Scene_Atom& a = List[static_cast<std::size_t>(n - 1)];
  if (change.label) a.label = change.label->substr(0, 10);
  if (change.species) a.species = change.species->substr(0, 2);
  if (change.hidden) {
    a.hidden = *change.hidden;
    detail::Build_Master_List(Master, List);
  }
  // Label, species and hidden do not alter the atom's own list. A new species alone leaves colour
  // and radius as they were.
  if (!change.xyz && !change.radius && !change.colour && !change.table_colour) return;
  if (change.radius) a.radius = *change.radius;
  if (change.xyz) {
    a.xyz = Flags().molecule_mode ? *change.xyz : Reduce_Mod1(*change.xyz);
    a.orbit = Orbit_Positions(a.xyz, Scene_Space_Group(), Flags().molecule_mode);
  }
  if (change.colour) {
    a.colour = *change.colour;
    a.default_colour = false;
  }
  // Comes after the explicit colour and so wins when both are given; it uses the species set
  // above.
  if (change.table_colour) {
    a.colour = Element_Colour(a.species);
    a.default_colour = true;
  }
  Compile_Atom(a);
}

std::vector<std::string> Atom_Names() {
  std::vector<std::string> out;
  // Two characters of species, a space and ten of label make 13, so the cut loses nothing.
  for (const Scene_Atom& a : List) out.push_back((a.species + " " + a.label).substr(0, 13));
  out.emplace_back("-New atom-");
  return out;
}

void Draw_Atoms() {
  const Scene_Flags& f = Flags();
  // The box selects the copies, the cell moves their centres and symmetry changes the orbit. The
  // master list is called only after these lists are closed.
  if (f.symmetry_changed || f.box_changed || f.cell_changed)
    for (Scene_Atom& a : List) Compile_Atom(a);
  if (Master != 0 && !List.empty()) Draw().call_list(Master);
}

uint32_t Atoms_Master_List() { return Master; }

// Drops the names without calling delete_lists, unlike Delete_All_Atoms.
void detail::Forget_Atom_Lists() {
  List.clear();
  Master = 0;
}

}  // namespace viewer::scene
