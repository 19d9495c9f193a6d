// The files and reports of the simulated-annealing search.
#include "qd/global_search/anneal_files.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/final_output/viewer_lines.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/moment_helpers.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace qd::global_search {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
constexpr int32_t Record_Params = 46;  // parameters on a log or configuration record
// Goes with the repeat counts of 8 in the formats of Parameter_Groups; a larger group would wrap
// onto a second record and separate names from values.
constexpr int32_t Group_Size = 8;
constexpr const char* First_Line = "! Simulated Anneling Run from Quandrel 2000";

// The movie file is open, and its first frame (the one that carries the
// atom labels) has been written.
bool Movie_Open = false;
// Reset only by Open_SA_Files, not between phases, so the frames of a second searched phase have
// blank labels too.
bool Movie_Labels_Written = false;

using Items = std::vector<records::Item>;

// Both listings, when open.
void Listings(std::string_view format, const Items& items) {
  // Each unit is tested on its own: a listing that is not open loses the text without holding back
  // the other.
  for (const int unit : {Listing_Unit, Summary_Unit})
    if (records::Is_Connected(unit)) records::Write_Formatted(unit, format, items);
}

// The records of an internal write, each as a screen line.
void Screen(std::string_view format, const Items& items) {
  for (const std::string& s : records::Write_Formatted(format, items)) console::Print_Message_Con(s);
}

// The screen, then both listings.
void Screen_And_Listings(std::string_view format, const Items& items) {
  Screen(format, items);
  Listings(format, items);
}

// A negative NRELL counts as zero, so the loops over the parameters do not run at all.
int32_t Param_Count() { return std::max(Pcr.NRELL, 0); }

// The name of parameter i (NAMPAR is 20 characters; A8 shows the first 8).
std::string Name(int32_t i) {
  // ILI turns the position i in the search into a parameter number. A number outside 1..MaxPARAM
  // gives a blank name of full width, so the columns after it keep their places.
  const int32_t p = Arr.ILI(i);
  return vdl::Padded(p >= 1 && p <= Dim.MaxPARAM ? Arr.NAMPAR(p) : std::string(), Param_Name_Length);
}

// Bits to be combined with |: Write_SA_Start and Write_SA_Best pass both, Write_SA_Temperature
// passes To_Listings alone.
enum Destination { To_Screen = 1, To_Listings = 2 };

// Groups of at most eight parameters: names, parameter numbers, then one
// line per list of values (value(i, row) for parameter i).
template <typename V>
void Parameter_Groups(int32_t rows, V value, int destination) {
  auto put = [&](std::string_view format, const Items& items) {
    if (destination & To_Screen) Screen(format, items);
    if (destination & To_Listings) Listings(format, items);
  };
  const int32_t n = Param_Count();
  // With 19 parameters the groups are 1-8, 9-16 and 17-19. Names (1x,a8), numbers (i9) and values
  // (f9.4) are all nine columns wide, which keeps them aligned.
  for (int32_t first = 1; first <= n; first += Group_Size) {
    const int32_t last = std::min(first + Group_Size - 1, n);
    Items names, numbers;
    for (int32_t i = first; i <= last; ++i) {
      names.emplace_back(Name(i));
      numbers.emplace_back(Arr.ILI(i));
    }
    put("(2x,8(1x,a8))", names);
    put("(2x,8i9)", numbers);
    for (int32_t r = 0; r < rows; ++r) {
      Items values;
      for (int32_t i = first; i <= last; ++i) values.emplace_back(value(i, r));
      put("(2x,8f9.4)", values);
    }
  }
}

// Takes the 1-based i of the parameter loops to the 0-based span. An index outside the list reads
// as zero, so a list shorter than NRELL prints zeros instead of reading past its end.
float At(std::span<const float> v, int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? v[static_cast<std::size_t>(i - 1)] : 0.0f;
}

// A heading of the log or the configuration file with the first 46 names.
void Heading(int unit, const std::string& text, int32_t n) {
  // The text has to be as wide as the leading numbers of the records below it: 54 characters for
  // the log (i4 and five values of ten columns), 24 for the configuration file (i4 and two
  // values).
  Items items{text};
  for (int32_t i = 1; i <= std::min(n, Record_Params); ++i) items.emplace_back(Name(i));
  records::Write_Formatted(unit, "(a,46(2x,a8))", items);
}

