// Decoding of the refinement codes and their automatic numbering.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/codes/code_form.hpp"
#include "qd/codes/codes.hpp"
#include "qd/codes/slots.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace qd::codes {

namespace {

using vdl::strings::FindFMT_Error;
using vdl::strings::FindFMT_Message;

// Running state of one decoding call.
struct Decoding {
  // Starts at 0, or at the caller's running maximum in Decode_Phase_Atom_Codes, and only rises: a
  // number that a helix constraint later takes off a slot still counts here.
  int32_t nmax = 0;
  bool failed = false;  // a bad code was met by this call
};

// Overwrites both message lines, so after several bad codes the last one met is the one reported.
// That can happen because a bad atom code ends only its own phase's atoms.
void Report_Bad_Code(float code) {
  FindFMT_Error = 100;
  FindFMT_Message.count = 2;
  FindFMT_Message.lines = {};
  FindFMT_Message.lines[0] = "                        Error in a code: " +
                             records::Write_Formatted("(f12.2)", {code}).front();
  FindFMT_Message.lines[1] = "    The maximum number of parameters is: " +
                             records::Write_Formatted("(i4)", {Dim.MaxPARAM}).front();
}

// The starting-value entry of parameter n, or null when VALX is not allocated or n lies outside
// its bounds. Callers test the pointer, so decoding also works without the array.
float* Valx(int32_t n) {
  if (!Arr.VALX.Allocated()) return nullptr;
  if (n < Arr.VALX.Lower[0] || n >= Arr.VALX.Lower[0] + Arr.VALX.Extent[0]) return nullptr;
  return &Arr.VALX(n);
}

// One slot: the code becomes its signed multiplier, the number slot its
// parameter number. False (slot untouched) for a number beyond MaxPARAM.
bool Decode_Slot(float value, float& code, int32_t& number, Decoding& d) {
  // The split assumes a packed code. Run on a slot that is already decoded, it would find a
  // multiplier below 10, take the number as 0 and wipe the stored one, so codes must be packed
  // again before another decoding.
  const Code_Parts parts = Split_Code(code);
  if (parts.Number > Dim.MaxPARAM) {
    Report_Bad_Code(code);
    d.failed = true;
    return false;
  }
  d.nmax = std::max(d.nmax, parts.Number);
  code = parts.Multiplier;
  number = parts.Number;
  // Of the slots sharing a number, the first with a positive multiplier supplies the starting
  // value. An entry within 1e-6 of zero counts as unset, so a first value of 0 gives way to a
  // later slot's.
  if (float* v = Valx(parts.Number); v && std::fabs(*v) <= 1.0e-6f && parts.Multiplier > 0.0f) *v = value;
  return true;
}

constexpr float Degree = 3.14159265358979323846f / 180.0f;

void Helix_Warning(int32_t a, const char* why) {
  Print_Message("W A R N I N G: helix constraint not applied to atom " + Atom(a).Atom_Label + ": " + why);
}

// Keeps the real and the imaginary parts of a helical moment perpendicular.
void Helix_Constraint(int32_t j, int32_t a, float c1, float c2, float c3) {
  // Works on decoded numbers, so it has to follow Decode_Slot for the whole atom. The dependent
  // component is computed from the others and loses its code and number, since a shift of its own
  // would break the right angle.
  auto v = [a](int32_t k) -> float& { return Atom_Value(a, k); };
  if (Phase(j).Jbt == Jbt_Magnetic && Atom_Param_No(a, At_Rz) != 0) {
    // Setting the scalar product of the two parts to zero in the oblique cell axes and collecting
    // the terms in Iz leaves this factor, where c1, c2, c3 are the cosines of alpha, beta, gamma.
    const float divisor = v(At_Rz) + c2 * v(At_Rx) + c1 * v(At_Ry);
    if (divisor == 0.0f) {
      Helix_Warning(a, "zero divisor");
      return;
    }
    v(At_Iz) = -(v(At_Rx) * v(At_Ix) + v(At_Ry) * v(At_Iy) +
                 c3 * (v(At_Rx) * v(At_Iy) + v(At_Ry) * v(At_Ix)) +
                 v(At_Rz) * (c2 * v(At_Ix) + c1 * v(At_Iy))) /
               divisor;
    Atom_Code(a, At_Iz) = 0.0f;
    Atom_Param_No(a, At_Iz) = 0;
  } else if (Phase(j).Jbt == Jbt_Magnetic_Spherical && Atom_Param_No(a, At_Rphi) != 0) {
    // Polar angles more than 90 degrees apart admit no azimuth that makes the parts perpendicular,
    // so the imaginary part is placed 90 degrees further along the same meridian.
    if (std::fabs(v(At_Rtheta) - v(At_Itheta)) > 90.0f) {
      v(At_Itheta) = v(At_Rtheta) + 90.0f;
      v(At_Iphi) = v(At_Rphi);
    } else {
      const float s8 = std::sin(v(At_Rtheta) * Degree), s11 = std::sin(v(At_Itheta) * Degree);
      if (s8 == 0.0f || s11 == 0.0f) {
        Helix_Warning(a, "zero divisor");
        return;
      }
      // Perpendicular directions satisfy cos(dphi) = -cot(Rtheta) cot(Itheta). For 60 and 45
      // degrees this is -0.577, so Iphi = Rphi + 125.3. For 30 and 45 degrees it is -1.73, which
      // has no solution: the atom keeps its values and codes and a warning is printed.
      const float arg = -(std::cos(v(At_Rtheta) * Degree) / s8) * (std::cos(v(At_Itheta) * Degree) / s11);
      if (!(arg >= -1.0f && arg <= 1.0f)) {
        Helix_Warning(a, "arccos argument outside [-1, 1]");
        return;
      }
      v(At_Iphi) = v(At_Rphi) + std::acos(arg) / Degree;
    }
    Atom_Code(a, At_Iphi) = 0.0f;
    Atom_Param_No(a, At_Iphi) = 0;
  }
}

bool Profile_Matching(int32_t j) {
  const int32_t t = std::abs(Phase(j).Jbt);
  return t == Abs_Jbt_Fixed_Scale || t == Abs_Jbt_Variable_Scale;
}

// The atom family of phase j. False after a bad code (the rest of the
// phase's atoms is then skipped).
bool Decode_Atoms(int32_t j, int32_t nat, int32_t first, bool clear, Decoding& d) {
  Phase_Control& ph = Phase(j);
  float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
  if (ph.Hel == 1) {
    // The angles come from pattern 1 whatever pattern is being refined, as atom parameters are not
    // kept per pattern.
    const auto& cell = Phase_Pat(j, 1).Cell_Constants;
    c1 = std::cos(cell[3] * Degree);
    c2 = std::cos(cell[4] * Degree);
    c3 = std::cos(cell[5] * Degree);
  }
  // The level is rebuilt from zero and only raised, so the highest level that an atom or the phase
  // type asks for wins, whatever the atom order.
  ph.Atom_Level = 0;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = first + i;
    if (a < 1 || a > Max_Atoms) break;
    Atom_Params& at = Atom(a);
    if (at.N_t == 2 || at.N_t == 3) ph.Atom_Level = std::max(ph.Atom_Level, 1);
    if (at.N_t == 4 || at.N_t == 5) ph.Atom_Level = std::max(ph.Atom_Level, 3);
    for (int32_t k = 1; k <= Atom_Slots; ++k) {
      // Clearing before the decoding also resets the parameter number, because a code of 0 splits
      // into number 0.
      if (clear) Atom_Code(a, k) = 0.0f;
      if (!Decode_Slot(Atom_Value(a, k), Atom_Code(a, k), Atom_Param_No(a, k), d)) return false;
      if (k >= 9 && k <= 11 && std::fabs(Atom_Value(a, k)) >= 1.0e-9f && ph.Jbt != Jbt_Rigid_Body)
        ph.Atom_Level = std::max(ph.Atom_Level, 2);
    }
    if (ph.Hel == 1) Helix_Constraint(j, a, c1, c2, c3);
  }
  if (std::abs(ph.Jbt) == Abs_Jbt_Rigid_Body) ph.Atom_Level = std::max(ph.Atom_Level, 1);
  return true;
}

