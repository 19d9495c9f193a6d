/*
 * Prints the list of calculated reflections and, separately, gathers the scattering data of the
 * chemical species in an atom list. The gathering takes one species per distinct chemical symbol,
 * looks up its Fermi length, anomalous terms and X-ray coefficients, and links the atoms to it by
 * index. Values supplied by the caller then replace tabulated ones, and the listing is written
 * last so that it shows the values in force. Each lookup table is loaded before its use and freed
 * again, on the error returns too.
 */
#include "vdl/structure_factors/listings.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/anomalous_table.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_factors/internal.hpp"
#include "vdl/structure_factors/scattering.hpp"

namespace vdl::structure_factors {

namespace st = vdl::scattering_tables;

void Write_Structure_Factor_List(int unit, const Reflection_List& reflections,
                                 std::optional<std::string_view> radiation) {
  std::string_view title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  std::string_view underline = "    =================================================";
  if (radiation) {
    // Three letters decide, written all in upper or all in lower case; other text, "Nuc" included,
    // keeps the X-ray title. Giving a radiation also puts two blank lines before the title.
    const std::string_view code = radiation->substr(0, std::min<std::size_t>(3, radiation->size()));
    if (code == "NUC" || code == "nuc") {
      title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
      underline = "    ===================================================";
    } else if (code == "ELE" || code == "ele") {
      title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
      underline = "    ====================================================";
    }
    records::Write_Formatted(unit, "(/,/,A)", {title});
  } else {
    records::Write_Formatted(unit, "(A)", {title});
  }
  records::Write_Formatted(unit, "(A)", {underline});
  records::Write_Formatted(
      unit, "(/,A,/)",
      {"   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          "
       "F-Real        F-Imag       |Fc|^2      Num"});
  const int32_t n = Reflection_Count(reflections);
  for (int32_t i = 0; i < n; ++i) {
    const auto& r = reflections.Refl[static_cast<std::size_t>(i)];
    // A reflection at s = 0 has no d-spacing: its column shows a dash.
    const std::string d = r.Stl > 0.0f ? records::Formatted_Text("(F14.5)", {0.5f / r.Stl})
                                       : std::string(13, ' ') + "-";
    records::Write_Record(
        unit, records::Formatted_Text("(3I4,I5,F14.5)", {r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult, r.Stl}) + d +
                  records::Formatted_Text("(4F14.5,F14.3,I8)", {r.Fcalc, r.Phase_Deg, r.Fc_Real, r.Fc_Imag,
                                                                r.Fcalc * r.Fcalc, i + 1}));
  }
}

namespace {

// One species while the record is assembled.
struct Species_Work {
  std::string Key;    // upper-case chemical symbol, 4 characters
  std::string Chem;   // the chemical symbol in normal form
  std::string Scatt;  // the scattering symbol of its first atom
  float Fermi = 0.0f;
};

// Leaves the caller to return and to free a table still loaded; it sets just the flag and the
// message.
void Fail(bool& ok, std::string& message, std::size_t length, const std::string& text) {
  ok = false;
  message = vdl::Fit(text, length);
}

// Species are matched by symbol, so species.Symb must be filled beforehand. Additions are applied
// in order: when two rows give the same value for one symbol, the later one wins.
void Apply_Additions(Scattering_Species& species, const Scattering_Species& additions) {
  const auto n = static_cast<std::size_t>(std::max(0, species.Num_Species));
  const auto m = static_cast<std::size_t>(std::max(0, additions.Num_Species));
  for (std::size_t a = 0; a < m && a < additions.Symb.size(); ++a) {
    for (std::size_t k = 0; k < n; ++k) {
      // Padding both to six characters makes trailing blanks irrelevant, but case still counts.
      if (vdl::Padded(species.Symb[k], 6) != vdl::Padded(additions.Symb[a], 6)) continue;
      const auto take = [](float& v, float given) {
        // A value within 1.0e-5 of zero means "not given" and leaves the tabulated one. A row that
        // holds Br and Bi alone thus does not wipe out the anomalous terms, but a zero cannot be
        // imposed this way either.
        if (std::fabs(given) > 1.0e-5f) v = given;
      };
      take(species.Br[k], additions.Br[a]);
      take(species.Bi[k], additions.Bi[a]);
      take(species.Delta_Fprime[k], additions.Delta_Fprime[a]);
      take(species.Delta_Fdprime[k], additions.Delta_Fdprime[a]);
      const auto& x = additions.Xcoef[a];
      // The coefficients are replaced as a set, never singly, and the sum of the four a values
      // tells whether a set was given. Symbol and Z stay those of the table.
      if (std::fabs(x.a[0] + x.a[1] + x.a[2] + x.a[3]) > 1.0e-5f) {
        species.Xcoef[k].a = x.a;
        species.Xcoef[k].b = x.b;
        species.Xcoef[k].c = x.c;
      }
    }
  }
}

void Write_Species_Listing(int unit, const Scattering_Species& species, std::optional<float> wavelength) {
  if (wavelength)
    records::Write_Formatted(unit, "(/,A,F10.6,A)", {"  WAVELENGTH: ", *wavelength, " Angstroms"});
  else
    records::Write_Formatted(unit, "(/,A)", {"  WAVELENGTH NOT PROVIDED! "});
  const std::string_view underline = "  ===================================================";
  const auto n = static_cast<std::size_t>(std::max(0, species.Num_Species));
  records::Write_Formatted(unit, "(/,A)", {"  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS"});
  records::Write_Formatted(unit, "(A,/)", {underline});
  records::Write_Formatted(unit, "(A)", {"  FERMI LENGTHS "});
  records::Write_Formatted(unit, "(A,I3)",
                           {"   Number of chemically different species: ", species.Num_Species});
  records::Write_Formatted(unit, "(/,A)",
                           {"   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number"});
  for (std::size_t k = 0; k < n; ++k)
    records::Write_Formatted(unit, "(A,2F10.6,A,I8)",
                             {"     " + vdl::Padded(species.Symb[k], 6), species.Br[k], species.Bi[k],
                              std::string(20, ' '), species.Xcoef[k].Z});
  records::Write_Formatted(unit, "(/,/)", {});
  records::Write_Formatted(unit, "(/,A)", {"  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS"});
  records::Write_Formatted(unit, "(A,/)", {underline});
  records::Write_Formatted(unit, "(/,A,/)",
                           {"   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp "});
  records::Write_Formatted(unit, "(A,I3)",
                           {"   Number of chemically different species: ", species.Num_Species});
  records::Write_Formatted(
      unit, "(/,A)",
      {" Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3    "
       "   a4       b4        c      Dfp     Dfpp"});
  for (std::size_t k = 0; k < n; ++k) {
    const auto& x = species.Xcoef[k];
    // The row holds one text and eleven numbers (four a, b pairs, c and the two anomalous terms),
    // which must agree with the 11F9.5 of the format and with the heading above.
    std::vector<records::Item> items{"  " + vdl::Padded(species.Symb[k], 6) + std::string(8, ' ') +
                                     vdl::Padded(x.Symbol, 4) + std::string(8, ' ')};
    for (std::size_t i = 0; i < 4; ++i) {
      items.emplace_back(x.a[i]);
      items.emplace_back(x.b[i]);
    }
    items.emplace_back(x.c);
    items.emplace_back(species.Delta_Fprime[k]);
    items.emplace_back(species.Delta_Fdprime[k]);
    records::Write_Formatted(unit, "(A,11F9.5)", items);
  }
  records::Write_Formatted(unit, "(/,/)", {});
}

}  // namespace

// Works in passes: find the species, look up their data, link the atoms, apply additions, print.
// After a failure species may be partly filled, and atoms already visited keep their rewritten
// symbol and number, so ok must be tested first.
void Write_Scattering_Info(Atom_List& atoms, Scattering_Species& species, bool& ok, std::string& message,
                           std::optional<float> wavelength, std::optional<int> unit,
                           const Scattering_Species* additions, std::size_t message_length) {
  species = Scattering_Species{};
  ok = true;
  message.clear();
  const int32_t nat = Atom_Count(atoms);
  std::vector<Species_Work> work;
  // The species key of every atom: its chemical symbol as given, in upper case.
  std::vector<std::string> key_of(static_cast<std::size_t>(nat));
  st::Set_Chem_Table();
  for (int32_t j = 0; j < nat; ++j) {
    auto& a = atoms.Atoms[static_cast<std::size_t>(j)];
    // The key is taken before Get_Chem_Symbol is handed a.Chem_Symbol to fill in. It is kept per
    // atom because the final pass can no longer derive it from the atom.
    const std::string key = vdl::Padded(vdl::strings::Upper_Copy(vdl::Fit(a.Chem_Symbol, 4)), 4);
    key_of[static_cast<std::size_t>(j)] = key;
    st::Get_Chem_Symbol(key, a.Chem_Symbol, &a.Atomic_Number);
    float b = 0.0f;
    st::Get_Fermi_Length(key, b);
    // A length this close to zero counts as not found and ends the whole run, even if only X-ray
    // data are wanted.
    if (std::fabs(b) < 1.0e-4f) {
      st::Free_Chem_Table();
      Fail(ok, message, message_length, "The Fermi Length of Species " + key + " was not found");
      return;
    }
    bool known = false;
    for (const auto& w : work) known = known || w.Key == key;
    // The first atom of a species supplies the scattering symbol that later selects the X-ray
    // coefficients.
    if (!known) work.push_back({key, a.Chem_Symbol, a.Scatt_Symbol, b});
  }
  st::Free_Chem_Table();
  // Allocation waits until the number of species is known, and it clears the structure, so the
  // Fermi lengths are copied in afterwards.
  Allocate_Scattering_Species(static_cast<int32_t>(work.size()), species);
  for (std::size_t k = 0; k < work.size(); ++k) species.Br[k] = work[k].Fermi;

  if (wavelength) {
    // Columns count from 1 and 0 means that no anode line fits the wavelength, hence the column -
    // 1 below.
    const int32_t column = Anode_Column(*wavelength);
    if (column == 0) {
      Fail(ok, message, message_length, detail::No_Anode_Line_Message(*wavelength));
      return;
    }
    st::Set_Anomalous_Table();
    for (std::size_t k = 0; k < work.size(); ++k) {
      const std::string symbol = vdl::strings::Lower_Copy(vdl::Fit(work[k].Chem, 2));
      // A species missing from this table is no error: its two terms stay at the zeros set by the
      // allocation.
      for (const auto& e : st::Anomalous_Table) {
        if (e.Symbol != symbol) continue;
        species.Delta_Fprime[k] = e.F_Prime[static_cast<std::size_t>(column - 1)];
        species.Delta_Fdprime[k] = e.F_Double_Prime[static_cast<std::size_t>(column - 1)];
        break;
      }
    }
    st::Free_Anomalous_Table();
  }

  st::Set_Xray_FF_Table();
  for (std::size_t k = 0; k < work.size(); ++k) {
    const std::string scatt = vdl::Fit(work[k].Scatt, 4);
    const bool charged = scatt.find_first_of("+-") != std::string::npos;
    // A charged symbol is looked up as it stands, so "Fe+3" becomes "fe+3". An uncharged one
    // longer than two characters, such as "Fe1a", falls back on the chemical symbol.
    const std::string symbol = vdl::strings::Lower_Copy(!charged && scatt.size() > 2 ? work[k].Chem : scatt);
    bool found = false;
    for (const auto& row : st::Xray_FF_Table) {
      if (row.Symbol != symbol) continue;
      species.Xcoef[k] = row;
      found = true;
      break;
    }
    // Unlike missing anomalous terms, missing coefficients are an error.
    if (!found) {
      st::Free_Xray_FF_Table();
      Fail(ok, message, message_length,
           "Error: X-ray scattering form factor coefficients not found for " + vdl::Padded(symbol, 4));
      return;
    }
  }
  st::Free_Xray_FF_Table();

  // This pass must follow the copying of the table rows, which would overwrite Z. Symb is written
  // again for each atom of a species, so the last atom's symbol remains.
  for (int32_t j = 0; j < nat; ++j) {
    auto& a = atoms.Atoms[static_cast<std::size_t>(j)];
    for (std::size_t k = 0; k < work.size(); ++k) {
      if (work[k].Key != key_of[static_cast<std::size_t>(j)]) continue;
      // The link counts from 1: atoms of the first species get 1.
      a.Aux_Index[0] = static_cast<int32_t>(k) + 1;
      species.Xcoef[k].Z = a.Atomic_Number;
      species.Symb[k] = vdl::Fit(a.Scatt_Symbol, 6);
      break;
    }
  }
  // Additions are matched against Symb, which the pass above has just filled.
  if (additions) Apply_Additions(species, *additions);
  if (unit) Write_Species_Listing(*unit, species, wavelength);
}

}  // namespace vdl::structure_factors
