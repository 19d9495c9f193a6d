/*
 * Reads crystal structures with their reflections from a text file and puts one of them into the
 * global run state, so that a test can ask the structure factor kernels for F2. Control goes from
 * Read_Structures to Load and then to F2, which takes its atom count, operator count and centre
 * flag from the phase that Load filled last. A second Load replaces the first.
 */
#include "sf_fixture.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/records/records.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "run_arrays.hpp"
#include "vdl/symmetry/builder.hpp"

namespace sf_test {

std::vector<Structure> Read_Structures(const std::string& file) {
  std::ifstream in(file);
  std::vector<Structure> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "structure") {
      Structure s;
      is >> s.name >> s.radiation;
      std::string rest;
      std::getline(is, rest);
      // The symbol may hold blanks, so it runs up to a '|' instead of ending at white space: in
      // the rest " P -1|" the bar is at 5, and substr(1, 4) gives "P -1".
      s.symbol = rest.substr(1, rest.find('|') - 1);
      out.push_back(s);
    } else if (tag == "atom") {
      Atom_Line a;
      is >> a.label >> a.species;
      for (int i = 0; i < 5; ++i) is >> a.xyzbo[static_cast<std::size_t>(i)];
      for (float& b : a.betas) is >> b;
      // Atom and reflection lines belong to the structure line read last, so one must come before
      // them.
      out.back().atoms.push_back(a);
    } else if (tag == "refl") {
      Refl_Line r;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> r.f2;
      out.back().refls.push_back(r);
    }
  }
  return out;
}

void Load(const Structure& s, int32_t jtyp) {
  using namespace qd;
  sf_arrays::Small_Run_Arrays(3000, 100);
  Pcr = Pcr_Control{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  vdl::symmetry::Set_SpaceGroup(s.symbol, ph.Spg);
  const int32_t lattice = std::max(1, ph.Spg.Num_Centring_Vectors);
  ph.Nsym = ph.Spg.Num_Reduced_Ops;
  ph.Cen = ph.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
  ph.Sf_Mult = static_cast<float>(lattice * ph.Cen);
  // With 2 centring vectors and a centre, Sf_Mult is 4 and this is 16; a vector count of 0 is
  // taken as 1 above.
  ph.Sf_Mult_Sq = lattice * ph.Cen * lattice * ph.Cen;
  ph.Nat = static_cast<int32_t>(s.atoms.size());
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Jtyp = jtyp;
  for (int32_t i = 1; i <= ph.Nat; ++i) {
    const Atom_Line& a = s.atoms[static_cast<std::size_t>(i - 1)];
    Atom_Params& at = Atom(i);
    at = Atom_Params{};
    at.Atom_Label = a.label;
    at.Atom_Type = a.species;
    for (int k = 0; k < 5; ++k) at.Value[static_cast<std::size_t>(k)] = a.xyzbo[static_cast<std::size_t>(k)];
    for (int k = 0; k < 6; ++k)
      at.Value[static_cast<std::size_t>(12 + k)] = a.betas[static_cast<std::size_t>(k)];
  }
  // The process id keeps test processes that run in the same folder from sharing one listing.
  const std::string listing = "sf_listing_" + std::to_string(::getpid()) + ".out";
  records::Close(qd::structure_factors::Listing_Unit);
  records::Open(qd::structure_factors::Listing_Unit, listing);
  qd::structure_factors::Set_Scatt_Coeffs(1, 1, ph.Nat, 0, 3, jtyp);
  records::Close(qd::structure_factors::Listing_Unit, true);
}

float F2(const vdl::math3d::Vec3<float>& h, float s2, int32_t r, bool simple) {
  const qd::Phase_Control& ph = qd::Phase(1);
  float f2 = 0.0f;
  (simple ? qd::structure_factors::Calc_StrFac_Simple : qd::structure_factors::Calc_StrFac_Crystal)(
      1, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  return f2;
}

}  // namespace sf_test
