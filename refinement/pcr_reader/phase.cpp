// The phase section: name, command block, flag lines, contributions and
// the bond-valence block, checked and completed; then the space-group line
// and the symmetry of a phase given by its symbol.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/files.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"
#include "vdl/symmetry/state.hpp"

namespace qd::pcr_reader {

namespace fmt = vdl::strings;
namespace sym = vdl::symmetry;
using namespace detail;

namespace {

// Keywords are looked for in only this many leading characters of a left-adjusted line, so one
// that stands further right is not seen.
constexpr std::size_t Command_Check_Length = 132;

// Why a space-group symbol builds no group: " is illegal", or the first
// character of it that is no printable ASCII (a no-break space an editor
// put for a blank shows as one) named.
std::string Illegal_Symbol(std::string_view symbol) {
  // Control characters count as well as bytes from 0x7F up. In UTF-8 a no-break space is the two
  // bytes C2 A0, so "P", that space, "m" stops at k = 1 and the message names the character there.
  for (std::size_t k = 0; k < symbol.size(); ++k)
    if (const auto b = static_cast<unsigned char>(symbol[k]); b < 0x20 || b >= 0x7F)
      return " Space Group Symbol " + std::string(symbol) + " holds " + fmt::Character_Name(symbol, k) +
             " where a blank must stand";
  return " Space Group Symbol " + std::string(symbol) + " is illegal: reflections cannot be generated!";
}

// Makes the keyword tests blind to case and indentation. Columns found in the result belong to the
// shifted text, so what follows a keyword must be cut from this same string and not from the raw
// line.
std::string Upper_Left(std::string_view line, std::size_t length = Command_Check_Length) {
  return fmt::Upper_Copy(vdl::Fit(Left_Adjusted(line), length));
}

// The sign of jbt plays no part: a negative value is as magnetic as its positive twin.
bool Is_Magnetic(std::int32_t jbt) {
  const std::int32_t a = std::abs(jbt);
  return a == Abs_Jbt_Magnetic || a == Abs_Jbt_User_Magnetic || a == Abs_Jbt_Crystal_Magnetic ||
         a == Abs_Jbt_Modulated;
}

// 1-based position of key in text, 0 when absent.
std::size_t Position(std::string_view text, std::string_view key) {
  // With 0 for absent, p > 0 is the test for a key, and p plus the key's length is the 1-based
  // column just behind it: in "NN_GRID 4 4 4" p is 1 and From(upper, 8) gives " 4 4 4".
  const std::size_t at = text.find(key);
  return at == std::string_view::npos ? 0 : at + 1;
}

// The text of line from the 1-based column from on (empty beyond its end).
std::string_view From(std::string_view line, std::size_t from) {
  // The test for from >= 1 matters because from - 1 is unsigned and would wrap at 0, and substr
  // throws when its start lies beyond the end.
  return from >= 1 && from <= line.size() ? line.substr(from - 1) : std::string_view();
}

// Takes up to 16 pairs of symbol and count in two passes: FindFMT works out a format from the
// text, then Read_Formatted reads by it. A failure raises no reader error: the caller merely
// leaves Content_Given unset and goes on with the line.
bool Read_Content(const std::string& stored) {
  // The command is checked like a data line but is no line of its own: the
  // line counter and the error state are kept.
  const std::int32_t line_no = fmt::FindFMT_Line;
  // Column 8 is the first one after the seven letters of CONTENT when the word opens the line.
  std::string text(From(stored, 8));
  std::string read_format;
  fmt::FindFMT(0, text, "2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i", read_format);
  const bool ok = fmt::FindFMT_Error == 0;
  // Reset before ok is tested, so that the failing return leaves no trace either. The error is set
  // to zero and not to a saved value, so this must be entered with no error pending.
  fmt::FindFMT_Error = 0;
  fmt::FindFMT_Message = fmt::FindFMT_Message_Record{};
  fmt::FindFMT_Line = line_no;
  if (!ok) return false;
  std::array<std::string, Max_Content> symbols;
  std::array<std::int32_t, Max_Content> counts{};
  std::vector<records::Target> t;
  for (std::size_t k = 0; k < Max_Content; ++k) {
    t.emplace_back(symbols[k], 2);
    t.emplace_back(counts[k]);
  }
  const int status = records::Read_Formatted(read_format, text, t);
  // A line with fewer than 16 pairs runs out before the targets do, so End_Of_File is no failure
  // here.
  if (status != records::Ok && status != records::End_Of_File) return false;
  // The counts start at zero and the first zero ends the list: "Fe 2 O 3" gives counts 2, 3, 0 and
  // so n = 2. Pairs behind a zero count are dropped.
  std::int32_t n = 0;
  while (n < Max_Content && counts[static_cast<std::size_t>(n)] != 0) ++n;
  // Cell_Content is one record shared by the phases, so a later CONTENT line replaces an earlier
  // one. Entries past N_Pairs are not cleared: go by N_Pairs, not by what the arrays hold.
  Cell_Content.N_Pairs = n;
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    std::int32_t z = 0;
    vdl::scattering_tables::Get_Chem_Symbol(symbols[k], Cell_Content.Symbol[k], &z);
    Cell_Content.Z[k] = z;
    Cell_Content.Count[k] = static_cast<float>(counts[k]);
  }
  return true;
}

// The lines of the domains of the set read now (element n - 1 for domain
// n), which a domain given twice names.
std::vector<std::int32_t> Domain_Lines;

// Adds one domain to the set from a line of the form keyword, operator, colon, populations, codes.
// The domain is counted before its line is checked, so after a false return the set holds a
// half-filled last element and reading must stop.
bool Read_Domain_Line(std::int32_t iph, std::int32_t set, const std::string& upper, std::size_t p) {
  if (set > Max_Dom_Sets) return true;
  Magnetic_Domain_Set& d = MagDom(set);
  if (d.N_Dom >= Max_Domains) {
    Reader_Error(100, " Too many magnetic domains (MAGDOM lines), at most 24. Phase: " + I_Field(iph, 3));
    return false;
  }
  const std::int32_t n = ++d.N_Dom;
  Phase(iph).Dom_Set = set;
  const std::size_t e = static_cast<std::size_t>(n - 1);
  if (Has(upper, "TWIN")) d.Dom_Twin = true;
  const std::size_t c = Position(upper, ":");
  const bool with_t = Has(upper, "MAGDOMT");
  // Skips the keyword and the one character after it. In "MAGDOM X,Y,Z:0.5 1.0" p is 1, from is 8
  // and the colon stands at c = 13, so the operator text is the 5 characters from column 8,
  // "X,Y,Z".
  const std::size_t from = p + (with_t ? 8 : 7);
  std::string text;
  if (c > from) text = vdl::Fit(std::string_view(upper).substr(from - 1, c - from), 30);
  sym::Init_Err_Symmetry();
  if (with_t) {
    d.Dom_Trans_Given = true;
    sym::Rot3 r{};
    sym::Vec3R t{};
    sym::Read_Op_String(text, 1, r, &t);
    d.Dom_Rot[e] = r;
    d.Dom_Trans[e] = {t[0], t[1], t[2]};
  } else {
    sym::Rot3 r{};
    std::int32_t ti = 0;
    sym::Read_Sym_Op_Text(text, r, ti);
    d.Dom_Rot[e] = r;
    d.Dom_Trans[e] = {0.0f, 0.0f, 0.0f};
    float chirality = 0.0f;
    if (!Read_Op_Number(text, "chirality", chirality)) {
      Reader_Error(100, " Error reading the operator of a magnetic domain. Phase: " + I_Field(iph, 3));
      return false;
    }
    // The flag belongs to the whole set: once one domain raises it, this line and those after it
    // in the set must give two populations and two codes, whatever their own chirality.
    if (chirality > 0.001f) d.Dom_Chiral = true;
  }
  sym::Init_Err_Symmetry();
  const std::string_view pops = c > 0 ? From(upper, c + 1) : std::string_view();
  // Both populations come before both codes on a chiral line; otherwise it is one population, then
  // its code.
  const bool ok = d.Dom_Chiral ? Read_Free(pops, {d.Dom_Pop[e][0], d.Dom_Pop[e][1], d.Dom_Pop_Code[e][0],
                                                  d.Dom_Pop_Code[e][1]})
                               : Read_Free(pops, {d.Dom_Pop[e][0], d.Dom_Pop_Code[e][0]});
  // Without a colon there is no telling where the operator ends and the populations begin, so the
  // line is refused whatever else it holds.
  if (!ok || c == 0) {
    Reader_Error(100, " Error reading population of magnetic domains. Phase: " + I_Field(iph, 3));
    return false;
  }
  // A domain stands once in its set: the same operator again is a line
  // given twice, not a domain more.
  if (n == 1) Domain_Lines.clear();
  // Keeps the vector in step with the set: for the third domain e is 2, entries 0 and 1 stand for
  // the earlier two, and this line's number is pushed as entry 2 after the comparison. Only
  // operator and translation are compared, so a different population does not make a new domain.
  Domain_Lines.resize(e);
  for (std::size_t k = 0; k < e; ++k)
    if (d.Dom_Rot[k] == d.Dom_Rot[e] && d.Dom_Trans[k] == d.Dom_Trans[e]) {
      Reader_Error(100, " The MAGDOM line " + std::to_string(fmt::FindFMT_Line) +
                            " gives the domain of line " + std::to_string(Domain_Lines[k]) + " again (" +
                            vdl::Trimmed(text, vdl::Trim::Both) +
                            "): a domain stands once. Phase: " + I_Field(iph, 3));
      return false;
    }
  Domain_Lines.push_back(fmt::FindFMT_Line);
  return true;
}

// Keywords are found anywhere in the line. CONTENT and NN_GRID let the search go on, while from
// the LAYER words down the first match ends it, so the order of the tests decides for a line
// holding several. False means that an error stops the reading; an unknown command is kept as text
// and passes.
bool Interpret_Command(std::int32_t iph, std::int32_t set, const std::string& stored) {
  Phase_Control& ph = Phase(iph);
  const std::string upper = Upper_Left(stored);
  if (Has(upper, "CONTENT")) {
    if (Read_Content(stored)) ph.Content_Given = true;
  }
  if (const std::size_t p = Position(upper, "NN_GRID"); p > 0) {
    if (!Read_Free(From(upper, p + 7), {ph.NN_Grid[0], ph.NN_Grid[1], ph.NN_Grid[2]})) {
      Reader_Error(100, " Error reading the grid for density map in phase number: " + I_Field(iph, 3));
      return false;
    }
  }
  constexpr std::array<std::string_view, 3> layers = {"LAYER_A", "LAYER_B", "LAYER_C"};
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const std::size_t p = Position(upper, layers[k]);
    if (p == 0) continue;
    // The axis is numbered from 1, so LAYER_B, at k = 1, gives 2.
    ph.Layer_Axis = static_cast<std::int32_t>(k + 1);
    if (!Read_Free(From(upper, p + 7), {ph.Layer_Order})) {
      Reader_Error(
          100, " Error reading the order of the supercell in layered structure. Phase: " + I_Field(iph, 3));
      return false;
    }
    return true;
  }
  // These returns assign on purpose: the flag is set and the value of the assignment, true,
  // reports success.
  if (Has(upper, "MAG_MERGE")) return ph.Mag_Merge = true;
  if (Has(upper, "EFF_MOMENT")) return ph.Eff_Moment = true;
  if (Has(upper, "SAVE_MAG_STRF")) return ph.Save_Mag_Strf = true;
  if (Has(upper, "MAG_ONLY")) return ph.Mag_Only = true;
  if (const std::size_t p = Position(upper, "MAGDOM"); p > 0) return Read_Domain_Line(iph, set, upper, p);
  return true;
}

