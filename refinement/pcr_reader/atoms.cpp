// The atom block of a phase: the crystal format with its beta lines, the
// cell-transformation lines and the species of CONN directives.
#include <cmath>
#include <cstdlib>

#include "common/text.hpp"
#include "pcr_reader/internal.hpp"
#include "pcr_reader/source.hpp"
#include "run_state/run_messages.hpp"
#include "run_state/run_state.hpp"
#include "strings/findfmt.hpp"
#include "strings/text.hpp"

namespace qd::pcr_reader::detail {

namespace fmt = vdl::strings;

namespace {

void Warn(std::string_view text, const std::string& label, std::string_view ending) {
  Print_Message(std::string(text) + vdl::Padded(label, Label_Length) + std::string(ending));
}

}  // namespace

void Position_Warnings(std::int32_t iph, std::int32_t a) {
  const std::string& label = Atom(a).Atom_Label;
  if (Phase(iph).Layer_Axis == 0)
    for (std::int32_t k = 1; k <= 3; ++k)
      if (std::abs(Atom_Value(a, k)) > 1.2f)
        Warn(" Warning!!, Fractional coordidate of atom ", label, " exceeds 1.2!");
  if (Atom_Value(a, 4) < -1.0f)
    Warn(" Warning!!, Isotropic temperature factor of atom ", label, " is strongly negative !");
  if (Atom_Value(a, 5) < 0.0f) Warn(" Warning!!, Occupation factor of atom ", label, " is negative !");
}

namespace {

void Beta_Warnings(std::int32_t a) {
  for (std::int32_t k = 13; k <= 18; ++k)
    if (std::abs(Atom_Value(a, k)) > 0.5f)
      Warn(" Warning!!, Some anisotropic Beta of atom ", Atom(a).Atom_Label, " exceeds 0.5!");
}

bool Read_Betas(std::int32_t a) {
  Atom_Params& at = Atom(a);
  auto value = [&](std::int32_t k) -> float& { return at.Value[static_cast<std::size_t>(12 + k)]; };
  auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(12 + k)]; };
  if (!Read_Slots(6, value)) return false;
  Beta_Warnings(a);
  return Read_Slots(6, code);
}

bool Read_Nuclear_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat) {
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    std::string line;
    if (!Read_Data(
            "64fffffiiii",
            {records::Target(at.Atom_Label, Label_Length), records::Target(at.Atom_Type, Atom_Type_Length),
             at.Value[0], at.Value[1], at.Value[2], at.Value[3], at.Value[4], at.In, at.Fin, at.N_t, at.Spc},
            &line))
      return false;
    const std::size_t hash = line.find('#');
    at.Atom_Info = hash == std::string::npos ? std::string()
                                             : vdl::Fit(std::string_view(line).substr(hash), Info_Length);
    Position_Warnings(iph, a);
    auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(k)]; };
    if (!Read_Slots(5, code)) return false;
    if (at.N_t == 2) {
      if (!Read_Betas(a)) return false;
    } else if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
      Not_Supported(
          "form-factor and SASH lines (N_t = " + std::to_string(at.N_t) + ") of atom " + at.Atom_Label, iph);
      return false;
    }
    if (std::abs(Phase(iph).Jbt) == 2) at.Code.fill(0.0f);
  }
  return true;
}

// Upper-cases the species symbols (at most two) of a CONN directive and
// blanks their charges: "FE+3 o-2" becomes "Fe   O  ".
void Normalise_Conn(std::string& comment) {
  const std::size_t conn = fmt::Upper_Copy(comment).find("CONN");
  if (conn == std::string::npos) return;
  std::string& s = comment;
  const std::size_t end = vdl::Used(s).size();
  auto at = [&](std::size_t i) { return i < s.size() ? s[i] : ' '; };
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto blank = [&](std::size_t i) {
    if (i < s.size()) s[i] = ' ';
  };
  std::int32_t symbols = 0;
  for (std::size_t i = conn + 4; i < end && symbols < 2; ++i) {
    if (s[i] == ' ') continue;
    const char next = at(i + 1);
    s[i] = upper(s[i]);
    if (next == ' ') {
      // one letter
    } else if (next == '+' || next == '-') {
      blank(i + 1);
      blank(i + 2);
      i += 2;
    } else {
      s[i + 1] = lower(s[i + 1]);
      if (at(i + 2) == '+' || at(i + 2) == '-') {
        blank(i + 2);
        blank(i + 3);
        i += 3;
      } else {
        i += 1;
      }
    }
    ++symbols;
  }
  s = std::string(vdl::Used(s));
}

}  // namespace

void Read_Atom_Lines(std::int32_t iph, std::int32_t nat) {
  Phase_Control& ph = Phase(iph);
  const std::int32_t first = First_Atom(iph);
  switch (ph.Jbt) {
    case 4:
    case -4:
      if (!Read_Rigid_Body_Atoms(iph, first, nat)) return;
      break;
    case 0:
    case 2:
    case -2:
    case 6:
      if (!Read_Nuclear_Atoms(iph, first, nat)) return;
      if (ph.Jbt == 6 && !Read_Mode_Amplitudes(iph)) return;
      break;
    default:
      if (nat > 0 || ph.Jbt == -6) {
        const std::int32_t j = std::abs(ph.Jbt);
        const char* kind = j == 10 || ph.Jbt == -6 ? "the crystal+magnetic atom format"
                           : j == 4                ? "the rigid-body atom format"
                           : j == 15               ? "the modulated atom format"
                                                   : "the magnetic atom format";
        return Not_Supported(std::string(kind) + " (Jbt = " + std::to_string(ph.Jbt) + ")", iph);
      }
  }
  ph.Cell_Transf_Matrix = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  ph.Cell_Transf_Origin = {0.0f, 0.0f, 0.0f};
  if (std::abs(ph.Jdi) == 2) {
    for (std::size_t r = 0; r < 3; ++r) {
      auto& m = ph.Cell_Transf_Matrix[r];
      if (!Read_Data("ffff", {m[0], m[1], m[2], ph.Cell_Transf_Origin[r]})) return;
    }
  }
  for (std::int32_t a = first; a < first + nat; ++a) Normalise_Conn(Atom(a).Atom_Info);
}

