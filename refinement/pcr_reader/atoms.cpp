// The atom block of a phase: the crystal format with its beta lines, the
// cell-transformation lines and the species of CONN directives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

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
  if (Atom_Value(a, At_Biso) < -1.0f)
    Warn(" Warning!!, Isotropic temperature factor of atom ", label, " is strongly negative !");
  if (Atom_Value(a, At_Occ) < 0.0f) Warn(" Warning!!, Occupation factor of atom ", label, " is negative !");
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

std::string Padded_Type(const Atom_Params& at) { return vdl::Padded(at.Atom_Type, Atom_Type_Length); }

// The model words whose form factor is given in a local frame.
bool Has_Local_Frame(const Atom_Params& at) {
  const std::string t = Padded_Type(at);
  return t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP";
}

}  // namespace

bool Is_Number(const std::string& word) {
  float v = 0.0f;
  return Read_Free(word, {v});
}

std::string Phase_Title(std::int32_t iph) {
  return std::string(vdl::Used(Left_Adjusted(Phase(iph).Phase_Name)));
}

bool Model_Word_Ok(std::int32_t iph, std::int32_t a) {
  const Atom_Params& at = Atom(a);
  // A label or a type that holds a character showing as a blank (a
  // no-break space after the label) is refused naming it.
  for (const std::string* word : {&at.Atom_Label, &at.Atom_Type})
    for (std::size_t k = 0; k < word->size(); ++k)
      if (const auto b = static_cast<unsigned char>((*word)[k]); b < 0x20 || b >= 0x7F) {
        Reader_Error(100, " The " + std::string(word == &at.Atom_Label ? "label" : "type (Typ)") +
                              " of atom " + vdl::Trimmed(at.Atom_Label, vdl::Trim::Both) + " holds " +
                              vdl::strings::Character_Name(*word, k) + " where a blank must stand");
        return false;
      }
  if (Padded_Type(at) != "OCTU") return true;
  Reader_Error(100, " The form-factor word OCTU (Typ) of atom " + at.Atom_Label +
                        " names no model: MPOL, DIPO, QUAD, HXAP, DISP or MULT. Phase: " + I_Field(iph, 3));
  return false;
}

namespace {

// Values and codes of slots first..last, one line of values and one of codes.
bool Read_Slot_Range(std::int32_t a, std::int32_t first, std::int32_t last) {
  Atom_Params& at = Atom(a);
  auto value = [&](std::int32_t k) -> float& { return at.Value[static_cast<std::size_t>(first - 1 + k)]; };
  auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(first - 1 + k)]; };
  return Read_Slots(last - first + 1, value) && Read_Slots(last - first + 1, code);
}

// Line pairs k = 1..n of seven form-factor values: slots 12 + 7k to 18 + 7k.
bool Read_Form_Factor_Pairs(std::int32_t a, std::int32_t n) {
  for (std::int32_t k = 1; k <= n; ++k)
    if (!Read_Slot_Range(a, 12 + 7 * k, 18 + 7 * k)) return false;
  return true;
}

void Moment_Warnings(std::int32_t a) {
  for (std::int32_t k = 6; k <= 11; ++k)
    if (std::abs(Atom_Value(a, k)) > 14.0f)
      Warn(" Warning!!, Some magnetic moment component of atom ", Atom(a).Atom_Label, " exceeds 14 muB!");
}

constexpr std::int32_t Max_Sash_Terms = 12;
constexpr std::int32_t Max_Sash_Order = 19;

