// Magnetic atoms: the copies of an atom under the magnetic operators and
// the lattice centring, the Fourier coefficient of each moment term at
// every copy, and the arrows of the moments at every lattice copy inside
// the box.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/records/read_number.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "viewer/scene/internal.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {

using C = std::complex<float>;

// Read at two moments: New_Mag_Atom takes operators, MSYM texts and k vectors from it to fix
// positions and coefficients, and Term_Moment reads the k vectors again each time an atom's list
// is compiled.
std::optional<Mag_Setup> Setup;
std::vector<Scene_Mag_Atom> List;
// 0 stands for no master list, and Draw_Mag_Atoms then draws nothing.
uint32_t Master = 0;

// Components along a, b, c to Cartesian ones.
V3 Directions(const V3& m) {
  // Without a cell the components pass through unchanged.
  const Cell_Frame* c = Scene_Cell_Frame();
  return c ? detail::Times(c->direction_matrix, m) : m;
}

// The phase (cycles) of an MSYM text, the number after its last comma:
// 0 when no number is written there (a text of the moment's three parts
// alone), false when what is written there as a number does not read
// wholly as one ("0.5x", "1e-400"), by the rule of every number the suite
// reads.
bool Msym_Phase(const std::string& text, float& phase) {
  // Set before any return, so the texts without a number leave a phase of 0.
  phase = 0;
  const std::size_t comma = text.rfind(',');
  if (comma == std::string::npos) return true;
  const std::string tail = text.substr(comma + 1);
  const std::size_t first = tail.find_first_not_of(' ');
  // The first character that is not blank decides whether a number is meant: "u,v,w" ends in "w"
  // and keeps phase 0, while "u,v,w,0.5" gives half a cycle.
  if (first == std::string::npos || std::string_view("+-.0123456789").find(tail[first]) == std::string::npos)
    return true;
  double v = 0;
  if (!records::Read_Whole_Real(tail, v, true)) return false;
  phase = static_cast<float>(v);
  return true;
}

// The rotation and the phase of an MSYM text.
void Read_Msym(const std::string& text, vdl::symmetry::Rot3& rotation, float& phase) {
  // The translation is read only because the reader returns one; the phase comes from Msym_Phase.
  // Its result can be ignored here, since New_Mag_Atom has already dropped the terms whose phase
  // does not read.
  int32_t ti = 0;
  vdl::symmetry::Read_Sym_Op_Text(text, rotation, ti, false);
  Msym_Phase(text, phase);
}

// The moment arrow m long (times scale), drawn with the unit arrow list.
void Arrow(const V3& m, const Rgba& colour, float scale, uint32_t arrow) {
  const Draw_Table& d = Draw();
  const V3 a = Vector_To_Angles(m);
  d.push();
  d.rotate(a[1], 0, 0, 1);
  // A moment of length zero has no direction, so its second angle is replaced by 0.
  d.rotate(-(a[0] == 0 ? 0.0f : a[2]), 0, 1, 0);
  if (a[0] > 1e-4f) {
    // Only x is stretched, so the arrow's length follows the moment while its thickness stays the
    // same. Lengths up to 1e-4 are not drawn at all.
    d.scale(a[0] * scale, 1, 1);
    d.material(colour);
    d.call_list(arrow);
  }
  d.pop();
}

