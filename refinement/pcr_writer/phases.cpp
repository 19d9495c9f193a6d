// The first half of a phase block: separators and R-factors, name,
// commands with the magnetic-domain populations, flag lines of both
// layouts, distance and bond-valence lines, space-group line, symmetry
// block and time-reversal line; the atom lines of the nuclear, magnetic and
// modulated layouts with the shaped form-factor lines; the multiple-cell
// transformation. The per-pattern blocks and the closing blocks follow.
#include <algorithm>
#include <cstdlib>

#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::pcr_writer::detail {

namespace {

// The sign is dropped first, so both signed forms of a layout count as magnetic.
// Write_Symmetry_Block uses the answer to decide whether MagMat matrices follow an operator; a
// value outside these four gets none.
bool Is_Magnetic(int32_t jbt) {
  const int32_t a = std::abs(jbt);
  return a == Abs_Jbt_Magnetic || a == Abs_Jbt_User_Magnetic || a == Abs_Jbt_Crystal_Magnetic ||
         a == Abs_Jbt_Modulated;
}

const std::string Separator = "!" + std::string(79, '-');

// A command line with the populations of its magnetic domain written after
// its colon; k counts the domain lines met so far.
std::string Domain_Line(const Phase_Control& ph, const std::string& line, int32_t& k) {
  // The match ignores case. A line without MAGDOM or without a colon comes back as it was, and k
  // does not move, so k numbers only the lines that are rewritten and stays in step with the
  // entries of Dom_Pop.
  if (vdl::strings::Upper_Copy(line).find("MAGDOM") == std::string::npos) return line;
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return line;
  ++k;
  const Magnetic_Domain_Set& d = MagDom(ph.Dom_Set);
  // Both arrays start at zero, so a domain line numbered beyond Max_Domains still gets its
  // columns, filled with zeros. A chiral set has two populations on a line, and its last one is
  // the second; that is why the code cleared below is code[1] for a chiral set and code[0]
  // otherwise. With N_Dom 3 and no chirality, the third line keeps its population but gets code 0.
  std::array<float, 2> pop{}, code{};
  if (k >= 1 && k <= Max_Domains) {
    pop = d.Dom_Pop[static_cast<std::size_t>(k - 1)];
    code = d.Dom_Pop_Code[static_cast<std::size_t>(k - 1)];
  }
  // The population of the last domain follows from the others.
  if (k == d.N_Dom) code[d.Dom_Chiral ? 1 : 0] = 0.0f;
  // The marker is four characters wide in both cases, so lines with and without a twin end in the
  // same column.
  const char* marker = d.Dom_Twin ? "TWIN" : "    ";
  const std::vector<std::string> tail =
      d.Dom_Chiral
          ? records::Write_Formatted("(2f10.5,2f8.2,4x,a)", {pop[0], pop[1], code[0], code[1], marker})
          : records::Write_Formatted("(f10.5,f8.2,4x,a)", {pop[0], code[0], marker});
  // Text up to and including the colon is kept and the rest is replaced, so populations already on
  // the line are not written twice.
  return line.substr(0, colon + 1) + (tail.empty() ? std::string() : tail.front());
}

void Write_Commands(int32_t j) {
  const Phase_Control& ph = Phase(j);
  // Without commands the whole block is left out, including the COMMANDS and END COMMANDS lines
  // that would enclose it.
  if (ph.N_Commands <= 0) return;
  Line("COMMANDS");
  // MagDom is reached only with a set number from 1 to Max_Dom_Sets. A phase with another Dom_Set
  // has its command lines copied unchanged, MAGDOM lines included.
  const bool domains = ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets;
  // The counter lives outside the loop and goes to Domain_Line by reference, because domain lines
  // may have other commands between them.
  int32_t k = 0;
  for (int32_t c = 0; c < ph.N_Commands && c < Max_Commands; ++c) {
    const std::string& line = ph.Command_Lines[static_cast<std::size_t>(c)];
    Line(vdl::Used(domains ? Domain_Line(ph, line, k) : line));
  }
  Line("END COMMANDS");
}

void Write_Flag_Lines(int32_t j) {
  const Phase_Control& ph = Phase(j);
  // The single layout puts the fields of pattern 1 on the phase's own lines and returns. The other
  // layout keeps only phase fields there, then adds a row of contributions and two value lines for
  // a contributing pattern. A field added to one layout has to be placed separately in the other,
  // in the header text, the format and the item list, since items are matched to the format by
  // position alone.
  if (Now.Single) {
    const Phase_Pattern& pp = Phase_Pat(j, 1);
    Put("(a,a)", {"!Nat Dis Ang Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth       ATZ    Nvk Npr More"});
    Put("(3i4,3f4.1,5i4,f15.3,3i4)", {ph.Nat, ph.Dis, ph.Ang, pp.Pr1, pp.Pr2, pp.Pr3, ph.Jbt, pp.Irf, ph.Isy,
                                      ph.Str, ph.Furth, ph.ATZ, Nvk_Value(j), pp.Npr, ph.More});
    Line("!");
    // The extra line depends on the More value just written at the end of the line above, so the
    // flag and the presence of the line agree. The same holds in the other layout.
    if (ph.More != 0) {
      Put("(a,a)",
          {"!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains"});
      Put("(6i4,4f8.4,i5,3i7)", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pp.Brind, pp.RMua, pp.RMub,
                                 pp.RMuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, ph.N_Domains});
      Line("!");
    }
    return;
  }
  Line("!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
  Put("(7i4,f16.4,2i4)",
      {ph.Nat, ph.Dis, ph.Ang, ph.Jbt, ph.Isy, ph.Str, ph.Furth, ph.ATZ, Nvk_Value(j), ph.More});
  if (ph.More != 0) {
    Line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    Put("(6i4,i7)", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, ph.N_Domains});
  }
  Put("(a,i3,a)", {"!Contributions (0/1) of this phase to the", Dim.NPATT, " patterns"});
  std::vector<records::Item> contrib;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) contrib.emplace_back(Phase_Pat(j, p).Contrib);
  Put("(90i2)", contrib);
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    const Phase_Pattern& pp = Phase_Pat(j, p);
    // The zero in the contribution row already tells that this pattern has no lines here.
    // Write_Phase skips the profile blocks by the same test, and the two must stay alike.
    if (pp.Contrib == 0) continue;
    Put("(a,i3)", {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p});
    Put("(2i4,i5,2i7)", {Irf_Value(j, p), pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift});
    Put("(a,i3)", {"! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p});
    Put("(7f7.3)", {pp.Pr1, pp.Pr2, pp.Pr3, pp.Brind, pp.RMua, pp.RMub, pp.RMuc});
  }
  Line("!");
}

