// X-ray structure factors of 10,000 reflections of a 100-atom anisotropic
// P 21/c structure from the list tables, and the update after one atom
// moved; beside them, when libcctbx-dev is installed, cctbx's C++ direct
// sum over the same atoms, reflections and form factors (the IT1992
// four-Gaussian curves), timed in the same executable. The counter
// "reflections" is the list length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/symmetry/builder.hpp"

#ifdef QS_HAVE_CCTBX
#include <cctbx/adptbx.h>
#include <cctbx/sgtbx/space_group.h>
#include <cctbx/uctbx.h>
#include <cctbx/xray/scatterer.h>
#include <cctbx/xray/scattering_type_registry.h>
#include <cctbx/xray/structure_factors_direct.h>
#endif

namespace {

namespace sf = vdl::structure_factors;

constexpr int Atoms = 100;
constexpr int Reflections = 10000;
// Taken in turn by atom index, so the 100 atoms hold 25 of each species.
const char* const Species[] = {"Fe", "O", "C", "N"};

// The input shared by the cases below. It stays const, so a case that computes on a list or moves
// an atom works on its own copy.
struct Model {
  vdl::cell::Cell_Type Cell;
  sf::Space_Group Group;
  sf::Atom_List Atoms_List;
  sf::Reflection_List List;
};

// Builds the model on the first call and returns the same object afterwards; callers fetch it
// before their timing loops, so its construction is never timed.
const Model& The_Model() {
  static const Model m = [] {
    Model r;
    vdl::cell::Set_Crystal_Cell({10.5f, 12.2f, 14.1f}, {90.0f, 101.5f, 90.0f}, r.Cell);
    vdl::symmetry::Set_SpaceGroup("P 21/c", r.Group);
    // The fixed seed repeats the same structure on every run with the same standard library. The
    // order of the draws is part of the model: one draw more or less changes every later atom.
    std::mt19937 rng(40);
    // The smallest diagonal term, 0.002, exceeds the sum of two off-diagonal terms, at most 0.001,
    // so every tensor is positive definite.
    std::uniform_real_distribution<float> pos(0.0f, 1.0f), diag(0.002f, 0.006f), off(-0.0005f, 0.0005f);
    r.Atoms_List.N_Atoms = Atoms;
    r.Atoms_List.Allocated = true;
    for (int j = 0; j < Atoms; ++j) {
      vdl::atoms::Atom a;
      a.Label = a.Chem_Symbol = a.Scatt_Symbol = Species[j % 4];
      a.Coords = {pos(rng), pos(rng), pos(rng)};
      a.Occ = 1.0f;
      a.Thermal_Kind = "aniso";
      a.U = {diag(rng), diag(rng), diag(rng), off(rng), off(rng), off(rng)};
      r.Atoms_List.Atoms.push_back(a);
    }
    // The full box would give 25 x 15 x 33 - 1 = 12374 indices, so the size tests end it early: h
    // = -12 to 7 gives 9899, and the last 101 come from h = 8, ending at (8, 3, -15). All three
    // loops need the test to stop at exactly 10000.
    for (int h = -12; h <= 12 && static_cast<int>(r.List.Refl.size()) < Reflections; ++h)
      for (int k = 0; k <= 14 && static_cast<int>(r.List.Refl.size()) < Reflections; ++k)
        for (int l = -16; l <= 16 && static_cast<int>(r.List.Refl.size()) < Reflections; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          vdl::reflections::Reflection x;
          x.Hkl = {h, k, l};
          x.Stl = vdl::reflections::Get_Hkl_S(x.Hkl, r.Cell);
          r.List.Refl.push_back(x);
        }
    r.List.Num_Refl = static_cast<int32_t>(r.List.Refl.size());
    return r;
  }();
  return m;
}

void BM_List_Structure_Factors(benchmark::State& state) {
  const Model& m = The_Model();
  sf::Reflection_List list = m.List;
  // The tables are set up once, outside the loop, so the time is that of the sum alone.
  sf::Setup_Structure_Factor_Tables(list, m.Atoms_List, m.Group, "XRA");
  for (auto _ : state) {
    sf::Calc_List_Structure_Factors(m.Atoms_List, m.Group, list);
    benchmark::DoNotOptimize(list.Refl.data());
  }
  state.counters["reflections"] = static_cast<double>(list.Num_Refl);
}
BENCHMARK(BM_List_Structure_Factors)->Unit(benchmark::kMillisecond);

void BM_Update_One_Atom(benchmark::State& state) {
  const Model& m = The_Model();
  sf::Reflection_List list = m.List;
  sf::Atom_List atoms = m.Atoms_List;
  sf::Setup_Structure_Factor_Tables(list, atoms, m.Group, "XRA");
  // A full calculation first, so the timed updates start from factors that match the atoms before
  // the move.
  sf::Calc_List_Structure_Factors(atoms, m.Group, list);
  const std::vector<int32_t> moved{37};
  for (auto _ : state) {
    // The atom moves a little further on each pass, so every update has a real change to apply.
    // Index 36 here is atom 37 in the one-based list `moved`.
    atoms.Atoms[36].Coords[0] += 1.0e-4f;
    sf::Update_Structure_Factors_Atom(list, atoms, m.Group, moved, 1, "CO");
    benchmark::DoNotOptimize(list.Refl.data());
  }
  state.counters["reflections"] = static_cast<double>(list.Num_Refl);
}
BENCHMARK(BM_Update_One_Atom)->Unit(benchmark::kMillisecond);

#ifdef QS_HAVE_CCTBX
void BM_Cctbx_Direct(benchmark::State& state) {
  namespace af = scitbx::af;
  const Model& m = The_Model();
  // Cell and group are written out again here, the group as the Hall symbol of P 21/c; a change to
  // either in The_Model must be repeated.
  const cctbx::uctbx::unit_cell cell(af::double6(10.5, 12.2, 14.1, 90.0, 101.5, 90.0));
  const cctbx::sgtbx::space_group group("-P 2ybc");
  af::shared<cctbx::xray::scatterer<>> scatterers;
  for (const auto& a : m.Atoms_List.Atoms) {
    // The six U numbers are taken as beta values and divided by 2 pi^2 to give u_star: 0.004
    // becomes about 0.000203.
    const scitbx::sym_mat3<double> beta(a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]);
    cctbx::xray::scatterer<> s(a.Label, cctbx::fractional<>(a.Coords[0], a.Coords[1], a.Coords[2]),
                               cctbx::adptbx::beta_as_u_star(beta), 1.0, a.Scatt_Symbol, 0.0, 0.0);
    scatterers.push_back(s);
  }
  cctbx::xray::scattering_type_registry registry;
  // Collects the scattering types present, which the table assignment then fills, so it must come
  // first.
  registry.process(scatterers.const_ref());
  registry.assign_from_table("IT1992");
  af::shared<cctbx::miller::index<>> indices;
  for (const auto& r : m.List.Refl) indices.push_back(cctbx::miller::index<>(r.Hkl[0], r.Hkl[1], r.Hkl[2]));
  for (auto _ : state) {
    // The constructor does the whole direct sum, so building the object is the work being timed.
    cctbx::xray::structure_factors::direct<cctbx::xray::scatterer<>> f(cell, group, indices.const_ref(),
                                                                       scatterers.const_ref(), registry);
    benchmark::DoNotOptimize(f.f_calc().begin());
  }
  state.counters["reflections"] = static_cast<double>(indices.size());
}
BENCHMARK(BM_Cctbx_Direct)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
