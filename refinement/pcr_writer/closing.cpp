// The global blocks after the last phase: limits of selected parameters
// (with the cell limits of the phases), the single-crystal or global-search
// control lines, the linear restraints and the plot range.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "qd/pcr_writer/internal.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::pcr_writer::detail {

namespace {

// Parameter numbers count from 1, so 0 or a negative entry fails here. The allocation test matters
// as much as the range, because Limits_Of reads VLIM1 with no check of its own.
bool In_Params(int32_t n) { return n >= 1 && n <= Dim.MaxPARAM && Arr.VLIM1.Allocated(); }

// An entry of the limits list holding angles of a rigid-body group that the
// state keeps in radians: written in degrees, as the group's atoms are.
bool Angle_Entry(int32_t k, int32_t n) {
  // VL_Ch is indexed by the place k in the limits list, not by the parameter number n as NAMPAR
  // and VLIM1 are.
  if (Pcr.ICRYG != 3 || !Rigid_Body_Angles || !In_Params(n) || !Arr.VL_Ch.Allocated() || !Arr.VL_Ch(k))
    return false;
  // The padding keeps the compare from position 1 in bounds: on an empty name std::string::compare
  // would throw.
  const std::string name = Pad(Arr.NAMPAR(n), Param_Name_Length);
  return name.compare(0, 5, "PhiIn") == 0 || name.compare(1, 4, "hRGB") == 0;
}

void Write_Limits() {
  if (Pcr.NRELL == 0) return;
  const bool annealing = std::abs(Pcr.ICRYG) > 2;
  Line(annealing ? "! Limits for selected parameters (+ steps & BoundCond for SA):"
                 : "! Limits for selected parameters :");
  // When ILI is not allocated the loop never runs and only the heading is written.
  for (int32_t k = 1; k <= std::min(Pcr.NRELL, Dim.MaxPARAM) && Arr.ILI.Allocated(); ++k) {
    const int32_t n = Arr.ILI(k);
    // An entry with an invalid number still takes its row, with zero limits and a blank name, so
    // the rows stay in step with the list.
    std::array<float, 2> lim = In_Params(n) ? pcr_writer::Limits_Of(n) : std::array<float, 2>{};
    const bool angles = Angle_Entry(k, n);
    if (angles) lim = {To_Degrees(lim[0]), To_Degrees(lim[1])};
    const std::string name = In_Params(n) ? Pad(Arr.NAMPAR(n), Param_Name_Length)
                                          : Pad("", Param_Name_Length);
    if (annealing) {
      // A parameter that moves by more than 0.01 gets a step of at least 0.001, written negative.
      float step = angles ? To_Degrees(Arr.DVX(k)) : Arr.DVX(k);
      // The floor applies after the conversion to degrees. With VX at 0.02, a step of 0.0005 goes
      // out as -0.001 and one of 0.05 as -0.05; with VX at 0.005 the step stays as it is.
      if (Arr.VX(k) > 0.01f) step = -std::max(step, 0.001f);
      Put("(i4,3f12.4,i4,2x,a)", {n, lim[0], lim[1], step, Arr.JPOUT(k), name});
    } else {
      Put("(i4,3f12.4,i4,2x,a)", {n, lim[0], lim[1], 0.0f, 0, name});
    }
  }
}

void Write_Calculation_Controls() {
  // The sign counts here, whereas Write_Limits takes the magnitude: a value other than 2, 3 or 4
  // writes no control lines.
  switch (Pcr.ICRYG) {
    case 4: {
      Line("! Parameters for Single X-tal calculations");
      Line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
      Put("(f8.4,2i8,2f10.5,i5)",
          {Pcr.SX_Lambda, Pcr.itypd, Pcr.ipow, Pcr.Polarp, Pcr.Polarm, Pcr.UB_Given ? 1 : 0});
      if (Pcr.UB_Given) {
        Line("! UB_matrix");
        for (const auto& row : Pcr.UB_Matrix) Put("(3f12.6)", {row[0], row[1], row[2]});
      }
      break;
    }
    case 3: {
      // The sign carries the Acc_Negative flag: 0.15 goes out as -0.15 when it is set.
      const float accept = Pcr.Acc_Negative ? -Pcr.Accept : Pcr.Accept;
      // A zero seed leaves out both the column and its heading, so the two layouts must be changed
      // together.
      if (Pcr.SA_Seed == 0) {
        Line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
        Put("(f9.5,f9.4,f9.5,3i9)",
            {Pcr.T_ini, Pcr.Anneal, accept, Pcr.NumTemps, Pcr.NumThCyc, Pcr.InitConf});
      } else {
        Line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
        Put("(f9.5,f9.4,f9.5,3i9,i13)",
            {Pcr.T_ini, Pcr.Anneal, accept, Pcr.NumTemps, Pcr.NumThCyc, Pcr.InitConf, Pcr.SA_Seed});
      }
      Line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
      Put("(5i8)", {Pcr.NCyclM, Pcr.Nsolu, Pcr.Num_Ref, Pcr.Nscalef, Pcr.NAlgor});
      Line("! ISwap     Var-Real/Imag");
      Put("(2i8)", {Pcr.ISwap, Pcr.N_RI_Switch});
      // The coefficients go on one line: the reader takes them from one.
      if (Pcr.N_RI_Switch > 0 && Phase(1).Isy == -2) {
        Line("! Coefficients for Real/Imag switch");
        std::vector<records::Item> v;
        for (int32_t i = 0; i < std::min(Pcr.N_RI_Switch, Max_RI_Switch); ++i)
          v.emplace_back(Pcr.RI_Switch[static_cast<std::size_t>(i)]);
        Put("(12i8)", v);
      }
      break;
    }
    case 2:
      Line("! Nconfg   Nsolu  Num_Ref  Nscalef");
      Put("(4i8)", {Pcr.NCyclM, Pcr.Nsolu, Pcr.Num_Ref, Pcr.Nscalef});
      break;
    default: break;
  }
}

void Write_Linear_Restraints() {
  if (Pcr.NLIN <= 0) return;
  Put("(a,i2,a)", {"!  Set of ", Pcr.NLIN, " linear restraints:"});
  Line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  // The smaller of the declared count and the stored list bounds the index.
  const int32_t n = std::min<int32_t>(Pcr.NLIN, static_cast<int32_t>(Pcr.Lin_Restraints.size()));
  for (int32_t r = 0; r < n; ++r) {
    const Lin_Restraint& l = Pcr.Lin_Restraints[static_cast<std::size_t>(r)];
    Put("(a,i3,2f16.6,a,f16.6)", {Pad(l.Restr_Name, 8), l.Restr_Ncoef, l.Restr_Value, l.Restr_Sigma,
                                  "          -> Current calculated value: ", l.Restr_Current});
    std::vector<records::Item> v;
    // Coefficients and parameter numbers alternate in v, matching the f8.4,i3 pairs of the format.
    // A negative count gives no terms.
    for (int32_t m = 0; m < std::clamp(l.Restr_Ncoef, 0, Max_Restraint_Terms); ++m) {
      v.emplace_back(l.Restr_Coef[static_cast<std::size_t>(m)]);
      v.emplace_back(l.Restr_Par[static_cast<std::size_t>(m)]);
    }
    // The format holds ten pairs a line and then repeats: 12 terms take two lines, ten pairs and
    // two.
    Put("(10(f8.4,i3,1x))", v);
  }
}

void Write_Plot_Range() {
  const int32_t p = Pcr.Plot_Pattern;
  if (p < 1 || p > Dim.NPATT) return;
  if (Pcr.JCIL != 2 && std::abs(Pcr_Pat(p).LST2) != 4) return;
  Put("(a,i2)", {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot"});
  Put("(2f12.3,i8)", {Pattern(p).Plot_Range[0], Pattern(p).Plot_Range[1], p});
}

}  // namespace

// Must run after the phases are written, since Write_Limits relies on Rigid_Body_Angles, which is
// set along with them.
void Write_Closing_Blocks() {
  Write_Limits();
  Write_Calculation_Controls();
  Write_Linear_Restraints();
  Write_Plot_Range();
}

}  // namespace qd::pcr_writer::detail

namespace qd::pcr_writer {

// Starts from the stored limits and lets a cell parameter carrying number n override them; with
// several matches the last phase and pattern visited wins. The caller must have checked n and the
// allocation.
std::array<float, 2> Limits_Of(int32_t n) {
  std::array<float, 2> lim{Arr.VLIM1(n), Arr.VLIM2(n)};
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (Pcr_Pat(p).Pattern_Flag == 0) continue;
    // Slots 6 to 11 map to Cell_Limits 0 to 5, so slot 8 takes entry 2.
    for (int32_t j = 1; j <= Pcr.NPHASE; ++j)
      for (int32_t l = 6; l <= 11; ++l)
        if (n == Phase_Param_No(j, l, p)) lim = Phase(j).Cell_Limits[static_cast<std::size_t>(l - 6)];
  }
  return lim;
}

// Stores the limits found by Limits_Of back into VLIM1 and VLIM2. A parameter tied to no cell gets
// its own values back, and a number listed twice or a second call changes nothing further.
void Set_Cell_Parameter_Limits() {
  if (Dim.NPATT < 1 || !Arr.ILI.Allocated() || !Arr.VLIM1.Allocated()) return;
  for (int32_t k = 1; k <= std::min(Pcr.NRELL, Dim.MaxPARAM); ++k) {
    const int32_t n = Arr.ILI(k);
    if (n < 1 || n > Dim.MaxPARAM) continue;
    const std::array<float, 2> lim = Limits_Of(n);
    Arr.VLIM1(n) = lim[0];
    Arr.VLIM2(n) = lim[1];
  }
}

}  // namespace qd::pcr_writer
