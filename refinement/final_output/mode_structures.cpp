// The structures of a symmetry-mode phase at the end of a run: the
// structure of each single mode (or of each irreducible representation)
// in the listing and in a viewer file, the complete structure with the
// sigmas of the refined amplitudes in the listing, the summary and the
// VDF file; the phase then keeps the complete structure.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/mode_structures.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace qd::final_output {

namespace {

// Computes atom positions as the parent position plus amplitude times coefficient times
// polarisation vector, summed over chosen modes, and writes them out. Write_Mode_Structures copies
// the phase's vectors into a Mode_Work, lets the first amplitude flag choose between Single_Modes
// and Representations, and then calls Complete_Structure, which overwrites the atoms with the full
// sum. The parent positions are therefore saved in Parents: while a phase has an entry there, a
// repeated call writes nothing and Mode_Position still starts from the parents.
// Forget_Mode_Parents empties the entries.
constexpr int Listing = 7;
constexpr int Summary = 8;
// Highest mode number accepted. Write_Mode_Structures refuses a phase with a larger one, and
// Representations sizes its table of counted modes by it.
constexpr int32_t Max_Mode_Number = 1000;
// With more labels than this only the representation structures are dropped; the complete
// structure is still written.
constexpr int32_t Max_Representations = 48;

// The parent positions of the phases whose structures were written, by
// global atom ([k - 1]); empty for the others.
std::array<std::vector<Vec3R>, Max_Phases> Parents;

// A unit that is not connected is passed over silently, so the callers need not ask whether the
// listing or the summary exists.
void Put(int unit, const std::string& line) {
  if (records::Is_Connected(unit)) records::Write_Record(unit, line);
}

// The text of a value placed at a column of a line being built (1-based),
// cut where the next field starts.
void Place(std::string& line, std::size_t column, const std::string& text, std::size_t width) {
  // Blanks are filled in here because the plain resize on the next line would pad with null
  // characters; that one is there to cut a line already reaching into the column. Column 17 with
  // width 12 fills 17 to 28, so the next field can start at 29.
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  line.resize(column - 1);
  line += vdl::Padded(text, width).substr(0, width);
}

// Label and species are both brought to a fixed width, so the text before the coordinates is
// equally long for each atom.
std::string Label_Field(const Atom_Params& a, const std::string& species) {
  return "Atom " + vdl::Padded(a.Atom_Label, Label_Length) + " " + vdl::Padded(species, 4).substr(0, 4);
}

// The element of an atom in the mode structures: the form-factor name of a
// magnetic atom turned into its element, the species as stored otherwise.
std::string Mode_Species(const Atom_Params& a) {
  return a.N_t == 1 || a.N_t == 3 ? Magnetic_Element(a.Atom_Type) : vdl::Padded(a.Atom_Type, 4);
}

// The species of the complete structure: the ion name with BVS.
std::string Vdf_Species(const Phase_Control& pc, const Atom_Params& a) {
  // Spc numbers the cations first and the anions after them: with two cations, Spc = 3 is
  // Anion_Names[0]. A number outside both lists falls back to the atom's own type.
  if (vdl::strings::Upper_Copy(vdl::Padded(pc.Bvs_Word, 3)) != "BVS") return a.Atom_Type;
  const int32_t s = a.Spc;
  if (s >= 1 && s <= pc.N_Cations && s <= Max_Ions) return pc.Cation_Names[static_cast<std::size_t>(s - 1)];
  if (s > pc.N_Cations && s - pc.N_Cations <= Max_Ions)
    return pc.Anion_Names[static_cast<std::size_t>(s - pc.N_Cations - 1)];
  return a.Atom_Type;
}

// Used for the structures of single modes and representations, which carry no error estimate;
// Complete_Structure is the one that propagates the sigmas of the amplitudes.
std::string Zero_Sigma(float v) { return vdl::strings::Format_Value_Sigma(v, 0.0f, 12); }

// What the steps for one phase share. Offset is the global number of the atom before the phase's
// first, so atom j counted from 0 is Atom(Offset + j + 1). Disp is overwritten by each structure
// in turn.
struct Mode_Work {
  int32_t Ph = 0, Offset = 0, Nat = 0;
  std::vector<Polarisation_Vector> Vectors;
  std::vector<Vec3R> Disp;  // arrow vectors of the structure being written
  std::string Base;
  // Parallel lists with one record per operator; Mag_Msym is filled for a Shubnikov phase only.
  std::vector<std::string> Symm, Msym, Mag_Msym;
};

// Mode m has its amplitude in phase slot 97 + m, read for pattern 1: mode 3 is slot 100. A number
// outside the slots gives 0, so its vectors add nothing.
float Amplitude(const Mode_Work& w, int32_t m) {
  return m >= 1 && 97 + m <= Phase_Slots ? Phase_Value(w.Ph, 97 + m, 1) : 0.0f;
}
// The number of the refined parameter behind the amplitude. 0 means that there is none, and the
// sigma is then 0 too.
int32_t Amplitude_Param(const Mode_Work& w, int32_t m) {
  return m >= 1 && 97 + m <= Phase_Slots ? Phase_Param_No(w.Ph, 97 + m, 1) : 0;
}
float Amplitude_Sigma(const Mode_Work& w, int32_t m) {
  const int32_t p = Amplitude_Param(w, m);
  return p > 0 ? Arr.SVALX(p) : 0.0f;
}

// The MSYM text of an operator: its rotation in u, v, w without the
// translations.
std::string Msym_Of(const std::string& text) {
  // t only receives the translation; the text is rebuilt from the rotation with a zero vector.
  vdl::symmetry::Rot3 r{};
  Vec3R t{};
  vdl::symmetry::Read_Op_String(vdl::Padded(text, 40).substr(0, 40), 1, r, &t, false);
  std::string uvw = vdl::symmetry::Get_Op_Text(r, Vec3R{});
  // Works because x, y, z and u, v, w are both consecutive letters: "x-y,x,z" becomes "u-v,u,w".
  for (char& c : uvw)
    if (c == 'x' || c == 'y' || c == 'z') c = static_cast<char>('u' + (c - 'x'));
  return "MSYM " + uvw + ", 0.0";
}

// Called once per phase before the viewer files, since Arrow_Block repeats these records in each
// of them.
void Prepare_Symmetry(Mode_Work& w) {
  const Phase_Control& pc = Phase(w.Ph);
  const auto& g = pc.Spg;
  // Code 0 doubles the reduced operators, any other code multiplies them by itself: 8 operators
  // give 16 for codes 0 and 2, and 8 for code 1. A Shubnikov phase takes its general multiplicity
  // instead.
  int32_t ns = g.Centrosymmetry_Code == 0 ? 2 * g.Num_Reduced_Ops : g.Num_Reduced_Ops * g.Centrosymmetry_Code;
  if (pc.Shubnikov_Phase) ns = g.General_Multiplicity;
  // Never more than the texts that are stored, since the loop indexes them directly.
  ns = std::min<int32_t>(ns, static_cast<int32_t>(g.Operator_Texts.size()));
  for (int32_t i = 0; i < ns; ++i) {
    const std::string& text = g.Operator_Texts[static_cast<std::size_t>(i)];
    w.Symm.push_back(vdl::Padded("SYMM " + vdl::Padded(text, 50), 80).substr(0, 80));
    w.Msym.push_back(vdl::Padded(Msym_Of(text), 80).substr(0, 80));
    if (pc.Shubnikov_Phase) {
      const auto& mt = pc.Mag_Spg.Mag_Op_Texts;
      // A magnetic text that is absent is replaced by the identity, which keeps Mag_Msym as long
      // as Symm; Arrow_Block uses one index for both.
      const std::string m = static_cast<std::size_t>(i) < mt.size()
                                ? vdl::Trimmed(mt[static_cast<std::size_t>(i)], vdl::Trim::Trailing)
                                : "u,v,w";
      w.Mag_Msym.push_back(vdl::Padded("MSYM " + m + ", 0.0", 80).substr(0, 80));
    }
  }
}

// The displacement of atom j (0-based in the phase) by the vectors that
// pass the filter, added to its parent position.
template <class Filter>
Vec3R Displaced(const Mode_Work& w, int32_t j, Filter keep) {
  // Starts from the position the atom holds now, which is the parent one only until
  // Complete_Structure has replaced it. Calling this afterwards would add the displacements a
  // second time.
  const int32_t k = w.Offset + j + 1;
  Vec3R p{Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)};
  // Vectors find their atom by label. Both labels are padded to one length, so trailing blanks
  // make no difference.
  const std::string label = vdl::Padded(Atom(k).Atom_Label, Label_Length);
  for (const Polarisation_Vector& v : w.Vectors) {
    if (vdl::Padded(v.Atm, Label_Length) != label || !keep(v)) continue;
    // An amplitude of 0.2, a coefficient of 0.5 and a component of 0.1 move the fractional
    // coordinate by 0.01.
    for (std::size_t c = 0; c < 3; ++c) p[c] += Amplitude(w, v.Nm) * v.Coeff * v.V[c];
  }
  return p;
}

