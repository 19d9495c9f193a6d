#include "qd/structure_factors/scatt_coeffs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/anomalous_table.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/text.hpp"

namespace qd::structure_factors {
namespace {

namespace st = vdl::scattering_tables;
namespace strings = vdl::strings;

// The text with its leading blanks moved to the end.
std::string Left_Adjusted(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

void List(std::string_view line) { records::Write_Record(Listing_Unit, vdl::Used(line)); }

[[noreturn]] void Stop_With_Warning(std::string_view text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

void Not_Found(std::string_view lead, std::string_view name, std::string_view warning) {
  const std::string line = std::string(lead) + vdl::Padded(name, 4) + " *";
  List(line);
  Print_Message(vdl::Used(line));
  Stop_With_Warning(warning);
}

// NS + 1, or the end of the run when the pattern has room for no more.
int32_t Next_Species(int32_t ns) {
  if (ns + 1 > Max_Scatt_Species) {
    Print_Message(" => Maximum number of chemical species: " + std::to_string(Max_Scatt_Species));
    Stop_With_Warning(" Too many chemical species");
  }
  return ns + 1;
}

bool Joint_Phase(int32_t jbt) {
  return std::abs(jbt) == Abs_Jbt_Crystal_Magnetic || std::abs(jbt) == Abs_Jbt_Modulated ||
         jbt == Jbt_Magnetic_Modes;
}

// The 4-character name an atom scatters with: its species as typed, or in a
// joint nuclear and magnetic phase, for an atom of N_t 1 or 3, characters 2-3
// of its magnetic name (a digit in the second place blanked).
std::string Chemical_Name(const Atom_Params& atom, int32_t jbt) {
  std::string name = vdl::Padded(atom.Atom_Type, 4);
  if (Joint_Phase(jbt) && (atom.N_t == 1 || atom.N_t == 3)) {
    name = name.substr(1, 2) + "  ";
    if (name[1] >= '0' && name[1] <= '9') name[1] = ' ';
  }
  return name;
}

bool Is_Code(std::string_view name, int32_t first, int32_t last) {
  for (int32_t c = first; c <= last; ++c)
    if (vdl::Same_Text(name, Form_Factor_Codes[static_cast<std::size_t>(c - 1)])) return true;
  return false;
}

// The first species 1..ns whose symbol equals name, or 0. Case does not
// count, as in the look-up of the element tables: a length given for "TI"
// is the one of every atom typed "Ti".
int32_t Known_Species(int32_t pattern, int32_t ns, std::string_view name) {
  const std::string key = strings::Upper_Copy(name);
  for (int32_t k = 1; k <= ns; ++k)
    if (vdl::Same_Text(strings::Upper_Copy(Scatt(pattern, k).Scat_Symbol), key)) return k;
  return 0;
}

const st::Xray_FF_Type* Xray_Row(std::string_view key) {
  if (st::Xray_FF_Table.empty()) st::Set_Xray_FF_Table();
  for (const st::Xray_FF_Type& row : st::Xray_FF_Table)
    if (vdl::Same_Text(row.Symbol, key)) return &row;
  return nullptr;
}

void Fill_Xray_Row(Scatt_Tables& e, const st::Xray_FF_Type& row) {
  for (int i = 0; i < 4; ++i) {
    e.Scat_Table_Value[static_cast<std::size_t>(2 * i)] = row.a[static_cast<std::size_t>(i)];
    e.Scat_Table_Value[static_cast<std::size_t>(2 * i + 1)] = row.b[static_cast<std::size_t>(i)];
  }
  e.Scat_Table_Value[8] = row.c;
  e.Scat_Table_Value[9] = row.a[0] + row.a[1] + row.a[2] + row.a[3] + row.c;
  e.Scat_Table_Value[10] = static_cast<float>(row.Z);
}

void List_Xray_Species(const Scatt_Tables& e) {
  std::vector<records::Item> items;
  items.emplace_back(vdl::Padded(strings::Upper_Copy(e.Scat_Symbol), 4));
  for (int i = 0; i < 11; ++i) items.emplace_back(e.Scat_Table_Value[static_cast<std::size_t>(i)]);
  items.emplace_back(e.Scat_Val1);
  items.emplace_back(e.Scat_Val2);
  records::Write_Formatted(Listing_Unit, "(1x,a,1x,13f9.4)", items);
}

// An object atom of an X-ray or electron pattern: its chemical species is
// named by the first two characters of its label (a new species scatters
// with f' = 1 when the table does not know it).
void Xray_Object(int32_t pattern, int32_t a, int32_t column, int32_t jtyp, int32_t& ns) {
  const Atom_Params& atom = Atom(a);
  const std::string w = vdl::Padded(strings::Lower_Copy(vdl::Padded(atom.Atom_Label, 2).substr(0, 2)), 4);
  const auto associated = [&](int32_t k) {
    List(" => X-ray chemical Species form-factor associated to the object:");
    List_Xray_Species(Scatt(pattern, k));
  };
  const std::string code_line = " " + vdl::Padded(atom.Atom_Type, 4) +
                                "   Form-factor of an user-supplied object";
  if (const int32_t k = Known_Species(pattern, ns, w)) {
    Atom_Species(a, 1, pattern) = -k;
    List(code_line);
    associated(k);
    return;
  }
  ns = Next_Species(ns);
  Atom_Species(a, 1, pattern) = -ns;
  Scatt_Tables& e = Scatt(pattern, ns);
  e = Scatt_Tables{};
  e.Scat_Val1 = 1.0f;
  const st::Xray_FF_Type* row = Xray_Row(w);
  if (row) {
    Fill_Xray_Row(e, *row);
    e.Scat_Symbol = row->Symbol;
    e.Scat_Val1 = 0.0f;
    if (jtyp != 4) {
      const st::Anomalous_Entry& an = st::Anomalous_Table[static_cast<std::size_t>(row->Z - 1)];
      e.Scat_Val1 = an.F_Prime[static_cast<std::size_t>(column - 1)];
      e.Scat_Val2 = an.F_Double_Prime[static_cast<std::size_t>(column - 1)];
    }
  }
  List(code_line);
  if (row) associated(ns);
}

// The tube lines of the anomalous-dispersion columns 1 to 5.
constexpr std::array<float, 5> Column_Lines = {2.28962f, 1.93597f, 1.54051f, 0.70926f, 0.556363f};
constexpr std::array<std::string_view, 5> Column_Names = {"Cr", "Fe", "Cu", "Mo", "Ag"};

// A wavelength farther than this from the tube line of its column is named
// in the listing with the line whose f' and f'' it takes.
constexpr float Tube_Line_Tolerance = 0.001f;

void List_Tube_Line(float lambda, int32_t column) {
  const std::size_t c = static_cast<std::size_t>(std::clamp(column, 1, 5) - 1);
  if (!(lambda > 0.0f) || std::abs(lambda - Column_Lines[c]) <= Tube_Line_Tolerance) return;
  records::Write_Formatted(
      Listing_Unit, "(/,a,a,a,f7.5,a,f7.5,a,/,a)",
      {" => f' and f'' of the internal table are those of the ", std::string(Column_Names[c]),
       " K-alpha line (", Column_Lines[c], " A), not of the wavelength ", lambda, " A",
       "    Other values are given on Nsc lines of type 2: symbol, f', f'', 2"});
}

// An energy-dispersive pattern has no wavelength of its own: its species take
// the dispersion terms of one anode (the column of its nominal wavelength,
// that of Mo) over the whole scan. Said before the species, with the way to
// give other terms.
void Energy_Dispersion_Note(int32_t column) {
  const std::string anode(Column_Names[static_cast<std::size_t>(std::clamp(column, 1, 5) - 1)]);
  List(" => Energy-dispersive data: the species of the tables take the Dfp and Dfpp of the " + anode +
       " anode, one wavelength for the whole scan;");
  List(
      "    other values (0 and 0 for none) are given with the species as additional scattering factors (Nsc)");
  List("");
}

void Xray_Branch(int32_t pattern, int32_t phase, int32_t offset, int32_t natoms, int32_t nscat,
                 int32_t column, int32_t jtyp, float lambda, int32_t& ns) {
  bool table_terms = false;  // a species took f' and f'' from the internal table
  List("");
  List(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  List("");
  if (jtyp == 4) {
    List(
        "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ");
    List("    for calculating Electron Diffraction Scattering Factors.");
    List(
        "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
    List("");
  }
  if (jtyp != 4 && Pcr_Pat(pattern).IXUNIT == 2) Energy_Dispersion_Note(column);
  if (st::Anomalous_Table.empty()) st::Set_Anomalous_Table();
  const int32_t jbt = Phase(phase).Jbt;
  for (int32_t i = 1; i <= natoms; ++i) {
    const int32_t a = offset + i;
    ns = std::max(ns, nscat);
    const Atom_Params& atom = Atom(a);
    std::string w = vdl::Padded(strings::Lower_Copy(Left_Adjusted(Chemical_Name(atom, jbt))), 4);
    if (const int32_t k = Known_Species(pattern, ns, w)) {
      Atom_Species(a, 1, pattern) = k;
      continue;
    }
    if (const st::Xray_FF_Type* row = Xray_Row(w)) {
      ns = Next_Species(ns);
      Atom_Species(a, 1, pattern) = ns;
      Scatt_Tables& e = Scatt(pattern, ns);
      e = Scatt_Tables{};
      Fill_Xray_Row(e, *row);
      e.Scat_Symbol = row->Symbol;
      if (jtyp != 4) {
        const st::Anomalous_Entry& an = st::Anomalous_Table[static_cast<std::size_t>(row->Z - 1)];
        e.Scat_Val1 = an.F_Prime[static_cast<std::size_t>(column - 1)];
        e.Scat_Val2 = an.F_Double_Prime[static_cast<std::size_t>(column - 1)];
        table_terms = true;
      }
      List_Xray_Species(e);
      continue;
    }
    if (Is_Code(atom.Atom_Type, 1, 8)) {
      const int32_t before = ns;
      Xray_Object(pattern, a, column, jtyp, ns);
      table_terms = table_terms || (jtyp != 4 && ns > before && Scatt(pattern, ns).Scat_Val1 != 1.0f);
      continue;
    }
    Not_Found(" => Scattering coefficients NOT FOUND for * ", atom.Atom_Type,
              " Some scattering coefficients NOT FOUND");
  }
  N_Species[static_cast<std::size_t>(pattern - 1)] = ns;
  if (table_terms) List_Tube_Line(lambda, column);
}

// The Chem_Table row of the first two characters of a name in upper case;
// a second character that is not a letter is a blank, so that ions ("O-2",
// "FE3+") find their element.
const st::Chem_Element* Element_Row(std::string_view name) {
  std::string key = strings::Upper_Copy(vdl::Padded(name, 2)).substr(0, 2);
  key.resize(2, ' ');
  if (key[1] < 'A' || key[1] > 'Z') key[1] = ' ';
  if (st::Chem_Table.empty()) st::Set_Chem_Table();
  for (const st::Chem_Element& row : st::Chem_Table)
    if (vdl::Padded(row.Symbol, 2) == key) return &row;
  return nullptr;
}

// An object atom or a refinable magnetic form factor (refinable) of a
// neutron pattern: its chemical species is named by the first two
// characters of its label (a digit in the second place blanked).
void Neutron_Object(int32_t pattern, int32_t a, const std::string& code, bool refinable, int32_t& ns) {
  const Atom_Params& atom = Atom(a);
  std::string w = strings::Upper_Copy(vdl::Padded(atom.Atom_Label, 2).substr(0, 2)) + "  ";
  if (w[1] >= '0' && w[1] <= '9') w[1] = ' ';
  int32_t k = Known_Species(pattern, ns, w);
  bool known = k != 0;
  if (k == 0) {
    ns = Next_Species(ns);
    k = ns;
    Scatt_Tables& e = Scatt(pattern, ns);
    e = Scatt_Tables{};
    if (const st::Chem_Element* row = Element_Row(w)) {
      e.Scat_Val1 = row->Fermi_Length;
      e.Scat_Symbol = vdl::Used(w);
      known = true;
    }
  }
  Atom_Species(a, 1, pattern) = -k;
  records::Write_Formatted(Listing_Unit, "(1x,a,3x,a,1x,a)",
                           {vdl::Padded(atom.Atom_Label, 6), vdl::Padded(code, 4),
                            refinable ? "  User-supplied Refinable Magnetic Form-factor  "
                                      : "  Form-factor of an user-supplied object"});
  if (known)
    records::Write_Formatted(Listing_Unit, "(a,a,1x,f9.4)",
                             {refinable ? " => Associated Fermi length: "
                                        : " => Fermi length of the Chemical Species of the object: ",
                              w, Scatt(pattern, k).Scat_Val1});
}

void Magnetic_Branch(int32_t pattern, int32_t offset, int32_t natoms, int32_t nscat, int32_t& ns);

void Neutron_Branch(int32_t pattern, int32_t phase, int32_t offset, int32_t natoms, int32_t nscat,
                    int32_t& ns) {
  const int32_t jbt = Phase(phase).Jbt;
  if (std::abs(jbt) == Abs_Jbt_Magnetic || std::abs(jbt) == Abs_Jbt_User_Magnetic) {
    Magnetic_Branch(pattern, offset, natoms, nscat, ns);
    return;
  }
  List(" => Scattering lengths:");
  List("");
  for (int32_t i = 1; i <= natoms; ++i) {
    const int32_t a = offset + i;
    ns = std::max(ns, nscat);
    const Atom_Params& atom = Atom(a);
    const std::string s = Chemical_Name(atom, jbt);
    if (const int32_t k = Known_Species(pattern, ns, s)) {
      Atom_Species(a, 1, pattern) = k;
      continue;
    }
    if (Is_Code(s, 1, 15)) {
      Neutron_Object(pattern, a, s, !Is_Code(s, 1, 8), ns);
      continue;
    }
    if (const st::Chem_Element* row = Element_Row(s)) {
      ns = Next_Species(ns);
      Atom_Species(a, 1, pattern) = ns;
      Scatt_Tables& e = Scatt(pattern, ns);
      e = Scatt_Tables{};
      e.Scat_Val1 = row->Fermi_Length;
      e.Scat_Symbol = vdl::Used(s);
      records::Write_Formatted(Listing_Unit, "(1x,a,1x,f8.4)", {vdl::Padded(s, 4), e.Scat_Val1});
      continue;
    }
    Not_Found(" => Scattering length NOT FOUND for *", s, " Some scattering length NOT FOUND");
  }
  N_Species[static_cast<std::size_t>(pattern - 1)] = ns;
  if (Joint_Phase(jbt)) Magnetic_Branch(pattern, offset, natoms, nscat, ns);
}

// The <j0> row of a magnetic species name, or 0.
int32_t J0_Row(std::string_view name) {
  if (st::Magnetic_FF_J0.empty()) st::Set_Magnetic_FF_Tables();
  for (std::size_t r = 0; r < st::Magnetic_FF_J0.size(); ++r)
    if (vdl::Padded(st::Magnetic_FF_J0[r].Symbol, 4) == vdl::Padded(name, 4))
      return static_cast<int32_t>(r + 1);
  return 0;
}

void Fill_Coefficients(Scatt_Tables& e, std::size_t first, const std::array<float, 7>& c) {
  for (std::size_t i = 0; i < 7; ++i) e.Scat_Table_Value[first + i] = c[i];
}

void List_Coefficients(std::string_view lead, std::string_view symbol, const Scatt_Tables& e,
                       std::size_t first) {
  std::vector<records::Item> items;
  items.emplace_back(vdl::Padded(symbol, 4));
  if (!lead.empty()) items.emplace_back(std::string(lead));
  for (std::size_t i = 0; i < 7; ++i) items.emplace_back(e.Scat_Table_Value[first + i]);
  records::Write_Formatted(Listing_Unit, lead.empty() ? "(1x,a,1x,7f9.4)" : "(1x,a,1x,a,7f9.4)", items);
}

// The orbital number of an orbital model word, 0 for the other words.
int32_t Orbital_Degree(std::string_view word) {
  switch (Ff_Model_Of(word)) {
    case Ff_Model_Kind::Dipo: return 1;
    case Ff_Model_Kind::Quad: return 2;
    case Ff_Model_Kind::Hxap: return 3;
    default: return 0;
  }
}

// The magnetic species of a form-factor atom (word MPOL or an orbital): the
// ion its label names (MFE3 for Fe3a, MV3 for V3b), stored negative, with
// <j0> and, where the tables have them, <j2>, <j4>, <j6>. False when the
// tables do not know the ion.
bool Model_Species(int32_t pattern, int32_t a, const std::string& word, int32_t& ns) {
  const std::string label = vdl::Padded(Atom(a).Atom_Label, 4);
  std::string m = label[1] >= '0' && label[1] <= '9' ? "M" + label.substr(0, 2) + " "
                                                     : "M" + label.substr(0, 3);
  m = strings::Upper_Copy(m);
  if (const int32_t k = Known_Species(pattern, ns, m)) {
    Atom_Species(a, 2, pattern) = -k;
    List(" => Spin component of the magnetic moment <j0> :");
    List_Coefficients("", Scatt(pattern, k).Scat_Symbol, Scatt(pattern, k), 0);
    return true;
  }
  const int32_t row = J0_Row(m);
  if (row == 0) return false;
  ns = Next_Species(ns);
  Atom_Species(a, 2, pattern) = -ns;
  Scatt_Tables& e = Scatt(pattern, ns);
  e = Scatt_Tables{};
  const std::size_t r = static_cast<std::size_t>(row - 1);
  Fill_Coefficients(e, 0, st::Magnetic_FF_J0[r].Coeff);
  if (row <= 97) {
    Fill_Coefficients(e, 7, st::Magnetic_FF_J2[r].Coeff);
    Fill_Coefficients(e, 14, st::Magnetic_FF_J4[r].Coeff);
  }
  if (row >= 59) Fill_Coefficients(e, 21, st::Magnetic_FF_J6[r - 58].Coeff);
  e.Scat_Symbol = st::Magnetic_FF_J0[r].Symbol;
  records::Write_Formatted(
      Listing_Unit, "(1x,a,1x,a)",
      {vdl::Padded(word, 4), std::string("  Magnetic Form-factor of an user-supplied object")});
  List_Coefficients("<j0>: ", e.Scat_Symbol, e, 0);
  if (row <= 97) {
    List_Coefficients("<j2>: ", e.Scat_Symbol, e, 7);
    List_Coefficients("<j4>: ", e.Scat_Symbol, e, 14);
  }
  if (row >= 59) List_Coefficients("<j6>: ", e.Scat_Symbol, e, 21);
  return true;
}

// The magnetic species of the atoms: the <j0> coefficients of the species
// as typed, or for an MPOL or orbital atom those of its label's ion with
// <j2>, <j4> and <j6> (an orbital of hydrogen-like or Slater radial
// functions needs none); the other form-factor models take theirs from their
// model.
void Magnetic_Branch(int32_t pattern, int32_t offset, int32_t natoms, int32_t nscat, int32_t& ns) {
  List("");
  List(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  List("");
  for (int32_t i = 1; i <= natoms; ++i) {
    const int32_t a = offset + i;
    ns = std::max(ns, nscat);
    const Atom_Params& atom = Atom(a);
    const std::string t = vdl::Padded(atom.Atom_Type, 4);
    if (const int32_t k = Known_Species(pattern, ns, t)) {
      Atom_Species(a, 2, pattern) = k;
      continue;
    }
    if (const int32_t row = J0_Row(t)) {
      ns = Next_Species(ns);
      Atom_Species(a, 2, pattern) = ns;
      Scatt_Tables& e = Scatt(pattern, ns);
      e = Scatt_Tables{};
      const st::Magnetic_FF_Type& j0 = st::Magnetic_FF_J0[static_cast<std::size_t>(row - 1)];
      Fill_Coefficients(e, 0, j0.Coeff);
      e.Scat_Symbol = j0.Symbol;
      List_Coefficients("", e.Scat_Symbol, e, 0);
      continue;
    }
    const bool mpol = vdl::Same_Text(t, "MPOL");
    const int32_t l = Orbital_Degree(t);
    if (mpol || l > 0) {
      // An orbital whose radial integrals are not the tables' may do without.
      const int32_t nr = l > 0 ? Ff_Radial_Selector(a) : 0;
      const bool needed = mpol || (nr >= 0 && nr <= l);
      if (!Model_Species(pattern, a, t, ns) && needed)
        Not_Found(" => Scattering coefficients NOT FOUND for * ", atom.Atom_Type,
                  " Some scattering coefficients NOT FOUND");
      continue;
    }
    if (Is_Code(t, 10, 15)) continue;
    Not_Found(" => Scattering coefficients NOT FOUND for * ", atom.Atom_Type,
              " Some scattering coefficients NOT FOUND");
  }
  N_Species[static_cast<std::size_t>(pattern - 1)] = ns;
}

}  // namespace

void Set_Scatt_Coeffs(int32_t pattern, int32_t phase, int32_t natoms, int32_t nscat, int32_t column,
                      int32_t jtyp, float lambda) {
  int32_t ns = 0;
  int32_t offset = 0;
  if (phase > 1) {
    ns = N_Species[static_cast<std::size_t>(pattern - 1)];
    offset = First_Atom(phase) - 1;
  }
  List(" => Scattering coefficients from internal table");
  List("");
  if (jtyp == 1 || jtyp == 3)
    Neutron_Branch(pattern, phase, offset, natoms, nscat, ns);
  else
    Xray_Branch(pattern, phase, offset, natoms, nscat, column, jtyp, lambda, ns);
}

void Check_Scatt_Coeffs(int32_t k, int32_t pattern) {
  Scatt_Tables& e = Scatt(pattern, k);
  const std::string w = strings::Lower_Copy(e.Scat_Symbol);
  const st::Xray_FF_Type* row = Xray_Row(w);
  if (row == nullptr)
    Not_Found(" => Scattering coefficients NOT FOUND for * ", e.Scat_Symbol,
              " Some scattering coefficients NOT FOUND");
  Fill_Xray_Row(e, *row);
  e.Scat_Symbol = vdl::Used(w);
}

void Interp_Scatt_Factor(int32_t pattern, float r, int32_t k, float& value) {
  const Scatt_Tables& e = Scatt(pattern, k);
  const int32_t n = e.Scat_Npts;
  if (n < 1) return;
  const auto x = [&](int32_t i) { return e.Scat_Abscissa[static_cast<std::size_t>(i - 1)]; };
  const auto f = [&](int32_t i) { return e.Scat_Table_Value[static_cast<std::size_t>(i - 1)]; };
  if (r <= x(1)) {
    value = f(1);
    return;
  }
  if (r >= x(n)) {
    value = f(n);
    return;
  }
  for (int32_t i = 1; i < n; ++i) {
    if (x(i) <= r && r < x(i + 1)) {
      value = (r - x(i)) * ((f(i + 1) - f(i)) / (x(i + 1) - x(i))) + f(i);
      return;
    }
  }
}

// The first tube line (from the longest) below lambda + 0.1 A; silver's
// column for anything shorter than molybdenum's line.
int32_t Anomalous_Column(float lambda) {
  for (std::size_t c = 0; c + 1 < Column_Lines.size(); ++c)
    if (Column_Lines[c] < lambda + 0.1f) return static_cast<int32_t>(c) + 1;
  return static_cast<int32_t>(Column_Lines.size());
}

}  // namespace qd::structure_factors