// Fills the block of list ids reserved by New_Mag_Atom: gl_list places everything, and the ids
// after it hold one envelope per position. It reserves no ids for the atom, so it can run again
// whenever the box or the cell changes.
void Compile_Mag_Atom(const Scene_Mag_Atom& atom) {
  const Draw_Table& d = Draw();
  const std::size_t n = atom.positions.size();
  if (atom.envelope && n > 0) {
    // With edges, the first pass makes the filled face and the second its outline, each in a list
    // of its own.
    for (int pass = 0; pass < (atom.edges ? 2 : 1); ++pass)
      for (std::size_t h = 0; h < n; ++h) {
        std::vector<V3> curve;
        for (int i = 0; i <= 200; ++i) {
          V3 m{0, 0, 0};
          for (const Moment_Term& t : atom.terms) {
            // i / 200 stands where Term_Moment has the product of k and the lattice translation,
            // so the curve runs through one full cycle and i = 200 closes it on i = 0. No
            // translation enters, and one envelope serves all lattice copies of a position.
            const float theta = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / -200.0f -
                                2.0f * std::numbers::pi_v<float> * t.phase;
            const C e(std::cos(theta), std::sin(theta));
            for (std::size_t c = 0; c < 3; ++c) m[c] += (t.coeff[h][c] * e).real();
          }
          const V3 v = Directions(m);
          curve.push_back({v[0] * atom.scale / 2, v[1] * atom.scale / 2, v[2] * atom.scale / 2});
        }
        // With edges, position h = 1 has its face in gl_list + 3 and its outline in gl_list + 4;
        // without edges its face is in gl_list + 2. The calls further down must use the same
        // numbering.
        const uint32_t list = atom.gl_list +
                              static_cast<uint32_t>(atom.edges ? 2 * h + 1 + static_cast<std::size_t>(pass)
                                                               : h + 1);
        d.new_list(list);
        if (pass == 0) {
          d.material(atom.envelope_colour);
          d.begin(Prim::Triangle_Fan);
          // The fan starts from the origin because the atom's position is applied only when the
          // list is called.
          d.vertex(0, 0, 0);
        } else {
          d.line_width(atom.radius);
          d.begin(Prim::Line_Strip);
          d.colour(atom.edge_colour);
        }
        for (const V3& v : curve) d.vertex(v[0], v[1], v[2]);
        d.end();
        d.end_list();
      }
  }
  // The unit arrow exists before the atom's list is begun: no list is
  // compiled inside another.
  const uint32_t arrow = Moment_Arrow_List();
  d.new_list(atom.gl_list);
  for (const Moment_Copy& copy : Moment_Copies(atom)) {
    const V3 c = Frac_To_Cart(copy.p);
    d.push();
    d.translate(c[0], c[1], c[2]);
    if (!atom.grouped) {
      for (std::size_t j = 0; j < copy.moments.size(); ++j)
        Arrow(Directions(copy.moments[j]), atom.terms[j].colour, atom.scale, arrow);
    } else {
      // A grouped atom has a single summed moment, drawn in the colour of its first term; without
      // terms there is no colour to take and no arrow.
      if (!atom.terms.empty()) Arrow(Directions(copy.moments[0]), atom.terms[0].colour, atom.scale, arrow);
      if (atom.envelope) {
        const uint32_t h = static_cast<uint32_t>(copy.position);
        d.material(atom.envelope_colour);
        if (atom.edges) {
          d.call_list(atom.gl_list + 2 * h + 1);
          // The outline is drawn in its plain colour, so lighting is off around it and back on for
          // what follows.
          d.enable(Cap::Lighting, false);
          d.colour(atom.edge_colour);
          d.call_list(atom.gl_list + 2 * h + 2);
          d.enable(Cap::Lighting, true);
        } else {
          d.call_list(atom.gl_list + h + 1);
        }
      }
    }
    d.pop();
  }
  d.end_list();
}

}  // namespace

// Atoms already made keep their positions and coefficients, but their next compile takes the k
// vectors of the new set-up.
void Set_Mag_Setup(const Mag_Setup& setup) { Setup = setup; }
void Clear_Mag_Setup() { Setup.reset(); }
const std::optional<Mag_Setup>& Scene_Mag_Setup() { return Setup; }

// The zero translation comes first in each case, so an atom's first positions are those of the
// operators alone. A letter not listed gives no centring.
std::vector<V3> Centring_Translations(char lattice) {
  const float h = 0.5f, t1 = 1.0f / 3, t2 = 2.0f / 3;
  switch (lattice) {
    case 'A': return {{0, 0, 0}, {0, h, h}};
    case 'B': return {{0, 0, 0}, {h, 0, h}};
    case 'C': return {{0, 0, 0}, {h, h, 0}};
    case 'I': return {{0, 0, 0}, {h, h, h}};
    case 'R': return {{0, 0, 0}, {t2, t1, t1}, {t1, t2, t2}};
    case 'F': return {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}};
    default: return {{0, 0, 0}};
  }
}