// The header records of a mode or representation viewer file.
void Viewer_Header(const Mode_Work& w, int unit, const std::string& title) {
  const Phase_Control& pc = Phase(w.Ph);
  records::Write_Record(unit, title);
  // A Shubnikov phase lists its operators one by one, another phase names its space group.
  if (pc.Shubnikov_Phase) {
    records::Write_Record(unit, "! Symmetry operators of the Shubnikov Group " +
                                    vdl::Trimmed(pc.Mag_Spg.BNS_Symbol, vdl::Trim::Trailing));
    const auto& t = pc.Spg.Operator_Texts;
    for (int32_t i = 0; i < pc.Spg.General_Multiplicity && i < static_cast<int32_t>(t.size()); ++i)
      records::Write_Record(unit,
                            "SYMM  " + vdl::Trimmed(t[static_cast<std::size_t>(i)], vdl::Trim::Trailing));
    records::Write_Record(unit, "!");
  } else {
    records::Write_Record(unit, "SPACEG " + detail::File_Group_Symbol(pc.Spg_Symbol, pc.Shubnikov_Phase));
  }
  const auto& l = pc.Cell.Cell_Lengths;
  const auto& a = pc.Cell.Cell_Angles;
  records::Write_Formatted(unit, "(a,3f11.5,3f11.4)", {"CELL ", l[0], l[1], l[2], a[0], a[1], a[2]});
  records::Write_Record(unit, "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
}

// The arrow block of a viewer file: the displacements of every atom from
// its parent position, and for a Shubnikov phase the moments.
void Arrow_Block(const Mode_Work& w, int unit) {
  // Reads w.Disp, so Structure_Lines must have run for the same structure just before.
  const Phase_Control& pc = Phase(w.Ph);
  // The largest component sets one scale for all atoms, so that it is drawn as 1.2: a largest
  // component of 0.6 gives the scale 2. Relative arrow lengths are kept.
  float largest = 0.0f;
  for (const Vec3R& d : w.Disp)
    for (float c : d) largest = std::max(largest, std::fabs(c));
  // Without any displacement the arrows have no length to scale.
  const float scale = largest > 0.0f ? 1.2f / largest : 1.0f;
  records::Write_Record(unit, "arrow_disp");
  records::Write_Record(unit, "{");
  records::Write_Record(unit, pc.Shubnikov_Phase
                                  ? std::string("LATTICE  P")
                                  : "LATTICE " + vdl::symmetry::Symbol_Lattice_Letter(pc.Spg_Symbol));
  records::Write_Record(unit, "K   0.0   0.0   0.0");
  // The order of the records matters: the first MSYM of an operator belongs to the displacements,
  // the second to the moments, and the SKP records below refer to them as 1 and 2.
  for (std::size_t i = 0; i < w.Symm.size(); ++i) {
    records::Write_Record(unit, w.Symm[i]);
    records::Write_Record(unit, w.Msym[i]);
    if (pc.Shubnikov_Phase) records::Write_Record(unit, w.Mag_Msym[i]);
  }
  // Holds the magnetic atoms only, in atom order. The loop below repeats the same N_t test and
  // takes them one after the other with c, so the two tests have to stay alike.
  std::vector<Vec3R> moments;
  float mmax = 0.0f;
  if (pc.Shubnikov_Phase) {
    for (int32_t k = w.Offset + 1; k <= w.Offset + w.Nat; ++k)
      if (Atom(k).N_t == 1 || Atom(k).N_t == 3) moments.push_back(Mode_Moment(w.Ph, k));
    // Moments are divided by the largest component found in the phase, so the longest one is drawn
    // with a component of 1 whatever the units.
    for (const Vec3R& m : moments)
      for (float c : m) mmax = std::max(mmax, std::fabs(c));
  }
  const std::string zeros = "  0.00000  0.00000  0.00000    0.00000";
  std::size_t c = 0;
  for (int32_t j = 0; j < w.Nat; ++j) {
    const int32_t k = w.Offset + j + 1;
    const Atom_Params& a = Atom(k);
    const std::string head = records::Write_Formatted(
                                 "(a,a,1x,a,3f10.5)",
                                 {"MATOM ", vdl::Padded(a.Atom_Label, Label_Length), Mode_Species(a),
                                  Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)})
                                 .front();
    records::Write_Formatted(unit, "(a,a,f8.4)",
                             {vdl::Trimmed(head, vdl::Trim::Trailing), "   Scale ", scale});
    const Vec3R& d = w.Disp[static_cast<std::size_t>(j)];
    records::Write_Formatted(unit, "(a,3f10.5,a)", {"SKP    1   1     ", d[0], d[1], d[2], zeros});
    if (!pc.Shubnikov_Phase) continue;
    if ((a.N_t == 1 || a.N_t == 3) && c < moments.size()) {
      Vec3R m = moments[c++];
      // Zero moments stay zero rather than dividing by zero.
      for (float& x : m) x = mmax > 0.0f ? x / mmax : 0.0f;
      records::Write_Formatted(unit, "(a,3f10.5,a)", {"SKP    1   2     ", m[0], m[1], m[2], zeros});
    } else {
      // A non-magnetic atom still gets a zero moment record, so in a Shubnikov phase each atom has
      // the same two SKP records.
      records::Write_Record(
          unit, "SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
    }
  }
  records::Write_Record(unit, "}");
}

// Heading over the listing lines of Structure_Lines; its spacing follows the columns used there.
const char* Mode_Columns =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

// One structure (a mode or a representation): its atom lines in the
// listing and in the viewer file when one is open, the arrow vectors kept.
template <class Filter>
void Structure_Lines(Mode_Work& w, int unit, bool parent_shown, Filter keep) {
  // The filter picks the modes that make up the structure. Each atom's listing line gives the
  // shift from the parent position and its length, while the viewer line has the position alone.
  // Disp must already have one element per atom.
  const Phase_Control& pc = Phase(w.Ph);
  for (int32_t j = 0; j < w.Nat; ++j) {
    const int32_t k = w.Offset + j + 1;
    const Atom_Params& a = Atom(k);
    const Vec3R x{Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)};
    const Vec3R p = Displaced(w, j, keep);
    const Vec3R d{p[0] - x[0], p[1] - x[1], p[2] - x[2]};
    const Mat3R& g = pc.Cell.GD;
    // The length follows from the metric tensor, so it also holds in oblique cells. In a cell with
    // a = 5, a shift of 0.01 along x gives sqrt(25 * 0.0001) = 0.05 angstroms.
    float dist2 = 0.0f;
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t s = 0; s < 3; ++s) dist2 += d[r] * g[r][s] * d[s];
    // With arrows the atoms are drawn at their parent positions and the arrows show the shift;
    // without arrows the atoms themselves are drawn displaced.
    const Vec3R& shown = parent_shown ? x : p;
    std::string line = Label_Field(a, Mode_Species(a));
    // The three fields fill columns 17 to 51 without a gap; a change of one width moves the next
    // column.
    Place(line, 17, Zero_Sigma(shown[0]), 12);
    Place(line, 29, Zero_Sigma(shown[1]), 12);
    Place(line, 41, Zero_Sigma(shown[2]), 11);
    // unit is -1 when no viewer file is wanted or it could not be opened; the listing line is
    // written all the same.
    if (unit > 0)
      records::Write_Record(unit, vdl::Trimmed(line, vdl::Trim::Trailing) + "  " +
                                      vdl::Trimmed(Display_Text(a), vdl::Trim::Trailing));
    // Rounding can leave dist2 slightly below zero for a vanishing shift, which the root must not
    // see.
    Put(Listing, "     " + vdl::Trimmed(records::Write_Formatted(
                                            "(a,3f10.5,f12.5)",
                                            {line, d[0], d[1], d[2], std::sqrt(std::max(dist2, 0.0f))})
                                            .front(),
                                        vdl::Trim::Trailing));
    const auto& len = pc.Cell.Cell_Lengths;
    // Arrow components are ten times the shift along each axis in angstroms: 0.01 on an axis of 5
    // gives 0.5.
    w.Disp[static_cast<std::size_t>(j)] = {10.0f * len[0] * d[0], 10.0f * len[1] * d[1],
                                           10.0f * len[2] * d[2]};
  }
}

