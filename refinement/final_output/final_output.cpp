// The end-of-run driver.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/final_output/analysis.hpp"
#include "qd/final_output/anomalous_files.hpp"
#include "qd/final_output/distances_bvs.hpp"
#include "qd/final_output/final_output.hpp"
#include "qd/final_output/listing_blocks.hpp"
#include "qd/final_output/map_inputs.hpp"
#include "qd/final_output/microstructure_files.hpp"
#include "qd/final_output/mode_structures.hpp"
#include "qd/final_output/pattern_exports.hpp"
#include "qd/final_output/profile_files.hpp"
#include "qd/final_output/reflection_files.hpp"
#include "qd/final_output/report_cif.hpp"
#include "qd/final_output/run_records.hpp"
#include "qd/final_output/shelx_ins.hpp"
#include "qd/final_output/viewer_files.hpp"
#include "qd/intensities/grouped.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/setup/setup.hpp"
#include "qd/single_crystal/rfactors.hpp"
#include "vdl/common/text.hpp"

namespace qd::final_output {

namespace {

bool Active(int32_t p) { return Pcr_Pat(p).Pattern_Flag != 0; }

int32_t First_Active_Pattern() {
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Active(p)) return p;
  return 0;
}

// A pattern of integrated intensities or flipping ratios other than Laue
// data.
bool Sxtal(int32_t p) { return (Pcr_Pat(p).Int_Flag || Pcr_Pat(p).Int_Pattern) && Pcr_Pat(p).IXUNIT != 10; }

bool Simulated(int32_t p) {
  const int32_t job = Pcr_Pat(p).JOBTYP;
  return std::abs(job) >= 2 && job != 4;
}

// A result file opened through the job-file opener; false (with the
// opener's message) when it cannot be.
bool Open_Result_File(int32_t which, int32_t p, int32_t ph) {
  console::Open_Job_Files_Con(which, p, ph);
  if (!Msg.Open_Error) return true;
  console::Open_Error_Message_Con(0);
  return false;
}

// The number of reflections of the phases of pattern p.
int32_t Reflections_Of(int32_t p) {
  int32_t n = 0;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) n += Phase_Pat(ph, p).Nrefl_Phase;
  return n;
}

// Variable-time data (Ins -11) are plotted as counted: the data file is
// read again for its times and counts (VAR and Y), and the calculated
// profile is scaled from the normalised counts to those of each point's
// time. False, with a message naming the file and its line, when the file
// cannot be read again.
bool Reread_Variable_Time_Counts(int32_t p) {
  constexpr int Data_Unit = 4;
  constexpr int32_t Pairs_Per_Line = 5;
  const std::string name = std::string(vdl::Used(Pcr.File_Names[static_cast<std::size_t>(p)])) + ".dat";
  int32_t line = 0;
  const auto failed_why = [&](std::string_view why) {
    if (records::Is_Connected(Data_Unit)) records::Close(Data_Unit);
    console::Print_Message_Con(" => Error reading the data file again: " + name +
                               "  line: " + std::to_string(line) + " (" + std::string(why) + ")");
    return false;
  };
  const auto failed = [&](int status) { return failed_why(records::Status_Text(status)); };
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  if (const int st = records::Open(Data_Unit, name, o); st != records::Ok) return failed(st);
  std::string record;
  for (; line < 4; ++line)
    if (const int st = records::Read_Record(Data_Unit, record); st != records::Ok) return failed(st);
  float start = 0.0f, step = 0.0f, end = 0.0f;
  ++line;
  if (const int st = records::Read_List(Data_Unit, {start, step, end}); st != records::Ok) return failed(st);
  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(p - 1)];
  const float span = step != 0.0f ? (end - start) / step + 1.5f : 0.0f;
  // The points of the file are those of the pattern, which was read from it.
  const int32_t n = std::isfinite(span) && span >= 1.0f && span < static_cast<float>(npts) + 1.0f
                        ? static_cast<int32_t>(span)
                        : 0;
  if (n == 0) return failed_why("a range of points other than the pattern's");
  std::vector<float> times(static_cast<std::size_t>(n)), counts(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; i += Pairs_Per_Line) {
    std::vector<records::Target> t;
    for (int32_t j = i; j < std::min(n, i + Pairs_Per_Line); ++j) {
      t.emplace_back(times[static_cast<std::size_t>(j)]);
      t.emplace_back(counts[static_cast<std::size_t>(j)]);
    }
    ++line;
    if (const int st = records::Read_Formatted(Data_Unit, "(5(f6.0,f10.0))", t); st != records::Ok)
      return failed(st);
  }
  records::Close(Data_Unit);
  double sum = 0.0;
  for (const float t : times) sum += t;
  const float mean = static_cast<float>(sum / n);
  for (int32_t i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    Arr.VAR(i, p) = times[k];
    Arr.Y(i, p) = counts[k];
    Arr.YC(i, p) = mean != 0.0f ? Arr.YC(i, p) * times[k] / mean : Arr.YC(i, p);
  }
  return true;
}