// A record of the log or the configuration file: the number, then the
// values, then the first 46 of the list, each in ten columns: four
// decimals where they fit, a mantissa and exponent for a value too wide
// for them (the specific heat of a cold temperature).
void Numbers_Record(int unit, int32_t nt, std::initializer_list<float> head, std::span<const float> list) {
  // Format and items grow together in add, one descriptor for each value; a value added to one
  // without the other would shift the rest of the record.
  Items items{nt};
  std::string format = "(i4";
  const auto add = [&](float v) {
    items.emplace_back(v);
    // The limits are where rounding to four decimals needs an eleventh column: 99999.99 still fits
    // f10.4, 123456.7 goes to e10.3. The sign takes a column, so negative values switch ten times
    // earlier. Values that are not finite stay with f10.4.
    const bool wide = std::isfinite(v) && (v >= 99999.99995f || v <= -9999.99995f);
    format += wide ? ",e10.3" : ",f10.4";
  };
  for (const float v : head) add(v);
  for (int32_t i = 1; i <= std::min(static_cast<int32_t>(list.size()), Record_Params); ++i) add(At(list, i));
  records::Write_Formatted(unit, format + ")", items);
}

// The result tells the caller whether the unit may be written; a failed open is not reported here.
bool Open_Write(int unit, const std::string& name, records::Open_Status status) {
  records::Open_Options o;
  o.status = status;
  o.action = records::Open_Action::Write;
  return records::Open(unit, name, o) == records::Ok;
}

std::string Job_File(const char* extension) {
  return vdl::Fit(Pcr.File_Names[0], File_Name_Length) + extension;
}

// Position of atom k (global number) with the displacements of the phase's
// symmetry modes whose atom label is the atom's.
Vec3R Displaced_Position(int32_t ph, int32_t k) {
  const Atom_Params& a = Atom(k);
  Vec3R r{a.Value[0], a.Value[1], a.Value[2]};
  const auto idx = static_cast<std::size_t>(ph - 1);
  // A phase with no entry in Vector_Modes keeps its plain atomic positions.
  if (idx >= Vector_Modes.size()) return r;
  const auto& modes = Vector_Modes[idx];
  // The declared number of modes is held to the number stored, and a negative one to zero, so the
  // loop stays inside the list.
  const auto count = std::min(modes.size(), static_cast<std::size_t>(std::max(Phase(ph).N_vector_modes, 0)));
  const std::string label = vdl::Padded(a.Atom_Label, Label_Length);
  for (std::size_t e = 0; e < count; ++e) {
    const Polarisation_Vector& v = modes[e];
    // Both labels are padded to the same length, so a difference in trailing blanks does not
    // prevent a match. The range test on Nm keeps the slot 97 + Nm within Phase_Slots before
    // Phase_Value reads it.
    if (vdl::Padded(v.Atm, Label_Length) != label || v.Nm < 1 || 97 + v.Nm > Phase_Slots) continue;
    const float amplitude = Phase_Value(ph, 97 + v.Nm, 1);
    // Modes that act on the same atom add up. With Coeff 0.5, V (1, 0, 0) and amplitude 0.02, x
    // moves by 0.01 and y and z stay.
    for (std::size_t c = 0; c < 3; ++c) r[c] += v.Coeff * v.V[c] * amplitude;
  }
  return r;
}

// The text at a column (1-based) of a line, everything after it replaced.
void Put_At(std::string& line, std::size_t column, const std::string& text) {
  // For column 31 the first 30 characters are kept, or filled with blanks if the line is shorter,
  // and the text starts right after them.
  line = vdl::Padded(line.substr(0, std::min(line.size(), column - 1)), column - 1) + text;
}

// The orbit lines of the phase's atoms, each labelled or (label false) with
// a blank label.
void Orbit_Lines(int32_t ph, int32_t atom_offset, int unit, bool label) {
  const Phase_Control& pc = Phase(ph);
  records::Write_Formatted(unit, "(a)", {"   "});
  std::vector<Vec3R> orbit;
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    const std::string text = label ? vdl::Padded(a.Atom_Type, Atom_Type_Length) + "  " +
                                         vdl::Padded(a.Atom_Label, Label_Length)
                                   : std::string();
    // Filled by Get_Orbit together with orbit, whose vector is used again for each atom; mult, not
    // the size of the vector, sets how many positions are written, up to 64.
    int32_t mult = 0;
    vdl::symmetry::Get_Orbit({a.Value[0], a.Value[1], a.Value[2]}, pc.Spg, mult, orbit);
    for (int32_t m = 0; m < std::min(mult, 64); ++m) {
      Vec3R r = orbit[static_cast<std::size_t>(m)];
      // Taking off the floor brings negative values into the cell as well: -0.25 becomes 0.75 and
      // 1.25 becomes 0.25.
      for (float& c : r) c -= std::floor(c);
      records::Write_Formatted(unit, "(3f14.8,10x,a)", {r[0], r[1], r[2], vdl::Padded(text, 16)});
    }
  }
}

