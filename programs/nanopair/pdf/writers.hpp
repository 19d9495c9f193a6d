#pragma once
// The result files of a run: the pair file of a phase (its pair kinds and
// the histogram of distinct distances), the calculated G(r) in the XYDATA
// layout, the observed-calculated profile file, the VESTA scene of phase 1
// and the program banner.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nanopair/job/records.hpp"
#include "nanopair/pdf/kinds.hpp"
#include "nanopair/pdf/pair_sum.hpp"

namespace nanopair::pdf {

// The pair file: the kinds with their numbers of distances, then each
// kind's histogram, formed batch by batch as it is written.
void Write_Pairs_List(const job::PDF_Phase& phase, const Pair_Kinds& kinds, const Pair_Histograms& histograms,
                      std::string_view name);
void Write_Gcalc_File(const job::PDF_Pattern& pattern, std::string_view name);
// name + ".prf" unless name holds ".prf".
void Write_PDF_Prf(const job::Job_State& job, const job::PDF_Pattern& pattern, std::string_view name);

// The scene lines of phase 1 importing code + ".cif", with the box, bonds
// and polyhedra of the job's QST_CMD lines.
std::vector<std::string> Nanopair_Vesta_Lines(const job::Job_State& job, std::string_view code);
void Write_Nanopair_Vesta(const job::Job_State& job, std::string_view code);

// The banner on the unit, on the screen without one.
void Write_Nanopair_Banner(std::optional<int32_t> unit = std::nullopt);

// A file opened for writing from its start on a free unit, formatted or
// (stream) as a stream of bytes; the run stops with message + name when it
// cannot be opened.
int32_t Open_Result_File(const std::string& name, const std::string& failure, bool stream = false);

}  // namespace nanopair::pdf