// Steps common to every full decoding: Phase_Off, then the phases and the
// patterns. Stops at the first bad code outside the atom family.
void Decode_Families(Decoding& d) {
  const int32_t npatt = std::min(Dim.NPATT, Max_Patterns);
  const int32_t nphase = std::min(Pcr.NPHASE, Max_Phases);
  for (int32_t j = 1; j <= nphase; ++j) {
    bool on = false;
    // The flags add up to 2 when the phase contributes (1) to a pattern that is switched on (1).
    // Phase_Off has to be settled for each phase before the next loop, which uses it to clear
    // codes.
    for (int32_t p = 1; p <= npatt; ++p)
      if (int64_t{Phase_Pat(j, p).Contrib} + Pcr_Pat(p).Pattern_Flag == 2) on = true;
    Phase(j).Phase_Off = !on;
  }
  for (int32_t j = 1; j <= nphase; ++j) {
    Phase_Control& ph = Phase(j);
    // The result is dropped on purpose of the flow here: d.failed keeps the failure while the
    // other families are still decoded.
    if (!Profile_Matching(j)) Decode_Atoms(j, ph.Nat, First_Atom(j) - 1, ph.Phase_Off, d);
    for (int32_t r = 0; r < std::min(ph.Nvk, Max_Kvectors); ++r)
      for (int q = 0; q < 3; ++q) {
        if (ph.Phase_Off) ph.Prop_Vector_Codes[r][q] = 0.0f;
        if (!Decode_Slot(ph.Prop_Vectors[r][q], ph.Prop_Vector_Codes[r][q], ph.Prop_Vector_Param_No[r][q], d))
          return;
      }
    if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
      Magnetic_Domain_Set& set = MagDom(ph.Dom_Set);
      const int32_t nd = std::clamp(set.N_Dom, 0, Max_Domains);
      int pops = 1;
      if (nd > 0) {
        // The code of the last population is cleared before decoding, so it gets no number of its
        // own: entry [nd-1][1] with two populations per domain, [nd-1][0] with one. In the second
        // case the unused second column is cleared too and not decoded.
        if (set.Dom_Chiral) {
          set.Dom_Pop_Code[nd - 1][1] = 0.0f;
          pops = 2;
        } else {
          for (int32_t e = 0; e < nd; ++e) set.Dom_Pop_Code[e][1] = 0.0f;
          set.Dom_Pop_Code[nd - 1][0] = 0.0f;
        }
      }
      for (int32_t e = 0; e < nd; ++e)
        for (int c = 0; c < pops; ++c)
          if (!Decode_Slot(set.Dom_Pop[e][c], set.Dom_Pop_Code[e][c], set.Dom_Pop_Param[e][c], d)) return;
    }
  }
  for (int32_t p = 1; p <= npatt; ++p) {
    const bool excluded = Pcr_Pat(p).Pattern_Flag == 0;
    for (int32_t j = 1; j <= nphase; ++j)
      for (int32_t k = 1; k <= Phase_Slots; ++k) {
        if (excluded) Phase_Code(j, k, p) = 0.0f;
        if (!Decode_Slot(Phase_Value(j, k, p), Phase_Code(j, k, p), Phase_Param_No(j, k, p), d)) return;
      }
    for (int32_t k = 1; k <= Pattern_Slots; ++k) {
      if (excluded) Pattern_Code(k, p) = 0.0f;
      if (!Decode_Slot(Pattern_Value(k, p), Pattern_Code(k, p), Pattern_Param_No(k, p), d)) return;
    }
  }
}

}  // namespace

