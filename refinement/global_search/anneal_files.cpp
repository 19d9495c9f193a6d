// The files and reports of the simulated-annealing search.
#include "global_search/anneal_files.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "console/output.hpp"
#include "final_output/final_output.hpp"
#include "final_output/viewer_lines.hpp"
#include "global_search/solutions.hpp"
#include "records/records.hpp"
#include "run_state/run_state.hpp"
#include "spr_file/spr_file.hpp"
#include "strings/numbers.hpp"
#include "symmetry/orbits.hpp"

namespace qd::global_search {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
constexpr int32_t Record_Params = 46;  // parameters on a log or configuration record
constexpr int32_t Group_Size = 8;
constexpr const char* First_Line = "! Simulated Anneling Run from Quandrel 2000";

// The movie file is open, and its first frame (the one that carries the
// atom labels) has been written.
bool Movie_Open = false;
bool Movie_Labels_Written = false;

using Items = std::vector<records::Item>;

// Both listings, when open.
void Listings(std::string_view format, const Items& items) {
  for (const int unit : {Listing_Unit, Summary_Unit})
    if (records::Is_Connected(unit)) records::Write_Formatted(unit, format, items);
}

// The records of an internal write, each as a screen line.
void Screen(std::string_view format, const Items& items) {
  for (const std::string& s : records::Write_Formatted(format, items)) console::Print_Message_Con(s);
}

// The screen, then both listings.
void Screen_And_Listings(std::string_view format, const Items& items) {
  Screen(format, items);
  Listings(format, items);
}

int32_t Param_Count() { return std::max(Pcr.NRELL, 0); }

// The name of parameter i (NAMPAR is 20 characters; A8 shows the first 8).
std::string Name(int32_t i) {
  const int32_t p = Arr.ILI(i);
  return vdl::Padded(p >= 1 && p <= Dim.MaxPARAM ? Arr.NAMPAR(p) : std::string(), Param_Name_Length);
}

enum Destination { To_Screen = 1, To_Listings = 2 };

// Groups of at most eight parameters: names, parameter numbers, then one
// line per list of values (value(i, row) for parameter i).
template <typename V>
void Parameter_Groups(int32_t rows, V value, int destination) {
  auto put = [&](std::string_view format, const Items& items) {
    if (destination & To_Screen) Screen(format, items);
    if (destination & To_Listings) Listings(format, items);
  };
  const int32_t n = Param_Count();
  for (int32_t first = 1; first <= n; first += Group_Size) {
    const int32_t last = std::min(first + Group_Size - 1, n);
    Items names, numbers;
    for (int32_t i = first; i <= last; ++i) {
      names.emplace_back(Name(i));
      numbers.emplace_back(Arr.ILI(i));
    }
    put("(2x,8(1x,a8))", names);
    put("(2x,8i9)", numbers);
    for (int32_t r = 0; r < rows; ++r) {
      Items values;
      for (int32_t i = first; i <= last; ++i) values.emplace_back(value(i, r));
      put("(2x,8f9.4)", values);
    }
  }
}

float At(std::span<const float> v, int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? v[static_cast<std::size_t>(i - 1)] : 0.0f;
}

// A heading of the log or the configuration file with the first 46 names.
void Heading(int unit, const std::string& text, int32_t n) {
  Items items{text};
  for (int32_t i = 1; i <= std::min(n, Record_Params); ++i) items.emplace_back(Name(i));
  records::Write_Formatted(unit, "(a,46(2x,a8))", items);
}

// A record of the log or the configuration file: the number, then the
// values, then the first 46 of the list.
void Numbers_Record(int unit, int32_t nt, std::initializer_list<float> head, std::span<const float> list) {
  Items items{nt};
  for (const float v : head) items.emplace_back(v);
  for (int32_t i = 1; i <= std::min(static_cast<int32_t>(list.size()), Record_Params); ++i)
    items.emplace_back(At(list, i));
  records::Write_Formatted(unit, "(i4,51f10.4)", items);
}

bool Open_Write(int unit, const std::string& name, records::Open_Status status) {
  records::Open_Options o;
  o.status = status;
  o.action = records::Open_Action::Write;
  return records::Open(unit, name, o) == records::Ok;
}

std::string Job_File(const char* extension) {
  return vdl::Fit(Pcr.File_Names[0], File_Name_Length) + extension;
}

// Position of atom k (global number) with the displacements of the phase's
// symmetry modes whose atom label is the atom's.
Vec3R Displaced_Position(int32_t ph, int32_t k) {
  const Atom_Params& a = Atom(k);
  Vec3R r{a.Value[0], a.Value[1], a.Value[2]};
  const auto idx = static_cast<std::size_t>(ph - 1);
  if (idx >= Vector_Modes.size()) return r;
  const auto& modes = Vector_Modes[idx];
  const auto count = std::min(modes.size(), static_cast<std::size_t>(std::max(Phase(ph).N_vector_modes, 0)));
  const std::string label = vdl::Padded(a.Atom_Label, Label_Length);
  for (std::size_t e = 0; e < count; ++e) {
    const Polarisation_Vector& v = modes[e];
    if (vdl::Padded(v.Atm, Label_Length) != label || v.Nm < 1 || 97 + v.Nm > Phase_Slots) continue;
    const float amplitude = Phase_Value(ph, 97 + v.Nm, 1);
    for (std::size_t c = 0; c < 3; ++c) r[c] += v.Coeff * v.V[c] * amplitude;
  }
  return r;
}

// The text at a column (1-based) of a line, everything after it replaced.
void Put_At(std::string& line, std::size_t column, const std::string& text) {
  line = vdl::Padded(line.substr(0, std::min(line.size(), column - 1)), column - 1) + text;
}

// The orbit lines of the phase's atoms, each labelled or (label false) with
// a blank label.
void Orbit_Lines(int32_t ph, int32_t atom_offset, int unit, bool label) {
  const Phase_Control& pc = Phase(ph);
  records::Write_Formatted(unit, "(a)", {"   "});
  std::vector<Vec3R> orbit;
  for (int32_t k = atom_offset + 1; k <= atom_offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    const std::string text = label ? vdl::Padded(a.Atom_Type, Atom_Type_Length) + "  " +
                                         vdl::Padded(a.Atom_Label, Label_Length)
                                   : std::string();
    int32_t mult = 0;
    vdl::symmetry::Get_Orbit({a.Value[0], a.Value[1], a.Value[2]}, pc.Spg, mult, orbit);
    for (int32_t m = 0; m < std::min(mult, 64); ++m) {
      Vec3R r = orbit[static_cast<std::size_t>(m)];
      for (float& c : r) c -= std::floor(c);
      records::Write_Formatted(unit, "(3f14.8,10x,a)", {r[0], r[1], r[2], vdl::Padded(text, 16)});
    }
  }
}

void Movie_Header(int32_t pattern, int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  const Phase_Pattern& pp = Phase_Pat(ph, pattern);
  records::Write_Formatted(Movie_Unit, "(a)", {"   Quandrel Simulated Annealing for: " + Pcr.Pcr_Title});
  const int64_t frames = std::min<int64_t>(static_cast<int64_t>(Pcr.NumTemps) * Pcr.NCyclM, 9999);
  records::Write_Formatted(Movie_Unit, "(a,i4)", {"NFRAMES ", static_cast<int32_t>(frames)});
  const auto& c = pp.Cell_Constants;
  records::Write_Formatted(Movie_Unit, "(a,6f12.7)", {"CELL ", c[0], c[1], c[2], c[3], c[4], c[5]});
  records::Write_Formatted(Movie_Unit, "(a,a)", {"LATT ", vdl::Padded(pc.Spg.Lattice_Letter, 1)});
  const int32_t kind = std::abs(pc.Jbt);
  if (pc.Jbt == 0 || pc.Jbt == 4) {
    records::Write_Formatted(Movie_Unit, "(a)", {"Crystal Structure "});
  } else if (kind == 1 || kind == 5) {
    records::Write_Formatted(Movie_Unit, "(a)", {"Magnetic Structure "});
    const int32_t nk = std::clamp(pc.Nvk_Sign == 'Y' ? pc.Nvk / 2 : pc.Nvk, 0, Max_Kvectors);
    records::Write_Formatted(Movie_Unit, "(a,i3)", {"VECK ", nk});
    for (int32_t j = 1; j <= nk; ++j) {
      const Vec3R& k = pc.Prop_Vectors[static_cast<std::size_t>(j - 1)];
      records::Write_Formatted(Movie_Unit, "(a,i1,a,3f9.5)", {"Vk_", j, " ", k[0], k[1], k[2]});
    }
  }
}

// One frame of the movie file: the orbits of a crystal or rigid-body
// phase, the labels in the first frame of the file only.
void Movie_Frame(int32_t ph, int32_t atom_offset) {
  const int32_t kind = std::abs(Phase(ph).Jbt);
  if (kind != 0 && kind != 4) return;
  Orbit_Lines(ph, atom_offset, Movie_Unit, !Movie_Labels_Written);
  Movie_Labels_Written = true;
}

// The viewer file of the phase under search, rewritten.
void Viewer_File(int32_t ph, int32_t atom_offset) {
  const int32_t kind = std::abs(Phase(ph).Jbt);
  if (kind != 0 && kind != 4 && kind != 1 && kind != 5 && kind != 10 && kind != 6) return;
  if (!Open_Write(Viewer_Unit, "simann.qst", records::Open_Status::Replace)) return;
  if (kind == 6)
    Write_SA_Qst(ph);
  else
    final_output::Write_Qst_File(ph, atom_offset, Viewer_Unit,
                                 kind == 0 || kind == 4 ? 0
                                 : kind == 10           ? -10
                                                        : -1);
  records::Close(Viewer_Unit);
}

}  // namespace