void Write_Distance_Lines(const Phase_Control& ph) {
  // Only Jdi 3 and 4 carry these lines. Jdi 2 and -2 belong to Write_Cell_Transformation, so a
  // phase gets one of the two blocks or neither.
  if (ph.Jdi != 3 && ph.Jdi != 4) return;
  Line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  Put("(2f12.4,8x,a3)", {ph.Max_Dst_Dist, ph.Max_Dst_Ang, Pad(ph.Bvs_Word, 3)});
  if (vdl::Used(ph.Bvs_Word) != "BVS") return;
  Line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  Put("(2(i8,4x),8x,f8.2)", {ph.N_Cations, ph.N_Anions, ph.Bvs_Tolerance});
  for (const auto* names : {&ph.Cation_Names, &ph.Anion_Names}) {
    // The address of the array tells which count applies, cations first and anions second. The
    // clamp keeps the loop inside the name arrays: a negative count gives no names and one above
    // Max_Ions stops there.
    const int32_t n = std::clamp(names == &ph.Cation_Names ? ph.N_Cations : ph.N_Anions, 0, Max_Ions);
    std::vector<records::Item> v;
    for (int32_t i = 0; i < n; ++i) v.emplace_back(Pad((*names)[static_cast<std::size_t>(i)], 4));
    Put("(16(a,1x))", v);
  }
  Line("!");
}

