#pragma once
// Pair kinds: one kind per pair of atoms of a phase's asymmetric unit
// (self-pairs included), numbered (1,1), (1,2), ..., (m,m), with the
// scattering weights of its two atoms under a pattern's radiation and the
// amplitude bi bj / <b>^2.
#include <cstdint>
#include <string>
#include <vector>

#include "nanopair/job/records.hpp"

namespace nanopair::pdf {

struct Pair_Kinds {
  int32_t Atoms = 0;                    // m
  std::vector<std::string> Kind_Label;  // "label1-label2", 20 characters
  std::vector<float> Kind_Amp;          // bi bj / <b>^2
  float Mean_Weight = 0.0f;             // the <b> of Kind_Amp
  std::vector<int32_t> Kind_Table;      // m by m, 0-based kinds, symmetric
  std::vector<std::array<float, 6>> Kind_Work;
  std::vector<std::array<float, 2>> Kind_Weights;  // bi, bj
  int32_t Kind(int32_t a, int32_t b) const {
    return Kind_Table[static_cast<std::size_t>(a) * static_cast<std::size_t>(Atoms) +
                      static_cast<std::size_t>(b)];
  }
};

// The kinds of one phase for one pattern; false with message when the
// phase's mean weight <b> for that pattern is not a positive number or the
// radiation is unknown.
bool Build_Pair_Kinds(const job::PDF_Pattern& pattern, int32_t pattern_index, const job::PDF_Phase& phase,
                      int32_t phase_index, Pair_Kinds& kinds, std::string& message);

// Every pattern and phase: kinds[pattern][phase].
bool Set_Pair_Kinds(const job::Job_State& job, std::vector<std::vector<Pair_Kinds>>& kinds,
                    std::string& message);

}  // namespace nanopair::pdf
