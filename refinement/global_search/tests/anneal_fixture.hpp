/*
 * Rebuilds the global run state from a text file of tagged lines and hands back the data a test
 * compares or moves the atoms with. Load has to come first, because Set_Model reads the atom count
 * it leaves in the phase and the known positions it returns. Set_Model then writes one numbered
 * model into the atoms, and a test can hold the cost it computes against the one stored under the
 * same number. The state is shared, so a second Load discards the first.
 */
#pragma once
// The annealing-cost fixture (tools/global_search/make_anneal_cost_fixture.py)
// read into the run state: PbSO4 as phase 1 of pattern 1, reflection k of
// the file in slot MaxREFLX - k, the profile points, the weighting
// coefficients and the moved models, with the tables of the phase prepared.
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd/global_search/anneal_tables.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace anneal_fixture {

using namespace qd;
namespace gs = qd::global_search;

// Shifts for the atoms with this label, added to the first four atom values: the position and then
// the value kept in Fixture::b.
struct Move {
  std::string label;
  float dx = 0, dy = 0, dz = 0, db = 0;
};

struct Fixture {
  int32_t nref = 0;
  float sum_obs = 0, mean_var = 0, psum = 0, pmean_var = 0;
  int32_t nobs = 0, npar = 0;
  // Model 0 means the unmoved structure and is not looked up here. A model line without any move
  // leaves no entry.
  std::map<int, std::vector<Move>> models;
  std::map<int, std::map<std::string, double>> costs;
  std::vector<spr_file::Spr_Record> points;
  std::array<float, 6> weights{};
  std::vector<std::array<float, 3>> xyz;  // known positions
  std::vector<float> b;
};

// Each index is shifted by 128 into a byte of its own, so it must lie in -128..127 or it spills
// into its neighbour. (1, 0, 2) gives 129 * 65536 + 128 * 256 + 130 = 8487042.
inline int32_t Pack(int32_t h, int32_t k, int32_t l) {
  return (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

inline Fixture Load() {
  Fixture f;
  std::ifstream in(std::string(QS_TEST_DATA) + "/anneal_cost.txt");
  // The array sizes come from Dim, so the old arrays go first and the new ones are made only after
  // Dim is filled.
  Deallocate_Refinement_Arrays();
  Dim = {};
  Dim.MaxPOINT = 2000;
  Dim.MaxREFLX = 400;
  Dim.MaxPARAM = 20;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Pcr_Pat(1) = Pcr_Pattern{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Irf = 4;
  Phase_Pat(1, 1).Jtyp = 1;
  intensities::Int_Data(1, 1) = intensities::Int_Phase_Data{};
  intensities::Int_Data(1, 1).Lambda = 0.8f;
  std::string symbol;
  std::array<float, 6> cell{};
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "cell") {
      // The symbol contains blanks, so it is read up to the bar and trimmed. It must not be blank,
      // since substr would then throw.
      std::getline(is, symbol, '|');
      symbol = symbol.substr(symbol.find_first_not_of(' '));
      symbol = symbol.substr(0, symbol.find_last_not_of(' ') + 1);
      for (float& c : cell) is >> c;
    } else if (tag == "atom") {
      const int32_t a = ++ph.Nat;
      Atom(a) = Atom_Params{};
      float len = 0;
      is >> Atom(a).Atom_Label >> len;
      for (std::size_t k = 0; k < 5; ++k) is >> Atom(a).Value[k];
      Scatt(1, a) = Scatt_Tables{};
      Scatt(1, a).Scat_Table_Value[8] = len;
      // Every atom gets a scattering table of its own, numbered like the atom, even where two
      // atoms are of one element.
      Atom_Species(a, 1, 1) = a;
      Atom_Species(a, 2, 1) = 0;
      f.xyz.push_back({Atom(a).Value[0], Atom(a).Value[1], Atom(a).Value[2]});
      f.b.push_back(Atom(a).Value[3]);
    } else if (tag == "refl") {
      int32_t h, k, l, icod;
      float stl, fobs, sig;
      is >> h >> k >> l >> stl >> fobs >> sig >> icod;
      // Fills the slots downwards: the first reflection goes to 400, the second to 399.
      const int32_t ir = Dim.MaxREFLX - f.nref++;
      Arr.IREFS(ir, 1) = Pack(h, k, l);
      Arr.IHKL(ir, 1) = 0;
      Arr.REFS(ir, 4, 1) = stl;
      Arr.FOBS(ir, 1) = fobs;
      Arr.SIGM(ir, 1) = sig;
      Arr.ICOD(ir, 1) = icod;
    } else if (tag == "obs") {
      is >> f.sum_obs >> f.nobs >> f.npar >> f.mean_var;
    } else if (tag == "point") {
      spr_file::Spr_Record r;
      int32_t k0 = 0;
      is >> k0 >> r.n;
      r.profile.resize(static_cast<std::size_t>(r.n));
      for (float& w : r.profile) is >> w;
      is >> r.V1 >> r.V2 >> r.V5;
      // k0 gives the lowest slot of the point's run of n reflections: k0 = 10 and n = 3 give j2 =
      // 390 and j1 = 392.
      r.j2 = Dim.MaxREFLX - k0;
      r.j1 = r.j2 + r.n - 1;
      f.points.push_back(r);
    } else if (tag == "pobs") {
      is >> f.psum >> f.pmean_var;
    } else if (tag == "weights") {
      for (float& w : f.weights) is >> w;
    } else if (tag == "model") {
      int m;
      is >> m;
      for (Move mv; is >> mv.label >> mv.dx >> mv.dy >> mv.dz >> mv.db;) f.models[m].push_back(mv);
    } else if (tag == "cost") {
      int m;
      std::string c;
      double v;
      is >> m >> c >> v;
      f.costs[m][c] = v;
    }
  }
  vdl::symmetry::Set_SpaceGroup(symbol, ph.Spg);
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell);
  ph.Nsym = ph.Spg.Num_Reduced_Ops;
  ph.Cen = ph.Spg.Centrosymmetry_Code;
  ph.Sf_Mult = 2.0f;
  ph.Sf_Mult_Sq = 4;
  ph.NPAR_ATOMS = f.npar;
  Phase_Pat(1, 1).Nrefl_Phase = f.nref;
  for (int32_t k = 1; k <= 11; ++k) Phase_Value(1, k, 1) = 0.0f;
  // 1/a² is the reciprocal metric term only for axes at right angles, so the cell must be
  // orthogonal; the terms after these three stay zero.
  for (int i = 0; i < 3; ++i)
    Phase_Value(1, 6 + i, 1) = 1.0f / (cell[static_cast<std::size_t>(i)] * cell[static_cast<std::size_t>(i)]);
  intensities::Int_Data(1, 1).MeanVariance = f.mean_var;
  intensities::Int_Data(1, 1).Nobserv = f.nobs;
  Arr.WGHT(1).Wght_Coeff = f.weights;
  Pcr.NRELL = f.npar;
  spr_file::Spr_Records = f.points;
  spr_file::Spr_Count = static_cast<int32_t>(f.points.size());
  spr_file::Spr_Sum_V1 = f.psum;
  spr_file::Spr_Mean_V2 = f.pmean_var;
  // With 100 reflections the filled slots are 301 to 400. The tables are prepared last, once the
  // state above is complete.
  const int32_t top = Dim.MaxREFLX, bottom = top - f.nref + 1;
  gs::Prepare_SA_Tables(1, 1, 0, bottom, top);
  return f;
}

// Starts again from the known values at each call, so models do not add up and can be set in any
// order. An unknown number other than 0 throws in at().
inline void Set_Model(const Fixture& f, int m) {
  for (int32_t a = 1; a <= Phase(1).Nat; ++a) {
    const auto i = static_cast<std::size_t>(a - 1);
    for (std::size_t c = 0; c < 3; ++c) Atom(a).Value[c] = f.xyz[i][c];
    Atom(a).Value[3] = f.b[i];
    if (m == 0) continue;
    for (const Move& mv : f.models.at(m))
      if (mv.label == Atom(a).Atom_Label) {
        Atom(a).Value[0] += mv.dx;
        Atom(a).Value[1] += mv.dy;
        Atom(a).Value[2] += mv.dz;
        Atom(a).Value[3] += mv.db;
      }
  }
}

}  // namespace anneal_fixture
