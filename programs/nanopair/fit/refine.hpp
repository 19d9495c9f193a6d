#pragma once
// The refinement of a pair-distribution job: the table of refinable
// non-atomic parameters with the job's GVARY and GFIX lines, the model's
// update from the parameter vector (cells kept in their crystal systems),
// the weighted residuals and the Levenberg-Marquardt fit.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nanopair/fit/model.hpp"

namespace nanopair::fit {

inline constexpr int32_t Max_Gvary_Lines = 50;

// The lowest Chi2 of the run's fits so far (every trial that does not lower
// it is undone at once) and the number of trials that lowered it, the
// iteration number of the reports.
inline float Best_Chi2 = 1.0e35f;
inline int32_t Iteration_Count = 0;
// A box percentage from this value on applies no box.
inline constexpr float Box_Percent_Limit = 300.0f;

// The control values of the least squares from the job's LSQ_CONDITIONS
// block (at most six lines after it, ended by a line starting "end"): the
// first of boxp, corrmax, maxfun or maxcyc, tol found in a line sets its
// value. A box percentage between 0 and 300 (both excluded) keeps every
// refined value within that percentage of its start.
struct Lsq_Settings {
  int32_t Max_Cycles = 0;
  int32_t Corr_Max = 50;
  float Tolerance = 1.0e-5f;
  float Box_Percent = 0.0f;
  bool Box_Constrained = false;
  bool Found = false;  // the job has a conditions block
};
// False with message naming the line for a value that is not a number.
// The words of the LSQ_CONDITIONS block Read_LSQ_Conditions takes.
std::span<const std::string_view> Condition_Words();

bool Read_LSQ_Conditions(const vdl::structure_io::File_Lines& lines, Lsq_Settings& settings,
                         std::string& message);

// The table of the job's current values, names per block ("Scalef_01").
void Build_NonAtomic_Table(const job::Job_State& job, vdl::refinement_codes::NonAtomic_List& table);

// The refinement instructions of the job as they are listed: its GVARY
// and its VARY lines, lower case and left-adjusted.
struct Instruction_Lines {
  std::vector<std::string> Gvary;
  std::vector<std::string> Vary;
};

// Reads the GVARY and GFIX lines of every pattern and phase block into the
// table's codes and the refinable vector (the underscore forms of the cell
// names, Cell_a ... Cell_gamma, read as Cell-a ... Cell-gamma). False with
// message for more than 50 GVARY lines, a label that names no parameter,
// or a refined occupancy of a phase's first atom (the others are scaled to
// it). The atoms' VARY and FIX lines set their codes.
bool Set_Refinement_Parameters(job::Job_State& job, vdl::refinement_codes::NonAtomic_List& table, int32_t& np,
                               std::string& message, Instruction_Lines* lines = nullptr);

// The conditions of the fit and the instructions read, on the listing
// unit: free parameters, correlations, tolerance, cycles and box, then the
// GVARY lines with the codes of the table and the VARY lines with the codes
// of every phase's atoms.
void Write_Refinement_Conditions(int32_t unit, const job::Job_State& job,
                                 const vdl::refinement_codes::NonAtomic_List& table, const Lsq_Settings& lsq,
                                 int32_t np, int32_t max_cycles, const Instruction_Lines& lines);

// The model takes the values of x (value mode: entry = multiplier x(code));
// sigmas from sx when given. Qdamp and Qbroad are stored positive; the last
// phase's fraction is one minus the others'. The atoms take their
// coordinates, occupancies, Biso and U through the library's refinable
// vector (which x also fills), the box atoms are generated again after them
// and the number density follows the occupancies unless DNS fixed it.
void Update_Model_From_Vector(job::Job_State& job, vdl::refinement_codes::NonAtomic_List& table,
                              std::span<const float> x, std::span<const float> sx = {});

// The cell of a phase kept in its crystal system: the dependent lengths and
// angles follow the table of the system (monoclinic by its unique axis).
void Constrain_Cell(const std::string& crystal_system, const std::string& setting,
                    std::array<float, 3>& lengths, std::array<float, 3>& angles);

// Rows of the fit: the points of the active patterns, pattern by pattern.
int32_t Residual_Rows(const job::Job_State& job);

// Residuals (Gobs - Gcalc) W / Sig of the active patterns, then those of
// the model's restraints; returns chi2 over rows - np and Rtot (weighted
// sum of 100 sum|Gobs - Gcalc| / sum|Gobs| of the patterns).
float Compute_PDF_Residuals(const Model& model, std::span<float> fvec, float& rtot);

// True while no cell or atom parameter of any phase is refined: the pairs
// of every phase stay what they are, and so do their distinct peaks.
bool Structure_Fixed(const job::Job_State& job, const vdl::refinement_codes::NonAtomic_List& table);

struct Fit_Result {
  float chi2 = 0.0f;
  float rtot = 0.0f;
  std::vector<float> x, sx;
  std::string message;
};

// Checks the data (sigmas and sums not zero, more rows than parameters),
// fits, and leaves the model and the refinable vector at the final values
// (a second call goes on from there). False with message when
// the data cannot be fitted.
// The model's distinct pairs, when the caller gives them, are used and
// kept while the structure stays (Structure_Fixed), and emptied otherwise;
// without them the fit keeps its own.
// box_percent, when it applies a box (see Lsq_Settings), keeps every
// refined value within that percentage of its value in box_centre (the
// values on entry when box_centre is empty): the least squares works on
// the model at its point projected on the box.
bool Refine_PDF(Model& model, vdl::refinement_codes::NonAtomic_List& table, int32_t max_calls,
                float tolerance, Fit_Result& result, std::string& message, float box_percent = 0.0f,
                std::span<const float> box_centre = {});

}  // namespace nanopair::fit
