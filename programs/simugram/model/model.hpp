#pragma once
// Simugram's calculation: its settings and run state, the calculation file
// (keyword lines over the library's VDF structure lines, or a CIF file for
// the structure alone), the random supercell, the powder pattern of a
// pseudo-Voigt peak per reflection, and the report and pattern file.
//
// Every operation reports failure through run_state 1 with the text for the
// window in message; the model shows nothing itself.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/patterns/pattern.hpp"
#include "vdl/reflections/reflection.hpp"
#include "vdl/symmetry/operators.hpp"

namespace simugram::model {

struct Powder_Calc_Settings {
  std::string title;  // 140
  int32_t kind = 1;   // 1 neutrons, 0 X-rays
  float lambda = 1.56f;
  float U = 0.02f, V = -0.02f, W = 0.12f, X = 0.0015f;
  float Ls = 4900.0f, Gs = 4900.0f;  // Lorentzian and Gaussian sizes, angstrom
  float thmin = 1.0f, thmax = 140.0f, step = 0.05f;
  float rvol = 0.0f;  // 1/V of the last calculation's cell
  float bkg = 20.0f;
  float stlmax = 0.0f;
};

// The largest supercell, in atoms, that a calculation accepts.
inline constexpr int64_t Max_Supercell_Atoms = 200000;

struct Simugram_State {
  Powder_Calc_Settings settings;
  int32_t run_state = 0;      // 0 ready, 1 an error was reported, -1 end
  std::string message;        // the text of the last error
  std::string write_failure;  // the last file of the session that could not be written, and why
  std::string file_name, job_code, pattern_file, work_dir;
  bool supercell = false, atom_list = false, refl_list = false;
  int32_t N1 = 1, N2 = 1, N3 = 1;
  float box = 0.5f;  // random-displacement box side, angstrom
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  // Built by each calculation.
  vdl::atoms::Atom_List calc_atoms;
  vdl::symmetry::Space_Group p1;
  vdl::cell::Cell_Type super_cell;
  vdl::reflections::Reflection_List reflections;
  vdl::patterns::Diffraction_Pattern pattern;
  // A fixed seed pair for the supercell's draws; without one each
  // calculation draws from a fresh seed.
  std::optional<std::pair<int32_t, int32_t>> seed;
  // The line (1-based) of the calculation file that gave each keyword's
  // values, and those values, so that a check of the settings names the
  // line while the values are still the ones it gave.
  struct Keyword_Line {
    std::string key;
    int32_t line = 0;
    std::vector<float> values;
  };
  std::vector<Keyword_Line> keyword_lines;
};

// Start-up and "New" values (the flags keep theirs).
void Set_Default_Settings(Simugram_State& st);

// sin(min(0.5 (end + 10), 90) degrees) / lambda.
float Reflection_Limit(float thmax, float lambda);

// The file name of a chosen path (after its last separator) and its job
// code (up to its last ".").
std::string Bare_File_Name(std::string_view path);
std::string Job_Code_Of(std::string_view file_name);

// The pattern file name of the output field: the job code followed by
// "_simugram" when blank, and ".dat" appended when the name holds none.
std::string Output_File_Name(std::string_view field, std::string_view job_code);

// Reads st.file_name (relative to the current directory); run state -1 when
// the name is blank.
void Read_Powder_Calc_File(Simugram_State& st);
// The keywords of the calculation file Read_Powder_Calc_File takes before
// its atoms, besides the structure's (CELL, SPGR, ATOM).
std::span<const std::string_view> Calc_File_Keywords();
// The lines of the settings and the input atoms, as a calculation file
// holds them (no POWfile line: a calculation without one names its pattern
// file by the job code).
std::vector<std::string> Powder_Calc_Lines(const Simugram_State& st);
// The key of a line of a calculation file, by which a save pairs the lines
// it writes with those read: its keyword, with the label of an atom; blank
// for a comment ("!" or "#") or a blank line. A line of the file with a key
// Powder_Calc_Lines never writes (the user's POWfile line) stays.
std::string Calc_Line_Key(std::string_view line);
// The file a save writes: the job code's ".vdf" file (file_name set to it),
// or file_name when the job code is blank (the caller asked for it).
std::string Calc_File_Name(Simugram_State& st);
// Writes Powder_Calc_Lines to that file.
void Write_Powder_Calc_File(Simugram_State& st);
// Writes the SrTiO3 template for the chosen path and takes its names: to
// that file of the working folder, or to written_to when given (a file of
// the template's name elsewhere, whose bytes the caller puts in place).
void Write_Powder_Calc_Template(Simugram_State& st, std::string_view chosen_path,
                                const std::string& written_to = {});

// Checks of the settings that a calculation needs (a bare pattern-file
// name, a positive step and sizes, a real Gaussian width over the range, a
// bounded supercell); false with the message set.
bool Check_Calc_Settings(Simugram_State& st);

// The random supercell into st.calc_atoms, st.super_cell and st.p1. An
// anisotropic atom's image by the operator R has the betas R beta R^T,
// divided by N_i N_j on the supercell's axes.
void Build_Random_Supercell(Simugram_State& st);

// The Biso the window shows of an atom: 8 pi^2 Ueq of its betas in the
// cell when it is anisotropic, else its own.
float Shown_Biso(const vdl::atoms::Atom& a, const vdl::cell::Cell_Type& cell);
// The atoms read back from the window, after: each whose row holds what
// the window showed of the atom of before in its place (label, species,
// position, shown Biso) keeps that atom's anisotropic betas.
void Keep_Anisotropic_Atoms(const vdl::atoms::Atom_List& before, const vdl::cell::Cell_Type& cell,
                            vdl::atoms::Atom_List& after);

// The whole calculation: atoms, reflections, structure factors, profile,
// pattern file and report.
void Calc_Powder_Pattern_Job(Simugram_State& st);
// The profile of st.reflections into st.pattern.
void Calc_Pattern_Profile(const Powder_Calc_Settings& s, const vdl::reflections::Reflection_List& refl,
                          vdl::patterns::Diffraction_Pattern& pattern);

void Write_Pattern_File(Simugram_State& st);
void Write_Powder_Report(Simugram_State& st);

}  // namespace simugram::model