void Decode_Refinement_Codes() {
  // Must be read before the flag check below, which may switch Aut on. A run that came in with
  // neither Aut nor parameters gets both put back at the end, even if the numbering ran in
  // between.
  const bool quiet = !Pcr.Aut && Pcr.NREFPAR == 0;
  const int32_t npatt = std::min(Dim.NPATT, Max_Patterns);
  if (npatt >= 1) {
    // The flags are read as integers: their sum is taken in 64 bits.
    int64_t refined = 0;
    for (int32_t p = 1; p <= npatt; ++p) refined += Pcr_Pat(p).Pattern_Flag;
    if (refined < npatt) Pcr.Aut = true;
  }
  Decoding d;
  Decode_Families(d);
  // Set even after a bad code, since slots handled before the stop already hold multipliers.
  Pcr.Codes_Decoded = true;
  // An error code left by an earlier reader is not this call's concern.
  if (d.failed) return;
  if (Pcr.Aut) Auto_Number_Codes(d.nmax);
  if (Pcr.NREFPAR > Dim.MaxPARAM) {
    // The automatic numbering went past the room of the run.
    FindFMT_Error = 100;
    FindFMT_Message.count = 2;
    FindFMT_Message.lines = {};
    FindFMT_Message.lines[0] = " The codes number " + std::to_string(Pcr.NREFPAR) +
                               " refined parameters, more than MaxPARAM (" + std::to_string(Dim.MaxPARAM) +
                               ")";
    FindFMT_Message.lines[1] = " Refine fewer parameters, or raise MaxPARAM in quandrel.dim";
    return;
  }
  if (quiet) {
    Pcr.NREFPAR = 0;
    Pcr.Aut = false;
  }
}