// The profile file of pattern p, by its Prf: the plot file pairs, or a
// file on unit 17 (which holds nothing for a Prf of no layout).
bool Write_Profile_File(int32_t p) {
  const int32_t prf = Pcr_Pat(p).PL_PRF;
  if (prf == 0) return true;
  if (Pcr_Pat(p).INSTR == -11 && !Reread_Variable_Time_Counts(p)) return false;
  const auto i = static_cast<std::size_t>(p - 1);
  const int32_t nref = Reflections_Of(p);
  if (prf == 4) return Write_Pl1_File(p, nref, Pattern_Ymin[i], Pattern_Ymax[i]);
  if (prf == 5) return Write_Pl1_File_B(p, nref, Pattern_Ymin[i], Pattern_Ymax[i]);
  if (prf == 6) return Write_Pl1_File_C(p, nref, Pattern_Ymin[i], Pattern_Ymax[i]);
  if (prf == 7) return Write_Grace_File(p, nref, Pattern_Ymax[i], Dim.NPTS[i]);
  if (!Open_Result_File(11, p, 0)) return false;
  const std::string name = console::Open_File_Name;
  int32_t nvk = 0;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) nvk += Phase(ph).Nvk;
  if (prf == 2)
    Write_Igor_File(p, nref, Pcr.NPHASE, Dim.NPTS[i]);
  else if (prf == 1)
    Write_Prf_File(p, nvk, nref, Pattern_Value(Pat_Zero, p), Pattern_Ymax[i]);
  else if (prf == 3 || prf == -3)
    Write_XY_Bragg_File(p, nref, nvk, Pattern_Ymin[i], Pattern_Ymax[i]);
  if (records::Close(17) != 0) {
    console::Print_Message_Con(" => Error writing the profile file: " + name);
    return false;
  }
  return true;
}

bool Close_Result_File(int unit, const std::string& name) {
  if (records::Close(unit) == 0) return true;
  console::Print_Message_Con(" => Error writing the reflection file: " + name);
  return false;
}

// The agreement of the phases of a pattern from its final reflection pass,
// for the refinement analysis.
struct Phase_Tables {
  Phase_Row Chi2{}, R_Bragg{}, R_F{}, Sum_Iobs{};
};

// The grouped file of a profile-matching phase from the intensities its
// pass extracted. The writer reads the slots of the entries from FHASEN,
// which holds the structure-factor phases of the other phases' reflections
// that the map file and the profile CIF read later: FHASEN is given back
// as it was.
bool Write_Grouped_File(int32_t p, int32_t ph, const Phase_Agreement& a) {
  const auto n = static_cast<int32_t>(a.Grouped_Refl.size());
  std::vector<float> kept(a.Grouped_Refl.size());
  for (int32_t j = 1; j <= n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    kept[i] = Arr.FHASEN(j, p);
    Arr.FHASEN(j, p) = static_cast<float>(a.Grouped_Refl[i]);
    Arr.FOBS(j, p) = a.Grouped_Value[i];
    Arr.SIGM(j, p) = a.Grouped_Sigma[i];
  }
  const bool ok = intensities::Write_Grouped_Intensities(n, ph, p);
  for (int32_t j = 1; j <= n; ++j) Arr.FHASEN(j, p) = kept[static_cast<std::size_t>(j - 1)];
  return ok;
}