bool Read_Sash(std::int32_t a) {
  Atom_Params& at = Atom(a);
  if (static_cast<std::int32_t>(Sash_Objects.size()) >= Max_Atoms) {
    Reader_Error(100, " Too many SASH objects, at most " + std::to_string(Max_Atoms) + " in the file");
    return false;
  }
  Sash_Objects.emplace_back();
  Replaced_Spc.push_back({a, at.Spc});
  at.Spc = static_cast<std::int32_t>(Sash_Objects.size());
  Sash_Object& s = Sash_Objects.back();
  std::array<float, 9> m{};
  if (!Read_Data("4ifffffffff", {records::Target(s.Kind, 4), s.N_Terms, m[0], m[1], m[2], m[3], m[4], m[5],
                                 m[6], m[7], m[8]}))
    return false;
  float sum = 0.0f;
  for (float x : m) sum += std::abs(x);
  // The values come column by column.
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) s.Frame[r][c] = sum < 1.0f ? (r == c ? 1.0f : 0.0f) : m[3 * c + r];
  s.Triples = {};
  fmt::To_Lower(s.Kind);
  const std::string kind(vdl::Used(s.Kind));
  if (kind != "ylmp" && kind != "klj") {
    Reader_Error(100, " Error in the type of SASH! allowed types: ylmp or klj ! ");
    return false;
  }
  if (s.N_Terms < 0 || s.N_Terms > Max_Sash_Terms) {
    Reader_Error(100, " The number of harmonics of a SASH object (" + std::to_string(s.N_Terms) +
                          ") must be from 0 to 12, atom " + at.Atom_Label);
    return false;
  }
  const std::size_t per = kind == "ylmp" ? 3 : 2;
  std::vector<records::Target> t;
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.N_Terms); ++i)
    for (std::size_t q = 0; q < per; ++q) t.emplace_back(s.Triples[i][q]);
  if (!Read_Data_Span(std::string(36, 'i'), t)) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.N_Terms); ++i)
    if (s.Triples[i][0] < 0 || s.Triples[i][0] > Max_Sash_Order) {
      Reader_Error(100, " The degree l of a SASH harmonic (" + std::to_string(s.Triples[i][0]) +
                            ") must be from 0 to 19, atom " + at.Atom_Label);
      return false;
    }
  return true;
}

// The lines N_t adds to an atom of the crystal format (and to a free atom
// of a rigid-body phase): betas for 2; two form-factor line pairs for 4, 5,
// -4 and -5, the SASH lines of a SASH atom, and betas for 5.
bool Read_Crystal_Extra_Lines(std::int32_t a) {
  const Atom_Params& at = Atom(a);
  if (at.N_t == 2) return Read_Betas(a);
  if (std::abs(at.N_t) != 4 && std::abs(at.N_t) != 5) return true;
  if (!Read_Form_Factor_Pairs(a, 2)) return false;
  if (Padded_Type(at) == "SASH" && !Read_Sash(a)) return false;
  return at.N_t != 5 || Read_Betas(a);
}

bool Read_Local_Frame(std::int32_t a) {
  Atom_Params& at = Atom(a);
  if (static_cast<std::int32_t>(Ff_Objects.size()) >= Max_Atoms) {
    Reader_Error(100, " Too many local frames of form-factor models, at most " + std::to_string(Max_Atoms) +
                          " in the file");
    return false;
  }
  Ff_Objects.emplace_back();
  Replaced_Spc.push_back({a, at.Spc});
  at.Spc = static_cast<std::int32_t>(Ff_Objects.size());
  Ff_Object& f = Ff_Objects.back();
  auto& e = f.Ff_Exponents;
  if (!Read_Data("iiiiii", {e[0], e[1], e[2], e[3], e[4], e[5]})) return false;
  std::string line;
  Vec3R& x = f.Local_Frame_Axis;
  if (!Read_Data("ffff", {f.Local_Frame_Angle, x[0], x[1], x[2]}, &line)) {
    // An angle and an axis written wrongly is refused as they read.
    vdl::strings::Values_Read meant;
    if (vdl::strings::Meant_As_Numbers(line, 4, meant)) return false;
    // Not an angle and an axis: the frame may be named by atoms.
    fmt::FindFMT_Error = 0;
    fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
    fmt::Advance_FindFMT_Line(-1);
    std::string read_format;
    fmt::FindFMT(0, line, "ii6666", read_format);
    if (fmt::FindFMT_Error != 0) return false;
    f.Local_Frame_By_Atoms = true;
    f.Local_Frame_Text = vdl::Fit(vdl::Used(line), Info_Length);
    f.Local_Frame_Angle = 0.0f;
    x = {0.0f, 0.0f, 0.0f};
  }
  if (std::abs(x[0]) + std::abs(x[1]) + std::abs(x[2]) <= 1.0e-7f) x = {0.0f, 0.0f, 1.0f};
  return true;
}

// The vectors of the phase: the Nvk given and, when Nvk was given
// negative, their -k after them (the vectors themselves come after the
// atoms). Bounded by the flags, which have room for every vector.
std::int32_t Phase_Vectors(const Phase_Control& ph) {
  const std::int64_t n = ph.Nvk_Sign == 'Y' ? 2 * static_cast<std::int64_t>(ph.Nvk) : ph.Nvk;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, Max_Kvectors));
}

