/*
 * Turns the magnetic part of the global run state into labelled lines of text in a fixed order.
 * The run-wide count of representations comes first, then the phases one after another with their
 * atoms, then the tables the phases share, and last the search and single-crystal controls. The
 * values are taken straight from the globals, so a reading must have ended before the call, and
 * the next reading changes what a call returns. Matrices, time reversals, vector flags and basis
 * vectors are written only where something is not zero, so for them a missing line stands for
 * zero.
 */
#pragma once
// The magnetic and propagation-vector state of a reading as text, beside
// Dump_State: symmetry lines, operator tables with their magnetic and
// displacement matrices, basis functions, magnetic group, propagation
// vectors, chirality, special reflections, further parameters and the
// atoms' magnetic fields.
#include <string>
#include <vector>

#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "state_dump.hpp"

namespace fixture {

// Returns the lines by value, so a caller can keep the text of one reading while another replaces
// the state.
inline std::vector<std::string> Dump_Magnetic_State() {
  using namespace qd;
  Dump d;
  d.Add("Irreps_Total", Irreps_Total);
  for (int j = 1; j <= Pcr.NPHASE; ++j) {
    const Phase_Control& ph = Phase(j);
    const std::string h = "Phase " + std::to_string(j) + ": ";
    d.Add(h + "Shubnikov Mag_Symm_Below Spg_Input", std::string(ph.Shubnikov_Phase ? "T " : "F ") +
                                                        std::to_string(ph.Mag_Symm_Below) + " " +
                                                        std::to_string(ph.Spg_Input));
    d.Add(h + "MagMat DepMat Ireps N_Bas Ops_Fixed",
          std::to_string(ph.MagMat) + " " + std::to_string(ph.DepMat) + " " + std::to_string(ph.Ireps) + " " +
              std::to_string(ph.N_Bas) + (ph.Ops_Fixed ? " T" : " F"));
    // The second condition keeps the index inside the table even when the count in the state is
    // larger than the table. The loops over symmetry lines, operators and propagation vectors are
    // bounded in the same way.
    for (int b = 0; b < ph.N_Bas && b < Max_Basis; ++b)
      d.Add(h + "Ri_Indicator " + std::to_string(b + 1), ph.Ri_Indicator[static_cast<std::size_t>(b)]);
    for (int i = 0; i < ph.N_Sym_Lines && i < static_cast<int>(ph.Sym_Lines.size()); ++i)
      d.Add(h + "Sym_Line " + std::to_string(i + 1), ph.Sym_Lines[static_cast<std::size_t>(i)]);
    // The tables are indexed by matrix set first and operator second, while the text gathers all
    // sets of one operator on one line. Pieces with M are magnetic matrices and those with D
    // displacement ones, each as rotation number, slash, phase.
    for (int op = 0; op < ph.Nsym && op < Max_Operators; ++op) {
      std::string m;
      for (int k = 0; k < Max_Mag_Matrices; ++k) {
        const auto ks = static_cast<std::size_t>(k), os = static_cast<std::size_t>(op);
        // A matrix counts as present when either its number or its phase is set, so a phase
        // without a rotation number still shows.
        if (ph.Mag_Rot_Num[ks][os] != 0 || ph.Mag_Phase[ks][os] != 0.0f)
          m += " M" + std::to_string(ph.Mag_Rot_Num[ks][os]) + "/" + Num(ph.Mag_Phase[ks][os]);
        if (ph.Dep_Rot_Num[ks][os] != 0 || ph.Dep_Phase[ks][os] != 0.0f)
          m += " D" + std::to_string(ph.Dep_Rot_Num[ks][os]) + "/" + Num(ph.Dep_Phase[ks][os]);
      }
      if (!m.empty()) d.Add(h + "matrices of operator " + std::to_string(op + 1), m);
    }
    // Goes through the whole table and not just the first Nsym entries, so a value left beyond the
    // operators shows too.
    for (int k = 0; k < Max_Time_Rev; ++k)
      if (ph.Time_Rev[static_cast<std::size_t>(k)] != 0)
        d.Add(h + "Time_Rev " + std::to_string(k + 1), ph.Time_Rev[static_cast<std::size_t>(k)]);
    const auto& g = ph.Mag_Spg;
    d.Add(h + "magnetic group", g.BNS_Symbol + " " + g.BNS_Number + " multiplicity " +
                                    std::to_string(g.Multip) + " centred " + std::to_string(g.Centred));
    d.Add(h + "Nvk sign chirality",
          std::to_string(ph.Nvk) + " " + std::string(1, ph.Nvk_Sign) + (ph.Chirality_Flag ? " T" : " F"));
    for (int r = 0; r < ph.Nvk && r < Max_Kvectors; ++r) {
      const Vec3R& k = ph.Prop_Vectors[static_cast<std::size_t>(r)];
      const Vec3R& c = ph.Prop_Vector_Codes[static_cast<std::size_t>(r)];
      d.Add(h + "k " + std::to_string(r + 1), Num(k[0]) + " " + Num(k[1]) + " " + Num(k[2]) + " / " +
                                                  Num(c[0]) + " " + Num(c[1]) + " " + Num(c[2]));
    }
    // Runs up to and including Max_Kvectors because the flags have an entry 0 before those of
    // vectors 1 onwards; v is printed as it stands, without adding 1.
    for (int v = 0; v <= Max_Kvectors; ++v) {
      if (ph.Kvec_Mag_Flags[static_cast<std::size_t>(v)] != 0) d.Add(h + "magnetic k flag", v);
      if (ph.Kvec_Mod_Flags[static_cast<std::size_t>(v)] != 0) d.Add(h + "modulation k flag", v);
    }
    d.Add(h + "Last_Further_Slot", ph.Last_Further_Slot);
    // Slots count from 1 and the labels from 0, so slot 98, the first further one, has its label
    // at index 97. Nothing is written when the last slot is below 98.
    for (int k = 98; k <= ph.Last_Further_Slot; ++k)
      d.Add(h + "further label " + std::to_string(k), ph.Further_Labels[static_cast<std::size_t>(k - 1)]);
    for (int p = 1; p <= Dim.NPATT; ++p) {
      const Phase_Pattern& pp = Phase_Pat(j, p);
      for (std::size_t r = 0; r < pp.Special_Refl_HKL.size(); ++r) {
        const auto& s = pp.Special_Refl_HKL[r];
        d.Add(h + "special reflection " + std::to_string(r + 1),
              std::to_string(s[0]) + " " + std::to_string(s[1]) + " " + std::to_string(s[2]) + " " +
                  std::to_string(s[3]));
      }
    }
    // Atoms are numbered through all phases, so the printed number is the one Atom() takes and not
    // the place within the phase.
    for (int a = First_Atom(j); a < First_Atom(j) + ph.Nat; ++a) {
      const Atom_Params& at = Atom(a);
      std::string dep;
      for (int k = 0; k < at.Nki && k < 8; ++k)
        dep += " " + std::to_string(at.Dep[static_cast<std::size_t>(k)]) + "/" +
               std::to_string(at.Dvek[static_cast<std::size_t>(k)]);
      d.Add(h + "atom " + std::to_string(a) + " Mag Vek Nki Dep/Dvek",
            std::to_string(at.Mag) + " " + std::to_string(at.Vek) + " " + std::to_string(at.Nki) + dep);
    }
  }
  for (std::size_t i = 0; i < Basr.size(); ++i) {
    const Vec3R& r = Basr[i];
    // The imaginary table may be shorter than the real one; a vector without an entry there counts
    // as zero.
    const Vec3R im = i < Basi.size() ? Basi[i] : Vec3R{};
    if (r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f || im[0] != 0.0f || im[1] != 0.0f || im[2] != 0.0f)
      d.Add("basis " + std::to_string(i), Num(r[0]) + " " + Num(r[1]) + " " + Num(r[2]) + " i " + Num(im[0]) +
                                              " " + Num(im[1]) + " " + Num(im[2]));
  }
  for (std::size_t i = 0; i < Sash_Objects.size(); ++i) {
    const Sash_Object& s = Sash_Objects[i];
    std::string t = s.Kind + " " + std::to_string(s.N_Terms);
    for (const auto& row : s.Frame) t += " " + Num(row[0]) + " " + Num(row[1]) + " " + Num(row[2]);
    for (int k = 0; k < s.N_Terms && k < 12; ++k)
      for (int q = 0; q < 3; ++q)
        t += " " + std::to_string(s.Triples[static_cast<std::size_t>(k)][static_cast<std::size_t>(q)]);
    d.Add("SASH " + std::to_string(i + 1), t);
  }
  for (std::size_t i = 0; i < Ff_Objects.size(); ++i) {
    const Ff_Object& f = Ff_Objects[i];
    std::string t = std::string(f.Local_Frame_By_Atoms ? "T " : "F ") + f.Local_Frame_Text + " /";
    for (int e : f.Ff_Exponents) t += " " + std::to_string(e);
    t += " / " + Num(f.Local_Frame_Angle);
    for (float x : f.Local_Frame_Axis) t += " " + Num(x);
    d.Add("local frame " + std::to_string(i + 1), t);
  }
  // The acceptance is held as a size and a separate sign flag, so a field of -0.5 shows as 0.5
  // followed by a minus.
  d.Add("search", Num(Pcr.T_ini) + " " + Num(Pcr.Anneal) + " " + Num(Pcr.Accept) +
                      (Pcr.Acc_Negative ? " - " : " + ") + std::to_string(Pcr.NumTemps) + " " +
                      std::to_string(Pcr.NumThCyc) + " " + std::to_string(Pcr.InitConf) + " " +
                      std::to_string(Pcr.SA_Seed) + " " + std::to_string(Pcr.NCyclM) + " " +
                      std::to_string(Pcr.Nsolu) + " " + std::to_string(Pcr.Num_Ref) + " " +
                      std::to_string(Pcr.Nscalef) + " " + std::to_string(Pcr.NAlgor) + " " +
                      std::to_string(Pcr.ISwap) + " " + std::to_string(Pcr.N_RI_Switch));
  // For UB only the fact that it was given is written, not its elements.
  d.Add("single crystal", Num(Pcr.SX_Lambda) + " " + std::to_string(Pcr.itypd) + " " +
                              std::to_string(Pcr.ipow) + " " + Num(Pcr.Polarp) + " " + Num(Pcr.Polarm) +
                              (Pcr.UB_Given ? " UB" : ""));
  return d.lines;
}

}  // namespace fixture