// Returns false only when there are no operators. A refused term is dropped and the atom is still
// made, with why holding the last refusal. The set-up needs an MSYM list for each operator, as
// both are indexed together.
bool New_Mag_Atom(Scene_Mag_Atom atom, std::string* why) {
  if (!Setup || Setup->symm.empty()) {
    if (why) *why = "magnetic atom " + atom.label + " before any magnetic operator: left out";
    return false;
  }
  const Mag_Setup& s = *Setup;
  const V3 x0 = atom.xyz;
  atom.xyz = Reduce_Mod1(x0);
  // The shift made by the reduction, needed below to correct the phases: x = 1.25 reduced to 0.25
  // gives -1.
  const V3 d0{atom.xyz[0] - x0[0], atom.xyz[1] - x0[1], atom.xyz[2] - x0[2]};
  // A term naming a k vector or an MSYM set the set-up lacks has nothing
  // to be evaluated with.
  // Every operator must carry the term's set (a file may give some
  // operators fewer MSYM lines than others).
  std::size_t sets = s.msym.front().size();
  for (const auto& m : s.msym) sets = std::min(sets, m.size());
  std::vector<Moment_Term> terms;
  for (Moment_Term& t : atom.terms) {
    const bool known = t.k_index >= 1 && t.k_index <= static_cast<int>(s.k_vectors.size()) &&
                       t.msym_set >= 1 && t.msym_set <= static_cast<int>(sets);
    if (!known) {
      if (why)
        *why = "moment term " + std::to_string(t.k_index) + " " + std::to_string(t.msym_set) + " of " +
               atom.label + " names no k vector or MSYM set: left out";
      continue;
    }
    // A set whose phase is no number as written has nothing to evaluate
    // the term with either.
    const auto unread = std::find_if(s.msym.begin(), s.msym.end(), [&](const std::vector<std::string>& m) {
      float phase = 0;
      return !Msym_Phase(m[static_cast<std::size_t>(t.msym_set - 1)], phase);
    });
    if (unread != s.msym.end()) {
      if (why)
        *why = "moment term " + std::to_string(t.k_index) + " " + std::to_string(t.msym_set) + " of " +
               atom.label + ": the phase of MSYM '" + (*unread)[static_cast<std::size_t>(t.msym_set - 1)] +
               "' is not a number: left out";
      continue;
    }
    const V3& k = s.k_vectors[static_cast<std::size_t>(t.k_index - 1)];
    // Keeps the moment at the position as written. With k = 0.5 and a shift of -1 the phase
    // changes by -0.5, which cancels the 0.5 that Term_Moment adds one cell further on.
    t.phase += Dot_Product(k, d0);
    terms.push_back(std::move(t));
  }
  atom.terms = std::move(terms);
  for (const V3& c : Centring_Translations(s.lattice))
    for (std::size_t i = 0; i < s.symm.size(); ++i) {
      vdl::symmetry::Rot3 r{};
      vdl::symmetry::Vec3R tr{};
      vdl::symmetry::Read_Op_String(s.symm[i], 1, r, &tr, false);
      V3 q{};
      for (std::size_t a = 0; a < 3; ++a)
        q[a] = static_cast<float>(r[a][0]) * atom.xyz[0] + static_cast<float>(r[a][1]) * atom.xyz[1] +
               static_cast<float>(r[a][2]) * atom.xyz[2] + tr[a];
      const V3 p = Reduce_Mod1({q[0] + c[0], q[1] + c[1], q[2] + c[2]});
      // Holds the centring and the whole cells removed by the reduction: q = -0.25 with a centring
      // of 0.5 gives p = 0.25 and delta = 0.5.
      const V3 delta{p[0] - q[0], p[1] - q[1], p[2] - q[2]};
      // Positions that coincide are not merged, so their number is always operators times
      // centrings, and coeff[h] of each term belongs to positions[h].
      atom.positions.push_back(p);
      for (Moment_Term& t : atom.terms) {
        vdl::symmetry::Rot3 m{};
        float phi = 0;
        Read_Msym(s.msym[i][static_cast<std::size_t>(t.msym_set - 1)], m, phi);
        const V3& k = s.k_vectors[static_cast<std::size_t>(t.k_index - 1)];
        // Moves the coefficient from q to p. With k = 0.5, delta = 0.5 and phi = 0 the angle is
        // -pi / 2.
        const float theta = -2.0f * std::numbers::pi_v<float> * (Dot_Product(k, delta) + phi);
        const C e(std::cos(theta), std::sin(theta));
        std::array<C, 3> v{};
        for (std::size_t a = 0; a < 3; ++a) {
          C sum = 0;
          for (std::size_t b = 0; b < 3; ++b) sum += static_cast<float>(m[a][b]) * t.sk[b];
          v[a] = sum * e;
        }
        t.coeff.push_back(v);
      }
    }
  if (atom.envelope) {
    // A negative opacity marks an envelope colour that was not given: the first term's colour is
    // used, half transparent.
    if (!atom.terms.empty() && atom.envelope_colour[3] < 0) {
      atom.envelope_colour = atom.terms[0].colour;
      atom.envelope_colour[3] = 0.5f;
    }
  } else {
    atom.edges = false;
    atom.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    atom.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
    atom.radius = 1.0f;
  }
  if (atom.envelope_colour[3] < 0) atom.envelope_colour[3] = 0.5f;
  const int32_t n = static_cast<int32_t>(atom.positions.size());
  // Must match the numbering in Compile_Mag_Atom: four positions take 1 list without an envelope,
  // 5 with one and 9 with edges as well.
  atom.list_count = !atom.envelope ? 1 : atom.edges ? 2 * n + 1 : n + 1;
  atom.gl_list = Draw().gen_lists(atom.list_count);
  List.push_back(std::move(atom));
  Compile_Mag_Atom(List.back());
  detail::Build_Master_List(Master, List);
  return true;
}

