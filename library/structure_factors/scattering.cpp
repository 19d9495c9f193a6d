/*
 * Fills the scattering data that the structure-factor sums read: rotated indices with their
 * phases, form factors, anomalous terms and neutron lengths. Set_Scattering_Tables picks the
 * branch for the radiation, writes into the arrays of SF_Tables and then multiplies by
 * Cell_Factor, while Set_Species_Form_Factors keeps unscaled coefficients per species for the
 * single-reflection route. The setters share one order: clear the error state, load a reference
 * table, match the atoms, fill, print when a unit is given, free the table. Failures are reported
 * through Set_Err_Structure_Factors and not by a return value, so callers have to look at the
 * error state.
 */
#include "vdl/structure_factors/scattering.hpp"

#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/scattering_tables/anomalous_table.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_factors/internal.hpp"

namespace vdl::structure_factors {

namespace st = vdl::scattering_tables;

namespace {

constexpr std::string_view Xray_Title = "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS";
constexpr std::string_view Xray_Underline = "  ===================================================";

// A text cut or blank padded to n characters.
std::string Pad(std::string_view text, std::size_t n) {
  std::string t(text.substr(0, std::min(n, text.size())));
  t.resize(n, ' ');
  return t;
}

// The atoms matched to rows of Xray_FF_Table.
struct Species_Match {
  std::vector<int32_t> Row;           // per atom, 0-based row, -1 when not found
  std::vector<int32_t> Species_Of;    // per atom, 0-based species, -1 when not found
  std::vector<int32_t> Species_Row;   // per species, its row
  std::vector<int32_t> Species_Atom;  // per species, the atom that introduced it
  int32_t First_Missing = -1;         // the first atom not found
};

// Species are numbered by table row in order of first appearance, so atoms whose symbols lead to
// the same row share one species. For atoms Na, Cl, Na, all found, Species_Of is 0, 1, 0,
// Species_Row has two entries and Species_Atom is 0, 1.
Species_Match Match_Species(const Atom_List& atm) {
  Species_Match m;
  const int32_t nat = Atom_Count(atm);
  m.Row.assign(static_cast<std::size_t>(nat), -1);
  m.Species_Of.assign(static_cast<std::size_t>(nat), -1);
  for (int32_t j = 0; j < nat; ++j) {
    // The key is lower case, cut to four characters and without trailing blanks, because it is
    // compared for equality with the table's Symbol: "Fe" is padded to "fe  " and trimmed back to
    // "fe".
    const std::string key = vdl::Trimmed(
        vdl::strings::Lower_Copy(Pad(atm.Atoms[static_cast<std::size_t>(j)].Scatt_Symbol, 4)),
        vdl::Trim::Trailing);
    int32_t row = -1;
    for (std::size_t r = 0; r < st::Xray_FF_Table.size(); ++r) {
      if (st::Xray_FF_Table[r].Symbol == key) {
        row = static_cast<int32_t>(r);
        break;
      }
    }
    if (row < 0) {
      // Only the first failure is kept for the message. The loop goes on, so the later atoms are
      // still matched and the species list covers every atom that was found.
      if (m.First_Missing < 0) m.First_Missing = j;
      continue;
    }
    m.Row[static_cast<std::size_t>(j)] = row;
    int32_t sp = -1;
    // A row enters Species_Row once at most, so no break is needed: at most one k can match.
    for (std::size_t k = 0; k < m.Species_Row.size(); ++k)
      if (m.Species_Row[k] == row) sp = static_cast<int32_t>(k);
    if (sp < 0) {
      sp = static_cast<int32_t>(m.Species_Row.size());
      m.Species_Row.push_back(row);
      m.Species_Atom.push_back(j);
    }
    m.Species_Of[static_cast<std::size_t>(j)] = sp;
  }
  return m;
}

// Call it only when First_Missing is not negative, since it is used directly as an atom index.
void Report_Missing(const Atom_List& atm, const Species_Match& m) {
  const std::string symbol = Pad(
      vdl::strings::Lower_Copy(atm.Atoms[static_cast<std::size_t>(m.First_Missing)].Scatt_Symbol), 4);
  Set_Err_Structure_Factors("The Species " + symbol + " was not found");
}

// f' and f'' of every atom at the column into fp, fpp (left as they are for
// an element without anomalous data).
void Anomalous_Terms(const Atom_List& atm, int32_t column, std::vector<float>& fp, std::vector<float>& fpp) {
  // Both vectors must already hold an entry per atom; they are written by index and never grown
  // here. The lookup goes by Chem_Symbol cut to two characters, not by the scattering symbol that
  // defines a species.
  const int32_t nat = Atom_Count(atm);
  for (int32_t j = 0; j < nat; ++j) {
    const std::string key = vdl::Trimmed(
        vdl::strings::Lower_Copy(Pad(atm.Atoms[static_cast<std::size_t>(j)].Chem_Symbol, 2)),
        vdl::Trim::Trailing);
    for (const auto& e : st::Anomalous_Table) {
      if (e.Symbol == key) {
        // The column counts from 1, so column 1 reads element 0. Column 0, the "none" of
        // Anode_Column, would wrap to a huge index, which is why Choose_Column has to succeed
        // first.
        fp[static_cast<std::size_t>(j)] = e.F_Prime[static_cast<std::size_t>(column - 1)];
        fpp[static_cast<std::size_t>(j)] = e.F_Double_Prime[static_cast<std::size_t>(column - 1)];
        break;
      }
    }
  }
}

// On false the error is already set and column is 0, so the caller must skip Anomalous_Terms.
bool Choose_Column(float lambda, int32_t& column) {
  column = Anode_Column(lambda);
  if (column > 0) return true;
  Set_Err_Structure_Factors(detail::No_Anode_Line_Message(lambda));
  return false;
}

void Write_Xray_Title(int lun) {
  records::Write_Formatted(lun, "(/,A)", {Xray_Title});
  records::Write_Formatted(lun, "(A,/)", {Xray_Underline});
}

void Write_Missing_Lambda(int lun) {
  records::Write_Formatted(lun, "(A)", {"  Missed lambda, anomalous dipersion corrections not applied   "});
  records::Write_Formatted(lun, "(A)", {"  The default wavelength is that of Cu-Kalpha1 spectral line  "});
}

void Write_Electron_Title(int lun) {
  records::Write_Formatted(
      lun, "(/,A)", {"  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)"});
  // The 78 signs match the title above without its two leading blanks: 51 characters up to
  // FACTORS, one blank and 26 for the bracketed part.
  records::Write_Formatted(lun, "(A,/)", {"  " + std::string(78, '=')});
}

// The start of a species line: its first atom's symbol, a1 b1 ... a4 b4, c.
std::vector<records::Item> Coefficient_Items(const Atom_List& atm, const Species_Match& m, std::size_t k) {
  const auto& row = st::Xray_FF_Table[static_cast<std::size_t>(m.Species_Row[k])];
  const auto atom = static_cast<std::size_t>(m.Species_Atom[k]);
  // The label takes seven characters and is followed by nine reals, four a, b pairs and c. The
  // formats of both callers count on this number and order.
  std::vector<records::Item> items{"     " + Pad(atm.Atoms[atom].Chem_Symbol, 2)};
  for (std::size_t n = 0; n < 4; ++n) {
    items.emplace_back(row.a[n]);
    items.emplace_back(row.b[n]);
  }
  items.emplace_back(row.c);
  return items;
}

void Write_Xray_Block(int lun, const Atom_List& atm, const Species_Match& m, const std::vector<float>& fp,
                      const std::vector<float>& fpp) {
  records::Write_Formatted(lun, "(/,A,/)",
                           {"   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp "});
  records::Write_Formatted(
      lun, "(A,I3)",
      {"   Number of chemically different species: ", static_cast<int32_t>(m.Species_Row.size())});
  records::Write_Formatted(
      lun, "(/,A)",
      {"   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
       "Dfp     Dfpp"});
  for (std::size_t k = 0; k < m.Species_Row.size(); ++k) {
    const auto atom = static_cast<std::size_t>(m.Species_Atom[k]);
    std::vector<records::Item> items = Coefficient_Items(atm, m, k);
    // The anomalous terms are stored per atom, so the line of a species shows those of the atom
    // that introduced it. With the nine coefficients they make up the eleven reals of the format.
    items.emplace_back(fp[atom]);
    items.emplace_back(fpp[atom]);
    records::Write_Formatted(lun, "(A,11F9.5)", items);
  }
  records::Write_Formatted(lun, "(/,/)", {});
}

void Write_Electron_Block(int lun, const Atom_List& atm, const Species_Match& m) {
  records::Write_Formatted(
      lun, "(/,A,/)", {"   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number "});
  records::Write_Formatted(
      lun, "(A,I3)",
      {"   Number of chemically different species: ", static_cast<int32_t>(m.Species_Row.size())});
  records::Write_Formatted(
      lun, "(/,A)",
      {"   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z"});
  for (std::size_t k = 0; k < m.Species_Row.size(); ++k) {
    std::vector<records::Item> items = Coefficient_Items(atm, m, k);
    items.emplace_back(st::Xray_FF_Table[static_cast<std::size_t>(m.Species_Row[k])].Z);
    // Nine reals go through F9.5 and Z follows in the I7 field, so an item added to
    // Coefficient_Items would shift Z into the wrong field.
    records::Write_Formatted(lun, "(A,9F9.5,I7)", items);
  }
  records::Write_Formatted(lun, "(/,/)", {});
}

// Multiplies the first n entries of table by f.
void Scale(std::vector<float>& table, float f) {
  // Every entry is multiplied in place, whatever the size of the table, so a second call on the
  // same table would apply the factor twice.
  for (float& v : table) v *= f;
}

}  // namespace

std::string detail::No_Anode_Line_Message(float lambda) {
  std::string value = vdl::Trimmed(records::Write_Formatted("(G14.6)", {lambda}).front(),
                                   vdl::Trim::Trailing);
  // The formatted number can carry blanks on either side: the trailing ones are trimmed above, the
  // leading ones go here, so that the value sits cleanly inside the sentence.
  value.erase(0, value.find_first_not_of(' '));
  return "No anode line is near the wavelength " + value + ": anomalous terms cannot be chosen";
}

// The geometric sums run over the reduced operators only, and this factor stands for the
// operations left out. A group with centrosymmetry code 2 and two centring vectors gives 2 * 2 =
// 4; a vector count of 0 or 1 counts as 1.
float Cell_Factor(const Space_Group& grp) {
  const float sym_factor = grp.Centrosymmetry_Code == 2 ? 2.0f : 1.0f;
  const float lat_factor = grp.Num_Centring_Vectors > 1 ? static_cast<float>(grp.Num_Centring_Vectors) : 1.0f;
  return sym_factor * lat_factor;
}

// Picks the closest of the first five K-alpha-1 wavelengths and returns its position counted from
// 1, which leaves 0 free for "none". There is no tight tolerance: 0 comes back only when no
// difference is below 1000, as with a NaN, for which every comparison is false.
int32_t Anode_Column(float wavelength) {
  float best = 1000.0f;
  int32_t column = 0;
  for (int32_t n = 0; n < 5; ++n) {
    const float d = std::fabs(wavelength -
                              st::Xray_Radiation_Table[static_cast<std::size_t>(n)].Wavelength_Ka1);
    // The strict comparison keeps the earlier column when two lines are equally far away.
    if (d < best) {
      best = d;
      column = n + 1;
    }
  }
  return column;
}

// Takes s squared, not s: the sum of a exp(-b s2) over four terms, plus c. At s2 = 0 the
// exponentials are 1 and the result is the sum of the a plus c.
float Form_Factor_At_S2(const std::array<float, 4>& a, const std::array<float, 4>& b, float c, float s2) {
  float f = 0.0f;
  for (std::size_t n = 0; n < 4; ++n) f += a[n] * std::exp(-b[n] * s2);
  return f + c;
}

// The entry for callers that hold s itself, such as the Stl of a reflection; s = 0.5 is passed on
// as 0.25.
float Calc_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  return Form_Factor_At_S2(a, b, c, s * s);
}