void Write_Space_Group_Line(const Phase_Control& ph) {
  // The order of the tests is a precedence. A Shubnikov phase writes its stored symmetry lines
  // whatever the other flags say, then Mag_Symm_Below wins over a Hall symbol, and the plain
  // symbol is what remains.
  if (ph.Shubnikov_Phase) {
    for (int32_t i = 0; i < ph.N_Sym_Lines && i < static_cast<int32_t>(ph.Sym_Lines.size()); ++i)
      Line(Pad(ph.Sym_Lines[static_cast<std::size_t>(i)],
               std::max(Sym_Line_Length, ph.Sym_Lines[static_cast<std::size_t>(i)].size())));
  } else if (ph.Mag_Symm_Below != 0) {
    Put("(a20,a)", {Pad(ph.Spg_Symbol, Spg_Symbol_Length), " Magnetic symmetry below"});
  } else if (ph.Spg_Input == 1) {
    Put("(a,a20)", {"HALL ", Pad(ph.Spg_Symbol, Spg_Symbol_Length)});
  } else {
    // This is the only branch that puts a comment line before the symbol. The text after the
    // symbol is part of the format, so the symbol is the single item passed.
    Line("!");
    const int32_t a = std::abs(ph.Jbt);
    Put(a == Abs_Jbt_Magnetic || a == Abs_Jbt_User_Magnetic
            ? "(a20,'     <--Space group symbol for hkl generation')"
            : "(a20,'     <--Space group symbol')",
        {Pad(ph.Spg_Symbol, Spg_Symbol_Length)});
  }
}

// The nine entries, row by row, of sign(v) times model rotation |v|, and
// the phase.
void Write_Model_Matrix(int32_t v, float phase) {
  // The index is one-based and its sign applies to the nine entries but not to the phase. For
  // example, v = -3 takes Model_Rotations[2] with its entries negated. A v of 0 or beyond 36 in
  // size gives nine zeros, still followed by the phase, so the number of lines does not depend on
  // the index.
  std::vector<records::Item> items;
  const int32_t n = std::abs(v);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int32_t e = n >= 1 && n <= 36
                            ? vdl::symmetry::Model_Rotations[static_cast<std::size_t>(n - 1)][r][c]
                            : 0;
      items.emplace_back(v < 0 ? -e : e);
    }
  items.emplace_back(phase);
  Put("(9i4,f12.6)", items);
}