// Nvk as the flags line gives it.
std::string Nvk_As_Given(const Phase_Control& ph) {
  return std::to_string(ph.Nvk_Sign == 'Y' ? -ph.Nvk : ph.Nvk);
}

// An atom names only vectors its phase has: Dvek one of them (0 none), Vek
// one of them (0 all) or, negative, |Vek| together with its partner -k,
// |Vek| plus the number given when the list is completed by the -k
// vectors, else |Vek| + 1, which must be there too.
bool Vector_Number_Ok(std::int32_t iph, std::int32_t a, std::int32_t v, std::string_view what) {
  const Phase_Control& ph = Phase(iph);
  const std::int32_t high = Phase_Vectors(ph);
  const std::int32_t low = what != "Vek"        ? 0
                           : ph.Nvk_Sign == 'Y' ? -std::min(ph.Nvk, high)
                                                : std::min(0, 1 - high);
  if (v >= low && v <= high) return true;
  Reader_Error(100, " " + std::string(what) + " " + std::to_string(v) + " of atom " + Atom(a).Atom_Label +
                        " outside " + std::to_string(low) + ".." + std::to_string(high) + " (Nvk " +
                        Nvk_As_Given(ph) + "). Phase: " + I_Field(iph, 3));
  return false;
}

// The set of displacement matrices of a modulation line is one the phase
// declares (DepMat of them); 0 switches the line off.
bool Displacement_Set_Ok(std::int32_t iph, std::int32_t a, std::int32_t set) {
  const Phase_Control& ph = Phase(iph);
  if (set >= 0 && set <= ph.DepMat) return true;
  Reader_Error(100, " Dep " + std::to_string(set) + " of atom " + Atom(a).Atom_Label + " outside 0.." +
                        std::to_string(ph.DepMat) + " (DepMat " + std::to_string(ph.DepMat) +
                        "). Phase: " + I_Field(iph, 3));
  return false;
}

// The flags of the vectors an atom's moment scatters at: Vek (1 for 0),
// or for a negative Vek the vector |Vek| and its partner, |Vek| plus the
// number of vectors given when the list is completed by the -k vectors,
// else |Vek| + 1. The propagation vectors come after the atoms, so Nvk is
// here the number given.
void Set_Kvector_Flag(std::int32_t iph, const Atom_Params& at) {
  if (at.Mag == 0) return;
  Phase_Control& ph = Phase(iph);
  const std::int32_t v = at.Vek == 0 ? 1 : std::abs(at.Vek);
  ph.Kvec_Mag_Flags[static_cast<std::size_t>(v)] = 1;
  if (at.Vek < 0) {
    const std::int32_t partner = ph.Nvk_Sign == 'Y' ? v + ph.Nvk : v + 1;
    if (partner <= Max_Kvectors) ph.Kvec_Mag_Flags[static_cast<std::size_t>(partner)] = 1;
  }
}

void Take_Comment(Atom_Params& at, const std::string& line) {
  const std::size_t hash = line.find('#');
  at.Atom_Info = hash == std::string::npos ? std::string()
                                           : vdl::Fit(std::string_view(line).substr(hash), Info_Length);
}

void Coordinate_Warnings(std::int32_t a) {
  for (std::int32_t k = 1; k <= 3; ++k)
    if (std::abs(Atom_Value(a, k)) > 1.2f)
      Warn(" Warning!!, Fractional coordinate of atom ", Atom(a).Atom_Label, " exceeds 1.2!");
}

std::vector<records::Target> Slot_Targets(std::array<float, Atom_Slots>& a,
                                          std::initializer_list<std::int32_t> slots) {
  std::vector<records::Target> t;
  for (std::int32_t k : slots) t.emplace_back(a[static_cast<std::size_t>(k - 1)]);
  return t;
}