V3 Term_Moment(const Scene_Mag_Atom& atom, std::size_t j, std::size_t h, const V3& t) {
  const Moment_Term& term = atom.terms[j];
  // A k vector deleted after the atom was made leaves its terms nothing to
  // be evaluated with: they draw nothing.
  if (!Setup || term.k_index < 1 || term.k_index > static_cast<int>(Setup->k_vectors.size()))
    return {0, 0, 0};
  const V3& k = Setup->k_vectors[static_cast<std::size_t>(term.k_index - 1)];
  const float theta = 2.0f * std::numbers::pi_v<float> * (Dot_Product(k, t) + term.phase);
  const C e(std::cos(theta), -std::sin(theta));
  return {(term.coeff[h][0] * e).real(), (term.coeff[h][1] * e).real(), (term.coeff[h][2] * e).real()};
}

std::vector<Moment_Copy> Moment_Copies(const Scene_Mag_Atom& atom) {
  std::vector<Moment_Copy> out;
  // The casts cut towards zero, so the loops run one cell wider and Inside_Box decides. For a
  // lower bound of -0.5, cell -1 is needed to find position 0.75 at -0.25.
  const auto& b = Scene_Box();
  for (std::size_t h = 0; h < atom.positions.size(); ++h)
    for (int i = static_cast<int>(b[0]) - 1; i <= static_cast<int>(b[1]) + 1; ++i)
      for (int j = static_cast<int>(b[2]) - 1; j <= static_cast<int>(b[3]) + 1; ++j)
        for (int k = static_cast<int>(b[4]) - 1; k <= static_cast<int>(b[5]) + 1; ++k) {
          const V3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
          const V3& q = atom.positions[h];
          const V3 p{q[0] + t[0], q[1] + t[1], q[2] + t[2]};
          if (!Inside_Box(p)) continue;
          Moment_Copy copy{h, p, {}};
          V3 sum{0, 0, 0};
          for (std::size_t n = 0; n < atom.terms.size(); ++n) {
            const V3 m = Term_Moment(atom, n, h, t);
            copy.moments.push_back(m);
            for (std::size_t c = 0; c < 3; ++c) sum[c] += m[c];
          }
          // Leaves exactly one entry even without terms, then a zero moment.
          if (atom.grouped) copy.moments = {sum};
          out.push_back(std::move(copy));
        }
  return out;
}

void Delete_All_Magnetic_Atoms() {
  for (const Scene_Mag_Atom& a : List) Draw().delete_lists(a.gl_list, a.list_count);
  List.clear();
  Master = 0;
}

const std::vector<Scene_Mag_Atom>& Mag_Atoms() { return List; }

void Hide_All_Moments(bool value) {
  // The atoms' own lists stay compiled; only the master list is built again.
  for (Scene_Mag_Atom& a : List) a.hidden = value;
  detail::Build_Master_List(Master, List);
}

void Add_K_Vector(const V3& k) {
  // This creates a set-up if there is none, but New_Mag_Atom still refuses atoms until it has
  // operators. Vectors past the bound are ignored.
  if (!Setup) Setup.emplace();
  if (static_cast<int>(Setup->k_vectors.size()) < Max_K_Vectors) Setup->k_vectors.push_back(k);
}

void Set_K_Vector(int n, const V3& k) {
  // n counts from 1, and a number out of range changes nothing.
  if (Setup && n >= 1 && n <= static_cast<int>(Setup->k_vectors.size()))
    Setup->k_vectors[static_cast<std::size_t>(n - 1)] = k;
}

void Delete_K_Vector_N(int n) {
  if (Setup && n >= 1 && n <= static_cast<int>(Setup->k_vectors.size()))
    Setup->k_vectors.erase(Setup->k_vectors.begin() + (n - 1));
}

void Draw_Mag_Atoms() {
  if (Master == 0) return;
  // The box decides which copies exist and the cell their places and directions. The ids stay the
  // same, so the master list remains valid.
  if (Flags().box_changed || Flags().cell_changed)
    for (const Scene_Mag_Atom& a : List) Compile_Mag_Atom(a);
  Draw().call_list(Master);
}

// Drops the records without freeing any list ids, unlike Delete_All_Magnetic_Atoms.
void detail::Forget_Mag_Lists() {
  List.clear();
  Master = 0;
}

}  // namespace viewer::scene
