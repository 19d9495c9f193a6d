/*
 * Each solution that is written becomes one file, made by moving the model itself to that solution
 * and then printing it phase by phase. Write_MC_Configurations maps parameters to their entries in
 * x and runs from the highest rank down to 1; Write_File writes commands, flags and symmetry, then
 * lets Set_Solution_Atoms shift the atoms before the atom block is printed. The model and x must
 * move together, because each solution is applied as a change from the one before. The atoms, x
 * and the domain command lines keep their new values afterwards.
 */
#include "qd/global_search/monte_carlo_files.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/global_search/monte_carlo_blocks.hpp"
#include "qd/global_search/solutions.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::global_search {

namespace {

using records::Item;

// One unit serves all files in turn, so each must be closed before the next is opened. The atom
// block is written on it too.
constexpr int Config_Unit = 50;

// Keeps the first failure and skips later writes, so the callers need not test each line.
struct File_Writer {
  int status = records::Ok;
  void Put(std::string_view format, const std::vector<Item>& items) {
    if (status == records::Ok) status = records::Write_Formatted(Config_Unit, format, items);
  }
  void Line(std::string_view text) {
    if (status == records::Ok) status = records::Write_Record(Config_Unit, text);
  }
};

// The code of a domain population as its command line writes it: 10 p + m
// with the multiplier added with its own sign.
float Domain_Code(const qd::Magnetic_Domain_Set& set, int32_t e, int32_t c) {
  // Parameter 12 with multiplier -0.5 gives 119.5 here, while the same pair on an atom is written
  // -120.5. The two forms must not be exchanged.
  const float code = set.Dom_Pop_Code[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)];
  if (!qd::Pcr.Codes_Decoded) return code;
  const int32_t p = set.Dom_Pop_Param[static_cast<std::size_t>(e)][static_cast<std::size_t>(c)];
  return 10.0f * static_cast<float>(p) + code;
}

void Write_Commands(File_Writer& w, qd::Phase_Control& ph) {
  if (ph.N_Commands <= 0) return;
  w.Line("COMMANDS");
  const bool domains = ph.Dom_Set >= 1 && ph.Dom_Set <= qd::Max_Dom_Sets;
  int32_t d = 0;
  for (int32_t c = 0; c < std::min(ph.N_Commands, qd::Max_Commands); ++c) {
    // A reference, not a copy: an updated domain line replaces the one in the model.
    std::string& line = ph.Command_Lines[static_cast<std::size_t>(c)];
    if (domains && vdl::strings::Upper_Copy(line).find("MAGDOM") != std::string::npos &&
        line.find(':') != std::string::npos) {
      // Domains are matched to lines by order: the second MAGDOM line with a colon gets domain 2.
      // The count goes up even when the line is left unchanged, so the later lines keep their own
      // domains.
      ++d;
      // Values that would run past the line's 132 characters leave it as
      // it was.
      if (std::string updated = Domain_Command_Line(line, ph.Dom_Set, d); !updated.empty()) line = updated;
    }
    w.Line(vdl::Padded(line, qd::Command_Length));
  }
  w.Line("END COMMANDS");
}

void Write_Flags(File_Writer& w, int32_t pattern, int32_t n) {
  const qd::Phase_Control& ph = qd::Phase(n);
  const qd::Phase_Pattern& pp = qd::Phase_Pat(n, pattern);
  w.Put("(A,A)", {"!Nat Dis Ang Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth     ATZ   Nvk Npr More"});
  // With the sign flag set the stored number is twice the one in the file: 4 is written as -2.
  const int32_t nvk = ph.Nvk_Sign == 'Y' ? -(ph.Nvk / 2) : ph.Nvk;
  w.Put("(3I4,3F4.1,5I4,F12.2,3I4)", {ph.Nat, ph.Dis, ph.Ang, pp.Pr1, pp.Pr2, pp.Pr3, ph.Jbt, 0, ph.Isy,
                                      ph.Str, ph.Furth, ph.ATZ, nvk, pp.Npr, ph.More});
  w.Line("!");
  // The second flag line exists only when More is not 0, in agreement with the More value just
  // written.
  if (ph.More == 0) return;
  w.Put("(A,A)", {"!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp"});
  w.Put("(6I4,4F8.4,I4)",
        {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pp.Brind, pp.RMua, pp.RMub, pp.RMuc, pp.Jtyp});
  w.Line("!");
}

