#include "qd/run_state/defaults.hpp"

#include <algorithm>
#include <complex>
#include <string>
#include <type_traits>
#include <utility>

#include "qd/run_state/arrays_internal.hpp"
#include "qd/run_state/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd {

namespace {

// Job-level values read before the reset, or kept from the previous job.
void Reset_Control() {
  Pcr_Control fresh;
  fresh.Pcr_Title = std::move(Pcr.Pcr_Title);
  fresh.Chi2_Global = Pcr.Chi2_Global;
  fresh.Chi2_Read = Pcr.Chi2_Read;
  fresh.Single_Pattern_Layout = Pcr.Single_Pattern_Layout;
  fresh.File_Names = std::move(Pcr.File_Names);
  fresh.T_ini = Pcr.T_ini;
  fresh.Anneal = Pcr.Anneal;
  fresh.Accept = Pcr.Accept;
  fresh.Acc_Negative = Pcr.Acc_Negative;
  fresh.NumTemps = Pcr.NumTemps;
  fresh.NumThCyc = Pcr.NumThCyc;
  fresh.InitConf = Pcr.InitConf;
  fresh.SA_Seed = Pcr.SA_Seed;
  fresh.NAlgor = Pcr.NAlgor;
  for (std::size_t p = 0; p < fresh.Pat.size(); ++p) {
    fresh.Pat[p].Pattern_Flag = Pcr.Pat[p].Pattern_Flag;
    fresh.Pat[p].Pattern_Weight = Pcr.Pat[p].Pattern_Weight;
    fresh.Pat[p].Data_Ext = std::move(Pcr.Pat[p].Data_Ext);
  }
  Pcr = std::move(fresh);
}

void Reset_Patterns() {
  for (Pattern_Params& p : Patterns) {
    Pattern_Params fresh;
    fresh.N_Sets = p.N_Sets;
    fresh.Inc_Spect = p.Inc_Spect;
    fresh.Abs_Model = p.Abs_Model;
    fresh.Det_Eff = p.Det_Eff;
    fresh.Delta_Stl = p.Delta_Stl;
    p = std::move(fresh);
  }
  Pattern_Params& first = Pattern(1);
  first.Lambda1 = 1.54056f;
  first.Lambda2 = 1.54439f;
  first.Ratio = {1.0f, 0.5f};
}

void Reset_Phases_And_Atoms() {
  for (Phase_Control& ph : Phases) ph = Phase_Control{};
  for (Phase_Pattern& pp : Phase_Patterns) pp = Phase_Pattern{};
  Phase_Pat(1, 1).Jtyp = 2;
  for (Atom_Params& a : Atoms) a = Atom_Params{};
  detail::Clear_Phase_Models();
  for (Scatt_Tables& s : Scatt_Species) s = Scatt_Tables{};
  N_Species.fill(0);
  Atom_Species_Table.Clear();
}

// Clears one allocated run array over its whole extent.
template <typename T>
void Clear_Array(Run_Array<T>& a, std::string_view name) {
  if (!a.Allocated()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    for (std::string& s : a) s.clear();
  } else if constexpr (std::is_same_v<T, Wght_Record>) {
    return;
  } else {
    if (name == "SPEC_REF") return;
    Zero_Elements(a);
  }
}

}  // namespace

void detail::Clear_Phase_Models() {
  MagDom_Sets = {};
  Sash_Objects.clear();
  Ff_Objects.clear();
  Vector_Modes.clear();
  Magnetic_Modes.clear();
  Irreps_Total = 0;
  Basr.clear();
  Basi.clear();
  Cell_Content = Cell_Content_Rec{};
}

void Init_Pcr_Defaults() {
  Msg.Open_Error = false;
  Msg.Text.clear();
  Msg.Reason.clear();
  Reset_Control();
  Reset_Patterns();
  Reset_Phases_And_Atoms();
  Clear_Parameter_State();
  Clear_Run_Tables();
}

void Clear_Parameter_State() {
  for (Pattern_Params& p : Patterns) {
    p.Value.fill(0.0f);
    p.Code.fill(0.0f);
    p.Param_No.fill(0);
  }
  for (Atom_Params& a : Atoms) {
    a.Value.fill(0.0f);
    a.Code.fill(0.0f);
    a.Param_No.fill(0);
  }
  PhP.Value.Clear();
  Phase_Value(1, Ph_Scale, 1) = 0.001f;  // scale
  Phase_Value(1, Ph_U, 1) = 0.004133f;   // U
  Phase_Value(1, Ph_V, 1) = -0.007618f;  // V
  Phase_Value(1, Ph_W, 1) = 0.006255f;   // W
  Phase_Value(1, Ph_X, 1) = 0.018961f;   // X
  PhP.Code.Clear();
  PhP.Param_No.Clear();
  detail::For_Each_Row([](auto& a, std::string_view name, std::initializer_list<detail::Range>, int64_t) {
    Clear_Array(a, name);
  });
  for (Phase_Control& ph : Phases) {
    ph.Sym_Lines.clear();
    for (std::string& c : ph.Command_Lines) c.clear();
    ph.Phase_Name.clear();
    ph.Spg_Symbol.clear();
    ph.Nvk_Sign = ' ';
    for (std::string& l : ph.Further_Labels) l.clear();
    ph.Cell_Info.clear();
  }
  for (Phase_Pattern& pp : Phase_Patterns) pp.HKL_File.clear();
  for (Scatt_Tables& s : Scatt_Species) s.Scat_Symbol.clear();
  for (Atom_Params& a : Atoms) {
    a.Atom_Label.clear();
    a.Atom_Type.clear();
    a.Atom_Info.clear();
  }
}

void Clear_Run_Tables() {
  for (Irf_Values& irf : Irf_Tables) irf = Irf_Values{};
  Stats = {};
  Work_Cell.fill(0.0f);
  Work_Metric = {};
  Cycle_Run_Value = 0.0f;
}

}  // namespace qd