// A viewer file opened with its header; -1 (and ok false) when it cannot
// be opened.
int Open_Viewer(const Mode_Work& w, const std::string& name, const std::string& title, bool& ok) {
  const int unit = vdl::strings::Get_Free_Unit();
  // ok is only ever set to false here, so a failure in one structure survives the later ones.
  if (!detail::Open_Output(unit, name)) {
    ok = false;
    return -1;
  }
  Viewer_Header(w, unit, title);
  return unit;
}

// The listing's head of a structure: its title and the column header.
void Listing_Head(const std::string& title) {
  Put(Listing, "");
  // The eight characters dropped are "!Title: ", so each title handed in has to begin with them.
  Put(Listing, " => " + title.substr(8));
  Put(Listing, Mode_Columns);
}

// Bonds and arrows are the last records of a viewer file, so they are added just before it is
// closed.
bool Close_Viewer(Mode_Work& w, int unit, const std::string& name, bool arrows) {
  Bond_Lines(w.Offset, w.Nat, unit);
  if (arrows) Arrow_Block(w, unit);
  return detail::Close_Output(unit, name, true);
}

bool Single_Modes(Mode_Work& w) {
  const Phase_Control& pc = Phase(w.Ph);
  bool ok = true;
  for (int32_t m = 1; m <= pc.N_amplitudes; ++m) {
    // A flag of 0 or more asks for a viewer file, and exactly 1 draws the parent structure with
    // arrows. A negative flag leaves the mode in the listing only.
    const int32_t flag = pc.Amplitude_Flags[static_cast<std::size_t>(m - 1)];
    // Slot 97 + m counted from 1 is element 96 + m of the labels.
    const std::string label = vdl::Trimmed(pc.Further_Labels[static_cast<std::size_t>(96 + m)],
                                           vdl::Trim::Trailing);
    const std::string title = records::Write_Formatted(
                                  "(a,i3,a,a,a,f10.5)",
                                  {"!Title: Structure corresponding to the single mode #", m,
                                   " with amplitude ", label, " :", Amplitude(w, m)})
                                  .front();
    const std::string name = w.Base + "_mode_" + std::to_string(m) + ".qst";
    const int unit = flag >= 0 ? Open_Viewer(w, name, title, ok) : -1;
    Listing_Head(title);
    // Runs without a viewer file too, so the listing covers each mode.
    Structure_Lines(w, unit, flag == 1, [m](const Polarisation_Vector& v) { return v.Nm == m; });
    // The close stands to the left of && so that the file is completed even after an earlier
    // failure.
    if (unit > 0) ok = Close_Viewer(w, unit, name, flag == 1) && ok;
    Put(Listing, "");
  }
  return ok;
}

