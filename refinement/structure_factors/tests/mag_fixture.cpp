/*
 * Reads reference magnetic models from a text file, sets up phase 1 of the run arrays from one of
 * them, and compares calculated structure factors and derivatives with it. Load has to come first:
 * Q_Of takes the propagation vectors from the phase it fills, and the checks work on the arrays it
 * sizes. The calculation itself is passed in as a function, so that different kernels can share
 * the same checks. Because moments are kept between calls, Load and the derivative check mark them
 * as outdated whenever they change an atom.
 */
#include "mag_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "run_arrays.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/rotations.hpp"
#include "vdl/symmetry/state.hpp"

namespace mag_test {

// A "model" line opens a new entry and the lines after it add to the last one, so it must come
// before its cell, operators, atoms and reflections. Lines with other tags are ignored.
std::vector<Model> Read_Models(const std::string& file) {
  std::ifstream in(file);
  std::vector<Model> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string tag, word;
    is >> tag;
    if (tag == "model") {
      // The values alternate with their key words, which are read into word and dropped; the order
      // on the line is therefore fixed.
      Model m;
      is >> m.name >> word >> m.jbt >> word >> m.hel >> word >> m.icent >> word >> m.lattice >> word >>
          m.nvk >> word >> m.sign;
      out.push_back(m);
    } else if (tag == "cell") {
      for (float& x : out.back().cell) is >> x;
    } else if (tag == "kvec") {
      std::array<float, 3> k{};
      int32_t e = 0;
      is >> k[0] >> k[1] >> k[2] >> e;
      out.back().kvecs.push_back(k);
      out.back().equiv.push_back(e);
    } else if (tag == "op") {
      Op_Line o;
      for (int32_t& x : o.R) is >> x;
      for (float& x : o.T) is >> x;
      std::string bar;
      // An operator carries as many magnetic matrices as the line holds, each a separating word,
      // nine integers and a phase.
      while (is >> bar) {
        std::array<int32_t, 9> mm{};
        float ph = 0.0f;
        for (int32_t& x : mm) is >> x;
        is >> ph;
        o.M.push_back(mm);
        o.Phase.push_back(ph);
      }
      out.back().ops.push_back(o);
    } else if (tag == "atom") {
      Atom_Line a;
      is >> a.label >> a.mag >> a.vek >> a.species;
      for (float& x : a.v) is >> x;
      out.back().atoms.push_back(a);
    } else if (tag == "j0") {
      std::array<float, 7> c{};
      for (float& x : c) is >> x;
      out.back().j0.push_back(c);
    } else if (tag == "refl") {
      Refl_Line r;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.n >> r.s2;
      for (double& x : r.re) is >> x;
      for (double& x : r.im) is >> x;
      is >> r.perp2;
      out.back().refls.push_back(r);
    }
  }
  return out;
}

const Model& Named_Model(const std::string& name) {
  // The file is parsed once, at the first call, and the returned reference stays valid until the
  // program ends.
  static const std::vector<Model> models = Read_Models(QS_TEST_DATA "/magnetic_sf_oracle.txt");
  for (const Model& m : models)
    if (m.name == name) return m;
  // The exception text is the name that was not found, which is also the result when the file
  // could not be read.
  throw std::runtime_error(name);
}

namespace {

// The nine integers are stored row by row: element 3 becomes m[1][0].
qd::Mat3I Matrix(const std::array<int32_t, 9>& v) {
  qd::Mat3I m{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = v[3 * i + j];
  return m;
}

// Operators are stored in the phase as rotation numbers, not matrices; the search covers 1 to 24.
int32_t Rotation_Code(const std::array<int32_t, 9>& v) {
  int32_t n = 0;
  vdl::symmetry::Find_Rotation_Number(Matrix(v), 1, 24, n);
  vdl::symmetry::Init_Err_Symmetry();
  return n;
}

}  // namespace

void Load(const Model& m) {
  using namespace qd;
  // The arrays are sized before anything is written, as all the references below point into them.
  sf_arrays::Small_Run_Arrays(200, 60);
  Pcr = Pcr_Control{};
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  ph.Jbt = m.jbt;
  ph.Hel = m.hel;
  ph.Isy = 1;
  ph.Cen = m.icent;
  ph.Nsym = static_cast<int32_t>(m.ops.size());
  // The count is taken from the first operator, so every operator of a model must list the same
  // number of magnetic matrices.
  ph.MagMat = m.ops.empty() ? 0 : static_cast<int32_t>(m.ops[0].M.size());
  ph.Sf_Mult = static_cast<float>(m.lattice);
  ph.Sf_Mult_Sq = m.lattice * m.lattice;
  ph.Nvk = m.nvk;
  ph.Nvk_Sign = m.sign;
  for (std::size_t k = 0; k < m.kvecs.size(); ++k) {
    ph.Prop_Vectors[k] = {m.kvecs[k][0], m.kvecs[k][1], m.kvecs[k][2]};
    Kvec_Equiv_Minus[0][k] = m.equiv[k];
  }
  for (std::size_t s = 0; s < m.ops.size(); ++s) {
    ph.Rot_Num[s] = Rotation_Code(m.ops[s].R);
    ph.Op_Trans[s] = {m.ops[s].T[0], m.ops[s].T[1], m.ops[s].T[2]};
    for (std::size_t k = 0; k < m.ops[s].M.size(); ++k) {
      ph.Mag_Rot_Num[k][s] = Rotation_Code(m.ops[s].M[k]);
      ph.Mag_Phase[k][s] = m.ops[s].Phase[k];
    }
  }
  const auto& c = m.cell;
  vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, ph.Cell, "A");
  ph.Nat = static_cast<int32_t>(m.atoms.size());
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Jtyp = 1;
  Phase_Pat(1, 1).Cell_Constants = c;
  for (std::size_t k = 0; k < m.j0.size(); ++k) {
    // Species are numbered from 1, so the first j0 line becomes species 1, the number an atom line
    // refers to. Its seven coefficients fill the start of the table.
    Scatt_Tables& e = Scatt(1, static_cast<int32_t>(k + 1));
    e = Scatt_Tables{};
    for (std::size_t i = 0; i < 7; ++i) e.Scat_Table_Value[i] = m.j0[k][i];
  }
  for (int32_t i = 1; i <= ph.Nat; ++i) {
    const Atom_Line& a = m.atoms[static_cast<std::size_t>(i - 1)];
    Atom_Params& at = Atom(i);
    at = Atom_Params{};
    at.Atom_Label = a.label;
    at.N_t = 1;
    at.Mag = a.mag;
    at.Vek = a.vek;
    for (std::size_t k = 0; k < 18; ++k) at.Value[k] = a.v[k];
    Atom_Species(i, 2, 1) = a.species;
  }
  // Comes last, so that moments kept from an earlier model are not used with the new atoms.
  structure_factors::Clear_Moments_Ready();
}