// ---------------------------------------------------------------- viewer

void Write_SA_Qst(int32_t ph) {
  const Phase_Control& pc = Phase(ph);
  if (pc.Nat < 1) return;
  const int unit = Viewer_Unit;
  records::Write_Formatted(unit, "(a)", {"!Title: Current Structure output by Simulated Annealing"});
  records::Write_Formatted(unit, "(a)",
                           {vdl::Padded("SPACEG " + vdl::Padded(pc.Spg_Symbol, Spg_Symbol_Length), 80)});
  const auto& len = pc.Cell.Cell_Lengths;
  const auto& ang = pc.Cell.Cell_Angles;
  const std::string cell = records::Write_Formatted("(a,3f12.5,3f12.3)",
                                                    {"CELL ", len[0], len[1], len[2], ang[0], ang[1], ang[2]})
                               .front();
  records::Write_Formatted(unit, "(a)", {vdl::Padded(cell, 80)});
  records::Write_Formatted(unit, "(a)", {"box -0.29 1.29  -0.31 1.31 -0.25 1.25"});
  const int32_t offset = First_Atom(ph) - 1;
  for (int32_t k = offset + 1; k <= offset + pc.Nat; ++k) {
    const Atom_Params& a = Atom(k);
    const Vec3R r = Displaced_Position(ph, k);
    std::string line = "Atom " + vdl::Padded(a.Atom_Label, Label_Length) + " " + vdl::Padded(a.Atom_Type, 4);
    for (std::size_t c = 0; c < 3; ++c)
      Put_At(line, 17 + 12 * c, vdl::strings::Format_Value_Sigma(r[c], 0.0f, 80));
    line = vdl::Fit(line, 256) + "  " + final_output::Display_Text(a);
    records::Write_Formatted(unit, "(a)", {vdl::Fit(line, 256)});
  }
  final_output::Bond_Lines(offset, pc.Nat, unit);
}