// The final reflection pass of every contributing phase of pattern p, with
// the reflection file, the reflection file of the map programs and the
// files of profile-matching phases.
bool Reflection_Pass(int32_t p, Phase_Tables& tables) {
  bool ok = true;
  std::string hkl_name, map_name;
  // Integrated intensities write their own reflection files (below).
  const bool hkl = Writes_Hkl_File(p) && !Sxtal(p), map = Writes_Map_File(p);
  if (map) {
    if (!Open_Result_File(7, p, 0)) return false;
    map_name = console::Open_File_Name;
  }
  if (hkl) {
    if (!Open_Result_File(8, p, 0)) {
      if (map) records::Close(9);
      return false;
    }
    hkl_name = console::Open_File_Name;
  }
  const int32_t nref = Reflections_Of(p);
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    if (Phase_Pat(ph, p).Contrib == 0) continue;
    // Integrated intensities have no profile to share out: their agreement
    // and lists are written below.
    if ((Pcr_Pat(p).IXUNIT == 10 || Sxtal(p)) && std::abs(Phase_Pat(ph, p).Irf) == 4) continue;
    const bool own_file = std::abs(Phase(ph).Jbt) == Abs_Jbt_Fixed_Scale;
    if (own_file && !Open_Result_File(10, p, ph)) {
      ok = false;
      continue;
    }
    const std::string name = console::Open_File_Name;
    const bool mic = Pcr_Pat(p).IRESO != 0 && Open_Mic_File(ph, p);
    ok = (Pcr_Pat(p).IRESO == 0 || mic) && ok;
    const Phase_Agreement a = Final_Reflection_Pass(p, ph, nref);
    if (mic) ok = Close_Mic_File(ph, p) && ok;
    const auto j = static_cast<std::size_t>(ph - 1);
    tables.Chi2[j] = a.Chi2_Sum;
    tables.R_Bragg[j] = a.R_Bragg;
    tables.R_F[j] = a.R_F;
    tables.Sum_Iobs[j] = std::fabs(a.Sum_Iobs) < 1.0e-6f ? 1.0f : a.Sum_Iobs;
    if (own_file) ok = Close_Result_File(16, name) && ok;
    if (own_file && (std::abs(Phase(ph).Jvi) == 11 || std::abs(Phase(ph).Jvi) == 12))
      ok = Write_Grouped_File(p, ph, a) && ok;
  }
  if (hkl) ok = Close_Result_File(10, hkl_name) && ok;
  if (map) ok = Close_Result_File(9, map_name) && ok;
  return ok;
}

// The CIF reports of the run (Rpa -1, -4 and -5), after the scene file of
// the viewer that imports them.
bool Write_Cif_Reports() {
  if (Pcr.JCIL != -1 && Pcr.JCIL != -4 && Pcr.JCIL != -5) return true;
  if (Pcr.NPHASE < 1 || Phase(1).Mag_Only) return true;
  bool ok = Write_Vesta_File();
  if (Pcr.ICRYG != 0) return Write_Structure_Cif(Structure_Cif_Name(1), Pcr.NPHASE, 1) && ok;
  auto profile = [](int32_t n) {
    return Pcr_Pat(n).Int_Pattern || Write_Profile_Cif(Data_File_Base(n) + "_prof.cif", n);
  };
  if (Dim.NPATT == 1) {
    ok = Write_Structure_Cif(Structure_Cif_Name(1), Pcr.NPHASE, 1) && ok;
    return profile(1) && ok;
  }
  for (int32_t n = 1; n <= Dim.NPATT; ++n) {
    ok = profile(n) && ok;
    ok = Write_Structure_Cif(Structure_Cif_Name(n), Pcr.NPHASE, n) && ok;
  }
  return ok;
}