// Turns the X-ray form factor into the electron one through (z - f0 - fp) / s2. The argument s2 is
// the square of s, as in Form_Factor_At_S2.
float Electron_Form_Factor(const std::array<float, 4>& a, const std::array<float, 4>& b, float c, float z,
                           float fp, float s2) {
  // At s2 = 0 the general formula would divide by zero, so the limit is used. Written as a
  // negation, the test sends a NaN here too. With a = 1, 2, 3, 4 and b = 10, 5, 2, 1 the sum is 10
  // + 10 + 6 + 4 = 30 and the result 0.71802; z, c and fp do not enter.
  if (!(s2 > 0.0f)) {
    // Z - f0(s) = s^2 sum a_i b_i + O(s^4) for a neutral atom.
    float sum = 0.0f;
    for (std::size_t n = 0; n < 4; ++n) sum += a[n] * b[n];
    return 0.023934f * sum;
  }
  return 0.023934f * (z - Form_Factor_At_S2(a, b, c, s2) - fp) / s2;
}

// Writes by index, so hr and htr must be sized beforehand for nref reflections at the given
// stride, and grp must have at least nop operators.
void Fill_HR_HTR(const Reflection_List& reflex, const Space_Group& grp, int32_t nref, int32_t nop,
                 int32_t stride, std::vector<HR_Entry>& hr, std::vector<float>& htr) {
  for (int32_t i = 0; i < nref; ++i) {
    const auto& h = reflex.Refl[static_cast<std::size_t>(i)].Hkl;
    for (int32_t k = 0; k < nop; ++k) {
      const auto& op = grp.Operators[static_cast<std::size_t>(k)];
      const std::size_t at = detail::At(k, i, stride);
      hr[at] = vdl::reflections::Hkl_Times_Rot_I(h, op.Rotation);
      // The phase term h . t is in cycles and is not reduced to the range 0 to 1: h = (1, 2, 3)
      // with t = (0.5, 0, 0.5) gives 0.5 + 0 + 1.5 = 2. The unrotated h belongs here, not the
      // rotated triple stored above.
      htr[at] = static_cast<float>(h[0]) * op.Translation[0] + static_cast<float>(h[1]) * op.Translation[1] +
                static_cast<float>(h[2]) * op.Translation[2];
    }
  }
}