void Movie_Header(int32_t pattern, int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, pattern);
  records::Write_Formatted(Movie_Unit, "(a)", {"   Quandrel Simulated Annealing for: " + Pcr.Pcr_Title});
  // The product is formed in 64 bits so that it cannot overflow, then capped at 9999, the widest
  // number the i4 field holds: 60 temperatures of 500 cycles give 30000 and are written as 9999.
  const int64_t frames = std::min<int64_t>(static_cast<int64_t>(Pcr.NumTemps) * Pcr.NCyclM, 9999);
  records::Write_Formatted(Movie_Unit, "(a,i4)", {"NFRAMES ", static_cast<int32_t>(frames)});
  const auto& c = pp.Cell_Constants;
  records::Write_Formatted(Movie_Unit, "(a,6f12.7)", {"CELL ", c[0], c[1], c[2], c[3], c[4], c[5]});
  // A magnetic group's record names its lattice by its symbol's first letter.
  const std::string& letter = pc.Spg.Lattice_Letter.empty() ? pc.Spg.Lattice_Symbol : pc.Spg.Lattice_Letter;
  records::Write_Formatted(Movie_Unit, "(a,a)", {"LATT ", vdl::Padded(letter.substr(0, 1), 1)});
  const int32_t kind = std::abs(pc.Jbt);
  if (pc.Jbt == Jbt_Crystal || pc.Jbt == Jbt_Rigid_Body) {
    records::Write_Formatted(Movie_Unit, "(a)", {"Crystal Structure "});
  } else if (kind == Abs_Jbt_Magnetic || kind == Abs_Jbt_User_Magnetic) {
    records::Write_Formatted(Movie_Unit, "(a)", {"Magnetic Structure "});
    // With Nvk_Sign 'Y' only the first half of the vectors is listed, so Nvk 4 gives VECK 2. The
    // clamp bounds the loop that indexes Prop_Vectors.
    const int32_t nk = std::clamp(pc.Nvk_Sign == 'Y' ? pc.Nvk / 2 : pc.Nvk, 0, Max_Kvectors);
    records::Write_Formatted(Movie_Unit, "(a,i3)", {"VECK ", nk});
    for (int32_t j = 1; j <= nk; ++j) {
      const Vec3R& k = pc.Prop_Vectors[static_cast<std::size_t>(j - 1)];
      records::Write_Formatted(Movie_Unit, "(a,i1,a,3f9.5)", {"Vk_", j, " ", k[0], k[1], k[2]});
    }
  }
}

// One frame of the movie file: the orbits of a crystal or rigid-body
// phase, the labels in the first frame of the file only; the moments of
// the magnetic atoms of a magnetic phase.
void Movie_Frame(int32_t ph, int32_t atom_offset) {
  const int32_t kind = std::abs(Phase(ph).Jbt);
  // These kinds leave before Movie_Labels_Written is touched: their frames carry the label on
  // every ATOM record.
  if (kind == Abs_Jbt_Magnetic || kind == Abs_Jbt_User_Magnetic || kind == Abs_Jbt_Crystal_Magnetic) {
    Write_SA_Atom_File(ph, atom_offset, Movie_Unit);
    return;
  }
  // Any other kind of phase, such as one described by symmetry modes, adds no frame.
  if (kind != Jbt_Crystal && kind != Abs_Jbt_Rigid_Body) return;
  Orbit_Lines(ph, atom_offset, Movie_Unit, !Movie_Labels_Written);
  Movie_Labels_Written = true;
}

// ------------------------------------------------------ magnetic frames

// An operator of the frames of a magnetic phase: the rotation and
// translation applied to positions, the operator of the reduced set it
// comes from (0-based) and whether it is that operator's inversion image.
struct Frame_Op {
  vdl::symmetry::Rot3 Rotation{};
  Vec3R Translation{};
  // Points into the list made by Reduced_Operators. Image_Moments uses it to find the magnetic
  // operator that belongs to this position operator, so the order of that list must not change
  // between the two.
  int32_t Source = 0;
  bool Inverted = false;
};

// Per phase, for the whole run: the header has been written, and the
// operators of its frames.
struct Frame_Phase {
  // Set by Frame_Header once Ops is filled; from then on Write_SA_Atom_File uses the stored
  // operators again for each frame.
  bool Header = false;
  std::vector<Frame_Op> Ops;
};
// Indexed by phase number less one. Write_SA_Atom_File enlarges it when needed and Open_SA_Files
// empties it, so a new run writes its headers again.
std::vector<Frame_Phase> Frame_Phases;

constexpr float Same_Frame_Site = 0.0003f;  // sum of |dx| + |dy| + |dz|