// The magnitude of the code, 1 to 36, selects a rotation and a negative code reverses all nine
// elements, so -5 writes the fifth matrix negated. Any other magnitude gives a zero matrix, which
// keeps the line complete.
void Write_Model_Matrix(File_Writer& w, int32_t code, float phase) {
  std::vector<Item> v;
  const int32_t n = std::abs(code);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int32_t e = n >= 1 && n <= 36
                            ? vdl::symmetry::Model_Rotations[static_cast<std::size_t>(n - 1)][r][c]
                            : 0;
      v.emplace_back(code < 0 ? -e : e);
    }
  v.emplace_back(phase);
  w.Put("(9I4,F12.6)", v);
}

void Write_Symmetry(File_Writer& w, const qd::Phase_Control& ph) {
  const int32_t kind = std::abs(ph.Jbt);
  if (ph.Mag_Symm_Below == 0)
    w.Put("(A20,'     <--Space group symbol')", {vdl::Padded(ph.Spg_Symbol, qd::Spg_Symbol_Length)});
  else
    w.Put("(A20,A)", {vdl::Padded(ph.Spg_Symbol, qd::Spg_Symbol_Length), " Magnetic symmetry below"});
  // Isy 0 relies on the space group symbol, so no operators follow. Only a crystal magnetic phase
  // with its flag at 1 adds the time reversal line.
  if (ph.Isy == 0) {
    if (kind != Abs_Jbt_Crystal_Magnetic || ph.Mag_Symm_Below != 1) return;
    w.Line("! Time Reversal Operations on Crystal Space Group");
    // One entry per operator, plus one more when Cen is not 1: Nsym 8 with Cen 2 gives 9. The
    // format puts 24 on a line and carries the rest to the next.
    const int32_t n = std::clamp(ph.Nsym + (ph.Cen != 1 ? 1 : 0), 0, qd::Max_Time_Rev);
    std::vector<Item> v;
    for (int32_t i = 0; i < n; ++i) v.emplace_back(ph.Time_Rev[static_cast<std::size_t>(i)]);
    w.Put("(24I3)", v);
    return;
  }
  w.Line("!Nsym Cen Laue MagMat");
  w.Put("(4I4)", {ph.Nsym, ph.Cen, ph.Laue, ph.MagMat});
  // For Isy other than 0 and 1 the symmetry lines are repeated as stored text; Isy 1 builds them
  // from the operator list below.
  if (ph.Isy != 1) {
    for (int32_t i = 0; i < std::min<int32_t>(ph.N_Sym_Lines, static_cast<int32_t>(ph.Sym_Lines.size())); ++i)
      w.Line(vdl::Used(ph.Sym_Lines[static_cast<std::size_t>(i)]));
    w.Line("!");
    return;
  }
  if (ph.Nsym != 0) {
    w.Put("(A,A)", {"!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3"});
    if (ph.MagMat != 0) w.Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  }
  const bool magnetic = kind == Abs_Jbt_Magnetic || kind == Abs_Jbt_User_Magnetic ||
                        kind == Abs_Jbt_Crystal_Magnetic;
  // Nsym is a count held apart from the operator list, so the smaller of the two bounds the loop.
  const int32_t nops = std::min<int32_t>(ph.Nsym, static_cast<int32_t>(ph.Spg.Operators.size()));
  for (int32_t k = 0; k < nops; ++k) {
    const auto& op = ph.Spg.Operators[static_cast<std::size_t>(k)];
    std::vector<Item> v;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) v.emplace_back(op.Rotation[r][c]);
      v.emplace_back(op.Translation[r]);
    }
    w.Put("(3(3I4,F12.6))", v);
    // The magnetic tables end at Max_Operators. An operator beyond that still gets its own line,
    // but no matrices.
    if (!magnetic || k >= qd::Max_Operators) continue;
    for (int32_t m = 0; m < std::clamp(ph.MagMat, 0, qd::Max_Mag_Matrices); ++m)
      Write_Model_Matrix(w, ph.Mag_Rot_Num[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)],
                         ph.Mag_Phase[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)]);
  }
}