// Expects SF_Tables to have its counts set and its arrays sized for these reflections, atoms and
// operators. The index and phase tables do not depend on the radiation and are filled first.
void Set_Scattering_Tables(const Reflection_List& reflex, const Atom_List& atm, const Space_Group& grp,
                           std::optional<std::string_view> mode, std::optional<float> lambda,
                           std::optional<int> lun) {
  const std::string code = Normalised_Radiation(mode);
  Fill_HR_HTR(reflex, grp, SF_Tables.Nref, SF_Tables.Nop, SF_Tables.Nop, SF_Tables.HR, SF_Tables.HTR);
  const float factor = Cell_Factor(grp);
  if (code == "XRA") {
    Set_Xray_Form_Factors(reflex, atm, lambda, lun);
    // Scaling has to follow the filling. AF0 already contains f' by then, so f' is scaled as part
    // of it and AFP itself stays unscaled in this branch.
    Scale(SF_Tables.AF0, factor);
    Scale(SF_Tables.AFPP, factor);
  } else if (code == "ELE") {
    Set_Electron_Form_Factors(reflex, atm, lun);
    Scale(SF_Tables.AF0, factor);
    // Electrons get no imaginary term, so anything left in AFPP is cleared and cannot enter the
    // sums.
    std::fill(SF_Tables.AFPP.begin(), SF_Tables.AFPP.end(), 0.0f);
  } else if (code == "NUC") {
    Set_Fermi_Lengths(atm, lun);
    // For neutrons the lengths live in AFP and the factor goes there;
    // Calc_Tabulated_Structure_Factor reads AFP in place of AF0 for the letter N.
    Scale(SF_Tables.AFP, factor);
  } else {
    // A structure factor without scattering data would be zero and look
    // like a result: the set-up fails instead.
    Set_Err_Structure_Factors("The radiation " + vdl::Trimmed(code, vdl::Trim::Trailing) +
                              " is none of XRA, ELE and NUC (NEU)");
  }
}