// A representation label as it may stand in a file name.
std::string File_Label(const std::string& label) {
  // Letters, digits, plus, minus and underscore stay, and anything else becomes an underscore:
  // "X/5" gives "X_5".
  std::string out;
  for (char c : vdl::Trimmed(label, vdl::Trim::Trailing))
    out += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '_' || c == '-' ? c : '_';
  return out;
}

bool Representations(Mode_Work& w, bool arrows) {
  // The distinct labels in order of first appearance, compared on 12 characters. The same 12 are
  // used wherever a vector is matched to its representation below.
  std::vector<std::string> labels;
  for (const Polarisation_Vector& v : w.Vectors) {
    const std::string l = vdl::Padded(v.Irrep, 12).substr(0, 12);
    if (std::find(labels.begin(), labels.end(), l) == labels.end()) labels.push_back(l);
  }
  if (static_cast<int32_t>(labels.size()) > Max_Representations) {
    console::Print_Message_Con(" => Phase " + std::to_string(w.Ph) + ": " + std::to_string(labels.size()) +
                               " representations, more than " + std::to_string(Max_Representations) +
                               ": no representation structures written");
    return false;
  }
  // The global amplitude of each representation: every mode counted once,
  // under the first label it comes with.
  std::vector<char> counted(static_cast<std::size_t>(Max_Mode_Number) + 1, 0);
  std::vector<float> global(labels.size()), sigma(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    double s = 0.0, t = 0.0;
    for (const Polarisation_Vector& v : w.Vectors) {
      // The range test also protects the index into counted. A mode usually has vectors on several
      // atoms, and without the table its amplitude would be added once for each of them.
      if (vdl::Padded(v.Irrep, 12).substr(0, 12) != labels[i] || v.Nm < 1 || v.Nm > Max_Mode_Number) continue;
      if (counted[static_cast<std::size_t>(v.Nm)] != 0) continue;
      counted[static_cast<std::size_t>(v.Nm)] = 1;
      const double a = Amplitude(w, v.Nm), sa = Amplitude_Sigma(w, v.Nm);
      // The global amplitude is A = sqrt(sum a^2), its sigma sqrt(sum (a sa)^2) / A. Amplitudes
      // 0.3 and 0.4, each with sigma 0.01, give A = 0.5 and sqrt(0.000025) / 0.5 = 0.01.
      s += a * a;
      t += (a * sa) * (a * sa);
    }
    global[i] = static_cast<float>(std::sqrt(s));
    // For an amplitude of practically zero the quotient is not formed, which avoids a division by
    // zero.
    sigma[i] = static_cast<float>(global[i] > 1.0e-6f ? std::sqrt(t) / global[i] : t);
  }
  bool ok = true;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& l = labels[i];
    const std::string title = "!Title: Structure corresponding to the single Irreducible representation:" +
                              vdl::Trimmed(l, vdl::Trim::Trailing);
    const std::string name = w.Base + "_Irrep_" + File_Label(l) + ".qst";
    // When the viewer file cannot be opened the loop goes on, so the listing and the global
    // amplitudes stay complete.
    const int unit = Open_Viewer(w, name, title, ok);
    Listing_Head(title);
    // Here one setting of arrows serves all representations, unlike the single modes with a flag
    // each.
    Structure_Lines(w, unit, arrows, [&l](const Polarisation_Vector& v) {
      return vdl::Padded(v.Irrep, 12).substr(0, 12) == l;
    });
    const std::string amp =
        "   => Global Amplitude of Representation " + vdl::Trimmed(l, vdl::Trim::Trailing) + " : " +
        vdl::Trimmed(vdl::strings::Format_Value_Sigma(global[i], sigma[i], 20), vdl::Trim::Trailing);
    Put(Listing, "");
    Put(Listing, amp);
    Put(Summary, amp);
    if (unit > 0) ok = Close_Viewer(w, unit, name, arrows) && ok;
    Put(Listing, "");
  }
  Put(Summary, " ");
  return ok;
}

