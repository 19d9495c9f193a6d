// The atom blocks of rigid-body and molecule phases (groups given by a first
// atom with the group's origin and orientation, member atoms in internal
// coordinates, ordinary atoms beside them), of form-factor phases (moments,
// betas and the refinable form-factor parameters of the model words with
// their local frames), and the symmetry-mode blocks (polarisation vectors,
// magnetic basis vectors, amplitudes with their flags).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/pcr_reader/amplitude_flags.hpp"
#include "qd/pcr_reader/atom_labels.hpp"
#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::pcr_writer::detail {

bool Angle_Held_In_Radians(const Atom_Params& at, int32_t k) {
  if (at.Vek <= 0) return false;
  if ((k == 7 || k == 8 || k == 15) && pcr_reader::Label_Index_Is_One(at.Atom_Label)) return true;
  if (k == 10) return at.Mag == 0 || at.Mag == 2 || at.Mag == 3;
  if (k == 11) return at.Mag == 0 || at.Mag == 3;
  return false;
}

namespace {

using Slots = std::array<float, Atom_Slots>;

float& Slot(Slots& a, int32_t k) { return a[static_cast<std::size_t>(k - 1)]; }

// The factor of slot 1, 2 or 3 (x, y, z) of a layered phase: the cell length
// along its stacking axis; 1 for every other slot.
float Layer_Factor(const Phase_Control& ph, int32_t axis) {
  return ph.Layer_Axis == axis ? ph.Cell.Cell_Lengths[static_cast<std::size_t>(axis - 1)] : 1.0f;
}

// The values of an atom as a rigid-body layout writes them: the angles in
// degrees when DEG > 0 (the state keeps radians), by the coordinate kind.
Slots Written_Values(const Atom_Params& at) {
  Slots v = at.Value;
  for (int32_t k = 1; k <= Atom_Slots; ++k)
    if (Angle_Held_In_Radians(at, k)) Slot(v, k) = To_Degrees(Slot(v, k));
  return v;
}

std::string Info(const Atom_Params& at) { return std::string(vdl::Used(at.Atom_Info)); }

void Write_Group_First_Atom(const Phase_Control& ph, const Atom_Params& at, const Slots& v) {
  // Without angles, or of a kind without a layout of its own, the plain
  // layout.
  const char* format = "(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)";
  if (at.Vek > 0 && (at.Mag == 0 || at.Mag == 3))
    format = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,f9.5,2f9.3,3f9.5,2f9.3,2i6/4x,7f9.2)";
  else if (at.Vek > 0 && at.Mag == 1)
    format = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,6f9.5,2f9.3,2i6/4x,7f9.2)";
  else if (at.Vek > 0 && at.Mag == 2)
    format = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,f9.5,f9.3,4f9.5,2f9.3,2i6/4x,7f9.2)";
  std::vector<records::Item> items{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length)};
  Add_Range(items, v, 1, 8);
  items.insert(items.end(), {at.Spc, Info(at)});
  Add_Range(items, at.Code, 1, 8);
  Add_Range(items, v, 9, 11);
  for (int32_t k = 12; k <= 16; ++k)
    items.emplace_back(k <= 14 ? v[k - 1] * Layer_Factor(ph, k - 11) : v[k - 1]);
  items.insert(items.end(), {at.Vek, at.Mag});
  Add_Range(items, at.Code, 9, 15);
  Put(format, items);
}

void Write_Ordinary_Atom(const Phase_Control& ph, const Atom_Params& at) {
  std::vector<records::Item> items{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length)};
  for (int32_t k = 1; k <= 5; ++k)
    items.emplace_back(at.Value[k - 1] * (k <= 3 ? Layer_Factor(ph, k) : 1.0f));
  items.insert(items.end(), {at.N_t, 0, 0, at.Spc, Info(at)});
  Add_Range(items, at.Code, 1, 5);
  Put("(a,1x,a,2x,5f9.5,20x,4i3,2x,a/13x,5f9.2)", items);
  if (at.N_t == 2) {
    std::vector<records::Item> v;
    Add_Range(v, at.Value, 13, 18);
    Add_Range(v, at.Code, 13, 18);
    Put("(4x,6f9.5/4x,6f9.2)", v);
  }
  Write_Shaped_Form_Factor(at, at.N_t);
}