// The anomalous differences of resonant patterns against the last
// reference pattern, while YC is still without background.
bool Write_Anomalous_Differences() {
  bool ok = true;
  int32_t reference = 0;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Active(p) && Pcr_Pat(p).Anm == -1) reference = p;
  for (int32_t p = 1; reference != 0 && p <= Dim.NPATT; ++p) {
    const auto np = Dim.NPTS[static_cast<std::size_t>(p - 1)],
               nq = Dim.NPTS[static_cast<std::size_t>(reference - 1)];
    if (Pcr_Pat(p).Anm == 1) {
      ok = Write_Pgf_File(p, reference, np, nq) && ok;
      console::Print_Message_Con(" Calculating Anomalous_Difference_Patterns ");
    } else if (Pcr_Pat(p).Anm == 2) {
      ok = Write_Anomalous_Simulated_Differences(p, reference, np) && ok;
      console::Print_Message_Con(" Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }
  return ok;
}

// The ATZ of every phase with atoms, from its refined atoms: the rewritten
// control file and the weight fractions take it. An ATZ the control file
// gave is the user's and stays (the site occupations are formed all the
// same: the outputs after take them).
void Set_Phase_ATZ() {
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const int32_t jbt = std::abs(Phase(ph).Jbt);
    if (Phase(ph).Jbt != Jbt_Crystal && jbt != Abs_Jbt_Rigid_Body && jbt != Abs_Jbt_Modes &&
        jbt != Abs_Jbt_Crystal_Magnetic)
      continue;
    float mass = 0.0f, atz = 0.0f;
    setup::Write_Atomic_Masses(ph, mass, atz, false);
    if (!Phase(ph).ATZ_Given) Phase(ph).ATZ = atz;
  }
}

// The control file, rewritten with the refined values by the save rule:
// the values of a run that ends worse than it began go to the .new file.
bool Rewrite_Control_File() {
  bool ok = true;
  if (Pcr.NXT != 0)
    ok = pcr_writer::Save_Control_File(cycles::Results.CHI2_INITIAL, cycles::Results.CHI2_GLOBAL) && ok;
  if (records::Is_Connected(1)) records::Close(1);
  return ok;
}

// The structures of the symmetry-mode phases, which then hold their
// complete structures for the later files; the magnetic domains; the
// matrix listing.
bool Write_Mode_And_Domain_Files() {
  bool ok = true;
  Forget_Mode_Parents();
  for (int32_t ph = 1, offset = 0; ph <= Pcr.NPHASE; offset += Phase(ph).Nat, ++ph)
    if (std::abs(Phase(ph).Jbt) == Abs_Jbt_Modes) ok = Write_Mode_Structures(ph, offset) && ok;
  for (int32_t ph = 1, offset = 0; ph <= Pcr.NPHASE; offset += Phase(ph).Nat, ++ph)
    ok = Write_Domain_Qst_Files(ph, offset) && ok;
  pcr_writer::Write_Matrix_Listing();
  return ok;
}

// The background and difference files, from the profile without its
// background.
bool Write_Background_Files() {
  bool ok = true;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Active(p)) ok = Write_Background_File(p) && ok;
  return ok;
}

// The calculated profile with its background, and the intensity range of
// every pattern.
void Add_Background_To_Profiles() {
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Active(p)) continue;
    const auto ip = static_cast<std::size_t>(p - 1);
    Pattern_Ymax[ip] = 0.0f;
    Pattern_Ymin[ip] = 1.0e20f;
    for (int32_t i = 1; i <= Dim.NPTS[ip]; ++i) {
      const float b = peak_shapes::Get_Background_Point(i, p);
      Pattern_Ymin[ip] = std::min(Pattern_Ymin[ip], b);
      const float t = b + Arr.YC(i, p);
      Pattern_Ymax[ip] = std::max({Pattern_Ymax[ip], t, Arr.Y(i, p)});
      Arr.YC(i, p) = t;
      if (Simulated(p)) Arr.Y(i, p) = t;
    }
  }
}