// The block is optional. Comment lines are skipped up to the first other line; if that does not
// open a block it goes back to be read as the flag line. Inside the block nothing is skipped: each
// line up to END takes a place in Command_Lines.
bool Read_Command_Block(std::int32_t iph, std::int32_t set) {
  Phase_Control& ph = Phase(iph);
  const std::string failure = " Error reading the command lines of Phase: " + I_Field(iph, 3);
  std::string line;
  for (;;) {
    if (Take_Line(line) != records::Ok) {
      Reader_Error(100, failure);
      return false;
    }
    const std::string u = Upper_Left(line);
    // A blank line also ends the skipping, and is then given back like any other line that is not
    // COMMANDS.
    if (u.empty() || (u[0] != '!' && u[0] != '#')) break;
  }
  if (Upper_Left(line).substr(0, 8) != "COMMANDS") {
    Give_Back();
    return true;
  }
  std::int32_t count = 0;
  for (;;) {
    if (Take_Line(line) != records::Ok) {
      Reader_Error(100, failure);
      return false;
    }
    // Three letters are enough, so any line that begins with END closes the block, and no command
    // may begin that way.
    if (Upper_Left(line).substr(0, 3) == "END") break;
    ++count;
    // Lines past the capacity are counted but neither kept nor acted on.
    if (count > Max_Commands) continue;
    if (!Fits_Text(line, Command_Length, "command line of phase " + std::to_string(iph)) ||
        !Blanks_Are_Plain(line))
      return false;
    const std::string stored = vdl::Fit(line, Command_Length);
    ph.Command_Lines[static_cast<std::size_t>(count - 1)] = stored;
    if (!Interpret_Command(iph, set, stored)) return false;
  }
  if (count > Max_Commands) {
    Reader_Error(100, " Too many command lines for Phase: " + I_Field(iph, 3) +
                          " # limited to: " + I_Field(Max_Commands, 3));
    return false;
  }
  // Set once the whole block has been accepted. Complete_Flags goes through this many stored lines
  // to find FILE_HKL.
  ph.N_Commands = count;
  return true;
}