void Write_Atom_Orbits(int32_t ph, int32_t atom_offset, int unit) {
  Orbit_Lines(ph, atom_offset, unit, true);
}

// ----------------------------------------------------------------- files

void Open_SA_Files(int32_t pattern) {
  Movie_Open = false;
  Movie_Labels_Written = false;
  if (Pcr_Pat(pattern).LST2 == 6)
    Movie_Open = Open_Write(Movie_Unit, Job_File(".snl"), records::Open_Status::Unknown);
  if (Open_Write(Log_Unit, Job_File(".anl"), records::Open_Status::Unknown))
    records::Write_Formatted(Log_Unit, "(a)", {First_Line});
  if (Open_Write(Config_Unit, Job_File(".cfg"), records::Open_Status::Unknown))
    records::Write_Formatted(Config_Unit, "(a)", {First_Line});
}

void Close_SA_Files() {
  for (const int unit : {Log_Unit, Config_Unit, Movie_Unit})
    if (records::Is_Connected(unit)) records::Close(unit);
  Movie_Open = false;
}

void Write_SA_Phase_Headers(int32_t pattern, int32_t ph, int32_t n) {
  if (records::Is_Connected(Log_Unit)) {
    records::Write_Formatted(Log_Unit, "(a,a30)",
                             {"! ", vdl::Padded(Phase(ph).Phase_Name, Phase_Name_Length)});
    Heading(Log_Unit, "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   ", n);
  }
  if (records::Is_Connected(Config_Unit)) Heading(Config_Unit, "! NT    Temp   R-optimum", n);
  if (Movie_Open) Movie_Header(pattern, ph);
}

void Write_SA_Cycle(int32_t pattern, int32_t ph, int32_t atom_offset, int32_t nt, float temp, float cost,
                    std::span<const float> x) {
  if (records::Is_Connected(Config_Unit)) Numbers_Record(Config_Unit, nt, {temp, cost}, x);
  if (Movie_Open) Movie_Frame(ph, atom_offset);
  const int32_t ls2 = Pcr_Pat(pattern).LST2;
  if (ls2 == 4 || ls2 == 5) Viewer_File(ph, atom_offset);
}