std::string With_Sigma(float v, float s) { return vdl::strings::Format_Value_Sigma(v, s, 14); }

// The complete structure: the listing, the summary and the VDF atom lines;
// the phase's atoms take its positions.
void Complete_Structure(Mode_Work& w, int vdf) {
  // Each atom line is built once and goes to the VDF file, the summary and the listing, where the
  // shift and its length are appended.
  const Phase_Control& pc = Phase(w.Ph);
  Put(Listing, "");
  Put(Listing, " => Final Complete Structure with contribution of all modes ");
  Put(Listing,
      "                           X             Y             Z           Biso           Occ             dx     "
      "   dy        dz       Dist(A)");
  Put(Summary, "");
  Put(Summary, "                           X             Y             Z           Biso           Occ     ");
  records::Write_Record(vdf,
                        "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  // Collected here and stored in the atoms only after the loop, so the whole table is measured
  // from the parent positions.
  std::vector<Vec3R> final_positions;
  for (int32_t j = 0; j < w.Nat; ++j) {
    const int32_t k = w.Offset + j + 1;
    const Atom_Params& a = Atom(k);
    const Vec3R x{Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)};
    // The filter accepts each vector, so all modes add up.
    const Vec3R p = Displaced(w, j, [](const Polarisation_Vector&) { return true; });
    Vec3R s{};
    const std::string label = vdl::Padded(a.Atom_Label, Label_Length);
    for (std::size_t c = 0; c < 3; ++c) {
      // The variances of the refined amplitudes add, weighted by vector component times
      // coefficient, without correlations between modes. A component of 0.5 with coefficient 1 and
      // sigma 0.02 contributes 0.01; two such modes give 0.0141.
      double s2 = 0.0;
      for (const Polarisation_Vector& v : w.Vectors)
        if (vdl::Padded(v.Atm, Label_Length) == label && Amplitude_Param(w, v.Nm) != 0)
          s2 += std::pow(static_cast<double>(v.V[c]) * v.Coeff * Amplitude_Sigma(w, v.Nm), 2);
      s[c] = static_cast<float>(std::sqrt(s2));
    }
    // Biso and occupancy are parameters of the atom itself, so their sigma comes from its own
    // parameter number; 0 means not refined and gives sigma 0.
    auto own_sigma = [&](int32_t col) {
      const int32_t n = a.Param_No[static_cast<std::size_t>(col - 1)];
      return n > 0 ? Arr.SVALX(n) : 0.0f;
    };
    std::string line = Label_Field(a, Vdf_Species(pc, a));
    // Fields of 14 characters follow each other from column 19. The heading above and the VDF
    // lines both depend on these positions.
    Place(line, 19, With_Sigma(p[0], s[0]), 14);
    Place(line, 33, With_Sigma(p[1], s[1]), 14);
    Place(line, 47, With_Sigma(p[2], s[2]), 14);
    Place(line, 61, With_Sigma(Atom_Value(k, At_Biso), own_sigma(At_Biso)), 14);
    Place(line, 75, With_Sigma(Atom_Value(k, At_Occ), own_sigma(At_Occ)), 13);
    records::Write_Record(vdf, vdl::Trimmed(line, vdl::Trim::Trailing));
    Put(Summary, "     " + vdl::Trimmed(line, vdl::Trim::Trailing));
    const Vec3R d{p[0] - x[0], p[1] - x[1], p[2] - x[2]};
    float dist2 = 0.0f;
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t q = 0; q < 3; ++q) dist2 += d[r] * pc.Cell.GD[r][q] * d[q];
    Put(Listing, "     " + vdl::Trimmed(records::Write_Formatted(
                                            "(a,3f10.5,f12.5)",
                                            {line, d[0], d[1], d[2], std::sqrt(std::max(dist2, 0.0f))})
                                            .front(),
                                        vdl::Trim::Trailing));
    final_positions.push_back(p);
  }
  records::Write_Record(vdf, "!");
  Put(Summary, "");
  Put(Listing, "");
  // From here on the atoms hold the complete structure. Write_Mode_Structures must have copied the
  // parent positions before this point, as they cannot be read from the atoms any more.
  for (int32_t j = 0; j < w.Nat; ++j)
    for (std::size_t c = 0; c < 3; ++c)
      Atom(w.Offset + j + 1).Value[c] = final_positions[static_cast<std::size_t>(j)][c];
}