// Needs Jbt, the pattern's Irf and its JOBTYP, so it can run only after the line holding Irf has
// been read. It returns true when there is nothing to refuse.
bool Intensity_Check(std::int32_t iph, std::int32_t ip) {
  const Phase_Control& ph = Phase(iph);
  if (std::abs(ph.Jbt) != Abs_Jbt_Fixed_Scale || Phase_Pat(iph, ip).Irf != 0 || Pcr_Pat(ip).JOBTYP <= 1)
    return true;
  std::string first =
      "  ERROR: You are trying to perform a calculation of intensities without atoms for phase " +
      I_Field(iph, 2);
  if (!Now.Single_File) first += " and pattern #" + I_Field(ip, 2);
  Reader_Error(
      100, first,
      "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! ");
  return false;
}

// Two layouts are read. With a single file, one line mixes the values of the phase with those of
// pattern 1. Otherwise the phase line is followed by a line of contributions and then by two lines
// for each pattern the phase is in. In both, a nonzero More puts one extra line after the first.
bool Read_Flag_Lines(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  if (Now.Single_File) {
    Phase_Pattern& pp = Phase_Pat(iph, 1);
    // The mask and the list go together letter by letter, i for a whole number and f for a real
    // one: a field added to one must be added to the other at the same place.
    if (!Read_Data("iiifffiiiiifiii", {ph.Nat, ph.Dis, ph.Ang, pp.Pr1, pp.Pr2, pp.Pr3, ph.Jbt, pp.Irf, ph.Isy,
                                       ph.Str, ph.Furth, ph.ATZ, ph.Nvk, pp.Npr, ph.More}))
      return false;
    // More adds a line: the lines after it are read as its value asks.
    const Counted_Block more("More", &ph.More);
    pp.Jtyp = Pcr_Pat(1).JOBTYP;
    if (!Intensity_Check(iph, 1)) return false;
    if (ph.More != 0) {
      if (!Read_Data("iiiiiiffffiiii", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pp.Brind, pp.RMua,
                                        pp.RMub, pp.RMuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, ph.N_Domains}))
        return false;
      if (ph.N_Domains != 0) Pcr.Domains_Present = true;
      // The Jtyp field of the line is read to keep the fields behind it in place; the pattern's
      // JOBTYP then replaces it.
      pp.Jtyp = Pcr_Pat(1).JOBTYP;
    }
    // This layout has no line of contributions, and Read_Profile_Params passes over a pattern
    // whose Contrib is 0, so it has to be set here.
    pp.Contrib = 1;
    return true;
  }
  if (!Read_Data("iiiiiiifii",
                 {ph.Nat, ph.Dis, ph.Ang, ph.Jbt, ph.Isy, ph.Str, ph.Furth, ph.ATZ, ph.Nvk, ph.More}))
    return false;
  const Counted_Block more("More", &ph.More);
  if (ph.More != 0) {
    if (!Read_Data("iiiiiii", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, ph.N_Domains})) return false;
    if (ph.N_Domains != 0) Pcr.Domains_Present = true;
  }
  {
    std::vector<records::Target> t;
    for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) t.emplace_back(Phase_Pat(iph, ip).Contrib);
    if (!Read_Data_Span(std::string(82, 'i'), t)) return false;
    // A phase is in a pattern (1) or not (0); another value left the
    // pattern's phase lines unread and the matrix with a hole.
    for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip)
      if (const std::int32_t c = Phase_Pat(iph, ip).Contrib; c != 0 && c != 1) {
        Reader_Error(100, " The contribution of phase " + std::to_string(iph) + " to pattern " +
                              std::to_string(ip) + " (field " + std::to_string(ip) + " of the line), " +
                              std::to_string(c) + ", must be 0 (none) or 1");
        return false;
      }
  }
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    Phase_Pattern& pp = Phase_Pat(iph, ip);
    // A pattern the phase is not in has no lines in the file; reading any here would take those of
    // the next pattern.
    if (pp.Contrib == 0) continue;
    if (!Read_Data("iiiii", {pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift})) return false;
    if (!Intensity_Check(iph, ip)) return false;
    pp.Jtyp = Pcr_Pat(ip).JOBTYP;
    if (!Read_Data("fffffff", {pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.RMua, pp.RMub, pp.RMuc})) return false;
  }
  return true;
}