// The phase's reduced operators: those of its magnetic group (Isy 2),
// else the rotations and translations of its operator set.
std::vector<vdl::symmetry::Sym_Op> Reduced_Operators(const Phase_Control& pc) {
  std::vector<vdl::symmetry::Sym_Op> ops;
  if (pc.Isy == 2) {
    const auto& g = pc.Mag_Spg;
    // The smallest of the three counts is taken because the index of an operator kept here is
    // later used in Mag_Ops as well as in Sym_Ops.
    const auto n = std::min(
        {static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0)), g.Sym_Ops.size(), g.Mag_Ops.size()});
    ops.assign(g.Sym_Ops.begin(), g.Sym_Ops.begin() + static_cast<std::ptrdiff_t>(n));
    return ops;
  }
  for (int32_t s = 0; s < std::clamp(pc.Nsym, 0, Max_Operators); ++s)
    ops.push_back({structure_factors::Mag_Rot_Table(pc.Rot_Num[static_cast<std::size_t>(s)]),
                   pc.Op_Trans[static_cast<std::size_t>(s)]});
  return ops;
}

// The operators of the frames: each reduced operator followed, in a
// centric phase, by its inversion image; the identity alone for a user
// model (which lists every atom of the cell) or a phase without operators.
std::vector<Frame_Op> Frame_Operators(const Phase_Control& pc,
                                      const std::vector<vdl::symmetry::Sym_Op>& reduced) {
  std::vector<Frame_Op> ops;
  if (std::abs(pc.Jbt) != Abs_Jbt_User_Magnetic)
    for (std::size_t s = 0; s < reduced.size(); ++s) {
      const auto& op = reduced[s];
      ops.push_back({op.Rotation, op.Translation, static_cast<int32_t>(s), false});
      if (pc.Cen != 2) continue;
      // The image has rotation and translation both negated: x+1/2 becomes -x-1/2, which Into_Cell
      // later brings back into the cell. Four reduced operators with Cen 2 therefore give eight,
      // each image directly after its source.
      Frame_Op inv{op.Rotation, op.Translation, static_cast<int32_t>(s), true};
      for (auto& row : inv.Rotation)
        for (auto& e : row) e = -e;
      for (float& t : inv.Translation) t = -t;
      ops.push_back(inv);
    }
  // Guarantees at least one operator, so each atom that is written appears at least at its own
  // position.
  if (ops.empty()) ops.push_back({{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}, 0, false});
  return ops;
}

// A coordinate brought into [0, 1): raised while negative, lowered while
// 0.99999 or more; shift counts the whole numbers added.
float Into_Cell(float c, int32_t& shift) {
  // The shift is needed for the phase of the moment, not just the position: -0.3 becomes 0.7 with
  // shift +1, 1.2 becomes 0.2 with shift -1. A coordinate within 0.00001 of 1 counts as the cell
  // origin and ends up next to zero.
  while (c < 0.0f) {
    c += 1.0f;
    ++shift;
  }
  while (c >= 0.99999f) {
    c -= 1.0f;
    --shift;
  }
  return c;
}

// The moments of atom k at the image of operator e: the Fourier
// components re, im and the phase added by the operator.
void Image_Moments(const Phase_Control& pc, int32_t k, const Frame_Op& e, Vec3R& re, Vec3R& im,
                   float& phase) {
  // On entry re and im hold the moments of the atom as listed; on return they hold those of the
  // image. The caller must pass fresh copies for each operator, or the rotations would pile up.
  const Atom_Params& a = Atom(k);
  phase = 0.0f;
  if (pc.Isy == -2) {  // basis functions given per operator
    // Basis_Components numbers operators from 1, hence Source + 1. No phase is added in this case.
    final_output::Basis_Components(pc, a.Mag, e.Source + 1, k, re, im);
    return;
  }
  vdl::symmetry::Rot3 m{};
  if (pc.Isy == 2) {
    // Reduced_Operators has limited its list to the size of Mag_Ops, so Source is a valid index
    // here.
    m = pc.Mag_Spg.Mag_Ops[static_cast<std::size_t>(e.Source)].Rotation;
  } else {
    m = structure_factors::Mag_Rot_Table(final_output::Magnetic_Code(pc, a.Mag, e.Source, e.Inverted, phase));
  }
  const Mat3R mr = vdl::symmetry::Real_Rotation(m);
  // A moment is turned but not moved, so the translation passed is zero, unlike for the positions
  // in Write_SA_Atom_File.
  vdl::magnetic::Apply_Symop_Vector(mr, re, re, Vec3R{}, 0);
  vdl::magnetic::Apply_Symop_Vector(mr, im, im, Vec3R{}, 0);
}

