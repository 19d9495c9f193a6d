#pragma once
// The model G(r) of a refinement: for every pattern the sum over all phases
// of the phase's pair sum (the one kernel of nanopair_pdf), normalised by the
// number density, damped, enveloped by the particle size, weighted by the
// phase fraction and the scale, and low-passed to QMAX when asked; with the
// Jacobian, the derivatives of every pattern's Gcalc with respect to the
// refined parameters, in closed form.
#include <cstdint>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "vdl/least_squares/minpack.hpp"
#include "vdl/refinement_codes/nonatomic.hpp"

namespace nanopair::fit {

// The non-atomic table: per pattern Scalef_, Qdamp_, Qbroad_; per phase
// xfract_, delta1_, delta2_, Cell-a_, Cell-b_, Cell-c_, Cell-alpha_, Cell-beta_,
// Cell-gamma_, Size_, Sharpf_ (names end with the two-digit block number).
inline constexpr int32_t Pattern_Entries = 3;
inline constexpr int32_t Phase_Entries = 11;
enum Pattern_Entry : int32_t { E_Scale = 0, E_Qdamp = 1, E_Qbroad = 2 };
enum Phase_Entry : int32_t {
  E_Xfract = 0,
  E_Delta1 = 1,
  E_Delta2 = 2,
  E_Cell_A = 3,
  E_Cell_Alpha = 6,
  E_Size = 9,
  E_Sharpf = 10
};
int32_t Pattern_Index(int32_t pattern, int32_t entry);
int32_t Phase_Index(const job::Job_State& job, int32_t phase, int32_t entry);

struct Phase_Restraints;

struct Model {
  job::Job_State* job = nullptr;
  const std::vector<std::vector<pdf::Pair_Kinds>>* kinds = nullptr;  // [pattern][phase]
  const std::vector<std::vector<char>>* sharp_masks = nullptr;       // per phase, may be empty
  // The refined parameters: the table's codes and, per entry, whether it is
  // the first with its code (only that one writes its column).
  const vdl::refinement_codes::NonAtomic_List* table = nullptr;
  std::vector<char> free;
  int32_t np = 0;
  // Per phase, the restraints whose residuals follow the G(r) rows; may be
  // null.
  std::vector<Phase_Restraints>* restraints = nullptr;
  // The listing unit of the iteration reports (0: the screen only).
  int32_t listing = 0;
  // While the structure of every phase stays (no cell or atom parameter
  // refined): its distinct pairs per pattern and phase, collected on first
  // use; may be null.
  std::vector<std::vector<pdf::Distinct_Pairs>>* distinct = nullptr;
};

// Gcalc of every pattern; with jac (sum of Npts rows, np columns, rows of
// pattern p after those of patterns before it) the columns of the refined
// parameters. Returns the number of peaks formed.
int32_t Compute_PDF_Model(const Model& model, vdl::least_squares::Matrix<float>* jac = nullptr);

// The atoms of one cell of a phase: the sum of multiplicity times
// occupancy over the asymmetric unit (the number density's numerator).
float Site_Count(const job::PDF_Phase& phase);

// True when the phase's mean scattering weight follows the refined
// occupancies: an occupancy is refined and the formula is the atoms'.
bool Follows_Occupancies(const job::PDF_Phase& phase);

// The same model without the particle-size envelope and the sharpening
// (Size and Sharpf get no columns), with the pairs within 0.5 angstrom of
// each grid and peak windows of 2.12 FWHM that add nothing where they miss
// the grid. Returns 0 (it counts no peaks).
int32_t Compute_PDF_Model_Basic(const Model& model, vdl::least_squares::Matrix<float>* jac = nullptr);

// The first row of every pattern and the total.
std::vector<int32_t> Row_Offsets(const job::Job_State& job);

}  // namespace nanopair::fit