void Write_Symmetry_Block(const Phase_Control& ph) {
  // Write_Space_Group_Line has already written the symmetry lines of a Shubnikov phase, and
  // repeating Sym_Lines here would put them in the file twice.
  if (ph.Isy == 0 || ph.Shubnikov_Phase) return;
  const int32_t a = std::abs(ph.Jbt);
  // The modulated test comes before Isy -2, so a modulated phase has the DepMat column even with
  // that Isy. In the Isy -2 form the MagMat field fills the Ireps column and N_Bas announces how
  // many indicators follow.
  if (a == Abs_Jbt_Modulated) {
    Line("!Nsym Cen Laue DepMat MagMat");
    Put("(5i4)", {ph.Nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat});
  } else if (ph.Isy == -2) {
    Line("! Nsym   Cen  Laue Ireps N_Bas");
    Put("(5i6)", {ph.Nsym, ph.Cen, ph.Laue, ph.MagMat, ph.N_Bas});
    Line("! Real(0)-Imaginary(1) indicator for Ci");
    std::vector<records::Item> v;
    for (int32_t i = 0; i < std::clamp(ph.N_Bas, 0, Max_Basis); ++i)
      v.emplace_back(ph.Ri_Indicator[static_cast<std::size_t>(i)]);
    Put("(12i3)", v);
  } else {
    Line("!Nsym Cen Laue MagMat");
    Put("(4i4)", {ph.Nsym, ph.Cen, ph.Laue, ph.MagMat});
  }
  // Isy other than 1 has its operators as text, which is copied between two comment lines. The
  // numeric matrices below are for Isy 1 only.
  if (ph.Isy != 1) {
    Line("!");
    for (int32_t i = 0; i < ph.N_Sym_Lines && i < static_cast<int32_t>(ph.Sym_Lines.size()); ++i)
      Line(vdl::Used(ph.Sym_Lines[static_cast<std::size_t>(i)]));
    Line("!");
    return;
  }
  if (ph.Nsym != 0) {
    Put("(a,a)", {"!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3"});
    if (ph.MagMat != 0) Line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    if (ph.DepMat != 0) Line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  }
  // Nsym may be larger than the stored operator list; the smaller of the two bounds the loop so
  // that no operator is read past the end.
  const int32_t nops = std::min<int32_t>(ph.Nsym, static_cast<int32_t>(ph.Spg.Operators.size()));
  for (int32_t k = 0; k < nops; ++k) {
    const auto& op = ph.Spg.Operators[static_cast<std::size_t>(k)];
    std::vector<records::Item> v;
    // A row of the rotation is followed by its own translation, twelve items in the order of
    // 3(3i4,f12.6), all on one line.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) v.emplace_back(op.Rotation[r][c]);
      v.emplace_back(op.Translation[r]);
    }
    Put("(3(3i4,f12.6))", v);
    // An operator past this bound still has its rotation line but no model matrices, because ko
    // indexes the rotation-number and phase tables.
    if (k >= Max_Operators) continue;
    const std::size_t ko = static_cast<std::size_t>(k);
    // Matrices are written directly under their operator, DepMat ones first and MagMat ones
    // second. The tables are indexed by matrix and then by operator. Clamping the counts makes a
    // negative one write nothing.
    if (a == Abs_Jbt_Modulated)
      for (int32_t m = 0; m < std::clamp(ph.DepMat, 0, Max_Mag_Matrices); ++m)
        Write_Model_Matrix(ph.Dep_Rot_Num[static_cast<std::size_t>(m)][ko],
                           ph.Dep_Phase[static_cast<std::size_t>(m)][ko]);
    if (Is_Magnetic(ph.Jbt))
      for (int32_t m = 0; m < std::clamp(ph.MagMat, 0, Max_Mag_Matrices); ++m)
        Write_Model_Matrix(ph.Mag_Rot_Num[static_cast<std::size_t>(m)][ko],
                           ph.Mag_Phase[static_cast<std::size_t>(m)][ko]);
  }
}

void Write_Time_Reversal(const Phase_Control& ph) {
  const int32_t a = std::abs(ph.Jbt);
  // The first two layouts match with either sign, while Jbt_Magnetic_Modes matches only as signed.
  // The line also needs Mag_Symm_Below 1, and the next test limits it to Isy 0 or to a Shubnikov
  // phase whose Isy is not 2.
  if (!((a == Abs_Jbt_Crystal_Magnetic || a == Abs_Jbt_Modulated || ph.Jbt == Jbt_Magnetic_Modes) &&
        ph.Mag_Symm_Below == 1))
    return;
  if (!(ph.Isy == 0 || (ph.Shubnikov_Phase && ph.Isy != 2))) return;
  Line("! Time Reversal Operations on Crystal Space Group");
  // There is one entry for an operator, plus one more when Cen is not 1. With Nsym 4 and Cen 2
  // that makes 5 entries, with Cen 1 it makes 4; Max_Time_Rev caps the count to stay inside
  // Time_Rev.
  const int32_t n = std::min(ph.Nsym + (ph.Cen != 1 ? 1 : 0), Max_Time_Rev);
  std::vector<records::Item> v;
  for (int32_t i = 0; i < n; ++i) v.emplace_back(ph.Time_Rev[static_cast<std::size_t>(i)]);
  Put("(25i3)", v);
}