// The viewer file of every phase. A magnetic phase whose key ("magph"
// and its number) appears in the name of an earlier phase is appended to
// that phase's file; the files are closed after the loop.
bool Write_Viewer_Files() {
  bool ok = true;
  for (int32_t ph = 1, offset = 0; ph <= Pcr.NPHASE; offset += Phase(ph).Nat, ++ph) {
    const int32_t jbt = std::abs(Phase(ph).Jbt);
    if (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale) continue;
    const int32_t mode = jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_User_Magnetic                  ? -1
                         : jbt == Abs_Jbt_Crystal_Magnetic || Phase(ph).Jbt == Jbt_Magnetic_Modes ? -10
                                                                                                  : 0;
    if (mode == -1) {
      const std::string key = vdl::Padded("magph" + std::to_string(ph), 7);
      int32_t host = 0;
      for (int32_t i = 1; i < ph && host == 0; ++i)
        if (vdl::Padded(Phase(i).Phase_Name, Phase_Name_Length).find(key) != std::string::npos) host = i;
      if (host != 0 && records::Is_Connected(130 + host)) {
        Write_Qst_File(ph, offset, 130 + host, host);
        continue;
      }
    }
    const std::string name = Pcr.File_Names[0] + std::to_string(ph) + ".qst";
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    if (records::Open(130 + ph, name, o) != 0) {
      console::Print_Message_Con(" => Error opening file: " + name);
      ok = false;
      continue;
    }
    Write_Qst_File(ph, offset, 130 + ph, mode);
  }
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
    const int unit = 130 + ph;
    if (records::Is_Connected(unit) && records::Close(unit) != 0) {
      console::Print_Message_Con(" => Error writing file: " + Pcr.File_Names[0] + std::to_string(ph) +
                                 ".qst");
      ok = false;
    }
  }
  return ok;
}

// The magnetic CIF of every magnetic phase: in its magnetic space group,
// after the viewer scene that imports it, or in P1 of its magnetic cell.
bool Write_Magnetic_Cifs() {
  bool ok = true;
  for (int32_t ph = 1, offset = 0; ph <= Pcr.NPHASE; offset += Phase(ph).Nat, ++ph) {
    const Phase_Control& pc = Phase(ph);
    const int32_t jbt = std::abs(pc.Jbt);
    if (pc.Jbt == Jbt_Magnetic_Modes || (jbt == Abs_Jbt_Crystal_Magnetic && pc.Isy == 2)) {
      ok = Write_Vesta_File(ph) && ok;
      ok = Write_Mcif_File(std::string(vdl::Used(Pcr.File_Names[0])) + std::to_string(ph) + ".mcif", ph, 1) &&
           ok;
    } else if ((jbt == Abs_Jbt_Magnetic || jbt == Abs_Jbt_Crystal_Magnetic) && pc.Nvk <= 2) {
      ok = Write_P1_Mcif(ph, offset) && ok;
    }
  }
  return ok;
}

// The structure-drawing files.
bool Write_Struct_Plot_Files() {
  bool ok = true;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
    if (Phase(ph).Jvi == 1 || Phase(ph).Jvi == 2) ok = Write_Struct_Plot_File(ph) && ok;
  return ok;
}

// The input files of the map programs for pattern p, by its Fou.
bool Write_Map_Program_Inputs(int32_t p) {
  bool ok = true;
  const int32_t fou = std::abs(Pcr_Pat(p).JFOU);
  if (fou == 2) ok = Write_Shelx_Ins(p) && ok;
  if (fou >= 3 && fou != 7) ok = Write_Fourier_Template(p) && ok;
  if (fou == 7) {
    ok = Write_Superflip_Input(p) && ok;
    ok = Write_Edma_Input(p) && ok;
  }
  return ok;
}

