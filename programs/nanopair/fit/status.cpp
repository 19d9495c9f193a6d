/*
 * Refinement codes are gathered into groups, the first carrier of each non-zero code in a group is
 * marked free, and the marks are printed beside values, codes and multipliers. Free_Parameters
 * builds the marks and Parameter_Status_Lines lays them out as text lines, both walking the table,
 * phases and atoms in the same order. The listing reads the marks by position, so they should come
 * from the same job and table.
 */
#include "nanopair/fit/status.hpp"

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace nanopair::fit {

namespace {

// Free: a non-zero code that no earlier entry of the group carries.
std::vector<bool> Free_Of(const std::vector<int32_t>& codes) {
  // All entries start free and are struck out: codes {2, 0, 2, 3} end as {true, false, false,
  // true}.
  std::vector<bool> free(codes.size(), true);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // A struck entry needs no scan, since the first carrier of its code has already struck the
    // later ones.
    if (!free[i]) continue;
    if (codes[i] == 0) {
      free[i] = false;
      continue;
    }
    for (std::size_t j = i + 1; j < codes.size(); ++j)
      if (codes[j] == codes[i]) free[j] = false;
  }
  return free;
}

// A text blank-padded or cut to n characters.
std::string Padded(const std::string& text, std::size_t n) {
  // A text shorter than n is no error here: substr stops at its end and resize adds the blanks.
  std::string s = text.substr(0, n);
  s.resize(n, ' ');
  return s;
}

std::string Sharpening_Name(int32_t type) {
  switch (type) {
    case 1: return "Restr_Dist";
    case 2: return "Intra_Dist";
    case 3: return "All_Dist";
    default: return "";
  }
}

}  // namespace

Parameter_Status Free_Parameters(const job::Job_State& job,
                                 const vdl::refinement_codes::NonAtomic_List& table) {
  Parameter_Status s;
  std::vector<int32_t> codes;
  // The table's codes form a group of their own, so an atom code with the same number does not
  // affect them.
  for (const auto& e : table.NonAtomic_Params) codes.push_back(e.Par_Code);
  s.NonAtomic_Free = Free_Of(codes);
  for (const job::PDF_Phase& ph : job.Phases) {
    const auto& atoms = ph.Atoms.Atoms;
    std::vector<Atom_Flags> flags(atoms.size());
    // Filled anew for each phase: a code used in two phases is free at its first place in both.
    // Positions are stored three per atom and displacements six per atom, and the index arithmetic
    // below relies on that.
    std::vector<int32_t> occ, biso, xyz, uij;
    for (const auto& a : atoms) {
      occ.push_back(a.Occ_Code);
      biso.push_back(a.Biso_Code);
      for (const int32_t c : a.Coords_Code) xyz.push_back(c);
      for (const int32_t c : a.U_Code) uij.push_back(c);
    }
    const std::vector<bool> fo = Free_Of(occ), fb = Free_Of(biso), fx = Free_Of(xyz), fu = Free_Of(uij);
    for (std::size_t k = 0; k < atoms.size(); ++k) {
      flags[k][0] = fo[k];
      flags[k][1] = fb[k];
      // For the third atom (k = 2) the y flag is flags[2][3], taken from fx[7].
      for (std::size_t m = 0; m < 3; ++m) flags[k][2 + m] = fx[3 * k + m];
      for (std::size_t m = 0; m < 6; ++m) flags[k][5 + m] = fu[6 * k + m];
    }
    s.Atom_Free.push_back(std::move(flags));
  }
  return s;
}

std::vector<std::string> Parameter_Status_Lines(const job::Job_State& job,
                                                const vdl::refinement_codes::NonAtomic_List& table,
                                                const Parameter_Status& status) {
  const std::string dashes = " " + std::string(71, '-');
  std::vector<std::string> out = {
      "",     dashes, " LIST OF ALL PARAMETERS OF THE MODEL TOGETHER WITH CODES AND FREE STATUS",
      dashes, "",     "    N   Parameter Name          Value      L-code Multiplier   Free"};
  for (std::size_t i = 0; i < table.NonAtomic_Params.size(); ++i) {
    const auto& e = table.NonAtomic_Params[i];
    // The name is padded to 20 characters because the a format takes the text at its own length;
    // the numbers after it would otherwise not line up. The bounds test comes first, so an entry
    // beyond the end of the status prints F.
    out.push_back(records::Formatted_Text(
        "(i5,a,g14.5,i5,f10.4,l7)",
        {static_cast<int32_t>(i + 1), "   " + Padded(e.Par_Name, 20), e.Par_Value, e.Par_Code, e.Par_Mult,
         i < status.NonAtomic_Free.size() && status.NonAtomic_Free[i]}));
  }
  for (const job::PDF_Phase& ph : job.Phases) {
    // A loop of its own puts the sharpening lines of all phases ahead of the first atom table.
    out.insert(out.end(),
               {"",
                " => Model and type of Sharpening: " + vdl::Trimmed(ph.Sharp_Model, vdl::Trim::Both) + "  " +
                    Sharpening_Name(ph.Sharp_Pairs),
                ""});
  }
  for (std::size_t f = 0; f < job.Phases.size(); ++f) {
    const job::PDF_Phase& ph = job.Phases[f];
    out.push_back("");
    // i3.3 fills with zeros, so the first phase reads #001.
    out.push_back(records::Formatted_Text("(a,i3.3,2x,a)", {" => PHASE #", static_cast<int32_t>(f + 1),
                                                            vdl::Trimmed(ph.Title, vdl::Trim::Both)}));
    out.push_back("");
    out.push_back(
        "       Label        ScattFact          X           Y           Z         Biso         Occ         "
        "U(11)       U(22)       U(33)       U(12)       U(13)       U(23)");
    const auto& atoms = ph.Atoms.Atoms;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
      const auto& a = atoms[k];
      // Three rows per atom follow, values, codes and flags, each with eleven columns in the order
      // x, y, z, Biso, Occ, U. A change of order in one has to be made in the other two and in the
      // header.
      out.push_back(records::Formatted_Text(
          "(i5,a,4f12.6,7f12.5)",
          {static_cast<int32_t>(k + 1), "  " + Padded(a.Label, 20) + Padded(a.Scatt_Symbol, 4), a.Coords[0],
           a.Coords[1], a.Coords[2], a.Biso, a.Occ, a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]}));
      std::vector<records::Item> codes = {a.Coords_Code[0], a.Coords_Code[1], a.Coords_Code[2], a.Biso_Code,
                                          a.Occ_Code};
      for (const int32_t c : a.U_Code) codes.push_back(c);
      out.push_back(std::string(30, ' ') + records::Formatted_Text("(11i12)", codes));
      // An atom without an entry in the status gets a value-initialised Atom_Flags, which prints
      // as eleven F.
      const bool none = f >= status.Atom_Free.size() || k >= status.Atom_Free[f].size();
      const Atom_Flags fl = none ? Atom_Flags{} : status.Atom_Free[f][k];
      // Listed in the order of the codes: x, y, z, Biso, Occ, U.
      std::vector<records::Item> flags = {fl[2], fl[3], fl[4], fl[1], fl[0]};
      // The six U flags are already stored in listing order, from index 5 on; only the first five
      // needed rearranging.
      for (std::size_t m = 0; m < 6; ++m) flags.push_back(fl[5 + m]);
      out.push_back(std::string(30, ' ') + records::Formatted_Text("(11l12)", flags));
    }
  }
  return out;
}

}  // namespace nanopair::fit