// Puts solution j on the atom places of phase n: the first place of a
// parameter met fixes its change d = SOLUC(p, j) - X(i), and every place
// (the first included) moves by its multiplier times d.
void Set_Solution_Atoms(int32_t n, int32_t atom_offset, int32_t j, std::span<float> x,
                        const std::vector<int32_t>& line_of) {
  // The marks are cleared for every phase, since IANA tells whether the change of a parameter has
  // been worked out during this call.
  for (int32_t p = 1; p <= qd::Dim.MaxPARAM; ++p) qd::Arr.IANA(p) = 0;
  const int32_t last = std::min(atom_offset + qd::Phase(n).Nat, qd::Max_Atoms);
  for (int32_t a = atom_offset + 1; a <= last; ++a)
    for (int32_t k = 1; k <= qd::Atom_Slots; ++k) {
      const int32_t p = qd::Atom_Param_No(a, k);
      if (p <= 0 || p > qd::Dim.MaxPARAM || qd::Arr.NUMPAR(p) == 0) continue;
      // Only the first place computes the change, because xi is overwritten with the target. With
      // X 0.25 and a solution of 0.30 the change is 0.05: a place at 0.25 with multiplier 1 goes
      // to 0.30, and one at 0.75 with multiplier -1 goes to 0.70.
      if (qd::Arr.IANA(p) == 0) {
        const int32_t i = line_of[static_cast<std::size_t>(p)];
        const float target = qd::Arr.SOLUC(p, j);
        // A parameter without a limits line has no entry in x, so the atom's present value is its
        // starting point. The reference then binds to this local copy, and assigning the target
        // leaves x alone.
        float unlisted = qd::Atom_Value(a, k);
        float& xi = i >= 1 && static_cast<std::size_t>(i) <= x.size() ? x[static_cast<std::size_t>(i - 1)]
                                                                      : unlisted;
        qd::Arr.SHF(p) = target - xi;
        xi = target;
        qd::Arr.IANA(p) = 1;
      }
      qd::Atom_Value(a, k) += qd::Atom_Code(a, k) * qd::Arr.SHF(p);
    }
}

bool Write_File(int32_t pattern, int32_t j, const std::string& name, std::span<float> x,
                const std::vector<int32_t>& line_of) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  // The file may still be open on another unit, for instance as input; that unit is released
  // before the file is replaced.
  if (const int held = records::Unit_Of_File(name); held >= 0) records::Close(held);
  // Returning here leaves both the atoms and x at the previous solution, so the next one still
  // starts from matching values.
  if (records::Open(Config_Unit, name, o) != records::Ok) return false;
  File_Writer w;
  int32_t offset = 0;
  for (int32_t n = 1; n <= std::clamp(qd::Pcr.NPHASE, 0, qd::Max_Phases); ++n) {
    qd::Phase_Control& ph = qd::Phase(n);
    qd::Phase_Pattern& pp = qd::Phase_Pat(n, pattern);
    w.Line("!");
    w.Put("(A,I3,A,F8.2)", {"!  Data for PHASE number: ", n,
                            "  ==> Current R_Bragg: ", SOLCOST[static_cast<std::size_t>(j - 1)]});
    if (std::abs(ph.Jbt) == Abs_Jbt_Fixed_Scale) pp.Irf = 2;
    w.Line(vdl::Padded(ph.Phase_Name, qd::Phase_Name_Length));
    w.Line("!");
    Write_Commands(w, ph);
    Write_Flags(w, pattern, n);
    Write_Symmetry(w, ph);
    // Must come before the atom block, which prints the values held in the model. It runs even
    // after a failed write, so that every phase reaches solution j.
    Set_Solution_Atoms(n, offset, j, x, line_of);
    if (w.status == records::Ok) w.status = Write_MC_Atom_Block(Config_Unit, n, offset);
    // The atoms of all phases lie in one table, so the offset grows by each phase's atom count in
    // phase order.
    offset += ph.Nat;
  }
  // The unit is closed even after a failed write, and a failed close also counts as a failure.
  const bool closed = records::Close(Config_Unit) == records::Ok;
  return w.status == records::Ok && closed;
}

}  // namespace

