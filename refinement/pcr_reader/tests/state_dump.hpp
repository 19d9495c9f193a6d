/*
 * Walks the global run state and appends its fields to one list of lines: the run-wide settings,
 * then each pattern, then each phase with its part for every pattern and its atoms. Dump collects
 * the lines and turns each kind of value into text, with Num as the single format for floats.
 * Nothing in the state is changed, and the loops rely on the counts stored there, so a reading has
 * to come first. Names, order and number format are all part of the compared text: changing one of
 * them means renewing the committed dumps.
 */
#pragma once
// The state that a reading fills, as text: one "name = value" line per
// field, non-zero slots of the parameter vectors only, so that a reading can
// be compared with a committed dump.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"

namespace fixture {

inline std::string Num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.7g", static_cast<double>(v));
  return b;
}

// Lines stay in the order of the calls. The overloads for numbers and flags all end in the one for
// text, so the form of a line is set in one place.
struct Dump {
  std::vector<std::string> lines;
  void Add(const std::string& name, const std::string& value) { lines.push_back(name + " = " + value); }
  void Add(const std::string& name, float v) { Add(name, Num(v)); }
  void Add(const std::string& name, int v) { Add(name, std::to_string(v)); }
  // A bare string literal as value would choose this overload, because a pointer converts to bool
  // before it converts to std::string, and would print T. Text must therefore be passed as a
  // std::string.
  void Add(const std::string& name, bool v) { Add(name, std::string(v ? "T" : "F")); }
  // Calls get with slot numbers from 1 to n and prints the same number in the name: 0.5 in slot 98
  // gives "name(98) = 0.5". A slot that is absent from the dump counts as zero.
  template <typename Get>
  void Slots(const std::string& name, int n, Get get) {
    for (int k = 1; k <= n; ++k) {
      const float v = get(k);
      // Residues below 1e-12 (the metric terms of right angles) count as zero.
      if (std::abs(v) > 1.0e-12f) Add(name + "(" + std::to_string(k) + ")", v);
    }
  }
};