namespace {

// A restraint count of the phase flags within 0..500.
bool Restraint_Count_Ok(std::int32_t count, std::string_view kind, std::int32_t iph) {
  if (count <= Max_Restraints) return true;
  Reader_Error(100, " Too many soft " + std::string(kind) + " restraints (at most " +
                        std::to_string(Max_Restraints) + ") in phase: " + I_Field(iph, 3));
  return false;
}

bool Symmetry_Code_Ok(std::int32_t code, std::string_view kind, std::int32_t k, std::int32_t iph) {
  if (code != 0 && std::abs(code) <= 36) return true;
  Reader_Error(100, " Symmetry code " + std::to_string(code) + " of soft " + std::string(kind) +
                        " restraint " + std::to_string(k) + " of phase " + I_Field(iph, 3) +
                        " outside +-1..36");
  return false;
}

std::string Label_Of(const std::string& s, std::size_t width) {
  return vdl::Fit(s.substr(0, std::min(s.size(), width)), width);
}

}  // namespace

void Read_Phase_Restraints(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  if (!Restraint_Count_Ok(ph.Dis, "distance", iph) || !Restraint_Count_Ok(ph.Ang, "angle", iph) ||
      !Restraint_Count_Ok(ph.Mom, "moment", iph))
    return;
  const std::int32_t first = First_Atom(iph);
  ph.Dist_Restraints.assign(static_cast<std::size_t>(std::max(ph.Dis, 0)), Dist_Restraint{});
  for (std::int32_t k = 1; k <= ph.Dis; ++k) {
    Dist_Restraint& r = ph.Dist_Restraints[static_cast<std::size_t>(k - 1)];
    if (!Read_Data("66ifffff", {records::Target(r.At1, 6), records::Target(r.At2, 6), r.ITnum, r.T[0], r.T[1],
                                r.T[2], r.Dist, r.Sigma}))
      return;
    if (!Symmetry_Code_Ok(r.ITnum, "distance", k, iph)) return;
    if (r.Sigma < 1.0e-8f) r.Sigma = 1.0e-5f;
  }
  ph.Ang_Restraints.assign(static_cast<std::size_t>(std::max(ph.Ang, 0)), Ang_Restraint{});
  for (std::int32_t k = 1; k <= ph.Ang; ++k) {
    Ang_Restraint& r = ph.Ang_Restraints[static_cast<std::size_t>(k - 1)];
    if (!Read_Data("444iiffffffff",
                   {records::Target(r.At[0], 4), records::Target(r.At[1], 4), records::Target(r.At[2], 4),
                    r.ITnum[0], r.ITnum[1], r.T[0][0], r.T[0][1], r.T[0][2], r.T[1][0], r.T[1][1], r.T[1][2],
                    r.Angle, r.Sigma}))
      return;
    if (!Symmetry_Code_Ok(r.ITnum[0], "angle", k, iph) || !Symmetry_Code_Ok(r.ITnum[1], "angle", k, iph))
      return;
    if (r.Sigma < 1.0e-7f) r.Sigma = 1.0e-4f;
  }
  ph.Mom_Restraints.assign(static_cast<std::size_t>(std::max(ph.Mom, 0)), Mom_Restraint{});
  for (std::int32_t k = 1; k <= ph.Mom; ++k) {
    Mom_Restraint& r = ph.Mom_Restraints[static_cast<std::size_t>(k - 1)];
    if (!Read_Data("6ff", {records::Target(r.At, 6), r.Moment, r.Sigma})) return;
    // A moment restraint has no default deviation: zero would divide.
    if (!(r.Sigma > 0.0f)) {
      Reader_Error(100, " The standard deviation of soft moment restraint " + std::to_string(k) +
                            " of phase " + I_Field(iph, 3) + " must be positive");
      return;
    }
  }
  // Atom names to global atom numbers; a later atom of the same label
  // wins while the restraint still has an unmatched name.
  for (std::int32_t a = first; a < first + ph.Nat; ++a) {
    const std::string label = Label_Of(Atom(a).Atom_Label, 6);
    for (Dist_Restraint& r : ph.Dist_Restraints) {
      if (r.N1 != 0 && r.N2 != 0) continue;
      if (label == Label_Of(r.At1, 6)) r.N1 = a;
      if (label == Label_Of(r.At2, 6)) r.N2 = a;
    }
    for (Ang_Restraint& r : ph.Ang_Restraints) {
      if (r.N[0] != 0 && r.N[1] != 0 && r.N[2] != 0) continue;
      for (std::size_t j = 0; j < 3; ++j)
        if (label == Label_Of(r.At[j], 6)) r.N[j] = a;
    }
  }
}

bool Read_Free_Atom_Extra_Lines(std::int32_t iph, std::int32_t a) {
  const Atom_Params& at = Atom(a);
  if (at.N_t == 2) return Read_Betas(a);
  if (std::abs(at.N_t) == 4 || std::abs(at.N_t) == 5) {
    Not_Supported(
        "form-factor and SASH lines (N_t = " + std::to_string(at.N_t) + ") of atom " + at.Atom_Label, iph);
    return false;
  }
  return true;
}

}  // namespace qd::pcr_reader::detail
