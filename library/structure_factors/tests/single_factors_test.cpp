// Single-reflection structure factors: against python3-cctbx's direct sums
// (the fixture of the list calculation), derivatives against central
// differences in double, and the set-up rules.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sf_cases.hpp"
#include "vdl/structure_factors/list_factors.hpp"
#include "vdl/structure_factors/listings.hpp"
#include "vdl/structure_factors/single_sums.hpp"
#include "vdl/threads/pool.hpp"

namespace sf = vdl::structure_factors;
using sf::Atom_List;
using sf::Space_Group;

namespace {

Space_Group Group(const char* symbol) {
  Space_Group g;
  vdl::symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(vdl::symmetry::Err_Symmetry) << vdl::symmetry::Err_Symmetry_Mess;
  return g;
}

vdl::atoms::Atom Make_Atom(const char* symbol, vdl::atoms::Vec3R x, float occ, float biso) {
  vdl::atoms::Atom a;
  a.Label = a.Scatt_Symbol = a.Chem_Symbol = symbol;
  a.Coords = x;
  a.Occ = occ;
  a.Biso = biso;
  return a;
}

Atom_List List_Of_Atoms(std::vector<vdl::atoms::Atom> atoms) {
  Atom_List list;
  list.N_Atoms = static_cast<int32_t>(atoms.size());
  list.Allocated = true;
  list.Atoms = std::move(atoms);
  return list;
}

}  // namespace