// The anomalous terms must be in AFP before the form-factor loop, because each AF0 entry is f0(s)
// + f'. Without lambda, AFP is added as it stands. AF0 is filled only if every atom was matched
// and a given wavelength yielded a column.
void Set_Xray_Form_Factors(const Reflection_List& reflex, const Atom_List& atm, std::optional<float> lambda,
                           std::optional<int> lun) {
  Init_Err_Structure_Factors();
  st::Set_Xray_FF_Table();
  const Species_Match m = Match_Species(atm);
  if (lun) Write_Xray_Title(*lun);
  bool ok = true;
  if (lambda) {
    st::Set_Anomalous_Table();
    int32_t column = 0;
    if (Choose_Column(*lambda, column))
      Anomalous_Terms(atm, column, SF_Tables.AFP, SF_Tables.AFPP);
    else
      ok = false;
    st::Free_Anomalous_Table();
  } else if (lun) {
    Write_Missing_Lambda(*lun);
  }
  if (m.First_Missing >= 0) {
    Report_Missing(atm, m);
  } else if (ok) {
    const auto nat = static_cast<std::size_t>(SF_Tables.Nat);
    for (int32_t i = 0; i < SF_Tables.Nref; ++i) {
      const float s = reflex.Refl[static_cast<std::size_t>(i)].Stl;
      for (std::size_t j = 0; j < nat; ++j) {
        // Row[j] cannot be -1 here, since the branch above has taken the case of a missing atom.
        // The atom list must be the one for which SF_Tables.Nat was set.
        const auto& row = st::Xray_FF_Table[static_cast<std::size_t>(m.Row[j])];
        // Atoms run fastest in AF0: with three atoms, the second atom (j = 1) of the third
        // reflection (i = 2) is at 1 + 3 * 2 = 7.
        SF_Tables.AF0[j + nat * static_cast<std::size_t>(i)] = Calc_Form_Factor(s, row.a, row.b, row.c) +
                                                               SF_Tables.AFP[j];
      }
    }
  }
  // Printing reads the coefficients from Xray_FF_Table through the matched rows, so it has to come
  // before the table is freed. After a missing atom the block lists the species that were found.
  if (lun) Write_Xray_Block(*lun, atm, m, SF_Tables.AFP, SF_Tables.AFPP);
  st::Free_Xray_FF_Table();
}