void Vdf_Header(const Mode_Work& w, int vdf) {
  const Phase_Control& pc = Phase(w.Ph);
  records::Write_Record(vdf, "!");
  records::Write_Record(vdf, "Title  VDF-file generated from Quandrel for phase: " +
                                 vdl::Trimmed(pc.Phase_Name, vdl::Trim::Trailing));
  std::string cell = "CELL";
  // Lengths and angles carry their own sigmas, unlike the CELL record of the viewer files, which
  // has plain numbers.
  for (std::size_t i = 0; i < 3; ++i)
    cell += " " + vdl::Trimmed(
                      vdl::strings::Format_Value_Sigma(pc.Cell.Cell_Lengths[i], pc.Cell.Lengths_Sigma[i], 14),
                      vdl::Trim::Trailing);
  for (std::size_t i = 0; i < 3; ++i)
    cell += " " + vdl::Trimmed(
                      vdl::strings::Format_Value_Sigma(pc.Cell.Cell_Angles[i], pc.Cell.Angles_Sigma[i], 14),
                      vdl::Trim::Trailing);
  records::Write_Record(vdf, cell);
  records::Write_Record(vdf, "!");
  if (pc.Shubnikov_Phase) {
    records::Write_Record(vdf, "! Symmetry operators of the Shubnikov Group " +
                                   vdl::Trimmed(pc.Mag_Spg.BNS_Symbol, vdl::Trim::Trailing));
    const auto& t = pc.Spg.Operator_Texts;
    for (int32_t i = 0; i < pc.Spg.General_Multiplicity && i < static_cast<int32_t>(t.size()); ++i)
      records::Write_Record(vdf,
                            "SYMM  " + vdl::Trimmed(t[static_cast<std::size_t>(i)], vdl::Trim::Trailing));
  } else {
    records::Write_Record(vdf, "SpGR  " + vdl::Trimmed(pc.Spg_Symbol, vdl::Trim::Trailing));
  }
  records::Write_Record(vdf, "!");
}