// Slots 1-5 as written: a layered phase has its coordinate along the
// stacking axis in angstrom.
std::array<float, 5> Scaled_Position(const Phase_Control& ph, const Atom_Params& at) {
  // The scaling works on a copy, so the atom keeps its stored coordinate and writing twice gives
  // the same result. With Layer_Axis 3, z 0.25 and a third cell length of 12, the third value
  // becomes 3.0. Slots 4 and 5 pass unchanged, as do the codes, which the callers take from the
  // atom directly.
  std::array<float, 5> v{at.Value[0], at.Value[1], at.Value[2], at.Value[3], at.Value[4]};
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    const std::size_t i = static_cast<std::size_t>(ph.Layer_Axis - 1);
    v[i] *= ph.Cell.Cell_Lengths[i];
  }
  return v;
}

void Add_Slots(std::vector<records::Item>& v, const std::array<float, Atom_Slots>& a,
               std::initializer_list<int32_t> slots) {
  // Slot numbers are one-based and may come in any order, which Add_Range cannot do. They are not
  // checked here, so the lists passed must stay within 1 to Atom_Slots.
  for (int32_t k : slots) v.emplace_back(a[static_cast<std::size_t>(k - 1)]);
}

}  // namespace

void Add_Range(std::vector<records::Item>& v, const std::array<float, Atom_Slots>& a, int32_t first,
               int32_t last) {
  // Both ends are included and numbered from 1: first 13 and last 18 append six items from indices
  // 12 to 17. A range that runs past Atom_Slots is cut, giving fewer items than the format may
  // expect.
  for (int32_t k = first; k <= last && k <= Atom_Slots; ++k)
    v.emplace_back(a[static_cast<std::size_t>(k - 1)]);
}

void Write_Sash() {
  // Objects are matched to atoms only by the order of the calls, so SASH atoms must be written in
  // their stored order. The counter moves even when no object is left, and Write_Phase records it
  // as taken all the same.
  ++Sash_Count;
  if (Sash_Count > static_cast<int32_t>(Sash_Objects.size())) return;
  const Sash_Object& s = Sash_Objects[static_cast<std::size_t>(Sash_Count - 1)];
  std::vector<records::Item> v{Pad(s.Kind, 4), s.N_Terms};
  // Column by column, as the reader takes them.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) v.emplace_back(s.Frame[r][c]);
  Put("(a,i3,9f8.4)", v);
  // The header line has N_Terms as stored, while the terms themselves stop at 12 to stay inside
  // the list. A ylmp term has three numbers and a klj term two; any other kind leaves the header
  // line alone.
  const int32_t n = std::clamp(s.N_Terms, 0, 12);
  v.clear();
  const std::string kind(vdl::Used(s.Kind));
  for (int32_t t = 0; t < n; ++t) {
    const auto& g = s.Triples[static_cast<std::size_t>(t)];
    v.emplace_back(g[0]);
    v.emplace_back(g[1]);
    if (kind == "ylmp") v.emplace_back(g[2]);
  }
  if (kind == "ylmp")
    Put("(12(1x,3i3))", v);
  else if (kind == "klj")
    Put("(11(2x,2i3))", v);
}

void Put_Slots(const Atom_Params& at, int32_t first, int32_t last, std::string_view values, const char* tag,
               std::string_view codes) {
  // Values and codes go out as two records from the same slots, which keeps a code under its
  // parameter. When a tag is passed, the values format needs a final text field for it; a null tag
  // adds no item.
  std::vector<records::Item> v;
  Add_Range(v, at.Value, first, last);
  if (tag) v.emplace_back(tag);
  Put(values, v);
  v.clear();
  Add_Range(v, at.Code, first, last);
  Put(codes, v);
}