// Patterns, phases, atoms and slots are numbered from 1 through their accessors, while the vectors
// read directly count from 0; hence the loops from 1 and the k - 1 further down.
inline std::vector<std::string> Dump_State() {
  using namespace qd;
  Dump d;
  d.Add("Title", Pcr.Pcr_Title);
  d.Add("Chi2_Read", Pcr.Chi2_Read);
  d.Add("Single_Pattern_Layout", Pcr.Single_Pattern_Layout);
  d.Add("NPATT", Dim.NPATT);
  d.Add("NPHASE", Pcr.NPHASE);
  // Names and values are paired by position alone, here and in the other grouped lines, so a field
  // added to one side must be added at the same place on the other.
  d.Add("IDUM IASG NRELL ICRYG", std::to_string(Pcr.IDUM) + " " + std::to_string(Pcr.IASG) + " " +
                                     std::to_string(Pcr.NRELL) + " " + std::to_string(Pcr.ICRYG));
  d.Add("MAT NXT NLIN JCIL JSY ISHOR", std::to_string(Pcr.MAT) + " " + std::to_string(Pcr.NXT) + " " +
                                           std::to_string(Pcr.NLIN) + " " + std::to_string(Pcr.JCIL) + " " +
                                           std::to_string(Pcr.JSY) + " " + std::to_string(Pcr.ISHOR));
  // The first flag is wrapped in std::string so that + joins text; two plain literals cannot be
  // added.
  d.Add("Opt Aut", std::string(Pcr.Opt ? "T" : "F") + " " + (Pcr.Aut ? "T" : "F"));
  d.Add("NCY", Pcr.NCY);
  d.Add("Eps R_at R_an R_pr R_gl",
        Num(Pcr.Eps) + " " + Num(Pcr.R_at) + " " + Num(Pcr.R_an) + " " + Num(Pcr.R_pr) + " " + Num(Pcr.R_gl));
  d.Add("NREFPAR", Pcr.NREFPAR);
  d.Add("Plot_Pattern", Pcr.Plot_Pattern);
  d.Add("Restraints Domains Irf4", std::string(Pcr.Restraints_Present ? "T" : "F") + " " +
                                       (Pcr.Domains_Present ? "T" : "F") + " " +
                                       std::to_string(Pcr.Irf4_Present));
  d.Add("Job code", Pcr.File_Names[0]);
  for (int ip = 1; ip <= Dim.NPATT; ++ip) {
    const std::string p = "Pattern " + std::to_string(ip) + ": ";
    const Pcr_Pattern& c = Pcr_Pat(ip);
    // Element 0 of File_Names is the job code, so the file of pattern ip is at index ip without a
    // shift.
    d.Add(p + "data file", Pcr.File_Names[static_cast<std::size_t>(ip)] + c.Data_Ext);
    // The words in the name differ from the field names: Npr is NPROF and Uni is IXUNIT, for
    // example.
    d.Add(p + "Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
          std::to_string(c.JOBTYP) + " " + std::to_string(c.NPROF) + " " + std::to_string(c.NBCKGD) + " " +
              std::to_string(c.NEXCRG) + " " + std::to_string(c.NSCAT) + " " + std::to_string(c.NORI) + " " +
              std::to_string(c.IWGT) + " " + std::to_string(c.ILOR) + " " + std::to_string(c.IRESO) + " " +
              std::to_string(c.ISTEP) + " " + std::to_string(c.IXUNIT) + " " + std::to_string(c.ICORR) + " " +
              std::to_string(c.Anm) + " " + (c.Int_Flag ? "T" : "F"));
    d.Add(p + "Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
          std::to_string(c.IOT) + " " + std::to_string(c.IPL) + " " + std::to_string(c.IPC) + " " +
              std::to_string(c.LST1) + " " + std::to_string(c.LST2) + " " + std::to_string(c.LST3) + " " +
              std::to_string(c.PL_PRF) + " " + std::to_string(c.INSTR) + " " + std::to_string(c.JLKH) + " " +
              std::to_string(c.JFOU) + " " + std::to_string(c.IANALY));
    d.Add(p + "flag weight Nba_Sign displacement",
          std::to_string(c.Pattern_Flag) + " " + Num(c.Pattern_Weight) + " " + std::to_string(c.Nba_Sign) +
              " " + (c.Perp_Displacement ? "T" : "F"));
    // The dash tells a line that was not given from one that was given but is empty.
    d.Add(p + "VARY", c.Vary_Given ? c.Vary_Line : std::string("-"));
    d.Add(p + "FIX", c.Fix_Given ? c.Fix_Line : std::string("-"));
    const Pattern_Params& q = Pattern(ip);
    // The word negative is added only when the flag is set; otherwise the line ends after the
    // second ratio.
    d.Add(p + "Lambda1 Lambda2 Ratio", Num(q.Lambda1) + " " + Num(q.Lambda2) + " " + Num(q.Ratio[0]) + " " +
                                           Num(q.Ratio[1]) + (q.Ratio_Negative ? " negative" : ""));
    // Iabscor is labelled inside the value, since the name does not list it.
    d.Add(p + "Bkpos Wdt Cthm muR 2nd-muR AsyLim Rpolarz",
          Num(q.Bkpos) + " " + Num(q.Wdt) + " " + Num(q.Cthm) + " " + Num(q.muR[0]) + " " + Num(q.muR[1]) +
              " " + Num(q.AsyLim) + " " + Num(q.Rpolarz) + " Iabscor " + std::to_string(q.Iabscor));
    d.Add(p + "Thmin Step Thmax PSD Sent0",
          Num(q.Thmin) + " " + Num(q.Step) + " " + Num(q.Thmax) + " " + Num(q.PSD) + " " + Num(q.Sent0));
    d.Add(p + "MORE", q.MORE);
    d.Add(p + "plot range", Num(q.Plot_Range[0]) + " " + Num(q.Plot_Range[1]));
    // Pattern_Value takes the slot first and the pattern second, whereas Phase_Value takes phase,
    // slot, pattern. The lambdas hide this from Slots, which passes only the slot.
    d.Slots(p + "value", Pattern_Slots, [&](int k) { return Pattern_Value(k, ip); });
    d.Slots(p + "code", Pattern_Slots, [&](int k) { return Pattern_Code(k, ip); });
  }
  for (int j = 1; j <= Pcr.NPHASE; ++j) {
    const std::string h = "Phase " + std::to_string(j) + ": ";
    const Phase_Control& ph = Phase(j);
    d.Add(h + "name", ph.Phase_Name);
    d.Add(h + "commands", ph.N_Commands);
    d.Add(h + "Nat Dis Ang Mom Jbt Isy Str Furth Nvk More",
          std::to_string(ph.Nat) + " " + std::to_string(ph.Dis) + " " + std::to_string(ph.Ang) + " " +
              std::to_string(ph.Mom) + " " + std::to_string(ph.Jbt) + " " + std::to_string(ph.Isy) + " " +
              std::to_string(ph.Str) + " " + std::to_string(ph.Furth) + " " + std::to_string(ph.Nvk) + " " +
              std::to_string(ph.More));
    d.Add(h + "ATZ", ph.ATZ);
    d.Add(h + "symbol", ph.Spg_Symbol + " input " + std::to_string(ph.Spg_Input) + " group " +
                            std::to_string(ph.Spg.Group_Number));
    d.Add(h + "Nsym Cen Laue Sf_Mult Sf_Mult_Sq", std::to_string(ph.Nsym) + " " + std::to_string(ph.Cen) +
                                                      " " + std::to_string(ph.Laue) + " " + Num(ph.Sf_Mult) +
                                                      " " + std::to_string(ph.Sf_Mult_Sq));
    // All operators go on one line, each as its rotation number with the translation in brackets,
    // such as 1(0,0,0) for rotation 1 without translation. Each starts with a blank, so two blanks
    // follow the equals sign.
    std::string ops;
    for (int k = 0; k < ph.Nsym; ++k) {
      const auto& t = ph.Op_Trans[static_cast<std::size_t>(k)];
      ops += " " + std::to_string(ph.Rot_Num[static_cast<std::size_t>(k)]) + "(" + Num(t[0]) + "," +
             Num(t[1]) + "," + Num(t[2]) + ")";
    }
    d.Add(h + "operators", ops);
    d.Add(h + "models strain size ext", std::to_string(ph.Strain_Model) + " " +
                                            std::to_string(ph.Size_Model) + " " +
                                            std::to_string(ph.Ext_Model));
    // Scale-like and profile data of a phase are kept per pattern, so this part is repeated for
    // each pattern, even one with Contrib 0.
    for (int ip = 1; ip <= Dim.NPATT; ++ip) {
      const Phase_Pattern& pp = Phase_Pat(j, ip);
      const std::string hp = h + "pattern " + std::to_string(ip) + ": ";
      d.Add(hp + "Contrib Irf Npr Jtyp Nsp_Ref Ph_Shift",
            std::to_string(pp.Contrib) + " " + std::to_string(pp.Irf) + " " + std::to_string(pp.Npr) + " " +
                std::to_string(pp.Jtyp) + " " + std::to_string(pp.Nsp_Ref) + " " +
                std::to_string(pp.Ph_Shift));
      d.Add(hp + "Pr Brind RMu", Num(pp.Pr1) + " " + Num(pp.Pr2) + " " + Num(pp.Pr3) + " " + Num(pp.Brind) +
                                     " " + Num(pp.RMua) + " " + Num(pp.RMub) + " " + Num(pp.RMuc));
      std::string cell;
      for (float c : pp.Cell_Constants) cell += " " + Num(c);
      d.Add(hp + "cell", cell);
      // Slots 98 to 120 hold the first 23 further parameters of a phase; of any beyond these the
      // dump shows only the count, as Furth.
      d.Slots(hp + "value", 120, [&](int k) { return Phase_Value(j, k, ip); });
      d.Slots(hp + "code", 120, [&](int k) { return Phase_Code(j, k, ip); });
    }
    // The printed atom number is the one that Atom takes, not a count within the phase. A phase
    // with Nat 0 adds no atom lines.
    const int first = First_Atom(j);
    for (int a = first; a < first + ph.Nat; ++a) {
      const Atom_Params& at = Atom(a);
      const std::string ha = "Atom " + std::to_string(a) + ": ";
      // The info text brings its own blank, so an atom without one leaves no blank at the end of
      // the line.
      d.Add(ha + "label type",
            at.Atom_Label + " " + at.Atom_Type + (at.Atom_Info.empty() ? "" : " " + at.Atom_Info));
      d.Add(ha + "In Fin N_t Spc", std::to_string(at.In) + " " + std::to_string(at.Fin) + " " +
                                       std::to_string(at.N_t) + " " + std::to_string(at.Spc));
      // Slot 1 is element 0 of the vector; the shift keeps the printed numbers equal to the slot
      // numbers used elsewhere.
      d.Slots(ha + "value", Atom_Slots, [&](int k) { return at.Value[static_cast<std::size_t>(k - 1)]; });
      d.Slots(ha + "code", Atom_Slots, [&](int k) { return at.Code[static_cast<std::size_t>(k - 1)]; });
    }
  }
  // The lines carry no line ends of their own; a caller that writes them to a file has to add
  // them.
  return d.lines;
}

}  // namespace fixture