// Settles what depends on several flags at once and fills in defaults. It also reads the
// bond-valence lines, which stand between the flag lines and the space-group line, so it must run
// between those two readings. Shubnikov_Phase is decided first, from Jbt as read, before Jbt may
// be changed below.
bool Complete_Flags(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  ph.Shubnikov_Phase = (std::abs(ph.Jbt) == Abs_Jbt_Crystal_Magnetic && ph.Isy == 2) ||
                       ph.Jbt == Jbt_Magnetic_Modes;
  if (std::abs(ph.Jbt) == Abs_Jbt_Modes) {
    std::string name = vdl::Padded(ph.Phase_Name, Phase_Name_Length);
    if (const std::size_t at = name.find("VARY xyz"); at != std::string::npos) name.replace(at, 8, 8, ' ');
    if (name.find("FIX xyz") == std::string::npos) {
      const std::size_t used = vdl::Used(name).size();
      // The column is 0-based. Names of up to 30 characters get the words at 31; a longer one, say
      // of 40, gets them at 41, which leaves one blank between. If they do not fit in the name
      // they are left out.
      const std::size_t col = used <= 30 ? 31 : used + 1;
      if (col + 7 <= name.size()) name.replace(col, 7, "FIX xyz");
    }
    ph.Phase_Name = vdl::Fit(name, Phase_Name_Length);
  }
  if (ph.Isy == -2 && ph.Jbt == Jbt_Magnetic_Spherical) ph.Jbt = Jbt_Magnetic;
  if (std::abs(ph.Jbt) == Abs_Jbt_Variable_Scale) {
    for (std::int32_t c = 0; c < ph.N_Commands; ++c) {
      const std::string& line = ph.Command_Lines[static_cast<std::size_t>(c)];
      if (Upper_Left(line).substr(0, 8) != "FILE_HKL") continue;
      const std::string left = Left_Adjusted(line);
      std::int32_t ip = 1;
      // The pattern number is optional: without one the file belongs to pattern 1.
      if (!Read_Free(From(left, 9), {ip})) ip = 1;
      if (ip < 1 || ip > Dim.NPATT) {
        Reader_Error(100, " FILE_HKL names pattern " + std::to_string(ip) + ", not one of 1 to " +
                              std::to_string(Dim.NPATT) + ". Phase: " + I_Field(iph, 3));
        return false;
      }
      const std::string used(vdl::Used(line));
      // The last word of the line is the file name, so a name containing blanks would lose all but
      // its last part. In "FILE_HKL 2 ni.hkl" it is "ni.hkl", for pattern 2.
      Phase_Pat(iph, ip).HKL_File = used.substr(used.find_last_of(' ') + 1);
    }
  }
  // Patterns the phase does not contribute to get these defaults too. The steps on Irf build on
  // one another, and those on Sol and RMua need its settled value, so their order matters.
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    Phase_Pattern& pp = Phase_Pat(iph, ip);
    const Pcr_Pattern& pc = Pcr_Pat(ip);
    // Integrated intensities read as observations: Irf 4, or -4 when the
    // rows also carry partial structure factors.
    if (pc.Int_Flag && pp.Irf != -4) pp.Irf = 4;
    if (std::abs(pp.Irf) == 4 || Pcr.ICRYG == 4) Pcr.Irf4_Present = 1;
    if (pp.Irf == -4 && std::abs(ph.Jbt) == Abs_Jbt_Magnetic) pp.Irf = 4;
    if (std::abs(pp.Irf) != 4 && Pcr.ICRYG != 0 && Pcr.ICRYG != 4) pp.Irf = 4;
    // A direction of three zeros becomes 0 0 1; its squared length, which Read_Pattern_Block works
    // out into Pr_Length2, would otherwise be zero.
    if (std::abs(pp.Pr1) + std::abs(pp.Pr2) + std::abs(pp.Pr3) < 0.01f) pp.Pr3 = 1.0f;
    if (ph.Sol == 1 && pp.Irf == 1) Pcr_Pat(ip).JFOU = 0;
    // Sol belongs to the phase and not to the pattern: one pattern of integrated intensities
    // clears it for all, and later turns of this loop see it cleared.
    if (std::abs(pp.Irf) == 4 || Pcr.ICRYG == 4) ph.Sol = 0;
    if (std::abs(pp.Irf) == 4 && pp.RMua < 1.0e-5f) pp.RMua = 1.0f;
    if (pp.Brind < 1.0e-15f) pp.Brind = 1.0f;
    // A zero takes over the pattern's own profile number. Read_Pattern_Block chooses the lines it
    // reads by this value, so it must be settled before the profile parameters are read.
    if (pp.Npr == 0) pp.Npr = pc.NPROF;
    if (pp.Jtyp == 0 && ph.More == 0) pp.Jtyp = pc.JOBTYP;
  }
  if (ph.Dis != 0 || ph.Mom != 0 || ph.Ang != 0) Pcr.Restraints_Present = true;
  // The sign is saved before abs removes it: Nvk = -1 becomes 'Y' and 1. Read_Prop_Vectors allows
  // half as many vectors under 'Y', and Read_Chiral_Fractions accepts a lone vector not equivalent
  // to its negative only then.
  ph.Nvk_Sign = ph.Nvk < 0 ? 'Y' : 'N';
  ph.Nvk = std::abs(ph.Nvk);
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4)) {
    if (!Read_Data("ff3", {ph.Max_Dst_Dist, ph.Max_Dst_Ang, records::Target(ph.Bvs_Word, 3)})) return false;
    fmt::To_Upper(ph.Bvs_Word);
    if (ph.Bvs_Word == "BVS") {
      if (!Read_Data("iif", {ph.N_Cations, ph.N_Anions, ph.Bvs_Tolerance})) return false;
      if (ph.N_Cations < 0 || ph.N_Cations > Max_Ions || ph.N_Anions < 0 || ph.N_Anions > Max_Ions) {
        Reader_Error(100,
                     " The numbers of cations and anions must be from 0 to 16. Phase: " + I_Field(iph, 3));
        return false;
      }
      // Both lines of names are read whatever the counts are, cations first, each with room for 16
      // names of 4 characters.
      for (auto* names : {&ph.Cation_Names, &ph.Anion_Names}) {
        std::vector<records::Target> t;
        for (std::string& s : *names) t.emplace_back(s, 4);
        if (!Read_Data_Span(std::string(16, '4'), t)) return false;
      }
    }
  }
  if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale) {
    Pcr.IASG = 1;
    if (Pcr.IDUM == 0) Pcr.IDUM = 1;
  }
  return true;
}

}  // namespace