// At integer indices the single, tabulated and real-index routines give
// cctbx's F: |dF| <= 1e-5 sum |f| of the cell.
TEST(Single_Structure_Factors, MatchCctbxDirectSums) {
  // Debian's two test structures, then the standard structures of every
  // crystal system.
  auto cases = sf_cases::Read_Cases();
  ASSERT_EQ(cases.size(), 2u);
  const auto standard = sf_cases::Read_Cases("standard_sf.txt");
  ASSERT_EQ(standard.size(), 9u);
  cases.insert(cases.end(), standard.begin(), standard.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    struct Run {
      const char* Radiation;
      const char* Letter;
      std::optional<float> Lambda;
      std::complex<double> sf_cases::Case_Reflection::*Expected;
      double sf_cases::Case_Reflection::*Sum;
    };
    using R = sf_cases::Case_Reflection;
    for (const Run run :
         {Run{"XRA", "X", 1.54059f, &R::X, &R::Sum_F}, Run{"NUC", "N", std::nullopt, &R::N, &R::Sum_N},
          Run{"ELE", "E", std::nullopt, &R::E, &R::Sum_E}}) {
      SCOPED_TRACE(run.Radiation);
      auto list = sf_cases::List_Of(c);
      sf::Setup_SF_Tables_With_OTF(list, c.Atoms, c.Group, run.Radiation, run.Lambda);
      sf::Setup_Single_SF_Tables(c.Atoms, run.Radiation, run.Lambda);
      ASSERT_TRUE(sf::Single_SF_Tables_Ready && sf::SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
      for (std::size_t i = 0; i < c.Refl.size(); ++i) {
        const auto& r = c.Refl[i];
        const float sn = list.Refl[i].Stl * list.Refl[i].Stl;
        const std::complex<double> want = r.*run.Expected;
        const double bound = 1e-5 * (r.*run.Sum);
        float sf2 = 0.0f, tab2 = 0.0f;
        std::complex<float> fc, tab;
        sf::Calc_Single_Structure_Factor("S", run.Letter, r.Hkl, sn, c.Atoms, c.Group, sf2, nullptr, &fc);
        sf::Calc_Tabulated_Structure_Factor("s", run.Letter, static_cast<int32_t>(i) + 1, sn, c.Atoms,
                                            c.Group, tab2, nullptr, &tab);
        ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
        EXPECT_LE(std::abs(std::complex<double>(fc) - want), bound)
            << r.Hkl[0] << " " << r.Hkl[1] << " " << r.Hkl[2];
        EXPECT_LE(std::abs(std::complex<double>(tab) - want), bound)
            << r.Hkl[0] << " " << r.Hkl[1] << " " << r.Hkl[2];
        EXPECT_NEAR(sf2, std::norm(fc), 1e-5f * sf2 + 1e-6f);
        EXPECT_NEAR(tab2, std::norm(tab), 1e-5f * tab2 + 1e-6f);
      }
    }
    // The three radiations at once from a species record (electrons
    // without the Mott-Bethe factor).
    Atom_List atoms = c.Atoms;
    sf::Scattering_Species species;
    bool ok = false;
    std::string message;
    sf::Write_Scattering_Info(atoms, species, ok, message, 1.54059f);
    ASSERT_TRUE(ok) << message;
    const auto list = sf_cases::List_Of(c);
    for (std::size_t i = 0; i < c.Refl.size(); ++i) {
      const auto& r = c.Refl[i];
      const float sn = list.Refl[i].Stl * list.Refl[i].Stl;
      std::complex<float> fn, fx, fe;
      const vdl::reflections::Hkl_R h{static_cast<float>(r.Hkl[0]), static_cast<float>(r.Hkl[1]),
                                      static_cast<float>(r.Hkl[2])};
      sf::Calc_Structure_Factors_Real_Hkl(h, sn, atoms, c.Group, species, fn, fx, fe);
      ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
      EXPECT_LE(std::abs(std::complex<double>(fx) - r.X), 1e-5 * r.Sum_F);
      EXPECT_LE(std::abs(std::complex<double>(fn) - r.N), 1e-5 * r.Sum_N);
      EXPECT_LE(std::abs(0.023934 * std::complex<double>(fe) / static_cast<double>(sn) - r.E),
                1e-5 * r.Sum_E);
    }
  }
}

// Every derivative, in both modes, in a group centric at the origin and in
// one without a centre, against central differences of the double sums.
TEST(Single_Structure_Factors, DerivativesMatchCentralDifferences) {
  std::vector<vdl::atoms::Atom> atoms{Make_Atom("Fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.8f),
                                      Make_Atom("O", {0.35f, 0.15f, 0.7f}, 0.5f, 0.0f),
                                      Make_Atom("O", {0.6f, 0.45f, 0.05f}, 0.0f, 0.5f)};
  atoms[1].Thermal_Kind = "aniso";
  atoms[1].U = {0.004f, 0.006f, 0.003f, 0.001f, -0.0005f, 0.0008f};
  // Codes: every parameter its own, but x of the first two atoms shared;
  // multipliers -1, 0.5, 2 and 0 in turn.
  int32_t code = 0;
  int32_t turn = 0;
  const std::array<float, 4> multipliers{-1.0f, 0.5f, 2.0f, 0.0f};
  const auto next = [&](int32_t& c, float& m) {
    c = ++code;
    m = multipliers[static_cast<std::size_t>(turn++ % 4)];
  };
  for (auto& a : atoms) {
    for (std::size_t k = 0; k < 3; ++k) next(a.Coords_Code[k], a.Coords_Multiplier[k]);
    next(a.Occ_Code, a.Occ_Multiplier);
    next(a.Biso_Code, a.Biso_Multiplier);
    if (a.Thermal_Kind == "aniso")
      for (std::size_t k = 0; k < 6; ++k) next(a.U_Code[k], a.U_Multiplier[k]);
  }
  atoms[1].Coords_Code[0] = atoms[0].Coords_Code[0];
  const auto n_codes = static_cast<std::size_t>(code);
  const Atom_List base = List_Of_Atoms(atoms);

  // Every field driven by code c moves by multiplier x step (exact in float:
  // the steps are powers of two and the fields are far larger).
  const double step = std::ldexp(1.0, -16);
  const auto moved = [&](int32_t c, double sign) {
    Atom_List m = base;
    for (auto& a : m.Atoms) {
      const auto move = [&](int32_t cc, float mult, float& field) {
        if (cc != c) return;
        const float before = field;
        field = static_cast<float>(field + sign * mult * step);
        EXPECT_EQ(static_cast<double>(field) - before, sign * mult * step);
      };
      for (std::size_t k = 0; k < 3; ++k) move(a.Coords_Code[k], a.Coords_Multiplier[k], a.Coords[k]);
      move(a.Occ_Code, a.Occ_Multiplier, a.Occ);
      move(a.Biso_Code, a.Biso_Multiplier, a.Biso);
      for (std::size_t k = 0; k < 6; ++k) move(a.U_Code[k], a.U_Multiplier[k], a.U[k]);
    }
    return m;
  };

  const std::vector<vdl::reflections::Hkl_I> hkls{{1, 2, 3}, {-2, 1, 4}, {3, 1, -2}, {0, 4, 2}, {5, -3, 1}};
  sf::Setup_Single_SF_Tables(base, "XRA", 1.54059f);
  ASSERT_TRUE(sf::Single_SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
  for (const char* group : {"P 21 21 21", "P 21/c"}) {
    const Space_Group g = Group(group);
    for (const char* mode : {"S", "p"}) {
      for (const auto& h : hkls) {
        SCOPED_TRACE(std::string(group) + " " + mode + " " + std::to_string(h[0]) + " " +
                     std::to_string(h[1]) + " " + std::to_string(h[2]));
        const double sn = 0.012 * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        std::vector<float> d(n_codes, 0.0f);
        std::vector<double> dd(n_codes, 0.0);
        float sf2 = 0.0f;
        double sf2d = 0.0;
        sf::Calc_Single_Structure_Factor(mode, "X", h, static_cast<float>(sn), base, g, sf2, &d);
        sf::Single_Structure_Factor<double>(mode, "X", h, sn, base, g, sf2d, &dd, nullptr);
        ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
        EXPECT_NEAR(sf2, sf2d, 1e-5 * sf2d);
        std::vector<double> cd(n_codes);
        double scale = 0.0;
        for (std::size_t c = 0; c < n_codes; ++c) {
          double plus = 0.0, minus = 0.0;
          sf::Single_Structure_Factor<double>(mode, "X", h, sn, moved(static_cast<int32_t>(c) + 1, 1.0), g,
                                              plus, nullptr, nullptr);
          sf::Single_Structure_Factor<double>(mode, "X", h, sn, moved(static_cast<int32_t>(c) + 1, -1.0), g,
                                              minus, nullptr, nullptr);
          cd[c] = (plus - minus) / (2.0 * step);
          scale = std::max(scale, std::fabs(cd[c]));
        }
        for (std::size_t c = 0; c < n_codes; ++c) {
          EXPECT_NEAR(dd[c], cd[c], 1e-6 * scale) << "code " << c + 1;
          EXPECT_NEAR(d[c], cd[c], 1e-4 * scale) << "code " << c + 1;
        }
      }
    }
  }
}

// A list of reflections on the threads, summed eight at a time, gives each
// one's Sf2 and F bit for bit as the single call does, and as the sums with
// derivatives (one atom and one reflection at a time, through the C
// library's sine and cosine), for any count of threads, with an
// anisotropic atom and one at the origin, in groups with and without a
// centre at the origin and for each radiation; a set-up error is reported
// once.
TEST(Single_Structure_Factors, ListOnTheThreadsIsEachReflectionsOwn) {
  vdl::atoms::Atom aniso = Make_Atom("Mn", {0.62f, 0.41f, 0.27f}, 1.0f, 0.0f);
  aniso.Thermal_Kind = "aniso";
  aniso.U = {0.004f, 0.006f, 0.009f, 0.001f, -0.0005f, 0.0008f};
  const Atom_List atoms = List_Of_Atoms({Make_Atom("Fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.8f),
                                         Make_Atom("O", {0.35f, 0.15f, 0.7f}, 0.5f, 0.3f),
                                         Make_Atom("O", {0.0f, 0.0f, 0.0f}, 1.0f, 0.3f), aniso});
  std::vector<vdl::reflections::Hkl_I> h;
  std::vector<float> sn;
  for (int32_t i = 0; i < 300; ++i) {
    h.push_back({i % 7 - 3, i / 7 % 6, i / 42 + 1});
    sn.push_back(0.001f * static_cast<float>(i + 1));
  }
  struct Case {
    const char *group, *setup, *letter, *mode;
  };
  for (const Case& c : {Case{"P 21 21 21", "XRA", "X", "P"}, Case{"P -1", "NUC", "N", "S"},
                        Case{"I 41/a m d", "ELE", "E", "P"}, Case{"P 63/m m c", "XRA", "X", "S"}}) {
    SCOPED_TRACE(std::string(c.group) + " " + c.setup);
    sf::Setup_Single_SF_Tables(atoms, c.setup, 1.54059f);
    const Space_Group g = Group(c.group);
    for (const int32_t threads : {1, 8}) {
      vdl::threads::Set_Thread_Count(threads);
      std::vector<float> sf2(h.size());
      std::vector<std::complex<float>> fc(h.size());
      sf::Calc_Single_Structure_Factors(c.mode, c.letter, h, sn, atoms, g, sf2, fc);
      ASSERT_FALSE(sf::Err_Structure_Factors) << sf::Err_Structure_Factors_Mess;
      for (std::size_t r = 0; r < h.size(); ++r) {
        float one = 0.0f, scalar = 0.0f;
        std::complex<float> f, fs;
        std::vector<float> deriv;
        sf::Calc_Single_Structure_Factor(c.mode, c.letter, h[r], sn[r], atoms, g, one, nullptr, &f);
        sf::Calc_Single_Structure_Factor(c.mode, c.letter, h[r], sn[r], atoms, g, scalar, &deriv, &fs);
        ASSERT_EQ(std::bit_cast<uint32_t>(sf2[r]), std::bit_cast<uint32_t>(one)) << r;
        ASSERT_EQ(std::bit_cast<uint32_t>(sf2[r]), std::bit_cast<uint32_t>(scalar)) << r;
        ASSERT_EQ(fc[r], f) << r;
        ASSERT_EQ(fc[r], fs) << r;
      }
    }
  }
  std::vector<float> sf2(h.size());
  std::vector<std::complex<float>> fc(h.size());
  sf::Calc_Single_Structure_Factors("P", "N", h, sn, atoms, Group("P 1"), sf2, fc);
  EXPECT_TRUE(sf::Err_Structure_Factors);
  EXPECT_EQ(sf2[0], 0.0f);
  vdl::threads::Set_Thread_Count(0);
}

// The powder Sf2 is the mean of |F(h)|^2 and |F(-h)|^2; in a group centric
// at the origin both modes agree.
TEST(Single_Structure_Factors, PowderMeanOfFriedelPair) {
  const Atom_List atoms = List_Of_Atoms(
      {Make_Atom("Fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.8f), Make_Atom("O", {0.35f, 0.15f, 0.7f}, 0.5f, 0.3f)});
  sf::Setup_Single_SF_Tables(atoms, "XRA", 1.54059f);
  for (const char* group : {"P 21 21 21", "P -1"}) {
    const Space_Group g = Group(group);
    const vdl::reflections::Hkl_I h{2, -1, 3}, minus{-2, 1, -3};
    double powder = 0.0, single = 0.0, other = 0.0;
    std::complex<double> f, fm;
    sf::Single_Structure_Factor<double>("P", "X", h, 0.1, atoms, g, powder, nullptr, nullptr);
    sf::Single_Structure_Factor<double>("S", "X", h, 0.1, atoms, g, single, nullptr, &f);
    sf::Single_Structure_Factor<double>("S", "X", minus, 0.1, atoms, g, other, nullptr, &fm);
    EXPECT_NEAR(powder, 0.5 * (std::norm(f) + std::norm(fm)), 1e-12 * powder) << group;
    EXPECT_NEAR(single, std::norm(f), 1e-12 * single);
    if (std::string(group) == "P 21 21 21")
      EXPECT_GT(std::fabs(single - other), 1e-3 * single);  // f'' breaks Friedel's law
    else
      EXPECT_NEAR(powder, single, 1e-12 * powder);
  }
}

// One atom at the origin: F = f in P1, 2f with the centre at the origin,
// 4f per reduced operator when the lattice is I-centred as well; at a half index of a real
// reflection the phase follows the position.
TEST(Single_Structure_Factors, CellFactorAndRealIndices) {
  Atom_List atoms = List_Of_Atoms({Make_Atom("Ni", {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f)});
  sf::Setup_Single_SF_Tables(atoms, "XRA");
  const float f = sf::Form_Factor_At_S2(sf::FF_A[0], sf::FF_B[0], sf::FF_C[0], 0.04f);
  EXPECT_FLOAT_EQ(sf::Calc_Form_Factor(0.0f, sf::FF_A[0], sf::FF_B[0], sf::FF_C[0]),
                  sf::FF_A[0][0] + sf::FF_A[0][1] + sf::FF_A[0][2] + sf::FF_A[0][3] + sf::FF_C[0]);
  for (const auto& [group, factor] :
       std::vector<std::pair<const char*, float>>{{"P 1", 1.0f}, {"P -1", 2.0f}, {"I 4/m m m", 4.0f}}) {
    // The atom at the origin is its own image under all reduced operators.
    const Space_Group g = Group(group);
    const float n = factor * static_cast<float>(g.Num_Reduced_Ops);
    float sf2 = 0.0f;
    sf::Calc_Single_Structure_Factor("S", "X", {1, 1, 0}, 0.04f, atoms, g, sf2);
    EXPECT_FLOAT_EQ(sf2, n * n * f * f) << group;
  }
  atoms.Atoms[0].Coords = {0.1f, 0.0f, 0.0f};
  sf::Scattering_Species species;
  bool ok = false;
  std::string message;
  sf::Write_Scattering_Info(atoms, species, ok, message, 1.54059f);
  std::complex<float> fn, fx, fe;
  sf::Calc_Structure_Factors_Real_Hkl({0.5f, 0.0f, 0.0f}, 0.04f, atoms, Group("P 1"), species, fn, fx, fe);
  const std::complex<float> phase = std::polar(1.0f, 0.1f * 3.14159265f);
  const std::complex<float> fx_want =
      std::complex<float>(f + species.Delta_Fprime[0], species.Delta_Fdprime[0]) * phase;
  EXPECT_NEAR(std::abs(fx - fx_want), 0.0f, 1e-5f * f);
  EXPECT_NEAR(std::abs(fn - species.Br[0] * phase), 0.0f, 1e-6f);
  EXPECT_NEAR(std::abs(fe - (28.0f - f) * phase), 0.0f, 1e-5f * f);
  atoms.Atoms[0].Aux_Index[0] = 2;
  sf::Calc_Structure_Factors_Real_Hkl({0.5f, 0.0f, 0.0f}, 0.04f, atoms, Group("P 1"), species, fn, fx, fe);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The species 2 of atom 1 is not in the scattering data");
  EXPECT_EQ(fx, 0.0f);
}

// A calculation runs only on a set-up of its own kind, radiation and atoms;
// otherwise it reports and returns zero.
TEST(Single_Structure_Factors, CalculationsCheckTheirSetUp) {
  const Space_Group g = Group("P 1");
  Atom_List atoms = List_Of_Atoms({Make_Atom("Fe", {0.1f, 0.2f, 0.3f}, 1.0f, 0.5f)});
  atoms.Atoms[0].Occ_Code = 3;
  atoms.Atoms[0].Occ_Multiplier = 1.0f;
  sf::Reflection_List list;
  list.Refl.resize(1);
  list.Num_Refl = 1;
  list.Refl[0].Hkl = {1, 0, 0};
  list.Refl[0].Stl = 0.1f;
  float sf2 = -1.0f;
  std::vector<float> d(3, 0.0f);
  const auto single = [&](const char* rad, const Atom_List& a, std::vector<float>* deriv = nullptr) {
    sf2 = -1.0f;
    sf::Calc_Single_Structure_Factor("S", rad, {1, 0, 0}, 0.01f, a, g, sf2, deriv);
    return sf::Err_Structure_Factors ? sf::Err_Structure_Factors_Mess : std::string();
  };
  sf::Single_SF_Tables_Ready = false;
  sf::Setup_Structure_Factor_Tables(list, atoms, g, "XRA");  // the list set-up readies only the list
  EXPECT_EQ(single("X", atoms), "The single-reflection tables are not set up");
  EXPECT_EQ(sf2, 0.0f);
  sf::Calc_Tabulated_Structure_Factor("S", "X", 1, 0.01f, atoms, g, sf2);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess,
            "The occupancy-temperature table is not filled: calculate the list first");
  sf::Calc_List_Structure_Factors(atoms, g, list);
  sf::Calc_Tabulated_Structure_Factor("S", "X", 2, 0.01f, atoms, g, sf2);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The reflection 2 is not in the structure-factor tables");
  sf::Calc_Tabulated_Structure_Factor("S", "N", 1, 0.01f, atoms, g, sf2);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The structure-factor tables were set up for XRA, not for NUC");

  sf::Setup_Single_SF_Tables(atoms, "neutrons");
  ASSERT_TRUE(sf::Single_SF_Tables_Ready) << sf::Err_Structure_Factors_Mess;
  EXPECT_EQ(single("N", atoms), "");
  EXPECT_NEAR(sf2, 0.945f * 0.945f * std::exp(-2.0f * 0.5f * 0.01f), 1e-5f);  // iron's Fermi length
  EXPECT_EQ(single("X", atoms), "The structure-factor tables were set up for NUC, not for XRA");
  EXPECT_EQ(single("n", atoms), "The radiation letter of a structure factor must be N, X or E, not \"n\"");
  EXPECT_EQ(sf2, 0.0f);
  Atom_List two = atoms;
  two.N_Atoms = 2;
  two.Atoms.push_back(two.Atoms[0]);
  EXPECT_EQ(single("N", two),
            "The single-reflection tables were set up for another atom list: set them up again");
  std::vector<float> short_deriv(2, 0.0f);
  EXPECT_EQ(single("N", atoms, &short_deriv), "The refinement code 3 of atom 1 is outside the 2 derivatives");

  // Electrons at s = 0 take the neutral-atom limit; an empty list gives zero
  // and leaves Deriv alone.
  sf::Setup_Single_SF_Tables(atoms, "ELE");
  sf::Calc_Single_Structure_Factor("S", "E", {0, 0, 0}, 0.0f, atoms, g, sf2);
  EXPECT_TRUE(std::isfinite(sf2));
  EXPECT_GT(sf2, 0.0f);
  const Atom_List none = List_Of_Atoms({});
  sf::Setup_Single_SF_Tables(none, "ELE");
  d.assign(3, 1.0f);
  EXPECT_EQ(single("E", none, &d), "");
  EXPECT_EQ(sf2, 0.0f);
  EXPECT_EQ(d, std::vector<float>(3, 1.0f));

  // An unknown radiation fails the set-up.
  sf::Setup_Single_SF_Tables(atoms, "x-ray");
  EXPECT_FALSE(sf::Single_SF_Tables_Ready);
  EXPECT_EQ(sf::Err_Structure_Factors_Mess, "The radiation X-R is none of XRA, ELE and NUC (NEU)");
}