// Works like the X-ray setter but has no wavelength: AFP is read as it stands in the tables and
// subtracted from Z together with f0.
void Set_Electron_Form_Factors(const Reflection_List& reflex, const Atom_List& atm, std::optional<int> lun) {
  Init_Err_Structure_Factors();
  st::Set_Xray_FF_Table();
  const Species_Match m = Match_Species(atm);
  if (lun) Write_Electron_Title(*lun);
  if (m.First_Missing >= 0) {
    Report_Missing(atm, m);
  } else {
    const auto nat = static_cast<std::size_t>(SF_Tables.Nat);
    for (int32_t i = 0; i < SF_Tables.Nref; ++i) {
      const float s = reflex.Refl[static_cast<std::size_t>(i)].Stl;
      for (std::size_t j = 0; j < nat; ++j) {
        const auto& row = st::Xray_FF_Table[static_cast<std::size_t>(m.Row[j])];
        SF_Tables.AF0[j + nat * static_cast<std::size_t>(i)] = Electron_Form_Factor(
            row.a, row.b, row.c, static_cast<float>(row.Z), SF_Tables.AFP[j], s * s);
      }
    }
  }
  if (lun) Write_Electron_Block(*lun, atm, m);
  st::Free_Xray_FF_Table();
}

// Writes to *afp when given, as the single-reflection set-up does, and to SF_Tables.AFP otherwise.
// The lengths are stored unscaled.
void Set_Fermi_Lengths(const Atom_List& atm, std::optional<int> lun, std::vector<float>* afp) {
  Init_Err_Structure_Factors();
  std::vector<float>& out = afp ? *afp : SF_Tables.AFP;
  st::Set_Chem_Table();
  std::vector<std::string> symbols;
  std::vector<float> lengths;
  // The target is never grown: at most out.size() atoms are looked up, and an empty vector yields
  // no lengths at all.
  const int32_t nat = std::min<int32_t>(Atom_Count(atm), static_cast<int32_t>(out.size()));
  bool ok = true;
  for (int32_t j = 0; j < nat; ++j) {
    const std::string symbol = Pad(
        vdl::strings::Upper_Copy(atm.Atoms[static_cast<std::size_t>(j)].Chem_Symbol), 4);
    float b = 0.0f;
    st::Get_Fermi_Length(symbol, b);
    // b starts at zero for each atom, and a magnitude below 0.0001 counts as not found. The
    // lengths of the earlier atoms stay written, the later ones are not touched.
    if (std::fabs(b) < 1.0e-4f) {
      Set_Err_Structure_Factors("The Fermi Length of Species " + symbol + " was not found");
      ok = false;
      break;
    }
    out[static_cast<std::size_t>(j)] = b;
    bool known = false;
    // Gathers distinct elements for the printout only; out keeps one length per atom, repeats
    // included.
    for (const auto& s : symbols) known = known || s == symbol;
    if (!known) {
      symbols.push_back(symbol);
      lengths.push_back(b);
    }
  }
  // The listing needs every atom to have been found. The loop ends with a break and not a return,
  // so the table below is freed after a failure as well.
  if (ok && lun) {
    records::Write_Formatted(*lun, "(/,A)", {"  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS"});
    records::Write_Formatted(*lun, "(A,/)", {Xray_Underline});
    records::Write_Formatted(*lun, "(A)", {"  FERMI LENGTHS "});
    records::Write_Formatted(
        *lun, "(A,I3)",
        {"   Number of chemically different species: ", static_cast<int32_t>(symbols.size())});
    records::Write_Formatted(*lun, "(/,A)", {"   Atom     Fermi Length [10^(-12) cm]"});
    for (std::size_t k = 0; k < symbols.size(); ++k)
      records::Write_Formatted(*lun, "(A,F15.6)", {"     " + symbols[k], lengths[k]});
    records::Write_Formatted(*lun, "(/,/)", {});
  }
  st::Free_Chem_Table();
}