// The magnetic format: four lines per atom.
bool Read_Magnetic_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat) {
  const Phase_Control& ph = Phase(iph);
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    at.N_t = 1;
    std::string line;
    std::vector<records::Target> t{records::Target(at.Atom_Label, Label_Length),
                                   records::Target(at.Atom_Type, Atom_Type_Length), at.Mag, at.Vek};
    for (std::size_t k = 0; k < 8; ++k) t.emplace_back(at.Value[k]);
    if (!Read_Data_Span("64iiffffffff", t, &line) || !Model_Word_Ok(iph, a)) return false;
    if (ph.Nvk == 0) at.Vek = 0;
    if (!Vector_Number_Ok(iph, a, at.Vek, "Vek")) return false;
    // The magnetic set (or representation) of the atom must exist.
    if (ph.Isy != 0 && (at.Mag < 1 || at.Mag > std::abs(ph.MagMat))) {
      Reader_Error(100, " Mag " + std::to_string(at.Mag) + " of atom " + at.Atom_Label + " outside 1.." +
                            std::to_string(std::abs(ph.MagMat)) + ". Phase: " + I_Field(iph, 3));
      return false;
    }
    Take_Comment(at, line);
    auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(k)]; };
    if (!Read_Slots(8, code)) return false;
    if (!Read_Data_Span("fffffff", Slot_Targets(at.Value, {9, 10, 11, 13, 14, 15, 12})) ||
        !Read_Data_Span("fffffff", Slot_Targets(at.Code, {9, 10, 11, 13, 14, 15, 12})))
      return false;
    Set_Kvector_Flag(iph, at);
    Position_Warnings(iph, a);
    if (ph.Jbt == Jbt_Magnetic) Moment_Warnings(a);
    Beta_Warnings(a);
  }
  return true;
}

// The crystal+magnetic format: an atom line with N_t and Spc, then the
// lines N_t asks for.
bool Read_Nuclear_Magnetic_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat) {
  const Phase_Control& ph = Phase(iph);
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    std::string line;
    if (!Read_Data(
            "64iifffffii",
            {records::Target(at.Atom_Label, Label_Length), records::Target(at.Atom_Type, Atom_Type_Length),
             at.Mag, at.Vek, at.Value[0], at.Value[1], at.Value[2], at.Value[3], at.Value[4], at.N_t, at.Spc},
            &line) ||
        !Model_Word_Ok(iph, a))
      return false;
    if (ph.Nvk == 0) at.Vek = 0;
    if (!Vector_Number_Ok(iph, a, at.Vek, "Vek")) return false;
    Take_Comment(at, line);
    Coordinate_Warnings(a);
    if (at.Value[3] < -1.0f)
      Warn(" Warning!!, Isotropic temperature factor of atom ", at.Atom_Label, " is strongly negative !");
    if (at.Value[4] < 0.0f) Warn(" Warning!!, Occupation factor of atom ", at.Atom_Label, " is negative !");
    auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(k)]; };
    if (!Read_Slots(5, code)) return false;
    const std::int32_t nt = at.N_t;
    if (nt == 1 || nt == 3) {
      if (!Read_Slot_Range(a, 6, 12)) return false;
      if (ph.Jbt == Jbt_Magnetic) Moment_Warnings(a);
    }
    if ((nt == 2 || nt == 3) && !Read_Betas(a)) return false;
    if (nt == 4 || nt == 5 || nt == -5) {
      const std::string type = Padded_Type(at);
      if (!Read_Form_Factor_Pairs(a, type == "MULT" ? 5 : type == "HXAP" ? 3 : 2)) return false;
      if (type == "SASH" && !Read_Sash(a)) return false;
      if (Has_Local_Frame(at) && !Read_Local_Frame(a)) return false;
      if (nt == 5 && !Read_Betas(a)) return false;
    }
    Set_Kvector_Flag(iph, at);
  }
  return true;
}

constexpr std::int32_t Max_Modulation_Lines = 6;