void Frame_Header(int32_t ph, Frame_Phase& f) {
  const Phase_Control& pc = Phase(ph);
  const std::vector<vdl::symmetry::Sym_Op> reduced = Reduced_Operators(pc);
  // Built once and kept for the whole run, since the operators do not depend on the parameters
  // being annealed.
  f.Ops = Frame_Operators(pc, reduced);
  // The first number counts the operators applied to the atoms, the second the SYMM records that
  // follow. They differ in a centric phase, where the inversion images are counted but not listed.
  records::Write_Formatted(
      Movie_Unit, "(a,2i3)",
      {"MULT ", static_cast<int32_t>(f.Ops.size()), static_cast<int32_t>(reduced.size())});
  for (const auto& op : reduced)
    records::Write_Formatted(
        Movie_Unit, "(a,a)",
        {"SYMM ", vdl::Padded(vdl::symmetry::Get_Op_Text(op.Rotation, op.Translation), 50)});
  f.Header = true;
}

// The viewer file of the phase under search, rewritten.
void Viewer_File(int32_t ph, int32_t atom_offset) {
  // The kind is tested before the open, so a phase of another kind leaves an existing simann.qst
  // as it is.
  const int32_t kind = std::abs(Phase(ph).Jbt);
  if (kind != Jbt_Crystal && kind != Abs_Jbt_Rigid_Body && kind != Abs_Jbt_Magnetic &&
      kind != Abs_Jbt_User_Magnetic && kind != Abs_Jbt_Crystal_Magnetic && kind != Abs_Jbt_Modes)
    return;
  // Replace makes the file hold one configuration, the latest, and not a sequence like the movie.
  // If it cannot be opened, this update is skipped and the search goes on.
  if (!Open_Write(Viewer_Unit, "simann.qst", records::Open_Status::Replace)) return;
  if (kind == Abs_Jbt_Modes)
    Write_SA_Qst(ph);
  else
    final_output::Write_Qst_File(ph, atom_offset, Viewer_Unit,
                                 kind == Jbt_Crystal || kind == Abs_Jbt_Rigid_Body ? 0
                                 : kind == Abs_Jbt_Crystal_Magnetic                ? -10
                                                                                   : -1);
  // Closed after each update, so that the next call can open the unit again.
  records::Close(Viewer_Unit);
}

}  // namespace

// ---------------------------------------------------------------- viewer

void Write_SA_Qst(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  // Viewer_Unit must already be open; Viewer_File opens it before this call and closes it after.
  if (pc.Nat < 1) return;
  const int unit = Viewer_Unit;
  records::Write_Formatted(unit, "(a)", {"!Title: Current Structure output by Simulated Annealing"});
  records::Write_Formatted(unit, "(a)",
                           {vdl::Padded("SPACEG " + vdl::Padded(pc.Spg_Symbol, Spg_Symbol_Length), 80)});
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  // Formatted into a string first so that the record can be padded to 80 characters; the format
  // makes a single record, which front() takes.
  const std::string cell = records::Write_Formatted("(a,3f12.5,3f12.3)",
                                                    {"CELL ", len[0], len[1], len[2], ang[0], ang[1], ang[2]})
                               .front();
  records::Write_Formatted(unit, "(a)", {vdl::Padded(cell, 80)});
  records::Write_Formatted(unit, "(a)", {"box -0.29 1.29  -0.31 1.31 -0.25 1.25"});
  // First_Atom counts from 1 over all phases; less one, it is the same kind of offset as the
  // atom_offset of the other writers.
  const int32_t offset = First_Atom(ph) - 1;
  for (int32_t k = offset + 1; k <= offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    // The file shows the atom moved by the current mode amplitudes, while the stored position in
    // a.Value stays unchanged.
    const Vec3R r = Displaced_Position(ph, k);
    std::string line = "Atom " + vdl::Padded(a.Atom_Label, Label_Length) + " " + vdl::Padded(a.Atom_Type, 4);
    for (std::size_t c = 0; c < 3; ++c)
      Put_At(line, 17 + 12 * c, vdl::strings::Format_Value_Sigma(r[c], 0.0f, 80));
    line = vdl::Fit(line, 256) + "  " + final_output::Display_Text(a);
    records::Write_Formatted(unit, "(a)", {vdl::Fit(line, 256)});
  }
  final_output::Bond_Lines(offset, pc.Nat, unit);
}

void Write_Atom_Orbits(int32_t ph, int32_t atom_offset, int unit) {
  // Labels are asked for on every call, whatever Movie_Labels_Written says; that flag belongs to
  // the movie frames.
  Orbit_Lines(ph, atom_offset, unit, true);
}