void Vdf_Tail(const Phase_Control& pc, int vdf) {
  records::Write_Record(vdf, "!   Valenz instructions ");
  // With Jdi equal to 4 the distance and restraint keywords are left out; the limits and the
  // tolerance are written in either case.
  if (pc.Jdi != 4) {
    records::Write_Record(vdf, "DISTANCE ");
    records::Write_Record(vdf, "RESTRAINTS ");
  }
  records::Write_Formatted(vdf, "(a,2f8.4)", {"DMAX ", pc.Max_Dst_Dist, pc.Max_Dst_Ang});
  records::Write_Formatted(vdf, "(a,f8.4)", {"TOL  ", pc.Bvs_Tolerance});
}

}  // namespace

// The stem of the files of phase ph: for a job named "job", phase 2 gives "job_2", with
// "job_2.vdf" and "job_2_mode_1.qst" built on it.
std::string Mode_Base_Name(int32_t ph) {
  return vdl::Trimmed(Pcr.File_Names[0], vdl::Trim::Trailing) + "_" + std::to_string(ph);
}

// Works before and after Write_Mode_Structures: without a saved entry the atom still holds its
// parent position and that is returned.
Vec3R Mode_Parent_Position(int32_t ph, int32_t k) {
  const auto& kept = Parents[static_cast<std::size_t>(ph - 1)];
  // Saved positions count from 0 at the phase's first atom, while k is a global number. An atom
  // outside the saved range falls through to its current values.
  const int32_t j = k - First_Atom(ph);
  if (j >= 0 && static_cast<std::size_t>(j) < kept.size()) return kept[static_cast<std::size_t>(j)];
  return {Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)};
}

// After this the positions the atoms hold count as parent positions, and Write_Mode_Structures
// will displace them again.
void Forget_Mode_Parents() {
  for (auto& p : Parents) p.clear();
}

// Gives the complete position of one atom without needing a Mode_Work. It starts from the saved
// parent position, so the result does not include the displacements twice after the atoms were
// overwritten.
Vec3R Mode_Position(int32_t ph, int32_t k) {
  Vec3R p = Mode_Parent_Position(ph, k);
  const auto idx = static_cast<std::size_t>(ph - 1);
  if (idx >= Vector_Modes.size()) return p;
  const auto& modes = Vector_Modes[idx];
  // Uses no more vectors than are stored; a negative count is taken as none.
  const auto count = std::min<std::size_t>(modes.size(),
                                           static_cast<std::size_t>(std::max(Phase(ph).N_vector_modes, 0)));
  const std::string label = vdl::Padded(Atom(k).Atom_Label, Label_Length);
  for (std::size_t r = 0; r < count; ++r) {
    const Polarisation_Vector& v = modes[r];
    if (vdl::Padded(v.Atm, Label_Length) != label || v.Nm < 1 || 97 + v.Nm > Phase_Slots) continue;
    for (std::size_t c = 0; c < 3; ++c) p[c] += Phase_Value(ph, 97 + v.Nm, 1) * v.Coeff * v.V[c];
  }
  return p;
}