// The modulated format: an atom line with N_t and Nki, the lines N_t asks
// for, then Nki modulation line pairs.
bool Read_Modulated_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat) {
  Phase_Control& ph = Phase(iph);
  ph.Kvec_Mod_Flags[0] = 1;
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    std::string line;
    if (!Read_Data(
            "44iifffffii",
            {records::Target(at.Atom_Label, 4), records::Target(at.Atom_Type, Atom_Type_Length), at.Mag,
             at.Vek, at.Value[0], at.Value[1], at.Value[2], at.Value[3], at.Value[4], at.N_t, at.Nki},
            &line) ||
        !Model_Word_Ok(iph, a))
      return false;
    if (!Vector_Number_Ok(iph, a, at.Vek, "Vek")) return false;
    if (at.Mag < 0 || at.Mag > std::abs(ph.MagMat)) {
      Reader_Error(100, " Mag " + std::to_string(at.Mag) + " of atom " + at.Atom_Label + " outside 0.." +
                            std::to_string(std::abs(ph.MagMat)) + ". Phase: " + I_Field(iph, 3));
      return false;
    }
    if (at.Nki < 0 || at.Nki > Max_Modulation_Lines) {
      Reader_Error(100, " The number of modulation lines (Nki = " + std::to_string(at.Nki) + ") of atom " +
                            at.Atom_Label + " must be from 0 to 6. Phase: " + I_Field(iph, 3));
      return false;
    }
    Take_Comment(at, line);
    Position_Warnings(iph, a);
    auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(k)]; };
    if (!Read_Slots(5, code)) return false;
    Set_Kvector_Flag(iph, at);
    const std::int32_t nt = at.N_t;
    if (nt == 4 || nt == 5) {
      if (!Read_Form_Factor_Pairs(a, 2)) return false;
      if (nt == 5 && !Read_Betas(a)) return false;
    } else if (nt == 2) {
      if (!Read_Betas(a)) return false;
    } else if (nt != 0) {
      auto value = [&](std::int32_t k) -> float& { return at.Value[static_cast<std::size_t>(5 + k)]; };
      if (!Read_Slots(7, value)) return false;
      Moment_Warnings(a);
      auto mcode = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(5 + k)]; };
      if (!Read_Slots(7, mcode)) return false;
    }
    for (std::int32_t k = 1; k <= at.Nki; ++k) {
      const std::size_t d = static_cast<std::size_t>(k - 1);
      std::vector<records::Target> t;
      for (std::int32_t s = 12 + 7 * k; s <= 18 + 7 * k; ++s)
        t.emplace_back(at.Value[static_cast<std::size_t>(s - 1)]);
      t.emplace_back(at.Dep[d]);
      t.emplace_back(at.Dvek[d]);
      if (!Read_Data_Span("fffffffii", t)) return false;
      if (!Displacement_Set_Ok(iph, a, at.Dep[d]) || !Vector_Number_Ok(iph, a, at.Dvek[d], "Dvek"))
        return false;
      if (at.Dep[d] != 0) ph.Kvec_Mod_Flags[static_cast<std::size_t>(at.Dvek[d])] = 1;
      auto mcode = [&](std::int32_t q) -> float& {
        return at.Code[static_cast<std::size_t>(11 + 7 * k + q)];
      };
      if (!Read_Slots(7, mcode)) return false;
    }
  }
  return true;
}

// Whether the first two words of a line are numbers: no atom line, but the
// line after the atoms that Nat counts one of them.
bool Numbers_First(const std::string& line) {
  std::istringstream words(line);
  std::string label, type;
  words >> label >> type;
  return !type.empty() && Is_Number(label) && Is_Number(type);
}

std::string Nat_Text(std::int32_t iph, std::int32_t nat) {
  return " => Phase " + std::to_string(iph) + " (" + Phase_Title(iph) +
         ") declares Nat = " + std::to_string(nat) + ", but " + std::to_string(Now.Atom_Lines) +
         " atom lines were found: this line is no atom line";
}

// A line read as atom a of phase iph whose label and type are numbers is
// the line after the atoms: Nat counts more atoms than there are. The same
// line refused by its fields is named so as well.
bool Atom_Line_Ok(std::int32_t iph, std::int32_t a, std::int32_t nat, bool read) {
  if (!read) {
    if (fmt::FindFMT_Error > 0 && Numbers_First(Source.Last)) Insert_Before_Line_Number(Nat_Text(iph, nat));
    return false;
  }
  const Atom_Params& at = Atom(a);
  const std::string label(vdl::Used(Left_Adjusted(at.Atom_Label)));
  const std::string type(vdl::Used(Left_Adjusted(at.Atom_Type)));
  if (label.empty() || type.empty() || !Is_Number(label) || !Is_Number(type)) return true;
  Reader_Error(100,
               " No atom on the line of atom " + std::to_string(Now.Atom_Lines + 1) + " of phase " +
                   std::to_string(iph) + " (" + Phase_Title(iph) + ")",
               Nat_Text(iph, nat));
  return false;
}