namespace detail {

// Tells whether an operator is one already kept, shifted by a centring vector. With the vector
// (1/2, 1/2, 1/2), a kept translation (0, 0, 1/2) moves to (1/2, 1/2, 1), wraps to (1/2, 1/2, 0),
// and an operator of the same number with that translation is a repeat. Vector 0 is not tried, and
// a lattice of 1 gives false at once. Current_Centring_Vectors must already hold this lattice's
// vectors.
bool Centring_Repeat(const std::vector<std::int32_t>& rotations, const std::vector<Vec3R>& translations,
                     std::int32_t number, const Vec3R& t, std::int32_t lattice) {
  for (std::size_t i = rotations.size(); i-- > 0 && lattice > 1;) {
    if (rotations[i] != number) continue;
    for (std::int32_t c = 1; c < lattice; ++c) {
      const auto& v = sym::Current_Centring_Vectors[static_cast<std::size_t>(c)];
      float sum = 0.0f;
      for (std::size_t q = 0; q < 3; ++q) {
        float x = translations[i][q] + v[q];
        // One subtraction is enough as long as both terms lie in the range from 0 up to, but not
        // including, 1.
        if (x >= 1.0f) x -= 1.0f;
        sum += std::abs(x - t[q]);
      }
      if (sum < 1.0e-4f) return true;
    }
  }
  return false;
}

// Hands back the second line of a reflection file: Read_Space_Group looks there for a symbol and
// Check_Cell_File for the cell. False means that the file did not open; a file without a second
// line still gives true, so callers must cope with text that lacks what they seek.
bool Read_Reflection_File_Head(const std::string& file, std::string& second) {
  constexpr int unit = 15;
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  // The unit number is fixed, so a file still connected to it is closed first.
  if (records::Is_Connected(unit)) records::Close(unit);
  // Beside the control file first, then from the working folder.
  const std::string job_folder = vdl::strings::Split_File_Name(vdl::Used(Pcr.File_Names[0])).folder;
  if (records::Open(unit, vdl::strings::Beside_Job(job_folder, vdl::Used(file)), o) != records::Ok)
    return false;
  std::string first;
  second.clear();
  if (records::Read_Record(unit, first) == records::Ok) records::Read_Record(unit, second);
  records::Close(unit);
  return true;
}

// Reads a phase in the order of the file: name, commands, flags, bond-valence lines, symbol.
// Nothing is returned on failure: the caller has to look at the reader's error state. nat is set
// only once the flag lines have been read.
void Read_Phase_Section(std::int32_t iph, std::int32_t& nat) {
  Phase_Control& ph = Phase(iph);
  std::int32_t set = 1;
  // One past the highest set used by the phases before, so phases must be read in ascending order.
  // If phase 1 has set 1 and phase 2 has 0, phase 3 is offered set 2, which it takes only when it
  // has a MAGDOM line.
  for (std::int32_t k = 1; k < iph; ++k) set = std::max(set, Phase(k).Dom_Set + 1);

  std::string line;
  for (;;) {
    if (Take_Line(line) != records::Ok) {
      Reader_Error(100, " Error reading the phase name in PCR file. Phase: " + I_Field(iph, 3));
      return;
    }
    // Only "!" marks a comment here: a line opening with "#", or a blank one, is taken as the
    // name.
    if (Left_Adjusted(line).empty() || Left_Adjusted(line)[0] != '!') break;
  }
  ph.Phase_Name = vdl::Fit(line, Phase_Name_Length);
  if (Has(Upper_Left(line), "MAG_ONLY")) ph.Mag_Only = true;
  if (!Read_Command_Block(iph, set) || !Read_Flag_Lines(iph)) return;
  Phase(iph).ATZ_Given = Phase(iph).ATZ >= 2.0f;
  nat = ph.Nat;
  std::int32_t total = 0;
  // The limit holds for the sum over phases: 500 atoms in phase 1 and 331 in phase 2 make 831, one
  // more than the 830 allowed.
  for (std::int32_t k = 1; k <= iph; ++k) total += Phase(k).Nat;
  if (ph.Nat < 0 || total > Max_Atoms) {
    Reader_Error(100, " Too many atoms: " + std::to_string(total) + " over phases 1 to " +
                          std::to_string(iph) + ", at most 830 in all. Phase: " + I_Field(iph, 3));
    return;
  }
  if (!Complete_Flags(iph)) return;
  Read_Space_Group(iph);
}

// Splits the line into symbol and marker, lets a reflection file overrule the symbol, then takes
// one of two ways. With Isy nonzero the symmetry comes from the lines that follow and the symbol
// is only tested; with Isy zero the group is built into ph.Spg. Complete_Flags must have run,
// since Shubnikov_Phase and HKL_File are used here.
void Read_Space_Group(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  std::string line;
  if (Take_Significant(line) != records::Ok) {
    fmt::FindFMT_Error = 100;
    Append_Message("  Error reading the space group symbol of phase " + I_Field(iph, 2));
    Append_Line_Number();
    return;
  }
  ph.Sym_Lines.clear();
  ph.N_Sym_Lines = 0;
  if (ph.Shubnikov_Phase) {
    ph.Sym_Lines.push_back(std::string(vdl::Used(line)));
    ph.N_Sym_Lines = 1;
  }
  // Columns 1 to 20 hold the symbol and 21 to 30 the marker; the padding keeps both substr calls
  // within a short line.
  const std::string padded = vdl::Padded(line, 30);
  std::string symbol = padded.substr(0, 20);
  const std::string marker = padded.substr(20, 10);
  if (!ph.Shubnikov_Phase) {
    // An arrow that starts within the first 20 columns must not become part of the symbol. Runs of
    // blanks are then shrunk to one, so "P  n  m a" and "P n m a" give the same text.
    if (const std::size_t lt = symbol.find('<'); lt != std::string::npos) symbol.resize(lt);
    symbol = Left_Adjusted(symbol);
    for (std::size_t at; (at = symbol.find("  ")) != std::string::npos;) symbol.erase(at, 1);
  }
  ph.Spg_Symbol = std::string(vdl::Used(symbol));
  ph.Mag_Symm_Below = 0;
  if (std::abs(ph.Jbt) == Abs_Jbt_Crystal_Magnetic || std::abs(ph.Jbt) == Abs_Jbt_Modulated ||
      ph.Shubnikov_Phase) {
    // The marker in its columns, or its arrow wherever blanks or tabs put it.
    const std::size_t at = marker.find("Mag");
    const std::size_t arrow = line.find("<--");
    if ((at != std::string::npos && at < 8) ||
        (arrow != std::string::npos && line.compare(arrow + 3, 3, "Mag") == 0))
      ph.Mag_Symm_Below = 1;
  }
  if (std::abs(ph.Jbt) == Abs_Jbt_Variable_Scale) {
    for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
      const std::string& file = Phase_Pat(iph, ip).HKL_File;
      if (vdl::Used(file).empty()) continue;
      std::string second;
      if (!Read_Reflection_File_Head(file, second)) {
        Reader_Error(100, " => Error opening the file " + file + " when checking space group");
        return;
      }
      const std::size_t colon = second.find(':');
      const std::size_t semi = colon == std::string::npos ? colon : second.find(';', colon);
      if (semi == std::string::npos) continue;
      const std::string between = second.substr(colon + 1, semi - colon - 1);
      // The symbol typed is kept if it occurs in the file's text between ":" and ";"; otherwise
      // the file's text replaces it, and the file of a later pattern is compared with the
      // replacement.
      if (!Has(between, vdl::Used(ph.Spg_Symbol))) ph.Spg_Symbol = vdl::Fit(Left_Adjusted(between), 20);
    }
  }
  if (ph.Isy != 0) {
    // The symmetry lines after the symbol are those Isy asks for.
    const Counted_Block isy("Isy", &ph.Isy);
    if (ph.Shubnikov_Phase) return Read_Shubnikov_Block(iph);
    // The symbol generates the reflections: one that builds no group stops
    // the reading at its line, as that of any other phase does.
    sym::Space_Group hkl_group;
    const bool hall = fmt::Upper_Copy(
                          ph.Spg_Symbol.substr(0, std::min<std::size_t>(4, ph.Spg_Symbol.size()))) == "HALL";
    sym::Init_Err_Symmetry();
    if (hall)
      sym::Set_SpaceGroup(
          Left_Adjusted(vdl::Fit(std::string_view(vdl::Padded(ph.Spg_Symbol, 20)).substr(4), 16)), hkl_group,
          std::nullopt, std::nullopt, "HAL");
    else
      sym::Set_SpaceGroup(ph.Spg_Symbol, hkl_group);
    // Taken before the error state is cleared on the next line, which would otherwise wipe out the
    // answer.
    const bool built = !sym::Err_Symmetry && hkl_group.General_Multiplicity > 0;
    sym::Init_Err_Symmetry();
    if (!built) {
      Reader_Error(100, Illegal_Symbol(vdl::Used(ph.Spg_Symbol)));
      return;
    }
    ph.Spg_Input = 2;
    ph.Sf_Mult_Sq = 1;
    ph.Sf_Mult = 1.0f;
    return Read_Magnetic_Section(iph);
  }