void Write_Member_Atom(const Atom_Params& at, const Slots& v) {
  std::vector<records::Item> items{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length)};
  Add_Range(items, v, 1, 5);
  for (int32_t k = 6; k <= 8; ++k) {
    const double x = std::round(static_cast<double>(v[k - 1]));
    items.emplace_back(std::abs(x) < 2147483647.0 ? static_cast<int32_t>(x) : 0);
  }
  items.insert(items.end(), {at.Spc, Info(at)});
  Put("(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", items);
  const char* format = "(13x,5f9.2/4x,3f9.5/4x,3f9.2)";
  if (at.Vek > 0 && (at.Mag == 0 || at.Mag == 3))
    format = "(13x,5f9.2/4x,f9.5,2f9.3/4x,3f9.2)";
  else if (at.Vek > 0 && at.Mag == 2)
    format = "(13x,5f9.2/4x,f9.5,f9.3,f9.5/4x,3f9.2)";
  items.clear();
  Add_Range(items, at.Code, 1, 5);
  Add_Range(items, v, 9, 11);
  Add_Range(items, at.Code, 9, 11);
  Put(format, items);
}

// One model word's form-factor lines: a header (or none), the values of
// slots First.. with their codes, the first line tagged.
struct Ff_Line {
  const char* Header;
  int32_t First, Count;
};
struct Ff_Model {
  const char* Word;
  const char* Tag;
  std::vector<Ff_Line> Lines;
  const char* Exponents_Header;
  int32_t Exponents;
};

// clang-format off
const std::vector<Ff_Model> Ff_Models = {
    {"MULT", " <-Multipole",
     {{"!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ", 19, 7},
      {"!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ", 26, 7},
      {"!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ", 33, 7},
      {"!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ", 40, 7},
      {"!   A(42+)    A(43+)    A(44+)    Zed(4)", 47, 4}},
     "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", 6},
    {"DIPO", " <- p-orbital",
     {{"!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff", 19, 7},
      {nullptr, 26, 7}},
     "! Exponent(n) & Radial Model :", 2},
    {"QUAD", " <- d-orbital",
     {{"!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)", 19, 7},
      {"! Phi(21-)    A(20+)  Phi(20+)      Zeff", 26, 4}},
     "! Exponent(n) & Radial Model :", 2},
    {"HXAP", " <- f-orbital",
     {{"!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)", 19, 7},
      {"! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)", 26, 7},
      {"!     Zeff", 33, 1}},
     "! Exponent(n) & Radial Model :", 2},
    {"DISP", " <- sp-hybrid orbital",
     {{"!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ", 19, 7},
      {"! Phi(00+)   Zeff(p)   Zeff(s)", 26, 3}},
     "! Exponents(np, ns) & Radial Model :", 3},
};
// clang-format on

void Write_Ff_Lines(const Atom_Params& at, const char* tag, const std::vector<Ff_Line>& lines) {
  for (const Ff_Line& l : lines) {
    if (l.Header) Line(l.Header);
    const std::string n = std::to_string(l.Count);
    const bool tagged = &l == &lines.front();
    std::vector<records::Item> v;
    Add_Range(v, at.Value, l.First, l.First + l.Count - 1);
    if (tagged) v.emplace_back(tag);
    Add_Range(v, at.Code, l.First, l.First + l.Count - 1);
    Put("(" + n + "f10.5" + (tagged ? ",a" : "") + "/" + n + "f10.2)", v);
  }
}