// In and Fin choose the operators an atom is summed over: both 0 (all of
// them) or numbers of the group's operators.
bool Operator_Range_Ok(std::int32_t iph, std::int32_t a) {
  const Atom_Params& at = Atom(a);
  const std::int32_t nsym = Phase(iph).Nsym;
  if (at.In >= 0 && at.Fin >= 0 && at.In <= nsym && at.Fin <= nsym) return true;
  Reader_Error(100, " The operators In Fin (" + std::to_string(at.In) + " " + std::to_string(at.Fin) +
                        ") of atom " + at.Atom_Label + " must be 0 or numbers from 1 to " +
                        std::to_string(nsym) + ", the operators of the group. Phase: " + I_Field(iph, 3));
  return false;
}

bool Read_Nuclear_Atoms(std::int32_t iph, std::int32_t first, std::int32_t nat) {
  Now.Atom_Lines = 0;
  for (std::int32_t a = first; a < first + nat; ++a) {
    Atom_Params& at = Atom(a);
    std::string line;
    // The atom line holds its eleven fields alone: a value after them is one
    // too many, never passed over.
    const fmt::Whole_Lines whole;
    const bool read = Read_Data(
        "64fffffiiii",
        {records::Target(at.Atom_Label, Label_Length), records::Target(at.Atom_Type, Atom_Type_Length),
         at.Value[0], at.Value[1], at.Value[2], at.Value[3], at.Value[4], at.In, at.Fin, at.N_t, at.Spc},
        &line);
    if (!Atom_Line_Ok(iph, a, nat, read) || !Model_Word_Ok(iph, a) || !Operator_Range_Ok(iph, a))
      return false;
    Take_Comment(at, line);
    Position_Warnings(iph, a);
    auto code = [&](std::int32_t k) -> float& { return at.Code[static_cast<std::size_t>(k)]; };
    if (!Read_Slots(5, code)) return false;
    if (!Read_Crystal_Extra_Lines(a)) return false;
    if (std::abs(Phase(iph).Jbt) == Abs_Jbt_Fixed_Scale) at.Code.fill(0.0f);
    ++Now.Atom_Lines;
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
  Now.Atom_Lines = -1;
  Phase_Control& ph = Phase(iph);
  const std::int32_t first = First_Atom(iph);
  switch (ph.Jbt) {
    case Jbt_Rigid_Body:
    case Jbt_Rigid_Body_Negative:
      if (!Read_Rigid_Body_Atoms(iph, first, nat)) return;
      break;
    case Jbt_Crystal:
    case Jbt_Fixed_Scale:
    case Jbt_Fixed_Scale_F2:
    case Jbt_Structural_Modes:
      if (!Read_Nuclear_Atoms(iph, first, nat)) return;
      if (ph.Jbt == Jbt_Structural_Modes && !Read_Mode_Amplitudes(iph)) return;
      break;
    case Jbt_Magnetic_Modes:
      if (!Read_Nuclear_Magnetic_Atoms(iph, first, nat)) return;
      if (!Read_Mode_Amplitudes(iph)) return;
      break;
    case Jbt_Crystal_Magnetic:
    case Jbt_Crystal_Magnetic_Spherical:
      if (!Read_Nuclear_Magnetic_Atoms(iph, first, nat)) return;
      break;
    case Jbt_Modulated:
    case Jbt_Modulated_Spherical:
      if (!Read_Modulated_Atoms(iph, first, nat)) return;
      break;
    default:
      if (!Read_Magnetic_Atoms(iph, first, nat)) return;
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
  std::optional<Counted_Block> block;
  block.emplace("Dis", &ph.Dis);
  for (std::int32_t k = 1; k <= ph.Dis; ++k) {
    Dist_Restraint& r = ph.Dist_Restraints[static_cast<std::size_t>(k - 1)];
    if (!Read_Data("66ifffff", {records::Target(r.At1, 6), records::Target(r.At2, 6), r.ITnum, r.T[0], r.T[1],
                                r.T[2], r.Dist, r.Sigma}))
      return;
    if (!Symmetry_Code_Ok(r.ITnum, "distance", k, iph)) return;
    if (r.Sigma < 1.0e-8f) r.Sigma = 1.0e-5f;
  }
  ph.Ang_Restraints.assign(static_cast<std::size_t>(std::max(ph.Ang, 0)), Ang_Restraint{});
  block.reset();
  block.emplace("Ang", &ph.Ang);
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
  block.reset();
  block.emplace("Mom", &ph.Mom);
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

bool Read_Free_Atom_Extra_Lines(std::int32_t /*iph*/, std::int32_t a) { return Read_Crystal_Extra_Lines(a); }

}  // namespace qd::pcr_reader::detail