void Write_Shaped_Form_Factor(const Atom_Params& at, int32_t nt) {
  // As the reader takes them: the form-factor lines for N_t 4, 5, -4 and -5,
  // the betas after them for N_t 5 only.
  if (std::abs(nt) != 4 && std::abs(nt) != 5) return;
  Line("! Form-factor refinable parameters");
  // Two groups of seven slots, 19 to 25 and 26 to 32, each give a line of values and a line of
  // codes through the slash in the format.
  for (int32_t k : {19, 26}) {
    std::vector<records::Item> v;
    Add_Range(v, at.Value, k, k + 6);
    Add_Range(v, at.Code, k, k + 6);
    Put("(7f10.4/7f10.2)", v);
  }
  // The SASH object stands between the form-factor lines and the betas, so this call cannot move
  // below the block for N_t 5.
  if (Pad(at.Atom_Type, Atom_Type_Length) == "SASH") Write_Sash();
  if (nt == 5) {
    std::vector<records::Item> v;
    Add_Range(v, at.Value, 13, 18);
    v.emplace_back(" <- Betas 11,22,33,12,13,21");
    Add_Range(v, at.Code, 13, 18);
    Put("(4x,5f9.5,f10.5,a/4x,5f9.2,f10.2)", v);
  }
}

namespace {

void Write_Nuclear_Atoms(const Phase_Control& ph, int32_t first) {
  Put("(a,a)", {"!Atom   Typ       X        Y        Z     Biso", "       Occ     In Fin N_t Spc /Codes"});
  // Atom_Level only adds a header line. Whether an atom really has betas is decided by its own N_t
  // further down.
  if (ph.Atom_Level != 0)
    Put("(a,a)", {"!    beta11   beta22   beta33   beta12", "   beta13   beta23  /Codes"});
  for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a) {
    const Atom_Params& at = Atom(a);
    const std::array<float, 5> x = Scaled_Position(ph, at);
    std::vector<records::Item> v{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length)};
    for (float f : x) v.emplace_back(f);
    v.insert(v.end(), {at.In, at.Fin, at.N_t, at.Spc, std::string(vdl::Used(at.Atom_Info))});
    Add_Range(v, at.Code, 1, 5);
    Put("(a,1x,a,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)", v);
    // The reader takes beta lines for N_t 2 only, not -2.
    const int32_t nt = at.N_t;
    // Write_Shaped_Form_Factor returns at once for N_t 2 and writes the betas of N_t 5 itself, so
    // no atom has them twice.
    if (nt == 2) {
      v.clear();
      Add_Range(v, at.Value, 13, 18);
      Add_Range(v, at.Code, 13, 18);
      Put("(4x,5f9.5,f10.5/4x,5f9.2,f10.2)", v);
    }
    Write_Shaped_Form_Factor(at, at.N_t);
  }
}