void Write_Local_Frame(int32_t k) {
  if (k < 1 || k > static_cast<int32_t>(Ff_Objects.size())) return;
  const Ff_Object& f = Ff_Objects[static_cast<std::size_t>(k - 1)];
  if (f.Local_Frame_By_Atoms) {
    Line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    Line(vdl::Used(f.Local_Frame_Text));
  } else {
    Line("! Angle and axis of rotation matrix to local orthogonal frame");
    Put("(f8.4,2x,3f8.4)",
        {f.Local_Frame_Angle, f.Local_Frame_Axis[0], f.Local_Frame_Axis[1], f.Local_Frame_Axis[2]});
  }
}

void Write_Form_Factor_Model(const Atom_Params& at) {
  const std::string word = Pad(at.Atom_Type, Atom_Type_Length);
  const auto model = std::find_if(Ff_Models.begin(), Ff_Models.end(),
                                  [&](const Ff_Model& m) { return word == m.Word; });
  if (model == Ff_Models.end()) {
    Write_Ff_Lines(at, " <-FormFactor", {{nullptr, 19, 7}, {nullptr, 26, 7}});
    return;
  }
  Write_Ff_Lines(at, model->Tag, model->Lines);
  const int32_t k = ++Ff_Count;
  Line(model->Exponents_Header);
  std::vector<records::Item> v;
  const Ff_Object* f = k <= static_cast<int32_t>(Ff_Objects.size())
                           ? &Ff_Objects[static_cast<std::size_t>(k - 1)]
                           : nullptr;
  for (int32_t e = 0; e < model->Exponents; ++e)
    v.emplace_back(f ? f->Ff_Exponents[static_cast<std::size_t>(e)] : 0);
  Put("(" + std::to_string(model->Exponents) + "i3)", v);
  Write_Local_Frame(k);
}

}  // namespace

void Write_Atom_Blocks(int32_t j, int32_t first) {
  const Phase_Control& ph = Phase(j);
  const int32_t last = std::min(first + ph.Nat - 1, Max_Atoms);
  Line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool zmatrix = false;
  for (int32_t a = first; a <= last; ++a)
    if (std::abs(std::round(static_cast<double>(Atom_Value(a, At_Rb_P6)))) == 4.0) zmatrix = true;
  Line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
               : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int32_t a = first; a <= last; ++a) {
    const Atom_Params& at = Atom(a);
    const bool group_first = pcr_reader::Label_Index_Is_One(at.Atom_Label);
    if (at.Vek > 0) Rigid_Body_Angles = true;
    const Slots v = Written_Values(at);
    if (group_first)
      Write_Group_First_Atom(ph, at, v);
    else if (pcr_reader::Lacks_Digit(at.Atom_Label))
      Write_Ordinary_Atom(ph, at);
    else
      Write_Member_Atom(at, v);
  }
}

void Write_FormFactor_Blocks(int32_t j, int32_t first) {
  const Phase_Control& ph = Phase(j);
  Put("(a,a)", {"!Atom   Typ    Mag Vek      X         Y    ",
                "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes"});
  if (ph.Jbt < 0 && ph.Jbt != Jbt_Magnetic_Modes) {
    if (ph.Hel == 2)
      Put("(a,a)", {"!       Mr       Mi        Chi        Phi   ",
                    "   Theta   unused      MagPh  / Line below:Codes"});
    else
      Put("(a,a)", {"!       Rm      Rphi   Rtheta        Im   ",
                    "    Rphi     Rtheta      MagPh  / Line below:Codes"});
  } else if (ph.Isy == -2) {
    Put("(a,a)",
        {"!       C1       C2        C3        C4   ", "     C5        C6      MagPh  / Line below:Codes"});
  } else {
    Put("(a,a)",
        {"!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh  / Line below:Codes"});
  }
  Put("(a,a)", {"!      beta11   beta22   beta33   beta12", "   beta13   beta23  / Line below:Codes"});
  for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a) {
    const Atom_Params& at = Atom(a);
    std::vector<records::Item> v{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length),
                                 at.Mag, at.Vek};
    Add_Range(v, at.Value, 1, 5);
    v.insert(v.end(), {at.N_t, at.Spc, Info(at)});
    Put("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)", v);
    v.clear();
    Add_Range(v, at.Code, 1, 5);
    Put("(22x,5f10.2)", v);
    const int32_t nt = at.N_t;
    if (nt == 1 || nt == 3) Put_Slots(at, 6, 12, "(2x,7f10.5,a)", " <-MagPar", "(2x,7f10.2)");
    if (nt == 2 || nt == 3) {
      Put_Slots(at, 13, 18, "(2x,6f10.5,a)", " <-Betas", "(2x,6f10.2)");
      continue;
    }
    // The reader takes the form-factor lines of N_t -5 too (without betas).
    if (nt != 4 && nt != 5 && nt != -5) continue;
    Write_Form_Factor_Model(at);
    if (Pad(at.Atom_Type, Atom_Type_Length) == "SASH") Write_Sash();
    if (nt == 5) {
      Line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
      Put_Slots(at, 13, 18, "(6f10.5,a)", " <-Betas", "(6f10.2)");
    }
  }
}