// Keeps the line up to and including the colon and replaces what follows with populations and
// codes. An empty result means that the line should stay as it is.
std::string Domain_Command_Line(std::string_view line, int32_t dom_set, int32_t domain) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || dom_set < 1 || dom_set > qd::Max_Dom_Sets) return {};
  const qd::Magnetic_Domain_Set& set = qd::MagDom(dom_set);
  std::array<float, 2> pop{}, code{};
  // A domain number outside the table is not looked up; its populations and codes are written as
  // zeros.
  if (domain >= 1 && domain <= qd::Max_Domains) {
    const int32_t e = domain - 1;
    pop = set.Dom_Pop[static_cast<std::size_t>(e)];
    code = {Domain_Code(set, e, 0), Domain_Code(set, e, 1)};
  }
  // A chiral set has two populations per domain and takes 10+10+8+8 = 36 characters, any other 18.
  // With a limit of 132, the colon may stand no later than character 96 or 114.
  const std::vector<std::string> tail = set.Dom_Chiral
                                            ? records::Write_Formatted("(2F10.5,2F8.2)",
                                                                       {pop[0], pop[1], code[0], code[1]})
                                            : records::Write_Formatted("(F10.5,F8.2)", {pop[0], code[0]});
  std::string updated = std::string(line.substr(0, colon + 1)) +
                        (tail.empty() ? std::string() : tail.front());
  if (updated.size() > qd::Command_Length) return {};
  return updated;
}

bool Write_MC_Configurations(int32_t pattern, std::span<float> x, std::string* failed_file) {
  // At most nine files, so the rank in the name stays a single digit.
  const int32_t files = std::min(qd::Pcr.Nsolu, 9);
  if (files < 1) return true;
  // Indexed directly by parameter number, hence the extra place. A 0 marks a parameter without a
  // limits line; if two lines name the same parameter, the later one counts.
  std::vector<int32_t> line_of(static_cast<std::size_t>(std::max(qd::Dim.MaxPARAM, 0)) + 1, 0);
  for (int32_t i = 1; i <= qd::Pcr.NRELL; ++i) {
    const int32_t p = qd::Arr.ILI(i);
    if (p >= 1 && p <= qd::Dim.MaxPARAM) line_of[static_cast<std::size_t>(p)] = i;
  }
  const std::string stem(vdl::Used(qd::Pcr.File_Names[0]));
  bool ok = true;
  // Going down to 1 leaves solution 1 on the model after the last file, provided that rank is
  // filled and its file opens.
  for (int32_t j = files; j >= 1; --j) {
    // A rank no configuration filled has none to write.
    if (!Rank_Filled(j)) continue;
    const std::string name = stem + ".so" + std::to_string(j);
    if (!Write_File(pattern, j, name, x, line_of)) {
      // Only the first failure is named, which is the highest rank that failed; the remaining
      // files are still tried.
      if (ok && failed_file) *failed_file = name;
      ok = false;
    }
  }
  return ok;
}

}  // namespace qd::global_search
