// The viewer command file as written, and the moment listing.
#include "viewer/scene/write.hpp"

#include <cmath>
#include <span>

#include "platform/records/records.hpp"
#include "viewer/scene/internal.hpp"
#include "viewer/scene/load.hpp"
#include "viewer/scene/scene.hpp"
#include "viewer/scene/view.hpp"

namespace viewer::scene {

namespace {

using records::Item;

// A text at its declared length: cut or blank padded.
std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A text blank padded to at least n characters (a quoted text is not cut).
std::string Pad_To(std::string s, std::size_t n) {
  if (s.size() < n) s.resize(n, ' ');
  return s;
}

// Whether a name must be written in double quotes to read back as itself:
// when empty, when it holds a blank or a comma, or a word the build would
// take for a keyword. A name with a quote of its own cannot be quoted.
bool Needs_Quotes(const std::string& s, bool in_block) {
  if (s.find('"') != std::string::npos) return false;
  return s.empty() || s.find_first_of(" ,\t") != std::string::npos || Holds_Keyword(s, in_block);
}

// A name at its declared length, and a blank after it when it fills the
// field: a ten-character label written against its species would read back
// as one word. Quoted when it must be.
std::string Name(const std::string& s, std::size_t n, bool in_block = false) {
  const std::string field = Needs_Quotes(s, in_block) ? '"' + s + '"' : s.substr(0, n);
  return field.size() >= n ? field + " " : Pad(field, n);
}

// A species at its two characters, quoted when it must be.
std::string Species(const std::string& s, bool in_block = false) {
  return Needs_Quotes(s, in_block) ? '"' + s + "\" " : Pad(s, 2);
}

// An operator text of the magnetic block, quoted when it holds a keyword.
std::string Block_Text(const std::string& s) {
  return s.find('"') == std::string::npos && Holds_Keyword(s, true) ? '"' + s + '"' : s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One record of a formatted write, with the blanks of its last fields.
std::string Record(std::string_view format, std::initializer_list<Item> items) {
  int status = 0;
  const std::vector<std::string> r = records::Write_Formatted_Records(
      format, std::span<const Item>(items.begin(), items.size()), &status, false);
  return r.empty() ? std::string() : r.front();
}

const char* Hidden_Field(bool hidden) { return hidden ? " NODISPLAY" : "          "; }

std::vector<std::string> Space_Group_Lines() {
  const vdl::symmetry::Space_Group& g = Scene_Space_Group();
  if (Trimmed(g.HM_Symbol) != "unknown") return {"SPACEG " + Pad(g.HM_Symbol, 20)};
  std::vector<std::string> out;
  for (const std::string& t : g.Operator_Texts) out.push_back("GENR " + Trimmed(t));
  return out;
}

}  // namespace

std::vector<std::string> Atom_Lines() {
  std::vector<std::string> out;
  for (const Scene_Atom& a : Atoms()) {
    const std::string head = "ATOM " + Name(a.label, 10) + Species(a.species);
    const V3& x = a.xyz;
    if (a.default_colour)
      out.push_back(Record("(a,3f9.5,a,f6.3,a)",
                           {head, x[0], x[1], x[2], " RADIUS", a.radius, Hidden_Field(a.hidden)}));
    else
      out.push_back(Record("(a,3f9.5,a,4f6.3,a,f6.3,a)",
                           {head, x[0], x[1], x[2], " COLOR", a.colour[0], a.colour[1], a.colour[2],
                            a.colour[3], " RADIUS", a.radius, Hidden_Field(a.hidden)}));
  }
  return out;
}

std::vector<std::string> Bond_Lines() {
  std::vector<std::string> out;
  for (const Scene_Bond& b : Bonds()) {
    const std::string head = (b.by_species ? "CONN " : "BOND ") + Name(b.name1, 10) + Name(b.name2, 10);
    if (b.own_colour && !b.sets.empty()) {
      const Rgba& c = b.sets.front().colour1;
      out.push_back(Record("(a,2f7.3,a,f7.3,a,4f6.3,a)", {head, b.dmin, b.dmax, " RADIUS", b.radius, " COLOR",
                                                          c[0], c[1], c[2], c[3], Hidden_Field(b.hidden)}));
    } else {
      out.push_back(
          Record("(a,2f6.3,a,f6.3,a)", {head, b.dmin, b.dmax, " RADIUS", b.radius, Hidden_Field(b.hidden)}));
    }
  }
  return out;
}

std::vector<std::string> Mag_Lines() {
  std::vector<std::string> out{"{"};
  const std::optional<Mag_Setup>& s = Scene_Mag_Setup();
  if (s) {
    out.push_back(std::string("LATTICE ") + s->lattice);
    for (const V3& k : s->k_vectors) out.push_back(Record("(a,3f8.4)", {"K ", k[0], k[1], k[2]}));
    for (std::size_t i = 0; i < s->symm.size() && i < s->msym.size(); ++i) {
      out.push_back("SYMM " + Pad_To(Block_Text(s->symm[i]), 80));
      for (const std::string& m : s->msym[i]) out.push_back(Pad_To("MSYM " + Block_Text(m), 85));
    }
  }
  for (const Scene_Mag_Atom& a : Mag_Atoms()) {
    std::string line = Record("(a,3f9.5,a,f5.2,a)",
                              {"MATOM " + Name(a.label, 10, true) + Species(a.species, true), a.xyz[0],
                               a.xyz[1], a.xyz[2], " SCALE ", a.scale, a.grouped ? " GROUP" : "      "});
    if (a.envelope) {
      const Rgba& e = a.envelope_colour;
      line += Record("(a,4f5.2)", {" ENVELOP ENVELOPCOL ", e[0], e[1], e[2], e[3]});
      if (a.edges) {
        const Rgba& c = a.edge_colour;
        line += Record("(a,4f5.2,a,f5.2)", {" EDGE EDGECOL ", c[0], c[1], c[2], c[3], " RADIUS ", a.radius});
      }
    }
    out.push_back(line + Hidden_Field(a.hidden));
    for (const Moment_Term& t : a.terms) {
      const auto& k = t.sk;
      out.push_back(Record(
          "(a,2i3,7f9.3,a,4f6.3)",
          {"SKP ", t.k_index, t.msym_set, k[0].real(), k[1].real(), k[2].real(), k[0].imag(), k[1].imag(),
           k[2].imag(), t.phase, " COLOR ", t.colour[0], t.colour[1], t.colour[2], t.colour[3]}));
    }
  }
  out.push_back("}");
  return out;
}

// One line per rule: a rule reads back around every atom of its label, so
// a line per atom of a label that several atoms carry would multiply the
// polyhedra at every save. The colour is that of the first atom's.
std::vector<std::string> Poly_Lines() {
  std::vector<std::string> out;
  for (const Scene_Poly& node : Polyhedra()) {
    if (node.polyhedra.empty()) continue;
    const Rgba& c = node.polyhedra.front().colour;
    const std::string& label = node.label;
    const std::string name = Needs_Quotes(label, false) ? Name(label, 10) : Pad(label, 10);
    out.push_back(Record("(a,4f6.3,a)",
                         {"POLY " + name + " COLOR", c[0], c[1], c[2], c[3], Hidden_Field(node.hidden)}));
  }
  return out;
}

std::vector<std::string> Qst_Lines(const Quat& view) {
  const Rgba& bkg = View().clear;
  std::vector<std::string> out{Record("(a,4f7.3)", {"BKG", bkg[0], bkg[1], bkg[2], bkg[3]})};
  if (const Cell_Frame* c = Scene_Cell_Frame()) {
    const Rgba& e = c->edge_colour;
    out.push_back(
        Record("(a,6f10.4,a,4f7.3,a,a)", {"CELL ", c->lengths[0], c->lengths[1], c->lengths[2], c->angles[0],
                                          c->angles[1], c->angles[2], " COLOR", e[0], e[1], e[2], e[3],
                                          c->multiple ? " MULTIPLE" : "         ", Hidden_Field(c->hidden)}));
  }
  const auto& b = Scene_Box();
  out.push_back(Record("(a,6f8.3)", {"BOX", b[0], b[1], b[2], b[3], b[4], b[5]}));
  float angle = 0;
  V3 axis{};
  Quaternion_Axis_Angle(view, angle, axis);
  out.push_back(Record("(a,f9.3,3f9.5)", {"ROTAX ", angle, axis[0], axis[1], axis[2]}));
  for (std::string& line : Space_Group_Lines()) out.push_back(std::move(line));
  // Molecule mode and arrows that start at their atom are kept too: the
  // atoms would otherwise come back at their symmetry copies, reduced into
  // the cell.
  if (Flags().molecule_mode) out.emplace_back("MOLECULE");
  if (Flags().arrow_shift == 0.0f) out.emplace_back("ARROW_DISP");
  for (auto* section : {&Atom_Lines, &Bond_Lines, &Mag_Lines, &Poly_Lines})
    for (std::string& line : section()) out.push_back(std::move(line));
  return out;
}

std::vector<std::string> Moment_Listing() {
  const std::vector<Scene_Mag_Atom>& atoms = Mag_Atoms();
  if (atoms.empty()) return {"No moments found"};
  std::vector<std::string> out;
  const std::optional<Mag_Setup>& s = Scene_Mag_Setup();
  if (s) out.push_back(std::string(" Magnetic lattice type : ") + s->lattice);
  out.emplace_back(" ");
  if (s && !s->k_vectors.empty()) {
    out.emplace_back(" Magnetic k-vectors :");
    for (const V3& k : s->k_vectors) out.push_back(Record("(3f8.3)", {k[0], k[1], k[2]}));
  }
  out.emplace_back(" ");
  if (s && !s->symm.empty() && !s->msym.empty()) {
    out.emplace_back(" Symmetry operations :");
    for (std::size_t i = 0; i < s->symm.size() && i < s->msym.size(); ++i) {
      out.push_back("SYMM " + Pad(s->symm[i], 80));
      for (const std::string& m : s->msym[i]) out.push_back(Pad(m, 80));
    }
  }
  out.emplace_back(" ");
  const Cell_Frame* cell = Scene_Cell_Frame();
  const auto& box = Scene_Box();
  const auto from = [&](int i) { return static_cast<int>(std::trunc(box[static_cast<std::size_t>(i)])) - 1; };
  const auto to = [&](int i) { return static_cast<int>(std::trunc(box[static_cast<std::size_t>(i)])) + 1; };
  const std::string blanks46(46, ' '), blanks56(56, ' ');
  for (const Scene_Mag_Atom& a : atoms) {
    out.push_back("Atom : " + Pad(a.label, 10) + Pad(a.species, 2));
    out.emplace_back(84, '-');
    out.emplace_back(
        "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
    for (std::size_t h = 0; h < a.positions.size(); ++h) {
      const V3& q = a.positions[h];
      out.push_back(Record("(3f9.3)", {q[0], q[1], q[2]}));
      for (int i = from(0); i <= to(1); ++i)
        for (int j = from(2); j <= to(3); ++j)
          for (int k = from(4); k <= to(5); ++k) {
            const V3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
            if (!Inside_Box({q[0] + t[0], q[1] + t[1], q[2] + t[2]})) continue;
            out.push_back(std::string(30, ' ') +
                          Pad(Record("(a,i4,a,i4,a,i4,a)", {"(", i, ",", j, ",", k, ")"}), 80));
            V3 sum{0, 0, 0};
            for (std::size_t n = 0; n < a.terms.size(); ++n) {
              const V3 m = Term_Moment(a, n, h, t);
              for (std::size_t c = 0; c < 3; ++c) sum[c] += m[c];
              out.push_back(blanks46 + Record("(2i5,3f9.3)",
                                              {a.terms[n].k_index, a.terms[n].msym_set, m[0], m[1], m[2]}));
            }
            out.push_back(blanks56 + std::string(36, '-'));
            const float total = Vector_Norm(cell ? detail::Times(cell->direction_matrix, sum) : sum);
            out.push_back(blanks56 + Record("(4f9.3)", {sum[0], sum[1], sum[2], total}));
          }
    }
  }
  return out;
}

}  // namespace viewer::scene