  sym::Init_Err_Symmetry();
  ph.Spg = sym::Space_Group{};
  if (fmt::Upper_Copy(ph.Spg_Symbol.substr(0, std::min<std::size_t>(4, ph.Spg_Symbol.size()))) == "HALL") {
    ph.Spg_Input = 1;
    // The word HALL is cut off and the rest stored, so later users of Spg_Symbol see the bare
    // symbol, with Spg_Input = 1 to tell its kind. The padding makes sure that there are four
    // characters to skip.
    ph.Spg_Symbol = Left_Adjusted(vdl::Fit(std::string_view(vdl::Padded(ph.Spg_Symbol, 20)).substr(4), 16));
    sym::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg, std::nullopt, std::nullopt, "HAL");
  } else {
    ph.Spg_Input = 0;
    sym::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg);
  }
  if (sym::Err_Symmetry || ph.Spg.General_Multiplicity <= 0) {
    sym::Init_Err_Symmetry();
    Reader_Error(100, Illegal_Symbol(vdl::Used(ph.Spg_Symbol)));
    return;
  }
  // A first value, replaced by the count of operators kept when Set_Symbol_Phase_Symmetry runs.
  ph.Nsym = ph.Spg.Num_Reduced_Ops;
  // With Isy zero, a phase gets here with this flag only through Jbt_Magnetic_Modes; it has no
  // magnetic section to read.
  if (ph.Shubnikov_Phase) return;
  ph.Sf_Mult_Sq = 1;
  ph.Sf_Mult = 1.0f;
  Read_Magnetic_Section(iph);
}

}  // namespace detail