// --------------------------------------------------------------- reports

void Write_SA_Start(float cost, std::span<const float> x) {
  const std::string banner = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  console::Print_Message_Con("");
  console::Print_Message_Con(banner);
  Listings("(/,a,/)", {banner});
  console::Print_Message_Con("");
  Screen_And_Listings("(a,f8.2)", {" => Initial configuration cost: ", cost});
  Screen_And_Listings("(a)", {" => Initial configuration state vector: "});
  Parameter_Groups(
      1, [&](int32_t i, int32_t) { return At(x, i); }, To_Screen | To_Listings);
}

void Write_SA_Temperature(const SA_Temperature& t, const std::string& cost_label) {
  if (records::Is_Connected(Log_Unit))
    Numbers_Record(Log_Unit, t.NT, {t.Temp, t.Mean_Cost, t.Accepted, t.Mean_Step, t.Cp}, t.Means);
  const std::string line = records::Write_Formatted(
                               "(a,i4,4(a,f8.4))", {" => NT:", t.NT, " Temp:", t.Temp, " (%Acc):", t.Accepted,
                                                    "  <Step>:", t.Mean_Step,
                                                    "  " + vdl::Padded(cost_label, 15) + ":", t.Mean_Cost})
                               .front();
  console::Print_Message_Con(line);
  Listings("(/,a)", {line});
  Listings("(a,f10.4,a,e14.5,a,i10)",
           {"   Abs|R-F|:", t.Mean_Abs_Change, "     Cp:", t.Cp, "     Num-RF-Evaluations: ", t.Evaluations});
  Listings("(a)", {" => Average value of parameters, sigmas and steps:"});
  const std::span<const float> lists[] = {t.Means, t.Spreads, t.Steps};
  Parameter_Groups(
      3, [&](int32_t i, int32_t r) { return At(lists[r], i); }, To_Listings);
  for (int32_t i = 1; i <= Param_Count(); ++i) {
    const int32_t p = Arr.ILI(i);
    if (p < 0 || p > Dim.MaxPARAM) continue;
    Arr.VALX(p) = At(t.Means, i);
    Arr.SVALX(p) = At(t.Spreads, i);
  }
}

void Write_SA_Best(int32_t ph, const std::string& cost_label) {
  const std::string title = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
  console::Print_Message_Con("");
  console::Print_Message_Number_Con(title, ph, 0.0f, 1);
  Listings("(/,5x,a,i3,/)", {title, ph});
  std::string count = " -> Configuration parameters (" + std::string(20, ' ');
  Put_At(count, 31, records::Write_Formatted("(i6)", {Pcr.Num_Ref}).front() + " reflections):");
  console::Print_Message_Con(count);
  Listings("(a,/)", {vdl::Padded(count, 50)});
  const std::string label = " " + vdl::Fit(cost_label, 15) + ": ";
  for (int32_t k = 1; k <= std::clamp(Pcr.Nsolu, 0, NSOL); ++k) {
    const float cost = SOLCOST[static_cast<std::size_t>(k - 1)];
    console::Print_Message_Con("   ");
    Screen("(a,i2,a,f8.3,a)", {" Sol#:", k, label, cost, " :: "});
    Listings("(/,a,i2,a,f8.3,a)", {" Sol#:", k, label, cost, " :: "});
    Parameter_Groups(
        1,
        [&](int32_t i, int32_t) {
          const int32_t p = Arr.ILI(i);
          return p >= 1 && p <= Dim.MaxPARAM ? Arr.SOLUC(p, k) : 0.0f;
        },
        To_Screen | To_Listings);
  }
}

void Write_SA_Profile(int32_t pattern) {
  const int32_t iot = Pcr_Pat(pattern).IOT;
  if ((iot != -1 && iot != -2) || !records::Is_Connected(Listing_Unit)) return;
  const std::string dashes(92, '-');
  records::Write_Formatted(Listing_Unit, "(/,/,a)", {dashes});
  records::Write_Formatted(
      Listing_Unit, "(a)",
      {"--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---"});
  records::Write_Formatted(Listing_Unit, "(a,/,/)", {dashes});
  const auto n = std::min(static_cast<std::size_t>(std::max(spr_file::Spr_Count, 0)),
                          spr_file::Spr_Records.size());
  for (std::size_t e = 0; e < n; ++e) {
    const spr_file::Spr_Record& r = spr_file::Spr_Records[e];
    records::Write_Formatted(Listing_Unit, "(4f14.5)", {r.V5, r.V1 + r.V4, r.V3 + r.V4, r.V4});
  }
}

}  // namespace qd::global_search