namespace {

void Write_Vectors(const std::vector<Polarisation_Vector>* list, int32_t n) {
  for (int32_t i = 0; list && i < n && i < static_cast<int32_t>(list->size()); ++i) {
    const Polarisation_Vector& m = (*list)[static_cast<std::size_t>(i)];
    Put("(i4,2(2x,a),2x,3f10.6,f12.6)",
        {m.Nm, Pad(m.Atm, 6), Pad(m.Irrep, 12), m.V[0], m.V[1], m.V[2], m.Coeff});
  }
}

const std::vector<Polarisation_Vector>* Modes_Of(const std::vector<std::vector<Polarisation_Vector>>& all,
                                                 int32_t j) {
  return j >= 1 && j <= static_cast<int32_t>(all.size()) ? &all[static_cast<std::size_t>(j - 1)] : nullptr;
}

void Write_Amplitudes(int32_t j, int32_t from, int32_t n) {
  const Phase_Control& ph = Phase(j);
  for (int32_t m = from + 1; m <= from + n && 97 + m <= Phase_Slots; ++m)
    Put("(a,2f14.6)", {Pad("      " + ph.Further_Labels[static_cast<std::size_t>(97 + m - 1)], 20),
                       Phase_Value(j, 97 + m, 1), Phase_Code(j, 97 + m, 1)});
}

// One written form of the A_MODES flags: the values after the count and the
// edit descriptor that writes them.
struct Flag_Form {
  std::vector<int32_t> Values;
  const char* Edit;
};

// The form of the flags in the writer's order: a phase-wide first flag; all
// refined; all fixed; the flags themselves when each is 0 or 1; all left
// out when none is; else the list of the refined and fixed modes.
Flag_Form Table_Form(std::span<const int32_t> flags, int32_t n, int32_t first) {
  const auto all = [&](auto test) { return std::all_of(flags.begin(), flags.end(), test); };
  if (std::abs(first) == 2) return {{first}, "i2"};
  if (all([](int32_t f) { return f == 1; })) return {{n}, "i5"};
  if (all([](int32_t f) { return f == 0; })) return {{-n}, "i5"};
  if (all([](int32_t f) { return f == 0 || f == 1; })) return {{flags.begin(), flags.end()}, "400i2"};
  if (all([](int32_t f) { return f != 0 && f != 1; })) return {{-3}, "i2"};
  // The number of refined modes, then each mode not left out: k refined,
  // -k fixed, 0 any other flag.
  Flag_Form list{{static_cast<int32_t>(std::count(flags.begin(), flags.end(), 1))}, "100i5"};
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t f = flags[static_cast<std::size_t>(k - 1)];
    if (f >= 0) list.Values.push_back(f == 1 ? k : f == 0 ? -k : 0);
  }
  return list;
}