// Fills the coefficient arrays per species and FF_Index per atom. No Cell_Factor is applied, so
// the code that forms the structure factors has to bring it in.
void Set_Species_Form_Factors(const Atom_List& atm, std::optional<float> lambda, bool elect,
                              std::optional<int> lun) {
  Init_Err_Structure_Factors();
  const auto nat = static_cast<std::size_t>(Atom_Count(atm));
  st::Set_Xray_FF_Table();
  // The index is reset before matching, so after a missing atom it holds zeros, while the FF_
  // coefficient arrays keep their former content.
  FF_Index.assign(nat, 0);
  const Species_Match m = Match_Species(atm);
  if (m.First_Missing >= 0) {
    Report_Missing(atm, m);
    st::Free_Xray_FF_Table();
    return;
  }
  // Species count from 1 here: atoms Na, Cl, Na get 1, 2, 1. Readers subtract 1 before indexing
  // FF_A and its companions.
  for (std::size_t j = 0; j < nat; ++j) FF_Index[j] = m.Species_Of[j] + 1;
  FF_Count = static_cast<int32_t>(m.Species_Row.size());
  FF_A.assign(m.Species_Row.size(), {});
  FF_B.assign(m.Species_Row.size(), {});
  FF_C.assign(m.Species_Row.size(), 0.0f);
  FF_Z.assign(m.Species_Row.size(), 0.0f);
  for (std::size_t k = 0; k < m.Species_Row.size(); ++k) {
    const auto& row = st::Xray_FF_Table[static_cast<std::size_t>(m.Species_Row[k])];
    FF_A[k] = row.a;
    FF_B[k] = row.b;
    FF_C[k] = row.c;
    FF_Z[k] = static_cast<float>(row.Z);
  }
  // Arrays of the right size keep their values; only another size brings a reset to zero. Elements
  // without anomalous data therefore keep what the caller put there.
  if (Single_AFP.size() != nat) Single_AFP.assign(nat, 0.0f);
  if (Single_AFPP.size() != nat) Single_AFPP.assign(nat, 0.0f);
  if (lun && elect) {
    Write_Electron_Title(*lun);
    Write_Electron_Block(*lun, atm, m);
  } else {
    if (lun) {
      Write_Xray_Title(*lun);
      if (!lambda) Write_Missing_Lambda(*lun);
    }
    // The wavelength is ignored when elect is set. If no column is found, the error is set and the
    // X-ray block is still printed with the terms as they stand.
    if (lambda && !elect) {
      st::Set_Anomalous_Table();
      int32_t column = 0;
      if (Choose_Column(*lambda, column)) Anomalous_Terms(atm, column, Single_AFP, Single_AFPP);
      st::Free_Anomalous_Table();
    }
    if (lun && !elect) Write_Xray_Block(*lun, atm, m, Single_AFP, Single_AFPP);
  }
  st::Free_Xray_FF_Table();
}

}  // namespace vdl::structure_factors