void Write_SA_Atom_File(int32_t ph, int32_t atom_offset, int unit) {
  if (ph < 1) return;
  // Must come before the reference f is taken, because a resize can move the elements.
  if (Frame_Phases.size() < static_cast<std::size_t>(ph)) Frame_Phases.resize(static_cast<std::size_t>(ph));
  Frame_Phase& f = Frame_Phases[static_cast<std::size_t>(ph - 1)];
  const Phase_Control& pc = Phase(ph);
  // The header goes to Movie_Unit, whatever unit is passed for the frame itself, and is written
  // just before the first frame of the phase.
  if (!f.Header) Frame_Header(ph, f);
  // This is the number of operators, not of records: images that fall on a site already written
  // are left out below.
  records::Write_Formatted(unit, "(a,i3)", {"   ", static_cast<int32_t>(f.Ops.size())});
  const bool cone = std::abs(pc.Jbt) == Abs_Jbt_User_Magnetic;
  const bool axial = final_output::Cone_Has_Axial(ph);
  const bool spherical = pc.Jbt == Jbt_Magnetic_Spherical || pc.Jbt == Jbt_Crystal_Magnetic_Spherical ||
                         pc.Jbt == Jbt_Modulated_Spherical;
  const Mat3R& m_cr = pc.Cell.Orth_Cr_cel;
  const Vec3R& lengths = pc.Cell.Cell_Lengths;
  std::vector<Vec3R> written;
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    if (a.N_t != 1 && a.N_t != 3) continue;
    const auto& v = a.Value;
    Vec3R re{v[5], v[6], v[7]}, im{v[8], v[9], v[10]}, axis{};
    // Image_Moments turns components along axes, so moments given in spherical form are converted
    // before the loop over the operators.
    if (spherical) {
      vdl::magnetic::Sph_Moment_To_Vector(v[5], v[6], v[7], m_cr, lengths, re);
      vdl::magnetic::Sph_Moment_To_Vector(v[8], v[9], v[10], m_cr, lengths, im);
    }
    // The first atom of the phase is passed along with the current one; re, im and axis are then
    // the finished moments, which is why Image_Moments is not called for a cone.
    if (cone) final_output::Cone_Moments(pc, Atom(atom_offset + 1), a, re, im, axis);
    const Vec3R kv = final_output::Moment_Vector(pc, a.Vek);
    const std::string label = vdl::Padded(a.Atom_Label, Label_Length);
    const std::string type = vdl::Padded(a.Atom_Type, Atom_Type_Length);
    // Vek 0 and 1 both give Sk_1, and a negative number is named by its size: -2 gives Sk_2.
    const std::string sk = "Sk_" + std::to_string(std::max(std::abs(a.Vek), 1)) + " ";
    // Emptied for each atom: only images of the same atom are compared, so two atoms that share a
    // site are both written.
    written.clear();
    for (const Frame_Op& e : f.Ops) {
      Vec3R q{};
      vdl::magnetic::Apply_Symop_Vector(vdl::symmetry::Real_Rotation(e.Rotation), {v[0], v[1], v[2]}, q,
                                        e.Translation, 1);
      std::array<int32_t, 3> lattice{};
      for (std::size_t i = 0; i < 3; ++i) q[i] = Into_Cell(q[i], lattice[i]);
      // The first operator to reach a site decides its moment. For an atom at the origin of a
      // centric phase, the inversion image falls on the same point and is skipped.
      const bool seen = std::any_of(written.begin(), written.end(), [&](const Vec3R& w) {
        return std::fabs(w[0] - q[0]) + std::fabs(w[1] - q[1]) + std::fabs(w[2] - q[2]) <= Same_Frame_Site;
      });
      if (seen) continue;
      written.push_back(q);
      // Copies, because Image_Moments changes them in place and the next operator must start from
      // re and im again.
      Vec3R r = re, i = im;
      float op_phase = 0.0f;
      if (!cone) Image_Moments(pc, k, e, r, i, op_phase);
      float phase = v[11] + op_phase;
      if (pc.Nvk > 0)
        phase += kv[0] * static_cast<float>(lattice[0]) + kv[1] * static_cast<float>(lattice[1]) +
                 kv[2] * static_cast<float>(lattice[2]);
      if (cone) {
        phase += final_output::Cone_Phase(a, kv);
        // A cone atom gets its ATOM record, then Sk_0 with the axial part if the phase has one,
        // then its Sk record.
        records::Write_Formatted(unit, "(a,a,1x,3f12.5,5x,a)", {"ATOM ", label, q[0], q[1], q[2], type});
        if (axial)
          records::Write_Formatted(unit, "(a,5x,6f12.5,f9.5)",
                                   {"Sk_0 ", axis[0], axis[1], axis[2], 0.0f, 0.0f, 0.0f, 0.0f});
        records::Write_Formatted(unit, "(a,5x,6f12.5,f9.5)", {sk, r[0], r[1], r[2], i[0], i[1], i[2], phase});
      } else if (std::abs(a.Vek) <= 1) {
        // The slash in the format ends the ATOM record, so one call writes it and the Sk record
        // together.
        records::Write_Formatted(
            unit, "(a,a,1x,3f12.5,5x,a,/,a,5x,6f12.5,f9.5)",
            {"ATOM ", label, q[0], q[1], q[2], type, sk, r[0], r[1], r[2], i[0], i[1], i[2], phase});
      } else {
        // An atom with |Vek| above 1 adds only its Sk record, with no ATOM record of its own.
        records::Write_Formatted(unit, "(a,5x,6f12.5,f9.5)", {sk, r[0], r[1], r[2], i[0], i[1], i[2], phase});
      }
    }
  }
}