void Write_Magnetic_Atoms(const Phase_Control& ph, int32_t first) {
  const std::string start = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  // These branches change the headings only; the atom loop below writes the same slots in the same
  // format for all of them. The narrower tests, Isy -2 and Hel 2, must come before the plain test
  // on the same Jbt, or they would not be reached.
  if (ph.Jbt == Jbt_Magnetic && ph.Isy == -2) {
    Line(start + "   Biso    Occ      C1      C2      C3");
    Line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (ph.Jbt == Jbt_Magnetic) {
    Line(start + "   Biso    Occ      Rx      Ry      Rz");
    Line("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
  } else if (ph.Jbt == Jbt_Magnetic_Spherical && ph.Hel == 2) {
    Line(start + "   Biso    Occ      Mr       Mi     Chi");
    Line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else if (ph.Jbt == Jbt_Magnetic_Spherical) {
    Line(start + "   Biso    Occ      Rm      Rphi  Rtheta");
    Line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else {
    Line(start + "   Biso    Occ      Mom     Phic   Phase");
    Line("!   Phi & Theta  of Cone-axis + unused params");
  }
  for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a) {
    const Atom_Params& at = Atom(a);
    const std::array<float, 5> x = Scaled_Position(ph, at);
    std::vector<records::Item> v{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length),
                                 at.Mag, at.Vek};
    for (float f : x) v.emplace_back(f);
    Add_Range(v, at.Value, 6, 8);
    v.emplace_back(std::string(vdl::Used(at.Atom_Info)));
    Add_Range(v, at.Code, 1, 8);
    // Slot 12 is taken last because its column, MagPh, stands after the betas of slots 13 to 15.
    // The codes follow the same order. An atom takes four records: slots 1 to 8 with their codes,
    // then these seven with theirs.
    Add_Slots(v, at.Value, {9, 10, 11, 13, 14, 15, 12});
    Add_Slots(v, at.Code, {9, 10, 11, 13, 14, 15, 12});
    // Moments and betas with six decimals: three, as the layout once had,
    // lose what a refinement gave them, and the file no longer refines
    // from where it was.
    Put("(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f10.6,2x,a/tr18,4f8.2,f9.2,3f10.2/tr2,6f10.6,f9.5/tr2,6f10.2,f9.2)",
        v);
  }
}

void Write_Modulated_Atoms(const Phase_Control& ph, int32_t first) {
  Put("(a,a,a/a)", {"!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type",
                    " Nki", "!Line below:Codes"});
  // The sign of Jbt picks spherical or Cartesian headings for the moment; the lines written for
  // the atoms do not change with it.
  if (ph.Jbt < 0)
    Put("(a,a,a/a)", {"!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh",
                      "  Dep  Dvek", "!Line below:Codes"});
  else
    Put("(a,a,a/a)", {"!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh",
                      "  Dep  Dvek", "!Line below:Codes "});
  Put("(a,a)", {"!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes"});
  for (int32_t a = first; a < first + ph.Nat && a <= Max_Atoms; ++a) {
    const Atom_Params& at = Atom(a);
    std::vector<records::Item> v{Pad(at.Atom_Label, Label_Length), Pad(at.Atom_Type, Atom_Type_Length),
                                 at.Mag, at.Vek};
    Add_Range(v, at.Value, 1, 5);
    v.insert(v.end(), {at.N_t, at.Nki, std::string(vdl::Used(at.Atom_Info))});
    Put("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)", v);
    v.clear();
    Add_Range(v, at.Code, 1, 5);
    Put("(22x,5f10.2)", v);
    // The lines of each N_t as the reader takes them, and the modulation
    // lines after them whatever N_t is.
    if (at.N_t == 4 || at.N_t == 5) {
      // N_t 5 passes both this test and the next, giving form factors and then betas. N_t 0 has no
      // lines here, and a value outside 0, 2, 4 and 5, including -4, has the magnetic parameters
      // of slots 6 to 12.
      Put_Slots(at, 19, 25, "(7f10.5,a)", " <-FormFactor", "(7f10.2)");
      Put_Slots(at, 26, 32, "(7f10.5,a)", " <-FormFactor", "(7f10.2)");
    }
    if (at.N_t == 2 || at.N_t == 5) Put_Slots(at, 13, 18, "(6f10.5,a)", " <-Betas", "(6f10.2)");
    if (at.N_t != 0 && at.N_t != 2 && at.N_t != 4 && at.N_t != 5)
      Put_Slots(at, 6, 12, "(7f10.5,a)", " <-MagPar", "(7f10.2)");
    for (int32_t d = 1; d <= std::clamp(at.Nki, 0, 8); ++d) {
      // Set d takes seven slots from 7d + 12: set 1 has 19 to 25, set 2 has 26 to 32 and set 8
      // ends at 74. Dep and Dvek for the set are indexed from zero.
      const int32_t k = 7 * d + 12;
      v.clear();
      Add_Range(v, at.Value, k, k + 6);
      v.insert(v.end(), {at.Dep[static_cast<std::size_t>(d - 1)], at.Dvek[static_cast<std::size_t>(d - 1)],
                         " <-DepPar"});
      Put("(7f10.5,2i5,a)", v);
      v.clear();
      Add_Range(v, at.Code, k, k + 6);
      Put("(7f10.2)", v);
    }
  }
}

void Write_Cell_Transformation(const Phase_Control& ph) {
  // The sign of Jdi changes only the heading that states the convention; the matrix is written row
  // by row as stored, with one origin component ending a row.
  if (ph.Nat == 0 || std::abs(ph.Jdi) != 2) return;
  Line("! Multiple Cell Transformation (origin in old cell)");
  Line(ph.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                   : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  for (std::size_t r = 0; r < 3; ++r) {
    const auto& m = ph.Cell_Transf_Matrix[r];
    Put("(3f6.1,f9.4)", {m[0], m[1], m[2], ph.Cell_Transf_Origin[r]});
  }
}

}  // namespace

void Write_Phase(int32_t j) {
  // Phase 1 clears the state shared by the whole file, so phases must be written in ascending
  // order from 1. Starting at a later phase would go on counting from an earlier run. The two
  // counts below are read after this reset.
  if (j == 1) {
    Sash_Count = Ff_Count = 0;
    Rigid_Body_Angles = false;
    Phase_Records_Taken.clear();
  }
  const int32_t ff_before = Ff_Count, sash_before = Sash_Count;
  const Phase_Control& ph = Phase(j);
  Line(Separator);
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    const Phase_Pattern& pp = Phase_Pat(j, p);
    // These lines are comments in the file and report the agreement only for patterns that are
    // flagged and that the phase contributes to.
    if (Pcr_Pat(p).Pattern_Flag != 0 && pp.Contrib != 0)
      Put("(a,i3,a,i3,a,f8.2)",
          {"!  Data for PHASE number: ", j, "  ==> Current R_Bragg for Pattern#", p, ": ", pp.R_Bragg});
  }
  Line(Separator);
  Line(vdl::Used(ph.Phase_Name));
  Line("!");
  Write_Commands(j);
  Write_Flag_Lines(j);
  Write_Distance_Lines(ph);
  Write_Space_Group_Line(ph);
  Write_Symmetry_Block(ph);
  Write_Time_Reversal(ph);
  if (ph.Nat != 0) {
    const int32_t first = First_Atom(j);
    // The switch uses Jbt with its sign, so signed variants have labels of their own, and a value
    // not listed falls to the magnetic layout. The mode blocks come after the atoms and depend on
    // the absolute value.
    switch (ph.Jbt) {
      case Jbt_Crystal:
      case Jbt_Fixed_Scale:
      case Jbt_Fixed_Scale_F2:
      case Jbt_Structural_Modes: Write_Nuclear_Atoms(ph, first); break;
      case Jbt_Rigid_Body:
      case Jbt_Rigid_Body_Negative: Write_Atom_Blocks(j, first); break;
      case Jbt_Crystal_Magnetic:
      case Jbt_Crystal_Magnetic_Spherical:
      case Jbt_Magnetic_Modes: Write_FormFactor_Blocks(j, first); break;
      case Jbt_Modulated:
      case Jbt_Modulated_Spherical: Write_Modulated_Atoms(ph, first); break;
      default: Write_Magnetic_Atoms(ph, first); break;
    }
    if (std::abs(ph.Jbt) == Abs_Jbt_Modes) Write_Mode_Blocks(j);
  } else if (ph.Shubnikov_Phase && ph.Isy != 0) {
    // The reader ends the magnetic-group block at the atom header, which
    // a phase without atoms still needs.
    Write_FormFactor_Blocks(j, First_Atom(j));
  }
  Write_Cell_Transformation(ph);
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (Phase_Pat(j, p).Contrib == 0) continue;
    Write_Profile_Blocks(j, p);
    Write_Microstructure_Blocks(j, p);
    Write_Pattern_Closing(j, p);
  }
  Write_Phase_Closing(j);
  // The entry holds, for form factors and then for SASH objects, the count before this phase and
  // how many it took. If phase 1 took two SASH objects and phase 2 takes one, the last two numbers
  // of phase 2 are 2 and 1.
  Phase_Records_Taken.push_back({ff_before, Ff_Count - ff_before, sash_before, Sash_Count - sash_before});
}

}  // namespace qd::pcr_writer::detail