// Reduces the operators of ph.Spg to those the phase needs, leaving out repeats by centring and,
// for Cen = 2, those with a negative rotation number. Sf_Mult and Sf_Mult_Sq carry the factors for
// what is left out. Read_Space_Group must have built ph.Spg before.
void Set_Symbol_Phase_Symmetry(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  const sym::Space_Group& g = ph.Spg;
  // Loads the shared centring vectors that Centring_Repeat compares with, so it must come before
  // the loop over the operators.
  sym::Get_Centring_Vectors(sym::Symbol_Lattice_Letter(ph.Spg_Symbol));
  sym::Init_Err_Symmetry();
  const std::int32_t lattice = std::max(1, sym::Current_Num_Centring);
  const std::int32_t n = g.General_Multiplicity;
  ph.Laue = sym::Get_Laue_Num(g.Laue_Class);
  ph.Cen = g.Centrosymmetry_Code == 2 ? 2 : 1;
  if (!Is_Magnetic(ph.Jbt)) ph.MagMat = 0;
  if (std::abs(ph.Jbt) != Abs_Jbt_Modulated) ph.DepMat = 0;
  // For a body-centred group with Cen = 2 this gives 2 * 2 = 4 and its square 16. With MagMat
  // nonzero the centre is left out below: 2 and 4.
  ph.Sf_Mult = static_cast<float>(lattice * ph.Cen);
  ph.Sf_Mult_Sq = lattice * ph.Cen * lattice * ph.Cen;
  if (ph.MagMat != 0) {
    ph.Sf_Mult = static_cast<float>(lattice);
    ph.Sf_Mult_Sq = lattice * lattice;
  } else {
    // Changes the shared count only; the loop below goes on with the local copy in lattice, taken
    // before this.
    sym::Current_Num_Centring = 1;
  }
  const std::int32_t first = g.Hexagonal_Axes ? 25 : 1;
  const std::int32_t last = g.Hexagonal_Axes ? 36 : 24;
  std::vector<std::int32_t> rot;
  std::vector<Vec3R> trans;
  for (std::int32_t j = 0; j < n && j < static_cast<std::int32_t>(g.Operators.size()); ++j) {
    const sym::Sym_Op& op = g.Operators[static_cast<std::size_t>(j)];
    std::int32_t number = 0;
    sym::Find_Rotation_Number(op.Rotation, first, last, number);
    sym::Init_Err_Symmetry();
    const Vec3R t = {op.Translation[0], op.Translation[1], op.Translation[2]};
    const bool duplicate = Centring_Repeat(rot, trans, number, t, lattice);
    if (duplicate) continue;
    if (static_cast<std::int32_t>(rot.size()) >= Max_Operators) {
      Print_Message(" Warning!!, symmetry op. are possibly wrong!");
      Print_Message(" Please, supply your own symmetry operators");
      continue;
    }
    rot.push_back(number);
    trans.push_back(t);
  }
  std::int32_t stored = 0;
  for (std::size_t i = 0; i < rot.size(); ++i) {
    // With Cen = 2 the inversion turns each operator kept into one left out here, so group P -1
    // stores a single operator.
    if (ph.Cen == 2 && rot[i] < 0) continue;
    ph.Rot_Num[static_cast<std::size_t>(stored)] = rot[i];
    ph.Op_Trans[static_cast<std::size_t>(stored)] = trans[i];
    ++stored;
  }
  ph.Nsym = stored;
}

}  // namespace qd::pcr_reader