// ----------------------------------------------------------------- files

void Open_SA_Files(int32_t pattern) {
  // All state kept between frames is cleared first, so that a second run starts with labels and
  // headers again.
  Movie_Open = false;
  Movie_Labels_Written = false;
  Frame_Phases.clear();
  if (Pcr_Pat(pattern).LST2 == 6)
    Movie_Open = Open_Write(Movie_Unit, Job_File(".snl"), records::Open_Status::Unknown);
  // If the open fails, the search still runs: the later writers test whether the unit is connected
  // and leave the file out.
  if (Open_Write(Log_Unit, Job_File(".anl"), records::Open_Status::Unknown))
    records::Write_Formatted(Log_Unit, "(a)", {First_Line});
  if (Open_Write(Config_Unit, Job_File(".cfg"), records::Open_Status::Unknown))
    records::Write_Formatted(Config_Unit, "(a)", {First_Line});
}

void Close_SA_Files() {
  for (const int unit : {Log_Unit, Config_Unit, Movie_Unit})
    if (records::Is_Connected(unit)) records::Close(unit);
  // Movie_Header and Movie_Frame are guarded by this flag and not by the unit, so it has to fall
  // when the unit is closed.
  Movie_Open = false;
}

void Write_SA_Phase_Headers(int32_t pattern, int32_t ph, int32_t n) {
  if (records::Is_Connected(Log_Unit)) {
    records::Write_Formatted(Log_Unit, "(a,a30)",
                             {"! ", vdl::Padded(Phase(ph).Phase_Name, Phase_Name_Length)});
    Heading(Log_Unit, "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   ", n);
  }
  if (records::Is_Connected(Config_Unit)) Heading(Config_Unit, "! NT    Temp   R-optimum", n);
  // Movie_Header is repeated for each searched phase, all in the one file.
  if (Movie_Open) Movie_Header(pattern, ph);
}

void Write_SA_Cycle(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nt, float temp, float cost,
                    std::span<const float> x) {
  if (records::Is_Connected(Config_Unit)) Numbers_Record(Config_Unit, nt, {temp, cost}, x);
  if (Movie_Open) Movie_Frame(ph, atom_offset);
  const int32_t ls2 = Pcr_Pat(pattern).LST2;
  // Values 4 and 5 of LST2 rewrite the viewer file, while 6 opened the movie, so a run produces
  // one or the other.
  if (ls2 == 4 || ls2 == 5) Viewer_File(ph, atom_offset);
}

// --------------------------------------------------------------- reports

void Write_SA_Start(float cost, std::span<const float> x) {
  const std::string banner = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  console::Print_Message_Con("");
  console::Print_Message_Con(banner);
  // The slashes give the listings their blank lines; the screen gets its own through the empty
  // messages around the banner.
  Listings("(/,a,/)", {banner});
  console::Print_Message_Con("");
  Screen_And_Listings("(a,f8.2)", {" => Initial configuration cost: ", cost});
  Screen_And_Listings("(a)", {" => Initial configuration state vector: "});
  Parameter_Groups(
      1, [&](int32_t i, int32_t) { return At(x, i); }, To_Screen | To_Listings);
}

