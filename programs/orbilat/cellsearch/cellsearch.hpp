#pragma once
// Search of a unit cell that indexes the points of the lattice view: the
// spot and inter-spot vectors are grouped into directions, triples of
// directions tried as reciprocal bases, the survivors reduced to their
// Niggli and conventional cells and ranked by how well they index every
// direction. The best cell is adopted as cell 1 of the job.
#include <array>
#include <cstdint>
#include <string>

#include "orbilat/job/job.hpp"

namespace orbilat::cellsearch {

// Most spot and inter-spot vectors the search takes: their count grows as
// the square of the visible points and the grouping passes them once per
// direction.
inline constexpr int64_t Max_Vectors = 200'000;

// What the adopted cell was found from: the Niggli cell of its lattice
// (primitive, whatever the centring of the conventional cell), the
// conventional cell adopted, its RFactor and type text.
struct Search_Summary {
  std::array<float, 6> niggli{};
  std::array<float, 6> conventional{};
  float rfactor = 0.0f;
  std::string type;
};

// Runs the search on the points of job, listing it on the console. True
// when a cell was adopted: cell 1, the indices of every point and the basis
// and zone indices of the visible electron-diffraction planes are then set.
// False leaves the job unchanged; more than Max_Vectors vectors is refused
// through job::Error_Message.
bool Search_Cell(job::Job_Data& job, Search_Summary* summary = nullptr);

}  // namespace orbilat::cellsearch