// The moment of an atom is its own stored components plus the contribution of each magnetic mode
// that carries its label.
Vec3R Mode_Moment(int32_t ph, int32_t k) {
  const Phase_Control& pc = Phase(ph);
  const Atom_Params& a = Atom(k);
  Vec3R m{a.Value[5], a.Value[6], a.Value[7]};
  const auto idx = static_cast<std::size_t>(ph - 1);
  if (idx >= Magnetic_Modes.size()) return m;
  const auto& modes = Magnetic_Modes[idx];
  const auto count = std::min<std::size_t>(modes.size(),
                                           static_cast<std::size_t>(std::max(pc.N_magnetic_modes, 0)));
  const std::string label = vdl::Padded(a.Atom_Label, Label_Length);
  for (std::size_t r = 0; r < count; ++r) {
    const Polarisation_Vector& v = modes[r];
    // Magnetic amplitudes follow the displacive ones in the phase slots: with four displacive
    // amplitudes, magnetic mode 2 is slot 97 + 4 + 2 = 103. The test below rejects numbers outside
    // this block.
    const int32_t slot = 97 + pc.N_amplitudes + v.Nm;
    if (vdl::Padded(v.Atm, Label_Length) != label || v.Nm < 1 || v.Nm > pc.N_magnetic_amplitudes ||
        slot > Phase_Slots)
      continue;
    // Vector components are multiplied by the cell lengths here, unlike in Mode_Position, which
    // stays in fractional coordinates: amplitude 0.1, length 5 and component 1 with coefficient 1
    // add 0.5.
    for (std::size_t c = 0; c < 3; ++c)
      m[c] += Phase_Value(ph, slot, 1) * pc.Cell.Cell_Lengths[c] * v.V[c] * v.Coeff;
  }
  return m;
}

// Returns false when a mode number is too high or a file fails. A viewer file that fails does not
// stop the rest, so the complete structure is still written and stored.
bool Write_Mode_Structures(int32_t ph, int32_t atom_offset) {
  const Phase_Control& pc = Phase(ph);
  Mode_Work w;
  w.Ph = ph;
  w.Offset = atom_offset;
  w.Nat = std::max(pc.Nat, 0);
  const auto idx = static_cast<std::size_t>(ph - 1);
  if (idx < Vector_Modes.size()) {
    const auto& v = Vector_Modes[idx];
    w.Vectors.assign(v.begin(), v.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(v.size()),
                                                                     std::max(pc.N_vector_modes, 0)));
  }
  // Checked before any output, so a refused phase leaves no partial files and its atoms unchanged.
  for (const Polarisation_Vector& v : w.Vectors)
    if (v.Nm > Max_Mode_Number) {
      console::Print_Message_Con(" => Phase " + std::to_string(ph) + ": mode number " + std::to_string(v.Nm) +
                                 " above " + std::to_string(Max_Mode_Number) +
                                 ": no symmetry-mode structures written");
      return false;
    }
  // Displaced starts from the current atom positions, so a second pass without this return would
  // shift the atoms twice.
  if (!Parents[idx].empty()) return true;  // the phase holds its complete structure already
  w.Disp.assign(static_cast<std::size_t>(w.Nat), {});
  w.Base = Mode_Base_Name(ph);

  const std::string bar = "   =======================================================================";
  const std::string head =
      records::Write_Formatted(
          "(a,i3)", {"   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", ph})
          .front();
  for (const std::string& l :
       {std::string(), bar, head,
        std::string("   ===    Preceded by the structures corresponding to single modes     ==="), bar,
        std::string()})
    Put(Listing, l);
  for (const std::string& l : {std::string(), bar, head, bar, std::string()}) Put(Summary, l);

  const std::string vdf_name = w.Base + ".vdf";
  const int vdf = vdl::strings::Get_Free_Unit();
  // Returning here leaves the atoms at their parent positions with nothing saved in Parents, so a
  // later call tries again.
  if (!detail::Open_Output(vdf, vdf_name)) return false;
  Vdf_Header(w, vdf);
  Prepare_Symmetry(w);
  bool ok = true;
  // The first amplitude's flag decides for the whole phase: 2 or -2 selects representations, with
  // arrows for 2 only, and -1, 0 or 1 selects single modes. Without amplitudes only the complete
  // structure is written.
  const int32_t first = pc.N_amplitudes > 0 ? pc.Amplitude_Flags[0] : 0;
  if (w.Nat > 0 && std::abs(first) == 2)
    ok = Representations(w, first == 2);
  else if (w.Nat > 0 && std::abs(first) < 2 && pc.N_amplitudes > 0)
    ok = Single_Modes(w);
  // Copied before Complete_Structure overwrites the atoms; taken afterwards, the displaced
  // positions would be kept as the parents.
  std::vector<Vec3R> parents;
  for (int32_t k = atom_offset + 1; k <= atom_offset + w.Nat; ++k)
    parents.push_back({Atom_Value(k, At_X), Atom_Value(k, At_Y), Atom_Value(k, At_Z)});
  Complete_Structure(w, vdf);
  Parents[idx] = parents;
  Vdf_Tail(pc, vdf);
  // The VDF file is closed in any case, and its result is joined with that of the viewer files.
  return detail::Close_Output(vdf, vdf_name, true) && ok;
}

}  // namespace qd::final_output