void Write_SA_Temperature(const SA_Temperature& t, const std::string& cost_label) {
  if (records::Is_Connected(Log_Unit))
    Numbers_Record(Log_Unit, t.NT, {t.Temp, t.Mean_Cost, t.Accepted, t.Mean_Step, t.Cp}, t.Means);
  // Formatted once and sent to both places, so the screen and the listings show the same text; the
  // format makes one record, hence front().
  const std::string line = records::Write_Formatted(
                               "(a,i4,4(a,f8.4))", {" => NT:", t.NT, " Temp:", t.Temp, " (%Acc):", t.Accepted,
                                                    "  <Step>:", t.Mean_Step,
                                                    "  " + vdl::Padded(cost_label, 15) + ":", t.Mean_Cost})
                               .front();
  console::Print_Message_Con(line);
  Listings("(/,a)", {line});
  Listings("(a,f10.4,a,e14.5,a,i10)",
           {"   Abs|R-F|:", t.Mean_Abs_Change, "     Cp:", t.Cp, "     Num-RF-Evaluations: ", t.Evaluations});
  Listings("(a)", {" => Average value of parameters, sigmas and steps:"});
  // The order must follow the heading above: row 0 of Parameter_Groups is the means, row 1 the
  // sigmas, row 2 the steps.
  const std::span<const float> lists[] = {t.Means, t.Spreads, t.Steps};
  Parameter_Groups(
      3, [&](int32_t i, int32_t r) { return At(lists[r], i); }, To_Listings);
  for (int32_t i = 1; i <= Param_Count(); ++i) {
    const int32_t p = Arr.ILI(i);
    if (p < 0 || p > Dim.MaxPARAM) continue;
    // Stored under the parameter number, not the position in the search: if ILI(3) is 12, the
    // third mean goes to VALX(12) and its spread to SVALX(12).
    Arr.VALX(p) = At(t.Means, i);
    Arr.SVALX(p) = At(t.Spreads, i);
  }
}

void Write_SA_Best(int32_t ph, const std::string& cost_label) {
  const std::string title = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
  console::Print_Message_Con("");
  console::Print_Message_Number_Con(title, ph, 0.0f, 1);
  Listings("(/,5x,a,i3,/)", {title, ph});
  std::string count = " -> Configuration parameters (" + std::string(20, ' ');
  // Column 31 is the one right after the bracket, and the blanks there are replaced: 250
  // reflections give "(   250 reflections):".
  Put_At(count, 31, records::Write_Formatted("(i6)", {Pcr.Num_Ref}).front() + " reflections):");
  console::Print_Message_Con(count);
  Listings("(a,/)", {vdl::Padded(count, 50)});
  const std::string label = " " + vdl::Fit(cost_label, 15) + ": ";
  // Nsolu is held to NSOL, the number of ranks stored, so a larger request cannot read past
  // SOLCOST.
  for (int32_t k = 1; k <= std::clamp(Pcr.Nsolu, 0, NSOL); ++k) {
    const float cost = SOLCOST[static_cast<std::size_t>(k - 1)];
    console::Print_Message_Con("   ");
    // The ranks are in the order of their costs: from the first that no
    // configuration filled on, none holds one.
    if (!Rank_Filled(k)) {
      Screen("(a,i2,a)", {" Sol#:", k, " and after: no configuration found"});
      Listings("(/,a,i2,a)", {" Sol#:", k, " and after: no configuration found"});
      break;
    }
    Screen("(a,i2,a,f8.3,a)", {" Sol#:", k, label, cost, " :: "});
    Listings("(/,a,i2,a,f8.3,a)", {" Sol#:", k, label, cost, " :: "});
    Parameter_Groups(
        1,
        [&](int32_t i, int32_t) {
          // SOLUC is indexed by parameter number and rank, so the position i goes through ILI
          // first; a number out of range shows as zero.
          const int32_t p = Arr.ILI(i);
          return p >= 1 && p <= Dim.MaxPARAM ? Arr.SOLUC(p, k) : 0.0f;
        },
        To_Screen | To_Listings);
  }
}

void Write_SA_Profile(int32_t pattern) {
  const int32_t iot = Pcr_Pat(pattern).IOT;
  if ((iot != -1 && iot != -2) || !records::Is_Connected(Listing_Unit)) return;
  const std::string dashes(92, '-');
  records::Write_Formatted(Listing_Unit, "(/,/,a)", {dashes});
  records::Write_Formatted(
      Listing_Unit, "(a)",
      {"--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---"});
  records::Write_Formatted(Listing_Unit, "(a,/,/)", {dashes});
  // Spr_Count is checked against the records actually stored, and a negative count writes no
  // lines.
  const auto n = std::min(static_cast<std::size_t>(std::max(spr_file::Spr_Count, 0)),
                          spr_file::Spr_Records.size());
  for (std::size_t e = 0; e < n; ++e) {
    const spr_file::Spr_Record& r = spr_file::Spr_Records[e];
    // V4 is added to both V1 and V3 and then shown alone: V1 120, V3 118 and V4 30 print as 150,
    // 148 and 30 after V5.
    records::Write_Formatted(Listing_Unit, "(4f14.5)", {r.V5, r.V1 + r.V4, r.V3 + r.V4, r.V4});
  }
}

}  // namespace qd::global_search