// The files of the phases that pattern p writes: distances and bond
// valences; the spin densities of the phases refined against flipping
// ratios of the first pattern (Rpa 4); the atom files, with the first
// active pattern.
bool Write_Phase_Files_Of_Pattern(int32_t p) {
  bool ok = true;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
    if (Phase(ph).Jdi == 3 || Phase(ph).Jdi == 4) ok = Calc_Distances_BVS(ph) && ok;
  if (p == 1 && Pcr.JCIL == 4)
    for (int32_t ph = 1, offset = 0; ph <= Pcr.NPHASE; offset += Phase(ph).Nat, ++ph) {
      if (intensities::Int_Data(ph, p).Itypdata != 2) continue;
      console::Print_Message_Con(" => Generating binary file with calculated spin density ...");
      ok = Write_Spin_Density(p, ph, offset, Phase(ph).Nat) && ok;
    }
  if (p == First_Active_Pattern())
    for (int32_t ph = 1, offset = 0; ph <= Pcr.NPHASE; offset += Phase(ph).Nat, ++ph)
      if (Phase(ph).Jdi != 0) ok = Write_Atom_File(ph, offset) && ok;
  return ok;
}

// The results of active pattern p from its final reflection pass: the
// saved-results file (Rpa 2), the reflection files, the magnetic
// structure factors, its bank of the time-of-flight resolution export, the
// Bragg block, the simulated pattern, the profile-point file, the inputs
// of the map programs and the files of the phases.
bool Write_Pattern_Results(int32_t p, Phase_Tables& tables) {
  bool ok = true;
  Tof_Irf_Bank_Header(p);
  const Pcr_Pattern& pc = Pcr_Pat(p);
  const bool saved = Pcr.JCIL == 2 && Open_Result_File(9, p, 0);
  ok = (Pcr.JCIL != 2 || saved) && ok;
  const std::string saved_name = console::Open_File_Name;
  if (saved) Write_Saved_Results_Header(p);
  ok = Reflection_Pass(p, tables) && ok;
  for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
    if (Writes_Magnetic_StrFac(p, ph)) ok = Write_Magnetic_StrFac(p, Reflections_Of(p), ph) && ok;
  Tof_Irf_Bank_End(p);
  if (Pcr.ICRYG == 0 && !pc.Int_Pattern) Write_Bragg_Block(p);
  ok = Write_Simulated_Pattern(p) && ok;
  if (pc.IOT == -1 && Pcr.ICRYG == 0) ok = Write_Spr_File(p, Dim.NPTS[static_cast<std::size_t>(p - 1)]) && ok;
  if (saved) {
    Write_Saved_Results_End();
    if (records::Close(Saved_Results_Unit) != 0) {
      console::Print_Message_Con(" => Error writing file: " + saved_name);
      ok = false;
    }
  }
  if (pc.JFOU != 0) ok = Write_Map_Program_Inputs(p) && ok;
  return Write_Phase_Files_Of_Pattern(p) && ok;
}

// The profile files of active pattern p: the calculated pattern of a
// sequential series, the profile file and the table of the listing (Ipr 1).
bool Write_Pattern_Profiles(int32_t p) {
  bool ok = true;
  const Pcr_Pattern& pc = Pcr_Pat(p);
  if (Save_Calc_Files) ok = Write_Calc_File(p, Pattern_Ymax[static_cast<std::size_t>(p - 1)]) && ok;
  if (!pc.Int_Pattern) ok = Write_Profile_File(p) && ok;
  if (pc.IOT == 1) Write_XY_Columns(p);
  return ok;
}

// The files of every active pattern, inside the time-of-flight resolution
// export; a run refining integrated intensities alone (Cry not 0) stops
// after the results of its first pattern.
bool Write_Pattern_Files(std::vector<Phase_Tables>& tables) {
  bool ok = Open_Tof_Irf_Export();
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Active(p)) continue;
    ok = Write_Pattern_Results(p, tables[static_cast<std::size_t>(p - 1)]) && ok;
    if (Pcr.ICRYG != 0) break;
    ok = Write_Pattern_Profiles(p) && ok;
  }
  return Close_Tof_Irf_Export() && ok;
}