bool Reads_Back(const Flag_Form& form, std::span<const int32_t> flags, int32_t n) {
  if (form.Values.size() > static_cast<std::size_t>(pcr_reader::Max_Amplitude_Values)) return false;
  std::vector<int32_t> decoded;
  return pcr_reader::Decode_Amplitude_Flags(n, form.Values, decoded) &&
         std::equal(flags.begin(), flags.end(), decoded.begin());
}

void Write_Amplitude_Flags(const Phase_Control& ph) {
  const int32_t n = std::clamp(ph.N_amplitudes, 0, Max_Atoms);
  const auto flags = std::span<const int32_t>(ph.Amplitude_Flags.data(), static_cast<std::size_t>(n));
  Flag_Form form = Table_Form(flags, n, ph.Amplitude_Flags[0]);
  // A phase-wide first flag stands for every mode. Any other form that the
  // reader would give back as other flags gives way to the flags
  // themselves or to the list of the modes refined and fixed, when one of
  // them reads back unchanged.
  if (std::abs(ph.Amplitude_Flags[0]) != 2 && !Reads_Back(form, flags, n)) {
    Flag_Form plain{{flags.begin(), flags.end()}, "100i5"};
    Flag_Form list{{0}, "100i5"};
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t f = flags[static_cast<std::size_t>(k - 1)];
      if (f == 0 || f == 1) list.Values.push_back(f == 1 ? k : -k);
    }
    // A list of one or two would read as flags: zeros, which name no mode,
    // make it three.
    while (list.Values.size() < 4) list.Values.push_back(0);
    list.Values[0] = static_cast<int32_t>(list.Values.size()) - 1;
    if (Reads_Back(plain, flags, n))
      form = plain;
    else if (Reads_Back(list, flags, n))
      form = list;
  }
  // The reader takes 100 values after the count: more would also start a
  // line of their own.
  if (form.Values.size() > static_cast<std::size_t>(pcr_reader::Max_Amplitude_Values))
    form.Values.resize(static_cast<std::size_t>(pcr_reader::Max_Amplitude_Values));
  std::vector<records::Item> v{"A_MODES ", ph.N_amplitudes};
  v.insert(v.end(), form.Values.begin(), form.Values.end());
  Put(std::string("(a,i4,4x,") + form.Edit + ")", v);
}

}  // namespace

void Write_Mode_Blocks(int32_t j) {
  const Phase_Control& ph = Phase(j);
  Line("! Polarisation Vectors of Symmetry Modes for each atom ");
  Put("(a,i4)", {"V_MODES ", ph.N_vector_modes});
  Line("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  Write_Vectors(Modes_Of(Vector_Modes, j), ph.N_vector_modes);
  if (ph.Jbt == Jbt_Magnetic_Modes) {
    Line("! Basis Vectors of Magnetic Symmetry Modes for each atom ");
    Put("(a,i4)", {"M_MODES ", ph.N_magnetic_modes});
    Line("! Nm  Atm     Irrep               Mx        My        Mz         Coeff");
    Write_Vectors(Modes_Of(Magnetic_Modes, j), ph.N_magnetic_modes);
  }
  Line("! Amplitudes of Symmetry Modes  ");
  Write_Amplitude_Flags(ph);
  if (ph.Max_Amplitude_Given) Put("(a,f9.4)", {"Max_Amplitude ", ph.Max_Amplitude});
  Write_Amplitudes(j, 0, ph.N_amplitudes);
  if (ph.Jbt != Jbt_Magnetic_Modes) return;
  Line("! Amplitudes of Magnetic Symmetry Modes  ");
  Put("(a,i4,4x,i2)", {"MA_MODES ", ph.N_magnetic_amplitudes});
  if (ph.Max_Mag_Amplitude_Given) Put("(a,f9.4)", {"Max_Amplitude ", ph.Max_Mag_Amplitude});
  Write_Amplitudes(j, ph.N_amplitudes, ph.N_magnetic_amplitudes);
}

}  // namespace qd::pcr_writer::detail