void Decode_All_Codes(int32_t& nmax) {
  Decoding d;
  Decode_Families(d);
  // Replaces the caller's value instead of raising it. After a bad code it covers just the slots
  // reached.
  nmax = d.nmax;
}

void Decode_Phase_Atom_Codes(int32_t j, int32_t nat, int32_t first, int32_t& nmax, bool clear) {
  if (j < 1 || j > Max_Phases || Profile_Matching(j)) return;
  Decoding d;
  // Seeding with the caller's maximum lets successive calls for several phases accumulate one
  // highest number.
  d.nmax = nmax;
  Decode_Atoms(j, nat, first, clear, d);
  nmax = d.nmax;
}

void Auto_Number_Codes(int32_t nmax) {
  nmax = std::max(nmax, 0);
  // Numbers in use up to nmax, and the free ones below it in ascending order.
  std::vector<bool> used(static_cast<std::size_t>(nmax) + 1, false);
  // Use is taken from the slots themselves, so a number dropped by a helix constraint shows up as
  // free.
  For_Each_Code_Slot([&](const Code_Slot& s) {
    if (*s.number >= 1 && *s.number <= nmax) used[static_cast<std::size_t>(*s.number)] = true;
  });
  std::vector<int32_t> free_numbers;
  int32_t in_use = 0;
  for (int32_t n = 1; n <= nmax; ++n) {
    if (used[static_cast<std::size_t>(n)])
      ++in_use;
    else
      free_numbers.push_back(n);
  }
  std::size_t next = 0;
  int32_t top = nmax;
  int32_t fresh = 0;
  For_Each_Code_Slot([&](const Code_Slot& s) {
    if (!(std::fabs(*s.code) > 0.001f) || *s.number != 0) return;
    // A bare code above 1.001 in magnitude loses 1 from it: 1.5 becomes 0.5 and -1.5 becomes -0.5,
    // while 1.0 stays.
    if (std::fabs(*s.code) > 1.001f) *s.code = *s.code < 0.0f ? *s.code + 1.0f : *s.code - 1.0f;
    *s.number = next < free_numbers.size() ? free_numbers[next++] : ++top;
    if (float* v = Valx(*s.number)) *v = *s.value;
    ++fresh;
  });
  // With every gap filled, the numbers already run from 1 to top. For nmax 5 with 1, 2, 5 in use,
  // three bare codes take 3, 4 and 6, and NREFPAR is 6.
  if (next >= free_numbers.size()) {
    Pcr.NREFPAR = top;
    return;
  }
  Pcr.NREFPAR = in_use + fresh;
  // Compaction: the highest numbers move down into the free ones left.
  const int32_t passes = nmax - in_use - fresh;
  // With 1, 4, 6 in use and no bare codes, 2, 3, 5 are free and three passes run: 6 becomes 2, 5
  // is found unused, 4 becomes 3, leaving 1 to 3.
  int32_t q = nmax;
  for (int32_t pass = 0; pass < passes && next < free_numbers.size(); ++pass, --q) {
    const int32_t g = free_numbers[next];
    bool changed = false;
    For_Each_Code_Slot([&](const Code_Slot& s) {
      if (*s.number != q) return;
      *s.number = g;
      // The starting value moves along with the number. Among slots sharing it, the last one
      // visited with a positive multiplier decides.
      if (*s.code > 0.0f)
        if (float* v = Valx(g)) *v = *s.value;
      changed = true;
    });
    // A gap is used up only when some slot moved into it; if q was itself unused, the same gap
    // waits for the next lower number.
    if (changed) ++next;
  }
}

}  // namespace qd::codes