// The agreement, final listings and files of every phase of a Laue
// pattern; those of every phase of a single-crystal pattern, after the
// Fourier file of the pattern is opened.
bool Write_Intensity_Agreement() {
  bool ok = true;
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    if (Active(p) && Pcr_Pat(p).IXUNIT == 10)
      for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
        if (Phase_Pat(ph, p).Contrib != 0 && std::abs(Phase_Pat(ph, p).Irf) == 4)
          intensities::Write_Intensity_Rfactors(p, ph, 1, 1);
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Active(p) || !Sxtal(p)) continue;
    if (Pcr_Pat(p).JFOU != 0 && !records::Is_Connected(9)) ok = Open_Result_File(7, p, 0) && ok;
    for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph)
      if ((Phase_Pat(ph, p).Contrib != 0 && std::abs(Phase_Pat(ph, p).Irf) == 4) || Pcr.ICRYG == 4)
        single_crystal::Write_Flipping_Rfactors(p, ph, 1, 1);
    if (records::Is_Connected(9)) records::Close(9);
  }
  return ok;
}

// The analysis of every refined powder pattern that asks for it.
void Write_Analyses(std::vector<Phase_Tables>& tables) {
  for (int32_t p = 1; p <= Dim.NPATT && Pcr.ICRYG == 0; ++p) {
    const Pcr_Pattern& pc = Pcr_Pat(p);
    if (!Active(p) || pc.Int_Pattern || !Fitted_Job(pc.JOBTYP) || Arr.NPAR_Varied == 0 || pc.IANALY == 0)
      continue;
    Phase_Tables& t = tables[static_cast<std::size_t>(p - 1)];
    Write_Refinement_Analysis(p, Pcr.NPHASE, Arr.NPAR_Varied, t.Chi2, t.R_Bragg, t.R_F, t.Sum_Iobs);
  }
}

// The background of every point kept in BK for the reports.
void Store_Background() {
  for (int32_t p = 1; p <= Dim.NPATT; ++p)
    for (int32_t i = 1; i <= Dim.NPTS[static_cast<std::size_t>(p - 1)]; ++i)
      Arr.BK(i, p) = peak_shapes::Get_Background_Point(i, p);
}

// The contribution of every phase to every pattern that asks for it.
bool Write_Phase_Contributions() {
  bool ok = true;
  for (int32_t p = 1; p <= Dim.NPATT; ++p) {
    if (!Active(p) || Pcr_Pat(p).Int_Pattern || Pcr_Pat(p).IOT < 2) continue;
    for (int32_t ph = 1; ph <= Pcr.NPHASE; ++ph) {
      if (Phase_Pat(ph, p).Contrib == 0) continue;
      const int32_t mag = std::abs(Phase(ph).Jbt) == Abs_Jbt_Crystal_Magnetic && Phase(ph).Isy == 2 ? -1 : 0;
      ok = Write_Phase_Yi_File(p, ph, mag) && ok;
    }
  }
  return ok;
}

}  // namespace

bool Write_Final_Output(int32_t /*max_phases*/) {
  bool ok = Write_Anomalous_Differences();
  Set_Phase_ATZ();
  ok = Rewrite_Control_File() && ok;
  ok = Write_Mode_And_Domain_Files() && ok;
  ok = Write_Background_Files() && ok;
  Add_Background_To_Profiles();
  ok = Write_Viewer_Files() && ok;
  ok = Write_Magnetic_Cifs() && ok;
  ok = Write_Struct_Plot_Files() && ok;
  std::vector<Phase_Tables> tables(static_cast<std::size_t>(std::max(Dim.NPATT, 1)));
  ok = Write_Pattern_Files(tables) && ok;
  ok = Write_Intensity_Agreement() && ok;
  Write_Analyses(tables);
  pcr_writer::Write_Final_Listing();
  Store_Background();
  ok = Write_Cif_Reports() && ok;
  if (Pcr.JCIL < -1) ok = Write_Sequential_Results(cycles::Results.CHI2_GLOBAL) && ok;
  Close_Run_Record();
  Write_Dimensions_Report(7);
  // Last, the files of the phase contributions.
  return Write_Phase_Contributions() && ok;
}

}  // namespace qd::final_output