vdl::math3d::Vec3<float> Q_Of(const Refl_Line& r) {
  vdl::math3d::Vec3<float> q{static_cast<float>(r.h[0]), static_cast<float>(r.h[1]),
                             static_cast<float>(r.h[2])};
  // n counts propagation vectors from 1, and 0 means none is added: h = (1, 0, 0) with k = (0, 0,
  // 0.5) gives (1, 0, 0.5).
  if (r.n > 0) {
    const auto& k = qd::Phase(1).Prop_Vectors[static_cast<std::size_t>(r.n - 1)];
    for (std::size_t i = 0; i < 3; ++i) q[i] += k[i];
  }
  return q;
}

void Expect_Supercell_Sums(const Model& m, const std::function<float(const Refl_Line&, int32_t)>& f2) {
  // The largest values of the model set the absolute part of the tolerances. A reflection that
  // cancels to 0 could not meet a purely relative one: with top = 100 it may differ by 2e-4.
  double top = 0.0, mtop = 0.0;
  for (const auto& r : m.refls) {
    top = std::max(top, r.perp2);
    for (int i = 0; i < 3; ++i) mtop = std::max({mtop, std::abs(r.re[i]), std::abs(r.im[i])});
  }
  // A model without reflections or with zero intensities would otherwise pass without testing
  // anything.
  ASSERT_GT(top, 0.0) << m.name;
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    const auto& r = m.refls[k];
    const int32_t slot = static_cast<int32_t>(k + 1);
    const std::string where = m.name + " " + std::to_string(r.h[0]) + " " + std::to_string(r.h[1]) + " " +
                              std::to_string(r.h[2]);
    // f2 has to run before the loop below, because it also stores the vector that is read from Mhv
    // at this slot.
    EXPECT_NEAR(f2(r, slot), r.perp2, 1e-5 * r.perp2 + 2e-6 * top) << where;
    for (int32_t i = 1; i <= 3; ++i) {
      const std::complex<float> v = qd::Arr.Mhv(i, slot);
      EXPECT_NEAR(v.real(), r.re[static_cast<std::size_t>(i - 1)], 1e-5 * mtop) << where << " Re M" << i;
      EXPECT_NEAR(v.imag(), r.im[static_cast<std::size_t>(i - 1)], 1e-5 * mtop) << where << " Im M" << i;
    }
  }
}

void Check_Derivatives(int32_t atom, const std::vector<int32_t>& columns, float mult, float step,
                       const std::function<float()>& f2, const std::string& what, float rel) {
  using namespace qd;
  Atom_Params& at = Atom(atom);
  // A floor for the tolerance, so that a derivative near 0 is judged against the size of F2
  // itself.
  const float scale = std::abs(f2()) + 1.0e-3f;
  for (int32_t col : columns) {
    const std::size_t c = static_cast<std::size_t>(col - 1);
    at.Param_No = {};
    at.Code = {};
    // The column is tied to refined parameter 1 with the given multiplier, so DERIV(1) must be
    // mult times the slope.
    at.Param_No[c] = 1;
    at.Code[c] = mult;
    Pcr.NREFPAR = 1;
    // Cleared for each column, so that DERIV(1) holds nothing from an earlier one.
    for (float& d : Arr.DERIV) d = 0.0f;
    structure_factors::Clear_Moments_Ready();
    (void)f2();
    const float analytic = Arr.DERIV(1);
    // Differences with nothing refined, so that no reduction moves the value.
    at.Param_No = {};
    Pcr.NREFPAR = 0;
    const float v0 = at.Value[c];
    at.Value[c] = v0 + step;
    structure_factors::Clear_Moments_Ready();
    const float up = f2();
    at.Value[c] = v0 - step;
    structure_factors::Clear_Moments_Ready();
    const float down = f2();
    // The saved value is put back, since undoing the steps by arithmetic could leave a rounding
    // error for the next column.
    at.Value[c] = v0;
    structure_factors::Clear_Moments_Ready();
    // The multiplier is part of the analytic value and so enters here too: mult = 2, step = 0.01
    // and a difference of 0.02 give 2.
    const float numeric = mult * (up - down) / (2.0f * step);
    EXPECT_NEAR(analytic, numeric, rel * std::max(std::abs(numeric), scale))
        << what << " column " << col << " multiplier " << mult;
  }
  at.Param_No = {};
  at.Code = {};
}

}  // namespace mag_test
